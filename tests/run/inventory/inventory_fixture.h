#pragma once
// A run inventory over the test registry: one character (Fox, starting with the fire staff) and a
// few weapons and tomes.
#include <memory>

#include "run/inventory/player_inventory.h"
#include "support/run_fixture.h"

namespace invtest {

class InventoryTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    registry = std::make_unique<testsupport::TestRegistry>();
    registry->AddWeapon(EWeapon::FireStaff);
    registry->AddWeapon(EWeapon::Bow, /*hasCrosshair*/ true);
    registry->AddWeapon(EWeapon::Axe);
    character = registry->AddCharacter(ECharacter::Fox, EWeapon::FireStaff);
  }
  void TearDown() override {
    inventory.reset();
    registry.reset();
    RunTest::TearDown();
  }

  // The character's own modifiers must be set before the inventory computes its stats.
  PlayerInventory& Make(bool ignoreShopItems = false) {
    inventory = std::make_unique<PlayerInventory>(character, ignoreShopItems);
    return *inventory;
  }

  std::unique_ptr<testsupport::TestRegistry> registry;
  std::shared_ptr<CharacterData> character;
  std::unique_ptr<PlayerInventory> inventory;
};

}  // namespace invtest
