// The renderer vectorizer's primitives as they land in the model's element storage: native elements for lines,
// ellipses, arcs and curves, triangles for filled polygons (two at the crossing of a bow-tie, an indexed mesh for a
// tessellation of more than ten), and outlines for degenerate fills.
#include <cmath>
#include <numbers>

#include "VectorizerFixture.h"
#include "kvbase/ge/curves/KvGeNurbCurve3d.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "renderer/storage/KvTrMfElementStorage.h"

namespace {

using Code = KvTrPrimitiveCode;
using Codes = std::vector<uint8_t>;

Codes codes(std::initializer_list<Code> list) {
  Codes out;
  for (Code code : list)
    out.push_back(kvTrCode(code));
  return out;
}

constexpr uint8_t kTessellatedMesh = 40;

// A star of n tips around the origin in the z = 0 plane: 2n points, alternately at radius 10 and 4.
std::vector<KvGePoint3d> star(int tips) {
  std::vector<KvGePoint3d> points;
  for (int i = 0; i < 2 * tips; ++i) {
    const double angle = std::numbers::pi * i / tips;
    const double radius = i % 2 ? 4.0 : 10.0;
    points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
  }
  return points;
}

std::vector<KvGePoint3d> regularPolygon(int n, double z = 0.0) {
  std::vector<KvGePoint3d> points;
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / n;
    points.emplace_back(10.0 * std::cos(angle), 10.0 * std::sin(angle), z);
  }
  return points;
}

struct VectorizerPrimitives : VectorizerFixture {
  Codes filledPolygon(std::vector<KvGePoint3d> points) {
    return codesOf([points](KvGiWorldDraw& draw) { draw.geometry().polygon(uint32_t(points.size()), points.data()); },
                   KvGiFillType::kFillAlways);
  }
};

TEST_F(VectorizerPrimitives, FilledPolygonsBecomeTrianglesOrOneMesh) {
  // A bow-tie: p0p1 crosses p2p3 at (5, 5), so the quad is two triangles meeting there.
  EXPECT_EQ(filledPolygon({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}),
            codes({Code::kTriangle2dA, Code::kTriangle2dA}));
  EXPECT_EQ(filledPolygon(regularPolygon(5)), codes({Code::kTriangle2dA, Code::kTriangle2dA, Code::kTriangle2dA}));
  EXPECT_EQ(filledPolygon(star(12)), Codes{kTessellatedMesh});
  EXPECT_EQ(filledPolygon({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}), codes({Code::kTriangle2dA}));
  EXPECT_EQ(filledPolygon({{0, 0, 1}, {10, 0, 1}, {5, 8, 1}}), codes({Code::kTriangle3dA}));
}

TEST_F(VectorizerPrimitives, TheBowTieMeetsAtItsCrossing) {
  auto metafile = record(
      [](KvGiWorldDraw& draw) {
        const KvGePoint3d quad[4] = {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}};
        draw.geometry().polygon(4, quad);
      },
      KvGiFillType::kFillAlways);
  KvGePoint3d crossing;
  EXPECT_EQ(KvTrVecVectorizer::segmentClosestPoints({0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, crossing), 0u);
  EXPECT_TRUE(crossing.isEqualTo(KvGePoint3d(5, 5, 0)));
  EXPECT_EQ(codesOf(*metafile).size(), 2u);
}

// Four points on one line enclose nothing; they stay visible as the outline they are.
TEST_F(VectorizerPrimitives, CollinearFillsAreDrawnAsOutlines) {
  const Codes collinearQuad = filledPolygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  const Codes collinearTriangle = filledPolygon({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
  for (const Codes* found : {&collinearQuad, &collinearTriangle}) {
    ASSERT_FALSE(found->empty());
    for (uint8_t code : *found) {
      EXPECT_NE(code, kvTrCode(Code::kTriangle2dA));
      EXPECT_NE(code, kvTrCode(Code::kQuadPoint2dA));
      EXPECT_NE(code, kvTrCode(Code::kQuadPoint2dB));
    }
  }
}

TEST_F(VectorizerPrimitives, TheTessellationLimitIsTenThousandPoints) {
  record([](KvGiWorldDraw&) {});
  const std::vector<KvGePoint3d> limit = regularPolygon(10000);
  const std::vector<KvGePoint3d> beyond = regularPolygon(10001);
  EXPECT_FALSE(vectorizer->tessellatePolygon(uint32_t(beyond.size()), beyond.data()));
  const std::vector<KvGePoint3d> far = {{0, 0, 0}, {1e16, 0, 0}, {1e16, 1, 0}, {0, 1, 0}, {-1, 0.5, 0}};
  EXPECT_FALSE(vectorizer->tessellatePolygon(uint32_t(far.size()), far.data()));
  ASSERT_TRUE(vectorizer->hasTessellator());
  // Outside a recording nothing is packed, but the tessellation itself runs.
  EXPECT_TRUE(vectorizer->tessellatePolygon(uint32_t(limit.size()), limit.data()));
}

TEST_F(VectorizerPrimitives, SegmentClosestPointsTellsWhichSegmentsHoldTheCrossing) {
  struct Case {
    KvGePoint3d a0, a1, b0, b1;
    uint32_t answer;
  };
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, 0},           {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 3, 0}, 1},
      {{0, 0, 0}, {2, 0, 0}, {5, -1, 0}, {5, 1, 0}, 2},           {{0, 0, 0}, {2, 0, 0}, {5, 1, 0}, {5, 3, 0}, 3},
      {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 0xFFFFFFFFu},   // parallel
      {{0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, 0xFFFFFFFFu},  // skew
  };
  for (const Case& c : cases) {
    KvGePoint3d crossing;
    EXPECT_EQ(KvTrVecVectorizer::segmentClosestPoints(c.a0, c.a1, c.b0, c.b1, crossing), c.answer);
  }
}

TEST_F(VectorizerPrimitives, CurvesBecomeNativeElements) {
  const KvGeVector3d z(0, 0, 1);
  const KvGeVector3d x(1, 0, 0);
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) { draw.geometry().circle({0, 0, 0}, 5, z); }), codes({Code::kEllipse2d}));
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) { draw.geometry().circle({0, 0, 1}, 5, z); }), codes({Code::kEllipse3d}));
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) {
              draw.geometry().circularArc({0, 0, 0}, 5, z, x, 2.0 * std::numbers::pi, KvGiArcType::kSimple);
            }),
            codes({Code::kEllipse2d}));
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) {
              draw.geometry().circularArc({0, 0, 0}, 5, z, x, 1.5 * std::numbers::pi, KvGiArcType::kSimple);
            }),
            codes({Code::kEllipticArc2d}));
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) {
              draw.geometry().circularArc({5, 0, 0}, {0, 5, 0}, {-5, 0, 0}, KvGiArcType::kSimple);
            }),
            codes({Code::kEllipticArc2d}));
}

// A piecewise cubic of seven control points (interior knot of full multiplicity) is two curve segments.
TEST_F(VectorizerPrimitives, ACubicSplineOfSevenBezierPointsIsTwoSegments) {
  const std::vector<KvGePoint3d> points = {{0, 0, 0},  {1, 2, 0},  {2, 2, 0}, {3, 0, 0},
                                           {4, -2, 0}, {5, -2, 0}, {6, 0, 0}};
  const KvGeNurbCurve3d curve(3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, points);
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) { draw.geometry().nurbs(curve); }),
            codes({Code::kCurveSegment2d, Code::kCurveSegment2d}));
  // A uniform B-spline of five points has two spans: its Bezier form has seven points too.
  const KvGeNurbCurve3d uniform(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                                {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}});
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) { draw.geometry().nurbs(uniform); }),
            codes({Code::kCurveSegment2d, Code::kCurveSegment2d}));
}

TEST_F(VectorizerPrimitives, LinesPointsAndInfiniteLines) {
  const KvGePoint3d same[2] = {{1, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) { draw.geometry().polyline(2, same, nullptr, kKvGiNoMarker); }),
            codes({Code::kPoint2dA}));
  EXPECT_TRUE(codesOf([&](KvGiWorldDraw& draw) { draw.geometry().xline({1, 1, 0}, {1, 1, 0}); }).empty());
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) {
              draw.geometry().xline({0, 0, 0}, {1, 1, 0});
            }),
            codes({Code::kXlineOrRay2d}));
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) {
              draw.geometry().ray({0, 0, 1}, {1, 1, 1});
            }),
            codes({Code::kXlineOrRay3d}));
}

// An empty recording still seals a package, so that the metafile tells the renderer there is nothing to draw.
TEST_F(VectorizerPrimitives, AnEmptyMetafileGetsAnEmptyPackage) {
  auto metafile = record([](KvGiWorldDraw&) {});
  EXPECT_TRUE(metafile->flags() & KvTrVecServerMetafile::kPackageAttached);
  ASSERT_NE(metafile->slot(), nullptr);
  EXPECT_TRUE(readGeomPackage(*metafile->slot()).mainRecords.empty());
  EXPECT_FALSE(vectorizer->isRecording());
  EXPECT_EQ(vectorizer->drawStateDepth(), 0u);
}

}  // namespace

namespace {

// A drawable that fails half-way leaves nothing in the storage once its metafile goes: what was packed is sealed
// into the metafile's package, which removes it.
TEST_F(VectorizerPrimitives, NothingHalfPackedStaysAfterAnException) {
  drawable->set(
      [](KvGiWorldDraw& draw) {
        const KvGePoint3d triangle[3] = {{0, 0, 1}, {10, 0, 1}, {5, 8, 1}};
        draw.geometry().polygon(3, triangle);
        throw KvError(Kvix::eInvalidInput);
      },
      KvGiFillType::kFillAlways);
  KvTrMfElementStorage& storage = model->elementStorage();
  {
    KvGsEntityNode node(*model, drawable.get());
    vectorizer->beginViewVectorization();
    KvRxObjectPtr metafile = vectorizer->newGsMetafile();
    vectorizer->beginMetafile(metafile.get(), &node);
    {
      KvScopeExit end([&] { vectorizer->endMetafile(metafile.get(), &node); });
      EXPECT_THROW(vectorizer->drawDirect(drawable.get()), KvError);
    }
    vectorizer->endViewVectorization();
    EXPECT_EQ(storage.pools().triangle3d.block(0)->live.load(), 1u);
    EXPECT_FALSE(vectorizer->isRecording());
  }
  EXPECT_EQ(storage.pools().triangle3d.block(0)->live.load(), 0u);
  EXPECT_EQ(storage.pools().elementAttrib.buffer.liveCount(), 0u);
}

}  // namespace
