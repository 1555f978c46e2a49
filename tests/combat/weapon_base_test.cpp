#include "combat/weapon_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "combat/weapon_utility.h"
#include "engine/loop/loop.h"

namespace {

std::shared_ptr<WeaponData> Weapon(EWeapon id = EWeapon::FireStaff) {
  auto w = std::make_shared<WeaponData>();
  w->eWeapon = id;
  w->damage = 10;
  w->projectiles = 1;
  w->endCooldown = 1;
  (void)w->Init();
  return w;
}

StatModifierPtr M(EStat stat, EStatModifyType type, float value) { return MakeStatModifier(stat, type, value); }

class WeaponBaseTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    WeaponBase::A_WeaponStatUpdate.Clear();
  }
  void TearDown() override { WeaponBase::A_WeaponStatUpdate.Clear(); }
};

TEST_F(WeaponBaseTest, OffersFoldIntoTheWeaponsOwnStats) {
  struct Case {
    const char* name;
    std::vector<StatModifierList> offers;
    float damage;
  };
  const auto A = EStatModifyType::Addition, F = EStatModifyType::Flat, X = EStatModifyType::Multiplication;
  const Case cases[] = {
      {"none", {}, 10},
      {"addition", {{M(EStat::DamageMultiplier, A, 0.5f)}}, 15},
      {"flat", {{M(EStat::DamageMultiplier, F, 5)}}, 15},
      {"multiplication", {{M(EStat::DamageMultiplier, X, 2)}}, 20},
      {"all three over two offers",
       {{M(EStat::DamageMultiplier, A, 0.5f), M(EStat::DamageMultiplier, F, 5)}, {M(EStat::DamageMultiplier, X, 2)}},
       45},
  };
  for (const Case& c : cases) {
    WeaponBase weapon(Weapon());
    for (const auto& offer : c.offers) weapon.Upgrade(&offer);
    EXPECT_FLOAT_EQ(weapon.GetValue(EStat::DamageMultiplier), c.damage) << c.name;
    EXPECT_EQ(weapon.level, 1 + static_cast<int>(c.offers.size())) << c.name;
  }
}

TEST_F(WeaponBaseTest, UpgradesRecomputeTheirStatsInOrderAndAMissingOfferOnlyLevels) {
  WeaponBase weapon(Weapon());
  std::vector<EStat> updated;
  WeaponBase::A_WeaponStatUpdate.AddLambda([&](EStat s, EWeapon) { updated.push_back(s); });
  StatModifierList offer{M(EStat::SizeMultiplier, EStatModifyType::Addition, 0.1f),
                         M(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f),
                         M(EStat::SizeMultiplier, EStatModifyType::Addition, 0.1f)};
  weapon.Upgrade(&offer);
  EXPECT_EQ(updated, (std::vector<EStat>{EStat::SizeMultiplier, EStat::DamageMultiplier, EStat::SizeMultiplier}));
  weapon.Upgrade(nullptr);
  StatModifierList empty;
  weapon.Upgrade(&empty);
  EXPECT_EQ(weapon.level, 4);
  EXPECT_EQ(weapon.upgrades.size(), 1u);
  EXPECT_FLOAT_EQ(weapon.GetTestUpdateStat(EStat::SizeMultiplier, *M(EStat::SizeMultiplier, EStatModifyType::Flat, 1)),
                  2 * 1.2f);
}

TEST_F(WeaponBaseTest, AttackSpeedNeverReadsBelowAHundredth) {
  WeaponBase weapon(Weapon());
  StatModifierList offer{M(EStat::AttackSpeed, EStatModifyType::Multiplication, 0)};
  weapon.Upgrade(&offer);
  EXPECT_FLOAT_EQ(weapon.GetValue(EStat::AttackSpeed), 0.01f);
  EXPECT_FLOAT_EQ(weapon.GetCooldown(), 100) << "end cooldown 1 / 0.01";
}

TEST_F(WeaponBaseTest, QuantityTruncatesAndTheShotgunAlwaysFiresTwo) {
  WeaponBase staff(Weapon());
  StatModifierList half{M(EStat::Projectiles, EStatModifyType::Flat, 0.5f)};
  staff.Upgrade(&half);
  EXPECT_EQ(WeaponUtility::GetAttackQuantity(staff), 1) << "1.5 projectiles fire 1";
  StatModifierList more{M(EStat::Projectiles, EStatModifyType::Flat, 0.6f)};
  staff.Upgrade(&more);
  EXPECT_EQ(WeaponUtility::GetAttackQuantity(staff), 2);

  WeaponBase shotgun(Weapon(EWeapon::Shotgun));
  shotgun.Upgrade(&more);
  shotgun.Upgrade(&more);
  EXPECT_EQ(WeaponUtility::GetAttackQuantity(shotgun), 2);
}

TEST_F(WeaponBaseTest, TheCooldownIsNeverShorterThanAStep) {
  auto data = Weapon();
  data->endCooldown = 0.001f;
  WeaponBase weapon(data);
  EXPECT_FLOAT_EQ(weapon.GetCooldown(), engine::Time::fixedDeltaTime());
}

}  // namespace
