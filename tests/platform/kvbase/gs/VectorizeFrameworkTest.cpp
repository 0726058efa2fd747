// The framework's control flow: the device update walks its views, the model's nodes record each entity once into a
// metafile and play it on later redraws, notifications regenerate only what changed, regeneration on 1, 2 and 8
// workers gives the same record, and picks find entities through the block's spatial index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <thread>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestScene.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/si/KvSiShape.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvbase/si/KvSiVisitor.h"

namespace {

using gstest::Scene;

size_t pointsOf(const std::string& record) { return std::count(record.begin(), record.end(), '('); }

TEST(VectorizeFramework, RecordsEachEntityOnceAndPlaysItsMetafileOnRedraw) {
  Scene scene(3);
  const std::vector<std::string> first = scene.update();
  // Entity 0: a polyline (marker 1) and a circle (marker 2) in colour 1; entities 1 and 2: one polyline each.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0],
            "polyline c1 m1 (-150.000000,-100.000000,0.000000) (-140.000000,-100.000000,0.000000) "
            "(-140.000000,-95.000000,0.000000)");
  EXPECT_EQ(first[1].rfind("circle c1 m2 ", 0), 0u) << first[1];
  EXPECT_EQ(first[2].rfind("polyline c2 m1 (-135.000000,-100.000000", 0), 0u) << first[2];
  EXPECT_EQ(first[3].rfind("polyline c3 m1 (-120.000000,-100.000000", 0), 0u) << first[3];
  EXPECT_EQ(scene.view->statistics().recorded, 3u);
  EXPECT_TRUE(scene.device->isValid());
  EXPECT_TRUE(scene.view->isValid());

  // A valid device draws nothing; an invalid view plays the cached metafiles and no entity draws again.
  EXPECT_TRUE(scene.update().empty());
  const int drawsBefore = scene.shapes[0]->draws;
  scene.view->invalidate();
  EXPECT_EQ(scene.update(), first);
  EXPECT_EQ(scene.shapes[0]->draws, drawsBefore);
  EXPECT_EQ(scene.view->statistics().recorded, 0u);
  EXPECT_EQ(scene.view->statistics().played, 3u);

  // A modified entity is recorded again, alone.
  scene.shapes[1]->color = 5;
  scene.model->onModified(scene.shapes[1].get(), &scene.block);
  const std::vector<std::string> afterEdit = scene.update();
  EXPECT_EQ(scene.view->statistics().recorded, 1u);
  ASSERT_EQ(afterEdit.size(), 4u);
  EXPECT_EQ(afterEdit[2].rfind("polyline c5 m1 ", 0), 0u) << afterEdit[2];
  EXPECT_EQ(scene.shapes[0]->draws, drawsBefore);
}

// Aborts once the view has drawn a given number of shapes.
class AbortingContext : public KvGiDefaultContext {
 public:
  bool regenAbort() const override {
    int drawn = 0;
    for (const auto& shape : scene->shapes)
      drawn += shape->draws;
    return abortAfter >= 0 && drawn >= abortAfter;
  }
  const Scene* scene = nullptr;
  int abortAfter = -1;
};

TEST(VectorizeFramework, AnAbortedRegenerationKeepsWhatItDidNotDrawForTheNextUpdate) {
  for (unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    // Before the scene: the worker clones keep the context until they go.
    KvStaticRxObject<AbortingContext> context;
    Scene scene(6);
    scene.view->threads = threads;
    context.scene = &scene;
    context.abortAfter = 2;
    scene.device->setUserGiContext(&context);
    scene.update();
    EXPECT_FALSE(scene.view->isValid());
    EXPECT_FALSE(scene.device->isValid());

    context.abortAfter = -1;
    const std::vector<std::string> record = scene.update();
    EXPECT_EQ(record.size(), 8u) << "six shapes, two of them with a circle";
    EXPECT_TRUE(scene.device->isValid());
    for (const auto& shape : scene.shapes)
      EXPECT_GE(shape->draws, 1);
  }
}

TEST(VectorizeFramework, AddedAndErasedEntitiesFollowTheirNotifications) {
  Scene scene(2);
  scene.update();
  gstest::Shape& extra = scene.addShape(31);
  scene.model->onAdded(&extra, &scene.block);
  std::vector<std::string> record = scene.update();
  ASSERT_EQ(record.size(), 4u);
  EXPECT_EQ(record[3].rfind("polyline c4 m1 (15.000000,-85.000000", 0), 0u) << record[3];
  EXPECT_EQ(scene.view->statistics().recorded, 1u) << "only the new entity is recorded";

  scene.block.children.erase(scene.block.children.begin());
  scene.model->onErased(scene.shapes[0].get(), &scene.block);
  record = scene.update();
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0].rfind("polyline c2 ", 0), 0u);
  EXPECT_EQ(scene.baseModel().drawableGsNode(scene.shapes[0].get()), nullptr);
}

TEST(VectorizeFramework, CircleDeviationFollowsTheZoom) {
  Scene scene(1);
  const std::vector<std::string> before = scene.update();
  ASSERT_EQ(before.size(), 2u);
  // Eight times the pixels per unit: the cached circle is too coarse and is recorded again with more points.
  // Centred on the shape's circle first, so that it still shows.
  scene.view->dolly(-145.0, -95.0, 0.0);
  scene.view->zoom(8.0);
  const std::vector<std::string> after = scene.update();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(scene.view->statistics().recorded, 1u);
  EXPECT_GT(pointsOf(after[1]), 2 * pointsOf(before[1]));
  // A pan keeps the deviation and so the cache.
  scene.view->dolly(5.0, 0.0, 0.0);
  scene.update();
  EXPECT_EQ(scene.view->statistics().recorded, 0u);
  EXPECT_EQ(scene.view->statistics().played, 1u);
}

TEST(VectorizeFramework, AZoomRecordsAgainOnlyWhatWasBrokenAtTheDeviation) {
  // Entity 0 has a circle, entities 1 and 2 polylines only, whose graphics are the same at any zoom.
  Scene scene(3);
  scene.update();
  scene.view->dolly(-145.0, -95.0, 0.0);
  const int polylineDraws = scene.shapes[1]->draws + scene.shapes[2]->draws;
  for (double factor : {8.0, 8.0, 1.5, 0.1}) {
    SCOPED_TRACE(factor);
    const int circleDraws = scene.shapes[0]->draws;
    scene.view->zoom(factor);
    scene.update();
    // Within twice the recorded deviation the cache stays; beyond it the circle alone is recorded again, each time
    // against the deviation it was last recorded with.
    const uint32_t recorded = factor == 1.5 ? 0u : 1u;
    EXPECT_EQ(scene.view->statistics().recorded, recorded);
    EXPECT_EQ(scene.shapes[0]->draws, circleDraws + int(recorded));
    EXPECT_EQ(scene.shapes[1]->draws + scene.shapes[2]->draws, polylineDraws);
  }
}

TEST(VectorizeFramework, OneTwoAndEightWorkersGiveTheSameRecord) {
  const std::vector<std::string> record = kvtest::expectOneRecordOnOneTwoAndEightWorkers<Scene>(
      [](const gstest::Shape& shape) { return shape.draws.load(); },
      [](Scene& scene, const std::vector<std::string>& reference) {
        // A second regeneration reuses the clones.
        const int clones = scene.view->numThreadClones();
        scene.baseModel().invalidate(KvGsModel::kInvalidateAll);
        EXPECT_EQ(scene.update(), reference);
        EXPECT_EQ(scene.view->numThreadClones(), clones);
      });
  EXPECT_EQ(record.size(), 400u);
}

// The screen update plays the runs that the workers have recorded while they record the later ones: the last shape
// is not recorded before the first ones were played, and the record is the one of a single thread. The updating
// thread records runs that no worker took while it waits, and it is the one that plays: when it takes the last
// shape itself, waiting there would wait for itself, so that update proves nothing and the next one is tried.
TEST(VectorizeFramework, TheScreenUpdatePlaysEarlyRunsWhileWorkersRecordLaterOnes) {
  Scene one(300);
  const std::vector<std::string> reference = one.update();
  const std::thread::id updatingThread = std::this_thread::get_id();
  for (unsigned threads : {2u, 4u}) {
    SCOPED_TRACE(testing::Message() << threads << " workers");
    bool lastOnAWorker = false, playedFirst = false;
    for (int attempt = 0; attempt < 10 && !lastOnAWorker; ++attempt) {
      Scene scene(300);
      scene.view->threads = threads;
      const gstest::Shape* last = scene.shapes.back().get();
      *scene.view->beforeDraw = [&](const gstest::Shape& shape) {
        if (&shape != last || std::this_thread::get_id() == updatingThread)
          return;
        lastOnAWorker = true;
        // Bounded, so that an update that waits for every worker before it plays fails here instead of hanging.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (scene.view->played.load() == 0 && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        playedFirst = scene.view->played.load() > 0;
      };
      EXPECT_EQ(scene.update(), reference);
      EXPECT_EQ(scene.view->statistics().recorded, 300u);
      EXPECT_EQ(scene.view->statistics().played, 300u);
      EXPECT_FALSE(scene.view->isRegenerating());
    }
    ASSERT_TRUE(lastOnAWorker);
    EXPECT_TRUE(playedFirst);
  }
}

// What a regeneration of everything drops is kept until the next update, which releases it on one worker or four;
// what any other invalidation drops goes at once; and nothing is left when the scene goes.
TEST(VectorizeFramework, RetiredMetafilesAreReleasedByTheNextRegeneration) {
  const int before = gstest::Metafile::alive.load();
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(testing::Message() << threads << " workers");
    {
      Scene scene(300);
      scene.view->threads = threads;
      scene.update();
      EXPECT_EQ(gstest::Metafile::alive.load() - before, 300);
      for (int i = 0; i < 2; ++i) {
        {
          KvGsBaseModel::RetireScope retiring(scene.baseModel());
          scene.baseModel().invalidate(scene.view);
        }
        EXPECT_EQ(gstest::Metafile::alive.load() - before, 300);
        scene.update();
        EXPECT_EQ(gstest::Metafile::alive.load() - before, 300);
      }
      scene.baseModel().invalidate(scene.view);
      EXPECT_EQ(gstest::Metafile::alive.load(), before);
      scene.update();
      KvGsBaseModel::RetireScope retiring(scene.baseModel());
      scene.baseModel().invalidate(scene.view);
    }
    EXPECT_EQ(gstest::Metafile::alive.load(), before);
  }
}

// A regeneration of everything drops a long block's children in parts on the threads that the view last recorded
// on: the metafiles retired, in order, and what the block counts and knows of its children are what one thread
// leaves, with erased children (gaps in the block) and children already stale (no metafile to retire) among them.
TEST(VectorizeFramework, ALongBlockDroppedWholeOnWorkersRetiresWhatOneThreadRetires) {
  constexpr int kShapes = 30000;  // several parts on four workers
  Scene one(kShapes), four(kShapes);
  four.view->threads = 4;
  struct Dropped {
    std::vector<const KvRxObject*> retired;
    uint32_t changes = 0;
    uint32_t membership = 0;
  };
  auto dropAll = [](Scene& scene) {
    // The redraw after the first update keeps the block's summary, and so its counts for the view.
    scene.update();
    scene.view->invalidate();
    scene.update();
    for (int i = kShapes - 3; i >= 0; i -= 1009) {
      scene.block.children.erase(scene.block.children.begin() + i);
      scene.model->onErased(scene.shapes[i].get(), &scene.block);
    }
    for (int i = 7; i < kShapes; i += 997)
      scene.model->onModified(scene.shapes[i].get(), &scene.block);
    KvGsContainerNode* container = scene.baseModel().containerNode(&scene.block, false);
    const uint32_t id = scene.view->localViewportId(scene.model.get());
    std::vector<const KvRxObject*> expected;
    int withSlots = 0;
    container->forEachChild([&](KvGsEntityNode* node) {
      if (node->metafile(id))
        expected.push_back(node->metafile(id));
      withSlots += node->numSlots() > id ? 1 : 0;
    });
    const KvGsContainerNode::ChangeMark before = container->changeMark(id);
    {
      KvGsBaseModel::RetireScope retiring(scene.baseModel());
      scene.baseModel().invalidate(scene.view);
    }
    Dropped dropped;
    for (const KvRxObjectPtr& metafile : scene.baseModel().takeRetired())
      dropped.retired.push_back(metafile.get());
    EXPECT_EQ(dropped.retired, expected);
    const KvGsContainerNode::ChangeMark after = container->changeMark(id);
    dropped.changes = after.changes - before.changes;
    dropped.membership = after.membership - before.membership;
    EXPECT_EQ(dropped.changes, uint32_t(withSlots)) << "each child with graphics in the view changed once";
    container->forEachChild([&](KvGsEntityNode* node) { EXPECT_FALSE(node->isValid(id)); });
    KvGeExtents3d none;
    EXPECT_FALSE(container->realExtents(id, none));
    return dropped;
  };
  const Dropped byOne = dropAll(one);
  const Dropped byFour = dropAll(four);
  EXPECT_EQ(four.view->lastRegenThreads(), 4u);
  EXPECT_EQ(byFour.retired.size(), byOne.retired.size());
  EXPECT_GT(byOne.retired.size(), size_t(kShapes) * 9 / 10);
  EXPECT_EQ(byFour.changes, byOne.changes);
  EXPECT_EQ(byFour.membership, byOne.membership);
  EXPECT_EQ(four.update(), one.update());
  EXPECT_EQ(four.view->statistics().recorded, one.view->statistics().recorded);
}

// Collects the drawables a pick reports.
struct Hits : KvGsSelectionReactor {
  std::vector<const KvGiDrawable*> drawables;
  int32_t selectedPath(const KvGiPathNode&, const KvGiViewport*) override { return -1; }
  uint32_t selectedDrawable(const KvGiDrawableDesc& desc) override {
    drawables.push_back(desc.transientDrawable);
    return 0;
  }
};

TEST(VectorizeFramework, PicksFindEntitiesByTheirRecordedExtents) {
  Scene scene(40);
  scene.update();
  // Device pixels of world points: the view maps x -200..200 onto 0..400 and y -150..150 onto 300..0.
  auto pixel = [](double x, double y) { return KvGsDCPoint{int32_t(x + 200), int32_t(150 - y)}; };
  const KvGsDCPoint window[2] = {pixel(-152, -102), pixel(-139, -90)};

  Hits crossing;
  scene.view->select(window, 2, &crossing, KvGsView::kCrossing);
  // Entity 0 (x -150..-140 with a circle up to -91) lies inside; entity 1 starts at -135 and is not touched.
  EXPECT_EQ(crossing.drawables, std::vector<const KvGiDrawable*>{scene.shapes[0].get()});

  const KvGsDCPoint wide[2] = {pixel(-152, -102), pixel(-130, -98)};
  Hits touched;
  scene.view->select(wide, 2, &touched, KvGsView::kCrossing);
  Hits inside;
  scene.view->select(wide, 2, &inside, KvGsView::kWindow);
  EXPECT_EQ(touched.drawables.size(), 2u) << "the window crosses entities 0 and 1";
  EXPECT_TRUE(inside.drawables.empty()) << "neither lies wholly inside it";

  const KvGsDCPoint fence[2] = {pixel(-145, -120), pixel(-145, 200)};
  Hits fenced;
  scene.view->select(fence, 2, &fenced, KvGsView::kFence);
  std::vector<const KvGiDrawable*> expected;
  for (int i = 0; i < 40; i += 20)
    expected.push_back(scene.shapes[i].get());
  std::sort(fenced.drawables.begin(), fenced.drawables.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fenced.drawables, expected) << "a vertical fence through the first column";
}

// A plain entity added to the view as a root of its own, at x 100..120, y 100..115.
void makeLooseEntity(gstest::Shape& loose) {
  loose.color = 6;
  loose.attributes = static_cast<uint32_t>(KvGiDrawableFlag::kIsAnEntity);
  loose.polylines.push_back({{100, 100, 0}, {120, 100, 0}, {120, 110, 0}});
  loose.circles.push_back({{110, 110, 0}, 5.0});
}

TEST(VectorizeFramework, APlainEntityRootShowsBesideABlockRootWithAndWithoutMetafiles) {
  std::vector<std::string> reference;
  for (const bool metafiles : {true, false}) {
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(testing::Message() << (metafiles ? "metafiles, " : "no metafiles, ") << threads << " workers");
      KvStaticRxObject<gstest::Shape> loose;
      makeLooseEntity(loose);
      Scene scene(3);
      scene.view->threads = threads;
      scene.view->setMetafileCacheEnabled(metafiles);
      scene.view->add(&loose, scene.model.get());

      const std::vector<std::string> first = scene.update();
      // The block's three entities draw four records, the loose entity its polyline and circle after them.
      ASSERT_EQ(first.size(), 6u);
      EXPECT_EQ(first[4].rfind("polyline c6 m1 (100.000000,100.000000", 0), 0u) << first[4];
      EXPECT_EQ(first[5].rfind("circle c6 m2 ", 0), 0u) << first[5];
      if (reference.empty())
        reference = first;
      EXPECT_EQ(first, reference);
      const auto& stats = scene.view->statistics();
      EXPECT_EQ(stats.recorded, metafiles ? 4u : 0u);
      EXPECT_EQ(stats.played, metafiles ? 4u : 0u);
      EXPECT_EQ(stats.direct, metafiles ? 0u : 2u) << "without metafiles each root is drawn straight";
      EXPECT_EQ(loose.draws, 1);
      if (!metafiles)
        continue;
      const KvGsNode* node = scene.baseModel().drawableGsNode(&loose);
      ASSERT_TRUE(node);
      EXPECT_EQ(node->kind(), KvGsNode::Kind::kEntity);
      EXPECT_EQ(scene.baseModel().drawableGsNode(&scene.block)->kind(), KvGsNode::Kind::kContainer);

      // A redraw plays the entity's metafile without drawing it again; a pick finds it by its recorded extents.
      scene.view->invalidate();
      EXPECT_EQ(scene.update(), reference);
      EXPECT_EQ(stats.recorded, 0u);
      EXPECT_EQ(stats.played, 4u);
      EXPECT_EQ(loose.draws, 1);
      Hits hits;
      const KvGsDCPoint window[2] = {{295, 55}, {325, 30}};
      scene.view->select(window, 2, &hits, KvGsView::kWindow);
      EXPECT_EQ(hits.drawables, std::vector<const KvGiDrawable*>{&loose});

      // A modified entity root is recorded again, alone.
      loose.color = 2;
      scene.model->onModified(&loose, nullptr);
      const std::vector<std::string> edited = scene.update();
      ASSERT_EQ(edited.size(), 6u);
      EXPECT_EQ(edited[4].rfind("polyline c2 m1 ", 0), 0u) << edited[4];
      EXPECT_EQ(stats.recorded, 1u);
    }
  }
}

TEST(VectorizeFramework, AnEntityRootThatTheBlockAlsoDrawsIsRecordedOnce) {
  KvStaticRxObject<gstest::Shape> loose;
  makeLooseEntity(loose);
  Scene scene(3);
  scene.view->threads = 4;
  scene.block.children.push_back(&loose);
  scene.view->add(&loose, scene.model.get());
  const std::vector<std::string> record = scene.update();
  EXPECT_EQ(scene.view->statistics().recorded, 4u);
  EXPECT_EQ(loose.draws, 1) << "one worker records the shared node";
  ASSERT_EQ(record.size(), 8u) << "played once in the block and once as a root";
  EXPECT_EQ(record[4], record[6]);
}

TEST(VectorizeFramework, DeviceKeepsViewsInOrderAndTracksInvalidAreas) {
  Scene scene(1);
  scene.update();
  KvGsDCRect updated;
  scene.device->update(&updated);
  EXPECT_TRUE(updated.isNull()) << "nothing was invalid";

  scene.view->invalidate(KvGsDCRect(10, 20, 30, 40));
  EXPECT_FALSE(scene.device->isValid());
  scene.device->update(&updated);
  EXPECT_EQ(updated, KvGsDCRect(10, 20, 30, 40));

  KvSmartPtr<KvGsView> second(scene.device->createView(), kKvRxObjAttach);
  scene.device->insertView(0, second.get());
  EXPECT_EQ(scene.device->viewAt(0), second.get());
  EXPECT_EQ(scene.device->viewAt(1), scene.view);
  EXPECT_TRUE(scene.device->erase(second.get()));
  EXPECT_FALSE(scene.device->erase(second.get()));
  EXPECT_EQ(scene.device->numViews(), 1);
  EXPECT_EQ(scene.device->viewAt(5), nullptr);
}

TEST(VectorizeFramework, LayoutHelperWrapsTheDeviceAndKeepsAnActiveView) {
  Scene scene(2);
  KvGsModelLayoutHelper helper(scene.device.get(), nullptr, scene.model);
  EXPECT_TRUE(helper.isModelSpace());
  EXPECT_EQ(helper.activeView(), scene.view);
  EXPECT_EQ(helper.numViews(), 1);
  helper.update();
  EXPECT_EQ(scene.record().size(), 3u) << "the helper's update is the device's";

  KvSmartPtr<KvGsView> other(helper.createView(), kKvRxObjAttach);
  ASSERT_TRUE(helper.add(other.get()));
  EXPECT_TRUE(helper.makeViewActive(other.get()));
  EXPECT_EQ(helper.activeView(), other.get());
  EXPECT_TRUE(helper.erase(other.get()));
  EXPECT_EQ(helper.activeView(), scene.view) << "the remaining view becomes active";
  EXPECT_FALSE(helper.makeViewActive(other.get()));
}

TEST(VectorizeFramework, ModelOutlivedByItsViewsOrTheOtherWayRound) {
  auto scene = std::make_unique<Scene>(3);
  scene->update();
  // Dropping the model takes its drawables out of the view.
  scene->model.release();
  EXPECT_TRUE(scene->view->rootDrawables().empty());
  scene->update();
  EXPECT_TRUE(scene->record().empty());
}

}  // namespace

namespace {

// A path of transient drawables, leaf first.
struct Path : KvGiPathNode {
  const KvGiDrawable* drawable;
  const Path* up;
  Path(const KvGiDrawable* d, const Path* parentNode) : drawable(d), up(parentNode) {}
  const KvGiPathNode* parent() const override { return up; }
  KvGiObjectId persistentDrawableId() const override { return nullptr; }
  const KvGiDrawable* transientDrawable() const override { return drawable; }
  KvGsMarker selectionMarker() const override { return kKvGiNoMarker; }
};

TEST(VectorizeFramework, HighlightingAPathMarksItsEntityAndRecordsItAgain) {
  Scene scene(3);
  scene.update();
  const Path root(&scene.block, nullptr);
  const Path entity(scene.shapes[2].get(), &root);
  scene.model->highlight(entity, nullptr, 0, true);
  KvGsContainerNode* container = scene.baseModel().containerNode(&scene.block, false);
  const uint32_t id = scene.view->localViewportId(scene.model.get());
  scene.update();
  EXPECT_EQ(scene.view->statistics().recorded, 1u) << "the highlighted entity is recorded again, alone";
  KvGeExtents3d highlighted;
  ASSERT_TRUE(container->getHLEntityExtents(id, highlighted));
  KvGeExtents3d bounds;
  scene.shapes[2]->bounds(bounds);
  EXPECT_TRUE(highlighted.isEqualTo(bounds));
  scene.model->highlight(entity, nullptr, 0, false);
  EXPECT_FALSE(container->getHLEntityExtents(id, highlighted));
}

// The block's extents in a view follow what its entities record, also when they were read while an entity was
// waiting to be recorded again.
TEST(VectorizeFramework, ABlocksExtentsFollowAnEntityRecordedAgain) {
  Scene scene(2);
  scene.update();
  KvGsContainerNode* container = scene.baseModel().containerNode(&scene.block, false);
  ASSERT_TRUE(container);
  const uint32_t id = scene.view->localViewportId(scene.model.get());
  scene.shapes[1]->polylines.push_back({KvGePoint3d(100, 100, 0), KvGePoint3d(150, 110, 0)});
  scene.model->onModified(scene.shapes[1].get(), &scene.block);
  KvGeExtents3d waiting;
  ASSERT_TRUE(container->realExtents(id, waiting));
  EXPECT_LT(waiting.maxPoint().x, 150.0) << "the modified entity has no extents until it is recorded";
  scene.update();
  KvGeExtents3d after;
  ASSERT_TRUE(container->realExtents(id, after));
  EXPECT_DOUBLE_EQ(after.maxPoint().x, 150.0);
}

}  // namespace

namespace {

// The union of a block's children's extents in a view, read child by child: what the block's kept extents must be.
KvGeExtents3d unionOfChildren(KvGsContainerNode& container, uint32_t id) {
  KvGeExtents3d all;
  for (const KvGsEntityNode* child : container.childArray()) {
    KvGeExtents3d box;
    if (child->extents(id, box))
      all.addExt(box);
  }
  return all;
}

// An update that finds or makes every child recorded lets the next ones skip looking for stale children, until one
// changes; the extents it keeps for that are the index's.
TEST(VectorizeFramework, ABlockKnowsItsChildrenRecordedUntilOneChanges) {
  Scene scene(3);
  scene.update();
  KvGsContainerNode* container = scene.baseModel().containerNode(&scene.block, false);
  ASSERT_TRUE(container);
  const uint32_t id = scene.view->localViewportId(scene.model.get());
  scene.view->invalidate();
  scene.update();
  EXPECT_TRUE(container->knownAllValid(id));

  scene.shapes[1]->color = 6;
  scene.model->onModified(scene.shapes[1].get(), &scene.block);
  EXPECT_FALSE(container->knownAllValid(id));
  const std::vector<std::string> edited = scene.update();
  EXPECT_EQ(scene.view->statistics().recorded, 1u);
  ASSERT_EQ(edited.size(), 4u);
  EXPECT_EQ(edited[2].rfind("polyline c6 m1 ", 0), 0u) << edited[2];
  EXPECT_TRUE(container->knownAllValid(id)) << "what the update walked and recorded tells it";

  scene.view->invalidate();
  EXPECT_EQ(scene.update(), edited);
  EXPECT_EQ(scene.view->statistics().recorded, 0u);
  EXPECT_TRUE(container->knownAllValid(id));
  KvGeExtents3d walked, indexed;
  ASSERT_TRUE(container->realExtents(id, walked));
  ASSERT_TRUE(container->spatialIndex(id));
  ASSERT_TRUE(container->spatialIndex(id)->extents(indexed));
  EXPECT_TRUE(walked.isEqualTo(indexed));
  EXPECT_TRUE(container->knownAllValid(id)) << "bringing the index up to date keeps what the redraw found";
}

// A few changed children are all the index takes after they change: both before they are recorded again (they
// leave it, and the block knows it has children without graphics) and after. Each step answers as an index built
// afresh from the children does; more changes than the container keeps make it walk them as before.
TEST(VectorizeFramework, AnIndexTakesAFewChangedChildrenAloneAndAnswersAsAFreshOne) {
  struct Case {
    const char* name;
    std::vector<int> edited;  // shapes moved one after the other
  };
  const std::vector<Case> cases = {{"one", {21}},
                                   {"one twice", {21, 21}},
                                   {"eight", {0, 5, 9, 13, 21, 30, 44, 59}},
                                   {"nine, more than are kept", {0, 5, 9, 13, 21, 30, 44, 58, 59}}};
  struct Gather final : KvSiVisitor {
    std::set<KvSiEntity*> found;
    void visit(KvSiEntity* entity, bool) override { found.insert(entity); }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(60);
    scene.update();
    KvGsContainerNode* container = scene.baseModel().containerNode(&scene.block, false);
    ASSERT_TRUE(container);
    const uint32_t id = scene.view->localViewportId(scene.model.get());
    ASSERT_TRUE(container->allChildrenValid(id));
    // Small boxes over the whole grid find what a scan of the children's present extents finds.
    const auto agrees = [&](const char* step) {
      SCOPED_TRACE(step);
      KvSiSpatialIndex* index = container->spatialIndex(id);
      ASSERT_TRUE(index);
      const std::vector<KvGsEntityNode*> children = container->childArray();
      int differing = 0;
      for (double x = -160; x < 165; x += 2.5) {
        for (double y = -110; y < 115; y += 2.5) {
          const KvGeExtents3d box({x, y, -1}, {x + 1, y + 1, 1});
          Gather gathered;
          index->query(KvSiBoxShape(box), gathered);
          std::set<KvSiEntity*> scanned;
          for (KvGsEntityNode* child : children) {
            KvGeExtents3d extents;
            if (child->extents(id, extents) && extents.minPoint().x <= x + 1 && extents.maxPoint().x >= x &&
                extents.minPoint().y <= y + 1 && extents.maxPoint().y >= y)
              scanned.insert(child);
          }
          differing += gathered.found != scanned;
        }
      }
      EXPECT_EQ(differing, 0);
      const bool allValid = std::all_of(children.begin(), children.end(),
                                        [id](const KvGsEntityNode* child) { return child->isValid(id); });
      EXPECT_EQ(container->allChildrenValid(id), allValid);
    };
    for (int shape : c.edited) {
      for (auto& line : scene.shapes[shape]->polylines)
        for (KvGePoint3d& p : line)
          p += KvGeVector3d(2, 3, 0);
      scene.model->onModified(scene.shapes[shape].get(), &scene.block);
    }
    agrees("dropped");
    scene.update();
    agrees("recorded again");
  }
}

// A regeneration records every child again, mostly where it was: the index keeps its tree and takes only the
// children whose boxes moved, lost their graphics or gained some, or builds again when too many moved. Every query
// finds what a scan of the children's extents finds, with the flags and (when nothing moved) the order of an index
// built afresh over the same boxes, also when it is asked while the children are stale.
TEST(VectorizeFramework, ARegeneratedIndexKeepsItsTreeForChildrenThatStayedAndAnswersAsAFreshOne) {
  struct Case {
    const char* name;
    std::vector<int> moved;   // shapes moved before the regeneration
    std::vector<int> lost;    // shapes that draw nothing from then on
    std::vector<int> gained;  // shapes that drew nothing before and draw their polyline from then on
    bool askedWhileStale;     // the index is queried between the drop and the recording
    bool keepsTree;           // the children that stayed keep their places in the tree, the others join the loose list
  };
  const std::vector<Case> cases = {
      {"nothing moved", {}, {}, {}, false, true},
      {"a few moved, lost and gained", {3, 50, 77, 120, 199}, {10, 11, 150}, {31, 140}, false, true},
      {"asked while stale", {3, 50, 77}, {10}, {31}, true, false},
      {"most moved",
       [] {
         std::vector<int> all;
         for (int i = 0; i < 200; i += 2)
           all.push_back(i);
         return all;
       }(),
       {5},
       {31},
       false,
       false},
  };
  // An entity holding a copy of a child's box, for an index built afresh that leaves the children's places alone.
  struct Copy final : KvSiEntity {
    KvGsEntityNode* node = nullptr;
    KvGeExtents3d box;
    bool has = false;
    bool extents(KvGeExtents3d& out) const override {
      out = box;
      return has;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(200);
    std::vector<std::vector<KvGePoint3d>> kept(scene.shapes.size());
    for (int shape : c.gained) {
      kept[shape] = scene.shapes[shape]->polylines.front();
      scene.shapes[shape]->polylines.clear();
      scene.shapes[shape]->circles.clear();
    }
    scene.update();
    KvGsContainerNode* container = scene.baseModel().containerNode(&scene.block, false);
    ASSERT_TRUE(container);
    const uint32_t id = scene.view->localViewportId(scene.model.get());
    ASSERT_TRUE(container->spatialIndex(id));
    std::map<KvGsEntityNode*, int> placeBefore;
    for (KvGsEntityNode* child : container->childArray())
      placeBefore[child] = child->indexPlace();

    for (int shape : c.moved) {
      for (auto& line : scene.shapes[shape]->polylines)
        for (KvGePoint3d& p : line)
          p += KvGeVector3d(0.5, -0.25, 0);
      for (auto& circle : scene.shapes[shape]->circles)
        circle.center += KvGeVector3d(0.5, -0.25, 0);
    }
    for (int shape : c.lost) {
      scene.shapes[shape]->polylines.clear();
      scene.shapes[shape]->circles.clear();
    }
    for (int shape : c.gained)
      scene.shapes[shape]->polylines.push_back(kept[shape]);

    const auto agrees = [&](const char* step, bool sameOrder) {
      SCOPED_TRACE(step);
      KvSiSpatialIndex* index = container->spatialIndex(id);
      const std::vector<KvGsEntityNode*> children = container->childArray();
      std::vector<Copy> copies(children.size());
      KvSiSpatialIndex fresh;
      bool any = false;
      for (size_t i = 0; i < children.size(); ++i) {
        copies[i].node = children[i];
        copies[i].has = children[i]->extents(id, copies[i].box);
        any |= copies[i].has;
        fresh.insert(&copies[i]);
      }
      ASSERT_EQ(index != nullptr, any);
      if (!index)
        return;
      int differing = 0, unlikeFresh = 0;
      // Small boxes over the whole grid, and windows of the size of a few shapes.
      for (double size : {1.0, 40.0}) {
        for (double x = -170; x < 170; x += 3.5) {
          for (double y = -120; y < 120; y += 3.5) {
            const KvGeExtents3d box({x, y, -1}, {x + size, y + size, 1});
            const KvSiBoxShape shape(box);
            std::vector<KvSiSpatialIndex::Found> found, expected;
            index->collect(shape, found);
            fresh.collect(shape, expected);
            for (KvSiSpatialIndex::Found& f : expected)
              f.entity = static_cast<Copy*>(f.entity)->node;
            std::set<KvSiEntity*> scanned;
            for (const Copy& copy : copies)
              if (copy.has && shape.intersects(copy.box, false, 1e-10))
                scanned.insert(copy.node);
            std::set<KvSiEntity*> gathered;
            for (const KvSiSpatialIndex::Found& f : found)
              gathered.insert(f.entity);
            differing += gathered != scanned || gathered.size() != found.size();
            const auto byEntity = [](const KvSiSpatialIndex::Found& a, const KvSiSpatialIndex::Found& b) {
              return a.entity < b.entity;
            };
            const auto same = [](const KvSiSpatialIndex::Found& a, const KvSiSpatialIndex::Found& b) {
              return a.entity == b.entity && a.whollyInside == b.whollyInside;
            };
            if (!sameOrder) {
              std::sort(found.begin(), found.end(), byEntity);
              std::sort(expected.begin(), expected.end(), byEntity);
            }
            unlikeFresh += !std::equal(found.begin(), found.end(), expected.begin(), expected.end(), same);
          }
        }
      }
      EXPECT_EQ(differing, 0);
      EXPECT_EQ(unlikeFresh, 0);
      KvGeExtents3d indexed, scannedAll;
      for (const Copy& copy : copies)
        if (copy.has)
          scannedAll.addExt(copy.box);
      ASSERT_TRUE(index->extents(indexed));
      EXPECT_TRUE(indexed.isEqualTo(scannedAll, KvGeTol(0.0, 0.0)));
      const bool allValid = std::all_of(children.begin(), children.end(),
                                        [id](const KvGsEntityNode* child) { return child->isValid(id); });
      EXPECT_EQ(container->allChildrenValid(id), allValid);
    };
    scene.baseModel().invalidate(scene.view);
    if (c.askedWhileStale)
      agrees("stale", false);
    scene.update();
    const bool nothingMoved = c.moved.empty() && c.lost.empty() && c.gained.empty();
    agrees("recorded again", nothingMoved);
    if (c.keepsTree) {
      std::set<int> changed(c.moved.begin(), c.moved.end());
      changed.insert(c.gained.begin(), c.gained.end());
      int misplaced = 0;
      for (size_t i = 0; i < scene.shapes.size(); ++i) {
        KvGsEntityNode* child = container->childArray()[i];
        if (std::count(c.lost.begin(), c.lost.end(), int(i)))
          misplaced += child->indexPlace() != -1;
        else if (changed.count(int(i)))
          misplaced += child->indexPlace() > -2;
        else
          misplaced += child->indexPlace() != placeBefore[child];
      }
      EXPECT_EQ(misplaced, 0);
    }
    // Edits after the regeneration are taken as before.
    for (auto& line : scene.shapes[7]->polylines)
      for (KvGePoint3d& p : line)
        p += KvGeVector3d(1, 1, 0);
    scene.model->onModified(scene.shapes[7].get(), &scene.block);
    scene.update();
    agrees("edited", false);
  }
}

// After a few entities change, an update lists the children that lost their graphics instead of walking all of
// them, and keeps the block's extents exact: also when a changed entity set an edge of them and now stays short of
// it. Each case draws what a scene made with the change from the start draws, and its extents equal the union of
// every child's.
TEST(VectorizeFramework, AnUpdateAfterAFewEditsListsOnlyWhatTheyDroppedAndKeepsTheExtentsExact) {
  struct Edit {
    int shape;
    double dx, dy;
  };
  struct Case {
    const char* name;
    std::vector<Edit> edits;
    bool listed;  // whether the update can list the dropped children
  };
  // Shape 39 alone reaches x = 148 (its circle); the others stop at 145 or before.
  const std::vector<Case> cases = {
      {"an inner entity moves a little", {{21, 1, 1}}, true},
      {"the entity on the right edge moves in", {{39, -50, 0}}, true},
      {"an entity moves out past the edge", {{21, 300, 0}}, true},
      {"one entity changes twice", {{21, 1, 0}, {21, 0, 1}}, true},
      {"more entities change than are kept",
       {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 1, 0}, {7, 1, 0}, {8, 1, 0}},
       false},
  };
  auto move = [](gstest::Shape& shape, double dx, double dy) {
    for (auto& line : shape.polylines)
      for (KvGePoint3d& p : line)
        p += KvGeVector3d(dx, dy, 0);
    for (auto& circle : shape.circles)
      circle.center += KvGeVector3d(dx, dy, 0);
  };
  // The view may ask for the children's extents between the edits and the update, as the check of the cached
  // limits does: the first time that walks the children and tells the update the few it met without graphics; the
  // second time the same edits come, the extents follow from the counts of children that reach each side, unless a
  // dropped child alone reached one (the entity that moved out past the edge).
  for (const bool extentsFirst : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(extentsFirst ? "extents asked first" : "extents not asked");
      Scene edited(60);
      // The first update records; the redraw after it finds every child recorded and keeps that as its summary.
      edited.update();
      edited.view->invalidate();
      edited.update();
      for (int round = 0; round < (extentsFirst ? 2 : 1); ++round) {
        SCOPED_TRACE(round == 0 ? "first edits" : "the same edits again");
        // A scene made with the edits of every round so far from the start.
        Scene fresh(60);
        std::set<int> changed;
        for (const Edit& edit : c.edits) {
          move(*edited.shapes[edit.shape], edit.dx, edit.dy);
          edited.model->onModified(edited.shapes[edit.shape].get(), &edited.block);
          for (int made = 0; made <= round; ++made)
            move(*fresh.shapes[edit.shape], edit.dx, edit.dy);
          changed.insert(edit.shape);
        }
        KvGsContainerNode* container = edited.baseModel().containerNode(&edited.block, false);
        ASSERT_TRUE(container);
        const uint32_t id = edited.view->localViewportId(edited.model.get());
        ASSERT_FALSE(container->knownAllValid(id));
        std::vector<KvGsContainerNode::DroppedChild> dropped;
        KvGeExtents3d summary;
        std::vector<KvGsEntityNode*> met;
        if (extentsFirst) {
          KvGeExtents3d asked;
          ASSERT_TRUE(container->realExtents(id, asked));
          EXPECT_TRUE(asked.isEqualTo(unionOfChildren(*container, id)));
          EXPECT_EQ(container->staleSinceSummary(id, met, summary), c.listed);
          if (c.listed) {
            EXPECT_EQ(met.size(), changed.size());
          }
        } else {
          EXPECT_EQ(container->droppedSinceSummary(id, dropped, summary), c.listed);
          if (c.listed) {
            EXPECT_EQ(dropped.size(), c.edits.size());
          }
          EXPECT_FALSE(container->staleSinceSummary(id, met, summary));
        }

        EXPECT_EQ(edited.update(), fresh.update());
        EXPECT_EQ(edited.view->statistics().recorded, changed.size());
        KvGeExtents3d kept;
        ASSERT_TRUE(container->realExtents(id, kept));
        EXPECT_TRUE(kept.isEqualTo(unionOfChildren(*container, id)))
            << kept.minPoint().x << " " << kept.maxPoint().x << " " << kept.minPoint().y << " " << kept.maxPoint().y;
        KvGsContainerNode* freshContainer = fresh.baseModel().containerNode(&fresh.block, false);
        KvGeExtents3d expected;
        ASSERT_TRUE(freshContainer &&
                    freshContainer->realExtents(fresh.view->localViewportId(fresh.model.get()), expected));
        EXPECT_TRUE(kept.isEqualTo(expected));
        EXPECT_TRUE(container->knownAllValid(id)) << "the next redraw looks for nothing stale";
      }
    }
  }
}

// A long block's listing is shared among the workers in parts, and each run's recorder sums up what it recorded.
// On four workers, the first update, an update after edits scattered over the children and a regeneration of
// everything record what one thread records; the last two leave every block's extents exact and known, so that the
// next redraw walks no child. With a second block after the first, runs of the workers straddle the two.
TEST(VectorizeFramework, LongBlocksListedAndSummedUpOnWorkersGiveWhatOneThreadGives) {
  constexpr int kShapes = 30000;  // several listing parts on four workers
  for (const int second : {0, 10001}) {
    SCOPED_TRACE(testing::Message() << "a second block of " << second);
    // The second blocks and their shapes outlive the scenes.
    struct Second {
      KvStaticRxObject<gstest::Shape> block;
      std::vector<std::unique_ptr<KvStaticRxObject<gstest::Shape>>> shapes;
    } seconds[2];
    Scene one(kShapes), four(kShapes);
    four.view->threads = 4;
    Scene* scenes[2] = {&one, &four};
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < second; ++i) {
        auto shape = std::make_unique<KvStaticRxObject<gstest::Shape>>();
        shape->polylines.push_back({{i * 0.5, -200.0, 0}, {i * 0.5 + 3, -190.0 - i % 11, 0}});
        seconds[s].block.children.push_back(shape.get());
        seconds[s].shapes.push_back(std::move(shape));
      }
      if (second > 0)
        scenes[s]->view->add(&seconds[s].block, scenes[s]->model.get());
    }
    auto editScattered = [](Scene& scene) {
      for (int i = 5; i < kShapes; i += 997) {
        for (auto& line : scene.shapes[i]->polylines)
          for (KvGePoint3d& p : line)
            p += KvGeVector3d(1, 1, 0);
        scene.model->onModified(scene.shapes[i].get(), &scene.block);
      }
    };
    auto regenerateAll = [](Scene& scene) {
      KvGsBaseModel::RetireScope retiring(scene.baseModel());
      scene.baseModel().invalidate(scene.view);
    };
    EXPECT_EQ(four.update(), one.update());
    // The redraw after the first update finds every child recorded and keeps that as the blocks' summaries.
    for (Scene* scene : scenes) {
      scene->view->invalidate();
      scene->update();
    }
    for (const bool edits : {true, false}) {
      SCOPED_TRACE(edits ? "scattered edits" : "everything regenerated");
      for (Scene* scene : scenes) {
        if (edits)
          editScattered(*scene);
        else
          regenerateAll(*scene);
      }
      EXPECT_EQ(four.update(), one.update());
      EXPECT_EQ(four.view->statistics().recorded, one.view->statistics().recorded);
      for (int s = 0; s < 2; ++s) {
        Scene& scene = *scenes[s];
        const uint32_t id = scene.view->localViewportId(scene.model.get());
        for (const KvGiDrawable* block :
             {static_cast<const KvGiDrawable*>(&scene.block), static_cast<const KvGiDrawable*>(&seconds[s].block)}) {
          KvGsContainerNode* container = scene.baseModel().containerNode(block, false);
          if (block != &scene.block && second == 0)
            continue;
          ASSERT_TRUE(container);
          EXPECT_TRUE(container->knownAllValid(id)) << "the next redraw looks for nothing stale";
          KvGeExtents3d kept;
          ASSERT_TRUE(container->realExtents(id, kept));
          EXPECT_TRUE(kept.isEqualTo(unionOfChildren(*container, id)));
        }
      }
    }
  }
}

// A view's cache dropped whole leaves each block knowing what a walk of its children would find: no extents, and
// every child stale, which a small block lists without a walk.
TEST(VectorizeFramework, ABlockDroppedWholeInAViewKnowsItsStaleChildrenWithoutAWalk) {
  Scene scene(5);
  const std::vector<std::string> first = scene.update();
  // The redraw keeps the block's summary, and so its data for the view.
  scene.view->invalidate();
  scene.update();
  {
    KvGsBaseModel::RetireScope retiring(scene.baseModel());
    scene.baseModel().invalidate(scene.view);
  }
  KvGsContainerNode* container = scene.baseModel().containerNode(&scene.block, false);
  ASSERT_TRUE(container);
  const uint32_t id = scene.view->localViewportId(scene.model.get());
  std::vector<KvGsEntityNode*> met;
  KvGeExtents3d summary;
  ASSERT_TRUE(container->staleSinceSummary(id, met, summary));
  EXPECT_EQ(met, std::vector<KvGsEntityNode*>(container->childArray().begin(), container->childArray().end()));
  EXPECT_FALSE(summary.isValidExtents());
  KvGeExtents3d none;
  EXPECT_FALSE(container->realExtents(id, none));
  EXPECT_EQ(scene.update(), first);
  EXPECT_EQ(scene.view->statistics().recorded, 5u);
  EXPECT_TRUE(container->knownAllValid(id));
}

// The first view's slot lives in the node and the others in an array beside it: a run of writes, index places and
// invalidations over five views, growing the slots as it goes, reads back as the same run kept in a plain array does.
TEST(VectorizeFramework, AnEntityNodesViewSlotsReadBackAsAPlainArrayOfThem) {
  Scene scene(1);
  KvGsEntityNode node(scene.baseModel(), scene.shapes[0].get());
  struct Expected {
    KvRxObject* metafile = nullptr;
    KvGeExtents3d extents;
    bool valid = false;
    int place = -1;
    int8_t lineCorner = KvGsEntityNode::kNoLineCorner;
    int8_t lineMarker = KvGsEntityNode::kNoLineMarker;
  };
  std::vector<Expected> expected;
  std::vector<KvRxObjectPtr> metafiles;
  auto check = [&](const std::string& step) {
    ASSERT_EQ(node.numSlots(), expected.size()) << step;
    for (uint32_t view = 0; view < 6; ++view) {
      const Expected want = view < expected.size() ? expected[view] : Expected{};
      EXPECT_EQ(node.isValid(view), want.valid) << step << ", view " << view;
      EXPECT_EQ(node.metafile(view), want.valid ? want.metafile : nullptr) << step << ", view " << view;
      KvGeExtents3d box;
      EXPECT_EQ(node.extents(view, box), want.valid) << step << ", view " << view;
      if (want.valid) {
        EXPECT_TRUE(box.isEqualTo(want.extents)) << step << ", view " << view;
      }
      node.setIndexedView(view);
      EXPECT_EQ(node.indexPlace(), want.place) << step << ", view " << view;
      // What the view's index reads: the extents and where the one line lies in them.
      KvGeExtents3d indexed;
      int8_t corner = 0;
      EXPECT_EQ(node.extentsAndLine(indexed, corner), want.valid) << step << ", view " << view;
      EXPECT_EQ(corner, want.valid ? want.lineCorner : KvGsEntityNode::kNoLineCorner) << step << ", view " << view;
      KvGePoint3d ends[2];
      const bool line = want.valid && want.lineCorner != KvGsEntityNode::kNoLineCorner;
      ASSERT_EQ(node.lineEnds(view, ends), line) << step << ", view " << view;
      if (line) {
        EXPECT_EQ(ends[0], KvGsEntityNode::boxCorner(want.extents, want.lineCorner)) << step << ", view " << view;
        EXPECT_EQ(ends[1], KvGsEntityNode::boxCorner(want.extents, want.lineCorner ^ 7)) << step;
      }
      // A line's marker is kept only with its line.
      const bool marked = line && want.lineMarker != KvGsEntityNode::kNoLineMarker;
      KvGsMarker marker = 99;
      EXPECT_EQ(node.lineEndsAndMarker(view, ends, marker), marked) << step << ", view " << view;
      EXPECT_EQ(node.keepsLineMarker(view), marked) << step << ", view " << view;
      if (marked) {
        EXPECT_EQ(marker, want.lineMarker) << step << ", view " << view;
      }
    }
  };
  auto write = [&](uint32_t view, double x, int8_t lineCorner = KvGsEntityNode::kNoLineCorner,
                   int8_t lineMarker = KvGsEntityNode::kNoLineMarker) {
    metafiles.push_back(KvRxObjectPtr(new KvRxObjectImpl<gstest::Metafile>(), kKvRxObjAttach));
    const KvGeExtents3d box(KvGePoint3d(x, 0, 0), KvGePoint3d(x + 1, 2, 3));
    node.setMetafile(view, metafiles.back(), box, lineCorner, lineMarker);
    if (expected.size() <= view)
      expected.resize(view + 1);
    const int8_t kept = lineCorner == KvGsEntityNode::kNoLineCorner ? KvGsEntityNode::kNoLineMarker : lineMarker;
    expected[view] = {metafiles.back().get(), box, true, expected[view].place, lineCorner, kept};
  };
  auto place = [&](uint32_t view, int where) {
    node.setIndexedView(view);
    node.setIndexPlace(where);
    if (view < expected.size())
      expected[view].place = where;
  };
  auto invalidate = [&](uint32_t view) {
    node.invalidate(view);
    for (uint32_t i = 0; i < expected.size(); ++i)
      if (view == KvGsNode::kAllViews || view == i)
        expected[i] = {nullptr, KvGeExtents3d(), false, expected[i].place};
  };

  check("a new node");
  place(0, 7);
  check("an index place without a slot is not kept");
  write(0, 1, 3, 0);
  place(0, 4);
  check("the first view");
  write(2, 10, 6, -1);
  place(2, 9);
  check("the third view before the second");
  node.reserveSlots(2);
  check("reserving fewer slots than there are");
  write(1, 20, KvGsEntityNode::kNoLineCorner, 5);
  invalidate(2);
  check("the third view invalidated");
  node.reserveSlots(5);
  expected.resize(5);
  write(4, 30);
  place(3, 11);
  check("grown to five views");
  invalidate(KvGsNode::kAllViews);
  check("every view invalidated");
  write(0, 40);
  write(3, 50, 0, 127);
  check("written again");
  write(3, 60, 5);
  check("a line without a marker");
}

// A line's corner in its extents: its first end names it, and its second must be the opposite corner, bit for bit
// (a zero of the other sign, or an end inside the box, is no corner).
TEST(VectorizeFramework, ALinesCornerIsWhereItsFirstEndLiesInItsExtents) {
  const KvGeExtents3d box(KvGePoint3d(-1, 2, 0), KvGePoint3d(4, 5, 0));
  const struct {
    KvGePoint3d from, to;
    int8_t corner;
  } cases[] = {
      {{-1, 2, 0}, {4, 5, 0}, 0},
      {{4, 5, 0}, {-1, 2, 0}, 3},
      {{4, 2, 0}, {-1, 5, 0}, 1},
      {{-1, 5, 0}, {4, 2, 0}, 2},
      {{-1, 2, 0}, {4, 2, 0}, KvGsEntityNode::kNoLineCorner},
      {{-1, 2, 0}, {3, 5, 0}, KvGsEntityNode::kNoLineCorner},
      {{-1, 2, -0.0}, {4, 5, 0}, KvGsEntityNode::kNoLineCorner},
  };
  for (const auto& c : cases) {
    const KvGePoint3d ends[2] = {c.from, c.to};
    const int8_t corner = KvGsEntityNode::lineCornerOf(box, ends);
    EXPECT_EQ(corner, c.corner) << c.from.x << " " << c.from.y;
    if (corner != KvGsEntityNode::kNoLineCorner) {
      EXPECT_EQ(KvGsEntityNode::boxCorner(box, corner), c.from);
      EXPECT_EQ(KvGsEntityNode::boxCorner(box, corner ^ 7), c.to);
    }
  }
  // A line along an axis lies on a flat box's diagonal too; a box without extents has no corners.
  const KvGePoint3d flat[2] = {{0, 3, 1}, {2, 3, 1}};
  KvGeExtents3d flatBox;
  flatBox.addPoint(flat[0]);
  flatBox.addPoint(flat[1]);
  EXPECT_NE(KvGsEntityNode::lineCornerOf(flatBox, flat), KvGsEntityNode::kNoLineCorner);
  EXPECT_EQ(KvGsEntityNode::lineCornerOf(KvGeExtents3d(), flat), KvGsEntityNode::kNoLineCorner);
}

// A slot keeps a line's marker in one byte: the markers that fit, and none for the others.
TEST(VectorizeFramework, ALinesMarkerIsKeptWhereAByteHoldsIt) {
  const struct {
    KvGsMarker marker;
    int8_t kept;
  } cases[] = {{kKvGiNoMarker, -1},
               {kKvGiNullMarker, 0},
               {127, 127},
               {-127, -127},
               {128, KvGsEntityNode::kNoLineMarker},
               {-128, KvGsEntityNode::kNoLineMarker},
               {KvGsMarker(1) << 40, KvGsEntityNode::kNoLineMarker}};
  for (const auto& c : cases)
    EXPECT_EQ(KvGsEntityNode::lineMarkerOf(c.marker), c.kept) << c.marker;
}

// A container keeps its children in one array at their drawing order: children that leave leave gaps, which the
// walks step over and which close up, renumbering the others in the same order, as they accumulate or when the array
// is asked for. The walks forwards and backwards, the array and the order numbers agree throughout.
TEST(VectorizeFramework, ChildrenKeepTheirDrawingOrderAsOthersLeaveAndJoin) {
  Scene scene(8);
  std::vector<std::unique_ptr<KvGsEntityNode>> nodes;
  for (const auto& shape : scene.shapes)
    nodes.push_back(std::make_unique<KvGsEntityNode>(scene.baseModel(), shape.get()));
  KvGsContainerNode container(scene.baseModel(), nullptr);
  KvGsContainerNode other(scene.baseModel(), nullptr);
  auto indexOf = [&](const KvGsEntityNode* node) {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].get() == node)
        return int(i);
    return -1;
  };
  // The children as the walk from the first one finds them, checked against the walk back and the order numbers;
  // the array is asked for last, since it closes the gaps.
  auto children = [&](KvGsContainerNode& of) {
    std::vector<int> forwards, backwards;
    const KvGsEntityNode* last = nullptr;
    for (const KvGsEntityNode* node = of.firstEntityNode(); node; node = node->nextEntity()) {
      EXPECT_EQ(node->container(), &of);
      if (last) {
        EXPECT_LT(last->drawOrder(), node->drawOrder());
      }
      forwards.push_back(indexOf(node));
      last = node;
    }
    for (const KvGsEntityNode* node = last; node; node = node->previousEntity())
      backwards.insert(backwards.begin(), indexOf(node));
    EXPECT_EQ(backwards, forwards);
    EXPECT_EQ(of.numEntities(), int(forwards.size()));
    std::vector<int> array;
    for (const KvGsEntityNode* node : of.childArray())
      array.push_back(indexOf(node));
    EXPECT_EQ(array, forwards);
    return forwards;
  };

  for (int i = 0; i < 6; ++i)
    container.append(nodes[i].get());
  EXPECT_EQ(children(container), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  container.remove(nodes[1].get());
  container.remove(nodes[3].get());
  // Walked with its gaps still open.
  std::vector<int> walked;
  for (const KvGsEntityNode* node = container.firstEntityNode(); node; node = node->nextEntity())
    walked.push_back(indexOf(node));
  EXPECT_EQ(walked, (std::vector<int>{0, 2, 4, 5}));
  EXPECT_EQ(nodes[1]->container(), nullptr);
  EXPECT_EQ(nodes[1]->nextEntity(), nullptr);
  EXPECT_EQ(children(container), (std::vector<int>{0, 2, 4, 5}));
  // Removing most of the children from the front closes the gaps on the way.
  container.remove(nodes[0].get());
  container.remove(nodes[2].get());
  container.remove(nodes[4].get());
  EXPECT_EQ(nodes[5]->previousEntity(), nullptr);
  EXPECT_EQ(children(container), (std::vector<int>{5}));
  container.append(nodes[1].get());
  container.append(nodes[0].get());
  container.remove(nodes[0].get());
  container.append(nodes[6].get());
  EXPECT_EQ(children(container), (std::vector<int>{5, 1, 6}));
  // A child appended to another container leaves this one.
  other.append(nodes[1].get());
  other.append(nodes[7].get());
  EXPECT_EQ(children(container), (std::vector<int>{5, 6}));
  EXPECT_EQ(children(other), (std::vector<int>{1, 7}));
  container.clearChildren();
  EXPECT_TRUE(container.isEmpty());
  EXPECT_EQ(container.firstEntityNode(), nullptr);
  EXPECT_EQ(nodes[5]->container(), nullptr);
  EXPECT_EQ(children(container), std::vector<int>{});
}

// The model lists the entity nodes it made while they have no container and leaves the others to their container's
// array: each is visited once wherever it is, knows its model, and goes with it (the sanitizers see a node freed
// twice or never).
TEST(VectorizeFramework, TheModelKeepsItsEntityNodesWhereverTheyAreListed) {
  Scene scene(6);
  KvGsBaseModel& model = scene.baseModel();
  std::vector<KvGsEntityNode*> nodes;
  for (int i = 0; i < 4; ++i)
    nodes.push_back(model.entityNode(scene.shapes[i].get(), true));
  KvGsContainerNode* first = model.containerNode(scene.shapes[4].get(), true);
  KvGsContainerNode* second = model.containerNode(scene.shapes[5].get(), true);
  auto expectEachOnce = [&](const char* step) {
    SCOPED_TRACE(step);
    std::map<const KvGsEntityNode*, int> seen;
    model.forEachEntityNode([&](KvGsEntityNode* node) { ++seen[node]; });
    EXPECT_EQ(seen.size(), nodes.size());
    EXPECT_EQ(model.numNodes(KvGsBaseModel::kEntityNodes), nodes.size());
    for (const KvGsEntityNode* node : nodes) {
      EXPECT_EQ(seen[node], 1);
      EXPECT_EQ(&node->model(), &model);
    }
  };
  expectEachOnce("made");
  first->append(nodes[0]);
  first->append(nodes[1]);
  second->append(nodes[2]);
  expectEachOnce("appended");
  second->append(nodes[1]);
  first->append(nodes[0]);
  EXPECT_EQ(nodes[1]->container(), second);
  EXPECT_EQ(first->firstEntityNode(), nodes[0]);
  expectEachOnce("moved");
  first->remove(nodes[0]);
  EXPECT_EQ(nodes[0]->container(), nullptr);
  expectEachOnce("removed");
  model.detach(nodes[2]);
  nodes.erase(nodes.begin() + 2);
  expectEachOnce("a child detached");
  model.detach(second);
  EXPECT_EQ(nodes[1]->container(), nullptr);
  expectEachOnce("its container detached");
  first->append(nodes[2]);
  // Invalidation reaches the children too, in every view; the blocks of further views go with their nodes.
  nodes[2]->setMetafile(0, KvRxObjectPtr(), KvGeExtents3d());
  nodes[2]->setMetafile(2, KvRxObjectPtr(), KvGeExtents3d());
  nodes[0]->setMetafile(1, KvRxObjectPtr(), KvGeExtents3d());
  nodes[1]->setMetafile(1, KvRxObjectPtr(), KvGeExtents3d());
  model.invalidate(KvGsModel::kInvalidateAll);
  EXPECT_FALSE(nodes[2]->isValid(0));
  EXPECT_FALSE(nodes[2]->isValid(2));
  EXPECT_FALSE(nodes[0]->isValid(1));
  EXPECT_EQ(nodes[2]->numSlots(), 3u);
  nodes[0]->setMetafile(1, KvRxObjectPtr(), KvGeExtents3d());
  model.detach(nodes[1]);
  nodes.erase(nodes.begin() + 1);
  EXPECT_TRUE(nodes[0]->isValid(1));
  expectEachOnce("a node of two views detached");
}

// The model finds a node by the drawable it caches, also after the node takes another drawable, and not after it
// goes.
TEST(VectorizeFramework, TheModelFindsANodeByTheDrawableItNowCaches) {
  Scene scene(3);
  KvGsBaseModel& model = scene.baseModel();
  KvGsEntityNode* node = model.entityNode(scene.shapes[0].get(), true);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(model.entityNode(scene.shapes[0].get(), true), node) << "a drawable has one node";
  node->setUnderlyingDrawable(scene.shapes[1].get());
  EXPECT_EQ(model.drawableGsNode(scene.shapes[0].get()), nullptr);
  EXPECT_EQ(model.drawableGsNode(scene.shapes[1].get()), node);
  model.detach(node);
  EXPECT_EQ(model.drawableGsNode(scene.shapes[1].get()), nullptr);
  EXPECT_EQ(model.drawableGsNode(scene.shapes[0].get()), nullptr);
  EXPECT_NE(model.entityNode(scene.shapes[0].get(), true), nullptr);
}

}  // namespace
