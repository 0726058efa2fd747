/*
 * Hands out the default rendition and answers questions about the GL renderer from the strings of
 * a probe. An empty version string is the sign that no GL context could be made: the check then
 * reports no renderer and the description is empty. Nothing is kept between calls, so each
 * question runs a new probe.
 */
#include "renderer/core/KvTrGL2RenderFactory.h"

#include <utility>

KvTrRenderFactoryPtr KvTrGL2RenderFactory::create(KvTrPlatformClientInterface* platformClient) {
  return KvRxObjectImpl<KvTrGL2RenderFactory>::createObject(platformClient);
}

KvTrVisRenditionPtr KvTrGL2RenderFactory::createRendition(KvTrVisRenderClient* client) {
  return KvTrVisRenditionDef::create();
}

int64_t KvTrGL2RenderFactory::renditionSettings(KvTrVisRendition* rendition, uint32_t flag) {
  // The default rendition keeps no settings.
  return 0;
}

uint32_t KvTrGL2RenderFactory::checkRenderer(KvTrVisRenderClient* client, uint32_t setting) {
  return kvTrProbeGLRenderer(client).version.isEmpty() ? kNoRenderer : kRendererAvailable;
}

KvAnsiString KvTrGL2RenderFactory::rendererDescription(KvTrVisRenderClient* client) {
  const KvTrGL2RendererStrings strings = kvTrProbeGLRenderer(client);
  if (strings.version.isEmpty())
    return {};
  KvAnsiString text;
  // The pairs point into strings, which outlives the loop, so no text is copied before it is
  // appended.
  for (const auto& [label, value] : {std::pair{"OpenGL driver vendor: ", &strings.vendor},
                                     {"\nOpenGL renderer: ", &strings.renderer},
                                     {"\nOpenGL driver version: ", &strings.version},
                                     {"\nGLSL version: ", &strings.glslVersion},
                                     {"\nOpenGL extensions:\n", &strings.extensions}}) {
    text += label;
    text += value->c_str();
  }
  return text;
}
