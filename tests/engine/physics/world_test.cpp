// PhysicsWorld on its own: force timing, drag, constraints, contacts, triggers, filtering, ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/physics_scenes.h"

namespace {

using namespace engine;
using namespace quillrun_test;

constexpr float kDt = 0.02f;

BodyId AddSphereBody(PhysicsWorld& w, Vector3 p, float radius = 0.5f, int layer = 0, ColliderId* col = nullptr,
                     bool kinematic = false) {
  BodyDesc b;
  b.position = p;
  b.layer = layer;
  b.isKinematic = kinematic;
  b.sleepThreshold = 0;
  BodyId id = w.CreateBody(b);
  ColliderDesc c;
  c.shape = ColliderShape::Sphere;
  c.position = p;
  c.radius = radius;
  c.layer = layer;
  c.body = id;
  ColliderId cid = w.CreateCollider(c);
  if (col) *col = cid;
  return id;
}

ColliderId AddStaticBox(PhysicsWorld& w, Vector3 center, Vector3 size, int layer = 0, bool trigger = false) {
  ColliderDesc c;
  c.shape = ColliderShape::Box;
  c.position = center;
  c.size = size;
  c.layer = layer;
  c.isTrigger = trigger;
  return w.CreateCollider(c);
}

ColliderId AddStaticSphere(PhysicsWorld& w, Vector3 center, float radius, int layer = 0, bool trigger = false) {
  ColliderDesc c;
  c.shape = ColliderShape::Sphere;
  c.position = center;
  c.radius = radius;
  c.layer = layer;
  c.isTrigger = trigger;
  return w.CreateCollider(c);
}

// Events of the last step that involve collider x, as "Kind:other" seen from x.
std::vector<std::string> EventsFor(const PhysicsWorld& w, ColliderId x, const std::vector<ColliderId>& names,
                                   const std::vector<std::string>& labels) {
  std::vector<std::string> out;
  auto label = [&](ColliderId id) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == id) return labels[i];
    return std::string("?");
  };
  for (const ContactEvent& e : w.contactEvents()) {
    if (e.a == x) out.push_back(std::string(EnumName(e.kind)) + ":" + label(e.b));
    else if (e.b == x) out.push_back(std::string(EnumName(e.kind)) + ":" + label(e.a));
  }
  return out;
}

const ContactEvent* FindEvent(const PhysicsWorld& w, ColliderId x, ColliderId y) {
  for (const ContactEvent& e : w.contactEvents())
    if ((e.a == x && e.b == y) || (e.a == y && e.b == x)) return &e;
  return nullptr;
}

// ---- Force timing ---------------------------------------------------------------------------

struct ForceCase {
  ForceMode mode;
  float mass;
  Vector3 input;
  Vector3 expectedDelta;  // velocity change over one 0.02 s step
};

TEST(PhysicsWorldForces, ForcesApplyAtTheStepButVelocitySetsActAtOnce) {
  const ForceCase cases[] = {
      {ForceMode::Force, 2.0f, Vector3(100, 0, 0), Vector3(1.0f, 0, 0)},         // F dt / m
      {ForceMode::Acceleration, 2.0f, Vector3(0, 0, 50), Vector3(0, 0, 1.0f)},   // a dt
      {ForceMode::Impulse, 4.0f, Vector3(0, 8, 0), Vector3(0, 2.0f, 0)},         // J / m
      {ForceMode::VelocityChange, 4.0f, Vector3(3, 0, 0), Vector3(3.0f, 0, 0)},  // as given
  };
  for (const ForceCase& fc : cases) {
    SCOPED_TRACE(std::string(EnumName(fc.mode)));
    PhysicsWorld w;
    w.SetGravity(Vector3());
    BodyId b = AddSphereBody(w, Vector3(0, 10, 0));
    w.SetMass(b, fc.mass);
    w.AddForce(b, fc.input, fc.mode);
    w.SetVelocity(b, Vector3(0, 0, -5));
    // Read later in the same step: the set is visible, the force is not.
    EXPECT_EQ(w.GetVelocity(b), Vector3(0, 0, -5));
    w.Simulate(kDt);
    Vector3 v = w.GetVelocity(b);
    Vector3 expected = Vector3(0, 0, -5) + fc.expectedDelta;
    EXPECT_NEAR(v.x, expected.x, 1e-4f);
    EXPECT_NEAR(v.y, expected.y, 1e-4f);
    EXPECT_NEAR(v.z, expected.z, 1e-4f);
    // Applied once: the next step adds nothing.
    w.Simulate(kDt);
    EXPECT_NEAR((w.GetVelocity(b) - v).magnitude(), 0.0f, 1e-4f);
  }
}

TEST(PhysicsWorldForces, GravityDragAndPositionIntegrate) {
  PhysicsWorld w;
  BodyId falling = AddSphereBody(w, Vector3(0, 50, 0));
  w.Simulate(kDt);
  EXPECT_NEAR(w.GetVelocity(falling).y, -9.81f * kDt, 1e-5f);
  EXPECT_NEAR(w.GetPosition(falling).y, 50.0f - 9.81f * kDt * kDt, 1e-4f);

  w.SetGravity(Vector3());
  BodyId dragged = AddSphereBody(w, Vector3(20, 50, 0));
  w.SetDrag(dragged, 5.0f);
  w.SetVelocity(dragged, Vector3(10, 0, 0));
  w.Simulate(kDt);
  EXPECT_NEAR(w.GetVelocity(dragged).x, 10.0f / (1.0f + 5.0f * kDt), 1e-4f);

  BodyId floating = AddSphereBody(w, Vector3(-20, 50, 0));
  w.SetUseGravity(floating, false);
  w.SetGravity(Vector3(0, -9.81f, 0));
  w.Simulate(kDt);
  EXPECT_EQ(w.GetVelocity(floating), Vector3());
}

TEST(PhysicsWorldForces, ConstraintsFreezeAxes) {
  PhysicsWorld w;
  w.SetGravity(Vector3());
  BodyId b = AddSphereBody(w, Vector3(0, 5, 0));
  w.SetConstraints(b, RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
  w.AddForce(b, Vector3(100, 0, 100), ForceMode::Force);
  w.AddTorque(b, Vector3(0, 50, 0), ForceMode::Impulse);
  for (int i = 0; i < 10; ++i) w.Simulate(kDt);
  Vector3 p = w.GetPosition(b);
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_GT(p.z, 0.1f);  // the free axis moved
  EXPECT_EQ(w.GetAngularVelocity(b), Vector3());
  EXPECT_EQ(w.GetRotation(b), Quaternion::identity);

  // Without the rotation freeze the same torque spins it.
  BodyId spinner = AddSphereBody(w, Vector3(10, 5, 0));
  w.AddTorque(spinner, Vector3(0, 0.05f, 0), ForceMode::Impulse);
  w.Simulate(kDt);
  EXPECT_GT(w.GetAngularVelocity(spinner).y, 0.1f);
  EXPECT_EQ(RigidbodyConstraints::FreezeAll,
            RigidbodyConstraints::FreezePosition | RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(static_cast<int>(RigidbodyConstraints::FreezeAll), 126);
}

TEST(PhysicsWorldForces, KinematicMovePositionPushesDynamicBodies) {
  PhysicsWorld w;
  w.SetGravity(Vector3());
  BodyId pusher = AddSphereBody(w, Vector3(0, 1, 0), 0.5f, 0, nullptr, true);
  BodyId ball = AddSphereBody(w, Vector3(1.05f, 1, 0), 0.5f);
  for (int i = 1; i <= 10; ++i) {
    w.MovePosition(pusher, Vector3(0.05f * i, 1, 0));
    w.Simulate(kDt);
  }
  EXPECT_NEAR(w.GetPosition(pusher).x, 0.5f, 1e-4f);
  EXPECT_GT(w.GetPosition(ball).x, 1.2f);
  EXPECT_GT(w.GetVelocity(ball).x, 0.5f);
}

// ---- Contacts -------------------------------------------------------------------------------

TEST(PhysicsWorldContacts, BodyOnFloorSeesUpNormalAndFloorSeesDown) {
  // Both creation orders, and both tiers (a crowd body's floor contact is not Bullet's).
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant);
    bool floorFirst = (variant & 1) == 0;
    bool crowd = (variant & 2) != 0;
    PhysicsWorld w;
    if (crowd) w.SetCrowdLayers(1 << kEnemyLayer);
    TestFloor floor;
    ColliderId bodyCol;
    if (floorFirst) floor = BuildTestFloor(w);
    AddCapsuleBody(w, Vector3(0, 0.02f, 0), 0.5f, 2.0f, crowd ? kEnemyLayer : 0, &bodyCol);
    if (!floorFirst) floor = BuildTestFloor(w);
    const ContactEvent* e = nullptr;
    for (int i = 0; i < 20 && !e; ++i) {
      w.Simulate(kDt);
      e = FindEvent(w, bodyCol, floor.floor);
    }
    ASSERT_NE(e, nullptr);
    ASSERT_GT(e->pointCount, 0u);
    const ContactPoint& cp = w.contactPoints()[e->firstPoint];
    // Normals in the event point from b toward a.
    Vector3 towardBody = e->a == bodyCol ? cp.normal : -cp.normal;
    EXPECT_GT(towardBody.y, 0.99f);
    EXPECT_NEAR(cp.point.y, 0.0f, 0.05f);
    // Relative velocity is the other's minus this one's: the floor sees the body coming down.
    Vector3 relForFloor = e->a == floor.floor ? e->relativeVelocity : -e->relativeVelocity;
    EXPECT_LT(relForFloor.y, 0.0f);
  }
}

TEST(PhysicsWorldContacts, EnterStayExitAndSilentEndOnDisable) {
  for (bool crowd : {false, true}) {
    SCOPED_TRACE(crowd ? "crowd" : "bullet");
    PhysicsWorld w;
    if (crowd) w.SetCrowdLayers(1 << kEnemyLayer);
    TestFloor floor = BuildTestFloor(w);
    ColliderId col;
    BodyId body = AddCapsuleBody(w, Vector3(0, 0.0f, 0), 0.5f, 2.0f, crowd ? kEnemyLayer : 0, &col);
    std::vector<ColliderId> ids{floor.floor};
    std::vector<std::string> names{"floor"};
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
      w.Simulate(kDt);
      for (auto& s : EventsFor(w, col, ids, names)) seen.push_back(s);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"CollisionEnter:floor", "CollisionStay:floor", "CollisionStay:floor",
                                             "CollisionStay:floor"}));
    // Lift it well clear: one Exit, then nothing.
    w.SetPosition(body, Vector3(0, 10, 0));
    w.SetVelocity(body, Vector3());
    w.Simulate(kDt);
    EXPECT_EQ(EventsFor(w, col, ids, names), (std::vector<std::string>{"CollisionExit:floor"}));
    w.Simulate(kDt);
    EXPECT_TRUE(EventsFor(w, col, ids, names).empty());
    // Back on the floor, then disabled mid-contact: the pair ends without an Exit.
    w.SetPosition(body, Vector3(0, 1.0f, 0));
    w.Simulate(kDt);
    EXPECT_EQ(EventsFor(w, col, ids, names), (std::vector<std::string>{"CollisionEnter:floor"}));
    w.SetColliderEnabled(col, false);
    w.Simulate(kDt);
    EXPECT_TRUE(EventsFor(w, col, ids, names).empty());
    w.SetColliderEnabled(col, true);
    w.Simulate(kDt);
    EXPECT_EQ(EventsFor(w, col, ids, names), (std::vector<std::string>{"CollisionEnter:floor"}));
  }
}

TEST(PhysicsWorldContacts, FallingAsleepOnTheFloorIsNotLeavingIt) {
  for (bool crowd : {false, true}) {
    SCOPED_TRACE(crowd ? "crowd" : "bullet");
    PhysicsWorld w;
    if (crowd) w.SetCrowdLayers(1 << kEnemyLayer);
    TestFloor floor = BuildTestFloor(w);
    ColliderId col;
    BodyId body = AddCapsuleBody(w, Vector3(0, 0, 0), 0.5f, 2.0f, crowd ? kEnemyLayer : 0, &col);
    w.SetSleepThreshold(body, 0.005f);
    std::vector<std::string> seen;
    for (int i = 0; i < 300; ++i) {
      if (crowd && i == 50) w.Sleep(body);
      w.Simulate(kDt);
      for (auto& e : EventsFor(w, col, {floor.floor}, {"floor"})) seen.push_back(e);
    }
    EXPECT_TRUE(w.IsSleeping(body));
    ASSERT_EQ(seen.size(), 300u);
    EXPECT_EQ(seen.front(), "CollisionEnter:floor");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "CollisionStay:floor"), 299);
    EXPECT_NEAR(w.GetPosition(body).y, 1.0f, 0.02f);
  }
}

TEST(PhysicsWorldContacts, KinematicMovedByPositionGetsTriggerEventsButNoCollisions) {
  PhysicsWorld w;
  ColliderId zone = AddStaticBox(w, Vector3(5, 1, 0), Vector3(2, 2, 2), 0, true);
  ColliderId wall = AddStaticBox(w, Vector3(5, 1, 4), Vector3(2, 2, 2));
  ColliderId shot;
  BodyId projectile = AddSphereBody(w, Vector3(0, 1, 0), 0.25f, 0, &shot, true);
  std::vector<ColliderId> ids{zone, wall};
  std::vector<std::string> names{"zone", "wall"};
  std::vector<std::string> seen;
  for (int i = 1; i <= 10; ++i) {
    w.SetPosition(projectile, Vector3(i * 1.0f, 1, 0));
    w.Simulate(kDt);
    for (auto& s : EventsFor(w, shot, ids, names)) seen.push_back(s);
  }
  // x = 4..6 overlap the zone (its faces at 4 and 6, radius 0.25).
  EXPECT_EQ(seen, (std::vector<std::string>{"TriggerEnter:zone", "TriggerStay:zone", "TriggerStay:zone",
                                           "TriggerExit:zone"}));
  // A kinematic body in a static solid: no collision events (needs a dynamic body).
  w.SetPosition(projectile, Vector3(5, 1, 4));
  w.Simulate(kDt);
  w.Simulate(kDt);
  EXPECT_TRUE(EventsFor(w, shot, ids, names).empty());
}

// A floor under many bodies holds many pairs; ending them one by one in a scattered order
// (disabled, destroyed, lifted off) leaves every other pair whole, in both tiers, down to the
// floor's own list of them.
TEST(PhysicsWorldContacts, AFloorKeepsItsOtherPairsWhileSomeEnd) {
  for (bool crowd : {false, true}) {
    SCOPED_TRACE(crowd ? "crowd" : "bullet");
    PhysicsWorld w;
    if (crowd) w.SetCrowdLayers(1 << kEnemyLayer);
    ColliderId floor = AddStaticBox(w, Vector3(0, -0.5f, 0), Vector3(60, 1, 60), kGroundLayer);
    const size_t n = 40;
    std::vector<BodyId> bodies;
    std::vector<ColliderId> cols(n);
    for (size_t i = 0; i < n; ++i)
      bodies.push_back(AddCapsuleBody(w, Vector3(static_cast<float>(i % 8) * 2 - 8, 0, static_cast<float>(i / 8) * 2 - 4),
                                      0.5f, 2.0f, kEnemyLayer, &cols[i]));
    for (int i = 0; i < 5; ++i) w.Simulate(kDt);
    std::vector<bool> gone(n, false);
    for (size_t k = 0; k < n / 2; ++k) {
      const size_t i = (k * 17 + 5) % n;  // every body once, scattered
      if (k % 3 == 0) w.SetBodyEnabled(bodies[i], false);
      else if (k % 3 == 1) w.DestroyBody(bodies[i]);
      else w.SetPosition(bodies[i], Vector3(static_cast<float>(i), 40, 0));
      gone[i] = true;
      w.Simulate(kDt);
      for (size_t j = 0; j < n; ++j) {
        if (gone[j]) continue;
        const ContactEvent* e = FindEvent(w, cols[j], floor);
        ASSERT_TRUE(e && e->kind == ContactEventKind::CollisionStay) << "body " << j << " after ending " << i;
      }
    }
    // The floor switched off ends all of its pairs without an Exit; on again, the rest touch anew.
    w.SetColliderEnabled(floor, false);
    w.Simulate(kDt);
    for (const ContactEvent& e : w.contactEvents()) EXPECT_FALSE(e.a == floor || e.b == floor);
    w.SetColliderEnabled(floor, true);
    w.Simulate(kDt);
    for (size_t j = 0; j < n; ++j) {
      if (gone[j]) continue;
      const ContactEvent* e = FindEvent(w, cols[j], floor);
      EXPECT_TRUE(e && e->kind == ContactEventKind::CollisionEnter) << "body " << j;
    }
  }
}

TEST(PhysicsWorldContacts, PairsReportInCreationOrder) {
  PhysicsWorld w;
  w.SetGravity(Vector3());
  ColliderId ball;
  AddSphereBody(w, Vector3(0, 1, 0), 0.5f, 0, &ball);
  ColliderId t3 = AddStaticSphere(w, Vector3(0.3f, 1, 0), 0.5f, 0, true);
  ColliderId t1 = AddStaticSphere(w, Vector3(-0.3f, 1, 0), 0.5f, 0, true);
  ColliderId t2 = AddStaticSphere(w, Vector3(0, 1.3f, 0), 0.5f, 0, true);
  w.Simulate(kDt);
  std::vector<ColliderId> ids{t1, t2, t3};
  std::vector<std::string> names{"t1", "t2", "t3"};
  EXPECT_EQ(EventsFor(w, ball, ids, names),
            (std::vector<std::string>{"TriggerEnter:t3", "TriggerEnter:t1", "TriggerEnter:t2"}));
  // A pair that forms later comes after the older ones, even though its collider is older.
  ColliderId late = AddStaticSphere(w, Vector3(0, 0.7f, 0), 0.5f, 0, true);
  ids.push_back(late), names.push_back("late");
  w.Simulate(kDt);
  EXPECT_EQ(EventsFor(w, ball, ids, names), (std::vector<std::string>{"TriggerStay:t3", "TriggerStay:t1",
                                                                      "TriggerStay:t2", "TriggerEnter:late"}));
}

// ---- Filtering ------------------------------------------------------------------------------

TEST(PhysicsWorldFiltering, LayerMatrixAndIgnoreCollision) {
  PhysicsWorld w;
  TestFloor floor = BuildTestFloor(w);
  EXPECT_FALSE(w.GetIgnoreLayerCollision(3, kGroundLayer));
  w.IgnoreLayerCollision(3, kGroundLayer);
  EXPECT_TRUE(w.GetIgnoreLayerCollision(kGroundLayer, 3));  // symmetric
  BodyId ghost = AddSphereBody(w, Vector3(0, 1, 0), 0.5f, 3);
  ColliderId pairedCol;
  BodyId paired = AddSphereBody(w, Vector3(2, 1, 0), 0.5f, 0, &pairedCol);
  w.IgnoreCollision(pairedCol, floor.floor);
  EXPECT_TRUE(w.GetIgnoreCollision(floor.floor, pairedCol));
  BodyId normal = AddSphereBody(w, Vector3(-2, 1, 0), 0.5f, 0);
  for (int i = 0; i < 50; ++i) w.Simulate(kDt);
  EXPECT_LT(w.GetPosition(ghost).y, -1.0f);
  EXPECT_LT(w.GetPosition(paired).y, -1.0f);
  EXPECT_NEAR(w.GetPosition(normal).y, 0.5f, 0.05f);

  // Turning the layer pair back on at run time takes effect.
  w.IgnoreLayerCollision(3, kGroundLayer, false);
  w.SetPosition(ghost, Vector3(0, 1, 0));
  w.SetVelocity(ghost, Vector3());
  // Disabling a collider forgets its ignore pairs.
  w.SetColliderEnabled(pairedCol, false);
  EXPECT_FALSE(w.GetIgnoreCollision(floor.floor, pairedCol));
  w.SetColliderEnabled(pairedCol, true);
  w.SetPosition(paired, Vector3(2, 1, 0));
  w.SetVelocity(paired, Vector3());
  for (int i = 0; i < 50; ++i) w.Simulate(kDt);
  EXPECT_NEAR(w.GetPosition(ghost).y, 0.5f, 0.05f);
  EXPECT_NEAR(w.GetPosition(paired).y, 0.5f, 0.05f);
}

// A collider moved to another layer at run time meets what its new layer meets, both ways.
TEST(PhysicsWorldFiltering, ALayerChangeAtRunTimeTakesEffectBothWays) {
  PhysicsWorld w;
  TestFloor floor = BuildTestFloor(w);
  w.IgnoreLayerCollision(3, kGroundLayer);
  ColliderId col;
  BodyId ball = AddSphereBody(w, Vector3(0, 1, 0), 0.5f, 5, &col);
  for (int i = 0; i < 50; ++i) w.Simulate(kDt);
  ASSERT_NEAR(w.GetPosition(ball).y, 0.5f, 0.05f) << "layer 5 stands on the floor";
  w.SetColliderLayer(col, 3);
  for (int i = 0; i < 50; ++i) w.Simulate(kDt);
  EXPECT_LT(w.GetPosition(ball).y, -1.0f) << "layer 3 falls through it";
  w.SetColliderLayer(col, 5);
  w.SetPosition(ball, Vector3(0, 1, 0));
  w.SetVelocity(ball, Vector3());
  for (int i = 0; i < 50; ++i) w.Simulate(kDt);
  EXPECT_NEAR(w.GetPosition(ball).y, 0.5f, 0.05f) << "back on layer 5, it stands again";
  (void)floor;
}

// ---- Crowds ---------------------------------------------------------------------------------

TEST(PhysicsWorldCrowd, CrowdStandsOnTheFloorApartAndStaysVisibleToQueries) {
  PhysicsWorld w;
  CrowdArena arena = BuildCrowdArena(w, 60, 3);
  arena.speed = 8.0f;  // 20 s at 8 m/s brings the farthest (100 m out) to the centre
  for (int i = 0; i < 1000; ++i) {
    arena.Steer(w);
    w.Simulate(kDt);
  }
  // They gathered round the target without sinking into the floor or into each other.
  float worst = 0.0f;
  for (size_t i = 0; i < arena.enemies.size(); ++i) {
    Vector3 p = w.GetPosition(arena.enemies[i]);
    EXPECT_NEAR(p.y, 1.0f, 0.05f);
    EXPECT_LT(Vector3(p.x, 0, p.z).magnitude(), 12.0f);
    for (size_t j = i + 1; j < arena.enemies.size(); ++j) {
      Vector3 q = w.GetPosition(arena.enemies[j]);
      float d = Vector3(p.x - q.x, 0, p.z - q.z).magnitude();
      worst = std::max(worst, 1.0f - d);
    }
  }
  EXPECT_LT(worst, 0.35f);  // overlap of two radius-0.5 bodies, in metres
  // A crowd body still blocks rays and shows in overlaps.
  Vector3 p = w.GetPosition(arena.enemies[0]);
  RaycastHit hit;
  ASSERT_TRUE(w.Raycast(p + Vector3(0, 5, 0), Vector3(0, -1, 0), &hit, 10.0f, 1 << kEnemyLayer));
  EXPECT_EQ(hit.bodyId, arena.enemies[0]);
  EXPECT_NEAR(hit.point.y, 2.0f, 0.05f);
  EXPECT_FALSE(w.OverlapSphere(p, 0.1f, 1 << kEnemyLayer).empty());
}

TEST(PhysicsWorldCrowd, CrowdBodiesClimbRampsAndStopAtWalls) {
  PhysicsWorld w;
  w.SetCrowdLayers(1 << kEnemyLayer);
  BuildTestFloor(w);
  BodyId upRamp = AddCapsuleBody(w, Vector3(4, 0, 0), 0.5f, 2.0f, kEnemyLayer);
  BodyId atWall = AddCapsuleBody(w, Vector3(-3, 0, 0), 0.5f, 2.0f, kEnemyLayer);
  for (int i = 0; i < 100; ++i) {
    w.SetVelocity(upRamp, Vector3(3, w.GetVelocity(upRamp).y, 0));
    w.SetVelocity(atWall, Vector3(-3, w.GetVelocity(atWall).y, 0));
    w.Simulate(kDt);
  }
  Vector3 r = w.GetPosition(upRamp);
  EXPECT_GT(r.x, 7.0f);
  EXPECT_GT(r.y, 1.0f + (r.x - 5.0f) * 0.5f);  // above the 30 degree slope surface line
  Vector3 wl = w.GetPosition(atWall);
  EXPECT_NEAR(wl.x, -5.0f, 0.05f);  // the wall's face is at -5.5; radius 0.5
}

TEST(PhysicsWorldCrowd, CrowdBodiesTouchMeshEdgesAndCornersTheyReach) {
  // A flat mesh ledge, x in [-2, 0] and z in [-2, 2] at y = 0. Each sphere sits outside the ledge
  // but over its edge or corner, where only the 3D distance (not the height or the sideways gap
  // alone) says whether it reaches.
  struct Case {
    Vector3 center;
    bool touches;
  };
  const Case cases[] = {
      {Vector3(0.30f, 0.35f, 0.0f), true},   // over the long edge, 0.46 from it
      {Vector3(0.45f, 0.10f, 0.0f), true},   // beside the edge, nearly level with it
      {Vector3(0.10f, 0.45f, 1.0f), true},   // almost above the edge
      {Vector3(0.25f, 0.30f, 2.20f), true},  // off the corner, 0.44 from it
      {Vector3(-1.0f, 0.45f, 2.20f), true},  // over the short edge, 0.49 from it
      {Vector3(0.40f, 0.40f, 0.0f), false},  // 0.57 from the edge
      {Vector3(0.35f, 0.35f, 2.35f), false}, // 0.61 from the corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center.x << " " << c.center.y << " " << c.center.z);
    PhysicsWorld w;
    w.SetCrowdLayers(1 << kEnemyLayer);
    ColliderDesc d;
    d.shape = ColliderShape::Mesh;
    d.layer = kGroundLayer;
    d.mesh = MakeRamp(-2.0f, 0.0f, 0.0f, 4.0f);
    ColliderId ledge = w.CreateCollider(d);
    ColliderId col;
    BodyId body = AddSphereBody(w, c.center, 0.5f, kEnemyLayer, &col);
    w.SetUseGravity(body, false);
    w.Simulate(kDt);
    const ContactEvent* e = FindEvent(w, col, ledge);
    ASSERT_EQ(e != nullptr, c.touches);
    Vector3 p = w.GetPosition(body);
    Vector3 nearest(std::clamp(p.x, -2.0f, 0.0f), 0.0f, std::clamp(p.z, -2.0f, 2.0f));
    if (!c.touches) {
      EXPECT_EQ(p, c.center);
      continue;
    }
    // Pushed clear of the ledge, and the contact faces away from it.
    EXPECT_GT((p - nearest).magnitude(), 0.5f - 1e-3f);
    ASSERT_GT(e->pointCount, 0u);
    const ContactPoint& cp = w.contactPoints()[e->firstPoint];
    Vector3 towardBody = e->a == col ? cp.normal : -cp.normal;
    EXPECT_GT(Vector3::Dot(towardBody, Vector3::Normalize(c.center - nearest)), 0.9f);
  }
}

// A crowd body is stepped outside Bullet, but it meets triggers and other bodies as any body
// does: the same trigger events in both tiers, and a solid contact with another tier's body
// pushes both apart and reports collision contacts with their normals.
TEST(PhysicsWorldCrowd, CrowdBodiesMeetTriggersAndOtherBodiesAsAnyBodyDoes) {
  std::vector<std::string> tiers[2];
  for (bool crowd : {false, true}) {
    SCOPED_TRACE(crowd ? "crowd" : "bullet");
    PhysicsWorld w;
    if (crowd) w.SetCrowdLayers(1 << kEnemyLayer);
    AddStaticBox(w, Vector3(0, -0.5f, 0), Vector3(60, 1, 60), kGroundLayer);
    ColliderId zone = AddStaticBox(w, Vector3(4, 1, 0), Vector3(2, 2, 2), 0, true);
    ColliderId walker;
    BodyId body = AddCapsuleBody(w, Vector3(0, 0, 0), 0.5f, 2.0f, kEnemyLayer, &walker);
    std::vector<std::string>& seen = tiers[crowd ? 1 : 0];
    for (int i = 0; i < 150; ++i) {
      w.SetVelocity(body, Vector3(3, w.GetVelocity(body).y, 0));
      w.Simulate(kDt);
      for (const std::string& e : EventsFor(w, walker, {zone}, {"zone"}))
        if (e.ends_with(":zone") && (seen.empty() || seen.back() != e)) seen.push_back(e);
    }
    EXPECT_GT(w.GetPosition(body).x, 8.0f);
  }
  const std::vector<std::string> expected = {"TriggerEnter:zone", "TriggerStay:zone", "TriggerExit:zone"};
  EXPECT_EQ(tiers[0], expected);
  EXPECT_EQ(tiers[1], expected);

  PhysicsWorld w;
  w.SetCrowdLayers(1 << kEnemyLayer);
  AddStaticBox(w, Vector3(0, -0.5f, 0), Vector3(60, 1, 60), kGroundLayer);
  ColliderId enemyCol, ballCol;
  BodyId enemy = AddCapsuleBody(w, Vector3(0, 0, 0), 0.5f, 2.0f, kEnemyLayer, &enemyCol);
  BodyId ball = AddSphereBody(w, Vector3(3, 1, 0), 0.5f, kPlayerLayer, &ballCol);
  bool touched = false;
  float deepest = 0.0f;
  for (int i = 0; i < 100; ++i) {
    w.SetVelocity(enemy, Vector3(4, w.GetVelocity(enemy).y, 0));
    w.Simulate(kDt);
    deepest = std::max(deepest, 1.0f - (w.GetPosition(ball).x - w.GetPosition(enemy).x));
    if (const ContactEvent* e = FindEvent(w, enemyCol, ballCol)) {
      ASSERT_GT(e->pointCount, 0u);
      const ContactPoint& cp = w.contactPoints()[e->firstPoint];
      // From b toward a: with the enemy as a, the normal points back along -x.
      Vector3 n = e->a == enemyCol ? cp.normal : -cp.normal;
      EXPECT_LT(n.x, -0.9f);
      touched = true;
    }
  }
  EXPECT_TRUE(touched);
  EXPECT_LT(deepest, 0.2f) << "the two never sink far into each other";
  EXPECT_GT(w.GetPosition(ball).x, 6.0f) << "the enemy pushed the ball ahead of it";
}

// A sleeping crowd body stays put, and a kinematic body moved into it wakes it and shoves it aside.
TEST(PhysicsWorldCrowd, AKinematicBodyWakesASleepingCrowdBodyAndShovesIt) {
  PhysicsWorld w;
  w.SetCrowdLayers(1 << kEnemyLayer);
  AddStaticBox(w, Vector3(0, -0.5f, 0), Vector3(60, 1, 60), kGroundLayer);
  BodyDesc bd;
  bd.position = Vector3(0, 1, 0);
  bd.constraints = RigidbodyConstraints::FreezeRotation;
  BodyId enemy = w.CreateBody(bd);
  ColliderDesc cd;
  cd.shape = ColliderShape::Capsule;
  cd.position = bd.position;
  cd.radius = 0.5f;
  cd.height = 2.0f;
  cd.layer = kEnemyLayer;
  cd.body = enemy;
  w.CreateCollider(cd);
  for (int i = 0; i < 20; ++i) w.Simulate(kDt);
  w.Sleep(enemy);
  for (int i = 0; i < 20; ++i) w.Simulate(kDt);
  ASSERT_TRUE(w.IsSleeping(enemy));
  EXPECT_NEAR(w.GetPosition(enemy).x, 0.0f, 1e-4f);
  BodyId pusher = AddSphereBody(w, Vector3(-3, 1, 0), 0.5f, kPlayerLayer, nullptr, true);
  for (int i = 0; i < 60; ++i) {
    w.MovePosition(pusher, Vector3(-3 + 0.1f * static_cast<float>(i + 1), 1, 0));
    w.Simulate(kDt);
  }
  EXPECT_FALSE(w.IsSleeping(enemy));
  EXPECT_GT(w.GetPosition(enemy).x, 2.5f) << "pushed ahead of the pusher (now at x = 3)";
}

// Queries see crowd bodies where they are now: moved between steps one by one or by the hundred,
// left out by a mask without their layer or while disabled.
TEST(PhysicsWorldCrowd, QueriesFindCrowdBodiesWhereverTheyWereMoved) {
  PhysicsWorld w;
  w.SetCrowdLayers(1 << kEnemyLayer);
  AddStaticBox(w, Vector3(0, -0.5f, 0), Vector3(400, 1, 400), kGroundLayer);
  std::vector<BodyId> enemies;
  for (int i = 0; i < 300; ++i)
    enemies.push_back(AddCapsuleBody(w, Vector3(static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2), 0.5f,
                                     2.0f, kEnemyLayer));
  w.Simulate(kDt);
  auto hitAt = [&](Vector3 p, int mask) -> BodyId {
    RaycastHit hit;
    if (!w.Raycast(p + Vector3(0, 10, 0), Vector3(0, -1, 0), &hit, 20.0f, mask)) return BodyId();
    return hit.bodyId;
  };
  const int enemyMask = 1 << kEnemyLayer;
  ASSERT_EQ(hitAt(w.GetPosition(enemies[7]), enemyMask), enemies[7]);
  // One moved: found at its new place (a ray and an overlap), not at its old one.
  Vector3 before = w.GetPosition(enemies[7]);
  w.SetPosition(enemies[7], Vector3(-100, 1, -100));
  EXPECT_EQ(hitAt(Vector3(-100, 1, -100), enemyMask), enemies[7]);
  EXPECT_EQ(hitAt(before, enemyMask), BodyId());
  EXPECT_EQ(w.OverlapSphere(Vector3(-100, 1, -100), 0.2f, enemyMask).size(), 1u);
  EXPECT_EQ(hitAt(Vector3(-100, 1, -100), 1 << kGroundLayer), BodyId()) << "the floor is under it, not at it";
  // Every one moved far away: all found there, none where they were.
  for (size_t i = 0; i < enemies.size(); ++i)
    w.SetPosition(enemies[i], Vector3(100 + static_cast<float>(i % 20) * 2, 1, 100 + static_cast<float>(i / 20) * 2));
  for (size_t i = 0; i < enemies.size(); i += 37)
    EXPECT_EQ(hitAt(w.GetPosition(enemies[i]), enemyMask), enemies[i]) << i;
  EXPECT_TRUE(w.OverlapSphere(Vector3(0, 1, 0), 30.0f, enemyMask).empty());
  EXPECT_EQ(w.OverlapSphere(Vector3(119, 1, 129), 60.0f, enemyMask).size(), enemies.size());
  // Disabled: out of queries; enabled again: back.
  w.SetBodyEnabled(enemies[0], false);
  EXPECT_EQ(hitAt(w.GetPosition(enemies[0]), enemyMask), BodyId());
  w.SetBodyEnabled(enemies[0], true);
  EXPECT_EQ(hitAt(w.GetPosition(enemies[0]), enemyMask), enemies[0]);
}

// A body joins the crowd tier or leaves it when its layer or the crowd layers change, keeping its
// pose and going on at its speed (less the floor's friction in Bullet's tier), on the floor in
// either tier.
TEST(PhysicsWorldCrowd, ABodyChangesTierWithItsLayerAndKeepsItsMotion) {
  PhysicsWorld w;
  w.SetCrowdLayers(1 << kEnemyLayer);
  AddStaticBox(w, Vector3(0, -0.5f, 0), Vector3(60, 1, 60), kGroundLayer);
  ColliderId col;
  BodyId body = AddCapsuleBody(w, Vector3(0, 0, 0), 0.5f, 2.0f, kEnemyLayer, &col);
  for (int step = 0; step < 240; ++step) {
    if (step == 60) w.SetColliderLayer(col, kPlayerLayer);  // out of the crowd
    if (step == 120) w.SetColliderLayer(col, kEnemyLayer);  // back in
    if (step == 180) w.SetCrowdLayers(0);                  // the crowd tier off
    Vector3 before = w.GetPosition(body);
    w.SetVelocity(body, Vector3(1, w.GetVelocity(body).y, 0));
    w.Simulate(kDt);
    Vector3 after = w.GetPosition(body);
    EXPECT_GT(after.x - before.x, 0.8f * kDt) << "step " << step;
    EXPECT_LT(after.x - before.x, 1.01f * kDt) << "step " << step;
    EXPECT_NEAR(after.y, 1.0f, 0.05f) << "step " << step;
  }
}

// A crowd body keeps its own record of its motion and settings; whatever the game sets on it must
// reach that record as it reaches a body of Bullet's. Two spheres in free flight, one in each tier,
// get the same calls and must move alike.
TEST(PhysicsWorldCrowd, InFreeFlightACrowdBodyAnswersEveryCallAsABodyOfBulletsTierDoes) {
  PhysicsWorld w;
  w.SetCrowdLayers(1 << kEnemyLayer);
  const Vector3 startCrowd(-50, 100, 0), startOther(50, 100, 0);
  ColliderId crowdCol, otherCol;
  const BodyId crowd = AddSphereBody(w, startCrowd, 0.5f, kEnemyLayer, &crowdCol);
  const BodyId other = AddSphereBody(w, startOther, 0.5f, kPlayerLayer, &otherCol);
  auto both = [&](auto&& call) { call(crowd, startCrowd, crowdCol), call(other, startOther, otherCol); };
  w.Simulate(kDt);  // the first step files the new layer settings, which reads every record again
  for (int step = 0; step < 260; ++step) {
    switch (step) {
      case 0: both([&](BodyId b, Vector3, ColliderId) { w.SetVelocity(b, Vector3(3, 4, 0)), w.SetDrag(b, 0.5f); }); break;
      case 10: both([&](BodyId b, Vector3, ColliderId) { w.SetUseGravity(b, false); }); break;
      case 20: both([&](BodyId b, Vector3, ColliderId) { w.AddForce(b, Vector3(0, 2, 0), ForceMode::Impulse); }); break;
      case 30: both([&](BodyId b, Vector3, ColliderId) { w.SetConstraints(b, RigidbodyConstraints::FreezePositionX); }); break;
      case 40:
        both([&](BodyId b, Vector3, ColliderId) { w.SetMass(b, 4), w.AddForce(b, Vector3(0, 0, 40), ForceMode::Force); });
        break;
      case 50: both([&](BodyId b, Vector3, ColliderId) { w.MovePosition(b, w.GetPosition(b) + Vector3(0, 0, 1)); }); break;
      case 60: both([&](BodyId b, Vector3, ColliderId) { w.SetAngularVelocity(b, Vector3(0, 2, 0)), w.SetAngularDrag(b, 1); }); break;
      case 70: both([&](BodyId b, Vector3, ColliderId) { w.Sleep(b); }); break;
      case 80: both([&](BodyId b, Vector3, ColliderId) { w.WakeUp(b), w.SetVelocity(b, Vector3(0, -1, 2)); }); break;
      case 90:
        both([&](BodyId b, Vector3 start, ColliderId) {
          w.SetPosition(b, start + Vector3(0, 5, 0)), w.SetRotation(b, Quaternion::Euler(0, 90, 0));
          w.SetUseGravity(b, true), w.SetConstraints(b, RigidbodyConstraints::None), w.SetDrag(b, 0);
        });
        break;
      case 100: both([&](BodyId b, Vector3, ColliderId c) { w.SetSleepThreshold(b, 1e4f), w.SetColliderQuiet(c, true); }); break;
    }
    w.Simulate(kDt);
    SCOPED_TRACE("step " + std::to_string(step));
    const Vector3 pc = w.GetPosition(crowd) - startCrowd, po = w.GetPosition(other) - startOther;
    ASSERT_NEAR((pc - po).magnitude(), 0.0f, 1e-3f) << ToDisplayString(pc) << " against " << ToDisplayString(po);
    ASSERT_NEAR((w.GetVelocity(crowd) - w.GetVelocity(other)).magnitude(), 0.0f, 1e-3f);
    ASSERT_NEAR((w.GetAngularVelocity(crowd) - w.GetAngularVelocity(other)).magnitude(), 0.0f, 1e-3f);
    ASSERT_LT(Quaternion::Angle(w.GetRotation(crowd), w.GetRotation(other)), 0.05f);
    ASSERT_EQ(w.IsSleeping(crowd), w.IsSleeping(other));
  }
  EXPECT_TRUE(w.IsSleeping(crowd)) << "the high threshold put both to sleep";
}

// ---- Determinism ----------------------------------------------------------------------------

uint64_t RunAndHash() {
  PhysicsWorld w;
  CrowdArena arena = BuildCrowdArena(w, 80, 21);
  BuildTestFloor(w);  // ramps and a wall inside the arena
  std::vector<BodyId> balls;
  for (int i = 0; i < 20; ++i) balls.push_back(AddSphereBody(w, Vector3(i * 1.1f - 11, 3 + i * 0.3f, 2), 0.4f));
  AddStaticBox(w, Vector3(0, 1, 0), Vector3(8, 2, 8), 0, true);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (int step = 0; step < 300; ++step) {
    arena.Steer(w);
    w.Simulate(kDt);
    for (const ContactEvent& e : w.contactEvents()) mix(&e, sizeof(e));
    for (const ContactPoint& cp : w.contactPoints()) mix(&cp, sizeof(cp));
  }
  for (BodyId b : arena.enemies) {
    Vector3 p = w.GetPosition(b), v = w.GetVelocity(b);
    mix(&p, sizeof(p)), mix(&v, sizeof(v));
  }
  for (BodyId b : balls) {
    Vector3 p = w.GetPosition(b);
    Quaternion q = w.GetRotation(b);
    mix(&p, sizeof(p)), mix(&q, sizeof(q));
  }
  return h;
}

TEST(PhysicsWorldDeterminism, TheSameScriptGivesTheSameStateBitForBit) {
  uint64_t first = RunAndHash();
  EXPECT_EQ(RunAndHash(), first);
}

// ---- Ids ------------------------------------------------------------------------------------

TEST(PhysicsWorldIds, DestroyedIdsTestInvalidAndSlotsAreReused) {
  PhysicsWorld w;
  ColliderId c;
  BodyId b = AddSphereBody(w, Vector3(), 0.5f, 0, &c);
  EXPECT_TRUE(w.IsValid(b));
  w.DestroyBody(b);
  EXPECT_FALSE(w.IsValid(b));
  EXPECT_TRUE(w.IsValid(c));  // its collider stays, now static
  EXPECT_FALSE(w.GetCollider(c).body);
  w.DestroyCollider(c);
  EXPECT_FALSE(w.IsValid(c));
  ColliderId again = AddStaticSphere(w, Vector3(), 1);
  EXPECT_EQ(again.slot, c.slot);
  EXPECT_FALSE(again == c);
  EXPECT_FALSE(w.IsValid(c));
  EXPECT_EQ(w.GetVelocity(b), Vector3());  // stale ids read as nothing, never as the new record
}

// A pooled enemy's life: its collider's shape and pose are set again each time it is reused,
// which rebuilds the body from the pose it holds. Over thousands of reuses the body's rotation
// must stay a rotation: no drift that grows into a scale, an infinity and finally NaN.
TEST(PhysicsWorldPoses, RebuildingABodyOverAndOverKeepsItsPoseARotation) {
  PhysicsWorld w;
  BodyDesc bd;
  bd.position = Vector3(3, 1, -2);
  bd.rotation = Quaternion::Euler(0, 37, 0);
  bd.constraints = RigidbodyConstraints::FreezeRotation;
  bd.useGravity = false;
  BodyId body = w.CreateBody(bd);
  ColliderDesc cd;
  cd.shape = ColliderShape::Capsule;
  cd.position = bd.position;
  cd.rotation = bd.rotation;
  cd.center = Vector3(0, 0.9f, 0);
  cd.body = body;
  ColliderId capsule = w.CreateCollider(cd);
  for (int life = 0; life < 3000; ++life) {
    const Quaternion turn = Quaternion::Euler(0, 37.0f + 0.7f * static_cast<float>(life), 0);
    w.SetRotation(body, turn);
    w.SetColliderPose(capsule, w.GetPosition(body), w.GetRotation(body), Vector3(1, 1, 1) * 1.5f);
    w.SetCapsule(capsule, Vector3(0, 0.9f, 0), 0.5f, 1.8f + 0.1f * static_cast<float>(life % 3), 1);
    w.SetColliderPose(capsule, w.GetPosition(body), w.GetRotation(body), Vector3(1, 1, 1));
    w.Simulate(0.02f);
    const Quaternion q = w.GetRotation(body);
    const Vector3 p = w.GetPosition(body);
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "life " << life;
    ASSERT_LT((p - bd.position).magnitude(), 1e-3f) << "life " << life;
    ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-4f) << "life " << life;
    ASSERT_LT(Quaternion::Angle(q, turn), 0.1f) << "life " << life;
  }
}

}  // namespace
