// The combat passives on a small combat stage: marks that explode, an absorbed hit that strikes
// back, spreading poison, executions of evaded attackers and the walking-charged zap.
#include "items/passives/combat_passives.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_debuffs.h"
#include "items/item_player.h"
#include "run/pools/pool_manager.h"
#include "support/item_stage.h"

namespace {

using engine::Vector3;

// Adds the stacks still queued in debuffsToAdd to those already live in debuffs, so a test can
// count a debuff right after the blow that gave it, without stepping the stage first. A kind found
// in neither map counts as 0.
int Stacks(const Enemy& e, EDebuff kind) {
  int stacks = 0;
  if (auto it = e.debuffsToAdd.find(kind); it != e.debuffsToAdd.end()) stacks += it->second.stacks;
  if (auto it = e.debuffs.find(kind); it != e.debuffs.end() && it->second) stacks += it->second->GetStacks();
  return stacks;
}

// Stands in for the player through ItemPlayer's static hooks. The lambdas capture the fixture, so
// a test moves the player or changes the level just by writing the fields.
class CombatPassivesTest : public testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<itemtest::ItemStage>(5);
    ItemPlayer::levelUpEvent = &levelUp;
    ItemPlayer::checkStopDamageEvent = &checkStopDamage;
    ItemPlayer::evadedEvent = &evaded;
    ItemPlayer::level = [this] { return level; };
    ItemPlayer::position = [this] { return std::optional<Vector3>(player); };
  }
  // Takes the stage down while the events below still exist; they are declared after world and
  // would otherwise be destroyed before it.
  void TearDown() override { world.reset(); }

  Enemy* Dummy(Vector3 at, float hp = 1e6f, EEnemyFlag flags = EEnemyFlag::None) {
    return world->stage.AddDummy(at, hp, flags);
  }
  // A hit from the player's other damage, as an item's or passive's would come.
  static void Hit(Enemy& enemy, float damage, std::string_view source = "Test") {
    DamageContainer dc(1, source);
    dc.damage = damage;
    dc.enemy = &enemy;
    enemy.DamageFromPlayerOther(dc);
  }
  // The stage's marker pool, from a template that carries the marker.
  void MarkerPool() {
    engine::GameObject* marker = engine::GameObject::CreateTemplate("Marker");
    marker->AddComponent<BullseyeMarker>();
    world->stage.pools->bullseyePool =
        PoolManager::CreateObjectPool(marker, PassiveAbilityBullseye::MAX_MARKERS, 5);
  }

  std::unique_ptr<itemtest::ItemStage> world;
  engine::Event<int> levelUp;
  engine::Event<DamageContainer&, bool> checkStopDamage;
  engine::Event<engine::Handle<Enemy>> evaded;
  int level = 0;
  Vector3 player;
};

// near and alsoMarked stand 5 units from marked, inside the blast; far stands 20 away, outside it.
TEST_F(CombatPassivesTest, BullseyeMarkedHitExplodesOnceForItsDamageAroundTheEnemy) {
  MarkerPool();
  Enemy* marked = Dummy({0, 1, 20});
  Enemy* near = Dummy({5, 1, 20});
  Enemy* alsoMarked = Dummy({-5, 1, 20});
  Enemy* far = Dummy({0, 1, 40});
  PassiveAbilityBullseye p;
  p.Init();
  EXPECT_FLOAT_EQ(p.markReadyAtTime, MyTime::time + 5);
  // Moving the ready time to now skips the 5 s wait; a ready time equal to the clock already
  // counts as ready.
  p.markReadyAtTime = MyTime::time;
  Enemy::A_EnemySpawned.Raise(marked);
  EXPECT_TRUE(PassiveAbilityBullseye::IsMarkedEnemy(marked));
  Enemy::A_EnemySpawned.Raise(alsoMarked);
  EXPECT_FALSE(PassiveAbilityBullseye::IsMarkedEnemy(alsoMarked)) << "the cooldown runs";
  p.markReadyAtTime = MyTime::time;
  Enemy::A_EnemySpawned.Raise(alsoMarked);
  ASSERT_TRUE(PassiveAbilityBullseye::IsMarkedEnemy(alsoMarked));

  const float hp = marked->hp;
  Hit(*marked, 50);
  EXPECT_FLOAT_EQ(hp - marked->hp, 100) << "its own hit and the explosion";
  EXPECT_FLOAT_EQ(hp - near->hp, 50);
  EXPECT_FLOAT_EQ(hp - alsoMarked->hp, 50);
  EXPECT_TRUE(PassiveAbilityBullseye::IsMarkedEnemy(alsoMarked)) << "the explosion's hits set off nothing";
  EXPECT_FLOAT_EQ(far->hp, hp);
  EXPECT_FALSE(PassiveAbilityBullseye::IsMarkedEnemy(marked));
  Hit(*marked, 50);
  EXPECT_FLOAT_EQ(hp - marked->hp, 150) << "the mark is spent";

  // A released enemy leaves the marks; a stage start clears them.
  Enemy::A_EnemyReleasedFromPool.Raise(alsoMarked);
  EXPECT_FALSE(PassiveAbilityBullseye::IsMarkedEnemy(alsoMarked));
  p.markReadyAtTime = MyTime::time;
  Enemy::A_EnemySpawned.Raise(near);
  RunState::A_StageStarted.Raise();
  EXPECT_FALSE(PassiveAbilityBullseye::IsMarkedEnemy(near));
  // The enemy and stage events are static and outlive this local passive, so Cleanup has to run
  // before it goes out of scope.
  p.Cleanup();
}

TEST_F(CombatPassivesTest, BullseyeWithoutAFreeMarkerMarksNothingAndKeepsItsCooldown) {
  Enemy* e = Dummy({0, 1, 20});
  PassiveAbilityBullseye p;
  p.Init();
  world->stage.pools->bullseyePool = nullptr;
  // A ready time one second in the past rules out the cooldown as the reason for the missing mark.
  // Since it stays unchanged, the next spawn may try again at once.
  p.markReadyAtTime = MyTime::time - 1;
  const float ready = p.markReadyAtTime;
  Enemy::A_EnemySpawned.Raise(e);
  EXPECT_FALSE(PassiveAbilityBullseye::IsMarkedEnemy(e));
  EXPECT_FLOAT_EQ(p.markReadyAtTime, ready);
  // The level shortens the cooldown: 5 s at level 0, 0.75 s from 107.
  const std::pair<int, float> table[] = {{0, 5}, {50, 3}, {107, 0.75f}, {300, 0.75f}};
  // The rows fit 5 - 0.04 x level with a floor of 0.75: level 50 gives 5 - 2 = 3, and level 107
  // gives 0.72, raised to 0.75.
  for (auto [lvl, cooldown] : table) {
    levelUp.Raise(lvl);
    EXPECT_NEAR(p.markCooldown, cooldown, 1e-5f) << lvl;
  }
  p.Cleanup();
}

// The rows fit 10 + 5 x (size - 1): size 3 gives 20, size 7 gives 40, and size 9 would give 50 but
// is held at 40.
TEST_F(CombatPassivesTest, BullseyeRadiusGrowsWithSizeUpToForty) {
  const std::pair<float, float> table[] = {{1, 10}, {3, 20}, {7, 40}, {9, 40}};
  PassiveAbilityBullseye p;
  for (auto [size, radius] : table) {
    testsupport::StatRun run({MakeStatModifier(EStat::SizeMultiplier, EStatModifyType::Flat, size - 1)});
    run.BecomeStagePlayer();
    EXPECT_NEAR(p.ExplosionRadius(), radius, 1e-4f) << size;
  }
  // The last StatRun became the stage's player and died with its loop pass, so the stage's own run
  // is put back.
  world->run.BecomeStagePlayer();
}

TEST_F(CombatPassivesTest, FlexAbsorbsOneHitPerCooldownAndStrikesBackAround) {
  Enemy* near = Dummy({0, 1, 5});
  Enemy* far = Dummy({0, 1, 15});
  PassiveAbilityFlex p;
  PassiveAbilityFlex::flexReadyAtTime = 1e9f;  // Init sets it again
  const float start = MyTime::time;
  p.Init();
  EXPECT_FLOAT_EQ(PassiveAbilityFlex::flexReadyAtTime, start + 4);
  // Sends a hit through the stop-damage event and returns what is left of it; the passive works by
  // changing the container it is given by reference.
  auto incoming = [this](float damage, DcFlags flags, std::string_view source = "Enemy") {
    DamageContainer dc(0, source);
    dc.damage = damage;
    dc.flags = flags;
    checkStopDamage.Raise(dc, false);
    return dc.damage;
  };
  EXPECT_FLOAT_EQ(incoming(30, DcFlags::None), 30) << "not ready before 4 s";
  MyTime::time = start + 4.01f;
  p.Tick();
  EXPECT_TRUE(p.canFlex);
  const float hp = near->hp;
  EXPECT_FLOAT_EQ(incoming(30, DcFlags::None), 0);
  EXPECT_EQ(p.stacks, 1);
  EXPECT_FLOAT_EQ(p.GetStat(EStat::DamageMultiplier, EStatModifyType::Flat), 0.025f);
  EXPECT_NEAR(hp - near->hp, world->baseDamage, 1e-3f);
  EXPECT_EQ(Stacks(*near, EDebuff::Stun), 1);
  EXPECT_FLOAT_EQ(far->hp, hp);
  EXPECT_FALSE(p.canFlex);
  EXPECT_NEAR(PassiveAbilityFlex::flexReadyAtTime, MyTime::time + 12, 1e-4f);

  struct Case {
    DcFlags flags;
    const char* source;
    float expected;
  };
  const Case table[] = {
      {DcFlags::BossDamage, "Enemy", 10},      // a quarter of a boss hit
      {DcFlags::BypassAll, "Enemy", 40},       // not absorbed
      {DcFlags::BypassAll, "Kevin", 0},        // absorbed
      {DcFlags::BypassAll, "HealthRegen", 0},  // absorbed
  };
  // No Tick runs in this loop, so absorption follows flexReadyAtTime and not the canFlex flag.
  for (const Case& c : table) {
    MyTime::time = PassiveAbilityFlex::flexReadyAtTime + 0.01f;
    EXPECT_FLOAT_EQ(incoming(40, c.flags, c.source), c.expected) << c.source;
  }
  // One stack from the first hit plus three from the table; the BypassAll hit from "Enemy" adds
  // none. At 0.025 a stack, 4 stacks give 0.1.
  EXPECT_EQ(p.stacks, 4);
  EXPECT_FLOAT_EQ(p.GetStat(EStat::DamageMultiplier, EStatModifyType::Flat), 0.1f);
  levelUp.Raise(40);
  EXPECT_FLOAT_EQ(PassiveAbilityFlex::cooldown, 4);
  p.Cleanup();
}

TEST_F(CombatPassivesTest, PlagueSpreadsPoisonOnlyFromAPoisonedDeath) {
  Enemy* dying = Dummy({0, 1, 20});
  Enemy* near = Dummy({3, 1, 20});
  Enemy* far = Dummy({0, 1, 30});
  PassiveAbilityPlague p;
  p.Init();
  level = 12;
  DamageContainer dc(0, "Test");
  // Raising the death event by hand leaves the dummy standing, so the same enemy can die twice,
  // first without poison and then with it.
  Enemy::A_EnemyDied.Raise(dying, dc);
  EXPECT_EQ(Stacks(*near, EDebuff::Poison), 0) << "not poisoned: nothing";
  dying->AddDebuff(EDebuff::Poison, nullptr, 10, 1);
  // The step moves the queued poison into the live debuffs, where HasDebuff finds it.
  world->Steps(1);
  ASSERT_TRUE(dying->HasDebuff(EDebuff::Poison));
  Enemy::A_EnemyDied.Raise(dying, dc);
  EXPECT_EQ(Stacks(*near, EDebuff::Poison), 3);
  EXPECT_EQ(Stacks(*far, EDebuff::Poison), 0);
  p.Cleanup();
}

TEST_F(CombatPassivesTest, ShadowstepExecutesTheEvadedAttackerButOnlyNicksABoss) {
  Enemy* grunt = Dummy({0, 1, 5}, 1000);
  grunt->hp = 500;
  Enemy* boss = Dummy({0, 1, 10}, 10000, EEnemyFlag::Boss);
  PassiveAbilityShadowstep p;
  p.Init();
  evaded.Raise(engine::Handle<Enemy>(grunt));
  EXPECT_LE(grunt->hp, 0);
  evaded.Raise(engine::Handle<Enemy>(boss));
  // The boss loses 200, which is 2% of its 10000 health, where the grunt lost its whole remaining
  // 500.
  EXPECT_NEAR(boss->hp, 10000 - 200, 1e-2f);
  evaded.Raise(engine::Handle<Enemy>());  // an unknown attacker: nothing
  p.Cleanup();
}

TEST_F(CombatPassivesTest, ZapChargesOverAbout167UnitsAndZapsAroundTheNextHitOnly) {
  Enemy* hit = Dummy({0, 1, 20});
  Enemy* near = Dummy({4, 1, 20});
  Enemy* far = Dummy({0, 1, 30});
  PassiveAbilityZooma p;
  p.Init();
  float t = MyTime::time;
  auto sample = [&](float x) {
    player = Vector3(x, 0, 0);
    MyTime::time = t += 0.5f;
    p.Tick();
  };
  sample(100);  // measured from the origin
  EXPECT_NEAR(p.GetProgress(), 0.6f, 1e-4f);
  // 166 units give just under a full charge: 100 units were 0.6, so a full one takes about 166.7.
  sample(166);
  EXPECT_LT(p.GetProgress(), 1);
  const float hp = near->hp;
  Hit(*hit, 1);
  EXPECT_FLOAT_EQ(near->hp, hp) << "no zap before a full charge";
  // The early hit did not use up the charge: 1.5 units more complete it, and progress stops at 1.
  sample(167.5f);
  EXPECT_FLOAT_EQ(p.GetProgress(), 1);
  Hit(*hit, 1);
  EXPECT_FLOAT_EQ(p.GetProgress(), 0);
  EXPECT_NEAR(hp - near->hp, 3 * world->baseDamage, 1e-2f);
  EXPECT_NEAR(hp - hit->hp, 1 + 1 + 3 * world->baseDamage, 1e-2f);
  EXPECT_FLOAT_EQ(far->hp, hp);
  p.Cleanup();
}

}  // namespace
