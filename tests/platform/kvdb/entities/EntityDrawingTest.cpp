// Each entity kind drawn into a recording geometry: the primitives it sends, with their points and traits.
//
// Sections: curves; polylines; solids, traces, hatches, regions and wipeouts; texts and multiline texts;
// dimensions; faces, meshes and solids with their sub-entities; raster images and the raster module; OLE frames,
// tables and sections; block references, nested blocks and arrays (BlockDrawing).
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "EntityRecorder.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#ifdef _WIN32
#include "kvbase/rx/KvRxDynamicLinker.h"
#endif
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbGripPoints.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/annotations/KvDbDimension.h"
#include "kvdb/entities/curves/KvDbEllipse.h"
#include "kvdb/entities/fills/KvDbFilledEntities.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/entities/solids/KvDbMeshEntities.h"
#include "kvdb/entities/images/KvDbOle2Frame.h"
#include "kvdb/entities/curves/KvDbPolylines.h"
#include "kvdb/entities/images/KvDbRasterImage.h"
#include "kvdb/entities/solids/KvDbSection.h"
#include "kvdb/entities/images/KvRasterImageBGRA.h"
#include "kvdb/entities/curves/KvDbSpline.h"
#include "kvdb/entities/annotations/KvDbTable.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "kvdb/entities/raster/KvRasterDecoder.h"
#include "support/ScopeExit.h"

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::SizeIs;

namespace {

constexpr double kPi = std::numbers::pi;

// Passes its arguments on to the constructor and returns a counted pointer, so the entities in
// these tests need no explicit delete.
template <class T, class... Args>
KvSmartPtr<T> make(Args&&... args) {
  return KvRxObjectImpl<T>::createObject(std::forward<Args>(args)...);
}

// Draws the entity once into a new recorder and returns it by value. Tests that take a primitive
// straight from the result copy it, because the recorder is a temporary that ends with the
// statement.
EntityRecorder recordOf(const KvDbEntity& entity, KvGiRegenType regen = KvGiRegenType::kStandardDisplay) {
  EntityRecorder recorder(regen);
  recorder.record(entity);
  return recorder;
}

// Compares axis by axis with a tolerance of 1e-9. It needs nothing but x, y and z, so it serves
// for points as well as for vectors such as u and v.
MATCHER_P3(At, x, y, z, "") {
  return std::fabs(arg.x - x) < 1e-9 && std::fabs(arg.y - y) < 1e-9 && std::fabs(arg.z - z) < 1e-9;
}

// The entity is made by a function, so it is built when its case runs and the table can mix entity
// classes.
struct CurveCase {
  const char* name;
  std::function<KvDbEntityPtr()> make;
  std::vector<std::string> kinds;
};

TEST(EntityDrawing, CurvesDrawAsTheirOwnPrimitive) {
  // The kind names what reaches the geometry, not the entity: a line arrives as a polyline of two
  // points, and a point as a polypoint.
  const CurveCase cases[] = {
      {"line", [] { return make<KvDbLine>(KvGePoint3d(1, 2, 0), KvGePoint3d(3, 4, 0)); }, {"polyline"}},
      {"ray",
       [] {
         auto ray = make<KvDbRay>();
         ray->setUnitDir(KvGeVector3d(0, 2, 0));
         return ray;
       },
       {"ray"}},
      {"xline", [] { return make<KvDbXline>(); }, {"xline"}},
      {"point", [] { return make<KvDbPoint>(); }, {"polypoint"}},
      {"circle", [] { return make<KvDbCircle>(); }, {"circle"}},
      {"arc", [] { return make<KvDbArc>(); }, {"circularArc"}},
      {"ellipse", [] { return make<KvDbEllipse>(); }, {"ellipArc"}},
      {"spline",
       [] {
         auto spline = make<KvDbSpline>();
         spline->setNurbsData(2, {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 0, 0)});
         return spline;
       },
       {"nurbs"}},
  };
  for (const CurveCase& c : cases)
    EXPECT_EQ(recordOf(*c.make()).kinds(), c.kinds) << c.name;
}

TEST(EntityDrawing, CurvesCarryTheirGeometry) {
  auto ray = make<KvDbRay>();
  ray->setBasePoint(KvGePoint3d(1, 1, 0));
  // The direction is normalised when it is set, so (0, 5, 0) becomes (0, 1, 0). The ray is then
  // sent as its base point (1, 1, 0) and the point one unit further, (1, 2, 0).
  ray->setUnitDir(KvGeVector3d(0, 5, 0));
  EXPECT_THAT(recordOf(*ray).primitives()[0].points, ElementsAre(At(1, 1, 0), At(1, 2, 0)));

  auto arc = make<KvDbArc>();
  arc->setCenter(KvGePoint3d(10, 0, 0));
  arc->setRadius(2);
  // The start angle is larger than the end angle, so the arc passes through angle 0. The sweep is
  // pi/2 - 3pi/2 + 2pi = pi, and must not come out as -pi.
  arc->setStartAngle(3 * kPi / 2);
  arc->setEndAngle(kPi / 2);
  const RecordedPrimitive drawn = recordOf(*arc).primitives()[0];
  // Counter-clockwise from the bottom through 0 to the top: half a turn, starting straight down.
  EXPECT_NEAR(drawn.sweep, kPi, 1e-12);
  EXPECT_THAT(drawn.points[1], At(10, -2, 0));

  auto spline = make<KvDbSpline>();
  // A curve of degree 3 needs at least four control points, so two are refused.
  EXPECT_EQ(spline->setNurbsData(3, {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0)}), Kvix::eInvalidInput);
  ASSERT_EQ(
      spline->setNurbsData(2, {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 0, 0), KvGePoint3d(3, 1, 0)}),
      Kvix::eOk);
  // Four points of degree 2 need 4 + 2 + 1 = 7 knots. The end knots are repeated three times,
  // which makes the curve start and end on its outer control points, and one knot is left for the
  // middle at 0.5.
  EXPECT_THAT(spline->knots(), ElementsAre(0, 0, 0, 0.5, 1, 1, 1));
}

TEST(EntityDrawing, PolylinesKeepWidthsAndBulgesForThePlinePrimitive) {
  auto polyline = make<KvDbPolyline>();
  // The second member of a vertex is the bulge of the segment that starts there. A vertex without
  // one starts a straight segment.
  polyline->setVertices({{KvGePoint2d(230, 65), 0.5}, {KvGePoint2d(350, 65)}});
  polyline->setConstantWidth(6);
  const RecordedPrimitive drawn = recordOf(*polyline).primitives().at(0);
  EXPECT_EQ(drawn.kind, "pline");
  EXPECT_THAT(drawn.points, ElementsAre(At(230, 65, 0), At(350, 65, 0)));
  // For a pline the recorder keeps the width in radius and the bulge in sweep, so these two lines
  // check the width 6 and the bulge 0.5.
  EXPECT_EQ(drawn.radius, 6);
  EXPECT_EQ(drawn.sweep, 0.5);
  EXPECT_EQ(drawn.fillType, KvGiFillType::kFillAlways);

  KvGeExtents3d extents;
  ASSERT_TRUE(polyline->bounds(extents));
  // Half the width of 6 reaches 3 below the axis. The bulge lowers the box much further, by 0.5 x
  // 60 = 30 on a chord of 120, so this is a loose upper limit.
  EXPECT_LE(extents.minPoint().y, 65 - 3);

  // A half circle bulges one radius beyond its chord, and no further.
  auto arc = make<KvDbPolyline>();
  // A bulge is the tangent of a quarter of the arc's angle. With 1 the angle is 4 x atan(1) = pi,
  // so the chord of 2 gives a half circle of radius 1. It runs below the chord because a positive
  // bulge turns counter-clockwise.
  arc->setVertices({{KvGePoint2d(0, 0), 1.0}, {KvGePoint2d(2, 0)}});
  // Uses the extents object of the polyline above again, so bounds has to replace its contents.
  // Merging would leave the maximum y at 65 or more instead of 0.
  ASSERT_TRUE(arc->bounds(extents));
  EXPECT_NEAR(extents.minPoint().y, -1, 2e-3);  // within a thousandth of the chord
  EXPECT_NEAR(extents.maxPoint().y, 0, 1e-12);

  auto closed = make<KvDb3dPolyline>();
  closed->setVertices({KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 1), KvGePoint3d(1, 1, 2)});
  // Closing is drawn by repeating the first point, so three vertices give four points.
  closed->setClosed(true);
  EXPECT_THAT(recordOf(*closed).primitives().at(0).points,
              ElementsAre(At(0, 0, 0), At(1, 0, 1), At(1, 1, 2), At(0, 0, 0)));
}

TEST(EntityDrawing, SolidAndTraceFillTheirCornersInDrawingOrder) {
  auto square = make<KvDbSolid>();
  // The corners are stored in a zigzag: the third lies above the first, not next to the second.
  // Drawing swaps the last two, in the order 0, 1, 3, 2, since the stored order would give a bow
  // tie.
  const KvGePoint3d corners[4] = {{50, 50, 0}, {150, 50, 0}, {50, 150, 0}, {150, 150, 0}};
  for (int i = 0; i < 4; ++i)
    square->setPointAt(i, corners[i]);
  const RecordedPrimitive drawn = recordOf(*square).primitives().at(0);
  EXPECT_EQ(drawn.kind, "polygon");
  EXPECT_EQ(drawn.fillType, KvGiFillType::kFillAlways);
  EXPECT_THAT(drawn.points, ElementsAre(At(50, 50, 0), At(150, 50, 0), At(150, 150, 0), At(50, 150, 0)));

  // Corner 0 stays at its default, the origin. Corners 2 and 3 are equal, which is how a triangle
  // is stored, and the repeated corner is dropped from the outline.
  auto triangle = make<KvDbTrace>();
  triangle->setPointAt(1, KvGePoint3d(1, 0, 0));
  triangle->setPointAt(2, KvGePoint3d(0, 1, 0));
  triangle->setPointAt(3, KvGePoint3d(0, 1, 0));
  EXPECT_THAT(recordOf(*triangle).primitives().at(0).points, SizeIs(3));
}

// A square of 10 x 10 with a hole of 2 x 2, which leaves the area 100 - 4 = 96 used below. Both
// loops run in the same direction, so a hole cannot be recognised by its orientation here.
std::vector<KvDbLoop> squareWithHole() {
  auto loop = [](double a, double b) {
    return KvDbLoop{{KvGePoint2d(a, a)}, {KvGePoint2d(b, a)}, {KvGePoint2d(b, b)}, {KvGePoint2d(a, b)}};
  };
  return {loop(0, 10), loop(4, 6)};
}

TEST(EntityDrawing, HatchFillsItsOutlineAroundItsHoles) {
  auto hatch = make<KvDbHatch>();
  ASSERT_EQ(hatch->setLoops(squareWithHole()), Kvix::eOk);
  // Lines at 45 degrees with the offset (-1, 1), which is at right angles to them and so keeps
  // neighbouring lines apart. The offset (5, 0) refused at the end runs along its lines of angle 0
  // and gives no spacing.
  ASSERT_EQ(hatch->setPattern({KvGiHatchPatternLine{kPi / 4, 0, 0, -1, 1, {}}}), Kvix::eOk);
  const RecordedPrimitive drawn = recordOf(*hatch).primitives().at(0);
  EXPECT_EQ(drawn.kind, "shell");
  EXPECT_EQ(drawn.fillType, KvGiFillType::kFillAlways);
  // Compares pointers: the shell must carry the hatch's own fill object.
  EXPECT_EQ(drawn.fill, hatch->fill());
  // A face list holds a count followed by that many point indices. The negative count -4 marks the
  // second loop as a hole in the face before it.
  EXPECT_THAT(drawn.faceList, ElementsAre(4, 0, 1, 2, 3, -4, 4, 5, 6, 7));

  ASSERT_EQ(hatch->setGradient(KvGiGradientFill::Kind::kLinear, 0x0000FF, 0xFF0000, 0), Kvix::eOk);
  const RecordedPrimitive gradient = recordOf(*hatch).primitives().at(0);
  EXPECT_TRUE(gradient.drawFlags & static_cast<uint32_t>(KvGiDrawFlag::kDrawGradientFill));
  EXPECT_NE(gradient.fill, nullptr);

  // Pattern lines that lie on top of each other would never end.
  EXPECT_EQ(hatch->setPattern({KvGiHatchPatternLine{0, 0, 0, 5, 0, {}}}), Kvix::eInvalidInput);
}

// A gradient reaches the outputs as triangles whose corners carry its colours: exact at every corner for a linear
// gradient, and refined into small triangles for the kinds whose colour is not linear in the position.
TEST(EntityDrawing, GradientHatchColoursTheCornersOfItsTriangles) {
  auto hatch = make<KvDbHatch>();
  ASSERT_EQ(hatch->setLoops(squareWithHole()), Kvix::eOk);
  // With the angle pi/2 the gradient runs along y, which lets the colour of a corner be worked out
  // from its y alone.
  ASSERT_EQ(hatch->setGradient(KvGiGradientFill::Kind::kLinear, 0x0000FF, 0xFF0000, kPi / 2), Kvix::eOk);
  // Checks that the shell consists of triangles covering the hatch's area and returns their
  // number. It serves both gradient kinds, whose meshes differ in size.
  auto trianglesOf = [](const RecordedPrimitive& shell) {
    double area = 0.0;
    size_t count = 0;
    // A triangle takes four entries in the face list, the count 3 and three indices, hence the
    // step of 4.
    for (size_t i = 0; i < shell.faceList.size(); i += 4, ++count) {
      EXPECT_EQ(shell.faceList[i], 3);
      const KvGePoint3d& a = shell.points[shell.faceList[i + 1]];
      const KvGePoint3d& b = shell.points[shell.faceList[i + 2]];
      const KvGePoint3d& c = shell.points[shell.faceList[i + 3]];
      // Half the cross product of two edges. The absolute value makes the winding irrelevant, so
      // triangles of either direction add up instead of cancelling out.
      area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
    }
    EXPECT_NEAR(area, 96.0, 1e-6) << "the square less its hole";
    return count;
  };
  const RecordedPrimitive linear = recordOf(*hatch).primitives().at(0);
  ASSERT_EQ(linear.kind, "shell");
  // There must be one colour for each point, because the loop below reads both lists with the same
  // index.
  ASSERT_EQ(linear.vertexColors.size(), linear.points.size());
  const size_t linearTriangles = trianglesOf(linear);
  for (size_t i = 0; i < linear.points.size(); ++i) {
    // The first colour (red, 0x0000FF as a host colour) at y = 0, the second (blue) at y = 10.
    const double t = linear.points[i].y / 10.0;
    // A hole corner at y = 4 has t = 0.4, which gives red 153 and blue 102. The tolerance of 0.6
    // leaves room for rounding to whole colour values.
    EXPECT_NEAR(linear.vertexColors[i].red(), 255.0 * (1.0 - t), 0.6) << i;
    EXPECT_NEAR(linear.vertexColors[i].blue(), 255.0 * t, 0.6) << i;
  }

  ASSERT_EQ(hatch->setGradient(KvGiGradientFill::Kind::kSpherical, 0x0000FF, 0xFF0000, 0.0), Kvix::eOk);
  const RecordedPrimitive spherical = recordOf(*hatch).primitives().at(0);
  // A linear gradient is exact on large triangles because colours are blended linearly between
  // corners. The spherical one needs many more, and this asks for over sixteen times as many.
  EXPECT_GT(trianglesOf(spherical), 16 * linearTriangles);
  for (size_t i = 0; i < spherical.points.size(); ++i) {
    const double fromCentre = std::hypot(spherical.points[i].x - 5.0, spherical.points[i].y - 5.0);
    // Blue falls from 255 at the centre (5, 5) to 0 at the outer corners, which are hypot(5, 5)
    // away. A hole corner such as (4, 4) lies at a fifth of that distance and so gets 204.
    EXPECT_NEAR(spherical.vertexColors[i].blue(), 255.0 * (1.0 - fromCentre / std::hypot(5.0, 5.0)), 0.6)
        << spherical.points[i].x << "," << spherical.points[i].y;
  }
}

TEST(EntityDrawing, BulgedLoopsBreakIntoArcsWithinTheDeviation) {
  auto hatch = make<KvDbHatch>();
  // A half disc: the bulge 1 from (0, 0) to (2, 0) runs below the chord, back along the chord.
  ASSERT_EQ(hatch->setLoops({{{KvGePoint2d(0, 0), 1.0}, {KvGePoint2d(2, 0)}}}), Kvix::eOk);
  const RecordedPrimitive drawn = recordOf(*hatch).primitives().at(0);
  // Two vertices went in, so more than eight points show that the arc was divided.
  ASSERT_GT(drawn.points.size(), 8u);
  for (const KvGePoint3d& p : drawn.points) {
    // No point may rise above the chord at y = 0 or leave the circle of radius 1 around (1, 0).
    // Points on the arc itself meet both limits exactly, so a small allowance covers rounding.
    EXPECT_LE(p.y, 1e-9);
    EXPECT_LE(std::hypot(p.x - 1, p.y), 1 + 1e-9);
  }
}

TEST(EntityDrawing, RegionEdgesCarryMarkersAndItsFaceShowsWhenShaded) {
  auto region = make<KvDbRegion>();
  ASSERT_EQ(region->setLoops(squareWithHole()), Kvix::eOk);
  EXPECT_NEAR(region->area(), 96, 1e-9);
  const EntityRecorder wire = recordOf(*region);
  EXPECT_EQ(wire.ofKind("shell").size(), 0u);
  std::vector<KvGsMarker> markers;
  for (const RecordedPrimitive& p : wire.ofKind("polyline"))
    markers.push_back(p.marker);
  // Two loops of four edges: the numbering runs on from the outer loop, 1 to 4, into the hole, 5
  // to 8.
  EXPECT_THAT(markers, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
  // The wireframe recorded above has no shell. The face is added only for a shaded drawing.
  EXPECT_EQ(recordOf(*region, KvGiRegenType::kHideOrShade).ofKind("shell").size(), 1u);

  // The markers name the edges.
  const KvDbObjectIdArray holders;
  std::vector<KvDbFullSubentPath> paths;
  // Marker 9 is one past the last edge. In the next call marker 1 does exist, but it belongs to an
  // edge and not to a face. Both refusals must leave paths empty, as the size checked below shows.
  EXPECT_EQ(region->getSubentPathsAtGsMarker(KvDb::SubentType::kEdge, 9, {}, {}, paths, holders), Kvix::eInvalidInput);
  EXPECT_EQ(region->getSubentPathsAtGsMarker(KvDb::SubentType::kFace, 1, {}, {}, paths, holders), Kvix::eInvalidInput);
  // Marker 6 is the second edge of the hole, so this also covers an edge that is not on the outer
  // loop.
  ASSERT_EQ(region->getSubentPathsAtGsMarker(KvDb::SubentType::kEdge, 6, {}, {}, paths, holders), Kvix::eOk);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].subentId(), KvDbSubentId(KvDb::SubentType::kEdge, 6));
  EXPECT_EQ(paths[0].objectIds().size(), 1u);
  std::vector<int64_t> gsMarkers;
  // The way back: the path just found must lead to the marker it came from.
  ASSERT_EQ(region->getGsMarkersAtSubentPath(paths[0], gsMarkers), Kvix::eOk);
  EXPECT_THAT(gsMarkers, ElementsAre(6));
  // Its grip points: the corners and the centre of its extents.
  const KvDbGripPointsPE* grips = KvDbGripPointsPE::of(region.get());
  ASSERT_TRUE(grips);
  std::vector<KvGePoint3d> points;
  ASSERT_EQ(grips->getGripPoints(region.get(), points), Kvix::eOk);
  // Two opposite corners of the extents and their centre, not one grip for each vertex of the
  // loops.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0], KvGePoint3d(0, 0, 0));
  EXPECT_EQ(points[2], KvGePoint3d(5, 5, 0));
  // A region without loops has no extents to place grips on, which is reported instead of giving
  // points at the origin.
  EXPECT_EQ(grips->getGripPoints(make<KvDbRegion>().get(), points), Kvix::eNotApplicable);
}

TEST(EntityDrawing, WipeoutCoversInItsFillColour) {
  auto wipeout = make<KvDbWipeout>();
  // Two points enclose no area, so the boundary needs at least three.
  ASSERT_EQ(wipeout->setBoundary({KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)}), Kvix::eInvalidInput);
  wipeout->setBoundary({KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0)});
  wipeout->setFillColor(KvCmEntityColor(33, 40, 48));
  const RecordedPrimitive drawn = recordOf(*wipeout).primitives().at(0);
  EXPECT_EQ(drawn.kind, "polygon");
  EXPECT_EQ(drawn.fillType, KvGiFillType::kFillAlways);
  EXPECT_EQ(drawn.trueColor, KvCmEntityColor(33, 40, 48));
  // The mark that keeps an output which skips fills in the background colour from skipping this one.
  EXPECT_EQ(drawn.drawFlags, static_cast<uint32_t>(KvGiDrawFlag::kDrawWipeoutFill));
}

TEST(EntityDrawing, TextsDrawTheirStringAlongTheirRotation) {
  auto text = make<KvDbText>();
  text->setTextString(L"Kitchen");
  text->setHeight(10);
  text->setRotation(kPi / 2);
  const RecordedPrimitive left = recordOf(*text).primitives().at(0);
  EXPECT_EQ(left.kind, "text");
  EXPECT_EQ(left.text, L"Kitchen");
  // The text direction is the rotation as a unit vector. The cosine of pi/2 in floating point is a
  // tiny value rather than an exact 0, which the matcher's tolerance covers.
  EXPECT_THAT(left.u, At(std::cos(kPi / 2), 1, 0));

  // Centred text starts half its measured advance before its insertion point.
  text->setRotation(0);
  text->setHorizontalMode(KvDbTextAlign::Horizontal::kCenter);
  const RecordedPrimitive centred = recordOf(*text).primitives().at(0);
  // Measured with the same height and width factor as the entity, so that the expected start does
  // not depend on which font is found.
  const double advance = KvDbTextDrawing::measure(nullptr, KvDbTextDrawing::giStyle({}, 10, 1), L"Kitchen");
  // Guards the next check: with an advance of 0 it would pass even if centring did nothing.
  EXPECT_GT(advance, 10);
  EXPECT_NEAR(centred.points[0].x, -advance / 2, 1e-9);

  auto definition = make<KvDbAttributeDefinition>();
  // A tag is a single word, so one with a space is refused.
  EXPECT_EQ(definition->setTag(L"TWO WORDS"), Kvix::eInvalidInput);
  definition->setTag(L"NO");
  definition->setTextString(L"D01");
  // The definition shows its tag NO, not its default text D01, which is meant for the attributes.
  EXPECT_EQ(recordOf(*definition).primitives().at(0).text, L"NO");

  auto hidden = make<KvDbAttribute>();
  hidden->setTextString(L"secret");
  hidden->setInvisible(true);
  // An invisible attribute sends nothing at all, not even an empty text.
  EXPECT_THAT(recordOf(*hidden).primitives(), SizeIs(0));
}

TEST(EntityDrawing, MultilineTextBreaksBetweenWordsAtItsWidth) {
  auto mtext = make<KvDbMText>();
  mtext->setLocation(KvGePoint3d(0, 100, 0));
  mtext->setTextHeight(10);
  mtext->setContents(L"one two three\nfour");
  const double oneTwo = KvDbTextDrawing::measure(nullptr, KvDbTextDrawing::giStyle({}, 10, 1), L"one two");
  // One unit wider than "one two", so these two words fit on a line and "three" has to move to the
  // next. The break before "four" comes from the newline instead.
  mtext->setWidth(oneTwo + 1);
  const EntityRecorder drawn = recordOf(*mtext);
  std::vector<std::wstring> lines;
  for (const RecordedPrimitive& p : drawn.ofKind("text"))
    lines.push_back(p.text);
  EXPECT_THAT(lines, ElementsAre(L"one two", L"three", L"four"));
  // Base lines step down by the line spacing from one height below the top.
  const auto texts = drawn.ofKind("text");
  // The location is the top of the text at y = 100. The first base line lies one text height of 10
  // below it, at 90.
  EXPECT_NEAR(texts[0].points[0].y, 90, 1e-9);
  EXPECT_NEAR(texts[1].points[0].y, 90 - 10 * KvDbMText::kLineSpacing, 1e-9);
}

// The plain greedy breaking, one measure per word, beside the one that searches for a line's last word.
std::vector<std::wstring> greedyLines(const std::wstring& contents, double width) {
  const KvGiTextStyle style = KvDbTextDrawing::giStyle({}, 10, 1);
  std::vector<std::wstring> out;
  // The condition includes begin equal to the size, so empty contents and a trailing newline each
  // give one empty line. For "a\n" the passes start at 0 and 2 and yield "a" and "".
  for (size_t begin = 0; begin <= contents.size();) {
    // When no newline is left, find returns the largest value of its type, and the minimum brings
    // it back to the end of the contents.
    size_t end = std::min(contents.find(L'\n', begin), contents.size());
    const std::wstring paragraph = contents.substr(begin, end - begin);
    begin = end + 1;
    std::wstring line;
    for (size_t pos = 0; pos < paragraph.size();) {
      const size_t wordEnd = std::min(paragraph.find(L' ', pos), paragraph.size());
      const std::wstring word = paragraph.substr(pos, wordEnd - pos);
      // Steps over a single space, so two spaces in a row give an empty word between them, and the
      // line keeps both when more text follows.
      pos = wordEnd + 1;
      const std::wstring candidate = line.empty() ? word : line + L' ' + word;
      // The first word of a line is taken without measuring. A word wider than the whole width
      // thus stands alone on its line instead of being pushed on without end.
      if (!line.empty() && KvDbTextDrawing::measure(nullptr, style, candidate) > width) {
        out.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    out.push_back(line);
  }
  return out;
}

TEST(EntityDrawing, MultilineTextBreaksAsThePlainGreedyBreakingDoes) {
  // A fixed seed repeats the same rounds from run to run, and the failure message names the seed
  // and the round.
  const unsigned seed = 2112;
  std::mt19937 random(seed);
  // Chosen for the edge cases: the empty piece makes double spaces, the long run of W exceeds many
  // of the widths, and "x\ny" starts a new paragraph in the middle of the text.
  const std::wstring pieces[] = {L"a", L"word", L"longerword", L"", L"WWWWWWWWWWWWWWWWWW", L"i", L"x\ny"};
  for (int round = 0; round < 200; ++round) {
    std::wstring contents;
    // Zero words is possible, which covers empty contents.
    const int words = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < words; ++i)
      contents += (i ? L" " : L"") + pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
    const double width = std::uniform_real_distribution<double>(1, 400)(random);
    auto mtext = make<KvDbMText>();
    mtext->setTextHeight(10);
    mtext->setContents(contents);
    mtext->setWidth(width);
    ASSERT_EQ(mtext->lines(nullptr), greedyLines(contents, width)) << "seed " << seed << " round " << round;
  }
}

TEST(EntityDrawing, DimensionDrawsExtensionAndDimensionLinesArrowsAndItsMeasure) {
  auto dimension = make<KvDbAlignedDimension>();
  dimension->setXLine1Point(KvGePoint3d(0, 0, 0));
  dimension->setXLine2Point(KvGePoint3d(900, 0, 0));
  dimension->setDimLinePoint(KvGePoint3d(0, -80, 0));
  dimension->setArrowSize(20);
  const EntityRecorder drawn = recordOf(*dimension);
  // The order is fixed: two extension lines, the dimension line, two arrows and the text. The
  // indices used below depend on it.
  EXPECT_THAT(drawn.kinds(), ElementsAre("polyline", "polyline", "polyline", "polygon", "polygon", "text"));
  EXPECT_THAT(drawn.primitives()[2].points, ElementsAre(At(0, -80, 0), At(900, -80, 0)));
  EXPECT_EQ(drawn.primitives()[3].fillType, KvGiFillType::kFillAlways);
  // The first point of an arrow is its tip, which sits on the end of the dimension line.
  EXPECT_THAT(drawn.primitives()[3].points[0], At(0, -80, 0));
  EXPECT_EQ(drawn.primitives()[5].text, L"900");

  auto rotated = make<KvDbRotatedDimension>();
  rotated->setXLine1Point(KvGePoint3d(0, 0, 0));
  rotated->setXLine2Point(KvGePoint3d(30, 40, 0));
  rotated->setRotation(kPi / 2);
  // A rotated dimension measures along its own direction. At 90 degrees that is the difference in
  // y, 40, and not the distance of 50 between the points.
  EXPECT_EQ(rotated->formattedMeasurement(), L"40");
  rotated->setXLine2Point(KvGePoint3d(30, 40.126, 0));
  // Rounded to two decimals, while a whole number such as 40 is shown without any.
  EXPECT_EQ(rotated->formattedMeasurement(), L"40.13");
}

TEST(EntityDrawing, FacesAndMeshesSendTheirFacets) {
  // Vertex 0 keeps its default at the origin, so the three calls below complete the face.
  auto face = make<KvDbFace>();
  face->setVertexAt(1, KvGePoint3d(1, 0, 0));
  face->setVertexAt(2, KvGePoint3d(1, 1, 1));
  face->setVertexAt(3, KvGePoint3d(0, 1, 1));
  face->setEdgeVisibleAt(2, false);
  const RecordedPrimitive shell = recordOf(*face).primitives().at(0);
  EXPECT_THAT(shell.faceList, ElementsAre(4, 0, 1, 2, 3));
  // One flag for each edge, in the order of the vertices. The hidden edge 2 starts at vertex 2.
  EXPECT_THAT(shell.edgeVisibility, ElementsAre(1, 1, 0, 1));

  auto mesh = make<KvDbPolygonMesh>();
  std::vector<KvGePoint3d> grid;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      grid.emplace_back(c, r, 0);
  // Eleven points for a grid of 3 x 4, which needs twelve.
  EXPECT_EQ(mesh->setMesh(3, 4, std::vector<KvGePoint3d>(grid.begin(), grid.end() - 1)), Kvix::eInvalidInput);
  ASSERT_EQ(mesh->setMesh(3, 4, grid), Kvix::eOk);
  mesh->setClosed(true, true);
  const RecordedPrimitive closed = recordOf(*mesh).primitives().at(0);
  // A closed direction repeats its first row or column.
  EXPECT_THAT(closed.faceList, ElementsAre(4, 5));
  // Closing both directions enlarges the grid from 3 x 4 to 4 x 5, and its last point is a copy of
  // the first one at the origin.
  EXPECT_THAT(closed.points.back(), At(0, 0, 0));

  auto polyface = make<KvDbPolyFaceMesh>();
  // Index 3 is one past the last of the three points.
  EXPECT_EQ(polyface->setMesh({KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0)}, {{0, 1, 3}}),
            Kvix::eInvalidInput);
  // The faces differ in their number of corners, which is why each starts with its own count in
  // the recorded list.
  polyface->setMesh({KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0), KvGePoint3d(0, 0, 1)},
                    {{0, 1, 2}, {0, 1, 3, 2}});
  EXPECT_THAT(recordOf(*polyface).primitives().at(0).faceList, ElementsAre(3, 0, 1, 2, 4, 0, 1, 3, 2));
}

TEST(EntityDrawing, SolidFacesAndEdgesAreSubEntitiesByMarker) {
  auto box = make<KvDb3dSolid>();
  ASSERT_EQ(box->createBox(KvGePoint3d(0, 0, 0), KvGeVector3d(2, 3, 4)), Kvix::eOk);
  // The face index here counts from 0 while markers count from 1: face 1 is the one with marker 2,
  // the top at z = 4.
  box->setFaceColor(1, KvCmColor::fromRGB(255, 0, 0));

  // Wireframe: the twelve edges, with markers after the six faces'.
  const EntityRecorder wire = recordOf(*box);
  const auto edges = wire.ofKind("polyline");
  ASSERT_THAT(edges, SizeIs(12));
  // Six faces take the markers 1 to 6, so the twelve edges run from 7 to 18. The edge markers
  // start at 7 even in a wireframe, where no face is drawn.
  EXPECT_EQ(edges.front().marker, 7);
  EXPECT_EQ(edges.back().marker, 18);

  // Shaded: each face a shell with its marker and colour, then the edges.
  const auto faces = recordOf(*box, KvGiRegenType::kHideOrShade).ofKind("shell");
  ASSERT_THAT(faces, SizeIs(6));
  EXPECT_EQ(faces[1].marker, 2);
  EXPECT_EQ(faces[1].trueColor, KvCmEntityColor(255, 0, 0));
  EXPECT_THAT(faces[1].points, Each(::testing::Field(&KvGePoint3d::z, 4.0)));

  std::vector<KvDbFullSubentPath> paths;
  ASSERT_EQ(box->getSubentPathsAtGsMarker(KvDb::SubentType::kFace, 2, {}, {}, paths, {}), Kvix::eOk);
  EXPECT_EQ(paths.at(0).subentId(), KvDbSubentId(KvDb::SubentType::kFace, 2));
  // Marker 7 exists but belongs to the first edge, so it is refused for a face. The list must keep
  // the face path found before, since it is used further down.
  EXPECT_EQ(box->getSubentPathsAtGsMarker(KvDb::SubentType::kFace, 7, {}, {}, paths, {}), Kvix::eInvalidInput);
  // The edge's path is added behind the face's path, which makes paths.at(0) the face and
  // paths.back() the edge from here on.
  ASSERT_EQ(box->getSubentPathsAtGsMarker(KvDb::SubentType::kEdge, 7, {}, {}, paths, {}), Kvix::eOk);
  std::vector<int64_t> markers;
  box->getGsMarkersAtSubentPath(paths.back(), markers);
  EXPECT_THAT(markers, ElementsAre(7));

  // A sub-entity comes back as an entity of its own: a face as a mesh that takes the face's
  // colour, an edge as a line.
  KvDbEntityPtr top = box->subentPtr(paths.at(0));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->isA(), KvDbPolyFaceMesh::desc());
  EXPECT_EQ(top->color(), KvCmColor::fromRGB(255, 0, 0));
  EXPECT_EQ(box->subentPtr(paths.back())->isA(), KvDbLine::desc());

  auto cylinder = make<KvDb3dSolid>();
  ASSERT_EQ(cylinder->createCylinder(KvGePoint3d(0, 0, 0), 1, 2), Kvix::eOk);
  // The wireframe of a cylinder shows its two rims as true circles, not as polylines.
  EXPECT_EQ(recordOf(*cylinder).ofKind("circle").size(), 2u);
  auto torus = make<KvDb3dSolid>();
  // The two radii are equal, which would close the hole of the torus to a point.
  EXPECT_EQ(torus->createTorus(KvGePoint3d(0, 0, 0), 1, 1), Kvix::eInvalidInput);
}

TEST(EntityDrawing, RasterImageStepsOnePixelAlongItsEdges) {
  kvRasterRegisterServices();
  // Runs at every way out of the test, including a failed ASSERT. The test of loading on demand
  // expects to find no services registered.
  const ScopeExit unregister([] { kvRasterUnregisterServices(); });
  auto image = make<KvDbRasterImage>();
  image->setImageFile(L"scenes/emblem.png");
  image->setOrientation(KvGePoint3d(10, 20, 0), KvGeVector3d(128, 0, 0), KvGeVector3d(0, 96, 0));
  const RecordedPrimitive drawn = recordOf(*image).primitives().at(0);
  EXPECT_EQ(drawn.kind, "image");
  EXPECT_EQ(drawn.imageWidth, 64u);
  // The width of 128 units is spread over 64 pixels and the height of 96 over 48 rows, so one
  // pixel measures 2 units in both directions.
  EXPECT_THAT(drawn.u, At(2, 0, 0));
  EXPECT_THAT(drawn.v, At(0, 2, 0));

  // Rows come bottom first in blue, green, red, alpha: the emblem's sky is at the top, its hill at the bottom.
  const KvGiRasterImagePtr pixels = image->image();
  ASSERT_TRUE(pixels);
  const auto* bgra = static_cast<const KvRasterImageBGRA*>(pixels.get());
  // Row 47 is the last of 48 and therefore the top one. The value reads as alpha, red, green, blue
  // from the highest byte down, so the sky is an opaque 5A96FF.
  EXPECT_EQ(bgra->pixelAt(0, 47), 0xFF5A96FFu);
  EXPECT_EQ(bgra->pixelAt(0, 0), 0xFF288C3Cu);
  // Begins like a PNG file but goes wrong after the fourth byte, so the loader has to refuse it by
  // returning null.
  const uint8_t garbage[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  EXPECT_FALSE(kvRasterServices()->loadRasterImage(garbage, sizeof garbage));

  // Without pixels the image shows where it would be.
  image->setImageFile(L"scenes/no-such-image.png");
  const RecordedPrimitive outline = recordOf(*image).primitives().at(0);
  EXPECT_EQ(outline.kind, "polyline");
  // Four corners and the first one again, which closes the outline.
  EXPECT_THAT(outline.points, SizeIs(5));
}

// A 32-bit BMP with a V4 header and bit-field masks (red 0xFF0000, green 0xFF00, blue 0xFF, alpha 0xFF000000), as
// standalone copies of memory images are written, reads back with its alpha.
TEST(EntityDrawing, RasterModuleReadsBitFieldBitmapsBack) {
  // 14 bytes of file header and 108 of info header make 122, followed by two pixels of 4 bytes.
  std::vector<uint8_t> bmp(122 + 8, 0);
  // Writes the lowest byte first, as the format demands, without relying on the byte order of the
  // machine or the alignment of the offset.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 122);  // pixels start after the headers
  put32(14, 108);  // V4 info header
  put32(18, 2);    // width
  put32(22, 1);    // height, rows bottom first
  bmp[26] = 1;     // planes
  bmp[28] = 32;    // bits per pixel
  put32(30, 3);    // bit fields
  put32(34, 8);    // image bytes
  put32(54, 0x00FF0000);
  put32(58, 0x0000FF00);
  put32(62, 0x000000FF);
  put32(66, 0xFF000000);
  put32(122, 0x80112233);  // half-transparent 0x112233
  put32(126, 0xFF445566);
  // Used directly, so this test needs no registered services.
  KvRasterDecoder decoder;
  const KvGiRasterImagePtr image = decoder.loadRasterImage(bmp.data(), bmp.size());
  ASSERT_TRUE(image);
  const auto* bgra = static_cast<const KvRasterImageBGRA*>(image.get());
  EXPECT_EQ(bgra->pixelWidth(), 2u);
  // The colour comes back as written beside an alpha of 0x80, so it has not been multiplied by the
  // alpha.
  EXPECT_EQ(bgra->pixelAt(0, 0), 0x80112233u);
  EXPECT_EQ(bgra->pixelAt(1, 0), 0xFF445566u);
}

#ifdef _WIN32
// Nothing registered: the first image asks the dynamic linker for the raster module beside the executable, whose
// load registers its services. Images it made stay usable after the module is gone.
TEST(EntityDrawing, RasterModuleLoadsOnDemandAndItsImagesOutliveIt) {
  // A precondition: if services were already registered, the call below would find them and
  // nothing would be loaded.
  ASSERT_EQ(kvrxSysRegistry()->at(kKvRasterServicesKey), nullptr);
  KvRasterServices* services = kvRasterServices();
  ASSERT_NE(services, nullptr);
  EXPECT_NE(kvrxDynamicLinkerModule(kKvRasterModuleName), nullptr);
  const KvGiRasterImagePtr image = services->loadRasterImage(L"scenes/emblem.png");
  ASSERT_TRUE(image);
  EXPECT_TRUE(kvrxDynamicLinkerUnloadApp(kKvRasterModuleName));
  EXPECT_EQ(kvrxSysRegistry()->at(kKvRasterServicesKey), nullptr);
  // The image is still held here although its module is gone, so neither its pixels nor the code
  // that reads them may belong to the module.
  EXPECT_EQ(static_cast<const KvRasterImageBGRA*>(image.get())->pixelAt(0, 47), 0xFF5A96FFu);
}
#endif

TEST(EntityDrawing, OleFrameAndTable) {
  auto frame = make<KvDbOle2Frame>();
  ASSERT_EQ(frame->setFrame(KvGePoint3d(1, 2, 0), 300, 200), Kvix::eOk);
  const RecordedPrimitive ole = recordOf(*frame).primitives().at(0);
  EXPECT_EQ(ole.kind, "ownerDraw");
  EXPECT_THAT(ole.u, At(300, 0, 0));
  EXPECT_THAT(ole.v, At(0, 200, 0));

  auto table = make<KvDbTable>();
  ASSERT_EQ(table->setGrid(KvGePoint3d(0, 100, 0), {20, 30}, {10, 10, 10}), Kvix::eOk);
  table->setTextString(0, 1, L"Area");
  // The rows are numbered 0 to 2, so row 3 is one too many.
  EXPECT_EQ(table->setTextString(3, 0, L"x"), Kvix::eInvalidIndex);
  const EntityRecorder drawn = recordOf(*table);
  // Three rows have four horizontal lines and two columns have three vertical ones.
  EXPECT_THAT(drawn.ofKind("polyline"), SizeIs(4 + 3));
  ASSERT_THAT(drawn.ofKind("text"), SizeIs(1));
  // The text is in the second column, which starts at x = 20 after the first column's width. The
  // other cells are empty and send no text.
  EXPECT_GT(drawn.ofKind("text")[0].points[0].x, 20);
}

TEST(EntityDrawing, SectionRemembersItsLiveStateBeforeItsLatestChange) {
  auto section = make<KvDbSection>();
  EXPECT_FALSE(kvdbSectionIsLiveSectionEnabledLast(section.get()));
  section->enableLiveSection(true);
  EXPECT_FALSE(kvdbSectionIsLiveSectionEnabledLast(section.get()));
  section->enableLiveSection(false);
  // The function gives the state before the latest change, not the present one. Enabling from off
  // gives false, and disabling after that gives true.
  EXPECT_TRUE(kvdbSectionIsLiveSectionEnabledLast(section.get()));
  // Any change counts, not just a switch of the live state. The section was already off before the
  // vertices were set, so the answer falls back to false.
  section->setVertices({KvGePoint3d(0, 0, 0), KvGePoint3d(5, 0, 0)});
  EXPECT_FALSE(kvdbSectionIsLiveSectionEnabledLast(section.get()));
  EXPECT_THAT(recordOf(*section).kinds(), ElementsAre("polyline"));

  // Markers, cameras and lights have no world geometry; lights tell their kind.
  EXPECT_THAT(recordOf(*make<KvDbBlockBegin>()).primitives(), SizeIs(0));
  auto light = make<KvDbLight>();
  light->set(KvDbLight::Kind::kSpot, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(light->drawableType(), KvGiDrawableType::kSpotLight);
  EXPECT_THAT(recordOf(*light).primitives(), SizeIs(0));
}

// Block references need a database for their block records and attributes.
class BlockDrawing : public ::testing::Test {
 protected:
  // Adds an empty block to the block table first, then opens it by its new id and fills it. The
  // table is closed in between. The returned id is what a block reference needs.
  KvDbObjectId addBlock(const wchar_t* name, std::vector<KvDbEntityPtr> entities) {
    KvSmartPtr<KvDbBlockTable> table = kvdbOpenObjectAs<KvDbBlockTable>(db->blockTableId(), KvDb::OpenMode::kForWrite);
    auto record = make<KvDbBlockTableRecord>();
    record->setName(name);
    KvDbObjectId id;
    table->add(id, record.get());
    table->close();
    KvDbBlockTableRecordPtr block = kvdbOpenObjectAs<KvDbBlockTableRecord>(id, KvDb::OpenMode::kForWrite);
    for (const KvDbEntityPtr& entity : entities)
      block->appendKvDbEntity(entity.get());
    block->close();
    return id;
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
};

TEST_F(BlockDrawing, ReferenceDrawsItsBlockThroughItsTransformWithoutAttributeDefinitions) {
  auto definition = make<KvDbAttributeDefinition>();
  definition->setTag(L"NO");
  const KvDbObjectId door =
      addBlock(L"Door", {make<KvDbLine>(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 90, 0)), definition});
  auto reference = make<KvDbBlockReference>();
  reference->setBlockTableRecord(door);
  reference->setPosition(KvGePoint3d(300, 0, 0));
  // Turning by -90 degrees takes the line's end from (0, 90) to (90, 0), and the position then
  // moves it to (390, 0).
  reference->setRotation(-kPi / 2);
  const EntityRecorder drawn = recordOf(*reference);
  // The reference itself records "draw", and its line follows one level deeper. The attribute
  // definition in the block leaves no text behind.
  EXPECT_THAT(drawn.kinds(), ElementsAre("draw", "polyline"));
  EXPECT_EQ(drawn.primitives()[1].depth, 1);
  EXPECT_THAT(drawn.primitives()[1].points, ElementsAre(At(300, 0, 0), At(390, 0, 0)));
}

TEST_F(BlockDrawing, NestedBlocksComposeTheirTransformsAndArraysRepeatTheirBlock) {
  const KvDbObjectId handle = addBlock(L"Handle", {make<KvDbLine>(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0))});
  auto inner = make<KvDbBlockReference>();
  inner->setBlockTableRecord(handle);
  inner->setPosition(KvGePoint3d(10, 0, 0));
  const KvDbObjectId leaf = addBlock(L"Leaf", {inner});
  auto middle = make<KvDbBlockReference>();
  middle->setBlockTableRecord(leaf);
  middle->setScaleFactors(KvGeScale3d(2));
  const KvDbObjectId door = addBlock(L"Door", {middle});

  auto outer = make<KvDbMInsertBlock>();
  outer->setBlockTableRecord(door);
  outer->setPosition(KvGePoint3d(0, 100, 0));
  // Two columns 50 apart and three rows 40 apart give six copies. The last one is shifted by (50,
  // 80).
  ASSERT_EQ(outer->setArray(2, 3, 50, 40), Kvix::eOk);
  const auto lines = recordOf(*outer).ofKind("polyline");
  ASSERT_THAT(lines, SizeIs(6));
  // The line lies three levels down: the array draws Door, which draws Leaf, which draws Handle.
  EXPECT_EQ(lines[0].depth, 3);
  // Scaled by 2 about the middle block's origin, shifted by the handle's 10 first.
  EXPECT_THAT(lines[0].points, ElementsAre(At(20, 100, 0), At(22, 100, 0)));
  // The first copy runs from (20, 100) to (22, 100), and the shift of (50, 80) takes it to (70,
  // 180) and (72, 180).
  EXPECT_THAT(lines[5].points, ElementsAre(At(70, 180, 0), At(72, 180, 0)));

  KvGeExtents3d extents;
  ASSERT_TRUE(outer->bounds(extents));
  // The box spans the whole array, from the start of the first copy to the end of the last.
  EXPECT_THAT(extents.minPoint(), At(20, 100, 0));
  EXPECT_THAT(extents.maxPoint(), At(72, 180, 0));
}

}  // namespace
