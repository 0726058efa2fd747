// The render factory of the shader module: it makes each renderer device's rendition, answers a rendition's
// settings, and checks and describes the GL renderer by asking a GL context for its strings. Until the renderer
// core's OpenGL rendition joins, devices get the default rendition, which draws nothing.
#pragma once

#include "renderer/device/KvTrRenderFactory.h"

class KvTrGL2RenderFactory : public KvTrRenderFactory {
 public:
  // A new factory (reference count 1) that hands out the module's rasterisation bridge.
  static KvTrRenderFactoryPtr create(KvTrPlatformClientInterface* platformClient);

  KvTrVisRenditionPtr createRendition(KvTrVisRenderClient* client) override;
  int64_t renditionSettings(KvTrVisRendition* rendition, uint32_t flag) override;
  uint32_t checkRenderer(KvTrVisRenderClient* client, uint32_t setting) override;
  KvAnsiString rendererDescription(KvTrVisRenderClient* client) override;
  KvTrPlatformClientInterface* platformClient() const override { return m_platformClient; }

 protected:
  explicit KvTrGL2RenderFactory(KvTrPlatformClientInterface* platformClient) : m_platformClient(platformClient) {}

 private:
  KvTrPlatformClientInterface* m_platformClient;
};

// The strings of a GL context made for the probe on a hidden window of its own; empty version when none could be
// made (KvTrGL2RendererProbeWin.cpp, a stand-in without GL on the native leg).
struct KvTrGL2RendererStrings {
  KvAnsiString vendor;
  KvAnsiString renderer;
  KvAnsiString version;
  KvAnsiString glslVersion;
  KvAnsiString extensions;
};
KvTrGL2RendererStrings kvTrProbeGLRenderer(KvTrVisRenderClient* client);
