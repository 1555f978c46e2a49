/*
 * Checks the game manager through a run: the events as a stage begins, the crypt with its timer
 * and overtime, the stage length, and the end by victory or death. GameManagerTest uses a bare
 * manager and logs the stage and run events in order. StageTest adds a player, an enemy manager,
 * pools and a HUD, which overtime and the death sequence act on. Both depend on static state such
 * as GameManager::Instance, MapController and the event lists, so it is reset between tests.
 */
#include "run/run/game_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "run/pools/pool_manager.h"
#include "run/run/map_controller.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_template.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "support/game_statics.h"
#include "support/run_fixture.h"
#include "support/temp_folder.h"
#include "core/data/map_data.h"
#include "run/inventory/player_inventory.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/challenge_modifier_speedrun.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/alert_ui.h"
#include "engine/ui/ui.h"
#include "engine/audio/audio.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/ui_manager.h"

namespace {

class GameManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    // The crypt tests ask Physics about layers 8, 9 and 10 by number, so the names have to be
    // bound to these numbers before a crypt starts.
    engine::LayerMask::SetLayerName(8, "Ground");
    engine::LayerMask::SetLayerName(9, "Object");
    engine::LayerMask::SetLayerName(10, "Enemy");
    // These listeners write to this fixture's log, so the events must not be raised after the test
    // object is gone.
    GameManager::A_StageStarted.AddLambda([&] { log.push_back("stage"); });
    GameManager::A_RunStarted.AddLambda([&] { log.push_back("run"); });
  }
  void TearDown() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
  GameManager* Make() { return engine::GameObject::Create("GameManager")->AddComponent<GameManager>(); }
  std::vector<std::string> log;
};

TEST_F(GameManagerTest, FirstStageAnnouncesStageThenRun) {
  // Index 0 marks the first stage of a run. With index 2, as in the next test, no run event
  // follows.
  MapController::index = 0;
  GameManager* gm = Make();
  engine::Engine::RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"stage", "run"}));
  EXPECT_TRUE(gm->HasRaisedRunStarted);
}

TEST_F(GameManagerTest, LaterStageAnnouncesOnlyTheStage) {
  MapController::index = 2;
  Make();
  engine::Engine::RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"stage"}));
}

TEST_F(GameManagerTest, ASecondGameManagerDestroysItselfAndAnnouncesNothing) {
  GameManager* first = Make();
  GameManager* second = Make();
  engine::Handle<GameManager> secondHandle(second);
  // The first manager holds Instance before any frame has run, which is how the second can tell
  // that it is surplus.
  EXPECT_EQ(GameManager::Instance.get(), first);
  engine::Engine::RunFrames(2);
  EXPECT_FALSE(secondHandle);
  EXPECT_EQ(log, (std::vector<std::string>{"stage", "run"}));
}

TEST_F(GameManagerTest, CryptStartsAndStops) {
  GameManager* gm = Make();
  // A leftover value, to show that starting a crypt sets the timer back to 0.
  MyTime::cryptTimer = 33;
  int started = 0, ended = 0;
  GameManager::A_DungeonStarted.AddLambda([&] { ++started; });
  GameManager::A_DungeonEnded.AddLambda([&] { ++ended; });

  gm->StartDungeon(90);
  EXPECT_TRUE(gm->isCrypt);
  // Crypts count from 0; the second start at the end of this test gives 1.
  EXPECT_EQ(gm->cryptIndex, 0);
  EXPECT_EQ(gm->dungeonTimeToComplete, 90);
  EXPECT_EQ(MyTime::cryptTimer, 0);
  // While a crypt lasts, enemies do not collide with the ground or with objects. The rule sits in
  // global physics state, so stopping the crypt has to lift it again.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(10, 8));
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(10, 9));
  gm->StartDungeonTimer();

  auto* manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
  auto* alive = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
  alive->id = 1;
  // Hit points are left on purpose: the enemy must be gone after the crypt without counting as
  // dead.
  alive->hp = 10;
  manager->RegisterEnemy(alive);

  gm->StopDungeon();
  EXPECT_FALSE(gm->isCrypt);
  EXPECT_TRUE(gm->isDungeonTimerStarted) << "the countdown flag stays";
  engine::Engine::RunFrames(2);
  EXPECT_FALSE(alive->gameObject().activeSelf()) << "the crypt's enemies leave with it";
  EXPECT_FALSE(alive->IsDead()) << "leaving is no death";
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(10, 8));
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(10, 9));
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ended, 1);

  gm->StartDungeon(30);
  EXPECT_EQ(gm->cryptIndex, 1);
}

TEST_F(GameManagerTest, CryptRuleUsesTheChallengeLimit) {
  GameManager* gm = Make();
  auto challenge = std::make_shared<ChallengeData>();
  challenge->targetValue = 240;
  MapController::runConfig = std::make_shared<RunConfig>();
  MapController::runConfig->challenge = challenge;
  // The rule is recognised by its name in this set, while the limit comes from the run's
  // challenge: its targetValue of 240 wins over the 90 passed in.
  ChallengesTracker::modifierNames.insert("crypt");
  gm->StartDungeon(90);
  EXPECT_EQ(gm->dungeonTimeToComplete, 240);
}

TEST_F(GameManagerTest, VictoryEndsTheRun) {
  GameManager* gm = Make();
  int over = 0;
  GameManager::A_GameOver.AddLambda([&] { ++over; });
  // There is no player and no HUD here, so the path to game over has to cope without them.
  gm->OnTeleportAway();
  EXPECT_TRUE(gm->isGameOver);
  EXPECT_EQ(over, 1);
}

// ---- A stage with a player, its enemies and its HUD ------------------------------------------

constexpr double kStep = 0.25;  // exact in binary, so game times compare exactly

// Fixture for tests that need a whole stage. The registry supplies the weapon, character, ghost
// and maps, and SetUp fills it before any stage object is made.
class StageTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    engine::LayerMask::SetLayerName(8, "Ground");
    engine::LayerMask::SetLayerName(9, "Object");
    engine::LayerMask::SetLayerName(10, "Enemy");
    registry.AddWeapon(EWeapon::FireStaff);
    registry.AddCharacter(ECharacter::Fox, EWeapon::FireStaff);
    registry.AddEnemy(EEnemy::GhostInvincible, 1000000);
    graveyard = registry.AddMap(EMap::Graveyard, 2);
    forest = registry.AddMap(EMap::Forest, 3);
    DriveClock();
  }

  // The stage's game manager, enemy manager and HUD; the player starts with the run's inventory.
  GameManager* MakeStage(bool withPlayer = true) {
    // Each call overwrites the fixture's pointers. A test that wants a second stage must destroy
    // the old game manager first, because a new one that finds Instance taken destroys itself.
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    enemies = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    // The prefab is set before the first frame, when the pool manager builds its pools.
    engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>()->enemyPrefab = EnemyTemplate::Create();
    engine::GameObject* hud = engine::GameObject::Create("HUD");
    auto* ui = hud->AddComponent<UiManager>();
    alert = hud->AddComponent<AlertUi>();
    alert->t_alert = engine::GameObject::Create("Alert", &hud->transform())->AddComponent<engine::Label>();
    ui->alertUi = alert;
    engine::GameObject* screenObject = engine::GameObject::Create("DeathScreen", &hud->transform());
    deathScreen = screenObject->AddComponent<DeathScreen>();
    auto* sound = screenObject->AddComponent<engine::AudioSource>();
    // A mono clip of 4410 samples at 44100 Hz, 0.1 s long, gives the source something to play, so
    // that the death test can count its plays.
    sound->clip = *engine::AudioClip::Create("death-test", 4410, 1, 44100);
    deathScreen->audio = sound;
    ui->deathScreen = deathScreen;
    gm->uiManager = ui;
    if (withPlayer) StartPlayer();
    return gm;
  }

  MyPlayer* StartPlayer() {
    player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->StartPlayer(ECharacter::Fox, engine::Vector3::forward);
    // Assigned after the player has started, so the manager cannot rely on this pointer during
    // that start.
    gm->player = player;
    return player;
  }

  int Ghosts() const {
    int n = 0;
    // An entry may be null or lack its data, so both are checked before the name is read.
    for (const auto& [id, enemy] : enemies->enemies)
      if (enemy && enemy->enemyData && enemy->enemyData->enemyName == EEnemy::GhostInvincible) ++n;
    return n;
  }

  testsupport::TestRegistry registry;
  std::shared_ptr<MapData> graveyard, forest;
  GameManager* gm = nullptr;
  EnemyManager* enemies = nullptr;
  AlertUi* alert = nullptr;
  DeathScreen* deathScreen = nullptr;
  MyPlayer* player = nullptr;
};

TEST_F(StageTest, CryptOvertimeStartsOnTheFirstFramePastTheLimitWithOneGhost) {
  MakeStage();
  // The ghost needs ground to rise from.
  engine::GameObject* floor = engine::GameObject::Create("Floor");
  floor->SetLayer(8);
  floor->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
  // The box is 1 high, so a centre at y = -0.5 puts its top at y = 0.
  floor->transform().SetPosition({0, -0.5f, 0});
  // 1 << 8 is the mask with only layer 8 set, the floor's layer, so ground queries can hit it.
  gm->whatIsGround = gm->whatIsGroundAndObjects = 1 << 8;
  engine::Engine::RunFrames(1, kStep);
  gm->StartPlaying();
  gm->StartDungeon(60);
  gm->StartDungeonTimer();
  // Stays -1 if no frame lands on exactly 60, which fails the check below; otherwise 0 or 1
  // records whether overtime was already on.
  float sawAtLimit = -1;
  // 60 s take about 240 frames of 0.25 s, so 400 only bounds the loop in case overtime never
  // starts.
  for (int i = 0; i < 400 && !gm->isDungeonOvertime; ++i) {
    engine::Engine::RunFrame(kStep);
    if (MyTime::cryptTimer == 60.0f) sawAtLimit = gm->isDungeonOvertime ? 1.0f : 0.0f;
  }
  EXPECT_EQ(sawAtLimit, 0.0f) << "at exactly 60 s the crypt is not yet over";
  EXPECT_EQ(MyTime::cryptTimer, 60.25f);
  EXPECT_TRUE(alert->IsShowing());
  EXPECT_EQ(alert->t_alert->text(), LocalizationUtility::GetLocalizedString("Game_HUD", "ALERT_TIME_UP"));
  // Another 5 s of overtime must not add a second ghost.
  engine::Engine::RunFrames(20, kStep);
  EXPECT_EQ(Ghosts(), 1);

  // A second crypt clears overtime and starts its own count.
  gm->StopDungeon();
  gm->StartDungeon(10);
  EXPECT_FALSE(gm->isDungeonOvertime);
  EXPECT_EQ(MyTime::cryptTimer, 0);
}

TEST_F(StageTest, TheCryptsCollisionRuleEndsWithTheStage) {
  MakeStage();
  gm->StartDungeon(60);
  ASSERT_TRUE(engine::Physics::GetIgnoreLayerCollision(10, 8));
  // The crypt is still running and StopDungeon is not called, so the manager's own teardown has to
  // lift the rule. Otherwise enemies in the next stage would still ignore the ground.
  engine::Destroy(gm->gameObject());
  engine::Engine::RunFrame(kStep);
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(10, 8));
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(10, 9));
}

TEST_F(StageTest, TheStageLengthFromTheSummonerIsKeptForATenthOfASecond) {
  MakeStage();
  enemies->summonerController = std::make_unique<SummonerController>();
  enemies->summonerController->stageTime = 100;
  MyTime::time = 5;
  // This read at time 5 stores 100. At 5.05 the stored value still answers although the summoner
  // now says 200; at 5.1 a tenth of a second has passed and the length is read again.
  EXPECT_EQ(gm->GetStageTimeMax(), 100);
  enemies->summonerController->stageTime = 200;
  MyTime::time = 5.05f;
  EXPECT_EQ(gm->GetStageTimeMax(), 100);
  MyTime::time = 5.1f;
  EXPECT_EQ(gm->GetStageTimeMax(), 200);

  auto speedrun = std::make_unique<ChallengeModifierSpeedrun>();
  speedrun->internalName = ChallengesTracker::MODIFIER_SPEEDRUN;
  speedrun->timeLeftOnStage = 50;
  // The modifier goes into the list, which carries the seconds left, and its name into the set of
  // active rules.
  ChallengesTracker::challengeModifiers.push_back(std::move(speedrun));
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_SPEEDRUN);
  // Moves well past the last read at 5.1, so the stored 200 has expired. Of the 200 and the 50 s
  // left, the smaller applies.
  MyTime::time = 6;
  EXPECT_EQ(gm->GetStageTimeMax(), 50) << "the speedrun rule caps the stage";
}

TEST_F(StageTest, WithoutASummonerTheStageLengthIsReadFreshEachTime) {
  MakeStage();
  // The clock stays at 5 for every read in this test, so a length stored from an earlier read
  // would show up as a stale answer.
  MyTime::time = 5;
  EXPECT_EQ(gm->GetStageTimeMax(), 0) << "no stage";
  MapController::currentStage = (*forest->stages)[0];
  EXPECT_EQ(gm->GetStageTimeMax(), 300);
  MapController::currentStage->stageTimeline->stageTime = 420;
  EXPECT_EQ(gm->GetStageTimeMax(), 420);
  // The final boss stage has its own length of 600, whatever the timeline says, here 420.
  MapController::isFinalBossStage = true;
  EXPECT_EQ(gm->GetStageTimeMax(), 600);
}

TEST_F(StageTest, DeathEndsTheRunOnceSavesPausesFallsAndShowsTheDeathScreen) {
  // Declared before the saves, so it is destroyed after them and the folder outlives the object
  // that may write into it.
  testsupport::TempFolder temp;
  testsupport::TestSaves saves;
  saves.AllowWrites(temp.path(), testsupport::GameKeyFile());
  std::vector<std::string> order;
  SaveManager::A_ProgressionSaved.AddLambda([&] { order.push_back("progression"); });
  SaveManager::A_StatsSaved.AddLambda([&] { order.push_back("stats"); });
  int gameOver = 0;
  GameManager::A_GameOver.AddLambda([&] { ++gameOver; });
  MakeStage();
  engine::Engine::RunFrames(1, kStep);
  gm->StartPlaying();
  const engine::Vector3 upBefore = player->transform().up();

  player->inventory->playerHealth->KillPlayer();
  player->inventory->playerHealth->PlayerDied();  // a repeated announcement changes nothing
  EXPECT_EQ(gameOver, 1);
  EXPECT_TRUE(gm->isGameOver);
  EXPECT_TRUE(gm->cutscene);

  // The game-over event, its flag and the cutscene flag were set within the kill itself. The
  // saves, the pause and the sound are checked after one frame, with progression saved before
  // stats.
  engine::Engine::RunFrame(kStep);
  EXPECT_EQ(order, (std::vector<std::string>{"progression", "stats"}));
  EXPECT_TRUE(MyTime::paused);
  EXPECT_EQ(deathScreen->audio->playCount(), 1) << "the sound plays as the fall begins";
  EXPECT_FALSE(deathScreen->transitionStarted) << "the screen waits for the fall";

  // The fall runs 2 s of real frame time although the game clock is paused.
  int frames = 0;
  while (!deathScreen->transitionStarted && frames < 100) {
    engine::Engine::RunFrame(kStep);
    ++frames;
  }
  // 8 frames of 0.25 s make the 2 s of the fall.
  EXPECT_EQ(frames, 8);
  EXPECT_TRUE(deathScreen->IsShown());
  // Up vectors at right angles have a dot product of 0, whichever way the player falls; the
  // tolerance absorbs rounding.
  EXPECT_NEAR(engine::Vector3::Dot(player->transform().up(), upBefore), 0.0f, 1e-4f) << "the player lies flat";
  EXPECT_EQ(gameOver, 1);
}

TEST_F(StageTest, EachGraveyardStageAddsAnotherEnemyScalingModifier) {
  MapController::currentMap = graveyard;
  MakeStage();
  // Kept to recognise the carried inventory once the first player is gone. It is used again only
  // after the new player is shown to hold the same object.
  PlayerInventory* inventory = player->inventory.get();
  // The next stage: a new game manager and player, the same carried inventory.
  engine::Destroy(gm->gameObject());
  engine::Destroy(player->gameObject());
  // Lets the destruction finish before the next stage is made, so that the new game manager finds
  // Instance free.
  engine::Engine::RunFrame(kStep);
  MakeStage();
  ASSERT_EQ(player->inventory.get(), inventory);
  EXPECT_EQ(inventory->statInventory->permanentChanges[EStat::EnemyScalingMultiplier].size(), 2u);
  // The two entries, one per stage, are counted directly; their combined effect on the stat is
  // read after the inventory has ticked.
  inventory->PhysicsTick();
  inventory->PhysicsTick();
  EXPECT_FLOAT_EQ(inventory->playerStats->GetStat(EStat::EnemyScalingMultiplier), 2.25f);
}

TEST_F(StageTest, OtherMapsAddNoEnemyScaling) {
  MapController::currentMap = forest;
  MakeStage();
  EXPECT_TRUE(player->inventory->statInventory->permanentChanges[EStat::EnemyScalingMultiplier].empty());
}

TEST_F(StageTest, TryInitActsOnceAndCatchesUpWithAPlayerThatAlreadyStarted) {
  MapController::currentMap = graveyard;
  auto* early = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
  // This player starts before any game manager exists, so the manager has to apply the graveyard
  // modifier afterwards by itself.
  early->StartPlayer(ECharacter::Fox, engine::Vector3::forward);
  GameManager* manager = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  // Counted once the manager exists, so its own listener is included. If either call below
  // registered again, one death would be handled twice.
  const int deathListeners = PlayerHealth::A_Died.Count();
  manager->TryInit();
  manager->CreateInstances();
  EXPECT_EQ(PlayerHealth::A_Died.Count(), deathListeners) << "the second registration adds nothing";
  EXPECT_EQ(early->inventory->statInventory->permanentChanges[EStat::EnemyScalingMultiplier].size(), 1u);
  // The test never assigns the manager's player, so the manager must have found this inventory by
  // itself.
  EXPECT_EQ(manager->GetPlayerInventory(), early->inventory.get());
}

TEST_F(StageTest, OnTheFinalBossStageEveryEnemyDiesWithTheBoss) {
  MakeStage();
  std::vector<Enemy*> spawned;
  for (int i = 1; i <= 3; ++i) {
    auto* e = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
    // Ids are distinct because the enemy manager keeps its enemies by id.
    e->id = i;
    e->hp = 10;
    enemies->RegisterEnemy(e);
    spawned.push_back(e);
  }
  enemies->StageBossDied();
  EXPECT_FALSE(spawned[0]->IsDead()) << "a normal stage keeps its enemies";
  MapController::isFinalBossStage = true;
  // The same call on the same enemies, with only the stage flag changed, so the flag alone decides
  // whether they die.
  enemies->StageBossDied();
  for (Enemy* e : spawned) EXPECT_TRUE(e->IsDead());
}

}  // namespace
