// The mask fill: the scan line writes the inside into a one-bit DIB section, through which BitBlt lays the brush over
// the target.
#include "pixels/gdi/GdiMaskFill.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "pixels/raster/KvddRasterFill.h"
#include "pixels/win32/GdiHandles.h"

namespace {

// The ternary raster operation over the brush (P), the mask (S, all ones inside) and the destination (D) that leaves
// the brush where the mask is set and the destination elsewhere: D ^ (S & (P ^ D)).
constexpr DWORD kBrushThroughMask = 0x00E20746;
// Pixels of one band of the exclusive-or fill, 4 MB of colour.
constexpr int32_t kBandPixels = 1 << 20;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A top-down one-bit DIB section of the mask's rectangle; set bits mark the inside. Bits run from the high bit of
// each byte; rows are padded to 32 bits.
struct MaskBitmapInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[2];
};

class MaskBits final : public KvddSpanSink {
 public:
  MaskBits(uint8_t* bits, int32_t rowBytes, int32_t left, int32_t top)
      : m_bits(bits), m_rowBytes(rowBytes), m_left(left), m_top(top) {}

  // Spans arrive cut to the mask's rectangle; spans of one row may overlap, and setting bits twice does no harm.
  void span(int32_t left, int32_t right, int32_t y) override {
    uint8_t* row = m_bits + int64_t(y - m_top) * m_rowBytes;
    const int32_t first = left - m_left;
    const int32_t last = right - m_left;
    const int32_t firstByte = first >> 3;
    const int32_t lastByte = last >> 3;
    const uint8_t head = uint8_t(0xFFu >> (first & 7));
    const uint8_t tail = uint8_t(0xFFu << (7 - (last & 7)));
    if (firstByte == lastByte) {
      row[firstByte] |= uint8_t(head & tail);
      return;
    }
    row[firstByte] |= head;
    std::memset(row + firstByte + 1, 0xFF, size_t(lastByte - firstByte - 1));
    row[lastByte] |= tail;
  }

 private:
  uint8_t* m_bits;
  int32_t m_rowBytes;
  int32_t m_left;
  int32_t m_top;
};

// The part of the set's box that the clip lets through, edges inclusive; empty when right < left.
KvddRect visibleBox(std::span<const KvddPoint> points, const RECT& clip) {
  KvddRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const KvddPoint& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  box.left = std::max<int32_t>(box.left, clip.left);
  box.top = std::max<int32_t>(box.top, clip.top);
  box.right = std::min<int32_t>(box.right, clip.right - 1);
  box.bottom = std::min<int32_t>(box.bottom, clip.bottom - 1);
  return box;
}

// Sets the colours through which a one-bit source meets a colour destination, the text colour for zero bits and the
// background colour for one bits, to black and white, so that the mask is all zeros or all ones in every channel;
// puts the context's own back at the end.
class MaskColours {
 public:
  explicit MaskColours(HDC dc) : m_dc(dc), m_text(SetTextColor(dc, kBlack)), m_background(SetBkColor(dc, kWhite)) {}
  ~MaskColours() {
    SetBkColor(m_dc, m_background);
    SetTextColor(m_dc, m_text);
  }
  MaskColours(const MaskColours&) = delete;
  MaskColours& operator=(const MaskColours&) = delete;

 private:
  HDC m_dc;
  COLORREF m_text;
  COLORREF m_background;
};

// GDI's pattern brushes repeat every 8 pixels; a brush origin is the phase within that tile.
constexpr int32_t kBrushPatternSize = 8;

int32_t patternPhase(int32_t value) { return ((value % kBrushPatternSize) + kBrushPatternSize) % kBrushPatternSize; }

// The exclusive-or of the brush through the mask, band by band: the brush through the mask onto black in a bitmap of
// its own, whose brush origin is moved so that the pattern lands where the target's brush origin puts it, then that
// band exclusive-ored onto the target. The single raster operation that does both ((S & P) ^ D) lays a pattern brush
// from the corner of the rectangle instead of from the brush origin under Wine.
bool xorThroughMask(HDC dc, HDC maskDc, const KvddRect& box, int32_t width, int32_t height) {
  const int32_t bandRows = std::clamp(kBandPixels / width, 1, height);
  BITMAPINFO info{};
  info.bmiHeader = kvDibHeader(width, -bandRows, 32);
  void* bits = nullptr;
  GdiBitmap band(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  MemoryDc bandDc(dc);
  if (!band || !bandDc)
    return false;
  ScopedSelect bandSelected(bandDc.get(), band.get());
  ScopedSelect brushSelected(bandDc.get(), GetCurrentObject(dc, OBJ_BRUSH));
  const MaskColours colours(bandDc.get());
  // Brush origins are in device pixels.
  POINT origin{};
  GetBrushOrgEx(dc, &origin);
  for (int32_t row = 0; row < height; row += bandRows) {
    const int32_t rows = std::min(bandRows, height - row);
    POINT corner{box.left, box.top + row};
    LPtoDP(dc, &corner, 1);
    SetBrushOrgEx(bandDc.get(), patternPhase(origin.x - corner.x), patternPhase(origin.y - corner.y), nullptr);
    PatBlt(bandDc.get(), 0, 0, width, rows, BLACKNESS);
    BitBlt(bandDc.get(), 0, 0, width, rows, maskDc, 0, row, kBrushThroughMask);
    BitBlt(dc, box.left, box.top + row, width, rows, bandDc.get(), 0, 0, SRCINVERT);
  }
  // Once painting has begun the fill is done: GDI must not exclusive-or it a second time.
  return true;
}

// Paints the selected brush over the inside of the set by the rule, with the copy or the exclusive-or pen's raster
// operation; false, painting nothing, when the mask cannot be had.
bool fillThroughMask(HDC dc, std::span<const KvddPoint> points, std::span<const int32_t> counts, KvddFillRule rule,
                     bool exclusiveOr) {
  RECT clip{};
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind == ERROR)
    return false;
  if (clipKind == NULLREGION)
    return true;
  const KvddRect box = visibleBox(points, clip);
  if (box.right < box.left || box.bottom < box.top)
    return true;
  const int32_t width = box.right - box.left + 1;
  const int32_t height = box.bottom - box.top + 1;

  MaskBitmapInfo info{};
  info.header = kvDibHeader(width, -height, 1);
  info.colors[1] = {255, 255, 255, 0};
  void* bits = nullptr;
  GdiBitmap mask(
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
  MemoryDc maskDc(dc);
  if (!mask || !bits || !maskDc)
    return false;
  const int32_t rowBytes = ((width + 31) / 32) * 4;
  std::memset(bits, 0, size_t(rowBytes) * size_t(height));
  MaskBits sink(static_cast<uint8_t*>(bits), rowBytes, box.left, box.top);
  const KvddFillResult result = kvddScanPolygonSpans(points, counts, rule, box, sink);
  if (result == KvddFillResult::kNoMemory || result == KvddFillResult::kTooLarge)
    return false;
  if (result != KvddFillResult::kFilled)
    return true;

  ScopedSelect selected(maskDc.get(), mask.get());
  if (exclusiveOr)
    return xorThroughMask(dc, maskDc.get(), box, width, height);
  const MaskColours colours(dc);
  return BitBlt(dc, box.left, box.top, width, height, maskDc.get(), 0, 0, kBrushThroughMask) != FALSE;
}

// Each polygon closed on its first point, drawn with the selected pen after the inside: GDI paints a cosmetic pen's
// outline over the inside, and a geometric pen's beside it, which in copy mode leaves the same pixels.
void outline(HDC dc, std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  static_assert(sizeof(KvddPoint) == sizeof(POINT) && alignof(KvddPoint) == alignof(POINT));
  const auto* corners = reinterpret_cast<const POINT*>(points.data());
  std::vector<POINT> closed;
  closed.reserve(points.size() + counts.size());
  std::vector<DWORD> sizes;
  sizes.reserve(counts.size());
  size_t start = 0;
  for (const int32_t count : counts) {
    closed.insert(closed.end(), corners + start, corners + start + size_t(count));
    closed.push_back(corners[start]);
    sizes.push_back(DWORD(count) + 1);
    start += size_t(count);
  }
  PolyPolyline(dc, closed.data(), sizes.data(), DWORD(sizes.size()));
}

}  // namespace

bool gdiPolyPolygonThroughMask(HDC dc, std::span<const KvddPoint> points, std::span<const int32_t> counts,
                               KvddFillRule rule) {
  // A metafile keeps the polygon, to be played at any scale.
  const DWORD kind = GetObjectType(dc);
  if (kind == OBJ_METADC || kind == OBJ_ENHMETADC)
    return false;
  const int rop2 = GetROP2(dc);
  if (rop2 != R2_COPYPEN && rop2 != R2_XORPEN)
    return false;
  const bool exclusiveOr = rop2 == R2_XORPEN;
  // GDI draws nothing of a set with a part of fewer than two points; it is left to GDI to refuse it.
  size_t total = 0;
  for (const int32_t count : counts) {
    if (count < 2)
      return false;
    total += size_t(count);
  }
  if (total > points.size())
    return false;
  points = points.first(total);
  const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  const bool outlined = pen != GetStockObject(NULL_PEN);
  // GDI takes a geometric pen's outline out of the inside before it paints either; with exclusive-or that shows.
  if (outlined && exclusiveOr && GetObjectType(pen) == OBJ_EXTPEN)
    return false;
  if (GetCurrentObject(dc, OBJ_BRUSH) != GetStockObject(NULL_BRUSH) &&
      !fillThroughMask(dc, points, counts, rule, exclusiveOr))
    return false;
  if (outlined)
    outline(dc, points, counts);
  return true;
}
