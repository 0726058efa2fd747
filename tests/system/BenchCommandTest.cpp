// kvhost bench: one JSON object a line of figures, each measured figure on a line of its own as well as in the last
// line, which holds them all for both scenes; bad input is refused with one line.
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
  const ChildResult run = runChild(L"kvhost.exe", L"bench --entities 3000");
  ASSERT_TRUE(run.started) << run.output;
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  std::vector<nlohmann::json> lines;
  std::istringstream text(run.output);
  for (std::string line; std::getline(text, line);)
    lines.push_back(nlohmann::json::parse(line));
  ASSERT_GE(lines.size(), 2u);
  const nlohmann::json& all = lines.back();
  EXPECT_EQ(all["window"], "400x300");
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const nlohmann::json& figure = lines[i];
    EXPECT_EQ(all[figure["scene"].get<std::string>()][figure["figure"].get<std::string>()], figure["value"])
        << figure.dump();
  }
  EXPECT_EQ(all["lines"]["entities"], 3000);
  EXPECT_GT(all["plan"]["entities"], 200);
  const char* const kFigures[] = {"load_s",
                                  "working_set_after_load_mb",
                                  "first_update_1_thread_s",
                                  "working_set_after_first_update_1_thread_mb",
                                  "cache_growth_mb",
                                  "redraw_s",
                                  "pick_point_s",
                                  "pick_window_s",
                                  "first_update_4_threads_s",
                                  "working_set_after_first_update_4_threads_mb",
                                  "default_threads",
                                  "first_update_default_threads_s",
                                  "working_set_after_first_update_default_threads_mb"};
  for (const char* scene : {"lines", "plan"})
    for (const char* name : kFigures) {
      ASSERT_TRUE(all[scene].contains(name) && all[scene][name].is_number()) << scene << " " << name;
      // Durations and working sets are positive; what the heap grew by can be anything.
      if (std::string(name) != "cache_growth_mb") {
        EXPECT_GT(all[scene][name].get<double>(), 0.0) << scene << " " << name;
      }
    }
  EXPECT_EQ(lines.size(), 1 + 2 * (1 + std::size(kFigures)));
}

TEST(BenchCommand, RefusesAnEntityCountOutOfRange) {
  for (const wchar_t* arguments : {L"bench --entities 0", L"bench --entities 10000001", L"bench --bogus"}) {
    const ChildResult run = runChild(L"kvhost.exe", arguments);
    ASSERT_TRUE(run.started) << run.output;
    EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

}  // namespace
