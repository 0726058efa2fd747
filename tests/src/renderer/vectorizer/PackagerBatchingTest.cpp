// What the packager batches and when it flushes, and the element-attribute records it makes from the traits.
#include <gmock/gmock.h>

#include "PackagerFixture.h"

using ::testing::ElementsAre;

namespace {

using Batching = PackagerTest;
using Attributes = PackagerTest;

// Two points a line make 400 points: three blocks of 128 and a rest of 16, which goes into a
// chunk. The blocks have code 7 and the chunk code 10.
TEST_F(Batching, TwoHundredLinesBecomeThreeBlocksAndAChunk) {
  for (int i = 0; i < 200; ++i)
    packager.addLine({double(i), 0, 1}, {double(i), 1, 1});
  EXPECT_TRUE(main().empty()) << "nothing packed before the flush";
  packager.flush();
  ASSERT_EQ(main().size(), 1u);
  EXPECT_THAT(codes(main()[0]), ElementsAre(7, 7, 7, 10));
  const auto chunks = storage->callsOf("chunk");
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].points.size(), 16u);
}

TEST_F(Batching, PointsShareAnElementPerFlagByteAndForm) {
  for (int i = 0; i < 10; ++i)
    packager.addPoint({double(i), 0, 1});
  packager.flush();
  ASSERT_EQ(main().size(), 1u);
  EXPECT_THAT(codes(main()[0]), ElementsAre(9));

  for (int i = 0; i < 10; ++i)
    packager.addPoint({double(i), 0, 0});
  packager.flush();
  EXPECT_THAT(codes(main().back()), ElementsAre(20)) << "every z 0.0: 2d points";

  packager.addPoint({0, 0, 1});
  // The packager reads the traits at each add, so the two points fall under different flag bytes
  // and make two records. With the records of the two flushes above that is four.
  traits.flagByte = 3;
  packager.addPoint({1, 0, 1});
  packager.flush();
  EXPECT_EQ(main().size(), 4u) << "one record a flag byte";
}

TEST_F(Batching, AnAttributeChangeFlushesWhatWasBatchedUnderTheOldRecord) {
  packager.addLine({0, 0, 1}, {1, 0, 1});
  // Changing the field does nothing by itself; the next addLine compares the traits, flushes the
  // old batch and makes a new record.
  traits.color = KvCmEntityColor::fromRGBM(0xC2FF0000u);
  packager.addLine({0, 1, 1}, {1, 1, 1});
  ASSERT_EQ(main().size(), 1u) << "the first line was flushed by the change";
  packager.flush();
  ASSERT_EQ(main().size(), 2u);
  EXPECT_NE(main()[0]->elements.attributeIndex, main()[1]->elements.attributeIndex);
  EXPECT_EQ(main()[1]->elements.attributeIndex, packager.attributeIndex());
}

// The test never calls flush: with unchanged traits, each point can have been packed only by the
// list switch after it.
TEST_F(Batching, SwitchingListsFlushesIntoTheListThatWasCurrent) {
  packager.addPoint({0, 0, 1});
  packager.selectSecondList();
  packager.addPoint({1, 0, 1});
  packager.selectThirdList();
  packager.addPoint({2, 0, 1});
  packager.selectMainList();
  using List = KvMfGeomDataPackagerHelper::List;
  EXPECT_EQ(packager.records(List::kMain).size(), 1u);
  EXPECT_EQ(packager.records(List::kSecond).size(), 1u);
  EXPECT_EQ(packager.records(List::kThird).size(), 1u);
}

TEST_F(Batching, PointCloudsJoinOneRunInCallOrder) {
  const KvGePoint3d first[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  // The low three bytes are red, green and blue: FF00FF gives 255 + 255 * 65536 = 16711935, and
  // 000001, blue 1, gives 65536. RecordingStorage puts the colour in z, so the points' own z is
  // not seen.
  const KvCmEntityColor colors[3] = {KvCmEntityColor::fromRGBM(0xC2FF00FFu), KvCmEntityColor::fromRGBM(0xC2000001u),
                                     KvCmEntityColor::fromRGBM(0xC2000100u)};
  const KvGePoint3d second[2] = {{3, 0, 0}, {4, 0, 0}};
  packager.addPointCloud(first, colors, {});
  packager.addPointCloud(second, {}, {});
  // An empty cloud adds no points and does not break the run.
  packager.addPointCloud({}, {}, {});
  packager.flush();
  const auto runs = storage->callsOf("coloured");
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].points.size(), 5u);
  EXPECT_EQ(runs[0].points[0].z, 16711935.0) << "red + green * 256 + blue * 65536";
  EXPECT_EQ(runs[0].points[1].z, 65536.0);
  EXPECT_EQ(runs[0].points[3].x, 3.0);
  EXPECT_EQ(runs[0].points[4].z, double(0xFF000000u)) << "no colours";
}

// 40000 and 30000 vertices together make 70000, more than a 16-bit index can reach, so the second
// mesh has to start a batch of its own even though the key and the traits are the same.
TEST_F(Batching, MeshesUnderOneKeyStayBelowSixteenBitIndices) {
  std::vector<KvGePoint3d> big(40000, KvGePoint3d{0, 0, 1});
  std::vector<KvGePoint3d> other(30000, KvGePoint3d{1, 0, 1});
  const uint16_t triangle[3] = {0, 1, 2};
  packager.addIndexedMesh(39, big, triangle, 0);
  EXPECT_TRUE(main().empty());
  packager.addIndexedMesh(39, other, triangle, 0);
  ASSERT_EQ(main().size(), 1u) << "the first batch was packed before the second was appended";
  packager.flush();
  ASSERT_EQ(main().size(), 2u);
  const auto meshes = storage->callsOf("mesh");
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].points.size(), 40000u + 3);
  EXPECT_EQ(meshes[1].points.size(), 30000u + 3);
  // RecordingStorage appends the indices to the vertices, so point 30000 is the first index. It
  // would be 40000 if the offset of the first batch had been carried over.
  EXPECT_EQ(meshes[1].points[30000].x, 0.0) << "a fresh batch keeps its own indices";
}

TEST_F(Batching, LaterMeshesOfABatchIndexPastTheEarlierVertices) {
  const KvGePoint3d a[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  const KvGePoint3d b[4] = {{5, 0, 1}, {6, 0, 1}, {5, 1, 1}, {6, 1, 1}};
  const uint16_t ta[3] = {0, 1, 2};
  const uint16_t tb[6] = {0, 1, 2, 2, 1, 3};
  traits.mesh = true;
  packager.addIndexedMesh(39, a, ta, 0);
  packager.addIndexedMesh(39, b, tb, 0);
  packager.flush();
  const auto meshes = storage->callsOf("mesh");
  ASSERT_EQ(meshes.size(), 1u);
  std::vector<int> indices;
  // The first 7 points are the vertices, 3 of the first mesh and 4 of the second; the indices
  // start after them. Those of the second mesh are raised by 3, so 0, 1, 2, 2, 1, 3 becomes 3, 4,
  // 5, 5, 4, 6.
  for (size_t i = 7; i < meshes[0].points.size(); ++i)
    indices.push_back(int(meshes[0].points[i].x));
  EXPECT_THAT(indices, ElementsAre(0, 1, 2, 3, 4, 5, 5, 4, 6));
  const KvGsGeomData* record = main()[0];
  EXPECT_EQ(record->elements.handles[0].flags & 0x40, 0x40) << "the traits' mesh flag";
  EXPECT_EQ(record->elementsAtLevel(4).handles[0].code, 2) << "the first vertex stands in, 3d";
}

TEST_F(Batching, AFlushOfEmptyBatchesMakesNoRecord) {
  packager.addPoint({0, 0, 1});
  packager.flush();
  packager.flush();
  EXPECT_EQ(main().size(), 1u);
}

TEST_F(Attributes, TheFirstPrimitiveOfAPackageAlwaysMakesARecordAndEqualTraitsShareIt) {
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  packager.addTriangle({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  EXPECT_EQ(storage->callsOf("attrib").size(), 1u);
  // Ending the package also resets the packager, so it no longer has a current attribute record to
  // share.
  endPackage();
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  EXPECT_EQ(storage->callsOf("attrib").size(), 2u) << "unchanged traits, but a new package";
}

TEST_F(Attributes, EachTakenOverFieldMakesANewRecordWhenItChanges) {
  // The value is wider than 32 bits, so the check below can tell that only the low half, 5, gets
  // into the record.
  KvTrVisMaterialIndexTable materials{{77, 0x1'0000'0005ull}};
  traits.materialIndices = &materials;
  // Counts the attribute records that one triangle causes after the edit. The edits add up from
  // call to call, so each is compared with the traits the previous call left.
  auto change = [&](auto&& edit) {
    const size_t before = storage->callsOf("attrib").size();
    edit();
    packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    return storage->callsOf("attrib").size() - before;
  };
  EXPECT_EQ(change([] {}), 1u);
  EXPECT_EQ(change([] {}), 0u);
  EXPECT_EQ(change([&] { traits.color = KvCmEntityColor::fromRGBM(0xC2010203u); }), 1u);
  EXPECT_EQ(change([&] { traits.transparency = KvCmTransparency(uint8_t(10)); }), 1u);
  EXPECT_EQ(change([&] { traits.layerWord = 4; }), 1u);
  EXPECT_EQ(change([&] { traits.materialId = 77; }), 1u);
  EXPECT_EQ(storage->callsOf("attrib").back().words[4], 5u) << "low 32 bits of the table's value";
  EXPECT_EQ(change([&] { traits.lineweight = KvMfGeomLineweight::real(1.0, 1); }), 1u);
  // Lineweights that differ by 1e-11 count as equal, so rounding noise does not break a batch.
  EXPECT_EQ(change([&] { traits.lineweight = KvMfGeomLineweight::real(1.0 + 1e-11, 1); }), 0u);
  EXPECT_EQ(change([&] { traits.materialId = 78; }), 1u);
  EXPECT_EQ(storage->callsOf("attrib").back().words[4], 0u) << "an unknown material";
  // A lookup with operator[] would have added an entry for the missing 78.
  EXPECT_EQ(materials.size(), 1u) << "the renderer's table is only read";
}

TEST_F(Attributes, ColourMethodsTransparencyAndLineweightMakeTheRecordWords) {
  struct Case {
    uint32_t color;
    uint32_t word;
    uint32_t flags;
  };
  // Each row gives a colour, the expected low 24 bits of the colour word and the expected low two
  // flag bits. Red goes lowest: 0xC2102030 has red 0x10, green 0x20 and blue 0x30, so the bytes
  // change their order.
  const Case cases[] = {
      {0xC0000000u, 256, 1}, {0xC2102030u, 0x10 + 0x20 * 256 + 0x30 * 65536, 0},
      {0xC3000005u, 5, 1},   {0xC5000000u, 7, 1},
      {0xC8000000u, 0, 0},
  };
  for (const Case& c : cases) {
    traits.color = KvCmEntityColor::fromRGBM(c.color);
    traits.layerWord += 1;  // forces a record
    packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    const StorageCall record = storage->callsOf("attrib").back();
    // The top byte holds the alpha and is masked out here.
    EXPECT_EQ(record.words[1] & 0x00FFFFFFu, c.word) << std::hex << c.color;
    EXPECT_EQ(record.words[0] & 0x3u, c.flags) << std::hex << c.color;
  }
  traits.color = KvCmEntityColor::fromRGBM(0xC2000000u);
  traits.transparency = KvCmTransparency(uint8_t(0x80));
  traits.lineweight = KvMfGeomLineweight::integer(-1);
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  StorageCall record = storage->callsOf("attrib").back();
  EXPECT_EQ(record.words[1] >> 24, 0x80u) << "alpha in the top byte";
  EXPECT_EQ(record.words[2], 0u);
  EXPECT_EQ(record.words[0] & 0x2u, 0x2u) << "by-layer lineweight";
  traits.transparency = KvCmTransparency(KvCmTransparency::Method::kByLayer);
  traits.lineweight = KvMfGeomLineweight::integer(-3);
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  record = storage->callsOf("attrib").back();
  EXPECT_EQ(record.words[0] & 0x4u, 0x4u) << "by-layer transparency";
  EXPECT_EQ(record.words[2], 0x3FFFFFFCu);
  traits.lineweight = KvMfGeomLineweight::real(0.25, 3);
  traits.drawFlags = KvMfGeomTraitsSource::kNodeFlag | KvMfGeomTraitsSource::kDescriptionFlag;
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  record = storage->callsOf("attrib").back();
  EXPECT_EQ(record.words[2], 3u << 30) << "kind 3 keeps no value";
  EXPECT_EQ(record.words[0] & 0x300u, 0x300u) << "draw flags in main rendering";
}

TEST_F(Attributes, AnOwnerOrPatternChangeFlushesWithoutANewRecord) {
  packager.addPoint({0, 0, 1});
  // The flag goes into the element handle as bit 0x10 and not into the attribute record. So the
  // first point is flushed by the next add, but both elements share one record.
  traits.ownerFlag = 1;
  packager.addPoint({1, 0, 1});
  EXPECT_EQ(main().size(), 1u);
  EXPECT_EQ(storage->callsOf("attrib").size(), 1u);
  packager.flush();
  EXPECT_EQ(main()[1]->elements.handles[0].flags & 0x10, 0x10);
  EXPECT_EQ(main()[0]->elements.handles[0].flags & 0x10, 0);
}

}  // namespace
