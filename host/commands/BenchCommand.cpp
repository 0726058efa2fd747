// The bench command. Each scene is drawn as render draws it: a real window, a drawing opened in it, the drawing
// surface's window device regenerating the layout's view of model space into its metafile cache and presenting it.
// Per scene it measures loading the scene into a database, the first update of a fresh window on one and on four
// regeneration threads and on as many as the host's settings give by default, the working set after it, and a
// redraw that plays the cache.
#include "commands/BenchCommand.h"

#include <windows.h>
#include <psapi.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "commands/KvHostCommandErrors.h"
#include "commands/KvHostCommands.h"
#include "commands/KvHostDrawing.h"
#include "commands/PickCommand.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "lib/KvHostMain.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneError.h"
#include "scenes/KvSceneReader.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window of every measured drawing: render's default size.
constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
// Redraws timed after the first update; their median is the figure.
constexpr int kRedraws = 5;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double workingSetMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
    throw KvHostError("the process's working set cannot be read");
  return double(counters.WorkingSetSize) / (1024.0 * 1024.0);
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

// The figures of one scene, printed as they are measured and kept for the last line.
class SceneFigures {
 public:
  SceneFigures(std::string scene, std::ostream& out) : m_scene(std::move(scene)), m_out(out) {}

  void add(const std::string& figure, double value) {
    m_out << "{\"scene\":\"" << m_scene << "\",\"figure\":\"" << figure << "\",\"value\":" << number(value) << "}\n"
          << std::flush;
    m_all += (m_all.empty() ? "" : ",") + ("\"" + figure + "\":" + number(value));
  }
  std::string json() const { return "\"" + m_scene + "\":{" + m_all + "}"; }

 private:
  std::string m_scene;
  std::ostream& m_out;
  std::string m_all;
};

// The regeneration of a drawing: on a given number of threads, or as the host's settings decide.
struct Regeneration {
  std::string suffix;    // of the figures' names
  uint16_t threads = 0;  // 0 leaves the device's and the host's settings as they are
};

// The median of picks through the host's selection framework in the drawn window: a point at the window's centre,
// and a window over 1 % of the sheet around it (a tenth of each side).
void measurePicks(const KvScene& scene, IKvixDrawingSurface& surface, KvGsView& view, int picks,
                  SceneFigures& figures) {
  const KvGeMatrix3d toWorld = view.worldToDeviceMatrix().inverse();
  const auto world = [&](double x, double y) { return toWorld * KvGePoint3d(x, y, 0.0); };
  const double cx = kWidth / 2.0, cy = kHeight / 2.0, hw = kWidth / 20.0, hh = kHeight / 20.0;
  const struct {
    const char* figure;
    KvDb::SelectorType type;
    std::vector<KvGePoint3d> points;
  } shapes[] = {
      {"pick_point_s", KvDb::SelectorType::kPoint, {world(cx, cy)}},
      {"pick_window_s", KvDb::SelectorType::kWindow, {world(cx - hw, cy - hh), world(cx + hw, cy + hh)}},
  };
  for (const auto& shape : shapes) {
    std::vector<double> times;
    for (int i = 0; i < picks; ++i) {
      const Clock::time_point start = Clock::now();
      kvhostPick(scene, view, surface.activeViewportId(), shape.type, shape.points, 0);
      times.push_back(secondsSince(start));
    }
    std::sort(times.begin(), times.end());
    figures.add(shape.figure, times[times.size() / 2]);
  }
}

// Opens a fresh window and drawing of the scene, times its first update and reads the working set after it; with
// `redraws`, also what the working set grew by and the median of that many updates that play the cache.
void measureDrawing(const KvScene& scene, const Regeneration& regeneration, int redraws, SceneFigures& figures) {
  const std::string& suffix = regeneration.suffix;
  const KvHostRegenSettings hostSettings(regeneration.threads);
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(scene.database.get(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  KvGsDevice* device = surface.device();
  KvGsView* view = surface.activeView();
  if (!device || !view)
    throw KvHostError("the drawing surface of the window has no device and view");
  if (regeneration.threads > 0)
    kvhostSetRegenThreads(*device, regeneration.threads);
  view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
  kvhostSetTopView(*view, *scene.database, kWidth, kHeight);
  const double before = workingSetMegabytes();
  const Clock::time_point start = Clock::now();
  surface.regenAll(false);
  surface.updateImmediately();
  figures.add("first_update" + suffix + "_s", secondsSince(start));
  const double after = workingSetMegabytes();
  figures.add("working_set_after_first_update" + suffix + "_mb", after);
  if (redraws <= 0)
    return;
  // The cache of the first drawing is what grew; later drawings reuse the heap that the earlier ones freed.
  figures.add("cache_growth_mb", after - before);
  std::vector<double> times;
  for (int i = 0; i < redraws; ++i) {
    const Clock::time_point redrawStart = Clock::now();
    surface.updateImmediately();
    times.push_back(secondsSince(redrawStart));
  }
  std::sort(times.begin(), times.end());
  figures.add("redraw_s", times[times.size() / 2]);
  measurePicks(scene, surface, *view, redraws, figures);
}

std::string measureScene(const std::string& name, size_t entities, const std::wstring& builtinFolder,
                         std::ostream& out) {
  KvSceneOptions options;
  options.builtinFolder = builtinFolder;
  options.lineCount = entities;
  SceneFigures figures(name, out);
  const Clock::time_point start = Clock::now();
  KvScene scene = kvLoadScene(name, options);
  const double load = secondsSince(start);
  figures.add("entities", double(scene.entities.size()));
  figures.add("load_s", load);
  figures.add("working_set_after_load_mb", workingSetMegabytes());
  // The scene's background is the host's model-space colour, which devices and layouts take when they are made.
  CJnSystem::instance()->displayColors()->setBackgroundColor(static_cast<int32_t>(CJnColorElement::kModelSpace),
                                                             scene.background);
  measureDrawing(scene, {"_1_thread", 1}, kRedraws, figures);
  measureDrawing(scene, {"_4_threads", 4}, 0, figures);
  const CJnSettings* settings = CJnSystem::instance()->settings();
  figures.add("default_threads", settings ? settings->regenThreadCount() : 1);
  measureDrawing(scene, {"_default_threads", 0}, 0, figures);
  return figures.json();
}

}  // namespace

int runBenchCommand(size_t entities, const std::wstring& builtinFolder, std::ostream& out, std::ostream& err) {
  try {
    if (entities < 1 || entities > kSceneMaxLineCount)
      throw KvSceneError("lines: the entity count " + std::to_string(entities) + " lies outside [1, " +
                         std::to_string(kSceneMaxLineCount) + "]");
    std::unique_ptr<KvHostModule> module = kvhostLoadModule(L"kvgs.dll");
    std::string all;
    {
      KvScopeExit unload([&] { module->unload(); });
      for (const char* scene : {"lines", "plan"})
        all += (all.empty() ? "" : ",") + measureScene(scene, entities, builtinFolder, out);
    }
    out << "{\"window\":\"" << kWidth << "x" << kHeight << "\"," << all << "}\n";
    return 0;
  } catch (...) {
    return kvhostReportCurrentError(err);
  }
}

void installBenchCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand("bench", "measure loading, drawing and memory on the lines and the plan");
  // The options live as long as the command line, which outlives the callback.
  static size_t entities = 1'000'000;
  command->add_option("--entities", entities, "segments of the scene \"lines\"")
      ->check(CLI::Range(size_t(1), kSceneMaxLineCount));
  command->callback([&exitCode] {
    exitCode = runBenchCommand(entities, kvhostExecutableFolder() + L"scenes", std::cout, std::cerr);
  });
}
