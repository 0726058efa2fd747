/*
 * Replays recorded primitives into a conveyor geometry, for drawing and for picking. Drawing
 * enters at playThrough, picking at selectThrough, and both end in a record's play or
 * playWithMarker, which makes the matching conveyor call. Frames and point clouds put a cheaper
 * test in front of the pick. Some records reach the output through the draw context's traits as
 * well: a highlighted frame changes them and puts them back, while a fill plane leaves its change
 * for the records played after it. Each trait change has to be followed by onTraitsModified before
 * the geometry that depends on it.
 */
#include "metafile/records3d/KvMfGeoRecord3d.h"

#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "metafile/select/KvMfGeoRecordSelector.h"

#include <cmath>
#include <numbers>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "metafile/play3d/KvMfGeoRecordPlayer3d.h"
#include "metafile/play3d/KvMfPlayContext3d.h"

namespace {

// Minimum above maximum stands for "no points", so a real box at the origin cannot be mistaken for
// an empty one.
constexpr double kEmptyExtent = 1e20;
// The vertex markers of a frame: circles of 0.8 times the grip size, sampled at 32 points.
constexpr int kMarkerSamples = 32;
constexpr double kMarkerRadiusFactor = 0.8;
// Render mode 1 (wireframe) is where fill planes decide filling; normals count as face-on within this tolerance.
constexpr int32_t kWireframeMode = 1;
constexpr double kFaceOnTolerance = 1e-6;

// A null array becomes an empty vector, which is how a record remembers that an optional attribute
// was absent. A non-null array must hold count entries.
template <class T>
std::vector<T> copyOf(const T* values, uint32_t count) {
  return values ? std::vector<T>(values, values + count) : std::vector<T>();
}

// The reverse of copyOf: an empty vector goes back to null, so the replayed call leaves out the
// attributes that the recorded call left out.
template <class T>
const T* dataOrNull(const std::vector<T>& values) {
  return values.empty() ? nullptr : values.data();
}

// Sets the true colour of the traits and tells the output.
void setTrueColor(KvGiConveyorContext& context, const KvCmEntityColor& color) {
  context.subEntityTraits().setTrueColor(color);
  context.onTraitsModified();
}

}  // namespace

KvMfGeoRecord3d::~KvMfGeoRecord3d() = default;

// Without an entry geometry nothing is drawn. The result of play is dropped here; only picking
// uses it.
void KvMfGeoRecord3d::playThrough(KvMfGeoRecordPlayer3d& player) {
  if (playShortcut(player))
    return;
  if (KvGiConveyorGeometry* entry = player.entryGeometry())
    play(*entry, player.targetDrawContext());
}

bool KvMfGeoRecord3d::selectThrough(KvMfGeoRecordSelector3d& selector) {
  KvGiConveyorGeometry* entry = selector.entryGeometry();
  if (!entry)
    return false;
  KvGiConveyorContext* context = selector.drawContext();
  const KvGsMarker carried = marker();
  if (carried == kKvGiNoMarker)
    return play(*entry, context);
  // The marker goes into the traits as well as the call, because a record that does not override
  // playWithMarker, such as a polygon, falls back to play and drops the argument.
  if (carried > 0 && context)
    context->subEntityTraits().setSelectionMarker(carried);
  return playWithMarker(*entry, context, carried);
}

// Flags 0x4 or 0x8 without bit 0x1 end here, whereas 0x5 passes and is replayed with its
// highlight.
bool KvMfFrameRecord3d::selectThrough(KvMfGeoRecordSelector3d& selector) {
  if (!(m_flags & uint32_t(KvMfFrameFlag::kFrame)))
    return false;
  return KvMfGeoRecord3d::selectThrough(selector);
}

bool KvMfPolyPoints2Record3d::selectThrough(KvMfGeoRecordSelector3d& selector) {
  KvGsSelectProcessor* processor = selector.processor();
  // The extents cover the points alone and say nothing of extrusions, so a record with extrusions
  // skips the box test and is replayed in full. So does one without points or a selector without a
  // processor.
  if (!m_extrusions.empty() || !processor || !m_extents.isValidExtents())
    return KvMfGeoRecord3d::selectThrough(selector);
  const KvGePoint3d& lo = m_extents.minPoint();
  const KvGePoint3d& hi = m_extents.maxPoint();
  // A box flat in z needs its four corners at the common z only.
  const int corners = lo.z == hi.z ? 4 : 8;
  KvGePoint3d box[8];
  // The bits of i choose low or high for x, y and z: i = 5 gives (hi.x, lo.y, hi.z). With four
  // corners bit 2 is never set, so z stays at lo.z.
  for (int i = 0; i < corners; ++i)
    box[i] =
        selector.worldToSelection() * KvGePoint3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  // A miss rejects the whole record cheaply. A hit only lets the replay go ahead with the points
  // themselves.
  if (!processor->checkValidSelect(uint32_t(corners), box))
    return false;
  return KvMfGeoRecord3d::selectThrough(selector);
}

KvGeExtents3d kvmfEmptyExtents() {
  return KvGeExtents3d(KvGePoint3d(kEmptyExtent, kEmptyExtent, kEmptyExtent),
                       KvGePoint3d(-kEmptyExtent, -kEmptyExtent, -kEmptyExtent));
}

KvGeExtents3d kvmfExtentsOf(std::span<const KvGePoint3d> points) {
  KvGeExtents3d extents = kvmfEmptyExtents();
  bool empty = true;
  for (const KvGePoint3d& p : points) {
    // The first point must set both corners. Against the empty box, the else-if below would take x
    // = 5 as a new minimum and leave the maximum at -1e20.
    if (empty) {
      extents.set(p, p);
      empty = false;
      continue;
    }
    double min[3] = {extents.minPoint().x, extents.minPoint().y, extents.minPoint().z};
    double max[3] = {extents.maxPoint().x, extents.maxPoint().y, extents.maxPoint().z};
    for (int axis = 0; axis < 3; ++axis) {
      // One branch per axis is enough, since minimum <= maximum holds from the first point on.
      // Points (1,5,0) and (3,2,0) give (1,2,0) to (3,5,0).
      if (p[axis] < min[axis])
        min[axis] = p[axis];
      else if (p[axis] > max[axis])
        max[axis] = p[axis];
    }
    extents.set(KvGePoint3d(min[0], min[1], min[2]), KvGePoint3d(max[0], max[1], max[2]));
  }
  return extents;
}

bool KvMfPolylineRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) {
  return playWithMarker(geometry, context, kKvGiNoMarker);
}

bool KvMfPolylineRecord3d::playWithMarker(KvGiConveyorGeometry& geometry, KvGiConveyorContext*, KvGsMarker marker) {
  geometry.polylineProc(pointCount(), points(), nullptr, nullptr, marker);
  return true;
}

bool KvMfPolyPointsRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) {
  return playWithMarker(geometry, context, kKvGiNoMarker);
}

bool KvMfPolyPointsRecord3d::playWithMarker(KvGiConveyorGeometry& geometry, KvGiConveyorContext*, KvGsMarker marker) {
  geometry.polyPointsProc(pointCount(), points(), marker);
  return true;
}

bool KvMfPolygonRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext*) {
  geometry.polygonProc(pointCount(), points(), nullptr, nullptr);
  return true;
}

bool KvMfFrameRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) {
  return playWithMarker(geometry, context, kKvGiNoMarker);
}

// The marker argument is ignored: each line goes out with kKvGiNoMarker. An unhighlighted frame
// hands its whole flag word to the output and needs no context. The highlighted forms do need one,
// for their colours, and answer false without it. Both forms may be set, and then the outline is
// drawn after the circles.
bool KvMfFrameRecord3d::playWithMarker(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context, KvGsMarker) {
  const bool outline = (m_flags & static_cast<uint32_t>(KvMfFrameFlag::kHighlightOutline)) != 0;
  const bool markers = (m_flags & static_cast<uint32_t>(KvMfFrameFlag::kVertexMarkers)) != 0;
  if (!outline && !markers) {
    geometry.polylineExProc(pointCount(), points(), nullptr, nullptr, kKvGiNoMarker, m_flags);
    return true;
  }
  if (!context)
    return false;
  KvGiSubEntityTraits& traits = context->subEntityTraits();
  KvGiSubEntityTraitsEx* extended = KvGiSubEntityTraitsEx::safeCast(&traits);
  // Colour and highlight state are read before the first change, so that the end of the method can
  // restore them. The highlight is handled only where the traits offer the extended interface.
  const KvCmEntityColor savedColor = traits.trueColor();
  uint32_t savedHighlightWord = 0;
  const bool savedHighlight = extended && extended->highlightFlags(&savedHighlightWord);

  const KvGsBaseVectorizeView* view = kvmfViewOf(context);
  // Without a view there is no pixel scale, so the circles are left out, but the outline below is
  // still drawn.
  if (markers && view) {
    setTrueColor(*context, KvCmEntityColor::fromIndex(kvmfVertexMarkerColorIndex()));
    // Circles are laid out in device space and mapped back to world space, which is what the
    // geometry expects. Their size on screen therefore does not follow the zoom. A grip size of 10
    // gives a radius of 8, and sample 8 of 32 lies at a quarter turn, at center.y + 8.
    const KvGeMatrix3d toDevice = view->worldToDeviceMatrix();
    const KvGeMatrix3d fromDevice = toDevice.inverse();
    const double radius = kMarkerRadiusFactor * kvmfVertexMarkerSize();
    KvGePoint3d circle[kMarkerSamples];
    for (const KvGePoint3d& point : span()) {
      const KvGePoint3d center = toDevice * point;
      for (int i = 0; i < kMarkerSamples; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kMarkerSamples;
        circle[i] = fromDevice *
                    KvGePoint3d(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), center.z);
      }
      geometry.polylineProc(kMarkerSamples, circle, nullptr, nullptr, kKvGiNoMarker);
    }
  }
  if (outline) {
    // The colour is set directly rather than through setTrueColor, so that the one notification
    // below covers the colour and the highlight flags together.
    traits.setTrueColor(KvCmEntityColor::fromIndex(kvmfFrameHighlightColorIndex()));
    if (extended)
      extended->setHighlightFlags(true, 0);
    context->onTraitsModified();
    geometry.polylineProc(pointCount(), points(), nullptr, nullptr, kKvGiNoMarker);
  }
  // The flags go back before the colour because setTrueColor also notifies the output, which then
  // sees both restored.
  if (extended)
    extended->setHighlightFlags(savedHighlight, savedHighlightWord);
  setTrueColor(*context, savedColor);
  return true;
}

// The extents are measured on the copied points, which the base class has already stored by then.
// Each optional array is either null or as long as the points.
KvMfPolyPoints2Record3d::KvMfPolyPoints2Record3d(uint32_t count, const KvGePoint3d* points,
                                                 const KvCmEntityColor* colors, const KvCmTransparency* transparencies,
                                                 const KvGeVector3d* normals, const KvGeVector3d* extrusions,
                                                 const KvGsMarker* markers, int32_t pointSize)
    : KvMfGeometryRecord3d(count, points),
      m_colors(copyOf(colors, count)),
      m_transparencies(copyOf(transparencies, count)),
      m_normals(copyOf(normals, count)),
      m_extrusions(copyOf(extrusions, count)),
      m_markers(copyOf(markers, count)),
      m_pointSize(pointSize),
      m_extents(kvmfExtentsOf(span())) {}

bool KvMfPolyPoints2Record3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext*) {
  geometry.polypointProc(pointCount(), points(), dataOrNull(m_colors), dataOrNull(m_transparencies),
                         dataOrNull(m_normals), dataOrNull(m_extrusions), dataOrNull(m_markers), m_pointSize);
  return true;
}

// False marks a control record rather than a failure, so a pick does not count it as something
// played.
bool KvMfDrawOperator3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext*) {
  geometry.drawOperatorProc(static_cast<KvGiDrawOperator>(m_operation), nullptr);
  return false;
}

bool KvMfFillPlaneRecord3d::play(KvGiConveyorGeometry&, KvGiConveyorContext* context) {
  const KvGsBaseVectorizeView* view = kvmfViewOf(context);
  if (!view || view->mode() != kWireframeMode)
    return false;
  KvGiSubEntityTraits& traits = context->subEntityTraits();
  if (traits.fillType() != KvGiFillType::kFillAlways)
    return false;
  const KvGeVector3d eye = view->target() - view->position();
  // Parallel covers both directions: a normal of (0,0,1) seen along (0,0,-5) is face-on and keeps
  // its fill, while seen along (1,0,-1) it loses it.
  if (m_normal.isParallelTo(eye, KvGeTol(kFaceOnTolerance, kFaceOnTolerance)))
    return false;
  // Only kFillAlways is turned off, and nothing here turns it back on: the change holds for the
  // following geometry until the fill type is set again.
  traits.setFillType(KvGiFillType::kFillNever);
  context->onTraitsModified();
  return false;
}
