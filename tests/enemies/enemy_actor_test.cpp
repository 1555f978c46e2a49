// An enemy's life on a stage: the rise, the intake rules that need a living enemy, flash,
// knockback, teleport, despawn, the fall check and the exploding spider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/animated_mesh.h"
#include "core/effects/player_status_effects.h"
#include "enemies/enemy_dissolve.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_stage.h"
#include "enemies/enemy_walk.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "support/stat_run.h"

namespace {

using enemytest::EnemyStageTest;

// A body the enemies chase in place of the player.
engine::Rigidbody* AddTarget(engine::Vector3 at) {
  // Kinematic, so neither gravity nor a push moves it and the distances the tests work out stay
  // true.
  engine::GameObject* go = engine::GameObject::Create("Target");
  go->transform().SetPosition(at);
  auto* body = go->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  return body;
}

// The long rise of 2 s belongs to three flags taken alone. Combined with another flag, as in Boss
// with Elite, the same bit gives the ordinary 0.75 s, so the rise depends on the exact flag value
// and not on a bit test.
TEST_F(EnemyStageTest, NoDamageWhileRising) {
  struct Row {
    EEnemyFlag flag;
    float rise;
  };
  const Row rows[] = {{EEnemyFlag::None, 0.75f},
                      {EEnemyFlag::Boss, 2},
                      {EEnemyFlag::StageBoss, 2},
                      {EEnemyFlag::SummonerMiniboss, 2},
                      {EEnemyFlag::FinalBoss, 0.75f},
                      {EEnemyFlag::Boss | EEnemyFlag::Elite, 0.75f},
                      {EEnemyFlag::StageBoss | EEnemyFlag::Boss, 0.75f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(engine::EnumUnderlying(r.flag));
    Enemy* e = Spawn({0, 0, 0}, r.flag, 0, true);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->teleportTime, r.rise);
    EXPECT_TRUE(e->IsTeleporting());
    EXPECT_FALSE(e->collider->enabled()) << "no body to hit while rising";
    // Stops 0.1 s short of the end of the rise; the 0.12 s further down then carries the enemy
    // just past it, so the two hits sit on either side of the change.
    Seconds(r.rise - 0.1f);
    float before = e->hp;
    DamageContainer dc = Hit(1);
    e->DamageExternal(dc);
    EXPECT_EQ(e->hp, before) << "refused while rising";
    Seconds(0.12f);
    EXPECT_FALSE(e->IsTeleporting());
    EXPECT_TRUE(e->collider->enabled());
    e->DamageExternal(dc);
    EXPECT_EQ(e->hp, before - 1);
    // Clears the spot, as the next row spawns its enemy at the same place.
    e->ReleaseToPool();
  }
}

// The least debuff that counts as an echo: the intake looks it up by type, and the tests put it
// straight into the enemy's map without going through AddDebuff.
class EchoBank : public EnemyDebuff {
 public:
  EDebuff GetDebuffType() const override { return EDebuff::Echo; }
  void OnRemove(bool) override {}
};

// Follows one hit of 100 through the intake by changing one condition at a time. Normal enemy: 100
// x 0.4 = 40. Elite with an echo: 100 x 2 = 200 banked, before armour and with hp untouched. Elite
// without the echo: 200 x 0.4 = 80.
TEST_F(EnemyStageTest, EliteFactorComesBeforeTheEchoBankAndArmour) {
  Enemy* e = Risen();
  testsupport::StatRun run;
  run.BecomeStagePlayer();
  run.stats->stats[EStat::EliteDamageMultiplier] = 2;
  e->hp = e->maxHp = 1000;
  int events = 0;
  Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer&) { ++events; });

  // Armour 0.6 turns 100 into 40 on a normal enemy; later readers see the final amount.
  e->armor = 0.6f;
  DamageContainer dc = Hit(100);
  e->DamageExternal(dc);
  EXPECT_FLOAT_EQ(e->hp, 960);
  EXPECT_FLOAT_EQ(dc.damage, 40);

  // An elite takes the factor first; an echo then banks the scaled hit silently.
  e->enemyFlag = EEnemyFlag::Elite;
  e->debuffs[EDebuff::Echo] = std::make_shared<EchoBank>();
  // A new container each time, because the intake writes the final amount back into the one it is
  // given; the first now holds 40.
  dc = Hit(100);
  e->DamageExternal(dc);
  EXPECT_FLOAT_EQ(e->echoDamage, 200);
  EXPECT_FLOAT_EQ(e->hp, 960);
  EXPECT_EQ(events, 1) << "a banked hit raises nothing";
  e->debuffs.clear();
  dc = Hit(100);
  e->DamageExternal(dc);
  EXPECT_FLOAT_EQ(e->hp, 960 - 80) << "elite x2, then armour";

  // Kill goes through the intake: armour 0.6 leaves the enemy alive.
  e->enemyFlag = EEnemyFlag::None;
  e->hp = 100;
  e->Kill("Test");
  EXPECT_FALSE(e->IsDead());
  // Kill deals one more than the present hp, here 101, and armour lets 40.4 of it through, which
  // leaves 59.6.
  EXPECT_FLOAT_EQ(e->hp, 100 - 0.4f * 101);
  e->armor = 0;
  e->Kill("Test");
  EXPECT_TRUE(e->IsDead());
}

TEST_F(EnemyStageTest, TheFlashLastsItsTimeWithALockoutAndOnlyWithTheSetting) {
  bool flashSetting = true;
  // The setting is read through a static hook that refers to a local variable, so the hook has to
  // be cleared before the test returns.
  Enemy::damageFlashEnabled = [&] { return flashSetting; };
  Enemy* e = Risen();
  auto* white = engine::Material::Create("Standard");
  e->whiteMaterial = white;
  engine::Material* look = e->renderer->sharedMaterial();
  e->hp = e->maxHp = 1000;
  DamageContainer dc = Hit(1);
  e->DamageExternal(dc);
  EXPECT_TRUE(e->flashing);
  EXPECT_EQ(e->renderer->sharedMaterial(), white);
  const float started = MyTime::time;
  EXPECT_FLOAT_EQ(e->stopFlashTime, started + 0.08f);
  // 0.08 s of flash plus 0.14 s of lockout. The hits below come about 0.12 s and 0.26 s after the
  // start, one on each side of 0.22 s.
  EXPECT_FLOAT_EQ(e->readyToFlashTime, started + 0.22f);
  Seconds(0.12f);  // the step that sees the end runs one frame after it
  EXPECT_FALSE(e->flashing);
  EXPECT_EQ(e->renderer->sharedMaterial(), look);
  e->DamageExternal(dc);
  EXPECT_FALSE(e->flashing) << "within 0.14 s of the last flash's end";
  Seconds(0.14f);
  e->DamageExternal(dc);
  EXPECT_TRUE(e->flashing);
  // Lets both the flash and its lockout run out, so the refusals that follow can only come from
  // the setting and from the killing hit.
  Seconds(0.3f);
  flashSetting = false;
  e->DamageExternal(dc);
  EXPECT_FALSE(e->flashing) << "damage_flash 0: never white";
  flashSetting = true;
  e->hp = 1;
  e->DamageExternal(dc);
  EXPECT_FALSE(e->flashing) << "a killing hit never flashes";
  Enemy::damageFlashEnabled = nullptr;
}

// The rows give 10 m/s for each unit of k on an ordinary enemy, up to 50, and three quarters of
// that on a boss: k = 3 gives 30 or 22.5. A negative k adds nothing instead of pulling the enemy
// in.
TEST_F(EnemyStageTest, KnockbackIsCappedByKindAndResisted) {
  Enemy* e = Risen();
  EnemyMovementRb* m = e->enemyMovement.get();
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(e->rb->isKinematic());
  struct Row {
    bool boss;
    float knockback;
    float expectedSpeed;  // of the added knockback velocity
  };
  // Resistance 1 with the data's 0 and no stats: k = knockback + 1 - 1.
  const Row rows[] = {{false, 0, 0}, {false, 3, 30}, {true, 3, 22.5f}, {false, 10, 50}, {false, -0.5f, 0}};
  for (const Row& r : rows) {
    // Knockback adds to what is already there, so each row has to start from rest.
    m->knockbackVelocity = engine::Vector3::zero;
    m->isBoss = r.boss;
    DamageContainer dc = Hit(0);
    dc.knockback = r.knockback;
    // Deliberately not of length 1: the expected speeds hold only if the direction is normalized
    // first.
    dc.direction = {2, 0, 0};
    m->Knockback(dc);
    EXPECT_NEAR(m->knockbackVelocity.magnitude(), r.expectedSpeed, 1e-4f) << r.boss << " " << r.knockback;
  }
  // A boss already flying back faster than speed^2 + 5.0625 takes no more.
  m->isBoss = true;
  // The limit is a squared speed, 14.0625. At 3.7 m/s the square is 13.69, so the first push still
  // counts and adds 22.5 to make 26.2; the second finds 26.2 squared far above the limit and is
  // dropped.
  m->maxKnockbackVelSqrBoss = 9 + 5.0625f;
  m->knockbackVelocity = {3.7f, 0, 0};
  m->Knockback({1, 0, 0}, 3);
  EXPECT_NEAR(m->knockbackVelocity.x, 26.2f, 1e-4f) << "3.7^2 is still below 14.0625";
  m->Knockback({1, 0, 0}, 3);
  EXPECT_NEAR(m->knockbackVelocity.x, 26.2f, 1e-4f);
  m->knockbackVelocity = engine::Vector3::zero;
  m->Knockback({0, 0, 0}, 3);
  EXPECT_EQ(m->knockbackVelocity, engine::Vector3::zero) << "a direction too short adds nothing";

  // Knockback decays in the movement step and snaps to zero at 1 m/s.
  m->isBoss = false;
  m->knockbackVelocity = {30, 0, 0};
  // Gives the movement step something to chase while the knockback runs down.
  e->target = AddTarget({0, 1, 0});
  Frames(80);
  EXPECT_EQ(m->knockbackVelocity, engine::Vector3::zero);

  // A dead enemy is kinematic and ignores knockback.
  e->Kill("Test");
  // The velocity was just seen at zero, so anything other than zero after this push would have
  // come from the dead enemy taking it.
  DamageContainer dc = Hit(0);
  dc.knockback = 3;
  dc.direction = {1, 0, 0};
  m->Knockback(dc);
  EXPECT_EQ(m->knockbackVelocity, engine::Vector3::zero);
}

TEST_F(EnemyStageTest, KnockUpSkipsNukeProtectedKinds) {
  auto tough = Kind(EEnemy::MinibossGolem, 100);
  tough->nukeProtection = true;
  Enemy* plain = Risen({0, 0, 0});
  Enemy* guarded = Risen({5, 0, 0}, EEnemyFlag::None, tough.get());
  plain->enemyMovement->KnockUp(2);
  guarded->enemyMovement->KnockUp(2);
  // Read before any frame runs, so gravity has not yet touched the 10 m/s.
  EXPECT_FLOAT_EQ(plain->rb->velocity().y, 10);
  EXPECT_FLOAT_EQ(guarded->rb->velocity().y, 0);
}

// The enemy reappears on the far side of its target, at twice the target's position minus its own,
// and is then kept 1 m inside the stage bounds. It sinks, moves and rises again, and the test
// checks where it ends up.
TEST_F(EnemyStageTest, TeleportMirrorsThroughTheTargetInsideTheStageBox) {
  MapInfo::SetBounds({-100, -1, -100}, {100, 10, 100});
  Enemy* e = Risen({-90, 0, 0});
  e->target = AddTarget({40, 1, 0});
  // These three lines make the teleport due at once: the threshold is well under the real distance
  // of 130 m, the next check is already past, and the last teleport is long enough ago for the
  // cooldown.
  e->startTeleportThresholdDistance = 75;
  e->nextTeleportTimeCheck = 0;
  e->lastTeleportTime = -1000;
  Frames(1);
  ASSERT_TRUE(e->IsTeleporting()) << "130 m behind: it sinks";
  // One sinking and one rising of 0.75 s each, with a little to spare.
  Seconds(2 * 0.75f + 0.1f);
  EXPECT_FALSE(e->IsTeleporting());
  // Mirrored x = 2 x 40 + 90 = 170, clamped to 100 - 1.
  EXPECT_NEAR(e->transform().position().x, 99, 0.5f);
  EXPECT_NEAR(e->GetBottomPosition().y, 0, 0.05f) << "standing on the ground there";
}

// Each row breaks one condition of a teleport that would otherwise be due, with the same positions
// and clocks as in the test above.
TEST_F(EnemyStageTest, NoTeleportInACryptWithoutCooldownOutsideDefaultOrWithoutGround) {
  auto still = Kind(EEnemy::Bat, 10);
  still->teleportCooldown = 0;
  struct Row {
    const char* what;
    bool crypt;
    const EnemyData* kind;
    bool idle;
    bool noGround;
  };
  const Row rows[] = {{"crypt", true, nullptr, false, false},
                      {"no cooldown", false, still.get(), false, false},
                      {"attacking", false, nullptr, true, false},
                      {"no ground", false, nullptr, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    gm->isCrypt = r.crypt;
    floor->SetActive(!r.noGround);
    Enemy* e = Risen({-90, 0, 0}, EEnemyFlag::None, r.kind);
    e->target = AddTarget({40, 1, 0});
    // Set by hand so that the distance cannot be the reason for a refusal.
    e->enemyMovement->distanceToTarget = 130;
    e->startTeleportThresholdDistance = 75;
    e->nextTeleportTimeCheck = 0;
    e->lastTeleportTime = -1000;
    // Despite its name, idle marks the row where a special attack is under way. That row is left
    // out of the check on the next interval below.
    if (r.idle) e->StartSpecialAttack();
    Frames(1);
    EXPECT_FALSE(e->IsTeleporting());
    if (!r.idle) EXPECT_GT(e->nextTeleportTimeCheck, MyTime::time) << "the next check comes after the interval";
    e->ReleaseToPool();
    // Both switches outlive the enemy, so they go back before the next row sets its own.
    gm->isCrypt = false;
    floor->SetActive(true);
  }
}

TEST_F(EnemyStageTest, TheFallCheckReleasesOrdinaryEnemiesAndReturnsBosses) {
  AddTarget({0, 1, 0});
  int died = 0;
  Enemy::A_EnemyDied.AddLambda([&](Enemy*, DamageContainer&) { ++died; });
  Enemy* plain = Risen({0, 0, 0});
  Enemy* boss = Risen({10, 0, 0}, EEnemyFlag::Boss);
  const float bossHp = boss->hp;
  for (Enemy* e : {plain, boss}) {
    // Kinematic, so the bodies stay at -20 until the check, which is then made due at once. The
    // ordinary enemy is released a frame after the check finds it, hence two frames.
    e->rb->SetIsKinematic(true);
    e->transform().SetPosition({e->transform().position().x, -20, 0});
    e->nextVerifyTime = MyTime::time;
  }
  Frames(2);
  EXPECT_FALSE(plain->gameObject().activeSelf()) << "released next frame";
  EXPECT_EQ(died, 0) << "without dying";
  EXPECT_TRUE(boss->gameObject().activeSelf());
  EXPECT_EQ(boss->hp, bossHp);
  // The boss is the one enemy left: it was put back with its hp unchanged, and neither of the two
  // raised a death event.
  EXPECT_EQ(manager->GetNumEnemies(), 1);
}

TEST_F(EnemyStageTest, TheDespawnTimerStartsOnTheFirstHitAndSinksWithoutDying) {
  // Set on the kind before the spawn. A despawnAtTime of 0 then means that the timer has not
  // started yet.
  data->despawnTime = 1;
  Enemy* e = Risen();
  EXPECT_EQ(e->despawnAtTime, 0);
  DamageContainer dc = Hit(1);
  e->DamageExternal(dc);
  const float at = e->despawnAtTime;
  EXPECT_FLOAT_EQ(at, MyTime::time + 1);
  Seconds(0.5f);
  // A second hit halfway through must leave the time alone; otherwise an enemy under steady fire
  // would never despawn.
  e->DamageExternal(dc);
  EXPECT_EQ(e->despawnAtTime, at) << "never reset within a life";
  int died = 0, released = 0;
  Enemy::A_EnemyDied.AddLambda([&](Enemy*, DamageContainer&) { ++died; });
  Enemy::A_EnemyReleasedFromPool.AddLambda([&](Enemy*) { ++released; });
  // Now 1.1 s after the first hit, so the 1 s timer has run out and the sinking has begun. It ends
  // in the release event, with no death event.
  Seconds(0.6f);
  EXPECT_TRUE(e->IsTeleporting()) << "sinking";
  Seconds(0.8f);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(died, 0);
}

TEST_F(EnemyStageTest, ATimeFreezeKeepsANewEnemyStillAfterItsRise) {
  // Pause and unpause reach every pooled enemy's body through the clock's event.
  Enemy* e = Risen();
  // The pause and the time freeze stop a body by different means: the pause swaps its constraints,
  // the freeze makes it kinematic. Lifting one therefore has to undo only its own change.
  MyTime::Pause();
  EXPECT_EQ(e->rb->constraints(), engine::RigidbodyConstraints::FreezeAll);
  MyTime::Unpause();
  EXPECT_EQ(e->rb->constraints(), engine::RigidbodyConstraints::FreezeRotation);
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::TimeFreeze, true);
  EXPECT_TRUE(e->rb->isKinematic());
  PlayerStatusEffects::A_StatusEffectRemoved.Raise(EStatusEffect::TimeFreeze);
  EXPECT_FALSE(e->rb->isKinematic());
}

TEST_F(EnemyStageTest, AnEnemyWalksThroughItsKindsMeshesAndHoldsStillUnderATimeFreeze) {
  Enemy* e = Risen();
  auto* filter = e->renderer->GetComponent<engine::MeshFilter>();
  auto* walk = e->renderer->GetComponent<AnimatedMesh>();
  ASSERT_TRUE(filter && walk);
  ASSERT_EQ(walk->AnimationSO, EnemyWalks::For(*data));
  // A second spawn of the kind shares the kind's walk.
  EXPECT_EQ(Risen({4, 0, 0})->renderer->GetComponent<AnimatedMesh>()->AnimationSO, walk->AnimationSO);
  // Collects the meshes shown over a time, adding one only when it differs from the one before.
  // The length is thus the number of changes plus one, and a walk that stands still gives exactly
  // 1. The added 0.5 rounds the frame count to the nearest whole number.
  auto meshesOver = [&](float seconds) {
    std::vector<const engine::Mesh*> seen;
    for (int i = 0; i < static_cast<int>(seconds / enemytest::kFrame + 0.5f); ++i) {
      Frames(1);
      if (seen.empty() || seen.back() != filter->sharedMesh.get()) seen.push_back(filter->sharedMesh.get());
    }
    return seen;
  };
  const std::vector<const engine::Mesh*> walking = meshesOver(1);
  // Eight mesh changes fit in a second; the bound of 7 leaves room for where in a step the second
  // begins.
  EXPECT_GE(walking.size(), 7u) << "8 frames a second of game time";
  for (const engine::Mesh* m : walking) {
    bool ofTheWalk = false;
    for (const auto& frame : walk->AnimationSO->Animations.front().Meshes) ofTheWalk = ofTheWalk || frame.get() == m;
    EXPECT_TRUE(ofTheWalk);
  }
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::TimeFreeze, true);
  EXPECT_EQ(meshesOver(1).size(), 1u) << "the walk holds its mesh through the freeze";
  PlayerStatusEffects::A_StatusEffectRemoved.Raise(EStatusEffect::TimeFreeze);
  EXPECT_GE(meshesOver(1).size(), 7u) << "and walks on after it";
}

TEST_F(EnemyStageTest, ABoomerSpiderNearItsTargetDiesNextFrameByTheExplosion) {
  // The explosion is run by this manager, so it has to be in the scene before the spider comes
  // close.
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  auto spider = Kind(EEnemy::BoomerSpider, 10);
  Enemy* e = Risen({3, 0, 0}, EEnemyFlag::None, spider.get());
  e->target = AddTarget({0, 1, 0});
  int died = 0;
  Enemy::A_EnemyDied.AddLambda([&](Enemy*, DamageContainer&) { ++died; });
  // The death takes two steps. In this frame the spider is marked and its explosion starts, and it
  // can no longer be looked up by its collider; the death event follows in the next frame.
  Frames(1);
  EXPECT_TRUE(e->isDyingNextFrame);
  EXPECT_TRUE(hub->IsExploding(*e));
  Enemy* found = nullptr;
  EXPECT_FALSE(manager->GetEnemy(e->collider.get(), found)) << "dying next frame";
  Frames(1);
  EXPECT_EQ(died, 1);
  EXPECT_FALSE(e->dissolve->enabled()) << "the explosion, not the dissolve, ends it";
  // The explosion holds the body in the scene for a while after the death: still active at 0.5 s,
  // released and out of the manager's count by 0.9 s.
  Seconds(0.5f);
  EXPECT_TRUE(e->gameObject().activeSelf()) << "still blowing up";
  Seconds(0.4f);
  EXPECT_FALSE(e->gameObject().activeSelf());
  EXPECT_EQ(manager->GetNumEnemies(), 0);
  EXPECT_FALSE(hub->IsExploding(*e));
}

}  // namespace

namespace {

TEST_F(EnemyStageTest, HealingIsCappedShownAndAnnounced) {
  Enemy* e = Risen();
  e->hp = 90;
  std::vector<std::string> popups;
  Enemy::showPopupText = [&](const std::string& text, engine::Color color, engine::Vector3 at, int size) {
    popups.push_back(text);
    EXPECT_EQ(color.g, 1);
    EXPECT_EQ(color.a, 0);
    EXPECT_EQ(size, 18);
    EXPECT_NEAR(at.y, e->GetCenterPosition().y + 1, 1e-4f);
  };
  int changes = 0;
  Enemy::A_HealthChange.AddLambda([&](Enemy*) { ++changes; });
  // Only 10 of the 25 fit under the maximum of 100, but the popup shows the amount asked for, not
  // the amount gained.
  e->Heal(25);
  EXPECT_EQ(e->hp, 100) << "never above max hp";
  EXPECT_EQ(popups, (std::vector<std::string>{"+25"}));
  EXPECT_EQ(changes, 1);
  Enemy::showPopupText = nullptr;
}

TEST_F(EnemyStageTest, InvulnerabilityRefusesHitsAndQueuesTheDebuffsOff) {
  Enemy* e = Risen();
  auto echo = std::make_shared<EchoBank>();
  e->debuffs[EDebuff::Echo] = echo;
  std::vector<bool> announced;
  Enemy::A_InvulnerableChanged.AddLambda([&](Enemy*, bool on) { announced.push_back(on); });
  // Debuffs are not dropped on the spot but queued, and the next debuff tick takes them off. New
  // ones are turned away before they reach the queue.
  e->MakeInvulnerable(true);
  EXPECT_EQ(announced, (std::vector<bool>{true}));
  EXPECT_EQ(e->debuffsToRemove.count(EDebuff::Echo), 1u);
  e->Kill("Test");
  EXPECT_FALSE(e->IsDead()) << "a kill is a hit, and an invulnerable enemy refuses it";
  e->AddDebuff(EDebuff::Poison, nullptr, 1, 1);
  EXPECT_TRUE(e->debuffsToAdd.empty());
  Seconds(0.6f);  // one debuff tick
  EXPECT_FALSE(e->HasDebuff(EDebuff::Echo));
  e->MakeInvulnerable(false);
  e->Kill("Test");
  EXPECT_TRUE(e->IsDead());
}

}  // namespace

namespace {

TEST_F(EnemyStageTest, TheEliteRollAndTheTeleportSetUp) {
  testsupport::StatRun run;
  run.BecomeStagePlayer();
  run.stats->stats[EStat::EliteSpawnIncrease] = 1000;  // a certain roll
  // Keeps the player's stats out of the size, so the height of 3 shows the elite factor of 1.5
  // alone.
  run.stats->stats[EStat::EnemySizeMultiplier] = 1;
  Enemy* rolled = manager->SpawnEnemy(*data, {0, 0, 0}, 0, true, EEnemyFlag::None, true, 1);
  EXPECT_TRUE(rolled->IsElite());
  EXPECT_NEAR(rolled->GetHeight(), 3, 1e-3f) << "elites are 1.5 times as large";
  Enemy* refused = manager->SpawnEnemy(*data, {0, 0, 0}, 0, true, EEnemyFlag::None, false, 1);
  EXPECT_FALSE(refused->IsElite()) << "canBeElite false never rolls";
  // The hp grows tenfold only if the roll is made before the hp is worked out.
  EXPECT_FLOAT_EQ(rolled->maxHp, 10 * refused->maxHp) << "the hp already sees the elite flag";
  auto plain = Kind(EEnemy::Wolf, 10);
  plain->canBeElite = false;
  EXPECT_FALSE(manager->SpawnEnemy(*plain, {0, 0, 0}, 0, true, EEnemyFlag::None, true, 1)->IsElite())
      << "nor does a kind that cannot be elite";
  Enemy* given = manager->SpawnEnemy(*data, {0, 0, 0}, 0, true, EEnemyFlag::Elite, true, 1);
  EXPECT_EQ(given->enemyFlag, EEnemyFlag::Elite) << "an elite spawn is not rolled again";

  for (Enemy* e : {rolled, refused, given}) {
    EXPECT_GE(e->startTeleportThresholdDistance, 75);
    EXPECT_LE(e->startTeleportThresholdDistance, 150);
    EXPECT_TRUE(e->teleportCheckInterval == 5 || e->teleportCheckInterval == 10) << e->teleportCheckInterval;
    EXPECT_FLOAT_EQ(e->nextTeleportTimeCheck, e->spawnedAtTime + e->teleportCheckInterval);
  }
  // A ranged kind keeps a band scaled by one roll r in [0.75, 1.5] and may teleport from 1.5 x its far edge.
  auto ranged = Kind(EEnemy::CactusShooter, 10);
  ranged->minStayAtDistance = 10;
  ranged->maxStayAtDistance = 20;
  Enemy* shooter = manager->SpawnEnemy(*ranged, {0, 0, 0}, 0, true, EEnemyFlag::None, false, 1);
  // The roll itself is not exposed, so it is worked back from the near edge. With r = 1.2 the band
  // is 12 to 24 m and teleporting starts at 36 m; both edges have to share the same roll.
  const float r = shooter->minStayAtDistance / 10;
  EXPECT_GE(r, 0.75f);
  EXPECT_LE(r, 1.5f);
  EXPECT_FLOAT_EQ(shooter->maxStayAtDistance, 20 * r);
  EXPECT_FLOAT_EQ(shooter->startTeleportThresholdDistance, 1.5f * 20 * r);
  // Inside its band it stands; closer than the band it backs away.
  shooter->enemyMovement->distanceToTarget = 15 * r;
  EXPECT_TRUE(shooter->IsStationary());
  EXPECT_EQ(shooter->GetSpeed(), 0);
  shooter->enemyMovement->distanceToTarget = 5 * r;
  EXPECT_FALSE(shooter->IsStationary());
  EXPECT_TRUE(shooter->IsRunningFromPlayer());
}

}  // namespace

namespace {

TEST_F(EnemyStageTest, AWallBetweenTheEnemyAndItsTargetIsClimbed) {
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  wall->SetLayer(enemytest::kGround);
  wall->AddComponent<engine::BoxCollider>()->SetSize({12, 6, 1});
  // Centred 3 m up, the 6 m box stands on the floor and reaches from x = -6 to 6, square across
  // the straight way to the target.
  wall->transform().SetPosition({0, 3, 3});
  Enemy* e = Risen({0, 0, 0});
  e->target = AddTarget({0, 7, 12});
  float highest = 0;
  for (int i = 0; i < 150; ++i) {
    Frames(1);
    // Keeps the peak and not the last height, since an enemy that gets over the wall may be down
    // on the floor again by the end.
    highest = std::max(highest, e->GetBottomPosition().y);
  }
  EXPECT_GT(highest, 2) << "it went up the wall";
}

}  // namespace
