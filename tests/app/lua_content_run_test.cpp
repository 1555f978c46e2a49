// Scripted content in the real program: a content map whose script tunes its enemies, items whose
// scripts answer kills, ticks and hits, and the hero character, installed from their archives and
// switched on, then a test run on the map as the hero holding the items. The map's spawn and health
// factors reach the stage, the kills the hero's bolt earns feed the items, the endless loop stops
// its own item once and the run goes on, and the NaN answers leave every player stat finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "core/enums/stat.h"
#include "core/stats/player_stats_new.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_stats.h"
#include "enemies/spawning/summoner_controller.h"
#include "enemies/spawning/summoners.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/text/enum.h"
#include "items/item_inventory.h"
#include "mods/content/vantrelo_content_archive.h"
#include "mods/content/vantrelo_content_ids.h"
#include "mods/lua/vantrelo_map_lua_hooks.h"
#include "mods/lua/vantrelo_stacking_item.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/engine_fixture.h"
#include "support/lua_library.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/lua";
const std::string kContentFixtures = std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/content";

class LuaContentRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
    engine::PlatformBridge::Instance().Reset();
    engine::PlatformBridge::Instance().SetFolders(temp / "files", temp / "cache");
    fs::create_directories(temp / "cache");
    engine::InstallPlatformLoopHooks();
    testsupport::UseBuiltLuaLibrary();
  }
  void TearDown() override {
    if (deathToken) Enemy::A_EnemyDied.RemoveToken(deathToken);
    if (firstToken) Enemy::A_EnemyDied.RemoveToken(firstToken);
    watched = nullptr;
    // The character the test spawned is no launch of the next test.
    engine::LaunchExtras::Instance().Clear();
    engine::PlatformBridge::Instance().Reset();
    testsupport::EndRealBootTest();
    InstallRunHooks();
  }

  void Install(const std::vector<std::string>& ids) {
    auto prefs = engine::SharedPreferences::Open("quillrun_mod_state");
    ASSERT_TRUE(prefs);
    for (const std::string& id : ids) {
      const std::string folder = (id == "hero" ? kContentFixtures : kFixtures) + "/" + id;
      const std::string archive = testsupport::WriteZip(testsupport::EntriesOfFolder(folder, "", false));
      engine::MemoryInputStream stream(archive);
      auto installed = VantreloContentArchive::Install(&stream, temp / "files/Mods");
      ASSERT_TRUE(installed) << id << ": " << installed.error().message;
      ASSERT_TRUE((*prefs)->edit().putBoolean(id, true).commit());
    }
    engine::SharedPreferences::ResetAll();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }

  // Public: the test body subscribes them.
 public:
  int Xp() const { return watched->pendingXp + (watched->playerXp ? watched->playerXp->xp : 0); }
  void BeforeKill(Enemy*, DamageContainer&) {
    if (!watched) return;
    goldBefore = watched->gold();
    xpBefore = Xp();
  }
  void AfterKill(Enemy*, DamageContainer&) {
    if (watched) kills.push_back({watched->gold() - goldBefore, Xp() - xpBefore});
  }

 protected:
  struct Kill {
    float gold;
    int xp;
  };
  testsupport::TempFolder temp;
  engine::Event<Enemy*, DamageContainer&>::Token deathToken = 0, firstToken = 0;
  PlayerInventory* watched = nullptr;
  float goldBefore = 0;
  int xpBefore = 0;
  std::vector<Kill> kills;
};

TEST_F(LuaContentRunTest, TheMarshTunesItsEnemiesAndTheItemsScriptsAnswerThePlay) {
  const std::vector<std::string> items = {"vamp", "loopkill", "slowkill", "nan", "surge", "frost", "ward"};
  std::vector<std::string> packages = items;
  packages.push_back("marsh");
  packages.push_back("hero");
  Install(packages);
  if (HasFatalFailure()) return;
  testsupport::LogCapture log;
  GameBootOptions options;
  options.contentDir = testsupport::ContentDir();
  options.headless = true;
  engine::LaunchExtras::Instance().PutString("quillrun_spawn_character", "hero:hero");
  ASSERT_EQ(BootGame(options), 0);
  engine::Engine::SetVirtualRealTime(true);
  for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) Frames(1);
  ASSERT_TRUE(MapController::IsMainMenu());
  for (const std::string& id : packages)
    EXPECT_NE(std::find_if(log.lines.begin(), log.lines.end(),
                           [&](const std::string& l) {
                             return l.find("Content mod loaded: " + id + " ") != std::string::npos;
                           }),
              log.lines.end())
        << id << " did not load";

  // Listens before the run's items do (they subscribe when the run starts).
  firstToken = Enemy::A_EnemyDied.Add(static_cast<LuaContentRunTest*>(this), &LuaContentRunTest::BeforeKill);
  GameBootOptions run = options;
  run.testRun = true;
  run.testMap = "marsh/marsh";
  for (const std::string& id : items) run.testItems.emplace_back(id + "/" + id, 1);
  ASSERT_EQ(StartGameRun(run), 0);
  for (int i = 0; i < 60 * 10 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frames(1);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  ASSERT_TRUE(MapController::currentMap);
  EXPECT_EQ(static_cast<const VantreloExternalMapData&>(*MapController::currentMap).externalId,
            "marsh:marsh");

  // The stage summoner spawns half again as much; on stage 1 a Skeleton has the Forest's health
  // (2 x 0.5) and a Goblin twice it.
  ASSERT_TRUE(EnemyManager::Instance && EnemyManager::Instance->summonerController &&
              EnemyManager::Instance->summonerController->stageSummoner);
  EXPECT_FLOAT_EQ(EnemyManager::Instance->summonerController->stageSummoner->MapSpawnMultiplier, 1.5f);
  DataManager* data = DataManager::Instance;
  ASSERT_TRUE(data);
  EXPECT_FLOAT_EQ(
      EnemyStats::ContentMapMultiplier(*data->GetEnemyData(EEnemy::Skeleton), EnemyStats::MapValue::Hp), 1);
  EXPECT_FLOAT_EQ(
      EnemyStats::ContentMapMultiplier(*data->GetEnemyData(EEnemy::Goblin), EnemyStats::MapValue::Hp), 2);
  EXPECT_FLOAT_EQ(
      EnemyStats::ContentMapMultiplier(*data->GetEnemyData(EEnemy::Goblin), EnemyStats::MapValue::Speed), 1);

  // The hero plays, holding its bolt.
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory);
  std::shared_ptr<CharacterData> character;
  ASSERT_TRUE(data->TryGetCharacterData(player->character, character));
  EXPECT_EQ(character->GetInternalName(), "hero:hero");
  PlayerInventory& inventory = *player->inventory;
  const auto bolt = static_cast<EWeapon>(VantreloContentIds::Weapon("hero", "bolt"));
  EXPECT_TRUE(std::any_of(inventory.weaponInventory->weapons.begin(),
                          inventory.weaponInventory->weapons.end(),
                          [&](const auto& w) { return w.first == bolt; }))
      << "the hero holds its bolt";
  auto held = [&](const std::string& id) {
    return dynamic_cast<VantreloStackingItem*>(
        inventory.itemInventory->GetItem(static_cast<EItem>(VantreloContentIds::Item(id, id))));
  };
  for (const std::string& id : items) ASSERT_NE(held(id), nullptr) << id << " is not held";

  // Every kill the play earns, with what the listeners between the test's two gave.
  watched = &inventory;
  deathToken = Enemy::A_EnemyDied.Add(static_cast<LuaContentRunTest*>(this), &LuaContentRunTest::AfterKill);
  std::vector<std::string> spawned;
  for (int i = 0; i < 60 * 40 && kills.size() < 3; ++i) {
    Frames(1);
    for (const auto& [id, e] : EnemyManager::Instance->enemies)
      if (e && e->enemyData) {
        const std::string kind(engine::EnumName(e->enemyData->enemyName));
        if (std::find(spawned.begin(), spawned.end(), kind) == spawned.end()) spawned.push_back(kind);
      }
  }
  ASSERT_GE(kills.size(), 3u) << "the hero's bolt earned fewer than three kills in 40 s";
  for (const Kill& k : kills) {
    EXPECT_GE(k.gold, 1) << "vamp's gold";
    EXPECT_GE(k.xp, 1) << "vamp's experience";
  }
  EXPECT_NE(std::find(spawned.begin(), spawned.end(), "Skeleton"), spawned.end())
      << "the marsh spawns Forest kinds";

  // The endless loop stopped its own item once, at its first kill; the others go on.
  int stopped = 0;
  for (const std::string& line : log.lines)
    if (line.find("Lua content stopped: ") != std::string::npos) {
      ++stopped;
      EXPECT_NE(line.find("Lua content stopped: loopkill:loopkill: "), std::string::npos) << line;
    }
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(held("loopkill")->session->IsAvailable());
  for (const char* id : {"vamp", "slowkill", "surge", "frost", "ward", "nan"})
    EXPECT_TRUE(held(id)->session && held(id)->session->IsAvailable()) << id;
  EXPECT_GT(held("surge")->tickScale, 0) << "surge's tick ran";
  EXPECT_FLOAT_EQ(held("nan")->killScale, -std::numeric_limits<float>::infinity());

  // NaN and infinite answers leave every stat of the player finite.
  inventory.playerStats->ForceUpdateStats();
  for (const auto& entry : engine::EnumEntries<EStat>())
    EXPECT_TRUE(std::isfinite(inventory.playerStats->GetStat(entry.value))) << entry.name;
  EXPECT_TRUE(std::isfinite(inventory.gold()));
}

}  // namespace
