// Which elements each packed primitive becomes: the cutting of long primitives into the pools' element sizes, the
// 2d forms, the flat-arc rule and the reduced-detail point.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <numeric>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/text/KvTrGlyphRecord.h"
#include "PackagerFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Point i lies at x = i, so an x read back from a recorded call names the source index directly.
// The default z of 1 keeps the points off the plane z = 0, where the packager picks its 2d codes
// instead.
std::vector<KvGePoint3d> pointsAlongX(size_t n, double z = 1.0) {
  std::vector<KvGePoint3d> points;
  for (size_t i = 0; i < n; ++i)
    points.push_back({double(i), 0.0, z});
  return points;
}

using Packing = PackagerTest;

// One input size with the element codes it must become, in the order they are packed.
struct CountCase {
  size_t n;
  std::vector<int> codes;
};

TEST_F(Packing, PointListsAreRunsOf64ThenARunOrASinglePoint) {
  // 130 points are 64 + 64 + 2, and a rest of two is still a run. 129 leaves a rest of one, which
  // becomes a single point of code 2 instead. 64 fills one run exactly and must leave no empty
  // element behind.
  for (const CountCase& c : std::vector<CountCase>{{130, {31, 31, 31}}, {129, {31, 31, 2}}, {64, {31}}}) {
    packager.addPointList(uint32_t(c.n), {0, 0, 1}, {1, 0, 0});
    EXPECT_THAT(codes(main().back()), ElementsAreArray(c.codes)) << c.n << " points";
  }
  packager.addPointList(130, {0, 0, 0}, {1, 0, 0});
  EXPECT_THAT(codes(main().back()), ElementsAre(59, 59, 59)) << "flat runs";
}

TEST_F(Packing, PointArraysAreBlocksOf128ThenSinglesOrASet) {
  // The rest after the blocks of 128 decides the form: 131 - 128 = 3 gives three single points,
  // 132 - 128 = 4 gives one set. The counts 3 and 4 show the same border without a block in front.
  for (const CountCase& c :
       std::vector<CountCase>{{128, {6}}, {131, {6, 2, 2, 2}}, {132, {6, 9}}, {3, {2, 2, 2}}, {4, {9}}}) {
    const auto points = pointsAlongX(c.n);
    packager.addPointArray3d(points, 0);
    EXPECT_THAT(codes(main().back()), ElementsAreArray(c.codes)) << c.n << " points";
  }
}

TEST_F(Packing, StripPolylinesShareTheEndPointOfEachBlock) {
  // A strip block takes 128 points and the next one starts again at its last point, so two blocks
  // cover 128 + 127 = 255 points with no rest.
  const auto points = pointsAlongX(255);
  packager.addPolyline3d(points, true, 0);
  EXPECT_THAT(codes(main().back()), ElementsAre(8, 8));
  const auto blocks = storage->callsOf("block");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].points.back().x, 127.0);
  EXPECT_EQ(blocks[1].points.front().x, 127.0);
  EXPECT_EQ(blocks[1].points.back().x, 254.0);
}

TEST_F(Packing, ShortPolylineRestsBecomeLinesFromTheLaterPoint) {
  // 129 points leave the one segment 127-128 after the block, packed as a line. Three points
  // become two lines, while the four segments of five points go out as one element of code 11.
  for (const CountCase& c : std::vector<CountCase>{{128, {8}}, {129, {8, 3}}, {2, {3}}, {3, {3, 3}}, {5, {11}}}) {
    const auto points = pointsAlongX(c.n);
    packager.addPolyline3d(points, true, 0);
    EXPECT_THAT(codes(main().back()), ElementsAreArray(c.codes)) << c.n << " points";
  }
  // The calls of the loop above are dropped, so that the size check below counts the lines of the
  // two-point polyline alone.
  storage->calls.clear();
  const auto two = pointsAlongX(2);
  packager.addPolyline3d(two, true, 0);
  const auto lines = storage->callsOf("line");
  ASSERT_EQ(lines.size(), 1u);
  // The line runs from point 1 back to point 0; swapping the ends would still give code 3, so the
  // order is checked here.
  EXPECT_EQ(lines[0].points[0].x, 1.0);
  EXPECT_EQ(lines[0].points[1].x, 0.0);
}

TEST_F(Packing, IndependentSegmentBlocksDoNotSharePoints) {
  const auto points = pointsAlongX(256);
  packager.addPolyline3d(points, false, 0);
  EXPECT_THAT(codes(main().back()), ElementsAre(7, 7));
  // With independent segments the second block starts at 128, not at 127 as in a strip: repeating
  // a point would shift the pairing of all later segments.
  EXPECT_EQ(storage->callsOf("block")[1].points.front().x, 128.0);
}

TEST_F(Packing, PolygonOutlinesCloseToTheirFirstPoint) {
  // The block covers points 0 to 127. What remains is the segment 127-128 and the closing segment
  // 128-0, each packed as a line of its own.
  const auto p129 = pointsAlongX(129);
  packager.addPolygon(p129);
  EXPECT_THAT(codes(main().back()), ElementsAre(8, 3, 3));
  auto lines = storage->callsOf("line");
  ASSERT_EQ(lines.size(), 2u);
  // These rest lines run forward along the outline, unlike the line of an open two-point polyline,
  // which starts at the later point.
  EXPECT_EQ(lines[0].points[0].x, 127.0);
  EXPECT_EQ(lines[0].points[1].x, 128.0);
  EXPECT_EQ(lines[1].points[0].x, 128.0);
  EXPECT_EQ(lines[1].points[1].x, 0.0);

  storage->calls.clear();
  // 128 points fill the block exactly, so the closing segment 127-0 is the only rest.
  const auto p128 = pointsAlongX(128);
  packager.addPolygon(p128);
  EXPECT_THAT(codes(main().back()), ElementsAre(8, 3));
  lines = storage->callsOf("line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points[0].x, 127.0);
  EXPECT_EQ(lines[0].points[1].x, 0.0);

  storage->calls.clear();
  const auto p3 = pointsAlongX(3);
  packager.addPolygon(p3);
  EXPECT_THAT(codes(main().back()), ElementsAre(11));
  // An outline that fits in one element is closed by the storage's closed form, so its first point
  // is not repeated.
  ASSERT_EQ(storage->callsOf("closed").size(), 1u);
}

// A long outline whose last piece has three or more points: that piece ends at the outline's first point, not at
// its own first point, so no stray edge crosses the outline.
TEST_F(Packing, TheLastPieceOfALongOutlineEndsAtTheOutlinesFirstPoint) {
  const auto points = pointsAlongX(300);
  packager.addPolygon(points);
  EXPECT_THAT(codes(main().back()), ElementsAre(8, 8, 11));
  EXPECT_TRUE(storage->callsOf("closed").empty());
  const auto chunks = storage->callsOf("chunk");
  ASSERT_EQ(chunks.size(), 1u);
  // Two blocks end at point 254. The rest is points 254 to 299, which makes 46, plus the outline's
  // first point again: 47.
  ASSERT_EQ(chunks[0].points.size(), 47u);
  EXPECT_EQ(chunks[0].points.front().x, 254.0);
  EXPECT_EQ(chunks[0].points[45].x, 299.0);
  EXPECT_EQ(chunks[0].points.back().x, 0.0);
}

TEST_F(Packing, TriangleStripsAreBlocksSharingTwoPointsAndAReversedLastTriangle) {
  const auto p128 = pointsAlongX(128);
  packager.addTriangleStrip(p128);
  EXPECT_THAT(codes(main().back()), ElementsAre(33));
  const auto p3 = pointsAlongX(3);
  // Three points are too few for a strip element and become one plain triangle, code 25. Its
  // vertices come in reverse order, 2 first and 0 last.
  packager.addTriangleStrip(p3);
  EXPECT_THAT(codes(main().back()), ElementsAre(25));
  const auto triangles = storage->callsOf("triangle");
  ASSERT_EQ(triangles.size(), 1u);
  EXPECT_EQ(triangles[0].points[0].x, 2.0);
  EXPECT_EQ(triangles[0].points[2].x, 0.0);
  EXPECT_EQ(triangles[0].words[1], 14u) << "band flag byte";
  // Three points more than a full block: they must not be lost, and go out in a second strip
  // element of code 34.
  const auto p131 = pointsAlongX(131);
  packager.addTriangleStrip(p131);
  EXPECT_THAT(codes(main().back()), ElementsAre(33, 34));
}

TEST_F(Packing, FlatArcsBecomeTheirChordOthersStayArcs) {
  struct ArcCase {
    double sweep;
    int code;
  };
  // The chord rule has a lower bound too: a sweep of 1e-7 becomes a line, but 1e-10 stays an arc
  // like 0.5 does. At z = 0 the line has the 2d code 14.
  for (const ArcCase& c : {ArcCase{1e-7, 14}, ArcCase{1e-10, 57}, ArcCase{0.5, 57}}) {
    packager.addEllipticArc({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 0.0, c.sweep, {10, 0, 0});
    EXPECT_THAT(codes(main().back()), ElementsAre(c.code)) << "sweep " << c.sweep;
  }
  // The same flat sweep at z = 1 gives the 3d line, code 3.
  packager.addEllipticArc({0, 0, 1}, {10, 0, 0}, {0, 10, 0}, 0.0, 1e-7, {10, 0, 1});
  EXPECT_THAT(codes(main().back()), ElementsAre(3));
  packager.addEllipticArc({0, 0, 1}, {10, 0, 0}, {0, 10, 0}, 0.0, 2 * std::numbers::pi, {10, 0, 1});
  EXPECT_THAT(codes(main().back()), ElementsAre(28)) << "a full turn is an ellipse";
}

TEST_F(Packing, AnyNonZeroZMakesThe3dForm) {
  packager.addEllipse({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_THAT(codes(main().back()), ElementsAre(56));
  // The z of one axis is enough, and 1e-300 shows that the comparison with zero is exact and has
  // no tolerance.
  packager.addEllipse({0, 0, 0}, {1, 0, 0}, {0, 1, 1e-300});
  EXPECT_THAT(codes(main().back()), ElementsAre(28));
  packager.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_THAT(codes(main().back()), ElementsAre(53));
  // The first point is flat here; the z of the second argument alone selects the 3d form.
  packager.addXlineOrRay({0, 0, 0}, {1, 0, 2}, true);
  EXPECT_THAT(codes(main().back()), ElementsAre(27));
  const KvGePoint3d flatCurve[4] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}};
  packager.addCurveSegment(flatCurve, 1, 2);
  EXPECT_THAT(codes(main().back()), ElementsAre(58));
}

TEST_F(Packing, ReducedDetailStandsInAtLevelOneAndFourOnly) {
  packager.addEllipse({5, 6, 0}, {1, 0, 0}, {0, 1, 0});
  const KvGsGeomData* ellipse = main().back();
  ASSERT_EQ(ellipse->levelCount, 1u);
  EXPECT_EQ(ellipse->lodLimits[0], KvGsGeomData::kNoReducedDetail);
  const auto& reduced = ellipse->elementsAtLevel(1);
  ASSERT_EQ(reduced.count, 1u);
  EXPECT_EQ(reduced.handles[0].code, 13) << "a 2d point for a flat centre";
  EXPECT_EQ(reduced.handles[0].flags & 0x70, 0) << "reduced points are not marked";
  EXPECT_EQ(reduced.attributeIndex, kKvTrNone);
  // The addresses are compared, not the contents: a level without a reduced form must return the
  // full element list itself. Levels 1 and 4 share the one reduced list, 0 and 2 fall back.
  EXPECT_EQ(&ellipse->elementsAtLevel(0), &ellipse->elements);
  EXPECT_EQ(&ellipse->elementsAtLevel(4), &reduced);
  EXPECT_EQ(&ellipse->elementsAtLevel(2), &ellipse->elements);

  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  const KvGsGeomData* triangle = main().back();
  // A triangle has no reduced level, so even level 4 yields its full elements.
  EXPECT_EQ(triangle->levelCount, 0u);
  EXPECT_EQ(&triangle->elementsAtLevel(4), &triangle->elements);
}

TEST_F(Packing, WideSegmentsTellEachElementItsPlaceInTheBand) {
  // Eight points give three elements and four points give one, that is n / 2 - 1: the points form
  // pairs across the band, and neighbouring elements share a pair.
  const auto points = pointsAlongX(8);
  packager.addWideSegments(points, {0, 0, 1});
  EXPECT_THAT(codes(main().back()), ElementsAre(37, 37, 37));
  const auto four = pointsAlongX(4);
  packager.addWideSegments(four, {0, 0, 1});
  EXPECT_THAT(codes(main().back()), ElementsAre(37));
  const uint32_t a = packager.attributeIndex();
  std::vector<uint32_t> words;
  for (const StorageCall& call : storage->callsOf("wide")) {
    words.push_back(call.words[0]);
    EXPECT_EQ(call.words[1], 14u);
  }
  // The first word is the attribute index times 4 plus the place in the band: 2 for the first
  // element, 3 for a middle one, 1 for the last and 0 for an element that stands alone. With index
  // 5 the eight-point band gives 22, 23 and 21, and the four-point band 20. Both bands are
  // expected to use the same index.
  EXPECT_THAT(words, ElementsAre(a * 4 + 2, a * 4 + 3, a * 4 + 1, a * 4 + 0));
}

TEST_F(Packing, TextWithoutGlyphDataMakesNoRecord) {
  KvMfTtfText text;
  packager.addTtfText(text, KvGeMatrix3d());
  // Two ways of having nothing to draw are covered, no glyph set and a glyph record that is empty.
  // Neither may leave a record in the list.
  KvTrGlyphRecord emptyGlyph;
  text.glyph = &emptyGlyph;
  packager.addTtfText(text, KvGeMatrix3d());
  EXPECT_TRUE(main().empty());
}

TEST_F(Packing, HandlesCarryTheOwnerAndPatternFlags) {
  traits.ownerFlag = 1;
  traits.pattern = 2;
  traits.flagByte = 0x13;
  packager.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  // The expected byte is 0x33. The bits 0x10 and 0x20 lie inside the mask 0x70 that a reduced
  // point keeps clear, and 0x03 is the low part of flagByte.
  EXPECT_EQ(main().back()->elements.handles[0].flags, 0x10 | 0x20 | 0x03);
}

}  // namespace
