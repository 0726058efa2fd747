/*
 * Draws frame, circular-arc and ellipse records by turning them into runs of points for the
 * player's polyline function. A curve first gets its chord error from the player, because the
 * samplers read it from the record and kvMfArcSegmentCount turns it into a number of steps. Arcs
 * that would need too many steps are cut to the screen in pixel space and reach the output as
 * finished pixels. Playing is const yet updates what the curve records cache, such as the
 * deviation and an arc's extents.
 */
#include "metafile/record2d/KvMfCurveRecords2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pixels/render/KvddPixelOutput2d.h"
#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "metafile/base/KvMfViewAccess.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/select/KvMfGeoRecordSelector.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Beyond this many segments a circle is clipped to the screen before it is sampled.
constexpr int32_t kClipSegmentCount = 25000;
// The last point repeats the first, so these are 31 sides.
constexpr int32_t kGripCirclePoints = 32;

// The samplers' scratch, one per thread, so that worker threads of multithreaded regeneration play side by side.
thread_local std::vector<KvGePoint3d> t_circleScratch;
thread_local std::vector<KvGePoint3d> t_ellipseScratch;

void drawGrips(KvMfGeoRecordPlayerOpt2d& player, KvddPixelOutput2d& output, int32_t count, const KvGePoint3d* points) {
  // A grip size of 5 gives a radius of 4 pixels.
  const double radius = 0.8 * player.settings().gripSize;
  KvddPoint circle[kGripCirclePoints];
  for (int32_t i = 0; i < count; ++i) {
    // The centre is rounded once and rounded offsets are added to it, so that each grip has the
    // same pixel shape wherever it lies.
    const KvddPoint center = player.transforms()->active().toPixelInt(points[i]);
    for (int32_t k = 0; k < kGripCirclePoints; ++k) {
      // Dividing by one less than the point count puts the last point at a full turn, which closes
      // the circle.
      const double angle = kTwoPi * k / (kGripCirclePoints - 1);
      circle[k] = {center.x + kvMfRoundPixel(radius * std::cos(angle)),
                   center.y + kvMfRoundPixel(radius * std::sin(angle))};
    }
    output.polyline(std::span<const KvddPoint>(circle));
  }
}

}  // namespace

void KvMfFrameRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  if (!(flags & (kKvMfFrameHighlight | kKvMfFrameGrips))) {
    // A plain frame shows only while the target is highlighted, and in whatever colour the output
    // has at that moment.
    if ((flags & kKvMfFramePlain) && player.targetHighlighted())
      kvMfPlayPolylineOpt2d(player, numPoints(), points(), KvMfClipMode::kUndecided);
    return;
  }
  KvddPixelOutput2d* output = player.output();
  if (!output || !player.transforms())
    return;
  // Highlight and text colour are read before the drawing below changes the output, and put back
  // at the end.
  const int32_t textColor = output->textColor();
  const bool textColorInUse = output->textColorInUse();
  const bool highlighted = output->isHighlighted();
  const int32_t style = output->highlightStyle();
  // Grips come before the highlight is switched on, so they are drawn in the highlight state found
  // on entry.
  if (flags & kKvMfFrameGrips) {
    player.setEntityColor(player.settings().gripColor);
    drawGrips(player, *output, numPoints(), points());
  }
  if (flags & kKvMfFrameHighlight) {
    output->setHighlight(true, 0);
    player.setEntityColor(player.settings().highlightFrameColor);
    kvMfPlayPolylineOpt2d(player, numPoints(), points(), KvMfClipMode::kUndecided);
  }
  output->setHighlight(highlighted, style);
  output->setTextColor(textColor, textColorInUse);
}

// Here r is the chord error divided by the radius. A chord over the angle s leaves an error of 1 -
// cos(s / 2), hence the step 2 acos(1 - r). For r = 0.01 and a full turn the step is 0.283, which
// gives 23 steps rounded up, 26 with the added 3, and 24 as the multiple of 4 below. A sweep of
// zero gives 0, so callers that need a line raise the result to 2.
int32_t kvMfArcSegmentCount(double r, double sweep) {
  double step;
  if (r <= 1e-30) {
    // A deviation of zero, as the player answers without an output value or a view, leads to steps
    // of one degree.
    step = kPi / 180.0;
  } else if (r >= 1.0) {
    step = kPi / 4.0;
  } else {
    const double a = std::acos(1.0 - r);
    // The step is held to at most 45 degrees, which takes effect from r of about 0.076. The lower
    // bound limits a sweep of a degree or more to about 36000 steps, however small r is.
    step = 2.0 * a > kPi / 4.0 ? kPi / 4.0 : std::max(2.0 * a, std::max(std::fabs(sweep), kPi / 180.0) / 36000.0);
  }
  const double steps = std::ceil(sweep / step) + 3.0;
  return int32_t(steps / 4.0) * 4;
}

KvMfCircArcRecord2d::KvMfCircArcRecord2d(const KvGeCircArc3d& arc) : curve(arc) {
  const KvGeExtents3d box = arc.geomExtents();
  // Without a valid box the extents keep their default, and play can fill them from the sampled
  // points.
  if (box.isValidExtents())
    extents = {box.minPoint().x, box.minPoint().y, box.minPoint().z,
               box.maxPoint().x, box.maxPoint().y, box.maxPoint().z};
}

namespace {

bool isClosedArc(const KvGeCircArc3d& curve) { return curve.endAng() - curve.startAng() >= kTwoPi - 1e-10; }

double arcSweep(const KvGeCircArc3d& curve) {
  // A closed arc gets the exact full turn, so that a shortfall within the tolerance leaves no gap.
  if (isClosedArc(curve))
    return kTwoPi;
  const double sweep = std::fabs(curve.endAng() - curve.startAng());
  return sweep >= kTwoPi ? kTwoPi : sweep;
}

// A closed circle sampled over its first eighth and completed by three mirrorings (at the diagonal, then in x, then
// in y), so that it costs an eighth of the trigonometry and is symmetric to the pixel.
void sampleFullCircle(const KvGeCircArc3d& curve, double relativeDeviation, std::vector<KvGePoint3d>& out) {
  const double r = curve.radius();
  // The count is for the first eighth alone, and three doublings make 8 m points. With a relative
  // deviation of 0.01, m is 4 and the circle gets 32 points.
  const int32_t m = kvMfArcSegmentCount(relativeDeviation, kPi / 4.0);
  out.clear();
  out.reserve(size_t(8 * m));
  for (int32_t i = 0; i < m; ++i) {
    // Both ends of the eighth are sampled, at 0 and at 45 degrees, so the seams between mirrored
    // parts hold a point twice and the last point falls on the first.
    const double angle = (kPi / 4.0) * i / std::max(m - 1, 1);
    out.push_back({r * std::cos(angle), r * std::sin(angle), 0.0});
  }
  const auto mirror = [&out](auto flip) {
    const size_t n = out.size();
    // Walking backwards makes each mirrored part start where the previous one ended, which keeps
    // the points in order around the circle. The size is taken beforehand, as the list grows
    // inside the loop.
    for (size_t i = n; i-- > 0;)
      out.push_back(flip(out[i]));
  };
  mirror([](const KvGePoint3d& p) { return KvGePoint3d(p.y, p.x, 0.0); });
  mirror([](const KvGePoint3d& p) { return KvGePoint3d(-p.x, p.y, 0.0); });
  mirror([](const KvGePoint3d& p) { return KvGePoint3d(p.x, -p.y, 0.0); });
  KvGeMatrix3d frame;
  // The samples lie around the origin in the xy plane until this frame moves them to the arc's
  // centre and plane.
  frame.setCoordSystem(curve.center(), curve.refVec(), curve.normal().crossProduct(curve.refVec()), curve.normal());
  if (!frame.isIdentity()) {
    for (KvGePoint3d& p : out)
      p.transformBy(frame);
  }
}

}  // namespace

// Finds where the curve crosses the four screen edges and samples only the stretches between
// crossings that lie on the screen. True means that the pieces replace the curve, even if none was
// added. False means that no usable crossing was found, whether the curve lies inside or outside,
// and the caller then samples it whole.
bool kvMfClipCurveToRect(const KvGeCircArc3d& curve, const KvGeMatrix3d& toPixels, const KvMfScreenBounds& bounds,
                         KvMfPixelPieces& pieces, double relativeDeviation) {
  // The curve in pixels: p(t) = c + a cos t + b sin t over the curve's own angles.
  const KvGePoint3d c3 = toPixels * curve.center();
  const KvGeVector3d a3 = toPixels * (curve.refVec() * curve.radius());
  const KvGeVector3d b3 = toPixels * (curve.normal().crossProduct(curve.refVec()) * curve.radius());
  const double cx = c3.x, cy = c3.y, ax = a3.x, ay = a3.y, bx = b3.x, by = b3.y;
  const auto at = [&](double t) {
    return KvddPointD{cx + ax * std::cos(t) + bx * std::sin(t), cy + ay * std::cos(t) + by * std::sin(t)};
  };
  // No point of the curve is farther from the centre than the two half-axis lengths together, so
  // this box test cannot reject a visible curve.
  const double reach = std::hypot(ax, ay) + std::hypot(bx, by);
  if (cx + reach < bounds.minX || cx - reach > bounds.maxX || cy + reach < bounds.minY || cy - reach > bounds.maxY)
    return false;

  const bool closed = isClosedArc(curve);
  const double start = curve.startAng();
  const double end = closed ? start + kTwoPi : start + arcSweep(curve);
  const KvddPointD corners[4] = {
      {bounds.minX, bounds.minY}, {bounds.maxX, bounds.minY}, {bounds.maxX, bounds.maxY}, {bounds.minX, bounds.maxY}};
  std::vector<double> params;
  for (int32_t e = 0; e < 4; ++e) {
    const KvddPointD p = corners[e];
    const KvddPointD q = corners[(e + 1) % 4];
    const double dx = q.x - p.x, dy = q.y - p.y;
    // n . (p(t) - p) = 0 with n perpendicular to the edge: A cos t + B sin t = -C.
    const double nx = -dy, ny = dx;
    const double A = nx * ax + ny * ay, B = nx * bx + ny * by, C = nx * (cx - p.x) + ny * (cy - p.y);
    const double R = std::hypot(A, B);
    // The edge's line is out of the curve's reach, or the curve has no extent across it.
    if (R <= 1e-300 || std::fabs(C) > R)
      continue;
    // The left side equals R cos(t - phi), hence t = phi +- acos(-C / R). For a circle of radius
    // 10 around the origin and the upward edge x = 6 of length 40, A = -400, B = 0 and C = 240, so
    // t is 180 +- 126.87 degrees; both give cos t = 0.6 and thus x = 6.
    const double phi = std::atan2(B, A);
    const double delta = std::acos(std::clamp(-C / R, -1.0, 1.0));
    const double lengthSqrd = dx * dx + dy * dy;
    for (double t : {phi + delta, phi - delta}) {
      // Brought into the turn that begins at start. The second fmod is needed because the first
      // keeps the sign: a difference of -1 becomes 2 pi - 1.
      t = start + std::fmod(std::fmod(t - start, kTwoPi) + kTwoPi, kTwoPi);
      if (!closed && t > end + 1e-12)
        continue;
      const KvddPointD hit = at(t);
      // The position along the edge, 0 at p and 1 at q. The slack keeps a crossing at a corner
      // from being missed by both edges; if both find it, the empty stretch between the two is
      // skipped later.
      const double s = ((hit.x - p.x) * dx + (hit.y - p.y) * dy) / lengthSqrd;
      if (s >= -1e-6 && s <= 1.0 + 1e-6)
        params.push_back(t);
    }
  }
  if (params.empty())
    return false;
  std::sort(params.begin(), params.end());
  if (closed) {
    // A single crossing is a mere touch and divides nothing.
    if (params.size() == 1)
      return false;
    // The first crossing repeated one turn later closes the ring: crossings at 1 and 2 give the
    // stretches 1 to 2 and 2 to 1 + 2 pi, the second running across the start angle.
    params.push_back(params.front() + kTwoPi);
  } else {
    // The arc's own ends are added so that the parts before the first crossing and after the last
    // are judged too.
    if (params.front() != start)
      params.insert(params.begin(), start);
    if (params.back() != end)
      params.push_back(end);
  }
  const double tol = KvGeContext::gTol.equalPoint();
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    const double from = params[i], to = params[i + 1];
    if (to - from <= 0.0)
      continue;
    // No edge is crossed within a stretch, so its middle point decides for all of it.
    const KvddPointD middle = at((from + to) / 2.0);
    if (middle.x < bounds.minX - tol || middle.x > bounds.maxX + tol || middle.y < bounds.minY - tol ||
        middle.y > bounds.maxY + tol)
      continue;
    // At least 2 points, which also keeps the divisor n - 1 below from being zero.
    const int32_t n = std::max(kvMfArcSegmentCount(relativeDeviation, to - from), 2);
    std::vector<KvddPoint>& piece = pieces.emplace_back();
    piece.reserve(size_t(n));
    for (int32_t k = 0; k < n; ++k) {
      const KvddPointD p = at(from + (to - from) * k / (n - 1));
      piece.push_back({kvMfRoundPixel(p.x), kvMfRoundPixel(p.y)});
    }
  }
  return true;
}

// The result points into this thread's scratch and holds until the next arc is sampled on the same
// thread. Null means that there is no transform set, that the radius is practically zero, or that
// the pieces hold the curve instead.
const KvGePoint3d* kvMfSampleCircArc(const KvMfCircArcRecord2d& record, const KvMfTransformSet2d* set,
                                     KvMfPixelPieces& pieces, int32_t& count) {
  count = 0;
  if (!set)
    return nullptr;
  std::vector<KvGePoint3d>& scratch = t_circleScratch;
  scratch.clear();
  const KvGeCircArc3d& curve = record.curve;
  const double r = curve.radius();
  if (std::fabs(r) <= 1e-10)
    return nullptr;
  const double sweep = arcSweep(curve);
  const double relative = record.deviation / r;
  const int32_t n = kvMfArcSegmentCount(relative, sweep);
  KvGeMatrix3d m;
  // For a full circle this limit is passed when the relative deviation falls below about 8e-9. If
  // the matrix is not available or the clipping finds no crossing, the arc is sampled in full
  // after all.
  if (n > kClipSegmentCount && set->active().getMatrix(m) &&
      kvMfClipCurveToRect(curve, m, set->screenBounds, pieces, relative))
    return nullptr;
  // The full circle works out its own count for an eighth, so n matters there only for the
  // clipping decision above.
  if (isClosedArc(curve))
    sampleFullCircle(curve, relative, scratch);
  else
    curve.getSamplePoints(std::max(n, 2), scratch);
  count = int32_t(scratch.size());
  return scratch.data();
}

void KvMfCircArcRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  const KvMfTransformSet2d* set = player.transforms();
  if (!set)
    return;
  if (kvMfCollapsedToPixels(extents, player, 2)) {
    deviation = player.curveDeviation(0, curve.center());
    return;
  }
  KvGeMatrix3d m;
  if (KvMfViewAccess* access = player.context(); access && set->active().getMatrix(m)) {
    KvGsBaseVectorizeView& view = access->metafileView();
    const KvGsDCRect rect = view.screenRect();
    const KvGeVector3d direction = view.target() - view.position();
    const KvGeMatrix3d toWorld = m.inverse();
    // The projection direction is kept in the record and worked out again only when the viewing
    // direction differs from the stored one.
    if (!direction.isEqualTo(viewDirection)) {
      // The direction along which a pixel projects into the world.
      projectionDirection = toWorld * KvGeVector3d(0.0, 0.0, 1.0);
      viewDirection = direction;
    }
    // Seen edge-on, the plane is never met along the projection direction, and the division below
    // would be by zero.
    if (!projectionDirection.isPerpendicularTo(curve.normal())) {
      // Widened by 2 pixels on each side, so that an outline running just past the screen's border
      // still counts as visible.
      const double x0 = rect.m_min.x - 2.0, x1 = rect.m_max.x + 2.0;
      const double y0 = rect.m_min.y - 2.0, y1 = rect.m_max.y + 2.0;
      const KvGePoint3d corners[4] = {{x0, y0, 0.0}, {x1, y0, 0.0}, {x1, y1, 0.0}, {x0, y1, 0.0}};
      bool covered = true;
      for (const KvGePoint3d& corner : corners) {
        const KvGePoint3d world = toWorld * corner;
        // Along the projection direction onto the arc's plane.
        const double along =
            (curve.center() - world).dotProduct(curve.normal()) / projectionDirection.dotProduct(curve.normal());
        if (!curve.isInside(world + projectionDirection * along)) {
          covered = false;
          break;
        }
      }
      // A disc is convex: with all four corners inside, the whole screen is inside and the outline
      // cannot show.
      if (covered)
        return;
    }
  }
  // Must come before the sampling, which reads the deviation from the record.
  deviation = player.curveDeviation(0, curve.center());
  KvMfPixelPieces pieces;
  int32_t count = 0;
  const KvGePoint3d* points = kvMfSampleCircArc(*this, set, pieces, count);
  if (points) {
    kvMfPlayPolylineOpt2d(player, count, points, KvMfClipMode::kUndecided);
    if (!extents.isValid())
      kvMfExtentsOfPoints(extents, count, points);
    return;
  }
  // The pieces are already device pixels and go straight to the output, past the player's
  // transform.
  if (KvddPixelOutput2d* output = player.output()) {
    for (const std::vector<KvddPoint>& piece : pieces) {
      if (!piece.empty())
        output->polyline(std::span<const KvddPoint>(piece));
    }
  }
}

KvMfEllipseRecord2d::KvMfEllipseRecord2d(const KvGeEllipArc3d& arc) : curve(arc) {
  const KvGeEllipArcData data{arc.center(),      arc.majorAxis(), arc.minorAxis(), arc.majorRadius(),
                              arc.minorRadius(), arc.startAng(),  arc.endAng()};
  std::vector<KvGePoint3d> samples;
  // Of five samples the first two and last two are kept as a cheap measure of the curve's size on
  // screen. With fewer than four samples, the arc's end points fill the slots in pairs.
  kvgeEllipArcSamplePoints(data, 5, samples);
  if (samples.size() >= 4) {
    keyPoints[0] = samples[0];
    keyPoints[1] = samples[1];
    keyPoints[2] = samples[samples.size() - 2];
    keyPoints[3] = samples[samples.size() - 1];
  } else {
    keyPoints[0] = keyPoints[1] = arc.startPoint();
    keyPoints[2] = keyPoints[3] = arc.endPoint();
  }
}

const KvGePoint3d* kvMfSampleEllipse(const KvMfEllipseRecord2d& record, const KvMfTransformSet2d* set, int32_t& count) {
  count = 0;
  if (!set)
    return nullptr;
  KvddPoint keys[4];
  set->active().toPixelsInt(4, record.keyPoints, keys);
  // When the four key points fall on one pixel they stand for the whole curve, and no sampling is
  // done. The pointer then leads into the record rather than the thread's scratch.
  if (keys[1] == keys[0] && keys[2] == keys[0] && keys[3] == keys[0]) {
    count = 4;
    return record.keyPoints;
  }
  const KvGeEllipArc3d& arc = record.curve;
  const double sweep = arc.endAng() - arc.startAng();
  // The fixed count serves arcs whose radius or sweep is practically zero, where the relative
  // deviation could not be formed or the count would be useless.
  int32_t n = 64;
  if (std::fabs(arc.majorRadius()) > 1e-10 && std::fabs(sweep) > 1e-10)
    n = kvMfArcSegmentCount(record.deviation / arc.majorRadius(), std::fabs(sweep));
  std::vector<KvGePoint3d>& scratch = t_ellipseScratch;
  const KvGeEllipArcData data{arc.center(),      arc.majorAxis(), arc.minorAxis(), arc.majorRadius(),
                              arc.minorRadius(), arc.startAng(),  arc.endAng()};
  kvgeEllipArcSamplePoints(data, std::max(n, 2), scratch);
  // The first point is repeated so that the polyline of a closed ellipse ends where it began.
  if (arc.isClosed() && !scratch.empty())
    scratch.push_back(scratch.front());
  count = int32_t(scratch.size());
  return scratch.data();
}

void KvMfEllipseRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  // Index 1 asks for the deviation of general curves; circular arcs ask with 0.
  deviation = player.curveDeviation(1, curve.center());
  int32_t count = 0;
  if (const KvGePoint3d* points = kvMfSampleEllipse(*this, player.transforms(), count))
    kvMfPlayPolylineOpt2d(player, count, points, KvMfClipMode::kUndecided);
}

int32_t KvMfFrameRecord2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  // A highlight frame cannot be picked; other frames are tested as the polyline through their
  // points.
  if (flags & kKvMfFrameHighlight)
    return KvMfGeoRecordSelectorOpt2d::kNotGeometry;
  return selector.selectPolylinePoints(numPoints(), points());
}
