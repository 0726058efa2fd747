// The selection framework: the collecting sink, picks through visual selections made by class name, and the
// selection of solid faces under a pick.
#include "kvdb/KvDbSelection.h"

#include <algorithm>
#include <unordered_set>
#include <cmath>

#include "kvdb/KvDbEntity.h"

// Runs picks in two independent ways. kvdbSelect turns a pick shape into a class name, makes an
// object of that class through the runtime's class lookup and lets it report to a sink, such as
// KvDbSelectionSet, which stores the hits. kvdbSelectSolidFaces needs neither a view nor a
// registered class: it projects the pick points and the outlines of the entities' faces onto one
// plane and compares them there with the 2D helpers.
KVRX_DEFINE_MEMBERS(KvDbSelectionMethod, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvDbVisualSelection, KvDbSelectionMethod, nullptr)

void KvDbSelectionSet::add(int32_t type, const KvDbObjectId& entity, int64_t marker, KvGsView* view,
                           const std::vector<KvGePoint3d>* fencePoints, const KvGeMatrix3d* transform,
                           const KvDbObjectIdArray* idList, const KvDbFullSubentPath* vertexPath,
                           const KvDbFullSubentPath* subentPath) {
  // The hit copies the fence points, ids and path, so it does not depend on the caller's data
  // after the call. The view is kept as a bare pointer, and transform is not kept.
  Hit hit;
  hit.type = type;
  hit.entity = entity;
  hit.marker = marker;
  hit.view = view;
  if (fencePoints)
    hit.fencePoints = *fencePoints;
  if (idList)
    hit.idList = *idList;
  // A vertex path wins over a sub-entity path when both are given, as a hit has room for one.
  // hasPath tells a given path from the default empty one.
  if (const KvDbFullSubentPath* path = vertexPath ? vertexPath : subentPath) {
    hit.path = *path;
    hit.hasPath = true;
  }
  m_hits.push_back(std::move(hit));
}

void KvDbSelectionSet::add(const KvDbObjectId& entity, int64_t marker) {
  Hit hit;
  hit.entity = entity;
  hit.marker = marker;
  m_hits.push_back(std::move(hit));
}

KvDbObjectIdArray KvDbSelectionSet::entities() const {
  KvDbObjectIdArray ids;
  std::unordered_set<const KvDbStub*> seen;
  for (const Hit& hit : m_hits) {
    // insert answers true only the first time a stub is seen, so hits on A, B, A give A, B.
    if (seen.insert(hit.entity.impl()).second)
      ids.push_back(hit.entity);
  }
  return ids;
}

const wchar_t* kvdbVisualSelectionClassName(KvDb::SelectorType type) {
  switch (type) {
    case KvDb::SelectorType::kPoint:
      return L"KvGsPointSelector";
    case KvDb::SelectorType::kBox:
      return L"KvGsBoxSelector";
    case KvDb::SelectorType::kWindow:
      return L"KvGsWindowSelector";
    case KvDb::SelectorType::kCrossing:
      return L"KvGsCrossingSelector";
    case KvDb::SelectorType::kFence:
      return L"KvGsFenceSelector";
    case KvDb::SelectorType::kWindowPolygon:
      return L"KvGsPolygonSelector";
    case KvDb::SelectorType::kCrossingPolygon:
      return L"KvGsCrossingPolygonSelector";
  }
  // Reached for a value outside the enumeration, such as one cast from an integer; kvdbSelect then
  // answers eNotApplicable.
  return nullptr;
}

Kvix::ErrorStatus kvdbSelect(KvDbDatabase* database, KvGsView* view, const KvDbObjectId& viewportId,
                             KvDb::SelectorType type, const std::vector<KvGePoint3d>& worldPoints, uint32_t options,
                             KvDbSelectionSink* sink, const KvDbSelectionFilter* filter) {
  const wchar_t* name = kvdbVisualSelectionClassName(type);
  // A step that fails passes null on, so the one test of selection covers a shape without a name,
  // a name that is not registered and an object of another class.
  KvRxClass* cls = name ? kvrxFindKvRxClass(name) : nullptr;
  KvRxObjectPtr object = cls ? KvRxObjectPtr(cls->create(), kKvRxObjAttach) : KvRxObjectPtr();
  KvSmartPtr<KvDbVisualSelection> selection = KvSmartPtr<KvDbVisualSelection>::cast(object.get());
  if (!selection)
    return Kvix::eNotApplicable;
  if (!sink || !selection->setup(worldPoints, options, database, view))
    return Kvix::eInvalidInput;
  // What select answers is dropped: eOk means that the pick ran, not that it hit something.
  selection->select(viewportId, false, sink, filter);
  return Kvix::eOk;
}

namespace {

struct Point2 {
  double x, y;
};

// Twice the signed area of the triangle o, a, b, positive when b lies left of the line from o to
// a. Divided by the length of oa it is b's distance from that line: o (0,0), a (4,0), b (1,3) give
// 12, and 12 / 4 = 3.
double cross(const Point2& o, const Point2& a, const Point2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether segments ab and cd meet, ends and touching within tol included.
bool segmentsMeet(const Point2& a, const Point2& b, const Point2& c, const Point2& d, double tol) {
  const auto onSegment = [tol](const Point2& p, const Point2& q, const Point2& r) {
    return std::min(p.x, q.x) - tol <= r.x && r.x <= std::max(p.x, q.x) + tol && std::min(p.y, q.y) - tol <= r.y &&
           r.y <= std::max(p.y, q.y) + tol;
  };
  const double lenAB = std::hypot(b.x - a.x, b.y - a.y);
  const double lenCD = std::hypot(d.x - c.x, d.y - c.y);
  // Side tests scaled by the segment lengths, so that tol is a distance.
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  const double tolCD = tol * std::max(lenCD, 1e-300), tolAB = tol * std::max(lenAB, 1e-300);
  // A proper crossing: the ends of each segment lie on opposite sides of the other's line, farther
  // than tol from it.
  if (((d1 > tolCD && d2 < -tolCD) || (d1 < -tolCD && d2 > tolCD)) &&
      ((d3 > tolAB && d4 < -tolAB) || (d3 < -tolAB && d4 > tolAB)))
    return true;
  // Otherwise an end must lie within tol of the other segment's line and inside its box grown by
  // tol; the box rejects collinear segments that lie apart. Cross products against a zero-length
  // segment are 0, so there the box alone decides.
  return (std::fabs(d1) <= tolCD && onSegment(c, d, a)) || (std::fabs(d2) <= tolCD && onSegment(c, d, b)) ||
         (std::fabs(d3) <= tolAB && onSegment(a, b, c)) || (std::fabs(d4) <= tolAB && onSegment(a, b, d));
}

// Even-odd point in polygon.
bool inside(const std::vector<Point2>& polygon, const Point2& p) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point2& a = polygon[i];
    const Point2& b = polygon[j];
    // An end counts as above only when strictly higher, so a vertex shared by two edges is not
    // counted twice, and a horizontal edge drops out before the division by b.y - a.y. In the
    // square (0,0) to (4,4), the point (1,2) has only the edge x = 4 to its right: one toggle,
    // inside.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

bool edgesMeet(const std::vector<Point2>& p, const std::vector<Point2>& q, bool pClosed, bool qClosed, double tol) {
  // A closed outline has one more edge, from its last point back to its first, which the modulo
  // below supplies. An open line must not be empty, as size() - 1 would wrap.
  const size_t pEdges = pClosed ? p.size() : p.size() - 1;
  const size_t qEdges = qClosed ? q.size() : q.size() - 1;
  for (size_t i = 0; i < pEdges; ++i) {
    for (size_t j = 0; j < qEdges; ++j) {
      if (segmentsMeet(p[i], p[(i + 1) % p.size()], q[j], q[(j + 1) % q.size()], tol))
        return true;
    }
  }
  return false;
}

bool onBoundary(const std::vector<Point2>& polygon, const Point2& p, double tol) {
  for (size_t i = 0; i < polygon.size(); ++i) {
    if (segmentsMeet(polygon[i], polygon[(i + 1) % polygon.size()], p, p, tol))
      return true;
  }
  return false;
}

// Projection onto the plane seen along a direction: u and v span the screen.
struct Projection {
  explicit Projection(const KvGeVector3d& direction) {
    const double len = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const KvGeVector3d n(direction.x / len, direction.y / len, direction.z / len);
    // The helper axis must not be nearly parallel to n, or the cross product would shrink towards
    // zero and could not be normalized. For n = (0,0,1) the y axis is taken, which gives u =
    // (1,0,0) and v = (0,1,0): a plan view keeps x and y.
    const KvGeVector3d helper = std::fabs(n.z) < 0.9 ? KvGeVector3d(0, 0, 1) : KvGeVector3d(0, 1, 0);
    u = KvGeVector3d(helper.y * n.z - helper.z * n.y, helper.z * n.x - helper.x * n.z, helper.x * n.y - helper.y * n.x);
    const double ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    u = KvGeVector3d(u.x / ul, u.y / ul, u.z / ul);
    v = KvGeVector3d(n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x);
  }
  // u and v are perpendicular unit vectors, so lengths in the plane are in world units and the
  // point tolerance applies unchanged.
  Point2 operator()(const KvGePoint3d& p) const {
    return {p.x * u.x + p.y * u.y + p.z * u.z, p.x * v.x + p.y * v.y + p.z * v.z};
  }
  KvGeVector3d u, v;
};

bool finite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

Kvix::ErrorStatus kvdbSelectSolidFaces(const KvDbObjectIdArray& entities, int32_t mode,
                                       const std::vector<KvGePoint3d>& points, const KvGeVector3d& viewDirection,
                                       std::vector<KvDbFullSubentPath>& faces, uint32_t flags, const KvGeTol& tol) {
  // Cleared before the checks, so a refused call leaves no faces from an earlier one.
  faces.clear();
  using Mode = KvDb::FacePickMode;
  const auto pick = static_cast<Mode>(mode);
  // 0 marks a mode that is not supported, such as 2 or 5. For a fence and a polygon the number is
  // a minimum; the other modes need exactly that many points.
  const size_t needed = pick == Mode::kPoint                               ? 1
                        : pick == Mode::kWindow || pick == Mode::kCrossing ? 2
                        : pick == Mode::kFence                             ? 2
                        : pick == Mode::kCrossingPolygon                   ? 3
                                                                           : 0;
  const bool exact = pick == Mode::kPoint || pick == Mode::kWindow || pick == Mode::kCrossing;
  if (needed == 0 || flags != 0 || points.size() < needed || (exact && points.size() != needed))
    return Kvix::eInvalidInput;
  if (!std::all_of(points.begin(), points.end(), [](const KvGePoint3d& p) { return finite(p); }))
    return Kvix::eInvalidInput;
  if (viewDirection.x == 0.0 && viewDirection.y == 0.0 && viewDirection.z == 0.0)
    return Kvix::eInvalidInput;

  const Projection project(viewDirection);
  std::vector<Point2> shape;
  for (const KvGePoint3d& p : points)
    shape.push_back(project(p));
  // The two corners may come in either order: (5,1) and (2,3) become the rectangle (2,1), (5,1),
  // (5,3), (2,3).
  if (pick == Mode::kWindow || pick == Mode::kCrossing) {
    const double x0 = std::min(shape[0].x, shape[1].x), x1 = std::max(shape[0].x, shape[1].x);
    const double y0 = std::min(shape[0].y, shape[1].y), y1 = std::max(shape[0].y, shape[1].y);
    shape = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
  const double eps = tol.equalPoint();

  const auto hits = [&](const std::vector<Point2>& face) {
    switch (pick) {
      case Mode::kPoint:
        return inside(face, shape[0]) || onBoundary(face, shape[0], eps);
      case Mode::kWindow:
        // Testing the corners is enough: the rectangle is convex, so edges between points inside
        // it stay inside.
        return std::all_of(face.begin(), face.end(),
                           [&](const Point2& p) { return inside(shape, p) || onBoundary(shape, p, eps); });
      case Mode::kFence:
        // The second test catches a fence that lies wholly within the face and so meets no edge.
        return edgesMeet(shape, face, false, true, eps) || inside(face, shape[0]);
      default:  // crossing and crossing polygon
        // If no edges meet, the two are apart or one contains the other, so a single point of each
        // settles it.
        return inside(shape, face[0]) || inside(face, shape[0]) || edgesMeet(shape, face, true, true, eps);
    }
  };

  // A face of several outlines (facets) is hit when one of them is, and for a window when every one is inside.
  struct Face {
    KvDbSubentId id;
    bool hit;
  };
  for (const KvDbObjectId& id : entities) {
    const auto* entity = kvdbPeekObject<KvDbEntity>(id);
    if (!entity)
      continue;
    std::vector<KvDbFaceOutline> outlines;
    entity->faceOutlines(outlines);
    std::vector<Face> found;
    for (const KvDbFaceOutline& outline : outlines) {
      // Fewer than three points bound no area; such an outline has no say in whether its face is
      // hit.
      if (outline.boundary.size() < 3)
        continue;
      std::vector<Point2> face;
      for (const KvGePoint3d& p : outline.boundary)
        face.push_back(project(p));
      const bool hit = hits(face);
      // Outlines with the same id are merged into one entry, which keeps the place of the first.
      // Results true and false give false for a window and true for the other modes, so faces are
      // reported only after the last outline.
      auto known = std::find_if(found.begin(), found.end(), [&](const Face& f) { return f.id == outline.id; });
      if (known == found.end())
        found.push_back({outline.id, hit});
      else if (pick == Mode::kWindow)
        known->hit = known->hit && hit;
      else
        known->hit = known->hit || hit;
    }
    for (const Face& face : found)
      if (face.hit)
        faces.emplace_back(id, face.id);
  }
  return Kvix::eOk;
}
