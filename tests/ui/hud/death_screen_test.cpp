// The end screen: the death timeline on engine time while the game clock is paused, the death's
// post-processing, the order of the end pages, the run summary and the damage table.
#include "ui/hud/death_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/damage_container.h"
#include "core/data/item_data.h"
#include "core/data/progression_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/render/render.h"
#include "progression/run_stats.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/my_button.h"
#include "ui/framework/ui_animation.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"

namespace {

// Plays the end of a run headlessly, frame by frame, and reads the resulting widgets, materials
// and text. The fixture swaps the HUD's static service hooks for lambdas over its own fields, so a
// test steers the screen by setting a field before the call that reads it. MakeRoot builds the
// window tree; after that a test raises an event, calls StartDeathScreen or ShowStats, and runs
// frames. Hooks, clock and run statistics are static state shared between tests, so SetUp saves or
// resets them and TearDown puts them back.
class EndScreenTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions options;
    options.headless = true;
    options.width = 1920;
    options.height = 1080;
    // Rendering stays on even without a window, because the grading test compares its values with
    // the record of the last drawn frame.
    engine::RenderSystem::Initialize(options);
    engine::RenderSystem::InstallLoopHooks();
    MyTime::Init();
    MyTime::paused = false;
    UiManager::Instance = {};
    // The old hooks are saved before the assignments below replace them. The new lambdas capture
    // this fixture, so one left installed after the test would call into a destroyed object.
    savedTier_ = HudRunServices::isTierFinalStage;
    savedTexture_ = HudRunServices::deathRenderTexture;
    savedHide_ = HudRunServices::hideDeathCamera;
    savedDied_ = HudRunServices::playerDiedEvent;
    savedRead_ = UpgradeInventoryUI::readInventory;
    savedCharacter_ = HudRunServices::playerCharacter;
    // The hooks read the fields at each call rather than copying them now, which lets a test set
    // tierFinal, deathShot or inventory after the screen has been built.
    HudRunServices::isTierFinalStage = [this] { return tierFinal; };
    HudRunServices::deathRenderTexture = [this]() -> engine::Texture* { return deathShot; };
    HudRunServices::hideDeathCamera = [this] { ++cameraHidden; };
    HudRunServices::playerDiedEvent = &died;
    HudRunServices::playerCharacter = [] { return HudRunServices::Character{"Fox", "fox"}; };
    UpgradeInventoryUI::readInventory = [this]() -> std::optional<InventorySnapshot> { return inventory; };
    RunStats::Reset();
    // Held through a pointer so that the saves live exactly from here to the reset in TearDown,
    // not for the fixture object's whole lifetime.
    saves = std::make_unique<testsupport::TestSaves>();
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();  // the stage's, for hovering
  }
  void TearDown() override {
    // The engine goes first, while the hooks and the died event are still in place, so a component
    // that uses them on its way out still finds them.
    engine::Engine::Reset();
    UiManager::Instance = {};
    HudRunServices::isTierFinalStage = savedTier_;
    HudRunServices::deathRenderTexture = savedTexture_;
    HudRunServices::hideDeathCamera = savedHide_;
    HudRunServices::playerDiedEvent = savedDied_;
    HudRunServices::playerCharacter = savedCharacter_;
    UpgradeInventoryUI::readInventory = savedRead_;
    RunStats::Reset();
    MyTime::paused = false;
    saves.reset();
    engine::RenderSystem::Shutdown();
    EngineTest::TearDown();
  }
  // Builds the complete reward window tree under an inactive object, so no component wakes before
  // its siblings exist and are wired. Activating it and running one frame then lets them start.
  // The returned reference belongs to the UiManager's tree and is valid only until the engine is
  // reset.
  DeathScreen& MakeRoot() {
    engine::GameObject* go = engine::GameObject::Create("HUD");
    go->SetActive(false);
    auto* ui = go->AddComponent<UiManager>();
    BuildRewardWindows(*go, *ui);
    go->SetActive(true);
    engine::Engine::RunFrames(1);
    return *ui->deathScreen;
  }
  // Runs frames until `seconds` of engine time have passed since `start`.
  void RunUntil(float start, float seconds) {
    while (engine::Time::time() < start + seconds - 1e-4f) engine::Engine::RunFrames(1);
  }
  // Records damage through the statistics' own entry point, with no enemy behind it. The value of
  // MyTime::time at the call matters, since the damage table derives its per-second figure from
  // the first hit of a source.
  static void Hit(const std::string& source, float damage) {
    DamageContainer hit(1, source);
    hit.damage = damage;
    RunStats::OnEnemyDamaged(nullptr, hit);
  }

  bool tierFinal = false;
  int cameraHidden = 0;
  // Null until a test provides a picture; the hook hands out whatever is here when the screen
  // asks.
  engine::Texture* deathShot = nullptr;
  // HudRunServices keeps only a pointer to this event, so TearDown must restore the old pointer
  // before the fixture is destroyed.
  engine::Event<> died;
  // An empty optional means there is no inventory to read, which differs from a snapshot whose
  // lists are empty.
  std::optional<InventorySnapshot> inventory;
  std::unique_ptr<testsupport::TestSaves> saves;

 private:
  std::function<bool()> savedTier_;
  std::function<engine::Texture*()> savedTexture_;
  std::function<void()> savedHide_;
  engine::Event<>* savedDied_ = nullptr;
  std::function<std::optional<InventorySnapshot>()> savedRead_;
  std::function<HudRunServices::Character()> savedCharacter_;
};

TEST_F(EndScreenTest, TheDeathTimelineRunsOnEngineTimeWhileTheClockIsPaused) {
  DeathScreen& screen = MakeRoot();
  auto shot = engine::RenderTexture::Create(64, 64);
  ASSERT_TRUE(shot);
  // Has to be set before StartDeathScreen, after which playerOnlyRender is expected to show this
  // very texture.
  deathShot = *shot;
  ASSERT_TRUE(screen.blocksUi && screen.deadUiWindow && screen.background && screen.canvasGroup && screen.b_continue);
  engine::Material* wipe = screen.blocksUi->material.get();
  ASSERT_NE(wipe, nullptr);
  MyTime::Pause();  // the death sequence paused the game
  screen.StartDeathScreen();
  // No frame runs between the call above and this reading, so start is the zero point of the whole
  // timeline.
  const float start = engine::Time::time();
  EXPECT_TRUE(screen.blocksUi->gameObject().activeSelf());
  EXPECT_EQ(wipe->GetFloat("_Progress"), 0.0f);
  ASSERT_TRUE(screen.playerOnlyRender);
  EXPECT_TRUE(screen.playerOnlyRender->gameObject().activeSelf());
  EXPECT_EQ(screen.playerOnlyRender->texture.get(), deathShot) << "the death camera's picture";

  // RunUntil stops at the first frame at or past the asked time, so the clock may be a frame late.
  // At 1 s the curve gives (1 / 2)^2 = 0.25, and one frame of 1/60 s later about 0.258, which the
  // tolerance covers.
  RunUntil(start, 1.0f);
  EXPECT_NEAR(wipe->GetFloat("_Progress"), 0.25f, 0.02f) << "(t / 2)^2";
  EXPECT_FALSE(screen.deadUiWindow->activeSelf());
  EXPECT_FALSE(screen.canvasGroup->gameObject().activeSelf());

  // A few frames past the 2 s switch: late enough for the windows to have changed over, early
  // enough for the group to be still close to scale 0.
  RunUntil(start, 2.05f);
  EXPECT_FALSE(screen.blocksUi->gameObject().activeSelf()) << "the wipe hides at 2 s";
  EXPECT_TRUE(screen.deadUiWindow->activeSelf());
  EXPECT_TRUE(screen.background->activeSelf());
  EXPECT_TRUE(screen.canvasGroup->gameObject().activeSelf());
  EXPECT_LT(screen.canvasGroup->transform().localScale().x, 0.05f) << "the group appears at scale 0";
  // Two time bases are in use from here on: the group's fade is counted from this moment, the
  // continue button's entry from start.
  const float appeared = start + 2.0f;

  RunUntil(appeared, 0.55f);
  EXPECT_EQ(screen.canvasGroup->alpha, 0.0f) << "invisible for the first 0.6 s";
  EXPECT_FALSE(screen.b_continue->gameObject().activeSelf());

  // The button is only about 0.05 s into its 2 s entry here, so the limit on its scale is loose
  // and merely shows that it did not appear at full size.
  RunUntil(start, 3.25f);
  UiAnimation& button = *screen.b_continue;
  EXPECT_TRUE(button.gameObject().activeSelf()) << "continue at 3.2 s";
  EXPECT_LT(button.element->transform().localScale().x, 0.3f) << "scaling in over 2 s";
  EXPECT_EQ(ButtonManager::GetCurrentButton(), button.GetComponent<MyButton>()) << "hovered";

  // The group's scale follows the circular curve of its alpha.
  RunUntil(appeared, 2.4f);
  // The fade lasts from 0.6 s to 3.6 s after the group appeared, so 2.4 s lies well inside it. The
  // bounds only make sure of that; the exact check is the curve below, where an alpha of 0.6, for
  // example, needs a scale of sqrt(1 - 0.16), about 0.917.
  const float t = screen.canvasGroup->alpha;
  EXPECT_GT(t, 0.3f);
  EXPECT_LT(t, 0.9f);
  EXPECT_NEAR(screen.canvasGroup->transform().localScale().x, std::sqrt(1 - (t - 1) * (t - 1)), 1e-3f);
  // This is 5.65 s after start. The button began at 3.2 s and needs 2 s, so by now both its
  // scaling and the group's fade must have ended.
  RunUntil(appeared, 3.65f);
  EXPECT_EQ(screen.canvasGroup->alpha, 1.0f) << "full 3.6 s after it appeared";
  EXPECT_NEAR(button.element->transform().localScale().x, 1.0f, 1e-3f);
  EXPECT_TRUE(MyTime::paused) << "the screen never touches the game clock";
}

TEST_F(EndScreenTest, DeathFlashesTheGradingAndMovesContrastSaturationAndVignetteToTheirDeadValues) {
  MakeRoot();
  auto* pp = engine::GameObject::Find("DeathPP")->GetComponent<DeathPP>();
  ASSERT_NE(pp, nullptr);
  ASSERT_TRUE(pp->cg && pp->vignette);
  EXPECT_FALSE(engine::RenderSystem::lastFrame().postProcess.colorGrading) << "nothing before the death";
  // Raised directly, without a death screen: the grading reacts to the event alone. No frame runs
  // before the next checks, so the exposure jump has to happen inside the event.
  died.Raise();
  EXPECT_TRUE(pp->cg->enabled && pp->cg->active);
  EXPECT_EQ(pp->cg->postExposure, 2.0f);
  engine::Engine::RunFrames(6);  // 0.1 s
  // Each frame keeps 1 - 8/60 of the remaining exposure. Six frames leave 0.8667^6, about 0.424,
  // of the initial 2, so roughly 0.85 is expected.
  EXPECT_NEAR(pp->cg->postExposure, 2 * std::pow(1 - 8.0f / 60, 6.0f), 0.01f) << "rate 8";
  engine::Engine::RunFrames(54);  // 1 s
  EXPECT_LT(pp->cg->postExposure, 0.01f);
  // The same per-frame approach at rate 0.5, over all 60 frames since the event (6 + 54). It
  // covers about 0.395 of the way, so contrast should be near 7.9, saturation near -15.8 and
  // vignette intensity near 0.118.
  const float toward = 1 - std::pow(1 - 0.5f / 60, 60.0f);
  EXPECT_NEAR(pp->cg->contrast, 20 * toward, 0.05f);
  EXPECT_NEAR(pp->cg->saturation, -40 * toward, 0.1f);
  EXPECT_NEAR(pp->vignette->intensity, 0.3f * toward, 0.01f);
  // Smoothness does not start at 0 like the other values, so its start must enter the formula: 0.2
  // + 0.2 * 0.395 is about 0.279.
  const float smoothFrom = 0.2f;
  EXPECT_NEAR(pp->vignette->smoothness, smoothFrom + (0.4f - smoothFrom) * toward, 0.01f);
  const engine::PostProcessRecord& drawn = engine::RenderSystem::lastFrame().postProcess;
  EXPECT_TRUE(drawn.colorGrading);
  // Compared exactly, without a tolerance: the record has to hold the values of the same frame,
  // not those of the frame before.
  EXPECT_EQ(drawn.contrast, pp->cg->contrast) << "the frame records what the volume applied";
  EXPECT_TRUE(drawn.vignette);
  EXPECT_EQ(drawn.vignetteIntensity, pp->vignette->intensity);

  // A profile without grading or vignette leaves that part out; no volume, nothing at all.
  auto* bare = engine::GameObject::Create("BarePP")->AddComponent<DeathPP>();
  auto* volume = bare->gameObject().AddComponent<engine::PostProcessVolume>();
  volume->profile = std::make_shared<engine::PostProcessProfile>();
  // Only the vignette is added to this profile; the grading stays absent, which is why cg is
  // expected to be null further down.
  volume->profile->vignette.emplace();
  bare->volume = volume;
  auto* none = engine::GameObject::Create("NoVolume")->AddComponent<DeathPP>();
  // One frame between creation and event, so that both new components have started, the first with
  // its volume already assigned.
  engine::Engine::RunFrames(1);
  died.Raise();
  engine::Engine::RunFrames(30);
  EXPECT_EQ(bare->cg, nullptr);
  EXPECT_GT(bare->vignette->intensity, 0.0f);
  // The death is still registered without a volume; only the visible part is left out.
  EXPECT_TRUE(none->dead);
}

TEST_F(EndScreenTest, ShowStatsWalksTheVictoryCardTheLeaderboardAndTheStatisticsPage) {
  DeathScreen& screen = MakeRoot();
  // The tier's last boss fell on this stage: the card is pending, also before a death.
  SummonerController::A_BossDefeated.Raise(true);
  EXPECT_FALSE(screen.tierVictory) << "not the tier's final stage";
  tierFinal = true;
  SummonerController::A_BossDefeated.Raise(true);
  ASSERT_TRUE(screen.tierVictory);

  // Each ShowStats call shows one page and clears the flag that chose it, so the next call moves
  // past that page.
  screen.ShowStats();
  EXPECT_TRUE(screen.victoryScreen->activeSelf());
  EXPECT_FALSE(screen.statsWindow->activeSelf());
  EXPECT_FALSE(screen.tierVictory) << "consumed";
  screen.HideVictoryScreen();
  EXPECT_FALSE(screen.victoryScreen->activeSelf());
  // Checked through the hierarchy, because the page counts as shown only if its parents are active
  // too. No further ShowStats call is needed here: closing the card leads on by itself.
  EXPECT_TRUE(screen.statsWindow->activeInHierarchy()) << "the card leads on to the statistics page";
  EXPECT_FALSE(screen.leaderboardsWindow->activeSelf());
  EXPECT_FALSE(screen.b_continue->gameObject().activeSelf());
  EXPECT_EQ(cameraHidden, 1);
  EXPECT_FALSE(screen.restartBtn->activeSelf()) << "no challenge runs";

  screen.hasNewRecord = true;  // nothing sets it in this edition; the page order still holds
  screen.ShowStats();
  EXPECT_TRUE(screen.leaderboardsWindow->activeSelf());
  EXPECT_FALSE(screen.hasNewRecord);
  // The record flag was cleared by the previous call, so this one must leave the leaderboard
  // instead of showing it again.
  screen.ShowStats();
  EXPECT_FALSE(screen.leaderboardsWindow->activeSelf());
}

TEST_F(EndScreenTest, RunTimesShowMinutesAndSecondsWithoutWrappingIntoHours) {
  struct Case {
    float seconds;
    const char* shown;
  };
  // Seconds are cut, not rounded, so 59.9 stays at 0:59. Minutes may exceed 59: 3725 is 62 * 60 +
  // 5 and reads 62:05, not 1:02:05.
  for (const Case& c : {Case{0, "0:00"}, Case{59.9f, "0:59"}, Case{60, "1:00"}, Case{3725, "62:05"}})
    EXPECT_EQ(DeathStatsUi::FormatRunTime(c.seconds), c.shown) << c.seconds;
}

TEST_F(EndScreenTest, TheSummaryShowsKillsTimeLevelGoldSilverUnlocksAndTheInventoryInItsOrder) {
  // The texts checked below are put together from these entries, so the tables must be filled
  // before the page is shown.
  testsupport::SetLocalizationEntry("Game_RoundOver", "SUMMARY_KILLS", "Kills");
  testsupport::SetLocalizationEntry("Game_RoundOver", "SUMMARY_TIME", "Time");
  testsupport::SetLocalizationEntry("Game_HUD", "LEVEL", "Level {level}");
  testsupport::SetLocalizationEntry("Other", "GOLD", "Gold");
  testsupport::SetLocalizationEntry("Other", "SILVER", "Silver");
  testsupport::SetLocalizationEntry("Main Menu", "UNLOCKS", "Unlocks");
  DeathScreen& screen = MakeRoot();
  RunStats::AddValue("kills", 12345);
  RunStats::AddValue("goldEarned", 87);
  RunStats::AddValue("silverEarned", 4);
  // The half second tells cutting from rounding: 125.5 is 2 * 60 + 5.5 and must read 2:05.
  MyTime::runTimer = 125.5f;
  // The objects need no content, since the tiles are compared by address. Their order in the
  // snapshot is the order expected on the page.
  WeaponData bow, axe;
  ItemData key;
  InventorySnapshot held;
  held.weapons = {&bow, &axe};
  held.items = {&key};
  inventory = held;  // no tomes

  screen.ShowStats();
  auto* summary = screen.statsWindow->GetComponentInChildren<DeathStatsUi>();
  ASSERT_NE(summary, nullptr);
  const std::string stats = summary->t_stats->text();
  // rfind with position 0 can only match at the very start, so this is a prefix check. It pins the
  // first two lines and the start of the third and leaves the level number open.
  EXPECT_EQ(stats.rfind("Kills: 12,345\nTime: 2:05\nLevel ", 0), 0u) << stats;
  EXPECT_EQ(summary->t_gold->text(), "<sprite name=\"gold\"> +87 Gold!");
  EXPECT_EQ(summary->t_silver->text(), "<sprite name=\"silver\"> +4 Silver!");
  EXPECT_EQ(summary->t_unlocks->text(), "") << "no achievement in this run";
  EXPECT_EQ(summary->t_characterName->text(), "Fox");
  // Collects the items in the order of the tiles in the row, so comparing with a vector checks
  // both the content and the order.
  auto shown = [](engine::RectTransform* row) {
    std::vector<const UnlockableBase*> out;
    for (InventoryItemPrefabUI* tile : row->gameObject().GetComponentsInChildren<InventoryItemPrefabUI>())
      out.push_back(tile->item);
    return out;
  };
  EXPECT_EQ(shown(summary->weaponsParent.get()), (std::vector<const UnlockableBase*>{&bow, &axe}));
  EXPECT_EQ(shown(summary->itemsParent.get()), (std::vector<const UnlockableBase*>{&key}));
  EXPECT_FALSE(summary->tomesParent->gameObject().activeSelf()) << "no tomes hides the tome row";

  // Filled once: later changes do not show.
  RunStats::AddValue("goldEarned", 1);
  // Switching the summary off and on gives it a chance to fill itself again. The gold rose to 88
  // in the statistics, yet the text must still say 87.
  summary->gameObject().SetActive(false);
  summary->gameObject().SetActive(true);
  EXPECT_EQ(summary->t_gold->text(), "<sprite name=\"gold\"> +87 Gold!");
  testsupport::ClearLocalization();
}

TEST_F(EndScreenTest, ANewRunWithAnAchievementAndNoWeaponsShowsTheUnlockLineAndAnEmptyWeaponRow) {
  testsupport::SetLocalizationEntry("Main Menu", "UNLOCKS", "Unlocks");
  DeathScreen& screen = MakeRoot();
  MyAchievement done;
  // The statistics take the achievement by pointer, and only the number of entries shows in the
  // line: one achievement reads as 1.
  RunStats::AddAchievement(&done);
  TomeData damage;
  InventorySnapshot held;
  // The weapon list stays empty on purpose. Unlike the tome row, which hides when it has nothing
  // to show, the weapon row must remain active without tiles.
  held.tomes = {&damage};
  inventory = held;
  screen.ShowStats();
  auto* summary = screen.statsWindow->GetComponentInChildren<DeathStatsUi>();
  EXPECT_EQ(summary->t_unlocks->text(), "<sprite name=\"unlock\" tint=1> 1 Unlocks!");
  // The label draws the tag as the tinted sprite, not as its characters.
  const engine::RichText shown = engine::ParseRichText(summary->t_unlocks->text());
  ASSERT_FALSE(shown.spans.empty());
  EXPECT_EQ(shown.spans[0].kind, engine::RichTextSpan::Kind::Sprite);
  EXPECT_EQ(shown.spans[0].text, "unlock");
  EXPECT_TRUE(shown.spans[0].spriteTint);
  // The plain text leaves the sprite out altogether, so the space that followed the tag is now the
  // first character.
  EXPECT_EQ(shown.PlainText(), " 1 Unlocks!");
  EXPECT_TRUE(summary->weaponsParent->gameObject().activeSelf()) << "the weapon row is never hidden";
  EXPECT_TRUE(summary->weaponsParent->gameObject().GetComponentsInChildren<InventoryItemPrefabUI>().empty());
  EXPECT_TRUE(summary->tomesParent->gameObject().activeSelf());
  testsupport::ClearLocalization();
}

TEST_F(EndScreenTest, TheDamageTableSortsHighestFirstKeepsTheRecordedOrderOnTiesAndSkipsUnnamedSources) {
  DeathScreen& screen = MakeRoot();
  // The clock is set by hand before each group of hits, because the time of a source's first hit
  // is the start of its per-second figure.
  MyTime::time = 10;
  Hit("Bow", 100);
  // This name and the differently spelled one below are recorded like other sources and left out
  // only when the table is built. The empty name is not recorded at all.
  Hit("Unknown", 999);
  Hit("Unkown", 999);
  Hit("", 999);
  MyTime::time = 20;
  Hit("Thorns", 300);
  Hit("Axe", 100);
  // Brings Bow to 100 + 200 = 300, level with Thorns. The tie can then be settled only by the
  // recorded order, in which Bow came first.
  Hit("Bow", 200);  // Bow: 300, recorded before Thorns
  MyTime::time = 30;
  Hit("Poison", 12345);  // first recorded now: no per-second value yet
  // The six are Bow, Unknown, Unkown, Thorns, Axe and Poison; a second hit from Bow adds to its
  // entry instead of making a new one.
  ASSERT_EQ(RunStats::damageSources->Count(), 6) << "a hit without a source name is not recorded";
  EXPECT_EQ(RunStats::damageSources->Keys().front(), "Bow") << "recording order";

  screen.ShowStats();
  auto* table = screen.statsWindow->GetComponentInChildren<GameOverDamageSourcesUi>();
  ASSERT_NE(table, nullptr);
  std::vector<DamageSourceEntry*> rows;
  for (DamageSourceEntry* row : table->damageSourceParent->gameObject().GetComponentsInChildren<DamageSourceEntry>())
    rows.push_back(row);
  // Six recorded sources less the two unnamed ones. Were they not skipped, their 999 would place
  // them second and third.
  ASSERT_EQ(rows.size(), 4u) << "no rows for Unknown, Unkown or an empty name";
  EXPECT_EQ(rows[0]->t_dmg->text(), "12.3K");
  EXPECT_EQ(rows[0]->t_dps->text(), "0");
  EXPECT_EQ(rows[1]->t_dmg->text(), "300") << "Bow";
  // Bow was first hit at time 10 and the table is read at 30, so 300 / 20 = 15. Poison was first
  // hit at 30 itself, so no time has passed and its row shows 0.
  EXPECT_EQ(rows[1]->t_dps->text(), "15") << "300 over 20 s";
  EXPECT_EQ(rows[2]->t_dmg->text(), "300") << "Thorns, recorded after Bow";
  EXPECT_EQ(rows[2]->t_lvl->text(), "1") << "Thorns is level 1";
  EXPECT_EQ(rows[3]->t_dmg->text(), "100") << "Axe";
  // Despite the method's name, the result is a shortened number with a K and contains no spaces.
  EXPECT_EQ(DamageSourceEntry::FormatNumberWithSpaces(12345), "12.3K");

  // A null source or a missing map: nothing.
  rows[0]->Set(nullptr);
  EXPECT_EQ(rows[0]->t_dmg->text(), "12.3K");
}

}  // namespace
