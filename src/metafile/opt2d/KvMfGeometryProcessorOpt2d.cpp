// The Opt2d geometry processor: turns the vectorizer's simplified geometry into optimized two-dimensional records of
// the entity's container, in world coordinates that the Opt2d player maps to pixels.
// Sections: record appends and pending traits; polylines, wide polylines and polygons; circles, arcs, ellipses,
// splines, xlines and rays; text and TrueType text with its poly-draw; raster images and shapes; points, meshes and
// shells; draw operators; the simplifier's outputs (polylines, polygons, triangles); owner-drawn objects.
#include "metafile/opt2d/KvMfGeometryProcessorOpt2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/curves/KvGeEllipArc3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/text/KvGiGlyphFlattening.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvPsPlotStyleData.h"
#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"
#include "metafile/opt2d/KvMfRasterImageCopy.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/record2d/KvMfCurveRecords2d.h"
#include "metafile/record2d/KvMfGeometryRecords2d.h"
#include "metafile/record2d/KvMfGradientRecord2d.h"
#include "metafile/record2d/KvMfOwnerDrawRecord2d.h"
#include "metafile/record2d/KvMfRasterImageRecord2d.h"
#include "metafile/record2d/KvMfTraitRecords2d.h"
#include "metafile/record2d/KvMfTtfTextRecord2d.h"
#include "metafile/record2d/KvMfWidePolylineRecord2d.h"
#include "util/KvScopedValue.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// An arc of at least this sweep is recorded as a full circle.
constexpr double kFullCircleSweep = 2.0 * std::numbers::pi - 1e-6;

// Callers test the count and the pointer first, since the count is narrowed to int32_t and both go
// straight to setPoints. `close` is true just for the unfilled outline in polygonOut.
template <class Record>
std::unique_ptr<Record> newPointsRecord(uint32_t count, const KvGePoint3d* points, bool close = false) {
  auto record = std::make_unique<Record>();
  record->setPoints(int32_t(count), points, close);
  return record;
}

}  // namespace

// Sets the primitive kind for the length of a scope.
#define KV_MF_KIND(kind) KvScopedValue kindScope(m_kind, kind)

KvMfGeometryProcessorOpt2d::KvMfGeometryProcessorOpt2d() = default;

// Defined here, where the includes make the record types complete: destroying m_currentText
// deletes a KvMfTtfTextRecord2d, which a unique_ptr can do only with the full type in view.
KvMfGeometryProcessorOpt2d::~KvMfGeometryProcessorOpt2d() = default;

// Null when there is no container or when it is of another kind. Code that links a record or reads
// the chain has to allow for that, which is why the append helpers can answer null.
KvMfGeoContainerOpt2d* KvMfGeometryProcessorOpt2d::opt2dContainer() const {
  return dynamic_cast<KvMfGeoContainerOpt2d*>(container());
}

// Drops what points into the previous container. m_tailHead and m_tailRecord are bare pointers to
// records that the old chain owns, so keeping them could link a new record behind one that is
// already gone. The count of wanted inline bytes restarts too, so it covers one container.
int32_t KvMfGeometryProcessorOpt2d::beginContainer(KvMfGeometryContainer* newContainer) {
  KvMfGeometryProcessor::beginContainer(newContainer);
  m_triangles.clear();
  m_kind = KvMfPrimitiveKind::kNone;
  m_tailHead = nullptr;
  m_tailRecord = nullptr;
  // A batch left open by the previous entity belongs to that entity's container.
  m_segmentBatch = nullptr;
  m_inlineBytesWanted = 0;
  return 0;
}

// Gives the record to the container's chain and returns it with its own type, so that the caller
// can still fill it in. Without an Opt2d container the answer is null and the record has been
// destroyed, so an earlier raw pointer to it must not be used.
template <class Record>
Record* KvMfGeometryProcessorOpt2d::appendRecord(std::unique_ptr<Record> record) {
  return static_cast<Record*>(linkRecord(std::move(record)));
}

// Makes a record in place, in the container's own room when it fits and in a separate heap block
// otherwise. The record is linked before it is returned, so callers set its fields afterwards, and
// they must test for null, which means there is no Opt2d container.
template <class Record>
Record* KvMfGeometryProcessorOpt2d::newRecord() {
  static_assert(alignof(Record) <= alignof(void*), "the container's room holds records at pointer alignment");
  KvMfGeoContainerOpt2d* target = opt2dContainer();
  if (!target)
    return nullptr;
  // Counted before the room is asked for, so the sum also covers records that did not fit. Records
  // that come through appendRecord are not part of it.
  m_inlineBytesWanted += sizeof(Record);
  void* space = target->takeInlineSpace(sizeof(Record));
  Record* record = space ? ::new (space) Record() : new Record();
  linkToTail(*target, record);
  return record;
}

// Takes ownership in either case: a record that no container can take is destroyed when `owned`
// goes out of scope.
KvMfGeoRecord2d* KvMfGeometryProcessorOpt2d::linkRecord(std::unique_ptr<KvMfGeoRecord2d> owned) {
  KvMfGeoContainerOpt2d* target = opt2dContainer();
  if (!target)
    return nullptr;
  // From here on the container's chain owns the record.
  KvMfGeoRecord2d* record = owned.release();
  linkToTail(*target, record);
  return record;
}

// Appends without walking the chain, by remembering its last record. The memory holds only while
// the chain still starts with m_tailHead. Appending A and then B to an empty chain sets both
// members to A, then finds the head unchanged, links A to B and moves m_tailRecord to B. The new
// record's `next` must be null, or the remembered tail would not be the end.
void KvMfGeometryProcessorOpt2d::linkToTail(KvMfGeoContainerOpt2d& container, KvMfGeoRecord2d* record) {
  KvMfGeoContainerOpt2d* target = &container;
  KvMfGeoRecord2d* first = target->firstRecord();
  if (!first) {
    target->setFirstRecord(record);
    m_tailHead = record;
  } else if (first == m_tailHead && m_tailRecord) {
    m_tailRecord->next = record;
  } else {
    // The chain has a head that this processor did not remember, so its end is searched for once.
    // The tail stored below makes the next append direct again.
    m_tailHead = first;
    KvMfGeoRecord2d* last = first;
    while (last->next)
      last = last->next;
    last->next = record;
  }
  m_tailRecord = record;
}

// Answers whether the traits were taken, which depends on recording alone: null traits still give
// true but write no records.
bool KvMfGeometryProcessorOpt2d::setPendingTraits(uint32_t changedFlags, const KvGiSubEntityTraitsData* traits,
                                                  const KvGiSubEntityTraitsData* blockTraits,
                                                  const KvPsPlotStyleData* plotStyle, const KvGeVector3d*) {
  if (!isRecording())
    return false;
  setPending(traits, blockTraits);
  if (traits)
    recordTraits(changedFlags, *traits, plotStyle);
  return true;
}

// Writes trait records as differences from m_lastTraits: a flag only says that a value may have
// changed, and the comparison decides whether a record is due. With the colour flag set and the
// same colour as before, nothing is written for it.
void KvMfGeometryProcessorOpt2d::recordTraits(uint32_t flags, const KvGiSubEntityTraitsData& traits,
                                              const KvPsPlotStyleData* plotStyle) {
  // Reads through plotStyle without a test, so both uses below check the pointer first.
  const auto plotStyleRecord = [&] {
    if (auto* record = newRecord<KvMfPlotStyleRecord2d>())
      record->plotStyle = *plotStyle;
  };
  // With every bit of the mask set, one record carries all the values without any comparison. What
  // m_lastTraits still holds from earlier geometry therefore has no influence on it.
  if ((flags & kKvMfAllTraitsChanged) == kKvMfAllTraitsChanged) {
    if (auto* record = newRecord<KvMfAllTraitsRecord2d>()) {
      record->color = traits.trueColor();
      record->transparency = traits.transparency();
      record->marker = traits.selectionMarker();
      record->lineWeight = traits.lineWeight();
    }
    if (plotStyle)
      plotStyleRecord();
    m_lastTraits = traits;
    return;
  }
  // A new colour index makes both the colour and the line weight worth comparing. Neither gets a
  // record unless its value differs from the last one.
  if (flags & kKvMfColorIndexChanged)
    flags |= kKvMfColorChanged | kKvMfLineWeightChanged;
  bool plotStyleDue = (flags & kKvMfPlotStyleChanged) != 0;
  if ((flags & kKvMfColorChanged) && traits.trueColor() != m_lastTraits.trueColor()) {
    if (auto* record = newRecord<KvMfColorRecord2d>())
      record->color = traits.trueColor();
    // A plot style whose colour differs from the entity's new colour is written again after the
    // colour record, even when the plot style itself was not flagged as changed.
    if (plotStyle && plotStyle->color != traits.trueColor())
      plotStyleDue = true;
  }
  if ((flags & kKvMfTransparencyChanged) && traits.transparency() != m_lastTraits.transparency()) {
    if (auto* record = newRecord<KvMfTransparencyRecord2d>())
      record->transparency = traits.transparency();
  }
  if ((flags & kKvMfLineWeightChanged) && traits.lineWeight() != m_lastTraits.lineWeight()) {
    if (auto* record = newRecord<KvMfLineWeightRecord2d>())
      record->lineWeight = traits.lineWeight();
    // The plot style's line weight is on a scale a hundred times smaller than the traits' value. A
    // style weight of 0.25 becomes 25 and matches a trait line weight of 25, so no plot style
    // record is due for it.
    if (plotStyle && int32_t(plotStyle->lineweight * 100.0) != int32_t(traits.lineWeight()))
      plotStyleDue = true;
  }
  // The segments of an open batch share one record that is already in the chain. A marker record
  // linked now would stand behind that record, and so also behind segments that are added to it
  // later.
  if ((flags & kKvMfMarkerChanged) && !m_segmentBatch && traits.selectionMarker() != m_lastTraits.selectionMarker()) {
    if (auto* record = newRecord<KvMfGsMarkerRecord2d>())
      record->marker = traits.selectionMarker();
  }
  // Written last and at most once, after the colour and line weight records that may have made it
  // due.
  if (plotStyle && plotStyleDue)
    plotStyleRecord();
  m_lastTraits = traits;
}

// Answers -1 when it cannot tell (no transforms or invalid extents), 0 when the mapped box lies
// wholly outside the screen bounds and 1 when the two boxes meet. A 1 does not promise that
// something is visible, because the box may be larger than the geometry in it. Depth is not looked
// at.
int32_t KvMfGeometryProcessorOpt2d::inOutputArea(const KvGeExtents3d& extents) const {
  if (!m_transforms || !extents.isValidExtents())
    return -1;
  KvGeExtents3d mapped = extents;
  mapped.transformBy(m_transforms->worldToScreen);
  // The tolerance widens the box on each side, so a box that just touches the screen edge, or
  // misses it by rounding, still counts as meeting it.
  const double tol = KvGeContext::gTol.equalPoint();
  const KvMfScreenBounds& screen = m_transforms->screenBounds;
  const bool apart = mapped.maxPoint().x + tol < screen.minX || mapped.minPoint().x - tol > screen.maxX ||
                     mapped.maxPoint().y + tol < screen.minY || mapped.minPoint().y - tol > screen.maxY;
  return apart ? 0 : 1;
}

// A single point is let through as a polyline; an empty list or a null pointer is not. The kind
// holds until the simplifier returns, so the outputs it calls meanwhile see it.
void KvMfGeometryProcessorOpt2d::polylineProc(uint32_t pointCount, const KvGePoint3d* points,
                                              const KvGeVector3d* normal, const KvGeVector3d* extrusion,
                                              KvGsMarker baseMarker) {
  if (pointCount < 1 || !points)
    return;
  KV_MF_KIND(KvMfPrimitiveKind::kPolyline);
  KvGiGeometrySimplifier::polylineProc(pointCount, points, normal, extrusion, baseMarker);
}

// Tries the forms in order: polylines with bulges, with hasWidth() set or with fewer than two
// vertices go to the simplifier at once, so wideRecord deals with straight segments and at least
// two vertices. Constant width is read separately in wideRecord, and a polyline it refuses ends in
// the simplifier as well.
void KvMfGeometryProcessorOpt2d::polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform,
                                              uint32_t fromIndex, uint32_t segmentCount) {
  if (polyline.hasWidth() || polyline.hasBulges() || polyline.numVerts() < 2) {
    KV_MF_KIND(KvMfPrimitiveKind::kBulgedPolyline);
    KvGiGeometrySimplifier::polylineProc(polyline, transform, fromIndex, segmentCount);
    return;
  }
  // A part of the polyline is not the whole constant-width record.
  if ((fromIndex == 0 && segmentCount == 0) && wideRecord(polyline, transform))
    return;
  KV_MF_KIND(KvMfPrimitiveKind::kSimplifiedPolyline);
  KvGiGeometrySimplifier::polylineProc(polyline, transform, fromIndex, segmentCount);
}

// Records a polyline of constant width as its centre line and a half width. Each test comes before
// the record is made, so a false answer has appended nothing and the caller can still simplify the
// whole polyline.
bool KvMfGeometryProcessorOpt2d::wideRecord(const KvGiPolyline& polyline, const KvGeMatrix3d* transform) {
  const double width = polyline.getConstantWidth();
  if (std::fabs(width) <= 1e-10)
    return false;
  KvGeVector3d normal = polyline.normal();
  if (transform) {
    // The record has one half width for all its segments. Only a uniform scale without skew keeps
    // the width equal in every direction, so other transforms are left to the simplifier.
    if (!transform->isUniScaledOrtho())
      return false;
    const KvGeVector3d x = *transform * KvGeVector3d(1.0, 0.0, 0.0);
    const KvGeVector3d y = *transform * KvGeVector3d(0.0, 1.0, 0.0);
    // The length of the mapped X and Y axes' cross product is the square of a uniform scale. A
    // scale of 1e-6 gives 1e-12 and is refused as collapsed, while 1e-4 gives 1e-8 and passes.
    const KvGeVector3d z = x.crossProduct(y);
    if (z.length() <= 1e-10)
      return false;
    normal = (*transform * normal).normal();
  }
  // Without a viewport there is no view direction to compare with. The polyline's plane must face
  // the viewer, because a tilted one would show its width foreshortened and differently for each
  // segment direction.
  const KvGiConveyorContext* context = drawContext();
  const KvGiViewport* viewport = context ? context->giViewport() : nullptr;
  if (!viewport || !normal.isParallelTo(viewport->viewDir()))
    return false;
  KV_MF_KIND(KvMfPrimitiveKind::kWidePolyline);
  // Built from the polyline's own normal, not from the transformed one above, because the
  // transform is multiplied in front: a vertex goes from the polyline's plane to the space of its
  // normal first and through the transform second.
  KvGeMatrix3d toWorld = KvGeMatrix3d::planeToWorld(polyline.normal());
  if (transform)
    toWorld.preMultBy(*transform);
  auto record = std::make_unique<KvMfCWPLineRecord2d>();
  const uint32_t count = polyline.numVerts();
  record->filled = fillMode();
  // A closed polyline of two vertices is recorded as open, since its closing segment would run
  // back over the first.
  record->closed = polyline.isClosed() && count >= 3;
  // Mapped as a vector, so that it takes on the scale but no translation. A width of 4 under a
  // scale of 2 starts as (2, 0, 0) and ends with length 4, half of the scaled width 8.
  record->halfWidth = toWorld * KvGeVector3d(width / 2.0, 0.0, 0.0);
  record->vertices.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const KvGePoint2d p = polyline.getPointAt(i);
    record->vertices.push_back(toWorld * KvGePoint3d(p.x, p.y, polyline.elevation()));
  }
  appendRecord(std::move(record));
  return true;
}

// Any one of the three frame bits makes this a frame record, which keeps the whole flag word but
// not the normal, the extrusion or the marker. Other polylines take the ordinary path.
void KvMfGeometryProcessorOpt2d::polylineExProc(uint32_t pointCount, const KvGePoint3d* points,
                                                const KvGeVector3d* normal, const KvGeVector3d* extrusion,
                                                KvGsMarker baseMarker, uint32_t flags) {
  if (pointCount < 1 || !points)
    return;
  if (flags & (kKvMfFramePlain | kKvMfFrameHighlight | kKvMfFrameGrips)) {
    auto record = newPointsRecord<KvMfFrameRecord2d>(pointCount, points);
    record->flags = flags;
    appendRecord(std::move(record));
    return;
  }
  polylineProc(pointCount, points, normal, extrusion, baseMarker);
}

void KvMfGeometryProcessorOpt2d::polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                             const KvGeVector3d* extrusion) {
  if (pointCount < 1 || !points)
    return;
  // One or two points enclose no area, so they are drawn as a polyline without a marker.
  if (pointCount < 3) {
    KV_MF_KIND(KvMfPrimitiveKind::kPolyline);
    KvGiGeometrySimplifier::polylineProc(pointCount, points, normal, extrusion, kKvGiNoMarker);
    return;
  }
  KV_MF_KIND(KvMfPrimitiveKind::kPolygon);
  KvGiGeometrySimplifier::polygonProc(pointCount, points, normal, extrusion);
}

// Decides whether a circle can stay one arc record. An extruded or filled circle is more than its
// curve, and one of radius 1e-6 or less is too small for it, so these go to the simplifier. The
// sign of the radius does not matter, as appendCircle takes its absolute value.
bool KvMfGeometryProcessorOpt2d::dynCircleSample(double radius, const KvGeVector3d* extrusion) const {
  if (extrusion || std::fabs(radius) <= 1e-6)
    return false;
  return !circleArcFillMode();
}

// The arc must be a bare curve: other arc types and extruded arcs are simplified, and so are arcs
// with almost no radius or sweep. Unlike the circle test, this one does not ask for the fill mode,
// since a simple arc has no area.
bool KvMfGeometryProcessorOpt2d::dynCircularArcSample(double radius, double sweep, KvGiArcType arcType,
                                                      const KvGeVector3d* extrusion) const {
  return arcType == KvGiArcType::kSimple && !extrusion && std::fabs(radius) > 1e-6 && std::fabs(sweep) > 1e-6;
}

// Records a circle or an arc as one curve. The normal need not be of unit length and the sweep may
// have either sign, but the normal must not be zero, because it is normalized first.
void KvMfGeometryProcessorOpt2d::appendCircle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                              const KvGeVector3d& startVector, double sweep) {
  const KvGeVector3d unitNormal = normal.normal();
  // Takes out the part of the start vector along the normal, so that angles are measured in the
  // arc's plane. With the normal along Z, (1, 0, 1) becomes (1, 0, 0). A start vector parallel to
  // the normal leaves nothing, and some perpendicular vector takes its place.
  KvGeVector3d reference = startVector - unitNormal * startVector.dotProduct(unitNormal);
  if (reference.isZeroLength())
    reference = unitNormal.perpVector();
  reference.normalize();
  // A negative sweep runs clockwise: the same arc, counter-clockwise from its other end.
  double start = 0.0;
  // A sweep of -π/2 becomes a start of -π/2 and a sweep of π/2, so the end is 0: the same quarter,
  // with the start vector now at its end.
  if (sweep < 0.0) {
    start = sweep;
    sweep = -sweep;
  }
  // Sweeps within 1e-6 of a full turn, or beyond it, end exactly one turn after the start, which
  // leaves no tiny gap. A sweep of 3π from 0 ends at 2π.
  const double end = sweep >= kFullCircleSweep ? start + kTwoPi : start + sweep;
  appendRecord(std::make_unique<KvMfCircArcRecord2d>(
      KvGeCircArc3d(center, unitNormal, reference, std::fabs(radius), start, end)));
}

void KvMfGeometryProcessorOpt2d::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                            const KvGeVector3d* extrusion) {
  KV_MF_KIND(KvMfPrimitiveKind::kCircle);
  // A full circle has no distinguished start, so any vector in its plane will do as the reference.
  if (isRecording() && dynCircleSample(radius, extrusion)) {
    appendCircle(center, radius, normal, normal.perpVector(), kTwoPi);
    return;
  }
  KvGiGeometrySimplifier::circleProc(center, radius, normal, extrusion);
}

void KvMfGeometryProcessorOpt2d::circleProc(const KvGePoint3d& first, const KvGePoint3d& second,
                                            const KvGePoint3d& third, const KvGeVector3d* extrusion) {
  KV_MF_KIND(KvMfPrimitiveKind::kCircle);
  KvGiGeometrySimplifier::circleProc(first, second, third, extrusion);
}

void KvMfGeometryProcessorOpt2d::circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                             const KvGeVector3d& startVector, const KvGeVector3d* extrusion) {
  KV_MF_KIND(KvMfPrimitiveKind::kCircle);
  if (isRecording() && dynCircleSample(radius, extrusion)) {
    appendCircle(center, radius, normal, startVector, kTwoPi);
    return;
  }
  KvGiGeometrySimplifier::circleProc2(center, radius, normal, startVector, extrusion);
}

void KvMfGeometryProcessorOpt2d::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                                 const KvGeVector3d& startVector, double sweepAngle,
                                                 KvGiArcType arcType, const KvGeVector3d* extrusion) {
  // Adding the arc type to the first circular kind works only while the arc kinds follow one
  // another in KvMfPrimitiveKind in the order of KvGiArcType. The elliptical kinds below rest on
  // the same rule, so reordering either enumeration changes what gets recorded as the kind.
  KV_MF_KIND(KvMfPrimitiveKind(int32_t(KvMfPrimitiveKind::kCircularArc) + int32_t(arcType)));
  if (isRecording() && dynCircularArcSample(radius, sweepAngle, arcType, extrusion)) {
    appendCircle(center, radius, normal, startVector, sweepAngle);
    return;
  }
  KvGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
}

void KvMfGeometryProcessorOpt2d::circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point,
                                                 const KvGePoint3d& end, KvGiArcType arcType,
                                                 const KvGeVector3d* extrusion) {
  KV_MF_KIND(KvMfPrimitiveKind(int32_t(KvMfPrimitiveKind::kCircularArc) + int32_t(arcType)));
  KvGiGeometrySimplifier::circularArcProc(start, point, end, arcType, extrusion);
}

void KvMfGeometryProcessorOpt2d::ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides,
                                              KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KV_MF_KIND(KvMfPrimitiveKind(int32_t(KvMfPrimitiveKind::kEllipticalArc) + int32_t(arcType)));
  // The record is built from the arc alone, so an arc whose end points are overridden cannot use
  // it. A major radius that is zero or negative goes to the simplifier too.
  if (isRecording() && !endPointOverrides && arcType == KvGiArcType::kSimple && !extrusion && arc.majorRadius() > 0.0) {
    appendRecord(std::make_unique<KvMfEllipseRecord2d>(arc));
    return;
  }
  KvGiGeometrySimplifier::ellipArcProc(arc, endPointOverrides, arcType, extrusion);
}

// Splines, xlines and rays have no record made here. Setting the kind is all that is added to the
// simplifier's work, and the scope restores the previous kind on return.
void KvMfGeometryProcessorOpt2d::nurbsProc(const KvGeNurbCurve3d& curve) {
  KV_MF_KIND(KvMfPrimitiveKind::kNurbs);
  KvGiGeometrySimplifier::nurbsProc(curve);
}

void KvMfGeometryProcessorOpt2d::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  KV_MF_KIND(KvMfPrimitiveKind::kXline);
  KvGiGeometrySimplifier::xlineProc(first, second);
}

void KvMfGeometryProcessorOpt2d::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  KV_MF_KIND(KvMfPrimitiveKind::kRay);
  KvGiGeometrySimplifier::rayProc(base, through);
}

void KvMfGeometryProcessorOpt2d::textProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                          const KvGeVector3d& upVector, const wchar_t* message, int32_t length,
                                          bool raw, const KvGiTextStyle& style, const KvGeVector3d* extrusion) {
  // Text in other fonts keeps the surrounding kind here, because the TrueType functions below set
  // their own.
  KV_MF_KIND(style.isShxFont() ? KvMfPrimitiveKind::kShxText : m_kind);
  KvGiGeometrySimplifier::textProc(position, direction, upVector, message, length, raw, style, extrusion);
}

// TrueType text.

namespace {

// The font description of device text, as the style gives it; its height is a placeholder until playback.
KvddLogFont logFontOf(const KvGiTextStyle& style, const KvGiFont* file) {
  constexpr int32_t kRecordedHeight = 100;
  KvddLogFont font = kvddLogFontOf(style, file);
  font.height = kRecordedHeight;
  return font;
}

// Text whose direction and up are not perpendicular, not of equal length (within 0.1 %) or not in a plane
// parallel to the XY plane leans or is skewed: device text draws it only when the host allows it.
bool isOblique(const KvGeVector3d& direction, const KvGeVector3d& up) {
  // Squares are compared, so the bound of 0.001 on them is about 0.0005 on the lengths. A
  // direction of length 1 with an up vector of length 1.001 differs by 0.002001 in the squares,
  // more than the allowed 0.001002, and counts as oblique.
  const double upSquared = up.lengthSqrd();
  return !direction.isPerpendicularTo(up) || std::fabs(direction.lengthSqrd() - upSquared) > 1e-3 * upSquared ||
         !direction.crossProduct(up).isParallelTo(KvGeVector3d::kZAxis);
}

}  // namespace

// Opens a text bracket. The record stays out of the chain until endTtfText, and in between
// ttfTextProc fills it and the poly-draw functions hang outlines on it. A font that is not
// TrueType opens nothing, and opening a second bracket discards a text that was not ended.
void KvMfGeometryProcessorOpt2d::beginTtfText(const KvGiTextStyle& style, bool deviceText) {
  if (!style.isTtfFont())
    return;
  m_currentText = std::make_unique<KvMfTtfTextRecord2d>();
  m_currentText->deviceTextAllowed = deviceText;
  m_currentText->font = KvGiFont::forStyle(style);
}

// Moving the record out leaves m_currentText null, which closes the bracket: outlines that arrive
// later get a text record of their own.
void KvMfGeometryProcessorOpt2d::endTtfText() {
  // Without a container to take it, the text is dropped.
  if (m_currentText)
    appendRecord(std::move(m_currentText));
}

// Fills the open bracket's record, if there is one, and then passes the text on in every case,
// since the simplifier supplies the outlines. A second call within one bracket overwrites the
// position, size and count of the first.
void KvMfGeometryProcessorOpt2d::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                             const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                             const double* advances, const KvGiTextStyle& style, double width,
                                             double height) {
  if (m_currentText && message && length > 0) {
    KvMfTtfTextRecord2d& text = *m_currentText;
    text.position = position;
    text.direction = direction;
    text.up = upVector;
    text.height = height;
    double total = 0.0;
    for (uint32_t i = 0; advances && i < length; ++i)
      total += advances[i];
    // With advances, the width is their sum: 1.0, 2.0 and 1.5 give 4.5. Without them, `width`
    // counts per character, so 2.5 for three characters gives 7.5.
    text.width = advances ? total : width * double(length);
    text.characterCount = int32_t(length);
    // Device text needs the position of each character, so without advances the record gets no
    // glyph block and relies on its outlines.
    if (text.deviceTextAllowed && advances) {
      KV_MF_KIND(KvMfPrimitiveKind::kTtfText);
      // Converts one wchar_t to one char16_t, so the characters stay in step with the advances and
      // with `length`.
      std::vector<char16_t> characters(message, message + length);
      text.setGlyphBlock(logFontOf(style, text.font), advances, characters.data(), length);
      text.oblique = isOblique(direction, upVector);
    }
  }
  // The glyph outlines come back through ttfPolyDrawProc in the poly-draw form, or as filled polygons.
  KvGiGeometrySimplifier::ttfTextProc(position, direction, upVector, message, length, advances, style, width, height);
}

// Flattens glyph contours into closed polylines and hangs them on a text record. The face list is
// a run of counts, each followed by that many vertex indices: {4, 0, 1, 2, 3, -3, 4, 5, 6} holds a
// contour of four points and one of three, as the sign of a count is ignored.
void KvMfGeometryProcessorOpt2d::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices,
                                                 uint32_t faceListSize, const int32_t* faceList,
                                                 const uint8_t* curveTypes, const KvGiFaceData* faceData) {
  if (!vertices || !faceList || vertexCount == 0)
    return;
  // The outlines belong to the open bracket's text. Without one, a new text record is linked first
  // and the raw pointer stays good, because the chain owns the record; the container was tested
  // before, so the append does not answer null.
  KvMfTtfTextRecord2d* parent = m_currentText.get();
  if (!parent) {
    if (!opt2dContainer()) {
      KvGiGeometrySimplifier::ttfPolyDrawProc(vertexCount, vertices, faceListSize, faceList, curveTypes, faceData);
      return;
    }
    // Outlines outside a text bracket get a text record of their own that only carries them.
    parent = appendRecord(std::make_unique<KvMfTtfTextRecord2d>());
  }
  KV_MF_KIND(KvMfPrimitiveKind::kTtfOutline);
  // The poly-draw form holds quadratic control points; the record keeps polylines within the curve deviation.
  double size = 0.0;
  // The greatest distance from the first vertex serves as the glyph's size, which matters only for
  // the fallback tolerance below.
  for (uint32_t i = 0; i < vertexCount; ++i)
    size = std::max(size, vertices[i].distanceTo(vertices[0]));
  double tolerance = deviation(KvGiDeviationType::kMaxDevForCurve, vertices[0]);
  // Written as a negation so that a NaN deviation also takes the fallback. A glyph of size 10 then
  // gets a tolerance of 0.1, and the floor of 1e-12 keeps it positive when all the vertices
  // coincide.
  if (!(tolerance > 0.0))
    tolerance = std::max(size * 1e-2, 1e-12);
  // Buffers kept in the processor so that a run of glyphs can reuse their storage. `points` and
  // `sizes` collect all contours of this call, while `contour` and `types` hold one at a time.
  std::vector<KvGePoint3d>& points = m_glyph.points;
  std::vector<int32_t>& sizes = m_glyph.sizes;
  std::vector<KvGePoint3d>& contour = m_glyph.contour;
  std::vector<uint8_t>& types = m_glyph.types;
  points.clear();
  sizes.clear();
  for (uint32_t i = 0; i < faceListSize;) {
    const uint32_t count = uint32_t(std::abs(faceList[i]));
    if (count == 0) {
      ++i;
      continue;
    }
    // Compares with what is left after the count itself. Since i is below faceListSize the
    // subtraction cannot wrap, as adding a huge count to i could. A contour that runs past the end
    // stops the walk, and those before it are kept.
    if (count > faceListSize - i - 1)
      break;
    contour.clear();
    types.clear();
    for (uint32_t k = 1; k <= count; ++k) {
      // An index outside the vertex list abandons the whole call, including contours already
      // flattened, because nothing is attached to the text until the end.
      const int32_t index = faceList[i + k];
      if (index < 0 || uint32_t(index) >= vertexCount)
        return;
      contour.push_back(vertices[index]);
      // Without curve types every point lies on the curve, so the contour remains a plain polygon.
      types.push_back(curveTypes ? curveTypes[index] : uint8_t(KvGiGlyphOutline::kOnCurve));
    }
    i += count + 1;
    // Remembers where this contour starts, so that one flattened to fewer than three points can be
    // cut off again without touching the earlier ones.
    const size_t first = points.size();
    const size_t flat = kvgiAppendFlatGlyphContour(contour.data(), types.data(), count, true, tolerance, points);
    if (flat < 3) {
      points.resize(first);
      continue;
    }
    // Closed, so that the contour plays as an outline of its own.
    points.push_back(points[first]);
    // Counts the repeated first point: a square flattened to 4 points is stored with size 5. The
    // sizes must add up to the number of points, as they are what separates the contours.
    sizes.push_back(int32_t(flat + 1));
  }
  if (sizes.empty())
    return;
  auto record = std::make_unique<KvMfTtfPolyRecord2d>();
  record->set(points, sizes);
  parent->appendOutline(std::move(record));
}

// Chooses the text record as ttfPolyDrawProc does, but keeps the shape unflattened together with
// its placement.
void KvMfGeometryProcessorOpt2d::ttfPolyDrawShapeProc(const KvGiTtfShape& shape, const KvGeMatrix3d* placement) {
  KvMfTtfTextRecord2d* parent = m_currentText.get();
  if (!parent) {
    if (!opt2dContainer()) {
      KvGiGeometrySimplifier::ttfPolyDrawShapeProc(shape, placement);
      return;
    }
    parent = appendRecord(std::make_unique<KvMfTtfTextRecord2d>());
  }
  KV_MF_KIND(KvMfPrimitiveKind::kTtfShape);
  parent->appendOutline(std::make_unique<KvMfTtfInfoRecord2d>(shape, placement ? *placement : KvGeMatrix3d()));
}

// Records the image with its boundary in world coordinates. The boundary comes in image pixels and
// may be absent, two opposite corners or a polygon; each form becomes a closed ring before it is
// mapped.
void KvMfGeometryProcessorOpt2d::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u,
                                                 const KvGeVector3d& v, const KvGiRasterImage* image,
                                                 const KvGePoint2d* boundary, uint32_t boundaryCount, bool transparent,
                                                 double brightness, double contrast, double fade) {
  if (!image)
    return;
  KvSmartPtr<KvGiRasterImage> kept(image);
  // An image of this source is replaced by a copy, and everything below reads the copy. If none
  // can be made, nothing is recorded.
  if (image->imageSource() == KvGiRasterImage::ImageSource::kFromBGRA32Memory) {
    kept = kvMfMakeRasterImageCopy(*image);
    if (!kept)
      return;
  }
  const double width = kept->pixelWidth(), height = kept->pixelHeight();
  if (width == 0 || height == 0)
    return;
  KV_MF_KIND(KvMfPrimitiveKind::kRasterImage);
  // The incoming origin is the lower-left corner, while pixel rows count downwards from the top.
  // For an image 4 wide and 3 high, pixel corner (0, 3) maps to the upper left minus 3 v, which is
  // the origin again.
  const KvGePoint3d upperLeft = origin + v * height;
  const KvGePoint3d upperRight = upperLeft + u * width;
  // Image pixels to world: the origin at the upper-left corner, x along u, y down along v.
  auto toWorld = [&](const KvGePoint2d& p) { return upperLeft + u * p.x - v * p.y; };
  std::vector<KvGePoint2d> pixels;
  int32_t count = 0;
  if (!boundary || boundaryCount < 2) {
    // The whole image, shifted by half a pixel because the mapping below adds 0.5. For 4 by 3
    // pixels the ring becomes (0, 0), (0, 3), (4, 3), (4, 0), (0, 0), the exact outer corners.
    pixels = {{-0.5, -0.5}, {-0.5, height - 0.5}, {width - 0.5, height - 0.5}, {width - 0.5, -0.5}, {-0.5, -0.5}};
    // The negative count tells the record that no boundary was given; the five points are passed
    // all the same.
    count = -int32_t(pixels.size());
  } else if (boundaryCount == 2) {
    // Two points are opposite corners, in any order, of a rectangle along the pixel axes.
    const KvGePoint2d a = boundary[0], b = boundary[1];
    pixels = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
    count = int32_t(pixels.size());
  } else {
    pixels.assign(boundary, boundary + boundaryCount);
    // Closes the ring only when needed, so a boundary that already returns to its start does not
    // get that point twice.
    if (!pixels.back().isEqualTo(pixels.front()))
      pixels.push_back(pixels.front());
    count = int32_t(pixels.size());
  }
  std::vector<KvGePoint3d> world;
  world.reserve(pixels.size());
  // Boundary points name pixel centres; the world boundary runs through pixel corners.
  for (const KvGePoint2d& p : pixels)
    world.push_back(toWorld({p.x + 0.5, p.y + 0.5}));
  auto record = std::make_unique<KvMfRasterImageRecord2d>();
  const double values[3] = {brightness, contrast, fade};
  record->set(upperLeft, upperRight, origin, values, transparent, count, world.data());
  record->image = kept;
  // The record remembers the first record of its container, which it plays the image against.
  if (KvMfRasterImageRecord2d* appended = appendRecord(std::move(record)))
    appended->firstRecord = opt2dContainer()->firstRecord();
}

void KvMfGeometryProcessorOpt2d::shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                           const KvGeVector3d& upVector, int32_t shapeNumber,
                                           const KvGiTextStyle& style, const KvGeVector3d* extrusion) {
  KV_MF_KIND(KvMfPrimitiveKind::kShape);
  KvGiGeometrySimplifier::shapeProc(position, direction, upVector, shapeNumber, style, extrusion);
}

// Goes around the simplifier: the points become one record with one marker for all of them.
void KvMfGeometryProcessorOpt2d::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) {
  if (pointCount < 1 || !points)
    return;
  KV_MF_KIND(KvMfPrimitiveKind::kPointList);
  auto record = newPointsRecord<KvMfBaseGsMaker<KvMfPolyPointsRecord2d>>(pointCount, points);
  record->marker = marker;
  appendRecord(std::move(record));
}

void KvMfGeometryProcessorOpt2d::polypointProc(uint32_t pointCount, const KvGePoint3d* points,
                                               const KvCmEntityColor* colors, const KvCmTransparency* transparencies,
                                               const KvGeVector3d* normals, const KvGeVector3d* extrusions,
                                               const KvGsMarker* markers, int32_t pointSize) {
  // The point record is given just positions and a single marker, so points with any attribute of
  // their own are left to the simplifier.
  if (!colors && !transparencies && !normals && !extrusions && !markers) {
    polyPointsProc(pointCount, points, kKvGiNoMarker);
    return;
  }
  KvGiGeometrySimplifier::polypointProc(pointCount, points, colors, transparencies, normals, extrusions, markers,
                                        pointSize);
}

void KvMfGeometryProcessorOpt2d::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                          const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                          const KvGiVertexData* vertexData) {
  KV_MF_KIND(KvMfPrimitiveKind::kMesh);
  KvGiGeometrySimplifier::meshProc(rows, columns, vertices, edgeData, faceData, vertexData);
}

// A filled shell with vertex colours becomes one gradient record. While the kind is
// kGradientShell, triangleOut collects index triples in m_triangles instead of drawing them, and
// the record is made from them once the simplifier has returned. Other shells go through the
// simplifier alone.
void KvMfGeometryProcessorOpt2d::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                           const int32_t* faceList, const KvGiEdgeData* edgeData,
                                           const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
  const KvCmEntityColor* trueColors = vertexData ? vertexData->trueColors() : nullptr;
  const bool gradient = fillMode() && trueColors && vertices && vertexCount > 0;
  std::vector<KvMfGradientColor> colors;
  if (gradient) {
    // Triangles must be cleared before the simplifier runs, or leftovers would be drawn against
    // this shell's vertices. The capacity is a first guess and is not asked to shrink.
    m_triangles.clear();
    m_triangles.setCapacity(std::max<int64_t>(m_triangles.capacity(), vertexCount));
    colors.reserve(std::max<uint32_t>(vertexCount, 256));
    for (uint32_t i = 0; i < vertexCount; ++i) {
      const KvCmEntityColor& c = trueColors[i];
      // Moves each 8-bit component into the high byte of a 16-bit one: 128 becomes 32768 and 255
      // becomes 65280.
      colors.push_back({uint16_t(c.red() << 8), uint16_t(c.green() << 8), uint16_t(c.blue() << 8), 0});
    }
  }
  {
    // The scope ends with the simplifier's call, so triangleOut stops collecting before the
    // triangles are read.
    KV_MF_KIND(gradient ? KvMfPrimitiveKind::kGradientShell : KvMfPrimitiveKind::kShell);
    KvGiGeometrySimplifier::shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
  }
  if (!gradient || m_triangles.isEmpty())
    return;
  std::unique_ptr<KvMfGradientRecord2d> record;
  // From this number of vertices on, the record type with extents is used; the cast further down
  // finds it and fills the extents in.
  if (vertexCount < uint32_t(kKvMfGradientExtentsCount))
    record = std::make_unique<KvMfGradientRecord2d>();
  else
    record = std::make_unique<KvMfGradientRecordOpt2d>();
  // The whole vertex list is passed, because the triangles hold indices into it and not into a
  // reduced list.
  record->set(int32_t(vertexCount), vertices, colors.data(), m_triangles.size(), m_triangles.data());
  if (auto* withExtents = dynamic_cast<KvMfGradientRecordOpt2d*>(record.get()))
    kvMfExtentsOfPoints(withExtents->extents, int32_t(vertexCount), vertices);
  appendRecord(std::move(record));
  m_triangles.clear();
}

// Answers whether the operator is known. `data` carries values both ways: for kSegmentsBegin it
// brings the expected number of segments and returns -1 if a batch was opened, otherwise it is
// left as it was.
bool KvMfGeometryProcessorOpt2d::drawOperatorProc(KvGiDrawOperator op, int32_t* data) {
  switch (op) {
    case KvGiDrawOperator::kQueryEdges:
    case KvGiDrawOperator::kQueryFill:
      if (data)
        *data = 1;
      return true;
    case KvGiDrawOperator::kSegmentsBegin:
      // A batch needs a count that reaches the threshold, and it is not nested: a second begin
      // leaves the open batch in use.
      if (data && !m_segmentBatch && isRecording() && *data >= kKvMfSegmentBatchCount) {
        auto batch = std::make_unique<KvMfLineSegsRecordOpt2d>();
        // Two points for each segment, so 500 segments reserve 1000 points.
        batch->points.setCapacity(2 * int64_t(*data));
        // A container of another kind takes no batch: the segments then go one by one, and the caller hears that
        // nothing was batched.
        m_segmentBatch = appendRecord(std::move(batch));
        if (m_segmentBatch)
          *data = -1;
      }
      return true;
    case KvGiDrawOperator::kSegmentsEnd:
      // Only the pointer is dropped; the chain owns the batch record and its segments.
      m_segmentBatch = nullptr;
      return true;
    default:
      return false;
  }
}

// Chooses the record by marker and point count. Unmarked lines of two or three points take small
// records that may lie in the container's own room; longer ones take a general record, with
// extents once the count reaches kKvMfExtentsPointCount.
void KvMfGeometryProcessorOpt2d::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (pointCount < 1 || !points)
    return;
  std::unique_ptr<KvMfPolylineRecord2d> record;
  if (m_baseMarker <= 0) {
    // An open batch takes just unmarked two-point lines. Anything else drawn meanwhile gets a
    // record of its own, behind the batch in the chain.
    if (pointCount == 2 && m_segmentBatch) {
      m_segmentBatch->addSegment(points[0], points[1]);
      return;
    }
    // Both ends must fit the flat form. If either does not, the line falls through to the ordinary
    // line record.
    if (pointCount == 2 && KvMfFlatLineRecord2d::holds(points[0]) && KvMfFlatLineRecord2d::holds(points[1])) {
      if (auto* line = newRecord<KvMfFlatLineRecord2d>())
        line->setPoints(points[0], points[1]);
      return;
    }
    if (pointCount == 2) {
      if (auto* line = newRecord<KvMfLineRecord2d>()) {
        line->points[0] = points[0];
        line->points[1] = points[1];
      }
      return;
    }
    if (pointCount == 3) {
      if (auto* line = newRecord<KvMfTriPolylineRecord2d>())
        std::copy(points, points + 3, line->points);
      return;
    }
    if (pointCount < uint32_t(kKvMfExtentsPointCount))
      record = std::make_unique<KvMfPolylineRecord2d>();
    else
      record = std::make_unique<KvMfPolylineRecordOpt2d>();
  } else if (pointCount < uint32_t(kKvMfExtentsPointCount)) {
    // A polyline with a marker carries it in its own record, so even a marked line of two points
    // comes here and stays out of the batch and the small line records.
    auto marked = std::make_unique<KvMfBaseGsMaker<KvMfPolylineRecord2d>>();
    marked->marker = m_baseMarker;
    record = std::move(marked);
  } else {
    auto marked = std::make_unique<KvMfBaseGsMaker<KvMfPolylineRecordOpt2d>>();
    marked->marker = m_baseMarker;
    record = std::move(marked);
  }
  record->setPoints(int32_t(pointCount), points);
  // Has to follow setPoints, as the extents are those of the stored points.
  record->updateExtents();
  appendRecord(std::move(record));
}

void KvMfGeometryProcessorOpt2d::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d*) {
  if (pointCount < 1 || !points)
    return;
  // The simplifier has decided whether this piece is filled: by the traits' fill type, or forced (shell faces,
  // solid hatches).
  if (!fillMode()) {
    // Closed by setPoints, because a polygon's points do not have to repeat the first one, and an
    // open polyline would lack the last edge.
    auto outline = newPointsRecord<KvMfPolylineRecord2d>(pointCount, points, true);
    outline->updateExtents();
    appendRecord(std::move(outline));
    return;
  }
  const bool solidFill = drawsSolidFill();
  // The small triangle record is given nothing but three points. A solid fill also needs its
  // traits pointer, so solid triangles go on to the record below.
  if (pointCount == 3 && !solidFill) {
    auto triangle = std::make_unique<KvMfTriPolygonRecord2d>();
    std::copy(points, points + 3, triangle->points);
    appendRecord(std::move(triangle));
    return;
  }
  if (solidFill) {
    auto record = newPointsRecord<KvMfPolygonRecordSI2d>(pointCount, points);
    // Must be asked before the append: afterwards this polygon is the tail, and the trait record
    // before it would no longer be found.
    record->traits = precedingAllTraits();
    appendRecord(std::move(record));
    return;
  }
  appendRecord(newPointsRecord<KvMfPolygonRecord2d>(pointCount, points));
}

// Puts all loops into one record, so that they are filled together. Loops of 4 and 3 indices give
// the counts {4, 3} and 7 points in a row. The indices must be valid for vertexDataList(), and
// empty loops leave no count.
void KvMfGeometryProcessorOpt2d::filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d*) {
  const KvGePoint3d* vertices = vertexDataList();
  auto record = std::make_unique<KvMfPolygonSetRecordSI2d>();
  std::vector<KvGePoint3d> points;
  for (const std::vector<uint32_t>& loop : loops) {
    if (loop.empty())
      continue;
    record->counts.push_back(int32_t(loop.size()));
    for (const uint32_t index : loop)
      points.push_back(vertices[index]);
  }
  // Keeps the size of the points in bytes within a signed 32-bit number, which for 24-byte points
  // means at most 89478485 of them. Beyond that, or without points, nothing is recorded.
  if (points.empty() || points.size() > size_t(INT32_MAX) / sizeof(KvGePoint3d))
    return;
  record->setPoints(int32_t(points.size()), points.data());
  record->solidFill = drawsSolidFill();
  if (record->solidFill)
    record->traits = precedingAllTraits();
  appendRecord(std::move(record));
}

// Pending traits come first, and the context's effective traits stand in when there are none. The
// selection flags must equal 1 exactly, so a further bit makes the answer false, as does having no
// traits.
bool KvMfGeometryProcessorOpt2d::drawsSolidFill() const {
  constexpr uint8_t kSolidFillSelection = 1;
  const KvGiSubEntityTraitsData* traits = pendingTraits();
  if (!traits && drawContext())
    traits = &drawContext()->effectiveTraits();
  return traits && traits->selectionFlags() == kSolidFillSelection;
}

// Answers the last record if it holds all traits, else null. The head is compared first because
// m_tailRecord means something only for the chain it was stored for. Of two solid polygons after
// one such record, the first gets it and the second gets null, as the first is then the tail. The
// pointer is borrowed from the chain.
const KvMfAllTraitsRecord2d* KvMfGeometryProcessorOpt2d::precedingAllTraits() const {
  const KvMfGeoContainerOpt2d* target = opt2dContainer();
  if (target && m_tailRecord && target->firstRecord() == m_tailHead &&
      m_tailRecord->type() == KvMfRecordType2d::kAllTraits)
    return static_cast<const KvMfAllTraitsRecord2d*>(m_tailRecord);
  return nullptr;
}

// Diverts the simplifier's triangles while shellProc gathers a gradient; the indices refer to that
// shell's vertices. Triangles of other kinds are drawn in the simplifier's usual way.
void KvMfGeometryProcessorOpt2d::triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) {
  if (m_kind == KvMfPrimitiveKind::kGradientShell) {
    if (vertexIndices)
      m_triangles.append({{uint32_t(vertexIndices[0]), uint32_t(vertexIndices[1]), uint32_t(vertexIndices[2])}});
    return;
  }
  KvGiGeometrySimplifier::triangleOut(vertexIndices, normal);
}

// Shared by the two public forms below, which differ only in deviceSpace. The object is recorded
// with its origin and edges and is not drawn here; a null object records nothing.
void KvMfGeometryProcessorOpt2d::appendOwnerDraw(const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                                                 const KvGeVector3d& heightEdge, const KvGiSelfGdiDrawable* object,
                                                 bool deviceAligned, bool allowClipping, bool deviceSpace) {
  if (!object)
    return;
  KV_MF_KIND(KvMfPrimitiveKind::kOwnerDraw);
  auto record = std::make_unique<KvMfeOwnerDrawRecord2d>();
  record->object = object;
  record->origin = origin;
  record->widthEdge = widthEdge;
  record->heightEdge = heightEdge;
  record->deviceAligned = deviceAligned;
  record->allowClipping = allowClipping;
  record->deviceSpace = deviceSpace;
  appendRecord(std::move(record));
}

void KvMfGeometryProcessorOpt2d::ownerDrawRecord(const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                                                 const KvGeVector3d& heightEdge, const KvGiSelfGdiDrawable* object,
                                                 bool deviceAligned, bool allowClipping) {
  appendOwnerDraw(origin, widthEdge, heightEdge, object, deviceAligned, allowClipping, true);
}

void KvMfGeometryProcessorOpt2d::ownerDrawRecord2(const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                                                  const KvGeVector3d& heightEdge, const KvGiSelfGdiDrawable* object,
                                                  bool deviceAligned, bool allowClipping) {
  appendOwnerDraw(origin, widthEdge, heightEdge, object, deviceAligned, allowClipping, false);
}
