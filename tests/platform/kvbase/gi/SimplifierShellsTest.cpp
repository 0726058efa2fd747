// Shells, meshes, hatches and raster images through the simplifier: filled faces come out as triangles that cover
// the faces' area exactly, holes stay open, wires follow the edges, per-face and per-edge data reach the traits, and
// bad face lists are refused without reading past them.
#include <gmock/gmock.h>

#include <numbers>

#include "GiTestSupport.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

// A 10 x 10 square with a 2 x 2 hole, as one face and its hole.
struct SquareWithHole {
  std::vector<KvGePoint3d> vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                       {4, 4, 0}, {6, 4, 0},  {6, 6, 0},   {4, 6, 0}};
  std::vector<int32_t> faces = {4, 0, 1, 2, 3, -4, 4, 7, 6, 5};
};

TEST(SimplifierShells, FilledShellWithHoleCoversItsArea) {
  Recorder recorder(0.01, true);
  SquareWithHole shape;
  recorder.geometry.shellProc(uint32_t(shape.vertices.size()), shape.vertices.data(), uint32_t(shape.faces.size()),
                              shape.faces.data(), nullptr, nullptr, nullptr);
  EXPECT_NEAR(recorder.geometry.filledArea(), 96.0, 1e-9);
  for (const KvGiRecord& r : recorder.geometry.records)
    ASSERT_EQ(r.kind, KvGiRecord::Kind::kTriangle);
}

TEST(SimplifierShells, UnfilledShellDrawsEveryLoopClosed) {
  Recorder recorder(0.01, false);
  SquareWithHole shape;
  recorder.geometry.shellProc(uint32_t(shape.vertices.size()), shape.vertices.data(), uint32_t(shape.faces.size()),
                              shape.faces.data(), nullptr, nullptr, nullptr);
  ASSERT_EQ(recorder.geometry.records.size(), 2u);
  EXPECT_NEAR(recorder.geometry.lineLength(), 40.0 + 8.0, 1e-12);
}

TEST(SimplifierShells, EdgeVisibilityAndMarkersDrawEdgeByEdge) {
  Recorder recorder(0.01, false);
  const KvGePoint3d vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const int32_t faces[4] = {3, 0, 1, 2};
  const uint8_t visibility[3] = {1, 0, 1};
  const KvGsMarker markers[3] = {11, 12, 13};
  KvGiEdgeData edges;
  edges.setVisibility(visibility);
  edges.setSelectionMarkers(markers);
  recorder.geometry.shellProc(3, vertices, 4, faces, &edges, nullptr, nullptr);
  ASSERT_EQ(recorder.geometry.records.size(), 2u);
  EXPECT_EQ(recorder.geometry.records[0].marker, 11);
  EXPECT_EQ(recorder.geometry.records[1].marker, 13);
  EXPECT_EQ(recorder.context.traits.selectionMarker(), 0) << "the traits are put back after the shell";
}

TEST(SimplifierShells, FaceDataSkipsInvisibleFacesAndSetsFaceColours) {
  Recorder recorder(0.01, true);
  const KvGePoint3d vertices[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int32_t faces[8] = {3, 0, 1, 2, 3, 0, 2, 3};
  const uint8_t visibility[2] = {0, 1};
  const uint16_t colors[2] = {1, 5};
  KvGiFaceData data;
  data.setVisibility(visibility);
  data.setColors(colors);
  recorder.geometry.shellProc(4, vertices, 8, faces, nullptr, &data, nullptr);
  ASSERT_EQ(recorder.geometry.records.size(), 1u);
  EXPECT_EQ(recorder.geometry.records[0].color, KvCmEntityColor::fromIndex(5));
  EXPECT_NEAR(recorder.geometry.filledArea(), 0.5, 1e-12);
}

TEST(SimplifierShells, MalformedFaceListsReadNothingOutside) {
  Recorder recorder(0.01, true);
  const KvGePoint3d vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<std::vector<int32_t>> lists = {
      {3, 0, 1, 5},     // index past the vertices
      {3, 0, -1, 2},    // negative index
      {7, 0, 1, 2},     // count past the end of the list
      {0, 3, 0, 1, 2},  // a zero count ends the walk
  };
  for (const auto& list : lists)
    recorder.geometry.shellProc(3, vertices, uint32_t(list.size()), list.data(), nullptr, nullptr, nullptr);
  EXPECT_TRUE(recorder.geometry.records.empty());
}

TEST(SimplifierMeshes, FilledMeshIsTwoTrianglesPerQuad) {
  Recorder recorder(0.01, true);
  std::vector<KvGePoint3d> grid;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      grid.emplace_back(c, r, 0);
  recorder.geometry.meshProc(3, 4, grid.data(), nullptr, nullptr, nullptr);
  EXPECT_EQ(recorder.geometry.count(KvGiRecord::Kind::kTriangle), 2u * 2 * 3);
  EXPECT_NEAR(recorder.geometry.filledArea(), 6.0, 1e-12);
}

TEST(SimplifierMeshes, WiresRunAlongRowsAndColumns) {
  Recorder recorder(0.01, false);
  std::vector<KvGePoint3d> grid;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      grid.emplace_back(c, r, 0);
  recorder.geometry.meshProc(3, 4, grid.data(), nullptr, nullptr, nullptr);
  EXPECT_EQ(recorder.geometry.records.size(), 3u + 4u);
  EXPECT_NEAR(recorder.geometry.lineLength(), 3 * 3.0 + 4 * 2.0, 1e-12);
}

TEST(SimplifierHatches, ParallelLinesCoverTheFaceAndSkipTheHole) {
  Recorder recorder(0.01, true);
  auto hatch = KvRxObjectImpl<KvGiHatchPattern>::createObject();
  KvGiHatchPatternLine family;
  family.offsetY = 1.0;  // horizontal lines one unit apart through the origin
  hatch->setPatternLines({family});
  recorder.context.traits.setFill(hatch.get());
  SquareWithHole shape;
  recorder.geometry.shellProc(uint32_t(shape.vertices.size()), shape.vertices.data(), uint32_t(shape.faces.size()),
                              shape.faces.data(), nullptr, nullptr, nullptr);
  // Edges count half-open, so the lines at y = 0..9 cross the square (the one along the top edge only touches it)
  // and the lines at y = 4 and 5 lose the hole's 2.
  EXPECT_NEAR(recorder.geometry.lineLength(), 10 * 10.0 - 2 * 2.0, 1e-9);
  EXPECT_EQ(recorder.geometry.count(KvGiRecord::Kind::kTriangle), 0u);
}

TEST(SimplifierHatches, DashesRepeatFromTheBasePoint) {
  Recorder recorder(0.01, true);
  auto hatch = KvRxObjectImpl<KvGiHatchPattern>::createObject();
  KvGiHatchPatternLine family;
  family.angle = std::numbers::pi / 2;  // vertical lines
  family.offsetX = -2.0;                // two units apart (the offset is along the lines' normal)
  family.dashes = {1.0, -1.0};
  hatch->setPatternLines({family});
  recorder.context.traits.setFill(hatch.get());
  const KvGePoint3d square[4] = {{0.5, 0, 0}, {4.5, 0, 0}, {4.5, 4, 0}, {0.5, 4, 0}};
  recorder.geometry.polygonProc(4, square);
  // Lines at x = 2 and 4, each 4 long: dashed half on, half off.
  EXPECT_NEAR(recorder.geometry.lineLength(), 2 * 2.0, 1e-9);
  EXPECT_EQ(recorder.geometry.records.size(), 4u);
}

// A 4 x 2 image whose pixels the tests never read.
class TestImage : public KvGiRasterImage {
 public:
  uint32_t pixelWidth() const override { return 4; }
  uint32_t pixelHeight() const override { return 2; }
  uint32_t colorDepth() const override { return 32; }
  tagPixelFormatInfo pixelFormat() const override { return tagPixelFormatInfo::bgra32(); }
  void scanLines(uint8_t*, uint32_t, uint32_t) const override {}
};

class TexturingRecorder : public KvGiRecordingGeometry {
 public:
  int textures = 0;
  void initTexture(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const KvGiRasterImage*, bool, double,
                   double, double) override {
    ++textures;
  }
};

TEST(SimplifierImages, ImageBecomesTexturedTrianglesOverItsClippedBoundary) {
  TestDrawContext context;
  TexturingRecorder geometry;
  geometry.setDrawContext(&context);
  TestImage image;
  const KvGePoint3d origin(10, 10, 0);
  const KvGeVector3d u(2, 0, 0), v(0, 2, 0);
  geometry.rasterImageProc(origin, u, v, &image, nullptr, 0);
  EXPECT_EQ(geometry.textures, 1);
  EXPECT_NEAR(geometry.filledArea(), (4 * 2.0) * (2 * 2.0), 1e-9) << "4 x 2 pixels of 2 x 2 units";

  geometry.clear();
  // Two corner pixels of the boundary span the pixels' centres: half a pixel less all round than the whole image.
  const KvGePoint2d corners[2] = {{0, 0}, {3, 1}};
  geometry.rasterImageProc(origin, u, v, &image, corners, 2);
  EXPECT_NEAR(geometry.filledArea(), (3 * 2.0) * (1 * 2.0), 1e-9);

  geometry.clear();
  geometry.rasterImageProc(origin, u, KvGeVector3d(), &image, nullptr, 0);
  geometry.rasterImageProc(origin, u, v, nullptr, nullptr, 0);
  EXPECT_TRUE(geometry.records.empty());
}

}  // namespace
