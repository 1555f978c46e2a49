/*
 * Acts on the menu's launch switches through two hooks that Install puts into MainMenu and
 * MapSelectionUi. Launch first presets a desert run if asked, then starts at most one row of the
 * chain. OnStartMap edits the run configuration that map selection holds. The log functions write
 * state for later comparison and change nothing in it. Missing data leads to a skipped step or to
 * a line saying so.
 */
#include "ui/menus/menu_probes.h"

#include <memory>

#include "core/data/data_manager.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/text/text.h"
#include "progression/challenge_data.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_selection.h"

namespace {

bool Switch(std::string_view key) { return engine::LaunchExtras::Instance().GetBooleanExtra(key, false); }

// Without an installed displayBinding the text is empty, so a log line built from it is still
// written, with a blank in that place.
std::string Binding(std::string_view action) {
  return MenuProbes::displayBinding ? MenuProbes::displayBinding(action) : std::string();
}

}  // namespace

// Returned by reference to one static vector, so a start function stored through it is there for
// every later Launch.
std::vector<MenuProbes::Row>& MenuProbes::Chain() {
  // The routine rows start the menu's scripted checks; they are filled where those checks live.
  static std::vector<Row> chain = {
      {"quillrun_selection_probe", nullptr},
      {"quillrun_controller_probe", nullptr},
      {"quillrun_focus_recovery_probe", nullptr},
      {"quillrun_chest_navigation_probe", nullptr},
      {"quillrun_rebind_probe", nullptr},
      {"quillrun_challenge_menu_probe", nullptr},
      {"quillrun_challenge_reload_probe", [](MainMenu&) { LogChallengeReload(); }},
      {"quillrun_rebind_reload_probe", [](MainMenu&) { LogRebindReload(); }},
  };
  return chain;
}

void MenuProbes::Install() {
  MainMenu::probeLauncher = &MenuProbes::Launch;
  MapSelectionUi::startMapProbe = &MenuProbes::OnStartMap;
}

void MenuProbes::Uninstall() {
  MainMenu::probeLauncher = nullptr;
  MapSelectionUi::startMapProbe = nullptr;
}

// Both hooks have to be set; one alone counts as not installed.
bool MenuProbes::Installed() {
  return static_cast<bool>(MainMenu::probeLauncher) && static_cast<bool>(MapSelectionUi::startMapProbe);
}

void MenuProbes::Launch(MainMenu& menu) {
  if (Switch("quillrun_desert_probe")) {
    MapSelectionUi* selection = menu.mapSelectionUi.get();
    DataManager* data = DataManager::Instance;
    std::shared_ptr<MapData> desert = data ? data->GetMap(EMap::Desert) : nullptr;
    // Each link down to the first stage is checked before anything is written, so map, stage and
    // tier change together or not at all.
    if (selection && selection->runConfig && desert && desert->stages && !desert->stages->empty()) {
      selection->runConfig->mapData = desert;
      selection->runConfig->stageData = desert->stages->front();
      selection->runConfig->mapTierIndex = 0;
    }
  }
  for (const Row& row : Chain()) {
    if (!Switch(row.key)) continue;
    if (row.start) row.start(menu);
    // The walk ends at the first switched-on row even when its start is empty, so an unfilled row
    // also holds back the rows after it.
    break;
  }
}

void MenuProbes::OnStartMap(MapSelectionUi& selection) {
  if (Switch("quillrun_graveyard_probe") && selection.runConfig) {
    DataManager* data = DataManager::Instance;
    if (data)
      for (const auto& map : data->maps) {
        if (!map || map->eMap != EMap::Graveyard) continue;
        if (map->stages && !map->stages->empty()) {
          selection.runConfig->mapData = map;
          selection.runConfig->mapTierIndex = 0;
          selection.runConfig->stageData = map->stages->front();
          engine::Log::Info("Graveyard probe: selected {0}", map->name);
        }
        // The first graveyard map ends the search, with or without stages.
        break;
      }
  }
  if (Switch("quillrun_crypt_limit_probe") && selection.runConfig) {
    DataManager* data = DataManager::Instance;
    std::shared_ptr<MyAchievement> achievement = data ? data->GetAchievement("a_graveyard1_crypt 1") : nullptr;
    if (auto challenge = std::dynamic_pointer_cast<const ChallengeData>(achievement)) {
      // This sets the challenge and leaves map and stage alone, so it combines with the graveyard
      // choice made above.
      selection.runConfig->challenge = challenge;
      engine::Log::Info("Crypt limit probe: selected {0}", challenge->internalName);
    }
  }
}

void MenuProbes::LogChallengeReload() {
  DataManager* data = DataManager::Instance;
  std::shared_ptr<MyAchievement> challenge = data ? data->GetAchievement("a_forest1_turbo") : nullptr;
  // A challenge that wasn't found counts as not unlocked; the separate challengeFound value tells
  // the two cases apart.
  const bool unlocked = challenge && MyAchievements::IsUnlocked(challenge.get());
  engine::Log::Info("Challenge completion reload: challengeFound={0}, unlocked={1}, completedCount={2}",
                    challenge != nullptr, unlocked, MyStats::GetStat("challengesCompleted"));
}

void MenuProbes::LogRebindReload() {
  engine::Log::Info("Rebind probe reload: jump={0}, interact={1}, aim={2}", Binding("Jump"), Binding("Interact"),
                    Binding("Aim"));
}
