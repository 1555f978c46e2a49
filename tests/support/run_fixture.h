#pragma once
// A run's world for tests of the run flow, the inventories and the pools: a fresh engine, every
// static the run touches back at start-up, a small data registry (characters, weapons, tomes,
// maps, enemies and shop items), and a driver that runs the game clock each frame and physics
// step the way the root object does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"

namespace testsupport {

// Runs MyTime first in every frame and physics step, as the root object does.
class ClockDriver : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(-30000); }
  void Update() override;
  void FixedUpdate() override;
};

// Back to start-up: the game clock, the run controller, the game manager, the player, the
// inventories' events, the pools, the loading screen, the shared generator and the services the
// run installs.
void ResetRunStatics();

// A registry of test data; it is DataManager::Instance while it lives.
struct TestRegistry {
  TestRegistry();
  ~TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

  std::shared_ptr<WeaponData> AddWeapon(EWeapon id, bool hasCrosshair = false);
  std::shared_ptr<TomeData> AddTome(ETome id, EStat stat, EStatModifyType type, float value);
  std::shared_ptr<CharacterData> AddCharacter(ECharacter id, EWeapon startingWeapon);
  // A map whose stages are named "<map>Stage1", "<map>Stage2", ...
  std::shared_ptr<MapData> AddMap(EMap id, int stages);
  void AddEnemy(EEnemy id, int hp);
  void AddShopItem(EShopItem id, int maxLevel);

  DataManager data;
};

// A save manager with loaded (empty) models; SaveManager::Instance while it lives.
struct TestSaves {
  TestSaves();
  ~TestSaves();
  TestSaves(const TestSaves&) = delete;
  TestSaves& operator=(const TestSaves&) = delete;
  // Lifetime statistic by name, e.g. "runs".
  void SetStat(const std::string& name, float value);
  void SetShopLevel(EShopItem item, int level);
  // Lets SaveStats and SaveProgression write below `root` with the game's save key.
  void AllowWrites(const std::string& root, const std::string& keyFile);

  SaveManager saves;
};

#ifdef QUILLRUN_SOURCE_DIR
// The game's save key (test executables know the repository root).
inline std::string GameKeyFile() { return std::string(QUILLRUN_SOURCE_DIR) + "/content/keys/save.key"; }
#endif

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds the clock driver to the persistent scene.
  void DriveClock();
};

}  // namespace testsupport
