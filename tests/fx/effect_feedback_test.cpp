// The effect hub's numbers and labels: player hits and heals, enemy numbers with their crit
// labels, the damage-number pool's limit, item cards and the enemy health bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "support/run_fixture.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/enemy_hp_bar.h"
#include "ui/hud/hud_markers.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

struct Shown {
  std::string text;
  Color color;
  Vector3 at;
  float size = 0;
};

// Every number shown right now, as the pool handed it out (before it drifted).
std::vector<Shown> ShownNumbers() {
  std::vector<Shown> out;
  for (DamageNumbers* n : engine::FindObjectsOfType<DamageNumbers>()) {
    if (!n->gameObject().activeInHierarchy() || !n->damageText) continue;
    out.push_back({n->damageText->text(), n->damageText->color, n->transform().position(), n->damageText->fontSize});
  }
  return out;
}

bool Near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f &&
         std::fabs(a.a - b.a) < 1e-5f;
}

class EffectFeedbackTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    saves = std::make_unique<testsupport::TestSaves>();
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    pools = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    hub = GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    player = GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->transform().SetPosition({5, 0, 5});
    engine::Engine::RunFrame(1.0 / 60);  // the pools start
  }
  void TearDown() override {
    saves.reset();
    RunTest::TearDown();
  }
  void SetNumbers(int value) { saves->saves.config->cfVisualsSettings.damage_numbers = value; }
  // Clears what is shown by sending every number back.
  void ReleaseNumbers() {
    for (DamageNumbers* n : engine::FindObjectsOfType<DamageNumbers>())
      if (n->gameObject().activeInHierarchy()) n->DestroySelf();
  }
  Enemy* AddEnemy(Vector3 at) {
    GameObject* go = GameObject::Create("Enemy");
    go->transform().SetPosition(at);
    return go->AddComponent<Enemy>();
  }

  std::unique_ptr<testsupport::TestSaves> saves;
  PoolManager* pools = nullptr;
  EffectManager* hub = nullptr;
  MyPlayer* player = nullptr;
};

// ---- [Player hits and heals] ---------------------------------------------------------------------
TEST_F(EffectFeedbackTest, PlayerHitsShowTheirNumberInTheHitsColour) {
  struct Case {
    const char* what;
    float damage;
    bool shield;
    EElement element;
    EDamageEffect effect;
    const char* text;
    Color color;
  };
  const Case cases[] = {
      {"plain", 12.9f, false, EElement::Neutral, EDamageEffect::None, "-12", {1, 1, 0, 1}},
      {"shield", 12.9f, true, EElement::Neutral, EDamageEffect::None, "-12", {0, 1, 1, 1}},
      {"bleed", 3, false, EElement::Bleed, EDamageEffect::None, "-3", MyColorUtility::bleedColor},
      {"poison", 3, false, EElement::Neutral, EDamageEffect::Poison, "-3", MyColorUtility::poisonColor},
      {"poison wins over bleed", 3, true, EElement::Bleed, EDamageEffect::Poison, "-3", MyColorUtility::poisonColor},
      {"truncated toward zero", -0.7f, false, EElement::Neutral, EDamageEffect::None, "-0", {1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseNumbers();
    DamageContainer dc;
    dc.damage = c.damage;
    dc.element = c.element;
    dc.damageEffect = c.effect;
    PlayerHealth::A_TakeDamage.Raise(nullptr, dc, c.shield);
    std::vector<Shown> shown = ShownNumbers();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_TRUE(Near(shown[0].color, c.color));
    EXPECT_EQ(shown[0].at, Vector3(5, 1, 5));
    EXPECT_FLOAT_EQ(shown[0].size, 20);
  }
}

TEST_F(EffectFeedbackTest, WithNumbersOffTheBloodStillPlaysOncePerCooldownAndHealsShowTheirNumber) {
  GameObject* blood = GameObject::CreateTemplate("Blood");
  blood->AddComponent<engine::ParticleSystem>()->main.playOnAwake = false;
  blood->AddComponent<EffectPlayer>();
  hub->playerDamage = blood;
  int plays = 0;
  DamageContainer dc;
  dc.damage = 12.9f;

  SetNumbers(0);
  PlayerHealth::A_TakeDamage.Raise(nullptr, dc, false);
  ASSERT_NE(hub->playerDamageFx.get(), nullptr);
  hub->playerDamageFx->A_Played.AddLambda([&] { ++plays; });
  EXPECT_TRUE(ShownNumbers().empty()) << "no number with the setting at 0";
  for (int i = 0; i < 5; ++i) {
    MyTime::Update(0.03f);
    PlayerHealth::A_TakeDamage.Raise(nullptr, dc, false);
  }
  // 0.15 s of hits after the first: one more blood at 0.12 s (0.1 s after the first).
  EXPECT_EQ(plays, 1);
  EXPECT_TRUE(ShownNumbers().empty());

  // The player's numbers need the setting at exactly 1; heals show whatever it is.
  SetNumbers(2);
  PlayerHealth::A_TakeDamage.Raise(nullptr, dc, false);
  EXPECT_TRUE(ShownNumbers().empty()) << "2 is not 1";
  PlayerHealth::A_Heal.Raise(nullptr, 7.8f, false);
  std::vector<Shown> shown = ShownNumbers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "+7");
  EXPECT_TRUE(Near(shown[0].color, {0, 1, 0, 1}));
  EXPECT_EQ(shown[0].at, Vector3(5, 1, 5));
  EXPECT_FLOAT_EQ(shown[0].size, 18);
  ReleaseNumbers();
  PlayerHealth::A_Heal.Raise(nullptr, 3, true);
  EXPECT_TRUE(ShownNumbers().empty()) << "shield recharge shows nothing";
}

// ---- [Enemy numbers] -----------------------------------------------------------------------------
TEST_F(EffectFeedbackTest, EnemyNumbersAndTheirCritLabels) {
  Enemy* enemy = AddEnemy({2, 0, 3});
  struct Case {
    const char* what;
    bool crit;
    EDamageEffect effect;
    const char* label;  // "" for none
    Color labelColor;
    float labelSize;
  };
  const Case cases[] = {
      {"plain", false, EDamageEffect::None, "", {}, 0},
      {"crit", true, EDamageEffect::None, "CRIT!", {1, 0.92156863f, 0.015686275f, 1}, 16},
      {"mega crit, crit set too", true, EDamageEffect::Megacrit, "MEGACRIT!", MyColorUtility::critMegaColor, 20},
      {"mega crit alone", false, EDamageEffect::Megacrit, "MEGACRIT!", MyColorUtility::critMegaColor, 20},
  };
  SetNumbers(2);  // enemy numbers only need it not to be 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseNumbers();
    DamageContainer dc;
    dc.damage = 12.9f;
    dc.crit = c.crit;
    dc.damageEffect = c.effect;
    hub->NewDamageNumbers(dc, *enemy);
    std::vector<Shown> shown = ShownNumbers();
    ASSERT_EQ(shown.size(), *c.label ? 2u : 1u);
    const Shown* number = nullptr;
    const Shown* label = nullptr;
    for (const Shown& s : shown) (s.text == "13" ? number : label) = &s;
    ASSERT_NE(number, nullptr) << "12.9 shows as 13";
    EXPECT_TRUE(Near(number->color, dc.GetColor()));
    EXPECT_EQ(number->at, Vector3(2, 1, 3));
    EXPECT_FLOAT_EQ(number->size, 24);
    if (!*c.label) continue;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, c.label);
    EXPECT_TRUE(Near(label->color, c.labelColor));
    EXPECT_EQ(label->at, Vector3(2, 2, 3));
    EXPECT_FLOAT_EQ(label->size, c.labelSize);
  }
  ReleaseNumbers();
  SetNumbers(0);
  DamageContainer dc;
  dc.damage = 5;
  dc.crit = true;
  hub->NewDamageNumbers(dc, *enemy);
  EXPECT_TRUE(ShownNumbers().empty()) << "0 shows no enemy numbers";
}

TEST_F(EffectFeedbackTest, BrokenDamageShowsANumberNeverAFailure) {
  Enemy* enemy = AddEnemy({0, 0, 0});
  for (float damage : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    ReleaseNumbers();
    DamageContainer dc;
    dc.damage = damage;
    hub->NewDamageNumbers(dc, *enemy);
    PlayerHealth::A_TakeDamage.Raise(nullptr, dc, false);
    PlayerHealth::A_Heal.Raise(nullptr, damage, false);
    std::vector<Shown> shown = ShownNumbers();
    ASSERT_EQ(shown.size(), 3u);
    for (const Shown& s : shown) EXPECT_FALSE(s.text.empty());
  }
}

TEST_F(EffectFeedbackTest, APopupNeedsAFreeNumberOfThePool) {
  Enemy* enemy = AddEnemy({0, 0, 0});
  DamageContainer dc;
  dc.damage = 4;
  for (int i = 0; i < 100; ++i) hub->NewDamageNumbers(dc, *enemy);
  EXPECT_EQ(ShownNumbers().size(), 100u);
  hub->NewDamageNumbers(dc, *enemy);
  hub->PopupText("Blocked", Color(1, 1, 1, 1), Vector3::zero, 20);
  EXPECT_EQ(ShownNumbers().size(), 100u) << "all 100 show: none added";
  // A second after the first ones went back, there is room again.
  engine::Engine::RunFrames(60, 1.0 / 60);
  EXPECT_TRUE(ShownNumbers().empty());
  hub->PopupText("Blocked", Color(0.5f, 0.5f, 1, 1), Vector3(1, 2, 3), 22);
  std::vector<Shown> shown = ShownNumbers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Blocked");
  EXPECT_TRUE(Near(shown[0].color, {0.5f, 0.5f, 1, 1}));
  EXPECT_EQ(shown[0].at, Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(shown[0].size, 22);
}

// ---- [Cards and bars] ----------------------------------------------------------------------------
TEST_F(EffectFeedbackTest, ItemCardsShowAddsAndOnlyShownRemovals) {
  testsupport::TestRegistry registry;
  auto item = std::make_shared<ItemData>();
  item->eItem = EItem::Key;
  registry.data.itemData.Add(EItem::Key, item);
  GameObject* card = GameObject::CreateTemplate("Card");
  card->AddComponent<ChestItem>();
  hub->chestPickup = card;
  auto cards = [] {
    std::vector<ChestItem*> out;
    for (ChestItem* c : engine::FindObjectsOfType<ChestItem>())
      if (c->gameObject().activeInHierarchy()) out.push_back(c);
    return out;
  };
  ItemInventory::A_ItemAdded.Raise(EItem::Key);
  ItemInventory::A_ItemRemoved.Raise(EItem::Key, false);
  ASSERT_EQ(cards().size(), 1u) << "a removal without its effect shows nothing";
  EXPECT_EQ(cards()[0]->amountText, "1");
  EXPECT_EQ(cards()[0]->transform().position(), Vector3(5, 1.5f, 5));
  ItemInventory::A_ItemRemoved.Raise(EItem::Key, true);
  std::vector<ChestItem*> shown = cards();
  ASSERT_EQ(shown.size(), 2u);
  std::vector<std::string> amounts = {shown[0]->amountText, shown[1]->amountText};
  std::sort(amounts.begin(), amounts.end());
  EXPECT_EQ(amounts, (std::vector<std::string>{"-1", "1"}));
}

TEST_F(EffectFeedbackTest, AnEnemyHpBarFollowsTheEnemyItWasAttachedTo) {
  Enemy* enemy = AddEnemy({3, 0, 0});
  EXPECT_EQ(hub->AttachEnemyHpBar(*enemy), nullptr) << "no template";
  hub->enemyHpBar = EnemyHpBar::SharedTemplate();
  GameObject* bar = hub->AttachEnemyHpBar(*enemy);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetComponent<EnemyHpBar>(), nullptr);
  EXPECT_EQ(bar->GetComponent<EnemyHpBar>()->enemy.get(), enemy);
  EXPECT_NE(hub->AttachEnemyHpBar(*enemy), bar) << "a copy per call";
}

}  // namespace
