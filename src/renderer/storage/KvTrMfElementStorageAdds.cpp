// The add and remove operations of the element storage: each writes one primitive into its pool in the layout that
// the reader uploads, or gives it back. A remove first checks that the handle's code belongs to its pool, so that
// a foreign handle cannot free another pool's slot.
// Sections: element attributes; points, lines and triangles; two-point dynamic elements; ellipses and arcs; curve
// segments; rows; runs of points; elements of 128 and of 4 points; meshes; images and OLE frames.
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "renderer/storage/KvTrMfElementStorage.h"

namespace {

using Code = KvTrPrimitiveCode;

// The trailing word has no fixed meaning here: callers pass an attribute, an angle as float bits,
// a parameter or a plain 0, and the primitive's code decides how it is to be read.
GlVertex3d vertex(const KvGePoint3d& p, uint32_t word) { return {p.x, p.y, p.z, word}; }
GlVertex2d vertex(const KvGePoint2d& p, uint32_t word) { return {p.x, p.y, word}; }
// Callers that pass a uint32_t get it converted by value, not by bits: 7 is stored as 7.0. A
// double holds each 32-bit integer exactly, so nothing is lost.
GlDynPoint3d dynPoint(const KvGePoint3d& p, double w) { return {p.x, p.y, p.z, w}; }
GlDynPoint2d dynPoint(const KvGePoint2d& p, double w) { return {p.x, p.y, w}; }

// The angle words of an elliptic arc are the angles as 32-bit floats.
uint32_t angleWord(double angle) { return std::bit_cast<uint32_t>(static_cast<float>(angle)); }

// Only a sweep of plus 2 pi counts, from any start angle: 1.0 to 7.283185307 passes. A sweep of
// minus 2 pi, of 4 pi or of 0 fails, as does a NaN, for which the comparison is false.
bool isFullTurn(double start, double end) { return std::fabs(end - start - 2 * std::numbers::pi) < 9.99e-8; }

// Only the lowest bit of the variant counts, so 0 and 2 give the base code and 1 and 3 the code
// after it. The two codes of a variant pair must therefore stay consecutive in the enumeration.
uint8_t variantCode(Code base, uint8_t variant) { return static_cast<uint8_t>(kvTrCode(base) + (variant & 1)); }

// Allocates an element of a fixed-size pool and lets `fill` write it.
template <class Pool, class Fill>
KvTrElementHandle& addFixed(Pool& pool, KvTrElementHandle& handle, uint8_t code, uint8_t flags, Fill fill) {
  // Nothing else here writes the handle, so allocate has to complete it. The fill callbacks set
  // just the fields they name, and whatever else the slot holds stays as the pool left it.
  fill(*pool.allocate(code, flags, handle));
  return handle;
}

// A run of `items` (and, when closed, a copy of the first one after them); no run for no items.
template <class Pool, class T>
KvTrElementHandle& addRun(Pool& pool, KvTrElementHandle& handle, uint8_t code, std::span<const T> items,
                          uint32_t parameter, uint8_t flags, bool closed = false) {
  // The slot count is 32 bits wide while the copy below uses the full size of the span, so the
  // number of items, plus one for a closed run, must fit in 32 bits.
  const uint32_t count = static_cast<uint32_t>(items.size());
  // Five items ask for 5 slots, or 6 when closed; no items ask for 0 either way. Without the test
  // for zero, an empty closed run would ask for one slot and then read an items[0] that does not
  // exist.
  pool.allocRun(count ? count + (closed ? 1 : 0) : 0, handle, code, parameter, flags);
  GlPool::RunRecord run;
  // The run is looked up again through the index that allocRun put in the handle. When there is no
  // run, as for empty input, there is nothing to copy and the handle goes back as allocRun left
  // it.
  if (!pool.run(handle.index, run))
    return handle;
  // The pool's item type has to match T for this to compile, which keeps 2D points from being
  // copied into a 3D pool.
  T* stored = pool.runMemory(run);
  // This is a plain byte copy, so T must be trivially copyable and the source must not overlap the
  // pool's memory.
  std::memcpy(stored, items.data(), items.size_bytes());
  // The copy goes into the extra slot asked for above: A, B, C is stored as A, B, C, A, with index
  // 3 holding the repeat.
  if (closed)
    stored[count] = items[0];
  return handle;
}

// Writes an element whose point count N is part of the type, so no count is checked or stored at
// run time. Unlike addFixed, the parameter is handed to allocate rather than written into the
// element by a callback.
template <class Pool, class P, size_t N>
KvTrElementHandle& addPoly(Pool& pool, KvTrElementHandle& handle, uint8_t code, std::span<const P, N> points,
                           uint32_t parameter, uint8_t flags) {
  auto* element = pool.allocate(code, parameter, flags, handle);
  // The element's points array must have room for N points of type P; the size comes from the
  // span, not from the array.
  std::memcpy(element->points, points.data(), points.size_bytes());
  return handle;
}

// Looks at the code alone, not at whether the index is still in use. Codes that share a pool pass
// alike, which is what lets one remove method serve several kinds of element.
bool belongs(const KvTrElementHandle& handle, KvTrPoolId pool) { return kvTrPoolOfCode(handle.code) == pool; }

// Serves ellipses and arcs in 2D and 3D. The axes arrive as vectors from the centre but are stored
// as absolute end points: centre (10, 5), major (4, 0) and minor (0, 2) become (10, 5), (14, 5)
// and (10, 7).
template <class Ele, class P, class V>
void fillEllipse(Ele& e, const P& center, const V& major, const V& minor, uint32_t attribute, uint32_t startWord,
                 uint32_t endWord) {
  // The three vertices have one spare word each, so the centre carries the attribute, the major
  // end the start angle and the minor end the end angle. The order of these lines is part of the
  // stored layout.
  e.v[0] = vertex(center, attribute);
  e.v[1] = vertex(center + major, startWord);
  e.v[2] = vertex(center + minor, endWord);
}

// Turns a vector from a point into an absolute position, for the segments that store an end point
// rather than a direction.
template <class P, class V>
P offset(const P& point, const V& vector) {
  return point + vector;
}

}  // namespace

// Element attributes.

KvTrElementHandle& KvTrMfElementStorage::addElementAttrib(KvTrElementHandle& handle, uint32_t flags, uint32_t color,
                                                          uint32_t lineWeight, uint32_t wordA, uint32_t wordB) {
  // Masks off the top two bits of the line weight word, which the tests below treat apart from the
  // weight itself.
  constexpr uint32_t kWeightBits = 0x3FFFFFFF;
  constexpr uint32_t kByLayerWeight = 0x3FFFFFFC;
  // This method sets up the handle by itself instead of passing it to an allocate call, so it is
  // cleared first; otherwise a reused handle would keep old values in fields not set below.
  handle = {};
  auto& buffer = m_pools.elementAttrib.buffer;
  const uint32_t place = buffer.allocSlot();
  // The stored order differs from the parameter order: wordA comes before lineWeight, and wordB
  // last. The arguments are all uint32_t, so a swap would compile without complaint and write a
  // wrong record.
  buffer.write(place, GlElementAttrib{flags, color, wordA, lineWeight, wordB});
  handle.index = place;
  handle.code = kvTrCode(Code::kElementAttrib);
  // A word with only its top two bits set, such as 0xC0000000, counts as having no weight.
  const bool hasWeight = (lineWeight & kWeightBits) != 0;
  // The by-layer value counts only when both top bits are clear: 0x3FFFFFFC passes, while
  // 0x7FFFFFFC has the same low 30 bits but fails the first comparison.
  const bool byLayer = lineWeight < 0x40000000 && (lineWeight & kWeightBits) == kByLayerWeight;
  // Here block carries two flags, and the place is held by index alone. Weight 0 gives 0, weight
  // 25 gives 1 and 0x3FFFFFFC gives 3; a result of 2 cannot occur, because the by-layer value is
  // itself not zero.
  handle.block = static_cast<uint8_t>((hasWeight ? 1 : 0) | (byLayer ? 2 : 0));
  return handle;
}

// Frees by index alone, so the flag bits that the add put into block play no part. A handle with a
// code of another pool is ignored without any report.
void KvTrMfElementStorage::removeElementAttrib(const KvTrElementHandle& handle) {
  if (belongs(handle, KvTrPoolId::kElementAttrib))
    m_pools.elementAttrib.buffer.freeSlot(handle.index);
}

// Points, lines and triangles.

KvTrElementHandle& KvTrMfElementStorage::addPoint3dA(KvTrElementHandle& h, const KvGePoint3d& p, uint32_t a,
                                                     uint8_t flags) {
  // The A and B kinds share one pool and one layout and differ in their code, and in that B takes
  // no flags from the caller and passes 0.
  return addFixed(m_pools.point3d, h, kvTrCode(Code::kPoint3dA), flags, [&](auto& e) { e.v[0] = vertex(p, a); });
}
KvTrElementHandle& KvTrMfElementStorage::addPoint3dB(KvTrElementHandle& h, const KvGePoint3d& p, uint32_t a) {
  return addFixed(m_pools.point3d, h, kvTrCode(Code::kPoint3dB), 0, [&](auto& e) { e.v[0] = vertex(p, a); });
}
// Mirrors the 3D form in a pool of its own, so a 2D handle does not pass the pool check of the 3D
// remove.
KvTrElementHandle& KvTrMfElementStorage::addPoint2dA(KvTrElementHandle& h, const KvGePoint2d& p, uint32_t a,
                                                     uint8_t flags) {
  return addFixed(m_pools.point2d, h, kvTrCode(Code::kPoint2dA), flags, [&](auto& e) { e.v[0] = vertex(p, a); });
}
KvTrElementHandle& KvTrMfElementStorage::addPoint2dB(KvTrElementHandle& h, const KvGePoint2d& p, uint32_t a) {
  return addFixed(m_pools.point2d, h, kvTrCode(Code::kPoint2dB), 0, [&](auto& e) { e.v[0] = vertex(p, a); });
}
// Frees points of kind A and B alike, because the check compares pools and not exact codes.
void KvTrMfElementStorage::removePoint3dA(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kPoint3d))
    m_pools.point3d.free(h);
}
// Can forward only while both kinds live in the same pool. If B were given its own, this would
// skip its handles and their slots would stay taken.
void KvTrMfElementStorage::removePoint3dB(const KvTrElementHandle& h) { removePoint3dA(h); }
void KvTrMfElementStorage::removePoint2dA(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kPoint2d))
    m_pools.point2d.free(h);
}
void KvTrMfElementStorage::removePoint2dB(const KvTrElementHandle& h) { removePoint2dA(h); }

// Both ends carry the same attribute word, so either vertex can be read without looking at the
// other.
KvTrElementHandle& KvTrMfElementStorage::addLine3dA(KvTrElementHandle& h, const KvGePoint3d& s, const KvGePoint3d& e,
                                                    uint32_t a, uint8_t flags) {
  return addFixed(m_pools.line3d, h, kvTrCode(Code::kLine3dA), flags, [&](auto& x) {
    x.v[0] = vertex(s, a);
    x.v[1] = vertex(e, a);
  });
}
// Fills the same pool as kind A; the code in the handle is what keeps the two kinds apart later.
KvTrElementHandle& KvTrMfElementStorage::addLine3dB(KvTrElementHandle& h, const KvGePoint3d& s, const KvGePoint3d& e,
                                                    uint32_t a) {
  return addFixed(m_pools.line3d, h, kvTrCode(Code::kLine3dB), 0, [&](auto& x) {
    x.v[0] = vertex(s, a);
    x.v[1] = vertex(e, a);
  });
}
// The line2d counterpart of addLine3dA, with the attribute repeated on both ends in the same way.
KvTrElementHandle& KvTrMfElementStorage::addLine2dA(KvTrElementHandle& h, const KvGePoint2d& s, const KvGePoint2d& e,
                                                    uint32_t a, uint8_t flags) {
  return addFixed(m_pools.line2d, h, kvTrCode(Code::kLine2dA), flags, [&](auto& x) {
    x.v[0] = vertex(s, a);
    x.v[1] = vertex(e, a);
  });
}
KvTrElementHandle& KvTrMfElementStorage::addLine2dB(KvTrElementHandle& h, const KvGePoint2d& s, const KvGePoint2d& e,
                                                    uint32_t a) {
  return addFixed(m_pools.line2d, h, kvTrCode(Code::kLine2dB), 0, [&](auto& x) {
    x.v[0] = vertex(s, a);
    x.v[1] = vertex(e, a);
  });
}
// Also reached through removeLine3dB, so a change to this check affects both kinds of line.
void KvTrMfElementStorage::removeLine3dA(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kLine3d))
    m_pools.line3d.free(h);
}
void KvTrMfElementStorage::removeLine3dB(const KvTrElementHandle& h) { removeLine3dA(h); }
void KvTrMfElementStorage::removeLine2dA(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kLine2d))
    m_pools.line2d.free(h);
}
void KvTrMfElementStorage::removeLine2dB(const KvTrElementHandle& h) { removeLine2dA(h); }

// The corners are stored in the order given, so the winding is the caller's, and each corner
// repeats the attribute word.
KvTrElementHandle& KvTrMfElementStorage::addTriangle3dA(KvTrElementHandle& h, const KvGePoint3d& p0,
                                                        const KvGePoint3d& p1, const KvGePoint3d& p2, uint32_t a,
                                                        uint8_t flags) {
  return addFixed(m_pools.triangle3d, h, kvTrCode(Code::kTriangle3dA), flags, [&](auto& x) {
    x.v[0] = vertex(p0, a);
    x.v[1] = vertex(p1, a);
    x.v[2] = vertex(p2, a);
  });
}
KvTrElementHandle& KvTrMfElementStorage::addTriangle3dB(KvTrElementHandle& h, const KvGePoint3d& p0,
                                                        const KvGePoint3d& p1, const KvGePoint3d& p2, uint32_t a) {
  return addFixed(m_pools.triangle3d, h, kvTrCode(Code::kTriangle3dB), 0, [&](auto& x) {
    x.v[0] = vertex(p0, a);
    x.v[1] = vertex(p1, a);
    x.v[2] = vertex(p2, a);
  });
}
// Keeps corner order and repeated attribute as in 3D, but draws its slot from the triangle2d pool.
KvTrElementHandle& KvTrMfElementStorage::addTriangle2dA(KvTrElementHandle& h, const KvGePoint2d& p0,
                                                        const KvGePoint2d& p1, const KvGePoint2d& p2, uint32_t a,
                                                        uint8_t flags) {
  return addFixed(m_pools.triangle2d, h, kvTrCode(Code::kTriangle2dA), flags, [&](auto& x) {
    x.v[0] = vertex(p0, a);
    x.v[1] = vertex(p1, a);
    x.v[2] = vertex(p2, a);
  });
}
KvTrElementHandle& KvTrMfElementStorage::addTriangle2dB(KvTrElementHandle& h, const KvGePoint2d& p0,
                                                        const KvGePoint2d& p1, const KvGePoint2d& p2, uint32_t a) {
  return addFixed(m_pools.triangle2d, h, kvTrCode(Code::kTriangle2dB), 0, [&](auto& x) {
    x.v[0] = vertex(p0, a);
    x.v[1] = vertex(p1, a);
    x.v[2] = vertex(p2, a);
  });
}
// Serves both kinds of 3D triangle, since the add methods of A and B take their slots from the
// same pool.
void KvTrMfElementStorage::removeTriangle3dA(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kTriangle3d))
    m_pools.triangle3d.free(h);
}
void KvTrMfElementStorage::removeTriangle3dB(const KvTrElementHandle& h) { removeTriangle3dA(h); }
void KvTrMfElementStorage::removeTriangle2dA(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kTriangle2d))
    m_pools.triangle2d.free(h);
}
void KvTrMfElementStorage::removeTriangle2dB(const KvTrElementHandle& h) { removeTriangle2dA(h); }

// Two-point dynamic elements: infinite lines and rays, segments with a parameter.

KvTrElementHandle& KvTrMfElementStorage::addXlineOrRay3d(KvTrElementHandle& h, const KvGePoint3d& base,
                                                         const KvGeVector3d& dir, uint8_t isXline, uint32_t a,
                                                         uint8_t flags) {
  // Shares the dyn2Point3d pool with addSegmentWithParam3d. The code must tell the two apart,
  // because the second vertex is a direction here and an end point there.
  return addFixed(m_pools.dyn2Point3d, h, kvTrCode(Code::kXlineOrRay3d), flags, [&](auto& x) {
    x.v[0] = vertex(base, a);
    // The direction is stored as it is, neither added to the base nor normalised. The word is
    // inverted: an infinite line (1) stores 0 and a ray (0) stores 1. Only the lowest bit flips,
    // so isXline has to be exactly 0 or 1; a 2 would store 3.
    x.v[1] = {dir.x, dir.y, dir.z, static_cast<uint32_t>(isXline ^ 1)};
  });
}
KvTrElementHandle& KvTrMfElementStorage::addXlineOrRay2d(KvTrElementHandle& h, const KvGePoint2d& base,
                                                         const KvGeVector2d& dir, uint8_t isXline, uint32_t a,
                                                         uint8_t flags) {
  return addFixed(m_pools.dyn2Point2d, h, kvTrCode(Code::kXlineOrRay2d), flags, [&](auto& x) {
    x.v[0] = vertex(base, a);
    // Same inverted flag as in 3D: 0 for an infinite line, 1 for a ray.
    x.v[1] = {dir.x, dir.y, static_cast<uint32_t>(isXline ^ 1)};
  });
}
// Takes a start point and a vector but stores two absolute points; the vector itself is not kept.
KvTrElementHandle& KvTrMfElementStorage::addSegmentWithParam3d(KvTrElementHandle& h, uint32_t parameter,
                                                               const KvGePoint3d& p, const KvGeVector3d& v, uint32_t a,
                                                               uint8_t flags) {
  return addFixed(m_pools.dyn2Point3d, h, kvTrCode(Code::kSegmentWithParam3d), flags, [&](auto& x) {
    x.v[0] = vertex(p, a);
    // Point (1, 2, 3) with vector (4, 0, 0) stores the end (5, 2, 3). Its word holds the
    // parameter, in the place where an infinite line or ray keeps its flag.
    x.v[1] = vertex(offset(p, v), parameter);
  });
}
KvTrElementHandle& KvTrMfElementStorage::addSegmentWithParam2d(KvTrElementHandle& h, uint32_t parameter,
                                                               const KvGePoint2d& p, const KvGeVector2d& v, uint32_t a,
                                                               uint8_t flags) {
  return addFixed(m_pools.dyn2Point2d, h, kvTrCode(Code::kSegmentWithParam2d), flags, [&](auto& x) {
    x.v[0] = vertex(p, a);
    x.v[1] = vertex(offset(p, v), parameter);
  });
}
// Frees segments with a parameter as well, as both kinds come from this pool.
void KvTrMfElementStorage::removeXlineOrRay3d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kDyn2Point3d))
    m_pools.dyn2Point3d.free(h);
}
void KvTrMfElementStorage::removeSegmentWithParam3d(const KvTrElementHandle& h) { removeXlineOrRay3d(h); }
// The 2D pool is likewise shared by lines, rays and segments, so removeSegmentWithParam2d ends
// here too.
void KvTrMfElementStorage::removeXlineOrRay2d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kDyn2Point2d))
    m_pools.dyn2Point2d.free(h);
}
void KvTrMfElementStorage::removeSegmentWithParam2d(const KvTrElementHandle& h) { removeXlineOrRay2d(h); }

// Ellipses and elliptic arcs: the centre, the ends of both axes, and for an arc its angles.

KvTrElementHandle& KvTrMfElementStorage::addEllipse3d(KvTrElementHandle& h, const KvGePoint3d& c,
                                                      const KvGeVector3d& major, const KvGeVector3d& minor, uint32_t a,
                                                      uint8_t flags) {
  // Both angle words are 0. An arc from 0 to 0 would store the same words, so a reader has to go
  // by the code, not by the angles, to know a whole ellipse.
  return addFixed(m_pools.dyn3Point3d, h, kvTrCode(Code::kEllipse3d), flags,
                  [&](auto& x) { fillEllipse(x, c, major, minor, a, 0, 0); });
}
KvTrElementHandle& KvTrMfElementStorage::addEllipse2d(KvTrElementHandle& h, const KvGePoint2d& c,
                                                      const KvGeVector2d& major, const KvGeVector2d& minor, uint32_t a,
                                                      uint8_t flags) {
  return addFixed(m_pools.dyn3Point2d, h, kvTrCode(Code::kEllipse2d), flags,
                  [&](auto& x) { fillEllipse(x, c, major, minor, a, 0, 0); });
}
// The handle may come back with the code of an ellipse instead of an arc, so a caller must not
// assume kEllipticArc3d. Removal works with either code, because both remove methods lead to the
// same check.
KvTrElementHandle& KvTrMfElementStorage::addEllipticArc3d(KvTrElementHandle& h, const KvGePoint3d& c,
                                                          const KvGeVector3d& major, const KvGeVector3d& minor,
                                                          double start, double end, uint32_t a, uint8_t flags) {
  // The test runs on the doubles, before the angles are narrowed to floats. When it passes, both
  // angles are dropped, including a start other than 0.
  if (isFullTurn(start, end))
    return addEllipse3d(h, c, major, minor, a, flags);
  // An arc from 0 to pi stores the words 0x00000000 and 0x40490FDB, the bits of the two floats.
  // Converting the angles by value to integers would lose their fractions.
  return addFixed(m_pools.dyn3Point3d, h, kvTrCode(Code::kEllipticArc3d), flags,
                  [&](auto& x) { fillEllipse(x, c, major, minor, a, angleWord(start), angleWord(end)); });
}
// As in 3D, a full turn is turned over to the ellipse method, and the handle then carries
// kEllipse2d.
KvTrElementHandle& KvTrMfElementStorage::addEllipticArc2d(KvTrElementHandle& h, const KvGePoint2d& c,
                                                          const KvGeVector2d& major, const KvGeVector2d& minor,
                                                          double start, double end, uint32_t a, uint8_t flags) {
  if (isFullTurn(start, end))
    return addEllipse2d(h, c, major, minor, a, flags);
  return addFixed(m_pools.dyn3Point2d, h, kvTrCode(Code::kEllipticArc2d), flags,
                  [&](auto& x) { fillEllipse(x, c, major, minor, a, angleWord(start), angleWord(end)); });
}
// Has to accept ellipses and arcs, since an arc added as a full turn is held as an ellipse.
void KvTrMfElementStorage::removeEllipse3d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kDyn3Point3d))
    m_pools.dyn3Point3d.free(h);
}
void KvTrMfElementStorage::removeEllipticArc3d(const KvTrElementHandle& h) { removeEllipse3d(h); }
void KvTrMfElementStorage::removeEllipse2d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kDyn3Point2d))
    m_pools.dyn3Point2d.free(h);
}
void KvTrMfElementStorage::removeEllipticArc2d(const KvTrElementHandle& h) { removeEllipse2d(h); }

// Curve segments and pieces: four points, each with a trailing double.

KvTrElementHandle& KvTrMfElementStorage::addCurveSegment3d(KvTrElementHandle& h, std::span<const KvGePoint3d, 4> p,
                                                           uint32_t a, uint32_t wordB, uint32_t wordC, uint8_t flags) {
  // Shares the dyn4Point3d pool with addCurvePiece3d, and the code tells what the four trailing
  // doubles mean.
  return addFixed(m_pools.dyn4Point3d, h, kvTrCode(Code::kCurveSegment3d), flags, [&](auto& x) {
    // The attribute and the two words are integers stored as doubles by value, so they must be
    // converted back by value and not read as raw bits.
    x.p[0] = dynPoint(p[0], a);
    // The second point has no word of its own in this kind; the 0.0 is written so that no earlier
    // content of the slot remains there.
    x.p[1] = dynPoint(p[1], 0.0);
    x.p[2] = dynPoint(p[2], wordB);
    x.p[3] = dynPoint(p[3], wordC);
  });
}
KvTrElementHandle& KvTrMfElementStorage::addCurveSegment2d(KvTrElementHandle& h, std::span<const KvGePoint2d, 4> p,
                                                           uint32_t a, uint32_t wordB, uint32_t wordC, uint8_t flags) {
  return addFixed(m_pools.dyn4Point2d, h, kvTrCode(Code::kCurveSegment2d), flags, [&](auto& x) {
    x.p[0] = dynPoint(p[0], a);
    x.p[1] = dynPoint(p[1], 0.0);
    x.p[2] = dynPoint(p[2], wordB);
    x.p[3] = dynPoint(p[3], wordC);
  });
}
// The first point's trailing double is taken by the attribute, so the three components of w go to
// the second, third and fourth points, in the order x, y, z.
KvTrElementHandle& KvTrMfElementStorage::addCurvePiece3d(KvTrElementHandle& h, std::span<const KvGePoint3d, 4> p,
                                                         const KvGeVector3d& w, uint32_t a, uint8_t flags) {
  return addFixed(m_pools.dyn4Point3d, h, kvTrCode(Code::kCurvePiece3d), flags, [&](auto& x) {
    x.p[0] = dynPoint(p[0], a);
    x.p[1] = dynPoint(p[1], w.x);
    x.p[2] = dynPoint(p[2], w.y);
    x.p[3] = dynPoint(p[3], w.z);
  });
}
// The points are 2D, but w is still a 3D vector, because it supplies one value for each of the
// last three points rather than a direction in the plane.
KvTrElementHandle& KvTrMfElementStorage::addCurvePiece2d(KvTrElementHandle& h, std::span<const KvGePoint2d, 4> p,
                                                         const KvGeVector3d& w, uint32_t a, uint8_t flags) {
  return addFixed(m_pools.dyn4Point2d, h, kvTrCode(Code::kCurvePiece2d), flags, [&](auto& x) {
    x.p[0] = dynPoint(p[0], a);
    x.p[1] = dynPoint(p[1], w.x);
    x.p[2] = dynPoint(p[2], w.y);
    x.p[3] = dynPoint(p[3], w.z);
  });
}
// Frees segments and pieces alike; removeCurvePiece3d relies on this shared pool.
void KvTrMfElementStorage::removeCurveSegment3d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kDyn4Point3d))
    m_pools.dyn4Point3d.free(h);
}
void KvTrMfElementStorage::removeCurvePiece3d(const KvTrElementHandle& h) { removeCurveSegment3d(h); }
void KvTrMfElementStorage::removeCurveSegment2d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kDyn4Point2d))
    m_pools.dyn4Point2d.free(h);
}
void KvTrMfElementStorage::removeCurvePiece2d(const KvTrElementHandle& h) { removeCurveSegment2d(h); }

// Rows.

KvTrElementHandle& KvTrMfElementStorage::addRow3d(KvTrElementHandle& h, uint32_t count, const KvGePoint3d& s,
                                                  const KvGePoint3d& e, uint64_t parameter, uint32_t a, uint8_t flags) {
  // Stores only the two ends and a count, so a row takes one slot of fixed size however many items
  // it has, even for a count of 0.
  return addFixed(m_pools.row3d, h, kvTrCode(Code::kRow3d), flags, [&](auto& x) {
    x.start = s;
    x.end = e;
    // Copied as bytes, so the element needs no 64-bit member or alignment for it. The field must
    // have room for eight bytes, which keep the machine's own byte order.
    std::memcpy(x.parameter, &parameter, sizeof parameter);
    x.attribute = a;
    // Two vertices for each item: a count of 5 stores 10. The product is 32 bits wide, so the
    // count has to stay below 2^31 or it wraps.
    x.vertexCount = 2 * count;
  });
}
// Same fields and the same doubling of the count as addRow3d, with 2D ends.
KvTrElementHandle& KvTrMfElementStorage::addRow2d(KvTrElementHandle& h, uint32_t count, const KvGePoint2d& s,
                                                  const KvGePoint2d& e, uint64_t parameter, uint32_t a, uint8_t flags) {
  return addFixed(m_pools.row2d, h, kvTrCode(Code::kRow2d), flags, [&](auto& x) {
    x.start = s;
    x.end = e;
    std::memcpy(x.parameter, &parameter, sizeof parameter);
    x.attribute = a;
    x.vertexCount = 2 * count;
  });
}
// Rows have one kind for each pool, so no other remove method forwards here.
void KvTrMfElementStorage::removeRow3d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kRow3d))
    m_pools.row3d.free(h);
}
void KvTrMfElementStorage::removeRow2d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kRow2d))
    m_pools.row2d.free(h);
}

// Runs of points.

KvTrElementHandle& KvTrMfElementStorage::addAnyPoint3d(KvTrElementHandle& h, std::span<const KvGePoint3d> points,
                                                       uint32_t parameter, uint8_t flags) {
  // An open run: the points are stored as given, and an empty span yields a handle without a run.
  return addRun(m_pools.anyPoint3d, h, kvTrCode(Code::kAnyPoint3d), points, parameter, flags);
}
// The code goes into the handle unchecked. It has to be one that maps to the anyPoint3d pool, or
// removeAnyPoint3d will ignore the handle and the run stays taken.
KvTrElementHandle& KvTrMfElementStorage::addAnyPoint3dCoded(KvTrElementHandle& h, uint8_t code,
                                                            std::span<const KvGePoint3d> points, uint32_t parameter,
                                                            uint8_t flags) {
  return addRun(m_pools.anyPoint3d, h, code, points, parameter, flags);
}
// Does the same as addAnyPoint3dCoded; only the place of the code among the arguments differs.
// Mixing up flags and code would compile, as both are uint8_t.
KvTrElementHandle& KvTrMfElementStorage::addAnyPoint3dCodedB(KvTrElementHandle& h, std::span<const KvGePoint3d> points,
                                                             uint32_t parameter, uint8_t flags, uint8_t code) {
  return addRun(m_pools.anyPoint3d, h, code, points, parameter, flags);
}
// Picks between two neighbouring codes by the lowest bit of the variant; the points are stored as
// in an open run.
KvTrElementHandle& KvTrMfElementStorage::addAnyPoint3dVariant(KvTrElementHandle& h, std::span<const KvGePoint3d> points,
                                                              uint32_t parameter, uint8_t flags, uint8_t variant) {
  return addRun(m_pools.anyPoint3d, h, variantCode(Code::kAnyPoint3dVariant, variant), points, parameter, flags);
}
// Stores one point more than it is given, 5 for a loop of 4, so callers should not repeat the
// first point themselves.
KvTrElementHandle& KvTrMfElementStorage::addClosedAnyPoint3d(KvTrElementHandle& h, std::span<const KvGePoint3d> points,
                                                             uint32_t parameter, uint8_t flags) {
  return addRun(m_pools.anyPoint3d, h, kvTrCode(Code::kClosedAnyPoint3d), points, parameter, flags, true);
}
// Handles come here from open, coded, variant and closed runs. The length is not passed, so
// freeRun has to find it from the handle.
void KvTrMfElementStorage::removeAnyPoint3d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kAnyPoint3d))
    m_pools.anyPoint3d.freeRun(h);
}
// The code argument is ignored; the pool check uses the code stored in the handle.
void KvTrMfElementStorage::removeAnyPoint3dCoded(uint8_t, const KvTrElementHandle& h) { removeAnyPoint3d(h); }
void KvTrMfElementStorage::removeAnyPoint3dCodedB(uint8_t, const KvTrElementHandle& h) { removeAnyPoint3d(h); }
void KvTrMfElementStorage::removeAnyPoint3dVariant(uint8_t, const KvTrElementHandle& h) { removeAnyPoint3d(h); }

KvTrElementHandle& KvTrMfElementStorage::addAnyPoint2d(KvTrElementHandle& h, std::span<const KvGePoint2d> points,
                                                       uint32_t parameter, uint8_t flags) {
  return addRun(m_pools.anyPoint2d, h, kvTrCode(Code::kAnyPoint2d), points, parameter, flags);
}
KvTrElementHandle& KvTrMfElementStorage::addAnyPoint2dVariant(KvTrElementHandle& h, std::span<const KvGePoint2d> points,
                                                              uint32_t parameter, uint8_t flags, uint8_t variant) {
  return addRun(m_pools.anyPoint2d, h, variantCode(Code::kAnyPoint2dVariant, variant), points, parameter, flags);
}
// The code arrives as 32 bits and is cut to its low byte, so it must be below 256 to reach the
// handle unchanged. As in 3D, it also has to belong to this pool for the remove to work.
KvTrElementHandle& KvTrMfElementStorage::addAnyPoint2dCoded(KvTrElementHandle& h, std::span<const KvGePoint2d> points,
                                                            uint32_t parameter, uint8_t flags, uint32_t code) {
  return addRun(m_pools.anyPoint2d, h, static_cast<uint8_t>(code), points, parameter, flags);
}
// Serves plain, variant and coded 2D runs, whose add methods share the anyPoint2d pool.
void KvTrMfElementStorage::removeAnyPoint2d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kAnyPoint2d))
    m_pools.anyPoint2d.freeRun(h);
}
void KvTrMfElementStorage::removeAnyPoint2dVariant(uint8_t, const KvTrElementHandle& h) { removeAnyPoint2d(h); }
void KvTrMfElementStorage::removeAnyPoint2dCoded(uint8_t, const KvTrElementHandle& h) { removeAnyPoint2d(h); }

// The vertices arrive already in the pool's own record type and are copied whole, so their colours
// must be filled in beforehand.
KvTrElementHandle& KvTrMfElementStorage::addPointColorRun(KvTrElementHandle& h,
                                                          std::span<const GlPool::PointColorData> vertices,
                                                          uint32_t parameter, uint8_t flags) {
  return addRun(m_pools.pointColor, h, kvTrCode(Code::kPointColorRun), vertices, parameter, flags);
}
// Uses a pool of its own, because records with a normal differ in type from those with a colour
// alone.
KvTrElementHandle& KvTrMfElementStorage::addPointColorNormalRun(KvTrElementHandle& h,
                                                                std::span<const GlPool::PointColorNormalData> vertices,
                                                                uint32_t parameter, uint8_t flags) {
  return addRun(m_pools.pointColorNormal, h, kvTrCode(Code::kPointColorNormalRun), vertices, parameter, flags);
}
void KvTrMfElementStorage::removePointColorRun(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kPointColor))
    m_pools.pointColor.freeRun(h);
}
// Does not forward to removePointColorRun: the two runs lie in different pools, and the check
// there would turn this handle away.
void KvTrMfElementStorage::removePointColorNormalRun(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kPointColorNormal))
    m_pools.pointColorNormal.freeRun(h);
}

// Elements of 128 and of 4 points.

KvTrElementHandle& KvTrMfElementStorage::addPolyPoint3d(KvTrElementHandle& h, std::span<const KvGePoint3d, 128> p,
                                                        uint32_t parameter, uint8_t flags) {
  // The extent of 128 is part of the span type, so a shorter list has to be filled up by the
  // caller before it gets here.
  return addPoly(m_pools.polyPoint3d, h, kvTrCode(Code::kPolyPoint3d), p, parameter, flags);
}
KvTrElementHandle& KvTrMfElementStorage::addPolyPoint3dVariant(KvTrElementHandle& h,
                                                               std::span<const KvGePoint3d, 128> p, uint32_t parameter,
                                                               uint8_t flags, uint8_t variant) {
  return addPoly(m_pools.polyPoint3d, h, variantCode(Code::kPolyPoint3dVariant, variant), p, parameter, flags);
}
// The caller's code is stored as given and must map to the polyPoint3d pool, since the later
// remove goes by it.
KvTrElementHandle& KvTrMfElementStorage::addPolyPoint3dCoded(KvTrElementHandle& h, std::span<const KvGePoint3d, 128> p,
                                                             uint32_t parameter, uint8_t flags, uint8_t code) {
  return addPoly(m_pools.polyPoint3d, h, code, p, parameter, flags);
}
// Returns a single fixed-size slot with free, where runs of variable length need freeRun.
void KvTrMfElementStorage::removePolyPoint3d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kPolyPoint3d))
    m_pools.polyPoint3d.free(h);
}
void KvTrMfElementStorage::removePolyPoint3dVariant(uint8_t, const KvTrElementHandle& h) { removePolyPoint3d(h); }
void KvTrMfElementStorage::removePolyPoint3dCoded(uint8_t, const KvTrElementHandle& h) { removePolyPoint3d(h); }

KvTrElementHandle& KvTrMfElementStorage::addPolyPoint2d(KvTrElementHandle& h, std::span<const KvGePoint2d, 128> p,
                                                        uint32_t parameter, uint8_t flags) {
  return addPoly(m_pools.polyPoint2d, h, kvTrCode(Code::kPolyPoint2d), p, parameter, flags);
}
// Follows the same rule for the lowest bit of the variant as the 3D form, counted from the 2D base
// code.
KvTrElementHandle& KvTrMfElementStorage::addPolyPoint2dVariant(KvTrElementHandle& h,
                                                               std::span<const KvGePoint2d, 128> p, uint32_t parameter,
                                                               uint8_t flags, uint8_t variant) {
  return addPoly(m_pools.polyPoint2d, h, variantCode(Code::kPolyPoint2dVariant, variant), p, parameter, flags);
}
KvTrElementHandle& KvTrMfElementStorage::addPolyPoint2dCoded(KvTrElementHandle& h, std::span<const KvGePoint2d, 128> p,
                                                             uint32_t parameter, uint8_t flags, uint8_t code) {
  return addPoly(m_pools.polyPoint2d, h, code, p, parameter, flags);
}
// Covers the plain, variant and coded elements of 128 points in 2D.
void KvTrMfElementStorage::removePolyPoint2d(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kPolyPoint2d))
    m_pools.polyPoint2d.free(h);
}
void KvTrMfElementStorage::removePolyPoint2dVariant(uint8_t, const KvTrElementHandle& h) { removePolyPoint2d(h); }
void KvTrMfElementStorage::removePolyPoint2dCoded(uint8_t, const KvTrElementHandle& h) { removePolyPoint2d(h); }

// A and B differ only in code here: both take flags and a parameter, unlike the B kinds of points,
// lines and triangles.
KvTrElementHandle& KvTrMfElementStorage::addQuadPoint3dA(KvTrElementHandle& h, std::span<const KvGePoint3d, 4> p,
                                                         uint32_t parameter, uint8_t flags) {
  return addPoly(m_pools.quadPoint3d, h, kvTrCode(Code::kQuadPoint3dA), p, parameter, flags);
}
KvTrElementHandle& KvTrMfElementStorage::addQuadPoint3dB(KvTrElementHandle& h, std::span<const KvGePoint3d, 4> p,
                                                         uint32_t parameter, uint8_t flags) {
  return addPoly(m_pools.quadPoint3d, h, kvTrCode(Code::kQuadPoint3dB), p, parameter, flags);
}
KvTrElementHandle& KvTrMfElementStorage::addQuadPoint2dA(KvTrElementHandle& h, std::span<const KvGePoint2d, 4> p,
                                                         uint32_t parameter, uint8_t flags) {
  return addPoly(m_pools.quadPoint2d, h, kvTrCode(Code::kQuadPoint2dA), p, parameter, flags);
}
KvTrElementHandle& KvTrMfElementStorage::addQuadPoint2dB(KvTrElementHandle& h, std::span<const KvGePoint2d, 4> p,
                                                         uint32_t parameter, uint8_t flags) {
  return addPoly(m_pools.quadPoint2d, h, kvTrCode(Code::kQuadPoint2dB), p, parameter, flags);
}
// Reached for kind B as well, so the quadPoint3d pool must go on holding both.
void KvTrMfElementStorage::removeQuadPoint3dA(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kQuadPoint3d))
    m_pools.quadPoint3d.free(h);
}
void KvTrMfElementStorage::removeQuadPoint3dB(const KvTrElementHandle& h) { removeQuadPoint3dA(h); }
void KvTrMfElementStorage::removeQuadPoint2dA(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kQuadPoint2d))
    m_pools.quadPoint2d.free(h);
}
void KvTrMfElementStorage::removeQuadPoint2dB(const KvTrElementHandle& h) { removeQuadPoint2dA(h); }

// Meshes.

KvTrElementHandle& KvTrMfElementStorage::addIndexedMesh(KvTrElementHandle& h, uint8_t code,
                                                        std::span<const KvGePoint3d> vertices,
                                                        std::span<const uint16_t> indices, uint32_t parameter,
                                                        uint8_t flags) {
  // The mesh pool does the allocation and the copying and completes the handle. The code is the
  // caller's and must map to kIndexedMesh, or removeIndexedMesh will not release the mesh.
  m_pools.indexedMesh.add(h, code, vertices, indices, parameter, flags);
  return h;
}
// Adds two meshes over one list of vertices, each with its own indices, code, flags and handle,
// while the parameter is common to both. The handles belong together and go back through
// removeIndexedMeshPair.
void KvTrMfElementStorage::addIndexedMeshPair(std::span<const KvGePoint3d> vertices,
                                              std::span<const uint16_t> firstIndices, uint8_t firstCode,
                                              KvTrElementHandle& first, std::span<const uint16_t> secondIndices,
                                              uint8_t secondCode, KvTrElementHandle& second, uint32_t parameter,
                                              uint8_t firstFlags, uint8_t secondFlags) {
  m_pools.indexedMesh.addPair(vertices, firstIndices, firstCode, first, secondIndices, secondCode, second, parameter,
                              firstFlags, secondFlags);
}
void KvTrMfElementStorage::removeIndexedMesh(uint8_t, const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kIndexedMesh))
    m_pools.indexedMesh.remove(h);
}
void KvTrMfElementStorage::removeIndexedMeshPair(const KvTrElementHandle& first, const KvTrElementHandle& second,
                                                 uint8_t, uint8_t) {
  // Both handles have to belong to the pool; if either does not, neither is released. The pair
  // goes to the pool in one call, as its two meshes were added over the same vertices.
  if (belongs(first, KvTrPoolId::kIndexedMesh) && belongs(second, KvTrPoolId::kIndexedMesh))
    m_pools.indexedMesh.removePair(first, second);
}

KvTrElementHandle& KvTrMfElementStorage::addAttribMesh(KvTrElementHandle& h,
                                                       std::span<const GlPool::FaceAttrVertexData> vertices,
                                                       std::span<const float> attributes,
                                                       std::span<const uint16_t> indices, uint32_t parameter,
                                                       uint8_t flags) {
  // No code is passed, so the pool itself has to put one into the handle, and it must map to
  // kAttribMesh for the remove below to accept it.
  m_pools.attribMesh.add(h, vertices, attributes, indices, parameter, flags);
  return h;
}
void KvTrMfElementStorage::removeAttribMesh(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kAttribMesh))
    m_pools.attribMesh.remove(h);
}

// Like an indexed mesh with a further list of normals; the caller's code must map to kNormalMesh.
KvTrElementHandle& KvTrMfElementStorage::addNormalMesh(KvTrElementHandle& h, uint8_t code,
                                                       std::span<const KvGePoint3d> vertices,
                                                       std::span<const uint16_t> indices,
                                                       std::span<const GlPool::FloatNormalData> normals,
                                                       uint32_t parameter, uint8_t flags) {
  m_pools.normalMesh.add(h, code, vertices, indices, normals, parameter, flags);
  return h;
}
void KvTrMfElementStorage::addNormalMeshPair(std::span<const KvGePoint3d> vertices,
                                             std::span<const uint16_t> firstIndices,
                                             std::span<const GlPool::FloatNormalData> firstNormals, uint8_t firstCode,
                                             KvTrElementHandle& first, std::span<const uint16_t> secondIndices,
                                             std::span<const GlPool::FloatNormalData> secondNormals, uint8_t secondCode,
                                             KvTrElementHandle& second, uint32_t parameter, uint8_t firstFlags,
                                             uint8_t secondFlags) {
  // Each braced group describes one mesh by position: indices, normals, code, flags. The last two
  // are both uint8_t, so swapping them would compile and mark the mesh wrongly.
  m_pools.normalMesh.addPair(vertices, {firstIndices, firstNormals, firstCode, firstFlags}, first,
                             {secondIndices, secondNormals, secondCode, secondFlags}, second, parameter);
}
// For a mesh added alone; the two halves of a pair go through removeNormalMeshPair. The code
// argument is not used.
void KvTrMfElementStorage::removeNormalMesh(uint8_t, const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kNormalMesh))
    m_pools.normalMesh.remove(h);
}
void KvTrMfElementStorage::removeNormalMeshPair(const KvTrElementHandle& first, const KvTrElementHandle& second,
                                                uint8_t, uint8_t) {
  // As with indexed meshes, one foreign handle is enough to leave both meshes in place.
  if (belongs(first, KvTrPoolId::kNormalMesh) && belongs(second, KvTrPoolId::kNormalMesh))
    m_pools.normalMesh.removePair(first, second);
}

// Images and OLE frames.

KvTrElementHandle& KvTrMfElementStorage::addImage(KvTrElementHandle& h, const GlEleImageData& image) {
  // The pool chooses the code, as no argument here carries one.
  m_pools.image.add(h, image);
  return h;
}
void KvTrMfElementStorage::removeImage(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kImage))
    m_pools.image.remove(h);
}

KvTrElementHandle& KvTrMfElementStorage::addOleFrame(KvTrElementHandle& h, const GlEleOleData& frame) {
  // This path bypasses a pool allocate, so the handle is cleared first and then given its index
  // and code by hand. Its other fields keep their default values, block included, unlike for
  // element attributes.
  h = {};
  const uint32_t place = m_pools.ole.buffer.allocSlot();
  // The slot has to be taken first, as its place is what both this write and the handle need.
  m_pools.ole.buffer.write(place, frame);
  h.index = place;
  h.code = kvTrCode(Code::kOleFrame);
  return h;
}
// Undoes addOleFrame on the buffer directly: the index is all that freeSlot needs, once the code
// has passed the pool check.
void KvTrMfElementStorage::removeOleFrame(const KvTrElementHandle& h) {
  if (belongs(h, KvTrPoolId::kOle))
    m_pools.ole.buffer.freeSlot(h.index);
}
