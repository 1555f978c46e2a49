// Boss rows: one per living boss, the block narrower from four on, extra lines cloned when full,
// freed slots reused, releases before the announcement, the letterbox wait, the health text and
// fill, armour pips, bleed and poison within the fill, the fade on the game clock; and the
// enemy-scaling panel.
#include "ui/hud/boss_rows.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <vector>

#include "core/data/damage_container.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_debuffs.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "enemies/spawning/summoners.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "support/combat_stage.h"
#include "support/run_fixture.h"
#include "support/stat_run.h"
#include "ui/hud/color_filter_ui.h"
#include "ui/hud/hud_services.h"
#include "ui/menus/current_settings.h"

namespace {

// Builds a HUD block 600 wide with one line of three hidden rows on top of a combat stage. Bosses
// are announced through Boss(), a frame lets the block take them in, and Shown() and Width()
// report the result.
class BossRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage = std::make_unique<combattest::CombatStage>();
    // The hook is static and outlives the test, and its replacement captures this fixture, so the
    // old value is kept for TearDown.
    savedBars = HudServices::cinematicBarsShowing;
    // Reads the field on each call, so a test switches the letterbox on or off just by setting
    // `barsShowing`.
    HudServices::cinematicBarsShowing = [this] { return barsShowing; };
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    engine::RectTransform* block = engine::ui::CreateChild(canvas->transform(), "Bosses");
    block->sizeDelta = {600, 100};
    // The block stays inactive until its rows are listed, so the component first becomes active
    // with `prefabs` already filled.
    block->gameObject().SetActive(false);
    ui = block->gameObject().AddComponent<TargetOfInterestUi>();
    engine::RectTransform* line = engine::ui::CreateChild(block->transform(), "Line");
    line->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    // Three rows are the starting capacity; a fourth boss is what forces a new line.
    for (int i = 0; i < 3; ++i) ui->prefabs.emplace_back(MakeRow(line->transform()));
    block->gameObject().SetActive(true);
    stage->Frames(1);
  }
  void TearDown() override {
    HudServices::cinematicBarsShowing = savedBars;
    stage.reset();
  }
  // Makes a row whose labels, images and group are all set before it is first active. The row ends
  // up hidden, as an empty slot should be.
  static TargetOfInterestPrefab* MakeRow(engine::Transform& parent) {
    engine::RectTransform* r = engine::ui::CreateChild(parent, "Row");
    r->gameObject().SetActive(false);
    auto* row = r->gameObject().AddComponent<TargetOfInterestPrefab>();
    row->t_name = engine::ui::CreateChild<engine::Label>(r->transform(), "Name");
    row->t_hp = engine::ui::CreateChild<engine::Label>(r->transform(), "Hp");
    row->t_armor = engine::ui::CreateChild<engine::Label>(r->transform(), "Armor");
    row->hpBar = engine::ui::CreateChild<engine::Image>(r->transform(), "Fill");
    // The 200 returns in the poison check below, where ratios of the bar become positions along
    // it.
    row->hpBar->rectTransform()->sizeDelta = {200, 10};
    row->bloodmark = engine::ui::CreateChild<engine::Image>(r->transform(), "Bleed");
    row->poison = engine::ui::CreateChild<engine::Image>(r->transform(), "Poison");
    row->canvasGroup = r->gameObject().AddComponent<engine::CanvasGroup>();
    // Switched on once and off again, so the row has been active with all its references set
    // before a boss needs it.
    r->gameObject().SetActive(true);
    r->gameObject().SetActive(false);
    return row;
  }
  // Adds a boss and announces it. The announcement is only queued, so callers run a frame before
  // they look for the row. Dummies stand 3 units apart along x by their id.
  Enemy* Boss(float hp = 1000) {
    Enemy* e = stage->AddDummy({static_cast<float>(stage->nextId) * 3, 1, 20}, hp, EEnemyFlag::Boss);
    Enemy::A_TargetOfInterestSpawn.Raise(e);
    return e;
  }
  float Width() const { return ui->rowContainer->rect().width; }
  // Lists the enemies of the visible rows in slot order, not in order of arrival, so comparing the
  // whole list also checks who sits in front of whom.
  std::vector<Enemy*> Shown() const {
    std::vector<Enemy*> out;
    for (const auto& row : ui->prefabs)
      if (row && row->gameObject().activeSelf()) out.push_back(row->enemy.get());
    return out;
  }

  std::unique_ptr<combattest::CombatStage> stage;
  decltype(HudServices::cinematicBarsShowing) savedBars;
  bool barsShowing = false;
  TargetOfInterestUi* ui = nullptr;
};

TEST_F(BossRowsTest, AFourthBossShrinksTheBlockAndItsDeathRestoresIt) {
  // The full width comes from the block's own size in SetUp, not from a constant.
  EXPECT_EQ(ui->defaultWidth, 600);
  Enemy* a = Boss();
  Boss();
  Boss();
  stage->Frames(1);
  EXPECT_EQ(Shown().size(), 3u);
  EXPECT_FLOAT_EQ(Width(), 600) << "three bosses keep the full width";
  Enemy* d = Boss();
  stage->Frames(1);
  EXPECT_EQ(Shown().size(), 4u);
  // Four bosses give 600 * 0.78 = 468.
  EXPECT_FLOAT_EQ(Width(), 600 * 0.78f);
  // A release takes effect at once: the width and the rows are checked without a frame in between,
  // unlike after a spawn.
  d->ReleaseToPool();
  EXPECT_FLOAT_EQ(Width(), 600);
  EXPECT_EQ(Shown().size(), 3u);
  EXPECT_EQ(Shown().front(), a);
}

TEST_F(BossRowsTest, AFullBlockClonesAWholeLineWithHiddenRows) {
  Boss();
  Boss();
  Boss();
  stage->Frames(1);
  Enemy* fourth = Boss();
  stage->Frames(1);
  // The line is cloned with all its rows, so 3 + 3 = 6. The check is fatal because slots 3 to 5
  // are read next.
  ASSERT_EQ(ui->prefabs.size(), 6u);
  engine::GameObject* extra = engine::GameObject::Find("Line (extra)");
  ASSERT_NE(extra, nullptr);
  // The clone hangs directly below the block, as a sibling of the first line.
  EXPECT_EQ(extra->transform().parent(), &ui->transform());
  EXPECT_EQ(ui->prefabs[3]->enemy.get(), fourth) << "the new boss takes the first free row";
  EXPECT_FALSE(ui->prefabs[4]->gameObject().activeSelf());
  EXPECT_FALSE(ui->prefabs[5]->gameObject().activeSelf());
}

TEST_F(BossRowsTest, FreedSlotsAreReusedAndAnEmptiedBlockStartsAtTheTop) {
  Enemy* a = Boss();
  Enemy* b = Boss();
  Enemy* c = Boss();
  stage->Frames(1);
  b->ReleaseToPool();
  Enemy* d = Boss();
  stage->Frames(1);
  // Slot order gives a, d, c. Had the new boss been appended, the list would read a, c, d.
  EXPECT_EQ(Shown(), (std::vector<Enemy*>{a, d, c})) << "the new boss takes the freed slot";
  a->ReleaseToPool();
  c->ReleaseToPool();
  d->ReleaseToPool();
  Enemy* e = Boss();
  stage->Frames(1);
  EXPECT_EQ(Shown(), (std::vector<Enemy*>{e}));
}

// The announcement is still waiting when the enemy goes back to its pool, so handling it a frame
// later must not bring up a row for a dead boss.
TEST_F(BossRowsTest, ABossReleasedBeforeItsAnnouncementIsHandledNeverGetsARow) {
  Enemy* early = Boss();
  early->ReleaseToPool();
  stage->Frames(1);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(BossRowsTest, WhileTheLetterboxBarsShowBossesWait) {
  barsShowing = true;
  Enemy* a = Boss();
  // Three frames rather than one: the waiting boss must be kept, not dropped, until the bars are
  // gone.
  stage->Frames(3);
  EXPECT_TRUE(Shown().empty());
  barsShowing = false;
  stage->Frames(1);
  EXPECT_EQ(Shown(), (std::vector<Enemy*>{a}));
  Enemy::A_TargetOfInterestSpawn.Raise(a);
  stage->Frames(1);
  EXPECT_EQ(Shown().size(), 1u) << "an enemy already shown is not added twice";
  // A null announcement must be passed over; the test ends well if the next frame runs through.
  Enemy::A_TargetOfInterestSpawn.Raise(nullptr);
  stage->Frames(1);
}

TEST_F(BossRowsTest, TheRowShowsNameHealthAndArmour) {
  Enemy* a = Boss(12345);
  // Set after the announcement but before the frame that fills the row, so the label starts from
  // these values: 2 of 3 gives two whole shields and one broken.
  a->armorCurrent = 2;
  a->armorMax = 3;
  stage->Frames(1);
  TargetOfInterestPrefab& row = *ui->prefabs[0];
  EXPECT_EQ(row.t_hp->text(), "12.3K / 12.3K");
  EXPECT_FLOAT_EQ(row.hpBar->transform().localScale().x, 1);
  EXPECT_EQ(row.t_armor->text(), "<sprite name=Shield><sprite name=Shield><sprite name=ShieldBroken>");
  // The label follows the event's arguments: the enemy's own fields still say 2 of 3.
  Enemy::A_ArmorChanged.Raise(a, 0, 0);
  EXPECT_EQ(row.t_armor->text(), "") << "no armour: an empty label";
  a->hp = 0.5f;
  a->maxHp = 100;
  Enemy::A_HealthChange.Raise(a);
  EXPECT_EQ(row.t_hp->text(), "0 / 100") << "0.5 rounds to even";
  // The fill is exactly 0, where 0.5 / 100 would leave 0.005, so it agrees with the rounded number
  // in the text.
  EXPECT_EQ(row.hpBar->transform().localScale().x, 0);
  // The colour switches as the event is raised, with no frame needed.
  Enemy::A_InvulnerableChanged.Raise(a, true);
  EXPECT_EQ(row.hpBar->color, row.invulnerableColor);
  Enemy::A_InvulnerableChanged.Raise(a, false);
  EXPECT_EQ(row.hpBar->color, row.defaultColor);
}

TEST_F(BossRowsTest, BleedAndPoisonStayWithinTheFillThePoisonEndingAtTheHealthsEnd) {
  Enemy* a = Boss(100);
  stage->Frames(1);
  // 40 of 100 health puts the end of the fill at 0.4, the limit for everything drawn inside it
  // below.
  a->hp = 40;
  Enemy::A_HealthChange.Raise(a);
  auto mark = std::make_shared<DebuffBloodmark>();
  mark->damage = 30;
  // Sets the entry whether or not one was there. The test keeps its own pointer, so it can raise
  // the damage later.
  a->debuffs.try_emplace(EDebuff::Bloodmark).first->second = mark;
  TargetOfInterestPrefab& row = *ui->prefabs[0];
  // The ratio moves towards its target over time; after 120 frames it must be within 0.001 of 30 /
  // 100.
  for (int i = 0; i < 120; ++i) stage->Frames(1);
  EXPECT_NEAR(row.bloodmarkRatio, 0.3f, 1e-3f);
  mark->damage = 90;  // more than the health left
  for (int i = 0; i < 120; ++i) stage->Frames(1);
  // 90 damage would be 0.9 of the bar but is held to the 0.4 that is filled. The tiny margin is
  // for float rounding.
  EXPECT_LE(row.bloodmarkRatio, 0.4f + 1e-6f) << "never beyond the fill";
  EXPECT_LE(row.bloodmarkRatio + row.poisonRatio, 0.4f + 1e-6f);
  // The position is worked out from the row's own ratio: with a poison ratio of 0 it would be 200
  // * 0.4 + 2 = 82.
  EXPECT_NEAR(row.poison->rectTransform()->anchoredPosition.x, 200 * (0.4f - row.poisonRatio) + 2, 1e-3f);
  a->debuffs.erase(EDebuff::Bloodmark);
}

TEST_F(BossRowsTest, RowsFadeInOverHalfASecondOfGameTime) {
  Boss();
  stage->Frames(1);
  TargetOfInterestPrefab& row = *ui->prefabs[0];
  // One frame in, the fade has begun but is far from done, which leaves room to see it stop.
  EXPECT_LT(row.canvasGroup->alpha, 0.2f);
  MyTime::paused = true;
  const float held = row.canvasGroup->alpha;
  stage->Frames(30);
  // Compared exactly, because no game time passes in those 30 frames.
  EXPECT_EQ(row.canvasGroup->alpha, held) << "the fade stops while paused";
  MyTime::paused = false;
  stage->Frames(40);
  EXPECT_EQ(row.canvasGroup->alpha, 1);
}

// ---- enemy-scaling panel ----

TEST_F(BossRowsTest, TheScalingPanelShowsWithTheSettingAndUpdatesEveryHalfSecond) {
  testsupport::TestSaves saves;
  testsupport::StatRun run;
  // The hook refers to the local `run`, so it is cleared at the end of the test, before `run` is
  // destroyed.
  PlayerStats::findPlayerStats = [&run] { return run.stats.get(); };
  stage->enemyManager->summonerController = std::make_unique<SummonerController>();
  engine::Canvas* canvas = engine::ui::CreateCanvas("Debug");
  engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "EnemyInfo");
  // Inactive while its fields are filled in, for the same reason as the block in SetUp.
  root->gameObject().SetActive(false);
  auto* info = root->gameObject().AddComponent<EnemyInformationUi>();
  engine::RectTransform* panel = engine::ui::CreateChild(root->transform(), "Panel");
  info->parent = &panel->gameObject();
  info->t_enemies = engine::ui::CreateChild<engine::Label>(panel->transform(), "Count");
  info->i_enemies = engine::ui::CreateChild<engine::Image>(panel->transform(), "Bar");
  info->scalingEntryHp = engine::ui::CreateChild(panel->transform(), "Hp")->gameObject().AddComponent<ScalingEntry>();
  info->scalingEntryHp->t_text = engine::ui::CreateChild<engine::Label>(info->scalingEntryHp->transform(), "Text");
  root->gameObject().SetActive(true);
  stage->Frames(1);
  EXPECT_FALSE(panel->gameObject().activeSelf()) << "hidden with the setting at 0";
  saves.saves.config->cfGameSettings.debug_enemy_scaling = 1;
  // The stored value changes first and then the event names the setting. The panel reacts to the
  // event itself, before any frame.
  CurrentSettings::A_SettingUpdated.Raise("debug_enemy_scaling", std::any(0), std::any(1));
  EXPECT_TRUE(panel->gameObject().activeSelf());
  SummonerController& summoners = *stage->enemyManager->summonerController;
  ASSERT_NE(summoners.stageSummoner, nullptr);
  // Read from the summoner instead of written as a number, so the texts below hold for whatever
  // target it gives. It must be above 0 for the bar to have a meaning.
  const int target = summoners.stageSummoner->GetNumTargetEnemies();
  ASSERT_GT(target, 0);
  stage->Steps(1);
  EXPECT_EQ(info->t_enemies->text(), "0 / " + std::to_string(target));
  EXPECT_EQ(info->i_enemies->transform().localScale().x, 0);
  const std::string hpText = info->scalingEntryHp->t_text->text();
  // Only the form is checked, a decimal number followed by x, because the value depends on the
  // run's scaling.
  EXPECT_EQ(hpText.back(), 'x') << hpText;
  EXPECT_NE(hpText.find('.'), std::string::npos) << "one decimal: " << hpText;
  // Written straight into the manager without spawning anyone; it goes back to 0 at the end
  // because no enemies stand behind it.
  stage->enemyManager->numEnemies = target;  // the count changes
  stage->Steps(10);                          // 0.2 s later: not yet
  EXPECT_EQ(info->t_enemies->text(), "0 / " + std::to_string(target));
  // One step is 0.02 s, so 10 + 20 steps make 0.6 s since the first text.
  stage->Steps(20);  // past 0.5 s of game time
  EXPECT_EQ(info->t_enemies->text(), std::to_string(target) + " / " + std::to_string(target));
  EXPECT_EQ(info->i_enemies->transform().localScale().x, 1);
  stage->enemyManager->numEnemies = 0;
  PlayerStats::findPlayerStats = nullptr;
}

}  // namespace
