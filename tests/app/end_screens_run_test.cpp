// The end screens in the program's own run: die on the default run's stage and go through the
// wipe, the banner, continue and the statistics page to the main menu; win the tier and go through
// the victory card to the statistics page; and pause, open the map page and resume.
#include "app/game_boot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "interactables/detect_interactables.h"
#include "interactables/portals.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/run_stats.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/framework/ui_animation.h"
#include "ui/framework/window_manager.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/victory_screen.h"

namespace {

// A fixture for tests that need a stage already in play. The engine, the saves and the game's
// managers are process-wide statics, so both SetUp and TearDown reset them; a test must not count
// on anything an earlier one left behind.
class EndScreensRunTest : public ::testing::Test {
 protected:
  // The resets come before the boot so that it starts from empty statics and a new data folder. A
  // failed assertion here makes GoogleTest skip the test body, but TearDown still runs.
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    options.contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
    options.headless = true;
    options.testRun = true;  // the first map's run, as a plain launch's menu would start it
    ASSERT_EQ(BootGame(options), 0);
    ASSERT_EQ(StartGameRun(options), 0);
    // Until the spawn portal has delivered the player and the game manager plays.
    for (int i = 0; i < 900 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frame();
    // The loop above ends either on success or after 900 frames, which is 15 s of engine time, so
    // the state is checked again to tell the two apart.
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the default run did not start playing";
    // The tests dereference these objects without checks of their own, so a missing one has to
    // stop them here.
    ASSERT_TRUE(UiManager::Instance && UiManager::Instance->deathScreen && UiManager::Instance->pause);
  }
  // This also runs after a failed test, at whatever point it stopped, so no step may assume that a
  // stage or a player exists. The run hooks are installed last, after all the resets, for the
  // tests that follow in this process.
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    AndroidControllerBindings::Unload();
    // The temp folder is deleted with the fixture, after this method, so the engine's app folders
    // are cleared while it still exists.
    engine::SetAppFolders({});
    InstallRunHooks();
  }
  // The step is fixed, so the waits below count engine time and not the machine's speed: 60 frames
  // are one second.
  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  // Frames until `done` holds, at most `seconds` of engine time; true when it held.
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    // The condition is tested before each frame, so one that already holds runs no frame, and 0.5
    // s allows at most 30. It is called once more for the result, so a condition with side effects
    // must bear a repeated call and still hold then.
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }
  // The press goes straight to the Button component, not through pointer input. A failed assertion
  // in here returns only from this helper; the calling test carries on with its next line.
  static void Click(engine::GameObject* button) {
    ASSERT_NE(button, nullptr);
    auto* b = button->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr);
    b->Press();
  }

  testsupport::TempFolder temp;
  GameBootOptions options;
};

TEST_F(EndScreensRunTest, DyingGoesThroughTheWipeBannerContinueAndStatisticsToTheMainMenu) {
  DeathScreen& screen = *UiManager::Instance->deathScreen;
  MyPlayer::Instance->inventory->playerHealth->KillPlayer();
  ASSERT_TRUE(RunUntil([&] { return screen.transitionStarted; }, 4)) << "the death sequence starts the screen";
  // From here on game time stands still. The waits that follow still move on because RunUntil
  // counts engine frames.
  EXPECT_TRUE(MyTime::paused);
  ASSERT_TRUE(screen.blocksUi);
  EXPECT_TRUE(screen.blocksUi->gameObject().activeInHierarchy()) << "the wipe";
  ASSERT_TRUE(RunUntil([&] { return screen.deadUiWindow->activeSelf(); }, 2.2f));
  EXPECT_FALSE(screen.blocksUi->gameObject().activeSelf());
  EXPECT_NE(engine::RenderSystem::lastFrame().ui.Find("DeathBanner"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return screen.b_continue->gameObject().activeSelf(); }, 1.4f)) << "continue";
  // A condition that never holds turns RunUntil into a plain wait, here 150 frames; its false
  // result is expected and ignored.
  RunUntil([] { return false; }, 2.5f);  // it scales in
  Click(&screen.b_continue->gameObject());
  EXPECT_TRUE(screen.statsWindow->activeInHierarchy()) << "the statistics page";
  EXPECT_FALSE(screen.b_continue->gameObject().activeSelf());
  EXPECT_FALSE(screen.victoryScreen->activeSelf()) << "no tier victory";
  // lastFrame still holds the picture from before the click, so one more frame has to be drawn
  // before the page can be looked up in it.
  Frame();
  EXPECT_NE(engine::RenderSystem::lastFrame().ui.Find("SummaryStats"), nullptr);
  EXPECT_EQ(screen.statsWindow->GetComponentInChildren<DeathStatsUi>()->t_stats->text().find("Missing"), std::string::npos);

  engine::Transform* menu = screen.statsWindow->transform().Find("MenuButton");
  ASSERT_NE(menu, nullptr);
  MyButton* hovered = ButtonManager::GetCurrentButton();
  // With no current button the comparison gets a null pointer and fails with a message instead of
  // crashing.
  EXPECT_EQ(hovered ? &hovered->gameObject() : nullptr, &menu->gameObject()) << "Return leaves from the menu button";
  Click(&menu->gameObject());
  ASSERT_TRUE(RunUntil([] { return !GameManager::Instance; }, 5)) << "the stage is left";
  EXPECT_TRUE(RunState::IsMainMenu());
  // The death was the fresh profile's first run: counted once, for its tier, and its quest follows.
  EXPECT_EQ(MyStats::GetStat("runs"), 1);
  EXPECT_EQ(SaveManager::Instance->progression->menuMeta.GetMapProgress(EMap::Forest).GetNumTierRuns(0), 1);
  EXPECT_TRUE(RunUntil([] { return MyAchievements::IsAchievementDone("a_firstRun"); }, 3));
}

TEST_F(EndScreensRunTest, AfterTheTiersFinalBossFellTheEndShowsTheCardCountsAndContinuesToTheStatistics) {
  ASSERT_TRUE(MapController::IsTierFinalStage()) << "the default run is tier 0, whose last stage is the first";
  DeathScreen& screen = *UiManager::Instance->deathScreen;
  MyPlayer& player = *MyPlayer::Instance;
  PlayerHealth& health = *player.inventory->playerHealth;

  // Taken before the boss is called, so that the growth of the saved total can later be compared
  // with the run's own count.
  const int silverBefore = SaveManager::Instance->progression->silver;
  // The altar, used as the player's Interact action does, calls the stage's boss; each boss takes
  // a hit past its health through the damage path.
  auto* altar = engine::FindObjectOfType<InteractableBossSpawner>();
  ASSERT_NE(altar, nullptr) << "the stage has its boss altar";
  altar->transform().SetPosition(player.transform().position() + player.transform().forward() * 2.0f);
  // The altar was moved by its transform alone; its collider has to follow before the detector
  // looks for it.
  engine::Physics::SyncTransforms();
  // Any other interactable within 12 units could be hovered in the altar's place. The tags are not
  // put back, as this test uses no further interactable.
  for (BaseInteractable* other : engine::FindObjectsOfType<BaseInteractable>())
    if (other != altar && (other->transform().position() - player.transform().position()).magnitude() < 12)
      other->gameObject().SetTag("Untagged");  // the stage's own objects near the spawn step aside
  auto* detector = player.GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr);
  ASSERT_TRUE(RunUntil([&] { return detector->currentInteractable.get() == altar; }, 0.5f))
      << "the altar is hovered";
  detector->TryInteract();
  ASSERT_TRUE(altar->bossEnemies && !altar->bossEnemies->empty()) << "the stage's boss was summoned";
  // Both the action and the condition of the wait: RunUntil calls it before every frame, so a boss
  // that cannot take damage yet is simply tried again on the next one.
  auto strike = [&] {
    health.hp = health.maxHp;  // the boss's blows do not end the run first
    for (const engine::Handle<Enemy>& boss : *altar->bossEnemies)
      if (Enemy* e = boss.get(); e && e->CanTakeDamage()) {
        DamageContainer dc;
        dc.procCoefficient = 0;
        dc.damageSource = "Test";
        // Ten times the health left plus 1000: a boss with 500 hp takes 6000, and the fixed part
        // keeps the hit large when little health is left.
        dc.damage = e->hp * 10 + 1000;
        dc.flags = DcFlags::BypassAll;
        dc.enemy = e;
        e->DamageExternal(dc);
      }
    // Both parts are needed: one defeat must be counted, and with several bosses the wait goes on
    // until the last has left the list.
    return altar->numBossesDefeated >= 1 && altar->bossEnemies->empty();
  };
  ASSERT_TRUE(RunUntil(strike, 10)) << "the boss falls";
  EXPECT_TRUE(screen.tierVictory) << "the tier's boss fell on its last stage";

  // The kill's silver flies to the player; the card counts what the run earned.
  ASSERT_TRUE(RunUntil([&] { return SaveManager::Instance->progression->silver > silverBefore; }, 5))
      << "the boss's silver reaches the player";
  // The wait above ends at the first silver to arrive; another second lets the rest land before
  // the amount is fixed for the later comparisons.
  RunUntil([] { return false; }, 1);
  const int silver = RunStats::GetStat("silverEarned");
  EXPECT_EQ(silver, SaveManager::Instance->progression->silver - silverBefore);
  EXPECT_GE(silver, 1);

  // The boss's fall leaves the run going; the player's death is what brings up the end screens,
  // now with the tier won.
  health.KillPlayer();
  ASSERT_TRUE(RunUntil([&] { return screen.b_continue->gameObject().activeSelf(); }, 6)) << "continue";
  RunUntil([] { return false; }, 2.5f);  // it scales in
  Click(&screen.b_continue->gameObject());
  auto* card = screen.victoryScreen->GetComponent<VictoryScreen>();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(screen.victoryScreen->activeSelf()) << "a tier won shows its card first";
  EXPECT_TRUE(card->content->activeSelf());
  ASSERT_TRUE(RunUntil([&] { return card->btnContinue->activeSelf(); }, 4)) << "counted, then continue";
  EXPECT_EQ(card->maxSilver, silver);
  EXPECT_EQ(card->extraText->text(), VictoryScreen::SilverText(silver));
  RunUntil([] { return false; }, 0.6f);
  Click(card->btnContinue.get());
  EXPECT_FALSE(screen.victoryScreen->activeSelf());
  EXPECT_TRUE(screen.statsWindow->activeInHierarchy());
  auto* summary = screen.statsWindow->GetComponentInChildren<DeathStatsUi>();
  ASSERT_TRUE(summary && summary->t_gold && summary->t_silver);
  // The plus sign and the space enclose the number, so an amount of 3 is not found in "+30 " or
  // "+13 ".
  EXPECT_NE(summary->t_silver->text().find("+" + std::to_string(silver) + " "), std::string::npos)
      << summary->t_silver->text();
  EXPECT_NE(summary->t_gold->text().find("+" + std::to_string(RunStats::GetStat("goldEarned")) + " "),
            std::string::npos)
      << summary->t_gold->text();
  EXPECT_GT(RunStats::GetStat("bossKills"), 0) << "the boss's kill was counted";
}

TEST_F(EndScreensRunTest, PausingOpensTheMapPageAndResumes) {
  PauseUi& pause = *UiManager::Instance->pause;
  const float before = MyTime::time;
  pause.Pause();
  ASSERT_TRUE(pause.IsPaused());
  RunUntil([] { return false; }, 0.5f);
  // Exact equality is meant: 30 engine frames have run, and not even one step may have reached the
  // game's clock.
  EXPECT_EQ(MyTime::time, before) << "the stage is frozen";
  Frame();
  EXPECT_NE(engine::RenderSystem::lastFrame().ui.Find("PauseTitle"), nullptr);
  // A missing name gives null, which Click reports as a failure, so the calls below need no check
  // of their own.
  auto child = [](engine::GameObject* page, const char* name) -> engine::GameObject* {
    engine::Transform* t = page->transform().Find(name);
    return t ? &t->gameObject() : nullptr;
  };
  Click(child(pause.main.get(), "PauseMap"));
  EXPECT_TRUE(pause.map->activeInHierarchy());
  Click(child(pause.map.get(), "PauseMapPageBack"));
  EXPECT_TRUE(pause.main->activeInHierarchy());
  Click(child(pause.main.get(), "PauseResume"));
  EXPECT_FALSE(pause.IsPaused());
  RunUntil([] { return false; }, 0.5f);
  EXPECT_GT(MyTime::time, before) << "play goes on";
}

}  // namespace
