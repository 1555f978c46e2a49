// The world-effect items: ghosts for distance and for interactions, the lantern's blast and its
// kill zone, orb volleys, and gold for distance.
#include "items/ticking_effect_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/enemy_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/kill_enemy_trigger.h"
#include "interactables/detect_interactables.h"
#include "items/item_effects.h"
#include "items/item_player.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"
#include "run/pools/pool_manager.h"
#include "support/item_stage.h"

namespace {

using engine::Vector3;

// Items see the world through the hooks set here. The position hook reads `player` anew on each
// call, so a test moves the player by plain assignment; the ghost hook only records its arguments,
// so no ghost object has to exist. Game time stands still unless a test sets MyTime::time, and
// items act only when a test calls Tick or raises an event.
class TickingEffectItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<itemtest::ItemStage>(9);
    ItemPlayer::position = [this] { return std::optional<Vector3>(player); };
    ItemEffects::spawnGhost = [this](float damage, float duration, const std::string& source) {
      ghosts.push_back({damage, duration, source});
    };
  }
  void TearDown() override { world.reset(); }

  // T has to be the class the inventory creates for `item`, because dynamic_cast gives null for a
  // different one. The reference is to the object inside the inventory, so a later AddItem of the
  // same item changes what it shows; the lantern and sneakers tests rely on that.
  template <class T>
  T& Hold(EItem item, int copies) {
    world->items().AddItem(item, copies);
    T* held = dynamic_cast<T*>(world->items().GetItem(item));
    EXPECT_NE(held, nullptr);
    return *held;
  }

  struct Ghost {
    float damage, duration;
    std::string source;
  };
  std::unique_ptr<itemtest::ItemStage> world;
  Vector3 player;
  std::vector<Ghost> ghosts;
};

// Two copies send two ghosts per firing. At z = 17 the 14 units are passed and counting restarts
// from zero, so z = 29 stands at 12 and z = 31 at 14, which fires again. Had the 3 spare units
// been kept, z = 29 would already stand at 15 and fire too early.
TEST_F(TickingEffectItemsTest, BobDeadSendsItsCopiesAsGhostsEvery14UnitsAndDropsTheOvershoot) {
  auto& bob = Hold<ItemBobDead>(EItem::BobDead, 2);
  float t = MyTime::time;
  // Takes an absolute z, not a distance: the item works out the difference from the previous call.
  auto walkTo = [&](float z) {
    player = Vector3(0, 0, z);
    MyTime::time = t += 0.05f;
    bob.Tick();
  };
  walkTo(10);
  EXPECT_TRUE(ghosts.empty());
  walkTo(17);  // 17 units: two ghosts, the 3 over are dropped
  ASSERT_EQ(ghosts.size(), 2u);
  EXPECT_FLOAT_EQ(ghosts[0].damage, 1.5f * world->baseDamage);
  EXPECT_EQ(ghosts[0].source, "BobDead");
  EXPECT_GT(ghosts[0].duration, 0);
  walkTo(29);  // 12 since the drop
  EXPECT_EQ(ghosts.size(), 2u);
  walkTo(31);
  EXPECT_EQ(ghosts.size(), 4u);
}

// The event is raised directly, with no interactable behind it, so the success flag alone decides.
// One copy gives 6 ghosts; with the second copy the next raise adds 12, which makes 18.
TEST_F(TickingEffectItemsTest, GhostSendsSixGhostsACopyForASuccessfulInteractionOnly) {
  auto& ghost = Hold<ItemGhost>(EItem::Ghost, 1);
  DetectInteractables::A_Interacted.Raise(nullptr, false);
  EXPECT_TRUE(ghosts.empty());
  DetectInteractables::A_Interacted.Raise(nullptr, true);
  ASSERT_EQ(ghosts.size(), 6u);
  EXPECT_FLOAT_EQ(ghosts[0].damage, 2 * world->baseDamage);
  EXPECT_EQ(ghosts[0].source, "Ghost");
  world->items().AddItem(EItem::Ghost);
  DetectInteractables::A_Interacted.Raise(nullptr, true);
  EXPECT_EQ(ghosts.size(), 18u);
  (void)ghost;
  // Each call takes away one copy, so both are needed before the item is gone. An item still
  // subscribed after that would push the count past 18 on the next raise.
  world->items().RemoveItem(EItem::Ghost, false);
  world->items().RemoveItem(EItem::Ghost, false);
  DetectInteractables::A_Interacted.Raise(nullptr, true);
  EXPECT_EQ(ghosts.size(), 18u) << "removed: no longer listening";
}

TEST_F(TickingEffectItemsTest, LanternCooldownAndRadiusFollowTheCopies) {
  struct Case {
    int copies;
    float cooldown, radius;
  };
  // The rows fit a cooldown of 45 - 3n seconds with a floor of 5, and a radius of 50 + 10n with a
  // cap of 250. For 14 copies the cooldown formula gives 3, so the floor applies; 20 copies land
  // exactly on the radius cap, and 30 show that it holds.
  const Case table[] = {{1, 42, 60}, {5, 30, 100}, {14, 5, 190}, {20, 5, 250}, {30, 5, 250}};
  auto& lantern = Hold<ItemBobLantern>(EItem::BobsLantern, 1);
  int held = 1;
  for (const Case& c : table) {
    // Copies carry over from row to row and are only added, so the table has to stay in ascending
    // order of copies.
    while (held < c.copies) {
      world->items().AddItem(EItem::BobsLantern);
      ++held;
    }
    EXPECT_FLOAT_EQ(lantern.cooldown, c.cooldown) << c.copies;
    EXPECT_FLOAT_EQ(lantern.radius, c.radius) << c.copies;
  }
}

// Five copies are held, which by the table above means a 30 s cooldown and a radius of 100. The
// blast object comes from a hook that counts its calls, so reuse shows as `made` staying at 1
// after the second blast.
TEST_F(TickingEffectItemsTest, LanternBlastsAroundThePlayerWithItsOwnKillZoneAndReusesIt) {
  int made = 0;
  float lastRadius = 0;
  ItemEffects::makeLanternExplosion = [&made]() -> engine::GameObject* {
    ++made;
    engine::GameObject* blast = engine::GameObject::Create("Blast");
    blast->AddComponent<KillEnemyTrigger>();
    // Handed over inactive, so that activeSelf being true later proves the lantern switched it on.
    blast->SetActive(false);
    return blast;
  };
  ItemEffects::setLanternRadius = [&lastRadius](engine::GameObject&, float r) { lastRadius = r; };
  auto& lantern = Hold<ItemBobLantern>(EItem::BobsLantern, 5);
  // Game time has not moved since the copies were added, so this is also the moment of the count
  // change from which the 2 s wait runs.
  const float changed = MyTime::time;
  lantern.Tick();
  EXPECT_FALSE(lantern.explosionPrefab) << "the first blast waits 2 s after a count change";
  player = Vector3(3, 0, 4);
  MyTime::time = changed + 2;
  lantern.Tick();
  ASSERT_TRUE(lantern.explosionPrefab);
  EXPECT_TRUE(lantern.explosionPrefab->activeSelf());
  EXPECT_EQ(lantern.explosionPrefab->GetComponent<KillEnemyTrigger>()->GetDamageSource(), "BobsLantern");
  EXPECT_FLOAT_EQ(lastRadius, 100);
  EXPECT_NEAR(Vector3::Distance(lantern.explosionPrefab->transform().position(), player), 0, 1e-5f);
  // Switched off by hand, as if the blast had run out; otherwise the second activation could not
  // be told from the first. The cooldown counts from the first blast at changed + 2, so 29.9 s
  // later is still too early and 30 s is due.
  lantern.explosionPrefab->SetActive(false);
  MyTime::time = changed + 2 + 29.9f;
  lantern.Tick();
  EXPECT_FALSE(lantern.explosionPrefab->activeSelf());
  MyTime::time = changed + 2 + 30;
  lantern.Tick();
  EXPECT_TRUE(lantern.explosionPrefab->activeSelf());
  EXPECT_EQ(made, 1);
  // Both hooks hold references to locals of this test, so they must be cleared before the function
  // returns.
  ItemEffects::makeLanternExplosion = nullptr;
  ItemEffects::setLanternRadius = nullptr;
}

// Seven orbs share 1.5 s, about 0.214 s each. Time moves in steps of 0.02 s, so an orb becomes due
// on the next step, at 0.22 s, and the tolerances allow for about one step.
TEST_F(TickingEffectItemsTest, EnergyCoreFiresVolleysOfSevenOrbsEveryFourSeconds) {
  auto& core = Hold<ItemEnergyCore>(EItem::EnergyCore, 1);
  EXPECT_EQ(core.numOrbs, 7);
  EXPECT_NEAR(core.cooldownPerOrb, 1.5f / 7, 1e-6f);
  // Without an orb pool each orb is skipped but counted.
  const float start = MyTime::time;
  std::vector<float> shots;
  for (int i = 0; i <= 450; ++i) {
    // Computed from the index instead of summed up, so rounding errors do not pile up over the 9
    // seconds.
    MyTime::time = start + 0.02f * static_cast<float>(i);
    const int before = core.orbsLeftToShoot;
    core.Tick();
    // A shot normally shows as a falling counter. The tick that opens a volley refills the counter
    // and fires at once, taking it from 0 to 6, so that rise has to be recognised separately.
    // Shots 0, 7 and 14 are therefore the openings of three volleys.
    if (core.orbsLeftToShoot < before || (before == 0 && core.orbsLeftToShoot == core.numOrbs - 1))
      shots.push_back(MyTime::time - start);
  }
  ASSERT_GE(shots.size(), 14u);
  EXPECT_NEAR(shots[1] - shots[0], 0.22f, 0.021f);
  EXPECT_NEAR(shots[7] - shots[0], 4, 0.021f);
  EXPECT_NEAR(shots[14] - shots[7], 4, 0.021f);
}

// The rate grows by half its base per extra copy: 0.1 for one copy, 0.2 for three. Removing two
// copies brings it back to 0.1, so a 10 unit move is worth exactly one gold.
TEST_F(TickingEffectItemsTest, GoldenSneakersEarnGoldForDistance) {
  auto& one = Hold<ItemGoldenSneakers>(EItem::GoldenSneakers, 1);
  EXPECT_FLOAT_EQ(one.goldPerMeter, 0.1f);
  world->items().AddItem(EItem::GoldenSneakers, 2);
  EXPECT_FLOAT_EQ(one.goldPerMeter, 0.2f);
  world->items().RemoveItem(EItem::GoldenSneakers, false);
  world->items().RemoveItem(EItem::GoldenSneakers, false);
  player = Vector3(0, 0, 0);
  one.OnInitOrAmountChanged();
  MyTime::time += 1;
  // The length is sqrt(36 + 64) = 10. Measured without the height it would be 8 units and 0.8
  // gold.
  player = Vector3(0, 6, 8);  // 10 units, jumps count
  one.Tick();
  EXPECT_NEAR(one.accumulatedGold, 0, 1e-5f) << "one gold dropped, nothing left over";
}

// Six ticks give three pulls: the first at once, then at 5 and 10 s. The ticks at 1, 4.9 and 9.9 s
// fall inside the interval.
TEST_F(TickingEffectItemsTest, SuckyMagnetPullsMoreOftenAndFurtherWithCopies) {
  auto& magnet = Hold<ItemSuckyHoof>(EItem::SuckyMagnet, 3);
  EXPECT_FLOAT_EQ(magnet.interval, 5);
  EXPECT_FLOAT_EQ(magnet.range, 250);
  int pulls = 0;
  ItemEffects::magnetEffect = [&pulls] { ++pulls; };
  const float start = MyTime::time;
  for (float t : {0.0f, 1.0f, 4.9f, 5.0f, 9.9f, 10.0f}) {
    MyTime::time = start + t;
    magnet.Tick();
  }
  EXPECT_EQ(pulls, 3);
  ItemEffects::magnetEffect = nullptr;
}

// A boss loses 15 % per touch, 1000 down to 850. The last touch finds it at 100 and still kills,
// which shows that the share is taken from its full health: 15 % of the remaining 100 would be
// just 15.
TEST_F(TickingEffectItemsTest, KillZoneKillsOrdinaryEnemiesAndTakesAShareOfABoss) {
  auto* zoneObject = engine::GameObject::Create("Zone");
  auto* zone = zoneObject->AddComponent<KillEnemyTrigger>();
  zone->customDamageSource = "BobsLantern";
  std::vector<std::string> deaths;
  auto token = Enemy::A_EnemyDied.AddLambda(
      [&deaths](Enemy*, DamageContainer& dc) { deaths.push_back(dc.damageSource); });
  Enemy* grunt = world->stage.AddDummy({0, 1, 5}, 500);
  zone->Touch(*grunt);
  EXPECT_TRUE(grunt->IsDeadOrDyingNextFrame());
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0], "BobsLantern");
  Enemy* boss = world->stage.AddDummy({0, 1, 8}, 1000, EEnemyFlag::Boss);
  zone->Touch(*boss);
  EXPECT_NEAR(boss->hp, 850, 1e-2f);
  // A boss lamp reports its achievement only when its share finishes a boss.
  std::vector<std::string> unlocked;
  KillEnemyTrigger::tryUnlockAchievement = [&unlocked](const std::string& name) { unlocked.push_back(name); };
  zone->isBossLamp = true;
  zone->Touch(*boss);
  EXPECT_TRUE(unlocked.empty());
  boss->hp = 100;
  zone->Touch(*boss);
  EXPECT_EQ(unlocked, std::vector<std::string>{"a_bobsLantern"});
  // The listener writes to the local `deaths`, so it has to be unsubscribed before the test ends.
  Enemy::A_EnemyDied.RemoveToken(token);
}

// Ghosts that are not killed outright lose the 150 a boss would. The outcome is random, so 300
// tries are averaged; a tolerance of 0.08 is about three standard deviations and accepts roughly
// 75 to 123 kills.
TEST_F(TickingEffectItemsTest, KillZoneOneshotsAboutAThirdOfRedGhostsWhenAskedNotToAlways) {
  auto* zone = engine::GameObject::Create("Zone")->AddComponent<KillEnemyTrigger>();
  zone->canOneshotRedGhost = false;
  // A copy, so renaming it leaves the stage's shared dummy data alone. The dummies point at this
  // local, which must outlive the loop.
  EnemyData ghost = world->stage.dummyData;
  ghost.enemyName = EEnemy::GhostRed;
  int killed = 0;
  const int n = 300;
  for (int i = 0; i < n; ++i) {
    Enemy* e =
        world->stage.AddDummy({static_cast<float>(i % 20), 1, 10.0f + static_cast<float>(i / 20)}, 1000);
    e->enemyData = &ghost;
    zone->Touch(*e);
    if (e->IsDeadOrDyingNextFrame())
      ++killed;
    else
      EXPECT_NEAR(e->hp, 850, 1e-2f);
  }
  EXPECT_NEAR(static_cast<double>(killed) / n, 0.33, 0.08);
}

// Experience and gold lie at the same point, so only their kind can separate them; the far pickup
// differs only in distance, 260 against a range of 250 for three copies.
TEST_F(TickingEffectItemsTest, SuckyMagnetStartsOnlyExperienceFlyingWithinItsRange) {
  constexpr int kPickup = 12;
  auto* manager = engine::GameObject::Create("PickupManager")->AddComponent<PickupManager>();
  // The mask is a bit per layer, so it has to match the layer that the pickups are put on below.
  manager->whatIsPickups = 1 << kPickup;
  auto make = [](EPickup kind, Vector3 at) {
    engine::GameObject* go = engine::GameObject::Create("Pickup");
    go->SetLayer(kPickup);
    go->transform().SetPosition(at);
    go->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    Pickup* p = go->AddComponent<Pickup>();
    p->ePickup = kind;
    return p;
  };
  Pickup* xp = make(EPickup::Xp, {0, 0.5f, 100});
  Pickup* gold = make(EPickup::Gold, {0, 0.5f, 100});
  Pickup* farXp = make(EPickup::Xp, {0, 0.5f, 260});
  // No frame runs in this test, so the positions just set have to be pushed into the physics world
  // by hand before the magnet searches it.
  engine::Physics::SyncTransforms();
  PickupServices::playerTransform = [this] { return &world->stage.player->transform(); };
  auto& magnet = Hold<ItemSuckyHoof>(EItem::SuckyMagnet, 3);
  magnet.Tick();
  EXPECT_TRUE(xp->pickedUp);
  EXPECT_FALSE(gold->pickedUp) << "experience only";
  EXPECT_FALSE(farXp->pickedUp) << "beyond 250";
}

// The template carries no projectile component, so the orb that the tick takes from the pool
// cannot be fired. One inactive object means it came back; an orb that was kept would leave 0. The
// volley still moves on by one.
TEST_F(TickingEffectItemsTest, AnOrbWithoutItsProjectileGoesBackToItsPoolAndIsCounted) {
  engine::GameObject* plain = engine::GameObject::CreateTemplate("PlainOrb");
  world->stage.pools->orbPool = PoolManager::CreateObjectPool(plain, 200, 10);
  auto& core = Hold<ItemEnergyCore>(EItem::EnergyCore, 1);
  core.Tick();
  EXPECT_EQ(core.orbsLeftToShoot, core.numOrbs - 1);
  EXPECT_EQ(world->stage.pools->orbPool->CountInactive(), 1) << "returned";
}

}  // namespace
