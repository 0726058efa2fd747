// What the renderer device side asks of the render factory, the object through which every renderer rendition and
// GL context is made: the rendition of a new device, the rendition's settings, a check that a GL renderer can run
// and a description of it. The shader module owns the factory from its start to its stop.
#pragma once

#include <cstdint>

#include "kvbase/rx/basics/KvString.h"
#include "renderer/rendition/KvTrVisRendition.h"

class KvTrPlatformClientInterface;

class KvTrRenderFactory : public KvRxObject {
 public:
  // The answers of checkRenderer.
  // The flag with which "RenderSettings" asks renditionSettings.
  static constexpr uint32_t kRenderSettings = 1;
  enum RendererCheck : uint32_t {
    kNoRenderer = 0,
    kRendererAvailable = 2,
  };

  // A new reference-counted rendition for the device whose render client is given.
  virtual KvTrVisRenditionPtr createRendition(KvTrVisRenderClient* client) = 0;
  // The rendition's settings for the flag, as a 64-bit integer; 0 for a rendition that keeps none.
  virtual int64_t renditionSettings(KvTrVisRendition* rendition, uint32_t flag) = 0;
  // kRendererAvailable when a GL version string can be had for the client, else kNoRenderer.
  virtual uint32_t checkRenderer(KvTrVisRenderClient* client, uint32_t setting) = 0;
  // The GL vendor, renderer, driver version, GLSL version and extension list; empty when no GL context can be made.
  virtual KvAnsiString rendererDescription(KvTrVisRenderClient* client) = 0;
  // The module's rasterisation bridge, given at creation.
  virtual KvTrPlatformClientInterface* platformClient() const = 0;
};

using KvTrRenderFactoryPtr = KvSmartPtr<KvTrRenderFactory>;
