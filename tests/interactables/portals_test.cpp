/*
 * Drives the boss altar, the stage portals and the final altar and portal through real
 * interactions, while hooks in place of the surrounding game services append to a list, so that
 * effects and their order can be compared. The altar tests summon from a registered enemy kind and
 * use a boss's return to the pool as its defeat. The portal tests step the timed routines at 60
 * frames a second and change the run's state in the middle of a wait. A separate table test
 * installs the real hooks to check when a further stage is offered. Hooks, current stage and map
 * are static, so fixtures and tests clear what they set.
 */
#include "interactables/portals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy_stage.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/loop/loop.h"
#include "interactables/detect_interactables.h"
#include "player/my_player.h"
#include "run/boot/portal_hooks.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"

namespace {

// An altar on an enemy stage whose timeline has a stage boss; the player stands at the origin and
// what the altar reaches of the run is recorded.
class AltarTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    Kind(EEnemy::ForestGuardian, 500);
    timeline = std::make_shared<StageTimeline>();
    // Kind has to register the guardian first, because the timeline's boss is looked up in that
    // same registry. A test that wants an empty summon sets this pointer to null afterwards.
    timeline->boss = registry.data.GetEnemyData(EEnemy::ForestGuardian);
    auto stage = std::make_shared<StageData>();
    stage->stageTimeline = timeline;
    MapController::currentStage = stage;
    manager->enabledWaves = false;
    manager->summonerController = std::make_unique<SummonerController>();
    player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    PortalServices::pickupAllXp = [this] { calls.push_back("xp"); };
    PortalServices::nextStagePortalAllowed = [this] { return portalAllowed; };
    // The arrow must point at the altar's own portal, 2 above it. The lambda reads altar through
    // this when it is called, so it can be installed before the altar exists.
    PortalServices::pointArrow = [this](engine::Transform& t, engine::Vector3 offset, float hide, float timeout,
                                        float scale) {
      calls.push_back("arrow");
      EXPECT_EQ(&t, &altar->portal->transform());
      EXPECT_EQ(offset, engine::Vector3(0, 2, 0));
      EXPECT_FLOAT_EQ(hide, 8);
      EXPECT_FLOAT_EQ(timeout, 60);
      EXPECT_FLOAT_EQ(scale, 1);
    };
    // The guard adds the tag when it is missing and leaves an existing one alone. The altar's tag
    // is what the tests read to see whether it can still be used, so the assertion below stops the
    // setup if the tag did not take.
    if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
    engine::GameObject* go = engine::GameObject::Create("Altar");
    go->SetTag("Interactable");
    ASSERT_TRUE(go->CompareTag("Interactable"));
    // With the player at the origin and the altar at x = 10, the direction from player to altar is
    // +x. The expected spawn point in the first test rests on this.
    go->transform().SetPosition({10, 0, 0});
    altar = go->AddComponent<InteractableBossSpawner>();
    altar->portal = engine::GameObject::Create("Portal", &go->transform());
    // Portal and curse effect start inactive, so finding them active later proves that the altar
    // switched them on. The icon starts active for the opposite reason.
    altar->portal->SetActive(false);
    altar->minimapIcon = engine::GameObject::Create("Icon", &go->transform());
    altar->bossCurseFx = engine::GameObject::Create("Curse", &go->transform());
    altar->bossCurseFx->SetActive(false);
    // One frame lets the altar start with its parts already assigned.
    engine::Engine::RunFrames(1);
  }
  // The hooks capture this fixture, so they are dropped before it goes away. The stage and the
  // summoner were put in place by SetUp and are taken back here before the base class tears down
  // the rest.
  void TearDown() override {
    PortalServices::Reset();
    manager->summonerController.reset();
    MapController::currentStage.reset();
    EnemyStageTest::TearDown();
  }

  std::shared_ptr<StageTimeline> timeline;
  MyPlayer* player = nullptr;
  InteractableBossSpawner* altar = nullptr;
  bool portalAllowed = true;
  std::vector<std::string> calls;
};

TEST_F(AltarTest, TwoCursesSummonThreeBossesAndOnlyTheThirdReleaseShowsThePortal) {
  // One boss plus one for each curse: 1 + 2 = 3.
  gm->bossCurses = 2;
  int spawned = 0;
  std::vector<int> defeatedCounts;
  auto t1 = InteractableBossSpawner::A_BossSpawned.AddLambda([&] { ++spawned; });
  auto t2 = InteractableBossSpawner::A_BossDefeated.AddLambda([&](bool shown) {
    calls.push_back(shown ? "defeated(shown)" : "defeated");
  });
  // The count event writes to the same list as the defeat event, which lets the test check that
  // the defeat is raised before the number.
  auto t3 = InteractableBossSpawner::A_NumBossesDefeated.AddLambda([&](int n) {
    calls.push_back("count");
    defeatedCounts.push_back(n);
  });
  ASSERT_TRUE(altar->Interact());
  EXPECT_FALSE(altar->Interact()) << "summoned once";
  EXPECT_EQ(spawned, 1);
  ASSERT_TRUE(altar->bossEnemies);
  ASSERT_EQ(altar->bossEnemies->size(), 3u);
  EXPECT_FALSE(altar->gameObject().CompareTag("Interactable"));
  EXPECT_FALSE(altar->minimapIcon->activeSelf());
  // The first boss stands within 7 of the point 7 beyond the altar, away from the player.
  engine::Vector3 first = (*altar->bossEnemies)[0]->transform().position() - engine::Vector3(17, 0, 0);
  // Height is dropped because the spawn may set the boss on the ground. The remaining offset is
  // measured from x = 10 + 7 = 17, and the extra 0.01 in the limit absorbs rounding.
  first.y = 0;
  EXPECT_LE(first.magnitude(), 7.01f);

  std::vector<Enemy*> bosses;
  // Raw pointers are taken up front, so the releases below do not depend on what happens to the
  // altar's own list in the meantime.
  for (auto& h : *altar->bossEnemies) bosses.push_back(h.get());
  bosses[0]->ReleaseToPool();
  bosses[1]->ReleaseToPool();
  // Two of three bosses gone must have no visible effect at all: no experience pickup, no event
  // and no portal.
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(altar->portal->activeSelf());
  bosses[2]->ReleaseToPool();
  // The order matters here: experience first, then the arrow, then the defeat carrying whether the
  // portal is shown, and the number of bosses last.
  EXPECT_EQ(calls, (std::vector<std::string>{"xp", "arrow", "defeated(shown)", "count"}));
  EXPECT_EQ(defeatedCounts, std::vector<int>{3});
  EXPECT_TRUE(altar->portal->activeSelf());
  // These events are static and the lambdas refer to locals of this test, so the subscriptions
  // must end before the test does.
  InteractableBossSpawner::A_BossSpawned.RemoveToken(t1);
  InteractableBossSpawner::A_BossDefeated.RemoveToken(t2);
  InteractableBossSpawner::A_NumBossesDefeated.RemoveToken(t3);
}

TEST_F(AltarTest, WithoutAFurtherStageThePortalStaysHiddenAndTheDefeatSaysSo) {
  // No curse is set in this test, so one boss is summoned and its single release is already the
  // last. The experience is still collected, but without a portal there is no arrow.
  portalAllowed = false;
  std::vector<bool> defeated;
  auto t = InteractableBossSpawner::A_BossDefeated.AddLambda([&](bool shown) { defeated.push_back(shown); });
  ASSERT_TRUE(altar->Interact());
  (*altar->bossEnemies)[0]->ReleaseToPool();
  InteractableBossSpawner::A_BossDefeated.RemoveToken(t);
  EXPECT_EQ(defeated, std::vector<bool>{false});
  EXPECT_FALSE(altar->portal->activeSelf());
  EXPECT_EQ(calls, std::vector<std::string>{"xp"});
}

TEST_F(AltarTest, AnEmptySummonRaisesNothingAndLeavesTheAltarUsable) {
  // Without a boss in the timeline the summon yields nothing. Interact must then return false
  // before it uses up the altar: no event, no boss list, and the tag and icon stay as they were.
  timeline->boss = nullptr;
  int spawned = 0;
  auto t = InteractableBossSpawner::A_BossSpawned.AddLambda([&] { ++spawned; });
  EXPECT_FALSE(altar->Interact());
  InteractableBossSpawner::A_BossSpawned.RemoveToken(t);
  EXPECT_EQ(spawned, 0);
  EXPECT_FALSE(altar->bossEnemies);
  EXPECT_TRUE(altar->gameObject().CompareTag("Interactable"));
  EXPECT_TRUE(altar->minimapIcon->activeSelf());
}

TEST_F(AltarTest, StandingOnTheAltarSummonsAtTheAltarAndACursedShrineShowsTheCurse) {
  // The player is 3 above the altar with no horizontal distance, so there is no direction to push
  // the spawn point along. The point is then the altar itself, x = 10 instead of 17.
  player->transform().SetPosition({10, 3, 0});
  ASSERT_TRUE(altar->Interact());
  engine::Vector3 first = (*altar->bossEnemies)[0]->transform().position() - engine::Vector3(10, 0, 0);
  first.y = 0;
  EXPECT_LE(first.magnitude(), 7.01f);
  auto* shrine = engine::GameObject::Create("Shrine")->AddComponent<InteractableShrineCursed>();
  // The event carries the object used and whether the use succeeded. The altar listens to it and
  // reacts to a cursed shrine when the flag is true.
  DetectInteractables::A_Interacted.Raise(shrine, false);
  EXPECT_FALSE(altar->bossCurseFx->activeSelf()) << "a refused use shows nothing";
  DetectInteractables::A_Interacted.Raise(shrine, true);
  EXPECT_TRUE(altar->bossCurseFx->activeSelf());
}

TEST(PortalRulesTest, TheNextStagePortalNeedsAFurtherStageWithinTheRunsTier) {
  // Installs the real hook in place of a recorder, so the call in the loop below evaluates the
  // map, the tier and the stage index set here.
  InstallPortalHooks();
  auto map = std::make_shared<MapData>();
  // The stage list is optional and has to be created before stages can be added.
  map->stages.emplace();
  for (int i = 0; i < 3; ++i) map->stages->push_back(std::make_shared<StageData>());
  MapController::currentMap = map;
  MapController::runConfig = std::make_shared<RunConfig>();
  struct Case {
    int tier, stage;
    bool shown;
  };
  // In these rows the portal is shown exactly when the stage index is below the tier index. Tier 1
  // offers a portal on stage 0 but not on stage 1, although the map has a third stage; tier 2 on
  // stage 2 is the last of the three.
  for (Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{1, 1, false}, Case{2, 0, true}, Case{2, 1, true},
                 Case{2, 2, false}}) {
    MapController::runConfig->mapTierIndex = c.tier;
    MapController::index = c.stage;
    EXPECT_EQ(PortalServices::nextStagePortalAllowed(), c.shown) << "tier " << c.tier << " stage " << c.stage;
  }
  MapController::currentMap.reset();
  MapController::runConfig.reset();
  MapController::index = 0;
}

// The portals' routines against recorded run steps, on the engine clock.
class PortalTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    PortalServices::setCutscene = [this](bool on) { steps.push_back(on ? "cutscene" : "no cutscene"); };
    PortalServices::teleportPlayerOut = [this] { steps.push_back("teleport"); };
    PortalServices::playerIsDead = [this] { return dead; };
    PortalServices::loadNextStage = [this] { steps.push_back("next stage"); };
    PortalServices::loadFinalStage = [this] { steps.push_back("final stage"); };
    // The middle of the transition runs at once, so whatever it does is recorded directly after
    // the transition itself.
    PortalServices::startTransition = [this](std::function<void()> middle) {
      steps.push_back("transition");
      middle();
    };
    // Records the camera by the name of the object passed in, so a null or a different object
    // shows up as a mismatch in the step list.
    PortalServices::switchToCirclingCamera = [this](engine::GameObject* c) {
      steps.push_back(c && c->name() == "Circling" ? "circling camera" : "no camera");
    };
    PortalServices::recordFinishedRun = [this](int kills) { steps.push_back("record " + std::to_string(kills)); };
    PortalServices::showEndStats = [this] { steps.push_back("stats"); };
  }
  void TearDown() override {
    PortalServices::Reset();
    // The final portal leaves the game clock paused, which would otherwise carry over into the
    // next test.
    MyTime::Unpause();
    RunTest::TearDown();
  }
  // The object is tagged before the component is added. No frame is run here, so callers can still
  // set fields before the component starts.
  template <class T>
  T* Make() {
    if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
    engine::GameObject* go = engine::GameObject::Create("Portal");
    go->SetTag("Interactable");
    return go->AddComponent<T>();
  }
  // Adding 0.5 rounds to the nearest whole frame: 1.9 s becomes 114 frames even if the product
  // falls slightly short of 114.
  static void Seconds(double s) { engine::Engine::RunFrames(static_cast<int>(s * 60 + 0.5), 1.0 / 60); }

  std::vector<std::string> steps;
  bool dead = false;
};

TEST_F(PortalTest, ThePortalLoadsTheNextStageTwoSecondsAfterItWasEnteredUnlessTheRunRestartedOrThePlayerDied) {
  struct Case {
    const char* what;
    bool restart, die;
    bool loads;
  };
  for (Case c : {Case{"entered", false, false, true}, Case{"restarted", true, false, false},
                 Case{"died", false, true, false}}) {
    SCOPED_TRACE(c.what);
    steps.clear();
    dead = false;
    auto* portal = Make<InteractablePortal>();
    engine::Engine::RunFrames(1);
    EXPECT_EQ(portal->GetInteractString().empty(), false);
    EXPECT_TRUE(portal->Interact());
    EXPECT_FALSE(portal->Interact()) << "a used portal refuses";
    EXPECT_FALSE(portal->gameObject().CompareTag("Interactable"));
    EXPECT_EQ(steps, (std::vector<std::string>{"cutscene", "teleport"}));
    // 114 frames stay below the 120 of the two-second wait. The restart or death happens inside
    // that gap, and the following 0.2 s adds 12 frames to cross the limit, so the routine must
    // look at the run's state when the wait ends.
    Seconds(1.9);
    if (c.restart) RunState::A_NewRunStarted.Raise();
    dead = c.die;
    EXPECT_EQ(steps.size(), 2u);
    Seconds(0.2);
    EXPECT_EQ(steps.size(), c.loads ? 3u : 2u);
    if (c.loads) EXPECT_EQ(steps.back(), "next stage");
  }
}

TEST_F(PortalTest, TheFinalAltarLoadsTheFinalBossStageUnlessThePlayerDied) {
  auto* altar = Make<InteractableBossSpawnerFinal>();
  altar->textOffset = {0, 1, 0};
  altar->preventObjectsSpawningHere = engine::GameObject::Create("Blocker");
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(altar->preventObjectsSpawningHere->activeSelf());
  // A text offset was set above, yet the calculated one stays zero, because this altar's start
  // does not run the base class's step that derives it.
  EXPECT_EQ(altar->textOffsetCalculated, engine::Vector3(0, 0, 0)) << "no base start step";
  EXPECT_TRUE(altar->Interact());
  EXPECT_FALSE(altar->Interact());
  Seconds(2.1);
  EXPECT_EQ(steps, (std::vector<std::string>{"cutscene", "teleport", "final stage"}));
  steps.clear();
  auto* second = Make<InteractableBossSpawnerFinal>();
  engine::Engine::RunFrames(1);
  second->Interact();
  // The player dies after the altar was used, so the cutscene and the teleport have already
  // happened and the stage load is what drops out.
  dead = true;
  Seconds(2.1);
  EXPECT_EQ(steps, (std::vector<std::string>{"cutscene", "teleport"}));
}

TEST_F(PortalTest, TheFinalPortalWinsAtOnceSavesTwoSecondsLaterAndShowsTheStatisticsThreeSecondsAfter) {
  auto* portal = Make<InteractablePortalFinal>();
  portal->cameraCircling = engine::GameObject::Create("Circling");
  int teleportAway = 0;
  // This hook belongs to RunState, which the fixture's reset of the portal services does not
  // cover. It is saved here and restored at the end, since the replacement refers to a local.
  auto savedTeleport = RunState::teleportAway;
  RunState::teleportAway = [&] { ++teleportAway; };
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(portal->Interact());
  EXPECT_FALSE(portal->Interact());
  EXPECT_EQ(teleportAway, 1) << "victory at once";
  EXPECT_FALSE(MyTime::paused);
  Seconds(1.9);
  EXPECT_FALSE(MyTime::paused);
  Seconds(0.2);
  EXPECT_TRUE(MyTime::paused);
  EXPECT_EQ(steps, (std::vector<std::string>{"cutscene", "teleport", "transition", "circling camera", "record 0"}));
  // Total time is now 1.9 + 0.2 + 2.8 = 4.9 s, just short of 2 + 3. The next 0.3 s passes it. The
  // game clock has been paused since the save, so this second wait must not depend on it.
  Seconds(2.8);
  EXPECT_EQ(steps.size(), 5u);
  Seconds(0.3);
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps.back(), "stats");
  RunState::teleportAway = savedTeleport;
}

}  // namespace
