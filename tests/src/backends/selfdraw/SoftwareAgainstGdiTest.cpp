// The software render against Wine's GDI on the same primitives: where they should agree they draw the same pixels
// (blends within 1 per channel); where they differ by design, the difference is pinned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "pixels/gdi/KvddGDIRender.h"
#include "pixels/raster/KvddSelfDrawRender.h"
#include "gdi/DibCanvas.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 40;
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr KvddColor kInk = kvddRgb(200, 40, 90);

// The same primitive drawn by the software render and by the GDI render, each on a canvas of its own.
struct SideBySide {
  DibCanvas software{kWidth, kHeight, true, kBackground};
  DibCanvas gdi{kWidth, kHeight, true, kBackground};
  CanvasDrawDevice softwareDevice{software};
  CanvasDrawDevice gdiDevice{gdi};
  KvddRasterSurface surface;
  KvddSelfDrawRender softwareRender{surface};
  KvddGDIRender gdiRender;

  SideBySide() {
    kvddBindSurface(surface, softwarePixels(), kWidth, kHeight);
    for (KvddSurfaceRender* render : renders()) {
      render->beginDraw(render == &softwareRender ? &softwareDevice : &gdiDevice);
      render->setBackgroundColor(kBackground);
      render->setColor(kInk, kInk);
      render->setLineWeight(1);
    }
  }
  ~SideBySide() {
    for (KvddSurfaceRender* render : renders())
      render->endDraw();
  }
  std::array<KvddSurfaceRender*, 2> renders() { return {&softwareRender, &gdiRender}; }
  uint32_t* softwarePixels() {
    // The canvas's DIB section is top-down, the layout the raster surface draws on.
    BITMAP bitmap = {};
    GetObjectW(GetCurrentObject(software.dc(), OBJ_BITMAP), sizeof bitmap, &bitmap);
    return static_cast<uint32_t*>(bitmap.bmBits);
  }
  void draw(const std::function<void(KvddSurfaceRender&)>& primitive) {
    // The pixels are read next: lines the software render keeps back are drawn out first, as for any reader.
    for (KvddSurfaceRender* render : renders()) {
      primitive(*render);
      render->flushPending();
    }
    GdiFlush();
  }
  // Pixels whose channels differ by more than the tolerance.
  int mismatches(int tolerance = 0) const {
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF a = software.at(x, y);
        const COLORREF b = gdi.at(x, y);
        count += std::abs(GetRValue(a) - GetRValue(b)) > tolerance ||
                 std::abs(GetGValue(a) - GetGValue(b)) > tolerance || std::abs(GetBValue(a) - GetBValue(b)) > tolerance;
      }
    return count;
  }
  std::string pictures() const {
    const std::map<COLORREF, char> legend = {{kBackground, '.'}, {COLORREF(kInk), '#'}};
    return "software:\n" + software.picture(legend) + "gdi:\n" + gdi.picture(legend);
  }
};

}  // namespace

TEST(SoftwareAgainstGdi, ThinLinesOfSlopesWithoutTiesAgree) {
  const KvddPoint segments[][2] = {
      // The major delta is odd, so no step falls exactly halfway between two pixels.
      {{1, 1}, {30, 8}},  {{2, 3}, {9, 30}},   {{45, 2}, {2, 20}},  {{40, 38}, {5, 31}},
      {{6, 37}, {17, 2}}, {{0, 20}, {47, 20}}, {{20, 0}, {20, 39}}, {{3, 4}, {33, 34}},
  };
  for (const auto& segment : segments) {
    SideBySide sides;
    sides.draw([&](KvddSurfaceRender& r) { r.drawLine(segment[0].x, segment[0].y, segment[1].x, segment[1].y); });
    EXPECT_EQ(sides.mismatches(), 0) << segment[0].x << "," << segment[0].y << " - " << segment[1].x << ","
                                     << segment[1].y << "\n"
                                     << sides.pictures();
  }
}

TEST(SoftwareAgainstGdi, TiesBetweenTwoPixelsAreBrokenDifferently) {
  // dy = 26 is even: halfway through, the software line steps late where GDI steps early.
  SideBySide sides;
  sides.draw([](KvddSurfaceRender& r) { r.drawLine(2, 3, 9, 29); });
  EXPECT_EQ(sides.mismatches(), 2);
  EXPECT_EQ(sides.software.at(6, 16), COLORREF(kInk));
  EXPECT_EQ(sides.gdi.at(5, 16), COLORREF(kInk));
}

// Pixels within one step of the polygon's one-pixel GDI outline.
std::vector<bool> outlineNeighbourhood(std::span<const KvddPoint> corners) {
  DibCanvas border(kWidth, kHeight, true, kBackground);
  CanvasDrawDevice device(border);
  KvddGDIRender outline;
  outline.beginDraw(&device);
  outline.setColor(kInk, kInk);
  outline.drawPolygon(corners, false);
  outline.endDraw();
  std::vector<bool> closeToOutline(size_t(kWidth) * kHeight, false);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (border.at(x, y) == COLORREF(kInk))
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < kWidth && y + dy >= 0 && y + dy < kHeight)
              closeToOutline[size_t(y + dy) * kWidth + x + dx] = true;
  return closeToOutline;
}

TEST(SoftwareAgainstGdi, CopyModeFillsAgreeInsideAndDifferOnlyAlongTheOutline) {
  const struct {
    std::vector<KvddPoint> corners;
    int onlyInGdi;
  } polygons[] = {
      // The software fill leaves out the bottom row, which GDI's border pen covers.
      {{{4, 4}, {20, 4}, {20, 18}, {4, 18}}, 17},
      {{{5, 30}, {40, 2}, {44, 36}}, -1},
      {{{24, 2}, {29, 34}, {4, 14}, {44, 14}, {19, 34}}, -1},  // a star: its centre is outside by the even-odd rule
  };
  for (const auto& polygon : polygons) {
    SideBySide sides;
    sides.draw([&](KvddSurfaceRender& r) { r.fillPolygon(std::span<const KvddPoint>(polygon.corners)); });
    const std::vector<bool> closeToOutline = outlineNeighbourhood(polygon.corners);
    int onlyInGdi = 0;
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool software = sides.software.at(x, y) == COLORREF(kInk);
        const bool gdi = sides.gdi.at(x, y) == COLORREF(kInk);
        onlyInGdi += gdi && !software;
        if (software != gdi) {
          ++differing;
          EXPECT_TRUE(closeToOutline[size_t(y) * kWidth + x]) << x << "," << y << "\n" << sides.pictures();
        }
      }
    EXPECT_LT(differing, 40) << sides.pictures();
    if (polygon.onlyInGdi >= 0) {
      EXPECT_EQ(onlyInGdi, polygon.onlyInGdi);
      EXPECT_EQ(differing, polygon.onlyInGdi);
    }
  }
}

TEST(SoftwareAgainstGdi, TranslucentFillsBlendWithinOne) {
  SideBySide sides;
  const KvddPoint square[4] = {{4, 4}, {30, 4}, {30, 25}, {4, 25}};
  sides.draw([&](KvddSurfaceRender& r) {
    r.setTransparency(77);
    r.fillPolygon(std::span<const KvddPoint>(square));
  });
  int blended = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF a = sides.software.at(x, y);
      if (a == kBackground)
        continue;
      ++blended;
      const COLORREF b = sides.gdi.at(x, y);
      EXPECT_LE(std::abs(GetRValue(a) - GetRValue(b)), 1) << x << "," << y;
      EXPECT_LE(std::abs(GetGValue(a) - GetGValue(b)), 1) << x << "," << y;
      EXPECT_LE(std::abs(GetBValue(a) - GetBValue(b)), 1) << x << "," << y;
    }
  EXPECT_GE(blended, 26 * 21);
  EXPECT_NE(sides.software.at(10, 10), COLORREF(kInk));
}
