// Reusable memory for what the fixed-function back end hands GL by pointer (vertex, colour and normal arrays,
// matrices, light parameters, index lists). GL may read client memory until it finishes, so a region is never
// handed out again before glFinish: a buffer that grows, wraps or shrinks waits for GL first and then restarts
// from its beginning, and so does its sibling, which shares the wait.
//
// One draw may take several leases (vertices, then colours, then normals or indices) and bind them all before it
// draws, so a restart must not move or overwrite memory already handed out for that draw: a restart continues in a
// fresh block, and the former blocks stay alive until the owner calls recycle() once its client arrays are off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KvGLStagingBuffer {
 public:
  static constexpr uint64_t kInitialCapacity = 0x100000;  // 1 MiB
  static constexpr uint64_t kLeaseLimit = 0x4000000;      // 64 MiB: larger leases must be temporary
  static constexpr uint64_t kTemporaryLimit = 0x7FFFFFFF;

  KvGLStagingBuffer();
  // The buffer whose restart a wait also forces (the geometry's other buffer); may be null.
  void setSibling(KvGLStagingBuffer* sibling) { m_sibling = sibling; }

  // Bytes for one GL call; null when the request is too large (the caller then hands GL its own memory and calls
  // waitAfterFallback). A temporary lease may exceed 64 MiB; the buffer shrinks back when it is released.
  void* acquire(uint64_t size, bool temporary);
  void releaseTemporary();
  // After GL read the caller's own memory.
  void waitAfterFallback();

  // Frees the blocks retired by restarts; nothing handed out before may be in use by GL any more.
  void recycle() { m_retired.clear(); }

  uint64_t capacity() const { return m_capacity; }
  uint64_t used() const { return m_used; }
  size_t retiredBlocks() const { return m_retired.size(); }

 private:
  void waitForGL();
  void restartIn(uint64_t capacity);

  KvGLStagingBuffer* m_sibling = nullptr;
  std::vector<uint8_t> m_bytes;
  std::vector<std::vector<uint8_t>> m_retired;
  uint64_t m_capacity = kInitialCapacity;
  uint64_t m_used = 0;
  bool m_restart = false;
};

// One acquisition; a temporary lease gives its memory back (and lets the buffer shrink) when it goes.
class KvGLStagingLease {
 public:
  KvGLStagingLease(KvGLStagingBuffer& buffer, uint64_t size, bool temporary)
      : m_buffer(buffer), m_temporary(temporary), m_data(buffer.acquire(size, temporary)) {}
  ~KvGLStagingLease() {
    if (m_temporary && m_data)
      m_buffer.releaseTemporary();
  }
  KvGLStagingLease(const KvGLStagingLease&) = delete;
  KvGLStagingLease& operator=(const KvGLStagingLease&) = delete;

  void* data() const { return m_data; }
  template <class T>
  T* as() const {
    return static_cast<T*>(m_data);
  }

 private:
  KvGLStagingBuffer& m_buffer;
  bool m_temporary;
  void* m_data;
};
