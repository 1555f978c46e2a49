#pragma once
// What the benchmarks that play a test run through the real boot share: a copy of the content
// with the first character made survivable, a scripted walk, the boot itself, reward windows that
// take their first choice, and the process's memory.
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "engine/app/app.h"
#include "engine/crypto/crypto.h"
#include "engine/loop/loop.h"
#include "progression/saves/simple_encryptor.h"
#include "run/run/map_controller.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/encounter_ui.h"
#include "ui/hud/kind_encounter_window.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"

namespace benchsupport {

namespace fs = std::filesystem;

// A scratch folder for one benchmark process, removed when it ends.
struct Scratch {
  fs::path root;
  explicit Scratch(const std::string& name) {
    root = fs::temp_directory_path() / ("quillrun-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
  }
  ~Scratch() { fs::remove_all(root); }
};

// The shipped content copied under root, with the first character given the health to outlast
// any fight (max health +100000, regeneration +500). "" when it has no such character.
inline std::string SurvivableContent(const fs::path& root) {
  const fs::path content = root / "content";
  fs::copy(fs::path(QUILLRUN_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  const fs::path characters = content / "data" / "characters.json";
  std::ifstream in(characters);
  std::stringstream text;
  text << in.rdbuf();
  std::string json = text.str();
  const size_t fox = json.find("\"id\": \"Fox\"");
  const std::string list = "\"statModifiers\": [";
  const size_t at = fox == std::string::npos ? fox : json.find(list, fox);
  if (at == std::string::npos) return "";
  json.insert(at + list.size(),
              "{\"stat\": \"MaxHealth\", \"type\": \"Flat\", \"value\": 100000}, "
              "{\"stat\": \"HealthRegen\", \"type\": \"Flat\", \"value\": 500}, ");
  std::ofstream(characters) << json;
  return content.string();
}

// Eight seconds along each side of a square, on the controller's left stick, for `minutes`.
inline std::string WalkScript(const fs::path& root, double minutes) {
  const fs::path file = root / "walk.script";
  std::ofstream out(file);
  const char* axes[] = {"LeftY", "LeftX", "LeftY", "LeftX"};
  const int signs[] = {1, 1, -1, -1};
  int side = 0;
  for (double t = 0.5; t < minutes * 60; t += 8, ++side) {
    out << t << " axis " << axes[(side + 3) % 4] << " 0\n";
    out << t << " axis " << axes[side % 4] << " " << signs[side % 4] << "\n";
  }
  return file.string();
}

// Boots the program with the command line `args` (after the program name), waits for the main
// menu and starts the test run. Returns "" or why it could not.
inline std::string BootTestRun(const std::vector<std::string>& args, GameBootOptions& boot) {
  std::vector<const char*> argv{"quillrun"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (!parsed) return parsed.message();
  engine::LaunchExtras::Instance() = parsed->extras;
  auto keys = engine::LoadGameKeys(QUILLRUN_SOURCE_DIR);
  if (!keys) return keys.message();
  SimpleEncryptor::UseKeys(std::move(*keys));  // as the program does: the run saves as it goes
  if (engine::Status applied = engine::ApplyPlatformOptions(*parsed); !applied) return applied.message();
  SeedRandomSources(*parsed);
  std::string content;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--content") content = args[i + 1];
  boot = BootOptionsFrom(*parsed, content);
  if (BootGame(boot) != 0) return "the boot failed";
  for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
  if (StartGameRun(boot) != 0) return "the test run did not start";
  return "";
}

// A reward window takes its first choice (a level-up its first offer, a chest its item, any other
// kind's window its submit).
inline void TakeRewards() {
  UiManager* ui = UiManager::Instance.get();
  EncounterWindows* queue = ui ? ui->encounterWindows.get() : nullptr;
  if (!queue || !queue->encounterInProgress) return;
  BaseEncounterWindow* active = queue->activeEncounterWindow.get();
  if (auto* screen = dynamic_cast<LevelupScreen*>(active);
      screen && screen->IsShown() && screen->upgradePicker && !screen->upgradePicker->offers.empty()) {
    screen->upgradePicker->OnOfferClicked(0);
  } else if (auto* chest = dynamic_cast<ChestWindowUi*>(active); chest && chest->IsOpen()) {
    if (chest->b_take && chest->b_take->activeSelf())
      chest->TakeButton();
    else if (chest->b_open && chest->b_open->activeSelf())
      chest->OpenButton();
  } else if (auto* encounter = dynamic_cast<EncounterUi*>(active); encounter && encounter->IsOpen()) {
    encounter->ChooseOffer(static_cast<int>(encounter->offers.size()));  // the decline
  } else if (auto* generic = dynamic_cast<KindEncounterWindow*>(active);
             generic && !generic->shownKind.empty()) {
    generic->Submit();
  }
}

// The heap the program holds (freed blocks the allocator keeps for reuse do not count).
inline double HeapMb() {
  return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

inline double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

}  // namespace benchsupport
