// What a renderer view sends to its device's rendition after an update: only what changed, with the records its
// state gives (visibility, camera with its correction matrix, overlays, context and fading words, line weights,
// visual-style selection, viewport record with clip strips and border).
#include <gmock/gmock.h>

#include <cmath>
#include <map>

#include "kvbase/gi/KvGiContext.h"
#include "renderer/rendition/KvTrVisCamera.h"
#include "TrDeviceFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Keeps the last record of each view-synchronisation call.
class SyncRecorder : public RecordingRendition {
 public:
  // The maps hold the latest record of each viewport, and a viewport that never got the call has
  // no entry, so the tests' at() throws instead of answering with a default. clear() is not
  // overridden here: it leaves these maps as they are, and a record read after it may stem from an
  // earlier update.
  std::map<KvTrVisId, bool> visible;
  std::map<KvTrVisId, KvTrVisViewParams> params;
  std::map<KvTrVisId, KvTrVisViewportInfo> info;
  std::map<KvTrVisId, uint32_t> fading;
  std::vector<KvTrVisId> overlayParams;

  void setViewportVisible(KvTrVisId viewport, bool on) override {
    // Each override passes the call on to RecordingRendition before storing its argument. Without
    // that the base would no longer see the call, and the checks on call names would miss it.
    RecordingRendition::setViewportVisible(viewport, on);
    visible[viewport] = on;
  }
  void setViewportViewParams(KvTrVisId viewport, const KvTrVisViewParams& p) override {
    RecordingRendition::setViewportViewParams(viewport, p);
    params[viewport] = p;
  }
  void setViewportInfo(KvTrVisId viewport, const KvTrVisViewportInfo& i, bool clip, bool border) override {
    RecordingRendition::setViewportInfo(viewport, i, clip, border);
    info[viewport] = i;
  }
  void setViewportFading(KvTrVisId viewport, uint32_t word) override {
    RecordingRendition::setViewportFading(viewport, word);
    fading[viewport] = word;
  }
  void setViewportOverlayViewParams(KvTrVisId viewport, KvTrVisId overlay, bool on,
                                    const KvTrVisViewParams* p) override {
    RecordingRendition::setViewportOverlayViewParams(viewport, overlay, on, p);
    // Unlike the maps, this list keeps every call in order, repeated overlays included.
    overlayParams.push_back(overlay);
  }
};

// Answers 50 percent for kind 1 and 0 for all other kinds, so a test can tell which byte of the
// fading word comes from that one kind.
class FadingContext : public KvGiContextEx {
 public:
  void* database() const override { return nullptr; }
  KvGiDrawable* openDrawable(KvGiObjectId) const override { return nullptr; }
  KvRxClass* isA() const override { return KvGiContextEx::desc(); }
  int32_t fadingIntensityPercentage(int32_t kind) const override { return kind == 1 ? 50 : 0; }
};

using RendererViewSync = TrDeviceFixture<KvFinalTrVecDevice, SyncRecorder>;

// The recorder's maps are looked up by the view's address, so this cast has to give the same id
// that the device passes to the rendition.
KvTrVisId idOf(const KvGsView* view) { return reinterpret_cast<KvTrVisId>(view); }

// The backing array of an initializer_list at namespace scope lives as long as the list itself, so
// the tests can pass it around freely. Rendition calls outside these eight names are filtered out
// of the comparisons.
const std::initializer_list<const char*> kViewCalls = {
    "setViewportVisible", "setViewportViewParams",  "setViewportOverlayViewParams", "setViewportLineweightConfig",
    "setViewportFading",  "setViewportLineweights", "setViewportVisualStyle",       "setViewportInfo"};

TEST_F(RendererViewSync, TheFirstUpdateSendsEverythingAndASecondOneNothing) {
  KvBaseTrVecView* view = addView();
  device->update();
  EXPECT_EQ(callsAmong(kViewCalls),
            (std::vector<std::string>{"setViewportViewParams", "setViewportLineweightConfig", "setViewportFading",
                                      "setViewportVisualStyle", "setViewportInfo"}));
  // The visibility went with the viewport's definition.
  EXPECT_TRUE(view->isOnScreen());
  // Hiding and showing each get an update of their own, so that both changes are really sent. The
  // clear() after them empties the call log, and the invalidate() that follows asks for a redraw
  // without changing a property, which must send none of the eight calls.
  view->hide();
  device->update();
  EXPECT_FALSE(rendition->visible.at(idOf(view)));
  view->show();
  device->update();
  rendition->clear();
  device->invalidate();
  device->update();
  EXPECT_THAT(callsAmong(kViewCalls), IsEmpty());
  // A camera change sends the camera alone.
  rendition->clear();
  view->zoom(2.0);
  device->update();
  EXPECT_THAT(callsAmong(kViewCalls), ElementsAre("setViewportViewParams"));
}

// The viewport from 1.5 to 2.5 shares nothing with the output's 0 to 1, so no visible part exists
// to derive a correction from. The starting matrix scales by 2 about (1, 1, 1), which is 2x - 1 on
// each axis: 0 goes to -1 and 1 stays 1.
TEST_F(RendererViewSync, AViewportOutsideTheOutputIsInvisibleWithTheStartingCorrection) {
  KvBaseTrVecView* view = addView();
  device->update();
  view->setViewport(KvGePoint2d(1.5, 1.5), KvGePoint2d(2.5, 2.5));
  device->update();
  EXPECT_FALSE(view->isOnScreen());
  const KvGeMatrix3d correction = view->viewportCorrectionMatrix();
  KvGeMatrix3d start;
  start.setToScaling(2.0, KvGePoint3d(1.0, 1.0, 1.0));
  EXPECT_TRUE(correction.isEqualTo(start));
  EXPECT_TRUE(rendition->params.at(idOf(view)).screen.isEqualTo(start));
}

TEST_F(RendererViewSync, TheCorrectionMapsTheVisiblePartOfAViewportOntoClipSpace) {
  KvBaseTrVecView* view = addView();
  // Half of the viewport sticks out on the right of the 80-pixel output.
  view->setViewport(KvGePoint2d(0.5, 0.0), KvGePoint2d(1.5, 1.0));
  // No update runs in this test, so the matrix has to follow from the viewport just set. The
  // visible part is 0.5 to 1.0, half a unit wide, and clip space is 2 wide: the scale is 4 and x
  // becomes 4x - 3.
  const KvGeMatrix3d correction = view->viewportCorrectionMatrix();
  // The output's right edge (normalised x 1) lands on clip x 1, the viewport's left edge (0.5) on -1.
  EXPECT_NEAR((correction * KvGePoint3d(1.0, 0.5, 0.0)).x, 1.0, 1e-9);
  EXPECT_NEAR((correction * KvGePoint3d(0.5, 0.5, 0.0)).x, -1.0, 1e-9);
}

TEST_F(RendererViewSync, ABorderIsOneClosedContourAndHidingItEmptiesIt) {
  KvBaseTrVecView* view = addView();
  view->setViewportBorderVisibility(true);
  device->update();
  // Four corners and the first one repeated make five points; a contour left open would have four.
  ASSERT_THAT(view->borderCounts(), ElementsAre(5u));
  EXPECT_EQ(view->borderPoints().front(), view->borderPoints().back());
  // This refers to the map's own entry, which the next update overwrites in place. Anything to be
  // checked about the visible border must be read before that.
  const KvTrVisViewportInfo& sent = rendition->info.at(idOf(view));
  EXPECT_TRUE(sent.flags & KvTrVisViewportInfo::kBorderVisible);
  EXPECT_EQ(sent.borderPoints.size(), 5u);
  view->setViewportBorderVisibility(false);
  device->update();
  EXPECT_THAT(view->borderCounts(), IsEmpty());
  EXPECT_THAT(view->borderPoints(), IsEmpty());
  EXPECT_THAT(rendition->info.at(idOf(view)).borderPoints, IsEmpty());
}

// Sums the strips as separate triangles, three points each, and takes no notice of the strip
// counts, so the result holds only while each count is 3. The absolute value makes the winding
// irrelevant, and triangles that overlap count twice. Points (0,0), (40,0), (40,40) give |40 * 40
// - 40 * 0| / 2 = 800; an empty list gives 0.
double stripArea(const KvTrVecView& view) {
  double area = 0.0;
  const auto& p = view.clipStripPoints();
  for (size_t i = 0; i + 2 < p.size(); i += 3)
    area +=
        std::fabs((p[i + 1].x - p[i].x) * (p[i + 2].y - p[i].y) - (p[i + 2].x - p[i].x) * (p[i + 1].y - p[i].y)) / 2.0;
  return area;
}

TEST_F(RendererViewSync, ClipContoursAreCombinedByExclusiveOr) {
  KvBaseTrVecView* view = addView();
  // A 40 x 40 square with a 10 x 10 square inside: the inner one is a hole.
  view->setViewportClipRegion({4, 4}, {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {10, 10}, {20, 10}, {20, 20}, {10, 20}});
  // Both contours run the same way round, so a fill by winding number would cover the inner square
  // and give 1600 instead of 1500.
  device->update();
  EXPECT_NEAR(stripArea(*view), 1600.0 - 100.0, 1e-3);
  for (uint32_t count : view->clipStripCounts())
    EXPECT_EQ(count, 3u);
  EXPECT_TRUE(rendition->info.at(idOf(view)).flags & KvTrVisViewportInfo::kHasClipStrips);
#ifdef _WIN32
  // Two squares that overlap by a quarter: the overlap is left out.
  view->setViewportClipRegion({4, 4}, {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {10, 10}, {30, 10}, {30, 30}, {10, 30}});
  device->update();
  // The shared 10 x 10 square lies in both areas, so it is taken off twice: 800 - 200 = 600. A
  // union would give 700.
  EXPECT_NEAR(stripArea(*view), 400.0 + 400.0 - 2 * 100.0, 1e-3);
#endif
  view->removeViewportClipRegion();
  device->update();
  EXPECT_THAT(view->clipStripCounts(), IsEmpty());
}

TEST_F(RendererViewSync, FadingByHalfIsByte128) {
  FadingContext context;
  KvBaseTrVecView* view = addView();
  view->setUserGiContext(&context);
  device->update();
  // Half of 255 is 127.5, which rounds up to 128, the 0x80 in the second-lowest byte.
  EXPECT_EQ(rendition->fading.at(idOf(view)), 0x00FF80FFu);
  // The context is a local of this test while the view lives on in the fixture, so it is detached
  // before it goes out of scope.
  view->setUserGiContext(nullptr);
}

}  // namespace

namespace {

// The first byte decides first: when clear, the mode is 0 whatever the others hold. The flat
// argument matters in the last four rows alone, where it picks 3 over 4 and 5 over 6, while the
// regen type takes no such argument and stays 4.
TEST(RenderModeOverride, TheStyleModeBytesGiveTheModeAndTheRegenType) {
  struct Case {
    uint8_t bytes[4];
    bool flat;
    int32_t mode;
    int32_t regenType;
  };
  const Case cases[] = {
      {{0, 1, 1, 1}, false, 0, 2},  // b0 clear: two-dimensional
      {{1, 1, 1, 0}, false, 2, 3},  // b0 b1: hidden line
      {{1, 0, 0, 0}, false, 1, 2},  // b0 alone: wireframe
      {{1, 0, 0, 1}, true, 3, 4},  {{1, 0, 0, 1}, false, 4, 4}, {{1, 0, 1, 1}, true, 5, 4}, {{1, 0, 1, 1}, false, 6, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KvTrVecView::renderModeFromStyleBytes(c.bytes, c.flat), c.mode) << c.mode;
    EXPECT_EQ(KvTrVecView::regenTypeFromStyleBytes(c.bytes), c.regenType) << c.mode;
  }
}

TEST_F(RendererViewSync, WithoutUsableVisualStylesTheIdIsMinusOneAndTheMarginZero) {
  KvBaseTrVecView* view = addView();
  // The empty capability word has to be in place before the view is asked, since the style id, the
  // margin and the fallback to the view's own mode are all checked against it.
  rendition->capabilityWord = 0;
  EXPECT_FALSE(view->useVisualStyles());
  EXPECT_EQ(view->resolveVisualStyleId(), -1);
  view->prepareViewForUpdate();
  EXPECT_EQ(view->partialUpdateExtentsEnlargement(), 0);
  EXPECT_EQ(view->renderModeOverride(), view->ownRenderMode()) << "no style: the view's own mode";
}

}  // namespace

namespace {

TEST_F(RendererViewSync, AViewsOwnUpdateBracketsItsSynchronisationAndAPendingErrorSkipsTheRendition) {
  KvBaseTrVecView* view = addView();
  device->update();
  rendition->clear();
  view->zoom(2.0);
  view->update();
  EXPECT_EQ(callsAmong({"hasPendingError", "beginUpdate", "setViewportViewParams", "endUpdate"}),
            (std::vector<std::string>{"hasPendingError", "beginUpdate", "setViewportViewParams", "endUpdate"}));
  rendition->clear();
  rendition->pendingError = true;
  // A new camera change is waiting here, so the short call list shows that the error held the
  // synchronisation back and not that there was nothing to send. calls() is unfiltered, which
  // rules out any other rendition call as well.
  view->zoom(2.0);
  view->update();
  EXPECT_EQ(rendition->calls(), (std::vector<std::string>{"hasPendingError"})) << "only the base update ran";
  rendition->pendingError = false;
}

}  // namespace
