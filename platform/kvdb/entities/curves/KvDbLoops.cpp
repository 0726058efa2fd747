#include "kvdb/entities/curves/KvDbLoops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kvbase/ge/KvGeExtents3d.h"

namespace KvDbLoops {

namespace {

// The most chords one arc is broken into, so that a tiny deviation cannot make a loop huge.
constexpr int kMaxArcChords = 256;

// Appends the points of the arc from a to b with the bulge, without a and with b.
void appendArc(std::vector<KvGePoint3d>& out, const KvGePoint2d& a, const KvGePoint2d& b, double bulge,
               double elevation, double deviation) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  const double included = 4.0 * std::atan(bulge);
  if (chord == 0.0 || included == 0.0) {
    out.emplace_back(b.x, b.y, elevation);
    return;
  }
  // The centre lies on the chord's perpendicular bisector, chord (1 - b^2) / 4b to the left of the chord's middle
  // (to the right for a bulge above 1: more than a half circle).
  const double offset = chord * (1.0 - bulge * bulge) / (4.0 * bulge);
  const double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  const double cx = (a.x + b.x) / 2.0 - dy / chord * offset;
  const double cy = (a.y + b.y) / 2.0 + dx / chord * offset;
  const double start = std::atan2(a.y - cy, a.x - cx);
  // A chord of angle t strays radius (1 - cos(t / 2)) from the arc.
  const double step =
      deviation > 0.0 && deviation < radius ? 2.0 * std::acos(1.0 - deviation / radius) : std::numbers::pi / 4.0;
  const int chords = std::clamp(static_cast<int>(std::ceil(std::fabs(included) / step)), 1, kMaxArcChords);
  for (int i = 1; i < chords; ++i) {
    const double t = start + included * i / chords;
    out.emplace_back(cx + radius * std::cos(t), cy + radius * std::sin(t), elevation);
  }
  out.emplace_back(b.x, b.y, elevation);
}

}  // namespace

std::vector<KvGePoint3d> segment(const KvDbPolylineVertex& from, const KvGePoint2d& to, double elevation,
                                 double deviation) {
  std::vector<KvGePoint3d> out{KvGePoint3d(from.point.x, from.point.y, elevation)};
  if (from.bulge != 0.0)
    appendArc(out, from.point, to, from.bulge, elevation, deviation);
  else
    out.emplace_back(to.x, to.y, elevation);
  return out;
}

Kvix::ErrorStatus check(const std::vector<KvDbLoop>& loops) {
  for (const KvDbLoop& loop : loops) {
    const bool bulged = std::any_of(loop.begin(), loop.end(), [](const KvDbPolylineVertex& v) { return v.bulge != 0; });
    if (loop.size() < (bulged ? 2u : 3u))
      return Kvix::eInvalidInput;
    for (const KvDbPolylineVertex& v : loop) {
      if (!std::isfinite(v.point.x) || !std::isfinite(v.point.y) || !std::isfinite(v.bulge))
        return Kvix::eInvalidInput;
    }
  }
  return Kvix::eOk;
}

std::vector<KvGePoint3d> points(const KvDbLoop& loop, double elevation, double deviation) {
  std::vector<KvGePoint3d> out;
  const size_t n = loop.size();
  if (n == 0)
    return out;
  out.emplace_back(loop[0].point.x, loop[0].point.y, elevation);
  for (size_t i = 0; i < n; ++i) {
    const KvDbPolylineVertex& v = loop[i];
    const KvGePoint2d& next = loop[(i + 1) % n].point;
    if (v.bulge != 0.0)
      appendArc(out, v.point, next, v.bulge, elevation, deviation);
    else if (i + 1 < n)
      out.emplace_back(next.x, next.y, elevation);
  }
  // The closing arc ends on the first point, which is already there.
  if (out.size() > 1 && out.back() == out.front())
    out.pop_back();
  return out;
}

void shellData(const std::vector<KvDbLoop>& loops, double elevation, double deviation,
               std::vector<KvGePoint3d>& vertices, std::vector<int32_t>& faceList) {
  vertices.clear();
  faceList.clear();
  for (size_t i = 0; i < loops.size(); ++i) {
    const std::vector<KvGePoint3d> loopPoints = points(loops[i], elevation, deviation);
    if (loopPoints.size() < 3)
      continue;
    const int32_t count = static_cast<int32_t>(loopPoints.size());
    faceList.push_back(faceList.empty() ? count : -count);
    for (const KvGePoint3d& p : loopPoints) {
      faceList.push_back(static_cast<int32_t>(vertices.size()));
      vertices.push_back(p);
    }
  }
}

void addExtents(KvGeExtents3d& extents, const std::vector<KvDbLoop>& loops, double elevation) {
  // A coarse breaking is enough: the chords of a quarter-circle step lie within the arc's box.
  for (const KvDbLoop& loop : loops) {
    for (const KvGePoint3d& p : points(loop, elevation, 0.0))
      extents.addPoint(p);
  }
}

}  // namespace KvDbLoops
