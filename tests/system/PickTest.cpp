// Picks through the loaded kvgs.dll as the host's selection framework makes them, in a drawn window: seeded random
// scenes against a brute-force answer from the scenes' own geometry, on every route a pick takes (the cached
// two-dimensional records, the vectorized geometry, the cached three-dimensional records, the drawing surface's own
// entry), a table of tricky cases, nearest first on stacked faces, nested blocks, the sub-entities of a solid, and
// the picture after a pick that throws.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "commands/KvHostDrawing.h"
#include "commands/PickCommand.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/KvDbSelection.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneReader.h"
#include "support/gdi/WindowPixels.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The option word's bits that the tests use: sub-entities, and vectorizing instead of replaying cached metafiles.
constexpr uint32_t kSubentities = 0x1;
constexpr uint32_t kNoMetafiles = 0x20000;

struct P2 {
  double x, y;
};
using Polyline = std::vector<P2>;

// A scene file in the temporary folder, removed with the object.
class SceneFile {
 public:
  explicit SceneFile(const std::string& json) {
    static int counter = 0;
    m_path = std::filesystem::temp_directory_path() /
             ("kvgs-pick-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".json");
    std::ofstream(m_path, std::ios::binary) << json;
  }
  ~SceneFile() { std::filesystem::remove(m_path); }
  std::string path() const { return m_path.string(); }

 private:
  std::filesystem::path m_path;
};

// A scene drawn into a shown window through the drawing surface, as kvhost pick draws it.
class PickWindow {
 public:
  PickWindow(const std::string& sceneName, int mode) {
    module = kvhostLoadModule(L"kvgs.dll");
    KvSceneOptions options;
    options.builtinFolder = kvhostExecutableFolder() + L"scenes";
    scene = kvLoadScene(sceneName, options);
    window = std::make_unique<KvHostWindow>(kWidth, kHeight);
    drawing = std::make_unique<KvHostDrawing>(scene.database.get(), *window);
    view = surface().activeView();
    view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
    kvhostSetNamedView(*view, *scene.database, "top", kWidth, kHeight);
    view->setMode(static_cast<KvGsView::RenderMode>(mode));
    surface().regenAll(false);
    surface().updateImmediately();
  }
  ~PickWindow() {
    drawing.reset();
    window.reset();
    scene = {};
    module->unload();
    CJnSystem::instance()->resetSettings();
  }
  IKvixDrawingSurface& surface() const { return drawing->surface(); }

  // Window pixels (lower-left origin) to world, as kvhost pick maps them.
  std::vector<KvGePoint3d> world(const std::vector<P2>& pixels) const {
    const KvGeMatrix3d toWorld = view->worldToDeviceMatrix().inverse();
    std::vector<KvGePoint3d> out;
    for (const P2& p : pixels)
      out.push_back(toWorld * KvGePoint3d(p.x, kHeight - 1 - p.y, 0.0));
    return out;
  }
  std::vector<KvPickHit> pick(KvDb::SelectorType type, const std::vector<P2>& pixels, uint32_t options = 0) {
    const KvPickHits hits = kvhostPick(scene, *view, surface().activeViewportId(), type, world(pixels), options);
    return {hits.begin(), hits.end()};
  }
  // The same through the drawing surface's selection in its active viewport.
  std::vector<int64_t> pickThroughSurface(KvDb::SelectorType type, const std::vector<P2>& pixels) {
    KvDbSelectionSet set;
    EXPECT_EQ(
        surface().selectInViewport(KvDbObjectId(), static_cast<int32_t>(type), world(pixels), 0, &set, false, nullptr),
        1);
    std::vector<int64_t> indices;
    for (const KvDbObjectId& id : set.entities()) {
      const auto at = std::find(scene.entities.begin(), scene.entities.end(), id);
      indices.push_back(at == scene.entities.end() ? -1 : at - scene.entities.begin());
    }
    std::sort(indices.begin(), indices.end());
    return indices;
  }
  std::vector<uint32_t> pixels() const {
    KvHostWindow::pumpMessages();
    return kvtestWindowPixels(window->dc(), kWidth, kHeight);
  }

  std::unique_ptr<KvHostModule> module;
  KvScene scene;
  std::unique_ptr<KvHostWindow> window;
  std::unique_ptr<KvHostDrawing> drawing;
  KvGsView* view = nullptr;
};

std::vector<int64_t> indicesOf(const std::vector<KvPickHit>& hits) {
  std::vector<int64_t> out;
  for (const KvPickHit& hit : hits)
    if (std::find(out.begin(), out.end(), hit.index) == out.end())
      out.push_back(hit.index);
  std::sort(out.begin(), out.end());
  return out;
}

// The hits with repeats of a path and sub-entity dropped (a sink hears of each primitive hit).
std::vector<KvPickHit> distinct(const std::vector<KvPickHit>& hits) {
  std::vector<KvPickHit> out;
  for (const KvPickHit& hit : hits)
    if (std::none_of(out.begin(), out.end(), [&](const KvPickHit& kept) {
          return kept.path == hit.path && kept.subentType == hit.subentType && kept.subentIndex == hit.subentIndex;
        }))
      out.push_back(hit);
  return out;
}

// --- brute force, in world coordinates (the scenes below map one unit to about one pixel)

double cross(P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool segmentsMeet(P2 a, P2 b, P2 c, P2 d) {
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool inside(const Polyline& polygon, P2 p) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    if ((polygon[i].y > p.y) != (polygon[j].y > p.y) &&
        p.x < (polygon[j].x - polygon[i].x) * (p.y - polygon[i].y) / (polygon[j].y - polygon[i].y) + polygon[i].x)
      in = !in;
  return in;
}

enum class Shape { kWindow, kCrossing, kFence, kWindowPolygon, kCrossingPolygon };

// Whether an entity's geometry (polylines) satisfies a shape given as a closed polygon or an open fence.
bool satisfies(const std::vector<Polyline>& geometry, Shape shape, const Polyline& outline) {
  const bool closed = shape != Shape::kFence;
  auto meetsOutline = [&](P2 a, P2 b) {
    for (size_t i = 0; i + (closed ? 0 : 1) < outline.size(); ++i)
      if (segmentsMeet(a, b, outline[i], outline[(i + 1) % outline.size()]))
        return true;
    return false;
  };
  bool allInside = true, anyInside = false, anyMeets = false;
  for (const Polyline& line : geometry) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (closed) {
        const bool in = inside(outline, line[i]);
        allInside = allInside && in;
        anyInside = anyInside || in;
      }
      if (i + 1 < line.size() && meetsOutline(line[i], line[i + 1]))
        anyMeets = true;
    }
  }
  switch (shape) {
    case Shape::kWindow:
    case Shape::kWindowPolygon:
      return allInside;
    case Shape::kCrossing:
    case Shape::kCrossingPolygon:
      return anyInside || anyMeets;
    case Shape::kFence:
      return anyMeets;
  }
  return false;
}

// The answer, or -1 when moving the shape by the margin changes it (the entity lies in the tolerance band).
int bruteForce(const std::vector<Polyline>& geometry, Shape shape, const Polyline& outline, double margin) {
  const bool answer = satisfies(geometry, shape, outline);
  P2 centre{0, 0};
  for (P2 p : outline)
    centre = {centre.x + p.x / outline.size(), centre.y + p.y / outline.size()};
  const P2 shifts[] = {{margin, 0}, {-margin, 0}, {0, margin}, {0, -margin}};
  for (P2 shift : shifts) {
    Polyline moved = outline;
    for (P2& p : moved)
      p = {p.x + shift.x, p.y + shift.y};
    if (satisfies(geometry, shape, moved) != answer)
      return -1;
  }
  for (double grow : {margin, -margin}) {
    Polyline scaled = outline;
    for (P2& p : scaled) {
      const double dx = p.x - centre.x, dy = p.y - centre.y, length = std::hypot(dx, dy);
      if (length > 0)
        p = {p.x + dx / length * grow * 1.5, p.y + dy / length * grow * 1.5};
    }
    if (satisfies(geometry, shape, scaled) != answer)
      return -1;
  }
  return answer ? 1 : 0;
}

// --- the random scenes

struct RandomScene {
  std::string json;
  std::vector<std::vector<Polyline>> geometry;  // per top-level entity, world coordinates
  std::vector<bool> filled;                     // a solid fill, which views may select by its area
};

Polyline arcPoints(P2 c, double r, double from, double to) {
  Polyline out;
  const int steps = 720;
  for (int i = 0; i <= steps; ++i) {
    const double a = from + (to - from) * i / steps;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

std::string point(P2 p) {
  char text[64];
  std::snprintf(text, sizeof text, "[%.3f, %.3f]", p.x, p.y);
  return text;
}

// Lines, arcs, circles, polylines, solid hatches and references of a block that holds a line and a reference of a
// second block (a circle), scattered over a sheet of 400 x 300 units drawn one unit a pixel.
RandomScene randomScene(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> x(20, 380), y(20, 280), size(6, 40), angle(0, 2 * std::numbers::pi);
  RandomScene scene;
  std::string entities;
  auto add = [&](const std::string& entity, std::vector<Polyline> geometry, bool filled = false) {
    entities += (entities.empty() ? "" : ",\n") + entity;
    scene.geometry.push_back(std::move(geometry));
    scene.filled.push_back(filled);
  };
  constexpr double kPi = std::numbers::pi;
  for (int i = 0; i < 36; ++i) {
    const P2 at{x(random), y(random)};
    const double s = size(random), a = angle(random);
    switch (i % 6) {
      case 0: {
        const P2 to{at.x + s * std::cos(a), at.y + s * std::sin(a)};
        add(R"({"kind": "line", "from": )" + point(at) + R"(, "to": )" + point(to) + "}", {{at, to}});
        break;
      }
      case 1:
        add(R"({"kind": "circle", "center": )" + point(at) + R"(, "radius": )" + std::to_string(s / 2) + "}",
            {arcPoints(at, s / 2, 0, 2 * kPi)});
        break;
      case 2: {
        const double sweep = 0.5 + a / 2;
        add(R"({"kind": "arc", "center": )" + point(at) + R"(, "radius": )" + std::to_string(s / 2) + R"(, "start": )" +
                std::to_string(a * 180 / kPi) + R"(, "end": )" + std::to_string((a + sweep) * 180 / kPi) + "}",
            {arcPoints(at, s / 2, a, a + sweep)});
        break;
      }
      case 3: {
        Polyline line{at, {at.x + s, at.y + s / 3}, {at.x + s / 2, at.y + s}};
        add(R"({"kind": "polyline", "vertices": [)" + point(line[0]) + "," + point(line[1]) + "," + point(line[2]) +
                "]}",
            {line});
        break;
      }
      case 4: {
        Polyline loop{at, {at.x + s, at.y}, {at.x + s, at.y + s / 2}, {at.x, at.y + s / 2}};
        add(R"({"kind": "hatch", "fill": {"type": "solid"}, "loops": [[)" + point(loop[0]) + "," + point(loop[1]) +
                "," + point(loop[2]) + "," + point(loop[3]) + "]]}",
            {{loop[0], loop[1], loop[2], loop[3], loop[0]}}, true);
        break;
      }
      case 5: {
        // Block "outer": a line (0,0)-(12,0) and a reference of "inner" at (6,6), whose circle has radius 4.
        add(R"({"kind": "insert", "block": "outer", "at": )" + point(at) + "}",
            {{at, {at.x + 12, at.y}}, arcPoints({at.x + 6, at.y + 6}, 4, 0, 2 * kPi)});
        break;
      }
    }
  }
  scene.json = R"({"settings": {"extents": {"min": [0, 0], "max": [400, 300]}},
  "blocks": [
    {"name": "inner", "base": [0, 0], "entities": [{"kind": "circle", "center": [0, 0], "radius": 4}]},
    {"name": "outer", "base": [0, 0], "entities": [{"kind": "line", "from": [0, 0], "to": [12, 0]},
                                                   {"kind": "insert", "block": "inner", "at": [6, 6]}]}],
  "entities": [
)" + entities + "]}";
  return scene;
}

struct RandomPick {
  KvDb::SelectorType type;
  Shape shape;
  std::vector<P2> pixels;  // what the pick is given
  Polyline outline;        // the shape it selects by, in window pixels
};

// Points as window pixels; the outline of a point pick is its pick box ("PICKBOX" 3).
std::vector<RandomPick> randomPicks(unsigned seed) {
  std::mt19937 random(seed * 7919u + 1);
  std::uniform_real_distribution<double> x(5, 395), y(5, 295), half(8, 80);
  std::vector<RandomPick> picks;
  for (int i = 0; i < 4; ++i) {
    const double cx = std::round(x(random)), cy = std::round(y(random));
    const double w = std::round(half(random)), h = std::round(half(random));
    const double x0 = std::clamp(cx - w, 0.0, 399.0), x1 = std::clamp(cx + w, 0.0, 399.0);
    const double y0 = std::clamp(cy - h, 0.0, 299.0), y1 = std::clamp(cy + h, 0.0, 299.0);
    const Polyline box{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    picks.push_back({KvDb::SelectorType::kWindow, Shape::kWindow, {{x0, y0}, {x1, y1}}, box});
    picks.push_back({KvDb::SelectorType::kCrossing, Shape::kCrossing, {{x0, y0}, {x1, y1}}, box});
    picks.push_back({KvDb::SelectorType::kPoint,
                     Shape::kCrossing,
                     {{cx, cy}},
                     {{cx - 3, cy - 3}, {cx + 3, cy - 3}, {cx + 3, cy + 3}, {cx - 3, cy + 3}}});
    const Polyline fence{{x0, y0}, {x1, y1}, {std::clamp(cx + 2 * w, 0.0, 399.0), y0}};
    picks.push_back({KvDb::SelectorType::kFence, Shape::kFence, fence, fence});
    Polyline polygon;
    for (int k = 0; k < 5; ++k) {
      const double a = 2 * std::numbers::pi * k / 5 + 0.3;
      polygon.push_back({std::clamp(cx + w * std::cos(a), 0.0, 399.0), std::clamp(cy + h * std::sin(a), 0.0, 299.0)});
    }
    picks.push_back({KvDb::SelectorType::kWindowPolygon, Shape::kWindowPolygon, polygon, polygon});
    picks.push_back({KvDb::SelectorType::kCrossingPolygon, Shape::kCrossingPolygon, polygon, polygon});
  }
  return picks;
}

std::string describe(const RandomPick& pick) {
  std::string out = std::to_string(static_cast<int>(pick.type)) + ":";
  for (P2 p : pick.pixels)
    out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  return out;
}

// The routes: the cached two-dimensional records, the vectorized geometry, the cached three-dimensional records.
struct Route {
  const char* name;
  int mode;
  uint32_t options;
};
constexpr Route kRoutes[] = {{"2d cache", 0, 0}, {"vectorized", 0, kNoMetafiles}, {"3d cache", 1, 0}};

TEST(Pick, RandomScenesMatchBruteForceOnEveryRoute) {
  for (unsigned seed : {1u, 2u}) {
    const RandomScene generated = randomScene(seed);
    const SceneFile file(generated.json);
    const std::vector<RandomPick> picks = randomPicks(seed);
    for (const Route& route : kRoutes) {
      PickWindow window(file.path(), route.mode);
      // Window pixels to world: the brute force runs on the world outline.
      for (const RandomPick& pick : picks) {
        const std::vector<KvGePoint3d> corners = window.world(pick.outline);
        Polyline outline;
        for (const KvGePoint3d& p : corners)
          outline.push_back({p.x, p.y});
        const std::vector<int64_t> hits = indicesOf(window.pick(pick.type, pick.pixels, route.options));
        for (size_t e = 0; e < generated.geometry.size(); ++e) {
          int expected = bruteForce(generated.geometry[e], pick.shape, outline, 2.5);
          // A shape wholly inside a solid fill may select it by its area (the context and the render mode decide):
          // only picks that reach its boundary count.
          if (generated.filled[e] && expected == 0 && pick.shape != Shape::kFence) {
            const Polyline& loop = generated.geometry[e][0];
            if (std::any_of(outline.begin(), outline.end(), [&](P2 p) { return inside(loop, p); }))
              expected = -1;
          }
          if (expected < 0)
            continue;
          const bool hit = std::find(hits.begin(), hits.end(), int64_t(e)) != hits.end();
          EXPECT_EQ(hit, expected == 1) << "seed " << seed << ", " << route.name << ", entity " << e << ", pick "
                                        << describe(pick);
        }
      }
    }
  }
}

// The drawing surface's selection in its viewport answers what the framework's selection answers.
TEST(Pick, TheSurfaceEntryAgreesWithTheFramework) {
  const RandomScene generated = randomScene(3);
  const SceneFile file(generated.json);
  PickWindow window(file.path(), 0);
  for (const RandomPick& pick : randomPicks(3))
    EXPECT_EQ(window.pickThroughSurface(pick.type, pick.pixels), indicesOf(window.pick(pick.type, pick.pixels)))
        << describe(pick);
}

// Cases at the edges of the tests, each pinned to one answer on every route.
TEST(Pick, TrickyCasesHaveOneAnswerOnEveryRoute) {
  const SceneFile file(R"({"settings": {"extents": {"min": [0, 0], "max": [400, 300]}},
    "blocks": [{"name": "filled", "base": [0, 0], "entities": [
      {"kind": "hatch", "fill": {"type": "solid"}, "loops": [[[0, 0], [60, 0], [60, 40], [0, 40]]]}]}],
    "entities": [
      {"kind": "line", "from": [20, 20], "to": [60, 20]},
      {"kind": "polyline", "vertices": [[100, 40], [200, 40]], "width": 24},
      {"kind": "circle", "center": [300, 60], "radius": 40},
      {"kind": "text", "at": [20, 150], "height": 80, "string": "O"},
      {"kind": "insert", "block": "filled", "at": [200, 200]},
      {"kind": "point", "at": [320, 200]},
      {"kind": "point", "at": [360, 250]},
      {"kind": "line", "from": [20, 80.3], "to": [60, 80.3]}
    ]})");
  struct Case {
    const char* what;
    KvDb::SelectorType type;
    std::vector<P2> pixels;  // window pixels; one world unit is about one pixel
    std::vector<int64_t> expected;
  };
  for (const Route& route : kRoutes) {
    PickWindow window(file.path(), route.mode);
    // Window pixels of a world point, to place the shapes exactly on the scene's geometry.
    const KvGeMatrix3d toDevice = window.view->worldToDeviceMatrix();
    auto pixel = [&](double wx, double wy) {
      const KvGePoint3d d = toDevice * KvGePoint3d(wx, wy, 0);
      return P2{std::round(d.x), kHeight - 1 - std::round(d.y)};
    };
    const P2 lineEnd = pixel(60, 20);
    std::vector<Case> cases = {
        {"a line whose end lies on the window's edge is inside it",
         KvDb::SelectorType::kWindow,
         {pixel(10, 10), {lineEnd.x, pixel(10, 30).y}},
         {0}},
        {"a crossing inside an empty circle misses it",
         KvDb::SelectorType::kCrossing,
         {pixel(290, 50), pixel(310, 70)},
         {}},
        {"a pick in the counter of an O misses the text", KvDb::SelectorType::kPoint, {pixel(50, 190)}, {}},
        // The drawing's context selects solid fills by their area, also inside blocks.
        {"a crossing inside a solid hatch inside a block selects the block",
         KvDb::SelectorType::kCrossing,
         {pixel(220, 210), pixel(240, 230)},
         {4}},
    };
    cases.push_back({"a pick inside a wide polyline hits it", KvDb::SelectorType::kPoint, {pixel(150, 42)}, {1}});
    // A crossing box of no size is widened by a pixel on every side, also for a line whose box it misses.
    cases.push_back({"an empty crossing box picks a line within a pixel of it",
                     KvDb::SelectorType::kCrossing,
                     {pixel(40, 80), pixel(40, 80)},
                     {7}});
    cases.push_back({"an empty crossing box misses a line three pixels from it",
                     KvDb::SelectorType::kCrossing,
                     {pixel(40, 83), pixel(40, 83)},
                     {}});
    cases.push_back({"a fence over point entities selects them",
                     KvDb::SelectorType::kFence,
                     {pixel(300, 180), pixel(340, 220), pixel(380, 280)},
                     {5, 6}});
    for (const Case& c : cases)
      EXPECT_EQ(indicesOf(window.pick(c.type, c.pixels, route.options)), c.expected) << route.name << ": " << c.what;
  }
}

// A hatch loop of 1,200 vertices that wanders round (200, 150) crosses itself thousands of times; it is picked as
// the devices fill it, whole and by the odd rule, on every route. Its middle, which no edge reaches, is inside: it
// picks where the inside of filled geometry picks (3D and shaded views), and not in 2D views, where a solid fill
// picks by its boundary and no inner edge of a tessellation is left to hit. A pick beyond its reach misses.
TEST(Pick, AHatchLoopThatCrossesItselfThousandsOfTimesPicksByItsInside) {
  uint32_t state = 2024;
  const auto unit = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  std::string points;
  for (int i = 0; i < 1200; ++i) {
    const double a = 2 * std::numbers::pi * i / 1200 + (unit() - 0.5) * 0.34;
    const double r = 40 + 100 * unit();
    points +=
        (i ? ", [" : "[") + std::to_string(200 + r * std::cos(a)) + ", " + std::to_string(150 + r * std::sin(a)) + "]";
  }
  const SceneFile file(R"({"settings": {"extents": {"min": [0, 0], "max": [400, 300]}}, "entities": [
    {"kind": "hatch", "fill": {"type": "solid"}, "loops": [[)" +
                       points + "]]}]}");
  std::vector<Route> routes(std::begin(kRoutes), std::end(kRoutes));
  routes.push_back({"shaded, vectorized", 6, kNoMetafiles});
  for (const Route& route : routes) {
    PickWindow window(file.path(), route.mode);
    const KvGeMatrix3d toDevice = window.view->worldToDeviceMatrix();
    auto pixel = [&](double wx, double wy) {
      const KvGePoint3d d = toDevice * KvGePoint3d(wx, wy, 0);
      return P2{std::round(d.x), kHeight - 1 - std::round(d.y)};
    };
    const std::vector<int64_t> inside = route.mode > 0 ? std::vector<int64_t>{0} : std::vector<int64_t>{};
    EXPECT_EQ(indicesOf(window.pick(KvDb::SelectorType::kPoint, {pixel(200, 150)}, route.options)), inside)
        << route.name;
    EXPECT_EQ(indicesOf(window.pick(KvDb::SelectorType::kCrossing, {pixel(190, 140), pixel(210, 160)}, route.options)),
              inside)
        << route.name;
    EXPECT_EQ(indicesOf(window.pick(KvDb::SelectorType::kPoint, {pixel(380, 20)}, route.options)),
              std::vector<int64_t>{})
        << route.name;
  }
}

// Faces stacked at known depths: a point pick in a shaded view reports the nearest first; two faces at the same
// depth keep the order they were drawn in.
TEST(Pick, PointPicksReportTheNearestFirst) {
  const SceneFile file(R"({"settings": {"extents": {"min": [0, 0], "max": [400, 300]}},
    "entities": [
      {"kind": "face", "points": [[100, 100, 10], [300, 100, 10], [300, 200, 10], [100, 200, 10]]},
      {"kind": "face", "points": [[100, 100, 30], [300, 100, 30], [300, 200, 30], [100, 200, 30]]},
      {"kind": "face", "points": [[100, 100, 20], [300, 100, 20], [300, 200, 20], [100, 200, 20]]},
      {"kind": "face", "points": [[100, 100, 30], [300, 100, 30], [300, 200, 30], [100, 200, 30]]}
    ]})");
  PickWindow window(file.path(), 3);
  for (uint32_t options : {0u, kNoMetafiles}) {
    for (P2 at : {P2{200, 100}, P2{100, 150}, P2{200, 160}}) {
      const std::vector<KvPickHit> hits = window.pick(KvDb::SelectorType::kPoint, {at}, options);
      std::vector<int64_t> order;
      for (const KvPickHit& hit : hits)
        order.push_back(hit.index);
      EXPECT_EQ(order, (std::vector<int64_t>{1, 3, 2, 0})) << "options " << options << " at " << at.x << "," << at.y;
    }
  }
}

// Three levels of blocks, an attribute and an array: a pick on what the innermost block draws reports the path from
// that entity out to the reference in model space.
TEST(Pick, NestedBlocksReportTheirPaths) {
  const SceneFile file(R"({"settings": {"extents": {"min": [0, 0], "max": [400, 300]}},
    "blocks": [
      {"name": "leaf", "base": [0, 0], "entities": [{"kind": "line", "from": [0, 0], "to": [20, 0]}]},
      {"name": "branch", "base": [0, 0], "entities": [{"kind": "insert", "block": "leaf", "at": [10, 10]}]},
      {"name": "tree", "base": [0, 0], "entities": [
        {"kind": "insert", "block": "branch", "at": [10, 10]},
        {"kind": "attdef", "tag": "NAME", "at": [0, -20], "height": 10, "default": "T"}]}],
    "entities": [
      {"kind": "insert", "block": "tree", "at": [100, 100]},
      {"kind": "insert", "block": "leaf", "at": [100, 200], "columns": 3, "rows": 1, "columnSpacing": 40}
    ]})");
  PickWindow window(file.path(), 0);
  const KvGeMatrix3d toDevice = window.view->worldToDeviceMatrix();
  auto pixel = [&](double wx, double wy) {
    const KvGePoint3d d = toDevice * KvGePoint3d(wx, wy, 0);
    return P2{std::round(d.x), kHeight - 1 - std::round(d.y)};
  };
  const auto classes = [](const KvPickHit& hit) {
    std::vector<std::string> out;
    for (const auto& element : hit.path)
      out.emplace_back(element.first);
    return out;
  };
  // The leaf's line sits at (120, 120) to (140, 120) in the world.
  std::vector<KvPickHit> hits = distinct(window.pick(KvDb::SelectorType::kPoint, {pixel(130, 120)}, kSubentities));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].index, 0);
  EXPECT_EQ(classes(hits[0]),
            (std::vector<std::string>{"KvDbLine", "KvDbBlockReference", "KvDbBlockReference", "KvDbBlockReference"}));
  // The attribute, drawn by the reference in model space, reports the reference that owns it.
  hits = distinct(window.pick(KvDb::SelectorType::kPoint, {pixel(103, 84)}, kSubentities));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].index, 0);
  EXPECT_EQ(classes(hits[0]), (std::vector<std::string>{"KvDbBlockReference"}));
  // The third copy of the array.
  hits = distinct(window.pick(KvDb::SelectorType::kPoint, {pixel(190, 200)}, kSubentities));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].index, 1);
  EXPECT_EQ(classes(hits[0]), (std::vector<std::string>{"KvDbLine", "KvDbMInsertBlock"}));
}

// The parts scene's box reports its faces and edges as sub-entities in sub-entity mode: its edges in wireframe,
// its faces and edges where it is shaded.
TEST(Pick, TheBoxOfPartsReportsFacesAndEdges) {
  for (const auto& [mode, types] : {std::pair{1, std::vector<int32_t>{2}}, std::pair{3, std::vector<int32_t>{1, 2}}}) {
    PickWindow window("parts", mode);
    std::vector<int32_t> found;
    for (const KvPickHit& hit :
         distinct(window.pick(KvDb::SelectorType::kCrossing, {{50, 90}, {60, 210}}, kSubentities))) {
      if (hit.index != 0)
        continue;
      EXPECT_EQ(hit.className, "KvDb3dSolid");
      EXPECT_GE(hit.subentIndex, 1);
      if (std::find(found.begin(), found.end(), hit.subentType) == found.end())
        found.push_back(hit.subentType);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, types) << "mode " << mode;
  }
}

// A sink that throws on its first hit.
class ThrowingSink : public KvDbSelectionSink {
 public:
  void add(int32_t, const KvDbObjectId&, int64_t, KvGsView*, const std::vector<KvGePoint3d>*, const KvGeMatrix3d*,
           const KvDbObjectIdArray*, const KvDbFullSubentPath*, const KvDbFullSubentPath*) override {
    throw std::runtime_error("the host's sink failed");
  }
  void add(const KvDbObjectId&, int64_t) override { throw std::runtime_error("the host's sink failed"); }
};

// A pick that throws or stops early leaves the view as it was: the next redraw shows the same picture.
TEST(Pick, ARedrawAfterAThrowingPickIsUnchanged) {
  for (int mode : {0, 3}) {
    PickWindow window("plan", mode);
    const std::vector<uint32_t> before = window.pixels();
    ThrowingSink sink;
    for (uint32_t options : {0u, kNoMetafiles}) {
      EXPECT_THROW(
          window.surface().selectInViewport(KvDbObjectId(), static_cast<int32_t>(KvDb::SelectorType::kCrossing),
                                            window.world({{0, 0}, {399, 299}}), options, &sink, false, nullptr),
          std::runtime_error);
      EXPECT_TRUE(window.surface().isEnabled());
    }
    window.surface().invalidateRect(nullptr);
    window.surface().updateImmediately();
    EXPECT_EQ(window.pixels(), before) << "mode " << mode;
    // A pick that its first hit stops (option 0x200) ends early as well, and leaves the picture as it was.
    for (uint32_t options : {0x200u, 0x200u | kNoMetafiles}) {
      KvDbSelectionSet set;
      EXPECT_EQ(window.surface().selectInViewport(KvDbObjectId(), static_cast<int32_t>(KvDb::SelectorType::kCrossing),
                                                  window.world({{0, 0}, {399, 299}}), options, &set, false, nullptr),
                1);
      EXPECT_EQ(set.entities().size(), 1u) << "mode " << mode << " options " << options;
    }
    window.surface().invalidateRect(nullptr);
    window.surface().updateImmediately();
    EXPECT_EQ(window.pixels(), before) << "mode " << mode << " after a pick stopped at its first hit";
  }
}

// A point selected by mode through the surface is tested by geometry: a click inside an empty circle selects
// nothing, one on it selects it; the surface called is the one that selects.
TEST(Pick, SelectByModeTestsPointsByGeometry) {
  const SceneFile file(R"({"settings": {"extents": {"min": [0, 0], "max": [400, 300]}},
    "entities": [{"kind": "circle", "center": [200, 150], "radius": 80}]})");
  PickWindow window(file.path(), 0);
  KvDbObjectIdArray ids;
  EXPECT_EQ(window.surface().selectByMode(ids, KvDbObjectId(), 0, {KvGePoint3d(200, 150, 0)}, 0), 1);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(window.surface().selectByMode(ids, KvDbObjectId(), 0, {KvGePoint3d(280, 150, 0)}, 0), 1);
  EXPECT_EQ(ids, KvDbObjectIdArray{window.scene.entities[0]});
  // The table of modes and point counts.
  EXPECT_EQ(window.surface().selectByMode(ids, KvDbObjectId(), 0, {}, 0), 3);
  EXPECT_EQ(window.surface().selectByMode(ids, KvDbObjectId(), 2, {KvGePoint3d(0, 0, 0)}, 0), 3);
  EXPECT_EQ(window.surface().selectByMode(ids, KvDbObjectId(), 5, {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0)}, 0), 3);
  EXPECT_EQ(window.surface().selectByMode(ids, KvDbObjectId(), 7, {KvGePoint3d(0, 0, 0)}, 0), 3);
  ids.clear();
  EXPECT_EQ(
      window.surface().selectByMode(ids, KvDbObjectId(), 2, {KvGePoint3d(100, 50, 0), KvGePoint3d(300, 250, 0)}, 0), 1);
  EXPECT_EQ(ids.size(), 1u);
}

// The surface's selection inside nested blocks reports the entities of the innermost block that lie inside the
// window, each with its path; a window that holds none, or a path without a first reference, is refused.
TEST(Pick, SelectWithPointsReportsTheInnermostBlocksEntities) {
  const SceneFile file(R"({"settings": {"extents": {"min": [0, 0], "max": [400, 300]}},
    "blocks": [{"name": "leaf", "base": [0, 0], "entities": [
      {"kind": "line", "from": [0, 0], "to": [20, 0]}, {"kind": "circle", "center": [50, 50], "radius": 5}]}],
    "entities": [{"kind": "insert", "block": "leaf", "at": [100, 100]}]})");
  PickWindow window(file.path(), 0);
  const KvDbObjectIdArray path{window.scene.entities[0]};
  KvDbSelectionSet set;
  EXPECT_EQ(window.surface().selectWithPoints(path, {KvGePoint3d(90, 90, 0), KvGePoint3d(130, 110, 0)}, &set), 1);
  ASSERT_EQ(set.hits().size(), 1u);
  const KvDbSelectionSet::Hit& hit = set.hits()[0];
  EXPECT_EQ(hit.type, 2);
  EXPECT_EQ(hit.entity.objectClass(), KvDbLine::desc());
  ASSERT_EQ(hit.idList.size(), 2u);
  EXPECT_EQ(hit.idList[0], hit.entity);
  EXPECT_EQ(hit.idList[1], path[0]);
  EXPECT_EQ(window.surface().selectWithPoints(path, {KvGePoint3d(0, 0, 0), KvGePoint3d(10, 10, 0)}, &set), 3);
  EXPECT_EQ(
      window.surface().selectWithPoints({KvDbObjectId()}, {KvGePoint3d(90, 90, 0), KvGePoint3d(130, 110, 0)}, &set), 3);
  EXPECT_EQ(window.surface().selectWithPoints(path, {KvGePoint3d(90, 90, 0)}, &set), 3);
}

// Solid faces: modes 2 and 5 are refused and change nothing; the others answer what the drawing database answers.
TEST(Pick, SelectSolidFacesRefusesModesTwoAndFive) {
  PickWindow window("parts", 3);
  const KvDbObjectIdArray box{window.scene.entities[0]};
  const std::vector<KvGePoint3d> sheet{window.scene.database->extmin() - KvGeVector3d(1, 1, 0),
                                       window.scene.database->extmax() + KvGeVector3d(1, 1, 0)};
  std::vector<KvDbFullSubentPath> faces{KvDbFullSubentPath(box[0], KvDbSubentId(KvDb::SubentType::kFace, 1))};
  EXPECT_EQ(window.surface().selectSolidFaces(box, 2, sheet, KvGeVector3d(0, 0, 1), faces, KvGeTol()), 3);
  EXPECT_EQ(window.surface().selectSolidFaces(box, 5, sheet, KvGeVector3d(0, 0, 1), faces, KvGeTol()), 3);
  EXPECT_EQ(faces.size(), 1u);
  EXPECT_EQ(window.surface().selectSolidFaces(box, 1, sheet, KvGeVector3d(0, 0, 1), faces, KvGeTol()),
            static_cast<int32_t>(Kvix::eOk));
  EXPECT_EQ(window.surface().selectSolidFaces(box, 1, {sheet[0]}, KvGeVector3d(0, 0, 1), faces, KvGeTol()),
            static_cast<int32_t>(Kvix::eInvalidInput));
}

// A reactor of the host's own that asks for every pick flag, so that the pick draws with the selection style; it
// hears the top-level entities hit, each once.
class AllFlagsReactor final : public KvGsSelectionReactor {
 public:
  std::vector<KvDbObjectId> hits;
  uint32_t selectionFlags() const override { return kvgsBit(KvGsSelectionFlag::kAllPickFlags); }
  uint32_t selectedDrawable(const KvGiDrawableDesc& desc) override {
    const KvGiDrawableDesc* entity = &desc;
    while (entity->parent && entity->parent->parent)
      entity = entity->parent;
    const KvDbObjectId id(static_cast<KvDbStub*>(entity->persistId));
    if (std::find(hits.begin(), hits.end(), id) == hits.end())
      hits.push_back(id);
    return uint32_t(KvGsSelectionAnswer::kSkipDrawable);
  }
};

// An underlay draws its sheet where it is placed and is picked as a whole. A pick that draws with the selection
// style leaves it out when the host does not allow underlays; the visual selectors' picks always take it.
TEST(Pick, UnderlaysArePickedUnlessTheHostKeepsThemOut) {
  const SceneFile file(R"({"settings": {"extents": {"min": [0, 0], "max": [400, 300]}},
    "entities": [{"kind": "underlay", "at": [100, 100], "scale": 2, "rotation": 90,
                  "sheet": [[[0, 0], [40, 0], [40, 30]], [[10, 10], [20, 10]]]},
                 {"kind": "line", "from": [20, 80], "to": [120, 80]}]})");
  PickWindow window(file.path(), 0);
  const KvDbObjectId underlay = window.scene.entities[0], line = window.scene.entities[1];
  // The sheet's first polyline turned a quarter and doubled: from (100, 100) up to (100, 180), then to (40, 180).
  const auto pixelOf = [&](double x, double y) {
    const KvGePoint3d device = window.view->worldToDeviceMatrix() * KvGePoint3d(x, y, 0);
    return P2{std::round(device.x), kHeight - 1 - std::round(device.y)};
  };
  EXPECT_EQ(indicesOf(window.pick(KvDb::SelectorType::kPoint, {pixelOf(100, 140)})), (std::vector<int64_t>{0}));
  EXPECT_EQ(indicesOf(window.pick(KvDb::SelectorType::kPoint, {pixelOf(70, 180)})), (std::vector<int64_t>{0}));
  EXPECT_EQ(indicesOf(window.pick(KvDb::SelectorType::kPoint, {pixelOf(120, 120)})), (std::vector<int64_t>{}));

  // A crossing over the underlay's upright edge and the line, in device pixels of the view.
  const auto crossing = [&]() {
    const KvGeMatrix3d toDevice = window.view->worldToDeviceMatrix();
    const KvGePoint3d a = toDevice * KvGePoint3d(90, 70, 0), b = toDevice * KvGePoint3d(110, 150, 0);
    const KvGsDCPoint box[2] = {{int32_t(std::lround(a.x)), int32_t(std::lround(a.y))},
                                {int32_t(std::lround(b.x)), int32_t(std::lround(b.y))}};
    AllFlagsReactor reactor;
    window.view->select(box, 2, &reactor, KvGsView::kCrossing);
    std::sort(reactor.hits.begin(), reactor.hits.end());
    return reactor.hits;
  };
  KvDbHostApplicationServices& host = *kvdbHostApplicationServices();
  std::vector<KvDbObjectId> both{underlay, line};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(crossing(), both);
  host.setUnderlaysAllowed(false);
  EXPECT_EQ(crossing(), std::vector<KvDbObjectId>{line});
  EXPECT_EQ(indicesOf(window.pick(KvDb::SelectorType::kPoint, {pixelOf(100, 140)})), (std::vector<int64_t>{0}))
      << "the visual selectors do not draw with the selection style";
  host.setUnderlaysAllowed(true);
}

// A click on the box of parts seen from above selects its top and bottom; beside its right edge, within the
// "PICKBOX" aperture (3 pixels), the right side too, and beyond the aperture nothing. A window selects the faces
// of the cylinder that lie wholly inside it.
TEST(Pick, SelectSolidFacesPicksTheFacesOfTheSolids) {
  PickWindow window("parts", 0);
  const KvDbObjectIdArray box{window.scene.entities[0]}, cylinder{window.scene.entities[1]};
  const double aperture = (window.view->worldToDeviceMatrix().inverse() * KvGeVector3d(3, 3, 0)).length();
  const auto faces = [&](const KvDbObjectIdArray& solid, int32_t mode, const std::vector<KvGePoint3d>& points) {
    std::vector<KvDbFullSubentPath> found;
    EXPECT_EQ(window.surface().selectSolidFaces(solid, mode, points, KvGeVector3d(0, 0, 1), found, KvGeTol()),
              static_cast<int32_t>(Kvix::eOk));
    std::vector<int64_t> indices;
    for (const KvDbFullSubentPath& face : found) {
      EXPECT_EQ(face.objectIds(), solid);
      indices.push_back(face.subentId().index());
    }
    return indices;
  };
  EXPECT_EQ(faces(box, 0, {KvGePoint3d(0, 0, 25)}), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(faces(box, 0, {KvGePoint3d(40 + aperture / 2, 0, 25)}), (std::vector<int64_t>{1, 2, 4}));
  EXPECT_EQ(faces(box, 0, {KvGePoint3d(40 + 2 * aperture, 0, 25)}), (std::vector<int64_t>{}));
  EXPECT_EQ(faces(cylinder, 1, {KvGePoint3d(50, -40, 0), KvGePoint3d(130, 40, 0)}), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(faces(cylinder, 1, {KvGePoint3d(50, -40, 0), KvGePoint3d(100, 40, 0)}), (std::vector<int64_t>{}));
}

}  // namespace
