// The collection announcement's other listeners: the statistics count, the stonks screen filter,
// the player's shield bubble; the collect sounds; and the pickup sphere that waits for the
// player's inventory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/run_state/run_state.h"
#include "pickup_stage.h"
#include "player/my_player.h"
#include "player/shield_bubble.h"
#include "progression/run_stats.h"
#include "progression/track_stats.h"
#include "ui/hud/gold_filter_ui.h"

namespace pickuptest {
namespace {

// A bare pickup of a kind, announced the way a collection announces it.
void Announce(EPickup kind) {
  engine::GameObject* go = engine::GameObject::Create("Collected");
  auto* pickup = go->AddComponent<Pickup>();
  pickup->ePickup = kind;
  Pickup::A_PickupTriggered.Raise(pickup);
  engine::Destroy(go);
}

TEST_F(PickupStageTest, EveryCollectedKindButXpGoldAndSilverCountsOnePowerupUsed) {
  TrackStats::Init();
  struct Case {
    EPickup kind;
    int counts;
  };
  const Case cases[] = {{EPickup::Xp, 0},     {EPickup::Gold, 0},  {EPickup::Silver, 0}, {EPickup::Health, 1},
                        {EPickup::Nuke, 1},   {EPickup::Time, 1},  {EPickup::Shield, 1}, {EPickup::Rage, 1},
                        {EPickup::Haste, 1},  {EPickup::Stonks, 1}, {EPickup::Magnet, 1}};
  for (const Case& c : cases) {
    const int before = RunStats::GetStat("powerupsUsed");
    Announce(c.kind);
    EXPECT_EQ(RunStats::GetStat("powerupsUsed") - before, c.counts) << engine::EnumName(c.kind);
  }
  // Through a real collection, and once however often the tracker was started.
  TrackStats::Init();
  const int before = RunStats::GetStat("powerupsUsed");
  Pickup* haste = manager->SpawnPickup(EPickup::Haste, {20, 0, 20}, 1, false, 0);
  ASSERT_NE(haste, nullptr);
  haste->ApplyPickup();
  EXPECT_EQ(RunStats::GetStat("powerupsUsed") - before, 1);
  TrackStats::Cleanup();
  Announce(EPickup::Rage);
  EXPECT_EQ(RunStats::GetStat("powerupsUsed") - before, 1) << "no count after the clean-up";
}

// The filter's time is the run layer's stonks time (installed at boot, as in the program).
TEST_F(PickupStageTest, AStonksPickupShowsTheGoldFilterForTheStonksTimeOnTheGameClock) {
  ASSERT_TRUE(GoldFilterUI::stonksTime) << "the run's hooks give the filter its time";
  auto* filter = engine::GameObject::Create("GoldFilterUI")->AddComponent<GoldFilterUI>();
  Frames(1);
  Announce(EPickup::Haste);
  EXPECT_FALSE(filter->IsShowing());
  Pickup* stonks = manager->SpawnPickup(EPickup::Stonks, {20, 0, 20}, 1, false, 0);
  ASSERT_NE(stonks, nullptr);
  stonks->ApplyPickup();
  EXPECT_TRUE(filter->IsShowing());
  EXPECT_FLOAT_EQ(filter->timeLeft, PowerupConstants::GetStonksTime());
  EXPECT_FLOAT_EQ(PowerupConstants::GetStonksTime(), 15);
  Seconds(14.8f);
  EXPECT_TRUE(filter->IsShowing());
  Seconds(0.4f);
  EXPECT_FALSE(filter->IsShowing());
  // The game clock paused: the filter stays as long as the stonks does.
  Announce(EPickup::Stonks);
  MyTime::paused = true;
  Seconds(20);
  EXPECT_TRUE(filter->IsShowing());
  MyTime::paused = false;
  Seconds(16);
  filter->gameObject().SetActive(false);
  Announce(EPickup::Stonks);
  filter->gameObject().SetActive(true);
  Frames(1);
  EXPECT_FALSE(filter->IsShowing()) << "a disabled filter does not listen";
}

TEST_F(PickupStageTest, AShieldPickupShowsThePlayersBubbleForTheShieldTimeAndASecondRestartsIt) {
  engine::GameObject* templ = engine::GameObject::CreateTemplate("Bubble");
  templ->transform().SetLocalScale(engine::Vector3::one * 2);
  templ->AddComponent<Shield>();
  auto* spawner = player->AddComponent<ShieldBubbleSpawner>();
  spawner->bubbleTemplate = templ;
  Frames(1);
  EXPECT_FALSE(spawner->bubble);
  Announce(EPickup::Rage);
  EXPECT_FALSE(spawner->bubble);
  Announce(EPickup::Shield);
  ASSERT_TRUE(spawner->bubble);
  engine::Handle<Shield> shield = spawner->bubble;
  EXPECT_FLOAT_EQ(shield->destroyTimer, PowerupConstants::GetShieldTime());
  EXPECT_TRUE(shield->transform().IsChildOf(player->transform()));
  Seconds(10);
  EXPECT_NEAR(shield->destroyTimer, 5, 0.05f);
  Announce(EPickup::Shield);
  EXPECT_EQ(spawner->bubble, shield) << "the live bubble restarts, no second one";
  EXPECT_FLOAT_EQ(shield->destroyTimer, 15) << "restarted";
  Seconds(14.9f);
  ASSERT_TRUE(shield);
  Seconds(0.2f);
  EXPECT_FALSE(shield) << "gone at the end of its time";
  // The next shield makes a new bubble.
  Announce(EPickup::Shield);
  EXPECT_TRUE(spawner->bubble);
  EXPECT_NE(spawner->bubble, shield);
}

// Each sound plays as its thing is credited, before the credit; without an audio manager nothing
// plays and the credit still happens.
TEST_F(PickupStageTest, CollectSoundsPlayBeforeTheCreditOfXpSilverAndEachCoin) {
  std::vector<std::string> log;
  PickupServices::playXp = [&] { log.push_back("xp sound"); };
  PickupServices::playGold = [&] { log.push_back("gold sound"); };
  PickupServices::playSilver = [&] { log.push_back("silver sound"); };
  PickupServices::addXp = [&](int v) { log.push_back("xp " + std::to_string(v)); };
  PickupServices::addSilver = [&](int v) { log.push_back("silver " + std::to_string(v)); };
  PickupServices::changeGold = [&](int v) { log.push_back("gold " + std::to_string(v)); };

  manager->SpawnPickup(EPickup::Xp, {30, 0, 30}, 4, false, 0)->ApplyPickup();
  manager->SpawnPickup(EPickup::Silver, {-30, 0, 30}, 3, false, 0)->ApplyPickup();
  manager->SpawnPickup(EPickup::Haste, {30, 0, -30}, 1, false, 0)->ApplyPickup();
  EXPECT_EQ(log, (std::vector<std::string>{"xp sound", "xp 4", "silver sound", "silver 1"}));

  log.clear();
  MovePlayer({0, 1, 20});
  MoneyUtility::SpawnMoney(21, {0, 1, 0});  // coins of 20 and 1
  MoneyUtility::SpawnSilverNoTimerImpact(1, {0, 1, 0});
  Seconds(5);
  std::vector<std::string> sorted = log;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"gold 1", "gold 20", "gold sound", "gold sound", "silver 1",
                                              "silver sound"}));
  for (size_t i = 0; i + 1 < log.size(); i += 2) EXPECT_NE(log[i].find("sound"), std::string::npos) << i;

  PickupServices::playXp = nullptr;
  PickupServices::playGold = nullptr;
  PickupServices::playSilver = nullptr;
  log.clear();
  manager->SpawnPickup(EPickup::Xp, {30, 0, 30}, 2, false, 0)->ApplyPickup();
  EXPECT_EQ(log, std::vector<std::string>{"xp 2"});
}

// A sphere made before the player's stats exist gets its range when the inventory announces
// itself (through the announcement the run hands over), and not again after it is gone.
TEST_F(PickupStageTest, ThePickupSphereWaitsForTheInventoryAnnouncementBeforeTakingItsRange) {
  ASSERT_EQ(RunState::playerInventoryInitialized, &MyPlayer::A_PlayerInventoryInitialized);
  PlayerStats::findPlayerStats = nullptr;  // no player stats yet
  engine::GameObject* late = engine::GameObject::Create("LatePlayer");
  auto* sphere = late->AddComponent<engine::SphereCollider>();
  sphere->SetRadius(0.5f);
  auto* detect = late->AddComponent<DetectPickups>();
  detect->collider = sphere;
  Frames(1);
  EXPECT_FLOAT_EQ(sphere->radius(), 0.5f) << "nothing to read yet";
  run->BecomeStagePlayer();
  run->stats->stats[EStat::PickupRange] = 7;
  MyPlayer::A_PlayerInventoryInitialized.Raise(nullptr);
  EXPECT_FLOAT_EQ(sphere->radius(), 7);
  engine::Destroy(late);
  Frames(1);
  run->stats->stats[EStat::PickupRange] = 9;
  MyPlayer::A_PlayerInventoryInitialized.Raise(nullptr);  // no listener left behind
}

}  // namespace
}  // namespace pickuptest
