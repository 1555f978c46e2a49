/*
 * Checks what powerups do once they are triggered: how long and how strongly they act, and which
 * auras, icons, bursts and drops they bring. Some tests call the status effects directly to skip
 * the pickup, while others apply a spawned pickup or raise a kill so that the effect hub reacts.
 * The boost is a stat, so the parameterised fixture sets it before the run's stats are built. The
 * xp table, money state and chest price are shared, so the hub test sets them up between its
 * kills.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "core/data/character_data.h"
#include "core/stats/xp_utility.h"
#include "enemies/enemy_manager.h"
#include "pickups/pickup_stage.h"

namespace pickuptest {
namespace {

using engine::Vector3;

int CoinTotalOf(const std::vector<MoneyFlying*>& coins) {
  int sum = 0;
  for (MoneyFlying* c : coins) sum += c->value;
  return sum;
}

// Gives the first modifier for the stat, or null if the effect has none. The pointer leads into
// the effect's own list, so it must not be kept after that list changes.
const StatModifier* ModifierOf(const StatusEffect& effect, EStat stat) {
  for (const StatModifier& m : effect.modifiers)
    if (m.stat == stat) return &m;
  return nullptr;
}

class PowerupBoostTest : public PickupStageTest, public testing::WithParamInterface<float> {
 protected:
  StatModifierList Modifiers() override {
    // The stat starts at 1, so the flat modifier adds only the difference: a parameter of 1.5 adds
    // 0.5, and 1 adds nothing.
    return {MakeStatModifier(EStat::PowerupBoostMultiplier, EStatModifyType::Flat, GetParam() - 1)};
  }
};

// One table for m = 1 and m = 1.5: durations, strengths and the nuke radius.
TEST_P(PowerupBoostTest, EveryTimedPowerupLastsAndStrengthensWithTheBoost) {
  const float m = GetParam();
  ASSERT_FLOAT_EQ(PowerupConstants::GetMultiplier(), m);
  struct Case {
    EPickup kind;
    EStatusEffect status;
    float seconds;
  };
  for (Case c : {Case{EPickup::Haste, EStatusEffect::Haste, 20}, Case{EPickup::Rage, EStatusEffect::Rage, 15},
                 Case{EPickup::Shield, EStatusEffect::Shield, 15}, Case{EPickup::Stonks, EStatusEffect::Stonks, 15},
                 Case{EPickup::Time, EStatusEffect::TimeFreeze, 12}}) {
    run->statusEffects.OnPickupTriggered(c.kind);
    const StatusEffect& effect = run->statusEffects.statusEffects.at(c.status);
    // The expiration is a point on the game clock. No frame runs between the trigger and this
    // check, so the difference is the full duration; TimeFreeze at a boost of 1.5 lasts 12 x 1.5 =
    // 18 seconds.
    EXPECT_NEAR(effect.expirationTime - MyTime::time, c.seconds * m, 1e-3f) << static_cast<int>(c.kind);
  }
  auto& effects = run->statusEffects.statusEffects;
  EXPECT_FLOAT_EQ(ModifierOf(effects.at(EStatusEffect::Haste), EStat::MoveSpeedMultiplier)->modification, 1.75f * m);
  EXPECT_FLOAT_EQ(ModifierOf(effects.at(EStatusEffect::Rage), EStat::DamageMultiplier)->modification, 1.5f * m);
  EXPECT_FLOAT_EQ(ModifierOf(effects.at(EStatusEffect::Rage), EStat::AttackSpeed)->modification, 2 * m);
  const StatModifier* shield = ModifierOf(effects.at(EStatusEffect::Shield), EStat::DamageReductionMultiplier);
  ASSERT_NE(shield, nullptr);
  EXPECT_EQ(shield->modifyType, EStatModifyType::Flat);
  // The shield's strength is left out of the boost. A reduction of 1 is the same for both
  // parameters, and only its duration grows.
  EXPECT_FLOAT_EQ(shield->modification, 1);
  EXPECT_FLOAT_EQ(PowerupConstants::GetStonksMultiplier(), 2 * m);
  EXPECT_FLOAT_EQ(PowerupConstants::GetExplosionRadius(), 150 * m);
  EXPECT_FLOAT_EQ(PowerupConstants::GetTime(EStatusEffect::Haste), 20 * m);
  // Healing is 33 percent of the maximum times the boost, rounded down. For 100 this gives 33 and
  // 49.5, cut to 49; for 150 it gives 49.5, cut to 49, and 74.25, cut to 74.
  EXPECT_EQ(PowerupConstants::GetHealAmount(100), m == 1 ? 33 : 49);
  EXPECT_EQ(PowerupConstants::GetHealAmount(150), m == 1 ? 49 : 74);
}

INSTANTIATE_TEST_SUITE_P(Boosts, PowerupBoostTest, testing::Values(1.0f, 1.5f));

TEST_F(PickupStageTest, ASecondHasteRestartsTheOneAuraAndOnlyThreeKindsHaveAuras) {
  MovePlayer({0, 1, 0});
  auto auras = [] {
    int n = 0;
    // Finished auras may still exist as inactive objects, so only active ones count.
    for (StatusEffectPickup* a : engine::FindObjectsOfType<StatusEffectPickup>())
      if (a->gameObject().activeInHierarchy() && a->ePickup == EPickup::Haste) ++n;
    return n;
  };
  // The pickup lies 30 units from the player, outside the sphere. It is therefore collected only
  // by the direct ApplyPickup call and not a second time by contact.
  Pickup* first = manager->SpawnPickup(EPickup::Haste, {0, 0, 30}, 1, false, 0);
  first->ApplyPickup();
  Frames(1);
  EXPECT_EQ(auras(), 1);
  // Half of the first haste is used up here, which tells a restart from an extension: the second
  // pickup must leave 20 seconds, not 10 + 20 = 30.
  Seconds(10);
  Pickup* second = manager->SpawnPickup(EPickup::Haste, {0, 0, 30}, 1, false, 0);
  second->ApplyPickup();
  Frames(1);
  EXPECT_EQ(auras(), 1) << "one aura, its timer restarted";
  StatusEffectPickup* aura = nullptr;
  for (StatusEffectPickup* a : engine::FindObjectsOfType<StatusEffectPickup>())
    if (a->gameObject().activeInHierarchy()) aura = a;
  ASSERT_NE(aura, nullptr);
  EXPECT_NEAR(aura->timeLeft, 20, 0.1f);
  EXPECT_NEAR(run->statusEffects.statusEffects.at(EStatusEffect::Haste).expirationTime - MyTime::time, 20, 0.1f);
  // After 19 seconds the aura must still be there, long past the 10 the first haste had left.
  // Another 1.2 seconds take it beyond 20.
  Seconds(19);
  EXPECT_EQ(auras(), 1);
  Seconds(1.2f);
  EXPECT_EQ(auras(), 0) << "ends 20 s after the second pickup";

  EXPECT_NE(hub->shieldPickup->GetComponent<StatusEffectPickup>(), nullptr);
  EXPECT_NE(hub->ragePickup->GetComponent<StatusEffectPickup>(), nullptr);
  EXPECT_NE(hub->hastePickup->GetComponent<StatusEffectPickup>(), nullptr);
  for (engine::Handle<engine::GameObject> other : {hub->nukePickup, hub->magnetPickup, hub->stonksPickup, hub->healthPickup})
    EXPECT_EQ(other->GetComponent<StatusEffectPickup>(), nullptr);
  for (EPickup kind : {EPickup::Shield, EPickup::Rage, EPickup::Haste})
    EXPECT_TRUE(StatusEffectPickup::IsValidTemplate(
        *PickupEffectTemplates::Aura(kind)->GetComponent<StatusEffectPickup>()));
  // This component belongs to no game object. The content check only has to read its fields.
  StatusEffectPickup bad;
  bad.statusEffect = EStatusEffect::Stonks;
  EXPECT_FALSE(StatusEffectPickup::IsValidTemplate(bad)) << "the content check rejects other kinds";
}

TEST_F(PickupStageTest, TheMinimapMaterialIsNullForXpAndThePooledObjectKeepsItsIcon) {
  Pickup* p = manager->SpawnPickup(EPickup::Rage, {0, 0, 40}, 1, false, 0);
  auto* prefab = p->GetComponent<GenericPowerupPrefab>();
  EXPECT_EQ(prefab->GetMinimapMaterial(EPickup::Xp), nullptr);
  EXPECT_EQ(prefab->GetMinimapMaterial(EPickup::Gold), nullptr);
  EXPECT_EQ(prefab->GetMinimapMaterial(EPickup::Silver), nullptr);
  EXPECT_EQ(prefab->minimapRenderer->sharedMaterial(), prefab->rageMaterial);
  // Xp has no minimap material, so this call must leave the renderer as the spawn set it.
  // Assigning the null would blank the icon of a pooled object.
  prefab->Set(EPickup::Xp);
  EXPECT_EQ(prefab->minimapRenderer->sharedMaterial(), prefab->rageMaterial) << "keeps its previous icon";
  prefab->Set(EPickup::Magnet);
  EXPECT_EQ(prefab->minimapRenderer->sharedMaterial(), prefab->magnetMaterial);
}

TEST_F(PickupStageTest, TheNukeKillsOrdinaryEnemiesInItsRadiusThroughTheKillPath) {
  Enemy* near = MakeEnemy({10, 0, 0});
  near->hp = near->maxHp = 5;
  EnemyData protectedKind = kind;
  // Protection is set on a copy, because the stage's own enemy data is shared by the other
  // victims.
  protectedKind.nukeProtection = true;
  Enemy* shielded = MakeEnemy({12, 0, 0}, EEnemyFlag::None, &protectedKind);
  shielded->hp = shielded->maxHp = 5;
  Enemy* boss = MakeEnemy({14, 0, 0}, EEnemyFlag::Boss);
  boss->hp = boss->maxHp = 5;
  // At 160 units this enemy is outside the unboosted radius of 150, while the other three stand
  // well within it and are spared or killed by their kind alone.
  Enemy* far = MakeEnemy({160, 0, 0});
  far->hp = far->maxHp = 5;
  EnemyManager* enemies = engine::GameObject::Create("Enemies")->AddComponent<EnemyManager>();
  uint32_t id = 1;
  // MakeEnemy registers nothing, so the enemies are entered by hand. The same expression sets the
  // enemy's id and uses it as the key, which keeps the two equal.
  for (Enemy* e : {near, shielded, boss, far}) enemies->enemies[e->id = id++] = e;
  int deaths = 0;
  auto token = Enemy::A_EnemyDied.AddLambda([&](Enemy*, DamageContainer&) { ++deaths; });
  engine::GameObject* blast = engine::Instantiate(hub->nukePickup.get());
  Frames(1);
  // The listener refers to a local counter and has to be gone before the test returns.
  Enemy::A_EnemyDied.RemoveToken(token);
  EXPECT_EQ(blast->GetComponent<NukeEffect>()->killed, 1);
  EXPECT_EQ(deaths, 1) << "the kill path raises the death, so drops follow";
  EXPECT_GT(shielded->hp, 0);
  EXPECT_GT(boss->hp, 0);
  EXPECT_GT(far->hp, 0);
}

TEST_F(PickupStageTest, TheHubDropsSkeletonOrbsAndGoldAndShowsTheStonksBurstTwice) {
  EnemyData xpSkeleton = kind;
  xpSkeleton.enemyName = EEnemy::XpSkeleton;
  auto& table = XpUtility::xpForLevelsTable;
  // The player is placed exactly at the start of a level, so the xp still needed is the whole
  // distance to the next entry.
  playerXp = table[4];
  const int span = table[5] - table[4];
  KillAt({0, 0, 60}, EEnemyFlag::None, &xpSkeleton);
  int flying = 0, sum = 0;
  for (Pickup* p : XpList()) {
    // The orbs from the hub start flying at once, while the kill's ordinary xp drop lies still.
    // This flag separates the two.
    if (p->pickedUp) {
      ++flying;
      sum += p->value;
      EXPECT_GE(p->readyForPickupTime, MyTime::time + 0.2f);
    }
  }
  const int count = std::min(span, 10);
  EXPECT_EQ(flying, count) << "span " << span;
  // The span is split over at most ten orbs and each share is rounded up, so the sum can exceed
  // the span. A span of 25 gives ten orbs of (25 + 9) / 10 = 3, together 30.
  EXPECT_EQ(sum, count * ((span + count - 1) / count));

  // Spans 3 and 25 exactly, through the table.
  for (auto [width, orbs, each] : {std::tuple{3, 3, 1}, std::tuple{25, 10, 3}}) {
    // The table is shared by the whole program, so the entry is put back at the end of each round.
    const int saved = table[6];
    table[6] = table[5] + width;
    playerXp = table[5];
    // Pickups from earlier kills are switched off and taken off the list, so they are neither
    // counted again nor merged with the new orbs.
    for (Pickup* p : XpList()) p->gameObject().SetActive(false);
    manager->xpList->pickupsList.clear();
    KillAt({0, 0, 60}, EEnemyFlag::None, &xpSkeleton);
    int n = 0;
    for (Pickup* p : XpList()) {
      if (!p->pickedUp) continue;
      ++n;
      EXPECT_EQ(p->value, each);
    }
    EXPECT_EQ(n, orbs) << width;
    table[6] = saved;
  }

  EnemyData golden = kind;
  golden.enemyName = EEnemy::GoldenSkeleton;
  MoneyUtility::OnNewStage();
  // Coins left from earlier kills would add to the total, so they are hidden before the golden
  // kill.
  for (MoneyFlying* c : LiveCoins()) c->gameObject().SetActive(false);
  MoneyUtility::chestsPurchased = 0;
  // A chest price of 35 (multiplier 35 / 30) drops 17 gold, plus the kill's own coin.
  run->statInventory.ChangeStat(MakeStatModifier(EStat::ChestPriceMultiplier, EStatModifyType::Flat, 5.0f / 30), true,
                                0, false);
  run->stats->QueueUpdateStat(EStat::ChestPriceMultiplier);
  run->stats->ForceUpdateStats();
  ASSERT_EQ(MoneyUtility::GetChestPrice(), 35);
  KillAt({0, 0, 60}, EEnemyFlag::None, &golden);
  // Half the chest price is 17.5, which is cut to 17, and the ordinary coin of the kill adds 1.
  EXPECT_EQ(CoinTotalOf(LiveCoins()), 17 + 1);

  // Stonks: one burst from the pickup manager and one from the hub.
  run->statusEffects.OnPickupTriggered(EPickup::Stonks);
  // Earlier kills may have left bursts in the pool, so only the growth is compared.
  const int before = pools->goldBurstPool->CountAll();
  KillAt({5, 0, 60});
  EXPECT_EQ(pools->goldBurstPool->CountAll() - before, 2);
}

}  // namespace
}  // namespace pickuptest
