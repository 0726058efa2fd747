// Shell and mesh packing against what the packager receives: direct and chunked forms, chunk limits checked by
// rebuilding every primitive from its chunk, attribute floats, segment vectors and the weld of duplicated vertices.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "renderer/vectorizer/KvTrVecShellPacking.h"
#include "renderer/vectorizer/KvTrVecVectorizerFlags.h"
#include "RecordingMeshSink.h"

namespace {

using ::testing::ElementsAre;

// Positions are unique per index: 70001 lies at x = 1, y = 70, from the remainder and the integer
// quotient by 1000. Comparing positions is therefore enough to tell which source vertex a chunk
// holds.
std::vector<KvGePoint3d> gridVertices(uint32_t count) {
  std::vector<KvGePoint3d> vertices;
  for (uint32_t i = 0; i < count; ++i)
    vertices.emplace_back(double(i % 1000), double(i / 1000), 0.5);
  return vertices;
}

class ShellPacking : public ::testing::Test {
 protected:
  // Builds a fresh input from the fixture's members for each call, so a test changes flagsA,
  // renderMode or vertexData before the call that is meant to see it.
  KvTrVecShellInput input(const std::vector<KvGePoint3d>& vertices) {
    KvTrVecShellInput in;
    in.flagsA = flagsA;
    in.flagsB = flagsB;
    in.renderMode = renderMode;
    in.normalsWanted = true;
    in.vertices = vertices;
    in.vertexData = vertexData;
    return in;
  }
  void triangles(const std::vector<KvGePoint3d>& vertices, const std::vector<int32_t>& indices,
                 const KvGeVector3d* normal = nullptr) {
    // Written as i + 2 < size, because size() - 2 would wrap around for an empty list. A rest of
    // fewer than three indices is ignored, and all triangles get the same normal.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
      packing.triangleOut(input(vertices), &indices[i], normal);
  }
  void dispatch(const std::vector<KvGePoint3d>& vertices) { packing.dispatchShellPrimitives(input(vertices), sink); }

  uint32_t flagsA = 0, flagsB = 0;
  int renderMode = 1;
  const KvGiVertexData* vertexData = nullptr;
  KvTrVecShellPacking packing;
  RecordingSink sink;
};

TEST_F(ShellPacking, TenTrianglesOfAHugeShellGoOutAsOneChunkOfTheirOwnVertices) {
  // 70000 vertices are more than a 16-bit index can address, so the whole list cannot go out as it
  // is.
  const std::vector<KvGePoint3d> vertices = gridVertices(70000);
  std::vector<int32_t> indices;
  for (int32_t t = 0; t < 10; ++t)
    indices.insert(indices.end(), {t * 7000, t * 7000 + 1, t * 7000 + 1000});
  // Primitives are collected only into open ranges, so both are pushed before the first triangle.
  packing.pushTriangleRange(0);
  packing.pushLineRange(0);
  triangles(vertices, indices);
  dispatch(vertices);
  ASSERT_EQ(sink.calls.size(), 1u);
  const Call& call = sink.calls[0];
  EXPECT_THAT(call.codes, ElementsAre(KvTrVecShellCode::kPlainTriangles));
  // The ten triangles share no vertex, so the chunk holds 10 * 3 of them, renumbered from 0. The
  // loop below goes through the new indices back to the source positions.
  EXPECT_EQ(call.vertices.size(), 30u);
  for (size_t i = 0; i < indices.size(); ++i)
    EXPECT_EQ(call.vertices[call.triangles[i]], vertices[size_t(indices[i])]);
}

TEST_F(ShellPacking, ASmallShellGoesOutOverItsWholeVertexList) {
  const std::vector<KvGePoint3d> vertices = gridVertices(4);
  // The value given to the range comes back as the flag of the triangles packed from it.
  packing.pushTriangleRange(3);
  packing.pushLineRange(0);
  triangles(vertices, {0, 1, 2, 2, 1, 3});
  dispatch(vertices);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].vertices.size(), 4u);
  EXPECT_THAT(sink.calls[0].triangles, ElementsAre(0, 1, 2, 2, 1, 3));
  EXPECT_EQ(sink.calls[0].triangleFlag, 3u);
}

// Every primitive rebuilt from its chunk must be one of the source primitives, in order, each exactly once.
TEST_F(ShellPacking, ChunksStayWithinTheLimitsAndSplitNoPrimitive) {
  // A new seed for each run; the trace prints it with a failure, so that the run can be repeated
  // by setting the same value here.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  const std::vector<KvGePoint3d> vertices = gridVertices(200000);
  std::uniform_int_distribution<int32_t> pick(0, 199999);
  std::vector<int32_t> tris, lines;
  // 120000 random picks out of 200000 vertices hit about 90000 different ones. That is more than
  // one chunk can address, which is why at least two calls are expected below.
  for (int i = 0; i < 3 * 40000; ++i)
    tris.push_back(pick(random));
  for (int i = 0; i < 2 * 30000; ++i)
    lines.push_back(pick(random));
  // The first pass packs triangles alone, the second together with lines, where the chunk limit is
  // two vertices lower.
  for (bool pair : {false, true}) {
    sink.calls.clear();
    packing.pushTriangleRange(0);
    packing.pushLineRange(0);
    triangles(vertices, tris);
    if (pair)
      packing.polylineOut(input(vertices), uint32_t(lines.size()), lines.data());  // one long polyline
    dispatch(vertices);
    std::vector<KvGePoint3d> rebuilt;
    for (const Call& call : sink.calls) {
      EXPECT_LE(call.vertices.size(), pair ? 65533u : 65535u);
      for (uint16_t index : call.triangles)
        rebuilt.push_back(call.vertices.at(index));
      // A chunk border inside a triangle would leave an index count that is not a multiple of
      // three.
      EXPECT_EQ(call.triangles.size() % 3, 0u);
    }
    EXPECT_GE(sink.calls.size(), 2u);
    ASSERT_EQ(rebuilt.size(), tris.size());
    for (size_t i = 0; i < tris.size(); ++i)
      ASSERT_EQ(rebuilt[i], vertices[size_t(tris[i])]) << i;
    // Popping cuts the collected primitives away again, so the second pass starts with empty lists
    // on the same packing object.
    packing.popLineRange();
    packing.popTriangleRange();
  }
}

TEST_F(ShellPacking, AVertexColourIsStoredAsItsNumericValue) {
  const std::vector<KvGePoint3d> vertices = gridVertices(3);
  const KvCmEntityColor colors[] = {KvCmEntityColor(255, 0, 255), KvCmEntityColor(1, 2, 3), KvCmEntityColor(0, 0, 0)};
  KvGiVertexData data;
  data.setTrueColors(colors);
  vertexData = &data;
  // The colours arrive through vertexData and the flag together; input() passes both on with each
  // call.
  flagsA = KvTrVecFlagA::kVertexColors;
  packing.pushTriangleRange(0);
  packing.pushLineRange(0);
  triangles(vertices, {0, 1, 2});
  dispatch(vertices);
  ASSERT_EQ(sink.calls.size(), 1u);
  const Call& call = sink.calls[0];
  ASSERT_EQ(call.records.size(), 3u);
  EXPECT_EQ(call.records[0].attributeMask, 0x3u);
  // The first component is the lowest byte: 255 + 0 * 256 + 255 * 65536 = 16711935, and 1 + 2 *
  // 256 + 3 * 65536 = 197121. Values of 24 bits fit a float exactly, so they can be compared
  // without a tolerance.
  EXPECT_THAT(call.attributes, ElementsAre(16711935.0f, 197121.0f, 0.0f));
}

TEST_F(ShellPacking, FlatShadedTrianglesKeepTheirFaceNormalsInEveryChunk) {
  renderMode = 3;
  const std::vector<KvGePoint3d> vertices = gridVertices(100000);
  packing.pushTriangleRange(3);
  packing.pushLineRange(0);
  // No triangle shares a vertex, so 30000 triangles need 90000. A chunk of 65535 vertices holds at
  // most 21845 such triangles, hence two calls.
  for (int32_t t = 0; t < 30000; ++t) {
    const int32_t tri[3] = {t * 3, t * 3 + 1, t * 3 + 2};
    // The z of the normal is the triangle's number. It reaches the sink without being normalised,
    // so a lost, doubled or swapped normal shows up as a gap in the count.
    const KvGeVector3d normal(0, 0, double(t));
    packing.triangleOut(input(vertices), tri, &normal);
  }
  dispatch(vertices);
  ASSERT_EQ(sink.calls.size(), 2u);
  int32_t next = 0;
  for (const Call& call : sink.calls) {
    EXPECT_THAT(call.codes, ElementsAre(KvTrVecShellCode::kNormalTriangles));
    // Three floats per normal and three indices per triangle, so the two lists have the same
    // length.
    ASSERT_EQ(call.triangleData.size(), call.triangles.size());
    for (size_t i = 0; i < call.triangleData.size(); i += 3)
      EXPECT_EQ(call.triangleData[i + 2], float(next++));
  }
  EXPECT_EQ(next, 30000);
}

TEST_F(ShellPacking, SegmentVectorsCarryTheFacesOnBothSides) {
  // Two triangles folded by 90 degrees along the edge 1-2.
  const std::vector<KvGePoint3d> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  flagsA = KvTrVecFlagA::kEdgeAdjacency;
  packing.pushTriangleRange(0);
  packing.pushLineRange(0);
  const KvGeVector3d up(0, 0, 1), side(0, -1, 0);
  // The faces have vertices 0 and 1 in common, so 0-1 is the edge with a face on both sides, while
  // 1-2 belongs to the first face alone.
  const int32_t a[3] = {0, 1, 2}, b[3] = {0, 3, 1};
  packing.triangleOut(input(vertices), a, &up);
  packing.triangleOut(input(vertices), b, &side);
  // One polyline of four points, not two separate segments: it makes 0-1, 1-1 and 1-2, with three
  // floats for each, nine in all.
  const int32_t wire[] = {0, 1, 1, 2};
  packing.polylineOut(input(vertices), 4, wire);
  dispatch(vertices);
  const Call& call = sink.calls.back();
  ASSERT_EQ(call.lineData.size(), 9u);
  // 0-1 has both faces: the first face's normal scaled by the angle between them plus 2.
  const double angle = std::numbers::pi / 2;
  // The first normal is (0, 0, 1), so its z carries the whole factor, pi / 2 + 2, about 3.571. An
  // edge with a single face keeps its normal unscaled, as the last three floats show.
  EXPECT_NEAR(call.lineData[2], angle + 2.0, 1e-6);
  // 1-1 has no length, 1-2 only one face.
  EXPECT_THAT(std::vector<float>(call.lineData.begin() + 3, call.lineData.end()), ElementsAre(0, 0, 0, 0, 0, 1));
}

TEST_F(ShellPacking, DuplicatedVerticesAreWeldedOnceWithoutCollectingASegmentTwice) {
  // Two faces sharing the edge by position but not by index: 0-1 and 3-2 lie on each other.
  const std::vector<KvGePoint3d> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, -1, 0}};
  // Each face is its vertex count followed by its indices. Vertices 3 and 4 repeat the positions
  // of 1 and 0, so the edge 3-4 covers the edge 0-1 in the opposite direction.
  const int32_t faceList[] = {3, 0, 1, 2, 3, 3, 4, 5};
  const uint8_t visibility[] = {2, 1, 1, 2, 1, 1};
  flagsA = KvTrVecFlagA::kEdgeAdjacency;
  // The adjacency needs the raw face list with the edge visibilities, one entry per edge in face
  // order, and gets them before the triangles are collected.
  packing.edgeNormals().setShell(8, faceList, visibility);
  packing.pushTriangleRange(0);
  packing.pushLineRange(0);
  const KvGeVector3d up(0, 0, 1);
  packing.triangleOut(input(vertices), &faceList[1], &up);
  packing.triangleOut(input(vertices), &faceList[5], &up);
  KvTrVecShellInput in = input(vertices);
  // The weld needs this permission. The triangles above went in without it, so the polyline call
  // is the one that triggers it.
  in.mayWeld = true;
  const int32_t wire[] = {2, 0, 1};
  packing.polylineOut(in, 3, wire);
  EXPECT_TRUE(packing.edgeNormals().welded());
  dispatch(vertices);
  const Call& call = sink.calls.back();
  // Two segments with two ends each. If the weld ran the polyline again and kept the first
  // attempt, there would be more.
  ASSERT_EQ(call.lines.size(), 4u);
  const std::vector<KvGePoint3d> ends = {call.vertices[call.lines[0]], call.vertices[call.lines[1]],
                                         call.vertices[call.lines[2]], call.vertices[call.lines[3]]};
  EXPECT_THAT(ends, ElementsAre(vertices[2], vertices[0], vertices[0], vertices[1]));
  // 0-1 now sees the second face too: both normals up, angle 0.
  ASSERT_EQ(call.lineData.size(), 6u);
  // The z of the second segment's vector: angle 0 plus 2. Without the weld the edge 0-1 would know
  // one face and carry the plain normal, with a z of 1.
  EXPECT_FLOAT_EQ(call.lineData[5], 2.0f);
}

TEST_F(ShellPacking, EveryNonEmptyListOfARangeIsPacked) {
  // Plain and normal triangles and plain lines in one range: the pair and the third list.
  renderMode = 3;
  const std::vector<KvGePoint3d> vertices = gridVertices(3);
  packing.pushTriangleRange(0);
  packing.pushLineRange(0);
  const KvGeVector3d up(0, 0, 1);
  const int32_t tri[3] = {0, 1, 2};
  // The same triangle goes into two lists: without a normal into the plain one, with a normal into
  // the normal one. The three-point polyline adds two plain segments.
  packing.triangleOut(input(vertices), tri, nullptr);
  packing.triangleOut(input(vertices), tri, &up);
  packing.polylineOut(input(vertices), 3, tri);
  dispatch(vertices);
  // The plain triangles and lines share one pair call; the normal triangles must still follow in a
  // call of their own.
  EXPECT_THAT(sink.codes(), ElementsAre(KvTrVecShellCode::kPairTriangles, KvTrVecShellCode::kPairLines,
                                        KvTrVecShellCode::kNormalTriangles));
}

TEST_F(ShellPacking, RangesHandOverOnlyTheirOwnPartAndCutItBack) {
  const std::vector<KvGePoint3d> vertices = gridVertices(6);
  const int32_t tri[] = {0, 1, 2, 3, 4, 5};
  packing.polylineOut(input(vertices), 3, tri);  // no line range: nothing
  packing.pushTriangleRange(0);
  packing.pushLineRange(0);
  packing.triangleOut(input(vertices), tri, nullptr);
  // A nested range starts where the collected triangles end, so the dispatch that follows hands
  // over the triangle 3-4-5 alone.
  packing.pushTriangleRange(0);
  packing.triangleOut(input(vertices), tri + 3, nullptr);
  dispatch(vertices);
  packing.popTriangleRange();
  // The pop has removed the inner triangle and made the outer range current again. The first
  // dispatch left the outer triangle in place, so it goes out now.
  dispatch(vertices);
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[0].vertices.size(), 3u);
  EXPECT_EQ(sink.calls[0].vertices[0], vertices[3]);
  EXPECT_EQ(sink.calls[1].vertices.size(), 3u);
  EXPECT_EQ(sink.calls[1].vertices[0], vertices[0]);
  // The polyline sent before any line range was open must not turn up later.
  EXPECT_TRUE(sink.calls[1].lines.empty());
}

TEST_F(ShellPacking, SuppressedOutputCollectsNothing) {
  // The flag is set during collection and during dispatch alike, so this covers the two steps
  // together, not each of them alone.
  flagsB = KvTrVecFlagB::kSuppressOutput;
  const std::vector<KvGePoint3d> vertices = gridVertices(3);
  packing.pushTriangleRange(0);
  packing.pushLineRange(0);
  triangles(vertices, {0, 1, 2});
  dispatch(vertices);
  EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
