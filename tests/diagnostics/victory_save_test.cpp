// A forest tier-0 win played to the final portal in this process, then read back by the real
// program started on the same data folder with "quillrun_victory_read_probe": the victory save
// probe shows what the files kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/run_state/run_state.h"
#include "diagnostics/booted_stage.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "engine/io/io.h"
#include "engine/physics/physics.h"
#include "interactables/portals.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"

namespace {

using harnesstest::BootedStageTest;
using VictorySave = BootedStageTest;

// The condition is tested before each frame and once more on return, so on success it runs twice
// in a row and must stay true when repeated. At 60 frames a second, a limit of 15 allows up to 900
// frames.
bool RunUntil(const std::function<bool()>& done, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) engine::Engine::RunFrame(1.0 / 60);
  return done();
}

// Between the fight's frames the player stays whole (the fight's own hits are not what this test
// checks) and a level-up window takes its first offer.
bool Tend() {
  UiManager* ui = UiManager::Instance.get();
  // Only a level-up screen that is shown and has offers gets a click; another kind of window, or
  // one with no offers yet, is left alone until a later call.
  if (ui && ui->encounterWindows && ui->encounterWindows->encounterInProgress)
    if (auto* screen = dynamic_cast<LevelupScreen*>(ui->encounterWindows->activeEncounterWindow.get());
        screen && screen->IsShown() && screen->upgradePicker && !screen->upgradePicker->offers.empty())
      screen->upgradePicker->OnOfferClicked(0);
  if (MyPlayer* p = MyPlayer::Instance.get(); p && p->inventory && p->inventory->playerHealth) {
    PlayerHealth& health = *p->inventory->playerHealth;
    // The max keeps a shield that is already larger, while health is simply refilled. Both are
    // renewed on each call because a frame of fighting may use them up.
    health.shield = std::max(health.shield, 1.0e6f);
    health.hp = health.maxHp;
  }
  // The constant true lets the wait conditions chain this call in front with &&, so the upkeep
  // happens on each check even while the rest of the condition is still false.
  return true;
}

// A file that cannot be opened gives an empty string, so a later search in it fails as an ordinary
// expectation.
std::string ReadLog(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(VictorySave, AWonTierReadsBackInTheNextProcess) {
  options.testStage = "final";
  Boot({}, "Forest", 0);
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<FinalFightController>() != nullptr; }, 15));
  FinalFightController* fight = engine::FindObjectOfType<FinalFightController>();
  ASSERT_TRUE(RunUntil(
      [&] {
        // The handle is tested before it is dereferenced, since the boss may not exist yet in the
        // first frames.
        return Tend() && fight->boss.get() && fight->boss->CanTakeDamage() &&
               GameManager::Instance->isPlaying && !GameManager::Instance->cutscene;
      },
      30))
      << "the boss rises and the player is delivered";
  Enemy* boss = fight->boss.get();
  auto hit = [&](float damage) {
    DamageContainer dc;
    dc.procCoefficient = 0;
    dc.damageSource = "Test";
    dc.damage = damage;
    dc.flags = DcFlags::BypassAll;
    dc.enemy = boss;
    boss->DamageExternal(dc);
  };
  // Each threshold raises a pylon set that the player charges by standing in its zones.
  for (float ratio : {0.7f, 0.45f, 0.2f}) {
    ASSERT_TRUE(RunUntil([&] { return Tend() && boss->CanTakeDamage(); }, 5));
    // The damage is the distance to the threshold, not a share of the current health. With maxHp
    // 1000 and full health the three hits are 300, 250 and 250, leaving 700, 450 and 200.
    hit(boss->hp - ratio * boss->maxHp);
    ASSERT_TRUE(fight->ArePylonsActive());
    // The set is copied because the waits below run frames of the fight, which may change
    // activePylons while this loop is still walking it.
    std::vector<engine::Handle<BossPylon>> set = fight->activePylons;
    for (const engine::Handle<BossPylon>& pylon : set) {
      ASSERT_TRUE(RunUntil([&] { return Tend() && pylon->moveTime >= 1; }, 4));
      ASSERT_TRUE(RunUntil(
          [&] {
            // The body is put back one unit above the pylon, with no velocity, before each frame,
            // so neither gravity nor a push can carry it out of the zone while the charge builds
            // up.
            if (engine::Rigidbody* body = RunState::StagePlayerBody().get()) {
              body->SetPosition(pylon->transform().position() + engine::Vector3::up);
              body->SetVelocity(engine::Vector3::zero);
            }
            return Tend() && pylon->completed;
          },
          8));
    }
  }
  ASSERT_TRUE(RunUntil(
      [&] {
        // Ten times the remaining health plus 1000 is far more than needed, and the addition keeps
        // the blow large when little health is left: 200 hp gives 3000. It repeats on each check
        // until the fight reports the defeat.
        if (Enemy* e = fight->boss.get(); e && e->CanTakeDamage()) hit(e->hp * 10 + 1000);
        return Tend() && fight->isBossDefeated();
      },
      15));
  EXPECT_EQ(MyStats::GetStat("finalBossKills"), 1) << "the final boss's death is counted";
  ASSERT_TRUE(RunUntil(
      [] {
        auto* p = engine::FindObjectOfType<InteractablePortalFinal>();
        return Tend() && p && p->gameObject().activeInHierarchy();
      },
      15));
  // The final portal's own use: the run is won, then recorded and saved.
  const std::filesystem::path progressionFile = SaveManager::GetProgressionPath();
  // An earlier save would satisfy the wait below at once. With the file removed before the portal
  // is used, its return proves a new write.
  std::filesystem::remove(progressionFile);
  ASSERT_TRUE(engine::FindObjectOfType<InteractablePortalFinal>()->Interact());
  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(progressionFile); }, 8))
      << "the progression is saved";
  // The file's existence alone does not show that the saving is over, so a further second of
  // frames runs before another process reads the folder.
  RunSeconds(1);
  // This process runs no more frames: what the next one reads is what the saves wrote.
  const std::string root = temp.path();

  const std::string program = engine::ExecutableFolder() + "/../quillrun";
  const std::filesystem::path output = std::filesystem::path(root) / "reader.txt";
  const pid_t child = ::fork();
  // The child only prepares its arguments and output and then becomes the program. If that fails,
  // _exit ends it with 127 without running the test process's exit handlers, and the parent's
  // status check fails.
  if (child == 0) {
    const std::vector<std::string> args = {program,
                                           "--headless",
                                           "--test-run",
                                           "--seed",
                                           "55",
                                           "--frames",
                                           "600",
                                           "--data-dir",
                                           root,
                                           "--log-level",
                                           "info",
                                           "--ez",
                                           "quillrun_victory_read_probe",
                                           "true"};
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must therefore stay alive and unchanged up
    // to execv; the list has to end with a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (FILE* f = std::fopen(output.c_str(), "wb")) {
      ::dup2(::fileno(f), 1);
      ::dup2(::fileno(f), 2);
    }
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal fails the first half, a nonzero exit code the second; either way
  // its captured output is shown.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadLog(output);
  const std::string log = ReadLog(std::filesystem::path(root) / "logs" / "quillrun.log");
  EXPECT_NE(log.find("Victory save probe: reloaded tier0=True, tiers=[0], characters=[Fox], tierRuns=1, "),
            std::string::npos)
      << log;
  // The line break at the end makes the count exact: finalBossKills=10 would not match.
  EXPECT_NE(log.find(", finalBossKills=1\n"), std::string::npos) << log;
}

}  // namespace
