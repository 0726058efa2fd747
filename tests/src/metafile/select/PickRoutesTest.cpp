// The routes of a pick over the same entities: the select processor testing the vectorized primitives in eye
// coordinates, the Opt2d metafiler hit-testing the recorded records in pixels through its record selector, and the
// 3d metafiler replaying its records into the processor. On seeded random scenes of polylines, polygon outlines and
// circles every route must give the answer computed here from the exact geometry (cases within three pixels of the
// shape's outline are drawn again), and a table pins the cases where the routes used to part: geometry on a window's
// edge, an empty aperture, an empty circle around the pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include "Metafile2dFixture.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiLocalDrawableDesc.h"
#include "kvbase/gi/KvGiXform.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/spatial/KvGsSpatialQuery.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"
#include "kvbase/si/KvSiLineReach.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "metafile/mf3d/KvMfMetafiler3d.h"
#include "metafile/mf3d/KvMfGeometryProcessor3d.h"
#include "metafile/opt2d/KvMfGeometryProcessorOpt2d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"
#include "metafile/record2d/KvMfGeometryRecords2d.h"
#include "metafile/record2d/KvMfTraitRecords2d.h"
#include "metafile/record2d/KvMfWidePolylineRecord2d.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "metafile/select/KvMfGeoRecordSelector.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "registration/KvGsClassRegistration.h"
#include "views/select/KvSiSelectVisitor.h"

namespace {

// A whole turn, in radians.
constexpr double kTurn = 2 * std::numbers::pi;

using Draw = std::function<void(KvGiConveyorGeometry&)>;

// An entity: its geometry in world coordinates, drawn into whatever geometry it is given.
class Shape : public KvGiDrawable {
 public:
  Draw geometry;
  bool filled = false;
  bool compound = false;
  std::function<void()> onDraw;
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override {
    return compound ? uint32_t(KvGiDrawableFlag::kIsCompoundObject) : 0;
  }
  bool subWorldDraw(KvGiWorldDraw*) const override {
    onDraw();
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

// Hears which top-level entities were hit, whole; in sub-entity mode the markers of the paths it is given.
class Reactor final : public KvGsSelectionReactor {
 public:
  bool subentities = false;
  bool stopAtFirst = false;
  std::vector<KvGsMarker> markers;
  uint32_t selectionFlags() const override { return subentities ? kvgsBit(KvGsSelectionFlag::kSubentityMode) : 0; }
  int32_t selectedPath(const KvGiPathNode& path, const KvGiViewport*) override {
    if (!subentities)
      return kPathsNotSupported;
    markers.push_back(path.selectionMarker());
    return 0;
  }
  std::vector<const KvGiDrawable*> hits;
  uint32_t selectedDrawable(const KvGiDrawableDesc& desc) override {
    const KvGiDrawableDesc* top = &desc;
    while (top->parent)
      top = top->parent;
    hits.push_back(top->transientDrawable);
    return uint32_t(KvGsSelectionAnswer::kSkipDrawable) | (stopAtFirst ? uint32_t(KvGsSelectionAnswer::kBreak) : 0);
  }
};

// The processor on vectorized primitives; the Opt2d record selector on 2D records, with each entity drawn, or
// drawn only when a trial of its records may hit (as a view's pick takes the nodes its index finds); the 3d record
// selector replaying 3D records into the processor. The trials run through the metafiler's maySelectCached, or
// through the shortcut a view's pick takes for the Opt2d metafiler's own containers (maySelectOwnCached); after
// that shortcut the replay of a hit takes what the trial found, or, on the plain route, tests the records again.
// A view's pick tries an entity that records one line between opposite corners of its extents from the extents
// alone (maySelectOwnLine), as the line route does; and it reports such a line's hit from its ends and the marker
// its trait records name (selectDecidedLine) without replaying the records, as the reported-line route does.
enum class Route {
  kVectorized,
  kCached,
  kCachedTried,
  kCachedTriedOwn,
  kCachedTriedPlain,
  kCachedTriedLine,
  kCachedTriedLineReported,
  kCached3d
};
constexpr Route kRoutes[] = {Route::kVectorized,
                             Route::kCached,
                             Route::kCachedTried,
                             Route::kCachedTriedOwn,
                             Route::kCachedTriedPlain,
                             Route::kCachedTriedLine,
                             Route::kCachedTriedLineReported,
                             Route::kCached3d};
bool triedByLine(Route route) { return route == Route::kCachedTriedLine || route == Route::kCachedTriedLineReported; }
bool tried(Route route) {
  return route == Route::kCachedTried || route == Route::kCachedTriedOwn || route == Route::kCachedTriedPlain ||
         triedByLine(route);
}

// The ends of a container's one line as a node makes them from the extents and the corner that recording found,
// and the marker its trait records name for it; false for a container of other records.
bool lineAsNodeKeepsIt(const KvMfGeoContainerOpt2d& container, KvGePoint3d (&ends)[2], KvGsMarker& marker) {
  KvGePoint3d recorded[2];
  if (!container.isOneLine(recorded, &marker))
    return false;
  KvGeExtents3d extents;
  extents.addPoint(recorded[0]);
  extents.addPoint(recorded[1]);
  const int8_t corner = KvGsEntityNode::lineCornerOf(extents, recorded);
  EXPECT_NE(corner, KvGsEntityNode::kNoLineCorner);
  ends[0] = KvGsEntityNode::boxCorner(extents, corner);
  ends[1] = KvGsEntityNode::boxCorner(extents, corner ^ 7);
  return true;
}
bool replays2d(Route route) { return route == Route::kCached || tried(route); }

// A plan view of 400 x 300 pixels over a 40 x 30 field (ten pixels a unit), its vectorizer, and the Opt2d metafiler
// that records the entities for it.
struct PickBench {
  mftest::PlanView view;
  KvGsBaseVectorizer vectorizer;
  KvSmartPtr<KvMfMetafilerOpt2d> metafiler;
  KvSmartPtr<KvMfMetafiler3d> metafiler3d;
  std::vector<KvSmartPtr<KvMfGeometryContainer>> containers3d;
  std::vector<KvSmartPtr<Shape>> shapes;
  std::vector<KvSmartPtr<KvMfGeoContainerOpt2d>> containers;
  // Sub-entity mode, the reactor asking to stop at its first hit, and the markers the last pick reported.
  bool subentities = false;
  bool stopAtFirst = false;
  std::vector<KvGsMarker> markers;
  // The selection marker that the next entity added records in its traits, which its cached geometry reports.
  KvGsMarker marker = kKvGiNullMarker;
  // Drawn by the first shape after its own geometry on the vectorized route (a compound's nested drawables).
  std::function<void()> nested;
  KvGsSelectProcessor* running = nullptr;
  // On the tried route: the entities the last pick passed without drawing them, and what the reactor heard while
  // the trials ran.
  std::vector<size_t> passed;
  size_t heardInTrials = 0;
  // On the line routes: the entities tried by the ends of their one line; on the reported-line route, those whose
  // hit was reported without their records.
  size_t triedByEnds = 0;
  size_t reportedAlone = 0;
  // On the cached routes: the container that entity i replays when drawn (its own by default), and what happens
  // between an entity's trial and its drawing.
  std::function<size_t(size_t)> replayed = [](size_t i) { return i; };
  std::function<void(size_t)> afterTrial = [](size_t) {};
  void processorInput(KvGiXform& node, bool connect = true) {
    if (connect)
      running->input().addSourceNode(node.output());
    else
      running->input().removeSourceNode(node.output());
  }

  PickBench() {
    kvgsRegisterClasses(kvgsMetafileClasses());
    kvgsRegisterClasses(kvgsSelectionClasses());
    metafiler = KvRxObjectImpl<KvMfMetafilerOpt2d>::createObject();
    metafiler->attachView(&view);
    KvRxObjectPtr object(KvMfMetafiler3d::desc()->create(), kKvRxObjAttach);
    metafiler3d = KvSmartPtr<KvMfMetafiler3d>::cast(object.get());
    metafiler3d->attachView(&view);
    vectorizer.setUp(view, view);
  }

  void add(Draw geometry, bool filled = false) {
    auto shape = KvRxObjectImpl<Shape>::createObject();
    shape->geometry = geometry;
    shape->filled = filled;
    shapes.push_back(shape);
    KvSmartPtr<KvMfGeometryContainer> created = metafiler->newContainer();
    KvSmartPtr<KvMfGeoContainerOpt2d> container(static_cast<KvMfGeoContainerOpt2d*>(created.detach()), kKvRxObjAttach);
    metafiler->beginRecording(container.get());
    KvGiSubEntityTraitsData traits;
    traits.setFillType(filled ? KvGiFillType::kFillAlways : KvGiFillType::kFillNever);
    traits.setSelectionMarker(marker);
    metafiler->setPendingTraits(kKvMfAllTraitsChanged, &traits, nullptr, nullptr);
    // Recorded in the view's viewport, so that a wide polyline parallel to the view keeps its own record.
    vectorizer.beginViewVectorization();
    metafiler->opt2dProcessor()->setDrawContext(&vectorizer);
    metafiler->opt2dProcessor()->forceFill(filled);
    geometry(*metafiler->opt2dProcessor());
    metafiler->opt2dProcessor()->unforceFill();
    metafiler->opt2dProcessor()->setDrawContext(nullptr);
    vectorizer.endViewVectorization();

    KvSmartPtr<KvMfGeometryContainer> container3d = metafiler3d->newContainer();
    metafiler3d->beginRecording(container3d.get());
    metafiler3d->processor3d()->forceFill(filled);
    geometry(*metafiler3d->processor3d());
    metafiler3d->processor3d()->unforceFill();
    metafiler3d->endRecording(container3d.get());
    containers3d.push_back(container3d);
    metafiler->endRecording(container.get());
    containers.push_back(container);
  }

  // The indices of the entities that the pick reports, in world (= eye) coordinates.
  std::set<size_t> pick(Route route, KvGiSelectMode mode, std::vector<KvGePoint2d> points) {
    const std::vector<size_t> order = pickInOrder(route, mode, points);
    return {order.begin(), order.end()};
  }

  // The entities in the order the pick reported them.
  std::vector<size_t> pickInOrder(Route route, KvGiSelectMode mode, std::vector<KvGePoint2d> points) {
    Reactor reactor;
    reactor.subentities = subentities;
    reactor.stopAtFirst = stopAtFirst;
    KvSmartPtr<KvGsSelectProcessor> processor = KvRxObjectImpl<KvGsSelectProcessor>::createObject();
    processor->setDrawContext(&vectorizer);
    const double deviations[5] = {0.01, 0.01, 0.01, 0.01, 0.01};
    processor->setDeviation(deviations);
    processor->setSelection(points.data(), uint32_t(points.size()), mode, &reactor);
    processor->setTransforms(view.viewingMatrix(), view.eyeToScreenMatrix());
    KvGiXform toEye;
    toEye.setTransform(view.viewingMatrix());
    processor->input().addSourceNode(toEye.output());
    running = processor.get();
    vectorizer.beginViewVectorization();
    vectorizer.setSelectProc(processor.get());
    metafiler->recordSelector()->setKeepsTrials(route != Route::kCachedTriedPlain);
    if (replays2d(route))
      metafiler->beginSelect(&view, processor.get());
    if (route == Route::kCached3d)
      metafiler3d->beginSelect(&view, processor.get());
    passed.clear();
    heardInTrials = 0;
    triedByEnds = 0;
    reportedAlone = 0;
    // The walk over the entities stops when the vectorization is told to, as a view's walk does.
    for (size_t i = 0; i < shapes.size() && !vectorizer.regenAbort(); ++i) {
      Shape& shape = *shapes[i];
      if (tried(route)) {
        const size_t heard = reactor.hits.size() + reactor.markers.size();
        bool mayHit = true;
        {
          KvGiLocalDrawableDesc own(vectorizer, nullptr, &shape);
          KvGePoint3d ends[2];
          KvGsMarker marker = kKvGiNoMarker;
          if (triedByLine(route) && lineAsNodeKeepsIt(*containers[i], ends, marker)) {
            mayHit = metafiler->maySelectOwnLine(ends);
            ++triedByEnds;
          } else {
            mayHit = route == Route::kCachedTried ? metafiler->maySelectCached(containers[i].get())
                                                  : metafiler->maySelectOwnCached(*containers[i]);
          }
        }
        heardInTrials += reactor.hits.size() + reactor.markers.size() - heard;
        if (!mayHit) {
          passed.push_back(i);
          vectorizer.passDrawable();
          continue;
        }
        afterTrial(i);
      }
      shape.onDraw = [&, i] {
        // The node drawn keeps the line of the records it replays, and its marker where a byte holds it.
        KvGePoint3d ends[2];
        KvGsMarker marker = kKvGiNoMarker;
        if (route == Route::kCachedTriedLineReported && lineAsNodeKeepsIt(*containers[replayed(i)], ends, marker) &&
            KvGsEntityNode::lineMarkerOf(marker) != KvGsEntityNode::kNoLineMarker &&
            metafiler->selectDecidedLine(ends, marker)) {
          ++reportedAlone;
          return;
        }
        if (replays2d(route)) {
          metafiler->playCached(containers[replayed(i)].get(), &view);
        } else if (route == Route::kCached3d) {
          processor->forceFill(shapes[i]->filled);
          metafiler3d->playCached(containers3d[i].get(), &view);
          processor->unforceFill();
        } else {
          processor->forceFill(shapes[i]->filled);
          shapes[i]->geometry(toEye);
          processor->unforceFill();
          if (i == 0 && nested)
            nested();
        }
      };
      vectorizer.drawDirect(&shape);
    }
    processor->drawableDone(KvGiSelectProc::kSelectionEnd);
    if (replays2d(route))
      metafiler->endSelect();
    metafiler->recordSelector()->setKeepsTrials(true);
    if (route == Route::kCached3d)
      metafiler3d->endSelect();
    vectorizer.setSelectProc(nullptr);
    vectorizer.endViewVectorization();
    processor->input().removeSourceNode(toEye.output());
    markers = reactor.markers;
    std::vector<size_t> found;
    for (const KvGiDrawable* hit : reactor.hits) {
      for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].get() == hit)
          found.push_back(i);
    }
    return found;
  }
};

// Exact geometry of the random entities, and the reference answers.
struct Segment {
  KvGePoint2d a, b;
};
struct Entity {
  std::vector<Segment> segments;  // polylines and polygon outlines
  bool circle = false;
  KvGePoint2d center;
  double radius = 0.0;
};

double pointSegmentDistance(const KvGePoint2d& p, const Segment& s) {
  const KvGeVector2d d = s.b - s.a;
  const double t = std::clamp((p - s.a).dotProduct(d) / d.dotProduct(d), 0.0, 1.0);
  return p.distanceTo(s.a + d * t);
}

bool segmentsCross(const Segment& s, const Segment& t) {
  const auto side = [](const KvGePoint2d& o, const KvGePoint2d& a, const KvGePoint2d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  return side(s.a, s.b, t.a) * side(s.a, s.b, t.b) < 0 && side(t.a, t.b, s.a) * side(t.a, t.b, s.b) < 0;
}

double segmentDistance(const Segment& s, const Segment& t) {
  if (segmentsCross(s, t))
    return 0.0;
  return std::min({pointSegmentDistance(s.a, t), pointSegmentDistance(s.b, t), pointSegmentDistance(t.a, s),
                   pointSegmentDistance(t.b, s)});
}

// The pick shape as segments (the box's four edges or the fence).
struct PickShape {
  KvGiSelectMode mode;
  std::vector<KvGePoint2d> points;
  std::vector<Segment> edges;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool inBox(const KvGePoint2d& p) const { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; }
};

// Whether the entity lies within the margin of the pick shape's outline (ambiguous for a test of pixels).
bool nearOutline(const Entity& e, const PickShape& shape, double margin) {
  for (const Segment& edge : shape.edges) {
    if (e.circle) {
      const double nearest = pointSegmentDistance(e.center, edge);
      const double farthest = std::max(e.center.distanceTo(edge.a), e.center.distanceTo(edge.b));
      if (e.radius > nearest - margin && e.radius < farthest + margin)
        return true;
      continue;
    }
    for (const Segment& s : e.segments)
      if (segmentDistance(s, edge) < margin)
        return true;
  }
  return false;
}

bool expectedHit(const Entity& e, const PickShape& shape) {
  const bool window = shape.mode == KvGiSelectMode::kWindow;
  const bool fence = shape.mode == KvGiSelectMode::kFence;
  if (e.circle) {
    if (fence)
      return pointSegmentDistance(e.center, shape.edges[0]) < e.radius &&
             std::max(e.center.distanceTo(shape.edges[0].a), e.center.distanceTo(shape.edges[0].b)) > e.radius;
    const bool inside = e.center.x - e.radius > shape.x0 && e.center.x + e.radius < shape.x1 &&
                        e.center.y - e.radius > shape.y0 && e.center.y + e.radius < shape.y1;
    if (window)
      return inside;
    // The curve crosses the box unless the box lies wholly inside the circle or wholly outside it.
    bool cornerOutside = false;
    for (const Segment& edge : shape.edges)
      cornerOutside |= edge.a.distanceTo(e.center) > e.radius;
    double nearest = 1e300;
    for (const Segment& edge : shape.edges)
      nearest = std::min(nearest, pointSegmentDistance(e.center, edge));
    const bool centerIn = shape.inBox(e.center);
    return inside || (cornerOutside && (centerIn || nearest < e.radius));
  }
  if (window) {
    for (const Segment& s : e.segments)
      if (!shape.inBox(s.a) || !shape.inBox(s.b))
        return false;
    return true;
  }
  for (const Segment& s : e.segments) {
    if (!fence && (shape.inBox(s.a) || shape.inBox(s.b)))
      return true;
    for (const Segment& edge : shape.edges)
      if (segmentsCross(s, edge))
        return true;
  }
  return false;
}

PickShape boxShape(KvGiSelectMode mode, double x0, double y0, double x1, double y1) {
  PickShape shape{mode, {{x0, y0}, {x1, y1}}};
  shape.x0 = x0, shape.y0 = y0, shape.x1 = x1, shape.y1 = y1;
  const KvGePoint2d c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < 4; ++i)
    shape.edges.push_back({c[i], c[(i + 1) % 4]});
  return shape;
}

TEST(PickRoutes, EveryRouteGivesTheExactAnswerOnRandomScenes) {
  const uint32_t seed = 4711;
  std::mt19937 random(seed);
  // Entities are scattered around the pick, so that every trial decides some of them either way.
  std::uniform_real_distribution<double> x(-8.0, 8.0), y(-6.0, 6.0), size(1.0, 10.0);
  int decided = 0;
  int passedUnhit = 0;
  int passedOutside = 0;
  for (int trial = 0; trial < 24; ++trial) {
    const KvGiSelectMode modes[] = {KvGiSelectMode::kWindow, KvGiSelectMode::kCrossing, KvGiSelectMode::kFence,
                                    KvGiSelectMode::kPoint};
    const KvGiSelectMode mode = modes[trial % 4];
    PickShape shape;
    if (mode == KvGiSelectMode::kFence) {
      shape = {mode, {{x(random), y(random)}, {x(random), y(random)}}};
      shape.edges = {{shape.points[0], shape.points[1]}};
    } else {
      const double cx = x(random) / 4, cy = y(random) / 4;
      const double w = mode == KvGiSelectMode::kPoint ? 0.3 : size(random);
      const double h = mode == KvGiSelectMode::kPoint ? 0.3 : size(random);
      shape = boxShape(mode, cx - w, cy - h, cx + w, cy + h);
    }
    PickBench bench;
    std::vector<Entity> entities;
    while (entities.size() < 30) {
      bench.marker = KvGsMarker(100 + entities.size());
      Entity e;
      const int kind = int(random() % 3);
      if (kind == 2) {
        e.circle = true;
        e.center = {x(random), y(random)};
        e.radius = size(random) / 2;
      } else {
        std::vector<KvGePoint3d> points(2 + random() % 4);
        for (KvGePoint3d& p : points)
          p = {x(random), y(random), 0.0};
        for (size_t i = 0; i + 1 < points.size(); ++i)
          e.segments.push_back({{points[i].x, points[i].y}, {points[i + 1].x, points[i + 1].y}});
        if (kind == 1)
          e.segments.push_back({{points.back().x, points.back().y}, {points[0].x, points[0].y}});
        if (nearOutline(e, shape, 0.3))
          continue;
        if (kind == 1)
          bench.add([points](KvGiConveyorGeometry& g) { g.polygonProc(uint32_t(points.size()), points.data()); });
        else
          bench.add([points](KvGiConveyorGeometry& g) { g.polylineProc(uint32_t(points.size()), points.data()); });
        entities.push_back(e);
        continue;
      }
      if (nearOutline(e, shape, 0.3))
        continue;
      bench.add([e](KvGiConveyorGeometry& g) {
        g.circleProc({e.center.x, e.center.y, 0.0}, e.radius, KvGeVector3d::kZAxis);
      });
      entities.push_back(e);
    }
    std::set<size_t> expected;
    for (size_t i = 0; i < entities.size(); ++i)
      if (expectedHit(entities[i], shape))
        expected.insert(i);
    decided += int(expected.size());
    std::vector<size_t> passedByMetafiler;
    for (Route route : kRoutes) {
      EXPECT_EQ(bench.pick(route, mode, shape.points), expected)
          << "seed " << seed << " trial " << trial << " mode " << int(mode) << " route " << int(route);
      if (!tried(route))
        continue;
      // The shortcut passes exactly what the metafiler's own trial passes.
      if (route == Route::kCachedTried)
        passedByMetafiler = bench.passed;
      else
        EXPECT_EQ(bench.passed, passedByMetafiler) << "trial " << trial;
      // The trials decide without a word to the reactor, and pass only entities that the pick does not report:
      // in the crossing-type modes those that are not hit, in the window modes those with a part outside.
      EXPECT_EQ(bench.heardInTrials, 0u) << "trial " << trial;
      for (size_t passed : bench.passed)
        EXPECT_EQ(expected.count(passed), 0u) << "trial " << trial << " entity " << passed;
      passedUnhit += int(bench.passed.size());
      if (mode == KvGiSelectMode::kWindow)
        passedOutside += int(bench.passed.size());
    }
    // A hit replayed after its trial reports what testing its records again reports, in the same order and with
    // the same markers.
    for (bool subentities : {false, true}) {
      bench.subentities = subentities;
      const std::vector<size_t> kept = bench.pickInOrder(Route::kCachedTriedOwn, mode, shape.points);
      const std::vector<KvGsMarker> keptMarkers = bench.markers;
      EXPECT_EQ(kept, bench.pickInOrder(Route::kCachedTriedPlain, mode, shape.points)) << "trial " << trial;
      EXPECT_EQ(keptMarkers, bench.markers) << "trial " << trial << " sub-entities " << subentities;
    }
  }
  EXPECT_GT(decided, 100);
  EXPECT_GT(passedUnhit, 100);
  EXPECT_GT(passedOutside, 20);
}

// Lines tried by their ends answer as their records do, to the bit: lines whose ends or middles lie on and around
// the edges and corners of the pick shape, some lifted off the plane (kept as line records, the others as flat
// lines), others running the other way, for every mode. Polylines of more points, and circles, keep their records'
// trials.
TEST(PickRoutes, ALineTriedByItsEndsAnswersAsItsRecords) {
  std::mt19937 random(1913);
  std::uniform_real_distribution<double> jitter(-0.25, 0.25), anywhere(-6.0, 6.0);
  const std::vector<KvGePoint2d> box = {{-2.0, -1.5}, {2.0, 1.5}};
  const struct {
    KvGiSelectMode mode;
    std::vector<KvGePoint2d> points;
  } picks[] = {{KvGiSelectMode::kWindow, box},
               {KvGiSelectMode::kCrossing, box},
               {KvGiSelectMode::kPoint, {{-0.15, -0.15}, {0.15, 0.15}}},
               {KvGiSelectMode::kPoint, {{0.0, 0.0}, {0.0, 0.0}}},
               {KvGiSelectMode::kFence, {{-2.0, -1.5}, {2.0, 1.5}}},
               {KvGiSelectMode::kCrossingPolygon, {{-2.0, -1.5}, {2.0, -1.5}, {0.0, 1.5}}},
               {KvGiSelectMode::kWindowPolygon, {{-2.0, -1.5}, {2.0, -1.5}, {0.0, 1.5}}}};
  // Points on and near the corners and edges of the shapes above.
  const KvGePoint2d anchors[] = {{-2.0, -1.5}, {2.0, 1.5}, {2.0, -1.5},  {-2.0, 1.5},  {0.0, 1.5}, {0.0, -1.5},
                                 {-2.0, 0.0},  {2.0, 0.0}, {0.15, 0.15}, {-0.15, 0.0}, {0.0, 0.0}, {1.0, 0.0}};
  PickBench bench;
  size_t lines = 0;
  size_t reportedAlone = 0;
  for (int n = 0; n < 240; ++n) {
    const KvGePoint2d& at = anchors[n % std::size(anchors)];
    KvGePoint3d a(at.x + (n % 3 == 0 ? 0.0 : jitter(random)), at.y + (n % 5 == 0 ? 0.0 : jitter(random)), 0.0);
    KvGePoint3d b(anywhere(random), anywhere(random), 0.0);
    if (n % 4 == 1)  // an anchor in the middle of the line
      b = {2 * a.x - b.x, 2 * a.y - b.y, 0.0};
    if (n % 7 == 2)  // off the plane
      a.z = jitter(random), b.z = jitter(random);
    if (n % 2)
      std::swap(a, b);
    if (n % 9 == 4) {  // a polyline of three points
      const KvGePoint3d points[3] = {a, {a.x, b.y, 0.0}, b};
      bench.add([points](KvGiConveyorGeometry& g) { g.polylineProc(3, points); });
      continue;
    }
    if (n % 11 == 6) {
      bench.add([a](KvGiConveyorGeometry& g) { g.circleProc(a, 1.0, KvGeVector3d::kZAxis); });
      continue;
    }
    // Some lines name a sub-entity, which their trait record sets before the line.
    bench.marker = n % 3 == 1 ? KvGsMarker(n + 1) : kKvGiNullMarker;
    const KvGePoint3d points[2] = {a, b};
    bench.add([points](KvGiConveyorGeometry& g) { g.polylineProc(2, points); });
    bench.marker = kKvGiNullMarker;
    ++lines;
  }
  size_t passed = 0;
  for (const auto& pick : picks) {
    for (bool subentities : {false, true}) {
      bench.subentities = subentities;
      const std::vector<size_t> byRecords = bench.pickInOrder(Route::kCachedTriedOwn, pick.mode, pick.points);
      const std::vector<size_t> passedByRecords = bench.passed;
      const std::vector<KvGsMarker> markers = bench.markers;
      EXPECT_EQ(bench.pickInOrder(Route::kCachedTriedLine, pick.mode, pick.points), byRecords) << int(pick.mode);
      EXPECT_EQ(bench.passed, passedByRecords) << int(pick.mode);
      EXPECT_EQ(bench.markers, markers) << int(pick.mode);
      EXPECT_EQ(bench.triedByEnds, lines) << int(pick.mode);
      // The select of a hit takes its line's answer from the trial; the plain route tests every record again.
      EXPECT_EQ(bench.pickInOrder(Route::kCachedTriedPlain, pick.mode, pick.points), byRecords) << int(pick.mode);
      EXPECT_EQ(bench.markers, markers) << int(pick.mode);
      // A hit so decided is reported from the line's ends and marker alone, as its records' select reports it.
      EXPECT_EQ(bench.pickInOrder(Route::kCachedTriedLineReported, pick.mode, pick.points), byRecords)
          << int(pick.mode);
      EXPECT_EQ(bench.passed, passedByRecords) << int(pick.mode);
      EXPECT_EQ(bench.markers, markers) << int(pick.mode);
      reportedAlone += bench.reportedAlone;
      passed += bench.passed.size();
    }
  }
  EXPECT_GT(passed, 200u);
  EXPECT_GT(reportedAlone, 50u);
}

// Trait records before a line name the marker that its hit reports, the last of them winning, and none after it
// does: a line reported from its ends and the marker its node keeps names the same sub-entities, in the same order,
// as its records' select; a marker that no byte holds has its records played.
TEST(PickRoutes, ALineReportedAloneNamesTheMarkerItsTraitRecordsLeaveIt) {
  enum class Trait { kAllTraits, kMarker, kColor, kLine };
  const struct {
    std::vector<Trait> chain;
    std::vector<KvGsMarker> markers;  // of the trait records that name one, in order
    bool reportedAlone;
  } cases[] = {{{Trait::kAllTraits, Trait::kLine}, {4}, true},
               {{Trait::kAllTraits, Trait::kMarker, Trait::kLine}, {4, 9}, true},
               {{Trait::kMarker, Trait::kColor, Trait::kLine, Trait::kMarker}, {-1, 7}, true},
               {{Trait::kLine, Trait::kMarker}, {12}, true},
               {{Trait::kColor, Trait::kLine}, {}, true},
               {{Trait::kMarker, Trait::kLine}, {200}, false},
               {{Trait::kAllTraits, Trait::kLine}, {0}, true}};
  PickBench bench;
  size_t alone = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const KvGePoint3d ends[2] = {{-5.0, double(i), 0.0}, {5.0, double(i) + 0.5, 0.0}};
    bench.add([ends](KvGiConveyorGeometry& g) { g.polylineProc(2, ends); });
    // The entity's records as the chain has them.
    KvSmartPtr<KvMfGeometryContainer> made = KvMfGeoContainerOpt2d::createWithInlineRecords(0);
    KvSmartPtr<KvMfGeoContainerOpt2d> container(static_cast<KvMfGeoContainerOpt2d*>(made.detach()), kKvRxObjAttach);
    KvMfGeoRecord2d* first = nullptr;
    KvMfGeoRecord2d** tail = &first;
    size_t named = 0;
    for (Trait trait : cases[i].chain) {
      KvMfGeoRecord2d* record = nullptr;
      if (trait == Trait::kAllTraits) {
        auto* all = new KvMfAllTraitsRecord2d();
        all->marker = cases[i].markers[named++];
        record = all;
      } else if (trait == Trait::kMarker) {
        auto* marker = new KvMfGsMarkerRecord2d();
        marker->marker = cases[i].markers[named++];
        record = marker;
      } else if (trait == Trait::kColor) {
        record = new KvMfColorRecord2d();
      } else {
        auto* line = new KvMfLineRecord2d();
        line->points[0] = ends[0];
        line->points[1] = ends[1];
        record = line;
      }
      *tail = record;
      tail = &record->next;
    }
    container->setFirstRecord(first);
    bench.containers.back() = container;
    alone += cases[i].reportedAlone ? 1 : 0;
  }
  const std::vector<KvGePoint2d> across = {{-0.5, -1.0}, {0.5, 8.0}};
  for (bool subentities : {false, true}) {
    bench.subentities = subentities;
    const std::vector<size_t> byRecords = bench.pickInOrder(Route::kCachedTriedLine, KvGiSelectMode::kCrossing, across);
    const std::vector<KvGsMarker> markers = bench.markers;
    // In sub-entity mode the reactor hears of each hit by its path, with its marker.
    ASSERT_EQ(subentities ? markers.size() : byRecords.size(), std::size(cases));
    EXPECT_EQ(bench.pickInOrder(Route::kCachedTriedLineReported, KvGiSelectMode::kCrossing, across), byRecords);
    EXPECT_EQ(bench.reportedAlone, alone);
    EXPECT_EQ(bench.markers, markers) << subentities;
    // The lines picked first name the markers of their last trait records before them.
    if (subentities) {
      EXPECT_EQ(markers[0], 4);
      EXPECT_EQ(markers[1], 9);
      EXPECT_EQ(markers[5], 200);
    }
  }
}

// A wide polyline of constant width, as the simplifier takes it.
class WideLine : public KvGiPolyline {
 public:
  std::vector<KvGePoint2d> points;
  double width = 0.0;
  uint32_t numVerts() const override { return uint32_t(points.size()); }
  bool isClosed() const override { return false; }
  KvGeVector3d normal() const override { return KvGeVector3d::kZAxis; }
  double getConstantWidth() const override { return width; }
  bool hasWidth() const override { return false; }
  bool hasBulges() const override { return false; }
  KvGePoint2d getPointAt(uint32_t i) const override { return points[i]; }
  double getBulgeAt(uint32_t) const override { return 0.0; }
  void getWidthsAt(uint32_t, double& s, double& e) const override { s = e = width; }
  KvGsMarker baseSubEntMarker() const override { return base; }
  KvGsMarker base = kKvGiNoMarker;
};

TEST(PickRoutes, APickBoxInsideAThickPolylinePicksItOnEveryRoute) {
  for (Route route : kRoutes) {
    PickBench bench;
    // Three-dimensional metafiles serve the views that are not in the optimized 2D mode.
    if (route == Route::kCached3d)
      bench.view.setMode(KvGsView::kWireframe);
    bench.add(
        [](KvGiConveyorGeometry& g) {
          auto line = KvRxObjectImpl<WideLine>::createObject();
          line->points = {{-10, 0}, {10, 0}, {10, 8}};
          line->width = 3.0;
          g.polylineProc(*line);
        },
        true);
    // Half a unit off the centre line, inside the band and clear of its outline.
    EXPECT_EQ(bench.pick(route, KvGiSelectMode::kPoint, {{2.9, 0.4}, {3.1, 0.6}}).size(), 1u) << int(route);
    EXPECT_EQ(bench.pick(route, KvGiSelectMode::kPoint, {{2.9, 2.9}, {3.1, 3.1}}).size(), 0u) << int(route);
  }
}

// In a shaded view a point pick collects its hits with their depths and reports the nearest first; faces that are
// equally near keep the order in which they were drawn.
TEST(PickRoutes, ShadedPointPicksReportTheNearestFaceFirst) {
  PickBench bench;
  bench.view.setMode(KvGsView::kFlatShaded);
  const double depths[] = {1.0, 3.0, 2.0, 2.0 + 1e-12, -4.0};
  for (double z : depths) {
    bench.add(
        [z](KvGiConveyorGeometry& g) {
          const KvGePoint3d square[4] = {{-5, -5, z}, {5, -5, z}, {5, 5, z}, {-5, 5, z}};
          g.polygonProc(4, square);
        },
        true);
  }
  EXPECT_EQ(bench.pickInOrder(Route::kVectorized, KvGiSelectMode::kPoint, {{-0.1, -0.1}, {0.1, 0.1}}),
            (std::vector<size_t>{1, 2, 3, 0, 4}));
  // In the optimized two-dimensional mode the first hit is reported at once, in drawing order.
  bench.view.setMode(KvGsView::k2DOptimized);
  EXPECT_EQ(bench.pickInOrder(Route::kVectorized, KvGiSelectMode::kCrossing, {{-6, -1}, {6, 1}}),
            (std::vector<size_t>{0, 1, 2, 3, 4}));
}

// A compound drawable (a block reference) draws two nested shapes; a window selects it only when both are inside,
// and reports the compound, not its parts.
TEST(PickRoutes, AWindowSelectsACompoundOnlyWhenAllOfItIsInside) {
  PickBench bench;
  std::vector<KvSmartPtr<Shape>> parts;
  for (double x : {0.0, 6.0}) {
    auto part = KvRxObjectImpl<Shape>::createObject();
    const KvGePoint3d line[2] = {{x, 0, 0}, {x + 2, 1, 0}};
    part->onDraw = [&bench, line] {
      KvGiXform toEye;
      toEye.setTransform(bench.view.viewingMatrix());
      bench.processorInput(toEye);
      toEye.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
      bench.processorInput(toEye, false);
    };
    parts.push_back(part);
  }
  bench.add([](KvGiConveyorGeometry&) {});
  bench.shapes[0]->compound = true;
  bench.nested = [&] {
    for (auto& part : parts)
      bench.vectorizer.drawDirect(part.get());
  };
  EXPECT_EQ(bench.pick(Route::kVectorized, KvGiSelectMode::kWindow, {{-1, -1}, {9, 2}}), (std::set<size_t>{0}));
  EXPECT_EQ(bench.pick(Route::kVectorized, KvGiSelectMode::kWindow, {{-1, -1}, {4, 2}}), (std::set<size_t>{}));
  EXPECT_EQ(bench.pick(Route::kVectorized, KvGiSelectMode::kCrossing, {{-1, -1}, {1, 2}}), (std::set<size_t>{0}));
}

// In sub-entity mode every route names the segment it hit with the same marker: a polyline's base marker plus the
// segment's index, a wide polyline's segment index plus one (its base marker 0).
TEST(PickRoutes, EveryRouteNamesTheSegmentItHit) {
  for (Route route : kRoutes) {
    PickBench bench;
    bench.subentities = true;
    bench.add([](KvGiConveyorGeometry& g) {
      const KvGePoint3d zigzag[4] = {{-9, 0, 0}, {-3, 5, 0}, {3, 0, 0}, {9, 5, 0}};
      g.polylineProc(4, zigzag, nullptr, nullptr, 10);
    });
    bench.pick(route, KvGiSelectMode::kCrossing, {{5, 1}, {7, 2}});
    // The vectorized routes report each crossing of the box's edges, the cached one the first.
    EXPECT_EQ(std::set<KvGsMarker>(bench.markers.begin(), bench.markers.end()), (std::set<KvGsMarker>{12}))
        << "route " << int(route);
  }
  for (Route route : {Route::kVectorized, Route::kCached, Route::kCachedTried, Route::kCachedTriedOwn}) {
    PickBench bench;
    bench.subentities = true;
    bench.add(
        [](KvGiConveyorGeometry& g) {
          auto line = KvRxObjectImpl<WideLine>::createObject();
          line->points = {{-10, 0}, {10, 0}, {10, 8}};
          line->width = 1.0;
          line->base = 0;
          g.polylineProc(*line);
        },
        true);
    bench.pick(route, KvGiSelectMode::kPoint, {{9.9, 4}, {10.1, 4.2}});
    ASSERT_FALSE(bench.markers.empty()) << "route " << int(route);
    EXPECT_EQ(bench.markers.front(), 2) << "route " << int(route);
  }
}

// What a trial found answers only for the records it tested, in the pixels it tested them: a replay of another
// entity's records, or of the same records after the transform to pixels moved, tests them.
TEST(PickRoutes, AReplayAfterATrialTestsWhatChangedSinceTheTrial) {
  PickBench bench;
  for (double y : {0.0, 20.0}) {
    bench.add([y](KvGiConveyorGeometry& g) {
      const KvGePoint3d line[2] = {{-5, y, 0}, {5, y, 0}};
      g.polylineProc(2, line);
    });
  }
  const std::vector<KvGePoint2d> box = {{-1, -1}, {1, 1}};
  // Kept from a trial of the records, or of the line's ends.
  for (Route route : {Route::kCachedTriedOwn, Route::kCachedTriedLine, Route::kCachedTriedLineReported}) {
    bench.replayed = [](size_t i) { return i; };
    bench.afterTrial = [](size_t) {};
    ASSERT_EQ(bench.pick(route, KvGiSelectMode::kCrossing, box), (std::set<size_t>{0})) << int(route);
    // The entity whose trial hit draws the records of the one that misses.
    bench.replayed = [](size_t i) { return 1 - i; };
    EXPECT_EQ(bench.pick(route, KvGiSelectMode::kCrossing, box), (std::set<size_t>{})) << int(route);
    bench.replayed = [](size_t i) { return i; };
    // Between the trial and the drawing, the records are moved away from the box.
    KvGeMatrix3d away;
    away.setToTranslation(KvGeVector3d(0, 10, 0));
    bench.afterTrial = [&](size_t) { bench.metafiler->setModelTransform(away, 0, 1); };
    EXPECT_EQ(bench.pick(route, KvGiSelectMode::kCrossing, box), (std::set<size_t>{})) << int(route);
    EXPECT_EQ(bench.pick(Route::kCachedTriedPlain, KvGiSelectMode::kCrossing, box), (std::set<size_t>{}));
  }
}

// A reactor that answers "stop" ends the pick after the hit it was told of.
TEST(PickRoutes, AStopFromTheReactorEndsThePick) {
  for (Route route : kRoutes) {
    PickBench bench;
    for (double y : {-2.0, 0.0, 2.0}) {
      bench.add([y](KvGiConveyorGeometry& g) {
        const KvGePoint3d line[2] = {{-5, y, 0}, {5, y, 0}};
        g.polylineProc(2, line);
      });
    }
    EXPECT_EQ(bench.pick(route, KvGiSelectMode::kCrossing, {{-1, -3}, {1, 3}}).size(), 3u) << int(route);
    bench.stopAtFirst = true;
    EXPECT_EQ(bench.pick(route, KvGiSelectMode::kCrossing, {{-1, -3}, {1, 3}}), (std::set<size_t>{0})) << int(route);
  }
}

TEST(PickRoutes, TrickyCasesPickTheSameOnEveryRoute) {
  const struct {
    const char* what;
    Draw geometry;
    KvGiSelectMode mode;
    std::vector<KvGePoint2d> points;
    bool hit;
  } cases[] = {
      {"a line on the window's edge is inside it",
       [](KvGiConveyorGeometry& g) {
         const KvGePoint3d p[2] = {{-5, 5, 0}, {5, 5, 0}};
         g.polylineProc(2, p);
       },
       KvGiSelectMode::kWindow,
       {{-6, -5}, {6, 5}},
       true},
      {"an empty aperture picks the line through its pixel",
       [](KvGiConveyorGeometry& g) {
         const KvGePoint3d p[2] = {{-5, 0.04, 0}, {5, 0.04, 0}};
         g.polylineProc(2, p);
       },
       KvGiSelectMode::kPoint,
       {{1, 0}, {1, 0}},
       true},
      {"a box inside an empty circle misses it",
       [](KvGiConveyorGeometry& g) {
         g.circleProc({0, 0, 0}, 8.0, KvGeVector3d::kZAxis);
       },
       KvGiSelectMode::kCrossing,
       {{-1, -1}, {1, 1}},
       false},
      {"a crossing through a circle's curve picks it",
       [](KvGiConveyorGeometry& g) {
         g.circleProc({0, 0, 0}, 8.0, KvGeVector3d::kZAxis);
       },
       KvGiSelectMode::kCrossing,
       {{7, -1}, {9, 1}},
       true},
      {"a window polygon rejects a chord through its notch",
       [](KvGiConveyorGeometry& g) {
         const KvGePoint3d p[2] = {{-4, 4, 0}, {4, 4, 0}};
         g.polylineProc(2, p);
       },
       KvGiSelectMode::kWindowPolygon,
       {{-6, -6}, {6, -6}, {6, 6}, {2, 6}, {2, -2}, {-2, -2}, {-2, 6}, {-6, 6}},
       false},
      {"a window polygon rejects a line on its boundary",
       [](KvGiConveyorGeometry& g) {
         const KvGePoint3d p[2] = {{-5, -6, 0}, {5, -6, 0}};
         g.polylineProc(2, p);
       },
       KvGiSelectMode::kWindowPolygon,
       {{-6, -6}, {6, -6}, {6, 6}, {2, 6}, {2, -2}, {-2, -2}, {-2, 6}, {-6, 6}},
       false},
      {"a window polygon holds a line across its base",
       [](KvGiConveyorGeometry& g) {
         const KvGePoint3d p[2] = {{-5, -4, 0}, {5, -4, 0}};
         g.polylineProc(2, p);
       },
       KvGiSelectMode::kWindowPolygon,
       {{-6, -6}, {6, -6}, {6, 6}, {2, 6}, {2, -2}, {-2, -2}, {-2, 6}, {-6, 6}},
       true},
  };
  for (const auto& c : cases) {
    for (Route route : kRoutes) {
      PickBench bench;
      bench.add(c.geometry);
      EXPECT_EQ(bench.pick(route, c.mode, c.points).size(), c.hit ? 1u : 0u) << c.what << " route " << int(route);
    }
  }
}

// Many separate lines of one entity are recorded as one batch of segments, which the cached route tests segment by
// segment as the vectorized route tests the lines: a window must hold every rung, a crossing or a fence picks by
// any one of them and misses between them.
TEST(PickRoutes, ABatchOfSegmentsPicksAsItsLinesOnEveryRoute) {
  const Draw ladder = [](KvGiConveyorGeometry& g) {
    int32_t count = kKvMfSegmentBatchCount;
    g.drawOperatorProc(KvGiDrawOperator::kSegmentsBegin, &count);
    for (int i = 0; i < kKvMfSegmentBatchCount; ++i) {
      const KvGePoint3d rung[2] = {{-4, double(i) - 8, 0}, {4, double(i) - 8, 0}};
      g.polylineProc(2, rung);
    }
    g.drawOperatorProc(KvGiDrawOperator::kSegmentsEnd, nullptr);
  };
  {
    PickBench bench;
    bench.add(ladder);
    int batches = 0;
    for (const KvMfGeoRecord2d* record = bench.containers[0]->firstRecord(); record; record = record->next)
      batches += record->type() == KvMfRecordType2d::kLineSegs;
    ASSERT_EQ(batches, 1);
  }
  const struct {
    const char* what;
    KvGiSelectMode mode;
    std::vector<KvGePoint2d> points;
    bool hit;
  } cases[] = {
      {"a window around every rung", KvGiSelectMode::kWindow, {{-5, -9}, {5, 9}}, true},
      {"a window that leaves the top rung out", KvGiSelectMode::kWindow, {{-5, -9}, {5, 7.5}}, false},
      {"a crossing over one rung's end", KvGiSelectMode::kCrossing, {{3.5, -0.3}, {4.5, 0.3}}, true},
      {"a crossing between two rungs", KvGiSelectMode::kCrossing, {{-1, 0.3}, {1, 0.7}}, false},
      {"a fence across the rungs", KvGiSelectMode::kFence, {{0, -10}, {0.5, 10}}, true},
      {"a fence beside the ladder", KvGiSelectMode::kFence, {{6, -10}, {6.5, 10}}, false},
      {"a window polygon that cuts the top rungs",
       KvGiSelectMode::kWindowPolygon,
       {{-6, -10}, {6, -10}, {0, 12}},
       false},
      {"a window polygon around every rung",
       KvGiSelectMode::kWindowPolygon,
       {{-6, -10}, {6, -10}, {6, 10}, {-6, 10}},
       true},
  };
  for (const auto& c : cases) {
    for (Route route : kRoutes) {
      PickBench bench;
      bench.add(ladder);
      EXPECT_EQ(bench.pick(route, c.mode, c.points).size(), c.hit ? 1u : 0u) << c.what << " route " << int(route);
    }
  }
}

// A wide polyline recorded with an extrusion (read back from a stream) draws its offset copy and the edges to it
// beside the band; a pick tests those lines as drawn, for a thin band and for a band of some width alike.
TEST(PickRoutes, AnExtrudedWidePolylinePicksByTheLinesItDraws) {
  const struct {
    const char* what;
    double halfWidth;
    KvGiSelectMode mode;
    std::vector<KvGePoint2d> points;
    bool hit;
  } cases[] = {
      {"a crossing over the thin band's offset copy", 0.01, KvGiSelectMode::kCrossing, {{-1, 2.8}, {1, 3.2}}, true},
      {"a crossing inside the thin band's face", 0.01, KvGiSelectMode::kCrossing, {{-1, 1}, {1, 2}}, false},
      {"a window around the thin band and its copy", 0.01, KvGiSelectMode::kWindow, {{-6, -1}, {6, 4}}, true},
      {"a window around the thin band alone", 0.01, KvGiSelectMode::kWindow, {{-6, -1}, {6, 1}}, false},
      {"a crossing over the wide band's offset edge", 0.5, KvGiSelectMode::kCrossing, {{-1, 3.4}, {1, 3.6}}, true},
      {"a window around the wide band alone", 0.5, KvGiSelectMode::kWindow, {{-6, -1}, {6, 1}}, false},
      {"a window around the wide band and its copy", 0.5, KvGiSelectMode::kWindow, {{-6, -1}, {6, 4}}, true},
  };
  for (const auto& c : cases) {
    for (Route route : {Route::kCached, Route::kCachedTried, Route::kCachedTriedOwn}) {
      PickBench bench;
      bench.add([](KvGiConveyorGeometry&) {});
      auto* band = new KvMfCWPLineRecord2d();
      band->halfWidth = {c.halfWidth, 0, 0};
      band->extrusion = {0, 3, 0};
      band->vertices = {{-5, 0, 0}, {5, 0, 0}};
      bench.containers[0]->clear();
      bench.containers[0]->setFirstRecord(band);
      EXPECT_EQ(bench.pick(route, c.mode, c.points).size(), c.hit ? 1u : 0u) << c.what << " route " << int(route);
    }
  }
}

}  // namespace

namespace {

// A line as a view's index holds it: its box, and the corner of its first end.
struct IndexedLine : KvSiEntity {
  KvGeExtents3d box;
  int8_t corner = KvSiEntity::kNoLineCorner;
  bool extents(KvGeExtents3d& out) const override {
    out = box;
    return true;
  }
  bool extentsAndLine(KvGeExtents3d& out, int8_t& lineCorner) const override {
    lineCorner = corner;
    return extents(out);
  }
};

}  // namespace

// A crossing box or a click leaves out of its index query the lines that pass beyond the reach a view's pick gives
// it (from the view's pixel size, beside the box as the query widens it), and every route must then miss each of
// them: random lines through points near the box's edges and corners, on every side, from a hundredth of a pixel
// to ten million pixels long, around empty, 7 x 7 and larger boxes, at three zooms.
TEST(PickRoutes, LinesTheIndexLeavesOutAreMissedByEveryRoute) {
  const uint32_t seed = 2718;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  size_t leftOut = 0;
  size_t hits = 0;
  for (int trial = 0; trial < 48; ++trial) {
    // Eye units a pixel: a tenth at the view's own field, and zoomed in and out a thousand times.
    const double zoom = trial % 3 == 0 ? 1.0 : trial % 3 == 1 ? 1e-3 : 1e3;
    const double pixel = 0.1 * zoom;
    PickBench bench;
    bench.view.setView({0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 40.0 * zoom, 30.0 * zoom);
    // The box's half sizes in pixels: an empty aperture, a 7 x 7 pick box, a dragged crossing box.
    const int kind = trial / 3 % 4;
    const double halfX = kind == 0 ? 0.0 : kind == 1 ? 3.5 : 1.0 + 60.0 * unit(random);
    const double halfY = kind == 0 ? 0.0 : kind == 1 ? 3.5 : 1.0 + 60.0 * unit(random);
    const KvGePoint2d centre((unit(random) - 0.5) * 200.0 * pixel, (unit(random) - 0.5) * 200.0 * pixel);
    const KvGePoint2d low(centre.x - halfX * pixel, centre.y - halfY * pixel);
    const KvGePoint2d high(centre.x + halfX * pixel, centre.y + halfY * pixel);
    const KvGiSelectMode mode = kind == 3 ? KvGiSelectMode::kCrossing : KvGiSelectMode::kPoint;
    const std::vector<KvGePoint2d> points = {low, high};

    std::vector<IndexedLine> lines(100);
    for (IndexedLine& line : lines) {
      // Through a point a few pixels beside an edge or a corner, at any angle or along an axis or a diagonal.
      const double side = kTurn * unit(random);
      const double away = 12.0 * unit(random) * pixel;
      const KvGePoint2d onBox(std::clamp(centre.x + 2.0 * halfX * pixel * std::cos(side), low.x, high.x),
                              std::clamp(centre.y + 2.0 * halfY * pixel * std::sin(side), low.y, high.y));
      const KvGePoint2d through(onBox.x + away * std::cos(side), onBox.y + away * std::sin(side));
      double angle = kTurn * unit(random);
      if (unit(random) < 0.3)
        angle = 0.7853981633974483 * double(random() % 8);
      const double length = std::pow(10.0, 9.0 * unit(random) - 2.0) * pixel;
      const double before = (1.4 * unit(random) - 0.2) * length;
      const KvGeVector2d d(std::cos(angle), std::sin(angle));
      const KvGePoint3d ends[2] = {{through.x - d.x * before, through.y - d.y * before, 0.0},
                                   {through.x + d.x * (length - before), through.y + d.y * (length - before), 0.0}};
      line.box.addPoint(ends[0]);
      line.box.addPoint(ends[1]);
      line.corner = KvGsEntityNode::lineCornerOf(line.box, ends);
      ASSERT_NE(line.corner, KvSiEntity::kNoLineCorner);
      bench.add([ends](KvGiConveyorGeometry& g) { g.polylineProc(2, ends); });
    }

    KvSiSpatialIndex index;
    for (IndexedLine& line : lines)
      index.insert(&line);
    KvSiLineReach reach;
    ASSERT_TRUE(KVSS::KvSiSelectVisitor::crossingLineReach(bench.view.eyeToScreenMatrix().inverse(), points.data(),
                                                           int(points.size()), reach));
    const auto query = KvGsSpatialQuery::build(bench.view, nullptr, KvGeExtents3d({-1e9, -1e9, -1}, {1e9, 1e9, 1}),
                                               int(points.size()), points.data());
    ASSERT_TRUE(query);
    // The tolerance of the view's query: an empty box is widened by a pixel, as every route widens it.
    const double tolerance = std::max(KvGeContext::gTol.equalPoint(),
                                      KVSS::KvSiSelectVisitor::emptyBoxWidening(
                                          bench.view.eyeToScreenMatrix().inverse(), points.data(), int(points.size())));
    std::vector<KvSiSpatialIndex::Found> found, byBoxes;
    index.collect(*query, found, tolerance, &reach);
    index.collect(*query, byBoxes, tolerance);
    // The lines whose boxes the query finds but whose lines it leaves out.
    std::set<KvSiEntity*> left;
    for (const KvSiSpatialIndex::Found& f : byBoxes)
      left.insert(f.entity);
    for (const KvSiSpatialIndex::Found& f : found)
      left.erase(f.entity);
    leftOut += left.size();

    for (Route route : kRoutes) {
      for (size_t hit : bench.pick(route, mode, points)) {
        EXPECT_EQ(left.count(&lines[hit]), 0u) << "trial " << trial << " route " << int(route) << " line " << hit;
        hits += route == Route::kCachedTriedLine ? 1 : 0;
      }
    }
  }
  EXPECT_GT(leftOut, 200u) << "the reach leaves lines out";
  EXPECT_GT(hits, 200u) << "lines near the boxes are hit";
}
