/*
 * Runs the healing zone in a small world with a ground layer, a player and the player's real
 * inventory and health, driving it by whole frames of 0.02 s. Each test lays a floor, places a
 * zone and steps the engine; the first frame is where the zone takes its size from the Beacon
 * count, lies down on the ground and gives its first heal. After that, item events resize it or
 * switch it off without a frame in between. Heals are read as overheal on a player kept at full
 * health, so the amount gained is the amount healed.
 */
#include "items/healing_zone.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/data/item_data.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "items/amount_items.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "support/run_fixture.h"

namespace {

constexpr int kGround = 6;
constexpr double kStep = 0.02;  // one physics step per frame

// A stage with a game manager, the run's player (its real inventory and health) and a floor; the
// zone heals through the hooks the boot installs.
class HealingZoneTest : public testsupport::RunTest {
 protected:
  // The order matters: the registry must hold the character and its weapon before the inventory is
  // built for them, and the health is looked up in the finished inventory.
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    registry = std::make_unique<testsupport::TestRegistry>();
    registry->AddWeapon(EWeapon::FireStaff);
    character = registry->AddCharacter(ECharacter::Fox, EWeapon::FireStaff);
    auto beacon = std::make_shared<ItemData>();
    beacon->eItem = EItem::Beacon;
    beacon->rarity = EItemRarity::Rare;
    registry->data.unsortedItems.push_back(beacon);
    registry->data.itemData.Add(EItem::Beacon, beacon);

    engine::LayerMask::SetLayerName(kGround, "Ground");
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    // A mask and not a layer number: layer 6 becomes bit 6, the value 64.
    gm->whatIsGround = 1 << kGround;
    inventory = std::make_shared<PlayerInventory>(character, false);
    player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->inventory = inventory;
    health = RunState::InventoryHealth(*inventory);
    ASSERT_NE(health, nullptr);
  }
  // The inventory was built from the registry's character, so it is let go first. The health
  // pointer leads into the inventory and is not to be used after this.
  void TearDown() override {
    inventory.reset();
    registry.reset();
    RunTest::TearDown();
  }

  engine::GameObject* Floor(engine::Quaternion tilt) {
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    floor->SetLayer(kGround);
    floor->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
    // The box is 1 thick, so its top lies at y = 0 when level. Tilted by 20 degrees about its
    // centre, the top above the origin rises only to about 0.03, still close to a zone placed
    // there.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->transform().SetRotation(tilt);
    // Makes the new collider visible to physics queries at once, without waiting for a step.
    engine::Physics::SyncTransforms();
    return floor;
  }
  HealingZone* Zone(engine::Vector3 at) {
    engine::GameObject* go = engine::Instantiate(*HealingZone::CreateTemplate());
    // Placed before any frame runs, so the zone's first search for ground starts from here.
    go->transform().SetPosition(at);
    return go->GetComponent<HealingZone>();
  }
  // Full health with room for overheal (so every heal shows as overheal), standing at `at`.
  void StandAt(engine::Vector3 at) {
    player->transform().SetPosition(at);
    health->hp = health->maxHp;
    health->overheal = 0;
    health->maxOverheal = 1000;
    health->overhealRemovalFractionPerSecond = 0;  // the overheal shows every heal
  }
  ItemInventory& Items() { return *inventory->itemInventory; }

  std::unique_ptr<testsupport::TestRegistry> registry;
  std::shared_ptr<CharacterData> character;
  std::shared_ptr<PlayerInventory> inventory;
  GameManager* gm = nullptr;
  MyPlayer* player = nullptr;
  PlayerHealth* health = nullptr;
};

TEST_F(HealingZoneTest, WithoutABeaconTheZoneSwitchesOff) {
  Floor(engine::Quaternion::identity);
  HealingZone* zone = Zone({0, 0, 0});
  engine::Engine::RunFrames(1, kStep);
  EXPECT_FALSE(zone->gameObject().activeSelf());
}

TEST_F(HealingZoneTest, TwoBeaconsHealFivePercentEveryHalfSecondFromTheFirstStepAlsoOnTheRim) {
  Floor(engine::Quaternion::identity);
  Items().AddItem(EItem::Beacon, 2);
  HealingZone* zone = Zone({0, 0, 0});
  StandAt({12, 0, 0});  // exactly on the rim
  const float maxHp = static_cast<float>(health->maxHp);
  ASSERT_GT(maxHp, 0);
  engine::Engine::RunFrames(1, kStep);
  EXPECT_FLOAT_EQ(zone->radius, 12);
  EXPECT_FLOAT_EQ(zone->transform().localScale().x, 12) << "the look is scaled to the radius";
  EXPECT_FLOAT_EQ(zone->healPerInterval, 0.05f * maxHp);
  // Health comes in whole points: a maximum of 110 would give 5.5 an interval and show as 5.
  const float perHeal = std::floor(0.05f * maxHp);
  EXPECT_FLOAT_EQ(health->overheal, perHeal) << "the first heal comes at once, as overheal at full health";
  // 0.5 s of game time later (25 steps), the second; none in between.
  engine::Engine::RunFrames(24, kStep);
  EXPECT_FLOAT_EQ(health->overheal, perHeal);
  // The first heal was 24 frames, 0.48 s, ago. Two more make 0.52 s, enough for one further heal
  // with a frame to spare for rounding in the summed time.
  engine::Engine::RunFrames(2, kStep);
  EXPECT_FLOAT_EQ(health->overheal, 2 * perHeal);

  StandAt({12.2f, 0, 0});  // just outside
  // 26 frames again cover a whole interval, so a heal reaching this far would have shown.
  engine::Engine::RunFrames(26, kStep);
  EXPECT_FLOAT_EQ(health->overheal, 0);
}

TEST_F(HealingZoneTest, TheZoneFollowsTheBeaconCountThroughTheItemEvents) {
  Floor(engine::Quaternion::identity);
  Items().AddItem(EItem::Beacon);
  HealingZone* zone = Zone({0, 0, 0});
  engine::Engine::RunFrames(1, kStep);
  EXPECT_FLOAT_EQ(zone->radius, 10);
  Items().AddItem(EItem::Beacon, 2);
  // Three Beacons give 8 + 2 * 3 = 14. No frame has run since they were added, so the new size can
  // only come from the item event.
  EXPECT_FLOAT_EQ(zone->radius, 14);
  EXPECT_FLOAT_EQ(zone->transform().localScale().y, 14);
  Items().RemoveItem(EItem::Beacon, false);
  EXPECT_FLOAT_EQ(zone->radius, 12);
  EXPECT_TRUE(zone->gameObject().activeSelf());
  Items().RemoveItem(EItem::Beacon, false);
  Items().RemoveItem(EItem::Beacon, false);
  EXPECT_FALSE(zone->gameObject().activeSelf()) << "the last Beacon switches it off";
  StandAt({0, 0, 0});
  engine::Engine::RunFrames(30, kStep);
  EXPECT_FLOAT_EQ(health->overheal, 0);
  engine::Destroy(zone->gameObject());
  // Lets the destruction take effect before the next item event is raised; a handler left behind
  // would then be called for a zone that is gone.
  engine::Engine::RunFrames(1, kStep);
  Items().AddItem(EItem::Beacon);  // a destroyed zone hears nothing more
}

TEST_F(HealingZoneTest, TheZoneLiesOnTheGroundNormalFoundOneAboveAndTwoDown) {
  const engine::Quaternion tilt = engine::Quaternion::Euler({0, 0, 20});
  Floor(tilt);
  Items().AddItem(EItem::Beacon);
  HealingZone* onSlope = Zone({0, 0, 0});
  // At x = 20 the tilted surface is about 7.3 high, some 4.7 below this zone.
  HealingZone* high = Zone({20, 12, 20});  // far above the ground: nothing within reach
  engine::Engine::RunFrames(1, kStep);
  const engine::Vector3 normal = tilt * engine::Vector3::up;
  EXPECT_NEAR(engine::Vector3::Dot(onSlope->transform().up(), normal), 1, 1e-4);
  // Without ground the zone stays upright. Had it taken the slope's normal, the product would be
  // the cosine of 20 degrees, about 0.94.
  EXPECT_NEAR(engine::Vector3::Dot(high->transform().up(), engine::Vector3::up), 1, 1e-6);
}

}  // namespace
