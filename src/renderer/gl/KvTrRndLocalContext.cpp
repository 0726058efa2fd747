/*
 * Compares draw-buffer sets, makes a context's extension registry on demand, and provides two
 * scope guards that switch the draw or read buffers and put them back when the scope ends.
 */
#include "renderer/gl/KvTrRndLocalContext.h"

#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

// The set {A, B, 0, C} counts 2: the scan stops at the first zero, so sameDrawBuffers ignores what
// lies behind it.
int drawBufferCount(const GLDrawBufferSet& set) {
  int count = 1;
  while (count < 4 && set[count] != 0)
    ++count;
  return count;
}

bool sameDrawBuffers(const GLDrawBufferSet& a, const GLDrawBufferSet& b) {
  const int count = drawBufferCount(a);
  if (count != drawBufferCount(b))
    return false;
  for (int i = 0; i < count; ++i) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

KvTrRndLocalContext::KvTrRndLocalContext() = default;
KvTrRndLocalContext::~KvTrRndLocalContext() = default;

KvTrGL2ExtensionsRegistry* KvTrRndLocalContext::createExtensionsRegistry() {
  // A repeated call destroys the earlier registry, so pointers to it must not be kept.
  m_registry = std::make_unique<KvTrGL2ExtensionsRegistry>(this);
  return m_registry.get();
}

KvTrGL2ExtensionsRegistry* KvTrRndLocalContext::extensionsRegistry() {
  if (!m_registry)
    return createExtensionsRegistry();
  return m_registry.get();
}

ScopedDrawBuffers::ScopedDrawBuffers(KvTrRndLocalContext* context, const GLDrawBufferSet& set) {
  // m_context is set only after a switch, so a null context or an equal set leaves the destructor
  // nothing to restore.
  if (context && !context->compareDrawBuffers(set)) {
    m_previous = context->setDrawBuffers(set);
    m_context = context;
  }
}

ScopedDrawBuffers::~ScopedDrawBuffers() {
  if (m_context)
    m_context->setDrawBuffers(m_previous);
}

ScopedReadBuffer::ScopedReadBuffer(KvTrRndLocalContext* context, GLenum buffer) {
  if (context && !context->compareReadBuffer(buffer)) {
    m_previous = context->setReadBuffer(buffer);
    m_context = context;
  }
}

ScopedReadBuffer::~ScopedReadBuffer() {
  if (m_context)
    m_context->setReadBuffer(m_previous);
}
