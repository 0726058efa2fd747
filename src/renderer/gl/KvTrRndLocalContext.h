// The renderer's handle on one GL rendering context: it implements the GL function table, makes itself current
// and steps back to the caller's context, presents frames, selects draw and read buffers, answers extension and
// entry-point queries and owns the context's extension registry. The WGL implementation is made by
// createGLES2LocalContext (KvGLES2LocalContext.h); this base holds what every implementation shares.
#pragma once

#include <array>
#include <memory>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/gl/GLFunctions.h"

class KvTrVisRenderClient;
class KvTrGL2ExtensionsRegistry;

// Up to four GL draw buffers. The set counts 1 plus the consecutive non-zero entries from the second on, so a set
// whose first entry is 0 still counts 1.
using GLDrawBufferSet = std::array<GLenum, 4>;
int drawBufferCount(const GLDrawBufferSet& set);
bool sameDrawBuffers(const GLDrawBufferSet& a, const GLDrawBufferSet& b);

class KvTrRndLocalContext : public KvRxObject, public GLDeferredBarrierFunctions {
 public:
  KvTrRndLocalContext();
  ~KvTrRndLocalContext() override;
  KvTrRndLocalContext(const KvTrRndLocalContext&) = delete;
  KvTrRndLocalContext& operator=(const KvTrRndLocalContext&) = delete;

  // Makes the registry bound to this context, stores and answers it.
  virtual KvTrGL2ExtensionsRegistry* createExtensionsRegistry();
  virtual void createGLContext(KvTrVisRenderClient& client) = 0;
  virtual void resizeContextWindow(KvTrVisRenderClient& client) {}
  virtual void destroyGLContext() = 0;
  virtual bool isInitialized() const = 0;
  virtual void makeCurrent() = 0;
  // Pushes the caller's current context when another one than this is current; false otherwise.
  virtual bool saveCurrentContext() { return false; }
  // Makes the most recently saved context current again; false when none was saved.
  virtual bool restoreSavedContext() { return false; }
  virtual void presentGLContext() = 0;
  void setContextFlag(bool present) { m_present = present; }
  bool contextFlag() const { return m_present; }
  virtual bool isDesktopGL() const { return false; }
  virtual bool hasExtension(const char* name) const { return false; }
  virtual void* getProcAddress(const char* name) const { return nullptr; }

  virtual GLDrawBufferSet queryDrawBuffers() { return {}; }
  // True when the set has the stored set's count and the same entries up to it.
  virtual bool compareDrawBuffers(const GLDrawBufferSet& set) const { return true; }
  // Stores and selects the set; answers the set stored before.
  virtual GLDrawBufferSet setDrawBuffers(const GLDrawBufferSet& set) { return {}; }
  virtual GLenum queryReadBuffer() { return 0; }
  virtual bool compareReadBuffer(GLenum buffer) const { return true; }
  virtual GLenum setReadBuffer(GLenum buffer) { return 0; }

  // The registry, made on first use.
  KvTrGL2ExtensionsRegistry* extensionsRegistry();

 protected:
  const GLDrawBufferSet& storedDrawBuffers() const { return m_drawBuffers; }
  void storeDrawBuffers(const GLDrawBufferSet& set) { m_drawBuffers = set; }
  GLenum storedReadBuffer() const { return m_readBuffer; }
  void storeReadBuffer(GLenum buffer) { m_readBuffer = buffer; }

 private:
  std::unique_ptr<KvTrGL2ExtensionsRegistry> m_registry;
  bool m_present = true;
  GLDrawBufferSet m_drawBuffers{};
  GLenum m_readBuffer = 0;
};

using KvTrRndLocalContextPtr = KvSmartPtr<KvTrRndLocalContext>;

// Selects a draw-buffer set for its scope when it differs from the context's, and puts the previous one back.
class ScopedDrawBuffers {
 public:
  ScopedDrawBuffers(KvTrRndLocalContext* context, const GLDrawBufferSet& set);
  ~ScopedDrawBuffers();
  ScopedDrawBuffers(const ScopedDrawBuffers&) = delete;
  ScopedDrawBuffers& operator=(const ScopedDrawBuffers&) = delete;

 private:
  KvTrRndLocalContext* m_context = nullptr;
  GLDrawBufferSet m_previous{};
};

// The same for the read buffer.
class ScopedReadBuffer {
 public:
  ScopedReadBuffer(KvTrRndLocalContext* context, GLenum buffer);
  ~ScopedReadBuffer();
  ScopedReadBuffer(const ScopedReadBuffer&) = delete;
  ScopedReadBuffer& operator=(const ScopedReadBuffer&) = delete;

 private:
  KvTrRndLocalContext* m_context = nullptr;
  GLenum m_previous = 0;
};
