// Placed strikes: the blood-magic burst at its target's feet (placement, blast, following the
// feet and staying where the target died or was reused), the lightning bolt's record and chain,
// and the flamewalker's field laid behind the player.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "combat/firefield.h"
#include "combat/projectile_placed.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_templates.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/render/render.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Fires weapons whose attack is placed in the world rather than thrown, and checks where it lands,
// whom it strikes and how long it stays. Fire runs one use and hands back the newest projectile,
// while listeners collect the damage and the sound flag of each hit effect for the test to read.
// Some tests then move the target or let time pass, to see whether the strike follows, stays or
// ends. The fire field's tally is static, so it is reset before and after a test, and the static
// effect hook is cleared because it captures the fixture.
class PlacedStrikesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) {
      hits.push_back({e, dc.damage, dc.element, dc.procCoefficient});
    });
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([this](ProjectileBase* p) { spawned.emplace_back(p); });
    WeaponAttack::enemyHitEffect = [this](Vector3, Vector3, bool, const WeaponAttack&, bool useSfx) {
      effects.push_back(useSfx);
    };
    Firefield::ResetTally();
  }
  void TearDown() override {
    Enemy::A_Damage.Clear();
    WeaponAttack::enemyHitEffect = nullptr;
    Firefield::ResetTally();
  }
  // The attack template's name comes from the enum's own name, so EWeapon::BloodMagic loads
  // attacks/BloodMagic. As a flat addition to a multiplier of 1, a size of 1.5 becomes an upgrade
  // of 0.5.
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, float size = 1) {
    auto data = stage->MakeWeaponData(kind);
    data->attack = "attacks/" + std::string(engine::EnumName(kind));
    data->spawnOffset = {0, 0, 0};
    data->critChance = -0.01f;
    (void)data->Init();
    auto weapon = std::make_unique<WeaponBase>(data);
    if (size != 1) {
      StatModifierList offer = {MakeStatModifier(EStat::SizeMultiplier, EStatModifyType::Flat, size - 1)};
      weapon->Upgrade(&offer);
    }
    return weapon;
  }
  // One use; the attack spawns in the next step.
  ProjectileBase* Fire(WeaponBase& weapon) {
    stage->weapons = {&weapon};
    stage->Steps(1);
    // Cleared before the second step, so that step spawns the attack without starting another use.
    stage->weapons.clear();
    stage->Steps(1);
    if (spawned.empty()) return nullptr;
    return spawned.back().get();
  }
  // Hit effects show only for an attack with a hit template; the pool copies the attack template
  // (made afresh after the stage's engine reset).
  void GiveHitTemplate(WeaponBase& weapon) {
    // Call this before the weapon's first use: a copy already in the pool would still lack the hit
    // template.
    engine::GameObject* attack = WeaponTemplates::Find(weapon.weaponData->attack);
    attack->GetComponent<WeaponAttack>()->prefabHit = engine::GameObject::CreateTemplate("HitFx");
  }
  // A dummy whose model (its feet) sits 1 below its centre.
  Enemy* DummyWithModel(Vector3 centre, float meshRadius, float hp = 10000) {
    // The large default health lets the dummy outlive repeated hits. The mesh radius matters
    // because it scales how far from the feet a blood burst may land.
    Enemy* e = stage->AddDummy(centre, hp);
    engine::GameObject* model = engine::GameObject::Create("Model", &e->transform());
    model->transform().SetLocalPosition({0, -1, 0});
    e->renderer = model->AddComponent<engine::MeshRenderer>();
    e->meshRadius = meshRadius;
    return e;
  }
  // Returns void because ASSERT_NE can leave a function only when it returns nothing.
  void FollowThenLeave(const std::function<void(Enemy&)>& leave);
  // Adds up every hit, so 0 means the enemy was not touched since the list was last cleared.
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
    float proc;
  };
  std::vector<Hit> hits;
  std::vector<engine::Handle<ProjectileBase>> spawned;
  std::vector<bool> effects;
};

TEST_F(PlacedStrikesTest, ABloodBurstLandsAtItsTargetsFeetAndHitsEveryoneInItsRadiusWithSound) {
  Enemy* target = DummyWithModel({0, 0, 5}, 2);
  // The spread can put the burst up to 0.8 further off, 2.8 from this centre, but the dummy's
  // capsule is 0.5 thick around it, so its near side is at most 2.3 away.
  Enemy* beside = stage->AddDummy({2, 0, 5}, 10000);     // within the 2.5 radius of anywhere in the spread
  Enemy* far = stage->AddDummy({0, 0, 12}, 10000);
  auto weapon = Weapon(EWeapon::BloodMagic);
  GiveHitTemplate(*weapon);
  // The landing point varies within the spread, so one burst would show little; each round clears
  // the lists and is judged alone.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    hits.clear();
    effects.clear();
    // Moves the clock past the cooldown, so the weapon can be used again in each round.
    MyTime::time += 5;
    auto* burst = dynamic_cast<ProjectileBloodMagic*>(Fire(*weapon));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->target.get(), target);
    Vector3 at = burst->transform().position();
    Vector3 feet = target->GetFeetPosition();
    EXPECT_FLOAT_EQ(at.y, feet.y) << "at the feet's height";
    // The spread is 0.4 of the mesh radius: 0.4 x 2 = 0.8 units.
    EXPECT_LE(Vector3::Distance(at, feet), 0.4f * 2 + 1e-4f);
    EXPECT_GT(DamageTo(target), 0);
    EXPECT_GT(DamageTo(beside), 0);
    EXPECT_EQ(DamageTo(far), 0);
    EXPECT_EQ(effects, (std::vector<bool>{true, true})) << "every enemy hit plays its sound";
    // Ends the burst by hand so that it is not still out when the next round fires.
    burst->ProjectileDone();
  }
}

// The burst follows its target's feet, then `leave` ends that life; it stays where it was left.
void PlacedStrikesTest::FollowThenLeave(const std::function<void(Enemy&)>& leave) {
  // The huge health makes sure that the burst's own blast does not kill the target; its life must
  // end through `leave`.
  Enemy* target = DummyWithModel({0, 0, 5}, 1, 1e9f);
  auto weapon = Weapon(EWeapon::BloodMagic);
  auto* burst = dynamic_cast<ProjectileBloodMagic*>(Fire(*weapon));
  ASSERT_NE(burst, nullptr);
  target->transform().SetPosition({3, 0, 6});
  stage->Frames(1);
  EXPECT_EQ(burst->transform().position(), target->GetFeetPosition()) << "it follows the feet, offset dropped";
  const Vector3 leftAt = burst->transform().position();
  leave(*target);
  // The target moves once more after its life has ended; without this, a burst that stayed and one
  // that still followed would be at the same place.
  target->transform().SetPosition({-4, 0, 2});
  stage->Frames(2);
  EXPECT_EQ(burst->transform().position(), leftAt);
}

TEST_F(PlacedStrikesTest, ABloodBurstStaysWhereItsTargetDied) {
  // Health alone is set to 0: the object stays active and can still be moved, so the burst has to
  // check that its target is alive.
  FollowThenLeave([](Enemy& target) { target.hp = 0; });
}

TEST_F(PlacedStrikesTest, ABloodBurstDoesNotFollowAnEnemyThatReusesItsTargetsObject) {
  // A new life from the pool: alive, at another place, with a new id.
  FollowThenLeave([](Enemy& target) { target.id += 1000; });
}

TEST_F(PlacedStrikesTest, ABoltIsLightningWhateverTheWeaponsElementAndChainsOn) {
  Enemy* target = stage->AddDummy({0, 0, 5}, 10000);
  Enemy* other = stage->AddDummy({3, 0, 5}, 10000);  // within 7 x size of the target
  auto weapon = Weapon(EWeapon::LightningStaff);
  // Given another element on purpose: if the bolt took the weapon's element, the hits below would
  // be Fire.
  weapon->weaponData->element = EElement::Fire;
  StatModifierList bounce = {MakeStatModifier(EStat::ProjectileBounces, EStatModifyType::Flat, 1)};
  weapon->Upgrade(&bounce);
  auto* bolt = Fire(*weapon);
  ASSERT_NE(bolt, nullptr);
  EXPECT_EQ(bolt->maxBounces, 1);
  // At least two, not exactly two, because the order and values of the first two hits are what
  // this test is about.
  ASSERT_GE(hits.size(), 2u);
  EXPECT_EQ(hits[0].enemy, target);
  EXPECT_EQ(hits[0].element, EElement::Lightning);
  EXPECT_EQ(hits[1].enemy, other) << "the chain hops on";
  EXPECT_EQ(hits[1].element, EElement::Lightning);
  EXPECT_FLOAT_EQ(hits[1].proc, 0.5f);
  EXPECT_FLOAT_EQ(hits[1].damage, 0.5f * hits[0].damage);
  EXPECT_TRUE(bolt->gameObject().activeSelf()) << "it waits for its timeout";
}

TEST_F(PlacedStrikesTest, ABoltKeepsTheBasesSpawnHitOnAnEnemyAtThePlayer) {
  // The capsule's near side is 0.3 from the player, close enough for the projectile's own check at
  // spawn. With no bounce upgrade there is no chain, so the second hit must come from that check.
  Enemy* close = stage->AddDummy({0, 0, 0.8f}, 10000);
  auto weapon = Weapon(EWeapon::LightningStaff);
  auto* bolt = Fire(*weapon);
  ASSERT_NE(bolt, nullptr);
  ASSERT_EQ(hits.size(), 2u) << "the strike, then the spawn hit";
  EXPECT_EQ(hits[0].element, EElement::Lightning);
  EXPECT_EQ(hits[1].enemy, close);
  EXPECT_NE(hits[1].element, EElement::Lightning) << "an ordinary base hit";
  EXPECT_FALSE(bolt->gameObject().activeSelf()) << "no bounce left: the spawn hit ends it";
}

TEST_F(PlacedStrikesTest, AFlamewalkerFieldIsLaidBehindThePlayerAndEndsWithItsProjectile) {
  // The slab is 1 thick and centred at -1.5, so its top is at -1; the field is expected 0.05 above
  // it.
  stage->AddWall({0, -1.5f, 0}, {60, 1, 60});
  stage->playerForward = Vector3(1, 0, 0);
  stage->player->transform().SetPosition({2, 0, 1});
  auto weapon = Weapon(EWeapon::Flamewalker, 1.5f);
  auto* walker = dynamic_cast<ProjectileFirefield*>(Fire(*weapon));
  ASSERT_NE(walker, nullptr);
  Firefield* field = walker->firefield.get();
  ASSERT_NE(field, nullptr);
  EXPECT_FLOAT_EQ(field->spawnRadius, 6);
  // The player looks along +x from x = 2, so 3 units behind is x = -1, with z unchanged at 1.
  EXPECT_NEAR(walker->transform().position().x, 2 - 3, 1e-4f);
  EXPECT_NEAR(walker->transform().position().z, 1, 1e-4f);
  EXPECT_NEAR(field->transform().position().y, -1 + 0.05f, 1e-3f) << "on the ground below";
  EXPECT_EQ(field->damageSource, "Flamewalker");
  EXPECT_EQ(field->weaponBase, weapon.get());
  // The walker itself refuses a collision even with an enemy standing right there.
  EXPECT_FALSE(walker->CheckCollision(*stage->AddDummy({0, 0, 0})->collider, Vector3::zero));
  stage->Steps(static_cast<int>(3.2f / 0.02f));
  EXPECT_FALSE(walker->gameObject().activeSelf());
  // activeInHierarchy is also false when just a parent is switched off, so the check holds
  // whichever way the field is ended.
  EXPECT_FALSE(field->gameObject().activeInHierarchy()) << "the field ends with its projectile";
}

}  // namespace
