/*
 * Leases are slices of one byte vector, handed out by advancing m_used. When a request does not
 * fit, glFinish runs and both siblings are marked for restart, which each carries out at its own
 * next acquire().
 */
#include "output/opengl/KvGLStagingBuffer.h"

#include <windows.h>

#include <GL/gl.h>

KvGLStagingBuffer::KvGLStagingBuffer() { m_bytes.resize(m_capacity); }

void KvGLStagingBuffer::waitForGL() {
  glFinish();
  m_restart = true;
  if (m_sibling)
    m_sibling->m_restart = true;
}

void KvGLStagingBuffer::restartIn(uint64_t capacity) {
  // Moving the vector keeps its heap storage in place, so pointers already leased stay valid.
  if (m_used > 0)
    m_retired.push_back(std::move(m_bytes));
  m_bytes = std::vector<uint8_t>(size_t(capacity));
  m_capacity = capacity;
  m_used = 0;
}

void* KvGLStagingBuffer::acquire(uint64_t size, bool temporary) {
  if (size > kTemporaryLimit || (!temporary && size > kLeaseLimit))
    return nullptr;
  if (m_capacity < size) {
    uint64_t capacity = m_capacity;
    // From 1 MiB, a 5 MiB request doubles to 2, 4, then 8 MiB.
    while (capacity < size)
      capacity *= 2;
    waitForGL();
    restartIn(capacity);
  }
  if (m_used + size > m_capacity)
    waitForGL();
  if (m_restart) {
    m_restart = false;
    // The memory handed out before the wait may still be bound for the draw under way.
    if (m_used > 0)
      restartIn(m_capacity);
  }
  void* data = m_bytes.data() + m_used;
  m_used += size;
  return data;
}

void KvGLStagingBuffer::releaseTemporary() {
  if (m_capacity <= kLeaseLimit)
    return;
  waitForGL();
  m_restart = false;
  restartIn(kLeaseLimit);
}

void KvGLStagingBuffer::waitAfterFallback() { waitForGL(); }
