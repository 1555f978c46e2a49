/*
 * Checks how PopulationStats turns events from shrines, merchants, pots and microwaves into
 * RunStats rows, including the extra row for a shrine charged during a desert storm. The fixture
 * starts the listeners on top of the enemy stage fixture with the run's rows reset, and the tests
 * raise the events by hand. The last test looks at the templates instead, and checks that they
 * carry the components, child objects and orientation that placing and using them relies on.
 */
#include "run/trackers/population_stats.h"

#include <gtest/gtest.h>

#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy_stage.h"
#include "interactables/charge_shrine.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "interactables/interactable_shady_guy.h"
#include "interactables/small_rewards.h"
#include "progression/run_stats.h"
#include "progression/track_stats.h"
#include "run/run/map_controller.h"
#include "world/map_events.h"

namespace {

class PopulationStatsTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    RunStats::Reset();
    PopulationStats::Init();
  }
  void TearDown() override {
    // Stops the listeners before the base fixture takes down the stage.
    PopulationStats::Cleanup();
    EnemyStageTest::TearDown();
  }
};

TEST_F(PopulationStatsTest, EachInteractableCountsInItsRow) {
  PopulationStats::Init();  // twice: still one count per event
  ChargeShrine::A_Charged.Raise(false);
  InteractableShrineChallenge::A_Completed.Raise();
  InteractableMicrowave::A_Exploded.Raise();
  EXPECT_EQ(RunStats::GetStat("shrineCharge"), 1);
  EXPECT_EQ(RunStats::GetStat("shrineChallenge"), 1);
  EXPECT_EQ(RunStats::GetStat("microwavesExploded"), 1);
  // Merchants by their rarity.
  struct Case {
    EItemRarity rarity;
    const char* row;
  } cases[] = {{EItemRarity::Common, "shadyGuysBlack"}, {EItemRarity::Rare, "shadyGuysBlue"},
               {EItemRarity::Epic, "shadyGuysPink"}, {EItemRarity::Legendary, "shadyGuysGold"}};
  for (const Case& c : cases) {
    // Each rarity has a row of its own, so each must read exactly 1 even though the rows are not
    // reset between passes.
    auto* merchant = engine::GameObject::Create("Merchant")->AddComponent<InteractableShadyGuy>();
    merchant->rarity = c.rarity;
    InteractableShadyGuy::A_ShadyGuyDone.Raise(merchant);
    EXPECT_EQ(RunStats::GetStat(c.row), 1) << c.row;
  }
  // A successful use of a pot, then the pot announcement; a magnet shrine; a refused use nothing.
  int potEvents = 0;
  // Runs inside the Raise below and reads the row at that moment. On the first pot potEvents is 0
  // and the row must already be 1.
  auto token = TrackStats::A_PotBroken.AddLambda([&] {
    EXPECT_EQ(RunStats::GetStat("potsBroken"), potEvents + 1) << "counted before the announcement";
    ++potEvents;
  });
  auto* pot = engine::GameObject::Create("Pot")->AddComponent<InteractablePot>();
  auto* magnet = engine::GameObject::Create("Magnet")->AddComponent<InteractableShrineMagnet>();
  DetectInteractables::A_Interacted.Raise(pot, true);
  // The flag tells whether the use succeeded. This refused use must change neither the row nor the
  // number of announcements.
  DetectInteractables::A_Interacted.Raise(pot, false);
  DetectInteractables::A_Interacted.Raise(magnet, true);
  EXPECT_EQ(potEvents, 1);
  EXPECT_EQ(RunStats::GetStat("potsBroken"), 1);
  EXPECT_EQ(RunStats::GetStat("shrineSucc"), 1);
  // The lambda refers to the local potEvents, so it has to be detached before the test returns.
  TrackStats::A_PotBroken.RemoveToken(token);
}

TEST_F(PopulationStatsTest, AShrineChargedTwoSecondsIntoADesertStormCountsAsInTheStorm) {
  struct Case {
    const char* what;
    EMap map;
    bool storm;
    // The storm's age is stageTime less stormStart: 102 - 100 = 2 counts, while 101.9 - 100 = 1.9
    // does not.
    float stormStart, stageTime;
    int counted;
  } cases[] = {
      {"in the storm's third second", EMap::Desert, true, 100, 102.5f, 1},
      {"exactly two seconds in", EMap::Desert, true, 100, 102, 1},
      {"just before two seconds", EMap::Desert, true, 100, 101.9f, 0},
      {"no storm blowing", EMap::Desert, false, 100, 150, 0},
      {"a storm flag on another map", EMap::Forest, true, 100, 150, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from empty rows, so the expected counts stand for one charge.
    RunStats::Reset();
    auto map = std::make_shared<MapData>();
    map->eMap = c.map;
    MapController::currentMap = map;
    MapEventsDesert::isActiveStorm = c.storm;
    MapEventsDesert::currentStormStartedAtTime = c.stormStart;
    MyTime::stageTimer = c.stageTime;
    ChargeShrine::A_Charged.Raise(true);
    // The general row counts in each case; the storm decides just the second row.
    EXPECT_EQ(RunStats::GetStat("shrineCharge"), 1) << c.what;
    EXPECT_EQ(RunStats::GetStat("shrineChargeSandstorm"), c.counted) << c.what;
  }
  MapController::currentMap.reset();
  MapEventsDesert::isActiveStorm = false;
  MapEventsDesert::currentStormStartedAtTime = 0;
  // Without a map the row is not counted.
  RunStats::Reset();
  MapEventsDesert::isActiveStorm = true;
  // The stage timer is still 150 from the last case and the storm start is 0, so the storm is
  // active and old enough. The missing map alone keeps the row at 0.
  ChargeShrine::A_Charged.Raise(true);
  MapEventsDesert::isActiveStorm = false;
  EXPECT_EQ(RunStats::GetStat("shrineChargeSandstorm"), 0);
}

}  // namespace

#include "items/healing_zone.h"
#include "run/stage/stage_population.h"

namespace {

TEST_F(PopulationStatsTest, ThePopulationTemplatesCarryTheirParts) {
  // The standing templates keep their model's up along their forward: placed looking along the
  // ground normal, they stand on the ground.
  for (const char* name : {"ShrineCharge", "ShrineMoai", "ShrineGreedGold", "Microwave", "ShadyGuy"}) {
    engine::GameObject* t = PopulationTemplate(name);
    // Of the names in this list, this is the one allowed to be absent; for the others null fails
    // the test.
    if (std::string(name) == "ShrineGreedGold" && !t) continue;  // greed variants come from the stage data
    ASSERT_NE(t, nullptr) << name;
    engine::Transform* model = t->transform().Find("Model");
    ASSERT_NE(model, nullptr) << name;
    // Both are unit vectors, so a dot product of 1 means that they point the same way. A model
    // turned on its side would give 0.
    EXPECT_NEAR(engine::Vector3::Dot(model->up(), t->transform().forward()), 1, 1e-4f) << name;
  }
  auto* charge = PopulationTemplate("ShrineCharge")->GetComponent<ChargeShrine>();
  ASSERT_NE(charge, nullptr);
  ASSERT_TRUE(charge->healingZone);
  EXPECT_NE(charge->healingZone->GetComponent<HealingZone>(), nullptr);
  // The zone is part of the template but starts switched off.
  EXPECT_FALSE(charge->healingZone->activeSelf());
  auto* microwave = PopulationTemplate("Microwave")->GetComponent<InteractableMicrowave>();
  ASSERT_NE(microwave, nullptr);
  EXPECT_TRUE(microwave->matCommon && microwave->matRare && microwave->matEpic && microwave->matLegendary);
  auto* guy = PopulationTemplate("ShadyGuy")->GetComponent<InteractableShadyGuy>();
  ASSERT_NE(guy, nullptr);
  EXPECT_TRUE(guy->smokeFx);
  EXPECT_EQ(guy->hideAfterPurchase.size(), 1u);
  for (const char* pot : {"PotSmall", "PotBig", "PotSmallSilver", "PotBigSilver"})
    EXPECT_NE(PopulationTemplate(pot)->GetComponent<InteractablePot>(), nullptr) << pot;
  EXPECT_TRUE(PopulationTemplate("PotBigSilver")->GetComponent<InteractablePot>()->isSilver);
  // An unknown name gives null, so callers can test the result before using it.
  EXPECT_EQ(PopulationTemplate("Unknown"), nullptr);
  // Chests come from their own function but follow the same rule: the model's up lies along the
  // template's forward.
  engine::GameObject* chest = StandingChestTemplate(false);
  EXPECT_NEAR(engine::Vector3::Dot(chest->transform().Find("Model")->up(), chest->transform().forward()), 1, 1e-4f);
}

}  // namespace
