// The shader renderer's graphics model: its scene graph filled from the base model's entity nodes, built with the
// thread count that the host allows, and its dirty bookkeeping.
#include <gtest/gtest.h>

#include "BVHTreeChecks.h"
#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "renderer/scenegraph/KvGsBVHTree.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "util/KvGiDrawableImpl.h"

namespace {

// Draws nothing, since the tests use a drawable only as the identity that a node is made for.
class Shape : public KvGiDrawableImpl {
 public:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

// Sets the host's scene-graph switch and flags for one test.
struct HostSceneGraph {
  // Binds to the host's one settings object, so the change is seen by all code that reads it. Both
  // old values are read before either is overwritten; otherwise the destructor would put back the
  // test's own values.
  HostSceneGraph(int16_t on, uint32_t flags) : settings(*CJnSystem::instance()->settings()) {
    savedOn = settings.sceneGraph();
    savedFlags = settings.sceneGraphFlags();
    settings.setSceneGraph(on);
    settings.setSceneGraphFlags(flags);
  }
  // Runs on an early return from a failed ASSERT too, so a failing test does not leak its settings
  // into the next one.
  ~HostSceneGraph() {
    settings.setSceneGraph(savedOn);
    settings.setSceneGraphFlags(savedFlags);
  }
  CJnSettings& settings;
  int16_t savedOn;
  uint32_t savedFlags;
};

// Attaching takes over the reference that the new object starts with instead of adding one, so the
// object goes with its last smart pointer.
KvSmartPtr<KvixGsModel3d> newModel() { return {new KvRxObjectImpl<KvixGsModel3d>(), kKvRxObjAttach}; }
KvSmartPtr<Shape> newShape() { return {new KvRxObjectImpl<Shape>(), kKvRxObjAttach}; }

// The cast is unchecked and the pointer is dereferenced, so call this only after createSGIfNeed
// has made a tree.
KvGsBVHTree& treeOf(KvixGsModel3d& model) { return *static_cast<KvGsBVHTree*>(model.sceneGraph()); }

TEST(Model3d, TheSceneGraphSettingIsReadAtConstruction) {
  KvSmartPtr<KvixGsModel3d> without;
  {
    // This guard ends with its block, before the next one starts, so the second guard saves the
    // host's own values and not this 0.
    HostSceneGraph off(0, kCJnSceneGraphMultithreaded);
    without = newModel();
  }
  // From here on the switch is on for both models. What differs between them is only the value in
  // force when each was constructed.
  HostSceneGraph on(1, kCJnSceneGraphMultithreaded);
  without->createSGIfNeed();
  EXPECT_FALSE(without->isSGNeeded());
  EXPECT_FALSE(without->sceneGraph());
  auto with = newModel();
  with->createSGIfNeed();
  EXPECT_TRUE(with->isSGNeeded());
  EXPECT_TRUE(with->sceneGraph());
}

TEST(Model3d, RebuildUsesThePoolOnlyWhenTheHostAllowsIt) {
  // Both rounds have the same pool of four, so a build on one thread in the first round comes from
  // the missing flag and not from a missing pool.
  ScopedThreadPool pool(4);
  for (const uint32_t flags : {0u, uint32_t{kCJnSceneGraphMultithreaded}}) {
    HostSceneGraph host(1, flags);
    auto model = newModel();
    model->createSGIfNeed();
    ASSERT_TRUE(model->isBigChange());
    model->rebuildSG();
    // The build may still be running on the pool when rebuildSG returns, so the test waits before
    // it reads the tree.
    treeOf(*model).waitForBuild();
    EXPECT_EQ(treeOf(*model).buildThreads(), flags ? 4u : 1u);
    EXPECT_FALSE(model->isBigChange());
  }
}

TEST(Model3d, EntityNodesFillTheTreeBeforeAndAfterItsBuild) {
  // The count 0 is the round without a pool; both rounds must end with the same nodes in the tree.
  for (const unsigned threads : {0u, 2u}) {
    SCOPED_TRACE(threads ? "with a pool" : "without a pool");
    ScopedThreadPool pool(threads);
    HostSceneGraph host(1, kCJnSceneGraphMultithreaded);
    auto model = newModel();
    model->createSGIfNeed();
    // The vectors run in step: live[i] is the node of shapes[i] until the erase below. The smart
    // pointers keep the drawables alive while their nodes are in use.
    std::vector<KvSmartPtr<Shape>> shapes;
    std::vector<const KvSiEntity*> live;
    for (int i = 0; i < 40; ++i) {
      shapes.push_back(newShape());
      live.push_back(model->entityNode(shapes.back().get(), true));
    }
    // Nothing but entityNode has been called for the 40 shapes, so making a node is itself what
    // hands it to the tree.
    EXPECT_EQ(treeOf(*model).itemCount(), 40u) << "gathered before the build";
    model->rebuildSG();
    treeOf(*model).waitForBuild();
    ASSERT_TRUE(treeOf(*model).isBuilt());
    // After the build a new node goes straight into the tree, and a detached one leaves it.
    shapes.push_back(newShape());
    live.push_back(model->entityNode(shapes.back().get(), true));
    // With false the call fetches the node already made for shapes[3], which is the entry at
    // position 3 of the live list.
    model->detach(model->entityNode(shapes[3].get(), false));
    live.erase(live.begin() + 3);
    // One node came and one went, so 40 are left, as many as before. A count could not show the
    // two changes, and therefore the tree is compared with the list itself.
    EXPECT_EQ(checkTree(treeOf(*model), live), "");
    // A second createSGIfNeed after the build keeps the tree.
    KvGsSceneGraph* tree = model->sceneGraph();
    model->createSGIfNeed();
    EXPECT_EQ(model->sceneGraph(), tree);
  }
}

TEST(Model3d, MissingNodesOrTreesAndAStrangePoolAreRefused) {
  HostSceneGraph host(1, kCJnSceneGraphMultithreaded);
  auto model = newModel();
  EXPECT_FALSE(model->addSG(nullptr));
  auto shape = newShape();
  KvGsEntityNode* node = model->entityNode(shape.get(), true);
  // Unlike the call above, this passes a real node, so what is refused here is the missing tree.
  // These three calls must stay ahead of createSGIfNeed.
  EXPECT_FALSE(model->addSG(node)) << "no tree yet";
  EXPECT_FALSE(model->removeSG(node));
  EXPECT_FALSE(model->addSGDataOnly(node));
  model->createSGIfNeed();
  // Now the tree exists and the node is what is missing.
  EXPECT_FALSE(model->removeSGDataOnly(nullptr));

  ScopedThreadPool none(0);
  KvRxObject stranger;
  // The registry is given the address of a local object, so the entry has to be removed before the
  // test ends. EXPECT_THROW lets the test run on to that removal even when it fails.
  kvrxSysRegistry()->putAt(kKvRxThreadPoolServiceName, &stranger);
  EXPECT_THROW(model->rebuildSG(), KvError_NotThatKindOfClass);
  kvrxSysRegistry()->remove(kKvRxThreadPoolServiceName);
}

// A model with one container node, to which child() adds entities. The members are initialised
// before the constructor body runs, so the model and the parent drawable exist when the container
// is made.
struct DirtyModel : ::testing::Test {
  DirtyModel() { container = model->containerNode(parent.get(), true); }
  // The shape is stored in the fixture so that it outlives the call; the node returned is a plain
  // pointer.
  KvGsEntityNode* child() {
    shapes.push_back(newShape());
    KvGsEntityNode* node = model->entityNode(shapes.back().get(), true);
    container->append(node);
    return node;
  }
  // Reports the change as a pair of drawables, so the model has to find the entity and container
  // nodes itself.
  void modify(KvGsEntityNode* node) { model->onModified(node->underlyingDrawable(), parent.get()); }
  KvSmartPtr<KvixGsModel3d> model = newModel();
  KvSmartPtr<Shape> parent = newShape();
  KvGsContainerNode* container = nullptr;
  std::vector<KvSmartPtr<Shape>> shapes;
};

// Of the 14 entities, 0 to 10 fill the set, 11 sets the container's flag, 12 arrives while the
// flag is set and 13 arrives after it was cleared.
TEST_F(DirtyModel, TheTwelfthChangedEntityMarksItsContainerWhole) {
  std::vector<KvGsEntityNode*> nodes;
  for (int i = 0; i < 14; ++i)
    nodes.push_back(child());
  modify(nodes[0]);
  modify(nodes[0]);
  // The set is reached through a pointer that may be null, so this has to be an ASSERT ahead of
  // the dereference.
  ASSERT_TRUE(model->getDirtyEntitySet(container));
  EXPECT_EQ(model->getDirtyEntitySet(container)->size(), 1u) << "the same entity again is no new one";
  for (int i = 1; i < 11; ++i)
    modify(nodes[i]);
  EXPECT_EQ(model->getDirtyEntitySet(container)->size(), 11u);
  EXPECT_FALSE(model->getDirtyFlagByCont(container));
  // The twelfth entity is not stored: it finds 11 entries, sets the flag instead, and the size
  // stays 11.
  modify(nodes[11]);
  EXPECT_TRUE(model->getDirtyFlagByCont(container));
  EXPECT_EQ(model->getDirtyEntitySet(container)->size(), 11u);
  modify(nodes[12]);
  EXPECT_EQ(model->getDirtyEntitySet(container)->size(), 11u) << "nothing more while the container is dirty";
  // Clears the flag but leaves the 11 entries, so the next change goes straight to the flag again.
  model->clearDirtyFlag();
  modify(nodes[13]);
  EXPECT_TRUE(model->getDirtyFlagByCont(container)) << "the set is still full";

  // A detached entity leaves its container's set.
  model->clearDirtyFlag();
  // Entity 2 is one of the 11 still in the set, so its absence afterwards is the work of detach.
  model->detach(nodes[2]);
  EXPECT_EQ(model->getDirtyEntitySet(container)->count(nodes[2]), 0u);
}

TEST_F(DirtyModel, RegenerateAllAndKeptEntitiesRecordNothing) {
  KvGsEntityNode* kept = child();
  kept->setFlag(KvGsNode::kKeptInContainer, true);
  modify(kept);
  // No set was even created for the container: the answer is a null pointer, not an empty set.
  EXPECT_FALSE(model->getDirtyEntitySet(container));

  KvGsEntityNode* node = child();
  model->setRegenAll(true);
  modify(node);
  auto layerShape = newShape();
  KvGsLayerNode* layer = model->layerNode(layerShape.get(), true);
  model->insertDirtyLayerNode(layer);
  EXPECT_FALSE(model->getDirtyEntitySet(container));
  EXPECT_TRUE(model->getDirtyLayerNode()->empty());

  // Switched off first, so that finding it on after resetRegenDirty shows that the reset turned it
  // on.
  model->setEnableInsertDirty(false);
  model->resetRegenDirty();
  EXPECT_FALSE(model->isRegenAll());
  EXPECT_TRUE(model->enableInsertDirty());
  // The same node and layer are recorded now, so it was the regenerate-all state that kept them
  // out before.
  modify(node);
  model->insertDirtyLayerNode(layer);
  ASSERT_TRUE(model->getDirtyEntitySet(container));
  EXPECT_EQ(model->getDirtyLayerNode()->size(), 1u);
  model->setEnableInsertDirty(false);
  // A new entity would have made the size 2; with inserting off only the earlier node remains.
  modify(child());
  EXPECT_EQ(model->getDirtyEntitySet(container)->size(), 1u);
}

TEST_F(DirtyModel, HighlightedSubEntitiesOfAnotherKindStartAfresh) {
  KvGsEntityNode* a = child();
  model->addHighlightSubEnt(a->underlyingDrawable(), 1);
  model->addHighlightSubEnt(child()->underlyingDrawable(), 1);
  EXPECT_EQ(model->highlightSubEnts().size(), 2u);
  // Entity a is already listed under kind 1. Joining the lists would leave two or three entries,
  // while a fresh start under kind 2 leaves one.
  model->addHighlightSubEnt(a->underlyingDrawable(), 2);
  EXPECT_EQ(model->highlightSubEnts().size(), 1u);
  EXPECT_EQ(model->highlightKind(), 2u);
  model->syncHighlightSubEnts();
  EXPECT_TRUE(model->highlightSubEnts().empty());
}

}  // namespace
