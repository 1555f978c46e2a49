// Fire fields on the combat stage: the shared tally and its one payout per frame, the shrinking
// radius, the two kinds' lifetimes, placement on the ground and over a hole, and bad input.
#include "combat/firefield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "combat/weapon_base.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Fields share one static tally: each adds the enemies it touches during the physics steps, and
// one of them pays for all later in the frame. The tally outlives a test, so it is reset both
// before and after.
class FirefieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Firefield::ResetTally();
    Enemy::A_Damage.AddLambda([this](Enemy*, DamageContainer& dc) { records.push_back(dc.damage); });
    auto data = stage->MakeWeaponData(EWeapon::Flamewalker);
    data->damage = 10;
    data->critChance = 0;
    (void)data->Init();
    weapon = std::make_unique<WeaponBase>(data);
  }
  void TearDown() override {
    Enemy::A_Damage.Clear();
    Firefield::ResetTally();
    // The hook may hold references to a test's locals, so it must not survive the test.
    Firefield::enemyHitEffect = nullptr;
  }
  // A null weapon makes an item field, which deals the damage passed here under the source name
  // "Item". A weapon field uses the weapon's damage of 10, so the default of 5 does not show up in
  // its results.
  Firefield* Field(Vector3 at, float radius, float duration, WeaponBase* w, float damage = 5,
                   float cooldown = 0.4f) {
    auto* go = engine::GameObject::Create("Firefield");
    auto* f = go->AddComponent<Firefield>();
    f->collisionCooldown = cooldown;
    f->Set(at, at, radius, duration, damage, w, w ? "" : "Item");
    return f;
  }

  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  std::unique_ptr<WeaponBase> weapon;
  std::vector<float> records;
};

TEST_F(FirefieldTest, OverlappingFieldsPayOneRecordPerEnemyTimesTheirCounts) {
  Enemy* dummy = stage->AddDummy({0, 1, 5});
  for (int i = 0; i < 3; ++i) Field({0, 0, 5}, 3, 10, weapon.get());
  int effects = 0, sounds = 0;
  Firefield::enemyHitEffect = [&](Vector3, Vector3, bool hitEnemy, EWeapon kind, bool sfx) {
    EXPECT_TRUE(hitEnemy);
    EXPECT_EQ(kind, EWeapon::Flamewalker);
    effects += 1;
    sounds += sfx ? 1 : 0;
  };
  stage->Steps(1);
  ASSERT_EQ(records.size(), 1u);
  // Three fields each counted the dummy once, and the payout is the weapon's 10 times 3. Had the
  // fields' own damage been used, it would be 15.
  EXPECT_FLOAT_EQ(records[0], 30);
  EXPECT_FLOAT_EQ(dummy->hp, 70);
  EXPECT_EQ(effects, 1);
  EXPECT_EQ(sounds, 1);
  EXPECT_TRUE(Firefield::numTimesEnemiesHitThisTick.empty());
  EXPECT_FLOAT_EQ(Firefield::damageThisTick, 0) << "reset after the payout";

  // Within the 0.4 s cooldown no field counts again.
  records.clear();
  // Five steps are 0.1 s, well inside the cooldown.
  stage->Steps(5);
  EXPECT_TRUE(records.empty());
}

TEST_F(FirefieldTest, ALongFrameCountingAFieldTwicePaysOneDoubledRecordAndAFrameWithoutAStepNothing) {
  stage->AddDummy({0, 1, 5});
  // Game time moves once per frame, so only a field that may count on every step counts twice in
  // one frame.
  Field({0, 0, 5}, 3, 10, weapon.get(), 5, 0.0f);
  engine::Engine::RunFrames(1, 0.04);  // two steps
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FLOAT_EQ(records[0], 20);

  // Whether a 5 ms frame contains a physics step depends on the time left over from earlier
  // frames, so short frames are tried until one passes without the tick counter moving. Frames
  // that did step are skipped, as they may pay.
  for (int tries = 0; tries < 8; ++tries) {
    records.clear();
    const int tick = MyTime::tick;
    engine::Engine::RunFrames(1, 0.005);
    if (MyTime::tick != tick) continue;
    EXPECT_TRUE(records.empty()) << "a frame without a step pays nothing";
    break;
  }

  // At the default interval a field counts at most once per frame, however long.
  records.clear();
  Firefield::ResetTally();
  stage->AddDummy({10, 1, 5});
  Field({10, 0, 5}, 3, 10, weapon.get());
  engine::Engine::RunFrames(1, 0.3);
  ASSERT_FALSE(records.empty());
  // The first field still burns with a cooldown of 0 and may add a larger record of its own, so
  // only the last one, for the newly added dummy, is checked.
  EXPECT_FLOAT_EQ(records.back(), 10);
}

TEST_F(FirefieldTest, TheRadiusShrinksOverTheLifeAndTheCountingReachIsHalfAUnitMore) {
  Firefield* f = Field({0, 0, 0}, 4, 2, weapon.get());
  EXPECT_FLOAT_EQ(f->GetEffectiveRadius(), 4);
  // The clock is moved by hand, so no step runs and the radius is seen to follow from the time
  // alone. Half of a 2 s life turns 4 into 2, and at the end only the extra 0.5 of reach is left.
  MyTime::time += 1;
  EXPECT_FLOAT_EQ(f->GetEffectiveRadius(), 2);
  EXPECT_FLOAT_EQ(f->GetHitboxRadius(), 2.5f);
  MyTime::time += 1;
  EXPECT_NEAR(f->GetHitboxRadius(), 0.5f, 1e-5f);
}

TEST_F(FirefieldTest, OnlyItemFieldsEndWithTheirLife) {
  Firefield* weaponField = Field({0, 0, 0}, 2, 0.1f, weapon.get());
  Firefield* itemField = Field({3, 0, 0}, 2, 0.1f, nullptr);
  // 0.2 s is twice the life of both fields, so the weapon field is still active because of its
  // kind and not because it has time left.
  stage->Steps(10);
  EXPECT_TRUE(weaponField->gameObject().activeSelf());
  EXPECT_FALSE(itemField->gameObject().activeSelf());
}

TEST_F(FirefieldTest, AFieldSitsJustAboveTheGroundOrItsFallbackOverAHole) {
  stage->AddWall({0, -0.5f, 0}, {20, 1, 20});
  // Run before the field is placed, so that the physics world knows the floor when the field looks
  // for ground.
  engine::Engine::RunFrames(1);
  auto* go = engine::GameObject::Create("Firefield");
  auto* onGround = go->AddComponent<Firefield>();
  // The fallback point is far from the real spot, so a field that used it by mistake would sit at
  // 9 and not just above the floor, whose top is at 0.
  onGround->Set({1, 3, 1}, {9, 9, 9}, 2, 5, 1, nullptr, "Item");
  EXPECT_NEAR(onGround->transform().position().y, 0.05f, 1e-3f);
  EXPECT_NEAR(onGround->normal.y, 1, 1e-4f);

  auto* hole = engine::GameObject::Create("Firefield")->AddComponent<Firefield>();
  // The floor spans 10 units each way from the origin, so nothing lies below this point. The
  // fallback height of -4 gets the same 0.05 lift as real ground.
  hole->Set({50, 3, 50}, {50, -4, 50}, 2, 5, 1, nullptr, "Item");
  EXPECT_NEAR(hole->transform().position().y, -3.95f, 1e-4f);
}

TEST_F(FirefieldTest, ItemFieldsHitWithTheirOwnDamageAtLeastOneAndBadInputIsHarmless) {
  stage->AddDummy({0, 1, 5});
  Firefield* f = Field({0, 0, 5}, 3, 10, nullptr, 0.2f);
  EXPECT_FLOAT_EQ(f->damage, 1);
  // NaN also ends up at the minimum of 1, so it cannot spread into an enemy's health. This field
  // stands away from the dummy and leaves the single record below undisturbed.
  EXPECT_FLOAT_EQ(Field({9, 0, 9}, 3, 10, nullptr, NAN)->damage, 1);
  std::vector<std::string> sources;
  Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) {
    sources.push_back(dc.damageSource);
    EXPECT_EQ(dc.element, EElement::Fire);
    EXPECT_FLOAT_EQ(dc.procCoefficient, 0);
  });
  stage->Steps(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FLOAT_EQ(records[0], 1);
  EXPECT_EQ(sources[0], "Item");

  // No life: radius 0 (never NaN); a negative radius queries nothing; an item field with no life
  // ends on its next step.
  Firefield* none = Field({0, 0, 5}, 3, 0, nullptr);
  EXPECT_EQ(none->GetEffectiveRadius(), 0);
  // Even with the extra half unit of reach the hitbox stays negative, at -4.5 to begin with, so it
  // finds nobody.
  Firefield* negative = Field({0, 0, 5}, -5, 10, weapon.get());
  EXPECT_LT(negative->GetHitboxRadius(), 0);
  records.clear();
  stage->Steps(1);
  EXPECT_FALSE(none->gameObject().activeSelf());
  EXPECT_TRUE(records.empty()) << "the 0.2-damage field is cooling down; the others count nothing";
}

TEST_F(FirefieldTest, WithBothKindsBurningTheFirstFieldToRunLatePaysForAll) {
  stage->AddDummy({0, 1, 5});
  // Created before the weapon field, and therefore the first to reach the payout. That field's
  // damage applies to the whole tally, so two counts pay 2 * 7 and not 7 + 10.
  Field({0, 0, 5}, 3, 10, nullptr, 7);
  Field({0, 0, 5}, 3, 10, weapon.get());
  stage->Steps(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FLOAT_EQ(records[0], 14) << "the item field ran first: its damage, twice";
}

TEST_F(FirefieldTest, APayoutWithoutEnemyManagerOrWithADeadEnemyDoesNothing) {
  // 5 health against a hit of 10, so the first step kills the dummy and its collider can be put
  // into the tally afterwards.
  Enemy* dummy = stage->AddDummy({0, 1, 5}, 5);
  Field({0, 0, 5}, 3, 10, weapon.get());
  stage->Steps(1);
  EXPECT_TRUE(dummy->IsDead() || dummy->hp <= 0);
  records.clear();
  Firefield* f = Field({0, 0, 5}, 3, 10, weapon.get());
  // The dead enemy's collider and one that belongs to no enemy.
  engine::GameObject* wall = stage->AddWall({30, 0, 0}, {1, 1, 1});
  // Filled by hand, because the case needs colliders that are not to be paid for. The payout must
  // pass over both and still leave the tally empty, or the old counts would carry over into the
  // next frame.
  Firefield::numTimesEnemiesHitThisTick.Add(dummy->collider.get(), 2);
  Firefield::numTimesEnemiesHitThisTick.Add(wall->GetComponent<engine::BoxCollider>(), 2);
  Firefield::hasDamage = true;
  f->TryPopDamage();
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(Firefield::numTimesEnemiesHitThisTick.empty());
}

}  // namespace
