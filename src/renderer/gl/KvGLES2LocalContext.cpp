/*
 * Sets up, switches, presents and tears down a WGL context for the renderer. Client properties
 * decide whether a host context is adopted, a new one is created on the host's window or on a
 * hidden one, or just the entry points are loaded. Ownership flags record which handles were
 * obtained here, and teardown releases those and leaves the host's alone. Contexts that were
 * current before a switch wait on a linked stack and are made current again in reverse order. Draw
 * and read buffer selections are mirrored in stored values, so they can be compared and handed
 * back without asking GL.
 */
#include "renderer/gl/KvGLES2LocalContext.h"

#include <GL/gl.h>

#include "kvbase/rx/KvRxVariant.h"
#include "renderer/device/KvTrVisRenderClient.h"
#include "renderer/gl/GLLoader.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

namespace {

// The popup style has no frame, so the window's size equals its client area; createHiddenWindow
// and resizeContextWindow rely on this when they pass the output size unadjusted. The two clip
// styles are what Windows asks of a window that GL draws into.
constexpr DWORD kHiddenWindowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x86000000, not visible

// A property's value read with the getter, or otherwise when the client lacks it or it holds nothing.
template <class Getter>
auto propertyValue(KvTrVisRenderClient& client, const wchar_t* name, decltype(Getter{}(KvVariant{})) otherwise) {
  // The type of the fallback is taken from the getter's result, so AsHandle works in intptr_t and
  // a handle is not narrowed to int on the way.
  if (!client.hasProperty(name))
    return otherwise;
  const KvRxObjectPtr value = client.getProperty(name);
  if (!value)
    return otherwise;
  const KvVariant& variant = kvrxVariantOf(value.get());
  return variant.isVoid() ? otherwise : Getter{}(variant);
}

// The getters are types, not functions, because propertyValue builds one itself with Getter{}.
struct AsBool {
  bool operator()(const KvVariant& v) const { return v.getBool(); }
};
struct AsHandle {
  intptr_t operator()(const KvVariant& v) const { return v.getIntPtr(); }
};
struct AsUInt32 {
  uint32_t operator()(const KvVariant& v) const { return v.getUInt32(); }
};

bool boolProperty(KvTrVisRenderClient& client, const wchar_t* name, bool otherwise) {
  return propertyValue<AsBool>(client, name, otherwise);
}
intptr_t handleProperty(KvTrVisRenderClient& client, const wchar_t* name) {
  return propertyValue<AsHandle>(client, name, 0);
}
uint32_t uintProperty(KvTrVisRenderClient& client, const wchar_t* name) {
  return propertyValue<AsUInt32>(client, name, 0);
}

PIXELFORMATDESCRIPTOR pixelFormatFor(bool doubleBuffered) {
  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (doubleBuffered ? PFD_DOUBLEBUFFER : 0);
  format.iPixelType = PFD_TYPE_RGBA;
  // Colour bits are requested without alpha; cAlphaBits stays 0 from the initializer. This is why
  // presentGLContext writes alpha itself.
  format.cColorBits = 24;
  format.cDepthBits = 24;
  format.cStencilBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  return format;
}

HWND createHiddenWindow(long width, long height) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXW);
  windowClass.style = CS_NOCLOSE;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // With the null brush Windows does not paint the background over what GL draws.
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  windowClass.lpszClassName = KvGLES2LocalContextImpl::kWindowClass;
  // A class that an earlier context registered stays registered; the failure is of no consequence.
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, KvGLES2LocalContextImpl::kWindowClass, KvGLES2LocalContextImpl::kWindowClass,
                         kHiddenWindowStyle, 0, 0, int(width), int(height), GetDesktopWindow(), nullptr,
                         windowClass.hInstance, nullptr);
}

// The current context's extensions and the process's entry-point lookup.
class CurrentContextSource : public GLLoaderSource {
 public:
  const char* extensions() override { return reinterpret_cast<const char*>(::glGetString(GL_EXTENSIONS)); }
  void* lookup(const char* name) override { return getGLProcAddress(name); }
};

}  // namespace

KvGLES2WindowSystem& gles2WindowSystem() {
  // One instance for the process, returned by reference, so a replaced function pointer holds for
  // every later creation.
  static KvGLES2WindowSystem s_system;
  return s_system;
}

void* getGLProcAddress(const char* name) {
  // The answer depends on the current context, so one must be current. GL 1.1 functions such as
  // glClear are exported by opengl32 itself and usually come back as null here, and some drivers
  // signal failure with 1, 2, 3 or -1 instead of 0; all of these go to the export lookup.
  const auto pointer = reinterpret_cast<intptr_t>(wglGetProcAddress(name));
  if (pointer == 0 || pointer == 1 || pointer == 2 || pointer == 3 || pointer == -1)
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("OpenGL32.dll"), name));
  return reinterpret_cast<void*>(pointer);
}

KvTrRndLocalContextPtr createGLES2LocalContext(KvTrVisRenderClient& client) {
  // The holder releases the object when creation raises the client's error.
  KvTrRndLocalContextPtr context(new KvRxObjectImpl<KvGLES2LocalContextImpl>(), kKvRxObjAttach);
  // Runs after the holder has taken the object, so an error thrown from here unwinds through the
  // holder.
  context->createGLContext(client);
  return context;
}

KvGLES2LocalContextImpl::~KvGLES2LocalContextImpl() {
  // Must come before the loop: it works on the top of the saved stack, and it deletes the own
  // context while the handles are still known.
  destroyGLContext();
  m_initialized = false;
  // Unwinds saves that had no matching restore, newest first, so the context saved earliest ends
  // up current.
  while (m_saved) {
    SavedContext* node = m_saved;
    m_saved = node->next;
    wglMakeCurrent(node->dc, node->context);
    delete node;
  }
}

void KvGLES2LocalContextImpl::createGLContext(KvTrVisRenderClient& client) {
  // A second call keeps the existing context and does not read the properties again.
  if (m_context) {
    m_initialized = true;
    return;
  }
  // Takes effect when the property exists and reads false; an absent or empty one leads to normal
  // creation.
  if (client.hasProperty(L"CreateContext") && !boolProperty(client, L"CreateContext", true)) {
    // The host draws with a context of its own: only the entry points are needed, for whatever context is current.
    loadEntryPoints(client);
    m_initialized = true;
    return;
  }
  // On a transparent background the DoubleBufferEnabled property is not consulted; a non-zero
  // AsyncReadback decides instead.
  if (client.transparentBackground())
    m_doubleBuffered = uintProperty(client, L"AsyncReadback") != 0;
  else
    m_doubleBuffered = boolProperty(client, L"DoubleBufferEnabled", false);

  // Zero, which also stands for a missing property, means that the host gave no context.
  if (const intptr_t host = handleProperty(client, L"WGLContext"))
    adopt(client, reinterpret_cast<HGLRC>(host));
  else
    create(client);
  publish(client);
  // Has to run while the new or adopted context is still current, because both the extension
  // string and wglGetProcAddress refer to the current one. The restore on the next line ends that
  // state for a created context.
  loadEntryPoints(client);
  restoreSavedContext();
  m_initialized = true;
}

void KvGLES2LocalContextImpl::takeDeviceContext(KvTrVisRenderClient& client) {
  // A device context given directly wins over the window and stays the host's, so m_ownsDC is left
  // false.
  m_dc = reinterpret_cast<HDC>(handleProperty(client, L"WindowHDC"));
  if (m_dc)
    return;
  if (HWND window = reinterpret_cast<HWND>(handleProperty(client, L"WindowHWND"))) {
    m_dc = GetDC(window);
    // GetDC has to be paired with ReleaseDC; the flag makes teardown do that. A failed GetDC
    // leaves nothing to release.
    m_ownsDC = m_dc != nullptr;
  }
}

void KvGLES2LocalContextImpl::adopt(KvTrVisRenderClient& client, HGLRC context) {
  m_context = context;
  takeDeviceContext(client);
  // Last source of a device context: if the host's context is current on this thread, the one it
  // is current with will serve.
  if (!m_dc && m_context == wglGetCurrentContext())
    m_dc = wglGetCurrentDC();
  if (!m_dc) {
    // Nothing of the host's is kept: the context is not ours to delete.
    m_context = nullptr;
    client.reportError("Could not get DC for exist GL context.");
  }
  // The adopted context stays current after creation; nothing is saved.
  wglMakeCurrent(m_dc, m_context);
}

void KvGLES2LocalContextImpl::create(KvTrVisRenderClient& client) {
  // Uses m_doubleBuffered, so createGLContext has to settle that flag first.
  const PIXELFORMATDESCRIPTOR descriptor = pixelFormatFor(m_doubleBuffered);
  takeDeviceContext(client);
  // Reached without a usable WindowHDC or WindowHWND. The context then gets a hidden window of the
  // output size.
  if (!m_dc) {
    m_window = createHiddenWindow(client.outputWidth(), client.outputHeight());
    if (m_window) {
      m_dc = GetDC(m_window);
      m_ownsDC = m_dc != nullptr;
    }
  }
  KvGLES2WindowSystem& system = gles2WindowSystem();
  // A missing device context ends in the same error as a failed choice, since both yield format 0.
  const int format = m_dc ? system.choosePixelFormat(m_dc, &descriptor) : 0;
  if (format == 0)
    failCreation(client, "Could not choose valid pixel format.");
  // A device context that has a pixel format keeps it.
  if (GetPixelFormat(m_dc) == 0 && !system.setPixelFormat(m_dc, format, &descriptor))
    failCreation(client, "Could not set valid pixel format.");
  m_context = system.createContext(m_dc);
  if (!m_context)
    failCreation(client, "Could not create GL context.");
  m_ownsContext = true;
  // Saved after m_context is set, because saveCurrentContext does nothing without one, and before
  // the switch, while the previous context can still be read.
  saveCurrentContext();
  wglMakeCurrent(m_dc, m_context);
}

void KvGLES2LocalContextImpl::failCreation(KvTrVisRenderClient& client, const char* text) {
  // Cleanup precedes the report, since reportError does not return.
  cleanUpCreation();
  client.reportError(text);
}

void KvGLES2LocalContextImpl::cleanUpCreation() {
  // The window is found through the device context, so the release has to come before
  // DestroyWindow.
  if (m_ownsDC && m_dc)
    ReleaseDC(WindowFromDC(m_dc), m_dc);
  // There is no GL context to delete: each failure in create happens before one exists.
  m_context = nullptr;
  m_dc = nullptr;
  m_ownsDC = false;
  if (m_window) {
    DestroyWindow(m_window);
    m_window = nullptr;
  }
}

void KvGLES2LocalContextImpl::publish(KvTrVisRenderClient& client) {
  // Handles obtained here are written back for the host to use. Those that came from the host are
  // left as they are, and a client without the property is skipped.
  if (m_ownsDC && client.hasProperty(L"WindowHDC"))
    client.setProperty(L"WindowHDC", makeInt64Variant(reinterpret_cast<intptr_t>(m_dc)));
  if (m_ownsContext && client.hasProperty(L"WGLContext"))
    client.setProperty(L"WGLContext", makeInt64Variant(reinterpret_cast<intptr_t>(m_context)));
}

void KvGLES2LocalContextImpl::loadEntryPoints(KvTrVisRenderClient& client) {
  CurrentContextSource source;
  loadGLFunctions(client, source);
}

void KvGLES2LocalContextImpl::resizeContextWindow(KvTrVisRenderClient& client) {
  // Applies to the hidden window alone; a window of the host is sized by the host.
  if (!m_context || !m_window)
    return;
  RECT rect = {};
  GetClientRect(m_window, &rect);
  const long width = client.outputWidth();
  const long height = client.outputHeight();
  // An unchanged size causes no MoveWindow call.
  if (rect.right - rect.left != width || rect.bottom - rect.top != height)
    MoveWindow(m_window, 0, 0, int(width), int(height), FALSE);
}

void KvGLES2LocalContextImpl::destroyGLContext() {
  if (!m_context) {
    m_initialized = false;
    return;
  }
  // True when another context, or none, was current. That state is put back below before the own
  // context is deleted.
  const bool saved = saveCurrentContext();
  makeCurrent();
  if (saved)
    restoreSavedContext();
  else
    wglMakeCurrent(m_dc, nullptr);
  if (m_ownsContext)
    wglDeleteContext(m_context);
  // WindowFromDC needs a live window, so this precedes DestroyWindow.
  if (m_ownsDC)
    ReleaseDC(WindowFromDC(m_dc), m_dc);
  m_context = nullptr;
  m_dc = nullptr;
  m_ownsContext = false;
  m_ownsDC = false;
  if (m_window) {
    DestroyWindow(m_window);
    m_window = nullptr;
  }
  m_initialized = false;
}

void KvGLES2LocalContextImpl::makeCurrent() {
  // Skips the switch when it would change nothing, as wglMakeCurrent flushes the context it
  // leaves.
  if (m_context && wglGetCurrentContext() != m_context)
    wglMakeCurrent(m_dc, m_context);
}

bool KvGLES2LocalContextImpl::saveCurrentContext() {
  if (!m_context || wglGetCurrentContext() == m_context)
    return false;
  // Having no current context is saved too, as a node with null handles; restoring it leaves the
  // thread without a context again. Saves can nest, each node pointing to the one before.
  m_saved = new SavedContext{wglGetCurrentContext(), wglGetCurrentDC(), m_saved};
  return true;
}

// Takes one node from the stack per call; false means that there was nothing to restore.
bool KvGLES2LocalContextImpl::restoreSavedContext() {
  if (!m_saved)
    return false;
  SavedContext* node = m_saved;
  m_saved = node->next;
  wglMakeCurrent(node->dc, node->context);
  delete node;
  return true;
}

void KvGLES2LocalContextImpl::presentGLContext() {
  if (!m_context || !contextFlag())
    return;
  SwapBuffers(m_dc);
  if (!m_doubleBuffered)
    return;
  // The pixel format has no alpha of its own: the presented frame gets alpha 1 on both buffers.
  {
    // The mask lets just alpha through, so the clear sets alpha to 1 and keeps the frame's
    // colours. The block ends this selection before the back buffer is chosen.
    ScopedDrawBuffers front(this, {kvgl::kFront, 0, 0, 0});
    ::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    ::glClearColor(0, 0, 0, 1);
    ::glClear(GL_COLOR_BUFFER_BIT);
    ::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  ScopedDrawBuffers back(this, {kvgl::kBack, 0, 0, 0});
  // Reading from the front and drawing to the back copies the frame just shown, with its new
  // alpha, into the buffer that will be drawn next.
  ScopedReadBuffer read(this, kvgl::kFront);
  RECT rect = {};
  GetClientRect(WindowFromDC(m_dc), &rect);
  ::glCopyPixels(0, 0, rect.right - rect.left, rect.bottom - rect.top, GL_COLOR);
}

bool KvGLES2LocalContextImpl::hasExtension(const char* name) const {
  if (!name)
    return false;
  // Asks the context that is current, which need not be this one. Without a current context
  // glGetString gives null and the answer is false.
  const char* extensions = reinterpret_cast<const char*>(::glGetString(GL_EXTENSIONS));
  return extensions && hasExtensionWord(extensions, name);
}

GLDrawBufferSet KvGLES2LocalContextImpl::queryDrawBuffers() {
  // Preset because GL leaves the variable alone when a query fails.
  GLint answer = kvgl::kBack;
  const bool drawBuffers = queryExtensionCached(extensionsRegistry(), GLExtension::kDrawBuffers);
  if (!drawBuffers) {
    ::glGetIntegerv(GL_DRAW_BUFFER, &answer);
    storeDrawBuffers({GLenum(answer), 0, 0, 0});
    return storedDrawBuffers();
  }
  GLint limit = 1;
  ::glGetIntegerv(kvgl::kMaxDrawBuffers, &limit);
  // A set holds four buffers. A driver that reports 8 still has just slots 0 to 3 read.
  if (limit > 4)
    limit = 4;
  GLDrawBufferSet set{};
  int count = 0;
  for (int i = 0; i < limit; ++i) {
    GLint buffer = 0;
    ::glGetIntegerv(kvgl::kDrawBuffer0 + i, &buffer);
    // The first empty slot ends the list: slots holding 0x8CE0, 0x8CE1, 0 give a count of 2 and
    // the set {0x8CE0, 0x8CE1, 0, 0}.
    if (buffer == 0)
      break;
    set[i] = GLenum(buffer);
    ++count;
  }
  storeDrawBuffers(count > 1 ? set : GLDrawBufferSet{set[0], 0, 0, 0});
  return storedDrawBuffers();
}

bool KvGLES2LocalContextImpl::compareDrawBuffers(const GLDrawBufferSet& set) const {
  // Compares with the stored copy, so a buffer changed by a direct GL call goes unnoticed until
  // queryDrawBuffers runs.
  return sameDrawBuffers(set, storedDrawBuffers());
}

GLDrawBufferSet KvGLES2LocalContextImpl::setDrawBuffers(const GLDrawBufferSet& set) {
  // Taken from the stored copy before it is overwritten, so the caller can put the earlier
  // selection back.
  const GLDrawBufferSet previous = storedDrawBuffers();
  storeDrawBuffers(set);
  const int count = drawBufferCount(set);
  if (count == 1) {
    ::glDrawBuffer(set[0]);
  } else if (queryExtensionCached(extensionsRegistry(), GLExtension::kDrawBuffers)) {
    extensionsRegistry()->callDrawBuffers(count, set.data());
  }
  return previous;
}

GLenum KvGLES2LocalContextImpl::queryReadBuffer() {
  GLint buffer = kvgl::kFront;
  ::glGetIntegerv(GL_READ_BUFFER, &buffer);
  // Brings the stored value in line with GL; compareReadBuffer and setReadBuffer rely on it.
  storeReadBuffer(GLenum(buffer));
  return storedReadBuffer();
}

GLenum KvGLES2LocalContextImpl::setReadBuffer(GLenum buffer) {
  // Comes from the stored value, not from GL, and lets the caller restore it later.
  const GLenum previous = storedReadBuffer();
  storeReadBuffer(buffer);
  ::glReadBuffer(buffer);
  return previous;
}
