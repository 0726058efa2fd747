/*
 * Publishes the device's options as named entries of a runtime dictionary. The descriptors built
 * here take the object as an argument and cast it to this class, so one dictionary can serve many
 * devices while each value stays in its own device. A lookup starts in propertyMap, which picks
 * the platform device's dictionary or the fallback one and fills it while it is still empty.
 */
#include "renderer/device/KvTrVecBaseProps.h"

#include "renderer/device/KvTrPlatformDeviceInterface.h"
#include "renderer/device/KvTrPropertyTable.h"

namespace {

using P = KvTrVecBaseProps;

// A property that is one bit of the option word.
template <P::Option Bit>
KvRxPropDescPtr optionProperty(const wchar_t* key) {
  return kvrxMakePropDesc(
      key, [](const KvRxObject* object) { return KvVariant(static_cast<const P*>(object)->hasOption(Bit)); },
      [](KvRxObject* object, const KvVariant& value) { static_cast<P*>(object)->setOption(Bit, value.getBool()); });
}

// Hands out the bare address as a 64-bit integer and takes no reference, so holding the number
// does not keep the rendition alive.
KvVariant renditionValue(const KvRxObject* object) {
  return KvVariant(static_cast<int64_t>(reinterpret_cast<intptr_t>(static_cast<const P*>(object)->rendition())));
}

// The pointer-sized value is the address of a rendition. 0 would leave the device with no rendition to call: it gets
// a fresh default rendition instead.
void setRenditionValue(KvRxObject* object, const KvVariant& value) {
  auto* rendition = reinterpret_cast<KvTrVisRendition*>(value.getIntPtr());
  if (rendition) {
    static_cast<P*>(object)->setRendition(rendition);
    return;
  }
  // This local reference ends on return; the rendition lives on through the counted reference that
  // the device's setter takes.
  const KvTrVisRenditionPtr fresh = KvTrVisRenditionDef::create();
  static_cast<P*>(object)->setRendition(fresh.get());
}

}  // namespace

KvTrVecBaseProps::KvTrVecBaseProps() = default;

KvTrVecBaseProps::~KvTrVecBaseProps() = default;

void KvTrVecBaseProps::setPlatformDevice(KvTrPlatformDeviceInterface* device) { m_platformDevice = device; }

int32_t KvTrVecBaseProps::extendedMaterialsLevel() const {
  // Level 2 has both bits set, so the higher bit must be tested first; the other order would
  // answer 1.
  if (hasOption(kExtendedMaterials2))
    return 2;
  return hasOption(kExtendedMaterials1) ? 1 : 0;
}

// Out-of-range values are clamped by the bits: 5 sets both and reads back as 2, -1 clears both and
// reads back as 0.
void KvTrVecBaseProps::setExtendedMaterialsLevel(int32_t mode) {
  setOption(kExtendedMaterials1, mode >= 1);
  setOption(kExtendedMaterials2, mode > 1);
}

KvRxDictionary* KvTrVecBaseProps::filled(KvRxDictionary* dictionary) const {
  // Emptiness is the only sign that filling is still due. The call is virtual, so the properties
  // of the first device's own class go in. Null passes through.
  if (dictionary && dictionary->numEntries() == 0)
    generateProperties(*dictionary);
  return dictionary;
}

KvRxDictionary* KvTrVecBaseProps::propertyMap() const {
  if (m_platformDevice)
    return filled(m_platformDevice->propertyDictionary());
  return filled(fallbackDictionary());
}

KvRxDictionary* KvTrVecBaseProps::fallbackDictionary() const {
  // Created on the first call and then shared by all devices that use this implementation.
  static const KvRxDictionaryPtr dictionary = kvrxCreateRxDictionary(true);
  return dictionary.get();
}

void KvTrVecBaseProps::generateProperties(KvRxDictionary& dictionary) const {
  KvCommonDeviceProps::generateProperties(dictionary);
  kvrxAddProperties(
      dictionary,
      {
          kvTrProperty<P, bool, &P::clearScreen, &P::setClearScreen>(L"ClearScreen"),
          kvTrProperty<P, bool, &P::discardBackFaces, &P::setDiscardBackFaces>(L"DiscardBackFaces"),
          kvTrProperty<P, bool, &P::shareableDevice, &P::setShareableDevice>(L"ShareableDevice"),
          optionProperty<kUseVisualStyles>(L"UseVisualStyles"),
          optionProperty<kUseOverlays>(L"UseOverlays"),
          kvTrProperty<P, uint32_t, &P::lutPalette, &P::setLutPalette>(L"UseLutPalette"),
          optionProperty<kLinesRepMode>(L"LinesRepMode"),
          kvTrProperty<P, int32_t, &P::extendedMaterialsLevel, &P::setExtendedMaterialsLevel>(L"UseExtendedMaterials"),
          optionProperty<kSingleOverlayMutation>(L"SingleOverlayMutation"),
          kvTrProperty<P, int32_t, &P::lightSourcesLimit, &P::setLightSourcesLimit>(L"LightSourcesLimit"),
          kvrxMakePropDesc(L"Rendition", renditionValue, setRenditionValue),
      });
  // When propertyMap does the filling, this holds only for the platform device's dictionary, so
  // the fallback one gets no platform entries.
  if (m_platformDevice)
    m_platformDevice->generateProperties(dictionary);
}
