// The OpenGL window keeps a picture of each view once the view's drawables are drawn: when only the transients of
// the host's transient manager change, the window puts that picture back and draws the transients over it, and the
// view's drawables are not drawn again (the view plays, records and vectorizes nothing), while a refresh of the
// window plays them. The parts scene in a shaded mode goes through the window device's OpenGL output; in wireframe
// (the self-draw output, which keeps no pictures) the same transients show and go by redrawing the view.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "commands/KvHostDrawing.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiTransientManager.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvdb/KvDbDatabase.h"
#include "kvgs/KvgsHostExports.h"
#include "support/gdi/WindowPixels.h"
#include "support/process/BuiltinSceneFixture.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr uint32_t kRed = 0xFF0000;

// A red frame a tenth of the scene's size inside its extents, drawn by the view's world geometry; counts its draws.
class Frame : public KvGiDrawable {
 public:
  Frame(const KvGePoint3d& low, const KvGePoint3d& high) : m_low(low), m_high(high) {}
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }
  mutable int draws = 0;

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override {
    ++draws;
    const KvGePoint3d corners[] = {m_low, {m_high.x, m_low.y, m_high.z}, m_high, {m_low.x, m_high.y, m_high.z}, m_low};
    worldDraw->subEntityTraits().setColor(1);
    worldDraw->geometry().polyline(5, corners);
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}

 private:
  KvGePoint3d m_low;
  KvGePoint3d m_high;
};

std::vector<uint32_t> windowPixels(const KvHostWindow& window) {
  KvHostWindow::pumpMessages();
  return kvtestWindowPixels(window.dc(), kWidth, kHeight);
}

// Pixels that differ, and how many of them are red in the second picture.
struct Difference {
  size_t changed = 0, red = 0;
};
Difference difference(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
  Difference d;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i])
      continue;
    ++d.changed;
    d.red += after[i] == kRed;
  }
  return d;
}

class OpenGLViewBackground : public BuiltinSceneFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(load("parts"));
    auto getManager = reinterpret_cast<KvgiGetTransientManagerFn>(module->symbol("kvgiGetTransientManager"));
    ASSERT_TRUE(getManager);
    getTransientManager = getManager;
    const KvGePoint3d low = scene.database->extmin(), high = scene.database->extmax();
    const KvGeVector3d inset = (high - low) * 0.1;
    frame = std::make_unique<Frame>(low + inset, KvGePoint3d(high.x - inset.x, high.y - inset.y, high.z));
  }

  KvgiGetTransientManagerFn getTransientManager = nullptr;
  std::unique_ptr<Frame> frame;
};

TEST_F(OpenGLViewBackground, TransientsRedrawOverTheKeptPictureWithoutTheViewsDrawables) {
  struct Case {
    KvGsView::RenderMode mode;
    bool keepsPicture;
  };
  for (const Case& c : {Case{KvGsView::kGouraudShaded, true}, Case{KvGsView::kWireframe, false}}) {
    SCOPED_TRACE(int(c.mode));
    KvHostWindow window(kWidth, kHeight);
    KvHostDrawing drawing(scene.database.get(), window);
    IKvixDrawingSurface& surface = drawing.surface();
    KvGsView* view = surface.activeView();
    ASSERT_TRUE(view);
    view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
    kvhostSetTopView(*view, *scene.database, kWidth, kHeight);
    view->setMode(c.mode);
    surface.regenAll(false);
    surface.updateImmediately();
    auto* vectorizeView = static_cast<KvGsBaseVectorizeView*>(view);
    ASSERT_GT(vectorizeView->statistics().recorded + vectorizeView->statistics().played, 0u);
    const std::vector<uint32_t> plain = windowPixels(window);
    ASSERT_EQ(plain.size(), size_t(kWidth) * kHeight);

    KvGiTransientManager* manager = getTransientManager();
    ASSERT_TRUE(manager);
    vectorizeView->resetStatistics();
    frame->draws = 0;
    ASSERT_TRUE(manager->addTransient(frame.get(), KvGiTransientDrawingMode::kMain, 0, {}));
    const std::vector<uint32_t> framed = windowPixels(window);
    const KvGsBaseVectorizeView::Statistics added = vectorizeView->statistics();
    EXPECT_EQ(frame->draws, 1);
    const Difference shown = difference(plain, framed);
    EXPECT_GT(shown.red, 400u) << "the frame's outline in red";
    EXPECT_LT(shown.changed - shown.red, shown.red / 4) << "the frame lies over the picture, which stays";

    vectorizeView->resetStatistics();
    ASSERT_TRUE(manager->eraseTransient(frame.get(), {}));
    const std::vector<uint32_t> erased = windowPixels(window);
    const KvGsBaseVectorizeView::Statistics removed = vectorizeView->statistics();
    EXPECT_EQ(frame->draws, 1) << "an erased transient is not drawn";
    EXPECT_EQ(difference(plain, erased).changed, 0u) << "the picture is put back whole";
    if (!c.keepsPicture)
      continue;
    for (const auto& counts : {added, removed}) {
      EXPECT_EQ(counts.played, 0u) << "the view's cached drawables are not played again";
      EXPECT_EQ(counts.recorded, 0u);
      EXPECT_EQ(counts.direct, 0u);
    }
    // A refresh of the window, which drops the host's own transients, draws the view again: the count sees it.
    vectorizeView->resetStatistics();
    ASSERT_TRUE(surface.refresh());
    EXPECT_GT(vectorizeView->statistics().played, 0u);
    EXPECT_EQ(difference(plain, windowPixels(window)).changed, 0u);
    // A view that updates itself alone is drawn without its after pass, so it keeps no picture: the next transient
    // change draws it again rather than put back an older picture.
    view->invalidate();
    view->update();
    vectorizeView->resetStatistics();
    ASSERT_TRUE(manager->addTransient(frame.get(), KvGiTransientDrawingMode::kMain, 0, {}));
    EXPECT_GT(vectorizeView->statistics().played, 0u);
    EXPECT_GT(difference(plain, windowPixels(window)).red, 400u);
    ASSERT_TRUE(manager->eraseTransient(frame.get(), {}));
  }
}

// A drag keeps the picture from before it aside: a view drawn again during the drag (it moved) is what later
// transient changes put back, during the drag and after it.
TEST_F(OpenGLViewBackground, TheLatestPictureIsPutBackDuringADragAndAfterIt) {
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(scene.database.get(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  KvGsView* view = surface.activeView();
  ASSERT_TRUE(view);
  view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
  kvhostSetTopView(*view, *scene.database, kWidth, kHeight);
  view->setMode(KvGsView::kGouraudShaded);
  surface.regenAll(false);
  surface.updateImmediately();
  const std::vector<uint32_t> plain = windowPixels(window);
  KvGiTransientManager* manager = getTransientManager();
  ASSERT_TRUE(manager);
  auto* vectorizeView = static_cast<KvGsBaseVectorizeView*>(view);

  surface.beginDrag();
  const KvGeVector3d pan = (scene.database->extmax() - scene.database->extmin()) * 0.2;
  view->setView(view->position() + pan, view->target() + pan, view->upVector(), view->fieldWidth(),
                view->fieldHeight());
  surface.updateImmediately();
  const std::vector<uint32_t> moved = windowPixels(window);
  ASSERT_GT(difference(plain, moved).changed, 1000u) << "the view moved";
  for (const bool dragging : {true, false}) {
    SCOPED_TRACE(dragging);
    if (!dragging)
      surface.endDrag();
    vectorizeView->resetStatistics();
    ASSERT_TRUE(manager->addTransient(frame.get(), KvGiTransientDrawingMode::kMain, 0, {}));
    const Difference shown = difference(moved, windowPixels(window));
    EXPECT_GT(shown.red, 400u);
    EXPECT_LT(shown.changed - shown.red, shown.red / 4) << "the frame lies over the moved picture";
    ASSERT_TRUE(manager->eraseTransient(frame.get(), {}));
    EXPECT_EQ(difference(moved, windowPixels(window)).changed, 0u);
    EXPECT_EQ(vectorizeView->statistics().played, 0u);
  }
}

}  // namespace
