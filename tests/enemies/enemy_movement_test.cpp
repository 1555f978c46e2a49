// Enemy steering on a real stage: how often and where an enemy aims by its distance, flyers,
// freeze and stun, the time scale, knockback decay, fleeing and ranged kinds, the pull budget and
// the dash.
#include <gtest/gtest.h>

#include <cmath>

#include "core/time/my_time.h"
#include "enemies/enemy_movement_rb.h"
#include "enemy_stage.h"

using namespace enemytest;

namespace {

// Drops the height, so that headings and speeds are compared along the ground.
engine::Vector3 Flat(engine::Vector3 v) {
  return {v.x, 0, v.z};
}

// Adds a kinematic target that stays where a test puts it, so distance and direction to an enemy
// are known.
class EnemyMovementTest : public EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    target = engine::GameObject::Create("Target")->AddComponent<engine::Rigidbody>();
    target->SetIsKinematic(true);
    MoveTarget({0, 1, 0});
    // Pushes the next debuff tick far beyond any time these tests reach.
    manager->nextDebuffTickTime = 1e9f;
  }
  // The time values are static, so they are restored here for whichever test follows.
  void TearDown() override {
    MyTime::timeScale = 1;
    MyTime::finalSwarmTimer = 0;
    EnemyStageTest::TearDown();
  }
  // Both the transform and the body are set, because tests read the body's position straight away,
  // with no physics step in between.
  void MoveTarget(engine::Vector3 p) {
    target->transform().SetPosition(p);
    target->SetPosition(p);
  }
  // A risen enemy of `kind` standing `distance` m from the target along +x.
  Enemy* At(float distance, const EnemyData* kind = nullptr) {
    Enemy* e = Risen({distance, 0, 0}, EEnemyFlag::None, kind);
    e->target = target;
    // Raising the target to the enemy's centre height keeps the line between them level, so the
    // distance is purely horizontal.
    MoveTarget({0, e->GetCenterPosition().y, 0});
    return e;
  }
  EnemyMovementRb& Move(Enemy* e) { return *e->enemyMovement; }

  engine::Rigidbody* target = nullptr;
};

TEST_F(EnemyMovementTest, TheReAimIntervalAndTheSpreadGrowWithDistance) {
  struct Row {
    float distance;
    float interval;
    float groundCheck;
  };
  const Row rows[] = {{10, 0, 0.5f},  {19, 0, 0.5f}, {25, 0.2f, 0.8f}, {60, 0.5f, 1.5f},
                      {120, 1, 2.5f}, {200, 3, 4},   {350, 5, 5}};
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(EnemyMovementRb::GetNextStepDelay(r.distance), r.interval) << r.distance;
    EXPECT_FLOAT_EQ(EnemyMovementRb::GetNextGroundCheckOffset(r.distance), r.groundCheck) << r.distance;
  }
  // Just over a minute of swarm time overrides the 5 s that 350 m gives in the table.
  MyTime::finalSwarmTimer = 61;
  EXPECT_FLOAT_EQ(EnemyMovementRb::GetNextStepDelay(350), 0)
      << "a long final swarm re-aims everyone every step";
}

TEST_F(EnemyMovementTest, At25MetresItAimsFiveToTenMetresToTheSideAndAt19Straight) {
  // Eight spawns are tried because the bias may have any length from 0.5 to 1.
  for (int i = 0; i < 8; ++i) {
    Enemy* e = At(25);
    EnemyMovementRb& m = Move(e);
    ASSERT_GT(m.offsetBias.magnitude(), 0.49f);
    ASSERT_LT(m.offsetBias.magnitude(), 1.01f);
    m.FindNextPosition();
    EXPECT_NEAR(m.nextStepTime - MyTime::time, 0.2f, 1e-4f);
    // At 25 m the factor is 0.4 x 25 = 10, so a bias of 0.5 to 1 becomes 5 to 10 m; the 0.3 m
    // slack allows for a distance that is not exactly 25.
    const engine::Vector3 side = m.offsetBias * (0.4f * m.distanceToTarget);
    EXPECT_GE(side.magnitude(), 5 - 0.3f);
    EXPECT_LE(side.magnitude(), 10 + 0.3f);
    const engine::Vector3 aimed = Flat(target->position() + side - e->rb->position()).normalized();
    // The dot product of two unit vectors is 1 only when they point the same way.
    EXPECT_NEAR(engine::Vector3::Dot(Flat(m.desiredVelocity).normalized(), aimed), 1, 1e-4f);
    EXPECT_NEAR(m.desiredVelocity.magnitude(), e->GetSpeed(), 1e-3f);
    e->ReleaseToPool();
  }
  Enemy* e = At(19);
  EnemyMovementRb& m = Move(e);
  m.FindNextPosition();
  // An interval of 0 makes the next aim due at the current time.
  EXPECT_FLOAT_EQ(m.nextStepTime, MyTime::time) << "every step";
  const engine::Vector3 straight = Flat(target->position() - e->rb->position()).normalized();
  EXPECT_NEAR(engine::Vector3::Dot(Flat(m.desiredVelocity).normalized(), straight), 1, 1e-4f);
}

TEST_F(EnemyMovementTest, AFlyerAimsTwoPointSixMetresAboveItsTarget) {
  auto bat = Kind(EEnemy::Bat, 10);
  bat->isFlying = true;
  Enemy* e = At(10, bat.get());
  EXPECT_FALSE(e->rb->useGravity());
  EnemyMovementRb& m = Move(e);
  m.FindNextPosition();
  // The aim runs from the body's own position to the hover point, height included, so it is not
  // flattened as for walkers.
  const engine::Vector3 want =
      (target->position() + engine::Vector3(0, 2.6f, 0) - e->rb->position()).normalized();
  EXPECT_NEAR(engine::Vector3::Dot(m.desiredVelocity.normalized(), want), 1, 1e-4f);
  EXPECT_GT(m.desiredVelocity.y, 0) << "it climbs toward the hover point";
}

TEST_F(EnemyMovementTest, FreezeSlowsToThirtyPercentAndStunStopsAndHoldsTheHeading) {
  Enemy* e = At(10);
  EnemyMovementRb& m = Move(e);
  m.FindNextPosition();
  const float full = m.desiredVelocity.magnitude();
  ASSERT_GT(full, 0);
  e->AddDebuff(EDebuff::Freeze, nullptr, 5, 1);
  // A debuff waits in a queue until the end of a step, so one frame must pass before the new aim
  // can show it.
  Frames(1);
  m.FindNextPosition();
  EXPECT_NEAR(m.desiredVelocity.magnitude(), 0.3f * full, 1e-3f);
  e->RemoveDebuff(EDebuff::Freeze, false);
  // No FindNextPosition call comes before this check: RemoveDebuff itself has to refresh the
  // velocity.
  EXPECT_NEAR(m.desiredVelocity.magnitude(), full, 1e-3f) << "the removal re-aims at full speed";

  // Stunned, turned away from its target: it neither moves nor turns.
  e->rb->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  e->AddDebuff(EDebuff::Stun, nullptr, 5, 1);
  Frames(2);  // applied at the end of one step; close by, the next step re-aims
  EXPECT_EQ(m.desiredVelocity, engine::Vector3::zero);
  EXPECT_FALSE(m.canRotate);
  const float yaw = e->rb->rotation().eulerAngles().y;
  Frames(10);
  EXPECT_NEAR(e->rb->rotation().eulerAngles().y, yaw, 0.01f);
  EXPECT_LT(Flat(e->rb->velocity()).magnitude(), 0.01f);
}

TEST_F(EnemyMovementTest, HalfTimeScaleHalvesVelocityAndTurnRateAtOnce) {
  Enemy* e = At(10);
  EnemyMovementRb& m = Move(e);
  m.FindNextPosition();
  const engine::Vector3 before = m.desiredVelocity;
  MyTime::SetTimeScale(0.5f, 0);
  // The velocity is read without a new aim or a frame, so the scale change itself must update it,
  // and the reset must restore it exactly.
  EXPECT_NEAR((m.desiredVelocity - before * 0.5f).magnitude(), 0, 1e-4f);
  EXPECT_FLOAT_EQ(m.rotationSpeed, 5);
  MyTime::ResetTimeScale();
  EXPECT_NEAR((m.desiredVelocity - before).magnitude(), 0, 1e-4f);
  EXPECT_FLOAT_EQ(m.rotationSpeed, 10);
}

TEST_F(EnemyMovementTest, KnockbackDecaysAndSnapsToZeroAtOneOrBelow) {
  Enemy* e = At(10);
  EnemyMovementRb& m = Move(e);
  m.knockbackVelocity = {30, 0, 0};
  float last = 30;
  int steps = 0;
  // The limit of 200 steps ends the loop if the knockback never reaches zero.
  while (m.knockbackVelocity != engine::Vector3::zero && steps < 200) {
    Frames(1);
    ++steps;
    const float now = m.knockbackVelocity.magnitude();
    if (now > 0) {
      // Each 0.02 s step keeps 95 percent: 30, 28.5, 27.075 and so on.
      EXPECT_NEAR(now, last * (1 - 0.02f * EnemyMovementRb::knockbackResetSpeed), 1e-3f) << steps;
      EXPECT_GT(now, 1) << "a knockback of 1 m/s or less is zero";
    }
    last = now;
  }
  // 30 * 0.95^n <= 1 from n = 67 on.
  EXPECT_EQ(steps, 67);
}

TEST_F(EnemyMovementTest, FleeingKindsRunOnlyOnceHurtAndRangedKindsKeepTheirBand) {
  auto golden = Kind(EEnemy::GoldenSkeleton, 30);
  golden->isRunningFromPlayer = true;
  Enemy* e = At(10, golden.get());
  EnemyMovementRb& m = Move(e);
  EXPECT_FALSE(e->IsRunningFromPlayer());
  EXPECT_NEAR((m.GetTargetPosition() - target->position()).magnitude(), 0, 1e-3f) << "unhurt, it comes";
  // One lost point is enough, as being below full health is what switches this kind to fleeing.
  e->hp -= 1;
  EXPECT_TRUE(e->IsRunningFromPlayer());
  // Mirrors the target through the enemy: with the enemy at x = 10 and the target at 0, the goal
  // is x = 20.
  const engine::Vector3 away = e->transform().position() * 2.0f - target->position();
  EXPECT_NEAR((m.GetTargetPosition() - away).magnitude(), 0, 1e-3f);
  m.FindNextPosition();
  EXPECT_GT(m.desiredVelocity.x, 0) << "straight away from the player on +x";
  e->ReleaseToPool();

  auto bandit = Kind(EEnemy::Bandit, 40);
  bandit->minStayAtDistance = 8;
  bandit->maxStayAtDistance = 14;
  Enemy* ranged = At(30, bandit.get());
  EnemyMovementRb& r = Move(ranged);
  struct Row {
    float distance;
    bool stationary, running;
  };
  // The band is read from the spawned enemy and not from the kind's 8 and 14, so the rows hold for
  // whatever values it carries.
  const float lo = ranged->minStayAtDistance, hi = ranged->maxStayAtDistance;
  for (Row row : {Row{lo - 1, false, true}, Row{(lo + hi) / 2, true, false}, Row{hi + 1, false, false}}) {
    // Setting the distance directly tests the band without moving anything. For a band of 8 to 14
    // the rows are 7, where it backs off, 11, where it stands still, and 15, where it approaches.
    r.distanceToTarget = row.distance;
    EXPECT_EQ(ranged->IsStationary(), row.stationary) << row.distance;
    EXPECT_EQ(ranged->IsRunningFromPlayer(), row.running) << row.distance;
    EXPECT_EQ(ranged->GetSpeed() == 0, row.stationary) << row.distance;
  }
}

TEST_F(EnemyMovementTest, APullEndsWithItsBudgetAndCannotStartAgainInThatLife) {
  data->maxSuckTime = 0.5f;
  Enemy* e = At(10);
  EnemyMovementRb& m = Move(e);
  engine::GameObject* hole = engine::GameObject::Create("Hole");
  hole->transform().SetPosition({5, 1, 5});
  m.Suck(&hole->transform());
  EXPECT_TRUE(m.isBeingSucked());
  // While pulled, the enemy heads for the hole instead of its target.
  EXPECT_NEAR((m.GetTargetPosition() - engine::Vector3(5, 1, 5)).magnitude(), 0, 1e-4f);
  // Outlasts the 0.5 s budget set above.
  Seconds(0.6f);
  EXPECT_FALSE(m.isBeingSucked()) << "released when the budget is spent";
  m.Suck(&hole->transform());
  EXPECT_FALSE(m.isBeingSucked()) << "no second pull in this life";
  e->ReleaseToPool();
  Enemy* again = At(10);
  Move(again).Suck(&hole->transform());
  EXPECT_TRUE(Move(again).isBeingSucked()) << "a new life, a new budget";
}

TEST_F(EnemyMovementTest, ACharmedEnemySteersAndTurnsLikeANormalOneUntilReleased) {
  Enemy* e = At(10);
  EnemyMovementRb& m = Move(e);
  e->Charm(nullptr, 3);
  EXPECT_EQ(m.state, EEnemyMovementState::Charmed);
  e->rb->SetRotation(engine::Quaternion::Euler(0, 0, 0));  // facing +z; the target is at -x
  Frames(30);
  // A yaw of 0 faces +z and 90 faces +x, so 270 faces -x, where the target stands.
  EXPECT_NEAR(e->rb->rotation().eulerAngles().y, 270, 10) << "it turned toward the target";
  EXPECT_LT(e->rb->velocity().x, 0) << "and runs at it";
  e->ReleaseCharm();
  EXPECT_EQ(m.state, EEnemyMovementState::Normal);
}

TEST_F(EnemyMovementTest, ADashRunsAlongItsDirectionAndClimbsAWall) {
  Enemy* e = At(10);
  EnemyMovementRb& m = Move(e);
  // The dash runs along +z while the target lies on -x, so the velocity checks tell the dash apart
  // from ordinary steering.
  m.DashStart({0, 0, 1}, 1, 12);
  EXPECT_TRUE(m.dashing);
  EXPECT_FALSE(e->rb->isKinematic());
  m.Dashing();
  EXPECT_NEAR(e->rb->velocity().z, 12, 1e-3f);
  EXPECT_NEAR(e->rb->velocity().x, 0, 1e-3f);
  EXPECT_FALSE(m.isDashingWall);

  // A wall ahead, toward the target: the dash goes up it.
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  wall->SetLayer(kGround);
  wall->AddComponent<engine::BoxCollider>()->SetSize({1, 10, 10});
  // The box is 1 m thick and centred 1.2 m away, which puts its near face 0.7 m from the enemy's
  // origin.
  wall->transform().SetPosition(e->transform().position() + engine::Vector3(-1.2f, 0, 0));
  // Lets a physics step take in the new wall before the dash looks for it.
  Frames(1);
  m.Dashing();
  EXPECT_TRUE(m.isDashingWall);
  // Against the wall the upward speed is 15, separate from the dash speed of 12.
  EXPECT_FLOAT_EQ(e->rb->velocity().y, 15);
  m.StopDash();
  EXPECT_FALSE(m.dashing);
}

}  // namespace
