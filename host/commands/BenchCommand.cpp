// The bench command. The scene "lines" is drawn as render draws it: a real window, a drawing opened in it, the
// drawing surface's window device regenerating the layout's view of model space into its metafile cache and
// presenting it. Every time is the median of several runs after a warm-up, and is also given as a ratio to a plain
// loop that draws the same segments into a buffer of the window's size in the same process: the machines are shared
// and absolute times drift, ratios much less.
#include "commands/BenchCommand.h"

#include <windows.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "commands/KvHostCommandErrors.h"
#include "commands/KvHostCommands.h"
#include "commands/KvHostDrawOptions.h"
#include "commands/KvHostDrawing.h"
#include "commands/KvHostHeapCounter.h"
#include "commands/PickCommand.h"
#include "commands/RenderCommand.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "lib/KvHostMain.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneError.h"
#include "scenes/KvSceneReader.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs of every timed figure after its warm-up; the median is the figure.
constexpr int kRuns = 9;
// The entity counts measured when --entities does not name one.
constexpr size_t kDefaultCounts[] = {100'000, 1'000'000};
// From this many entities on, the zoomed redraw's target applies.
constexpr size_t kZoomTargetEntities = 1'000'000;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of kRuns timings of `run` after one untimed call, in milliseconds; `prepare` runs untimed before each.
double medianMilliseconds(const std::function<void()>& run, const std::function<void()>& prepare = {}) {
  if (prepare)
    prepare();
  run();
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    if (prepare)
      prepare();
    const Clock::time_point start = Clock::now();
    run();
    times.push_back(millisecondsSince(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Four significant digits, whole numbers in full.
std::string number(double value) {
  char text[32];
  if (value == static_cast<double>(static_cast<long long>(value)) && std::abs(value) < 1e15)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  else
    std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// The figures of one entity count, each printed on its own line as it is measured (with its ratio to the plain
// loop and its target when it has them) and all of them on the last line.
class Figures {
 public:
  Figures(size_t entities, std::string size, std::ostream& out)
      : m_entities(entities), m_size(std::move(size)), m_out(out) {}

  // The target as text ("<= 4 x limit_ms") and whether the figure meets it.
  struct Target {
    std::string text;
    bool met = false;
  };

  void add(const std::string& figure, double value, std::optional<double> limitMs = {},
           std::optional<Target> target = {}) {
    std::string fields = "\"" + figure + "\":" + number(value);
    std::string line = "\"figure\":\"" + figure + "\",\"value\":" + number(value);
    if (limitMs && *limitMs > 0) {
      const std::string ratio = number(value / *limitMs);
      line += ",\"ratio_to_limit\":" + ratio;
      fields += ",\"" + figure + "_ratio\":" + ratio;
    }
    if (target) {
      line += ",\"target\":\"" + target->text + "\",\"met\":" + (target->met ? "true" : "false");
      fields += ",\"" + figure + "_target\":\"" + target->text + "\",\"" + figure +
                "_met\":" + (target->met ? "true" : "false");
    }
    m_out << "{\"entities\":" << m_entities << ",\"size\":\"" << m_size << "\"," << line << "}\n" << std::flush;
    m_all += "," + fields;
  }

  void printAll() const {
    m_out << "{\"entities\":" << m_entities << ",\"size\":\"" << m_size << "\"" << m_all << "}\n" << std::flush;
  }

 private:
  size_t m_entities;
  std::string m_size;
  std::ostream& m_out;
  std::string m_all;
};

struct Segment {
  double x0, y0, x1, y1;
  uint32_t color;
};

// The reference of every time: a plain Bresenham loop that draws the segments, fitted to the window as the top
// view fits the sheet, into a 32-bit buffer of the window's size that it clears first. Not a part of the system.
class PlainLoop {
 public:
  PlainLoop(const KvDbDatabase& database, std::vector<Segment> segments, int32_t width, int32_t height)
      : m_segments(std::move(segments)), m_width(width), m_height(height), m_pixels(size_t(width) * height) {
    KvGePoint3d min = database.extmin(), max = database.extmax();
    double fieldWidth = std::max(max.x - min.x, 1e-9), fieldHeight = std::max(max.y - min.y, 1e-9);
    const double aspect = double(width) / double(height);
    if (fieldWidth / fieldHeight < aspect)
      fieldWidth = fieldHeight * aspect;
    else
      fieldHeight = fieldWidth / aspect;
    m_scale = width / fieldWidth;
    m_left = (min.x + max.x) / 2 - fieldWidth / 2;
    m_top = (min.y + max.y) / 2 + fieldHeight / 2;
  }

  void draw() {
    std::fill(m_pixels.begin(), m_pixels.end(), 0u);
    for (const Segment& segment : m_segments)
      line(pixelX(segment.x0), pixelY(segment.y0), pixelX(segment.x1), pixelY(segment.y1), segment.color);
  }
  // A checksum, so that the loop's work cannot be left out.
  uint64_t sum() const {
    uint64_t sum = 0;
    for (uint32_t pixel : m_pixels)
      sum += pixel;
    return sum;
  }

 private:
  int pixelX(double x) const { return static_cast<int>(std::lround((x - m_left) * m_scale)); }
  int pixelY(double y) const { return static_cast<int>(std::lround((m_top - y) * m_scale)); }

  void line(int x0, int y0, int x1, int y1, uint32_t color) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      if (x0 >= 0 && x0 < m_width && y0 >= 0 && y0 < m_height)
        m_pixels[size_t(y0) * m_width + x0] = color;
      if (x0 == x1 && y0 == y1)
        break;
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }

  std::vector<Segment> m_segments;
  int32_t m_width, m_height;
  std::vector<uint32_t> m_pixels;
  double m_scale = 1, m_left = 0, m_top = 0;
};

std::vector<Segment> segmentsOf(const KvScene& scene) {
  std::vector<Segment> segments;
  segments.reserve(scene.entities.size());
  for (const KvDbObjectId& id : scene.entities) {
    const auto* line = kvdbPeekObject<KvDbLine>(id);
    if (!line)
      continue;
    const KvGePoint3d start = line->startPoint(), end = line->endPoint();
    segments.push_back({start.x, start.y, end.x, end.y, 0xff000000u | line->colorIndex()});
  }
  return segments;
}

// One window with a drawing of the scene, its device regenerating on the given number of threads.
class BenchDrawing {
 public:
  BenchDrawing(const KvScene& scene, int32_t width, int32_t height, uint16_t threads)
      : m_settings(threads),
        m_window(width, height),
        m_drawing(scene.database.get(), m_window),
        m_database(*scene.database),
        m_width(width),
        m_height(height) {
    IKvixDrawingSurface& surface = m_drawing.surface();
    m_device = surface.device();
    m_view = surface.activeView();
    if (!m_device || !m_view)
      throw KvHostError("the drawing surface of the window has no device and view");
    kvhostSetRegenThreads(*m_device, threads);
    m_view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
    topView();
  }

  IKvixDrawingSurface& surface() const { return m_drawing.surface(); }
  void topView() { kvhostSetTopView(*m_view, m_database, m_width, m_height); }
  KvGsView& view() const { return *m_view; }
  // The world point under a window pixel (rows from the top).
  KvGePoint3d worldAt(double x, double y) const {
    return m_view->worldToDeviceMatrix().inverse() * KvGePoint3d(x, y, 0.0);
  }
  // The sheet's centre with a field a tenth as wide and as high: a hundredth of the sheet shows.
  void zoomIn() {
    topView();
    const KvGePoint3d target = m_view->target();
    m_view->setView(m_view->position(), target, m_view->upVector(), m_view->fieldWidth() / 10,
                    m_view->fieldHeight() / 10);
  }
  void regenerate() {
    surface().regenAll(false);
    surface().updateImmediately();
  }
  void redraw() {
    surface().invalidateRect(nullptr);
    surface().updateImmediately();
  }

 private:
  KvHostRegenSettings m_settings;
  KvHostWindow m_window;
  KvHostDrawing m_drawing;
  const KvDbDatabase& m_database;
  KvGsDevice* m_device = nullptr;
  KvGsView* m_view = nullptr;
  int32_t m_width, m_height;
};

// Opens each entity for write, lets `change` change it and closes it again.
void changeEach(const std::vector<KvDbObjectId>& ids, const std::function<void(KvDbLine&)>& change) {
  for (const KvDbObjectId& id : ids) {
    KvSmartPtr<KvDbLine> line = kvdbOpenObjectAs<KvDbLine>(id, KvDb::OpenMode::kForWrite, true);
    if (!line)
      continue;
    change(*line);
    line->close();
  }
}

Figures::Target atMost(double value, double bound, const std::string& text) { return {text, value <= bound}; }

// The point pick of a million entities against the one of 100,000 in the same run, for the growth target.
struct PickReference {
  double pointUs = 0;
  double windowUs = 0;
};

void measure(size_t entities, int32_t width, int32_t height, const std::wstring& builtinFolder, std::ostream& out,
             PickReference& picks) {
  Figures figures(entities, std::to_string(width) + "x" + std::to_string(height), out);
  KvSceneOptions options;
  options.builtinFolder = builtinFolder;
  options.lineCount = entities;
  const uint64_t heapBeforeLoad = kvhostHeapBytesInUse();
  const Clock::time_point loadStart = Clock::now();
  KvScene scene = kvLoadScene("lines", options);
  figures.add("load_ms", millisecondsSince(loadStart));
  const double n = double(scene.entities.size());
  const double dbBytes = double(kvhostHeapBytesInUse() - std::min(kvhostHeapBytesInUse(), heapBeforeLoad)) / n;
  figures.add("db_bytes_per_entity", dbBytes, {}, atMost(dbBytes, 200, "<= 200"));
  // The scene's background is the host's model-space colour, which devices and layouts take when they are made.
  CJnSystem::instance()->displayColors()->setBackgroundColor(static_cast<int32_t>(CJnColorElement::kModelSpace),
                                                             scene.background);

  PlainLoop loop(*scene.database, segmentsOf(scene), width, height);
  const double limitMs = medianMilliseconds([&] { loop.draw(); });
  volatile uint64_t keep = loop.sum();
  (void)keep;
  figures.add("limit_ms", limitMs);

  double regenMs = 0, redrawMs = 0;
  {
    BenchDrawing drawing(scene, width, height, 1);
    const uint64_t heapBeforeUpdate = kvhostHeapBytesInUse();
    drawing.surface().updateImmediately();
    const double cacheBytes = double(kvhostHeapBytesInUse() - std::min(kvhostHeapBytesInUse(), heapBeforeUpdate)) / n;
    regenMs = medianMilliseconds([&] { drawing.regenerate(); });
    figures.add("regen_ms", regenMs, limitMs, atMost(regenMs, 30 * limitMs, "<= 30 x limit_ms"));
    figures.add("cache_bytes_per_entity", cacheBytes, {}, atMost(cacheBytes, 250, "<= 250"));

    redrawMs = medianMilliseconds([&] { drawing.redraw(); });
    figures.add("redraw_ms", redrawMs, limitMs, atMost(redrawMs, 4 * limitMs, "<= 4 x limit_ms"));
    {
      KvHostAllocationCounter counter;
      drawing.redraw();
      const double allocations = double(counter.count());
      figures.add("redraw_allocations", allocations, {}, atMost(allocations, 0, "0"));
    }

    // Picks through the host's selection framework, as kvhost pick makes them: a click at a random pixel and a
    // window over a hundredth of the sheet at a random place, each run at another place.
    {
      uint64_t state = 0x9e3779b97f4a7c15ull;
      auto random = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) * 0x1.0p-53;
      };
      const double pointUs = 1000.0 * medianMilliseconds([&] {
                               const KvGePoint3d at = drawing.worldAt(random() * (width - 1), random() * (height - 1));
                               kvhostPick(scene, drawing.view(), KvDbObjectId(), KvDb::SelectorType::kPoint, {at}, 0);
                             });
      const double windowUs = 1000.0 * medianMilliseconds([&] {
                                const double x = random() * 0.9 * width, y = random() * 0.9 * height;
                                const KvGePoint3d a = drawing.worldAt(x, y),
                                                  b = drawing.worldAt(x + 0.1 * width, y + 0.1 * height);
                                kvhostPick(scene, drawing.view(), KvDbObjectId(), KvDb::SelectorType::kBox, {a, b}, 0);
                              });
      std::optional<Figures::Target> pointTarget, windowTarget;
      if (entities >= kZoomTargetEntities && picks.pointUs > 0) {
        pointTarget = Figures::Target{"< 100 and <= 2 x at 100000", pointUs < 100 && pointUs <= 2 * picks.pointUs};
        windowTarget = atMost(windowUs, 2 * picks.windowUs, "<= 2 x at 100000");
      } else if (entities >= kZoomTargetEntities) {
        pointTarget = Figures::Target{"< 100", pointUs < 100};
      } else {
        picks = {pointUs, windowUs};
      }
      figures.add("pick_us", pointUs, {}, pointTarget);
      figures.add("window_pick_us", windowUs, {}, windowTarget);
    }

    drawing.zoomIn();
    const double zoomedMs = medianMilliseconds([&] { drawing.redraw(); });
    std::optional<Figures::Target> zoomTarget;
    if (entities >= kZoomTargetEntities)
      zoomTarget = atMost(zoomedMs, redrawMs / 20, "<= redraw_ms / 20");
    figures.add("zoomed_ms", zoomedMs, limitMs, zoomTarget);
    drawing.topView();
    drawing.regenerate();

    // One entity a run, each a different one, moved by a small step and drawn again.
    size_t next = 0;
    const double editMs = medianMilliseconds([&] {
      const KvDbObjectId id = scene.entities[(next++ * 7919) % scene.entities.size()];
      changeEach({id}, [](KvDbLine& line) { line.setStartPoint(line.startPoint() + KvGeVector3d(1, 1, 0)); });
      drawing.surface().updateImmediately();
    });
    figures.add("edit_ms", editMs, limitMs, atMost(editMs, 1.3 * redrawMs, "<= 1.3 x redraw_ms"));

    // Every entity erased, then the update; the entities come back untimed before each run.
    const double eraseMs = medianMilliseconds(
        [&] {
          changeEach(scene.entities, [](KvDbLine& line) { line.erase(true); });
          drawing.surface().updateImmediately();
        },
        [&] {
          changeEach(scene.entities, [](KvDbLine& line) {
            if (line.isErased())
              line.erase(false);
          });
          drawing.surface().updateImmediately();
        });
    figures.add("erase_ms", eraseMs, limitMs, atMost(eraseMs, regenMs, "<= regen_ms"));
    changeEach(scene.entities, [](KvDbLine& line) { line.erase(false); });
  }
  {
    BenchDrawing drawing(scene, width, height, 4);
    drawing.surface().updateImmediately();
    const double regen4Ms = medianMilliseconds([&] { drawing.regenerate(); });
    figures.add("regen4_ms", regen4Ms, limitMs);
    const double speedup = regenMs / regen4Ms;
    const unsigned cores = std::thread::hardware_concurrency();
    figures.add("cores", cores);
    std::optional<Figures::Target> speedupTarget;
    if (cores >= 8)
      speedupTarget = Figures::Target{">= 2.5", speedup >= 2.5};
    figures.add("workers_speedup", speedup, {}, speedupTarget);
  }
  figures.printAll();
}

}  // namespace

int runBenchCommand(size_t entities, const std::string& size, const std::wstring& builtinFolder, std::ostream& out,
                    std::ostream& err) {
  try {
    if (entities > kSceneMaxLineCount)
      throw KvSceneError("lines: the entity count " + std::to_string(entities) + " lies outside [1, " +
                         std::to_string(kSceneMaxLineCount) + "]");
    int32_t width = 0, height = 0;
    if (!kvParseRenderSize(size, width, height))
      throw KvHostError("bad size " + size + ": expected WxH, each side 1 to 16384");
    std::vector<size_t> counts(std::begin(kDefaultCounts), std::end(kDefaultCounts));
    if (entities > 0)
      counts = {entities};
    std::unique_ptr<KvHostModule> module = kvhostLoadModule(L"kvgs.dll");
    KvScopeExit unload([&] { module->unload(); });
    // An error that the module threw is reported while the module is loaded: its type may live in its code.
    try {
      PickReference picks;
      for (size_t count : counts)
        measure(count, width, height, builtinFolder, out, picks);
    } catch (...) {
      return kvhostReportCurrentError(err);
    }
    return 0;
  } catch (...) {
    return kvhostReportCurrentError(err);
  }
}

void installBenchCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand("bench", "measure drawing, editing, picking and memory on the scene lines");
  // The options live as long as the command line, which outlives the callback.
  static size_t entities = 0;
  static std::string size = "1920x1080";
  command->add_option("--entities", entities, "segments of the scene \"lines\" (default: 100000, then 1000000)")
      ->check(CLI::Range(size_t(1), kSceneMaxLineCount));
  command->add_option("--size", size, "the window's client size WxH (default 1920x1080), each side 1 to 16384")
      ->check(kvhostSizeValidator());
  command->callback([&exitCode] {
    exitCode = runBenchCommand(entities, size, kvhostExecutableFolder() + L"scenes", std::cout, std::cerr);
  });
}
