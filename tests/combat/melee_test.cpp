// Swings: the hero sword's zone and wave, the corrupt sword's health factor and backward wave, the
// katana's reach and the plain swing's delayed hit effects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "combat/projectile_melee.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_templates.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Swings melee weapons at dummies and checks whom they hit, for how much and when. A test builds a
// weapon, lends it to the stage for two steps, and reads the spawned swings and the damage from
// lists that two listeners fill in order. Time then passes through further steps of 0.02 s, which
// is how the tests see a wave fly on or a delayed effect arrive. Services such as the player's
// facing and health are replaced within a test when its result depends on them.
class MeleeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda(
        [this](ProjectileBase* p) { spawned.emplace_back(p); });
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) { hits.push_back({e, dc.damage}); });
  }
  // The hit-effect hook is static and may hold a lambda that refers to a test's local variables,
  // so it must not outlive that test.
  void TearDown() override {
    Enemy::A_Damage.Clear();
    WeaponAttack::enemyHitEffect = nullptr;
  }
  // Size is raised through an upgrade, as a flat addition to a multiplier of 1: size 2 adds 1. At
  // size 1 no upgrade is made.
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, const char* attack, float size = 1) {
    auto data = stage->MakeWeaponData(kind);
    data->attack = attack;
    data->spawnOffset = {0, 0.3f, 1.2f};
    data->projectileSpeed = 20;
    data->attackDuration = 1;
    (void)data->Init();
    auto w = std::make_unique<WeaponBase>(data);
    if (size != 1) {
      StatModifierList offer = {MakeStatModifier(EStat::SizeMultiplier, EStatModifyType::Flat, size - 1)};
      w->Upgrade(&offer);
    }
    return w;
  }
  // The weapon is taken off the stage after two steps, so later waiting does not swing it again.
  void Swing(WeaponBase& weapon) {
    stage->weapons = {&weapon};
    stage->Steps(2);
    stage->weapons.clear();
  }
  template <class T>
  T* Last() {
    return spawned.empty() ? nullptr : dynamic_cast<T*>(spawned.back().get());
  }

  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  std::vector<engine::Handle<ProjectileBase>> spawned;
  struct Hit {
    Enemy* enemy;
    float damage;
  };
  std::vector<Hit> hits;
};

TEST_F(MeleeTest, WithNoEnemyTheHeroSwordSwingsAlongTheFlattenedFacing) {
  // An upright model looking up a slope.
  CombatContext::services.player = [this](CombatPlayer& out) {
    out.transform = &stage->player->transform();
    // This normalizes to (0.6, 0.8, 0). Flattening drops the 0.8 and does not stretch the rest
    // back to length 1, which is why x is expected to be 0.6.
    out.modelForward = Vector3(3, 4, 0).normalized();
    out.modelRotation = engine::Quaternion::LookRotation({1, 0, 0});
    return true;
  };
  auto sword = Weapon(EWeapon::HeroSword, "attacks/HeroSword");
  Swing(*sword);
  auto* swing = Last<ProjectileHeroSword>();
  ASSERT_NE(swing, nullptr);
  EXPECT_NEAR(swing->movingProjectileDir.x, 0.6f, 1e-4f);
  EXPECT_NEAR(swing->movingProjectileDir.y, 0, 1e-5f);
  EXPECT_NEAR(swing->movingProjectileDir.z, 0, 1e-5f);
}

TEST_F(MeleeTest, TheZoneHitsOnceInFullAndTheWaveHitsForHalfDuringItsFirst03Seconds) {
  Enemy* inZone = stage->AddDummy({0, 1, 2});
  Enemy* inWave = stage->AddDummy({0, 1, 6});
  Enemy* beyond = stage->AddDummy({0, 1, 11});
  auto sword = Weapon(EWeapon::HeroSword, "attacks/HeroSword");
  Swing(*sword);
  auto* swing = Last<ProjectileHeroSword>();
  ASSERT_NE(swing, nullptr);
  // 30 steps are 0.6 s, twice the time in which the wave deals damage, so a wave that went on
  // hitting would have time to reach the farthest dummy.
  stage->Steps(30);
  std::vector<float> zone, wave, far;
  // Sorts the damages by enemy; whatever is neither in the zone nor in the wave falls into far,
  // which must stay empty.
  for (const Hit& h : hits) (h.enemy == inZone ? zone : h.enemy == inWave ? wave : far).push_back(h.damage);
  ASSERT_EQ(zone.size(), 1u) << "zone and wave share one hit book";
  EXPECT_FLOAT_EQ(zone[0], 10);
  ASSERT_EQ(wave.size(), 1u);
  EXPECT_FLOAT_EQ(wave[0], 5);
  EXPECT_TRUE(far.empty()) << "the wave stops dealing damage after 0.3 s";
  EXPECT_GT(swing->movingProjectilePosition.z, 11) << "while its visual flies on";
  (void)beyond;
}

TEST_F(MeleeTest, TheWaveIsHalfAgainFasterAtAttackSizeTwo) {
  auto one = Weapon(EWeapon::HeroSword, "attacks/HeroSword");
  Swing(*one);
  // Copied out as a number, because Last returns another swing once the second weapon has been
  // used.
  const float base = Last<ProjectileHeroSword>()->actualProjectileSpeed;
  auto two = Weapon(EWeapon::HeroSword, "attacks/HeroSword", 2);
  stage->Steps(60);
  Swing(*two);
  EXPECT_FLOAT_EQ(Last<ProjectileHeroSword>()->actualProjectileSpeed, base * 1.5f);
}

TEST_F(MeleeTest, CorruptSwordHealthFactor) {
  struct Case {
    int hp, maxHp;
    float factor;
  };
  // The values follow 0.4 + 1.85 x (1 - hp / maxHp) squared: at half health 0.4 + 1.85 x 0.25 =
  // 0.8625. Exactly 1 hp is a case of its own and gives 3, even at 1/1. Health above the maximum
  // counts as full, and a maximum of 0 counts as no health, giving 2.25.
  for (const Case& c :
       {Case{100, 100, 0.4f}, Case{50, 100, 0.8625f}, Case{2, 100, 2.17674f}, Case{1, 100, 3.0f},
        Case{1, 1, 3.0f}, Case{0, 100, 2.25f}, Case{150, 100, 0.4f}, Case{5, 0, 2.25f}})
    EXPECT_NEAR(ProjectileCringeSword::HealthFactor(c.hp, c.maxHp), c.factor, 1e-4f)
        << c.hp << "/" << c.maxHp;
}

TEST_F(MeleeTest, TheCorruptSwordsWaveTravelsBackwardsAndItsHitsFollowHealth) {
  int hp = 50;
  CombatContext::services.playerCombinedHealth = [&](int& h, int& m) {
    h = hp;
    m = 100;
    return true;
  };
  Enemy* front = stage->AddDummy({0, 1, 2});
  auto sword = Weapon(EWeapon::CorruptSword, "attacks/CorruptSword");
  Swing(*sword);
  auto* swing = Last<ProjectileCringeSword>();
  ASSERT_NE(swing, nullptr);
  EXPECT_NEAR(swing->movingProjectileDir.z, -1, 1e-4f);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].enemy, front);
  // Base damage 10 times the factor 0.8625 for 50 of 100 health.
  EXPECT_NEAR(hits[0].damage, 8.625f, 1e-3f);

  // Without a player health nothing is hit.
  hits.clear();
  // The hook refers to the local hp, so clearing it here also keeps it from outliving the test.
  CombatContext::services.playerCombinedHealth = nullptr;
  stage->Steps(60);
  Swing(*sword);
  EXPECT_TRUE(hits.empty());
}

TEST_F(MeleeTest, AKatanaWithNoEnemyInItsShortReachSpawnsNothing) {
  stage->AddDummy({0, 1, 12});  // within the weapon range, beyond 8 x size
  auto katana = Weapon(EWeapon::Katana, "attacks/Katana");
  Swing(*katana);
  EXPECT_TRUE(spawned.empty());
  EXPECT_TRUE(hits.empty());

  Enemy* near = stage->AddDummy({0, 1, 5});
  stage->Steps(60);
  Swing(*katana);
  // One spawn counted over both swings confirms that the first made none; the enemy at 5 is inside
  // the reach of 8, the one at 12 still outside.
  ASSERT_EQ(spawned.size(), 1u);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].enemy, near);
}

TEST_F(MeleeTest, APlainSwingShowsItsHitsATenthOfASecondLaterWithOneSound) {
  for (float x : {-1.0f, 0.0f, 1.0f}) stage->AddDummy({x, 1, 2});
  std::vector<bool> sounds;
  WeaponAttack::enemyHitEffect = [&](Vector3, Vector3, bool hitEnemy, const WeaponAttack&, bool sfx) {
    EXPECT_TRUE(hitEnemy);
    sounds.push_back(sfx);
  };
  engine::GameObject* attackTemplate = WeaponTemplates::Find("attacks/Hammer");
  ASSERT_NE(attackTemplate, nullptr);
  auto* attack = attackTemplate->GetComponent<WeaponAttack>();
  auto hammer = Weapon(EWeapon::Hammer, "attacks/Hammer");

  Swing(*hammer);  // no hit template: no effects
  // 0.2 s is past the delay of a tenth of a second, so an empty list means that no effects come at
  // all, not that they are late.
  stage->Steps(10);
  EXPECT_EQ(hits.size(), 3u);
  EXPECT_TRUE(sounds.empty());

  engine::GameObject* hitTemplate = engine::GameObject::CreateTemplate("hits/Test");
  attack->prefabHit = hitTemplate;
  hits.clear();
  stage->Steps(60);
  auto hammer2 = Weapon(EWeapon::Hammer, "attacks/Hammer");
  // The swing takes two steps, 0.04 s, so the effects are still pending here; the six steps below
  // bring the time past 0.1 s.
  Swing(*hammer2);
  EXPECT_EQ(hits.size(), 3u);
  EXPECT_TRUE(sounds.empty()) << "not before 0.1 s";
  stage->Steps(6);
  // Each of the three hits shows its effect, but the sound flag is set on the first alone.
  EXPECT_EQ(sounds, (std::vector<bool>{true, false, false}));
  // The attack template is found by name and shared, so the test takes its hit template off again.
  attack->prefabHit = nullptr;
}

}  // namespace
