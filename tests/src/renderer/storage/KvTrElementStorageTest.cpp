// The element storage seen through its add/remove interface: what each add stores and answers, clearing, the
// runtime class, and bad input (stale, repeated and foreign handles, codes that release nothing, exhausted memory).
#include <gmock/gmock.h>

#include <bit>
#include <cstring>
#include <functional>
#include <numbers>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/text/KvTrGlyphRecord.h"
#include "kvbase/rx/basics/KvAllocator.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "registration/KvGsClassRegistration.h"
#include "renderer/storage/KvTrMfElementStorage.h"

namespace {

using ::testing::ElementsAre;

// A full turn in radians; the arc cases use it to separate a whole ellipse from an open arc.
constexpr double kTwoPi = 2 * std::numbers::pi;

// Copies the bytes instead of casting the pointer, because fields are packed: a double at offset
// 28, for instance, is not aligned to eight bytes. Nothing checks that the offset lies inside the
// element.
template <class T>
T at(const void* element, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const std::byte*>(element) + offset, sizeof value);
  return value;
}

// The bytes of a handle's element in a multi pool.
template <class Pool>
const void* elementOf(const Pool& pool, const KvTrElementHandle& h) {
  // These pools need both numbers of the handle, the block and the place in it. The run and record
  // lookups below go by the index alone.
  return pool.element(h.block, h.index);
}

// Takes two steps: the handle's index finds a run record, and the record finds the data. It
// answers null when there is no such run, and then leaves the size untouched.
template <class Pool>
const void* runOf(const Pool& pool, const KvTrElementHandle& h, uint32_t* size = nullptr) {
  GlPool::RunRecord run;
  if (!pool.run(h.index, run))
    return nullptr;
  if (size)
    *size = run.size;
  return pool.runData(run);
}

// Like runOf, but for pools whose elements have a fixed number of points, so there is no size to
// hand back.
template <class Pool>
const void* polyOf(const Pool& pool, const KvTrElementHandle& h) {
  GlPool::IndirectRecord record;
  return pool.record(h.index, record) ? pool.element(record) : nullptr;
}

// One row of the table: an add call, the code and flags that its handle must come back with, and a
// look at the stored bytes. The check may be empty, so callers test it before use.
struct AddCase {
  const char* name;
  std::function<void(KvTrMfElementStorage&, KvTrElementHandle&)> add;
  uint8_t code;
  uint8_t flags;
  std::function<void(const KvTrElementPools&, const KvTrElementHandle&)> check;
};

// The coordinates of a point differ from each other, so a read at a wrong offset gives a wrong
// number. In the quads the x value counts from 1 to 4 and names the point.
const KvGePoint3d p3{1, 2, 3};
const KvGePoint3d q3{4, 5, 6};
const KvGePoint2d p2{1, 2};
const KvGePoint2d q2{4, 5};
const KvGePoint3d quad3[4] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
const KvGePoint2d quad2[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};

// The first number after each add is the expected code, the second the expected flags. For
// point3dA the caller passes 0xF3 and the handle keeps 3, the low four bits.
const AddCase kAddCases[] = {
    {"point3dA", [](auto& s, auto& h) { s.addPoint3dA(h, p3, 0xAA, 0xF3); }, 2, 3,
     [](auto& p, auto& h) {
       // A 3D vertex is three doubles at 0, 8 and 16 and then the attribute word at 24, 28 bytes
       // in all.
       const void* e = elementOf(p.point3d, h);
       EXPECT_EQ(at<double>(e, 16), 3.0);
       EXPECT_EQ(at<uint32_t>(e, 24), 0xAAu);
     }},
    {"point3dB", [](auto& s, auto& h) { s.addPoint3dB(h, p3, 0xAB); }, 4, 0,
     [](auto& p, auto& h) { EXPECT_EQ(at<uint32_t>(elementOf(p.point3d, h), 24), 0xABu); }},
    {"point2dA", [](auto& s, auto& h) { s.addPoint2dA(h, p2, 0xAC, 1); }, 13, 1,
     [](auto& p, auto& h) {
       // The 2D vertex has two doubles, which puts its word at 16 and makes it 20 bytes long.
       const void* e = elementOf(p.point2d, h);
       EXPECT_EQ(at<double>(e, 8), 2.0);
       EXPECT_EQ(at<uint32_t>(e, 16), 0xACu);
     }},
    {"point2dB", [](auto& s, auto& h) { s.addPoint2dB(h, p2, 1); }, 15, 0, nullptr},
    {"line3dA", [](auto& s, auto& h) { s.addLine3dA(h, p3, q3, 0xAD, 2); }, 3, 2,
     [](auto& p, auto& h) {
       // Two vertices of 28 bytes: the second x is at 28, and the attribute word stands in both,
       // at 24 and at 24 + 28 = 52.
       const void* e = elementOf(p.line3d, h);
       EXPECT_EQ(at<double>(e, 28), 4.0);
       EXPECT_EQ(at<uint32_t>(e, 24), 0xADu);
       EXPECT_EQ(at<uint32_t>(e, 52), 0xADu);
     }},
    {"line3dB", [](auto& s, auto& h) { s.addLine3dB(h, p3, q3, 1); }, 5, 0, nullptr},
    {"line2dA", [](auto& s, auto& h) { s.addLine2dA(h, p2, q2, 0xAE, 0); }, 14, 0,
     [](auto& p, auto& h) {
       // With 20 bytes to a vertex, the second x is at 20 and the second word at 20 + 16 = 36.
       const void* e = elementOf(p.line2d, h);
       EXPECT_EQ(at<double>(e, 20), 4.0);
       EXPECT_EQ(at<uint32_t>(e, 36), 0xAEu);
     }},
    {"line2dB", [](auto& s, auto& h) { s.addLine2dB(h, p2, q2, 1); }, 16, 0, nullptr},
    {"triangle3dA", [](auto& s, auto& h) { s.addTriangle3dA(h, p3, q3, p3, 0xB0, 4); }, 25, 4,
     [](auto& p, auto& h) { EXPECT_EQ(at<uint32_t>(elementOf(p.triangle3d, h), 80), 0xB0u); }},
    {"triangle3dB", [](auto& s, auto& h) { s.addTriangle3dB(h, p3, q3, p3, 1); }, 26, 0, nullptr},
    {"triangle2dA", [](auto& s, auto& h) { s.addTriangle2dA(h, p2, q2, p2, 0xB1, 0); }, 53, 0,
     [](auto& p, auto& h) { EXPECT_EQ(at<uint32_t>(elementOf(p.triangle2d, h), 56), 0xB1u); }},
    {"triangle2dB", [](auto& s, auto& h) { s.addTriangle2dB(h, p2, q2, p2, 1); }, 54, 0, nullptr},
    {"xline3d", [](auto& s, auto& h) { s.addXlineOrRay3d(h, p3, {0, 1, 0}, 1, 0xB2, 0); }, 27, 0,
     [](auto& p, auto& h) {
       // The second vertex holds the direction (0, 1, 0) as given, so its y at 28 + 8 = 36 is 1.
       // Adding the base point would have made it 3.
       const void* e = elementOf(p.dyn2Point3d, h);
       EXPECT_EQ(at<double>(e, 36), 1.0) << "the direction, unchanged";
       // The stored word is the reverse of the argument: 1 was passed for the infinite line and 0
       // is stored, while the ray below passes 0 and stores 1.
       EXPECT_EQ(at<uint32_t>(e, 52), 0u) << "an infinite line";
     }},
    {"ray2d", [](auto& s, auto& h) { s.addXlineOrRay2d(h, p2, {0, 1}, 0, 0xB2, 0); }, 55, 0,
     [](auto& p, auto& h) { EXPECT_EQ(at<uint32_t>(elementOf(p.dyn2Point2d, h), 36), 1u) << "a ray"; }},
    {"segmentWithParam3d", [](auto& s, auto& h) { s.addSegmentWithParam3d(h, 0x99, p3, {1, 1, 1}, 0xB3, 0); }, 31,
     0,
     [](auto& p, auto& h) {
       // Here the vector is added to the base point: the z at 28 + 16 = 44 is 3 + 1 = 4. The
       // parameter takes the word at 52, where the infinite line has its 0.
       const void* e = elementOf(p.dyn2Point3d, h);
       EXPECT_EQ(at<double>(e, 44), 4.0);
       EXPECT_EQ(at<uint32_t>(e, 52), 0x99u);
     }},
    {"segmentWithParam2d", [](auto& s, auto& h) { s.addSegmentWithParam2d(h, 0x98, p2, {1, 1}, 0, 0); }, 59, 0,
     [](auto& p, auto& h) { EXPECT_EQ(at<uint32_t>(elementOf(p.dyn2Point2d, h), 36), 0x98u); }},
    {"ellipse3d", [](auto& s, auto& h) { s.addEllipse3d(h, p3, {2, 0, 0}, {0, 1, 0}, 0xB4, 0); }, 28, 0,
     [](auto& p, auto& h) {
       // Three vertices of 28 bytes: the centre, then the centre plus each axis. The second x is 1
       // + 2 = 3 at 28, and the third y is 2 + 1 = 3 at 56 + 8 = 64.
       const void* e = elementOf(p.dyn3Point3d, h);
       EXPECT_EQ(at<double>(e, 28), 3.0) << "centre + major";
       EXPECT_EQ(at<double>(e, 64), 3.0) << "centre + minor";
       EXPECT_EQ(at<uint32_t>(e, 52), 0u);
     }},
    {"fullArc3d", [](auto& s, auto& h) { s.addEllipticArc3d(h, p3, {2, 0, 0}, {0, 1, 0}, 0, kTwoPi, 0, 0); }, 28, 0,
     [](auto& p, auto& h) {
       // An arc over the full turn gets code 28, the same as the ellipse, and both angle words
       // stay zero.
       EXPECT_EQ(at<uint32_t>(elementOf(p.dyn3Point3d, h), 52), 0u);
       EXPECT_EQ(at<uint32_t>(elementOf(p.dyn3Point3d, h), 80), 0u);
     }},
    {"arc3d", [](auto& s, auto& h) { s.addEllipticArc3d(h, p3, {2, 0, 0}, {0, 1, 0}, 0, kTwoPi - 1e-6, 0, 0); }, 29,
     0,
     [](auto& p, auto& h) {
       // A millionth short of the full turn is already an open arc with code 29. The words at 52
       // and 80 then hold the start and end angles as floats.
       EXPECT_EQ(at<float>(elementOf(p.dyn3Point3d, h), 52), 0.0f);
       EXPECT_EQ(at<float>(elementOf(p.dyn3Point3d, h), 80), static_cast<float>(kTwoPi - 1e-6));
     }},
    {"ellipse2d", [](auto& s, auto& h) { s.addEllipse2d(h, p2, {2, 0}, {0, 1}, 0, 0); }, 56, 0, nullptr},
    {"arc2d", [](auto& s, auto& h) { s.addEllipticArc2d(h, p2, {2, 0}, {0, 1}, 1, 2, 0, 0); }, 57, 0,
     [](auto& p, auto& h) { EXPECT_EQ(at<float>(elementOf(p.dyn3Point2d, h), 56), 2.0f); }},
    {"fullArc2d", [](auto& s, auto& h) { s.addEllipticArc2d(h, p2, {2, 0}, {0, 1}, 1, 1 + kTwoPi, 0, 0); }, 56, 0,
     nullptr},
    {"curveSegment3d", [](auto& s, auto& h) { s.addCurveSegment3d(h, quad3, 7, 8, 9, 0); }, 30, 0,
     [](auto& p, auto& h) {
       // Each vertex is 32 bytes, three doubles and one more value. The extra values lie at 24,
       // 56, 88 and 120 and read 7, 0, 8 and 9; the second is filled with zero. The fourth point
       // starts at 3 x 32 = 96.
       const void* e = elementOf(p.dyn4Point3d, h);
       EXPECT_EQ(at<double>(e, 24), 7.0);
       EXPECT_EQ(at<double>(e, 56), 0.0);
       EXPECT_EQ(at<double>(e, 88), 8.0);
       EXPECT_EQ(at<double>(e, 120), 9.0);
       EXPECT_EQ(at<double>(e, 96), 4.0);
     }},
    {"curvePiece3d", [](auto& s, auto& h) { s.addCurvePiece3d(h, quad3, {0.5, 0.25, 0.125}, 6, 0); }, 37, 0,
     [](auto& p, auto& h) {
       // Same layout as the curve segment, but the last argument before the flags goes to the
       // first extra value, and the end of the three-value list lands in the fourth.
       const void* e = elementOf(p.dyn4Point3d, h);
       EXPECT_EQ(at<double>(e, 24), 6.0);
       EXPECT_EQ(at<double>(e, 120), 0.125);
     }},
    {"curveSegment2d", [](auto& s, auto& h) { s.addCurveSegment2d(h, quad2, 7, 8, 9, 0); }, 58, 0,
     [](auto& p, auto& h) {
       // In 2D a vertex is 24 bytes, so the extra values start at 16 and the fourth point at 3 x
       // 24 = 72.
       const void* e = elementOf(p.dyn4Point2d, h);
       EXPECT_EQ(at<double>(e, 16), 7.0);
       EXPECT_EQ(at<double>(e, 88), 9.0);
       EXPECT_EQ(at<double>(e, 72), 4.0);
     }},
    {"curvePiece2d", [](auto& s, auto& h) { s.addCurvePiece2d(h, quad2, {0.5, 0.25, 0.125}, 6, 0); }, 65, 0,
     nullptr},
    {"row3d", [](auto& s, auto& h) { s.addRow3d(h, 10, p3, q3, 0x0102030405060708ull, 0xC0, 0); }, 32, 0,
     [](auto& p, auto& h) {
       // A row is a single record: the point at 0, the vector at 24, the 64-bit value at 48 and
       // the attribute at 56. The word at 60 is twice the count passed, 20 for 10.
       const void* e = elementOf(p.row3d, h);
       EXPECT_EQ(at<double>(e, 40), 6.0);
       EXPECT_EQ(at<uint64_t>(e, 48), 0x0102030405060708ull);
       EXPECT_EQ(at<uint32_t>(e, 56), 0xC0u);
       EXPECT_EQ(at<uint32_t>(e, 60), 20u);
     }},
    {"row2d", [](auto& s, auto& h) { s.addRow2d(h, 3, p2, q2, 1, 0xC1, 0); }, 60, 0,
     [](auto& p, auto& h) {
       // The vector starts at 16 here, so its y of 5 is at 24. The last word is again doubled, 6
       // for a count of 3.
       const void* e = elementOf(p.row2d, h);
       EXPECT_EQ(at<double>(e, 24), 5.0);
       EXPECT_EQ(at<uint32_t>(e, 40), 0xC1u);
       EXPECT_EQ(at<uint32_t>(e, 44), 6u);
     }},
    {"anyPoint3d", [](auto& s, auto& h) { s.addAnyPoint3d(h, std::span(quad3), 5, 1); }, 9, 1,
     [](auto& p, auto& h) {
       // The vertices of a run are bare points of 24 bytes with no attribute word, so the fourth
       // begins at 72.
       uint32_t size = 0;
       const void* run = runOf(p.anyPoint3d, h, &size);
       EXPECT_EQ(size, 4u);
       EXPECT_EQ(at<double>(run, 72), 4.0);
     }},
    {"anyPoint3dVariant", [](auto& s, auto& h) { s.addAnyPoint3dVariant(h, std::span(quad3), 5, 0, 1); }, 11, 0,
     nullptr},
    {"anyPoint3dCoded", [](auto& s, auto& h) { s.addAnyPoint3dCoded(h, 34, std::span(quad3), 5, 0); }, 34, 0,
     nullptr},
    {"anyPoint3dCodedB", [](auto& s, auto& h) { s.addAnyPoint3dCodedB(h, std::span(quad3), 5, 0, 50); }, 50, 0,
     nullptr},
    {"closedAnyPoint3d", [](auto& s, auto& h) { s.addClosedAnyPoint3d(h, std::span(quad3).first(3), 5, 0); }, 11, 0,
     [](auto& p, auto& h) {
       // Three points go in and four are stored, because closing repeats the first at the end. Its
       // x of 1 is therefore found at 72, where the open run above has 4.
       uint32_t size = 0;
       const void* run = runOf(p.anyPoint3d, h, &size);
       EXPECT_EQ(size, 4u);
       EXPECT_EQ(at<double>(run, 72), 1.0) << "the first point again";
     }},
    {"anyPoint2d", [](auto& s, auto& h) { s.addAnyPoint2d(h, std::span(quad2), 5, 0); }, 20, 0,
     [](auto& p, auto& h) { EXPECT_EQ(at<double>(runOf(p.anyPoint2d, h), 48), 4.0); }},
    {"anyPoint2dVariant", [](auto& s, auto& h) { s.addAnyPoint2dVariant(h, std::span(quad2), 5, 0, 0); }, 21, 0,
     nullptr},
    {"anyPoint2dCoded", [](auto& s, auto& h) { s.addAnyPoint2dCoded(h, std::span(quad2), 5, 0, 62); }, 62, 0,
     nullptr},
    {"pointColorRun",
     [](auto& s, auto& h) {
       // A point and its colour take 28 bytes, so the second colour is at 28 + 24 = 52.
       const GlPool::PointColorData v[2] = {{1, 2, 3, 0x11}, {4, 5, 6, 0x22}};
       s.addPointColorRun(h, std::span(v), 5, 0);
     },
     51, 0, [](auto& p, auto& h) { EXPECT_EQ(at<uint32_t>(runOf(p.pointColor, h), 52), 0x22u); }},
    {"pointColorNormalRun",
     [](auto& s, auto& h) {
       // The three normal floats follow the colour at 28, 32 and 36, which makes the value at 36
       // the z of the normal.
       const GlPool::PointColorNormalData v[1] = {{1, 2, 3, 0x11, 0, 0, 1}};
       s.addPointColorNormalRun(h, std::span(v), 5, 0);
     },
     52, 0, [](auto& p, auto& h) { EXPECT_EQ(at<float>(runOf(p.pointColorNormal, h), 36), 1.0f); }},
    {"polyPoint3d",
     [](auto& s, auto& h) {
       // Only the last point differs from the rest. It lies at 127 x 24 = 3048, so the check fails
       // if the element is cut short.
       std::vector<KvGePoint3d> points(128, p3);
       points[127] = q3;
       s.addPolyPoint3d(h, std::span<const KvGePoint3d, 128>(points.data(), 128), 5, 0);
     },
     6, 0, [](auto& p, auto& h) { EXPECT_EQ(at<double>(polyOf(p.polyPoint3d, h), 3048), 4.0); }},
    {"polyPoint3dVariant",
     [](auto& s, auto& h) {
       std::vector<KvGePoint3d> points(128);
       s.addPolyPoint3dVariant(h, std::span<const KvGePoint3d, 128>(points.data(), 128), 5, 0, 1);
     },
     8, 0, nullptr},
    {"polyPoint2dCoded",
     [](auto& s, auto& h) {
       // A 2D point takes 16 bytes, so the y of the last one is at 127 x 16 + 8 = 2040.
       std::vector<KvGePoint2d> points(128, p2);
       s.addPolyPoint2dCoded(h, std::span<const KvGePoint2d, 128>(points.data(), 128), 5, 0, 61);
     },
     61, 0, [](auto& p, auto& h) { EXPECT_EQ(at<double>(polyOf(p.polyPoint2d, h), 2040), 2.0); }},
    {"quadPoint3dA", [](auto& s, auto& h) { s.addQuadPoint3dA(h, std::span<const KvGePoint3d, 4>(quad3), 5, 0); },
     12, 0, [](auto& p, auto& h) { EXPECT_EQ(at<double>(polyOf(p.quadPoint3d, h), 72), 4.0); }},
    {"quadPoint3dB", [](auto& s, auto& h) { s.addQuadPoint3dB(h, std::span<const KvGePoint3d, 4>(quad3), 5, 0); },
     38, 0, nullptr},
    {"quadPoint2dA", [](auto& s, auto& h) { s.addQuadPoint2dA(h, std::span<const KvGePoint2d, 4>(quad2), 5, 0); },
     23, 0, [](auto& p, auto& h) { EXPECT_EQ(at<double>(polyOf(p.quadPoint2d, h), 48), 4.0); }},
    {"quadPoint2dB", [](auto& s, auto& h) { s.addQuadPoint2dB(h, std::span<const KvGePoint2d, 4>(quad2), 5, 0); },
     66, 0, nullptr},
    {"indexedMesh",
     [](auto& s, auto& h) {
       // The caller chooses the code of a mesh, 39 here, and the handle must give the same one
       // back.
       const uint16_t indices[3] = {0, 1, 2};
       s.addIndexedMesh(h, 39, std::span(quad3).first(3), std::span(indices), 5, 2);
     },
     39, 2, nullptr},
    {"normalMesh",
     [](auto& s, auto& h) {
       // There is one normal to each vertex, so both arrays have three entries.
       const uint16_t indices[3] = {0, 1, 2};
       const GlPool::FloatNormalData normals[3] = {};
       s.addNormalMesh(h, 44, std::span(quad3).first(3), std::span(indices), std::span(normals), 5, 0);
     },
     44, 0, nullptr},
    {"ole",
     [](auto& s, auto& h) {
       // One marked byte in an otherwise zero frame shows whether the contents reach the buffer
       // and come back at the same position.
       GlEleOleData frame{};
       frame.bytes[87] = 0x5A;
       s.addOleFrame(h, frame);
     },
     69, 0,
     [](auto& p, auto& h) {
       GlEleOleData frame{};
       ASSERT_TRUE(p.ole.buffer.read(h.index, frame));
       EXPECT_EQ(frame.bytes[87], 0x5A);
     }},
};

TEST(ElementStorage, EachAddAnswersItsCodeTheFirstPlaceAndStoresTheLayout) {
  for (const AddCase& c : kAddCases) {
    SCOPED_TRACE(c.name);
    KvTrMfElementStorage storage;
    // Filled with values that no case expects, so a field which the add forgets to write shows up
    // as a failure.
    KvTrElementHandle h{77, 1, 0xFF, 9, 9};
    c.add(storage, h);
    EXPECT_EQ(h.code, c.code);
    EXPECT_EQ(h.flags, c.flags) << "only the caller's low nibble";
    EXPECT_EQ(h.index, 0u);
    EXPECT_EQ(h.block, 0);
    EXPECT_EQ(h.high, 0);
    if (c.check)
      c.check(storage.pools(), h);
    // Each handle goes back through the release routine's dispatch and frees its element.
    kvTrMfRemoveElements(storage, std::span(&h, 1));
    // The first element has been released, so its place is free again. Had the release missed it,
    // the new element would get a later place.
    KvTrElementHandle again;
    c.add(storage, again);
    EXPECT_EQ(again.index, 0u) << "the freed place is used again";
  }
}

TEST(ElementStorage, AGlyphKeepsItsTransformColumnByColumnAndItsAtlasEntry) {
  KvTrMfElementStorage storage;
  // A 2 x 3 glyph: six pixels, then the four metrics.
  std::vector<uint32_t> pixels(6 + 4, 0xFF00FF00);
  // The record refers to the pixel vector by plain pointer, so the vector must outlive it.
  KvTrGlyphRecord glyph;
  glyph.pixels = pixels.data();
  // The value count is the width of 2 plus the four metrics. With three rows the buffer needs 2 x
  // 3 + 4 = 10 words.
  glyph.valueCount = 2 + 4;
  glyph.rows = 3;
  KvGeMatrix3d transform;
  // Stored column by column with three rows to a column, entry (r, c) lies at 8 x (3c + r). So (0,
  // 1) is at 24, and (0, 3) to (2, 3) are at 72, 80 and 88.
  transform(0, 1) = 0.5;
  transform(0, 3) = 10;
  transform(1, 3) = 20;
  transform(2, 3) = 30;
  KvTrElementHandle h, same;
  const uint32_t attribute = 0x3C;
  storage.addTtfText(h, glyph, transform, attribute);
  EXPECT_EQ(h.code, 68);
  const void* e = storage.pools().text.element(h.block, h.index);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(at<double>(e, 24), 0.5) << "m01";
  EXPECT_EQ(at<double>(e, 72), 10.0);
  EXPECT_EQ(at<double>(e, 80), 20.0);
  EXPECT_EQ(at<double>(e, 88), 30.0);
  EXPECT_EQ(at<uint32_t>(e, 96), attribute);
  // The add writes the atlas entry into the caller's glyph record, and the element must name that
  // same entry.
  EXPECT_EQ(at<uint32_t>(e, 100), glyph.entry);
  EXPECT_NE(glyph.width, 0u) << "the atlas placed the glyph";
  // A second text with the same glyph must refer to the same atlas entry.
  storage.addTtfText(same, glyph, transform, attribute);
  EXPECT_EQ(at<uint32_t>(storage.pools().text.element(same.block, same.index), 100), glyph.entry);
  storage.removeTtfText(h);
  // Two texts were added and one removed. Sharing a glyph does not tie their elements together, so
  // one stays live.
  EXPECT_EQ(storage.pools().text.block(0)->live.load(), 1u);
}

TEST(ElementStorage, ElementAttributesCarryTheLineWeightBits) {
  KvTrMfElementStorage storage;
  struct Case {
    uint32_t weight;
    uint8_t bits;
  };
  // Bit 0 is set for the three weights other than zero. Bit 1 is set only for 0x3FFFFFFC, although
  // 0x7FFFFFFC differs from it in a single bit.
  for (const Case& c : {Case{0x3FFFFFFC, 3}, Case{0x7FFFFFFC, 1}, Case{0, 0}, Case{5, 1}}) {
    KvTrElementHandle h;
    storage.addElementAttrib(h, 1, 2, c.weight, 3, 4);
    EXPECT_EQ(h.code, 151);
    // For this code the handle's block word carries the weight bits; the index alone is enough to
    // read the record.
    EXPECT_EQ(h.blockWord(), c.bits) << std::hex << c.weight;
    GlElementAttrib record{};
    ASSERT_TRUE(storage.pools().elementAttrib.buffer.read(h.index, record));
    EXPECT_EQ(record.wordA, 3u);
    // The record keeps the full weight, and the handle bits are an addition to it.
    EXPECT_EQ(record.lineWeight, c.weight);
    EXPECT_EQ(record.wordB, 4u);
  }
}

TEST(ElementStorage, AClosedRunOfNoPointsStoresNothing) {
  KvTrMfElementStorage storage;
  KvTrElementHandle h;
  // An empty run has no first point to repeat, so the add must return before it reads one. The
  // handle gets kKvTrNone, and no block is allocated.
  storage.addClosedAnyPoint3d(h, {}, 5, 0);
  EXPECT_EQ(h.index, kKvTrNone);
  EXPECT_EQ(storage.pools().anyPoint3d.blockCount(), 0u);
  // A handle that names no element may still be passed to remove, which must simply do nothing.
  storage.removeAnyPoint3d(h);
}

TEST(ElementStorage, TheAttributeMeshSharesOutItsFloatsInThePoolsCopy) {
  KvTrMfElementStorage storage;
  // The offset 111 and block 222 are values that the storage has to replace, while the word 333
  // has to survive.
  std::vector<GlPool::FaceAttrVertexData> vertices(3, GlPool::FaceAttrVertexData{1, 2, 3, 111, 222, 333});
  const std::vector<float> floats(12, 0.5f);
  const std::vector<uint16_t> indices{0, 1, 2};
  KvTrElementHandle before, h;
  // This first mesh takes six floats, so the next run starts at 6. If it started at 0, offsets
  // within the mesh and offsets within the pool would look the same.
  storage.addAttribMesh(before, vertices, std::span(floats).first(6), indices, 0, 0);
  storage.addAttribMesh(h, vertices, floats, indices, 9, 3);
  EXPECT_EQ(h.code, 43);
  EXPECT_EQ(h.flags, 3);
  EXPECT_EQ(vertices[1].attributeOffset, 111u) << "the caller's vertices stay as they were";

  auto& pool = storage.pools().attribMesh;
  GlPool::MeshRecord mesh;
  ASSERT_TRUE(pool.records.read(h.index, mesh));
  GlPool::RunRecord vertexRun, floatRun;
  ASSERT_TRUE(pool.vertices.run(mesh.vertices.index, vertexRun));
  ASSERT_TRUE(pool.attributes.run(mesh.extra.index, floatRun));
  EXPECT_EQ(floatRun.start, 6u);
  // Twelve floats over three vertices are four for each. Counted from the run's start at 6, the
  // vertices get the offsets 6, 10 and 14.
  const GlPool::FaceAttrVertexData* stored = pool.vertices.runData(vertexRun);
  EXPECT_THAT((std::vector<uint32_t>{stored[0].attributeOffset, stored[1].attributeOffset, stored[2].attributeOffset}),
              ElementsAre(6u, 10u, 14u));
  EXPECT_EQ(stored[2].attributeBlock, 0u);
  EXPECT_EQ(stored[2].word, 333u);

  KvTrElementHandle refused;
  // Written out instead of using EXPECT_THROW because the error's code is checked too. A call that
  // returns normally is reported as a failure.
  try {
    storage.addAttribMesh(refused, {}, floats, indices, 0, 0);
    ADD_FAILURE() << "a mesh without vertices was stored";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), Kvix::eInvalidInput);
  }
  storage.removeAttribMesh(h);
  // The first mesh must be untouched: its record is still live, and the float block is back at the
  // six values used before the second mesh.
  EXPECT_EQ(pool.records.liveCount(), 1u);
  EXPECT_EQ(pool.attributes.block(0)->used, 6u);
}

TEST(ElementStorage, MeshPairsShareOneVertexRunFreedOnceWithTheSecond) {
  KvTrMfElementStorage storage;
  auto& pool = storage.pools().indexedMesh;
  const std::vector<uint16_t> a{0, 1, 2};
  const std::vector<uint16_t> b{2, 1, 0, 0};
  KvTrElementHandle first, second;
  // The points are stored once, so 3 vertices are in use and not 6. The index lists stay separate,
  // 3 + 4 = 7 entries, and each handle gets its own code and flags.
  storage.addIndexedMeshPair(std::span(quad3).first(3), a, 41, first, b, 42, second, 5, 1, 2);
  EXPECT_EQ(first.code, 41);
  EXPECT_EQ(second.code, 42);
  EXPECT_EQ(second.flags, 2);
  EXPECT_EQ(pool.vertices.block(0)->used, 3u);
  EXPECT_EQ(pool.indices.used(), 7u);
  const KvTrElementHandle pair[2] = {first, second};
  // Both handles go in one call. The vertex run must survive the release of the first and go with
  // the second, leaving no vertices, indices or records.
  kvTrMfRemoveElements(storage, pair);
  EXPECT_EQ(pool.vertices.block(0)->used, 0u);
  EXPECT_EQ(pool.indices.used(), 0u);
  EXPECT_EQ(pool.records.liveCount(), 0u);
  kvTrMfRemoveElements(storage, pair);  // a second release finds nothing to free
  EXPECT_EQ(pool.vertices.records().liveCount(), 0u);
}

TEST(ElementStorage, ImagesOwnACopyOfTheirItems) {
  KvTrMfElementStorage storage;
  GlImageItem items[2] = {};
  // Marks the last byte used of the second item, so copying only the first item would be noticed.
  items[1].bytes[15] = 0x7E;
  GlEleImageData image{};
  image.items = items;
  image.itemCount = 2;
  image.callerWord = 0x1234;
  KvTrElementHandle withItems, without, kept;
  storage.addImage(withItems, image);
  GlEleImageData stored{};
  ASSERT_TRUE(storage.pools().image.getImageData(withItems.index, stored));
  // A different address shows that the storage made its own copy, so the caller's array need not
  // live on.
  EXPECT_NE(stored.items, items);
  EXPECT_EQ(stored.items[1].bytes[15], 0x7E);
  EXPECT_EQ(stored.callerWord, 0x1234u);

  // The items pointer is still set, so it is the count of zero that must lead to a null pointer in
  // the stored image.
  image.itemCount = 0;
  storage.addImage(without, image);
  ASSERT_TRUE(storage.pools().image.getImageData(without.index, stored));
  EXPECT_EQ(stored.items, nullptr);
  EXPECT_EQ(stored.itemCount, 0u);

  storage.removeImage(withItems);
  // The repeated remove must not free the items a second time; the read below then finds no image
  // at this index.
  storage.removeImage(withItems);
  EXPECT_FALSE(storage.pools().image.getImageData(withItems.index, stored));
  image.itemCount = 2;
  storage.addImage(kept, image);  // freed with the storage: the leak checker of the native leg sees a leak otherwise
}

TEST(ElementStorage, ClearAllEmptiesEveryPoolAndStartsAgainAtPlaceZero) {
  KvTrMfElementStorage storage;
  // Each case is added twice, so that clearing has to deal with pools holding more than one
  // element.
  for (const AddCase& c : kAddCases) {
    KvTrElementHandle h;
    c.add(storage, h);
    c.add(storage, h);
  }
  KvTrElementHandle h;
  // Element attributes have no row in the table, so one is added by hand to give their buffer
  // something to clear.
  storage.addElementAttrib(h, 0, 0, 0, 0, 0);
  storage.clearAll();
  const KvTrElementPools& p = storage.pools();
  // The counts are unsigned, so a sum of zero means that each of them is zero.
  EXPECT_EQ(p.point3d.blockCount() + p.line2d.blockCount() + p.row3d.blockCount() + p.text.blockCount(), 0u);
  EXPECT_EQ(p.polyPoint3d.slots().blockCount() + p.anyPoint3d.blockCount() + p.pointColor.blockCount(), 0u);
  EXPECT_EQ(p.indexedMesh.records.liveCount() + p.normalMesh.vertices.blockCount() + p.indexedMesh.indices.capacity(),
            0u);
  EXPECT_EQ(p.ole.buffer.capacity() + p.image.buffer.capacity() + p.elementAttrib.buffer.capacity(), 0u);
  for (const AddCase& c : kAddCases) {
    SCOPED_TRACE(c.name);
    KvTrElementHandle again;
    c.add(storage, again);
    EXPECT_EQ(again.index, 0u);
    EXPECT_EQ(again.block, 0);
    // Several cases share a pool. Without this clear, the next one using the same pool would not
    // start at place 0.
    storage.clearAll();
  }
}

TEST(ElementStorage, StaleRepeatedAndForeignHandlesChangeNothing) {
  KvTrMfElementStorage storage;
  KvTrElementHandle point, line, run;
  storage.addPoint3dA(point, p3, 0, 0);
  storage.addLine3dA(line, p3, q3, 0, 0);
  storage.addAnyPoint3d(run, std::span(quad3), 0, 0);
  const auto& pools = storage.pools();

  storage.removePoint3dA(line);  // a line's handle names slot 0 of block 0 too
  // The two handles agree in all but the code, so the code is what has to stop the remove.
  EXPECT_EQ(pools.point3d.block(0)->live.load(), 1u);
  storage.removeAnyPoint2d(run);
  storage.removeLine3dA(point);
  EXPECT_EQ(pools.line3d.block(0)->live.load(), 1u);

  storage.removePoint3dA(point);
  // If this second remove freed the place again, both adds below would get place 0. With it freed
  // once, they get 0 and then 1.
  storage.removePoint3dA(point);
  KvTrElementHandle next;
  storage.addPoint3dA(next, q3, 0, 0);
  storage.addPoint3dA(next, q3, 0, 0);
  EXPECT_EQ(next.index, 1u) << "a repeated remove pushed the slot only once";

  // Starts from a valid handle and spoils one number at a time, first the index and then the
  // block. Neither may lead to memory outside the pool or touch the live line.
  KvTrElementHandle wild = line;
  wild.index = 1000000;
  storage.removeLine3dA(wild);
  wild.index = 0;
  wild.block = 200;
  storage.removeLine3dA(wild);
  EXPECT_EQ(pools.line3d.block(0)->live.load(), 1u);
}

TEST(ElementStorage, CodesOfNoRemoveReleaseNothing) {
  KvTrMfElementStorage storage;
  KvTrElementHandle h;
  // Both adds use the same handle variable, but it is not needed again: the elements stay live at
  // place 0 and are counted through the pools.
  storage.addPoint3dA(h, p3, 0, 0);
  storage.addElementAttrib(h, 0, 0, 0, 0, 0);
  const auto& pools = storage.pools();
  // Among these are 42 and 151, codes that handles can really carry. Each is tried on index 0,
  // which names a live element in both pools, so a wrong dispatch would lower one of the counts.
  for (uint8_t code : {0, 1, 24, 42, 47, 49, 70, 100, 151, 152, 255}) {
    KvTrElementHandle handle{0, code, 0, 0, 0};
    kvTrMfRemoveElements(storage, std::span(&handle, 1));
  }
  EXPECT_EQ(pools.point3d.block(0)->live.load(), 1u);
  EXPECT_EQ(pools.elementAttrib.buffer.liveCount(), 1u);
}

TEST(ElementStorage, RunningOutOfMemoryThrowsAndLeavesEveryPoolAsItWas) {
  // Fail the n-th allocation of each composite add in turn: each either completes or leaves its pools untouched.
  const std::vector<uint16_t> indices{0, 1, 2};
  const GlPool::FloatNormalData normals[3] = {};
  const std::vector<float> floats(6, 1.0f);
  const GlPool::FaceAttrVertexData attribVertices[3] = {};
  GlImageItem items[1] = {};
  GlEleImageData image{};
  image.items = items;
  image.itemCount = 1;
  // The lambdas capture the arrays above by reference, so those must live until the loops are
  // done.
  const std::function<void(KvTrMfElementStorage&, KvTrElementHandle&)> adds[] = {
      [&](auto& s, auto& h) { s.addPoint3dA(h, p3, 0, 0); },
      [&](auto& s, auto& h) { s.addAnyPoint3d(h, std::span(quad3), 0, 0); },
      [&](auto& s, auto& h) { s.addQuadPoint3dA(h, std::span<const KvGePoint3d, 4>(quad3), 0, 0); },
      [&](auto& s, auto& h) { s.addIndexedMesh(h, 39, std::span(quad3).first(3), indices, 0, 0); },
      [&](auto& s, auto& h) { s.addNormalMesh(h, 44, std::span(quad3).first(3), indices, normals, 0, 0); },
      [&](auto& s, auto& h) { s.addAttribMesh(h, attribVertices, floats, indices, 0, 0); },
      [&](auto& s, auto& h) { s.addImage(h, image); },
      [&](auto& s, auto& h) { s.addElementAttrib(h, 0, 0, 0, 0, 0); },
  };
  for (size_t a = 0; a < std::size(adds); ++a) {
    // Has no upper limit: it ends at the first count that lets the add finish. An add needing
    // three allocations would fail with 0, 1 and 2 allowed and leave the loop at 3.
    for (long long allowed = 0;; ++allowed) {
      // A new storage for each attempt, so that no block left by an earlier one saves an
      // allocation.
      KvTrMfElementStorage storage;
      const auto& p = storage.pools();
      // Sums what the tried adds can leave behind, including the parts of a composite mesh. The
      // counts are unsigned, so zero means that no part was left.
      auto liveTotal = [&] {
        return p.point3d.blockCount() + p.anyPoint3d.records().liveCount() + p.quadPoint3d.records().liveCount() +
               p.indexedMesh.records.liveCount() + p.indexedMesh.vertices.records().liveCount() +
               p.indexedMesh.indices.elementCount() + p.normalMesh.records.liveCount() +
               p.normalMesh.normals.records().liveCount() + p.normalMesh.indices.elementCount() +
               p.normalMesh.vertices.records().liveCount() + p.attribMesh.records.liveCount() +
               p.attribMesh.vertices.records().liveCount() + p.attribMesh.attributes.records().liveCount() +
               p.attribMesh.indices.elementCount() + p.image.buffer.liveCount() + p.elementAttrib.buffer.liveCount();
      };
      KvTrElementHandle h;
      // Set immediately before the add, so that setting up the storage does not use up the
      // allowance.
      kvrxFailAllocationsAfter(allowed);
      int status = 0;
      try {
        adds[a](storage, h);
      } catch (const KvError& error) {
        // Only KvError is caught; an exception of another kind escapes and fails the test.
        status = error.code();
      }
      // Lifts the limit before the expectations and the retry, which need working allocations.
      kvrxFailAllocationsAfter(-1);
      if (status == 0)
        break;
      EXPECT_EQ(status, Kvix::eOutOfMemory) << "add " << a << " after " << allowed;
      EXPECT_EQ(liveTotal(), 0u) << "add " << a << " after " << allowed;
      // The retry uses the storage that has just failed, which shows that the failure left its
      // pools fit for use.
      adds[a](storage, h);  // and the pools still work
      EXPECT_GT(liveTotal(), 0u);
    }
  }
}

TEST(ElementStorage, IsAReferenceCountedRuntimeClass) {
  // The class has to be registered before desc() is asked to create an object from it.
  kvgsRegisterClass(kvgsClassRow<KvTrMfElementStorage, KvMfStorage>(KvTrMfElementStorage::pseudoConstructor));
  KvRxObject* object = KvTrMfElementStorage::desc()->create();
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(object->isA()->name(), L"KvTrMfElementStorage");
  EXPECT_TRUE(object->isKindOf(KvMfStorage::desc()));
  // The new object starts with one reference, held by this test through a plain pointer. The extra
  // one makes two, so two releases are needed, and the object must not be used after the second.
  EXPECT_EQ(kvrxNumRefs(object), 1u);
  kvrxAddRef(object);
  EXPECT_EQ(kvrxNumRefs(object), 2u);
  kvrxRelease(object);
  kvrxRelease(object);  // the last release deletes it
  // Comes after the last release, since the object answers isA() from this class. It also undoes
  // the registration made at the top of the test.
  kvgsDeleteClass(KvTrMfElementStorage::s_classCache);
}

}  // namespace
