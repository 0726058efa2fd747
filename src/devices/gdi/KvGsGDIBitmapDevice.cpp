// The GDI bitmap device: the DIB section it draws into, its colour table, its properties and its raster image.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "devices/gdi/KvGsGDIDevice.h"
#include "kvbase/gs/KvGsDevice.h"

namespace {

constexpr int kPaletteEntries = 256;
// RGBQUAD takes 4 bytes, so a full table is 256 * 4 = 1024 bytes. The stored colour table is
// either empty or exactly this size, which makes numColors() 0 or 256.
constexpr size_t kColourTableBytes = kPaletteEntries * sizeof(RGBQUAD);
constexpr int32_t kPaletteDepth = 8;

bool isDibDepth(int32_t depth) {
  switch (depth) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

int32_t screenDepth() {
  const HDC screen = GetDC(nullptr);
  const int32_t depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return depth;
}

// The property getters and setters receive the device through its dictionary base.
const KvGsGDIBitmapDevice& self(const KvRxObject* object) {
  // Both bases of the device lead to KvRxObject, so the cast names the path through
  // KvGsWinGDIDevice. The object passed in must be that side of the device, not its raster image
  // side.
  return static_cast<const KvGsGDIBitmapDevice&>(*static_cast<const KvGsWinGDIDevice*>(object));
}
KvGsGDIBitmapDevice& self(KvRxObject* object) {
  return static_cast<KvGsGDIBitmapDevice&>(*static_cast<KvGsWinGDIDevice*>(object));
}

}  // namespace

// The DIB goes before the context it was selected into.
KvGsDIBSectionPalette::~KvGsDIBSectionPalette() { releaseDib(); }

void KvGsDIBSectionPalette::releaseDib() {
  // GDI does not delete a bitmap while it is selected into a context, so the former bitmap goes
  // back in first.
  if (memoryDC && previousBitmap)
    SelectObject(memoryDC.get(), previousBitmap);
  previousBitmap = nullptr;
  if (dib) {
    dib.reset();
    // The depth is cleared only together with a DIB. A depth asked for before a DIB exists
    // survives this call.
    bitsPerPixel = 0;
  }
  bits = nullptr;
}

KvGsGDIBitmapDevice::KvGsGDIBitmapDevice() = default;

KvGsGDIBitmapDevice::~KvGsGDIBitmapDevice() {
  // Called here and not left to the base destructor, from which virtual calls would no longer
  // reach this class's overrides.
  deleteContext();
  // The base may still hold the DIB's memory context as its target; it lets go of it before m_dib
  // is destroyed.
  releaseDrawTarget();
}

KvRxObject* KvGsGDIBitmapDevice::subQueryX(const KvRxClass* protocol) const {
  if (protocol && protocol == KvGiRasterImage::desc())
    return const_cast<KvGiRasterImage*>(static_cast<const KvGiRasterImage*>(this));
  return KvGsWinGDIDevice::subQueryX(protocol);
}

KvRxDictionary* KvGsGDIBitmapDevice::propertiesMap() const {
  // Built on the first call and shared by the devices of this class, so the accessors capture
  // nothing and find their device through the object passed in.
  static const KvRxDictionaryPtr map = [] {
    KvRxDictionaryPtr created = kvrxCreateRxDictionary(true);
    addCommonProperties(*created);
    addWindowProperties(*created);
    kvrxAddProperties(
        *created,
        {
            // The device's own image, handed out with a reference; an image put is checked and kept by nobody.
            kvrxMakePropDesc(
                L"RasterImage",
                [](const KvRxObject* object) {
                  return KvVariant(static_cast<const KvRxObject*>(static_cast<const KvGiRasterImage*>(&self(object))));
                },
                [](KvRxObject*, const KvVariant& value) {
                  if (!kvrxCast<KvGiRasterImage>(value.getRxObject()))
                    throw KvError_NotThatKindOfClass(nullptr, L"KvGiRasterImage");
                }),
            kvrxMakePropDesc(
                L"BitPerPixel", [](const KvRxObject* object) { return KvVariant(int32_t(self(object).colorDepth())); },
                [](KvRxObject* object, const KvVariant& value) { self(object).setColorDepth(value.getInt32()); }),
        });
    return created;
  }();
  return map.get();
}

// Asks GDI for the DIB's real size and depth. False means there is no DIB or the query failed, and
// info is then not to be relied on.
bool KvGsGDIBitmapDevice::dibInfo(BITMAP& info) const {
  return m_dib.dib && GetObjectW(m_dib.dib.get(), sizeof(info), &info) != 0;
}

uint32_t KvGsGDIBitmapDevice::colorDepth() const {
  BITMAP info{};
  if (dibInfo(info))
    return info.bmBitsPixel;
  // A negative request is held at 0; cast directly, -1 would read as 4294967295 bits.
  return uint32_t(std::max(m_dib.bitsPerPixel, 0));
}

void KvGsGDIBitmapDevice::setColorDepth(int32_t bitsPerPixel) {
  if (bitsPerPixel == m_dib.bitsPerPixel)
    return;
  // The release comes before the assignment because it sets the depth to 0 when it deletes a DIB.
  m_dib.releaseDib();
  m_dib.bitsPerPixel = bitsPerPixel;
}

void KvGsGDIBitmapDevice::setOwnDC(HDC dc) {
  // While the flag is set, onWindowDCChanged returns at once, so the device's own memory context
  // is not recorded as an external one.
  m_changingDC = true;
  KvGsWin32Device::setWindowDC(reinterpret_cast<intptr_t>(dc));
  m_changingDC = false;
}

// A device context put from outside is drawn into as it is; an own one goes with the DIB.
void KvGsGDIBitmapDevice::onWindowDCChanged() {
  if (m_changingDC)
    return;
  // A null context put from outside clears the flag, and the next output context is again made
  // over the device's own DIB.
  m_externalDC = windowDC() != 0;
  KvGsWinGDIDevice::onWindowDCChanged();
}

void KvGsGDIBitmapDevice::createDib(int32_t width, int32_t height, int32_t depth) {
  if (!m_dib.memoryDC)
    m_dib.memoryDC.reset(CreateCompatibleDC(nullptr));
  BITMAP info{};
  // A DIB that already fits is kept with its picture. Going from 800 x 600 at 32 bits to the same
  // size at 24 bits replaces it. The release also clears bitsPerPixel, so a caller that needs the
  // depth after a failure must save it.
  if (dibInfo(info) && (info.bmWidth != width || info.bmHeight != height || info.bmBitsPixel != depth))
    m_dib.releaseDib();
  if (m_dib.dib || !m_dib.memoryDC)
    return;
  // The header, then a colour table of 256 zero entries.
  struct {
    BITMAPINFOHEADER header;
    // With biClrUsed at 0, GDI reads a full colour table behind the header for paletted depths, up
    // to 256 entries at 8 bits, so the room must be there.
    RGBQUAD colours[kPaletteEntries];
  } bitmapInfo = {};
  bitmapInfo.header.biSize = sizeof(BITMAPINFOHEADER);
  bitmapInfo.header.biWidth = width;
  bitmapInfo.header.biHeight = height;  // bottom-up rows
  bitmapInfo.header.biPlanes = 1;
  bitmapInfo.header.biBitCount = WORD(depth);
  bitmapInfo.header.biCompression = BI_RGB;
  void* bits = nullptr;
  m_dib.dib.reset(CreateDIBSection(m_dib.memoryDC.get(), reinterpret_cast<BITMAPINFO*>(&bitmapInfo), DIB_RGB_COLORS,
                                   &bits, nullptr, 0));
  if (!m_dib.dib)
    return;
  m_dib.bits = static_cast<uint8_t*>(bits);
  // A request of 0 becomes a real depth here: on a 32-bit screen it turns into 32 and stays so for
  // later contexts.
  m_dib.bitsPerPixel = depth;
  m_dib.previousBitmap = SelectObject(m_dib.memoryDC.get(), m_dib.dib.get());
}

// With an external context the base draws straight into it and no DIB is made. Otherwise the DIB
// and its memory context are prepared first and handed to the base as if they were the window's
// context.
void KvGsGDIBitmapDevice::createOutputContext(const KvGsDevice* paletteSource) {
  if (m_externalDC && windowDC()) {
    setDoubleBufferEnabled(false);
    KvGsWinGDIDevice::createOutputContext(paletteSource);
    return;
  }
  const RECT client = clientRect();
  const int32_t width = std::abs(client.right - client.left);
  const int32_t height = std::abs(client.bottom - client.top);
  const int32_t depth = m_dib.bitsPerPixel < 1 ? screenDepth() : m_dib.bitsPerPixel;
  if (width > 0 && height >= 1 && isDibDepth(depth))
    createDib(width, height, depth);
  else if (!m_dib.memoryDC)
    m_dib.memoryDC.reset(CreateCompatibleDC(nullptr));
  // Must come before the base call, which takes windowDC() as its drawing target.
  setOwnDC(m_dib.memoryDC.get());
  m_externalDC = false;
  // Drawing goes straight into the DIB.
  setDoubleBufferEnabled(false);
  KvGsWinGDIDevice::createOutputContext(paletteSource);
  fillColourTable(paletteSource);
}

void KvGsGDIBitmapDevice::setOutputRect(const KvGsDCRect& rect) {
  // The base goes first because width() and height(), read below, must already give the new size.
  KvGsWinGDIDevice::setOutputRect(rect);
  if (!isContextCreated() || m_externalDC || !m_dib.dib)
    return;
  if (pixelWidth() == uint32_t(width()) && pixelHeight() == uint32_t(height()))
    return;
  // Saved because replacing the DIB clears the depth. If no new DIB results, the saved value goes
  // back, so that the next context asks for the same kind.
  const int32_t depth = m_dib.bitsPerPixel;
  if (width() > 0 && height() >= 1)
    createDib(width(), height(), depth);
  else
    m_dib.releaseDib();
  if (!m_dib.dib)
    m_dib.bitsPerPixel = depth;
  else if (m_dib.colourTable.size() == kColourTableBytes && depth == kPaletteDepth)
    SetDIBColorTable(m_dib.memoryDC.get(), 0, kPaletteEntries,
                     reinterpret_cast<const RGBQUAD*>(m_dib.colourTable.data()));
}

void KvGsGDIBitmapDevice::releaseOutputContext() {
  KvGsWinGDIDevice::releaseOutputContext();
  if (m_externalDC)
    return;
  // The depth asked for outlives the DIB, so that the next context makes the same kind.
  const int32_t depth = m_dib.bitsPerPixel;
  m_dib.releaseDib();
  m_dib.bitsPerPixel = depth;
  if (windowDC())
    setOwnDC(nullptr);
}

// An 8-bit DIB takes the drawing device's 256-entry logical palette as its colour table.
void KvGsGDIBitmapDevice::fillColourTable(const KvGsDevice* paletteSource) {
  BITMAP info{};
  if (!paletteSource || !m_dib.memoryDC || !dibInfo(info) || info.bmBitsPixel != kPaletteDepth)
    return;
  int count = 0;
  const uint32_t* colours = paletteSource->getLogicalPalette(count);
  // A palette of another length is ignored, and a table filled earlier stays as it is.
  if (!colours || count != kPaletteEntries)
    return;
  m_dib.colourTable.assign(kColourTableBytes, 0);
  auto* table = reinterpret_cast<RGBQUAD*>(m_dib.colourTable.data());
  // Palette entries have red in the low byte, while RGBQUAD stores blue first: 0x00112233 becomes
  // blue 0x11, green 0x22, red 0x33.
  for (int i = 0; i < kPaletteEntries; ++i)
    table[i] = {BYTE(colours[i] >> 16), BYTE(colours[i] >> 8), BYTE(colours[i]), 0};
  SetDIBColorTable(m_dib.memoryDC.get(), 0, kPaletteEntries, table);
}

uint32_t KvGsGDIBitmapDevice::pixelWidth() const {
  BITMAP info{};
  return dibInfo(info) ? uint32_t(info.bmWidth) : 0;
}

uint32_t KvGsGDIBitmapDevice::pixelHeight() const {
  BITMAP info{};
  return dibInfo(info) ? uint32_t(info.bmHeight) : 0;
}

uint32_t KvGsGDIBitmapDevice::color(uint32_t index) const {
  if (index >= numColors())
    return 0;
  const uint8_t* entry = m_dib.colourTable.data() + 4 * index;
  // Reverses the order used in fillColourTable: the bytes 11 22 33 00 give 0x00112233 again.
  return uint32_t(entry[2]) | uint32_t(entry[1]) << 8 | uint32_t(entry[0]) << 16 | uint32_t(entry[3]) << 24;
}

// The caller's buffer must hold paletteDataSize() bytes. Without a colour table nothing is
// written.
void KvGsGDIBitmapDevice::paletteData(uint8_t* out) const {
  if (out && !m_dib.colourTable.empty())
    std::memcpy(out, m_dib.colourTable.data(), m_dib.colourTable.size());
}

// The format of the pixels as they are: a picture read as 24-bit BGR from a DIB of another depth would come out
// scrambled.
KvGiRasterImage::tagPixelFormatInfo KvGsGDIBitmapDevice::pixelFormat() const {
  tagPixelFormatInfo format;
  switch (colorDepth()) {
    case 32:
      // Red starts at bit 16, green at 8 and blue at 0, eight bits each; the fourth byte is not
      // reported as alpha.
      format = {16, 8, 8, 8, 0, 8, 0, 0, 32};
      break;
    case 24:
      format = tagPixelFormatInfo::bgr24();
      break;
    case 16:
      // An uncompressed 16-bit DIB is 5-5-5, not 5-6-5: red starts at bit 10, green at 5 and blue
      // at 0, and the top bit is unused.
      format = {10, 5, 5, 5, 0, 5, 0, 0, 16};
      break;
    default:
      format.bitsPerPixel = uint8_t(colorDepth());
      break;
  }
  return format;
}

// Rows count from the bottom of the picture, because the DIB is stored bottom-up. The buffer must
// have room for the rows asked for at scanLineSize() bytes each.
void KvGsGDIBitmapDevice::scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const {
  const uint32_t height = pixelHeight();
  if (!buffer || !m_dib.bits || firstRow >= height)
    return;
  // Subtracting first avoids the overflow that firstRow + rowCount could have. With 100 rows,
  // asking for 20 from row 90 copies 10.
  rowCount = std::min(rowCount, height - firstRow);
  const size_t lineSize = scanLineSize();
  std::memcpy(buffer, m_dib.bits + lineSize * firstRow, lineSize * rowCount);
}

bool KvGsGDIBitmapDevice::defaultResolution(double& xPerMetre, double& yPerMetre) const {
  xPerMetre = 0;
  yPerMetre = 0;
  return false;
}
