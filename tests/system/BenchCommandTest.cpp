// kvhost bench: one JSON object a line of figures, each measured figure on a line of its own as well as in the last
// line, which holds them all; bad input is refused with one line.
#include <gmock/gmock.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/process/ChildProcess.h"
#include "lib/KvHostMain.h"

namespace {

TEST(BenchCommand, PrintsEveryFigureOnItsLineAndAllOnTheLast) {
  const ChildResult run = runChild(L"kvhost.exe", L"bench --entities 3000 --size 320x200");
  ASSERT_TRUE(run.started) << run.output;
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  std::vector<nlohmann::json> lines;
  std::istringstream text(run.output);
  for (std::string line; std::getline(text, line);)
    lines.push_back(nlohmann::json::parse(line));
  ASSERT_GE(lines.size(), 2u);
  const nlohmann::json& all = lines.back();
  EXPECT_EQ(all["size"], "320x200");
  EXPECT_EQ(all["entities"], 3000);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const nlohmann::json& figure = lines[i];
    const std::string name = figure["figure"].get<std::string>();
    EXPECT_EQ(all[name], figure["value"]) << figure.dump();
    // A time's ratio is its value over the plain loop's; a target says whether it is met.
    if (figure.contains("ratio_to_limit")) {
      EXPECT_NEAR(figure["ratio_to_limit"].get<double>(), figure["value"].get<double>() / all["limit_ms"].get<double>(),
                  1e-3 * figure["ratio_to_limit"].get<double>() + 1e-3)
          << name;
    }
    if (figure.contains("target")) {
      EXPECT_TRUE(figure["met"].is_boolean()) << name;
      EXPECT_EQ(all[name + "_met"], figure["met"]) << name;
    }
  }
  const char* const kFigures[] = {"load_ms",   "db_bytes_per_entity", "limit_ms",  "regen_ms", "cache_bytes_per_entity",
                                  "redraw_ms", "redraw_allocations",  "zoomed_ms", "edit_ms",  "erase_ms",
                                  "regen4_ms", "workers_speedup"};
  for (const char* name : kFigures) {
    ASSERT_TRUE(all.contains(name) && all[name].is_number()) << name;
    if (std::string(name) != "redraw_allocations") {
      EXPECT_GT(all[name].get<double>(), 0.0) << name;
    }
  }
  for (const char* timed : {"regen_ms", "redraw_ms", "zoomed_ms", "edit_ms", "erase_ms", "regen4_ms"})
    EXPECT_TRUE(all.contains(std::string(timed) + "_ratio")) << timed;
  // The cache of 3000 segments takes more than a few bytes an entity and less than ten kilobytes.
  EXPECT_GT(all["cache_bytes_per_entity"].get<double>(), 16.0);
  EXPECT_LT(all["cache_bytes_per_entity"].get<double>(), 10000.0);
}

TEST(BenchCommand, RefusesAnEntityCountOutOfRange) {
  for (const wchar_t* arguments : {L"bench --entities 0", L"bench --entities 10000001", L"bench --bogus",
                                   L"bench --size 0x100", L"bench --size 640", L"bench --size 20000x100"}) {
    const ChildResult run = runChild(L"kvhost.exe", arguments);
    ASSERT_TRUE(run.started) << run.output;
    EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

}  // namespace
