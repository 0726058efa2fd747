// A host highlights one face of a solid through the graphics model that the loaded kvgs.dll's drawing surface hands
// out: the parts scene, drawn as wireframe on a real window, then shows the box's top face, a polyface of the face's
// facets, in the face's own colour and the highlight's line style over the box's edges, with the rest of the picture
// kept; un-highlighting it gives back the picture of before.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "commands/KvHostDrawing.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbSubentPath.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneReader.h"
#include "support/process/BuiltinSceneFixture.h"
#include "support/gdi/WindowPixels.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Seen from above, the box's top face has its edges about columns 12 and 114 and rows 100 and 200 (from the top):
// the band holds them, and nothing of the picture but them.
struct Box {
  int left, right, upper, lower;
  bool holds(int x, int row) const { return x >= left && x <= right && row >= upper && row <= lower; }
};
constexpr Box kOuter{6, 120, 94, 206};
constexpr Box kInner{18, 108, 106, 194};
bool onTopEdges(int x, int row) { return kOuter.holds(x, row) && !kInner.holds(x, row); }
// The box is the parts scene's first entity; its second face is the top, in red.
constexpr size_t kBoxEntity = 0;
constexpr int64_t kTopFace = 2;

// What the window shows, as 0x00RRGGBB a pixel, rows from the top.
std::vector<uint32_t> windowPixels(const KvHostWindow& window) {
  KvHostWindow::pumpMessages();
  return kvtestWindowPixels(window.dc(), kWidth, kHeight);
}

// The pixels of the picture of the colour, on the top face's edges and elsewhere.
struct Count {
  size_t onEdges = 0, elsewhere = 0;
};
Count pixelsOf(const std::vector<uint32_t>& pixels, uint32_t rgb) {
  Count count;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x)
      if (pixels[size_t(row) * kWidth + x] == rgb)
        ++(onTopEdges(x, row) ? count.onEdges : count.elsewhere);
  return count;
}

size_t differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    n += a[i] != b[i];
  return n;
}

class HighlightedFace : public BuiltinSceneFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(load("parts"));
    ASSERT_GT(scene.entities.size(), kBoxEntity);
  }
};

TEST_F(HighlightedFace, ShowsInItsOwnColourOverTheWireframeUntilItIsUnhighlighted) {
  constexpr uint32_t kRed = 0xFF0000;
  constexpr uint32_t kWhite = 0xFFFFFF;
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(scene.database.get(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  KvGsView* view = surface.activeView();
  ASSERT_TRUE(view && surface.device());
  view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
  kvhostSetTopView(*view, *scene.database, kWidth, kHeight);
  view->setMode(KvGsView::kWireframe);
  surface.regenAll(false);
  surface.updateImmediately();
  const std::vector<uint32_t> before = windowPixels(window);
  ASSERT_EQ(before.size(), size_t(kWidth) * kHeight);
  const Count redBefore = pixelsOf(before, kRed);
  ASSERT_EQ(redBefore.onEdges + redBefore.elsewhere, 0u) << "nothing of the wireframe is red";
  ASSERT_GT(pixelsOf(before, kWhite).onEdges, 300u) << "the box's edges in the layer's white";

  KvGsModel* model = surface.currentModel();
  ASSERT_TRUE(model);
  const KvDbFullSubentPath top(scene.entities[kBoxEntity], KvDbSubentId(KvDb::SubentType::kFace, kTopFace));
  ASSERT_TRUE(model->highlight(top, true));
  surface.updateImmediately();
  const std::vector<uint32_t> highlighted = windowPixels(window);
  const Count red = pixelsOf(highlighted, kRed);
  // The highlight's line style leaves gaps in the outline (about 400 pixels round).
  EXPECT_GT(red.onEdges, 120u) << "the top face's outline in the face's own red";
  EXPECT_EQ(red.elsewhere, 0u);
  size_t changedElsewhere = 0;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = size_t(row) * kWidth + x;
      changedElsewhere += !onTopEdges(x, row) && highlighted[i] != before[i];
    }
  EXPECT_EQ(changedElsewhere, 0u) << "the face is drawn over the picture, which stays";

  const KvDbFullSubentPath vertex(scene.entities[kBoxEntity], KvDbSubentId(KvDb::SubentType::kVertex, 1));
  EXPECT_FALSE(model->highlight(vertex, true)) << "only faces and edges are highlighted";

  ASSERT_TRUE(model->highlight(top, false));
  surface.updateImmediately();
  EXPECT_EQ(differences(windowPixels(window), before), 0u) << "un-highlighted, the picture is as before";
}

}  // namespace
