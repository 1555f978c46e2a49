// The player root: spawning with the launch switches, the announcement on every stage, sizing,
// enemy contact damage, the knockback window, the level-up reaction, the moving-direction bias,
// leaving the stage and the kill record on death.
#include "player/my_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/map_data.h"
#include "core/effects/player_status_effects.h"
#include "run/inventory/player_inventory.h"
#include "run/run/map_controller.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "player/player_xp.h"
#include "progression/run_stats.h"
#include "progression/saves/progression_save_file.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"
#include "ui/hud/levelup_screen.h"
#include "ui/menus/character_menu.h"

namespace {

using engine::Vector3;
using testsupport::PlayerStage;

// Each test works on a stage and registry made by Fresh(). The inventory, the launch extras and
// the bridge are static state that outlives a test object, so they are cleared both before and
// after each test.
class MyPlayerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    Fresh();
  }
  // The engine is reset first, while the stage and the registry still exist, so its objects are
  // gone before the things they were built on.
  void TearDown() override {
    engine::Engine::Reset();
    stage.reset();
    registry.reset();
    MapController::inventory.reset();
    engine::LaunchExtras::Instance().Clear();
    engine::PlatformBridge::Instance().Reset();
  }
  // SetUp calls this, and so do the table-driven tests before every row, so it has to cope with a
  // stage and a player left from the row before.
  void Fresh() {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    // The old registry goes before the new one is built. Assigning make_unique directly would
    // construct the new one while the old one still exists, and run the old destructor last.
    registry.reset();
    registry = std::make_unique<testsupport::TestRegistry>();
    for (ECharacter c : {ECharacter::Fox, ECharacter::Ninja, ECharacter::Zoraziv, ECharacter::DodaVeVove})
      registry->AddCharacter(c, EWeapon::None);
    MapController::inventory.reset();
    engine::LaunchExtras::Instance().Clear();
    engine::PlatformBridge::Instance().Reset();
  }
  // The stage and a player object that has not spawned yet.
  MyPlayer& Unspawned() {
    stage->BuildFloor();
    stage->AddStageObjects();
    PlayerStage::PlayerOptions options;
    // Without the reset here, the movement's sizes after Spawn come from Spawn itself, which is
    // what the sizing test checks.
    options.resetMovement = false;
    return *stage->AddPlayer(Vector3(0, 0, 0), options).player;
  }
  MyPlayer& Spawned() {
    MyPlayer& p = Unspawned();
    p.Spawn(Vector3(0, 0, 0), Vector3::forward, false);
    return p;
  }
  // An enemy body on the enemy layer, registered with the stage's enemy manager.
  Enemy& AddEnemy(Vector3 at) {
    // The first enemy of a test creates the manager and later ones share it. RegisterEnemy below
    // needs it to exist.
    if (!EnemyManager::Instance) engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    engine::GameObject* go = engine::GameObject::Create("Enemy");
    go->SetLayer(testsupport::kEnemyLayer);
    go->transform().SetPosition(at);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    auto* enemy = go->AddComponent<Enemy>();
    enemy->id = nextEnemyId++;
    enemy->hp = enemy->maxHp = 10;
    enemy->collider = capsule;
    EnemyManager::Instance->RegisterEnemy(enemy);
    return *enemy;
  }
  // Builds a contact by hand, so a test can call OnCollisionStay at a chosen game time without
  // running a physics step. The collider is the enemy's own, which is how the player can tell who
  // touched it.
  static engine::Collision Touch(Enemy& enemy, const std::vector<engine::ContactPoint>& points) {
    engine::Collision c;
    c.collider = enemy.collider.get();
    c.contacts = points;
    return c;
  }

  std::unique_ptr<PlayerStage> stage;
  std::unique_ptr<testsupport::TestRegistry> registry;
  int nextEnemyId = 1;
};

// ---- Spawn ----------------------------------------------------------------------------------

TEST_F(MyPlayerTest, EveryStageAnnouncesThePlayerWithTheSameInventory) {
  std::vector<PlayerInventory*> announced;
  // Subscribed before the first spawn, because Spawn itself raises the announcement.
  MyPlayer::A_PlayerInventoryInitialized.AddLambda([&](PlayerInventory* inv) { announced.push_back(inv); });
  MyPlayer& first = Spawned();
  EXPECT_TRUE(first.hasStarted);
  // The raw address is kept so the end of the test can compare identity: an equal but rebuilt
  // inventory would fail.
  PlayerInventory* inventory = first.inventory.get();
  ASSERT_NE(inventory, nullptr);
  // The next stage: a new player object; the run controller carries the inventory.
  engine::DestroyImmediate(&first.gameObject());
  // From here on, first refers to a destroyed object; only the inventory address taken from it is
  // still used.
  MyPlayer& second = *stage->AddPlayer(Vector3(0, 0, 0)).player;
  second.Spawn(Vector3(5, 0, 5), Vector3::forward, false);
  EXPECT_EQ(MyPlayer::Instance.get(), &second);
  EXPECT_EQ(announced, (std::vector<PlayerInventory*>{inventory, inventory}));
}

TEST_F(MyPlayerTest, LaunchSwitchesChooseTheSpawnCharacter) {
  struct Row {
    const char* name;  // the string extra; nullptr: absent
    bool calcium, zapbar;
    ECharacter expected;
  };
  // No accepted switch in the table leads to Ninja, so a Ninja spawn means the menu's choice
  // stood.
  const ECharacter menu = ECharacter::Ninja;
  // The order of precedence is calcium, then zapbar, then the name. With both probes on, the last
  // row gives Zoraziv, the calcium character, and a valid name loses to zapbar in the row before
  // it.
  const Row rows[] = {
      {nullptr, false, false, menu},
      {"Zoraziv", false, false, ECharacter::Zoraziv},
      {"DodaVeVove", false, false, ECharacter::DodaVeVove},
      {"", false, false, menu},
      {"zoraziv", false, false, menu},   // names are case-sensitive
      {" Zoraziv", false, false, menu},  // and spelled exactly
      {"999", false, false, menu},       // a number that is no character
      {"-1", false, false, menu},
      {"7", false, false, ECharacter::Zoraziv},  // a number that is one
      {"13", false, false, ECharacter::DodaVeVove},
      {"Fox, Ninja", false, false, menu},
      {"Fox", true, false, ECharacter::Zoraziv},  // the probe switches are read first and win
      {"Zoraziv", false, true, ECharacter::DodaVeVove},
      {nullptr, true, true, ECharacter::Zoraziv},
  };
  for (const Row& r : rows) {
    Fresh();
    // Set again for every row, because a row with an override leaves its own character selected.
    CharacterMenu::selectedCharacter = menu;
    auto& extras = engine::LaunchExtras::Instance();
    // A null name leaves the extra out altogether, which is a different case from the row that
    // puts an empty string.
    if (r.name) extras.PutString(std::string(MyPlayer::spawnCharacterExtra), r.name);
    if (r.calcium) extras.PutBoolean(std::string(MyPlayer::calciumProbeSwitch), true);
    if (r.zapbar) extras.PutBoolean(std::string(MyPlayer::zapbarProbeSwitch), true);
    MyPlayer& p = Spawned();
    std::string label = r.name ? r.name : "(none)";
    EXPECT_EQ(p.character, r.expected) << label << " calcium " << r.calcium << " zapbar " << r.zapbar;
    EXPECT_EQ(CharacterMenu::selectedCharacter, r.expected) << label;  // the override stays chosen
  }
}

TEST_F(MyPlayerTest, AnUnreadableLaunchIntentForcesNothingAndTheSpawnGoesOn) {
  // The two places where reading the switches can fail: fetching the intent, and fetching an extra
  // from it.
  for (engine::BridgeCall failing : {engine::BridgeCall::GetIntent, engine::BridgeCall::GetExtra}) {
    Fresh();
    // One capture per pass, so the message looked for below has to come from this pass's failure.
    testsupport::LogCapture log;
    CharacterMenu::selectedCharacter = ECharacter::Ninja;
    // A name that would be accepted if it could be read, so Ninja below shows that the failed read
    // forced nothing.
    engine::LaunchExtras::Instance().PutString(std::string(MyPlayer::spawnCharacterExtra), "Zoraziv");
    // This has to follow Fresh(), which resets the bridge and would drop the planned failure.
    engine::PlatformBridge::Instance().FailCall(failing, "bridge down");
    int announced = 0;
    MyPlayer::A_PlayerInventoryInitialized.AddLambda([&](PlayerInventory*) { ++announced; });
    MyPlayer& p = Spawned();
    EXPECT_EQ(p.character, ECharacter::Ninja) << engine::EnumName(failing);
    EXPECT_EQ(announced, 1) << engine::EnumName(failing);
    EXPECT_TRUE(log.Contains("bridge down")) << engine::EnumName(failing);
  }
}

TEST_F(MyPlayerTest, TheCapsuleRadiusIsTheFullColliderWidth) {
  // Changed before the spawn, which reads the sizes. Nothing in this test picks a character, so it
  // relies on Fox being the one selected.
  std::shared_ptr<CharacterData> fox = registry->data.GetCharacterData(ECharacter::Fox);
  fox->colliderWidth = 0.6f;
  fox->colliderHeight = 2.4f;
  MyPlayer& p = Unspawned();
  p.Spawn(Vector3(3, 0, 0), Vector3::forward, false);
  engine::CapsuleCollider& capsule = *stage->player.capsule;
  EXPECT_FLOAT_EQ(capsule.radius(), 0.6f);
  EXPECT_FLOAT_EQ(capsule.height(), 2.4f);
  EXPECT_FLOAT_EQ(p.width, 0.6f);
  EXPECT_FLOAT_EQ(p.height, 2.4f);
  // The body's position is the capsule's centre, half the height above the feet: 2.4 / 2 = 1.2
  // over the spawn point. The body and the transform are checked separately, since both have to be
  // moved.
  EXPECT_EQ(stage->player.rb->position(), Vector3(3, 1.2f, 0));
  EXPECT_EQ(p.transform().position(), Vector3(3, 1.2f, 0));
  EXPECT_EQ(p.GetFeetPosition(), Vector3(3, 0, 0));
  // The movement takes its sizes from the capsule when the spawn first sizes the player.
  PlayerMovement& m = *stage->player.movement;
  EXPECT_FLOAT_EQ(m.playerRadius, 0.6f);
  EXPECT_FLOAT_EQ(m.playerHeight, 2.4f);
  EXPECT_EQ(m.GetRbFeetPosition(), Vector3(3, 0, 0));
  EXPECT_EQ(m.GetRbHeadPosition(), Vector3(3, 2.4f, 0));
  EXPECT_FLOAT_EQ(p.baseMovementSpeed, 10);
}

// ---- Contacts -------------------------------------------------------------------------------

// These enemies do not push: every enemy's knockback would open the 0.15 s window in which no
// other hit lands (tested on its own below), and these cases are about the per-enemy cooldown.
void EnemiesDoNotPush() {
  // The container comes by reference, so zeroing the knockback here changes what the rest of the
  // hit sees. The subscription lasts for the rest of the test.
  PlayerHealth::A_CheckStopDamage.AddLambda([](DamageContainer& dc, bool) { dc.knockback = 0; });
}

TEST_F(MyPlayerTest, AnEnemyBodyHurtsAtMostOncePerCooldownEvenAmongOthers) {
  MyPlayer& p = Spawned();
  EnemiesDoNotPush();
  Enemy& a = AddEnemy(Vector3(1, 1, 0));
  Enemy& b = AddEnemy(Vector3(-1, 1, 0));
  std::vector<engine::ContactPoint> point(1);
  point[0].point = Vector3(0.5f, 1, 0);
  int hurts = 0;
  MyPlayer::A_CollidedEnemy.AddLambda([&] { ++hurts; });
  struct Row {
    float time;
    Enemy* enemy;
    bool hurts;
  };
  // Traced: a's hit at 10.0 blocks it until 10.3, so 10.299 is refused and 10.3 counts. b's hit at
  // 10.1 blocks only b, until 10.4, so 10.35 is refused and 10.45 counts. A refused touch does not
  // extend the wait.
  const Row rows[] = {
      {10.0f, &a, true},  {10.1f, &a, false}, {10.1f, &b, true},   {10.299f, &a, false},
      {10.3f, &a, true},  // the cooldown ends at exactly 0.3 s
      {10.35f, &b, false}, {10.45f, &b, true},
  };
  for (const Row& r : rows) {
    MyTime::time = r.time;
    int before = hurts;
    p.OnCollisionStay(Touch(*r.enemy, point));
    EXPECT_EQ(hurts - before, r.hurts ? 1 : 0) << r.time;
  }
  // Expired entries go when an enemy contact is processed, not before.
  MyTime::time = 20;
  // Both entries ran out long ago, a's at 10.6 and b's at 10.75, yet they are still stored. The
  // next contact drops both and adds a new one for a, which leaves one.
  EXPECT_EQ(p.enemyCooldowns.size(), 2u);
  p.OnCollisionStay(Touch(a, point));
  EXPECT_EQ(p.enemyCooldowns.size(), 1u);
}

TEST_F(MyPlayerTest, NoContactDamageWhilePausedInvincibleOrFromNonEnemies) {
  MyPlayer& p = Spawned();
  Enemy& a = AddEnemy(Vector3(1, 1, 0));
  std::vector<engine::ContactPoint> point(1);
  int hurts = 0, collided = 0;
  MyPlayer::A_CollidedEnemy.AddLambda([&] { ++hurts; });
  MyPlayer::A_Collided.AddLambda([&] { ++collided; });
  // The time stays at 5 for the whole test, so the last contact also shows that the refused ones
  // started no cooldown.
  MyTime::time = 5;
  MyTime::paused = true;
  p.OnCollisionStay(Touch(a, point));
  MyTime::paused = false;
  p.isInvincible = true;
  p.OnCollisionStay(Touch(a, point));
  p.isInvincible = false;
  // Only the layer changes; the object still carries its Enemy component. So it is the layer that
  // decides whether a contact hurts.
  a.gameObject().SetLayer(testsupport::kObjectLayer);
  p.OnCollisionStay(Touch(a, point));
  EXPECT_EQ(hurts, 0);
  EXPECT_EQ(collided, 3);  // every staying contact is announced
  // The control case: with the layer put back, the very same contact hurts, so the zero above was
  // not due to a badly built contact.
  a.gameObject().SetLayer(testsupport::kEnemyLayer);
  p.OnCollisionStay(Touch(a, point));
  EXPECT_EQ(hurts, 1);
}

TEST_F(MyPlayerTest, TouchingAnEnemyForASecondHurtsFourTimes) {
  MyPlayer& p = Spawned();
  EnemiesDoNotPush();
  stage->player.rb->SetPosition(Vector3(0, 1, 0));
  AddEnemy(Vector3(1.0f, 1, 0));  // touching from the start
  // The input stays held, so the player keeps pressing against the enemy and the contact lasts
  // through all the steps.
  stage->player.driver->input.moveHorizontal = 1;  // leaning into it
  int hurts = 0;
  MyPlayer::A_CollidedEnemy.AddLambda([&] { ++hurts; });
  // Fifty steps of 0.02 s make one second. A fifth hit would be due at 1.2 s, after the end.
  stage->RunSteps(50);
  EXPECT_EQ(hurts, 4);  // at 0, 0.3, 0.6 and 0.9 s
  EXPECT_FALSE(p.isInvincible);
}

TEST_F(MyPlayerTest, KnockbackOpensAShortWindowThroughEnemies) {
  MyPlayer& p = Spawned();
  int playerLayer = testsupport::kPlayerLayer, enemyLayer = testsupport::kEnemyLayer;
  PlayerHealth& health = *p.inventory->playerHealth;
  DamageContainer dc;
  dc.direction = Vector3(1, 0, 0);

  dc.knockback = 0;  // no knockback: no window
  // The event is raised directly, without going through a real hit, so only the player's reaction
  // to it is under test.
  PlayerHealth::A_TakeDamage.Raise(&health, dc, false);
  EXPECT_FALSE(p.isInvincible);

  MyTime::time = 2;
  dc.knockback = 6;
  // Starting from rest makes the push readable as an exact velocity: direction (1, 0, 0) times
  // knockback 6.
  stage->player.rb->SetVelocity(Vector3::zero);
  PlayerHealth::A_TakeDamage.Raise(&health, dc, false);
  EXPECT_TRUE(p.isInvincible);
  EXPECT_FALSE(p.CanTakeDamage());
  // The ignore flag belongs to the pair of layers, not to this player, so whatever ends the window
  // has to clear it again.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(playerLayer, enemyLayer));
  EXPECT_EQ(stage->player.rb->velocity(), Vector3(6, 0, 0));  // the push
  EXPECT_TRUE(stage->player.movement->pushed);

  MyTime::time = 2.14f;  // the physics step ends the window once its time has come
  stage->RunSteps(1);
  EXPECT_TRUE(p.isInvincible);
  // The window opened at 2 and lasts 0.15 s, so it is still open at 2.14 and over at exactly 2.15.
  MyTime::time = 2.15f;
  stage->RunSteps(1);
  EXPECT_FALSE(p.isInvincible);
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(playerLayer, enemyLayer));

  // The health's damage cooldown may end it first.
  PlayerHealth::A_TakeDamage.Raise(&health, dc, false);
  // The window has to be open here, or the checks after the event would pass without it doing
  // anything. The time does not move in between, so only the event can close it.
  ASSERT_TRUE(p.isInvincible);
  PlayerHealth::A_CooldownOver.Raise();
  EXPECT_FALSE(p.isInvincible);
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(playerLayer, enemyLayer));
}

TEST_F(MyPlayerTest, SeveralLevelUpsClosedAtOneInstantReactOnce) {
  MyPlayer& p = Spawned();
  engine::GameObject* particles = engine::GameObject::Create("LevelupParticles", &p.transform());
  particles->SetActive(false);
  p.levelupParticles = particles;
  MyTime::time = 12;
  p.inventory->playerXp->level = 1;
  LevelupScreen::A_LevelUpClose.Raise();
  p.inventory->playerXp->level = 2;
  LevelupScreen::A_LevelUpClose.Raise();  // the same game time: nothing
  // Level 1 gives a base damage of 9 and level 2 gives 10. The level was already 2 at the second
  // close, so a value of 9 shows that this close was skipped.
  EXPECT_FLOAT_EQ(p.baseDamage, 9);
  EXPECT_TRUE(particles->activeSelf());
  MyTime::time = 12.5f;
  LevelupScreen::A_LevelUpClose.Raise();
  EXPECT_FLOAT_EQ(p.baseDamage, 10);
  // The particles stop 2 s (engine time) after the last reaction.
  engine::Engine::RunFrames(90, 1.0 / 60.0);
  // 90 frames are 1.5 s, short of the 2 s; the 40 after them bring it to about 2.17 s.
  EXPECT_TRUE(particles->activeSelf());
  engine::Engine::RunFrames(40, 1.0 / 60.0);
  EXPECT_FALSE(particles->activeSelf());
}

TEST_F(MyPlayerTest, RunningOneWayBiasesSpawnsAheadUpToALimit) {
  MyPlayer& p = Unspawned();
  // Starting far back at z = -25 leaves room to run forward for the whole loop.
  p.Spawn(Vector3(0, 0, -25), Vector3::forward, false);
  stage->RunSteps(20);
  EXPECT_FLOAT_EQ(p.GetSpawnDirectionBias(), 0);  // standing still
  stage->player.driver->input.moveVertical = 1;
  float most = 0;
  for (int i = 0; i < 150; ++i) {
    stage->RunSteps(1);
    // The largest value is kept because the bias need not peak on the last step. Comparing it with
    // exactly 0.4 shows that the limit is both reached and not passed.
    most = std::max(most, p.GetSpawnDirectionBias());
    // The averages are capped at lengths 4 and 3; the extra 0.0001 only allows for rounding.
    ASSERT_LE(p.averageMovingDirection.magnitude(), 4.0001f);
    ASSERT_LE(p.averageMovingDirectionShooting.magnitude(), 3.0001f);
  }
  EXPECT_FLOAT_EQ(most, 0.4f);
  EXPECT_GT(p.averageMovingDirection.z, 3.9f);
  EXPECT_NEAR(p.averageMovingDirection.x, 0, 0.05f);
}

TEST_F(MyPlayerTest, LeavingTheStageHidesThePlayerASecondLater) {
  MyPlayer& p = Spawned();
  engine::GameObject* effect = engine::GameObject::Create("TeleportEffect", &p.transform());
  effect->SetActive(false);
  p.teleportEffect = effect;
  // Thirty seconds is far longer than this test runs, so the effect can only be gone at the end
  // because leaving the stage removed it.
  p.inventory->statusEffects->AddTimed(EStatusEffect::Haste, 30, {});
  ASSERT_TRUE(p.inventory->statusEffects->HasStatusEffect(EStatusEffect::Haste));
  p.TeleportPlayerNextStage();
  EXPECT_TRUE(p.isTeleporting);
  EXPECT_TRUE(effect->activeSelf());
  // 55 frames are about 0.92 s, just before the player is hidden; ten more make about 1.08 s, just
  // after.
  engine::Engine::RunFrames(55, 1.0 / 60.0);
  EXPECT_TRUE(p.gameObject().activeSelf());
  engine::Engine::RunFrames(10, 1.0 / 60.0);
  EXPECT_FALSE(p.gameObject().activeSelf());
  // As a child of the hidden player the effect would be inactive in the hierarchy, so it has to be
  // detached to stay visible.
  EXPECT_EQ(effect->transform().parent(), nullptr);  // the effect stays in the scene
  EXPECT_TRUE(effect->activeInHierarchy());
  EXPECT_FALSE(p.inventory->statusEffects->HasStatusEffect(EStatusEffect::Haste));
}

TEST_F(MyPlayerTest, DeathOffersTheRunsKillsToTheMapRecord) {
  testsupport::TestSaves saves;
  // The player is needed only for its reaction to the death event, which is why the reference goes
  // unused.
  MyPlayer& p = Spawned();
  (void)p;
  auto map = registry->AddMap(EMap::Desert, 1);
  MapController::currentMap = map;
  // The counters are cleared first, so the record has to be exactly the 123 kills added here.
  RunStats::Reset();
  RunStats::AddValue("kills", 123);
  PlayerHealth::A_Died.Raise();
  const float* best = saves.saves.progression->menuMeta.GetMapProgress(EMap::Desert).tierHighscores.Find(0);
  // Find gives a null pointer when the tier has no record, so this has to stop the test before the
  // value is read.
  ASSERT_NE(best, nullptr);
  EXPECT_FLOAT_EQ(*best, 123);
}

}  // namespace
