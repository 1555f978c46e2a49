// The holy book's and the toxic barrel's pulse effects: shown while the run's player holds the
// item (refreshed when a copy is added and when the player's inventory arrives, so removing the last
// copy hides them only at the next refresh), and scaled to the pulse's radius and played on a use.
#include "fx/item_pulse_effects.h"

#include <gtest/gtest.h>

#include <memory>

#include "fx/effect_player.h"
#include "items/item_inventory.h"
#include "items/player_event_items.h"
#include "player/my_player.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "support/run_fixture.h"

namespace {

class ItemPulseEffectsTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    InstallRunHooks();
    registry = std::make_unique<testsupport::TestRegistry>();
    registry->AddWeapon(EWeapon::FireStaff);
    character = registry->AddCharacter(ECharacter::Fox, EWeapon::FireStaff);
    engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  }
  void TearDown() override {
    if (player) player->inventory.reset();
    inventory.reset();
    registry.reset();
    RunTest::TearDown();
  }
  // A pulse component with its effect player on a child, as the stage builder makes it.
  template <class Pulse>
  Pulse* MakePulse(EffectPlayer*& effect) {
    engine::GameObject* root = engine::GameObject::Create("Pulse");
    engine::GameObject* ring = engine::GameObject::Create("Ring", &root->transform());
    effect = ring->AddComponent<EffectPlayer>();
    ring->SetActive(false);
    auto* pulse = root->AddComponent<Pulse>();
    pulse->effectPlayer = effect;
    return pulse;
  }
  void ArriveWithInventory() {
    inventory = std::make_shared<PlayerInventory>(character, false);
    player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->inventory = inventory;
    MyPlayer::A_PlayerInventoryInitialized.Raise(inventory.get());
  }

  std::unique_ptr<testsupport::TestRegistry> registry;
  std::shared_ptr<CharacterData> character;
  std::shared_ptr<PlayerInventory> inventory;
  MyPlayer* player = nullptr;
};

TEST_F(ItemPulseEffectsTest, APulseShowsWhileItsItemIsHeldAndPlaysAtTheRadius) {
  EffectPlayer* barrelRing = nullptr;
  EffectPlayer* bookRing = nullptr;
  MakePulse<ToxicBarrelEffect>(barrelRing);
  MakePulse<HolyBookEffect>(bookRing);
  engine::Engine::RunFrames(1);
  ArriveWithInventory();
  EXPECT_FALSE(barrelRing->gameObject().activeSelf()) << "nothing held";
  inventory->itemInventory->AddItem(EItem::ToxicBarrel, 1);
  EXPECT_TRUE(barrelRing->gameObject().activeSelf());
  EXPECT_FALSE(bookRing->gameObject().activeSelf()) << "each follows its own item";
  int plays = 0;
  barrelRing->A_Played.AddLambda([&] { ++plays; });
  ItemToxicBarrel::A_OnUse.Raise(8.5f);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(barrelRing->transform().localScale(), engine::Vector3(8.5f, 8.5f, 8.5f));
  EXPECT_EQ(bookRing->transform().localScale(), engine::Vector3::one);
  // The last copy gone: still shown until something refreshes it.
  inventory->itemInventory->RemoveItem(EItem::ToxicBarrel, false);
  EXPECT_TRUE(barrelRing->gameObject().activeSelf());
  inventory->itemInventory->AddItem(EItem::HolyBook, 1);
  EXPECT_FALSE(barrelRing->gameObject().activeSelf());
  EXPECT_TRUE(bookRing->gameObject().activeSelf());
}

}  // namespace
