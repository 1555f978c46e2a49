// Lua stat mods in the real program: every fixture in the data folder's "Mods", the program's own
// boot (the start-up hook and the run hooks), a test run into the first stage. The good mods load
// onto the stage player, each bad one is skipped once with its reason, the malicious ones end on
// their limits and reach nothing, and the stage plays on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "player/my_player.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/engine_fixture.h"
#include "support/lua_library.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/menus/main_menu.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/stat";

class StatModsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
    testsupport::UseBuiltLuaLibrary();
    options.contentDir = testsupport::ContentDir();
    options.headless = true;
  }
  void TearDown() override {
    testsupport::EndRealBootTest();
    InstallRunHooks();
  }

  // Every fixture, the escaping one aimed at a marker in the test's folder, and the two the
  // repository cannot hold: a script that is a link to /dev/zero and one that is a FIFO.
  void InstallEveryFixture() {
    const std::string mods = temp / "files/Mods";
    fs::create_directories(mods);
    fs::copy(kFixtures, mods, fs::copy_options::recursive);
    std::ifstream in(kFixtures + "/escape/main.lua");
    std::stringstream script;
    script << in.rdbuf();
    std::string text = script.str();
    const std::string placeholder = "\"escape-marker\"";
    text.replace(text.find(placeholder), placeholder.size(), "\"" + marker() + "\"");
    std::ofstream(mods + "/escape/main.lua", std::ios::trunc) << text;
    for (const char* name : {"devzero", "fifo"}) {
      fs::create_directories(mods + "/" + name);
      std::ofstream(mods + "/" + name + "/manifest.json")
          << "{\"id\": \"" << name << "\", \"api\": 1, \"enabled\": true, \"hook\": \"damage_multiplier\"}";
    }
    ASSERT_EQ(::symlink("/dev/zero", (mods + "/devzero/main.lua").c_str()), 0);
    ASSERT_EQ(::mkfifo((mods + "/fifo/main.lua").c_str(), 0600), 0);
  }
  std::string marker() const { return temp / "escape-marker"; }

  void BootAndStartTheRun() {
    ASSERT_EQ(BootGame(options), 0);
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(MapController::IsMainMenu());
    options.testRun = true;
    ASSERT_EQ(StartGameRun(options), 0);
    for (int i = 0; i < 60 * 10 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the stage did not start";
  }

  testsupport::TempFolder temp;
  GameBootOptions options;
};

TEST_F(StatModsRunTest, GoodModsLoadOntoTheStagePlayerAndEveryBadOneIsSkippedOnce) {
  InstallEveryFixture();
  testsupport::LogCapture log;
  BootAndStartTheRun();
  std::vector<std::string> loaded, skipped;
  for (const std::string& line : log.lines) {
    if (line.starts_with("I Lua mod loaded: ")) loaded.push_back(line.substr(18, line.find(' ', 18) - 18));
    if (line.starts_with("W Lua mod skipped: ")) skipped.push_back(line.substr(19, line.find(':', 19) - 19));
  }
  // armor has two hooks, so two lines.
  EXPECT_EQ(loaded, (std::vector<std::string>{"armor", "armor", "escape", "fast", "pager-1", "pager-2",
                                              "pager-3", "pager-4", "pager-5", "pager-6", "pager-7"}));
  EXPECT_EQ(skipped, (std::vector<std::string>{"Fast", "devzero", "fifo", "gc", "loop", "membomb", "nul",
                                               "pattern", "pcall-loop", "syntax", "zero"}));
  EXPECT_TRUE(log.Contains("W Lua mod skipped: loop: script:2: script exceeded its budget"));
  EXPECT_TRUE(log.Contains("W Lua mod skipped: membomb: not enough memory"));
  EXPECT_TRUE(log.Contains("I Lua mod loaded: escape xp_multiplier=1"));
  EXPECT_FALSE(fs::exists(marker())) << "the escaping script wrote its marker";

  // On the stage player: fast's modifier, read by the stat at once.
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory);
  PlayerInventory& inventory = *player->inventory;
  auto fast = inventory.statInventory->movingStats.find("lua-mod/fast");
  ASSERT_NE(fast, inventory.statInventory->movingStats.end());
  EXPECT_EQ(fast->second->modification, 1.25f);
  EXPECT_EQ(fast->second->stat, EStat::MoveSpeedMultiplier);
  EXPECT_NE(inventory.statInventory->movingStats.find("lua-mod/armor/stat_add:Armor"),
            inventory.statInventory->movingStats.end());
  // The stat is a quarter above what it is without the mod.
  const float with = inventory.playerStats->GetStat(EStat::MoveSpeedMultiplier);
  const StatModifierPtr kept = fast->second;
  inventory.statInventory->RemoveMovingStat("lua-mod/fast");
  inventory.statInventory->Tick();
  inventory.playerStats->ForceUpdateStats();
  EXPECT_FLOAT_EQ(with, inventory.playerStats->GetStat(EStat::MoveSpeedMultiplier) * 1.25f);
  inventory.statInventory->ChangeMovingStat("lua-mod/fast", kept);

  // The stage plays on: a few more seconds of it, without an error.
  const int errorsBefore = log.Errors();
  for (int i = 0; i < 180; ++i) engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(log.Errors(), errorsBefore);
  EXPECT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
}

}  // namespace
