// Faces whose loops cross each other thousands of times on the GDI geometry: filled by the odd rule through a mask,
// with no GDI polygon call for the face (whose fill sorts the edges of every row by insertion), by every route such a
// face reaches the geometry: the polygon set of a 2D record, and shell faces of one loop and with a hole in 3D
// views, opaque and translucent. What GDI must still draw (a metafile's polygon, the exclusive-or outline of a wide
// pen) stays a polygon.
#include "output/gdi/KvGiGDIGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../output/SelfDrawFixture.h"
#include "devices/gdi/KvGsGDIDevice.h"
#include "gi/CrowdedLoop.h"
#include "gdi/PolygonCalls.h"

namespace {

using namespace outputtest;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr KvddColor kRed = kvddRgb(255, 0, 0);

// A loop of 600 vertices wandering round the middle of the device (about 1,900 crossings), and a square hole beside
// the middle, in device pixels rounded as the geometry rounds them.
struct CrowdedFace {
  std::vector<LoopPoint> loop = wanderingLoop(600, 80, 60, 10, 55, 2025);
  std::vector<LoopPoint> hole = {{20, 20}, {50, 20}, {50, 50}, {20, 50}};
  CrowdedFace() {
    for (LoopPoint& p : loop)
      p = {double(kvddRound(p.x)), double(kvddRound(p.y))};
  }
};

class GdiCrowdedFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    palette.fill(kForeground);
    palette[0] = kBackground;
    device->setLogicalPalette(palette.data(), int(palette.size()));
    device->setBackgroundColor(kBackground);
    device->onSize(KvGsDCRect(0, kWidth, kHeight, 0));
    device->add(view.get());
    view->setViewport(KvGsDCRect(0, kWidth, kHeight, 0));
    geometry.setPalette(palette.data(), uint16_t(palette.size()));
  }
  void TearDown() override { bitmap.deleteContext(); }

  void beginOnBitmap() {
    bitmap.setColorDepth(32);
    bitmap.setOutputRect(KvGsDCRect(0, kWidth, kHeight, 0));
    bitmap.createContext(nullptr);
    ASSERT_EQ(bitmap.colorDepth(), 32u);
    geometry.setupForView(device.get(), &bitmap);
    geometry.beginViewport(view.get(), true, false);
  }
  void end() {
    geometry.endViewport();
    geometry.endView();
  }
  // The bitmap's pixel at (x, y), y from the top, as 0x00BBGGRR.
  KvddColor at(int x, int y) const {
    GdiFlush();
    const auto* pixels = reinterpret_cast<const uint32_t*>(bitmap.scanLines());
    const uint32_t p = pixels[(kHeight - 1 - y) * kWidth + x];
    return kvddRgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
  }

  // A shell of the loops as one face, filled.
  void drawShellFace(const std::vector<std::vector<LoopPoint>>& loops) {
    std::vector<KvGePoint3d> vertices;
    std::vector<int32_t> faceList;
    for (const std::vector<LoopPoint>& loop : loops) {
      faceList.push_back(faceList.empty() ? int32_t(loop.size()) : -int32_t(loop.size()));
      for (const LoopPoint& p : loop) {
        faceList.push_back(int32_t(vertices.size()));
        vertices.emplace_back(p.x, p.y, 0.0);
      }
    }
    geometry.setFill(true);
    geometry.forceFill(true);
    geometry.shellProc(uint32_t(vertices.size()), vertices.data(), uint32_t(faceList.size()), faceList.data(), nullptr,
                       nullptr, nullptr);
    geometry.unforceFill();
  }
  // The loops as the polygon set of a 2D record, in floating pixels.
  void drawPolygonSet(const std::vector<std::vector<LoopPoint>>& loops) {
    std::vector<KvddPointD> points;
    std::vector<int32_t> counts;
    for (const std::vector<LoopPoint>& loop : loops) {
      for (const LoopPoint& p : loop)
        points.push_back({p.x, p.y});
      counts.push_back(int32_t(loop.size()));
    }
    geometry.fillPolygonSet(points, counts, KvddFillRule::kEvenOdd);
  }

  std::array<KvddColor, 256> palette{};
  KvSmartPtr<TestDevice> device = KvRxObjectImpl<TestDevice>::createObject();
  KvSmartPtr<TestView> view = KvRxObjectImpl<TestView>::createObject();
  KvStaticRxObject<KvGsGDIBitmapDevice> bitmap;
  KvGiGDIGeometry geometry;
};

TEST_F(GdiCrowdedFaces, AreFilledByTheOddRuleWithoutAGdiPolygonCall) {
  const CrowdedFace face;
  struct Route {
    const char* name;
    bool withHole;
    bool translucent;
    std::function<void(const std::vector<std::vector<LoopPoint>>&)> draw;
  };
  const auto polygonSet = [this](const std::vector<std::vector<LoopPoint>>& loops) { drawPolygonSet(loops); };
  const auto shellFace = [this](const std::vector<std::vector<LoopPoint>>& loops) { drawShellFace(loops); };
  const Route routes[] = {
      {"the polygon set of a 2D record", true, false, polygonSet},
      {"a shell face of one loop", false, false, shellFace},
      {"a shell face with a hole", true, false, shellFace},
      {"a translucent polygon set", true, true, polygonSet},
      {"a translucent shell face of one loop", false, true, shellFace},
  };
  // Red at half translucency over white.
  const auto halfRed = [](KvddColor c) {
    return (c & 0xFF) == 0xFF && std::abs(int(c >> 8 & 0xFF) - 127) <= 2 && std::abs(int(c >> 16 & 0xFF) - 127) <= 2;
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    std::vector<std::vector<LoopPoint>> loops = {face.loop};
    if (route.withHole)
      loops.push_back(face.hole);
    PolygonCalls calls;
    ASSERT_TRUE(calls.hooked());
    beginOnBitmap();
    geometry.setRgbColor(kRed);
    geometry.setTransparencyAlpha(route.translucent ? 128 : kKvddOpaque);
    route.draw(loops);
    end();
    EXPECT_TRUE(calls.pointsPerCall().empty()) << calls.pointsPerCall().size() << " GDI polygon calls, the first of "
                                               << calls.pointsPerCall().front() << " points";
    int checked = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool nearAnEdge = false;
        const bool inside = insideByTheOddRule(loops, x, y, 1.5, nearAnEdge);
        if (nearAnEdge)
          continue;
        ++checked;
        const KvddColor c = at(x, y);
        wrong += !inside ? c != kBackground : route.translucent ? !halfRed(c) : c != kRed;
      }
    EXPECT_GT(checked, 4000);
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels away from the edges";
    // The outline of the selected pen runs through every corner.
    for (const std::vector<LoopPoint>& loop : loops)
      for (const LoopPoint& p : loop)
        if (!route.translucent && p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight)
          ASSERT_EQ(at(int(p.x), int(p.y)), kRed) << "the corner at " << p.x << "," << p.y;
    bitmap.deleteContext();
  }
}

TEST_F(GdiCrowdedFaces, StayPolygonsWhereGdiMustDrawThem) {
  const CrowdedFace face;
  const size_t corners = face.loop.size();
  {
    SCOPED_TRACE("an exclusive-or outline of a wide pen, which GDI leaves out of the inside");
    PolygonCalls calls;
    beginOnBitmap();
    geometry.setRgbColor(kRed);
    geometry.setDrawModeIfChanged(KvGiDrawMode::kXor);
    geometry.setPenWidth(3);
    drawPolygonSet({face.loop});
    end();
    EXPECT_EQ(calls.pointsPerCall(), std::vector<size_t>{corners});
    bitmap.deleteContext();
  }
  {
    SCOPED_TRACE("a metafile, which keeps the polygon to be played at any scale");
    const HDC screen = GetDC(nullptr);
    const HDC metafile = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(metafile, nullptr);
    PolygonCalls calls;
    bitmap.setWindowDC(reinterpret_cast<intptr_t>(metafile));
    bitmap.setOutputRect(KvGsDCRect(0, kWidth, kHeight, 0));
    bitmap.createContext(nullptr);
    geometry.setupForView(device.get(), &bitmap);
    geometry.beginViewport(view.get(), false, false);
    ASSERT_TRUE(geometry.isMetafile());
    drawShellFace({face.loop});
    end();
    EXPECT_EQ(calls.pointsPerCall(), std::vector<size_t>{corners});
    bitmap.deleteContext();
    DeleteEnhMetaFile(CloseEnhMetaFile(metafile));
  }
}

}  // namespace
