/*
 * Follows a pickup from a kill or a direct SpawnPickup call to the credit in the stage's recorder.
 * A kill announcement makes the manager drop xp and sometimes a powerup orb, while SpawnPickup
 * hands back a pooled pickup or, for xp, the older one it merged into. A pickup then lies until
 * the player's sphere or PickupAllXp starts its flight, and its arrival credits it and returns it
 * to its pool. Tests often write the manager's timers and counts directly before a kill or a
 * spawn, so the order of those lines decides the outcome.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pickups/pickup_stage.h"

namespace pickuptest {
namespace {

using engine::Vector3;

TEST_F(PickupStageTest, AKillDropsItsXpTwoUnitsAboveTheGroundWithinOneUnitAndAnEliteGivesTenTimes) {
  KillAt({10, 3, 10});
  ASSERT_EQ(manager->xpList->Count(), 1);
  Pickup* drop = XpList()[0];
  EXPECT_EQ(drop->ePickup, EPickup::Xp);
  EXPECT_EQ(drop->value, 9);
  // The floor's top is at y 0 and the enemy stands at y 3, so a drop placed relative to the enemy
  // would read 5 here instead of 2.
  EXPECT_NEAR(drop->startPosition.y, 2.0f, 1e-4f) << "2 above the floor below the enemy, not above the enemy";
  float dx = drop->startPosition.x - 10, dz = drop->startPosition.z - 10;
  EXPECT_LE(std::sqrt(dx * dx + dz * dz), 1.0001f);
  EXPECT_TRUE(drop->gameObject().activeInHierarchy());

  // This kill is far from the first one, so its drop cannot merge and lands at index 1 of the
  // list, which keeps spawn order.
  KillAt({-40, 0, 40}, EEnemyFlag::Elite);
  ASSERT_EQ(manager->xpList->Count(), 2);
  EXPECT_EQ(XpList()[1]->value, kind.GetEliteXp());
  EXPECT_EQ(kind.GetEliteXp(), 90);
}

TEST_F(PickupStageTest, EchoShardsAddOneXpEachInEchoColourAndNoXpStopsAllXpButNotPowerups) {
  rec.items[EItem::EchoShard] = 9;  // chance 1.08: always one extra
  KillAt({30, 0, 0});
  KillAt({-30, 0, 0});
  int total = 0, echo = 0;
  for (Pickup* p : XpList()) {
    total += p->value;
    auto* looks = p->GetComponent<XpVisuals>();
    if (looks->CurrentColor() == looks->c_echo) ++echo;
  }
  // The sum is 20 whether a shard lies alone or has merged into the kill's own drop, because a
  // merge adds the values. The number of pickups is left unchecked for the same reason.
  EXPECT_EQ(total, 2 * (9 + 1));
  EXPECT_GE(echo, 2) << "the pickup returned for each extra shard, new or merged, turns echo-coloured";

  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_NO_XP);
  const int before = manager->xpList->Count();
  // A thousand seconds without a powerup puts the time multiplier at its ceiling. No frame runs
  // during the loop below, so the chance stays at 0.02 for each kill until one drops.
  manager->lastPowerupAtTime = MyTime::time - 1000;  // multiplier 2
  // A chance of 0.01 x 2: a roll far past it cannot be forced, so call until one lands.
  int orbs = 0;
  // Missing 400 times in a row at 0.02 has a probability of about 0.0003, and the stage's fixed
  // seeds make the result repeatable. The loop stops at the first orb, which is why the count can
  // be compared with exactly 1.
  for (int i = 0; i < 400 && orbs == 0; ++i) {
    KillAt({50, 0, 50});
    orbs = manager->numPowerupsOnMap;
  }
  EXPECT_EQ(manager->xpList->Count(), before) << "no xp under no_xp";
  EXPECT_EQ(orbs, 1) << "a powerup can still drop";
}

TEST_F(PickupStageTest, NearbyDropsMergeIntoTheFirstAndItsTierFollowsTheValue) {
  kind.xp = 9;
  Pickup* first = manager->SpawnPickup(EPickup::Xp, {0, 0, 0}, 9, false, 0);
  ASSERT_NE(first, nullptr);
  auto* looks = first->GetComponent<XpVisuals>();
  EXPECT_EQ(looks->currentXpTier, 0);
  EXPECT_EQ(looks->ps->transform().localScale(), Vector3::one);
  Frames(1);
  // The distance of 0.3 is inside the starting merge radius. The new xp creates no second list
  // entry: its value goes to the first pickup, 9 + 1 = 10, which is just enough for the tier of
  // 10.
  Pickup* second = manager->SpawnPickup(EPickup::Xp, {0.3f, 0, 0}, 1, false, 0);
  EXPECT_EQ(second, first) << "the merge returns the match";
  EXPECT_EQ(first->value, 10);
  EXPECT_EQ(manager->xpList->Count(), 1);
  EXPECT_EQ(looks->currentXpTier, 10);
  EXPECT_EQ(looks->ps->transform().localScale(), Vector3::one * 1.25f);
  EXPECT_EQ(looks->CurrentColor(), looks->c_mid);
  // 10 + 40 = 50 reaches the next tier exactly, so both this step and the one before it test the
  // lower bound of a tier.
  manager->SpawnPickup(EPickup::Xp, {0, 0, 0.2f}, 40, false, 0);
  EXPECT_EQ(looks->currentXpTier, 50);
  EXPECT_EQ(looks->ps->transform().localScale(), Vector3::one * 1.5f);

  // Two seeded kills whose offset drop points land within reach of each other merge too.
  Pickup* far = manager->SpawnPickup(EPickup::Xp, {60, 0, 0}, 3, false, 0);
  Frames(1);
  // The gap is the merge radius at stage time 0, which is 0.5, plus two collider radii. That
  // leaves one collider radius between the search range and the nearest point of the first pickup,
  // so a search that touches colliders instead of centres still misses it.
  Pickup* farther = manager->SpawnPickup(EPickup::Xp, {60 + 0.5f + 2 * PickupTemplates::pickupColliderRadius, 0, 0}, 3,
                                         false, 0);
  EXPECT_NE(far, farther) << "beyond the merge reach: a pickup of its own";

  // A flying pickup is never a merge target.
  first->StartFollowingPlayer(&player->transform());
  Frames(1);
  // The 2 units taken off the height match the rise of a drop above the ground. The new xp
  // therefore appears right at the flying one, and only the flight keeps them from merging.
  Pickup* beside = manager->SpawnPickup(EPickup::Xp, first->transform().position() - Vector3(0, 2, 0), 1, false, 0);
  EXPECT_NE(beside, first);
}

TEST_F(PickupStageTest, TheListStaysAtThreeHundredByMergingItsOldestAndAFullStackMovesToTheEnd) {
  std::vector<Pickup*> made;
  // The grid has 20 columns and 15 rows, 5 units apart, so no pickup is within the 0.5 merge
  // radius of another and 300 separate entries result. Index 25, for example, is column 5 of row 1
  // and lies at x -25, z -35.
  for (int i = 0; i < PickupManager::maxXpObjects; ++i)
    made.push_back(manager->SpawnPickup(EPickup::Xp, {static_cast<float>(i % 20) * 5 - 50, 0, (i / 20) * 5.0f - 40}, 1,
                                        false, 0));
  Frames(1);
  ASSERT_EQ(manager->xpList->Count(), 300);
  Pickup* oldest = made[0];
  Pickup* second = made[1];
  // Spawning into a full list first folds the front entry into the one behind it, 1 + 1 = 2, and
  // then appends the new pickup. One leaves and one joins, so the count is 300 again.
  Pickup* added = manager->SpawnPickup(EPickup::Xp, {90, 0, 90}, 7, false, 0);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(manager->xpList->Count(), 300);
  EXPECT_EQ(second->value, 2) << "the oldest merged into the second oldest";
  EXPECT_EQ(manager->xpList->pickupsList.front(), second);
  EXPECT_EQ(manager->xpList->pickupsList.back(), added);
  (void)oldest;

  // The absorbing one reaching 500 moves to the end, so it stops absorbing.
  Pickup* third = made[2];
  // The front is now the pickup worth 2 and this one is next in line to absorb it. Setting it to
  // 498 makes the coming merge land exactly on the limit of 500.
  third->SetValue(498);
  manager->SpawnPickup(EPickup::Xp, {95, 0, 95}, 1, false, 0);
  EXPECT_EQ(third->value, 500);
  // The full stack is moved during the merge and the new pickup is appended afterwards, so the
  // stack is the last but one entry.
  EXPECT_EQ(*std::prev(manager->xpList->pickupsList.end(), 2), third) << "moved to the end, before the new one";
  EXPECT_EQ(manager->xpList->pickupsList.front(), made[3]);
  EXPECT_EQ(manager->xpList->Count(), 300);
}

TEST_F(PickupStageTest, TheMergeRadiusGrowsWithTheStageTimerEveryTenSeconds) {
  struct Case {
    float gameTimer, radius;
  };
  // The radius is 0.5 + 7.5 times the timer's share of 900 seconds, capped at 1. At 450 this gives
  // 0.5 + 3.75 = 4.25, and 2000 gives the same 8 as 900.
  for (Case c : {Case{0, 0.5f}, Case{450, 4.25f}, Case{900, 8}, Case{2000, 8}}) {
    gm->gameTimer = c.gameTimer;
    manager->SlowUpdate();
    EXPECT_FLOAT_EQ(manager->stackRadius, c.radius) << c.gameTimer;
  }
  gm->gameTimer = 450;
  // The next update is put 10 seconds ahead and the radius is set back to a value that does not
  // fit a timer of 450. Any change then shows that the update ran; 5 seconds are too few, and 5 +
  // 6 = 11 are enough.
  manager->nextSlowUpdateTime = MyTime::time + 10;
  manager->stackRadius = 0.5f;
  Seconds(5);
  EXPECT_FLOAT_EQ(manager->stackRadius, 0.5f) << "not before its 10 s";
  Seconds(6);
  // The update ran up to a second before this check, and the game timer may have moved on since.
  // One second changes the radius by 7.5 / 900, about 0.008, which the tolerance covers.
  EXPECT_NEAR(manager->stackRadius, 0.5f + 7.5f * engine::Mathf::Clamp01(gm->gameTimer / 900), 0.05f);
}

TEST_F(PickupStageTest, PowerupChanceGrowsFromZeroAfterADropAndTheTableIsUniformOverEightKinds) {
  Enemy* enemy = MakeEnemy({0, 0, 0});
  struct Case {
    float since, multiplier;
  };
  for (Case c : {Case{0, 0}, Case{60, 1}, Case{120, 2}, Case{500, 2}}) {
    // The multiplier is the time since the last powerup divided by 60, capped at 2, so right after
    // a drop the chance is zero and after 120 seconds it stops growing at 0.02.
    manager->lastPowerupAtTime = MyTime::time - c.since;
    EXPECT_NEAR(manager->GetPowerupTimeMultiplier(), c.multiplier, 1e-4f) << c.since;
    EXPECT_NEAR(manager->GetPowerupDropChance(*enemy), 0.01f * c.multiplier, 1e-6f) << c.since;
  }
  std::map<EPickup, int> seen;
  // With eight equally likely kinds, 8000 draws give 1000 of each on average with a standard
  // deviation near 30. The allowed 150 is about five deviations, wide enough for chance but too
  // narrow for a kind with a different weight.
  for (int i = 0; i < 8000; ++i) ++seen[manager->GetRandomPowerup()];
  EXPECT_EQ(seen.size(), 8u);
  for (auto [k, n] : seen) EXPECT_NEAR(n, 1000, 150) << static_cast<int>(k);
  EXPECT_EQ(seen.count(EPickup::Xp) + seen.count(EPickup::Gold) + seen.count(EPickup::Silver), 0u);

  manager->numPowerupsOnMap = PickupManager::maxPowerupsOnMap;
  EXPECT_FALSE(manager->CanSpawnPowerup());
  // The chance goes back to its maximum so that only the full map can hold drops back. At 0.02 a
  // kill, 500 kills would otherwise give about ten orbs.
  manager->lastPowerupAtTime = MyTime::time - 1000;
  for (int i = 0; i < 500; ++i) KillAt({0, 0, 0});
  EXPECT_EQ(manager->numPowerupsOnMap, 50) << "at most 50 live";
}

TEST_F(PickupStageTest, TheOrbFliesUpPlacesItsPowerupOnLandingAndATimedOutOrbFreesItsCount) {
  engine::GameObject* orbObject = hub->SpawnPickupOrb(EPickup::Rage, {0, 3, 0});
  ASSERT_NE(orbObject, nullptr);
  // The place on the map is taken as soon as the orb is launched, not when its powerup lies on the
  // ground. Orbs in the air therefore count toward the limit too.
  EXPECT_EQ(manager->numPowerupsOnMap, 1);
  auto* orb = orbObject->GetComponent<PickupOrb>();
  ASSERT_NE(orb, nullptr);
  ASSERT_TRUE(orb->rb);
  // The handle turns false once the orb is destroyed, while the raw pointer would dangle. Checks
  // after the landing must go through the handle.
  engine::Handle<PickupOrb> orbHandle(orb);
  Frames(2);
  ASSERT_TRUE(orbHandle) << "the orb is still there";
  ASSERT_TRUE(orb->rb);
  Vector3 v = orb->rb->velocity();
  EXPECT_GT(v.y, 10) << "pushed up by an impulse of 15";
  EXPECT_LT(std::sqrt(v.x * v.x + v.z * v.z), 4);
  bool landed = false;
  // The orb gets at most 200 frames, which is 4 seconds, to come down. The handle is tested before
  // isDone so that a destroyed orb is not read.
  for (int i = 0; i < 200 && !landed; ++i) {
    Frames(1);
    landed = orbHandle && orbHandle->isDone;
  }
  ASSERT_TRUE(landed);
  EXPECT_TRUE(orbHandle->placedPickup);
  Seconds(1.2f);
  EXPECT_FALSE(orbHandle) << "the orb goes a second after landing";
  EXPECT_EQ(manager->numPowerupsOnMap, 1) << "the lying powerup keeps the count";
  Pickup* placed = nullptr;
  for (Pickup* p : engine::FindObjectsOfType<Pickup>())
    if (p->ePickup == EPickup::Rage && p->gameObject().activeInHierarchy()) placed = p;
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->value, 1);
  EXPECT_TRUE(placed->ignoreMagnetMultiplier);
  EXPECT_GT(placed->readyForPickupTime, 0);

  // An orb that never lands gives its place back after 10 s.
  engine::GameObject* lost = hub->SpawnPickupOrb(EPickup::Nuke, {0, 3, 0});
  // A kinematic body ignores impulses and gravity, so this orb hangs at height 3 and can only end
  // through its timeout.
  lost->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
  EXPECT_EQ(manager->numPowerupsOnMap, 2);
  Seconds(10.2f);
  EXPECT_EQ(manager->numPowerupsOnMap, 1);
  EXPECT_FALSE(lost->GetComponent<PickupOrb>()->placedPickup) << "timed out: no pickup";
}

// Collection: the sphere, the readiness, the powerup reach, full health, flight and arrival.
TEST_F(PickupStageTest, CollectionFollowsTheSphereTheReadinessAndThePowerupReach) {
  EXPECT_FLOAT_EQ(sphere->radius(), 5) << "the PickupRange stat";
  MovePlayer({0, 2, 0});
  Frames(2);

  // The pickup lies 3 units away, well inside the sphere, so only its delay of 0.5 seconds holds
  // it back. Ten frames are 0.2 seconds, and the 0.4 that follow bring the total to 0.6.
  Pickup* late = manager->SpawnPickup(EPickup::Xp, {3, 0, 0}, 4, false, 0.5f);
  Frames(10);
  EXPECT_FALSE(late->pickedUp) << "nothing before readyForPickupTime";
  Seconds(0.4f);
  EXPECT_TRUE(late->pickedUp);
  EXPECT_FALSE(late->collider->enabled());

  // The centre is just outside the radius of 5, but the pickup's own collider still touches the
  // sphere. Xp needs no more than that contact, while powerups are also held to the 4 unit reach:
  // 4.6 fails and 3.5 passes.
  Pickup* edge = manager->SpawnPickup(EPickup::Xp, {0, 0, 5.1f}, 2, false, 0);
  Pickup* powerFar = manager->SpawnPickup(EPickup::Shield, {-4.6f, 0, 0}, 1, false, 0);
  Pickup* powerNear = manager->SpawnPickup(EPickup::Stonks, {0, 0, -3.5f}, 1, false, 0);
  rec.canHeal = false;
  // This one is about 3.5 units away, within the powerup reach, so only the refusal to heal can
  // keep it lying.
  Pickup* health = manager->SpawnPickup(EPickup::Health, {2.5f, 0, 2.5f}, 1, false, 0);
  ASSERT_TRUE(edge && powerFar && powerNear && health);
  Frames(2);
  EXPECT_TRUE(edge->pickedUp) << "an xp pickup at the sphere's edge is taken";
  EXPECT_FALSE(powerFar->pickedUp) << "a powerup farther than 4 units is left";
  EXPECT_TRUE(powerNear->pickedUp);
  EXPECT_FALSE(health->pickedUp) << "Health stays while the player is at full health";
  // The pickup has been inside the sphere all along. It must be tried again while the contact
  // lasts, not only when it enters, or the player would have to walk away and return.
  rec.canHeal = true;
  Frames(2);
  EXPECT_TRUE(health->pickedUp);

  Seconds(3);
  // Only the two xp pickups add to this, 4 + 2 = 6.
  EXPECT_EQ(rec.xp, 6);
  EXPECT_EQ(manager->xpList->Count(), 0);
  EXPECT_FALSE(edge->gameObject().activeInHierarchy()) << "despawned to its pool";
  EXPECT_TRUE(powerFar->gameObject().activeInHierarchy());

  // The sphere follows the stat.
  run->statInventory.ChangeStat(MakeStatModifier(EStat::PickupRange, EStatModifyType::Flat, 3), true, 0, false);
  // The changed modifier reaches the sphere only after the stat has been queued and the update
  // forced: 5 + 3 = 8.
  run->stats->QueueUpdateStat(EStat::PickupRange);
  run->stats->ForceUpdateStats();
  EXPECT_FLOAT_EQ(sphere->radius(), 8);
}

TEST_F(PickupStageTest, TheFlightStartsAwayThenHomesAndArrivesByTheSpeedsThreshold) {
  MovePlayer({0, 2, 20});
  Pickup* p = manager->SpawnPickup(EPickup::Xp, {0, 0, 0}, 1, false, 0);
  Frames(1);
  p->StartFollowingPlayer(&player->transform());
  // A negative speed moves the pickup away from its target. The player stands at z 20, so the
  // first step takes z below its resting value before the speed climbs through zero.
  EXPECT_FLOAT_EQ(p->speed, -20);
  const Vector3 rest = p->transform().position();
  Frames(1);
  EXPECT_LT(p->transform().position().z, rest.z) << "first away from the player";
  EXPECT_GT(p->speed, -20);
  float maxSpeed = -20;
  for (int i = 0; i < 300 && p->gameObject().activeInHierarchy(); ++i) {
    maxSpeed = std::max(maxSpeed, p->speed);
    Frames(1);
  }
  EXPECT_FALSE(p->gameObject().activeInHierarchy());
  EXPECT_LE(maxSpeed, 50);
  EXPECT_EQ(rec.xp, 1);

  // The second half checks the higher speed limit. Update is called by hand, so the pickup
  // accelerates without the rest of the engine's frame, and the time scale is put back afterwards
  // because it is static.
  MyTime::timeScale = 20;
  Pickup* fast = manager->SpawnPickup(EPickup::Xp, {0, 0, -60}, 1, false, 0);
  fast->StartFollowingPlayer(&player->transform());
  for (int i = 0; i < 40; ++i) {
    // Lifting a negative speed to zero skips the backward phase, leaving all 40 updates for the
    // climb.
    fast->speed = std::max(fast->speed, 0.0f);
    fast->Update();
  }
  EXPECT_GT(fast->speed, 100) << "toward 150 when the time scale is above 10";
  MyTime::timeScale = 1;
}

TEST_F(PickupStageTest, ApplyRunsTheEffectThenThePopupThenOneAnnouncementThenTheDespawn) {
  auto* ui = engine::GameObject::Create("HUD")->AddComponent<UiManager>();
  ui->scoreUi = ui->gameObject().AddComponent<ScoreUi>();
  UiManager::Instance = ui;

  Pickup* silver = manager->SpawnPickup(EPickup::Silver, {40, 0, 40}, 7, false, 0);
  ASSERT_NE(silver, nullptr);
  silver->ApplyPickup();
  EXPECT_EQ(rec.silver, 1) << "a silver pickup worth 7 still gives one";

  // The three xp pickups lie 10 units apart so that they stay separate entries for the magnet to
  // pull.
  for (int i = 0; i < 3; ++i) manager->SpawnPickup(EPickup::Xp, {static_cast<float>(i) * 10, 0, 30}, 2, false, 0);
  Pickup* powerup = manager->SpawnPickup(EPickup::Rage, {-30, 0, -30}, 1, false, 0);
  Pickup* magnet = manager->SpawnPickup(EPickup::Magnet, {-20, 0, -20}, 1, false, 0);
  Frames(1);
  // The silver pickup above has already been announced. Without this the list would hold two kinds
  // and the check for a single announcement would fail.
  rec.triggered.clear();
  magnet->ApplyPickup();
  EXPECT_EQ(rec.triggered, std::vector<EPickup>{EPickup::Magnet}) << "one announcement";
  for (Pickup* p : XpList()) EXPECT_TRUE(p->pickedUp);
  EXPECT_FALSE(powerup->pickedUp) << "the magnet pulls only listed xp";
  EXPECT_FALSE(magnet->gameObject().activeInHierarchy());

  ASSERT_FALSE(ui->scoreUi->scoreQueue.empty());
  // The missing-text message contains the lookup key, so comparing it proves which name and
  // description the popup asked for.
  EXPECT_EQ(ui->scoreUi->scoreQueue.back().header, "Missing localization for Game_ScoreUi.MAGNET_NAME");
  EXPECT_EQ(ui->scoreUi->scoreQueue.back().description, "Missing localization for Game_ScoreUi.MAGNET_DESC");
  const size_t lines = ui->scoreUi->scoreQueue.size();
  Pickup::ShowUi(EPickup::Health);
  Pickup::ShowUi(EPickup::Xp);
  EXPECT_EQ(ui->scoreUi->scoreQueue.size(), lines) << "no popup for Health and Xp";
  Pickup::ShowUi(EPickup::Nuke);
  EXPECT_EQ(ui->scoreUi->scoreQueue.back().header, "Missing localization for Game_ScoreUi.NUKE_NAME");
  // The instance is static and would otherwise still be set for the tests that follow.
  UiManager::Instance = {};
}

TEST_F(PickupStageTest, PickupAllXpRestartsPickupsAlreadyInFlight) {
  // At 80 units the pickup is still on its way after half a second, so its speed has turned
  // positive but it has not arrived.
  MovePlayer({0, 2, 80});
  Pickup* p = manager->SpawnPickup(EPickup::Xp, {0, 0, 0}, 1, false, 0);
  Frames(1);
  p->StartFollowingPlayer(&player->transform());
  Seconds(0.5f);
  EXPECT_GT(p->speed, 0);
  manager->PickupAllXp();
  EXPECT_FLOAT_EQ(p->speed, -20);
}

TEST_F(PickupStageTest, MissingPoolsManagerOrPlayerDoNothingInsteadOfFailing) {
  // An empty hook stands for a missing player. The fixture's teardown puts the saved hook back.
  PickupServices::playerTransform = nullptr;
  manager->PickupAllXp();
  KillAt({0, 0, 0});
  EXPECT_EQ(manager->xpList->Count(), 1) << "the kill drop still works without a player";
  engine::Destroy(pools->gameObject());
  Frames(1);
  EXPECT_EQ(manager->SpawnPickup(EPickup::Xp, {10, 0, 10}, 1, false, 0), nullptr);
  EXPECT_EQ(manager->SpawnPickup(EPickup::Haste, {10, 0, 10}, 1, false, 0), nullptr);
  engine::Destroy(manager->gameObject());
  Frames(1);
  EXPECT_FALSE(PickupManager::Instance);
  // With the manager gone there is nothing left to compare. These last calls pass by not crashing,
  // including the negative and the zero amount.
  KillAt({0, 0, 0});
  MoneyUtility::SpawnMoney(-5, {0, 0, 0});
  MoneyUtility::SpawnSilverNoTimerImpact(0, {0, 0, 0});
}

}  // namespace
}  // namespace pickuptest
