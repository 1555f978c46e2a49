/*
 * Drives a run through static state alone, so nothing here depends on an object in the scene that
 * is being replaced. StartNewMap resets that state and hands over to LoadNextStage or
 * LoadFinalStage; both first save the live player's inventory, then go through LoadScene.
 * GetPlayerInventory later hands the saved inventory out again, or creates one when the run has
 * none yet.
 */
#include "run/run/map_controller.h"

#include <algorithm>

#include "core/data/map_data.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "fx/transition_ui.h"
#include "mods/lua/vantrelo_map_lua_hooks.h"
#include "player/my_player.h"
#include "progression/saves/save_manager.h"
#include "run/boot/scope_resets.h"
#include "run/diagnostics/run_setup_probes.h"
#include "run/inventory/player_inventory.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "run/run/loading_screen.h"

namespace {

const char* ModeName(engine::LoadSceneMode mode) {
  return mode == engine::LoadSceneMode::Additive ? "Additive" : "Single";
}

std::string MapName(const RunConfig* config) {
  return config && config->mapData ? config->mapData->name : std::string();
}

std::string StageName(const RunConfig* config) {
  return config && config->stageData ? config->stageData->name : std::string();
}

int StageCount(const MapData* map) {
  return map && map->stages ? static_cast<int>(map->stages->size()) : 0;
}

}  // namespace

void MapController::StartNewMap(std::shared_ptr<RunConfig> newRunConfig) {
  const RunConfig* config = newRunConfig.get();
  engine::Log::Info("MapController.StartNewMap: config={0}, map={1}, stage={2}", config != nullptr,
                    MapName(config), StageName(config));
  // Remove, then add: exactly one listener, however many runs were started.
  engine::SceneManager::sceneLoaded.Remove(&MapController::LogLoadedScene);
  engine::SceneManager::sceneLoaded.Add(&MapController::LogLoadedScene);
  if (!config) {
    engine::Log::Error("MapController received a null RunConfig.");
    return;
  }

  // Cleanup needs the inventory object, so it runs before the pointer is dropped below.
  TryCleanupInventory();
  VantreloMapLuaHooks::Reset();
  inventory.reset();

  AndroidNoItemsChallengeProbe::Configure(*newRunConfig);
  AndroidTiledMapProbe::Configure(*newRunConfig);
  AndroidSpawnSurfaceProbe::Configure(*newRunConfig);

  runConfig = std::move(newRunConfig);
  // One below the wanted stage, because LoadNextStage adds 1 before it loads: firstStageIndex 0
  // gives -1 here and stage 0 after the load. The probe configured above may still replace the
  // value.
  index = firstStageIndex - 1;
  firstStageIndex = 0;
  index = AndroidSpawnSurfaceProbe::InitialStageIndex(index);
  isFinalBossStage = false;
  currentMap = runConfig->mapData;

  SaveManager* saves = SaveManager::Instance;
  if (currentMap && saves && saves->progression)
    saves->progression->menuMeta.SetTier(currentMap->eMap, runConfig->mapTierIndex);

  if (!runConfig->stageData && StageCount(currentMap.get()) > 0)
    runConfig->stageData = currentMap->stages->front();

  // Copied and cleared before the event is raised, so the request serves this run only and
  // listeners already see it cleared.
  const bool finalStage = startAtFinalStage;
  startAtFinalStage = false;
  A_NewRunStarted.Raise();
  engine::Log::Info("MapController initialized run: map={0}, stage={1}, stages={2}", MapName(runConfig.get()),
                    StageName(runConfig.get()), StageCount(currentMap.get()));
  if (finalStage && StageCount(currentMap.get()) > 0) {
    // This path skips LoadNextStage, so it takes the same step itself: with firstStageIndex 2 on a
    // three-stage map, index goes from 1 to 2 and selects the last stage.
    index += 1;
    currentStage =
        (*currentMap
              ->stages)[static_cast<std::size_t>(std::clamp(index, 0, StageCount(currentMap.get()) - 1))];
    runConfig->stageData = currentStage;
    LoadFinalStage();
    return;
  }
  LoadNextStage();
}

void MapController::RestartRun() {
  // The ended run's values go before the new one starts from the same configuration.
  std::shared_ptr<RunConfig> config = runConfig;
  ScopeResets::EndRun();
  // Makes KeepStageInventory return early during the next load; otherwise the old player, still in
  // the scene, would put back the inventory that StartNewMap has just dropped.
  reseting = true;
  StartNewMap(std::move(config));
}

void MapController::KeepStageInventory() {
  if (reseting) return;
  MyPlayer* player = MyPlayer::Instance.get();
  if (player && GameManager::Instance && player->inventory) inventory = player->inventory;
}

void MapController::LoadNextStage() {
  engine::Log::Info("MapController.LoadNextStage: active={0}, config={1}, map={2}, index={3}",
                    engine::SceneManager::GetActiveScene().name(), runConfig != nullptr,
                    MapName(runConfig.get()), index);
  if (!runConfig || !runConfig->mapData) return;
  // Must come before the flag is cleared on the next line, since it reads reseting to decide
  // whether to keep anything.
  KeepStageInventory();
  reseting = false;
  currentMap = runConfig->mapData;
  index += 1;
  const int stages = StageCount(currentMap.get());
  if (stages > 0) {
    // With three stages, an index of 3 is clamped to 2 while index itself keeps counting. A map
    // without stages falls back to the stageData already in the configuration.
    currentStage = (*currentMap->stages)[static_cast<std::size_t>(std::clamp(index, 0, stages - 1))];
    runConfig->stageData = currentStage;
  } else if (!runConfig->stageData) {
    return;
  }
  engine::Log::Info("MapController requesting GeneratedMap scene");
  LoadScene(LoadingScreen::sceneName);
}

void MapController::LoadFinalStage() {
  KeepStageInventory();
  // Set before the scene is requested, because LoadingScreen::Target picks its scene by this flag.
  isFinalBossStage = true;
  reseting = false;
  LoadScene(LoadingScreen::finalMapName);
}

void MapController::LoadScene(const std::string& sceneName) {
  if (TransitionUI* transition = TransitionUI::Instance.get()) {
    transition->StartLoadingMap(sceneName);
    return;
  }
  engine::Status loaded = engine::SceneManager::LoadScene(sceneName);
  if (!loaded) engine::Log::Error("Failed to load scene {0}: {1}", sceneName, loaded.message());
}

std::shared_ptr<PlayerInventory> MapController::GetPlayerInventory(
    const std::shared_ptr<CharacterData>& characterData) {
  // The character matters only when no inventory is carried; test weapons and items are likewise
  // applied once, at creation, and not again on each stage.
  if (!inventory) {
    DropRunOnEngineReset();
    inventory = std::make_shared<PlayerInventory>(characterData, false);
    if (runConfig) {
      ApplyTestWeapons(*inventory, runConfig->testWeapons);
      ApplyTestItems(*inventory, runConfig->testItems);
    }
  }
  return inventory;
}

void MapController::DropRunOnEngineReset() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  engine::Engine::OnReset([] {
    TryCleanupInventory();
    inventory.reset();
  });
}

void MapController::TryCleanupInventory() {
  if (inventory) inventory->Cleanup();
}

bool MapController::IsLastStage() {
  // With three stages this holds at index 2 only.
  return index + 1 == StageCount(currentMap.get());
}

bool MapController::IsMainMenu() {
  return engine::SceneManager::GetActiveScene().name() == mainMenuSceneName;
}

void MapController::LogLoadedScene(engine::Scene scene, engine::LoadSceneMode mode) {
  engine::Log::Info("MapController observed loaded scene: {0} ({1})", scene.name(), ModeName(mode));
}
