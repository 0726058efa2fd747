// The probe behind the factory's renderer check and description: a GL context of its own on a hidden window, so
// that the device's window never gets a pixel format from a question.
#include <GL/gl.h>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/core/KvTrGL2RenderFactory.h"
#include "renderer/device/KvTrVisRenderClient.h"
#include "renderer/gl/KvGLES2LocalContext.h"

namespace {

// A render client with no properties: the local context then makes its GL context on a hidden window.
class ProbeClient : public KvTrVisRenderClient {
 public:
  bool hasProperty(const wchar_t*) const override { return false; }
  KvRxObjectPtr getProperty(const wchar_t*) const override { return nullptr; }
  void setProperty(const wchar_t*, const KvRxObjectPtr&) override {}
  long outputWidth() const override { return 1; }
  long outputHeight() const override { return 1; }
  [[noreturn]] void reportError(const KvAnsiString& text) override {
    throw KvError(Kvix::eInvalidContext, text.c_str());
  }
  void reportWarning(const KvAnsiString&) override {}
};

KvAnsiString glText(KvTrRndLocalContext& context, GLenum name) {
  const GLubyte* text = context.glGetString(name);
  return text ? KvAnsiString(reinterpret_cast<const char*>(text)) : KvAnsiString();
}

}  // namespace

KvTrGL2RendererStrings kvTrProbeGLRenderer(KvTrVisRenderClient*) {
  ProbeClient probe;
  KvTrGL2RendererStrings strings;
  try {
    KvTrRndLocalContextPtr context = createGLES2LocalContext(probe);
    if (!context || !context->isInitialized())
      return strings;
    const bool saved = context->saveCurrentContext();
    context->makeCurrent();
    strings.vendor = glText(*context, GL_VENDOR);
    strings.renderer = glText(*context, GL_RENDERER);
    strings.version = glText(*context, GL_VERSION);
    strings.glslVersion = glText(*context, 0x8B8C);  // GL_SHADING_LANGUAGE_VERSION
    strings.extensions = glText(*context, GL_EXTENSIONS);
    if (saved)
      context->restoreSavedContext();
    context->destroyGLContext();
  } catch (const KvError&) {
    return {};
  }
  return strings;
}
