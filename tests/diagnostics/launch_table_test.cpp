// The launch table (launches.txt): each row boots the program from the command line an outside
// runner types, "--headless --test-run --seed S" with the row's extras and input script, in a
// data folder of its own, plays its seconds on the virtual clock and checks its expectations
// against the parsed log lines. A row is one test; a passing row's data folder is deleted, a
// failing row's is kept under the build folder, named after the row. Each row prints its wall time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "diagnostics/harness/stage_harness.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "run/boot/run_hooks.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/log_line.h"
#include "world/map_generation_controller.h"

namespace {

struct LaunchRow {
  std::string name;
  double seconds = 40;
  int seed = 1;
  std::vector<std::string> extras;  // command-line words: "--ez", key, value, ...
  std::vector<std::string> input;   // input script lines
  std::vector<std::string> expects;
  int line = 0;  // where the row starts in the file
};

void PrintTo(const LaunchRow& row, std::ostream* out) {
  *out << row.name;
}

std::string TablePath() {
  return std::string(QUILLRUN_SOURCE_DIR) + "/tests/diagnostics/launches.txt";
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::vector<LaunchRow> ReadTable() {
  std::vector<LaunchRow> rows;
  std::ifstream in(TablePath());
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      rows.push_back({});
      rows.back().name = line.substr(1, line.size() - 2);
      rows.back().line = number;
      continue;
    }
    if (rows.empty()) continue;  // reported by the table's own test
    LaunchRow& row = rows.back();
    const std::size_t space = line.find(' ');
    const std::string word = line.substr(0, space),
                      rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
    if (word == "seconds")
      row.seconds = std::stod(rest);
    else if (word == "seed")
      row.seed = std::stoi(rest);
    else if (word == "input")
      row.input.push_back(rest);
    else if (word == "expect")
      row.expects.push_back(rest);
    else if (word == "extra") {
      std::istringstream parts(rest);
      std::string type, key, value;
      parts >> type >> key;
      std::getline(parts, value);
      row.extras.insert(row.extras.end(), {"--" + type, key, Trim(value)});
    } else {
      row.expects.push_back("bad row line: " + line);
    }
  }
  return rows;
}

const std::vector<LaunchRow>& Rows() {
  static const std::vector<LaunchRow> rows = ReadTable();
  return rows;
}

// ---- what a row saw ------------------------------------------------------------------------------

struct Seen {
  testsupport::LogLine parsed;
  float time = 0;  // real seconds since the route line
};

const std::vector<std::string_view> kHarnessPrefixes = {
    "Android gameplay route", "Original ",           "Boss probe",
    "Graveyard probe",        "Android item",        "Android more item",
    "Android interaction",    "Challenge run probe", "Lifetime stats probe"};

bool IsHarnessLine(std::string_view name) {
  for (std::string_view p : kHarnessPrefixes)
    if (name.starts_with(p)) return true;
  return name.ends_with(" probe") || name.find(" probe ") != std::string_view::npos;
}

// ---- expectations --------------------------------------------------------------------------------

// Splits `"A" "B", "C"` into its quoted names.
std::vector<std::string> Quoted(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = text.find('"'); i != std::string_view::npos; i = text.find('"', i)) {
    const std::size_t end = text.find('"', i + 1);
    if (end == std::string_view::npos) break;
    out.emplace_back(text.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  return out;
}

bool Compare(const std::string& left, const std::string& op, const std::string& right) {
  char* endL = nullptr;
  char* endR = nullptr;
  const double l = std::strtod(left.c_str(), &endL), r = std::strtod(right.c_str(), &endR);
  const bool numbers = !left.empty() && !right.empty() && *endL == '\0' && *endR == '\0';
  if (op == "==") return numbers ? l == r : left == right;
  if (op == "!=") return numbers ? l != r : left != right;
  if (!numbers) return false;
  if (op == "<") return l < r;
  if (op == "<=") return l <= r;
  if (op == ">") return l > r;
  if (op == ">=") return l >= r;
  return false;
}

std::string ValueOf(const Seen& seen, const std::string& key) {
  if (key == "@time") {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", seen.time);
    return b;
  }
  return seen.parsed.Get(key).value_or("<absent>");
}

// One expectation against the lines; empty when it holds, else what was wrong.
std::string Check(const std::string& expect, const std::vector<Seen>& lines) {
  auto named = [&](const std::string& name) {
    std::vector<const Seen*> out;
    for (const Seen& s : lines)
      if (s.parsed.name == name) out.push_back(&s);
    return out;
  };
  std::istringstream words(expect);
  std::string kind;
  words >> kind;
  const std::string rest = Trim(expect.substr(kind.size()));
  if (kind == "only") {
    const std::vector<std::string> allowed = Quoted(rest);
    for (const Seen& s : lines)
      if (IsHarnessLine(s.parsed.name) &&
          std::find(allowed.begin(), allowed.end(), s.parsed.name) == allowed.end())
        return "an unexpected harness line: " + s.parsed.name;
    return "";
  }
  if (kind == "count") {
    const std::vector<std::string> names = Quoted(rest);
    std::istringstream tail(rest.substr(rest.rfind('"') + 1));
    std::string op, n;
    tail >> op >> n;
    const std::size_t count = named(names.at(0)).size();
    return Compare(std::to_string(count), op, n) ? "" : "there are " + std::to_string(count);
  }
  if (kind == "order") {
    const std::vector<std::string> names = Quoted(rest);
    const Seen* last = nullptr;
    for (const std::string& name : names) {
      const auto found = named(name);
      if (found.empty()) return "no line " + name;
      if (last && found.front() < last) return name + " comes too early";
      last = found.front();
    }
    return "";
  }
  if (kind == "message") {
    const std::vector<std::string> names = Quoted(rest);
    const std::string text = Trim(rest.substr(rest.rfind('"') + 1));
    for (const Seen* s : named(names.at(0)))
      if (s->parsed.message == text) return "";
    return "no such message";
  }
  if (kind == "first" || kind == "last" || kind == "every") {
    const std::vector<std::string> names = Quoted(rest);
    const std::string afterName = rest.substr(rest.rfind('"') + 1);  // ".key OP value"
    const std::size_t opAt = afterName.find_first_of("=!<>");
    const std::string key = Trim(afterName.substr(1, opAt - 1));
    std::size_t opEnd = opAt;
    while (opEnd < afterName.size() &&
           std::string_view("=!<>").find(afterName[opEnd]) != std::string_view::npos)
      ++opEnd;
    const std::string op = afterName.substr(opAt, opEnd - opAt);
    const std::string right = Trim(afterName.substr(opEnd));
    auto found = named(names.at(0));
    if (found.empty()) return "no line " + names[0];
    std::vector<const Seen*> which = kind == "first"  ? std::vector<const Seen*>{found.front()}
                                     : kind == "last" ? std::vector<const Seen*>{found.back()}
                                                      : found;
    for (const Seen* s : which) {
      const std::string l = ValueOf(*s, key);
      const std::string r = right.starts_with(".") ? ValueOf(*s, right.substr(1)) : right;
      if (!Compare(l, op, r)) return key + " is " + l + " (want " + op + " " + r + ")";
    }
    return "";
  }
  return "not an expectation";
}

// ---- the launches --------------------------------------------------------------------------------

class LaunchTable : public testing::TestWithParam<LaunchRow> {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    Clear();
    InstallRunHooks();
  }
  static void Clear() {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::InputScriptPlayer::Stop();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    StageProbeHarness::Uninstall();
    MapGenerationController::androidHudProbe = false;
    MapGenerationController::androidBossInventory = nullptr;
    engine::SetAppFolders({});
  }
};

TEST_P(LaunchTable, TheLaunchLogsWhatItsRowExpects) {
  const LaunchRow& row = GetParam();
  const auto wallStart = std::chrono::steady_clock::now();
  const std::filesystem::path folder = std::filesystem::path(QUILLRUN_BINARY_DIR) / "launch-data" / row.name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ASSERT_EQ(testsupport::UseFreshDataFolder(folder.string()), "");

  std::vector<std::string> args = {
      "quillrun",   "--headless",   "--test-run", "--seed", std::to_string(row.seed),
      "--data-dir", folder.string()};
  args.insert(args.end(), row.extras.begin(), row.extras.end());
  if (!row.input.empty()) {
    const std::filesystem::path script = folder / "input.script";
    std::ofstream out(script);
    for (const auto& l : row.input) out << l << "\n";
    args.insert(args.end(), {"--input-script", script.string()});
  }
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  ASSERT_TRUE(parsed) << parsed.message();
  engine::LaunchExtras::Instance() = parsed->extras;
  SeedRandomSources(*parsed);
  const GameBootOptions boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");

  std::vector<Seen> lines;
  float routeTime = -1;
  int errors = 0;
  std::string firstError;
  const auto listener = engine::Log::AddListener([&](engine::LogLevel level, std::string_view message) {
    const float now = engine::Time::realtimeSinceStartup();
    Seen seen;
    seen.parsed =
        testsupport::ParseLogLine(engine::Log::FormatLine(engine::Time::frameCount(), level, message));
    if (seen.parsed.name == "Android gameplay route" && routeTime < 0) routeTime = now;
    seen.time = routeTime < 0 ? 0 : now - routeTime;
    if (level == engine::LogLevel::Error && errors++ == 0) firstError = std::string(message);
    lines.push_back(std::move(seen));
  });
  ASSERT_EQ(BootGame(boot), 0);
  for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
  ASSERT_EQ(StartGameRun(boot), 0);
  engine::Engine::RunFrames(static_cast<int>(row.seconds / boot.dt + 0.5), boot.dt);
  engine::Log::RemoveListener(listener);

  // A headless run that logged an error has failed, as the program's exit code says.
  EXPECT_EQ(errors, 0) << "first error: " << firstError;
  for (const std::string& expect : row.expects) {
    const std::string wrong = Check(expect, lines);
    EXPECT_EQ(wrong, "") << TablePath() << " row " << row.name << ": expect " << expect;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("launch %s: %.0f s of play in %.2f s wall time\n", row.name.c_str(), row.seconds, wall);
  RecordProperty("wall_seconds", std::to_string(wall));
  engine::SetAppFolders({});
  if (HasFailure())
    std::printf("launch %s: data folder kept at %s\n", row.name.c_str(), folder.string().c_str());
  else
    std::filesystem::remove_all(folder);
}

std::string RowName(const testing::TestParamInfo<LaunchRow>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Launches, LaunchTable, testing::ValuesIn(Rows()), RowName);

TEST(LaunchTableFile, EveryRowIsWellFormed) {
  ASSERT_FALSE(Rows().empty()) << "no rows in " << TablePath();
  for (const LaunchRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(row.expects.empty());
    for (const std::string& expect : row.expects) {
      EXPECT_FALSE(expect.starts_with("bad row line")) << expect;
      // Every expectation is of a known kind; against no lines only "only" and a count that
      // allows none can hold.
      const std::string wrong = Check(expect, {});
      EXPECT_NE(wrong, "not an expectation") << expect;
      const bool mayHoldEmpty =
          expect.starts_with("only") || (expect.starts_with("count") && Check(expect, {}).empty() &&
                                         expect.find("== 0") != std::string::npos);
      if (!mayHoldEmpty) EXPECT_NE(wrong, "") << expect;
    }
  }
}

}  // namespace
