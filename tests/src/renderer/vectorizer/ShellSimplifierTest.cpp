// The shell and mesh path of the renderer vectorizer, driven through the platform's walks with the vectorizer's
// state kept by a test double: what reaches the packager per shell, per face and per mode, and what the traits and
// flags hold afterwards.
#include <gmock/gmock.h>

#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "renderer/vectorizer/KvTrVecShellSimplifier.h"
#include "renderer/vectorizer/KvTrVecVectorizerFlags.h"
#include "RecordingMeshSink.h"

namespace {

using ::testing::ElementsAre;

// Counts colour assignments, also those that set the value already held, and passes them on so
// that the traits stay correct.
class CountingTraits : public KvGiLayerTraitsTaker {
 public:
  int trueColorCalls = 0;
  void setTrueColor(const KvCmEntityColor& color) override {
    ++trueColorCalls;
    KvGiLayerTraitsTaker::setTrueColor(color);
  }
};

// The traits the walk changes and the effective traits it reads are the same object here, so a
// colour set for a face is in force at once.
class Context : public KvGiConveyorContext {
 public:
  explicit Context(CountingTraits& traits) : m_traits(traits) {}
  KvGiContext* giContext() const override { return gi; }
  KvGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  const KvGiSubEntityTraitsData& effectiveTraits() const override { return m_traits.data(); }
  const KvGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
  bool regenAbort() const override { return false; }
  void onTraitsModified() override { ++notifications; }
  int notifications = 0;
  // Null, apart from the silhouette test, which points it at a plot context for part of its run.
  KvGiContext* gi = nullptr;

 private:
  CountingTraits& m_traits;
};

// The vectorizer's state as plain members.
class TestShells : public KvTrVecShellSimplifier {
 public:
  // The simplifier reaches its mode through a setter and its flag words through references, so it
  // changes these members directly. Tests preset them before a draw and read them afterwards.
  int mode = 0;
  uint32_t a = 0, b = 0, metafileFlags = 0;
  bool recording = true;
  RecordingSink sink;
  uint64_t textureId = 77;

  int shellRenderMode() const override { return mode; }
  void setShellRenderMode(int m) override { mode = m; }
  uint32_t& flagWordA() override { return a; }
  uint32_t& flagWordB() override { return b; }
  uint32_t& metafileFlagWord() override { return metafileFlags; }
  bool isRecordingMetafile() const override { return recording; }
  KvTrVecShellMeshSink& shellMeshSink() override { return sink; }
  // The empty overrides drop state that no test here looks at.
  void setTraitsNormalsSource(uint16_t) override {}
  void setTraitsBooleanFlag(uint32_t, uint32_t, bool) override {}
  KvTrVecShellVisualStyle shellVisualStyle() const override { return {}; }
  void markDrawStateShaded() override {}
  const KvGiMaterialItem* currentMaterial() const override { return nullptr; }
  const KvGiMapperItem* currentMapper() const override { return nullptr; }
  uint8_t lastAlpha() const override { return 255; }
  void placeRasterImage(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const KvGiRasterImage&,
                        const KvGePoint2d*, uint32_t, bool, double, double, double) override {}
  uint64_t cacheRasterTexture(const KvGiRasterImage&, bool, double, double, double) override { return textureId; }
  KvGeVector3d silhouetteViewDirection() const override { return viewDirection; }
  KvGeVector3d viewDirection;
};

// A graphics context that generates a plot.
class PlotContext : public KvGiDefaultContext {
 public:
  bool isPlotGeneration() const override { return true; }
};

class ShellPath : public ::testing::Test {
 protected:
  ShellPath() {
    traits.setFillType(KvGiFillType::kFillAlways);
    // A colour that no face uses, so a test can tell whether it was put back after the faces.
    traits.setTrueColor(KvCmEntityColor(9, 9, 9));
    // The line above is counted as well; the reset leaves the tests with the calls made while
    // drawing.
    traits.trueColorCalls = 0;
    shells.setDrawContext(&context);
  }
  // Two triangles of a square, the second face's normal given against its vertex order.
  const std::vector<KvGePoint3d> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Both faces run counter-clockwise seen from +z, so their computed normals are (0, 0, 1). They
  // share the diagonal 0-2.
  const std::vector<int32_t> faces = {3, 0, 1, 2, 3, 0, 2, 3};
  void drawSquare(const KvGiFaceData* faceData = nullptr, const KvGiEdgeData* edgeData = nullptr) {
    shells.shellProc(4, square.data(), uint32_t(faces.size()), faces.data(), edgeData, faceData, nullptr);
  }

  // Members are built in the order of declaration, so the traits exist before the context takes
  // its reference to them.
  CountingTraits traits;
  Context context{traits};
  TestShells shells;
};

TEST_F(ShellPath, NothingIsPackedWhileNoMetafileIsRecordedAndTheFlagsStay) {
  shells.recording = false;
  // The flag is set beforehand so that the test can see whether the early way out leaves the word
  // as it was.
  shells.a = KvTrVecFlagA::kEdgeAdjacency;
  drawSquare();
  EXPECT_TRUE(shells.sink.calls.empty());
  EXPECT_EQ(shells.a, KvTrVecFlagA::kEdgeAdjacency);
}

TEST_F(ShellPath, AShellWithoutFaceAttributesGoesOutInOneCall) {
  // Selection markers are per-face data too, but they do not split the shell: both triangles still
  // go out together with their source indices.
  const KvGsMarker markers[] = {1, 2};
  KvGiFaceData data;
  data.setSelectionMarkers(markers);
  drawSquare(&data);
  ASSERT_EQ(shells.sink.calls.size(), 1u);
  EXPECT_THAT(shells.sink.calls[0].codes, ElementsAre(KvTrVecShellCode::kPlainTriangles));
  EXPECT_THAT(shells.sink.calls[0].triangles, ElementsAre(0, 1, 2, 0, 2, 3));
}

TEST_F(ShellPath, FacesWithColoursGoOutOneByOneAndTheColourComesBack) {
  shells.mode = 1;
  const KvCmEntityColor colors[] = {KvCmEntityColor(255, 0, 0), KvCmEntityColor(0, 255, 0)};
  const uint8_t visibility[] = {1, 1};
  KvGiFaceData data;
  data.setTrueColors(colors);
  data.setVisibility(visibility);
  drawSquare(&data);
  ASSERT_EQ(shells.sink.calls.size(), 2u);
  EXPECT_EQ(shells.sink.calls[0].vertices.size(), 3u);
  // The second face is 0, 2, 3, so its third vertex is the square's corner 3; this proves the
  // order of the two calls.
  EXPECT_EQ(shells.sink.calls[1].vertices[2], square[3]);
  EXPECT_EQ(traits.trueColor(), KvCmEntityColor(9, 9, 9));
  // One call for each face colour and one that puts 9, 9, 9 back. A fourth would mean that the
  // colour is restored between the faces.
  EXPECT_EQ(traits.trueColorCalls, 3);
  // A lower bound, as the draw may report changes of other traits as well.
  EXPECT_GE(context.notifications, 3);
}

TEST_F(ShellPath, AnInvisibleFaceIsSkipped) {
  const uint8_t visibility[] = {0, 1};
  KvGiFaceData data;
  data.setVisibility(visibility);
  drawSquare(&data);
  ASSERT_EQ(shells.sink.calls.size(), 1u);
  EXPECT_EQ(shells.sink.calls[0].vertices[0], square[0]);
  // Both faces start at corner 0, so the first vertex does not tell them apart. The last one does:
  // corner 3 belongs to the second face.
  EXPECT_EQ(shells.sink.calls[0].vertices[2], square[3]);
}

TEST_F(ShellPath, FlatShadingPacksFaceNormalsAndTurnsAGivenNormalThatPointsAgainstTheFace) {
  shells.mode = 3;
  // The first normal points against its face's vertex order, the second agrees with it. Both must
  // arrive as (0, 0, 1).
  const KvGeVector3d normals[] = {{0, 0, -1}, {0, 0, 1}};
  KvGiFaceData data;
  data.setNormals(normals);
  drawSquare(&data);
  ASSERT_EQ(shells.sink.calls.size(), 1u);
  const Call& call = shells.sink.calls[0];
  EXPECT_THAT(call.codes, ElementsAre(KvTrVecShellCode::kNormalTriangles));
  EXPECT_THAT(call.triangleData, ElementsAre(0, 0, 1, 0, 0, 1));
  // The draw must not leave the shading flag set for whatever is drawn next.
  EXPECT_EQ(shells.a & KvTrVecFlagA::kShadedFaces, 0u);
}

TEST_F(ShellPath, ShadingWithEdgesPacksShadedFacesAndTheirEdges) {
  shells.mode = 6;
  drawSquare();
  EXPECT_THAT(shells.sink.codes(), ElementsAre(KvTrVecShellCode::kNormalTriangles, KvTrVecShellCode::kPlainLines));
  // Each triangle's closed outline.
  EXPECT_EQ(shells.sink.calls[1].lines.size(), 12u);
}

TEST_F(ShellPath, InTwoDimensionalModeTheTraitsKeepTheLastFacesColour) {
  const KvCmEntityColor colors[] = {KvCmEntityColor(255, 0, 0), KvCmEntityColor(0, 255, 0)};
  KvGiFaceData data;
  data.setTrueColors(colors);
  drawSquare(&data);
  EXPECT_EQ(shells.sink.calls.size(), 2u);
  // The mode is still 0 here. In mode 1 the same colours are followed by a restore; in this mode
  // the last face's green stays.
  EXPECT_EQ(traits.trueColor(), KvCmEntityColor(0, 255, 0));
}

TEST_F(ShellPath, SilhouetteEdgesOfAPlotAreDrawnWhereTheShellTurnsAwayFromTheView) {
  // Two faces folded along their shared edge (0, 2): the first faces up, the second up and sideways.
  const std::vector<KvGePoint3d> roof = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
  // One entry per edge of each face in the order of the face list, so the fold 0-2 has two
  // entries, one from each face.
  const uint8_t silhouettes[] = {2, 2, 2, 2, 2, 2};
  KvGiEdgeData edges;
  edges.setVisibility(silhouettes);
  // Draws the roof again from an empty sink and counts line segments over all calls, two indices
  // for each.
  auto segments = [&] {
    shells.sink.calls.clear();
    shells.shellProc(4, roof.data(), uint32_t(faces.size()), faces.data(), &edges, nullptr, nullptr);
    size_t lines = 0;
    for (const Call& call : shells.sink.calls)
      lines += call.lines.size() / 2;
    return lines;
  };
  shells.mode = 1;
  traits.setFillType(KvGiFillType::kFillNever);
  // No graphics context is set yet, so nothing reports a plot and all 2 * 3 face edges are drawn,
  // the fold twice.
  EXPECT_EQ(segments(), 6u) << "on screen they are edges like the others";
  auto plot = KvRxObjectImpl<PlotContext>::createObject();
  context.gi = plot.get();
  // The face normals are (0, 0, 1) and (1, -1, 1). Along this direction both give a product of 1,
  // the same sign, so the fold is not on the outline and the four border edges remain.
  shells.viewDirection = {0, 0, 1};
  EXPECT_EQ(segments(), 4u) << "seen from above only the border is the outline";
  // The products are now -0.5 and 1 + 1 - 0.5 = 1.5. The signs differ, so the fold joins the four
  // border edges, once although both faces list it.
  shells.viewDirection = {1, -1, -0.5};
  EXPECT_EQ(segments(), 5u) << "seen from the side the fold is on the outline, drawn once";
  // The plot context belongs to a local pointer and goes away before the fixture does, so the raw
  // pointer to it is cleared.
  context.gi = nullptr;
}

TEST_F(ShellPath, AMeshQuadBecomesTwoTrianglesSharingItsDiagonal) {
  const std::vector<KvGePoint3d> grid = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  shells.meshProc(2, 2, grid.data(), nullptr, nullptr, nullptr);
  ASSERT_EQ(shells.sink.calls.size(), 1u);
  // The diagonal 1-2 is run through in opposite directions, which gives both triangles the same
  // orientation.
  EXPECT_THAT(shells.sink.calls[0].triangles, ElementsAre(0, 1, 2, 3, 2, 1));
}

TEST_F(ShellPath, ARasterImageDrawnAsFacesGetsItsTextureAndCoordinates) {
  auto image = KvGiRasterImagePixels::createObject(4, 2, KvGiRasterImage::tagPixelFormatInfo::bgra32());
  shells.initTexture({10, 20, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), false, 50, 50, 0);
  ASSERT_NE(shells.rasterTexture(), nullptr);
  EXPECT_EQ(shells.rasterTexture()->textureId(), 77u);
  // The corners span 4 by 2 units from the origin given above: the size of the image in pixels
  // times the unit vectors. The mesh therefore covers the image exactly.
  const std::vector<KvGePoint3d> corners = {{10, 20, 0}, {14, 20, 0}, {10, 22, 0}, {14, 22, 0}};
  // The flag is what the draw is given to use the texture; initTexture alone comes before it and
  // uninitTexture after the draw.
  shells.a = KvTrVecFlagA::kRasterTexture;
  shells.mode = 1;
  shells.meshProc(2, 2, corners.data(), nullptr, nullptr, nullptr);
  shells.uninitTexture();
  EXPECT_EQ(shells.rasterTexture(), nullptr);
  EXPECT_EQ(shells.mode, 1);
  // The sink holds copies, so the call can be examined after the texture is gone.
  ASSERT_EQ(shells.sink.calls.size(), 1u);
  const Call& call = shells.sink.calls[0];
  // Channel 0 coordinates (and the normal the attribute mask announces) per vertex.
  ASSERT_EQ(call.records.size(), 4u);
  EXPECT_EQ(call.triangleFlag, 5u);
  // The first vertex is the image origin, which maps to u = 0 and v = 1, as the placement test
  // below also finds.
  EXPECT_FLOAT_EQ(call.attributes[0], 0.0f);
  EXPECT_FLOAT_EQ(call.attributes[1], 1.0f);
}

TEST(RasterTexture, ThePlacementMapsTheImageOntoItsTextureRange) {
  auto image = KvGiRasterImagePixels::createObject(4, 2, KvGiRasterImage::tagPixelFormatInfo::bgra32());
  auto texture = KvTrVecRasterImageSubProcessingPersonal::createObject();
  texture->setPlacement({10, 20, 5}, {2, 0, 0}, {0, 3, 0}, *image);
  // Each row is three factors for x, y and z plus a constant. The v result is subtracted from 1,
  // which turns its direction round.
  auto map = [&](const KvGePoint3d& p) {
    const auto& u = texture->rows().u;
    const auto& v = texture->rows().v;
    return std::pair(p.x * u[0] + p.y * u[1] + p.z * u[2] + u[3], 1 - (p.x * v[0] + p.y * v[1] + p.z * v[2] + v[3]));
  };
  EXPECT_THAT(map({10, 20, 5}), ::testing::Pair(::testing::DoubleNear(0, 1e-12), ::testing::DoubleNear(1, 1e-12)));
  // The far corner is 10 + 4 * 2 = 18 and 20 + 2 * 3 = 26, the image size times the axis vectors.
  // The v row gives -1 there, and 1 - (-1) = 2.
  EXPECT_THAT(map({18, 26, 5}), ::testing::Pair(::testing::DoubleNear(1, 1e-12), ::testing::DoubleNear(2, 1e-12)));
  // Parallel u and v: identity rows over the image size.
  texture->setPlacement({10, 20, 5}, {1, 0, 0}, {2, 0, 0}, *image);
  // 1 / 4 and 1 / 2 for an image of 4 by 2. The constants are 0, so the origin plays no part in
  // this fallback.
  EXPECT_THAT(texture->rows().u, ElementsAre(0.25, 0, 0, 0));
  EXPECT_THAT(texture->rows().v, ElementsAre(0, 0.5, 0, 0));
}

TEST(RasterTexture, TransparencyNeedsARequestAModeAndAFormatThatCarriesIt) {
  struct Case {
    uint32_t bits;
    KvGiRasterImage::TransparencyMode mode;
    int32_t transparentColor;
    bool requested;
    bool shows;
  };
  using Mode = KvGiRasterImage::TransparencyMode;
  // Rows differ in one condition where possible. Alpha needs 32 bits, the request and a mode that
  // is not off. At 8 bits a transparent colour must be set: -1 is none, while 0 is a valid index.
  // At 1 bit the result is true even with -1.
  const Case cases[] = {
      {24, Mode::kAlpha8Bit, -1, true, false},  {32, Mode::kAlpha8Bit, -1, true, true},
      {32, Mode::kAlpha8Bit, -1, false, false}, {32, Mode::kOff, -1, true, false},
      {8, Mode::kAlpha1Bit, -1, true, false},   {8, Mode::kAlpha1Bit, 0, true, true},
      {1, Mode::kAlpha1Bit, -1, true, true},
  };
  for (const Case& c : cases) {
    KvGiRasterImage::tagPixelFormatInfo format = KvGiRasterImage::tagPixelFormatInfo::bgra32();
    // Only the bit count of the 32-bit format is changed, so the cases test the decision by depth
    // and not by the other format fields.
    format.bitsPerPixel = uint8_t(c.bits);
    auto image = KvGiRasterImagePixels::createObject(2, 2, format);
    image->setTransparencyMode(c.mode);
    image->setTransparentColor(c.transparentColor);
    EXPECT_EQ(KvTrVecRasterImageSubProcessingPersonal::showsTransparency(c.requested, *image), c.shows)
        << c.bits << " bits, transparent colour " << c.transparentColor;
  }
}

}  // namespace
