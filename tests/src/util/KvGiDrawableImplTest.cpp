// The module's drawable base: its answers as a transient drawable, and its accessory's link to a model's node,
// which a drawable that goes first takes out of the model.
#include <gtest/gtest.h>

#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "util/KvGiDrawableImpl.h"

namespace {

// Gives the abstract drawable base the two draw methods it needs and then checks how drawable,
// accessory and model node let go of one another. The accessory stores the node for its drawable,
// and whichever side ends first clears the link: a drawable on the stack removes its node, a model
// resets the accessory.
class Mark : public KvGiDrawableImpl {
 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

TEST(DrawableImpl, IsATransientDrawableWithAnAccessory) {
  KvStaticRxObject<Mark> mark;
  EXPECT_FALSE(mark.isPersistent());
  EXPECT_EQ(mark.id(), nullptr);
  EXPECT_EQ(mark.setAttributes(nullptr), 1u);
  ASSERT_NE(dynamic_cast<KvGiDrawableImplAccessory*>(mark.accessory()), nullptr);

  int node = 0;
  KvGiDrawableAccessory::getImpl(&mark)->setGsNode(&mark, nullptr, &node);
  EXPECT_EQ(mark.accessory()->gsNode(&mark), &node);
  // Cleared while mark still exists, because the stored pointer leads to an int and not to a node
  // that could be taken out of a model.
  mark.accessory()->setGsNode(&mark, nullptr, nullptr);
}

TEST(DrawableImpl, ADrawableThatGoesFirstTakesItsNodeOutOfTheModel) {
  KvGsBaseModel model;
  // Kept as an address to look up after the drawable has ended; the test does not read through it.
  const KvGiDrawable* gone = nullptr;
  {
    KvStaticRxObject<Mark> mark;
    gone = &mark;
    KvGsEntityNode* node = model.entityNode(&mark, true);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(mark.accessory()->gsNode(&mark), node);
    EXPECT_EQ(model.numNodes(KvGsBaseModel::kEntityNodes), 1u);
  }
  EXPECT_EQ(model.drawableGsNode(gone), nullptr);
  EXPECT_EQ(model.numNodes(KvGsBaseModel::kEntityNodes), 0u);
}

TEST(DrawableImpl, ACountedDrawableOutlivesItsNodeAndTheModelUnlinksIt) {
  KvSmartPtr<Mark> mark = KvRxObjectImpl<Mark>::createObject();
  {
    KvGsBaseModel model;
    model.entityNode(mark.get(), true);
    EXPECT_EQ(kvrxNumRefs(mark.get()), 2u) << "the node holds a reference";
  }
  EXPECT_EQ(mark->accessory()->gsNode(mark.get()), nullptr);
  EXPECT_EQ(kvrxNumRefs(mark.get()), 1u);
}

}  // namespace
