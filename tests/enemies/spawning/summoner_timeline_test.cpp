// The spawn director: the stage timeline (events in order, swarms, minibosses, new kinds, the final
// swarm, the boss and the timer jump) and the summoner kinds' own rules.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/data/external_data.h"
#include "core/data/map_data.h"
#include "enemies/enemy_stage.h"
#include "enemies/spawning/summoner_controller.h"
#include "enemies/spawning/summoners.h"
#include "mods/content/vantrelo_content_ids.h"
#include "mods/lua/vantrelo_map_lua_hooks.h"
#include "player/my_player.h"
#include "progression/challenges_tracker.h"
#include "run/run/map_controller.h"
#include "support/lua_library.h"
#include "support/stat_run.h"
#include "world/rsg_controller.h"

namespace {

using enemytest::EnemyStageTest;

// Event times are in minutes while the stage timer runs in seconds, so 0.5 is due at 30 s.
TimelineEvent Event(ETimelineEvent kind, float minutes, std::vector<EEnemy> enemies = {}, float duration = 0) {
  TimelineEvent e;
  e.eTimelineEvent = kind;
  e.timeMinutes = minutes;
  e.enemies = std::move(enemies);
  e.duration = duration;
  return e;
}

class SummonerTimelineTest : public EnemyStageTest {
 protected:
  // Gives every kind the tests spawn a known price. The golem at 40 is too dear to join the stage
  // summoner's kinds early on, while the wolf at 1 fits.
  void SetUp() override {
    EnemyStageTest::SetUp();
    data->creditCost = 1;
    Kind(EEnemy::Goblin, 10)->creditCost = 2;
    Kind(EEnemy::Wolf, 10)->creditCost = 1;
    Kind(EEnemy::MinibossGolem, 50)->creditCost = 40;
    Kind(EEnemy::SlimeGiant, 50)->creditCost = 8;
    Kind(EEnemy::Ghost, 10)->creditCost = 1.5f;
    Kind(EEnemy::ForestGuardian, 500)->creditCost = 60;
    for (EEnemy k : {EEnemy::GreaterGhost, EEnemy::GhostPurple, EEnemy::GhostRed, EEnemy::GoldenSkeleton,
                     EEnemy::XpSkeleton})
      Kind(k, 10);
    timeline = std::make_shared<StageTimeline>();
    timeline->startEnemies = {EEnemy::Skeleton};
    timeline->boss = registry.data.GetEnemyData(EEnemy::ForestGuardian);
    MyTime::stageTimer = 0;
  }
  // Releases the director first, then the static stage it was built from, and leaves the rest to
  // the base fixture.
  void TearDown() override {
    manager->summonerController.reset();
    MapController::currentStage.reset();
    EnemyStageTest::TearDown();
  }
  // A new director reading `timeline`; the enemy manager's own ticking is turned off so the test
  // decides when the director ticks.
  SummonerController& Director() {
    // Wraps the same timeline in a new stage on each call, so a test can edit `timeline` and then
    // ask for another director.
    auto stage = std::make_shared<StageData>();
    stage->stageTimeline = timeline;
    MapController::currentStage = stage;
    manager->enabledWaves = false;
    // Replaces the director of an earlier call, so references and summoner pointers taken from
    // that one must not be used afterwards.
    manager->summonerController = std::make_unique<SummonerController>();
    return *manager->summonerController;
  }
  // Sets the stage timer only and leaves MyTime::time alone. Slow and wave mode deadlines are
  // measured on that other clock, so they do not run out between two calls.
  static void TickAt(SummonerController& c, float stageSeconds) {
    MyTime::stageTimer = stageSeconds;
    c.Tick();
  }
  // Passes over empty entries and enemies without data, so only spawned enemies of a known kind
  // are counted.
  int Count(EEnemy kind) const {
    int n = 0;
    for (const auto& [id, e] : manager->enemies)
      if (e && e->enemyData && e->enemyData->enemyName == kind) ++n;
    return n;
  }

  std::shared_ptr<StageTimeline> timeline;
};

TEST_F(SummonerTimelineTest, TheDirectorMakesTheStageAndSkeletonSummonersWithIdsZeroAndOne) {
  SummonerController& c = Director();
  ASSERT_EQ(c.summoners.size(), 2u);
  // The list owns the summoners; stageSummoner and the other named members are plain pointers to
  // the same objects.
  EXPECT_EQ(c.summoners[0].get(), c.stageSummoner);
  EXPECT_EQ(c.stageSummoner->id, 0);
  EXPECT_EQ(c.specialSkeletonSummoner->id, 1);
  // The director's own id is the next one to hand out, which is why the first swarm below gets 2.
  EXPECT_EQ(c.id, 2);
  EXPECT_EQ(c.stageSummoner->currentEnemies, std::vector<EEnemy>{EEnemy::Skeleton});
  timeline->events = {Event(ETimelineEvent::ESwarm, 0, {EEnemy::Wolf}, 30)};
  SummonerController& d = Director();
  TickAt(d, 0);
  ASSERT_NE(d.swarmSummoner, nullptr);
  EXPECT_EQ(d.swarmSummoner->id, 2) << "ids count up";
}

// currentTimelineEvent is the index of the last event started. Two events share minute 0.5, so at
// 31 s both are due, yet each tick may start only one. The event at minute 2 is not due until 120
// s, so the third tick at 31 s leaves the index at 2.
TEST_F(SummonerTimelineTest, DueEventsStartOnePerTickInListOrder) {
  timeline->events = {Event(ETimelineEvent::EAddEnemyCard, 0), Event(ETimelineEvent::EAddEnemyCard, 0.5f),
                      Event(ETimelineEvent::EAddEnemyCard, 0.5f), Event(ETimelineEvent::EAddEnemyCard, 2)};
  SummonerController& c = Director();
  TickAt(c, 0);
  EXPECT_EQ(c.currentTimelineEvent, 0) << "an event at minute 0 starts on the first playing tick";
  EXPECT_TRUE(c.hadEventThisTick);
  TickAt(c, 29);
  EXPECT_EQ(c.currentTimelineEvent, 0);
  EXPECT_FALSE(c.hadEventThisTick);
  TickAt(c, 31);
  EXPECT_EQ(c.currentTimelineEvent, 1);
  TickAt(c, 31);
  EXPECT_EQ(c.currentTimelineEvent, 2) << "the second due event waits for the next tick";
  TickAt(c, 31);
  EXPECT_EQ(c.currentTimelineEvent, 2);
  EXPECT_EQ(c.summoners.size(), 2u) << "adding-card events only move the index";
}

// The two swarms overlap: the first starts at 60 s and would end at 89, the second starts at 75 s
// and takes over swarmSummoner. From then on only the second one's end is tracked.
TEST_F(SummonerTimelineTest, ASwarmPausesTheStageSummonerAndASecondSwarmLeavesTheFirstBuying) {
  timeline->events = {Event(ETimelineEvent::ESwarm, 1, {EEnemy::Wolf}, 30),
                      Event(ETimelineEvent::ESwarm, 1.25f, {EEnemy::Goblin}, 30)};
  SummonerController& c = Director();
  int swarms = 0;
  auto token = SummonerController::A_SwarmStarted.AddLambda([&] { ++swarms; });
  TickAt(c, 60);
  ASSERT_NE(c.swarmSummoner, nullptr);
  // Still valid after the second swarm begins, because the first summoner stays in the list.
  BaseSummoner* first = c.swarmSummoner;
  EXPECT_TRUE(c.stageSummoner->slowmode);
  EXPECT_FLOAT_EQ(c.stageSummoner->slowmodeMultiplier, 0);
  EXPECT_FLOAT_EQ(c.stageSummoner->slowmodeOverAtTime, MyTime::time + 30);
  EXPECT_FLOAT_EQ(c.swarmOverAtTime, 89);
  EXPECT_EQ(first->GetNumTargetEnemies(), 240) << "(Difficulty + 1) x (240 + 65 x stage index)";
  // Stage index 2 gives 240 + 65 x 2 = 370 at Difficulty 0. The static index is put back straight
  // afterwards.
  MapController::index = 2;
  EXPECT_EQ(first->GetNumTargetEnemies(), 370);
  MapController::index = 0;
  TickAt(c, 75);
  EXPECT_NE(c.swarmSummoner, first);
  EXPECT_EQ(c.summoners.size(), 4u) << "the first swarm keeps buying";
  EXPECT_EQ(swarms, 2);
  // 75 + 30 - 1 = 104. Only the second swarm's summoner leaves the list, so three remain: stage,
  // skeleton and the first swarm.
  TickAt(c, 104);
  EXPECT_EQ(c.swarmSummoner, nullptr) << "the running swarm ends at its time + duration - 1";
  EXPECT_EQ(c.summoners.size(), 3u);
  // The handler refers to the local counter, so it must not stay on the static event.
  SummonerController::A_SwarmStarted.RemoveToken(token);
}

// With 2 curses each event spawns 3 of a single kind. Kinds are drawn from a pool that empties
// before it refills, so after two events both have come once, and the third event brings the total
// to 9.
TEST_F(SummonerTimelineTest, AMinibossEventSpawnsCursesPlusOneOfOneKindDrawnWithoutReplacement) {
  timeline->minibosses = {EEnemy::MinibossGolem, EEnemy::SlimeGiant};
  timeline->events = {Event(ETimelineEvent::EMiniBoss, 1), Event(ETimelineEvent::EMiniBoss, 2),
                      Event(ETimelineEvent::EMiniBoss, 3)};
  gm->bossCurses = 2;
  SummonerController& c = Director();
  TickAt(c, 60);
  int golems = Count(EEnemy::MinibossGolem), slimes = Count(EEnemy::SlimeGiant);
  // The draw is random, so either kind may come first, but a mix of the two would be wrong.
  EXPECT_TRUE((golems == 3 && slimes == 0) || (golems == 0 && slimes == 3)) << golems << " " << slimes;
  for (const auto& [id, e] : manager->enemies) EXPECT_EQ(e->enemyFlag, EEnemyFlag::SummonerMiniboss);
  EXPECT_EQ(c.minibossCount, 1);
  // The stage summoner runs at a quarter of its speed for 20 s while the minibosses arrive.
  EXPECT_FLOAT_EQ(c.stageSummoner->slowmodeMultiplier, 0.25f);
  EXPECT_FLOAT_EQ(c.stageSummoner->slowmodeOverAtTime, MyTime::time + 20);
  TickAt(c, 120);
  EXPECT_EQ(Count(EEnemy::MinibossGolem), 3);
  EXPECT_EQ(Count(EEnemy::SlimeGiant), 3) << "every kind once before any repeats";
  EXPECT_EQ(c.minibossCount, 2);
  TickAt(c, 180);
  EXPECT_EQ(manager->GetNumEnemies(), 9) << "the pool refills";
}

// The event is still used up, since the index moves to 0. There is no spawn, count, signal or
// slowdown, so a stage without minibosses plays on as usual.
TEST_F(SummonerTimelineTest, AnEmptyMinibossListMakesTheEventDoNothing) {
  timeline->events = {Event(ETimelineEvent::EMiniBoss, 0)};
  SummonerController& c = Director();
  int raised = 0;
  auto token = SummonerController::A_MiniBoss.AddLambda([&] { ++raised; });
  TickAt(c, 0);
  EXPECT_EQ(c.currentTimelineEvent, 0);
  EXPECT_EQ(manager->GetNumEnemies(), 0);
  EXPECT_EQ(c.minibossCount, 0);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(c.stageSummoner->slowmode);
  SummonerController::A_MiniBoss.RemoveToken(token);
}

TEST_F(SummonerTimelineTest, ANewKindJoinsEveryIntervalWithHalfAnIntervalOfWaveMode) {
  SummonerController& c = Director();
  StageSummoner& s = *c.stageSummoner;
  // Written directly so the outcome does not depend on a map's own pool: one kind that fits and
  // one that is too dear.
  s.enemyPool = {EEnemy::Wolf, EEnemy::MinibossGolem};
  TickAt(c, 60);
  EXPECT_FLOAT_EQ(c.lastAddedNewEnemyTime, 60);
  EXPECT_EQ(s.currentEnemies, (std::vector<EEnemy>{EEnemy::Skeleton, EEnemy::Wolf})) << "the golem costs too much";
  EXPECT_EQ(s.enemyPool, std::vector<EEnemy>{EEnemy::MinibossGolem});
  EXPECT_TRUE(s.isWaveMode);
  // Half of the 60 s interval. For those 30 s the summoner draws only from the wolf's two cards,
  // normal and elite.
  EXPECT_FLOAT_EQ(s.waveModeOverAtTime, MyTime::time + 30);
  ASSERT_EQ(s.waveModeCards.size(), 2u);
  EXPECT_EQ(s.waveModeCards[0].enemy->enemyName, EEnemy::Wolf);
  // Two kinds with a normal and an elite card each.
  EXPECT_EQ(s.cards.size(), 4u);
  // Ended by hand because TickAt does not move the clock that wave mode runs on.
  s.isWaveMode = false;
  TickAt(c, 120.4f);
  // The mark moves by whole intervals, 60 + 60, and not to the tick's own 120.4, so late ticks do
  // not push later checks back.
  EXPECT_FLOAT_EQ(c.lastAddedNewEnemyTime, 120);
  EXPECT_FALSE(s.isWaveMode) << "nothing fits: no wave mode";
  EXPECT_EQ(s.currentEnemies.size(), 2u);
}

// The event and the new-kind check both fall due at 60 s. The event wins the tick, but the check
// is marked as done, so the wolf waits until 120 s instead of joining on the next tick.
TEST_F(SummonerTimelineTest, ANewKindCheckOnAnEventTickAddsNothingAndWaitsAFullInterval) {
  timeline->events = {Event(ETimelineEvent::EAddEnemyCard, 1)};
  SummonerController& c = Director();
  c.stageSummoner->enemyPool = {EEnemy::Wolf};
  TickAt(c, 60);
  EXPECT_FLOAT_EQ(c.lastAddedNewEnemyTime, 60);
  EXPECT_EQ(c.stageSummoner->currentEnemies.size(), 1u);
  TickAt(c, 119);
  EXPECT_EQ(c.stageSummoner->currentEnemies.size(), 1u);
  TickAt(c, 120);
  EXPECT_EQ(c.stageSummoner->currentEnemies.size(), 2u);
}

TEST_F(SummonerTimelineTest, TheBossKilledHalfwayStopsTheSummonersAndMovesTheTimerTo590) {
  SummonerController& c = Director();
  c.stageTime = 600;
  std::vector<Enemy*> bosses = c.SpawnStageBoss({0, 0, 0});
  ASSERT_EQ(bosses.size(), 1u);
  EXPECT_EQ(bosses[0]->enemyFlag, EEnemyFlag::StageBoss);
  EXPECT_FLOAT_EQ(c.stageSummoner->slowmodeMultiplier, 0.5f);
  // Halfway through the 600 s stage, the kill moves the timer to 590, 10 s before the end. The
  // final swarm still starts at 600 and not at the kill itself.
  MyTime::stageTimer = 300;
  SummonerController::A_BossDefeated(true);
  EXPECT_FLOAT_EQ(MyTime::stageTimer, 590);
  EXPECT_TRUE(c.isFinalBossDead);
  // All summoners leave the list, yet the stage summoner object must outlive its removal, as the
  // next check shows.
  EXPECT_TRUE(c.summoners.empty());
  ASSERT_NE(c.stageSummoner, nullptr) << "still readable by the enemy counter";
  TickAt(c, 599);
  EXPECT_FALSE(c.isFinalSwarmStarted);
  TickAt(c, 600);
  EXPECT_TRUE(c.isFinalSwarmStarted);

  // The first director has already recorded its boss as dead, so the late kill needs a new one.
  SummonerController& d = Director();
  d.stageTime = 600;
  MyTime::stageTimer = 595;
  SummonerController::A_BossDefeated(true);
  EXPECT_FLOAT_EQ(MyTime::stageTimer, 595) << "a timer past the jump is not moved back";
}

TEST_F(SummonerTimelineTest, CursedBossesComeOncePerCurseEachNearThePrevious) {
  gm->bossCurses = 2;
  SummonerController& c = Director();
  std::vector<Enemy*> bosses = c.SpawnStageBoss({0, 0, 0});
  ASSERT_EQ(bosses.size(), 3u);
  for (size_t i = 1; i < bosses.size(); ++i) {
    // Each distance is taken from the previous boss and not from the first, so the third may stand
    // up to 14 away from the first. Height is dropped because the limit applies along the ground.
    engine::Vector3 d = bosses[i]->transform().position() - bosses[i - 1]->transform().position();
    d.y = 0;
    EXPECT_LE(d.magnitude(), 7.01f);
  }
}

TEST_F(SummonerTimelineTest, TheFinalSwarmReplacesEverySummonerAndEscalatesItsGhosts) {
  // At 119 s this event is long due and starts then, so there is a running swarm summoner for the
  // final swarm to replace as well.
  timeline->events = {Event(ETimelineEvent::ESwarm, 1, {EEnemy::Wolf}, 30)};
  SummonerController& c = Director();
  c.stageTime = 120;
  int started = 0;
  auto token = SummonerController::A_FinalSwarmStarted.AddLambda([&] { ++started; });
  TickAt(c, 119);
  TickAt(c, 120);
  EXPECT_TRUE(c.isFinalSwarmStarted);
  EXPECT_TRUE(manager->IsFinalSwarm());
  ASSERT_EQ(c.summoners.size(), 1u);
  // finalSwarmSummoner is held as a base pointer; the cast gives access to the ghost tier.
  auto* swarm = dynamic_cast<SwarmSummoner*>(c.finalSwarmSummoner);
  ASSERT_NE(swarm, nullptr);
  ASSERT_EQ(swarm->cards.size(), 2u);
  EXPECT_EQ(swarm->cards[0].enemy->enemyName, EEnemy::Ghost);
  EXPECT_EQ(started, 1);
  TickAt(c, 200);
  EXPECT_EQ(started, 1) << "once";
  // Each time lies one second past a full 1, 6 or 12 minutes of final swarm.
  const std::pair<float, EEnemy> tiers[] = {
      {61, EEnemy::GreaterGhost}, {361, EEnemy::GhostPurple}, {721, EEnemy::GhostRed}};
  for (auto [t, kind] : tiers) {
    MyTime::finalSwarmTimer = t;
    // Called on its own, so the tier changes without any income or purchase in between.
    swarm->TickExtra();
    ASSERT_FALSE(swarm->cards.empty());
    EXPECT_EQ(swarm->cards[0].enemy->enemyName, kind) << t;
  }
  EXPECT_EQ(swarm->ghostTier, 3);
  // Raising the tier swaps the cards only; the list of kinds keeps the plain ghost.
  EXPECT_EQ(swarm->currentEnemies, std::vector<EEnemy>{EEnemy::Ghost}) << "income still from the ghost";
  // The timer is static, so the tier times must not carry over into another test.
  MyTime::finalSwarmTimer = 0;
  SummonerController::A_FinalSwarmStarted.RemoveToken(token);
}

TEST_F(SummonerTimelineTest, StageSummonerIntervalTargetAndCapReduction) {
  SummonerController& c = Director();
  StageSummoner& s = *c.stageSummoner;
  EXPECT_FLOAT_EQ(s.GetSummonInterval(), 2) << "Difficulty 0";
  MyTime::stageTimer = 300;
  EXPECT_EQ(s.GetNumTargetEnemies(), 105) << "halfway through a 600 s map";
  const float full = s.GetBaseCreditsPerSecond();
  // At 300 s this is 1 + 5 x 0.5 = 3.5 credits a second.
  EXPECT_FLOAT_EQ(full, 1 + 300.0f / 60 * 0.5f);
  // waveEnemies counts by summoner id, and the stage summoner is 0. With 110 against a target of
  // 105 it is over its target, so income drops to a quarter, 0.875.
  manager->waveEnemies[0] = 110;
  EXPECT_FLOAT_EQ(s.GetBaseCreditsPerSecond(), full * 0.25f);
  manager->waveEnemies.erase(0);
}

TEST_F(SummonerTimelineTest, TheSpecialSkeletonComesEveryHundredSecondsEvenAtTheCap) {
  SummonerController& c = Director();
  SpecialSkeletonSummoner& s = *c.specialSkeletonSummoner;
  EXPECT_FLOAT_EQ(s.credits, 1000);
  ASSERT_EQ(s.cards.size(), 4u);
  // Only the counter is raised, which is enough to stop an ordinary summoner from buying.
  manager->numEnemies = EnemyManager::maxEnemies;
  // Just short of 100 s, so the single Tick below carries it over. The timer falling back to 0 is
  // the sign that spending was tried.
  s.spendCreditsTimer = 99.99f;
  int spawnedBefore = manager->id;
  s.Tick();
  // No player body here, so the ring finds no point; the purchase is what the cap would stop.
  EXPECT_EQ(s.spendCreditsTimer, 0) << "it spent at 100 s";
  EXPECT_FLOAT_EQ(s.credits, 1000) << "its cards are free";
  EXPECT_EQ(manager->id, spawnedBefore);
  s.cards.clear();
  s.spendCreditsTimer = 100;
  s.Tick();  // no affordable card: nothing, and no crash
  manager->numEnemies = 0;
}

TEST_F(SummonerTimelineTest, AChallengeWithoutWeightsBuysElitesAroundItsPoint) {
  auto s = BaseSummoner::Create<ChallengeSummoner>(0, {});
  s->enemyPool = {EEnemy::Skeleton};
  s->GenerateCardsForSummoner(s->enemyPool);
  // Without weights the dearest affordable card wins, which is the elite skeleton at 2 while the
  // credits allow it. Two purchases take 4 and leave 0.3, too little even for a normal skeleton at
  // 1.
  s->credits = 4.3f;
  std::vector<Enemy*> wave = s->SpawnEnemies(true, {5, 0, 5});
  ASSERT_EQ(wave.size(), 2u);
  for (Enemy* e : wave) {
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(HasFlag(e->enemyFlag, EEnemyFlag::Challenge | EEnemyFlag::Elite));
    // Measured from the point that was passed in and not from a player, along the ground, with a
    // small allowance over the limit of 8.
    engine::Vector3 d = e->transform().position() - engine::Vector3{5, 0, 5};
    d.y = 0;
    EXPECT_LE(d.magnitude(), 8.01f);
  }
  EXPECT_NEAR(s->credits, 0.3f, 1e-4f);
}

// On the graveyard the stage summoner earns nothing in the crypt before its countdown, while the
// boss room fights its boss, in the crypt's overtime and under the "crypt" challenge; on any other
// map it always earns.
TEST_F(SummonerTimelineTest, TheGraveyardsIncomeStopsForTheCryptsPausesAndTheCryptChallenge) {
  auto graveyard = registry.AddMap(EMap::Graveyard, 1);
  auto forest = registry.AddMap(EMap::Forest, 1);
  engine::GameObject* crypt = engine::GameObject::Create("Crypt");
  auto* rsg = crypt->AddComponent<RsgController>();
  CryptBossRoom* room = engine::GameObject::Create("BossRoom", &crypt->transform())->AddComponent<CryptBossRoom>();
  rsg->roomBoss = room;
  SummonerController& c = Director();
  StageSummoner& s = *c.stageSummoner;
  struct Case {
    // The flags a case puts on the run, and whether the graveyard should then earn. The overtime
    // case outside the crypt shows that the dungeon flags count only while isCrypt is set.
    const char* name;
    bool inCrypt, timerStarted, overtime, fightingBoss, cryptChallenge;
    bool graveyardGains;
  };
  const Case cases[] = {
      {"on the stage", false, false, false, false, false, true},
      {"in the crypt before its countdown", true, false, false, false, false, false},
      {"in the crypt while it counts down", true, true, false, false, false, true},
      {"the boss room fighting its boss", true, true, false, true, false, false},
      {"in the crypt's overtime", true, true, true, false, false, false},
      {"an overtime flag left outside the crypt", false, true, true, false, false, true},
      {"under the crypt challenge", false, false, false, false, true, false},
  };
  // The forest goes through the same cases, boss room and challenge included, to show that these
  // pauses belong to the graveyard alone.
  for (const auto& map : {graveyard, forest}) {
    MapController::currentMap = map;
    for (const Case& k : cases) {
      gm->isCrypt = k.inCrypt;
      gm->isDungeonTimerStarted = k.timerStarted;
      gm->isDungeonOvertime = k.overtime;
      room->isFightingBoss = k.fightingBoss;
      // The names are static and add up, so the set is emptied before each case.
      ChallengesTracker::modifierNames.clear();
      if (k.cryptChallenge) ChallengesTracker::modifierNames.insert("crypt");
      const bool gains = map == graveyard ? k.graveyardGains : true;
      EXPECT_EQ(s.IsGainingCredits(), gains) << map->name << ": " << k.name;
      // Checks the income itself as well, so that the answer of IsGainingCredits is shown to reach
      // the amount paid.
      EXPECT_EQ(s.GetBaseCreditsPerSecond() > 0, gains) << map->name << ": " << k.name;
    }
  }
  ChallengesTracker::modifierNames.clear();
  gm->isCrypt = gm->isDungeonTimerStarted = gm->isDungeonOvertime = false;
  MapController::currentMap.reset();
}

// A registered content map's script sets the stage summoner's spawn multiplier, which scales its
// income and its target; a built-in map, a map without the hook, a failing script or an answer
// outside [0, 10] keep 1. The content map has its own id and spawns its base map's kinds.
TEST_F(SummonerTimelineTest, AContentMapsScriptSetsTheStageSpawnMultiplier) {
  testsupport::UseBuiltLuaLibrary();
  registry.data.externalRegistrationReady = true;
  // Registration gets its ids through this hook, so it has to be in place before the first content
  // map is built; the test takes it away again at the end.
  DataManager::makeContentId = [](std::string_view kind, std::string_view package, std::string_view key) {
    return VantreloContentIds::Make(kind, package, key);
  };
  auto builtin = registry.AddMap(EMap::Forest, 1);
  builtin->stageDuration = 600;
  // Registers a one-stage map under its own key. The script and the hook flag are separate
  // arguments, so a case can carry a working script that the map never asks for.
  auto content = [&](const std::string& key, const std::string& script, bool hook) {
    auto map = std::make_shared<VantreloExternalMapData>();
    map->isEnabled = true;
    map->displayName = map->description = key;
    map->icon = "pack/" + key + ".png";
    map->stageDuration = 600;
    map->stages = std::vector<std::shared_ptr<StageData>>{std::make_shared<StageData>()};
    map->luaSource = script;
    map->luaStageSpawnMultiplier = hook;
    EXPECT_TRUE(registry.data.RegisterExternalMap("pack", key, map).ok()) << key;
    return std::static_pointer_cast<MapData>(map);
  };
  struct Case {
    const char* name;
    std::shared_ptr<MapData> map;
    float expected;
  };
  const Case cases[] = {
      {"content map, script answers 2",
       content("double", "function stage_spawn_multiplier(a) return 2 end", true), 2},
      {"content map, script raises",
       content("raise", "function stage_spawn_multiplier(a) error('no') end", true), 1},
      {"content map, hook off", content("off", "function stage_spawn_multiplier(a) return 2 end", false), 1},
      {"built-in map", builtin, 1},
      {"content map, non-finite answer",
       content("nan", "function stage_spawn_multiplier(a) return 0/0 end", true), 1},
      {"content map, negative answer",
       content("negative", "function stage_spawn_multiplier(a) return -3 end", true), 1},
  };
  for (const Case& k : cases) {
    // Drops the session of the previous case; otherwise the session check below could pass on one
    // left behind by another map.
    VantreloMapLuaHooks::Reset();
    // Has to come before Director(), because the multiplier is expected to be set as soon as the
    // director has been built, without a tick.
    MapController::currentMap = k.map;
    MyTime::stageTimer = 0;
    SummonerController& c = Director();
    StageSummoner& s = *c.stageSummoner;
    EXPECT_FLOAT_EQ(s.MapSpawnMultiplier, k.expected) << k.name;
    MyTime::stageTimer = 300;
    // At 300 s the plain target is 105 and the plain income 3.5, so an answer of 2 gives 210 and
    // 7, while every refused answer leaves both as they were.
    EXPECT_EQ(s.GetNumTargetEnemies(), RoundHalfEven(k.expected * 105)) << k.name;
    EXPECT_FLOAT_EQ(s.GetBaseCreditsPerSecondUncapped(), k.expected * 3.5f) << k.name;
    // A session is made only for a content map that asks.
    EXPECT_EQ(VantreloMapLuaHooks::session != nullptr, k.map != builtin && k.map != cases[2].map) << k.name;
  }
  EXPECT_NE(static_cast<int>(cases[0].map->eMap), static_cast<int>(EMap::Forest))
      << "the content map has its own id";
  // The id is new, but the enemy pool is still looked up under the forest.
  EXPECT_EQ(VantreloExternalMapData::EnemyPoolMap(*cases[0].map), EMap::Forest);
  VantreloMapLuaHooks::Reset();
  MapController::currentMap.reset();
  DataManager::makeContentId = nullptr;
}

// The cards are re-weighed when the player's inventory announces itself, through the hook the run
// installs, as well as on an elite-spawn stat update; a summoner that was cleaned up is not.
TEST_F(SummonerTimelineTest, TheCardsAreReweighedWhenThePlayersInventoryAnnouncesItself) {
  // Checks that the run's hook points at this very event; otherwise raising it below would say
  // nothing about a real run.
  ASSERT_EQ(RunState::playerInventoryInitialized, &MyPlayer::A_PlayerInventoryInitialized);
  testsupport::StatRun player;
  player.BecomeStagePlayer();
  SummonerController& c = Director();
  StageSummoner& s = *c.stageSummoner;
  // Returns the weight of the first elite card. With no such card it gives -1, which matches none
  // of the expected weights.
  auto eliteWeight = [&s] {
    for (const EnemyCard& card : s.cards)
      if (card.isElite) return card.weight;
    return -1.0f;
  };
  ASSERT_FLOAT_EQ(eliteWeight(), 0.04f);
  // Written past the stat system on purpose: the weight must stay at 0.04 until the event is
  // raised, and then become 0.04 x 3 = 0.12.
  player.stats->stats[EStat::EliteSpawnIncrease] = 3;  // changed without an announcement
  EXPECT_FLOAT_EQ(eliteWeight(), 0.04f);
  MyPlayer::A_PlayerInventoryInitialized.Raise(nullptr);
  EXPECT_FLOAT_EQ(eliteWeight(), 0.12f);
  // Changed again so that a summoner still listening would move away from 0.12 and be noticed.
  player.stats->stats[EStat::EliteSpawnIncrease] = 5;
  s.Cleanup();
  MyPlayer::A_PlayerInventoryInitialized.Raise(nullptr);
  EXPECT_FLOAT_EQ(eliteWeight(), 0.12f) << "no longer subscribed";
}

}  // namespace
