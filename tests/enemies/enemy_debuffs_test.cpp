// The debuff kinds on a real stage enemy: applications are queued and applied by the enemy's own
// physics step; the 0.5 s ticks are driven by hand so every tick is counted exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/debuff_factory.h"
#include "enemies/enemy_debuffs.h"
#include "enemies/enemy_movement_rb.h"
#include "enemy_stage.h"
#include "support/stat_run.h"

using namespace enemytest;

namespace {

// Applies debuffs to one risen enemy with 1000 hp and checks stacks, ticks left and damage.
// AddDebuff only queues; Apply runs one physics frame to put the queue into effect, and Ticks then
// calls DebuffTick by hand while the manager's own tick is pushed far ahead. Damage comes back
// through A_Damage, whose handler writes a HitLog entry for each hit, so the tests can check
// source, amount and effect afterwards. Tests that need set player stats make a StatRun the stage
// player first.
struct HitLog {
  std::string source;
  float damage;
  EDamageEffect effect;
};

class DebuffKindsTest : public EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    e = Risen();
    ASSERT_NE(e, nullptr);
    e->hp = e->maxHp = 1000;
    Enemy::A_Damage.AddLambda([this](Enemy*, DamageContainer& dc) {
      hits.push_back({dc.damageSource, dc.damage, dc.damageEffect});
    });
    StopManagerTicks();
  }
  // The manager's own 0.5 s tick stays away; the test calls the ticks.
  void StopManagerTicks() { manager->nextDebuffTickTime = 1e9f; }
  // The queued applications take effect at the end of the enemy's next physics step.
  void Apply() {
    Frames(1);
    // Pushed away again after the frame, so that a tick time set during it cannot bring in a tick
    // the test does not count.
    StopManagerTicks();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) e->DebuffTick();
  }
  // Null means either that the enemy lacks the debuff or that its object is of another class. It
  // uses find because debuffs[kind] would add an empty entry for a missing kind.
  template <class T>
  T* Active(EDebuff kind) {
    auto it = e->debuffs.find(kind);
    return it == e->debuffs.end() ? nullptr : dynamic_cast<T*>(it->second.get());
  }
  int HitsFrom(const std::string& source) const {
    int n = 0;
    for (const HitLog& h : hits) n += h.source == source;
    return n;
  }

  Enemy* e = nullptr;
  std::vector<HitLog> hits;
};

TEST_F(DebuffKindsTest, EveryKindButCharmMakesItsOwnClass) {
  // For Charm and DebuffsWithCap the factory returns null, so a caller has to check the result
  // before using it.
  const std::pair<EDebuff, bool> kinds[] = {{EDebuff::Poison, true}, {EDebuff::Burn, true},  {EDebuff::Freeze, true},
                                            {EDebuff::Stun, true},   {EDebuff::Echo, true},  {EDebuff::Bloodmark, true},
                                            {EDebuff::Charm, false}, {EDebuff::DebuffsWithCap, false}};
  for (auto [kind, makes] : kinds) {
    std::shared_ptr<EnemyDebuff> made = DebuffFactory::CreateDebuff(kind);
    ASSERT_EQ(made != nullptr, makes) << static_cast<int>(kind);
    if (made) EXPECT_EQ(made->GetDebuffType(), kind) << static_cast<int>(kind);
  }
}

TEST_F(DebuffKindsTest, TicksRoundHalfToEvenWithTheDurationMultiplier) {
  // Two ticks a second: 3 s gives 6 and 5 s gives 10 while no player stats are set up.
  EXPECT_EQ(EnemyDebuff::GetTicks(3), 6);
  EXPECT_EQ(EnemyDebuff::GetTicks(5), 10);
  testsupport::StatRun run;
  run.BecomeStagePlayer();
  run.stats->stats[EStat::DurationMultiplier] = 1.25f;
  // 3 * 2 * 1.25 is 7.5 and 1 * 2 * 1.25 is 2.5. Both are needed: rounding halves up would also
  // give 8 for the first, but 3 for the second.
  EXPECT_EQ(EnemyDebuff::GetTicks(3), 8) << "7.5 rounds to 8";
  EXPECT_EQ(EnemyDebuff::GetTicks(1), 2) << "2.5 rounds to 2";
}

TEST_F(DebuffKindsTest, PoisonMergesInOneStepAndDealsAtLeastOnePerStack) {
  testsupport::StatRun run;
  run.BecomeStagePlayer();
  run.stats->stats[EStat::DurationMultiplier] = 1;
  run.stats->stats[EStat::DamageMultiplier] = 0.5f;
  run.stats->stats[EStat::PoisonDamageMultiplier] = 1;
  // The count is static and shared by all enemies, so the test compares with the value it found.
  const int poisonedBefore = DebuffPoison::numPoisonedEnemies;
  // Both applications wait in the queue for the same step. Their stacks add up, 3 + 2 = 5, but
  // their times do not: the longer one, 5 s, gives the 10 ticks.
  e->AddDebuff(EDebuff::Poison, nullptr, 5, 3);
  e->AddDebuff(EDebuff::Poison, nullptr, 3, 2);
  Apply();
  auto* poison = Active<DebuffPoison>(EDebuff::Poison);
  ASSERT_NE(poison, nullptr);
  EXPECT_EQ(poison->GetStacks(), 5);
  EXPECT_EQ(poison->ticksLeft, 10);
  EXPECT_EQ(DebuffPoison::numPoisonedEnemies, poisonedBefore + 1);
  EXPECT_FLOAT_EQ(DebuffPoison::GetPoisonDamagePerTick(5), 2.5f) << "the bare formula has no floor";
  // The floor is included here: 1 for each of 5 stacks over 10 ticks is 50, where the bare formula
  // would give 25.
  EXPECT_FLOAT_EQ(poison->GetDamageForHpBar(), 50);

  Ticks(1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].source, "Poison");
  EXPECT_EQ(hits[0].effect, EDamageEffect::Poison);
  EXPECT_FLOAT_EQ(e->hp, 995) << "1 per stack although the multipliers make 2.5";

  // Above the floor the multipliers count in full.
  run.stats->stats[EStat::DamageMultiplier] = 2;
  Ticks(1);
  // 5 stacks at a multiplier of 2 make 10, above the floor of 5, so 995 - 10 = 985. The multiplier
  // is read at each tick and not fixed when the poison is applied.
  EXPECT_FLOAT_EQ(e->hp, 985);

  Ticks(8);
  EXPECT_EQ(HitsFrom("Poison"), 10);
  EXPECT_FALSE(e->HasDebuff(EDebuff::Poison)) << "removed in its last tick";
  EXPECT_EQ(DebuffPoison::numPoisonedEnemies, poisonedBefore);

  // Taken again from the pool it starts with no stacks.
  e->AddDebuff(EDebuff::Poison, nullptr, 1, 1);
  Apply();
  ASSERT_NE(Active<DebuffPoison>(EDebuff::Poison), nullptr);
  EXPECT_EQ(Active<DebuffPoison>(EDebuff::Poison)->GetStacks(), 1);
  EXPECT_EQ(Active<DebuffPoison>(EDebuff::Poison), poison) << "the same pooled object";
}

TEST_F(DebuffKindsTest, ARefreshNeverShortensAndTheCrowdControlCapCountsRefusals) {
  e->AddDebuff(EDebuff::Freeze, nullptr, 3, 1);
  Apply();
  ASSERT_NE(Active<DebuffIce>(EDebuff::Freeze), nullptr);
  EXPECT_EQ(e->debuffs[EDebuff::Freeze]->ticksLeft, 6);
  Ticks(2);
  e->AddDebuff(EDebuff::Freeze, nullptr, 1, 1);  // 2 ticks: shorter than the 4 left
  Apply();
  // Two of the 6 ticks are gone, and the new second is worth only 2, so the 4 that are left stand.
  EXPECT_EQ(e->debuffs[EDebuff::Freeze]->ticksLeft, 4);
  e->AddDebuff(EDebuff::Freeze, nullptr, 4, 1);
  Apply();
  EXPECT_EQ(e->debuffs[EDebuff::Freeze]->ticksLeft, 8) << "extended to the longer one";
  // This counts accepted applications, including the short one that changed nothing.
  EXPECT_EQ(e->debuffCounts[EDebuff::Freeze], 3);

  // The cap is 15: the 16th freeze is refused but counted; stuns are counted on their own.
  int added = 0;
  // Added after the first three freezes, so only the fourth and later ones are heard.
  e->A_DebuffAdded.AddLambda([&](EDebuff) { ++added; });
  // Each freeze is longer than the one before, so an accepted one shows in ticksLeft. The 15th
  // sets 2 * 25 = 50 ticks; had the 16th been accepted, there would be 52.
  for (int i = 4; i <= 16; ++i) {
    e->AddDebuff(EDebuff::Freeze, nullptr, 10 + i, 1);
    Apply();
  }
  EXPECT_EQ(e->debuffCounts[EDebuff::Freeze], 16);
  EXPECT_EQ(e->debuffs[EDebuff::Freeze]->ticksLeft, 2 * (10 + 15)) << "the 16th did not extend it";
  EXPECT_EQ(added, 12) << "a refused application raises nothing";
  e->AddDebuff(EDebuff::Stun, nullptr, 1, 1);
  Apply();
  EXPECT_TRUE(e->HasDebuff(EDebuff::Stun));
  EXPECT_EQ(e->debuffCounts[EDebuff::Stun], 1);

  // Charm has no count and no object, but is announced every time.
  for (int i = 0; i < 20; ++i) {
    e->AddDebuff(EDebuff::Charm, nullptr, 1, 1);
    Apply();
  }
  // 12 freezes, from the fourth to the 15th, then 1 stun and 20 charms. Twenty is more than the
  // cap of 15, so a capped charm would show here.
  EXPECT_EQ(added, 12 + 1 + 20);
  EXPECT_FALSE(e->HasDebuff(EDebuff::Charm));
}

TEST_F(DebuffKindsTest, FreezeAndStunCountAndSteer) {
  const int frozenBefore = DebuffIce::numFrozenEnemies;
  e->AddDebuff(EDebuff::Freeze, nullptr, 1, 1);
  e->AddDebuff(EDebuff::Stun, nullptr, 2, 1);
  Apply();
  EXPECT_EQ(DebuffIce::numFrozenEnemies, frozenBefore + 1);
  EXPECT_EQ(Active<DebuffIce>(EDebuff::Freeze)->GetStacks(), 0) << "stacks are ignored";
  ASSERT_TRUE(e->enemyMovement);
  // The stun takes hold when the enemy re-aims, not when it is applied, so the test calls for a
  // re-aim itself.
  e->enemyMovement->FindNextPosition();
  EXPECT_FALSE(e->enemyMovement->canRotate) << "stunned from its next re-aim";
  // The 1 s freeze ends with these 2 ticks, while the 2 s stun still has 2 of its 4 left.
  Ticks(2);
  EXPECT_FALSE(e->HasDebuff(EDebuff::Freeze));
  EXPECT_EQ(DebuffIce::numFrozenEnemies, frozenBefore);
  Ticks(2);
  EXPECT_FALSE(e->HasDebuff(EDebuff::Stun));
  EXPECT_TRUE(e->enemyMovement->canRotate) << "the removal re-aims without the stun";
}

TEST_F(DebuffKindsTest, BurnHitsOnTheFirstThirdAndFifthTick) {
  testsupport::StatRun run;
  run.BecomeStagePlayer();
  run.stats->stats[EStat::DurationMultiplier] = 1;
  run.stats->stats[EStat::DamageMultiplier] = 2;
  e->AddDebuff(EDebuff::Burn, nullptr, 3, 1);
  Apply();
  std::vector<int> hitTicks;
  // 3 s is 6 ticks. A tick counts as a hit when the log grew during it; the sixth deals nothing
  // but ends the burn.
  for (int tick = 1; tick <= 6; ++tick) {
    const size_t before = hits.size();
    Ticks(1);
    if (hits.size() > before) hitTicks.push_back(tick);
  }
  EXPECT_EQ(hitTicks, (std::vector<int>{1, 3, 5}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_FLOAT_EQ(hits[0].damage, DebuffUtility::PlayerBaseDamage() * 0.85f * 2);
  EXPECT_EQ(hits[0].effect, EDamageEffect::Fire);
  EXPECT_EQ(hits[0].source, "Burn");
  EXPECT_FALSE(e->HasDebuff(EDebuff::Burn));
}

TEST_F(DebuffKindsTest, EchoBanksAndReleasesOneHitOrDropsTheBankOnRelease) {
  e->AddDebuff(EDebuff::Echo, nullptr, 4, 1);
  Apply();
  ASSERT_NE(Active<DebuffEcho>(EDebuff::Echo), nullptr);
  // Under an echo the weapon hits are banked instead of dealt: hp stays at 1000, echoDamage
  // reaches 200 + 300 = 500, and no damage event is raised.
  for (float d : {200.0f, 300.0f}) {
    DamageContainer dc = Hit(d);
    e->DamageFromPlayerWeapon(dc);
  }
  EXPECT_FLOAT_EQ(e->hp, 1000);
  EXPECT_FLOAT_EQ(e->echoDamage, 500);
  // 4 s is 8 ticks, so seven leave the bank untouched and the eighth, the last, pays it out as one
  // hit.
  Ticks(7);
  EXPECT_TRUE(hits.empty());
  Ticks(1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].source, "Echo");
  EXPECT_EQ(hits[0].effect, EDamageEffect::Echo);
  EXPECT_FLOAT_EQ(hits[0].damage, 500);
  EXPECT_FLOAT_EQ(e->hp, 500);
  EXPECT_FLOAT_EQ(e->echoDamage, 0);

  // Going back to the pool alive drops what was banked.
  e->AddDebuff(EDebuff::Echo, nullptr, 4, 1);
  Apply();
  DamageContainer dc = Hit(300);
  e->DamageFromPlayerWeapon(dc);
  EXPECT_FLOAT_EQ(e->echoDamage, 300);
  // The bank has to be emptied without a hit; otherwise the enemy's next use from the pool would
  // begin with this damage.
  e->ReleaseToPool();
  EXPECT_FLOAT_EQ(e->echoDamage, 0);
  EXPECT_EQ(hits.size(), 1u);
}

TEST_F(DebuffKindsTest, BloodmarkStoresItsDamageAndStrikesOnceWhenEnoughOrAtTheEnd) {
  testsupport::StatRun run;
  run.BecomeStagePlayer();
  run.stats->stats[EStat::DurationMultiplier] = 1;
  run.stats->stats[EStat::DamageMultiplier] = 1;
  const float perStack = DebuffUtility::PlayerBaseDamage() * 0.75f;

  // Too little to kill: stored, then dealt when the mark ends.
  e->AddDebuff(EDebuff::Bloodmark, nullptr, 1, 2);
  Apply();
  auto* mark = Active<DebuffBloodmark>(EDebuff::Bloodmark);
  ASSERT_NE(mark, nullptr);
  EXPECT_FLOAT_EQ(mark->GetDamage(), 2 * perStack);
  EXPECT_EQ(mark->GetStacks(), 2);
  // The mark listens to this enemy's own damage event, which is how it learns that another hit has
  // brought the hp within reach.
  EXPECT_EQ(e->A_DamageNonStatic.Count(), 1);
  // 1 s is 2 ticks, and the second ends the mark and deals what it stored.
  Ticks(2);
  ASSERT_EQ(HitsFrom("Bloodmark"), 1);
  EXPECT_FLOAT_EQ(hits.back().damage, 2 * perStack);
  EXPECT_EQ(hits.back().effect, EDamageEffect::Bloodmark);
  EXPECT_EQ(e->A_DamageNonStatic.Count(), 0) << "unsubscribed on removal";

  // Enough at once: it bursts inside AddStacks and ends at the next tick without a second hit.
  e->hp = 3 * perStack;
  // Three stacks store exactly the hp that is left, so reaching it without going over is enough
  // for the burst.
  e->AddDebuff(EDebuff::Bloodmark, nullptr, 4, 3);
  Apply();
  EXPECT_EQ(HitsFrom("Bloodmark"), 2);
  EXPECT_LE(e->hp, 0);
  hits.clear();
  Ticks(1);
  EXPECT_EQ(HitsFrom("Bloodmark"), 0);
  EXPECT_FALSE(e->HasDebuff(EDebuff::Bloodmark));
}

TEST_F(DebuffKindsTest, ABloodmarkThatAHitBringsWithinReachStrikesAtTheNextTick) {
  const float perStack = DebuffUtility::PlayerBaseDamage() * 0.75f;
  e->AddDebuff(EDebuff::Bloodmark, nullptr, 4, 2);
  Apply();
  ASSERT_TRUE(e->HasDebuff(EDebuff::Bloodmark));
  // Sized to leave exactly the 2 * perStack that the mark has stored.
  DamageContainer dc = Hit(e->hp - 2 * perStack);
  e->DamageExternal(dc);
  // The hit itself only puts the mark down for removal; the strike comes when the next tick
  // removes it, long before its 4 s are up.
  EXPECT_EQ(e->debuffsToRemove.count(EDebuff::Bloodmark), 1u);
  Ticks(1);
  EXPECT_EQ(HitsFrom("Bloodmark"), 1);
  EXPECT_LE(e->hp, 0);
}

TEST_F(DebuffKindsTest, CharmChangesTheSteeringAndIsOnlyAnnounced) {
  std::vector<EDebuff> added;
  e->A_DebuffAdded.AddLambda([&](EDebuff kind) { added.push_back(kind); });
  // The movement state changes at once, while the announcement waits in debuffsToAdd for the next
  // physics step.
  e->Charm(nullptr, 3);
  ASSERT_TRUE(e->enemyMovement);
  EXPECT_EQ(e->enemyMovement->state, EEnemyMovementState::Charmed);
  EXPECT_EQ(e->debuffsToAdd.count(EDebuff::Charm), 1u);
  Apply();
  EXPECT_EQ(added, (std::vector<EDebuff>{EDebuff::Charm}));
  EXPECT_TRUE(e->debuffs.empty()) << "no object for charm";
  EXPECT_TRUE(e->debuffCounts.find(EDebuff::Charm) == e->debuffCounts.end()) << "never capped";

  // An invulnerable enemy takes no application, charm included.
  e->MakeInvulnerable(true);
  e->AddDebuff(EDebuff::Poison, nullptr, 3, 1);
  // The refusal happens in AddDebuff itself, so nothing is left queued to take effect once the
  // enemy is vulnerable again.
  EXPECT_TRUE(e->debuffsToAdd.empty());
}

}  // namespace
