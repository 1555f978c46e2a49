// The shot and laser kinds on a real stage: how a volley aims, what stops a shot (nothing but
// the player's layers), what an earlier use's tube does, and the lasers' timing, reach and speed.
#include "enemies/attacks/shots_and_lasers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "attack_stage.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"

using namespace attacktest;
using engine::Vector3;

namespace {

// Draws from a script, then 0.9 forever.
class ScriptedRandom : public engine::SystemRandom {
 public:
  explicit ScriptedRandom(std::vector<double> values) : engine::SystemRandom(1), values_(std::move(values)) {}
  double Sample() override { return next_ < values_.size() ? values_[next_++] : 0.9; }

 private:
  std::vector<double> values_;
  size_t next_ = 0;
};

class ShotsAndLasersTest : public AttackStageTest {
 protected:
  void TearDown() override {
    MyRandom::random.reset();
    AttackStageTest::TearDown();
  }
  std::shared_ptr<const EnemySpecialAttack> Volley(const std::string& name, int shots, float delay,
                                                   float charge = 1) {
    return Record(name, "EnemySpecialAttackHitscanMultiple", EEnemyAttack::SniperShot, charge, 0.5f,
                  {{"numToSpawn", static_cast<float>(shots)},
                   {"delayBetweenAttacks", delay},
                   {"maxRange", 40},
                   {"randomPositionRadius", 3}},
                  false);
  }
  // The warning tubes' directions now.
  static std::vector<Vector3> TubeDirections() {
    std::vector<Vector3> out;
    for (TubeWarning* w : engine::FindObjectsOfType<TubeWarning>())
      if (w->gameObject().activeInHierarchy()) out.push_back(w->transform().forward());
    return out;
  }
};

TEST_F(ShotsAndLasersTest, AVolleySplitsIntoPredictedScatteredAndStraightShotsByTheSharedDraw) {
  using Aim = EnemySpecialAttackHitscanMultiple::Aim;
  struct Row {
    double u;
    Aim aim;
  };
  for (Row r : {Row{0, Aim::Predicted}, Row{0.4, Aim::Predicted}, Row{0.41, Aim::Scattered},
                Row{0.8, Aim::Scattered}, Row{0.81, Aim::Straight}, Row{0.99, Aim::Straight}})
    EXPECT_EQ(EnemySpecialAttackHitscanMultiple::AimFor(r.u), r.aim) << r.u;

  // A seeded volley of ten at a player running sideways: the predicted tubes lead it by its
  // velocity x the charge time, the straight ones point at it, the scattered ones anywhere near.
  Enemy* e = Attacker({0, 0, -20});
  PlacePlayer({0, 1.1f, 0}, {5, 0, 0});
  const std::vector<double> draws = {0.1, 0.9, 0.5, 0.3, 0.95, 0.7, 0.2, 0.85, 0.45, 0.05};
  MyRandom::random = std::make_unique<ScriptedRandom>(draws);
  // With no delay between them, all ten tubes are placed at once.
  auto* volley = Use<EnemySpecialAttackHitscanMultiple>(Volley("Volley", 10, 0), e);
  ASSERT_NE(volley, nullptr);
  const Vector3 muzzle = e->GetHeadPosition();
  const Vector3 now = Vector3(0, 1.1f, 0) - muzzle, ahead = Vector3(5, 1.1f, 0) - muzzle;
  int predicted = 0, straight = 0, scattered = 0;
  const std::vector<Vector3> tubes = TubeDirections();
  ASSERT_EQ(tubes.size(), 10u);
  for (Vector3 d : tubes) {
    if (Vector3::Angle(d, ahead) < 0.5f)
      ++predicted;
    else if (Vector3::Angle(d, now) < 0.5f)
      ++straight;
    else
      ++scattered;
  }
  EXPECT_EQ(predicted, 4);
  EXPECT_EQ(straight, 3);
  EXPECT_EQ(scattered, 3);
}

// The shot tests only the player's layers: a wall between muzzle and player does not stop it;
// it hits with knockback 5 along the shot and the boss flags, and the object goes back after
// its last shot.
TEST_F(ShotsAndLasersTest, AShotPassesWallsHitsThePlayerAndTheVolleyReturnsAfterItsLast) {
  Enemy* e = Attacker({0, 0, -20});
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  wall->SetLayer(kGround);
  wall->AddComponent<engine::BoxCollider>()->SetSize({20, 20, 1});
  wall->transform().SetPosition({0, 5, -10});
  PlacePlayer({0, 1.1f, 0});
  MyRandom::random = std::make_unique<ScriptedRandom>(std::vector<double>{0.9, 0.9});
  auto* volley = Use<EnemySpecialAttackHitscanMultiple>(Volley("Volley", 2, 0.2f), e);
  ASSERT_NE(volley, nullptr);
  Seconds(1.1f);
  ASSERT_EQ(recorder.hits.size(), 1u) << "the first shot went through the wall";
  EXPECT_FLOAT_EQ(recorder.hits[0].knockback, 5);
  EXPECT_EQ(recorder.hits[0].flags, DcFlags::BypassEvade | DcFlags::BossDamage);
  EXPECT_GT(recorder.hits[0].direction.z, 0.9f);
  EXPECT_TRUE(volley->gameObject().activeSelf());
  Seconds(0.3f);
  EXPECT_EQ(recorder.hits.size(), 2u);
  EXPECT_EQ(volley->numSpawned, 2);
  EXPECT_FALSE(volley->gameObject().activeSelf());
}

TEST_F(ShotsAndLasersTest, WithoutTubesAVolleyPlacesNothingAndWaitsForItsAttacker) {
  Enemy* e = Attacker({0, 0, -20});
  pools->warningTubePool.reset();
  auto* volley = Use<EnemySpecialAttackHitscanMultiple>(Volley("Volley", 3, 0.1f), e);
  ASSERT_NE(volley, nullptr);
  Seconds(2);
  EXPECT_TRUE(recorder.hits.empty());
  EXPECT_EQ(volley->numSpawned, 0);
  EXPECT_TRUE(volley->gameObject().activeSelf()) << "out until its attacker goes";
  e->ReleaseToPool();
  EXPECT_FALSE(volley->gameObject().activeSelf());
}

// A tube of an earlier use completing after the object was taken again fires nothing; the new
// use's own tubes do.
TEST_F(ShotsAndLasersTest, AnEarlierUsesTubeFiresNothing) {
  Enemy* e = Attacker({0, 0, -20});
  PlacePlayer({0, 1.1f, 0});
  MyRandom::random = std::make_unique<ScriptedRandom>(std::vector<double>{});
  auto record = Volley("Volley", 1, 0, 1);
  auto* first = Use<EnemySpecialAttackHitscanMultiple>(record, e);
  ASSERT_NE(first, nullptr);
  Seconds(0.5f);
  e->ReleaseToPool();  // the object returns; its tube keeps filling
  ASSERT_EQ(Tubes(), 1);
  Enemy* other = Attacker({0, 0, -20});
  auto* second = Use<EnemySpecialAttackHitscanMultiple>(record, other);
  ASSERT_EQ(second, first);
  Seconds(0.6f);  // the old tube completes
  EXPECT_TRUE(recorder.hits.empty()) << "the old use's tube fired nothing";
  EXPECT_EQ(second->numSpawned, 0);
  Seconds(0.5f);  // the new one completes
  EXPECT_EQ(recorder.hits.size(), 1u);
  EXPECT_EQ(second->numSpawned, 1);
}

// The player stands where the beams start, so it touches them for the whole use: the first hit
// comes no sooner than 0.75 s after the start, then at most ten a second.
TEST_F(ShotsAndLasersTest, SpinningLasersHurtFromThreeQuartersOfASecondAtMostTenTimesASecond) {
  Enemy* e = Attacker({0, 0, 0});
  auto record = Record("Ring", "EnemySpecialAttackSpinningLasers", EEnemyAttack::GhostBoss, 1, 1,
                       {{"defaultSpinSpeed", 40}, {"diskRotationSpeed", 2}}, false);
  PlacePlayer(e->GetCenterPosition() + Vector3::down * (0.15f * e->GetHeight()) + Vector3(0, 0, 0.5f));
  auto* lasers = Use<EnemySpecialAttackSpinningLasers>(record, e);
  ASSERT_NE(lasers, nullptr);
  const float start = MyTime::time;
  Seconds(2.5f);
  ASSERT_GE(recorder.hits.size(), 10u);
  EXPECT_GE(recorder.hits.front().time - start, 0.75f - 1e-3f);
  EXPECT_LT(recorder.hits.front().time - start, 0.9f);
  for (size_t i = 1; i < recorder.hits.size(); ++i)
    EXPECT_GE(recorder.hits[i].time - recorder.hits[i - 1].time, 0.1f - 1e-3f);
  EXPECT_LE(recorder.hits.size(), 18u) << "ten a second at most over 1.75 s";
  EXPECT_FLOAT_EQ(recorder.hits.front().knockback, 0);
  EXPECT_EQ(recorder.hits.front().flags, DcFlags::BypassEvade | DcFlags::BossDamage);
  Seconds(2.6f);
  EXPECT_FALSE(lasers->gameObject().activeSelf()) << "gone after its 5 s";
}

// The beams shoot out late and fast over the first second: 1 - sqrt(1 - x^2) of their length;
// they fall linearly over the last second; the spin grows by 40 % per stage.
TEST_F(ShotsAndLasersTest, TheSpinningBeamsLengthAndSpinFollowTheirCurvesAndTheStage) {
  auto record = Record("Ring", "EnemySpecialAttackSpinningLasers", EEnemyAttack::GhostBoss, 1, 1,
                       {{"defaultSpinSpeed", 40}}, false);
  Enemy* e = Attacker({0, 0, 0});
  PlacePlayer({0, 1.1f, 50});
  auto* lasers = Use<EnemySpecialAttackSpinningLasers>(record, e);
  ASSERT_NE(lasers, nullptr);
  struct Row {
    float at;  // s into the 5 s use
    float share;
  };
  for (Row r :
       {Row{0, 0}, Row{0.5f, 1 - std::sqrt(0.75f)}, Row{0.8f, 0.4f}, Row{2, 1}, Row{4.5f, 0.5f}, Row{5, 0}}) {
    float length = -1, volume = -1;
    lasers->Fade(lasers->startedAtTime + r.at, length, volume);
    EXPECT_NEAR(length, r.share * lasers->maxLaserLength, 0.01f) << r.at;
  }
  struct Stage {
    int index;
    float factor;
  };
  lasers->ReturnToPool();
  for (Stage s : {Stage{0, 1}, Stage{1, 1.4f}, Stage{2, 1.8f}}) {
    stageIndex = s.index;
    auto* again = Use<EnemySpecialAttackSpinningLasers>(record, e);
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->spinSpeed, 40 * s.factor, 1e-4f) << "stage " << s.index;
    const float before = again->spinAngle;
    Seconds(0.5f);
    EXPECT_NEAR(std::fmod(again->spinAngle - before + 360, 360.0f), 20 * s.factor, 0.5f);
    again->ReturnToPool();
  }
}

// The turning laser's top speed is 35 degrees a second, 1.5 x on the second stage and 2 x from
// the third; its speed and reach grow with the cube of the ramp, 12.5 % after 2.5 s of 5.
TEST_F(ShotsAndLasersTest, TheTurningLaserRampsToItsStagesTopSpeed) {
  auto record = Record("Beam", "EnemySpecialAttackTargetLaser", EEnemyAttack::SniperShot, 1, 1, {}, false);
  Enemy* e = Attacker({0, 0, 0});
  PlacePlayer({30, 1.1f, 0});
  struct Row {
    int stage;
    float top;
  };
  for (Row r : {Row{0, 35}, Row{1, 52.5f}, Row{2, 70}, Row{4, 70}}) {
    stageIndex = r.stage;
    auto* laser = Use<EnemySpecialAttackTargetLaser>(record, e);
    ASSERT_NE(laser, nullptr);
    EXPECT_FLOAT_EQ(laser->maxSpeed, r.top) << "stage " << r.stage;
    laser->ReturnToPool();
  }
  stageIndex = 0;
  auto* laser = Use<EnemySpecialAttackTargetLaser>(record, e);
  ASSERT_NE(laser, nullptr);
  Seconds(2.5f);
  EXPECT_NEAR(laser->speedTimer, 0.5f, 0.01f);
  EXPECT_NEAR(laser->speed, 35 * 0.125f, 0.15f);
  EXPECT_NEAR(laser->laserLength, 999 * 0.125f, 4);
  // Aimed first below the middle between the enemy and the player, it turns toward the player.
  Seconds(3);
  EXPECT_FALSE(laser->gameObject().activeSelf()) << "gone after its 5 s";
}

// Touching the beam hurts at once (no initial delay), then at most every 0.1 s.
TEST_F(ShotsAndLasersTest, TheTurningLaserHurtsWhatStaysInItsBeam) {
  auto record = Record("Beam", "EnemySpecialAttackTargetLaser", EEnemyAttack::SniperShot, 1, 1, {}, false);
  Enemy* e = Attacker({0, 0, 0});
  auto* laser = Use<EnemySpecialAttackTargetLaser>(record, e);
  ASSERT_NE(laser, nullptr);
  // The player stands in the beam's start.
  PlacePlayer(laser->LaserPosition());
  Seconds(1);
  ASSERT_GE(recorder.hits.size(), 5u);
  for (size_t i = 1; i < recorder.hits.size(); ++i)
    EXPECT_GE(recorder.hits[i].time - recorder.hits[i - 1].time, 0.1f - 1e-3f);
}

}  // namespace
