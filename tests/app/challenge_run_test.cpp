// A challenge that acts, in the real program: a new profile's menus are walked by script (map
// selection, the challenges window, the Forest's lava and no-damage challenge, start); the lava
// rises on its schedule, the first hit on the player kills it once, the death counts the run and
// the tier's run and writes both files; the same seed plays it the same way twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "app/state_hash.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/json/json.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/trackers/challenge_rules.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/progress_buttons.h"
#include "world/world_volumes.h"

namespace {

namespace fs = std::filesystem;

// Drives the whole program twice through one challenge and reduces each run to a handful of
// numbers that can be compared. PlayTheLavaChallenge boots on a new data folder, presses its way
// through the menus, samples the lava, deals the hits and then tears everything down, so the next
// run starts from cleared statics. The runs share only the process-wide services and the `temp`
// member. A failed ASSERT leaves just the helper it stands in, which is why callers ask
// HasFatalFailure after each step.
class ChallengeRunTest : public ::testing::Test {
 protected:
  // Statics outlive a test, so whatever an earlier one in this process left behind is cleared
  // before the first boot.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
  }

  static void Frames(int n) {
    // A fixed step of 1/60 s, so loops bounded by 60 * n wait at most n seconds of game time,
    // however fast the machine is.
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  // Presses the object's button as a click does, then lets the menus move.
  static void Press(engine::GameObject* go, const char* what) {
    // A null object is accepted here and reported under `what`, so callers can pass on the result
    // of a search that found nothing.
    ASSERT_NE(go, nullptr) << what;
    ASSERT_TRUE(go->activeInHierarchy()) << what << " is not shown";
    auto* button = go->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << what;
    button->Press();
    Frames(20);
  }

  // The program's boot on a new data folder with the seed, to the open main menu. The profile has
  // won the Forest's first tier once, which opens that tier's challenges, and played no other run.
  void Boot(const char* seed) {
    // Assigning the new folder destroys the previous run's, so nothing saved by the first play can
    // reach the second.
    temp = std::make_unique<testsupport::TempFolder>();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp->path()), "");
    {
      // The profile has to be on disk before BootGame. Tier indices start at 0, so CompleteTier(0)
      // is the first tier.
      ProgressionSaveFile progression;
      progression.achievements.Add("a_firstRun");
      progression.menuMeta.GetMapProgress(EMap::Forest).CompleteTier(0);
      auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(progression.ToJson()));
      ASSERT_TRUE(encrypted.ok());
      const fs::path path = SaveManager::GetProgressionPath();
      fs::create_directories(path.parent_path());
      // The stream is a temporary: it is flushed and closed at the end of this statement, before
      // the boot starts.
      std::ofstream(path, std::ios::binary) << *encrypted;
    }
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    std::vector<const char*> args = {"quillrun", "--headless", "--seed", seed};
    auto parsed = engine::ParseCommandLine(static_cast<int>(args.size()), args.data());
    ASSERT_TRUE(parsed);
    engine::LaunchExtras::Instance() = parsed->extras;
    // Seeding comes before the boot, so random draws made while booting also follow the seed; the
    // equal hashes at the end depend on it.
    SeedRandomSources(*parsed);
    GameBootOptions boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");
    ASSERT_EQ(BootGame(boot), 0);
    testsupport::UseScriptedInput();
    int opened = 0;
    const auto token = MainMenu::A_MenuOpened.AddLambda([&] { ++opened; });
    for (int i = 0; i < 60 * 20 && !opened; ++i) Frames(1);
    // The handler holds a reference to the local `opened`, so it is removed before the assertion
    // below can return.
    MainMenu::A_MenuOpened.RemoveToken(token);
    ASSERT_EQ(opened, 1) << "the main menu did not open";
    Frames(40);
  }

  // Play, the character window's confirm, the Forest, its first tier, the challenges window, the
  // lava challenge, back, start.
  void WalkTheMenusIntoTheLavaChallenge() {
    MainMenu* menu = engine::FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    Press(&menu->btnPlay->gameObject(), "Play");
    if (HasFatalFailure()) return;
    CharacterMenu* characters = menu->tabCharacters->GetComponent<CharacterMenu>();
    ASSERT_NE(characters, nullptr);
    Press(&characters->b_confirm->gameObject(), "the character's confirm");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(menu->tabMaps->activeSelf());
    MapSelectionUi* maps = menu->mapSelectionUi.get();
    ASSERT_NE(maps, nullptr);
    engine::GameObject* forest = nullptr;
    // The search leaves `forest` null when no entry matches, and Press then fails with the name of
    // the missing step.
    for (MapEntry* e : engine::FindObjectsOfType<MapEntry>())
      if (e->mapData() && e->mapData()->eMap == EMap::Forest && e->buttonScript)
        forest = &e->buttonScript->gameObject();
    Press(forest, "the Forest");
    if (HasFatalFailure()) return;
    Press(&maps->mapStatsWindow->tierButtons[0]->gameObject(), "the first tier");
    if (HasFatalFailure()) return;
    Press(&maps->mapStatsWindow->btnChallenges->gameObject(), "the challenges button");
    if (HasFatalFailure()) return;
    ChallengesUi* challenges = maps->challengesUi.get();
    ASSERT_TRUE(challenges && challenges->gameObject().activeInHierarchy()) << "the challenges window opened";
    engine::GameObject* lava = nullptr;
    for (const auto& b : challenges->challengeButtons)
      if (b && b->challengeData() && b->challengeData()->internalName == "a_forestUntouched")
        lava = &b->gameObject();
    Press(lava, "the lava challenge");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(maps->runConfig->challenge);
    // Checked before going back, so a press that chose nothing, or another challenge, fails here
    // and not later as a stage without lava.
    ASSERT_EQ(maps->runConfig->challenge->internalName, "a_forestUntouched");
    engine::Transform* back = challenges->transform().Find("Back");
    ASSERT_NE(back, nullptr);
    Press(&back->gameObject(), "the challenges window's back");
    if (HasFatalFailure()) return;
    Press(&maps->btnConfirm->gameObject(), "start");
    if (HasFatalFailure()) return;
    // Waits up to 30 s of frames but stops at the first playing one, so the caller can read the
    // lava's height before it has had time to rise.
    for (int i = 0; i < 60 * 30 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      Frames(1);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the Forest stage plays";
  }

  // Plain values only, copied out during the run, so they stay valid after the teardown has
  // destroyed the player and the lava.
  struct Play {
    float lowY = 0, topY = 0;
    float atStart = 0;                   // the lava's height on the first playing frame
    float stageTime = 0, atMidRise = 0;  // the first frame at 20 s of stage time or more
    int deaths = 0;
    bool killedByTheNextStep = false;
    bool filesWritten = false;
    int runs = 0, tierRuns = 0;
    uint64_t hash = 0;
  };

  // ASSERT macros need a void function, so this one uses EXPECT, or ADD_FAILURE and an early
  // return. Those early returns skip the teardown at the end and leave it to the fixture.
  Play PlayTheLavaChallenge(const char* seed) {
    Play p;
    Boot(seed);
    if (HasFatalFailure()) return p;
    WalkTheMenusIntoTheLavaChallenge();
    if (HasFatalFailure()) return p;
    ChallengeModifierLava* rule = nullptr;
    // The tracker keeps ownership of its modifiers; `rule` is borrowed and must not be used after
    // the teardown.
    for (const auto& m : ChallengesTracker::challengeModifiers)
      if (auto* r = dynamic_cast<ChallengeModifierLava*>(m.get())) rule = r;
    if (!rule || !rule->lavaObject) {
      ADD_FAILURE() << "the run's lava rule made no lava";
      return p;
    }
    Water* water = rule->lavaObject->GetComponent<Water>();
    EXPECT_TRUE(water && water->isDamageZone) << "the lava burns";
    p.lowY = rule->lowPosition.y;
    p.topY = rule->topPosition.y;
    p.atStart = rule->lavaObject->transform().position().y;
    MyPlayer* player = MyPlayer::Instance.get();
    if (!player || !player->inventory || !player->inventory->playerHealth) {
      ADD_FAILURE() << "no stage player";
      return p;
    }
    PlayerHealth& health = *player->inventory->playerHealth;
    // The handler writes into the local `p`, so it has to be removed before this function returns.
    // No return lies between here and the removal.
    const auto died = PlayerHealth::A_Died.AddLambda([&] { ++p.deaths; });
    // Up to 20 s of the stage, kept out of the enemies' reach and of the lava's.
    for (int i = 0; i < 60 * 40 && MyTime::stageTimer < 20; ++i) {
      // Set again before every frame, so the protection holds even if the game changes these
      // fields while it runs.
      player->isInvincible = true;
      player->damageCooldownOverAtTime = 1e9f;
      Frames(1);
      if (auto* windows = engine::FindObjectOfType<EncounterWindows>();
          MyTime::paused && windows && windows->activeEncounterWindow)
        windows->RewardFinished();
    }
    // The loop ends on the first frame at 20 s or later, or after 2400 frames. The actual time is
    // kept because the expected height is worked out from it, not from a round 20.
    p.stageTime = MyTime::stageTimer;
    p.atMidRise = rule->lavaObject->transform().position().y;
    EXPECT_EQ(p.deaths, 0) << "nothing hit the player before the check";

    // The first hit, a blocked one too, kills at the next physics step, once.
    const std::string stats = SaveManager::GetStatsPath(), progression = SaveManager::GetProgressionPath();
    // Both files are deleted just before the hit, so finding them afterwards proves that they were
    // written after it.
    fs::remove(stats);
    fs::remove(progression);
    DamageContainer hit;
    hit.damage = 1;
    hit.damageSource = "Test";
    // The invincibility and the long cooldown from the loop are not lifted here, so this is the
    // blocked kind of hit.
    health.Damage(hit, false);
    engine::Engine::RunFrame(0.03);  // one physics step or two
    p.killedByTheNextStep = health.IsDead();
    // More hits after the death, with frames between them, give a second death the chance to show
    // up in `p.deaths`.
    for (int i = 0; i < 3; ++i) {
      DamageContainer again;
      again.damage = 1;
      health.Damage(again, false);
      Frames(10);
    }
    for (int i = 0; i < 60 * 6 && !(fs::exists(stats) && fs::exists(progression)); ++i) Frames(1);
    p.filesWritten = fs::exists(stats) && fs::exists(progression);
    PlayerHealth::A_Died.RemoveToken(died);
    p.runs = static_cast<int>(MyStats::GetStat("runs"));
    if (SaveManager::Instance && SaveManager::Instance->progression)
      p.tierRuns =
          SaveManager::Instance->progression->menuMeta.GetMapProgress(EMap::Forest).GetNumTierRuns(0);
    // Taken before the teardown, which clears the state being hashed.
    p.hash = GameStateHash();
    // The fixture runs this again after the test, so it must stay harmless when repeated.
    TearDown();
    return p;
  }

  std::unique_ptr<testsupport::TempFolder> temp;
};

// Smoothstep: flat at both ends and clamped outside 0 to 1. For s = 0.5 it gives 3 * 0.25 - 2 *
// 0.125 = 0.5.
float Smooth(float s) {
  s = std::clamp(s, 0.0f, 1.0f);
  return 3 * s * s - 2 * s * s * s;
}

TEST_F(ChallengeRunTest, TheLavaAndNoDamageChallengeFromTheMenusRisesEndsAtTheFirstHitAndRepeatsWithItsSeed) {
  const Play a = PlayTheLavaChallenge("11");
  if (HasFatalFailure()) return;
  EXPECT_LT(a.lowY, a.topY);
  EXPECT_NEAR(a.atStart, a.lowY, 1e-3) << "it waits below the terrain at first";
  // Also stops the test when the play gave up early without a fatal failure, since stageTime is
  // then still 0.
  ASSERT_GE(a.stageTime, 20.0f);
  EXPECT_LT(a.stageTime, 20.1f);
  // At 20 s the argument is (20 - 5) / 30 = 0.5, so the lava should be halfway between lowY and
  // topY. Before 5 s the clamp keeps it at lowY.
  EXPECT_NEAR(a.atMidRise, a.lowY + (a.topY - a.lowY) * Smooth((a.stageTime - 5) / 30), 0.05f)
      << "from 5 s of stage time it rises over 30 s: near half way at 20 s";
  EXPECT_TRUE(a.killedByTheNextStep) << "a hit of 1 kills under no damage";
  EXPECT_EQ(a.deaths, 1) << "killed once, whatever hits later";
  EXPECT_TRUE(a.filesWritten) << "the statistics and the progression are saved at the end";
  EXPECT_EQ(a.runs, 1);
  EXPECT_EQ(a.tierRuns, 1);

  const Play b = PlayTheLavaChallenge("11");
  // Compared exactly, without a tolerance: with the same seed and the same fixed steps, even the
  // floats must repeat.
  EXPECT_EQ(b.atMidRise, a.atMidRise);
  EXPECT_EQ(b.deaths, 1);
  EXPECT_EQ(FormatStateHash(b.hash), FormatStateHash(a.hash));
}

}  // namespace
