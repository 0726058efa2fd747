// The small object between a renderer device and the GL renderer: it carries the settings that only the GL side
// understands, adds them to the renderer device's dictionary, writes the device's start values and asks the render
// factory for the device's rendition. KvGLES2PlatformDevices.h has the two the shader module makes (window and
// bitmap). The property resolver turns the renderer device's property-set part into its platform device, which is
// how a platform property descriptor reaches the platform device from the object it reads or writes.
#pragma once

#include <cstdint>

#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "renderer/device/KvTrRenderFactory.h"

class KvCommonDeviceProps;
class KvTrPlatformDeviceInterface;
class KvTrVectorizerUpdateHost;

class KvTrVectorizerPropertyResolver : public KvRxObject {
 public:
  // The platform device linked to the renderer device whose property-set part is given; never called with null.
  virtual KvTrPlatformDeviceInterface* platformDevice(const KvCommonDeviceProps* props) const = 0;
};
using KvTrVectorizerPropertyResolverPtr = KvSmartPtr<KvTrVectorizerPropertyResolver>;

// The resolver that the module hands out: reference count only, no other state.
KvTrVectorizerPropertyResolverPtr kvTrCreatePropertyResolver();

class KvTrPlatformDeviceInterface : public KvRxObject {
 public:
  // The kinds of default values a device is given.
  enum DefaultsKind : int32_t {
    kWindowDefaults = 1,
    kBitmapDefaults = 2,
  };

  // A new rendition from the render factory; all arguments go to it unchanged.
  virtual KvTrVisRenditionPtr createRendition(KvTrVisRenderClient* client);
  // The dictionary shared by every platform device of this class, empty until a renderer device fills it.
  virtual KvRxDictionary* propertyDictionary() const = 0;
  // Adds this class's descriptors to a renderer device's dictionary.
  virtual void generateProperties(KvRxDictionary& dictionary) const = 0;
  // Writes the defaults of the kind through the render client.
  virtual void setupDefaults(KvTrVisRenderClient* client, int32_t kind) {
    applyDefaults(client, kind == kBitmapDefaults);
  }
  virtual int32_t defaultsKind(const KvTrVisRenderClient* client) const = 0;
  // Before and after every update of the renderer device; false from beforeUpdate skips the vectorizing update.
  virtual bool beforeUpdate(const KvGsDCRect* updateRect, KvTrVectorizerUpdateHost* host) { return true; }
  virtual void afterUpdate(const KvGsDCRect* updateRect, KvTrVectorizerUpdateHost* host) {}
  virtual bool transparentBackground() const { return false; }
  // A caller's buffer for the renderer's output, or null to let the renderer keep its own.
  virtual void* outputBuffer(uint32_t width, uint32_t height, uint32_t pixelFormat, uint32_t alignment) {
    return nullptr;
  }
  // "CombinedShadersStrategy" true, "UseOverlays" the negation of noOverlays, "GPUPickingEnable" true, each only
  // where the device's dictionary has the name.
  virtual void applyDefaults(KvTrVisRenderClient* client, bool noOverlays);

  // The renderer device's render client (not counted), set when the device is linked.
  KvTrVisRenderClient* renderClient() const { return m_renderClient; }
  void setRenderClient(KvTrVisRenderClient* client) { m_renderClient = client; }
  KvTrVectorizerPropertyResolver* propertyResolver() const { return m_propertyResolver.get(); }
  void setPropertyResolver(KvTrVectorizerPropertyResolver* resolver) { m_propertyResolver = resolver; }
  KvTrRenderFactory* renderFactory() const { return m_renderFactory; }

 protected:
  explicit KvTrPlatformDeviceInterface(KvTrRenderFactory* factory) : m_renderFactory(factory) {}

 private:
  KvTrVisRenderClient* m_renderClient = nullptr;
  KvTrVectorizerPropertyResolverPtr m_propertyResolver;
  KvTrRenderFactory* m_renderFactory;
};

using KvTrPlatformDevicePtr = KvSmartPtr<KvTrPlatformDeviceInterface>;
