// Packing of single primitives: which record each packager operation makes, which elements of the storage it adds
// with which codes, when it takes the 2d form, how long primitives are cut into elements of the pools' sizes, and
// which point stands for the primitive at reduced detail.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <cstring>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/text/KvTrGlyphRecord.h"
#include "renderer/storage/KvTrMetafileElements.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"
#include "renderer/vectorizer/KvMfGeomRecordWriter.h"

namespace {

using LodForm = KvMfGeomRecordWriter::LodForm;
using Code = KvTrPrimitiveCode;

// Element sizes of the pools.
constexpr size_t kBlockPoints = 128;  // point, line and coded blocks
// addPointList cuts a row longer than this into several runs, each with its own start point.
constexpr size_t kRunPoints = 64;     // point runs
// One less than a block, so that the last point of a block is also the first of the next and the
// segment between the two blocks is not lost.
constexpr size_t kPolygonStep = 127;  // outline blocks share their end point
// 128 strip points make 126 triangles. The next block starts at the 127th point, so the triangle
// that spans the cut is still formed, and the even step keeps the alternating winding of the strip
// in phase.
constexpr size_t kStripStep = 126;    // strip blocks share their last two points
// The flag byte of wide segments and triangle strips.
constexpr uint8_t kBandFlagByte = 14;

// An arc this flat (sagitta over half-chord) is stored as its chord.
constexpr double kArcMinSweep = 1e-10;
// Upper limit of the sweep in radians. It also keeps the sine in the flatness test of
// addEllipticArc well away from its next zero.
constexpr double kArcMaxChordSweep = 0.0175 + 1e-10;
// Sagitta over half-chord equals tan(sweep / 4), so this limit is reached at a sweep of about
// 4.0e-6.
constexpr double kArcMaxFlatness = 1.0001e-6;

// An exact test without tolerance: a z of 1e-300 already selects the 3d form, and so does a NaN.
// Negative zero counts as flat.
bool is2d(const KvGePoint3d& p) { return p.z == 0.0; }
bool is2d(const KvGeVector3d& v) { return v.z == 0.0; }
// Drops z without looking at it, so callers choose the 2d branch with is2d or allFlat first.
KvGePoint2d flat(const KvGePoint3d& p) { return {p.x, p.y}; }
KvGeVector2d flat(const KvGeVector3d& v) { return {v.x, v.y}; }
LodForm lodForm(bool twoD) { return twoD ? LodForm::k2d : LodForm::k3d; }

// An empty span would answer true; the one caller passes exactly four points.
bool allFlat(std::span<const KvGePoint3d> points) {
  return std::all_of(points.begin(), points.end(), [](const KvGePoint3d& p) { return p.z == 0.0; });
}

template <class P>
std::span<const P, kBlockPoints> block(std::span<const P> points, size_t at) {
  // A view into the caller's points, not a copy. At least 128 points must remain from `at`;
  // nothing checks it here, the loop conditions of the callers do.
  return std::span<const P, kBlockPoints>(points.data() + at, kBlockPoints);
}

// The polyline rule for both forms: blocks of 128 points (sharing their end point when strip), then one or two
// lines, or one chunk, for the rest. Answers where the last piece starts.
template <class P, class Lines>
size_t packPolyline(KvMfGeomRecordWriter& w, std::span<const P> points, bool strip, uint8_t flags, Lines addLine) {
  // The same value shortens the step and goes to the elements as their variant, so the overlap of
  // the blocks and the way they are marked cannot drift apart.
  const uint8_t s = strip ? 1 : 0;
  const size_t step = kBlockPoints - s;
  const uint32_t a = w.attributeIndex();
  size_t at = 0;
  size_t lastPiece = 0;
  // The subtraction cannot wrap, because a step is never longer than the block just taken. With
  // 300 strip points, blocks start at 0 and 127 and 46 points are left from 254; without strip
  // they start at 0 and 128 and 44 are left from 256.
  while (points.size() - at >= kBlockPoints) {
    // The test has to be resolved at compile time: each storage call accepts only its own point
    // type, so the other branch must not be instantiated.
    if constexpr (std::is_same_v<P, KvGePoint3d>)
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
        e.addPolyPoint3dVariant(h, block(points, at), a, flags, s);
      });
    else
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
        e.addPolyPoint2dVariant(h, block(points, at), a, flags, s);
      });
    lastPiece = at;
    at += step;
  }
  const size_t m = points.size() - at;
  // After a strip of 128 points one point is left, which is the end of the block just stored and
  // needs no element. A single input point also ends here: nothing is added and the answer is 0,
  // still a valid index for the caller.
  if (m < 2)
    return lastPiece;
  if (m == 2) {
    addLine(points[at + 1], points[at]);
  } else if (m == 3) {
    addLine(points[at + 2], points[at + 1]);
    addLine(points[at + 1], points[at]);
  } else {
    // Between 4 and 127 points are left, so one chunk of variable length holds them all.
    const auto rest = points.subspan(at);
    if constexpr (std::is_same_v<P, KvGePoint3d>)
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addAnyPoint3dVariant(h, rest, a, flags, s); });
    else
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addAnyPoint2dVariant(h, rest, a, flags, s); });
  }
  // The callers use the point at this index for reduced detail: for a strip of 300 points it is
  // point 254, not the first or the last.
  return at;
}

// The point-array rule: blocks of 128, then up to three single points or one set.
template <class P, class Single, class Set, class Block>
void packPointArray(KvMfGeomRecordWriter& w, std::span<const P> points, Single single, Set set, Block addBlock) {
  // 131 points make one block and three single points, 132 make one block and a set of four. A
  // multiple of 128 leaves nothing, and the loop over single points then does not run.
  size_t at = 0;
  for (; points.size() - at >= kBlockPoints; at += kBlockPoints)
    addBlock(block(points, at));
  const size_t r = points.size() - at;
  if (r >= 4)
    set(points.subspan(at));
  else
    for (size_t i = at; i < points.size(); ++i)
      single(points[i]);
  (void)w;
}

}  // namespace

void KvMfGeomDataPackagerHelper::addXlineOrRay(const KvGePoint3d& base, const KvGePoint3d& second, bool isXline) {
  // This must come before the writer is built, because the writer copies the attribute index and
  // the flag marks in its constructor. It may also flush the batches, which puts the records of
  // earlier primitives ahead of this one.
  syncAttributes();
  // Until one of the commit calls succeeds, the writer's destructor removes the elements it has
  // collected, so an exception halfway through leaves none behind in the storage.
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  const uint8_t xline = isXline ? 1 : 0;
  // The element keeps the second point where a direction would go; the readers take it as a point.
  if (is2d(base) && is2d(second))
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addXlineOrRay2d(h, flat(base), flat(second.asVector()), xline, w.attributeIndex(), flags);
    });
  else
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addXlineOrRay3d(h, base, second.asVector(), xline, w.attributeIndex(), flags);
    });
  // A plain commit makes a record without a reduced-detail point.
  w.commitPlain();
}

void KvMfGeomDataPackagerHelper::addEllipse(const KvGePoint3d& center, const KvGeVector3d& major,
                                            const KvGeVector3d& minor) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  if (is2d(center) && is2d(major) && is2d(minor))
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addEllipse2d(h, flat(center), flat(major), flat(minor), w.attributeIndex(), flags);
    });
  else
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addEllipse3d(h, center, major, minor, w.attributeIndex(), flags);
    });
  // The form of the reduced point depends on the centre alone: a tilted ellipse around a centre
  // with z 0 is a 3d element with a 2d point.
  w.commitWithLod(center, lodForm(is2d(center)), flags);
}

void KvMfGeomDataPackagerHelper::addEllipticArc(const KvGePoint3d& center, const KvGeVector3d& major,
                                                const KvGeVector3d& minor, double startAngle, double endAngle,
                                                const KvGePoint3d& lodPoint) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  const uint32_t a = w.attributeIndex();
  // Only the size of the sweep matters to the chord test; the arc elements below receive both
  // angles as they came.
  const double sweep = std::fabs(endAngle - startAngle);
  // The lower limit is tested first and stops the evaluation for a zero sweep, where the quotient
  // would be 0 / 0. A sweep of 4e-6 gives a flatness of 1e-6 and becomes a line; a sweep of 0.01
  // gives 0.0025 and stays an arc.
  const bool chord = sweep > kArcMinSweep && sweep <= kArcMaxChordSweep &&
                     std::fabs((1.0 - std::cos(sweep / 2)) / std::sin(sweep / 2)) <= kArcMaxFlatness;
  if (chord) {
    // The end points come from the parametric form of the ellipse, so angle 0 lies at center +
    // major. The choice of the 2d form then looks at these two points, since the axes are not
    // stored with a line.
    const KvGePoint3d start = center + major * std::cos(startAngle) + minor * std::sin(startAngle);
    const KvGePoint3d end = center + major * std::cos(endAngle) + minor * std::sin(endAngle);
    if (is2d(start) && is2d(end))
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addLine2dA(h, flat(start), flat(end), a, flags); });
    else
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addLine3dA(h, start, end, a, flags); });
  } else if (is2d(center) && is2d(major) && is2d(minor)) {
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addEllipticArc2d(h, flat(center), flat(major), flat(minor), startAngle, endAngle, a, flags);
    });
  } else {
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addEllipticArc3d(h, center, major, minor, startAngle, endAngle, a, flags);
    });
  }
  w.commitWithLod(lodPoint, lodForm(is2d(center)), flags);
}

void KvMfGeomDataPackagerHelper::addCurveSegment(std::span<const KvGePoint3d, 4> points, uint32_t markerA,
                                                 uint32_t markerB) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  const bool twoD = allFlat(points);
  if (twoD) {
    // The 2d element takes its four points as one contiguous array, so the flattened copies are
    // gathered before the call.
    const KvGePoint2d flatPoints[4] = {flat(points[0]), flat(points[1]), flat(points[2]), flat(points[3])};
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addCurveSegment2d(h, flatPoints, w.attributeIndex(), markerA, markerB, flags);
    });
  } else {
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addCurveSegment3d(h, points, w.attributeIndex(), markerA, markerB, flags);
    });
  }
  w.commitWithLod(points[3], lodForm(twoD), flags);
}

void KvMfGeomDataPackagerHelper::addWideSegments(std::span<const KvGePoint3d> points, const KvGeVector3d& direction) {
  // The attribute state is brought up to date even when too few points follow, so a call that
  // draws nothing can still flush the batches and add an attribute record.
  syncAttributes();
  // Pairs of band points; fewer than two pairs make no segment.
  if (points.size() < 4)
    return;
  KvMfGeomRecordWriter w(*this);
  // Neighbouring elements share a pair: 10 points are five pairs and make four elements. The check
  // above keeps the subtraction from wrapping, and an odd last point would be left out.
  const size_t elements = points.size() / 2 - 1;
  // Where the element lies in the band: the readers cap the first and last ends.
  enum Position : uint32_t { kOnly = 0, kLast = 1, kFirst = 2, kMiddle = 3 };
  for (size_t k = 0; k < elements; ++k) {
    // The single element is tested first because it is both first and last. Four elements get the
    // positions 2, 3, 3, 1.
    const uint32_t position = elements == 1 ? kOnly : k == 0 ? kFirst : k + 1 == elements ? kLast : kMiddle;
    // The position takes the low two bits and the attribute index the bits above, so first
    // position with index 5 gives 22. The index must stay below 2^30, or its top bits are lost.
    const uint32_t word = w.attributeIndex() * 4 + position;
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      // Element k takes the points 2k to 2k + 3: its own pair and the next one.
      e.addCurvePiece3d(h, std::span<const KvGePoint3d, 4>(points.data() + 2 * k, 4), direction, word, kBandFlagByte);
    });
  }
  // The band elements carry the fixed flag byte, while the reduced point carries the effective one
  // from the traits.
  w.commitWithLod(points[0], lodForm(is2d(points[0])), elementFlagByte());
}

void KvMfGeomDataPackagerHelper::addTriangle(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  if (is2d(a) && is2d(b) && is2d(c))
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addTriangle2dA(h, flat(a), flat(b), flat(c), w.attributeIndex(), flags);
    });
  else
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addTriangle3dA(h, a, b, c, w.attributeIndex(), flags);
    });
  w.commitPlain();
}

void KvMfGeomDataPackagerHelper::addPointList(uint32_t count, const KvGePoint3d& first, const KvGeVector3d& step) {
  syncAttributes();
  if (count == 0)
    return;
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  const uint32_t a = w.attributeIndex();
  // If the first point and the step are both flat, every point of the row is flat, so one test
  // serves all runs.
  const bool twoD = is2d(first) && is2d(step);
  auto run = [&](const KvGePoint3d& at, uint32_t n) {
    if (twoD)
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
        e.addSegmentWithParam2d(h, n, flat(at), flat(step), a, flags);
      });
    else
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addSegmentWithParam3d(h, n, at, step, a, flags); });
  };
  KvGePoint3d at = first;
  uint32_t left = count;
  // 130 points make runs of 64, 64 and 2; 129 make two runs and a single point; 128 leave nothing
  // for the branches below.
  for (; left >= kRunPoints; left -= kRunPoints) {
    run(at, kRunPoints);
    // Moves to the first point that is not yet covered; runs do not overlap, unlike outline
    // blocks.
    at += step * double(kRunPoints);
  }
  if (left == 1) {
    if (twoD)
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addPoint2dA(h, flat(at), a, flags); });
    else
      w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addPoint3dA(h, at, a, flags); });
  } else if (left > 1) {
    run(at, left);
  }
  w.commitWithLod(first, lodForm(twoD), flags);
}

void KvMfGeomDataPackagerHelper::addPolygon(std::span<const KvGePoint3d> points) {
  syncAttributes();
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  const uint32_t a = w.attributeIndex();
  auto line = [&](const KvGePoint3d& from, const KvGePoint3d& to) {
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addLine3dA(h, from, to, a, flags); });
  };
  size_t at = 0;
  size_t lastPiece = 0;
  // An outline of 300 points gives blocks from 0 and 127 and leaves 46 points from 254. Because
  // the step is one less than a block, at least one point is always left to close the outline
  // from.
  while (points.size() - at >= kBlockPoints) {
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addPolyPoint3dVariant(h, block(points, at), a, flags, 1);
    });
    lastPiece = at;
    at += kPolygonStep;
  }
  const size_t m = points.size() - at;
  if (m > 0)
    lastPiece = at;
  // With 128 points the block ends at point 127, and this line from there to point 0 closes the
  // outline. An outline of one point gets a line of zero length.
  if (m == 1) {
    line(points[at], points[0]);
  } else if (m == 2) {
    // Two points on their own give a line there and a line back; after blocks these are the last
    // segment and the closing one.
    line(points[at], points[at + 1]);
    line(points[at + 1], points[0]);
  } else if (m >= 3 && at == 0) {
    // The whole outline, 3 to 127 points, fits in one element that closes on its own first point.
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addClosedAnyPoint3d(h, points, a, flags); });
  } else if (m >= 3) {
    // The last piece of a long outline closes to the outline's first point, not to its own: it is stored open,
    // followed by that point, as a strip chunk.
    std::vector<KvGePoint3d> rest(points.begin() + static_cast<std::ptrdiff_t>(at), points.end());
    // At most 127 points are left, so the chunk never exceeds 128 with the closing point.
    rest.push_back(points[0]);
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addAnyPoint3dVariant(h, rest, a, flags, 1); });
  }
  w.commitWithLod(points[lastPiece], LodForm::k3d, flags);
}

void KvMfGeomDataPackagerHelper::addTriangleStrip(std::span<const KvGePoint3d> points) {
  syncAttributes();
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  const uint32_t a = w.attributeIndex();
  size_t at = 0;
  size_t lastPiece = 0;
  // 130 points give a block of 126 triangles and a rest of four points from 126, which adds two:
  // 128 triangles in all, as in the uncut strip.
  while (points.size() - at >= kBlockPoints) {
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addPolyPoint3dCoded(h, block(points, at), a, kBandFlagByte, 33);
    });
    lastPiece = at;
    at += kStripStep;
  }
  const size_t m = points.size() - at;
  // After a block, two leftover points are just the shared ones and add nothing. A whole strip of
  // one or two points makes no element either, but its record still gets a reduced point.
  if (m == 3) {
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      // The three points go in reverse order, last one first.
      e.addTriangle3dA(h, points[at + 2], points[at + 1], points[at], a, kBandFlagByte);
    });
    lastPiece = at;
  } else if (m >= 4) {
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addAnyPoint3dCoded(h, 34, points.subspan(at), a, kBandFlagByte);
    });
    lastPiece = at;
  }
  w.commitWithLod(points[lastPiece], LodForm::k3d, elementFlagByte());
}

void KvMfGeomDataPackagerHelper::addPointGroup(std::span<const KvGePoint3d> points) {
  syncAttributes();
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  // The group stays one element whatever its size; it is not cut into blocks.
  w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
    e.addAnyPoint3dCoded(h, 36, points, w.attributeIndex(), flags);
  });
  w.commitWithLod(points[0], LodForm::k3d, flags);
}

void KvMfGeomDataPackagerHelper::addDynRow(uint32_t count, const KvGePoint3d& p, const KvGeVector3d& q,
                                           uint64_t extraWord) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  // The element keeps q where an end point would go.
  const KvGePoint3d qAsPoint(q.x, q.y, q.z);
  if (is2d(p) && is2d(q))
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addRow2d(h, count, flat(p), flat(qAsPoint), extraWord, w.attributeIndex(), flags);
    });
  else
    w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
      e.addRow3d(h, count, p, qAsPoint, extraWord, w.attributeIndex(), flags);
    });
  w.commitWithLod(p, lodForm(is2d(p)), flags);
}

void KvMfGeomDataPackagerHelper::addTtfText(const KvMfTtfText& text, const KvGeMatrix3d& transform) {
  syncAttributes();
  // The glyph pointer is dereferenced below, so a text without a glyph or without pixel data must
  // stop here.
  if (!text.hasGlyphData())
    return;
  KvMfGeomRecordWriter w(*this);
  const uint32_t a = w.attributeIndex();
  w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addTtfText(h, *text.glyph, transform, a); });
  // The box is given before the transform, so its centre is found first and then carried through
  // the same matrix as the glyph.
  const KvGePoint3d center((text.extentsMin.x + text.extentsMax.x) / 2, (text.extentsMin.y + text.extentsMax.y) / 2,
                           (text.extentsMin.z + text.extentsMax.z) / 2);
  w.commitWithLod(transform * center, LodForm::k3d, elementFlagByte());
}

void KvMfGeomDataPackagerHelper::addRasterImage(uint64_t imageId, const KvGePoint3d& origin, const KvGeVector3d& u,
                                                const KvGeVector3d& v, std::span<const KvGePoint2d> boundary) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  // The boundary is copied below as raw bytes, which only works while both types have the same
  // size.
  static_assert(sizeof(GlImageItem) == sizeof(KvGePoint2d), "a boundary point is one image item");
  GlEleImageData image{};
  uint8_t* at = image.description;
  // Appends the raw bytes of a value and advances, without padding or a bounds check. The order of
  // the calls is therefore the layout of the description, and a new field must fit in the array.
  const auto put = [&](const auto& value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
  };
  put(imageId);
  put(origin);
  put(u);
  put(v);
  std::vector<GlImageItem> items(boundary.size());
  // An empty span may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!boundary.empty())
    std::memcpy(items.data(), boundary.data(), sizeof(GlImageItem) * boundary.size());
  // The image only points at the local vector, so the vector has to live until the element has
  // been added.
  image.items = items.data();
  image.itemCount = static_cast<uint32_t>(items.size());
  // The attribute index travels inside the image data, not as an argument of the add call.
  image.callerWord = w.attributeIndex();
  w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addImage(h, image); });
  w.commitWithLod(origin, lodForm(is2d(origin)), elementFlagByte());
}

void KvMfGeomDataPackagerHelper::addOwnerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                                const KvGiDrawable* drawable, bool dcAligned, bool clipped) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  // origin, u, v (72 bytes), the drawable, the two flag bytes, two spare bytes, the attribute index.
  GlEleOleData frame{};
  uint8_t* at = frame.bytes;
  const auto put = [&](const auto& value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
  };
  put(origin);
  put(u);
  put(v);
  // Widened to 64 bits so that the field takes eight bytes whatever the pointer size. Only the
  // address is stored, and nothing in this method keeps the drawable alive.
  const uint64_t drawableWord = reinterpret_cast<uintptr_t>(drawable);
  put(drawableWord);
  // The conversion to one byte fixes the field's width, since put copies as many bytes as its
  // argument's type has.
  put(uint8_t(dcAligned ? 1 : 0));
  put(uint8_t(clipped ? 1 : 0));
  // 72 + 8 + 2 bytes are written so far; skipping two puts the attribute index at offset 84, a
  // multiple of four.
  at += 2;
  put(w.attributeIndex());
  w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addOleFrame(h, frame); });
  w.commitWithLod(origin, lodForm(is2d(origin)), elementFlagByte());
}

// There is no syncAttributes in this operation: it takes the attribute index that the packager
// already holds, and the flag byte from the caller. Whoever calls it must have brought the state
// up to date.
void KvMfGeomDataPackagerHelper::addPointArray2d(std::span<const KvGePoint2d> points, uint8_t flags) {
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  const uint32_t a = w.attributeIndex();
  packPointArray<KvGePoint2d>(
      w, points,
      [&](const KvGePoint2d& p) {
        w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addPoint2dA(h, p, a, flags); });
      },
      [&](std::span<const KvGePoint2d> set) {
        w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addAnyPoint2d(h, set, a, flags); });
      },
      [&](std::span<const KvGePoint2d, kBlockPoints> b) {
        w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addPolyPoint2d(h, b, a, flags); });
      });
  w.commitPlain();
}

void KvMfGeomDataPackagerHelper::addPointArray3d(std::span<const KvGePoint3d> points, uint8_t flags) {
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  const uint32_t a = w.attributeIndex();
  packPointArray<KvGePoint3d>(
      w, points,
      [&](const KvGePoint3d& p) {
        w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addPoint3dA(h, p, a, flags); });
      },
      [&](std::span<const KvGePoint3d> set) {
        w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addAnyPoint3d(h, set, a, flags); });
      },
      [&](std::span<const KvGePoint3d, kBlockPoints> b) {
        w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addPolyPoint3d(h, b, a, flags); });
      });
  w.commitPlain();
}

void KvMfGeomDataPackagerHelper::addFourPointElement(std::span<const KvGePoint3d, 4> points) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  w.add(
      [&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addQuadPoint3dA(h, points, w.attributeIndex(), flags); });
  // The element is a 3d one even for flat points; only the reduced point has a 2d form, chosen by
  // the first corner.
  w.commitWithLod(points[0], lodForm(is2d(points[0])), flags);
}

void KvMfGeomDataPackagerHelper::addQuad(std::span<const KvGePoint3d, 4> points) {
  syncAttributes();
  KvMfGeomRecordWriter w(*this);
  const uint8_t flags = elementFlagByte();
  w.add(
      [&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addQuadPoint3dB(h, points, w.attributeIndex(), flags); });
  w.commitWithLod(points[0], lodForm(is2d(points[0])), flags);
}

void KvMfGeomDataPackagerHelper::addPolyline2d(std::span<const KvGePoint2d> points, bool strip, uint8_t flags) {
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  const uint32_t a = w.attributeIndex();
  // Adds the elements and answers the start of the last piece. For a single point no element is
  // made, and the record holds only the reduced point.
  const size_t last =
      packPolyline<KvGePoint2d>(w, points, strip, flags, [&](const KvGePoint2d& p, const KvGePoint2d& q) {
        w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addLine2dA(h, p, q, a, flags); });
      });
  w.commitWithLod({points[last].x, points[last].y, 0.0}, LodForm::k2d, flags);
}

void KvMfGeomDataPackagerHelper::addPolyline3d(std::span<const KvGePoint3d> points, bool strip, uint8_t flags) {
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  const uint32_t a = w.attributeIndex();
  const size_t last =
      packPolyline<KvGePoint3d>(w, points, strip, flags, [&](const KvGePoint3d& p, const KvGePoint3d& q) {
        w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addLine3dA(h, p, q, a, flags); });
      });
  w.commitWithLod(points[last], LodForm::k3d, flags);
}

void KvMfGeomDataPackagerHelper::addPolyline(std::span<const KvGePoint3d> points) {
  // addPolyline3d does not do this itself. An empty polyline still updates the attribute state,
  // then returns there without a record.
  syncAttributes();
  addPolyline3d(points, true, elementFlagByte());
}

void KvMfGeomDataPackagerHelper::addCodedPointRow(std::span<const KvGePoint3d> points) {
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  // The flag byte is read from the traits at this moment, while the attribute index is the one
  // already held, since nothing is synchronised here.
  const uint8_t flags = elementFlagByte();
  w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
    e.addAnyPoint3dCoded(h, 50, points, w.attributeIndex(), flags);
  });
  w.commitWithLod(points.back(), LodForm::k3d, flags);
}

void KvMfGeomDataPackagerHelper::addColouredPoints(std::span<const GlPool::PointColorData> points, uint8_t flags) {
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  w.add(
      [&](KvTrMetafileElements& e, KvTrElementHandle& h) { e.addPointColorRun(h, points, w.attributeIndex(), flags); });
  const GlPool::PointColorData& last = points.back();
  // The last point of the run, not the first, stands for it at reduced detail.
  w.commitWithLod({last.x, last.y, last.z}, LodForm::k3d, flags);
}

void KvMfGeomDataPackagerHelper::addColouredNormalPoints(std::span<const GlPool::PointColorNormalData> points,
                                                         uint8_t flags) {
  if (points.empty())
    return;
  KvMfGeomRecordWriter w(*this);
  w.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
    e.addPointColorNormalRun(h, points, w.attributeIndex(), flags);
  });
  const GlPool::PointColorNormalData& last = points.back();
  w.commitWithLod({last.x, last.y, last.z}, LodForm::k3d, flags);
}
