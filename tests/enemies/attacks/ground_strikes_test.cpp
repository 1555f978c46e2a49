// The ground-strike kinds on a real stage: where their circles stand (grounded, predicted), how
// many strike in which waves, when the object returns, what a strike does to the player, and
// what a released attacker leaves behind.
#include "enemies/attacks/ground_strikes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "attack_stage.h"
#include "core/enums/status_effect.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"

using namespace attacktest;
using engine::Vector3;

namespace {

class GroundStrikeTest : public AttackStageTest {};

// The circles' distances from `centre`, rounded to 0.1 m, in rising order.
std::vector<float> Distances(const std::vector<Vector3>& points, Vector3 centre) {
  std::vector<float> out;
  for (Vector3 p : points) {
    Vector3 d = p - centre;
    d.y = 0;
    out.push_back(std::round(d.magnitude() * 10) / 10);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(GroundStrikeTest, ASingleBurstAimsAtTheGroundBelowThePlayerOrWhereItWillBe) {
  struct Row {
    const char* what;
    bool grounded, predictive;
    Vector3 player, velocity;
    Vector3 circle;
  };
  const Row rows[] = {
      {"grounded, standing", true, false, {3, 1.1f, 4}, {0, 0, 0}, {3, 0, 4}},
      {"grounded, predicted 1.5 s ahead", true, true, {3, 1.1f, 4}, {2, 0, -1}, {6, 0, 2.5f}},
      {"not grounded", false, false, {3, 1.1f, 4}, {0, 0, 0}, {3, 1.1f, 4}},
      {"no ground below: the target stays", true, false, {250, 1.1f, 0}, {0, 0, 0}, {250, 1.1f, 0}},
  };
  Enemy* e = Attacker();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PlacePlayer(r.player, r.velocity);
    auto record =
        Record(std::string("Spikes") + r.what, "EnemySpecialAttackPrefabSingle", EEnemyAttack::RootSpikes,
               1.5f, 2, {{"grounded", r.grounded}, {"predictive", r.predictive}});
    auto* single = Use<EnemySpecialAttackPrefabSingle>(record, e);
    ASSERT_NE(single, nullptr);
    EXPECT_NEAR((single->transform().position() - r.circle).magnitude(), 0, 0.05f)
        << single->transform().position();
    ASSERT_TRUE(single->circleWarning);
    EXPECT_NEAR((single->circleWarning->transform().position() - r.circle).magnitude(), 0, 0.05f);
    single->ReturnToPool();
  }
}

// A strike hurts a player inside its radius with the attack's damage, knockback 25 upward and
// the framework's flags; only the poison spikes poison.
TEST_F(GroundStrikeTest, AStrikeHurtsThePlayerInItsRadiusAndOnlyPoisonSpikesPoison) {
  struct Row {
    const char* kind;
    EEnemyAttack key;
    Vector3 player;
    bool hit, poisoned;
  };
  const Row rows[] = {
      {"EnemySpecialAttackPrefabSingle", EEnemyAttack::PoisonSpikes, {0, 1.1f, 0}, true, true},
      {"EnemySpecialAttackPrefabSingle", EEnemyAttack::RootSpikes, {0, 1.1f, 0}, true, false},
      {"EnemySpecialAttackManyRandom", EEnemyAttack::PoisonSpikes, {0, 1.1f, 0}, true, true},
      {"EnemySpecialAttackFollowing", EEnemyAttack::PoisonSpikes, {0, 1.1f, 0}, true, false},
  };
  Enemy* e = Attacker();
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.kind) + " " + std::string(engine::EnumName(r.key)));
    recorder.hits.clear();
    effects.RemoveAllStatusEffects();
    PlacePlayer(r.player);
    auto record = Record("Strike" + std::to_string(n++), r.kind, r.key, 1, 2,
                         {{"grounded", 1}, {"numHits", 1}, {"circles", 0}, {"delayBetweenCircles", 0.1f}});
    auto* attack = Use<EnemySpecialAttackPrefab>(record, e);
    ASSERT_NE(attack, nullptr);
    Seconds(1.2f);  // the circle fills in 1 s
    ASSERT_EQ(recorder.hits.size(), r.hit ? 1u : 0u);
    const HitRecorder::Hit& hit = recorder.hits[0];
    EXPECT_FLOAT_EQ(hit.damage, record->GetDamage(*e));
    EXPECT_FLOAT_EQ(hit.knockback, 25);
    EXPECT_EQ(hit.direction, Vector3::up);
    EXPECT_EQ(hit.source, "Enemy");
    EXPECT_EQ(hit.flags, DcFlags::BypassEvade | DcFlags::BossDamage);
    EXPECT_EQ(hit.enemy, nullptr);
    EXPECT_EQ(effects.HasStatusEffect(EStatusEffect::Poison), r.poisoned);
  }
  // Out of the radius: no hit.
  recorder.hits.clear();
  PlacePlayer({0, 1.1f, 0});
  auto far =
      Record("Far", "EnemySpecialAttackPrefabSingle", EEnemyAttack::RootSpikes, 1, 2, {{"grounded", 1}});
  Use<EnemySpecialAttackPrefabSingle>(far, e);
  PlacePlayer({4, 1.1f, 0});
  Seconds(1.2f);
  EXPECT_TRUE(recorder.hits.empty());
}

// The following bursts land on the player's ground as it moves: one circle every delay, each
// where the player stood then; the object goes back with the last strike.
TEST_F(GroundStrikeTest, FollowingBurstsTrailTheMovingPlayerAndReturnAfterTheLast) {
  Enemy* e = Attacker();
  auto record = Record("Trail", "EnemySpecialAttackFollowing", EEnemyAttack::RootSpikes, 2, 1,
                       {{"grounded", 1}, {"predictive", 0}, {"numHits", 3}, {"delayBetweenHits", 0.5f}});
  std::vector<Vector3> placed;
  PlacePlayer({0, 1.1f, 0});
  auto* attack = Use<EnemySpecialAttackFollowing>(record, e);
  ASSERT_NE(attack, nullptr);
  // The player moves on between the circles: at 0.25 s and 0.75 s.
  Seconds(0.25f);
  PlacePlayer({4, 1.1f, 0});
  Seconds(0.5f);
  PlacePlayer({8, 1.1f, 0});
  Seconds(0.35f);
  placed = Circles();
  ASSERT_EQ(placed.size(), 3u);
  std::sort(placed.begin(), placed.end(), [](Vector3 a, Vector3 b) { return a.x < b.x; });
  EXPECT_NEAR(placed[0].x, 0, 0.05f);
  EXPECT_NEAR(placed[1].x, 4, 0.1f);
  EXPECT_NEAR(placed[2].x, 8, 0.1f);
  EXPECT_NEAR(placed[2].y, 0, 0.05f) << "on the ground";
  Seconds(1.5f);
  EXPECT_TRUE(attack->gameObject().activeSelf()) << "the last strike is still to come";
  EXPECT_EQ(attack->numSpawned, 2);
  Seconds(0.5f);
  EXPECT_EQ(attack->numSpawned, 3);
  EXPECT_FALSE(attack->gameObject().activeSelf()) << "back after the third strike";
}

TEST_F(GroundStrikeTest, ThreeLinesTwentyDegreesApartStrikeTwelveTimesInFourWaves) {
  Enemy* e = Attacker({0, 0, 0});
  PlacePlayer({0, 1.1f, 30});
  auto record = Record("Lines", "EnemySpecialAttackPrefabMulti", EEnemyAttack::StoneSpikes, 1, 1,
                       {{"grounded", 1},
                        {"numLines", 3},
                        {"degreesBetweenLines", 20},
                        {"numHits", 4},
                        {"hitsSpacingMultiplier", 1},
                        {"delayBetweenHits", 0.2f}});
  auto* attack = Use<EnemySpecialAttackPrefabMulti>(record, e);
  ASSERT_NE(attack, nullptr);
  EXPECT_FLOAT_EQ(attack->LineAngle(0), -20);
  EXPECT_FLOAT_EQ(attack->LineAngle(1), 0);
  EXPECT_FLOAT_EQ(attack->LineAngle(2), 20);
  std::vector<size_t> waves;
  Seconds(0.1f);
  for (int wave = 0; wave < 4; ++wave) {
    waves.push_back(Circles().size());
    if (wave < 3) Seconds(0.2f);
  }
  EXPECT_EQ(waves, (std::vector<size_t>{3, 6, 9, 12})) << "three more circles every 0.2 s";
  // Each line's circles run outward along its bearing, 2 m apart (one diameter), from 1 m out.
  std::map<std::pair<int, int>, int> grid;  // (bearing, distance) -> circles
  const Vector3 feet = e->GetFeetPosition();
  for (Vector3 p : Circles()) {
    Vector3 d = p - feet;
    d.y = 0;
    ++grid[{static_cast<int>(std::lround(std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg)),
            static_cast<int>(std::lround(d.magnitude()))}];
  }
  std::map<std::pair<int, int>, int> expected;
  for (int bearing : {-20, 0, 20})
    for (int along : {1, 3, 5, 7}) expected[{bearing, along}] = 1;
  EXPECT_EQ(grid, expected);
  Seconds(0.6f);  // 1.3 s in: the first waves have struck, the last is still filling
  EXPECT_TRUE(attack->gameObject().activeSelf());
  EXPECT_EQ(attack->numSpawned, 6);
  Seconds(0.5f);
  EXPECT_EQ(attack->numSpawned, 12);
  EXPECT_FALSE(attack->gameObject().activeSelf()) << "back after the twelfth strike";
}

TEST_F(GroundStrikeTest, TwoRingsPlaceTwentyOneStrikesAtZeroTwoAndAHalfAndFiveMetres) {
  EXPECT_EQ(EnemySpecialAttackManyRandom::PointsOnRing(1), 7);
  EXPECT_EQ(EnemySpecialAttackManyRandom::PointsOnRing(2), 13);
  EXPECT_EQ(EnemySpecialAttackManyRandom::PointsOnRing(3), 19);
  EXPECT_EQ(EnemySpecialAttackManyRandom::PointsOnRing(4), 26);
  EXPECT_EQ(EnemySpecialAttackManyRandom::PointsOnRing(0), 1);
  Enemy* e = Attacker();
  const Vector3 centre{2, 0, 3};
  PlacePlayer(centre + Vector3(0, 1.1f, 0));
  auto record = Record(
      "Rings", "EnemySpecialAttackManyRandom", EEnemyAttack::BonePillar, 1, 1,
      {{"grounded", 1}, {"predictive", 0}, {"circles", 2}, {"delayBetweenCircles", 0.2f}, {"margin", 0.5f}});
  auto* attack = Use<EnemySpecialAttackManyRandom>(record, e);
  ASSERT_NE(attack, nullptr);
  Seconds(0.5f);
  const std::vector<float> d = Distances(Circles(), centre);
  ASSERT_EQ(d.size(), 21u);
  EXPECT_EQ(std::count(d.begin(), d.end(), 0.0f), 1);
  EXPECT_EQ(std::count(d.begin(), d.end(), 2.5f), 7);
  EXPECT_EQ(std::count(d.begin(), d.end(), 5.0f), 13);
  EXPECT_EQ(attack->numToSpawn, 21);
  Seconds(1.0f);
  EXPECT_EQ(attack->numSpawned, 21);
  EXPECT_FALSE(attack->gameObject().activeSelf());

  // A ring delay above the charge time: the centre strikes first and ends the use; no ring.
  auto slow = Record("SlowRings", "EnemySpecialAttackManyRandom", EEnemyAttack::BonePillar, 0.5f, 1,
                     {{"grounded", 1}, {"circles", 2}, {"delayBetweenCircles", 1}, {"margin", 0.5f}});
  auto* late = Use<EnemySpecialAttackManyRandom>(slow, e);
  ASSERT_NE(late, nullptr);
  Seconds(0.7f);
  EXPECT_EQ(late->numSpawned, 1);
  EXPECT_FALSE(late->gameObject().activeSelf()) << "the centre's strike returned it";
  Seconds(1.5f);
  EXPECT_TRUE(Circles().empty()) << "no ring was placed";
  EXPECT_EQ(late->numToSpawn, 1);
}

// Mud and slam push the player away from the strike point (no direction at the point itself);
// mud slows for 3 s; the slam's point lies one radius in front of the enemy.
TEST_F(GroundStrikeTest, MudAndSlamPushAwayFromTheirPointAndMudSlows) {
  Enemy* e = Attacker({0, 0, 0});
  struct Row {
    const char* kind;
    Vector3 player;  // the player's body relative to the strike point
    float knockback;
    DcFlags flags;
  };
  const Row rows[] = {
      {"EnemyProjectileMud", {1.5f, 0, 0}, 8, DcFlags::BypassEvade | DcFlags::BossDamage},
      {"EnemyProjectileMud", {0, 0, 0}, 8, DcFlags::BypassEvade | DcFlags::BossDamage},
      {"EnemyGroundSlam", {0, 0.5f, 2}, 20, DcFlags::None},
      {"EnemyGroundSlam", {0, 0, 0}, 20, DcFlags::None},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.kind) + " at " + std::to_string(r.player.x) + "," +
                 std::to_string(r.player.z));
    recorder.hits.clear();
    effects.RemoveAllStatusEffects();
    const bool mud = std::string(r.kind) == "EnemyProjectileMud";
    PlacePlayer({5, 1.1f, 5});
    std::map<std::string, float, std::less<>> fields;
    if (mud) fields = {{"grounded", 1}, {"predictive", 0}};
    auto record =
        Record("Splash" + std::to_string(n++), r.kind, EEnemyAttack::MudSplash, 0.5f, 3, fields, false);
    auto* attack = Use<EnemySpecialAttackPrefab>(record, e);
    ASSERT_NE(attack, nullptr);
    const Vector3 point = attack->transform().position();
    if (mud) {
      EXPECT_NEAR((point - Vector3(5, 0, 5)).magnitude(), 0, 0.05f) << "below the player";
    } else {
      // The enemy's own position lies on the circle's edge: one radius behind the point.
      const Vector3 ahead = point - e->GetFeetPosition();
      EXPECT_NEAR(ahead.magnitude(), 3, 0.01f);
      EXPECT_NEAR(Vector3::Dot(ahead.normalized(), e->transform().forward()), 1, 1e-3f);
    }
    PlacePlayer(point + r.player);
    Seconds(0.6f);
    ASSERT_EQ(recorder.hits.size(), 1u);
    const HitRecorder::Hit& hit = recorder.hits[0];
    EXPECT_FLOAT_EQ(hit.knockback, r.knockback);
    if (r.player == Vector3::zero)
      EXPECT_EQ(hit.direction, Vector3::zero) << "no push at the point itself";
    else
      EXPECT_NEAR((hit.direction - r.player.normalized()).magnitude(), 0, 0.02f) << hit.direction;
    EXPECT_EQ(hit.flags, r.flags);
    EXPECT_EQ(effects.HasStatusEffect(EStatusEffect::Slow), mud);
    Seconds(2.1f);
    EXPECT_FALSE(attack->gameObject().activeSelf()) << "back in its pool";
  }
}

TEST_F(GroundStrikeTest, ASlamWithoutItsAttackerDoesNothingAndGoesBack) {
  auto record = Record("Slam", "EnemyGroundSlam", EEnemyAttack::GroundSlam, 0.5f, 3, {}, false);
  auto* slam = Use<EnemyGroundSlam>(record, nullptr);
  ASSERT_NE(slam, nullptr);
  EXPECT_TRUE(Circles().empty());
  EXPECT_FALSE(slam->gameObject().activeSelf());
  Seconds(1);
  EXPECT_TRUE(recorder.hits.empty());
}

// The lob flies a parabola from the enemy's centre onto the target, highest (arcHeight over the
// straight line) halfway, lands as its circle fills, names its attacker and goes back at once.
TEST_F(GroundStrikeTest, TheLobPeaksHalfwayLandsWithItsStrikeAndNamesItsAttacker) {
  Enemy* e = Attacker({10, 0, 0});
  for (float chargeTime : {1.0f, 2.0f}) {
    SCOPED_TRACE(chargeTime);
    recorder.hits.clear();
    PlacePlayer({0, 1.1f, 0});
    auto record = Record("Lob" + std::to_string(chargeTime), "EnemySpecialAttackCactusProjectile",
                         EEnemyAttack::CactusProjectile, chargeTime, 2,
                         {{"grounded", 1}, {"predictive", 0}, {"arcHeight", 12}}, false);
    auto* lob = Use<EnemySpecialAttackCactusProjectile>(record, e);
    ASSERT_NE(lob, nullptr);
    EXPECT_NEAR((lob->startPos - e->GetCenterPosition()).magnitude(), 0, 1e-3f);
    EXPECT_NEAR((lob->impactPos - Vector3(0, 0, 0)).magnitude(), 0, 0.05f);
    const Vector3 middle = (lob->startPos + lob->impactPos) * 0.5f;
    EXPECT_NEAR(lob->FlightPoint(chargeTime * 0.5f, chargeTime).y, middle.y + 12, 1e-3f) << "the peak";
    EXPECT_NEAR(lob->FlightPoint(chargeTime * 0.25f, chargeTime).y,
                lob->startPos.y + (lob->impactPos.y - lob->startPos.y) * 0.25f + 12 * 0.75f, 1e-3f);
    Seconds(chargeTime * 0.5f);
    EXPECT_NEAR(lob->transform().position().y, middle.y + 12, 0.3f) << "in flight, at its height";
    Seconds(chargeTime * 0.5f + 0.1f);
    ASSERT_EQ(recorder.hits.size(), 1u) << "landed on the player with the strike";
    EXPECT_FLOAT_EQ(recorder.hits[0].knockback, 4);
    EXPECT_EQ(recorder.hits[0].enemy, e);
    EXPECT_EQ(recorder.hits[0].flags, DcFlags::None);
    EXPECT_FALSE(lob->gameObject().activeSelf());
  }
}

// A released attacker's object returns at once; its circles keep filling and still strike.
TEST_F(GroundStrikeTest, AReleasedAttackersObjectReturnsAtOnceAndItsCirclesStillStrike) {
  Enemy* e = Attacker();
  const Vector3 centre{0, 0, 0};
  PlacePlayer(centre + Vector3(0, 1.1f, 0));
  auto record = Record("Rings", "EnemySpecialAttackManyRandom", EEnemyAttack::BonePillar, 1, 1,
                       {{"grounded", 1}, {"circles", 1}, {"delayBetweenCircles", 0.1f}, {"margin", 0.5f}});
  auto* attack = Use<EnemySpecialAttackManyRandom>(record, e);
  ASSERT_NE(attack, nullptr);
  Seconds(0.3f);
  ASSERT_EQ(Circles().size(), 8u);
  e->ReleaseToPool();
  EXPECT_FALSE(attack->gameObject().activeSelf()) << "returned with its attacker";
  EXPECT_EQ(Circles().size(), 8u) << "the circles stay";
  // Reused at once by another attacker: the old circles' strikes do not count toward it.
  Enemy* other = Attacker({20, 0, 0});
  PlacePlayer({30, 1.1f, 30});
  auto* again = Use<EnemySpecialAttackManyRandom>(record, other);
  ASSERT_EQ(again, attack) << "the same pooled object";
  PlacePlayer(centre + Vector3(0, 1.1f, 0));
  Seconds(0.8f);
  EXPECT_EQ(recorder.hits.size(), 1u) << "the old centre circle still struck the player";
  EXPECT_EQ(again->numSpawned, 0) << "the old strikes belong to the old use";
  EXPECT_TRUE(again->gameObject().activeSelf());
}

}  // namespace
