// The software rasteriser beside Wine's GDI on the same 32-bit top-down DIB layout: where both should agree they
// do (lines of slopes without ties, constant-alpha blends within one step), and where they differ by design the
// difference is pinned.
#include <gmock/gmock.h>

#include <windows.h>

#include <random>

#include "RasterCanvas.h"

namespace {

// A top-down 32-bit DIB section selected into a memory device context.
class GdiCanvas {
 public:
  GdiCanvas(int32_t width, int32_t height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height makes the DIB top-down: bits_ starts with the top row, which at() relies
    // on. With 32 bits a pixel the rows need no padding, so the row step is width_ itself.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    clear();
  }
  ~GdiCanvas() {
    // A bitmap has to leave the context before it is deleted, so the one that was there first goes
    // back in.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void clear() {
    // GDI may batch its drawing; without the flush a pending call could land after the fill.
    GdiFlush();
    std::fill(bits_, bits_ + size_t(width_) * size_t(height_), 0u);
  }
  uint32_t at(int32_t x, int32_t y) {
    GdiFlush();
    return bits_[size_t(y) * size_t(width_) + size_t(x)] & 0xFFFFFF;
  }
  HDC dc() const { return dc_; }

 private:
  int32_t width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
};

// True when the exact minor coordinate of some pixel of the segment lies halfway between two pixels.
bool hasTie(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Works in whole numbers: minor * i / major has the fraction one half exactly when 2 * minor * i
  // leaves the remainder major modulo 2 * major. From 0,0 to 2,1 the pixel i = 1 gives 2 % 4 == 2,
  // a tie; from 0,0 to 3,1 the remainders are 0, 2, 4, 0 and never 3. The ends must differ,
  // because major is part of the divisor.
  const int64_t major = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const int64_t minor = std::min(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int64_t i = 0; i <= major; ++i)
    if ((2 * minor * i) % (2 * major) == major)
      return true;
  return false;
}

TEST(RasterVersusGdi, LinesWithoutTiesMatchGdiLineTo) {
  std::mt19937 random(31);
  std::uniform_int_distribution<int32_t> coordinate(0, 39);
  GdiCanvas gdi(40, 40);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(gdi.dc(), pen);
  int compared = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
    // The test for equal ends has to come first, since hasTie divides by the longer extent.
    if ((x0 == x1 && y0 == y1) || hasTie(x0, y0, x1, y1))
      continue;
    ++compared;
    gdi.clear();
    MoveToEx(gdi.dc(), x0, y0, nullptr);
    LineTo(gdi.dc(), x1, y1);
    RasterCanvas ours(40, 40);
    ours.render.setColor(kWhite, kWhite);
    ours.render.drawLine(x0, y0, x1, y1);
    // GDI leaves out the end point of a line; the rasteriser draws it.
    ours.at(x1, y1) = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(ours.at(x, y), gdi.at(x, y))
            << "segment " << x0 << "," << y0 << " " << x1 << "," << y1 << " at " << x << "," << y;
  }
  // Guards against a run in which so many trials were skipped that the loop proved little.
  EXPECT_GT(compared, 100);
  SelectObject(gdi.dc(), oldPen);
  DeleteObject(pen);
}

TEST(RasterVersusGdi, PolygonFillsIncludeTheRightEdgeWhereGdiLeavesItOut) {
  GdiCanvas gdi(12, 12);
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ oldBrush = SelectObject(gdi.dc(), brush);
  HGDIOBJ oldPen = SelectObject(gdi.dc(), GetStockObject(NULL_PEN));
  const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Polygon(gdi.dc(), square, 4);
  RasterCanvas ours(12, 12);
  ours.render.setColor(kWhite, kWhite);
  const KvddPoint same[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  ours.render.fillPolygon(std::span<const KvddPoint>(same));
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      EXPECT_EQ(gdi.at(x, y) != 0, x < 10 && y < 10) << "gdi " << x << "," << y;
      // The same corners give 10 x 10 pixels from GDI and 11 x 10 from the rasteriser: column 10
      // is filled, row 10 is not.
      EXPECT_EQ(ours.at(x, y) != 0, x <= 10 && y < 10) << "ours " << x << "," << y;
    }
  SelectObject(gdi.dc(), oldPen);
  SelectObject(gdi.dc(), oldBrush);
  DeleteObject(brush);
}

TEST(RasterVersusGdi, TranslucentFillsMatchAlphaBlendWithinOneStep) {
  for (int32_t alpha : {0, 1, 64, 128, 200, 254, 255}) {
    const uint32_t background = 0x3080C0;
    GdiCanvas gdi(8, 4);
    GdiCanvas source(8, 4);
    HBRUSH fill = CreateSolidBrush(RGB(0x30, 0x80, 0xC0));  // the background pixel 0x3080C0 as a COLORREF
    const RECT all = {0, 0, 8, 4};
    FillRect(gdi.dc(), &all, fill);
    DeleteObject(fill);
    HBRUSH colour = CreateSolidBrush(RGB(250, 20, 100));
    FillRect(source.dc(), &all, colour);
    DeleteObject(colour);
    // The last field is 0, so AlphaBlend uses only the constant alpha and ignores the source's top
    // byte. For alpha 128 the red channel is about 48 + (250 - 48) * 128 / 255 = 149.4, which may
    // come out as 149 or 150 depending on the rounding.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, BYTE(alpha), 0};
    ASSERT_TRUE(AlphaBlend(gdi.dc(), 0, 0, 8, 4, source.dc(), 0, 0, 8, 4, blend));

    RasterCanvas ours(8, 4, background);
    ours.render.setColor(kvddRgb(250, 20, 100), kvddRgb(250, 20, 100));
    ours.render.setTransparency(alpha);
    ours.render.fillRect(0, 0, 8, 4);
    // Channels are compared apart, because one step in a higher byte would look huge in the whole
    // word.
    for (int shift : {0, 8, 16}) {
      const int a = int((ours.at(3, 2) >> shift) & 0xFF);
      const int b = int((gdi.at(3, 2) >> shift) & 0xFF);
      EXPECT_LE(std::abs(a - b), 1) << "alpha " << alpha << " channel " << shift << ": " << a << " vs " << b;
    }
  }
}

}  // namespace
