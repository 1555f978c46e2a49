// The launch switches the menus read: the desert preselection and the probe chain at the menu's
// start, the graveyard and crypt-limit switches when a run starts.
#include "ui/menus/menu_probes.h"

#include <gtest/gtest.h>

#include "engine/launch/launch.h"
#include "engine/render/render.h"
#include "progression/challenge_data.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_selection.h"

namespace {

// Each test gets a menu object carrying a MainMenu and a MapSelectionUi, whose run configuration
// starts on the forest at tier 1, with three maps in the registry and no launch switch on. A test
// turns switches on through On, calls the probes directly or by way of StartMap, and reads the
// outcome from that run configuration and the captured log.
class MenuProbesTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The extras are one shared instance, so a switch left on by an earlier test would act here
    // too. They are cleared at both ends.
    engine::LaunchExtras::Instance().Clear();
    saves = std::make_unique<testsupport::TestSaves>();
    SaveManager::loaded = true;
    registry = std::make_unique<testsupport::TestRegistry>();
    forest = registry->AddMap(EMap::Forest, 3);
    desert = registry->AddMap(EMap::Desert, 3);
    graveyard = registry->AddMap(EMap::Graveyard, 2);
    engine::GameObject* object = engine::GameObject::Create("Menu");
    object->SetActive(false);
    menu = object->AddComponent<MainMenu>();
    selection = object->AddComponent<MapSelectionUi>();
    selection->runConfig = std::make_shared<RunConfig>();
    selection->runConfig->mapData = forest;
    // Tier 1 instead of 0, so that a probe setting the tier to 0 leaves a change the tests can
    // see.
    selection->runConfig->mapTierIndex = 1;
    menu->mapSelectionUi = selection;
    MenuProbes::Install();
  }
  void TearDown() override {
    MenuProbes::Uninstall();
    MenuProbes::displayBinding = nullptr;
    engine::LaunchExtras::Instance().Clear();
    // Released in the reverse order of their creation, and before the base fixture takes the
    // engine down.
    registry.reset();
    saves.reset();
    EngineTest::TearDown();
  }
  void On(const char* key) { engine::LaunchExtras::Instance().PutBoolean(key, true); }

  std::unique_ptr<testsupport::TestSaves> saves;
  std::unique_ptr<testsupport::TestRegistry> registry;
  std::shared_ptr<MapData> forest, desert, graveyard;
  MainMenu* menu = nullptr;
  MapSelectionUi* selection = nullptr;
};

TEST_F(MenuProbesTest, NoSwitchChangesNothingAndLogsNothing) {
  testsupport::LogCapture log;
  MenuProbes::Launch(*menu);
  MenuProbes::OnStartMap(*selection);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(selection->runConfig->mapData, forest);
  EXPECT_EQ(selection->runConfig->mapTierIndex, 1);
}

TEST_F(MenuProbesTest, DesertPreselectsTheDesertWithoutALine) {
  On("quillrun_desert_probe");
  testsupport::LogCapture log;
  MenuProbes::Launch(*menu);
  EXPECT_EQ(selection->runConfig->mapData, desert);
  EXPECT_EQ(selection->runConfig->stageData, (*desert->stages)[0]);
  EXPECT_EQ(selection->runConfig->mapTierIndex, 0);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(MenuProbesTest, GraveyardSwitchPicksTheGraveyardsFirstStage) {
  On("quillrun_graveyard_probe");
  testsupport::LogCapture log;
  std::vector<std::shared_ptr<RunConfig>> started;
  // StartMap hands its run configuration to this hook, so the switch is tested on the path a
  // player's start takes.
  MapSelectionUi::startNewMap = [&](std::shared_ptr<RunConfig> c) { started.push_back(c); };
  selection->StartMap();
  // The hook is static and holds references to this test's locals, so it has to be cleared before
  // they go out of scope.
  MapSelectionUi::startNewMap = nullptr;
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]->mapData, graveyard);
  EXPECT_EQ(started[0]->mapTierIndex, 0);
  EXPECT_EQ(started[0]->stageData, (*graveyard->stages)[0]);
  EXPECT_TRUE(log.Contains("I Graveyard probe: selected Graveyard"));
}

TEST_F(MenuProbesTest, CryptLimitSwitchSetsTheChallengeWhenItIsOne) {
  On("quillrun_crypt_limit_probe");
  MenuProbes::OnStartMap(*selection);
  EXPECT_EQ(selection->runConfig->challenge, nullptr);  // no such challenge in the registry
  auto challenge = std::make_shared<ChallengeData>();
  challenge->internalName = "a_graveyard1_crypt 1";
  registry->data.achievementsData[challenge->internalName] = challenge;
  // The capture opens after the first call, so the line found below belongs to the second one.
  testsupport::LogCapture log;
  MenuProbes::OnStartMap(*selection);
  EXPECT_EQ(selection->runConfig->challenge, challenge);
  EXPECT_TRUE(log.Contains("I Crypt limit probe: selected a_graveyard1_crypt 1"));
}

TEST_F(MenuProbesTest, OnlyTheFirstSwitchedOnRowOfTheChainActs) {
  On("quillrun_challenge_reload_probe");
  On("quillrun_rebind_reload_probe");
  // Each action comes back with Key appended, so Jump appears as JumpKey in the logged line.
  MenuProbes::displayBinding = [](std::string_view action) { return std::string(action) + "Key"; };
  testsupport::LogCapture log;
  // Both switches are on, yet a single line appears: the challenge row stands before the rebind
  // row and ends the chain.
  MenuProbes::Launch(*menu);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "I Challenge completion reload: challengeFound=False, unlocked=False, completedCount=0");
  engine::LaunchExtras::Instance().Remove("quillrun_challenge_reload_probe");
  MenuProbes::Launch(*menu);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1], "I Rebind probe reload: jump=JumpKey, interact=InteractKey, aim=AimKey");
  // A row without a factory still ends the chain.
  On("quillrun_selection_probe");
  // The rebind switch is still on, so a third line would appear if the chain went on past the
  // selection row. The count staying at 2 shows that it stops there.
  MenuProbes::Launch(*menu);
  EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
