/*
 * Stores and draws filled areas: four-cornered solids and traces, hatches, regions and wipeouts.
 * Setters check their input before they replace anything, and the drawing methods set traits first
 * and then emit the primitive that uses them. Hatches and regions keep their boundaries as bulged
 * loops, which KvDbLoops breaks into points for a shell. Regions also draw each boundary segment
 * under its own selection marker, and the subentity methods translate between those markers and
 * edge indices, so both must number the segments alike.
 */
#include "kvdb/entities/fills/KvDbFilledEntities.h"

#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/entities/KvDbEntityGeometry.h"
#include "kvdb/entities/fills/KvDbGradientShell.h"

KVRX_DEFINE_MEMBERS(KvDbQuadEntity, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbSolid, KvDbQuadEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbTrace, KvDbQuadEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbHatch, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbRegion, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbWipeout, KvDbEntity, nullptr)

namespace {

bool isFinitePoint(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool isShadedRegen(KvGiRegenType type) { return type == KvGiRegenType::kHideOrShade || type == KvGiRegenType::kRender; }

// Needs a first loop with at least one vertex. The callers return early when there are no loops,
// and the check in setLoops refuses a loop without vertices. The deviation at this one point
// serves all the loops.
double boundaryDeviation(KvGiWorldDraw* worldDraw, const std::vector<KvDbLoop>& loops) {
  const KvGePoint2d& p = loops.front().front().point;
  return worldDraw->deviation(KvGiDeviationType::kMaxDevForBoundary, KvGePoint3d(p.x, p.y, 0.0));
}

// Signed area of a closed ring in the XY plane (positive counter-clockwise).
double ringArea(const std::vector<KvGePoint3d>& ring) {
  // Sums the cross products of neighbouring points. The unit square (0,0), (1,0), (1,1), (0,1)
  // gives 0 + 1 + 1 + 0 = 2, so the area is 1; run the other way round it is -1.
  double twice = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const KvGePoint3d& a = ring[i];
    // The index wraps round, so the ring must not repeat its first point to be closed.
    const KvGePoint3d& b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

}  // namespace

// --- solid and trace

Kvix::ErrorStatus KvDbQuadEntity::setPointAt(int index, const KvGePoint3d& point) {
  assertWriteEnabled();
  if (index < 0 || index > 3 || !isFinitePoint(point))
    return Kvix::eInvalidInput;
  m_corners[index] = point;
  return Kvix::eOk;
}

bool KvDbQuadEntity::bounds(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d();
  KvDbGeometry::addPoints(extents, m_corners);
  return true;
}

bool KvDbQuadEntity::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  // The outline runs 0, 1, 3, 2: the fourth corner joins the third.
  const bool triangle = m_corners[2] == m_corners[3];
  // Corners are stored in zigzag order: (0,0), (1,0), (0,1), (1,1) make a square only when the
  // last two are swapped. Taken as stored, the outline would cross itself.
  const KvGePoint3d outline[4] = {m_corners[0], m_corners[1], m_corners[3], m_corners[2]};
  worldDraw->subEntityTraits().setFillType(KvGiFillType::kFillAlways);
  // A triangle is stored with its third corner repeated as the fourth; the repeat is dropped so
  // that the polygon has no zero-length side.
  if (triangle) {
    const KvGePoint3d corners[3] = {m_corners[0], m_corners[1], m_corners[2]};
    worldDraw->geometry().polygon(3, corners);
  } else {
    worldDraw->geometry().polygon(4, outline);
  }
  return true;
}

// --- hatch

Kvix::ErrorStatus KvDbHatch::setLoops(std::vector<KvDbLoop> loops) {
  assertWriteEnabled();
  // The empty list needs its own test, because check() finds nothing wrong with a list of no
  // loops.
  if (loops.empty() || KvDbLoops::check(loops) != Kvix::eOk)
    return Kvix::eInvalidInput;
  m_loops = std::move(loops);
  return Kvix::eOk;
}

// The kind and the fill object change together here and in the two setters below, since drawing
// uses both; a solid fill has no object.
Kvix::ErrorStatus KvDbHatch::setSolidFill() {
  assertWriteEnabled();
  m_kind = FillKind::kSolid;
  m_fill = nullptr;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbHatch::setPattern(std::vector<KvGiHatchPatternLine> lines) {
  assertWriteEnabled();
  if (lines.empty())
    return Kvix::eInvalidInput;
  for (const KvGiHatchPatternLine& line : lines) {
    const double values[] = {line.angle, line.baseX, line.baseY, line.offsetX, line.offsetY};
    for (double v : values) {
      if (!std::isfinite(v))
        return Kvix::eInvalidInput;
    }
    // The distance between neighbouring lines is the offset's part across the line direction.
    const double across = -std::sin(line.angle) * line.offsetX + std::cos(line.angle) * line.offsetY;
    if (std::fabs(across) < 1e-9)
      return Kvix::eInvalidInput;
    for (double dash : line.dashes) {
      if (!std::isfinite(dash))
        return Kvix::eInvalidInput;
    }
  }
  // A new fill object is made on each call, after all lines have passed, so a refused pattern
  // leaves the previous fill in place.
  auto pattern = KvRxObjectImpl<KvGiHatchPattern>::createObject();
  pattern->setPatternLines(std::move(lines));
  m_kind = FillKind::kPattern;
  m_fill = pattern;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbHatch::setGradient(KvGiGradientFill::Kind kind, uint32_t firstColor, uint32_t secondColor,
                                         double angle) {
  assertWriteEnabled();
  if (!std::isfinite(angle))
    return Kvix::eInvalidInput;
  auto gradient = KvRxObjectImpl<KvGiGradientFill>::createObject();
  gradient->kind = kind;
  gradient->angle = angle;
  // Only the low 24 bits of a colour are kept: 0xFF112233 becomes 0x112233. The two positions
  // below pair with the two colours by index.
  gradient->colors = {firstColor & 0xFFFFFFu, secondColor & 0xFFFFFFu};
  gradient->positions = {0.0, 1.0};
  m_kind = FillKind::kGradient;
  m_fill = gradient;
  return Kvix::eOk;
}

bool KvDbHatch::bounds(KvGeExtents3d& extents) const {
  if (m_loops.empty())
    return false;
  extents = KvGeExtents3d();
  KvDbLoops::addExtents(extents, m_loops, 0.0);
  return true;
}

bool KvDbHatch::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_loops.empty())
    return true;
  std::vector<KvGePoint3d> vertices;
  std::vector<int32_t> faceList;
  KvDbLoops::shellData(m_loops, 0.0, boundaryDeviation(worldDraw, m_loops), vertices, faceList);
  // Loops that break into fewer than 3 points are left out of the shell, for instance a two-vertex
  // loop whose one arc is flat enough for a single chord. If none remains there is nothing to
  // fill.
  if (faceList.empty())
    return true;
  KvGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  traits.setFillType(KvGiFillType::kFillAlways);
  traits.setFill(m_fill.get());
  const KvGiDrawFlag flag = m_kind == FillKind::kGradient ? KvGiDrawFlag::kDrawGradientFill
                            : m_kind == FillKind::kSolid  ? KvGiDrawFlag::kDrawSolidFill
                                                          : KvGiDrawFlag::kDrawHatchGroup;
  // The flag is added to those already set, so that the caller's draw flags survive.
  traits.setDrawFlags(traits.drawFlags() | static_cast<uint32_t>(flag));
  // The gradient helper gets the same points and face list and takes the place of the plain shell
  // below; solid and pattern fills go on to that shell.
  if (const auto* gradient =
          m_kind == FillKind::kGradient ? dynamic_cast<const KvGiGradientFill*>(m_fill.get()) : nullptr) {
    kvdbDrawGradientShell(worldDraw, *gradient, vertices, faceList);
    return true;
  }
  worldDraw->geometry().shell(static_cast<uint32_t>(vertices.size()), vertices.data(),
                              static_cast<uint32_t>(faceList.size()), faceList.data());
  return true;
}

// --- region

Kvix::ErrorStatus KvDbRegion::setLoops(std::vector<KvDbLoop> loops) {
  assertWriteEnabled();
  if (loops.empty() || KvDbLoops::check(loops) != Kvix::eOk)
    return Kvix::eInvalidInput;
  m_loops = std::move(loops);
  return Kvix::eOk;
}

// The first loop counts as the outside and the others as holes, whichever way they run, because
// the sign of each ring is dropped. A 10 by 10 square with a 2 by 2 hole gives 100 - 4 = 96. Arcs
// are measured by their chords, so a curved boundary gives an approximate area.
double KvDbRegion::area() const {
  double total = 0.0;
  for (size_t i = 0; i < m_loops.size(); ++i) {
    const double a = std::fabs(ringArea(KvDbLoops::points(m_loops[i], 0.0, 1e-3)));
    total += i == 0 ? a : -a;
  }
  return total;
}

bool KvDbRegion::bounds(KvGeExtents3d& extents) const {
  if (m_loops.empty())
    return false;
  extents = KvGeExtents3d();
  KvDbLoops::addExtents(extents, m_loops, 0.0);
  return true;
}

namespace {

// A closed loop has as many segments as vertices, so loops of 4 and 3 vertices make 7 edges, with
// markers 1 to 7.
int64_t edgeCount(const std::vector<KvDbLoop>& loops) {
  int64_t count = 0;
  for (const KvDbLoop& loop : loops)
    count += static_cast<int64_t>(loop.size());
  return count;
}

}  // namespace

// The edge index is the marker itself; the pick point and the transform are not used. The path is
// appended, so entries already in subentPaths stay.
Kvix::ErrorStatus KvDbRegion::getSubentPathsAtGsMarker(KvDb::SubentType type, int64_t gsMarker, const KvGePoint3d&,
                                                       const KvGeMatrix3d&,
                                                       std::vector<KvDbFullSubentPath>& subentPaths,
                                                       const KvDbObjectIdArray& containerIds) const {
  if (type != KvDb::SubentType::kEdge || gsMarker < 1 || gsMarker > edgeCount(m_loops))
    return Kvix::eInvalidInput;
  // The path runs from the entity out to the outermost reference.
  KvDbObjectIdArray ids = containerIds;
  // The region's own id is put in front only if it is not there yet: containers {ref} become
  // {region, ref}, while {region, ref} stays as it is.
  if (ids.empty() || !(ids.front() == objectId()))
    ids.insert(ids.begin(), objectId());
  subentPaths.emplace_back(std::move(ids), KvDbSubentId(type, gsMarker));
  return Kvix::eOk;
}

// The reverse of getSubentPathsAtGsMarker: a valid edge index is returned as its marker. The
// object ids in the path are not compared with this region.
Kvix::ErrorStatus KvDbRegion::getGsMarkersAtSubentPath(const KvDbFullSubentPath& path,
                                                       std::vector<int64_t>& gsMarkers) const {
  const KvDbSubentId& id = path.subentId();
  if (id.type() != KvDb::SubentType::kEdge || id.index() < 1 || id.index() > edgeCount(m_loops))
    return Kvix::eInvalidInput;
  gsMarkers.push_back(id.index());
  return Kvix::eOk;
}

bool KvDbRegion::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_loops.empty())
    return true;
  const double deviation = boundaryDeviation(worldDraw, m_loops);
  KvGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  // The face is drawn only in the hide, shade and render modes; in other modes the region shows
  // just its edges.
  if (isShadedRegen(worldDraw->regenType())) {
    std::vector<KvGePoint3d> vertices;
    std::vector<int32_t> faceList;
    KvDbLoops::shellData(m_loops, 0.0, deviation, vertices, faceList);
    traits.setFillType(KvGiFillType::kFillAlways);
    worldDraw->geometry().shell(static_cast<uint32_t>(vertices.size()), vertices.data(),
                                static_cast<uint32_t>(faceList.size()), faceList.data());
    // Filling is switched off again before the edges are drawn as lines.
    traits.setFillType(KvGiFillType::kFillNever);
  }
  // Each boundary segment is an edge of its own, so that a pick can name it.
  KvGsMarker marker = 1;
  // The marker runs on from loop to loop: an outer loop of 4 vertices takes 1 to 4 and a
  // triangular hole 5 to 7. A zero-length segment takes a marker too, which keeps the numbers in
  // step with edgeCount.
  for (const KvDbLoop& loop : m_loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const std::vector<KvGePoint3d> points =
          KvDbLoops::segment(loop[i], loop[(i + 1) % loop.size()].point, 0.0, deviation);
      traits.setSelectionMarker(marker++);
      // A true result from the primitive ends the drawing at once and skips the remaining edges.
      if (worldDraw->geometry().polyline(static_cast<uint32_t>(points.size()), points.data()))
        return true;
    }
  }
  return true;
}

// --- wipeout

Kvix::ErrorStatus KvDbWipeout::setBoundary(std::vector<KvGePoint3d> points) {
  // All points are checked before the old boundary is replaced, so a refused call changes nothing.
  assertWriteEnabled();
  if (points.size() < 3)
    return Kvix::eInvalidInput;
  for (const KvGePoint3d& p : points) {
    if (!isFinitePoint(p))
      return Kvix::eInvalidInput;
  }
  m_boundary = std::move(points);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbWipeout::setFillColor(const KvCmEntityColor& color) {
  assertWriteEnabled();
  m_fillColor = color;
  return Kvix::eOk;
}

bool KvDbWipeout::bounds(KvGeExtents3d& extents) const {
  if (m_boundary.empty())
    return false;
  extents = KvGeExtents3d();
  KvDbGeometry::addPoints(extents, m_boundary);
  return true;
}

bool KvDbWipeout::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_boundary.empty())
    return true;
  KvGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  // The fill colour, the fill type and the wipeout flag must all be set before the polygon is
  // drawn; the flag is added to the draw flags already present.
  traits.setTrueColor(m_fillColor);
  traits.setFillType(KvGiFillType::kFillAlways);
  traits.setDrawFlags(traits.drawFlags() | static_cast<uint32_t>(KvGiDrawFlag::kDrawWipeoutFill));
  worldDraw->geometry().polygon(static_cast<uint32_t>(m_boundary.size()), m_boundary.data());
  return true;
}
