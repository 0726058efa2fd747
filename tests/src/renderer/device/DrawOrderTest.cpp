// The draw-order layer: overlay traits and identifiers, the device's bracket around the vectorizing update, and the
// views' per-overlay entry lists that follow their drawables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DrawOrderFixture.h"
#include "kvbase/rx/KvRxPropDesc.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbObjectId.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "renderer/device/KvTrOverlayTraits.h"

namespace {

using Splice = RecordingView::Splice;
using View = KvDrawOrderBaseView;

TEST(OverlayTraits, TableAndRenditionIdentifiers) {
  // One expected value per overlay, in overlay order. The loop indexes this array up to
  // kKvTrNumOverlays, so a new overlay needs a new entry here.
  const uint32_t expected[] = {672, 1, 1, 1, 128, 960, 13, 200, 1, 2, 21, 2, 2};
  for (int overlay = 0; overlay < kKvTrNumOverlays; ++overlay)
    EXPECT_EQ(kvTrOverlayTraits(overlay), expected[overlay]) << overlay;
  // Indexes past either end of the table, 13 and -1, give the fallback 1 instead of reading
  // outside it.
  EXPECT_EQ(kvTrOverlayTraits(13), 1u);
  EXPECT_EQ(kvTrOverlayTraits(-1), 1u);
}

using DrawOrderDevice = DrawOrderFixture;

TEST_F(DrawOrderDevice, AnUpdateWithoutViewsMakesTheContextAndLeavesTheDeviceValid) {
  // The flag is set by hand beforehand, so finding it clear later shows that the update consumed
  // it.
  device->setFlags(device->flags() | kKvTrDeviceResyncLayers);
  device->invalidate();
  device->update();
  ASSERT_NE(device->metafileContext(), nullptr);
  EXPECT_NE(device->metafileContext()->callback(), nullptr);
  EXPECT_EQ(device->flags() & kKvTrDeviceResyncLayers, 0u);
  EXPECT_TRUE(device->isValid());
  for (int overlay = 0; overlay < kKvTrNumOverlays; ++overlay)
    EXPECT_FALSE(device->overlayData(static_cast<KvGsOverlayId>(overlay)).invalid) << overlay;
}

TEST_F(DrawOrderDevice, OnlyInvalidViewsSynchroniseButEveryViewTakesTheDrawOrderStep) {
  KvSmartPtr<RecordingView> valid = addView();
  KvSmartPtr<RecordingView> invalid = addView();
  // Marks this view as up to date; the other stays invalid. Only the synchronising step depends on
  // that, and the update leaves the second view valid too.
  valid->setValid(true);
  device->update();
  EXPECT_EQ(valid->syncs, 0);
  EXPECT_EQ(invalid->syncs, 1);
  EXPECT_EQ(valid->drawOrderSteps, 1);
  EXPECT_EQ(invalid->drawOrderSteps, 1);
  EXPECT_TRUE(invalid->isValid());
}

TEST_F(DrawOrderDevice, TheContextOutlivesTheDeviceWithoutItsCallback) {
  device->update();
  // A second reference keeps the context alive once the device is gone. The device must take its
  // callback out as it goes, or the context would be left with a pointer to something destroyed.
  KvSmartPtr<KvDrawOrderMetafileContext> context(device->metafileContext());
  device.release();
  EXPECT_EQ(context->callback(), nullptr);
}

// `view` is made by a member initializer, so it has joined the device before the constructor body
// adds the three shapes. They become entries 0, 1 and 2 of overlay 0, and a drawable added by a
// test becomes entry 3.
struct DrawOrderView : DrawOrderFixture {
  DrawOrderView() {
    for (auto& shape : shapes) {
      shape = makeObject<TestShape>();
      view->add(shape.get(), model.get());
    }
  }
  // Dereferences the overlay's data unchecked. An overlay that no drawable uses has none, so this
  // serves only overlay 0, which the constructor's shapes occupy.
  View::DrawOrderOverlayData& main() const { return *view->drawOrderData(0); }
  uint32_t mark(size_t entry) const { return main().entries[entry].mark; }

  KvSmartPtr<RecordingView> view = addView();
  KvSmartPtr<TestShape> shapes[3];
};

TEST_F(DrawOrderView, DrawablesOfOverlayZeroLeaveEveryOtherOverlayWithoutEntries) {
  KvSmartPtr<TestModel> sprites = makeObject<TestModel>();
  // The render type picks the overlay, so it is set before the sprite is added.
  sprites->setRenderType(KvGsModel::kSprite);
  KvSmartPtr<TestShape> sprite = makeObject<TestShape>();
  view->add(sprite.get(), sprites.get());
  view->syncOverlayEntries();
  ASSERT_EQ(main().entries.size(), 3u);
  EXPECT_EQ(main().entries[2].index, 2u);
  ASSERT_NE(view->drawOrderData(1), nullptr);
  ASSERT_EQ(view->drawOrderData(1)->entries.size(), 1u);
  // An entry's index is the drawable's place among all the view's drawables, not within its
  // overlay: the sprite is the only entry of overlay 1 but the fourth drawable, hence 3.
  EXPECT_EQ(view->drawOrderData(1)->entries[0].index, 3u);
  EXPECT_FALSE(view->drawOrderData(1)->cullFlag);
  EXPECT_TRUE(main().cullFlag);
  EXPECT_EQ(view->drawOrderData(2), nullptr);
}

TEST_F(DrawOrderDevice, DrawablesShownBeforeTheViewJoinsItsDeviceStillGetTheirOverlay) {
  KvSmartPtr<TestModel> sprites = makeObject<TestModel>();
  sprites->setRenderType(KvGsModel::kSprite);
  KvSmartPtr<RecordingView> view = makeObject<RecordingView>();
  KvSmartPtr<TestShape> sprite = makeObject<TestShape>();
  // Reversed order on purpose: the drawable is added while the view has no device, and joining the
  // device afterwards must still give overlay 1 its data.
  view->add(sprite.get(), sprites.get());
  device->add(view.get());
  view->syncOverlayEntries();
  ASSERT_NE(view->drawOrderData(1), nullptr);
  EXPECT_EQ(view->drawOrderData(1)->entries.size(), 1u);
}

TEST_F(DrawOrderView, ADrawableThatGoesCutsTheListOnceAndTheRestIsAppendedAgain) {
  view->syncOverlayEntries();
  // Gives the three entries one item each, so the splice below has items to take out.
  view->commitItems(0);
  view->erase(shapes[1].get());
  view->syncOverlayEntries();
  // The cut starts at the erased entry and takes everything behind it: position 1, two items
  // removed, none inserted. The third shape comes back as a new entry without an item, which
  // leaves two entries and one item.
  EXPECT_THAT(view->splices, ::testing::ElementsAre(Splice{0, 1, 2, 0}));
  ASSERT_EQ(main().entries.size(), 2u);
  EXPECT_EQ(main().items.size(), 1u);
  EXPECT_FALSE(main().inSync);
  EXPECT_EQ(main().entries[0].count, 1u) << "the entry before the cut keeps its item";
  EXPECT_EQ(mark(1), View::kMarkNew);
  EXPECT_EQ(main().entries[1].id1, shapes[2].get());
}

TEST_F(DrawOrderView, RemovingTheLastDrawableFlagsTheDeviceEvenForAQuietView) {
  view->syncOverlayEntries();
  view->commitItems(0);
  view->setSecondaryFlags(View::kQuietSync);
  // All flags are cleared after the setup, so the resync flag tested below can only come from the
  // erase and the sync that follow.
  device->setFlags(0);
  view->erase(shapes[2].get());
  view->syncOverlayEntries();
  EXPECT_NE(device->flags() & kKvTrDeviceResyncLayers, 0u);
  // Nothing stands behind the last drawable, so the cut is one item at position 2 and no entry is
  // appended again.
  EXPECT_THAT(view->splices, ::testing::ElementsAre(Splice{0, 2, 1, 0}));
}

TEST_F(DrawOrderView, AModelIsListenedToWhileTheViewShowsAnyOfItsDrawables) {
  // Three drawables share the model but the view registers once. It counts the drawables per model
  // and lets go of the reactor, and of the count's own map entry, when the last one is erased.
  EXPECT_EQ(model->attached, 1);
  view->erase(shapes[0].get());
  view->erase(shapes[1].get());
  EXPECT_EQ(model->detached, 0);
  view->erase(shapes[2].get());
  EXPECT_EQ(model->detached, 1);
  EXPECT_EQ(view->modelCounts().count(model.get()), 0u);
}

TEST_F(DrawOrderView, ARefusedDuplicateDoesNotKeepItsModelListenedTo) {
  // The refused add must not raise the model's count. At 4 instead of 3, erasing the three
  // drawables would leave 1 and the reactor would stay registered.
  EXPECT_FALSE(view->add(shapes[0].get(), model.get()));
  view->eraseAll();
  EXPECT_EQ(model->detached, 1);
  EXPECT_TRUE(view->modelCounts().empty());
}

struct ContainerEntries : DrawOrderFixture {
  ContainerEntries() {
    root = addContainer(*view, *model);
    // Synchronised and committed once, so each test starts with a clean container entry and sees
    // only the marks its own changes cause.
    view->syncOverlayEntries();
    view->commitItems(0);
  }
  uint32_t syncedMark() {
    view->syncOverlayEntries();
    // The mark is read between the two steps: the sync sets it and commitItems() wipes it. The
    // commit also gives the next call a clean start, so a mark never carries over.
    const uint32_t mark = view->drawOrderData(0)->entries[0].mark;
    view->commitItems(0);
    return mark;
  }

  KvSmartPtr<RecordingView> view = addView();
  KvSmartPtr<TestShape> root;
};

TEST_F(ContainerEntries, ChangesDecideHowMuchOfAContainerIsRebuilt) {
  ASSERT_EQ(view->drawOrderData(0)->entries[0].kind, View::kKindContainer);
  EXPECT_EQ(syncedMark(), View::kMarkClean);

  view->setMode(KvGsView::kFlatShaded);
  EXPECT_EQ(syncedMark(), View::kMarkRebuild);

  // The notifications as the model's reactors hear them, its cached graphics left valid.
  view->modelReactor()->onModified(model.get(), children[0].get(), root.get());
  // Calling the reactor directly skips the model's own handling, so the child's cached graphics
  // survive and only the contents count as changed. The last case goes through the model, which
  // drops the graphics, and gets a full rebuild.
  EXPECT_EQ(syncedMark(), View::kMarkContentsChangedQuiet);

  view->modelReactor()->onAdded(model.get(), children[0].get(), root.get());
  EXPECT_EQ(syncedMark(), View::kMarkContentsChanged);
  EXPECT_EQ(syncedMark(), View::kMarkClean) << "the model's changes were consumed";

  view->freezeLayer(reinterpret_cast<KvGiObjectId>(7));
  // Freezing a layer goes further than a rebuild mark: the entry is treated as if it had just been
  // added.
  EXPECT_EQ(syncedMark(), View::kMarkNew);

  model->onModified(children[0].get(), root.get());
  EXPECT_EQ(syncedMark(), View::kMarkRebuild) << "the model dropped the child's graphics";
}

// A child that leaves the container is no change the model's flags show: the container counts it for the view.
TEST_F(ContainerEntries, AChildThatLeftTheContainerRebuildsItsEntry) {
  KvGsContainerNode* container = model->containerNode(root.get(), false);
  KvSmartPtr<TestShape> second = makeObject<TestShape>();
  KvGsEntityNode* node = model->entityNode(second.get(), true);
  const uint32_t localId = view->localViewportId(model.get());
  // Slots are indexed by the view's local id, so there must be one more than that id: id 2 needs 3
  // slots. This has to come before setMetafile() stores into the slot.
  node->reserveSlots(localId + 1);
  node->setMetafile(localId, nullptr, KvGeExtents3d());
  container->append(node);
  // Appending straight to the container sends no notification, so the entry stays clean. The
  // removal below is the only change that can mark it.
  EXPECT_EQ(syncedMark(), View::kMarkClean);
  container->remove(node);
  EXPECT_EQ(container->numberOfChildrenErased(localId), 1u);
  EXPECT_EQ(syncedMark(), View::kMarkRebuild);
  EXPECT_EQ(container->numberOfChildrenErased(localId), 0u) << "the view's index was built again";
  EXPECT_EQ(syncedMark(), View::kMarkClean);
  // Leaving the container did not take the node from the model, so it is detached while its
  // drawable `second` still exists.
  model->detach(node);
}

TEST_F(DrawOrderView, ARebuildMarkGoesOnlyToTheDrawableWithThatId) {
  KvSmartPtr<TestPersistentShape> persistent = makeObject<TestPersistentShape>(42);
  view->add(persistent.get(), model.get());
  view->syncOverlayEntries();
  view->commitItems(0);
  // The call returns true although nothing is marked, so the result does not say whether a
  // drawable was found. The plain shapes have null ids too and must not be taken as matches.
  EXPECT_TRUE(view->markDrawableForRebuild(nullptr));
  EXPECT_EQ(mark(0), View::kMarkClean) << "a null id matches no drawable";
  view->markDrawableForRebuild(reinterpret_cast<KvGiObjectId>(42));
  EXPECT_EQ(mark(3), View::kMarkRebuild);
  EXPECT_EQ(mark(0), View::kMarkClean);
}

// A property change reaches the view through its model; only a property whose change rebuilds graphics marks the
// object's entry.
TEST_F(DrawOrderView, APropertyThatRebuildsGraphicsMarksItsObjectForRebuilding) {
  // A minimal descriptor whose only varying part is its flags, so the two instances below differ
  // in nothing but whether a change rebuilds graphics.
  struct Property : KvRxPropDesc {
    explicit Property(uint32_t flags) : m_flags(flags) {}
    KvString name() const override { return KvString(L"Colour"); }
    KvRxObjectPtr get(const KvRxObject*) const override { return nullptr; }
    void set(KvRxObject*, const KvRxObject*) const override {}
    uint32_t flags() const override { return m_flags; }
    uint32_t m_flags;
  };
  const KvSmartPtr<Property> plain = makeObject<Property>(0u);
  const KvSmartPtr<Property> rebuilding = makeObject<Property>(uint32_t{KvRxPropDesc::kRebuildsGraphics});
  // A database record whose database is gone: it opens to nothing, so it has no owner.
  const KvDbObjectId record(new KvDbStub(nullptr, 42));
  const KvGiObjectId id = record.impl();
  KvSmartPtr<TestPersistentShape> persistent = makeObject<TestPersistentShape>(reinterpret_cast<uintptr_t>(id));
  view->add(persistent.get(), model.get());
  view->syncOverlayEntries();
  view->commitItems(0);
  // Three notifications that must mark nothing: a property without the rebuild flag, no property
  // at all, and a rebuilding property without an object id.
  model->onPropertyModified(id, plain.get());
  model->onPropertyModified(id, nullptr);
  model->onPropertyModified(nullptr, rebuilding.get());
  EXPECT_EQ(mark(3), View::kMarkClean);
  model->onPropertyModified(id, rebuilding.get());
  EXPECT_EQ(mark(3), View::kMarkRebuild);
  EXPECT_EQ(mark(0), View::kMarkClean);
}

// An attribute is no root drawable of the view: a change of its text rebuilds the block reference that owns it.
TEST_F(DrawOrderView, AnAttributesTextRebuildsTheBlockReferenceThatOwnsIt) {
  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  // The attribute needs a real owner that can be found from its id, so the block reference is
  // placed in a database instead of using a bare test shape.
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
  KvDbObjectId referenceId;
  ASSERT_EQ(space->appendKvDbEntity(referenceId, KvRxObjectImpl<KvDbBlockReference>::createObject().get()), Kvix::eOk);
  space->close();
  auto reference = kvdbOpenObjectAs<KvDbBlockReference>(referenceId, KvDb::OpenMode::kForWrite);
  KvDbObjectId attributeId;
  auto attribute = KvRxObjectImpl<KvDbAttribute>::createObject();
  ASSERT_EQ(reference->appendAttribute(attributeId, attribute.get()), Kvix::eOk);
  reference->close();

  view->add(reference.get(), model.get());
  view->syncOverlayEntries();
  view->commitItems(0);
  const KvRxPropDesc* text = attribute->findProperty(L"TextString");
  ASSERT_TRUE(text);
  // The id is the attribute's, which matches no entry. The mark must reach entry 3, the block
  // reference, through the attribute's owner.
  model->onPropertyModified(attributeId.impl(), text);
  EXPECT_EQ(mark(3), View::kMarkRebuild);
  EXPECT_EQ(mark(0), View::kMarkClean);
  // The view belongs to the fixture and outlives the local database, so it lets go of the block
  // reference before the database is destroyed.
  view->eraseAll();
}

TEST_F(DrawOrderView, ViewsHaveTheSameEntriesOnlyWithTheSameDrawables) {
  KvSmartPtr<RecordingView> other = addView();
  for (auto& shape : shapes)
    other->add(shape.get(), model.get());
  KvSmartPtr<RecordingView> stranger = addView();
  KvSmartPtr<TestShape> strangers[3];
  // These shapes match the first three in number, model and null ids. Only their addresses differ,
  // so a comparison of ids alone would wrongly call the lists equal.
  for (auto& shape : strangers) {
    shape = makeObject<TestShape>();
    stranger->add(shape.get(), model.get());
  }
  for (RecordingView* each : {view.get(), other.get(), stranger.get()})
    each->syncOverlayEntries();
  EXPECT_TRUE(view->hasSameOverlayEntries(other.get(), &main(), 0));
  EXPECT_FALSE(view->hasSameOverlayEntries(stranger.get(), &main(), 0)) << "all their id0 are null";
  EXPECT_FALSE(view->hasSameOverlayEntries(nullptr, &main(), 0));
}

TEST_F(DrawOrderView, UnsharingHandsAPartnerItsOwnItemsAgain) {
  KvSmartPtr<RecordingView> other = addView();
  other->add(shapes[0].get(), model.get());
  other->syncOverlayEntries();
  other->commitItems(0);
  // The partnership is set by hand on one side only: `other` points at `view`, and it is `view`
  // that unshares. It therefore has to look for views that share with it, not just clear its own
  // data.
  other->drawOrderData(0)->sharedWith = view.get();
  view->unshareAllOverlays();
  EXPECT_EQ(other->drawOrderData(0)->sharedWith, nullptr);
  // commitItems() reports no splices, so this one comes from the unsharing: the partner's single
  // item is inserted at position 0 with nothing removed.
  EXPECT_THAT(other->splices, ::testing::ElementsAre(Splice{0, 0, 0, 1}));
}

}  // namespace
