// The clocks (stage countdown, final swarm count-up in red, the crypt's countdown, the speedrun
// cap, redraws only on a new second), the final-swarm silver panel's multiplier and words, and the
// time-freeze vignette, swirl and sounds.
#include "ui/hud/hud_timers.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/effects/player_status_effects.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/challenge_modifier_speedrun.h"
#include "progression/challenges_tracker.h"
#include "run/run/game_manager.h"
#include "support/combat_stage.h"
#include "support/localization_tables.h"
#include "ui/hud/hud_services.h"

namespace {

// Drives the HUD timers against a live combat stage, mostly by writing MyTime's static counters by
// hand and then calling the update under test or stepping frames. FinalSwarmTest and
// TimeFreezeTest build their own elements on this fixture's stage and canvas, so their SetUp calls
// the base first and their TearDown calls it last. The HudServices hooks, MyTime counters,
// challenge lists and localization are shared by the whole process, which is why SetUp replaces or
// zeroes what the tests use and TearDown puts back what would leak. A timer is stepped once before
// its labels are read.
class HudTimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage = std::make_unique<combattest::CombatStage>();
    stage->enemyManager->summonerController = std::make_unique<SummonerController>();
    savedMax = HudServices::stageTimeMax;
    // Reads stageMax at each call, so a test can change the stage length halfway, as the speedrun
    // test does with 300. The lambda holds this fixture's address and must not outlive it.
    HudServices::stageTimeMax = [this] { return stageMax; };
    // These are statics, so a value left by an earlier test would shift every expected clock text.
    MyTime::stageTimer = MyTime::runTimer = MyTime::finalSwarmTimer = MyTime::cryptTimer = 0;
    canvas = engine::ui::CreateCanvas("HUD");
  }
  void TearDown() override {
    // Put back while the fixture still exists, because the hook set in SetUp points into it.
    HudServices::stageTimeMax = savedMax;
    ChallengesTracker::challengeModifiers.clear();
    ChallengesTracker::modifierNames.clear();
    testsupport::ClearLocalization();
    stage.reset();
  }
  // Builds a timer with just its two labels. The font size of 36 is the baseline: the swarm must
  // leave it alone, and the crypt's 50 must return to it.
  GameTimer* MakeTimer() {
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "Timers");
    auto* timer = root->gameObject().AddComponent<GameTimer>();
    timer->t_timerRun = engine::ui::CreateChild<engine::Label>(root->transform(), "Run");
    timer->t_timerStage = engine::ui::CreateChild<engine::Label>(root->transform(), "Stage");
    timer->t_timerStage->fontSize = 36;
    return timer;
  }
  // The limit needs both entries: the modifier object carries the minutes, and the name in
  // modifierNames marks the challenge as active. Dropping only the name is enough to lift the
  // limit.
  void Speedrun(float minutes) {
    auto speedrun = std::make_unique<ChallengeModifierSpeedrun>();
    speedrun->internalName = "speedrun";
    speedrun->timeLimitMinutes = minutes;
    ChallengesTracker::challengeModifiers.push_back(std::move(speedrun));
    ChallengesTracker::modifierNames.insert("speedrun");
  }
  std::string StageText(GameTimer* t) { return t->t_timerStage->text(); }

  std::unique_ptr<combattest::CombatStage> stage;
  decltype(HudServices::stageTimeMax) savedMax;
  float stageMax = 600;
  engine::Canvas* canvas = nullptr;
};

TEST_F(HudTimersTest, TheStageClockCountsDownInWholeSeconds) {
  GameTimer* timer = MakeTimer();
  stage->Steps(1);
  EXPECT_EQ(StageText(timer), "10:00");
  EXPECT_EQ(timer->t_timerRun->text(), "<size=110%><sprite name=clock></size> 0:00");
  // 600 - 0.01 leaves 599.99 s, which floors to 599 s, so the shown time drops a second almost at
  // once.
  MyTime::stageTimer = 0.01f;
  timer->UpdateTimers();
  EXPECT_EQ(StageText(timer), "9:59") << "whole seconds are floored";
  // 600 - 601 gives -1 s, which has to be clamped before it is split into minutes and seconds.
  MyTime::stageTimer = 601;
  timer->UpdateTimers();
  EXPECT_EQ(StageText(timer), "0:00") << "a negative rest";
  // The run clock counts up and floors too: 754.9 becomes 754, which is 12 * 60 + 34.
  MyTime::runTimer = 754.9f;
  timer->UpdateTimers();
  EXPECT_EQ(timer->t_timerRun->text(), "<size=110%><sprite name=clock></size> 12:34");
}

TEST_F(HudTimersTest, ATextIsRedrawnOnlyWhenItsMinutesOrSecondsChange) {
  GameTimer* timer = MakeTimer();
  stage->Steps(1);
  // The first step has already drawn both labels, so the count is compared with this baseline and
  // not with zero.
  const int before = timer->redraws();
  // The three values leave 599.8, 599.5 and 599.1 s. All floor to 599, so only the first of the
  // updates may redraw.
  MyTime::stageTimer = 0.2f;
  timer->UpdateTimers();
  MyTime::stageTimer = 0.5f;
  timer->UpdateTimers();
  MyTime::stageTimer = 0.9f;
  timer->UpdateTimers();
  EXPECT_EQ(timer->redraws(), before + 1) << "9:59 is drawn once";
}

TEST_F(HudTimersTest, TheFinalSwarmCountsUpInRedAndTurnsWhiteWhenOver) {
  GameTimer* timer = MakeTimer();
  stage->Steps(1);
  stage->enemyManager->summonerController->isFinalSwarmStarted = true;
  // In the swarm the clock shows time survived instead of time left: 75.5 floors to 75 s, or 1:15.
  MyTime::finalSwarmTimer = 75.5f;
  timer->UpdateTimers();
  EXPECT_EQ(StageText(timer), "1:15");
  EXPECT_EQ(timer->t_timerStage->color, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(timer->t_timerStage->fontSize, 36) << "no font change for the swarm";
  // Clearing the flag must undo the colour as well, since the label keeps whatever colour the
  // swarm gave it.
  stage->enemyManager->summonerController->isFinalSwarmStarted = false;
  timer->UpdateTimers();
  EXPECT_EQ(timer->t_timerStage->color, engine::Color(1, 1, 1, 1));
}

TEST_F(HudTimersTest, TheCryptShowsNothingBeforeItsTimerThenRedAtFifty) {
  GameTimer* timer = MakeTimer();
  stage->Steps(1);
  stage->gameManager->isCrypt = true;
  // The time to complete is known here but the countdown has not been started, so the label must
  // be blank and not show 1:30.
  stage->gameManager->dungeonTimeToComplete = 90;
  timer->UpdateTimers();
  EXPECT_EQ(StageText(timer), "");
  stage->gameManager->StartDungeonTimer();
  // 90 - 30.5 leaves 59.5 s, floored to 0:59.
  MyTime::cryptTimer = 30.5f;
  timer->UpdateTimers();
  EXPECT_EQ(StageText(timer), "<size=110%><sprite name=clock></size> 0:59");
  EXPECT_EQ(timer->t_timerStage->color, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(timer->t_timerStage->fontSize, 50);
  // The same label serves the stage and the crypt, so leaving the crypt has to restore both size
  // and colour.
  stage->gameManager->isCrypt = false;
  timer->UpdateTimers();
  EXPECT_EQ(timer->t_timerStage->fontSize, 36) << "back on the stage the font returns";
  EXPECT_EQ(timer->t_timerStage->color, engine::Color(1, 1, 1, 1));
}

TEST_F(HudTimersTest, TheSpeedrunLimitCapsTheStageAndCryptClocks) {
  GameTimer* timer = MakeTimer();
  // Ten minutes is 600 s of run time, measured on runTimer and not on the stage's own timer.
  Speedrun(10);
  stage->Steps(1);
  MyTime::runTimer = 550;  // 50 s of the run's limit left
  stageMax = 300;
  MyTime::stageTimer = 120;  // 3 minutes of stage left
  timer->UpdateTimers();
  // The smaller rest wins: 600 - 550 = 50 s of the run against 300 - 120 = 180 s of the stage.
  EXPECT_EQ(StageText(timer), "0:50");
  EXPECT_EQ(GameTimer::GetForcedTime(), 50);
  stage->gameManager->isCrypt = true;
  stage->gameManager->dungeonTimeToComplete = 300;
  stage->gameManager->StartDungeonTimer();
  // One second later the run has 49 s left, far less than the crypt's 300, so the cap decides here
  // too.
  MyTime::runTimer = 551;
  timer->UpdateTimers();
  EXPECT_EQ(StageText(timer), "<size=110%><sprite name=clock></size> 0:49") << "the crypt clock likewise";
  // 600 - 700 is -100, but the result stops at 0 because -1 is the answer for having no limit at
  // all.
  MyTime::runTimer = 700;
  EXPECT_EQ(GameTimer::GetForcedTime(), 0) << "never below 0";
  ChallengesTracker::modifierNames.clear();
  EXPECT_EQ(GameTimer::GetForcedTime(), -1) << "without the challenge";
}

TEST_F(HudTimersTest, WithoutWavesOrAStageTextOnlyTheRunClockRuns) {
  GameTimer* timer = MakeTimer();
  // Switched off before the first step, so the stage label never receives a text that would have
  // to be cleared.
  stage->enemyManager->enabledWaves = false;
  stage->Steps(1);
  EXPECT_EQ(StageText(timer), "");
  EXPECT_NE(timer->t_timerRun->text(), "");
}

// ---- final swarm panel ----

class FinalSwarmTest : public HudTimersTest {
 protected:
  void SetUp() override {
    HudTimersTest::SetUp();
    testsupport::UseMemoryLocalization();
    // Each key is translated to itself, so the tests can compare the difficulty label with the
    // key.
    for (const char* key : {"DIFFICULTY_EASY", "DIFFICULTY_NORMAL", "DIFFICULTY_HARD", "DIFFICULTY_COOKED"})
      testsupport::SetLocalizationEntry("Other", key, key);
    savedInventory = HudServices::playerInventory;
    savedStats = HudServices::statInventoryOf;
    // A marker address with no object behind it. The hook on the next line ignores its argument
    // and hands out the fixture's stats, so nothing in these tests may read through this pointer.
    HudServices::playerInventory = [] { return reinterpret_cast<PlayerInventory*>(1); };
    HudServices::statInventoryOf = [this](const PlayerInventory&) { return hasStats ? &stats : nullptr; };
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "FinalSwarm");
    panel = root->gameObject().AddComponent<FinalSwarmSilverUi>();
    engine::RectTransform* content = engine::ui::CreateChild(root->transform(), "Content");
    panel->contentParent = &content->gameObject();
    panel->coin = &engine::ui::CreateChild(content->transform(), "Coin")->transform();
    panel->t_silverMultiplier = engine::ui::CreateChild<engine::Label>(content->transform(), "Multiplier");
    panel->t_difficulty = engine::ui::CreateChild<engine::Label>(content->transform(), "Difficulty");
    panel->progressBar = engine::ui::CreateChild<engine::Image>(content->transform(), "Bar");
    // Starts hidden so that a test can tell the swarm's start event is what shows it. The panel's
    // own object stays active and keeps receiving frames.
    content->gameObject().SetActive(false);
  }
  void TearDown() override {
    // Both hooks go back before the base teardown; the stats hook captures this fixture.
    HudServices::playerInventory = savedInventory;
    HudServices::statInventoryOf = savedStats;
    HudTimersTest::TearDown();
  }
  // Gives -1 when no modifier is stored, which cannot be mistaken for a real one because the
  // multiplier starts at 1.
  float Applied() {
    auto it = stats.movingStats.find("Swarm Silver Multiplier");
    return it == stats.movingStats.end() ? -1 : it->second->modification;
  }
  decltype(HudServices::playerInventory) savedInventory;
  decltype(HudServices::statInventoryOf) savedStats;
  StatInventory stats;
  bool hasStats = true;
  FinalSwarmSilverUi* panel = nullptr;
};

TEST_F(FinalSwarmTest, TheMultiplierAndWordFollowTheSecondsSurvived) {
  struct Row {
    float seconds;
    const char* text;
    const char* word;
  };
  // The multiplier climbs evenly from 1 to 8 over 240 s: 1 + 7 * 60 / 240 = 2.75, and at 90 s
  // 3.625 is shown as 3.62. The words change with the same progress: 0.25 and 0.375 are normal,
  // 0.5 is hard, 0.75 and above is cooked.
  const Row rows[] = {{0, "1x", "DIFFICULTY_EASY"},      {60, "2.75x", "DIFFICULTY_NORMAL"},
                      {90, "3.62x", "DIFFICULTY_NORMAL"}, {120, "4.5x", "DIFFICULTY_HARD"},
                      {180, "6.25x", "DIFFICULTY_COOKED"}, {240, "8x", "DIFFICULTY_COOKED"},
                      {400, "8x", "DIFFICULTY_COOKED"}};
  SummonerController::A_FinalSwarmStarted.Raise();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.seconds);
    MyTime::finalSwarmTimer = r.seconds;
    // Makes the check due at once. No frames run inside this loop, so game time stands still and
    // the one-second wait would otherwise block every row after the first.
    panel->nextCheckTime = 0;
    panel->UpdateMultiplier();
    // Past 240 s the multiplier is capped at 8, so the last row is checked by value and not by its
    // labels.
    if (r.seconds <= 240) {
      EXPECT_EQ(panel->t_silverMultiplier->text(), r.text);
      EXPECT_EQ(panel->t_difficulty->text(), r.word);
    }
    EXPECT_EQ(panel->lastMultiplier, panel->MultiplierAt(panel->GetTimerLerp()));
  }
  EXPECT_FLOAT_EQ(Applied(), 8);
  // Seven updates have gone through by now, all under this one key, so the map must hold a single
  // entry with the last value.
  const StatModifierPtr& applied = stats.movingStats.at("Swarm Silver Multiplier");
  EXPECT_EQ(applied->stat, EStat::SilverIncreaseMultiplier);
  EXPECT_EQ(applied->modifyType, EStatModifyType::Multiplication);
  EXPECT_EQ(stats.movingStats.size(), 1u) << "the named stat is replaced, never stacked";
}

TEST_F(FinalSwarmTest, ShownWithTheSwarmCheckedOncePerSecondOfGameTime) {
  EXPECT_FALSE(panel->contentParent->activeSelf());
  // The panel is already receiving frames here, so this shows that it waits for the event.
  stage->Frames(3);
  EXPECT_EQ(Applied(), -1) << "nothing before the final swarm";
  SummonerController::A_FinalSwarmStarted.Raise();
  EXPECT_TRUE(panel->contentParent->activeSelf());
  // It becomes active at zero size and grows over the following frames.
  EXPECT_EQ(panel->contentParent->transform().localScale(), engine::Vector3::zero);
  stage->Frames(1);
  EXPECT_FLOAT_EQ(Applied(), 1) << "the first check applies 1";
  EXPECT_EQ(panel->t_silverMultiplier->text(), "1x");
  MyTime::finalSwarmTimer = 60;
  // Waits are measured on MyTime::time because the check runs on game time. Stopping at 0.9 s and
  // again at 1.05 s brackets the one-second interval.
  const float checkedAt = MyTime::time;
  while (MyTime::time < checkedAt + 0.9f) stage->Frames(1);
  EXPECT_FLOAT_EQ(Applied(), 1) << "not before a second of game time";
  while (MyTime::time < checkedAt + 1.05f) stage->Frames(1);
  EXPECT_FLOAT_EQ(Applied(), 2.75f);
  EXPECT_GT(panel->contentParent->transform().localScale().x, 0.5f) << "the panel grows in";
  // The bar is scaled by the timer's progress, 60 / 240 = 0.25, not by the multiplier.
  EXPECT_FLOAT_EQ(panel->progressBar->transform().localScale().x, 0.25f);
}

TEST_F(FinalSwarmTest, ItStaysUntilTheNextInventoryAndWaitsForAStatInventory) {
  hasStats = false;
  SummonerController::A_FinalSwarmStarted.Raise();
  panel->UpdateMultiplier();
  EXPECT_EQ(panel->lastMultiplier, 0) << "nothing stored without the player's stats";
  hasStats = true;
  // Makes the second check due whatever time the first one left behind.
  panel->nextCheckTime = 0;
  panel->UpdateMultiplier();
  EXPECT_FLOAT_EQ(Applied(), 1);
  SummonerController::A_FinalSwarmStopped.Raise();
  EXPECT_FALSE(panel->contentParent->activeSelf());
  EXPECT_FLOAT_EQ(Applied(), 1) << "hiding the panel keeps the multiplier";
  stage->Frames(1);  // the panel started: it listens for the next inventory
  engine::Event<PlayerInventory*>* inventoryReady = RunState::playerInventoryInitialized;
  ASSERT_NE(inventoryReady, nullptr);
  // The handler must clean up on the event itself, without needing the inventory passed along,
  // which is null here.
  inventoryReady->Raise(nullptr);
  EXPECT_EQ(Applied(), -1) << "the next stage's inventory removes it";
}

// ---- time freeze ----

class TimeFreezeTest : public HudTimersTest {
 protected:
  void SetUp() override {
    HudTimersTest::SetUp();
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "TimeFreeze");
    // Kept inactive while the component and its references are put in place; activating the root
    // last lets the component wake with its images and sounds assigned.
    root->gameObject().SetActive(false);
    ui = root->gameObject().AddComponent<TimeFreezeUi>();
    ui->vignette = engine::ui::CreateChild<engine::Image>(root->transform(), "Vignette");
    ui->swirl = engine::ui::CreateChild<engine::Image>(root->transform(), "Swirl");
    ui->vignette->gameObject().SetActive(false);
    ui->swirl->gameObject().SetActive(false);
    auto clip = engine::AudioClip::LoadOgg(std::string(QUILLRUN_SOURCE_DIR) + "/content/audio/smoke_puff.ogg");
    // A missing clip is a fatal failure in SetUp, so the test body does not run with silent
    // sources.
    ASSERT_TRUE(clip) << clip.message();
    for (auto* s : {&ui->a_start, &ui->a_end, &ui->a_loop}) {
      *s = engine::GameObject::Create("Sound", &root->transform())->AddComponent<engine::AudioSource>();
      (*s)->clip = *clip;
    }
    root->gameObject().SetActive(true);
  }
  void TearDown() override {
    // The scale is static. Resetting it here protects the next test even when one stops before its
    // own reset.
    MyTime::timeScale = 1;
    HudTimersTest::TearDown();
  }
  TimeFreezeUi* ui = nullptr;
};

TEST_F(TimeFreezeTest, SlowMotionShowsTheVignetteAndPlaysTheLoopUntilScaleOne) {
  // The element is never called directly: changing the scale has to reach it through MyTime.
  MyTime::SetTimeScale(0.5f, 3);
  EXPECT_TRUE(ui->isTimeFrozen);
  EXPECT_TRUE(ui->vignette->gameObject().activeSelf());
  EXPECT_EQ(ui->vignette->color.a, 0);
  EXPECT_EQ(ui->a_start->playCount(), 1);
  EXPECT_EQ(ui->a_loop->playCount(), 1);
  EXPECT_FALSE(ui->swirl->gameObject().activeSelf()) << "the swirl is the effect's only";
  // At half speed these 30 frames are only 0.25 s of scaled time, so an alpha of 0.5 shows that
  // the fade ignores the slowdown.
  stage->Frames(30);  // half a second of engine time
  EXPECT_NEAR(ui->vignette->color.a, 0.5f, 0.02f) << "it fades in over 1 s";
  // The end is immediate: the vignette is hidden in the same call, with no fade out.
  MyTime::ResetTimeScale();
  EXPECT_FALSE(ui->isTimeFrozen);
  EXPECT_FALSE(ui->vignette->gameObject().activeSelf());
  EXPECT_EQ(ui->a_end->playCount(), 1);
  EXPECT_FALSE(ui->a_loop->isPlaying());
}

TEST_F(TimeFreezeTest, TheEffectShowsTheSwirlTurningFiftyDegreesASecond) {
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::TimeFreeze, true);
  EXPECT_TRUE(ui->swirl->gameObject().activeSelf());
  EXPECT_EQ(ui->swirl->color.a, 0);
  ui->isTimeFrozen = true;  // the effect as the player's effects would report it
  // 60 frames are one second: 50 degrees of turn and a completed fade.
  stage->Frames(60);
  EXPECT_NEAR(ui->swirl->transform().localRotation().eulerAngles().z, 50, 0.5f);
  EXPECT_NEAR(ui->swirl->color.a, 1, 1e-5f);
  PlayerStatusEffects::A_StatusEffectRemoved.Raise(EStatusEffect::TimeFreeze);
  EXPECT_FALSE(ui->swirl->gameObject().activeSelf());
}

}  // namespace
