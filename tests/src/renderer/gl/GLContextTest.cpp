// The WGL local context on Mesa's llvmpipe: where it is made, what it writes back to the device, that the caller's
// context is current again after every call, how failures are reported, and what the loader, the registry and the
// texture-unit limits read from the real context.
#include <gmock/gmock.h>

#include <cstring>

#include "FakeRenderClient.h"
#include "GLWindow.h"
#include "renderer/gl/GLEntryPoints.h"
#include "renderer/gl/KvGLES2LocalContext.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"
#include "renderer/gl/RenderPassTarget.h"
#include "renderer/gl/RenderTarget.h"
#include "renderer/gl/TextureUnitAllocator.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// A null title matches any title, so this finds some top-level window of the class. With two
// contexts alive it cannot tell which one, so tests then compare the handles that the contexts
// hold.
HWND hiddenWindow() { return FindWindowW(KvGLES2LocalContextImpl::kWindowClass, nullptr); }

// The cast is unchecked. It holds because each context passed here was made by
// createGLES2LocalContext.
KvGLES2LocalContextImpl& impl(const KvTrRndLocalContextPtr& context) {
  return static_cast<KvGLES2LocalContextImpl&>(*context);
}

// Checks after every test that nothing leaks. Contexts held in a test body are destroyed before
// TearDown runs, so a window found there was truly left behind.
class LocalContext : public ::testing::Test {
 protected:
  void TearDown() override {
    // The window-system table is global. Without this reset, a stub put in by one test would make
    // context creation fail in the next.
    gles2WindowSystem() = KvGLES2WindowSystem{};
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_EQ(hiddenWindow(), nullptr) << "no hidden window is left behind";
  }

  FakeRenderClient client;
};

TEST_F(LocalContext, WithoutCreateContextOnlyTheEntryPointsAreLoadedForTheCurrentContext) {
  HostGLContext host;
  ASSERT_TRUE(host.makeCurrent());
  client.set(L"CreateContext", makeBoolVariant(false));
  // Declared as empty so that a write would show: the handle must still be 0 after creation.
  client.declare(L"WGLContext");
  // The entry table is global and may be filled from an earlier test. Emptying one slot first
  // makes its later value proof that this creation loaded it.
  setGLEntryPointer(GLEntry::glActiveTexture, nullptr);
  const KvTrRndLocalContextPtr context = createGLES2LocalContext(client);
  EXPECT_TRUE(context->isInitialized());
  EXPECT_EQ(impl(context).glContext(), nullptr);
  EXPECT_EQ(hiddenWindow(), nullptr);
  EXPECT_EQ(wglGetCurrentContext(), host.context());
  EXPECT_EQ(client.handle(L"WGLContext"), 0);
  EXPECT_NE(glEntryPointer(GLEntry::glActiveTexture), nullptr);
  EXPECT_THAT(client.errors, IsEmpty());
  EXPECT_THAT(client.warnings, IsEmpty());
}

TEST_F(LocalContext, WithoutAWindowItMakesAHiddenOneOfTheSurfaceSize) {
  HostGLContext host;
  ASSERT_TRUE(host.makeCurrent());
  // Both properties exist but hold 0, so the handles read from them further down can only come
  // from the creation.
  client.declare(L"WindowHDC");
  client.declare(L"WGLContext");
  KvTrRndLocalContextPtr context = createGLES2LocalContext(client);
  const HWND window = hiddenWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(impl(context).hiddenWindow(), window);
  EXPECT_EQ(DWORD(GetWindowLongW(window, GWL_STYLE)), 0x86000000u);
  RECT rect = {};
  // A client rectangle starts at 0, 0, so right and bottom are its width and height: the 64 by 48
  // that the client reports by default.
  GetClientRect(window, &rect);
  EXPECT_EQ(rect.right, 64);
  EXPECT_EQ(rect.bottom, 48);
  EXPECT_EQ(wglGetCurrentContext(), host.context()) << "the caller's context is current again";
  EXPECT_EQ(client.handle(L"WindowHDC"), reinterpret_cast<intptr_t>(impl(context).deviceContext()));
  EXPECT_EQ(client.handle(L"WGLContext"), reinterpret_cast<intptr_t>(impl(context).glContext()));

  // Resizing asks the client for its size again, so changing the field is enough; no size is
  // passed in.
  client.width = 80;
  context->resizeContextWindow(client);
  GetClientRect(window, &rect);
  EXPECT_EQ(rect.right, 80);

  // Saving has to come before makeCurrent, or the context would save itself and the host's context
  // would not come back.
  context->saveCurrentContext();
  context->makeCurrent();
  EXPECT_EQ(wglGetCurrentContext(), impl(context).glContext());
  EXPECT_TRUE(context->restoreSavedContext());
  EXPECT_EQ(wglGetCurrentContext(), host.context());
  // The first restore used up the saved context, so a second one has nothing to restore and says
  // so.
  EXPECT_FALSE(context->restoreSavedContext());

  {
    // A second context registers the class again; the failure does not keep it from its own window.
    FakeRenderClient other;
    const KvTrRndLocalContextPtr second = createGLES2LocalContext(other);
    EXPECT_NE(impl(second).hiddenWindow(), nullptr);
    EXPECT_NE(impl(second).hiddenWindow(), window);
  }

  // Tears down the GL context and its window while the object lives on. The host's context was
  // current and must stay so.
  context->destroyGLContext();
  EXPECT_FALSE(context->isInitialized());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(wglGetCurrentContext(), host.context());
}

TEST_F(LocalContext, OnTheDevicesWindowOrDeviceContext) {
  GLTestWindow window(32, 24);
  {
    // Given a window but an empty device context, the creation takes the window's own device
    // context and makes no hidden window.
    client.set(L"WindowHWND", makeInt64Variant(reinterpret_cast<intptr_t>(window.window())));
    client.declare(L"WindowHDC");
    const KvTrRndLocalContextPtr context = createGLES2LocalContext(client);
    EXPECT_EQ(hiddenWindow(), nullptr);
    // Asks Windows which window the device context belongs to, so a context on some other window
    // would be noticed.
    EXPECT_EQ(WindowFromDC(impl(context).deviceContext()), window.window());
    EXPECT_EQ(client.handle(L"WindowHDC"), reinterpret_cast<intptr_t>(impl(context).deviceContext()))
        << "a device context it took is written back";
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "nothing was current before";
  }
  // The first context has ended with its scope, so the second one has the same window to itself.
  FakeRenderClient given;
  given.set(L"WindowHDC", makeInt64Variant(reinterpret_cast<intptr_t>(window.dc())));
  given.declare(L"WGLContext");
  const KvTrRndLocalContextPtr context = createGLES2LocalContext(given);
  EXPECT_EQ(impl(context).deviceContext(), window.dc());
  // Windows makes a GL context only on a device context that has a pixel format, so one must be
  // set by now.
  EXPECT_NE(GetPixelFormat(window.dc()), 0);
  EXPECT_EQ(given.handle(L"WGLContext"), reinterpret_cast<intptr_t>(impl(context).glContext()));
  // The caller's device context is used as it is, and the property keeps the caller's value.
  EXPECT_EQ(given.handle(L"WindowHDC"), reinterpret_cast<intptr_t>(window.dc()));
}

// A non-zero WGLContext means the host lends its context. The local context uses it but does not
// own it, so releasing the local context must leave it usable.
TEST_F(LocalContext, AnAdoptedHostContextIsNeitherDeletedNorWrittenBack) {
  HostGLContext host;
  ASSERT_TRUE(host.makeCurrent());
  client.set(L"WGLContext", makeInt64Variant(reinterpret_cast<intptr_t>(host.context())));
  KvTrRndLocalContextPtr context = createGLES2LocalContext(client);
  EXPECT_EQ(impl(context).glContext(), host.context());
  EXPECT_EQ(impl(context).deviceContext(), host.dc()) << "the current context's device context";
  EXPECT_EQ(wglGetCurrentContext(), host.context());
  EXPECT_NE(glEntryPointer(GLEntry::glBindBuffer), nullptr);
  // Drops the local context early, so that the host's context can be tried after it.
  context.release();
  EXPECT_TRUE(host.makeCurrent()) << "the host's context still lives";
  EXPECT_EQ(client.handle(L"WGLContext"), reinterpret_cast<intptr_t>(host.context()));

  // A context handle does not lead to a device context; that comes from what is current. With
  // nothing current the adoption must fail with an error, and the host's context must come through
  // that failure too.
  wglMakeCurrent(nullptr, nullptr);
  FakeRenderClient lost;
  lost.set(L"WGLContext", makeInt64Variant(reinterpret_cast<intptr_t>(host.context())));
  EXPECT_THROW(createGLES2LocalContext(lost), KvError);
  EXPECT_THAT(lost.errors, ElementsAre("Could not get DC for exist GL context."));
  EXPECT_TRUE(host.makeCurrent());
}

// These three stand in for the window-system calls and answer with each call's own failure value:
// 0, FALSE and null.
int WINAPI noPixelFormat(HDC, const PIXELFORMATDESCRIPTOR*) { return 0; }
BOOL WINAPI refusePixelFormat(HDC, int, const PIXELFORMATDESCRIPTOR*) { return FALSE; }
HGLRC WINAPI noContext(HDC) { return nullptr; }

// Forces one step at a time to fail. Each case must give a single report, write no device context
// back and leave no window, even though the failure comes after the creation has begun.
TEST_F(LocalContext, EachFailedStepIsReportedOnceAndLeavesNothingBehind) {
  struct Failure {
    // Lambdas without captures convert to this plain function pointer, so each case can carry its
    // own way to fail.
    void (*force)(KvGLES2WindowSystem&);
    const char* text;
  };
  const Failure failures[] = {
      {[](KvGLES2WindowSystem& s) { s.choosePixelFormat = noPixelFormat; }, "Could not choose valid pixel format."},
      {[](KvGLES2WindowSystem& s) { s.setPixelFormat = refusePixelFormat; }, "Could not set valid pixel format."},
      {[](KvGLES2WindowSystem& s) { s.createContext = noContext; }, "Could not create GL context."},
  };
  for (const Failure& failure : failures) {
    // Starts each case from the real functions; otherwise the stub of the case before would fail
    // first and its text would be reported.
    gles2WindowSystem() = KvGLES2WindowSystem{};
    failure.force(gles2WindowSystem());
    FakeRenderClient failing;
    failing.declare(L"WindowHDC");
    try {
      createGLES2LocalContext(failing);
      // Reached only if the creation returned, since the client's reportError throws.
      ADD_FAILURE() << "creation went on after " << failure.text;
    } catch (const KvError& error) {
      EXPECT_STREQ(error.description().c_str(), failure.text);
    }
    EXPECT_THAT(failing.errors, ElementsAre(failure.text));
    // The property was declared as 0 and must still be 0, so the client is not left with a handle
    // to a released device context.
    EXPECT_EQ(failing.handle(L"WindowHDC"), 0);
    EXPECT_EQ(hiddenWindow(), nullptr) << failure.text;
  }
}

// The gl.h that comes with Windows stops at OpenGL 1.1 and lacks these debug names.
constexpr GLenum kDebugOutput = 0x92E0;
constexpr GLenum kDebugOutputSynchronous = 0x8242;
constexpr GLenum kDebugTypeError = 0x824C;

// Any GL error that the context reports fails the running test.
void APIENTRY failOnGLError(GLenum, GLenum type, GLuint, GLenum, GLsizei, const char* message, const void*) {
  // Drivers also send notes on performance and other matters through this callback; those must not
  // fail a test.
  if (type == kDebugTypeError)
    ADD_FAILURE() << "GL error: " << message;
}

// Keeps a fresh local context current for the whole test body, with GL errors turned into test
// failures. Tests can therefore call GL directly and need not check for errors after each call.
class OnLlvmpipe : public LocalContext {
 protected:
  void SetUp() override {
    context = createGLES2LocalContext(client);
    // Saves the state from before the test, so that TearDown has something to go back to once this
    // context is current.
    context->saveCurrentContext();
    context->makeCurrent();
    using Callback = void(APIENTRY*)(GLenum, GLenum, GLuint, GLenum, GLsizei, const char*, const void*);
    // Looked up after makeCurrent because WGL resolves entry points for the current context.
    auto debugCallback =
        reinterpret_cast<void(APIENTRY*)(Callback, const void*)>(context->getProcAddress("glDebugMessageCallback"));
    ASSERT_NE(debugCallback, nullptr);
    glEnable(kDebugOutput);
    // Makes the callback run inside the GL call that caused the message, so the failure lands in
    // the test that made the call.
    glEnable(kDebugOutputSynchronous);
    debugCallback(failOnGLError, nullptr);
  }
  void TearDown() override {
    // The order matters: step off the context, then destroy it, and only then let the base class
    // check that its hidden window is gone.
    context->restoreSavedContext();
    context.release();
    LocalContext::TearDown();
  }

  KvTrRndLocalContextPtr context;
};

TEST_F(OnLlvmpipe, TheLoaderFindsEverythingAndTheRegistryAnswersForThisContext) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString gives null when no context is current, and the match below needs a real string.
  ASSERT_NE(version, nullptr);
  EXPECT_THAT(version, HasSubstr("4.5 (Compatibility Profile) Mesa"));
  EXPECT_THAT(client.warnings, IsEmpty());
  EXPECT_THAT(client.errors, IsEmpty());
  KvTrGL2ExtensionsRegistry* registry = context->extensionsRegistry();
  EXPECT_FALSE(queryExtensionCached(registry, 26));
  for (uint32_t id : {24u, 25u, 32u, 37u})
    EXPECT_TRUE(queryExtensionCached(registry, id)) << id;
  // GL 4.5 has geometry shaders, but the registry asks for the extension by name.
  EXPECT_FALSE(queryExtensionCached(registry, 27));
  EXPECT_FALSE(queryExtensionCached(registry, 28));
  EXPECT_TRUE(queryExtensionCached(registry, GLExtension::kDrawBuffers));
  EXPECT_TRUE(context->hasExtension("GL_ARB_draw_buffers"));
  // This name is only the beginning of an extension the context has, so a plain substring search
  // would wrongly find it.
  EXPECT_FALSE(context->hasExtension("GL_ARB_draw_buffer"));
  EXPECT_NE(context->getProcAddress("glMemoryBarrier"), nullptr);
  // wglGetProcAddress does not return OpenGL 1.1 functions such as glClear, so they need the
  // second lookup.
  EXPECT_NE(context->getProcAddress("glClear"), nullptr) << "an opengl32 export through the fallback lookup";
}

TEST_F(OnLlvmpipe, PresentingWithThePresentFlagOffLeavesTheBuffersAlone) {
  // Fills the buffer with red as a mark. If presenting went on with the flag off, the read below
  // could no longer count on finding it.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  context->setContextFlag(false);
  context->presentGLContext();
  uint8_t pixel[4] = {};
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  context->setContextFlag(true);
}

TEST_F(OnLlvmpipe, ABarrierTheContextCannotIssueIsSkipped) {
  // Kept so that the global entry table can be put back; later tests share it.
  void* barrier = glEntryPointer(GLEntry::glMemoryBarrier);
  ASSERT_NE(barrier, nullptr);
  setGLEntryPointer(GLEntry::glMemoryBarrier, nullptr);
  context->addMemoryBarrierBits(kvgl::kShaderStorageBarrierBit);
  // A draw of no vertices still flushes the pending barriers. With the entry missing, the bits
  // must be dropped without a call through null, or they would wait for ever.
  context->drawArrays(GL_POINTS, 0, 0);
  EXPECT_EQ(static_cast<GLDeferredBarrierFunctions&>(*context).pendingBarriers(), 0u);
  setGLEntryPointer(GLEntry::glMemoryBarrier, barrier);
  // Runs the same steps with the real entry, where the debug callback would report a barrier that
  // GL refuses.
  context->addMemoryBarrierBits(kvgl::kShaderStorageBarrierBit);
  context->drawArrays(GL_POINTS, 0, 0);
}

TEST_F(OnLlvmpipe, TextureUnitLimitsComeFromTheContext) {
  TextureUnitAllocator units;
  // The context is set first, because the limits are read from it.
  units.holder().setContext(context.get());
  units.initLimits(context->extensionsRegistry(), &client);
  // The total is a limit of its own and not a sum: the stages give 32 + 32 + 0 = 64, well below
  // 192.
  EXPECT_EQ(units.capacity(), 192);
  EXPECT_EQ(units.stageLimit(TextureStage::kFragment), 32);
  EXPECT_EQ(units.stageLimit(TextureStage::kVertex), 32);
  EXPECT_EQ(units.stageLimit(TextureStage::kGeometry), 0);
}

TEST_F(OnLlvmpipe, BufferSelectionIsRememberedAndPutBack) {
  EXPECT_EQ(context->queryReadBuffer(), GLenum(GL_FRONT)) << "a single-buffered context reads its front";
  // Taken before the change, as the state that the end of the scope must bring back.
  const GLDrawBufferSet drawn = context->queryDrawBuffers();
  {
    // Selects the back buffer now and restores the earlier selection when the scope ends.
    ScopedDrawBuffers back(context.get(), {GL_BACK, 0, 0, 0});
    GLint buffer = 0;
    // Asks GL itself, not the wrapper's remembered value, so a selection that was noted but not
    // made would show up.
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    EXPECT_EQ(buffer, GLint(GL_BACK));
  }
  EXPECT_TRUE(context->compareDrawBuffers(drawn));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

GLint framebufferBinding() {
  // Starts at -1, which is no framebuffer name, so a failed query cannot pass for the default
  // framebuffer 0.
  GLint binding = -1;
  glGetIntegerv(0x8CA6, &binding);  // GL_FRAMEBUFFER_BINDING
  return binding;
}

// Follows one target through its life: set up, bound, cleared and read, unbound, bound again at
// another size, released. The pass holds pointers to the state and the units, so both are declared
// before it.
TEST_F(OnLlvmpipe, ARenderTargetClearsReadsBackAndFollowsThePassSize) {
  TextureUnitAllocator units;
  units.holder().setContext(context.get());
  units.initLimits(context->extensionsRegistry(), &client);
  KvTrRndPassRenderState state;
  RenderPassTarget pass{24, 16, 0, &state, &units};
  const uint32_t rgba8[] = {4, 30};
  const AttachmentRequest list[] = {{rgba8, 0}, {nullptr, 0}};
  RenderTarget target;
  ASSERT_EQ(
      setupRenderTarget(target, context.get(), list, {AttachmentKind::kRenderbuffer, 0}, AttachmentKind::kRenderbuffer),
      RenderTargetSetup::kExact);
  ASSERT_TRUE(bindRenderTarget(target, pass, 0, false));
  EXPECT_EQ(framebufferBinding(), GLint(target.framebuffers[0]));

  using GetAttachment = void(APIENTRY*)(GLenum, GLenum, GLenum, GLint*);
  auto attachment = reinterpret_cast<GetAttachment>(context->getProcAddress("glGetFramebufferAttachmentParameteriv"));
  using GetRenderbuffer = void(APIENTRY*)(GLenum, GLenum, GLint*);
  auto renderbuffer = reinterpret_cast<GetRenderbuffer>(context->getProcAddress("glGetRenderbufferParameteriv"));
  GLint depthObject = 0;
  GLint stencilObject = 0;
  // Depth and stencil share one packed renderbuffer, so both attachment points must name the same
  // object.
  attachment(kvgl::kFramebuffer, kvgl::kDepthAttachment, 0x8CD1, &depthObject);  // object name
  attachment(kvgl::kFramebuffer, kvgl::kStencilAttachment, 0x8CD1, &stencilObject);
  EXPECT_EQ(depthObject, GLint(target.packedRenderbuffer));
  EXPECT_EQ(stencilObject, GLint(target.packedRenderbuffer));
  // The parameter query reads whichever renderbuffer is bound, so the packed one is bound for it
  // and unbound afterwards.
  context->glBindRenderbuffer(kvgl::kRenderbuffer, target.packedRenderbuffer);
  GLint internal = 0;
  renderbuffer(kvgl::kRenderbuffer, 0x8D44, &internal);  // internal format
  EXPECT_EQ(internal, GLint(kvgl::kDepth24Stencil8));
  context->glBindRenderbuffer(kvgl::kRenderbuffer, 0);

  // Clears the bound target and returns the four channels of its last pixel. `pass` is captured by
  // reference, so the pixel follows the size: (23, 15) at first, (39, 19) after the resize. The
  // second lies outside a target that kept its old 24 by 16.
  const auto clearAndRead = [&](float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    KvTrVisTexturePtr pixels = createTextureForFormat(4, pass.width, pass.height, nullptr, 4);
    readRenderTargetPixels(target, *pixels);
    TextureColor corner;
    pixels->getColor(pass.width - 1, pass.height - 1, corner);
    return std::vector<uint32_t>(corner.i.c, corner.i.c + 4);
  };
  EXPECT_THAT(clearAndRead(1, 0, 0), ElementsAre(255, 0, 0, 255));
  unbindRenderTarget(target);
  EXPECT_EQ(framebufferBinding(), 0);

  // Only the pass changes here. The next bind has to notice the difference and give the target new
  // storage, or its width would still be 24.
  pass.width = 40;
  pass.height = 20;
  ASSERT_TRUE(bindRenderTarget(target, pass, 0, false));
  EXPECT_EQ(target.width, 40u);
  EXPECT_THAT(clearAndRead(0, 1, 0), ElementsAre(0, 255, 0, 255));
  unbindRenderTarget(target);
  // Releasing must also hand back the texture units, which the count below confirms.
  releaseRenderTarget(target);
  EXPECT_EQ(units.usedCount(), 0u);
}

TEST_F(OnLlvmpipe, AnIncompleteTargetIsReportedAndUnbound) {
  // A pass of no size, as a minimised window gives: attachments without pixels make the framebuffer incomplete.
  RenderPassTarget pass{0, 0, 0, nullptr, nullptr};
  const uint32_t rgba8[] = {4, 30};
  const AttachmentRequest list[] = {{rgba8, 0}, {nullptr, 0}};
  RenderTarget target;
  // The setup is not given the pass, so it succeeds; the empty size can only matter at the bind.
  ASSERT_EQ(setupRenderTarget(target, context.get(), list, {}, AttachmentKind::kNone), RenderTargetSetup::kExact);
  // The report goes to standard output and not to the client, so the capture has to be in place
  // before the bind.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(bindRenderTarget(target, pass, 0, false));
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              ::testing::StartsWith("OpenGL FBO incomplete: status: 36054, ct: 4, cd: 0, cs: 0"));
  // A failed bind must not leave the broken framebuffer current, where later drawing would go into
  // it.
  EXPECT_EQ(framebufferBinding(), 0);
  EXPECT_FALSE(target.isBound());
}

}  // namespace
