#pragma once
// The static run controller: it outlives scenes and carries a run from stage to stage. It starts a
// run from a RunConfig, keeps the stage index, loads each stage scene ("GeneratedMap") in turn and
// the final-boss scene ("FinalBossMap") at the end, restarts a run with the same configuration,
// and carries the run's PlayerInventory from one stage scene to the next.
//
//   no run (index 0) -> StartNewMap (index -1, old inventory cleaned up and dropped)
//     -> LoadNextStage (index 0, 1, 2, ...) -> LoadFinalStage (isFinalBossStage)
//   RestartRun: StartNewMap with the same configuration; the dying run's inventory is not carried.
#include <memory>
#include <string>

#include "core/run_state/run_state.h"
#include "run/run/run_config.h"
#include "engine/core/core.h"
#include "engine/core/event.h"

class CharacterData;
class MapData;
class PlayerInventory;
struct StageData;

class MapController {
 public:
  // Stage index of the run: 0 at start-up, -1 once a run starts, 0 on its first stage.
  static inline int index = 0;
  // The stage the next run starts on (the test-run starter sets it); used once, then back to 0.
  static inline int firstStageIndex = 0;
  // The next run starts on its map's final-boss stage (at firstStageIndex, the last); used once.
  static inline bool startAtFinalStage = false;
  // The final-boss scene is (being) played.
  static inline bool isFinalBossStage = false;
  // A restart is under way: the next stage load must not carry the old inventory.
  static inline bool reseting = false;
  // The configuration of the current run; none before the first run.
  static inline std::shared_ptr<RunConfig> runConfig;
  static inline std::shared_ptr<MapData> currentMap;
  static inline std::shared_ptr<StageData> currentStage;
  // The run's inventory, carried across stage scenes.
  static inline std::shared_ptr<PlayerInventory> inventory;

  static inline const std::string mainMenuSceneName = "MainMenu";

  // A run starts (before its first stage loads).
  static inline engine::Event<>& A_NewRunStarted = RunState::A_NewRunStarted;  // the same event

  // Starts a run with the configuration; a null one is logged as an error and changes nothing.
  static void StartNewMap(std::shared_ptr<RunConfig> newRunConfig);
  static void RestartRun();
  // The next stage of the map; past the last stage the last stage's data plays again.
  static void LoadNextStage();
  static void LoadFinalStage();

  // The carried inventory, or a new one for the character (kept from then on).
  static std::shared_ptr<PlayerInventory> GetPlayerInventory(const std::shared_ptr<CharacterData>& characterData);
  static bool HasPlayerInventory() { return inventory != nullptr; }
  static void TryCleanupInventory();

  static int GetStageIndex() { return index; }
  static bool IsFirstStage() { return index == 0; }
  static bool IsLastStage();
  static bool IsFinalBossStage() { return isFinalBossStage; }
  // A configuration exists and this stage's boss completes its tier.
  static bool IsTierFinalStage() { return runConfig && index == runConfig->mapTierIndex; }
  // The active scene is the main menu.
  static bool IsMainMenu();

  // The scene-loaded listener: logs each loaded scene and its load mode.
  static void LogLoadedScene(engine::Scene scene, engine::LoadSceneMode mode);

  // Kept for the debug tools that call them; they do nothing.
  static void TestFinalBoss() {}
  static void TestMap(const std::shared_ptr<MapData>&, const std::shared_ptr<StageData>&) {}
  static void TestMap(const std::shared_ptr<RunConfig>&) {}

 private:
  static void LoadScene(const std::string& sceneName);
  static void KeepStageInventory();
  // An engine reset (and the program's teardown) ends the run: the inventory is cleaned up and
  // dropped while the events it is subscribed to still exist.
  static void DropRunOnEngineReset();
};
