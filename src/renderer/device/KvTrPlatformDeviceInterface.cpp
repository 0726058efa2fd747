/*
 * Finds the platform device behind a property-set part by a run-time cast, makes renditions with
 * or without a render factory, and writes start values one name at a time.
 */
#include "renderer/device/KvTrPlatformDeviceInterface.h"

#include "kvbase/rx/KvRxVariant.h"
#include "renderer/device/KvTrVecBaseProps.h"
#include "renderer/device/KvTrVisRenderClient.h"

namespace {

class KvTrVectorizerPropertyResolverImpl : public KvTrVectorizerPropertyResolver {
 public:
  KvTrPlatformDeviceInterface* platformDevice(const KvCommonDeviceProps* props) const override {
    // The cast gives null for a property set of another class, and the caller then receives null.
    const auto* renderer = dynamic_cast<const KvTrVecBaseProps*>(props);
    return renderer ? renderer->platformDevice() : nullptr;
  }
};

void setIfKnown(KvTrVisRenderClient* client, const wchar_t* name, bool value) {
  if (client->hasProperty(name))
    client->setProperty(name, makeBoolVariant(value));
}

}  // namespace

KvTrVectorizerPropertyResolverPtr kvTrCreatePropertyResolver() {
  return KvRxObjectImpl<KvTrVectorizerPropertyResolverImpl>::createObject();
}

KvTrVisRenditionPtr KvTrPlatformDeviceInterface::createRendition(KvTrVisRenderClient* client) {
  // Without a factory the default rendition is made and the client goes unused.
  if (!m_renderFactory)
    return KvTrVisRenditionDef::create();
  return m_renderFactory->createRendition(client);
}

void KvTrPlatformDeviceInterface::applyDefaults(KvTrVisRenderClient* client, bool noOverlays) {
  if (!client)
    return;
  setIfKnown(client, L"CombinedShadersStrategy", true);
  // setupDefaults passes noOverlays as true for kBitmapDefaults alone, so bitmap devices get false
  // here.
  setIfKnown(client, L"UseOverlays", !noOverlays);
  setIfKnown(client, L"GPUPickingEnable", true);
}
