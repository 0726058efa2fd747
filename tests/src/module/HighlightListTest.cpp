// Faces and edges highlighted through the graphics model of a drawing surface on a real window: the highlight
// drawable joins the device's transient lists with the first sub-entity and leaves them with the last, each
// sub-entity is listed once, the sub-entities are fetched when the device draws, and an erased entity's
// sub-entities go at the next draw.
#include <gtest/gtest.h>
#include <windows.h>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "model/gsmodel/KvGsHighlightList.h"
#include "model/gsmodel/KvixGsModel.h"
#include "support/gs/KvGsSurfaceFixture.h"

namespace {

class HighlightedSubentities : public KvGsSurfaceFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(openSurface(L"highlight", 200, 150));
    if (surface->device()->numViews() == 0) {
      ASSERT_NO_FATAL_FAILURE(addTiledView(KvGePoint3d(5, 5, 0)));
    }
    model = kvrxCast<KvixGsModel>(surface->currentModel());
    ASSERT_TRUE(model);
    solid = addBox();
  }
  KvDbObjectId addBox() {
    auto space =
        kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto box = KvRxObjectImpl<KvDb3dSolid>::createObject();
    EXPECT_EQ(box->createBox({2, 2, 0}, {6, 6, 2}), Kvix::eOk);
    KvDbObjectId id;
    space->appendKvDbEntity(id, box.get());
    space->close();
    return id;
  }

  KvDbFullSubentPath face(int index) const { return {solid, KvDbSubentId(KvDb::SubentType::kFace, index)}; }

  // Whether the current device keeps the drawable (the fixture's model's highlight drawable when none is given).
  bool keptByDevice(const KvGiDrawable* drawable = nullptr) const {
    auto* device = kvrxCast<KvGsBaseTraditionalDevice>(surface->device());
    if (!drawable)
      drawable = &model->highlightList()->drawable();
    for (const auto* list : {&device->beforeList(), &device->afterList()})
      for (const KvGsTransientRecord& record : *list)
        if (record.drawable == drawable)
          return true;
    return false;
  }

  KvixGsModel* model = nullptr;
  KvDbObjectId solid;
};

TEST_F(HighlightedSubentities, TheDrawableComesWithTheFirstFaceAndGoesWithTheLast) {
  ASSERT_TRUE(model->highlight(face(1), true));
  EXPECT_TRUE(keptByDevice());
  EXPECT_EQ(surface->transientReactor()->modeOf(&model->highlightList()->drawable()),
            HLSUBENT::KvGsHighlightList::kTransientKind);
  EXPECT_TRUE(model->highlightChanged());

  EXPECT_TRUE(model->highlight(face(1), true));
  EXPECT_TRUE(model->highlight(face(2), true));
  EXPECT_TRUE(model->highlight(face(3), false)) << "removing a face that is not listed changes nothing";
  const auto& entries = model->highlightList()->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].subEntries.size(), 2u) << "the same face twice is listed once";

  const KvDbFullSubentPath vertex(solid, KvDbSubentId(KvDb::SubentType::kVertex, 1));
  EXPECT_FALSE(model->highlight(vertex, true)) << "only faces and edges are highlighted";

  EXPECT_TRUE(model->highlight(face(1), false));
  EXPECT_TRUE(keptByDevice()) << "one face is left";
  EXPECT_TRUE(model->highlight(face(2), false));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(keptByDevice());
}

TEST_F(HighlightedSubentities, SubentitiesAreFetchedAtTheDrawAndGoWithTheirErasedEntity) {
  const KvDbFullSubentPath edge(solid, KvDbSubentId(KvDb::SubentType::kEdge, 1));
  ASSERT_TRUE(model->highlight(edge, true));
  const auto& entries = model->highlightList()->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].subEntries[0].entity) << "nothing is fetched before the device draws";

  surface->invalidateRect(nullptr);
  surface->updateImmediately();
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(entries[0].subEntries[0].entity);
  EXPECT_EQ(entries[0].subEntries[0].entity->layerId(), kvdbOpenObjectAs<KvDbEntity>(solid)->layerId());
  EXPECT_FALSE(model->highlightList()->isDirty());

  KvDbObjectPtr box = KvDbObjectIdImpl::safeOpenObject(solid, KvDb::OpenMode::kForWrite);
  ASSERT_TRUE(box);
  ASSERT_EQ(box->erase(), Kvix::eOk);
  box = nullptr;
  surface->invalidateRect(nullptr);
  surface->updateImmediately();
  EXPECT_TRUE(entries.empty());
}

// The host may hold a model longer than the layout that shows it (here the device is made anew, as a module switch
// does) and longer than the window's surface: the model then draws nowhere, and going touches neither.
TEST_F(HighlightedSubentities, AModelHeldPastItsLayoutAndItsSurfaceDrawsNowhere) {
  ASSERT_TRUE(model->highlight(face(1), true));
  KvSmartPtr<KvixGsModel> held(model);
  const KvGiDrawable* drawable = &held->highlightList()->drawable();

  surface->recreateDevice(false);
  model = kvrxCast<KvixGsModel>(surface->currentModel());
  ASSERT_TRUE(model);
  ASSERT_NE(model, held.get());
  EXPECT_EQ(surface->transientReactor()->modeOf(drawable), -1) << "the drawable left with its layout";
  EXPECT_FALSE(keptByDevice(drawable));
  EXPECT_TRUE(held->highlight(face(1), false));
  EXPECT_TRUE(held->highlight(face(1), true)) << "highlighting goes on in the held model";
  EXPECT_EQ(surface->transientReactor()->modeOf(drawable), -1) << "but reaches no surface";
  EXPECT_FALSE(keptByDevice(drawable));

  surface->detach();
  surface->release();
  surface = nullptr;
  EXPECT_TRUE(held->highlight(face(2), true));
  held.release();
}

}  // namespace
