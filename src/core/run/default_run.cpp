#include "core/run/default_run.h"

#include <memory>

#include "core/data/data_manager.h"
#include "core/run/map_controller.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "ui/menus/character_menu.h"
#include "world/generated_map_scene.h"
#include "world/headless_stage.h"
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
