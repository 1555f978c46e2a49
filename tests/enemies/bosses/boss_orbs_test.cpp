// The final boss's orbs on an enemy stage with a floating player: the following orb's hops and its
// freeze, the shooty orb's timeout and poison, the bleed orb's flight along the ground, their ring
// places and their one damage.
#include "enemies/bosses/boss_orbs.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/effects/player_status_effects.h"
#include "core/time/my_time.h"
#include "enemies/attacks/attack_stage.h"
#include "enemies/fight_services.h"

namespace {

using attacktest::AttackStageTest;
using engine::GameObject;
using engine::Vector3;

class BossOrbsTest : public AttackStageTest {
 protected:
  static constexpr int kOrb = 13;
  void SetUp() override {
    AttackStageTest::SetUp();
    engine::Physics::IgnoreLayerCollision(kOrb, enemytest::kEnemy, true);  // the arena's orbs pass enemies
    saved = FightServices::damageMultiplierAddition;
    FightServices::damageMultiplierAddition = [] { return 0.5f; };
    boss = Attacker({0, 0, 0});
  }
  void TearDown() override {
    FightServices::damageMultiplierAddition = saved;
    AttackStageTest::TearDown();
  }

  // An orb as the fight makes it: a copy of a template with its collider, body, explosion and trail,
  // at the boss; a single orb keeps the template's ring offset (3 m up).
  template <class Orb>
  Orb* Make() {
    GameObject* t = GameObject::CreateTemplate("Orb");
    t->SetLayer(kOrb);
    auto* orb = t->AddComponent<Orb>();
    orb->collider = t->AddComponent<engine::SphereCollider>();
    orb->collider->SetRadius(0.8f);
    orb->rb = t->AddComponent<engine::Rigidbody>();
    orb->rb->SetUseGravity(false);
    GameObject* explosion = GameObject::Create("Explosion", &t->transform());
    explosion->SetActive(false);
    orb->explosion = explosion;
    orb->trail = GameObject::Create("Trail", &t->transform());
    orb->offset = {0, 3, 0};
    GameObject* go = engine::Instantiate(*t, boss->transform().position(), engine::Quaternion::identity);
    go->SetActive(true);
    return go->GetComponent<Orb>();
  }

  Enemy* boss = nullptr;
  std::function<float()> saved;
};

TEST_F(BossOrbsTest, RingPlacesFollowTheCountAndASingleOrbKeepsItsTemplatesOffset) {
  auto* orb = Make<BossOrb>();
  struct Row {
    int count, index;
    float y;
    Vector3 expected;
  } rows[] = {
      {1, 0, -20, {0, 3, 0}},  // below two orbs: the template's own
      {2, 1, -20, {-15, -20, 0}},
      {3, 1, -10, {15 * std::cos(2.0943951f), -10, 15 * std::sin(2.0943951f)}},
      {4, 3, -15, {0, -15, -15}},
  };
  for (const Row& row : rows)
    EXPECT_LT((orb->RingOffset(row.count, row.index, row.y) - row.expected).magnitude(), 1e-3f)
        << row.count << " orbs, index " << row.index;
  EXPECT_FLOAT_EQ(BossOrbBase::GetDamage(), 27) << "18 x (1 + 0.5)";
}

TEST_F(BossOrbsTest, APhaseTwoFollowingOrbHopsEightTimesAtMostFiftyAndAHalfApartThenExplodes) {
  PlacePlayer({0, 3, 1000});  // out of reach of every hop
  auto* orb = Make<BossOrb>();
  const float t = MyTime::time;
  orb->Set(99, 2, boss, 1, 1);  // the delay argument is not read: index 1 leaves at t + 2.5
  EXPECT_EQ(orb->moveTimer, 1.0f) << "it sits on its ring at once";
  engine::Handle<GameObject> explosion = orb->explosion;
  std::vector<float> hopTimes;
  std::vector<Vector3> hopStarts;
  int seen = 0;
  engine::Handle<BossOrb> alive = orb;
  for (int frame = 0; frame < 20 * 50 && alive && !alive->IsGone(); ++frame) {
    Frames(1);
    if (alive && alive->numMoves != seen) {
      seen = alive->numMoves;
      hopTimes.push_back(MyTime::time);
      hopStarts.push_back(alive->fromPosition);
    }
  }
  ASSERT_EQ(hopTimes.size(), 8u) << "phase 2: 8 hops";
  EXPECT_NEAR(hopTimes[0] - t, 2.5f, 0.08f) << "it leaves the step after t + 2.5";
  for (size_t i = 1; i < hopTimes.size(); ++i) {
    EXPECT_NEAR(hopTimes[i] - hopTimes[i - 1], 1.3f, 0.03f) << "hop " << i;
    const float d = (hopStarts[i] - hopStarts[i - 1]).magnitude();
    EXPECT_LE(d, 52.5f + 0.5f) << "hop " << i;
    EXPECT_GE(d, 50.0f) << "hop " << i << " goes the whole 50 m and its overshoot";
  }
  EXPECT_TRUE(explosion && explosion->activeSelf()) << "it explodes after its last hop";
  EXPECT_TRUE(recorder.hits.empty());
}

TEST_F(BossOrbsTest, AFollowingOrbOnThePlayerFreezesItHurtsItAndExplodes) {
  PlacePlayer({0, 3, 12});
  auto* orb = Make<BossOrb>();
  orb->Set(0, 0, boss, 1, 0);
  engine::Handle<GameObject> explosion = orb->explosion;
  Seconds(4);
  ASSERT_EQ(recorder.hits.size(), 1u);
  const auto& hit = recorder.hits[0];
  EXPECT_FLOAT_EQ(hit.damage, 27);
  EXPECT_EQ(hit.knockback, 20);
  EXPECT_EQ(engine::EnumUnderlying(hit.flags), 11);
  EXPECT_EQ(hit.source, "Enemy");
  EXPECT_GT(hit.direction.z, 0.5f) << "from the orb toward the player";
  EXPECT_TRUE(effects.HasStatusEffect(EStatusEffect::Freeze));
  EXPECT_TRUE(explosion && explosion->activeSelf());
}

TEST_F(BossOrbsTest, AShootyOrbThatMissesIsGoneTenSecondsAfterItsSetUpWithoutExploding) {
  PlacePlayer({0, 60, 300});  // the shot flies off over the stage
  auto* orb = Make<BossOrbShooty>();
  const float t = MyTime::time;
  orb->Set(boss, 1, 1, 0);
  EXPECT_EQ(orb->speed, 85);
  engine::Handle<GameObject> explosion = orb->explosion;
  engine::Handle<GameObject> trail = orb->trail;
  engine::Handle<BossOrbShooty> alive = orb;
  Seconds(3.1f);
  ASSERT_TRUE(alive);
  EXPECT_TRUE(alive->isFired) << "fired at t + 3";
  EXPECT_GT(alive->rb->velocity().magnitude(), 80);
  PlacePlayer({0, 60, -300});  // stepped aside: the shot meets nothing
  while (alive && MyTime::time < t + 11) Frames(1);
  EXPECT_FALSE(alive);
  EXPECT_NEAR(MyTime::time - t, 10, 0.05f);
  EXPECT_FALSE(explosion) << "no explosion was left behind";
  EXPECT_FALSE(trail) << "its trail went with it";
  EXPECT_TRUE(recorder.hits.empty());
}

TEST_F(BossOrbsTest, AShootyOrbOnThePlayerPoisonsIt) {
  PlacePlayer({0, 3, 20});
  auto* orb = Make<BossOrbShooty>();
  // A shot moves 1.5 m a step: a player wide enough that no step passes it.
  playerObject->GetComponent<engine::CapsuleCollider>()->SetRadius(1.5f);
  orb->Set(boss, 0, 1, 0);
  Seconds(4);
  ASSERT_EQ(recorder.hits.size(), 1u);
  EXPECT_FLOAT_EQ(recorder.hits[0].damage, 27);
  EXPECT_TRUE(effects.HasStatusEffect(EStatusEffect::BossPoison));
}

TEST_F(BossOrbsTest, ABleedOrbAlongTheGroundKeepsFlyingAndExplodesAtItsTime) {
  PlacePlayer({0, -40, 30});  // under the floor: the orb presses on the ground toward it
  auto* orb = Make<BossOrbBleed>();
  const float t = MyTime::time;
  orb->Set(boss, 1, 1, 0);
  engine::Handle<GameObject> explosion = orb->explosion;
  engine::Handle<BossOrbBleed> alive = orb;
  Seconds(8.8f);
  ASSERT_TRUE(alive && !alive->IsGone()) << "the ground does not stop it";
  EXPECT_TRUE(alive->isFired);
  EXPECT_NEAR(alive->rb->drag(), 0.7f, 1e-6f);
  while (alive && !alive->IsGone() && MyTime::time < t + 12) Frames(1);
  EXPECT_NEAR(MyTime::time - t, 9, 0.05f) << "t + 8 + phase";
  EXPECT_TRUE(explosion && explosion->activeSelf());
  EXPECT_TRUE(recorder.hits.empty());
}

TEST_F(BossOrbsTest, ABleedOrbOnThePlayerMakesItBleed) {
  PlacePlayer({0, 3, 15});
  auto* orb = Make<BossOrbBleed>();
  orb->Set(boss, 0, 1, 0);
  Seconds(5);
  ASSERT_EQ(recorder.hits.size(), 1u);
  EXPECT_TRUE(effects.HasStatusEffect(EStatusEffect::Bleed));
}

}  // namespace
