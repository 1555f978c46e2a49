/*
 * Checks WeaponInventory through a built PlayerInventory: adding and upgrading by kind, the slot
 * and level limits, toggling and cooldowns. The fixture listens to A_WeaponAdded before a test
 * calls Make(), so the starting staff is already in the list when the test body looks. Firing is
 * read from usedWeaponAtTime, with MyTime::time set by hand.
 */
#include "run/inventory/weapon_inventory.h"

#include <gtest/gtest.h>

#include <vector>

#include "combat/weapon_base.h"
#include "core/time/my_time.h"
#include "inventory_fixture.h"
#include "progression/challenges_tracker.h"

namespace {

using invtest::InventoryTest;

class WeaponInventoryTest : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    WeaponInventory::A_WeaponAdded.AddLambda([this](WeaponBase* w) { added.push_back(w); });
  }
  // Holds the event's pointers in order, without owning the weapons. An upgrade raises the event
  // too, so the same pointer can appear twice.
  std::vector<WeaponBase*> added;
};

TEST_F(WeaponInventoryTest, NoWeaponsBlocksEvenTheStartingWeapon) {
  // Has to be set before Make(), because construction itself adds the starting weapon.
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_NO_WEAPONS);
  PlayerInventory& inv = Make();
  inv.weaponInventory->AddWeapon(registry->data.GetWeapon(EWeapon::Bow).get(), nullptr);
  EXPECT_EQ(inv.weaponInventory->GetNumWeapons(), 0);
  EXPECT_TRUE(added.empty());
}

TEST_F(WeaponInventoryTest, AddingAHeldKindUpgradesTheSameWeapon) {
  PlayerInventory& inv = Make();
  ASSERT_EQ(added.size(), 1u);
  WeaponBase* staff = added[0];
  // A different asset object of the same kind: the held weapon stays the registry's.
  WeaponData copy = *registry->data.GetWeapon(EWeapon::FireStaff);
  StatModifierList offer{MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Multiplication, 2)};
  inv.weaponInventory->AddWeapon(&copy, &offer);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1], staff);
  EXPECT_EQ(staff->level, 2);
  // The held weapon is found by its kind, not by the asset's address. Taking over the address
  // passed in would leave it pointing at a local of this test.
  EXPECT_EQ(staff->weaponData, registry->data.GetWeapon(EWeapon::FireStaff));
  // The base value 10 is multiplied by the offer's 2.
  EXPECT_FLOAT_EQ(staff->GetValue(EStat::DamageMultiplier), 20);
  EXPECT_EQ(inv.weaponInventory->GetNumWeapons(), 1);
}

TEST_F(WeaponInventoryTest, ANewWeaponStartsAtLevelOneWhateverTheOffer) {
  PlayerInventory& inv = Make();
  StatModifierList offer{MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, 100)};
  inv.weaponInventory->AddWeapon(registry->data.GetWeapon(EWeapon::Axe).get(), &offer);
  WeaponBase* axe = inv.weaponInventory->GetWeapon(EWeapon::Axe);
  ASSERT_NE(axe, nullptr);
  EXPECT_EQ(axe->level, 1);
  // The value stays at the base of 10, so the flat 100 was dropped. An offer takes effect when a
  // held kind is added again.
  EXPECT_FLOAT_EQ(axe->GetValue(EStat::DamageMultiplier), 10);
  EXPECT_EQ(inv.weaponInventory->weapons[1].first, EWeapon::Axe) << "acquisition order";
}

TEST_F(WeaponInventoryTest, ACrosshairWeaponMakesTheInventoryAimable) {
  PlayerInventory& inv = Make();
  EXPECT_FALSE(inv.weaponInventory->HasAimableWeapon());
  inv.weaponInventory->AddWeapon(registry->data.GetWeapon(EWeapon::Bow).get(), nullptr);
  EXPECT_TRUE(inv.weaponInventory->HasAimableWeapon());
}

TEST_F(WeaponInventoryTest, MaxedNeedsEverySlotFilledAndEveryWeaponAtItsMaximum) {
  PlayerInventory& inv = Make();  // two slots without shop upgrades
  WeaponInventory& weapons = *inv.weaponInventory;
  weapons.GetWeapon(EWeapon::FireStaff)->level = 40;
  EXPECT_TRUE(weapons.IsMaxLevel(EWeapon::FireStaff));
  EXPECT_FALSE(weapons.IsMaxed()) << "one slot is still free";
  weapons.AddWeapon(registry->data.GetWeapon(EWeapon::Axe).get(), nullptr);
  // Both slots are now filled, but the axe is still at level 1.
  EXPECT_FALSE(weapons.IsMaxed());
  weapons.GetWeapon(EWeapon::Axe)->level = 40;
  EXPECT_TRUE(weapons.IsMaxed());
  EXPECT_EQ(weapons.GetWeaponLevel(EWeapon::Bow), 0);
  // A kind that is not held reports level 0 and does not count as being at its maximum.
  EXPECT_FALSE(weapons.IsMaxLevel(EWeapon::Bow));
}

TEST_F(WeaponInventoryTest, ToggleSwitchesAHeldWeaponAndADisabledWeaponDoesNotFire) {
  PlayerInventory& inv = Make();
  std::vector<WeaponBase*> toggled;
  WeaponInventory::A_WeaponToggled.AddLambda([&](WeaponBase* w) { toggled.push_back(w); });
  inv.weaponInventory->ToggleWeapon(EWeapon::Bow, false);
  EXPECT_TRUE(toggled.empty()) << "a kind not held raises nothing";

  WeaponBase* staff = inv.weaponInventory->GetWeapon(EWeapon::FireStaff);
  inv.weaponInventory->ToggleWeapon(EWeapon::FireStaff, false);
  EXPECT_EQ(toggled, (std::vector<WeaponBase*>{staff}));
  // Time 50 is far past the cooldown, so being disabled is the one thing that keeps the staff from
  // firing.
  MyTime::time = 50;
  inv.weaponInventory->Tick();
  EXPECT_EQ(staff->usedWeaponAtTime, 0) << "no attack and no new cooldown";
  inv.weaponInventory->ToggleWeapon(EWeapon::FireStaff, true);
  // Time has not moved since the refused tick, so the staff fires at once after being enabled,
  // without a fresh wait.
  inv.weaponInventory->Tick();
  EXPECT_EQ(staff->usedWeaponAtTime, 50);
}

TEST_F(WeaponInventoryTest, AWeaponFiresOnlyOnceTimeIsStrictlyPastItsCooldown) {
  PlayerInventory& inv = Make();
  WeaponBase* staff = inv.weaponInventory->GetWeapon(EWeapon::FireStaff);
  const float cooldown = staff->GetCooldown();
  EXPECT_FLOAT_EQ(cooldown, 1) << "end cooldown 1 at attack speed 1";
  MyTime::time = 10;
  staff->Use();
  // This is exactly 10 + 1 = 11, where the weapon must still refuse, so the stamp stays at 10.
  // Half a second later, at 11.5, it fires and takes the new time.
  MyTime::time = 10 + cooldown;
  staff->Use();
  EXPECT_EQ(staff->usedWeaponAtTime, 10);
  MyTime::time = 10.5f + cooldown;
  staff->Use();
  EXPECT_EQ(staff->usedWeaponAtTime, 10.5f + cooldown);
}

}  // namespace
