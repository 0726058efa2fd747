/*
 * Gives classic output devices their shared frame: named window properties, figures read from the
 * drawing DC, and the palette of 8-bit displays. createContext lets the derived class build its
 * context first and realizes the palette only afterwards; deleteContext undoes both, and
 * m_contextCreated tells the methods which state holds. A new window DC goes through
 * onWindowDCChanged, which here deletes the context, so that a later ensureContext builds one on
 * the new DC. Resolution, depth and palette mode are asked of the virtual drawingDC, so they
 * follow a derived device's back buffer.
 */
#include "devices/properties/KvGsWin32Device.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "devices/properties/KvGsDeviceProps.h"
#include "devices/properties/KvGsPropertyFields.h"
#include "pixels/win32/GdiHandles.h"
#include "kvbase/gs/KvGsDevice.h"

namespace {

HDC asDC(intptr_t dc) { return reinterpret_cast<HDC>(dc); }

bool hasPalette(HDC dc) { return (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0; }

// The palettes of 8-bit displays hold exactly this many entries.
constexpr int kPaletteEntries = 256;

}  // namespace

// The logical palette and, once selected, the DC it sits in and the palette it replaced there.
struct KvGsWin32Device::Palette {
  GdiObject<HPALETTE> handle;
  HPALETTE replaced = nullptr;
  // Null until selectPalette has done its work. It also blocks a second selection, which would
  // overwrite replaced with this palette's own handle.
  HDC selectedInto = nullptr;
};

KvGsWin32Device::KvGsWin32Device() = default;

// Releases the palette only: releaseOutputContext is pure virtual at this level, so a derived
// destructor has to release its own context.
KvGsWin32Device::~KvGsWin32Device() { releasePalette(); }

void KvGsWin32Device::addWindowProperties(KvRxDictionary& map) {
  using D = KvGsWin32Device;
  kvrxAddProperties(
      map, {
               kvgsAccessorProperty<D, intptr_t, &D::windowDC, &D::setWindowDC>(L"WindowHDC"),
               kvgsFieldProperty<D, intptr_t, &D::m_windowHandle>(L"WindowHWND"),
               // Follows the DC; a value put is read and dropped.
               kvrxMakePropDesc(
                   L"DPI", [](const KvRxObject* object) { return KvVariant(static_cast<const D*>(object)->dpi()); },
                   [](KvRxObject*, const KvVariant& value) { (void)value.getInt32(); }),
               kvgsFieldProperty<D, bool, &D::m_kernelDevice>(L"KernelDevice"),
               kvgsAccessorProperty<D, intptr_t, &D::offscreenDC, &D::setOffscreenDC>(L"OffscreenHDC"),
               kvgsFieldProperty<D, intptr_t, &D::m_clearDrawCallback>(L"ClearDrawCallback"),
               kvgsFieldProperty<D, intptr_t, &D::m_drawCallback>(L"DrawCallback"),
               kvgsFieldProperty<D, bool, &D::m_redirect>(L"Redirect"),
           });
}

KvRxDictionary* KvGsWin32Device::propertiesMap() const {
  // Built once, on the first call, and then shared by the devices that use this map; it holds
  // descriptors, while the values stay in each object.
  static const KvRxDictionaryPtr map = [] {
    KvRxDictionaryPtr created = kvrxCreateRxDictionary(true);
    addCommonProperties(*created);
    addWindowProperties(*created);
    return created;
  }();
  return map.get();
}

// The DC is stored first, so the hook already sees the new one through windowDC(). The hook runs
// even when the same DC is set again.
void KvGsWin32Device::setWindowDC(intptr_t dc) {
  m_windowDC = dc;
  onWindowDCChanged();
}

int32_t KvGsWin32Device::dpi() const {
  const HDC dc = asDC(drawingDC());
  if (!dc)
    return 1;
  return std::min(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
}

int32_t KvGsWin32Device::colorDepth() const {
  const HDC dc = asDC(drawingDC());
  return dc ? GetDeviceCaps(dc, BITSPIXEL) : 0;
}

intptr_t KvGsWin32Device::offscreenDC() const {
  if (!isDoubleBufferEnabled())
    return 0;
  const intptr_t drawing = drawingDC();
  return drawing != m_windowDC ? drawing : 0;
}

void KvGsWin32Device::createContext(const KvGsDevice* paletteSource) {
  createOutputContext(paletteSource);
  // Set before the palette step, because realizePalette returns at once while the flag is false.
  m_contextCreated = true;
  if (paletteSource && isPaletteMode())
    realizePalette(paletteSource);
}

// Also reached without a context, for instance by setting a DC on a fresh device, so
// releaseOutputContext has to cope with having nothing to release.
void KvGsWin32Device::deleteContext() {
  m_contextCreated = false;
  // The palette leaves its DC before releaseOutputContext, which may free that DC.
  releasePalette();
  releaseOutputContext();
}

void KvGsWin32Device::ensureContext(const KvGsDevice* paletteSource) {
  if (!m_contextCreated)
    createContext(paletteSource);
}

void KvGsWin32Device::present(const KvGsDeviceProps& props, intptr_t targetDC) {
  if (!targetDC) {
    defaultPresent();
    return;
  }
  const KvGsDCRect& rect = props.deviceOutputRect();
  copyPicture(targetDC, 0, 0, static_cast<int32_t>(std::abs(rect.width())),
              static_cast<int32_t>(std::abs(rect.height())));
}

void KvGsWin32Device::realizePalette(const KvGsDevice* paletteSource) {
  if (!m_contextCreated)
    return;
  createPalette(paletteSource);
  selectPalette(drawingDC());
}

void KvGsWin32Device::createPalette(const KvGsDevice* paletteSource) {
  int count = 0;
  const uint32_t* colors = paletteSource ? paletteSource->getLogicalPalette(count) : nullptr;
  // These checks come before releasePalette, so a source without a 256-entry palette leaves the
  // present one selected.
  if (!isPaletteMode() || !colors || count != kPaletteEntries)
    return;
  // LOGPALETTE declares one entry; the rest follow it in the same block.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + (kPaletteEntries - 1) * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = kPaletteEntries;
  // The casts keep the low byte: 0x00112233 becomes red 0x33, green 0x22 and blue 0x11.
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Colours are 0x00BBGGRR words.
    logical->palPalEntry[i] = {static_cast<BYTE>(colors[i]), static_cast<BYTE>(colors[i] >> 8),
                               static_cast<BYTE>(colors[i] >> 16), 0};
  }
  // The former palette is taken out of its DC here; overwriting m_palette directly would lose the
  // handle that has to go back.
  releasePalette();
  m_palette = std::make_unique<Palette>();
  m_palette->handle.reset(CreatePalette(logical));
}

void KvGsWin32Device::selectPalette(intptr_t dc) {
  const HDC target = asDC(dc);
  if (!target || !m_palette || m_palette->selectedInto || !isPaletteMode() || !hasPalette(target))
    return;
  m_palette->replaced = SelectPalette(target, m_palette->handle.get(), FALSE);
  RealizePalette(target);
  m_palette->selectedInto = target;
}

void KvGsWin32Device::releasePalette() {
  if (!m_palette)
    return;
  // The DC is asked again, so one that no longer reports a palette gets none put back.
  if (m_palette->selectedInto && hasPalette(m_palette->selectedInto))
    SelectPalette(m_palette->selectedInto, m_palette->replaced, FALSE);
  // Deselected above, the palette goes with its owner.
  m_palette.reset();
}
