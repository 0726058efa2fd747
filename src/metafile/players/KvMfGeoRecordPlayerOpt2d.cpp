/*
 * Maps world points to device pixels through the active transform and passes them to the
 * two-dimensional output, choosing between integer and double pixels for each primitive. Output,
 * view and transforms are borrowed pointers that may be null; the play functions then draw
 * nothing, and the trait setters do nothing without an output. Pixels are built in the player's
 * two scratch buffers, so a span handed to the output refers to memory that the next primitive
 * overwrites.
 */
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"

#include "pixels/render/KvddPixelOutput2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/base/KvMfViewAccess.h"
#include "metafile/base/KvMfTransformSet2d.h"

KVGS_DEFINE_MEMBERS(KvMfGeoRecordPlayerOpt2d)

KvRxObject* kvMfCreateGeoRecordPlayerOpt2d() { return new KvRxObjectImpl<KvMfGeoRecordPlayerOpt2d>(); }

namespace {

constexpr int32_t kPreallocatedIntPoints = 1024;

}  // namespace

// Only the integer buffer is reserved ahead; the double buffer grows when it is first used.
KvMfGeoRecordPlayerOpt2d::KvMfGeoRecordPlayerOpt2d() { m_intPoints.setCapacity(kPreallocatedIntPoints); }

KvMfGeoRecordPlayerOpt2d::~KvMfGeoRecordPlayerOpt2d() = default;

void KvMfGeoRecordPlayerOpt2d::setEntityColor(const KvCmEntityColor& color) {
  if (m_output)
    m_output->setColor(color);
}

void KvMfGeoRecordPlayerOpt2d::setLineWeight(KvGiLineWeight lineWeight) {
  if (m_output)
    m_output->setLineWeight(lineWeight);
}

void KvMfGeoRecordPlayerOpt2d::setTransparency(const KvCmTransparency& transparency) {
  if (m_output)
    m_output->setTransparency(transparency);
}

void KvMfGeoRecordPlayerOpt2d::setPlotStyle(const KvPsPlotStyleData& plotStyle) {
  if (m_output)
    m_output->setPlotStyle(plotStyle);
}

void KvMfGeoRecordPlayerOpt2d::setOutputTraits(const KvGiSubEntityTraitsData& traits) {
  if (m_output)
    m_output->setTraits(traits);
}

const KvMfPlaySettings& KvMfGeoRecordPlayerOpt2d::settings() const {
  // Static, so that the returned reference stays valid after the call.
  static const KvMfPlaySettings defaults;
  return m_context ? m_context->playSettings() : defaults;
}

bool KvMfGeoRecordPlayerOpt2d::targetHighlighted() const { return m_output && m_output->isHighlighted(); }

double KvMfGeoRecordPlayerOpt2d::curveDeviation(int32_t index, const KvGePoint3d& at) const {
  if (m_output) {
    // Zero or a negative deviation counts as not given, and the playing view is asked instead.
    if (const double given = m_output->deviation(index); given > 0.0)
      return given;
  }
  if (!m_context)
    return 0.0;
  const auto type = index == 0 ? KvGiDeviationType::kMaxDevForCircle : KvGiDeviationType::kMaxDevForCurve;
  return m_context->metafileView().calcDeviation(int(type), at);
}

KvddPoint* KvMfGeoRecordPlayerOpt2d::intPoints(int32_t count) {
  // The pointer may be used only until the next call for this buffer, which can move or overwrite
  // the pixels. Double pixels have a buffer of their own, so that a checked conversion can be
  // handed both at once.
  m_intPoints.resize(count);
  return m_intPoints.data();
}

KvddPointD* KvMfGeoRecordPlayerOpt2d::doublePoints(int32_t count) {
  m_doublePoints.resize(count);
  return m_doublePoints.data();
}

namespace {

// The integer conversion holds a pixel beyond the 32-bit range at the range's edge, which turns a slanted line or
// edge towards a corner of that range: a primitive with such a point goes the floating way instead, which the
// outputs clip before they round.
bool heldAtRangeEdge(std::span<const KvddPoint> pixels) {
  // A pixel that truly lands on the edge value is taken for a held one too; that costs a second
  // conversion but does not change where the point lies.
  constexpr int32_t kEdge = int32_t(kKvMfPixelRangeLimit);
  for (const KvddPoint& p : pixels)
    if (p.x == kEdge || p.x == -kEdge || p.y == kEdge || p.y == -kEdge)
      return true;
  return false;
}

// The player's output and transform, or null when either is missing (a detached player draws nothing).
KvddPixelOutput2d* readyOutput(KvMfGeoRecordPlayerOpt2d& player) {
  // A non-null result therefore also vouches for the transforms, and the callers dereference them
  // without a test of their own.
  return player.transforms() ? player.output() : nullptr;
}

}  // namespace

void kvMfPlayPolylineOpt2d(KvMfGeoRecordPlayerOpt2d& player, int32_t count, const KvGePoint3d* points,
                           KvMfClipMode mode) {
  KvddPixelOutput2d* output = readyOutput(player);
  if (!output || count < 1 || !points)
    return;
  const KvMfTransformSet2d& set = *player.transforms();
  const auto& transform = set.active();
  // An output that keeps fractions overrides the caller's mode, kInteger included, because integer
  // pixels would already have lost them.
  if (output->keepsFractions())
    mode = KvMfClipMode::kDouble;
  switch (mode) {
    case KvMfClipMode::kUndecided:
      if (set.checkRange) {
        KvddPoint* pixels = player.intPoints(count);
        KvddPointD* doubles = player.doublePoints(count);
        // Both buffers are handed over, and the result tells which one to draw: true for the
        // doubles, false for the integers.
        if (transform.toPixelsChecked(count, points, pixels, doubles))
          output->polyline(std::span<const KvddPointD>(doubles, size_t(count)));
        else
          output->polyline(std::span<const KvddPoint>(pixels, size_t(count)));
        return;
      }
      // With the range flag off, integer pixels are tried first and tested afterwards.
      [[fallthrough]];
    case KvMfClipMode::kInteger: {
      const std::span<const KvddPoint> pixels(transform.toPixelsInt(count, points, player.intPoints(count)),
                                              size_t(count));
      if (!heldAtRangeEdge(pixels)) {
        output->polyline(pixels);
        return;
      }
      // One held pixel sends the whole polyline through a new conversion from the world points,
      // since the integer pixels no longer tell where that point was.
      [[fallthrough]];
    }
    case KvMfClipMode::kDouble:
      output->polyline(
          std::span<const KvddPointD>(transform.toPixels(count, points, player.doublePoints(count)), size_t(count)));
      return;
  }
}

void kvMfPlayPolygonOpt2d(KvMfGeoRecordPlayerOpt2d& player, int32_t count, const KvGePoint3d* points) {
  KvddPixelOutput2d* output = readyOutput(player);
  if (!output || count < 1 || !points)
    return;
  const KvMfTransformSet2d& set = *player.transforms();
  // The same choice as for polylines of undecided mode: doubles for an output that keeps
  // fractions, the checked conversion under the range flag, else integers unless a pixel was held.
  if (output->keepsFractions()) {
    output->polygon(
        std::span<const KvddPointD>(set.active().toPixels(count, points, player.doublePoints(count)), size_t(count)));
    return;
  }
  if (set.checkRange) {
    KvddPoint* pixels = player.intPoints(count);
    KvddPointD* doubles = player.doublePoints(count);
    if (set.active().toPixelsChecked(count, points, pixels, doubles))
      output->polygon(std::span<const KvddPointD>(doubles, size_t(count)));
    else
      output->polygon(std::span<const KvddPoint>(pixels, size_t(count)));
    return;
  }
  const std::span<const KvddPoint> pixels(set.active().toPixelsInt(count, points, player.intPoints(count)),
                                          size_t(count));
  if (heldAtRangeEdge(pixels))
    output->polygon(
        std::span<const KvddPointD>(set.active().toPixels(count, points, player.doublePoints(count)), size_t(count)));
  else
    output->polygon(pixels);
}

void kvMfPlayPolygonSetOpt2d(KvMfGeoRecordPlayerOpt2d& player, std::span<const KvGePoint3d> points,
                             std::span<const int32_t> counts) {
  KvddPixelOutput2d* output = readyOutput(player);
  size_t total = 0;
  // The counts must match the points exactly, or the contours would be cut in the wrong places:
  // counts of 4 and 3 need 7 points. A contour without points rejects the whole set, as does a
  // total that is zero or too large for the 32-bit count used below.
  for (const int32_t count : counts) {
    if (count < 1)
      return;
    total += size_t(count);
  }
  if (!output || total == 0 || total != points.size() || total > size_t(INT32_MAX))
    return;
  // Floating pixels: the output clips what reaches far off the device before it rounds.
  const int32_t count = int32_t(total);
  const KvddPointD* pixels = player.transforms()->active().toPixels(count, points.data(), player.doublePoints(count));
  output->polyPolygonByRule(std::span<const KvddPointD>(pixels, total), counts, KvddFillRule::kEvenOdd);
}

void kvMfPlayPointsOpt2d(KvMfGeoRecordPlayerOpt2d& player, int32_t count, const KvGePoint3d* points) {
  KvddPixelOutput2d* output = readyOutput(player);
  if (!output || count < 1 || !points)
    return;
  if (output->keepsFractions()) {
    const KvddPointD* exact = player.transforms()->active().toPixels(count, points, player.doublePoints(count));
    output->points(std::span<const KvddPointD>(exact, size_t(count)));
    return;
  }
  // No test for held pixels here: a lone point has no line whose slope a held coordinate could
  // change.
  const KvddPoint* pixels = player.transforms()->active().toPixelsInt(count, points, player.intPoints(count));
  output->points(std::span<const KvddPoint>(pixels, size_t(count)));
}

void kvMfPlaySegmentsOpt2d(KvMfGeoRecordPlayerOpt2d& player, int32_t pairCount, const KvGePoint3d* points) {
  KvddPixelOutput2d* output = readyOutput(player);
  if (!output || pairCount < 1 || !points)
    return;
  // Points are taken two by two, so 3 segments read 6 points.
  const int32_t count = 2 * pairCount;
  const auto& transform = player.transforms()->active();
  if (output->keepsFractions()) {
    const KvddPointD* exact = transform.toPixels(count, points, player.doublePoints(count));
    output->segments(std::span<const KvddPointD>(exact, size_t(count)));
    return;
  }
  const std::span<const KvddPoint> pixels(transform.toPixelsInt(count, points, player.intPoints(count)), size_t(count));
  // One held pixel moves the whole batch to double pixels, not just the segment it belongs to.
  if (heldAtRangeEdge(pixels))
    output->segments(
        std::span<const KvddPointD>(transform.toPixels(count, points, player.doublePoints(count)), size_t(count)));
  else
    output->segments(pixels);
}
