// The classic graphics model's change record and drawable marks, driven through the framework's notifications.
#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvbase/gs/KvGsNode.h"
#include "model/gsmodel/KvixGsModel.h"
#include "util/KvGiDrawableImpl.h"

namespace {

// Feeds added, modified and erased notifications to a graphics model and checks the traces they
// leave: counters and kinds in the model, marks on the drawables, and links between drawables and
// their nodes. The fixture supplies one drawable with a node, one without and a parent, because a
// change is counted and marked for any of them but linked only where a node exists. The model's
// record is cleared during set-up, so the tests count from zero. The shapes draw nothing, since
// only the bookkeeping matters.
class Shape : public KvGiDrawableImpl {
 public:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

class GraphicsModel : public ::testing::Test {
 protected:
  KvSmartPtr<KvixGsModel> model{new KvRxObjectImpl<KvixGsModel>(), kKvRxObjAttach};
  KvSmartPtr<Shape> cached{new KvRxObjectImpl<Shape>(), kKvRxObjAttach};
  KvSmartPtr<Shape> uncached{new KvRxObjectImpl<Shape>(), kKvRxObjAttach};
  KvSmartPtr<Shape> parent{new KvRxObjectImpl<Shape>(), kKvRxObjAttach};

  void SetUp() override {
    // Passing true makes the node, which is what sets cached apart from uncached and parent.
    ASSERT_TRUE(model->entityNode(cached.get(), true));
    // A new model counts as modified, so without this the tests would not start from an unmodified
    // one.
    model->clearChangeRecord();
  }
};

TEST_F(GraphicsModel, NewModelCountsAsModifiedThroughItsLayersFlag) {
  KvSmartPtr<KvixGsModel> fresh(new KvRxObjectImpl<KvixGsModel>(), kKvRxObjAttach);
  EXPECT_TRUE(fresh->layersChanged());
  EXPECT_TRUE(fresh->isModified());
  EXPECT_TRUE(fresh->isEnableNotify());
  EXPECT_TRUE(fresh->keepWhenInactive());
  EXPECT_FALSE(model->isModified()) << "after the record was cleared";
}

TEST_F(GraphicsModel, NotificationsAreCountedAndMarkTheirDrawablesOnce) {
  model->onModified(cached.get(), parent.get());
  model->onModified(cached.get(), parent.get());
  EXPECT_EQ(model->changeCount(), 2);
  EXPECT_EQ(model->changeKinds(), uint32_t{KvixGsModel::kModified});
  // The drawable itself is marked modified, while its parent only learns that a child changed.
  EXPECT_EQ(KvixGsModel::markOf(cached.get()), uint32_t{KvixGsModel::kMarkModified});
  EXPECT_EQ(KvixGsModel::markOf(parent.get()), uint32_t{KvixGsModel::kMarkChildChanged});
  EXPECT_EQ(model->linkCount(), 1) << "a cached drawable marked twice is linked once";

  model->onModified(uncached.get(), nullptr);
  EXPECT_EQ(model->changeCount(), 3) << "an uncached drawable's change counts too";
  EXPECT_EQ(model->linkCount(), 1) << "but is not linked";

  // The erase adds its mark to the earlier modified one, and the add that follows does not take it
  // away. The add also marks the parent as modified, on top of the child-changed mark it already
  // has.
  model->onErased(uncached.get(), nullptr);
  model->onAdded(uncached.get(), parent.get());
  EXPECT_EQ(model->changeKinds(), uint32_t{KvixGsModel::kAdded | KvixGsModel::kModified | KvixGsModel::kErased});
  EXPECT_EQ(KvixGsModel::markOf(uncached.get()), uint32_t{KvixGsModel::kMarkModified | KvixGsModel::kMarkErased});
  EXPECT_EQ(KvixGsModel::markOf(parent.get()), uint32_t{KvixGsModel::kMarkModified | KvixGsModel::kMarkChildChanged});

  // Clearing resets what isModified looks at but leaves the kinds, so code that runs later in an
  // update can still ask what sort of change happened.
  model->clearChangeRecord();
  EXPECT_FALSE(model->isModified());
  EXPECT_NE(model->changeKinds(), 0u) << "the kinds stay until the device's update ends";
}

TEST_F(GraphicsModel, DisabledNotifyAndSuspensionLeaveEverythingAlone) {
  for (bool suspend : {false, true}) {
    // One variable drives both switches so that each pass tests one alone: false disables
    // notification without suspension, and true suspends while notification is enabled.
    model->setEnableNotify(suspend);
    model->setSuspended(suspend);
    model->onAdded(uncached.get(), parent.get());
    model->onModified(cached.get(), parent.get());
    model->onErased(cached.get(), nullptr);
    EXPECT_EQ(model->changeCount(), 0) << suspend;
    EXPECT_EQ(KvixGsModel::markOf(cached.get()), 0u) << suspend;
    EXPECT_EQ(KvixGsModel::markOf(parent.get()), 0u) << suspend;
    EXPECT_EQ(model->drawableGsNode(uncached.get()), nullptr) << "the base model is not told";
  }
}

TEST_F(GraphicsModel, LayerChangesAndErasedLayoutsAreRecorded) {
  KvSmartPtr<KvDbLayerTableRecord> layer(new KvRxObjectImpl<KvDbLayerTableRecord>(), kKvRxObjAttach);
  // An ordinary entity goes first, to show that the layers flag depends on what the drawable is
  // and not on the call.
  model->onModified(cached.get(), nullptr);
  EXPECT_FALSE(model->layersChanged()) << "an ordinary entity";
  // The slot that a view leaves empty when it goes: a layer change walks past it.
  model->addView(nullptr);
  model->onModified(layer.get(), nullptr);
  EXPECT_TRUE(model->layersChanged());
  model->onModified(layer.get(), nullptr);
  // Passing false asks for an existing node only, so a result proves that the notification itself
  // made it.
  KvGsLayerNode* node = model->layerNode(layer.get(), false);
  ASSERT_NE(node, nullptr) << "a changed layer gets its node";
  EXPECT_THAT(model->changedLayers(), ::testing::ElementsAre(node)) << "queued once";
  EXPECT_TRUE(node->hasFlag(KvGsNode::kQueuedLayer));
  // Empties the queue and also takes the flag off each node. A flag left behind would claim that
  // the node is still queued.
  model->layerChangesApplied();
  EXPECT_TRUE(model->changedLayers().empty());
  EXPECT_FALSE(node->hasFlag(KvGsNode::kQueuedLayer));

  KvSmartPtr<KvDbLayout> layout(new KvRxObjectImpl<KvDbLayout>(), kKvRxObjAttach);
  // Suspension silences ordinary notifications, but an erased layout still has to invalidate the
  // cache.
  model->setSuspended(true);
  model->onErased(layout.get(), nullptr);
  EXPECT_TRUE(model->isCacheInvalid()) << "also while suspended";
}

TEST_F(GraphicsModel, UnlinkClearsEveryMarkAndTheLinkCount) {
  KvSmartPtr<Shape> second(new KvRxObjectImpl<Shape>(), kKvRxObjAttach);
  model->entityNode(second.get(), true);
  model->onModified(cached.get(), nullptr);
  model->onModified(second.get(), nullptr);
  // This drawable has no node, so it adds no link: the count below is 2 for three marked
  // drawables. Unlinking works through the nodes, so its mark is the one that survives.
  model->onErased(uncached.get(), nullptr);
  model->setCacheInvalid(true);
  ASSERT_EQ(model->linkCount(), 2);
  EXPECT_TRUE(model->unlinkNodes());
  EXPECT_EQ(KvixGsModel::markOf(cached.get()), 0u);
  EXPECT_EQ(KvixGsModel::markOf(second.get()), 0u);
  EXPECT_EQ(KvixGsModel::markOf(uncached.get()), uint32_t{KvixGsModel::kMarkErased}) << "it has no node";
  EXPECT_EQ(model->linkCount(), 0);
  EXPECT_EQ(model->nodeCount(), 2);
  EXPECT_FALSE(model->isCacheInvalid());
}

TEST_F(GraphicsModel, SuspensionCutsTheDrawablesLinksToTheirNodesAndResumingRestoresThem) {
  KvSmartPtr<Shape> second(new KvRxObjectImpl<Shape>(), kKvRxObjAttach);
  KvGsNode* secondNode = model->entityNode(second.get(), true);
  KvGsNode* cachedNode = model->drawableGsNode(cached.get());
  // Asks the drawable for its node, the opposite direction to drawableGsNode, which asks the
  // model. The test needs both, because a cut removes only the drawable's side.
  auto linked = [](const Shape& shape) { return KvGiDrawableAccessory::getImpl(&shape)->gsNode(&shape); };
  ASSERT_EQ(linked(*cached), cachedNode);
  model->countNodes();
  EXPECT_EQ(model->nodeCount(), 2);
  // The model keeps its own way from drawable to node, and that is what lets the restore below
  // give each drawable the same node as before instead of a new one.
  model->cutDrawableLinks();
  EXPECT_EQ(model->nodeCount(), 2);
  EXPECT_EQ(linked(*cached), nullptr);
  EXPECT_EQ(linked(*second), nullptr);
  EXPECT_EQ(model->drawableGsNode(second.get()), secondNode) << "the nodes and their graphics stay";
  model->restoreDrawableLinks();
  EXPECT_EQ(linked(*cached), cachedNode);
  EXPECT_EQ(linked(*second), secondNode);
  EXPECT_EQ(model->nodeCount(), 2);
}

TEST_F(GraphicsModel, TemporaryFileGoesFromDiskWhenReplacedOrWithTheModel) {
  auto makeFile = [](const char* name) {
    // The stream is a temporary, so the file is written and closed by the end of this statement
    // and is not held open when the model deletes it.
    std::ofstream(name) << "graphics";
    return std::wstring(name, name + std::char_traits<char>::length(name));
  };
  auto exists = [](const char* name) { return std::ifstream(name).good(); };
  model->setTemporaryFile(makeFile("kvixgsmodel-first.tmp"));
  // Setting a second name makes the model delete the first file; the new one has to stay.
  model->setTemporaryFile(makeFile("kvixgsmodel-second.tmp"));
  EXPECT_FALSE(exists("kvixgsmodel-first.tmp"));
  EXPECT_TRUE(exists("kvixgsmodel-second.tmp"));
  // Drops the fixture's reference, which has to destroy the model here, so that the check below
  // can see the file disappear with it.
  model = nullptr;
  EXPECT_FALSE(exists("kvixgsmodel-second.tmp"));
}

}  // namespace
