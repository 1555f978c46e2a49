#include "run/run/default_run.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/weapon_data.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/map_controller.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "ui/menus/character_menu.h"
#include "run/stage/generated_map_scene.h"
#include "run/stage/headless_stage.h"
#include "world/stage_assets.h"

bool StartDefaultRun() {
  DataManager* data = DataManager::Instance;
  if (!data || data->characterData.size() == 0 || data->maps.empty()) {
    engine::Log::Error("No default run: the data registry has no character or no map");
    return false;
  }
  CharacterMenu::selectedCharacter = data->characterData.begin()->first;
  // Generated stages need the stage generator's data; without it the stages are the test floor,
  // and so they are when the launch asks for it (its movement course is there to try things on).
  bool testFloor = engine::LaunchExtras::Instance().GetBooleanExtra(testFloorExtra, false);
  if (StageAssets::loaded() && !testFloor) RegisterGeneratedMapScene();
  RegisterHeadlessStageScenes();
  auto config = std::make_shared<RunConfig>();
  config->mapData = data->maps.front();
  config->mapTierIndex = 0;
  MapController::StartNewMap(config);
  return true;
}

namespace {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool StartTestRun(const std::string& map, int tier, const std::string& stage, const std::vector<std::string>& weapons,
                  std::string& error) {
  DataManager* data = DataManager::Instance;
  if (!data || data->characterData.size() == 0 || data->maps.empty()) {
    error = "the data registry has no character or no map";
    return false;
  }
  std::shared_ptr<MapData> chosen;
  for (const auto& m : data->maps) {
    if (!m || !m->isEnabled) continue;
    if (map.empty() || SameName(m->name, map)) {
      chosen = m;
      break;
    }
  }
  if (!chosen) {
    error = "--test-run: unknown map \"" + map + "\"";
    return false;
  }
  if (tier < 0 || tier > 2) {
    error = "--test-run: tier " + std::to_string(tier) + " is not 0, 1 or 2";
    return false;
  }
  const int stages = chosen->stages ? static_cast<int>(chosen->stages->size()) : 0;
  int stageIndex = 0;
  if (!stage.empty()) {
    stageIndex = -1;
    bool digits = std::all_of(stage.begin(), stage.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits && stage.size() < 9) stageIndex = std::stoi(stage);
    else
      for (int i = 0; i < stages; ++i)
        if (SameName((*chosen->stages)[static_cast<std::size_t>(i)]->name, stage)) stageIndex = i;
    if (stageIndex < 0 || stageIndex >= stages) {
      error = "--test-run: map " + chosen->name + " has no stage \"" + stage + "\"";
      return false;
    }
  }
  std::vector<EWeapon> kinds;
  for (const std::string& name : weapons) {
    const std::optional<EWeapon> kind = engine::ParseEnumIgnoreCase<EWeapon>(name);
    if (!kind || *kind == EWeapon::None || !data->weapons.Find(*kind)) {
      error = "--test-weapons: unknown weapon \"" + name + "\"";
      return false;
    }
    if (std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) kinds.push_back(*kind);
  }
  CharacterMenu::selectedCharacter = data->characterData.begin()->first;
  if (StageAssets::loaded()) RegisterGeneratedMapScene();
  RegisterHeadlessStageScenes();
  auto config = std::make_shared<RunConfig>();
  config->mapData = chosen;
  config->mapTierIndex = tier;
  config->testWeapons = std::move(kinds);
  MapController::firstStageIndex = stageIndex;
  MapController::StartNewMap(config);
  return true;
}

void ApplyTestWeapons(PlayerInventory& inventory, const std::vector<EWeapon>& weapons) {
  if (weapons.empty()) return;
  DataManager* data = DataManager::Instance;
  WeaponInventory& held = *inventory.weaponInventory;
  const CharacterData* character = inventory.characterData.get();
  const EWeapon starting = character && character->weapon ? character->weapon->eWeapon : EWeapon::None;
  if (std::find(weapons.begin(), weapons.end(), starting) == weapons.end()) held.ToggleWeapon(starting, false);
  for (EWeapon kind : weapons) {
    if (kind == starting || !data) continue;
    held.AddWeapon(data->GetWeapon(kind).get(), nullptr);
  }
  engine::Log::Info("Test run weapons: {0} held", held.GetNumWeapons());
}
