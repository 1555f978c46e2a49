// The victory card (tier-tinted background, title, silver counting with its skip, the continue
// button) and the completed-quests list with its rising sound.
#include "ui/hud/victory_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/data/progression_data.h"
#include "core/input/my_input_manager.h"
#include "core/input/scripted_input_backend.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "engine/audio/audio.h"
#include "progression/run_stats.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/my_button.h"
#include "ui/framework/ui_animation.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/ui_manager.h"

namespace {

// Runs the victory card and the completed-quests list frame by frame and compares texts, alphas,
// sounds, particles and scales with the engine time that has passed. ShowCard builds the HUD root,
// books the silver, opens the card and sets start; RunUntil then measures from start. The tier
// reaches the card through a static hook that reads the fixture's tier field, so a test sets tier
// before it calls ShowCard. The hook, UiManager::Instance and RunStats are static state, so SetUp
// and TearDown both set them.
class VictoryTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    UiManager::Instance = {};
    savedTier_ = HudRunServices::tierIndex;
    // The hook captures this fixture, so TearDown has to put the saved one back; left in place, it
    // would read a destroyed object in a later test.
    HudRunServices::tierIndex = [this] { return tier; };
    RunStats::Reset();
    saves = std::make_unique<testsupport::TestSaves>();
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();  // the stage's, for hovering
    // Sounds that play: a short silent clip on each source.
    auto clip = engine::AudioClip::Create("victory-test", 44100, 1, 44100);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // clip.
    ASSERT_TRUE(clip);
    this->clip = *clip;
  }
  void TearDown() override {
    engine::Engine::Reset();
    UiManager::Instance = {};
    HudRunServices::tierIndex = savedTier_;
    RunStats::Reset();
    saves.reset();
    EngineTest::TearDown();
  }
  DeathScreen& MakeRoot() {
    engine::GameObject* go = engine::GameObject::Create("HUD");
    // The root stays inactive until BuildRewardWindows has filled it in, so that its components
    // wake up configured.
    go->SetActive(false);
    auto* ui = go->AddComponent<UiManager>();
    BuildRewardWindows(*go, *ui);
    go->SetActive(true);
    engine::Engine::RunFrames(1);
    return *ui->deathScreen;
  }
  VictoryScreen& ShowCard(int silver) {
    DeathScreen& screen = MakeRoot();
    // SetUp has reset RunStats, so the total equals silver exactly. The stat, the clips and
    // tierVictory all have to be set before ShowStats opens the card.
    RunStats::AddValue("silverEarned", silver);
    card = screen.victoryScreen->GetComponent<VictoryScreen>();
    for (auto* source : {card->sfx.get(), card->silverSfx.get(), card->silverSfxFinish.get()}) source->clip = clip;
    screen.tierVictory = true;
    screen.ShowStats();
    start = engine::Time::time();
    return *card;
  }
  // Times count from start, not from the previous call: RunUntil(0.3f) and then RunUntil(0.7f) run
  // 0.4 s more. The 1e-4 s of slack keeps rounding in the summed frame times from adding a frame.
  void RunUntil(float seconds) {
    while (engine::Time::time() < start + seconds - 1e-4f) engine::Engine::RunFrames(1);
  }

  int tier = 0;
  VictoryScreen* card = nullptr;
  float start = 0;
  engine::AudioClip* clip = nullptr;
  std::unique_ptr<testsupport::TestSaves> saves;
  ScriptedInputBackend actions;

 private:
  std::function<int()> savedTier_;
};

TEST_F(VictoryTest, TheBackgroundIsTheTierColourDarkenedAndTheTitleNamesTheTierFromOne) {
  testsupport::SetLocalizationEntry("Other", "TIER_SMART", "Tier {tier}");
  testsupport::SetLocalizationEntry("Game_RoundOver", "VICTORY_COMPLETED", "Completed");
  for (int t : {0, 1, 2}) {
    tier = t;
    const engine::Color c = MyColorUtility::GetTierColor(t);
    const engine::Color bg = VictoryScreen::GetBackgroundColor();
    EXPECT_FLOAT_EQ(bg.r, c.r * 0.15f);
    EXPECT_FLOAT_EQ(bg.g, c.g * 0.15f);
    EXPECT_FLOAT_EQ(bg.b, c.b * 0.15f);
    // Together with the factors above this is a blend 85 % of the way to opaque black: a red of
    // 0.8 becomes 0.12, alpha 1 stays 1 and alpha 0 would become 0.85.
    EXPECT_FLOAT_EQ(bg.a, c.a + (1 - c.a) * 0.85f);
  }
  HudRunServices::tierIndex = nullptr;
  EXPECT_EQ(VictoryScreen::GetBackgroundColor().r, MyColorUtility::GetTierColor(0).r * 0.15f) << "no run: tier 0";
  HudRunServices::tierIndex = [this] { return tier; };

  tier = 2;
  VictoryScreen& v = ShowCard(0);
  EXPECT_EQ(v.t_score->text(), "Tier 3\n<size=50%>Completed") << "index 2 shows 3";
  EXPECT_EQ(v.t_score->color, MyColorUtility::GetTierColor(2));
  EXPECT_EQ(v.background->crossFadeAlpha, 0.0f);
  RunUntil(0.3f);
  // Half of the final alpha at 0.3 s; the tolerance leaves room for about one frame of the fade.
  EXPECT_NEAR(v.background->crossFadeAlpha, 0.99f * 0.5f, 0.03f);
  RunUntil(0.7f);
  EXPECT_FLOAT_EQ(v.background->crossFadeAlpha, 0.99f);
  EXPECT_EQ(v.sfx->playCount(), 1);
  testsupport::ClearLocalization();
}

TEST_F(VictoryTest, TheCardBurstsInTheTierColourUnderThePausedGameClock) {
  tier = 1;
  // Paused before the card opens, so that the start of the burst as well as its flight happens
  // under the pause.
  MyTime::paused = true;
  VictoryScreen& v = ShowCard(0);
  ASSERT_TRUE(v.ps);
  EXPECT_EQ(v.ps->main.startColor, MyColorUtility::GetTierColor(1));
  RunUntil(0.1f);
  EXPECT_TRUE(v.ps->isPlaying());
  ASSERT_GT(v.ps->particleCount(), 0) << "the burst flies on engine time";
  for (const engine::Particle& p : v.ps->particles()) {
    EXPECT_FLOAT_EQ(p.startColor.r, MyColorUtility::GetTierColor(1).r);
    EXPECT_FLOAT_EQ(p.startColor.b, MyColorUtility::GetTierColor(1).b);
  }
  RunUntil(2.0f);
  EXPECT_EQ(v.ps->particleCount(), 0) << "one shot: the sparks are gone";
  MyTime::paused = false;
}

struct CountCase {
  int silver;
  float finishedBy;  // seconds after counting began
  float notBefore;
};
class SilverCountTest : public VictoryTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SilverCountTest, SilverCountsAtLeastOneEvery012SecondsAndFinishesByItsShareOrAfter175Seconds) {
  const CountCase c = GetParam();
  VictoryScreen& v = ShowCard(c.silver);
  RunUntil(0.95f);
  EXPECT_FALSE(v.silverStarted) << "counting starts 1 s after the card";
  RunUntil(1.0f);
  ASSERT_TRUE(v.silverStarted);
  const float counting = engine::Time::time();
  float finishedAt = -1;
  // Runs on past the end of the count: the longest count (1.75 s) and the button's 0.25 s delay
  // fit into 2.5 s, so the checks below see the final state in each case.
  while (engine::Time::time() < counting + 2.5f) {
    engine::Engine::RunFrames(1);
    // Keeps the first frame on which the timer is full; -1 means not yet, and the ASSERT_GE below
    // catches a count that never ends.
    if (finishedAt < 0 && v.silverTimer >= v.silverAnimateTime) finishedAt = engine::Time::time() - counting;
  }
  ASSERT_GE(finishedAt, 0);
  // The bounds allow for whole frames of 1/60 s: 0.36 s is first reached on frame 22, at about
  // 0.367 s, inside 0.34 to 0.38.
  EXPECT_LE(finishedAt, c.finishedBy);
  EXPECT_GE(finishedAt, c.notBefore);
  EXPECT_EQ(v.extraText->text(), VictoryScreen::SilverText(c.silver));
  EXPECT_EQ(v.silverSfxFinish->playCount(), 1);
  EXPECT_FALSE(v.silverSfx->isPlaying());
  EXPECT_TRUE(v.coinFx->activeSelf());
  EXPECT_TRUE(v.btnContinue->activeSelf()) << "0.25 s after the end";
  EXPECT_EQ(ButtonManager::GetCurrentButton(), v.btnContinue->GetComponent<MyButton>());
}

// 0 finishes in the first counting frame; 3 after about 0.36 s (one per 0.12 s beats its share);
// 10,000 runs the full 1.75 s.
INSTANTIATE_TEST_SUITE_P(Amounts, SilverCountTest,
                         ::testing::Values(CountCase{0, 1.0f / 60 + 1e-3f, 0}, CountCase{3, 0.38f, 0.34f},
                                           CountCase{10000, 1.76f, 1.74f}));

TEST_F(VictoryTest, TheCounterRisesInPitchAndVolumeAndInteractSkipsOnlyWhileCounting) {
  VictoryScreen& v = ShowCard(10000);
  RunUntil(0.5f);
  actions.Tap(MyInputManager::Interact);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(v.silverTimer, 0.0f) << "before counting Interact does nothing";
  // 0.875 s is half of 1.75 s, so progress is about 0.5, the pitch about 1.125 and the volume
  // about 0.4.
  RunUntil(1.0f + 0.875f);
  const float p = v.silverTimer / v.silverAnimateTime;
  EXPECT_NEAR(p, 0.5f, 0.02f);
  EXPECT_NEAR(v.silverSfx->pitch, 1 + p * 0.25f, 1e-4f);
  EXPECT_NEAR(v.silverSfx->volume, 0.3f + p * 0.2f, 1e-4f);
  actions.Tap(MyInputManager::Interact);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(v.silverTimer, v.silverAnimateTime) << "skipped to the end";
  EXPECT_EQ(v.extraText->text(), VictoryScreen::SilverText(10000));
  EXPECT_NEAR(v.extraText->transform().localScale().x, 1.6f, 0.1f) << "pops";
  // The button comes 0.25 s after the end, which is 15 frames: 10 frames (0.17 s) are too few and
  // 16 (0.27 s) are enough.
  engine::Engine::RunFrames(10);
  EXPECT_FALSE(v.btnContinue->activeSelf());
  engine::Engine::RunFrames(6);
  ASSERT_TRUE(v.btnContinue->activeSelf());
  EXPECT_TRUE(v.buttonAnimation->IsFading()) << "cross-fades in";
  actions.Tap(MyInputManager::Interact);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(v.silverSfxFinish->playCount(), 1) << "after the end Interact does nothing";
  engine::Engine::RunFrames(60);
  EXPECT_NEAR(v.extraText->transform().localScale().x, 1.0f, 0.01f) << "settled";
  EXPECT_NEAR(v.buttonAnimation->element->transform().localScale().x, 1.0f, 1e-3f);
}

TEST_F(VictoryTest, CompletedQuestsAppearOneBy035SecondsWithRisingPitchAndScaleIn) {
  DeathScreen& screen = MakeRoot();
  // RunStats is given raw pointers and this vector keeps ownership, so it has to outlive the
  // frames that show the list.
  std::vector<std::unique_ptr<MyAchievement>> done;
  for (int i = 0; i < 5; ++i) {
    done.push_back(std::make_unique<MyAchievement>());
    done.back()->internalName = "a_test" + std::to_string(i);
    RunStats::AddAchievement(done.back().get());
  }
  auto* list = screen.statsWindow->GetComponentInChildren<QuestsCompletedUi>(true);
  ASSERT_NE(list, nullptr);
  list->source->clip = clip;
  std::vector<float> pitches;
  screen.ShowStats();
  start = engine::Time::time();
  auto entries = [&] { return list->contentParent->gameObject().GetComponentsInChildren<QuestsCompletedEntry>(); };
  RunUntil(0.35f);
  EXPECT_TRUE(entries().empty()) << "0.4 s first";
  int seen = 0;
  while (engine::Time::time() < start + 2.5f) {
    engine::Engine::RunFrames(1);
    // Entries come 0.35 s apart, many frames each, so a look after every frame catches each one
    // while it is still small and the source still has its pitch.
    const int now = static_cast<int>(entries().size());
    if (now > seen) {
      pitches.push_back(list->source->pitch);
      QuestsCompletedEntry* last = entries().back();
      EXPECT_LT(last->transform().localScale().x, 0.3f) << "each entry starts small";
      seen = now;
    }
  }
  ASSERT_EQ(pitches.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(pitches[static_cast<std::size_t>(i)], 1.0f + 0.1f * static_cast<float>(i), 1e-5f);
  EXPECT_EQ(list->source->playCount(), 5);
  for (QuestsCompletedEntry* e : entries()) EXPECT_NEAR(e->transform().localScale().x, 1.0f, 1e-3f);
  EXPECT_NEAR(list->scrollRect->verticalNormalizedPosition(), 0.0f, 1e-3f) << "scrolled to the bottom";
}

}  // namespace
