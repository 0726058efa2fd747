// The geometry package in a metafile slot: the layout that readers walk, and a release that takes every element,
// record and attribute out exactly once, and nothing out of a storage whose model is going away.
#include <gmock/gmock.h>

#include "PackagerFixture.h"
#include "renderer/device/KvTrVisMtContext.h"

using ::testing::ElementsAre;

namespace {

using Package = PackagerTest;
using List = KvMfGeomDataPackagerHelper::List;

// Even an empty package has its entries allocated; a null pointer there means that the slot was
// released.
TEST_F(Package, AnEmptyMetafileGetsAnEmptyPackage) {
  endPackage();
  EXPECT_NE(slot.entries, nullptr);
  EXPECT_EQ(slot.itemCount, 0u);
  EXPECT_EQ(slot.attributeCount, 0u);
  EXPECT_EQ(slot.flags, 0);
  releaseGeomPackage(slot);
  EXPECT_EQ(slot.entries, nullptr);
}

TEST_F(Package, ListBlocksLeadTheEntriesAndAttributesFollowTheRecords) {
  struct Case {
    bool second;
    bool third;
    uint16_t flags;
  };
  // The flags are bits: 4 for the second list, 8 for the third, and 12 when both are there.
  for (const Case& c : {Case{true, false, 4}, Case{false, true, 8}, Case{true, true, 12}}) {
    packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    if (c.second) {
      packager.selectSecondList();
      packager.addTriangle({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    }
    if (c.third) {
      packager.selectThirdList();
      packager.addTriangle({0, 0, 3}, {1, 0, 3}, {0, 1, 3});
    }
    packager.selectMainList();
    // Changing a trait between the triangles makes the packager start a new record with a new
    // attribute; this is where the second main record and the second attribute handle come from.
    traits.layerWord += 1;
    packager.addTriangle({0, 0, 4}, {1, 0, 4}, {0, 1, 4});
    // Copied before the package is ended, so that the view read back from the slot can be compared
    // with what the packager had gathered.
    const std::vector<KvGsGeomData*> mainRecords = main();
    const std::vector<KvTrElementHandle> attributes = packager.attributeHandles();
    endPackage();
    EXPECT_EQ(slot.flags, c.flags);
    const KvGsGeomPackageView view = readGeomPackage(slot);
    EXPECT_EQ(view.secondList != nullptr, c.second);
    EXPECT_EQ(view.thirdList != nullptr, c.third);
    if (view.thirdList)
      EXPECT_EQ(view.thirdList->direction.length(), 0.0);
    ASSERT_EQ(view.mainRecords.size(), 2u);
    EXPECT_EQ(view.mainRecords[0], mainRecords[0]);
    ASSERT_EQ(view.attributeHandles.size(), 2u);
    EXPECT_EQ(view.attributeHandles[1], attributes[1]);
    EXPECT_EQ(view.attributeHandles[1].code, 151);
    // The storage's call log goes on growing over the three cases, so only the difference counts
    // for this one.
    const size_t removesBefore = storage->callsOf("removeAttrib").size();
    releaseGeomPackage(slot);
    // The release must clear the list bits, because the next case fills the same slot and expects
    // only its own.
    EXPECT_EQ(slot.flags, 0);
    EXPECT_EQ(storage->callsOf("removeAttrib").size() - removesBefore, 2u);
  }
}

TEST_F(Package, AMeshPairIsRemovedByOneCall) {
  const KvGePoint3d v[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  const uint16_t faces[3] = {0, 1, 2};
  // Index pairs for the outline of the triangle: 0-1, 1-2 and 2-0.
  const uint16_t edges[6] = {0, 1, 1, 2, 2, 0};
  const GlPool::FloatNormalData normals[1] = {{0, 0, 1}};
  packager.addIndexedMeshPair(v, {faces, 41, 0}, {edges, 42, 0});
  packager.addMeshPairWithData(v, {faces, normals, 46, 0}, {edges, {}, 47, 0});
  // Puts pending geometry into records; the checks on main() below rely on it.
  packager.flush();
  ASSERT_EQ(main().size(), 2u);
  EXPECT_THAT(codes(main()[0]), ElementsAre(41, 42));
  EXPECT_THAT(codes(main()[1]), ElementsAre(46, 47));
  endPackage();
  releaseGeomPackage(slot);
  // Two pairs hold four elements but need just two calls, each logged with the code of the pair's
  // first mesh, 41 and 46. Codes 42 and 47 must not show up as removals of their own.
  const auto pairs = storage->callsOf("removePair");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].words[0], 41u);
  EXPECT_EQ(pairs[1].words[0], 46u);
}

TEST_F(Package, OnceTheModelsTeardownBeganNothingIsRemoved) {
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  packager.addEllipse({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
  endPackage();
  // Set after the package is complete, so its handles are real ones that a normal release would
  // remove.
  model->markTearingDown();
  const size_t callsBefore = storage->calls.size();
  const uint64_t trianglesBefore = storage->pools().triangle3d.block(0)->live.load();
  releaseGeomPackage(slot);
  // The slot's own memory is still given back; only the removals from the storage are left out.
  EXPECT_EQ(slot.entries, nullptr);
  EXPECT_EQ(storage->calls.size(), callsBefore) << "no attribute removed";
  EXPECT_EQ(storage->pools().triangle3d.block(0)->live.load(), trianglesBefore);
}

TEST_F(Package, ReleasingRemovesEveryElementItAdded) {
  for (int i = 0; i < 5; ++i)
    packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  endPackage();
  // Five equal triangles are five live elements, so the count also shows that the packager doesn't
  // merge duplicates.
  EXPECT_EQ(storage->pools().triangle3d.block(0)->live.load(), 5u);
  releaseGeomPackage(slot);
  EXPECT_EQ(storage->pools().triangle3d.block(0)->live.load(), 0u);
  EXPECT_EQ(storage->pools().elementAttrib.buffer.liveCount(), 0u);
}

TEST(GeomData, ARecordWithoutHandlesReleasesNothing) {
  KvGsGeomData* record = newGeomData(0);
  EXPECT_EQ(record->elements.attributeIndex, kKvTrNone);
  EXPECT_EQ(record->levelCount, 0u);
  // Null is accepted as the storage because a record without handles has nothing to remove.
  record->releaseElements(nullptr);
  freeGeomData(record);
  KvGsLOD1GeomData* lod = newLodGeomData(2);
  EXPECT_EQ(lod->levelCount, 1u);
  EXPECT_EQ(lod->lodElements.count, 0u);
  EXPECT_FALSE(lod->useLodAtLevel(1));
  // Level 4 lies beyond the record's single level, and the answer must be false all the same.
  EXPECT_FALSE(lod->useLodAtLevel(4));
  // Both handles are set to the empty value first, so the release below finds nothing to remove
  // and can do with a null storage.
  lod->elements.handles[0] = {};
  lod->elements.handles[1] = {};
  lod->releaseElements(nullptr);
  freeGeomData(lod);
}

// The device's slots release their packages when they go back and when the pool goes.
TEST_F(Package, APooledSlotReleasesItsPackageWhenItGoesBackOrThePoolGoes) {
  KvSmartPtr<KvTrVisMtContext> context = KvRxObjectImpl<KvTrVisMtContext>::createObject();
  KvSmartPtr<KvTrVisMetafilesPool> pool =
      KvRxObjectImpl<KvTrVisMetafilesPool>::createObject(context->defaultSubContext());
  KvTrVisMetafileSlot* kept = nullptr;
  for (int i = 0; i < 2; ++i) {
    KvTrVisMetafileSlot* pooled = pool->acquire();
    // The slot needs its model so that a later release can find the storage to take the elements
    // from.
    pooled->storageContext = model.get();
    traits.slot = pooled;
    packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    packager.finishPackage();
    packager.reset();
    // The first slot goes back to the pool and the second is kept, so both ways of releasing a
    // package are covered, and one live triangle is left after the loop.
    if (i == 0)
      pool->release(pooled);
    else
      kept = pooled;
  }
  EXPECT_EQ(storage->pools().triangle3d.block(0)->live.load(), 1u);
  EXPECT_NE(kept->entries, nullptr);
  // This drops the smart pointer and with it the pool, unlike pool->release above, which hands
  // back one slot. From here on kept must not be used, so the check looks only at the storage.
  pool.release();
  EXPECT_EQ(storage->pools().triangle3d.block(0)->live.load(), 0u);
  // The traits still point to a slot that went with the pool, so the fixture's own slot is put
  // back.
  traits.slot = &slot;
}

}  // namespace

namespace {

TEST_F(Package, WithoutASlotTheRecordsAreDiscardedAndTheirElementsRemoved) {
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  // The triangle is added while there is a slot, and the slot is taken away only before finishing,
  // so an element and an attribute exist that have to be undone.
  traits.slot = nullptr;
  packager.finishPackage();
  packager.reset();
  EXPECT_EQ(storage->pools().triangle3d.block(0)->live.load(), 0u);
  EXPECT_EQ(storage->pools().elementAttrib.buffer.liveCount(), 0u);
  traits.slot = &slot;
}

TEST_F(Package, ASecondPackageForOneSlotReleasesTheFirst) {
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  packager.finishPackage();
  packager.reset();
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  // No release is called in between: finishing into an occupied slot must itself release the old
  // package, which leaves one live triangle and not two.
  packager.finishPackage();
  packager.reset();
  EXPECT_EQ(storage->pools().triangle3d.block(0)->live.load(), 1u);
}

}  // namespace
