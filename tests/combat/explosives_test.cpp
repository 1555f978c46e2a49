// Blast projectiles: the exploding shot's direct and splash damage, its per-weapon effect
// throttle, the die's roll and its effects, and the mine's scale, wait, blast and quiet timeout.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/projectile_explosives.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Records each damage event, each finished-projectile effect, each rolled six and each spawned
// projectile. Tests either fire a weapon through the stage or place a projectile by hand and call
// its collision check directly.
class ExplosivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copies the fields out of the container instead of keeping a reference, because containers
    // are reused for later hits.
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) {
      hits.push_back({e, dc.damage, dc.element, dc.damageSource});
    });
    // The real pool take, recorded.
    auto real = CombatContext::services.projectileDoneFx;
    // Wraps the service that was saved just above. The wrapper holds that one by value, so the
    // call passes on to the real pool and does not come back to itself.
    CombatContext::services.projectileDoneFx = [this, real](std::string_view key, engine::GameObject* effect) {
      shownFx.emplace_back(key);
      return real ? real(key, effect) : nullptr;
    };
    ProjectileDice::A_RollSix.AddLambda([this] { ++sixes; });
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([this](ProjectileBase* p) { spawned.emplace_back(p); });
  }
  void TearDown() override {
    Enemy::A_Damage.Clear();
    ProjectileDice::A_RollSix.Clear();
  }
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, const char* attack, float size = 1) {
    auto data = stage->MakeWeaponData(kind);
    data->attack = attack;
    data->spawnOffset = {0, 0, 0};
    data->element = EElement::Fire;
    data->critChance = -0.01f;  // cancels the player's base chance: no crits
    (void)data->Init();
    auto weapon = std::make_unique<WeaponBase>(data);
    if (size != 1) {
      // The size stat starts at 1 and a flat modifier adds to it, so a wanted size of 2 is offered
      // as 1.
      StatModifierList offer = {MakeStatModifier(EStat::SizeMultiplier, EStatModifyType::Flat, size - 1)};
      weapon->Upgrade(&offer);
    }
    return weapon;
  }
  // Fires the weapon once and steps until `steps` have run.
  void Fire(WeaponBase& weapon, int steps) {
    stage->weapons = {&weapon};
    stage->Steps(1);
    // The weapon is on the stage for a single step, so it cannot fire a second time however many
    // steps follow.
    stage->weapons.clear();
    stage->Steps(steps - 1);
  }
  // A projectile of the weapon's template, set up by hand with a fresh attack at `at`.
  template <class T>
  T* Spawn(WeaponBase& weapon, Vector3 at, float attackMultiplier = 1, float scale = 1) {
    // A reference into the map: the first use of a weapon creates an empty entry, which the next
    // line fills. Later calls reuse that attack and set it up again, so each projectile gets its
    // own multiplier.
    WeaponAttack*& attack = attacks[&weapon];
    if (!attack) attack = CombatContext::services.takeAttack(weapon);
    attack->SetAttack(&weapon, &stage->player->transform(), attackMultiplier);
    ProjectileBase* p = CombatContext::services.takeProjectile(*attack);
    // Place and scale come before Set, because Set may change them: a die is held to its size
    // limit and a mine is moved to the player.
    p->transform().SetPosition(at);
    p->transform().SetLocalScale(Vector3::one * scale);
    p->Set(&weapon, attack, 0);
    // Gives null when the weapon's template holds another kind of projectile, so tests can assert
    // on the result.
    return dynamic_cast<T*>(p);
  }
  float DamageTo(const Enemy* e) const {
    float sum = 0;
    for (const Hit& h : hits)
      if (h.enemy == e) sum += h.damage;
    return sum;
  }

  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  struct Hit {
    Enemy* enemy;
    float damage;
    EElement element;
    std::string source;
  };
  std::vector<Hit> hits;
  std::vector<std::string> shownFx;
  std::vector<engine::Handle<ProjectileBase>> spawned;
  std::map<WeaponBase*, WeaponAttack*> attacks;
  int sixes = 0;
};

TEST_F(ExplosivesTest, AStruckEnemyTakesTheFullHitAndItsNeighboursThreeQuarters) {
  Enemy* struck = stage->AddDummy({0, 0, 6}, 10000);
  Enemy* near = stage->AddDummy({2.5f, 0, 7}, 10000);  // ~3 from the impact, off the shot's line
  Enemy* far = stage->AddDummy({0, 0, 13}, 10000);     // ~7.5 from it
  auto spear = Weapon(EWeapon::Spear, "attacks/Spear");
  Fire(*spear, 20);
  ASSERT_GT(DamageTo(struck), 0);
  // The struck enemy gets the full hit once and no splash on top. For a direct hit of 100 the
  // neighbour would take 75.
  EXPECT_NEAR(DamageTo(near), 0.75f * DamageTo(struck), 1e-3f);
  EXPECT_EQ(DamageTo(far), 0);
  EXPECT_EQ(hits.size(), 2u) << "one blast, one hit each";
  EXPECT_EQ(shownFx, (std::vector<std::string>{"Spear"}));
  EXPECT_EQ(hits[0].source, "Spear");
}

TEST_F(ExplosivesTest, AWallHitGivesEveryoneInTheBlastTheFullHit) {
  // The wall's near face is at z = 2.5, so the shot bursts there. No enemy was struck directly, so
  // the three-quarter rule has nobody to set apart, and the blast reaches both dummies through the
  // wall.
  stage->AddWall({0, 0, 3}, {6, 6, 1});
  Enemy* a = stage->AddDummy({0, 0, 5.5f}, 10000);
  Enemy* b = stage->AddDummy({2, 0, 5.5f}, 10000);
  auto spear = Weapon(EWeapon::Spear, "attacks/Spear");
  Fire(*spear, 20);
  ASSERT_GT(DamageTo(a), 0);
  EXPECT_FLOAT_EQ(DamageTo(b), DamageTo(a));
}

TEST_F(ExplosivesTest, TwoBlastsOfOneWeaponCloseTogetherBothDamageButShowOneEffect) {
  Enemy* enemy = stage->AddDummy({0, 0, 4}, 10000);
  auto spear = Weapon(EWeapon::Spear, "attacks/Spear");
  auto* first = Spawn<ProjectileExploding>(*spear, {0, 0, 1});
  auto* second = Spawn<ProjectileExploding>(*spear, {0, 0, 1});
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->CheckCollision(*enemy->collider, Vector3::zero));
  EXPECT_FALSE(first->CheckCollision(*enemy->collider, Vector3::zero)) << "a shot explodes once";
  // Still inside the weapon's 0.06 s effect throttle. The second blast must deal its damage all
  // the same and lose only its effect.
  MyTime::time += 0.03f;
  ASSERT_TRUE(second->CheckCollision(*enemy->collider, Vector3::zero));
  EXPECT_EQ(hits.size(), 2u);
  EXPECT_EQ(shownFx.size(), 1u);
  // Now 0.09 s after the one effect shown so far, so the third blast may show its own.
  MyTime::time += 0.06f;
  auto* third = Spawn<ProjectileExploding>(*spear, {0, 0, 1});
  ASSERT_TRUE(third->CheckCollision(*enemy->collider, Vector3::zero));
  EXPECT_EQ(shownFx.size(), 2u) << "the throttle lifts after 0.06 s";
}

TEST_F(ExplosivesTest, ADieAddsItsRollToTheWeaponsOwnDamageAsNeutralWithoutTheAttackMultiplier) {
  Enemy* a = stage->AddDummy({0, 0, 4}, 10000);
  Enemy* b = stage->AddDummy({1.5f, 0, 4}, 10000);
  auto dice = Weapon(EWeapon::Dice, "attacks/Dice");
  struct Case {
    int roll;
    const char* fx;
    int sixes;
  };
  for (const Case& c : {Case{1, "diceFx", 0}, Case{5, "diceFx", 0}, Case{6, "diceFx6", 1}}) {
    SCOPED_TRACE(c.roll);
    hits.clear();
    shownFx.clear();
    sixes = 0;
    MyTime::time += 1;  // past the effect throttle
    auto* die = Spawn<ProjectileDice>(*dice, {0, 0, 2}, /*attackMultiplier=*/3);
    ASSERT_NE(die, nullptr);
    // Replaces the roll made at spawn, so each row tests a known face. Six alone has its own
    // effect and raises the event.
    die->diceRoll = c.roll;
    ASSERT_TRUE(die->CheckCollision(*a->collider, Vector3::zero));
    ASSERT_EQ(hits.size(), 2u);
    // The attack multiplier of 3 must not appear in the result: with an own damage of 10 a six
    // gives 16 and not 48. The weapon is set to fire, so the neutral element checked below comes
    // from the die.
    const float expected = dice->GetValue(EStat::DamageMultiplier) + static_cast<float>(c.roll);
    EXPECT_FLOAT_EQ(DamageTo(a), expected);
    EXPECT_FLOAT_EQ(DamageTo(b), expected) << "no three-quarter rule";
    EXPECT_EQ(hits[0].element, EElement::Neutral);
    EXPECT_EQ(shownFx, (std::vector<std::string>{c.fx}));
    EXPECT_EQ(sixes, c.sixes);
  }
}

TEST_F(ExplosivesTest, ADieRollsOneToSixAndIsNeverScaledAboveTheLimit) {
  stage->AddDummy({0, 0, 8}, 1e9f);
  auto dice = Weapon(EWeapon::Dice, "attacks/Dice");
  std::set<int> rolls;
  // With a fair die the chance of missing any face in 300 rolls is vanishingly small, so the
  // comparison with the full set below is dependable without a fixed seed.
  for (int i = 0; i < 300; ++i) {
    auto* die = Spawn<ProjectileDice>(*dice, {0, 0, 0}, 1, /*scale=*/4);
    ASSERT_NE(die, nullptr);
    rolls.insert(die->diceRoll);
    EXPECT_FLOAT_EQ(die->transform().localScale().x, 2.5f);
    EXPECT_FLOAT_EQ(die->transform().localScale().z, 2.5f);
    // Ends each die before the next is taken, so 300 of them do not pile up on the stage.
    die->ProjectileDone();
  }
  EXPECT_EQ(rolls, (std::set<int>{1, 2, 3, 4, 5, 6}));
  auto* small = Spawn<ProjectileDice>(*dice, {0, 0, 0}, 1, 1.5f);
  EXPECT_FLOAT_EQ(small->transform().localScale().x, 1.5f);
}

TEST_F(ExplosivesTest, MineScaleAndCheckRadiusFollowTheAttackSize) {
  struct Case {
    float size, scale, checkRadius;
  };
  // The scales fit 1 + 0.3 * (size - 1), held between 1 and 3: size 2 gives 1.3, size 8 would give
  // 3.1 and is cut to 3, and 0.2 is raised to 1.
  for (const Case& c : {Case{1, 1, 2}, Case{2, 1.3f, 2.6f}, Case{8, 3, 6}, Case{20, 3, 6}, Case{0.2f, 1, 2}}) {
    SCOPED_TRACE(c.size);
    EXPECT_NEAR(ProjectileMines::ScaleMultiplier(c.size), c.scale, 1e-5f);
  }
  auto mine = Weapon(EWeapon::Mine, "attacks/Mine", 2);
  // Spawned away from the origin on purpose, so the position check below proves that Set moves the
  // mine to the player.
  auto* m = Spawn<ProjectileMines>(*mine, {5, 5, 5});
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->scaleMultiplier, 1.3f, 1e-5f);
  EXPECT_NEAR(m->checkRadius, 2.6f, 1e-5f);
  EXPECT_EQ(m->transform().localScale().x, 0) << "it grows in from nothing";
  EXPECT_EQ(m->transform().position(), Vector3::zero) << "dropped at the player";
  stage->Frames(1);
  EXPECT_GT(m->transform().localScale().x, 0);
  stage->Steps(40);
  EXPECT_NEAR(m->transform().localScale().x, 1.3f, 1e-5f);
}

TEST_F(ExplosivesTest, AMineNextToAnEnemyWaitsThenBlowsWithItsOwnRadius) {
  stage->AddWall({0, -1.5f, 0}, {60, 1, 60});
  Enemy* close = stage->AddDummy({1.5f, 0, 0}, 10000);    // inside the check radius 2
  Enemy* outside = stage->AddDummy({0, 0, 3.5f}, 10000);  // outside it, inside the blast (4)
  Enemy* beyond = stage->AddDummy({-5, 0, 0}, 10000);
  auto mine = Weapon(EWeapon::Mine, "attacks/Mine");
  stage->weapons = {mine.get()};
  stage->Steps(1);
  stage->weapons.clear();
  // Taken right after the step that used the weapon. The attack itself spawns one step later, so
  // the mine is slightly younger than this time suggests.
  const float dropped = MyTime::time;
  while (MyTime::time < dropped + 0.47f) stage->Steps(1);
  EXPECT_TRUE(hits.empty()) << "no blast while it scales in";
  // Another 0.1 s carries the mine past its arming delay. The close dummy sets it off, and the one
  // at 3.5 is hit although it could not have triggered the mine itself.
  stage->Steps(5);
  EXPECT_GT(DamageTo(close), 0);
  EXPECT_GT(DamageTo(outside), 0) << "the blast reaches its projectile radius";
  EXPECT_EQ(DamageTo(beyond), 0);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_FALSE(spawned[0]->gameObject().activeSelf()) << "the mine ended with its blast";
}

TEST_F(ExplosivesTest, AMineNobodyComesNearTimesOutWithoutExploding) {
  stage->AddWall({0, -1.5f, 0}, {60, 1, 60});
  // An explosion would reach this dummy, so its untouched health shows that the mine ended without
  // one.
  Enemy* outside = stage->AddDummy({0, 0, 3.2f}, 10000);  // in the blast radius, never in the check
  auto mine = Weapon(EWeapon::Mine, "attacks/Mine");
  stage->weapons = {mine.get()};
  stage->Steps(1);
  stage->weapons.clear();
  stage->Steps(1);  // the attack spawns in the step after the use
  ASSERT_EQ(spawned.size(), 1u);
  ProjectileBase* m = spawned[0].get();
  stage->Steps(60);
  EXPECT_TRUE(m->gameObject().activeSelf());
  EXPECT_NEAR(m->transform().position().y, -1 + 0.35f, 0.1f) << "it fell onto the floor and rests there";
  // 185 steps since the spawn are 3.7 s, past the 3 s timeout, while the 1.2 s checked above were
  // well inside it.
  stage->Steps(125);
  EXPECT_FALSE(m->gameObject().activeSelf()) << "ended by its 3 s timeout";
  EXPECT_EQ(DamageTo(outside), 0);
}

}  // namespace
