// The run's numbers on the HUD: the experience bar on engine time, the popups that sum gains in
// quick succession and fade on the game clock, the counters (one redraw per frame however many
// kills), the chest price's redraws, the popping silver counter and the Stonks "$" counter.
#include "ui/hud/xp_and_gold.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/effects/player_status_effects.h"
#include "core/stats/player_stats.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/xp_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "player/player_xp.h"
#include "pickups/money_utility.h"
#include "progression/run_stats.h"
#include "run/inventory/player_inventory.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "support/stat_run.h"
#include "ui/hud/hud_services.h"
#include "ui/hud/levelup_screen.h"
#include "world/spawn_player_portal.h"

namespace {

// Feeds the HUD's number displays through the static events and saves they listen to, then checks
// text, scale and alpha after a known number of 0.05 s frames. HudCountersTest holds the canvas,
// the saves and the game clock; the fixtures derived from it build one component each. Expected
// values follow from the frame length: an ease at rate 8 covers 8 * 0.05 = 0.4 of the remaining
// way per frame. Pausing MyTime tells displays on the game clock from those on engine time.
constexpr double kFrame = 0.05;
constexpr float kDt = 0.05f;

class HudCountersTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    MyTime::paused = false;
    MyTime::time = 0;
    LevelupScreen::isLevelingUp = false;  // whatever an earlier test of the program left
    engine::GameObject::Create("Clock")->AddComponent<testsupport::ClockDriver>();
    saves = std::make_unique<testsupport::TestSaves>();
    canvas = engine::ui::CreateCanvas("HUD");
    RunStats::Reset();
  }
  // The pause and level-up flags are static, so they are put back here for whatever test runs
  // next.
  void TearDown() override {
    engine::Engine::Reset();
    LevelupScreen::isLevelingUp = false;
    MyTime::paused = false;
    testsupport::ClearLocalization();
    saves.reset();
    EngineTest::TearDown();
  }
  // Without a parent the label hangs directly under the canvas.
  engine::Label* Label(const char* name, engine::Transform* parent = nullptr) {
    return engine::ui::CreateChild<engine::Label>(parent ? *parent : canvas->transform(), name);
  }
  // A component built inactive and woken once configured, as a scene build does.
  template <class T, class F>
  T* Build(const char* name, F configure) {
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), name);
    // Inactive before the component is added and active only after configure has run, so its
    // wake-up code already finds the fields filled. The experience bar depends on this: it records
    // its own material at that moment.
    root->gameObject().SetActive(false);
    T* c = root->gameObject().AddComponent<T>();
    configure(*c, root->transform());
    root->gameObject().SetActive(true);
    return c;
  }
  // At 0.05 s a frame, 20 frames make one second.
  void Frames(int n) { engine::Engine::RunFrames(n, kFrame); }

  std::unique_ptr<testsupport::TestSaves> saves;
  engine::Canvas* canvas = nullptr;
};

// ---- experience bar ----

class XpBarTest : public HudCountersTest {
 protected:
  void SetUp() override {
    HudCountersTest::SetUp();
    // Both materials use the same shader, but they are separate objects, so the tests can tell by
    // pointer which one the bar wears.
    rainbow = engine::Material::Create("Quillrun/Unlit");
    plain = engine::Material::Create("Quillrun/Unlit");
    bar = Build<XpBarUI>("XpBar", [this](XpBarUI& c, engine::Transform& root) {
      c.t_levelText = Label("Level", &root);
      engine::Image* fill = engine::ui::CreateChild<engine::Image>(root, "Fill");
      fill->material = plain;
      fill->transform().SetLocalScale({0, 1, 1});
      c.xpBar = fill;
      c.rainbow = rainbow;
    });
  }
  // The fill is drawn as the local x scale: 0 is empty, 1 is full.
  float X() const { return bar->xpBar->transform().localScale().x; }
  XpBarUI* bar = nullptr;
  engine::Material* rainbow = nullptr;
  engine::Material* plain = nullptr;
};

TEST_F(XpBarTest, TheBarSlidesTowardTheLevelProgressAtRateEight) {
  EXPECT_EQ(bar->defaultMaterial.get(), plain) << "the bar's own material is recorded when created";
  // The bar holds no reference to this object; the gain has to reach it through PlayerXp's static
  // events.
  PlayerXp xp;
  xp.AddXp(4);
  const float target = XpUtility::CurrentLevelProgress(xp.xp);
  ASSERT_GT(target, 0);
  EXPECT_FLOAT_EQ(bar->desiredRatio, target);
  Frames(1);
  // The first frame covers 0.4 of the way. After 60 more, 0.6 to the power of 61 of the distance
  // is left, far below the tolerance.
  EXPECT_NEAR(X(), target * 8 * kDt, 1e-6f);
  Frames(60);
  EXPECT_NEAR(X(), target, 1e-4f);
}

TEST_F(XpBarTest, TheLevelUpScreenGlowsAndFillsThenTheBarEmptiesAndRefills) {
  // The target is set directly, so no PlayerXp takes part and 0.3 must still be there once the
  // screen has closed.
  bar->desiredRatio = 0.3f;
  Frames(60);
  // The flag changes before its event, here and on closing, so that listeners already see the new
  // state.
  LevelupScreen::isLevelingUp = true;
  LevelupScreen::A_LevelupEnabled.Raise();
  EXPECT_EQ(bar->xpBar->material.get(), rainbow);
  Frames(60);
  EXPECT_NEAR(X(), 1, 1e-4f) << "toward 1 while the screen is open";
  LevelupScreen::isLevelingUp = false;
  LevelupScreen::A_LevelUpClose.Raise();
  EXPECT_EQ(bar->xpBar->material.get(), plain);
  // Emptied at once by the close event, with no frame run in between; the next frame then fills
  // 0.3 * 0.4 = 0.12.
  EXPECT_EQ(bar->xpBar->transform().localScale(), engine::Vector3(0, 1, 1));
  Frames(1);
  EXPECT_NEAR(X(), 0.3f * 8 * kDt, 1e-6f) << "then it refills from empty";
}

TEST_F(XpBarTest, UnderThePauseTheBarStillSlides) {
  bar->desiredRatio = 0.5f;
  MyTime::paused = true;
  Frames(1);
  // One paused frame still moves the bar to 0.5 * 0.4 = 0.2, unlike the popups, whose fade stops
  // with the game clock.
  EXPECT_NEAR(X(), 0.5f * 8 * kDt, 1e-6f);
}

TEST_F(XpBarTest, TheLevelTextComesFromTheTableElseLevelN) {
  EXPECT_EQ(bar->t_levelText->text(), "Level 0") << "level 0 when created";
  testsupport::UseMemoryLocalization();
  // An entry that exists but is empty counts as no entry, so the built-in "Level N" is used. Each
  // change to the table is followed by a level-up event, which is what redraws the text.
  testsupport::SetLocalizationEntry("Game_HUD", "LEVEL", "");
  PlayerXp::A_LevelUp.Raise(3);
  EXPECT_EQ(bar->t_levelText->text(), "Level 3") << "an empty entry";
  testsupport::SetLocalizationEntry("Game_HUD", "LEVEL", "LV {level}");
  PlayerXp::A_LevelUp.Raise(4);
  EXPECT_EQ(bar->t_levelText->text(), "LV 4");
}

// ---- popups ----

class PopupTest : public HudCountersTest {
 protected:
  void SetUp() override {
    HudCountersTest::SetUp();
    hud = Build<XpAndGoldHUD>("Popups", [this](XpAndGoldHUD& c, engine::Transform& root) {
      // One pass per popup: the prefix also serves as the object's name, and handle points at the
      // HUD field that receives the popup.
      for (auto [handle, prefix] : {std::pair{&c.goldText, "+"}, std::pair{&c.xpText, "XP "}, std::pair{&c.silverText, "S "}}) {
        engine::RectTransform* r = engine::ui::CreateChild(root, prefix);
        auto* popup = r->gameObject().AddComponent<XpAndGoldText>();
        popup->prefix = prefix;
        popup->text = r->gameObject().AddComponent<engine::Label>();
        // Each popup starts switched off, so an active one later proves that a gain turned it on.
        r->gameObject().SetActive(false);
        *handle = popup;
      }
    });
  }
  XpAndGoldText& Gold() { return *hud->goldText; }
  // The inventory argument is null because the popup needs just the change.
  void GainGold(int change) { PlayerInventory::A_GoldChange.Raise(nullptr, change); }
  XpAndGoldHUD* hud = nullptr;
};

TEST_F(PopupTest, GainsInQuickSuccessionSumAndALateOneStartsAgain) {
  GainGold(5);
  EXPECT_TRUE(Gold().gameObject().activeSelf());
  EXPECT_EQ(Gold().text->text(), "+5");
  Frames(10);  // 0.5 s
  GainGold(7);
  EXPECT_EQ(Gold().text->text(), "+12") << "one popup with their sum";
  // A popup lives 1.5 s after its last gain. The 0.5 s pause above falls within that and the sum
  // goes on; these 2 s do not, so the next gain counts from 0.
  Frames(40);  // 2 s after the last gain: it has gone
  EXPECT_FALSE(Gold().gameObject().activeSelf());
  GainGold(3);
  EXPECT_EQ(Gold().text->text(), "+3") << "a new burst starts from 0";
}

TEST_F(PopupTest, SpendingShowsNothing) {
  GainGold(-20);
  EXPECT_FALSE(Gold().gameObject().activeSelf());
  // Silver losses arrive through the save file's event rather than the inventory's, so that path
  // is checked separately.
  ProgressionSaveFile::A_SilverChanged.Raise(-3);
  EXPECT_FALSE(hud->silverText->gameObject().activeSelf());
}

TEST_F(PopupTest, XpAndSilverGainsHaveTheirOwnPopups) {
  PlayerXp xp;
  xp.AddXp(6);
  ProgressionSaveFile::A_SilverChanged.Raise(2);
  EXPECT_EQ(hud->xpText->text->text(), "XP 6");
  EXPECT_EQ(hud->silverText->text->text(), "S 2");
}

TEST_F(PopupTest, WithTheSettingOffNoPopupShows) {
  // The setting is switched off after the HUD was built, so it has to be read when the gain
  // arrives.
  saves->saves.config->cfVisualsSettings.xp_gold_hud = 0;
  GainGold(5);
  EXPECT_FALSE(Gold().gameObject().activeSelf());
}

TEST_F(PopupTest, EachGainPulsesTheScaleWhileItIsBelowTwo) {
  // Each gain multiplies the scale by 1.3 as long as it is below 2: 1.69 still grows to 2.197, and
  // 2.197 stays as it is.
  const float expected[] = {1.3f, 1.69f, 2.197f, 2.197f};
  for (float e : expected) {
    GainGold(1);
    EXPECT_NEAR(Gold().transform().localScale().x, e, 1e-4f);
  }
  Frames(1);
  // The ease covers 6 * 0.05 = 0.3 of the way back: 2.197 - 1.197 * 0.3 is about 1.838.
  EXPECT_NEAR(Gold().transform().localScale().x, 2.197f + (1 - 2.197f) * 6 * kDt, 1e-4f)
      << "and eases back toward 1 at rate 6";
}

TEST_F(PopupTest, OpaqueThreeQuartersOfASecondThenAFadeThenOffOnTheGameClock) {
  GainGold(5);
  Frames(14);  // 0.7 s
  EXPECT_EQ(Gold().text->color.a, 1);
  Frames(6);  // 1.0 s: a third of the fade
  // At 1.0 s, 0.25 s of the 0.75 s fade has passed, so the alpha is about 0.667.
  EXPECT_NEAR(Gold().text->color.a, 1 - 0.25f / 0.75f, 1e-4f);
  MyTime::paused = true;
  // Two seconds of engine time, more than the popup's whole life, so a fade on the wrong clock
  // would show here.
  Frames(40);
  EXPECT_NEAR(Gold().text->color.a, 1 - 0.25f / 0.75f, 1e-4f) << "the fade stands still under the pause";
  EXPECT_TRUE(Gold().gameObject().activeSelf());
  MyTime::paused = false;
  // 20 unpaused frames came before, so 11 more make 1.55 s; the extra frame avoids landing exactly
  // on the 1.5 s limit.
  Frames(11);  // past 1.5 s of game time
  EXPECT_FALSE(Gold().gameObject().activeSelf());
}

// ---- counters ----

class CounterTest : public HudCountersTest {
 protected:
  void SetUp() override {
    HudCountersTest::SetUp();
    savedPrice = HudServices::chestPrice;
    // The hook reads the price field of this fixture, so a test can change the price without
    // telling the counter and see which event makes it redraw. TearDown restores the saved hook
    // because this one captures the fixture.
    HudServices::chestPrice = [this] { return price; };
    counter = Build<KillsAndGoldCounter>("Counters", [this](KillsAndGoldCounter& c, engine::Transform& root) {
      c.t_kills = Label("Kills", &root);
      c.t_gold = Label("Gold", &root);
      c.t_silver = Label("Silver", &root);
      c.t_chestPrice = Label("Chest", &root);
    });
  }
  void TearDown() override {
    HudServices::chestPrice = savedPrice;
    HudCountersTest::TearDown();
  }
  decltype(HudServices::chestPrice) savedPrice;
  int price = 25;
  KillsAndGoldCounter* counter = nullptr;
};

TEST_F(CounterTest, TheTextsCarryTheirSpritesAndGroupSeparators) {
  Frames(1);
  EXPECT_EQ(counter->t_kills->text(), "<size=120%><sprite name=skull></size> 0");
  EXPECT_EQ(counter->t_gold->text(), "<size=110%><sprite name=gold></size> 0") << "no inventory: 0";
  // The counter shows the total from the save, not the amount in the event: the event says 5 and
  // the text says 12,345.
  saves->saves.progression->silver = 12345;
  ProgressionSaveFile::A_SilverChanged.Raise(5);
  EXPECT_EQ(counter->t_silver->text(), "<size=110%><sprite name=silver></size> 12,345");
  price = 1250;
  MoneyUtility::A_ChestPriceIncreased.Raise();
  EXPECT_EQ(counter->t_chestPrice->text(), "<size=115%><sprite name=chest></size><sprite name=gold>1250")
      << "the price has no separators";
}

TEST_F(CounterTest, ManyKillsInOneFrameRedrawTheKillsOnce) {
  // One frame first, so that a redraw left over from building is not counted in before.
  Frames(1);
  const int before = counter->killRedraws();
  // A kill just marks the text as out of date, and the next frame draws it once with the final
  // total, however many kills came in between.
  for (int i = 0; i < 300; ++i) RunStats::AddValue("kills", 1);
  EXPECT_EQ(counter->killRedraws(), before) << "nothing until the next frame";
  Frames(1);
  EXPECT_EQ(counter->killRedraws(), before + 1);
  EXPECT_EQ(counter->t_kills->text(), "<size=120%><sprite name=skull></size> 300");
  // Idle frames must not redraw.
  Frames(3);
  EXPECT_EQ(counter->killRedraws(), before + 1);
  RunStats::AddValue("damageTaken", 5);
  Frames(1);
  EXPECT_EQ(counter->killRedraws(), before + 1) << "other stats do not redraw the kills";
}

TEST_F(CounterTest, TheChestPriceIsRedrawnAtPortalCloseAndATenthOfASecondLater) {
  Frames(1);
  price = 40;
  SpawnPlayerPortal::A_PortalClosed.Raise();
  EXPECT_EQ(counter->t_chestPrice->text(), "<size=115%><sprite name=chest></size><sprite name=gold>40");
  price = 55;  // the stats just after the portal change the price
  // One frame is 0.05 s, too early for the second redraw; two more make 0.15 s, past the tenth of
  // a second, and the new price appears.
  Frames(1);
  EXPECT_EQ(counter->t_chestPrice->text(), "<size=115%><sprite name=chest></size><sprite name=gold>40");
  Frames(2);
  EXPECT_EQ(counter->t_chestPrice->text(), "<size=115%><sprite name=chest></size><sprite name=gold>55");
}

TEST_F(CounterTest, AChestPriceMultiplierUpdateRedrawsThePriceWhenThePlayerHasStats) {
  Frames(1);
  price = 70;
  // The player's stats are not yet available here, so the update is ignored and the old price
  // stays.
  PlayerStatsNew::A_StatUpdate.Raise(EStat::ChestPriceMultiplier);
  EXPECT_NE(counter->t_chestPrice->text(), "<size=115%><sprite name=chest></size><sprite name=gold>70")
      << "without the player's stats nothing";
  testsupport::StatRun run;
  PlayerStats::findPlayerStats = [&run] { return run.stats.get(); };
  PlayerStatsNew::A_StatUpdate.Raise(EStat::ChestPriceMultiplier);
  EXPECT_EQ(counter->t_chestPrice->text(), "<size=115%><sprite name=chest></size><sprite name=gold>70");
  // The price changes along with an unrelated stat, so the old 70 in the text proves that no
  // redraw happened.
  price = 80;
  PlayerStatsNew::A_StatUpdate.Raise(EStat::Armor);
  EXPECT_EQ(counter->t_chestPrice->text(), "<size=115%><sprite name=chest></size><sprite name=gold>70")
      << "other stats leave the price";
}

// ---- silver counter and stonks ----

TEST_F(HudCountersTest, TheSilverCounterPopsAndEasesBack) {
  // The amount is saved before the counter is built, so its first text already has to show it.
  saves->saves.progression->silver = 2500;
  auto* counter = Build<GoldCounter>("Silver", [this](GoldCounter& c, engine::Transform& root) {
    c.t_silver = Label("Text", &root);
  });
  Frames(1);
  EXPECT_EQ(counter->t_silver->text(), "<sprite name=silver> 2,500");
  saves->saves.progression->silver = 2600;
  ProgressionSaveFile::A_SilverChanged.Raise(100);
  EXPECT_EQ(counter->t_silver->text(), "<sprite name=silver> 2,600");
  EXPECT_EQ(counter->t_silver->transform().localScale().x, 1.6f);
  Frames(1);
  // The 0.6 above normal size shrinks by 0.4 of itself in one frame, from 1.6 to 1.36.
  EXPECT_NEAR(counter->t_silver->transform().localScale().x, 1.6f - 0.6f * 8 * kDt, 1e-5f);
}

TEST_F(HudCountersTest, StonksCountsKillsFromANewEffectAndIgnoresExtensions) {
  auto* stonks = Build<StonksText>("Stonks", [this](StonksText& c, engine::Transform& root) {
    c.t_gold = Label("Text", &root);
  });
  EnemyData data;
  engine::GameObject* go = engine::GameObject::Create("Enemy");
  Enemy* enemy = go->AddComponent<Enemy>();
  enemy->enemyData = &data;
  DamageContainer dc;

  // The second argument tells a new effect (true) from an extension of a running one (false); a
  // new one sets the count back to $0 and pops the text to 1.3.
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::Stonks, true);
  EXPECT_TRUE(stonks->active);
  EXPECT_EQ(stonks->t_gold->text(), "$0");
  EXPECT_NEAR(stonks->t_gold->transform().localScale().x, 1.3f, 1e-6f);
  Enemy::A_EnemyDied.Raise(enemy, dc);
  Enemy::A_EnemyDied.Raise(enemy, dc);
  EXPECT_EQ(stonks->t_gold->text(), "$2");
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::Stonks, false);
  EXPECT_EQ(stonks->t_gold->text(), "$2") << "an extension neither resets nor restarts";
  // A new effect of another kind must not reset the count either.
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::Haste, true);
  EXPECT_EQ(stonks->t_gold->text(), "$2");
  PlayerStatusEffects::A_StatusEffectRemoved.Raise(EStatusEffect::Stonks);
  EXPECT_FALSE(stonks->active);
  Enemy::A_EnemyDied.Raise(enemy, dc);
  EXPECT_EQ(stonks->t_gold->text(), "$3") << "kills count between effects too";
  // The count is reset by the next new effect, not by the end of the last one: $3 stands until
  // here.
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::Stonks, true);
  EXPECT_EQ(stonks->t_gold->text(), "$0");
}

TEST_F(HudCountersTest, StonksWobblesOnlyWhileActive) {
  auto* stonks = Build<StonksText>("Stonks", [this](StonksText& c, engine::Transform& root) {
    c.t_gold = Label("Text", &root);
  });
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::Stonks, true);
  Frames(30);
  const engine::Quaternion turned = stonks->t_gold->transform().localRotation();
  // Makes sure the text has really turned by now; otherwise the comparison of angles at the end
  // would hold for a text that never moved.
  EXPECT_GT(std::fabs(stonks->lerp), 0.01f);
  // The wobble's size follows lerp2: a value of 0.4 gives a scale offset of 1.1.
  EXPECT_NEAR(stonks->scaleOffset, 1 + 0.25f * stonks->lerp2, 1e-6f);
  PlayerStatusEffects::A_StatusEffectRemoved.Raise(EStatusEffect::Stonks);
  Frames(10);
  EXPECT_EQ(stonks->t_gold->transform().localRotation(), turned) << "it keeps its last angle";
}

}  // namespace
