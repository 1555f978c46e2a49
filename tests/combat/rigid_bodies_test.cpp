// Rigid-body projectiles: the flask's launch angle, lead, ground and enemy bursts, poison stacks,
// reused burst effect and quiet timeout; the whirlwind's hit interval, flight through the world
// and flat start at a target above.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "combat/projectile_rigid.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_debuff.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/physics/physics.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Throws flasks and whirlwinds at dummies and judges them by what the fixture has recorded. SetUp
// hooks three events: damage fills the hits, a spawn stores the projectile with its direction at
// that moment, and a played effect is noted before it is passed on. Fire runs the two steps that
// use a weapon and spawn its projectile, and returns that projectile. A flask may already have
// burst by then, so the tests look at the records as well as at the object. Runner builds enemies
// with a velocity, which a flask takes into account when it aims.
constexpr float kDeg = 3.14159265f / 180;

class RigidBodiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time is kept with the damage because the whirlwind test measures the gaps between hits.
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) { hits.push_back({e, dc.damage, MyTime::time}); });
    // The direction at the throw, before the engine's first step bends it.
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([this](ProjectileBase* p) {
      spawned.emplace_back(p);
      // Pushed together with the handle, so both lists share one index and back() of each speaks
      // of the same throw.
      launchDirections.push_back(p->GetMovementDirection());
    });
    // The stage's own handler is copied and still called, so the effect behaves as it would
    // without the recorder.
    auto real = CombatContext::services.playEffect;
    CombatContext::services.playEffect = [this, real](engine::GameObject& fx) {
      played.emplace_back(&fx);
      if (real) real(fx);
    };
  }
  // The event is static and outlives the fixture, while the lambda holds its this pointer. Left in
  // place, the next damage would write into a destroyed object.
  void TearDown() override { Enemy::A_Damage.Clear(); }
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, float speed, float damage = 10, float duration = 3) {
    auto data = stage->MakeWeaponData(kind);
    // The template name comes from the enum value, so EWeapon::Tornado looks up attacks/Tornado.
    data->attack = "attacks/" + std::string(engine::EnumName(kind));
    data->spawnOffset = {0, 0, 0};
    // A negative chance keeps critical hits out of the recorded damage.
    data->critChance = -0.01f;
    data->projectileSpeed = speed;
    data->damage = damage;
    data->attackDuration = duration;
    // Wide enough for the targets that stand 40 and 45 units away. An enemy out of range would not
    // be fired at.
    data->spawnProjectileRange = 60;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  ProjectileBase* Fire(WeaponBase& weapon) {
    size_t before = spawned.size();
    stage->weapons = {&weapon};
    stage->Steps(1);
    stage->weapons.clear();
    stage->Steps(1);
    // The count tells a new projectile from an older one. Null means the weapon did not fire, and
    // an inactive result means the projectile has already ended.
    return spawned.size() > before ? spawned.back().get() : nullptr;
  }
  // A dummy with a movement body the flask can lead (its steering stays off).
  Enemy* Runner(Vector3 centre, Vector3 velocity = Vector3::zero, float hp = 10000) {
    Enemy* e = stage->AddDummy(centre, hp);
    auto* body = e->gameObject().AddComponent<engine::Rigidbody>();
    // Without gravity the body keeps the height and the velocity given to it, so its path can be
    // predicted.
    body->SetUseGravity(false);
    body->SetVelocity(velocity);
    auto* movement = e->gameObject().AddComponent<EnemyMovementRb>();
    // The links are set by hand, enemy to movement and movement to body, and the component is
    // switched off so that steering cannot overwrite the velocity.
    movement->rb = body;
    movement->SetEnabled(false);
    e->enemyMovement = movement;
    return e;
  }
  // The slab is 1 high and centred at -1.5, so its top lies at y -1, one unit below the throw.
  void Floor() { stage->AddWall({0, -1.5f, 0}, {200, 1, 200}); }
  float DamageTo(const Enemy* e) const {
    float sum = 0;
    for (const Hit& h : hits)
      if (h.enemy == e) sum += h.damage;
    return sum;
  }
  static int PoisonStacks(const Enemy& e) {
    int stacks = 0;
    // A debuff may still wait in the queue or already be active, depending on when the enemy was
    // last updated. Adding both gives the same count either way.
    if (auto it = e.debuffsToAdd.find(EDebuff::Poison); it != e.debuffsToAdd.end()) stacks += it->second.stacks;
    if (auto it = e.debuffs.find(EDebuff::Poison); it != e.debuffs.end()) stacks += it->second->GetStacks();
    return stacks;
  }

  // Built before SetUp subscribes to anything, and, being declared first, destroyed after the
  // handles and pointers below.
  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  struct Hit {
    Enemy* enemy;
    float damage;
    float time;
  };
  std::vector<Hit> hits;
  std::vector<engine::Handle<ProjectileBase>> spawned;
  std::vector<engine::GameObject*> played;
  std::vector<Vector3> launchDirections;
};

TEST_F(RigidBodiesTest, TheLaunchAngleTakesTheFlatterArcAndStaysFinite) {
  struct Case {
    const char* name;
    float v, x, y, g, angle;
  };
  // From range = v² sin(2a) / g: sin(2a) is 9.81 * 20 / 400 = 0.49, so a is about 14.7 degrees.
  // The other solution, about 75.3 degrees, is the high arc that must not be chosen.
  const float flat = 0.5f * std::asin(9.81f * 20 / 400);  // the range formula's lower angle
  // At speed 10 the level reach is 100 / 9.81, about 10 units, so 100 is too far and the fallback
  // of 10 degrees applies. Straight up, speed 20 climbs about 20 units and reaches 5, while speed
  // 5 climbs 1.3 and cannot reach 50. The zero distance and zero gravity rows guard the divisions.
  for (const Case& c : {Case{"out of reach", 10, 100, 0, 9.81f, 10 * kDeg},
                        Case{"the lower of two arcs", 20, 20, 0, 9.81f, flat},
                        Case{"straight above, in reach", 20, 0, 5, 9.81f, 90 * kDeg},
                        Case{"straight above, out of reach", 5, 0, 50, 9.81f, 10 * kDeg},
                        Case{"at the flask", 20, 0, 0, 9.81f, 0},
                        Case{"no gravity", 20, 10, 3, 0, 0}}) {
    SCOPED_TRACE(c.name);
    float a = ProjectilePoisonFlask::LaunchAngle(c.v, c.x, c.y, c.g);
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_NEAR(a, c.angle, 1e-4f);
  }
}

TEST_F(RigidBodiesTest, AFlaskOutOfReachLeavesAtTenDegreesAndBurstsShortOnTheGround) {
  Floor();
  Enemy* target = Runner({0, 0, 45});
  // Speed 8 carries about 6.5 units on level ground, far less than the 45 to the target.
  auto flask = Weapon(EWeapon::PoisonFlask, 8);
  ASSERT_NE(Fire(*flask), nullptr);
  // Had it stood there at the throw, it would have been the nearer enemy and could have drawn the
  // aim.
  Enemy* byTheLanding = stage->AddDummy({2, 0, 6}, 10000);  // placed once the flask flies
  const Vector3 v = launchDirections.back();
  EXPECT_NEAR(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)), 10 * kDeg, 1e-4f);
  // The limit of 200 steps, 4 s, keeps a flask that never lands from hanging the test.
  for (int i = 0; i < 200 && spawned.back()->gameObject().activeSelf(); ++i) stage->Steps(1);
  EXPECT_FALSE(spawned.back()->gameObject().activeSelf());
  EXPECT_EQ(DamageTo(target), 0) << "fell short";
  EXPECT_GT(DamageTo(byTheLanding), 0) << "the ground burst damages around it";
  EXPECT_EQ(played.size(), 1u);
}

TEST_F(RigidBodiesTest, AFlaskLeadsItsTargetsBodyVelocity) {
  Enemy* target = Runner({0, 0, 15}, {4, 0, 0});
  auto flask = Weapon(EWeapon::PoisonFlask, 20);
  ProjectileBase* p = Fire(*flask);
  ASSERT_NE(p, nullptr);
  Vector3 d = launchDirections.back();
  // Aimed where the target will be after the flight time t = distance / speed.
  const float t = 15.0f / 20.0f;
  // The flight time is 0.75 s, so the lead point is (3, 0, 15), about 0.2 rad off the straight
  // line. The tolerance of 0.02 accepts a step's worth of movement but not a throw at the enemy's
  // present place.
  Vector3 lead = Vector3(0, 0, 15) + Vector3(4, 0, 0) * t;
  EXPECT_NEAR(std::atan2(d.x, d.z), std::atan2(lead.x, lead.z), 0.02f);
  (void)target;
}

TEST_F(RigidBodiesTest, PoisonStacksAreTheWeaponsOwnDamageValueRoundedDown) {
  struct Case {
    float value;
    int stacks;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The fraction is dropped, and the result stays between 0 and 1000. Converting NaN or a huge
  // float to int is undefined in C++, so the limits have to apply before the conversion.
  for (const Case& c : {Case{2.7f, 2}, Case{0.9f, 0}, Case{nan, 0}, Case{inf, 1000}, Case{1e9f, 1000}, Case{-3, 0}}) {
    SCOPED_TRACE(c.value);
    auto weapon = Weapon(EWeapon::PoisonFlask, 20, c.value);
    ProjectilePoisonFlask flask;
    flask.weaponBase = weapon.get();
    EXPECT_EQ(flask.GetNumPoisonStacks(), c.stacks);
  }
}

TEST_F(RigidBodiesTest, ABurstAddsSeparatePoisonStacksToEveryEnemyInIt) {
  struct Case {
    float value;
    int stacks;
  };
  std::vector<std::unique_ptr<WeaponBase>> weapons;  // their attacks outlive each round
  for (const Case& c : {Case{2.7f, 2}, Case{0.9f, 0}}) {
    SCOPED_TRACE(c.value);
    Enemy* a = Runner({0, 0, 0.9f}, Vector3::zero, 1e9f);  // inside the flask's 0.6 at the throw
    // Not touched by the flask itself, so its damage and stacks can come just from the burst.
    Enemy* b = stage->AddDummy({2, 0, 2}, 1e9f);
    weapons.push_back(Weapon(EWeapon::PoisonFlask, 20, c.value));
    ASSERT_NE(Fire(*weapons.back()), nullptr);
    EXPECT_GT(DamageTo(b), 0);
    EXPECT_EQ(PoisonStacks(*a), c.stacks);
    EXPECT_EQ(PoisonStacks(*b), c.stacks);
    // The enemies of this round are moved far off so that the next flask meets the new pair and
    // not these.
    a->transform().SetPosition({100, 0, 100});
    b->transform().SetPosition({100, 0, 110});
    engine::Physics::SyncTransforms();
    MyTime::time += 5;
  }
}

TEST_F(RigidBodiesTest, AnEnemyCloseAtTheThrowBurstsTheFlaskAtOnceAndTheEffectIsReused) {
  Floor();
  Enemy* close = Runner({0, 0, 0.9f});
  auto flask = Weapon(EWeapon::PoisonFlask, 20);
  auto* first = dynamic_cast<ProjectilePoisonFlask*>(Fire(*flask));
  ASSERT_NE(first, nullptr);
  // Fire has run no step beyond the spawn, so the burst belongs to the throw itself.
  EXPECT_FALSE(first->gameObject().activeSelf());
  EXPECT_GT(DamageTo(close), 0);
  ASSERT_EQ(played.size(), 1u);
  engine::GameObject* fx = played[0];
  EXPECT_EQ(fx->transform().parent(), nullptr) << "detached at its first burst";
  EXPECT_FLOAT_EQ(fx->transform().localScale().x, first->explosionSizeDefault.x);

  // The second throw starts somewhere else, so an effect that was reused without being moved would
  // still show x 0.
  stage->player->transform().SetPosition({5, 0, 0});
  close->transform().SetPosition({5, 0, 0.9f});
  engine::Physics::SyncTransforms();
  // Lets the weapon's cooldown pass, because the same weapon fires again.
  MyTime::time += 5;
  auto* second = dynamic_cast<ProjectilePoisonFlask*>(Fire(*flask));
  ASSERT_EQ(second, first) << "the pool gives the same flask back";
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[1], fx) << "the same effect object, moved";
  EXPECT_NEAR(fx->transform().position().x, 5, 1e-3f);
}

TEST_F(RigidBodiesTest, AFlaskThatTimesOutInTheAirDoesNotBurst) {
  Enemy* target = Runner({0, 0, 40});
  // At speed 30 the flask covers about 9 units in 0.3 s. There is no floor here and the enemy is
  // 40 away, so time is all that can end it.
  auto flask = Weapon(EWeapon::PoisonFlask, 30, 10, /*duration=*/0.3f);
  ProjectileBase* p = Fire(*flask);
  ASSERT_NE(p, nullptr);
  stage->Steps(30);
  EXPECT_FALSE(p->gameObject().activeSelf());
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(DamageTo(target), 0);
}

TEST_F(RigidBodiesTest, AWhirlwindHitsAnEnemyOnceEveryHalfSecondThroughBothChecks) {
  Enemy* target = stage->AddDummy({0, 0, 1.5f}, 1e9f);
  // At 0.2 units per second the whirlwind drifts about 0.26 in the whole test and stays on the
  // enemy.
  auto tornado = Weapon(EWeapon::Tornado, 0.2f);
  ProjectileBase* p = Fire(*tornado);
  ASSERT_NE(p, nullptr);
  stage->Steps(static_cast<int>(1.3f / 0.02f));
  std::vector<float> times;
  for (const Hit& h : hits)
    if (h.enemy == target) times.push_back(h.time);
  // Over 1.3 s, hits about 0.5 s apart fall near 0, 0.5 and 1.0 s. Two checks with separate
  // records would produce more.
  ASSERT_EQ(times.size(), 3u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.5f - 1e-4f);
}

TEST_F(RigidBodiesTest, AWhirlwindPassesThroughGroundAndObjects) {
  stage->AddWall({0, 0, 3}, {6, 6, 1}, combattest::kObject);
  stage->AddWall({0, -1.5f, 0}, {60, 1, 60});
  stage->AddDummy({0, 0, 12}, 1e9f);
  auto tornado = Weapon(EWeapon::Tornado, 10);
  ProjectileBase* p = Fire(*tornado);
  ASSERT_NE(p, nullptr);
  stage->Steps(50);
  EXPECT_TRUE(p->gameObject().activeSelf());
  // The wall ends at z 3.5, so a position beyond 4 lies behind it. One second at speed 10 leaves
  // ample room.
  EXPECT_GT(p->transform().position().z, 4) << "through the wall";
}

TEST_F(RigidBodiesTest, AWhirlwindThrownAtATargetAboveMovesFlatAndSlower) {
  stage->AddDummy({0, 8, 6}, 1e9f);
  auto tornado = Weapon(EWeapon::Tornado, 10);
  auto* p = dynamic_cast<ProjectileWhirlwind*>(Fire(*tornado));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->startDirection.y, 0);
  // The target is 10 away, 8 up and 6 ahead. Dropping the height from the unit direction (0, 0.8,
  // 0.6) leaves a length of about 0.6, and it is not stretched back to 1.
  EXPECT_LT(p->startDirection.magnitude(), 0.99f);
  const Vector3 from = p->transform().position();
  stage->Steps(25);
  const Vector3 moved = p->transform().position() - from;
  EXPECT_NEAR(moved.y, 0, 1e-3f) << "no gravity";
  // Half a second at full speed would be 5 units. With the shortened direction it is about 3.
  EXPECT_LT(moved.magnitude(), 10 * 0.5f * 0.99f) << "slower than its speed";
  EXPECT_GT(moved.magnitude(), 0.5f);
}

}  // namespace
