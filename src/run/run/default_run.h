#pragma once
// The test-run starter (test infrastructure): a run on a named map, tier and stage, entered
// through the main menu's map selection when the menu is there. Runs are played on generated
// stages when the stage generator's data is loaded, else (or with the launch extra below set) on
// the flat test floor.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/enums/item.h"
#include "core/enums/weapon.h"
#include "engine/core/core.h"

class MapData;
class PlayerInventory;

inline constexpr const char* testFloorExtra = "quillrun_test_floor";

// The stage scenes a run loads: generated stages when the stage generator's data is loaded and the
// launch does not ask for the test floor, else the test floor. Once the data is loaded (after boot).
void RegisterRunStageScenes();

// After boot: `map` (by name, any case; empty: the first enabled map), `tier` (0 to 2) and the
// stage (its index or name; empty: the first), with the character the launch switches pick at
// spawn, playing with `weapons` (names of weapon kinds, any case) instead of the starting weapon
// when any are given, and holding `items` (an item name in any case and its count, at least 1)
// from the start. False with `error` set for an unknown map, tier, stage, weapon or item; nothing
// is started then.
// With the main menu in the scene, the frame after it opened the starter goes to map selection,
// chooses the map's entry and the tier's button and presses start; a map or tier the save still
// locks is set on the configuration directly, with one log line saying so (the menus themselves
// never do that). Without a main menu (a test's own first scene) the run starts at once.
bool StartTestRun(const std::string& map, int tier, const std::string& stage, const std::vector<std::string>& weapons,
                  std::string& error, const std::vector<std::pair<std::string, int>>& items = {});

// Before anything is loaded or written: the error StartTestRun would give for a tier out of range or
// a weapon, item or map name that names no kind of the game, or "" when none does. Content
// packages may add maps, so the map is checked only where none can be installed (`mapsFixed`: the
// data folder does not exist yet). StartTestRun checks everything again against the loaded data.
std::string TestRunNameError(const std::string& map, int tier, const std::vector<std::string>& weapons,
                             const std::vector<std::pair<std::string, int>>& items, bool mapsFixed);

// The starter's choice, waiting for the menu.
struct TestRunRequest {
  std::shared_ptr<MapData> map;
  int tier = 0;
  int stageIndex = 0;
  std::vector<EWeapon> weapons;
  std::vector<std::pair<EItem, int>> items;
  bool finalStage = false;  // the final-boss stage instead of stage `stageIndex`
};

// Plays one test run through the menu on the frame after it was made, then goes.
class TestRunThroughMenu : public engine::Component {
 public:
  TestRunRequest request;
  static void Schedule(TestRunRequest request);
  void Update() override;

 private:
  bool done_ = false;
};

// What the test run's weapons do to the run's freshly built inventory: the character's starting
// weapon is switched off (left on when it is one of them) and every other kind is added once.
// Nothing for an empty list.
void ApplyTestWeapons(PlayerInventory& inventory, const std::vector<EWeapon>& weapons);

// The test run's items, added to the freshly built inventory (before a stage player holds it, so
// the items' count-change reads see the player's base stats) with one log line. Nothing for an
// empty list.
void ApplyTestItems(PlayerInventory& inventory, const std::vector<std::pair<EItem, int>>& items);
