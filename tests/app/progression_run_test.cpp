// Progression in the program's own run, headless and seeded: the stage's enemies die to the
// player's weapons and each kind's kills go into the enemy log, which the player's death writes
// with the statistics and the next boot reads back; and a shop level bought before the run gives
// its refreshes on the run's first level-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/util/my_random.h"
#include "engine/app/app.h"
#include "engine/json/json.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/text/enum.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "progression/log_utility.h"
#include "progression/run_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "support/real_boot_fixture.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/menu_buttons.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeed = 5213;

class ProgressionRunTest : public testsupport::RealBootFixture<> {
 protected:
  void TearDown() override {
    RealBootFixture::TearDown();
    EncounterWindows::nextMapQueue.clear();
    MyRandom::random.reset();  // later tests seed it from the tick counter, as the program does
    InstallRunHooks();
  }

  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  // Frames until `done` holds, at most `seconds` of engine time; true when it held.
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }
  static bool Playing() {
    return GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance;
  }

  // The program's headless boot on the data folder; with `run`, the first map's run, played from
  // the moment the spawn portal delivered the player.
  void Boot(bool run, std::vector<std::string> weapons = {}) {
    engine::Random::InitState(kSeed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(static_cast<int>(kSeed));
    GameBootOptions options;
    options.contentDir = testsupport::ContentDir();
    options.headless = true;
    options.testRun = run;
    options.testWeapons = std::move(weapons);
    ASSERT_EQ(BootGame(options), 0);
    ASSERT_EQ(StartGameRun(options), 0);
    if (run)
      ASSERT_TRUE(RunUntil(Playing, 15)) << "the run did not start playing";
    else
      ASSERT_TRUE(RunUntil([] { return SaveManager::loaded; }, 5)) << "the saves did not load";
  }

  // The program ends as a quit does, and everything but the data folder is forgotten.
  void Quit() {
    engine::Application::Quit();
    testsupport::EndRealBootTest();
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
  }

  // The enemy log as stats.json holds it: kills by kind.
  static std::map<std::string, int> LoggedKills() {
    std::map<std::string, int> kills;
    std::ifstream in(SaveManager::GetStatsPath(), std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    auto text = SimpleEncryptor::Decrypt(stored.str());
    EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.message());
    if (!text.ok()) return kills;
    auto doc = engine::json::Parse(*text, "stats.json");
    EXPECT_TRUE(doc.ok()) << (doc.ok() ? "" : doc.message());
    if (!doc.ok()) return kills;
    const engine::json::Value* logs = doc->Find("enemyLogs");
    EXPECT_NE(logs, nullptr);
    if (!logs) return kills;
    for (const auto& [kind, log] : logs->Members()) {
      const engine::json::Value* n = log.Find("kills");
      kills[kind] = n ? static_cast<int>(n->AsInt()) : -1;
    }
    return kills;
  }

  void WriteProgression(const ProgressionSaveFile& progression) {
    auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(progression.ToJson()));
    ASSERT_TRUE(encrypted.ok());
    const fs::path path = SaveManager::GetProgressionPath();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *encrypted;
  }
};

TEST_F(ProgressionRunTest, TheRunsKillsAreLoggedByKindWrittenAtTheDeathAndReadAtTheNextBoot) {
  Boot(true);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([] { return RunStats::GetStat("kills") >= 5; }, 90)) << "the player's weapons kill";

  // The player stops fighting and stands among the stage's enemies until they have killed it.
  PlayerInventory& inventory = *MyPlayer::Instance->inventory;
  PlayerHealth& health = *inventory.playerHealth;
  std::vector<EWeapon> held;
  for (const auto& [kind, weapon] : inventory.weaponInventory->weapons) held.push_back(kind);
  for (EWeapon kind : held) inventory.weaponInventory->ToggleWeapon(kind, false);
  ASSERT_TRUE(RunUntil([&] { return health.hp <= 0; }, 240)) << "the enemies' hits kill the player";
  // The death's own write comes a moment later; whatever was written before goes first.
  const fs::path stats = SaveManager::GetStatsPath();
  fs::remove(stats);
  ASSERT_TRUE(RunUntil([&] { return fs::exists(stats); }, 3)) << "the death writes the statistics";
  const int runKills = RunStats::GetStat("kills");
  const std::map<std::string, int> logged = LoggedKills();
  int sum = 0;
  for (const auto& [kind, kills] : logged) {
    EXPECT_GT(kills, 0) << kind;
    sum += kills;
  }
  EXPECT_FALSE(logged.empty());
  EXPECT_EQ(sum, runKills) << "every kill of the run is in one kind's log";

  Quit();
  if (HasFatalFailure()) return;
  Boot(false);
  if (HasFatalFailure()) return;
  bool claimable = false;
  for (const auto& [kind, kills] : logged) {
    const auto enemy = engine::ParseEnumExact<EEnemy>(kind);
    ASSERT_TRUE(enemy) << kind;
    EXPECT_TRUE(LogUtility::IsEntryUnlocked(*enemy)) << kind;
    EXPECT_EQ(LogUtility::GetChallengeProgress(*enemy).numKills, kills) << kind;
    claimable = claimable || LogUtility::HasUnclaimedReward(*enemy);
  }
  EXPECT_TRUE(claimable) << "a first challenge waits to be claimed";
}

TEST_F(ProgressionRunTest, ABoughtRefreshLevelGivesItsRefreshesOnTheFirstLevelUp) {
  ProgressionSaveFile progression;
  progression.shopItems.Set(EShopItem::Refresh, 3);
  WriteProgression(progression);
  if (HasFatalFailure()) return;
  // The aura kills beside the player, so the experience falls within reach.
  Boot(true, {"Aura"});
  if (HasFatalFailure()) return;
  EXPECT_EQ(MyPlayer::Instance->inventory->refreshes, 3) << "no lifetime runs: no extra refresh";

  LevelupScreen* screen = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        EncounterWindows* queue = UiManager::Instance ? UiManager::Instance->encounterWindows.get() : nullptr;
        screen = queue ? dynamic_cast<LevelupScreen*>(queue->activeEncounterWindow.get()) : nullptr;
        return screen && screen->IsShown();
      },
      90))
      << "the kills' experience opens a level-up; level " << MyPlayer::Instance->inventory->playerXp->level;
  ASSERT_TRUE(screen->b_refresh);
  EXPECT_TRUE(screen->b_refresh->gameObject().activeSelf()) << "the refresh button shows";
  ASSERT_TRUE(screen->b_refresh->t_amount);
  EXPECT_EQ(screen->b_refresh->t_amount->text(), "3");
}

}  // namespace
