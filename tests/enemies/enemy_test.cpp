/*
 * Puts a single Enemy through damage, death, debuff queuing, flag queries, collider lookup and
 * spawn placement, then checks the fields and events it leaves behind. Damage and death are
 * announced through static events, so the fixture resets the engine and the static state before
 * and after every test. Tests set up the enemy by writing its fields directly instead of running a
 * stage. The last test wires a counting item into an inventory by hand to see which damage entry
 * points reach on-hit items.
 */
#include "enemies/enemy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies/enemy_manager.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "support/game_statics.h"

namespace {

// Lets the damage test put an entry under EDebuff::Echo straight into the enemy's map, with no
// queue or tick involved.
class EchoDebuff : public EnemyDebuff {
 public:
  EDebuff GetDebuffType() const override { return EDebuff::Echo; }
  void OnRemove(bool) override {}
};

class EnemyTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
  }
  void TearDown() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

  // Sets hp and maxHp together so the enemy starts at full health. Armour, flags and debuffs keep
  // their defaults until a test writes them.
  Enemy* MakeEnemy(float hp) {
    auto* enemy = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
    enemy->hp = enemy->maxHp = hp;
    return enemy;
  }
};

TEST_F(EnemyTest, DamageIntake) {
  struct Row {
    const char* what;
    float armor;
    DcFlags flags;
    bool invulnerable, echo;
    // Outcome of a 40-point hit on 100 hp; a damageSeen of -1 means A_Damage did not fire.
    float hpAfter, damageSeen, echoBanked;
  };
  // Armour is a fraction of the hit: 40 x (1 - 0.25) = 30, leaving 70 hp, while BypassAll lets the
  // full 40 through. An echo keeps hp at 100 and stores the 40 in echoDamage.
  const Row rows[] = {
      {"plain hit", 0, DcFlags::None, false, false, 60, 40, 0},
      {"armour takes its share", 0.25f, DcFlags::None, false, false, 70, 30, 0},
      {"evade bypass alone does not pierce armour", 0.25f, DcFlags::BypassEvade, false, false, 70, 30, 0},
      {"bypass all pierces armour", 0.25f, DcFlags::BypassAll, false, false, 60, 40, 0},
      {"ignore-armour flag is not read here", 0.25f, DcFlags::IgnoreArmor, false, false, 70, 30, 0},
      {"invulnerable refuses", 0, DcFlags::None, true, false, 100, -1, 0},
      {"echo banks the hit", 0, DcFlags::None, false, true, 100, -1, 40},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The previous row's listener refers to that iteration's `seen`, which no longer exists.
    Enemy::A_Damage.Clear();
    Enemy* enemy = MakeEnemy(100);
    enemy->armor = r.armor;
    enemy->isInvulnerable = r.invulnerable;
    if (r.echo) enemy->debuffs[EDebuff::Echo] = std::make_shared<EchoDebuff>();
    float seen = -1;
    Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) { seen = dc.damage; });
    DamageContainer dc;
    dc.damage = 40;
    dc.flags = r.flags;
    enemy->DamageExternal(dc);
    EXPECT_FLOAT_EQ(enemy->hp, r.hpAfter);
    EXPECT_FLOAT_EQ(seen, r.damageSeen);
    EXPECT_FLOAT_EQ(enemy->echoDamage, r.echoBanked);
  }
}

// A 50-point hit on 30 hp must stop at exactly 0, not -20, and later calls on the dead enemy must
// raise neither event again.
TEST_F(EnemyTest, DiesOnceAndStopsTakingHits) {
  Enemy* enemy = MakeEnemy(30);
  int died = 0, damaged = 0;
  Enemy::A_EnemyDied.AddLambda([&](Enemy* e, DamageContainer&) {
    EXPECT_EQ(e, enemy);
    ++died;
  });
  Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer&) { ++damaged; });
  DamageContainer dc;
  dc.damage = 50;
  enemy->DamageFromPlayerWeapon(dc);
  EXPECT_EQ(enemy->hp, 0);
  EXPECT_TRUE(enemy->IsDead());
  enemy->DamageFromPlayerWeapon(dc);
  // Calls the death handler directly, so its own guard against a second death is tested apart from
  // the damage path.
  enemy->EnemyDied(dc);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(damaged, 1);
}

TEST_F(EnemyTest, QueuedDebuffsMergeUntilApplied) {
  Enemy* enemy = MakeEnemy(100);
  // No frame runs between these calls, so they merge in the queue: stacks add up (1 + 2 + 1 = 4)
  // and the longest duration wins (5, not the last 3).
  enemy->AddDebuff(EDebuff::Poison, nullptr, 2.0f, 1);
  enemy->AddDebuff(EDebuff::Poison, nullptr, 5.0f, 2);
  enemy->AddDebuff(EDebuff::Poison, nullptr, 3.0f, 1);
  ASSERT_EQ(enemy->debuffsToAdd.size(), 1u);
  EXPECT_EQ(enemy->debuffsToAdd[EDebuff::Poison].stacks, 4);
  EXPECT_FLOAT_EQ(enemy->debuffsToAdd[EDebuff::Poison].duration, 5.0f);
  enemy->isInvulnerable = true;
  enemy->AddDebuff(EDebuff::Freeze, nullptr, 1.0f, 1);
  // Uses count because operator[] would insert the key being checked for.
  EXPECT_EQ(enemy->debuffsToAdd.count(EDebuff::Freeze), 0u);
}

TEST_F(EnemyTest, FlagsAnswerBossAndEliteTests) {
  Enemy* enemy = MakeEnemy(1);
  struct Row {
    EEnemyFlag flag;
    bool boss, stageBoss, elite;
  };
  // The last row joins two bits, so an equality test in place of a bit test would fail it.
  const Row rows[] = {{EEnemyFlag::None, false, false, false},       {EEnemyFlag::Elite, false, false, true},
                      {EEnemyFlag::StageBoss, true, true, false},    {EEnemyFlag::SummonerMiniboss, true, false, false},
                      {EEnemyFlag::Challenge, false, false, false},  {EEnemyFlag::FinalBoss | EEnemyFlag::Elite, true, false, true}};
  for (const Row& r : rows) {
    enemy->enemyFlag = r.flag;
    EXPECT_EQ(enemy->IsBoss(), r.boss) << engine::EnumUnderlying(r.flag);
    EXPECT_EQ(enemy->IsStageBoss(), r.stageBoss) << engine::EnumUnderlying(r.flag);
    EXPECT_EQ(enemy->IsElite(), r.elite) << engine::EnumUnderlying(r.flag);
  }
}

TEST_F(EnemyTest, ColliderLookupAnswersOnlyForLiveEnemies) {
  auto* manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
  Enemy* enemy = MakeEnemy(10);
  enemy->id = 7;
  auto* capsule = enemy->gameObject().AddComponent<engine::CapsuleCollider>();
  enemy->collider = capsule;
  manager->RegisterEnemy(enemy);
  auto* stranger = engine::GameObject::Create("Rock")->AddComponent<engine::SphereCollider>();
  std::vector<std::string> errors;
  auto listener = engine::Log::AddListener([&](engine::LogLevel level, std::string_view m) {
    if (level == engine::LogLevel::Error) errors.emplace_back(m);
  });

  Enemy* found = nullptr;
  EXPECT_TRUE(manager->GetEnemy(capsule, found));
  EXPECT_EQ(found, enemy);
  // `found` still holds the enemy from the call above, so the null check shows that a failed
  // lookup overwrites it.
  EXPECT_FALSE(manager->GetEnemy(stranger, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(errors, (std::vector<std::string>{"AAH COLLIDER TO ENEMY FAILED? WTF?"}));

  // The lookup must refuse the enemy at once, before any frame has run the death itself.
  enemy->DiedNextFrame();
  EXPECT_FALSE(manager->GetEnemy(capsule, found)) << "dying next frame counts as gone";
  EXPECT_EQ(errors.size(), 1u) << "a dying enemy is no error";
  engine::Engine::RunFrames(2);
  EXPECT_TRUE(enemy->IsDead());
  EXPECT_FALSE(manager->GetEnemy(capsule, found));
  EXPECT_EQ(errors.size(), 1u) << "a dead enemy is no error either";
  // The listener writes to the local `errors`, so it has to go before that vector does.
  engine::Log::RemoveListener(listener);
}

TEST_F(EnemyTest, SpawnPositionsLandOnTheGround) {
  auto* floor = engine::GameObject::Create("Floor")->AddComponent<engine::BoxCollider>();
  floor->SetSize(engine::Vector3(200, 1, 200));
  // The box is 1 high, so centring it at -0.5 puts its top face at y = 0.
  floor->transform().SetPosition(engine::Vector3(0, -0.5f, 0));
  engine::Physics::SyncTransforms();

  engine::Vector3 centre(10, 0, -5);
  for (int i = 0; i < 20; ++i) {
    engine::Vector3 p = SpawnPositions::GetEnemySpawnPositionAroundPoint(centre, 5, 10, 10, false, 50);
    ASSERT_FALSE(SpawnPositions::IsInvalid(p));
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    float d = std::hypot(p.x - centre.x, p.z - centre.z);
    EXPECT_GE(d, 5 - 1e-3f);
    EXPECT_LE(d, 10 + 1e-3f);
  }
  // The floor reaches only 100 from the origin on each axis, so there is no ground here to land
  // on.
  engine::Vector3 far(1000, 0, 1000);
  EXPECT_TRUE(SpawnPositions::IsInvalid(SpawnPositions::GetEnemySpawnPositionAroundPoint(far, 1, 2, 5, true, 50)));
  EXPECT_TRUE(SpawnPositions::IsInvalid(SpawnPositions::GetRandomSpawnPositionOnMap(1))) << "needs a game manager";
}

}  // namespace

#include "items/item_inventory.h"

namespace {

class CountingItem : public ItemBase {
 public:
  using ItemBase::ItemBase;
  int procs = 0;
  void Init() override {}
  void Cleanup() override {}
  void OnInitOrAmountChanged() override {}
  void Tick() override {}
  void PreAttack(DamageContainer&, StatComponents&) override {}
  void ProcOnHitEffects(DamageContainer&) override { ++procs; }
  bool HasOnHitEffectProc() override { return true; }
  bool HasPreAttackProc() override { return false; }
};

TEST_F(EnemyTest, PlayerHitsRunTheOnHitItemsEvenWhenRefused) {
  ItemInventory items;
  auto owned = std::make_unique<CountingItem>(EItem::Zorver, &items);
  // Taken before the move below, after which the inventory owns the item.
  CountingItem* item = owned.get();
  owned->amount = 1;
  items.items[EItem::Zorver] = std::move(owned);
  // The on-hit set and the sorted list are filled by hand as well, since the item bypasses the
  // inventory's own adding.
  items.itemsWithOnHitProcs.Add(EItem::Zorver);
  items.itemsWithOnHitSorted.push_back(EItem::Zorver);
  ItemInventory::findPlayerItemInventory = [&] { return &items; };

  Enemy* enemy = MakeEnemy(100);
  DamageContainer dc;
  dc.damage = 10;
  dc.enemy = enemy;
  dc.procCoefficient = 1;
  enemy->DamageFromPlayerWeapon(dc);
  enemy->DamageFromPlayerOther(dc);
  enemy->DamageExternal(dc);
  EXPECT_EQ(item->procs, 2) << "external damage runs no procs";
  // An invulnerable enemy refuses the damage but the weapon hit still counts for procs (2 to 3); a
  // proc coefficient of 0 then stops them.
  enemy->isInvulnerable = true;
  enemy->DamageFromPlayerWeapon(dc);
  EXPECT_EQ(item->procs, 3);
  dc.procCoefficient = 0;
  enemy->DamageFromPlayerWeapon(dc);
  EXPECT_EQ(item->procs, 3);
  // The hook returns the address of a local inventory, so it is cleared before that inventory is
  // destroyed.
  ItemInventory::findPlayerItemInventory = nullptr;
  items.Cleanup();
}

}  // namespace
