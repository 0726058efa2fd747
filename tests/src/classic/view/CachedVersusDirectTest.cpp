// A drawing surface on a real window, with the module loaded in-process: the picture that the classic window view
// plays from its optimized 2D metafiles is the picture it draws straight to the device with its cache switched off
// (curves within a pixel, since each side breaks them into chords of its own), and the second update plays exactly
// what the first one recorded.
//
// Sections: the surface, scene and picture helpers; cached against direct on lines, curves, hatches, images,
// TrueType text and dashes, also after a pan and a zoom; layer changes shown at the next update (LayerChanges).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "surface/KvGsDrawingSurface.h"
#include "views/KvGsVisualView.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/basics/KvResBuf.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/curves/KvDbPolylines.h"
#include "kvdb/entities/fills/KvDbFilledEntities.h"
#include "kvdb/entities/curves/KvDbLoops.h"
#include "kvdb/entities/images/KvDbRasterImage.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "kvgs/KvgsExports.h"
#include "layouts/KvGsLayout.h"
#include "support/gs/KvGsSurfaceFixture.h"
#include "support/gdi/WindowPixels.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 180;

class CachedVersusDirect : public KvGsSurfaceFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(openSurface(L"cached", kWidth, kHeight));
    addDrawing();
    view = findView();
    ASSERT_TRUE(view);
  }

  KvGsVisualView* findView() {
    KvGsDevice* device = surface->device();
    if (device->numViews() == 0) {
      KvGsLayoutHelper* helper = surface->currentLayout()->helper();
      KvSmartPtr<KvGsVisualView> made = KvRxObjectImpl<KvGsVisualView>::createObject();
      made->init(kvrxCast<KvGsBaseVectorizeDevice>(device), nullptr, false);
      if (!helper->add(made.get()))
        return nullptr;
      made->setUserGiContext(helper->userGiContext());
      made->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
      auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId());
      made->add(space.get(), helper->gsModel());
      space->close();
      helper->makeViewActive(made.get());
    }
    auto* found = dynamic_cast<KvGsVisualView*>(device->viewAt(0));
    if (found)
      found->setView({60, 45, 10}, {60, 45, 0}, KvGeVector3d::kYAxis, 120, 90);
    return found;
  }

  // Lines at several angles, a circle, an arc and a filled quadrilateral, in several colours.
  void addDrawing() {
    auto space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto add = [&](KvDbEntity* entity, uint16_t color) {
      entity->setColorIndex(color);
      KvDbObjectId id;
      space->appendKvDbEntity(id, entity);
    };
    for (int i = 0; i < 8; ++i) {
      const double angle = i * 0.4;
      auto line = KvRxObjectImpl<KvDbLine>::createObject(
          KvGePoint3d(30, 45, 0), KvGePoint3d(30 + 25 * std::cos(angle), 45 + 25 * std::sin(angle), 0));
      add(line.get(), static_cast<uint16_t>(1 + i % 6));
    }
    auto circle = KvRxObjectImpl<KvDbCircle>::createObject();
    circle->setCenter({85, 60, 0});
    circle->setRadius(17.5);
    add(circle.get(), 3);
    auto arc = KvRxObjectImpl<KvDbArc>::createObject();
    arc->setCenter({85, 60, 0});
    arc->setRadius(9.25);
    arc->setStartAngle(0.3);
    arc->setEndAngle(2.9);
    add(arc.get(), 2);
    auto solid = KvRxObjectImpl<KvDbSolid>::createObject();
    const KvGePoint3d corners[4] = {{70, 10, 0}, {110, 12, 0}, {72, 30, 0}, {105, 33, 0}};
    for (int i = 0; i < 4; ++i)
      solid->setPointAt(i, corners[i]);
    add(solid.get(), 5);
    space->close();
  }

  std::vector<uint32_t> drawAndRead() {
    surface->invalidateRect(nullptr);
    surface->updateImmediately();
    HDC windowDc = GetDC(window);
    std::vector<uint32_t> picture = kvtestWindowPixels(windowDc, kWidth, kHeight);
    ReleaseDC(window, windowDc);
    return picture;
  }

  static size_t drawn(const std::vector<uint32_t>& picture) {
    const uint32_t background = picture[0];
    size_t count = 0;
    for (uint32_t pixel : picture)
      count += pixel != background;
    return count;
  }
  // The drawn pixels of a that have no pixel of their colour in b within one pixel.
  static size_t strayPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const uint32_t background = a[0];
    size_t count = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t pixel = a[size_t(y) * kWidth + x];
        if (pixel == background)
          continue;
        bool matched = false;
        for (int dy = -1; dy <= 1 && !matched; ++dy)
          for (int dx = -1; dx <= 1 && !matched; ++dx) {
            const int nx = x + dx, ny = y + dy;
            matched = nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && b[size_t(ny) * kWidth + nx] == pixel;
          }
        count += !matched;
      }
    return count;
  }
  static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
      count += a[i] != b[i];
    return count;
  }

  KvGsVisualView* view = nullptr;
};

TEST_F(CachedVersusDirect, ThePlayedMetafilesShowThePictureDrawnWithoutThem) {
  ASSERT_EQ(view->mode(), KvGsView::k2DOptimized);
  const std::vector<uint32_t> recorded = drawAndRead();
  EXPECT_GT(view->statistics().played, 0u) << "the first update records and plays";
  EXPECT_EQ(view->statistics().direct, 0u);
  const std::vector<uint32_t> played = drawAndRead();
  EXPECT_EQ(view->statistics().recorded, 0u) << "the second update only plays";
  EXPECT_GT(view->statistics().played, 0u);
  EXPECT_GT(drawn(played), size_t(kWidth * kHeight / 100)) << "the drawing shows";
  EXPECT_EQ(differing(recorded, played), 0u);

  view->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = drawAndRead();
  EXPECT_EQ(view->statistics().played, 0u);
  EXPECT_GT(view->statistics().direct, 0u);
  // Curves are broken into chords once by the metafile and once by the output, so their pixels may lie one apart;
  // everything else lands on the same pixels.
  EXPECT_EQ(strayPixels(direct, played), 0u);
  EXPECT_EQ(strayPixels(played, direct), 0u);
  EXPECT_LT(differing(direct, played), drawn(direct) / 10);
}

TEST_F(CachedVersusDirect, AfterAPanAndAZoomTheCacheStillShowsTheDirectPicture) {
  drawAndRead();
  const uint32_t firstRecorded = view->statistics().recorded;
  EXPECT_GT(firstRecorded, 0u);
  view->dolly(7.25, -4.5, 0.0);
  view->zoom(1.5);
  EXPECT_TRUE(view->isWithinLimits());
  const std::vector<uint32_t> played = drawAndRead();
  EXPECT_EQ(view->statistics().recorded, 0u) << "inside the cache's limits the metafiles are played, not recorded";
  EXPECT_GT(drawn(played), size_t(kWidth * kHeight / 100));

  view->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = drawAndRead();
  EXPECT_EQ(strayPixels(direct, played), 0u);
  EXPECT_EQ(strayPixels(played, direct), 0u);
}

// Four times closer, the chords of the recorded curves would show: the curves are recorded again, while the lines and
// the solid, the same at any zoom, are played from the cache, pixel for pixel as a regeneration at that zoom draws
// them.
TEST_F(CachedVersusDirect, AZoomFarInRecordsOnlyTheCurvesAgain) {
  drawAndRead();
  EXPECT_EQ(view->statistics().recorded, 11u);
  // The ends of the lines and the left of the circle.
  view->dolly(0.0, 5.0, 0.0);
  view->zoom(4.0);
  EXPECT_TRUE(view->isWithinLimits());
  const std::vector<uint32_t> played = drawAndRead();
  EXPECT_EQ(view->statistics().recorded, 2u) << "the circle and the arc";
  EXPECT_GT(drawn(played), size_t(kWidth)) << "three lines and a part of the circle show";

  surface->regenAll(false);
  const std::vector<uint32_t> fresh = drawAndRead();
  EXPECT_EQ(view->statistics().recorded, 11u);
  EXPECT_EQ(differing(played, fresh), 0u);
}

// Zoomed in on a field of many segments and a wide polyline across the view, the cached redraw plays only
// what its viewport touches, found through the spatial index, in drawing order: the picture is the direct one, fewer
// metafiles play than the field holds, and moving one entity into the view or out of it shows at the next update.
TEST_F(CachedVersusDirect, AZoomedRedrawPlaysOnlyWhatTheViewTouches) {
  constexpr int kSegments = 900;
  {
    auto space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto add = [&](KvDbEntity* entity, uint16_t color) {
      entity->setColorIndex(color);
      KvDbObjectId id;
      space->appendKvDbEntity(id, entity);
    };
    for (int i = 0; i < kSegments; ++i) {
      const double x = (i % 30) * 4.0, y = (i / 30) * 3.0;
      add(KvRxObjectImpl<KvDbLine>::createObject(KvGePoint3d(x, y, 0), KvGePoint3d(x + 3, y + 2, 0)).get(),
          static_cast<uint16_t>(1 + i % 7));
    }
    // Drawn after the segments it crosses, so that drawing order shows where they overlap.
    auto wide = KvRxObjectImpl<KvDbPolyline>::createObject();
    wide->setVertices({{KvGePoint2d(60, 20)}, {KvGePoint2d(75, 70)}});
    wide->setConstantWidth(1.5);
    add(wide.get(), 4);
    space->close();
  }
  view->setView({60, 45, 10}, {60, 45, 0}, KvGeVector3d::kYAxis, 24, 18);
  drawAndRead();
  const std::vector<uint32_t> played = drawAndRead();
  EXPECT_EQ(view->statistics().recorded, 0u);
  EXPECT_GT(view->statistics().played, 0u);
  EXPECT_LT(view->statistics().played, uint32_t(kSegments / 4)) << "a 24 x 18 window over a 120 x 90 field";
  view->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = drawAndRead();
  EXPECT_EQ(strayPixels(direct, played), 0u);
  EXPECT_EQ(strayPixels(played, direct), 0u);
  view->setMetafileCacheEnabled(true);

  // One segment moved from the field's corner to the view's centre, then back out.
  KvDbObjectId corner;
  {
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId());
    corner = space->entityIds().front();
    space->close();
  }
  for (const KvGePoint3d start : {KvGePoint3d(58, 44, 0), KvGePoint3d(0, 0, 0)}) {
    auto line = kvdbOpenObjectAs<KvDbLine>(corner, KvDb::OpenMode::kForWrite);
    line->setStartPoint(start);
    line->setEndPoint(start + KvGeVector3d(3, 2, 0));
    line->close();
    surface->updateImmediately();
    const std::vector<uint32_t> cached = drawAndRead();
    view->setMetafileCacheEnabled(false);
    const std::vector<uint32_t> fresh = drawAndRead();
    view->setMetafileCacheEnabled(true);
    EXPECT_EQ(strayPixels(fresh, cached), 0u) << "segment at " << start.x << ", " << start.y;
    EXPECT_EQ(strayPixels(cached, fresh), 0u) << "segment at " << start.x << ", " << start.y;
  }
}

// A hatch strip below the drawing: 45-degree lines 4 units apart and dashed horizontal lines 2 units apart. Drawn
// straight, the device-end simplifier lays the pattern out in world units, as the recorded metafile does.
TEST_F(CachedVersusDirect, HatchPatternsKeepTheirWorldSpacingWithoutTheCache) {
  {
    auto space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto hatch = KvRxObjectImpl<KvDbHatch>::createObject();
    ASSERT_EQ(hatch->setLoops(
                  {KvDbLoop{{KvGePoint2d(5, 0)}, {KvGePoint2d(115, 0)}, {KvGePoint2d(115, 8)}, {KvGePoint2d(5, 8)}}}),
              Kvix::eOk);
    ASSERT_EQ(hatch->setPattern({KvGiHatchPatternLine{
                                     std::numbers::pi / 4, 0, 0, -4 / std::numbers::sqrt2, 4 / std::numbers::sqrt2, {}},
                                 KvGiHatchPatternLine{0, 0, 1, 0, 2, {3, -2}}}),
              Kvix::eOk);
    hatch->setColorIndex(4);
    KvDbObjectId id;
    space->appendKvDbEntity(id, hatch.get());
    space->close();
  }
  const std::vector<uint32_t> cached = drawAndRead();
  view->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = drawAndRead();
  ASSERT_GT(view->statistics().direct, 0u);

  // Runs of hatch pixels along the row through world y 4, between two dash rows: the diagonal family crosses it
  // every 4 * sqrt 2 units, about 19 times over the 110 units of the strip.
  const auto runsAlongStrip = [&](const std::vector<uint32_t>& picture) {
    const int row = kHeight / 2 + (45 - 4) * 2;
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < kWidth; ++x) {
      const bool on = picture[size_t(row) * kWidth + x] != picture[0];
      runs += on && !inRun;
      inRun = on;
    }
    return runs;
  };
  EXPECT_NEAR(runsAlongStrip(cached), 19, 2);
  EXPECT_NEAR(runsAlongStrip(direct), runsAlongStrip(cached), 1);
  EXPECT_EQ(strayPixels(direct, cached), 0u);
  EXPECT_EQ(strayPixels(cached, direct), 0u);
}

// A drawable added to the view beside model space is a root of its own; a plain entity is cached as an entity, so it
// shows from its metafile as it does drawn straight.
TEST_F(CachedVersusDirect, AnEntityAddedBesideModelSpaceShowsCachedAndDirect) {
  const std::vector<uint32_t> without = drawAndRead();
  auto circle = KvRxObjectImpl<KvDbCircle>::createObject();
  circle->setCenter({30, 15, 0});
  circle->setRadius(8.0);
  circle->setColorIndex(4);
  ASSERT_TRUE(view->add(circle.get(), surface->currentLayout()->helper()->gsModel()));

  const std::vector<uint32_t> cached = drawAndRead();
  EXPECT_EQ(view->statistics().recorded, 1u) << "only the new root is recorded";
  // Two pixels a unit, rows from the top: the circle covers x 44..76 and rows 134..166.
  size_t inside = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (without[size_t(y) * kWidth + x] == cached[size_t(y) * kWidth + x])
        continue;
      const bool onCircle = x >= 42 && x <= 78 && y >= 132 && y <= 168;
      (onCircle ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 50u) << "the circle shows";
  EXPECT_EQ(outside, 0u);
  EXPECT_EQ(differing(drawAndRead(), cached), 0u);
  EXPECT_EQ(view->statistics().recorded, 0u) << "a redraw plays its metafile";

  view->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = drawAndRead();
  EXPECT_EQ(strayPixels(direct, cached), 0u);
  EXPECT_EQ(strayPixels(cached, direct), 0u);
}

// The emblem (64 x 48 pixels) over the empty upper left of the drawing, a second copy clipped to its left half: the
// cached picture holds the image's own pixels where the direct one does, and neither shows the clipped half.
TEST_F(CachedVersusDirect, RasterImagesShowTheirPixelsWithAndWithoutTheCache) {
  {
    auto space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId(), KvDb::OpenMode::kForWrite);
    for (int i = 0; i < 2; ++i) {
      auto image = KvRxObjectImpl<KvDbRasterImage>::createObject();
      ASSERT_EQ(image->setImageFile(L"scenes/emblem.png"), Kvix::eOk);
      ASSERT_EQ(image->setOrientation({2.0 + 22.0 * i, 70, 0}, {20, 0, 0}, {0, 15, 0}), Kvix::eOk);
      if (i == 1) {
        ASSERT_EQ(image->setClipBoundary({KvGePoint2d(0, 0), KvGePoint2d(31, 47)}), Kvix::eOk);
      }
      KvDbObjectId id;
      space->appendKvDbEntity(id, image.get());
    }
    space->close();
  }
  const std::vector<uint32_t> cached = drawAndRead();
  ASSERT_GT(view->statistics().played, 0u);
  view->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = drawAndRead();
  ASSERT_GT(view->statistics().direct, 0u);

  // Pixels of the images' area (world x 2..44, y 70..85: columns 4..88, rows 10..40 of the window), away from the
  // lines below.
  const auto region = [&](const std::vector<uint32_t>& picture) {
    std::vector<uint32_t> pixels;
    for (int y = 12; y < 38; ++y)
      for (int x = 5; x < 88; ++x)
        pixels.push_back(picture[size_t(y) * kWidth + x]);
    return pixels;
  };
  const std::vector<uint32_t> a = region(cached), b = region(direct);
  size_t same = 0, colours = 0;
  std::vector<uint32_t> seen;
  for (size_t i = 0; i < a.size(); ++i) {
    same += a[i] == b[i];
    if (std::find(seen.begin(), seen.end(), a[i]) == seen.end())
      seen.push_back(a[i]);
  }
  colours = seen.size();
  EXPECT_GT(colours, 3u) << "the image's sky, sun and hills, not one fill colour";
  EXPECT_GT(same, a.size() * 97 / 100) << "cached and direct place the same pixels (edges may round apart)";
  // The clipped copy's right half (world x 34..44, columns 68..88) shows the background in both.
  const uint32_t background = cached[size_t(kHeight - 1) * kWidth + kWidth - 1];
  EXPECT_EQ(cached[size_t(25) * kWidth + 80], background);
  EXPECT_EQ(direct[size_t(25) * kWidth + 80], background);
}

// TrueType text over the empty upper left, upright and 12 pixels high: played from the metafile and drawn without the
// cache it is the same device font, asked for at the em height of the text's capitals, in the same pixels.
TEST_F(CachedVersusDirect, TrueTypeTextIsTheSameDeviceFontWithAndWithoutTheCache) {
  {
    auto space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto text = KvRxObjectImpl<KvDbText>::createObject();
    ASSERT_EQ(text->setPosition({4, 74, 0}), Kvix::eOk);
    ASSERT_EQ(text->setHeight(6), Kvix::eOk);
    ASSERT_EQ(text->setTextString(L"HEO"), Kvix::eOk);
    text->setColorIndex(7);
    KvDbObjectId id;
    space->appendKvDbEntity(id, text.get());
    space->close();
  }
  const std::vector<uint32_t> cached = drawAndRead();
  view->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = drawAndRead();
  ASSERT_GT(view->statistics().direct, 0u);

  // The box of the lit pixels in the area above the drawing (rows 8..40, columns 4..90).
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  const auto boxOf = [&](const std::vector<uint32_t>& picture) {
    Box box;
    for (int y = 8; y < 40; ++y)
      for (int x = 4; x < 90; ++x)
        if (picture[size_t(y) * kWidth + x] != picture[0]) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  };
  const Box a = boxOf(cached), b = boxOf(direct);
  // Capitals 6 units (12 pixels) high standing on world y 74 (row 32), from world x 4 (column 8).
  EXPECT_NEAR(b.bottom, 31, 1);
  EXPECT_NEAR(b.bottom - b.top + 1, 12, 1);
  EXPECT_NEAR(b.left, 8, 1);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.bottom, b.bottom);
  EXPECT_EQ(strayPixels(direct, cached), 0u);
  EXPECT_EQ(strayPixels(cached, direct), 0u);
}

// A dashed line above the drawing: the pattern (12, -6) at an entity scale of 0.25 under an LTSCALE of 2 gives
// dashes of 6 units, 12 pixels, every 9 units; the line's 105 units hold twelve of them, the last ending at the
// line's end. Played from the cache and drawn straight, the row through the line shows the same twelve dashes.
TEST_F(CachedVersusDirect, DashedLinesShowTheirPatternCachedAndDirect) {
  KvDbDatabase* db = document->database();
  ASSERT_EQ(db->setSysVar(L"LTSCALE", KvResBuf::newDouble(2.0).get()), Kvix::eOk);
  KvDbObjectId dashed;
  {
    auto table = kvdbOpenObjectAs<KvDbLinetypeTable>(db->linetypeTableId(), KvDb::OpenMode::kForWrite);
    auto record = KvRxObjectImpl<KvDbLinetypeTableRecord>::createObject();
    record->setName(L"Dashed");
    record->setDashes({12, -6});
    ASSERT_EQ(table->add(dashed, record.get()), Kvix::eOk);
    table->close();
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto line = KvRxObjectImpl<KvDbLine>::createObject(KvGePoint3d(6, 85, 0), KvGePoint3d(111, 85, 0));
    line->setColorIndex(1);
    KvDbObjectId id;
    space->appendKvDbEntity(id, line.get());
    space->close();
    auto opened = kvdbOpenObjectAs<KvDbLine>(id, KvDb::OpenMode::kForWrite);
    ASSERT_EQ(opened->setLinetype(dashed), Kvix::eOk);
    ASSERT_EQ(opened->setLinetypeScale(0.25), Kvix::eOk);
    opened->close();
  }
  // The lengths of the runs of drawn pixels along the row of world y 85.
  const auto runs = [&](const std::vector<uint32_t>& picture) {
    const int row = kHeight / 2 + (45 - 85) * 2;
    std::vector<int> lengths;
    int run = 0;
    for (int x = 0; x <= kWidth; ++x) {
      const bool on = x < kWidth && picture[size_t(row) * kWidth + x] != picture[0];
      if (on)
        ++run;
      else if (run > 0)
        lengths.push_back(std::exchange(run, 0));
    }
    return lengths;
  };
  const std::vector<uint32_t> cached = drawAndRead();
  ASSERT_GT(view->statistics().played, 0u);
  view->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = drawAndRead();
  ASSERT_GT(view->statistics().direct, 0u);
  for (const auto* picture : {&cached, &direct}) {
    const std::vector<int> lengths = runs(*picture);
    ASSERT_EQ(lengths.size(), 12u) << (picture == &cached ? "cached" : "direct");
    for (int length : lengths)
      EXPECT_NEAR(length, 12, 1) << (picture == &cached ? "cached" : "direct");
  }
  EXPECT_EQ(strayPixels(direct, cached), 0u);
  EXPECT_EQ(strayPixels(cached, direct), 0u);

  // A new LTSCALE of 3.5 records the line again: seven dashes of 10.5 units, 21 pixels long, so 22 pixels with both
  // ends, give or take the one that ends half-way into a pixel.
  view->setMetafileCacheEnabled(true);
  drawAndRead();
  ASSERT_EQ(db->setSysVar(L"LTSCALE", KvResBuf::newDouble(3.5).get()), Kvix::eOk);
  const std::vector<int> rescaled = runs(drawAndRead());
  EXPECT_GT(view->statistics().recorded, 0u);
  ASSERT_EQ(rescaled.size(), 7u);
  for (int length : rescaled)
    EXPECT_NEAR(length, 22, 1) << ::testing::PrintToString(rescaled);
}

// A solid on layer "Walls" over the empty upper left of the drawing, drawn in model space or by a block that a
// reference on layer "0" draws: every change of the layer shows at the next update, with no regeneration asked for,
// although the graphics are cached.
class LayerChanges : public CachedVersusDirect {
 protected:
  void placeSolidOnLayer(bool inBlock) {
    KvDbDatabase* db = document->database();
    {
      auto table = kvdbOpenObjectAs<KvDbLayerTable>(db->layerTableId(), KvDb::OpenMode::kForWrite);
      auto layer = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
      layer->setName(L"Walls");
      KvCmColor red;
      red.setColorIndex(1);
      layer->setColor(red);
      ASSERT_EQ(table->add(layerId, layer.get()), Kvix::eOk);
      table->close();
    }
    KvDbObjectId ownerId = db->modelSpaceId();
    if (inBlock) {
      auto table = kvdbOpenObjectAs<KvDbBlockTable>(db->blockTableId(), KvDb::OpenMode::kForWrite);
      auto block = KvRxObjectImpl<KvDbBlockTableRecord>::createObject();
      block->setName(L"Wall");
      ASSERT_EQ(table->add(ownerId, block.get()), Kvix::eOk);
      table->close();
    }
    KvDbObjectId solidId;
    {
      auto owner = kvdbOpenObjectAs<KvDbBlockTableRecord>(ownerId, KvDb::OpenMode::kForWrite);
      auto solid = KvRxObjectImpl<KvDbSolid>::createObject();
      const KvGePoint3d corners[4] = {{4, 74, 0}, {20, 74, 0}, {4, 86, 0}, {20, 86, 0}};
      for (int i = 0; i < 4; ++i)
        solid->setPointAt(i, corners[i]);
      owner->appendKvDbEntity(solidId, solid.get());
      owner->close();
    }
    auto placed = kvdbOpenObjectAs<KvDbSolid>(solidId, KvDb::OpenMode::kForWrite);
    ASSERT_EQ(placed->setLayer(layerId), Kvix::eOk);
    placed->close();
    if (inBlock) {
      auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
      auto reference = KvRxObjectImpl<KvDbBlockReference>::createObject();
      reference->setBlockTableRecord(ownerId);
      KvDbObjectId referenceId;
      space->appendKvDbEntity(referenceId, reference.get());
      space->close();
      auto onZero = kvdbOpenObjectAs<KvDbBlockReference>(referenceId, KvDb::OpenMode::kForWrite);
      ASSERT_EQ(onZero->setLayer(db->layerZero()), Kvix::eOk);
      onZero->close();
    }
  }

  std::vector<uint32_t> changeLayer(void (*edit)(KvDbLayerTableRecord&)) {
    auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(layerId, KvDb::OpenMode::kForWrite);
    edit(*layer);
    layer->close();
    return drawAndRead();
  }

  void expectEveryChangeShows() {
    // Two pixels a unit, rows from the top: world x 10..14, y 78..82 are columns 20..28, rows 16..24.
    const auto solidPixel = [](const std::vector<uint32_t>& picture) { return picture[size_t(20) * kWidth + 24]; };
    const auto solidShows = [](const std::vector<uint32_t>& picture) {
      for (int y = 16; y <= 24; ++y)
        for (int x = 20; x <= 28; ++x)
          if (picture[size_t(y) * kWidth + x] != picture[0])
            return true;
      return false;
    };
    const std::vector<uint32_t> red = drawAndRead();
    ASSERT_TRUE(solidShows(red));
    EXPECT_EQ(differing(drawAndRead(), red), 0u);
    EXPECT_EQ(view->statistics().recorded, 0u) << "the solid plays from its cache";

    EXPECT_FALSE(solidShows(changeLayer([](KvDbLayerTableRecord& layer) { layer.setIsOff(true); }))) << "off";
    const std::vector<uint32_t> on = changeLayer([](KvDbLayerTableRecord& layer) { layer.setIsOff(false); });
    EXPECT_TRUE(solidShows(on)) << "on again";
    EXPECT_EQ(differing(on, red), 0u);
    EXPECT_FALSE(solidShows(changeLayer([](KvDbLayerTableRecord& layer) { layer.setIsFrozen(true); }))) << "frozen";
    EXPECT_TRUE(solidShows(changeLayer([](KvDbLayerTableRecord& layer) { layer.setIsFrozen(false); }))) << "thawed";
    const std::vector<uint32_t> green = changeLayer([](KvDbLayerTableRecord& layer) {
      KvCmColor color;
      color.setColorIndex(3);
      layer.setColor(color);
    });
    EXPECT_TRUE(solidShows(green));
    EXPECT_NE(solidPixel(green), solidPixel(red)) << "the solid takes the layer's new colour";
    EXPECT_EQ(differing(drawAndRead(), green), 0u);
    EXPECT_EQ(view->statistics().recorded, 0u) << "with the layer unchanged the cache plays again";

    // The direct picture, drawn without any cache, is the one the cache showed.
    view->setMetafileCacheEnabled(false);
    const std::vector<uint32_t> direct = drawAndRead();
    EXPECT_EQ(solidPixel(direct), solidPixel(green));
    EXPECT_EQ(strayPixels(direct, green), 0u);
    EXPECT_EQ(strayPixels(green, direct), 0u);
  }

  KvDbObjectId layerId;
};

TEST_F(LayerChanges, ShowAtTheNextUpdateOnAnEntity) {
  ASSERT_NO_FATAL_FAILURE(placeSolidOnLayer(false));
  expectEveryChangeShows();
}

TEST_F(LayerChanges, ShowAtTheNextUpdateInsideABlock) {
  ASSERT_NO_FATAL_FAILURE(placeSolidOnLayer(true));
  expectEveryChangeShows();
}

}  // namespace
