// The renderer device's own properties on top of the common ones: the option word ("ClearScreen" to
// "LinesRepMode"), "LightSourcesLimit", "UseLutPalette" and "Rendition", and the building of the device's dictionary
// together with its platform device's properties (KvTrPlatformDeviceInterface.h).
//
// The renderer device (KvBaseTrVecDevice) derives from this class as its property-set part and answers the hooks at
// the end: its rendition and rendition setter, which also decides overlay support. A device linked to a platform
// device shares that platform class's dictionary with every device of the same platform class; the first of them
// fills it.
#pragma once

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvCommonDeviceProps.h"

class KvTrPlatformDeviceInterface;
class KvTrVisRendition;

class KvTrVecBaseProps : public KvCommonDeviceProps {
 public:
  // Bits of the option word.
  enum Option : uint32_t {
    kClearScreen = 0x1,
    kDiscardBackFaces = 0x2,
    kShareableDevice = 0x4,
    kUseVisualStyles = 0x8,
    kUseOverlays = 0x10,
    kSingleOverlayMutation = 0x20,
    kExtendedMaterials1 = 0x40,
    kExtendedMaterials2 = 0x80,
    kLinesRepMode = 0x100,
  };
  static constexpr uint32_t kDefaultOptions =
      kClearScreen | kShareableDevice | kUseVisualStyles | kSingleOverlayMutation | kExtendedMaterials1;
  static constexpr int32_t kDefaultLightSourcesLimit = 8;
  static constexpr uint8_t kDefaultLutPalette = 3;
  // Bits of the LUT palette byte.
  enum LutPalette : uint8_t {
    kLutBit0 = 0x1,
    kLutBit1 = 0x2,
  };

  KvTrVecBaseProps();
  ~KvTrVecBaseProps() override;

  // The platform device's class-wide dictionary when one is linked, else this class's own; filled on first use.
  KvRxDictionary* propertyMap() const override;
  // The nine common descriptors, the eleven renderer descriptors, then the platform device's own.
  void generateProperties(KvRxDictionary& dictionary) const override;

  // The platform device, counted; null until the module links one.
  KvTrPlatformDeviceInterface* platformDevice() const { return m_platformDevice.get(); }
  void setPlatformDevice(KvTrPlatformDeviceInterface* device);

  uint32_t options() const { return m_options; }
  bool hasOption(Option option) const { return (m_options & option) != 0; }
  void setOption(Option option, bool on) { m_options = on ? (m_options | option) : (m_options & ~uint32_t(option)); }

  // Store option bits 0 and 1; a device may do more and call these.
  virtual void setClearScreen(bool on) { setOption(kClearScreen, on); }
  virtual void setDiscardBackFaces(bool on) { setOption(kDiscardBackFaces, on); }

  bool clearScreen() const { return hasOption(kClearScreen); }
  bool discardBackFaces() const { return hasOption(kDiscardBackFaces); }
  bool shareableDevice() const { return hasOption(kShareableDevice); }
  void setShareableDevice(bool on) { setOption(kShareableDevice, on); }
  bool useVisualStyles() const { return hasOption(kUseVisualStyles); }
  bool useOverlays() const { return hasOption(kUseOverlays); }
  bool singleOverlayMutation() const { return hasOption(kSingleOverlayMutation); }
  bool linesRepMode() const { return hasOption(kLinesRepMode); }
  // 0, 1 or 2: 2 when bit 7 is set, else bit 6.
  int32_t extendedMaterialsLevel() const;
  // Values 1 and above set bit 6, above 1 also bit 7; values below 1 clear bit 6, values 1 and below bit 7.
  void setExtendedMaterialsLevel(int32_t mode);
  bool lutPaletteBit0() const { return (m_lutPalette & kLutBit0) != 0; }
  bool lutPaletteBit1() const { return (m_lutPalette & kLutBit1) != 0; }
  uint32_t lutPalette() const { return m_lutPalette; }
  void setLutPalette(uint32_t value) { m_lutPalette = static_cast<uint8_t>(value); }
  int32_t lightSourcesLimit() const { return m_lightSourcesLimit; }
  void setLightSourcesLimit(int32_t limit) { m_lightSourcesLimit = limit; }

  // The device's rendition (not counted here) and its setter, which swaps the device's counted reference and
  // decides overlay support whenever the rendition it ends with is not null. "Rendition" 0 installs a fresh default
  // rendition instead of leaving none.
  virtual KvTrVisRendition* rendition() const = 0;
  virtual void setRendition(KvTrVisRendition* rendition) = 0;

 protected:
  // The dictionary of a device without a platform device, one for the device class (a device class with more
  // properties answers its own).
  virtual KvRxDictionary* fallbackDictionary() const;

 private:
  // Fills the dictionary on first use, once for all devices that share it.
  KvRxDictionary* filled(KvRxDictionary* dictionary) const;

  KvSmartPtr<KvTrPlatformDeviceInterface> m_platformDevice;
  uint32_t m_options = kDefaultOptions;
  int32_t m_lightSourcesLimit = kDefaultLightSourcesLimit;
  uint8_t m_lutPalette = kDefaultLutPalette;
};
