// The component layer driven by the real frame loop: callbacks, sync rules, Script mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "support/physics_scenes.h"

namespace {

using namespace engine;

// Records every contact callback as "Kind:otherName" plus the first contact normal.
class ContactRecorder : public Component {
 public:
  std::vector<std::string> log;
  std::vector<Vector3> normals;
  std::vector<Vector3> relativeVelocities;

  void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
  void OnTriggerEnter(Collider& other) override { log.push_back("TriggerEnter:" + other.name()); }
  void OnTriggerStay(Collider& other) override { log.push_back("TriggerStay:" + other.name()); }
  void OnTriggerExit(Collider& other) override { log.push_back("TriggerExit:" + other.name()); }

  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : log) n += e == entry ? 1 : 0;
    return n;
  }

 private:
  void Note(const char* kind, const Collision& c) {
    log.push_back(std::string(kind) + ":" + c.collider->name());
    if (c.contactCount() > 0) normals.push_back(c.GetContact(0).normal);
    relativeVelocities.push_back(c.relativeVelocity);
  }
};

class PhysicsComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Physics::SetSimulationMode(SimulationMode::Fixed);
  }
  void TearDown() override { Engine::Reset(); }

  static GameObject* Floor() {
    GameObject* go = GameObject::Create("Floor");
    go->transform().SetPosition(Vector3(0, -0.5f, 0));
    go->AddComponent<BoxCollider>()->SetSize(Vector3(40, 1, 40));
    return go;
  }
  static GameObject* Ball(const char* name, Vector3 p, float radius = 0.5f) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(p);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    go->AddComponent<Rigidbody>();
    return go;
  }
  // 50 Hz fixed steps under 60 Hz frames: frames covering `steps` fixed steps.
  static void RunSteps(int steps) {
    Engine::RunFrames((steps * 6 + 4) / 5, 1.0 / 60.0);
  }
};

TEST_F(PhysicsComponents, ContactNormalsPointTowardTheReceiverOnBothSides) {
  GameObject* floor = Floor();
  GameObject* ball = Ball("Ball", Vector3(0, 0.6f, 0));
  auto* floorLog = floor->AddComponent<ContactRecorder>();
  auto* ballLog = ball->AddComponent<ContactRecorder>();
  RunSteps(10);
  ASSERT_GE(ballLog->Count("CollisionEnter:Floor"), 1);
  ASSERT_GE(floorLog->Count("CollisionEnter:Ball"), 1);
  ASSERT_FALSE(ballLog->normals.empty());
  ASSERT_FALSE(floorLog->normals.empty());
  EXPECT_GT(ballLog->normals[0].y, 0.99f);   // from the floor toward the ball
  EXPECT_LT(floorLog->normals[0].y, -0.99f); // from the ball toward the floor
  // Relative velocity: the other's minus this one's; the ball was falling.
  EXPECT_GT(ballLog->relativeVelocities[0].y, 0.0f);
  EXPECT_LT(floorLog->relativeVelocities[0].y, 0.0f);
}

TEST_F(PhysicsComponents, EnterStayExitAndDeactivationEndsWithoutExit) {
  Floor();
  GameObject* ball = Ball("Ball", Vector3(0, 0.5f, 0));
  auto* log = ball->AddComponent<ContactRecorder>();
  RunSteps(5);
  ASSERT_FALSE(log->log.empty());
  EXPECT_EQ(log->log.front(), "CollisionEnter:Floor");
  EXPECT_EQ(log->Count("CollisionEnter:Floor"), 1);
  EXPECT_EQ(log->Count("CollisionStay:Floor"), static_cast<int>(log->log.size()) - 1);  // one per step after
  // Teleport both (the usual way): transform and body agree.
  ball->GetComponent<Rigidbody>()->SetPosition(Vector3(0, 20, 0));
  ball->transform().SetPosition(Vector3(0, 20, 0));
  log->log.clear();
  RunSteps(2);
  EXPECT_EQ(log->log, (std::vector<std::string>{"CollisionExit:Floor"}));
  // Land again, then deactivate while touching: no Exit, then nothing while inactive.
  ball->transform().SetPosition(Vector3(0, 0.5f, 0));
  RunSteps(3);
  EXPECT_EQ(log->Count("CollisionEnter:Floor"), 1);
  log->log.clear();
  ball->SetActive(false);
  RunSteps(3);
  EXPECT_TRUE(log->log.empty());
  ball->SetActive(true);
  RunSteps(1);
  EXPECT_EQ(log->log, (std::vector<std::string>{"CollisionEnter:Floor"}));
}

// Moves its object by transform every fixed step, like a kinematic projectile.
class Mover : public Component {
 public:
  Vector3 step{0.5f, 0, 0};
  void FixedUpdate() override { transform().SetPosition(transform().position() + step); }
};

// Contacts nobody listens to are left out of the world's events; a listener added while the pair
// touches hears it begin (Enter), and so does a copy made from a template with a listener.
TEST_F(PhysicsComponents, QuietPairsMakeNoEventsUntilSomebodyListens) {
  EXPECT_FALSE(TypeOf<Mover>().hasContacts);
  EXPECT_TRUE(TypeOf<ContactRecorder>().hasContacts);
  Floor();
  GameObject* ball = Ball("Ball", Vector3(0, 0.5f, 0));
  RunSteps(5);
  EXPECT_TRUE(Physics::world().contactEvents().empty()) << "a ball resting on a floor, heard by nobody";
  auto* log = ball->AddComponent<ContactRecorder>();
  RunSteps(3);
  EXPECT_EQ(log->log, (std::vector<std::string>{"CollisionEnter:Floor", "CollisionStay:Floor", "CollisionStay:Floor"}));
  EXPECT_FALSE(Physics::world().contactEvents().empty());

  GameObject* model = GameObject::CreateTemplate("Listening ball");
  model->AddComponent<SphereCollider>()->SetRadius(0.5f);
  model->AddComponent<Rigidbody>();
  model->AddComponent<ContactRecorder>();
  GameObject* copy = Instantiate(*model);
  copy->transform().SetPosition(Vector3(5, 0.5f, 0));
  RunSteps(3);
  auto* copyLog = copy->GetComponent<ContactRecorder>();
  ASSERT_NE(copyLog, nullptr);
  EXPECT_EQ(copyLog->Count("CollisionEnter:Floor"), 1);
  // Its listener gone, the pair is quiet again: no more calls, no Exit.
  Destroy(*copyLog);
  RunSteps(1);
  copy->GetComponent<Rigidbody>()->SetPosition(Vector3(5, 20, 0));
  copy->transform().SetPosition(Vector3(5, 20, 0));
  for (int i = 0; i < 3; ++i) {
    RunSteps(1);
    for (const ContactEvent& e : Physics::world().contactEvents())
      EXPECT_NE(e.kind, ContactEventKind::CollisionExit) << "only the first ball is heard, and it rests";
  }
  EXPECT_EQ(log->Count("CollisionExit:Floor"), 0);
}

TEST_F(PhysicsComponents, KinematicBodyMovedByTransformGetsTriggerEvents) {
  GameObject* zone = GameObject::Create("Zone");
  zone->transform().SetPosition(Vector3(5, 0, 0));
  auto* box = zone->AddComponent<BoxCollider>();
  box->SetSize(Vector3(2, 2, 2));
  box->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactRecorder>();

  GameObject* shot = GameObject::Create("Shot");
  shot->AddComponent<SphereCollider>()->SetRadius(0.25f);
  shot->AddComponent<Rigidbody>()->SetIsKinematic(true);
  shot->AddComponent<Mover>();
  auto* shotLog = shot->AddComponent<ContactRecorder>();
  RunSteps(20);  // from x = 0 to x = 10
  ASSERT_FALSE(shotLog->log.empty());
  EXPECT_EQ(shotLog->log.front(), "TriggerEnter:Zone");
  EXPECT_EQ(shotLog->log.back(), "TriggerExit:Zone");
  EXPECT_EQ(shotLog->Count("TriggerEnter:Zone"), 1);
  EXPECT_GE(shotLog->Count("TriggerStay:Zone"), 3);
  EXPECT_EQ(zoneLog->Count("TriggerEnter:Shot"), 1);
  EXPECT_EQ(zoneLog->Count("TriggerExit:Shot"), 1);
}

class ChildBodyProbe : public Component {
 public:
  int collisions = 0;
  void OnCollisionEnter(const Collision&) override { ++collisions; }
};

TEST_F(PhysicsComponents, ChildColliderBelongsToAncestorBodyAndCallsReachBoth) {
  Floor();
  GameObject* root = GameObject::Create("Root");
  root->transform().SetPosition(Vector3(0, 2, 0));
  GameObject* child = GameObject::Create("Foot", &root->transform());
  child->transform().SetLocalPosition(Vector3(0, -1, 0));
  // Collider first: it starts static and joins the body once the body exists.
  auto* foot = child->AddComponent<SphereCollider>();
  auto* rb = root->AddComponent<Rigidbody>();
  auto* rootProbe = root->AddComponent<ChildBodyProbe>();
  auto* childProbe = child->AddComponent<ChildBodyProbe>();
  EXPECT_EQ(foot->attachedRigidbody(), rb);
  RunSteps(40);
  EXPECT_NEAR(root->transform().position().y, 1.5f, 0.05f);  // resting on its child sphere
  EXPECT_NEAR(child->transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(rootProbe->collisions, 1);
  EXPECT_EQ(childProbe->collisions, 1);
}

// Sets a velocity and adds a force in the same step, and reads the velocity back at once.
class ForceTimingProbe : public Component {
 public:
  Rigidbody* rb() const { return GetComponent<Rigidbody>(); }
  std::vector<Vector3> readsAfterSet;
  std::vector<Vector3> readsAtStepStart;
  int steps = 0;
  void FixedUpdate() override {
    readsAtStepStart.push_back(rb()->velocity());
    if (steps++ == 0) {
      rb()->AddForce(Vector3(0, 0, 100), ForceMode::Force);
      rb()->SetVelocity(Vector3(3, 0, 0));
      readsAfterSet.push_back(rb()->velocity());
    }
  }
};

TEST_F(PhysicsComponents, ForceTimingInsideTheFixedStep) {
  Physics::SetGravity(Vector3());
  GameObject* go = Ball("Probe", Vector3(0, 10, 0));
  auto* probe = go->AddComponent<ForceTimingProbe>();
  RunSteps(2);
  ASSERT_EQ(probe->readsAfterSet.size(), 1u);
  EXPECT_EQ(probe->readsAfterSet[0], Vector3(3, 0, 0));  // the set, not the force
  ASSERT_GE(probe->readsAtStepStart.size(), 2u);
  // The next step sees both: 100 N for 0.02 s on 1 kg is 2 m/s.
  EXPECT_NEAR(probe->readsAtStepStart[1].x, 3.0f, 1e-4f);
  EXPECT_NEAR(probe->readsAtStepStart[1].z, 2.0f, 1e-4f);
}

class StepCounter : public Component {
 public:
  int fixedSteps = 0;
  void FixedUpdate() override { ++fixedSteps; }
};

TEST_F(PhysicsComponents, ScriptModeStopsSimulationButNotStepsOrQueries) {
  Floor();
  GameObject* ball = Ball("Ball", Vector3(0, 5, 0));
  auto* log = ball->AddComponent<ContactRecorder>();
  auto* counter = ball->AddComponent<StepCounter>();
  Physics::SetSimulationMode(SimulationMode::Script);
  EXPECT_EQ(Physics::simulationMode(), SimulationMode::Script);
  RunSteps(10);
  EXPECT_EQ(counter->fixedSteps, 10);
  EXPECT_EQ(ball->transform().position(), Vector3(0, 5, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider(), ball->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  // One manual step moves it by exactly one step of gravity.
  Physics::Simulate(0.02f);
  EXPECT_NEAR(ball->transform().position().y, 5.0f - 9.81f * 0.02f * 0.02f, 1e-4f);
  EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().y, -9.81f * 0.02f, 1e-4f);
  // Resting on the floor, a manual step delivers its callbacks at once.
  ball->GetComponent<Rigidbody>()->SetPosition(Vector3(0, 0.5f, 0));
  ball->transform().SetPosition(Vector3(0, 0.5f, 0));
  Physics::Simulate(0.02f);
  EXPECT_EQ(log->log, (std::vector<std::string>{"CollisionEnter:Floor"}));
  RunSteps(5);  // still Script: no further contacts
  EXPECT_EQ(log->log.size(), 1u);
  Physics::SetSimulationMode(SimulationMode::Fixed);
  RunSteps(1);
  EXPECT_EQ(log->log.back(), "CollisionStay:Floor");
}

TEST_F(PhysicsComponents, TransformWritesWaitForSyncButBodyWritesActAtOnce) {
  GameObject* wall = GameObject::Create("Wall");
  wall->AddComponent<BoxCollider>();
  wall->transform().SetPosition(Vector3(10, 0, 0));
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit));  // still where it was made
  Physics::SyncTransforms();
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit));
  EXPECT_TRUE(Physics::Raycast(Vector3(10, 10, 0), Vector3(0, -1, 0), hit));

  Physics::SetSimulationMode(SimulationMode::Script);
  GameObject* ball = Ball("Ball", Vector3(-10, 0, 0));
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetPosition(Vector3(-20, 0, 0));
  EXPECT_TRUE(Physics::Raycast(Vector3(-20, 10, 0), Vector3(0, -1, 0), hit));  // at once
  EXPECT_EQ(ball->transform().position(), Vector3(-10, 0, 0));               // the transform waits
  Physics::SetGravity(Vector3());
  Physics::Simulate(0.02f);
  EXPECT_EQ(ball->transform().position(), Vector3(-20, 0, 0));
}

TEST_F(PhysicsComponents, LayerAndChildOffsetChangesReachPhysicsAtSync) {
  Physics::SetSimulationMode(SimulationMode::Script);
  Physics::SetGravity(Vector3());
  GameObject* body = GameObject::Create("Body");
  body->AddComponent<Rigidbody>();
  GameObject* arm = GameObject::Create("Arm", &body->transform());
  arm->transform().SetLocalPosition(Vector3(2, 0, 0));
  arm->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(2, 10, 0), Vector3(0, -1, 0), hit));
  // The child moves on its body: the world sees it from the next sync on.
  arm->transform().SetLocalPosition(Vector3(-2, 0, 0));
  EXPECT_TRUE(Physics::Raycast(Vector3(2, 10, 0), Vector3(0, -1, 0), hit));
  Physics::SyncTransforms();
  EXPECT_FALSE(Physics::Raycast(Vector3(2, 10, 0), Vector3(0, -1, 0), hit));
  EXPECT_TRUE(Physics::Raycast(Vector3(-2, 10, 0), Vector3(0, -1, 0), hit));
  // A layer change filters queries once synced.
  arm->SetLayer(5);
  Physics::SyncTransforms();
  EXPECT_FALSE(Physics::Raycast(Vector3(-2, 10, 0), Vector3(0, -1, 0), hit, FLT_MAX, ~(1 << 5)));
  EXPECT_TRUE(Physics::Raycast(Vector3(-2, 10, 0), Vector3(0, -1, 0), hit, FLT_MAX, 1 << 5));
  // The body carries its child along when it moves.
  body->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 0, 5));
  for (int i = 0; i < 10; ++i) Physics::Simulate(0.02f);
  EXPECT_NEAR(arm->transform().position().z, 1.0f, 1e-3f);
  EXPECT_TRUE(Physics::Raycast(Vector3(-2, 10, 1), Vector3(0, -1, 0), hit));
}

// A pooled object changes layer while it is away (an enemy's death layer, its live one on reuse):
// whichever order the layer change and the deactivation come in, the world filters it by the
// layer it has once it is back and synced.
TEST_F(PhysicsComponents, ALayerChangedWhileInactiveReachesPhysicsOnReturn) {
  Physics::SetSimulationMode(SimulationMode::Script);
  struct Order {
    const char* what;
    bool syncBeforeAway;   // the change of layer is synced before the object goes away
    bool changeWhileAway;  // the second change comes while inactive (else after the return)
  };
  for (const Order& o : {Order{"changed, synced, away, changed back while away", true, true},
                         Order{"changed and away in one frame, changed back while away", false, true},
                         Order{"changed, synced, away, back, then changed back", true, false}}) {
    SCOPED_TRACE(o.what);
    Engine::Reset();
    Physics::SetSimulationMode(SimulationMode::Script);
    GameObject* go = GameObject::Create("Pooled");
    go->SetLayer(10);
    go->AddComponent<Rigidbody>()->SetUseGravity(false);
    go->AddComponent<CapsuleCollider>();
    Physics::SyncTransforms();
    go->SetLayer(0);  // dies
    if (o.syncBeforeAway) Physics::SyncTransforms();
    go->SetActive(false);  // back to the pool
    if (o.changeWhileAway) go->SetLayer(10);
    go->SetActive(true);  // reused
    if (!o.changeWhileAway) go->SetLayer(10);
    Physics::SyncTransforms();
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit, FLT_MAX, 1 << 10));
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit, FLT_MAX, 1 << 0));
  }
}

TEST_F(PhysicsComponents, CapsuleResizesAtRunTime) {
  GameObject* go = GameObject::Create("Player");
  auto* cap = go->AddComponent<CapsuleCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
  cap->SetHeight(1.0f);  // crouch
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
  cap->SetDirection(0);
  cap->SetHeight(4.0f);
  ASSERT_TRUE(Physics::Raycast(Vector3(1.8f, 10, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(cap->bounds().extents, Vector3(2.0f, 0.5f, 0.5f));
}

class Thrower : public Component {
 public:
  void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom"); }
};

TEST_F(PhysicsComponents, AThrowingCallbackIsLoggedAndOthersStillRun) {
  Floor();
  GameObject* ball = Ball("Ball", Vector3(0, 0.5f, 0));
  ball->AddComponent<Thrower>();
  auto* log = ball->AddComponent<ContactRecorder>();
  RunSteps(2);
  EXPECT_EQ(log->Count("CollisionEnter:Floor"), 1);
}

}  // namespace

namespace {

using namespace engine;

// A collider's own ray sees only that collider: a box in front of a mesh floor does not hide it,
// a miss and a disabled collider give false.
TEST(ColliderRaycast, HitsOnlyItsOwnColliderWhateverStandsInFront) {
  Engine::Reset();
  GameObject* floorObject = GameObject::Create("Floor");
  floorObject->transform().SetPosition({0, -1, 0});
  auto* floor = floorObject->AddComponent<MeshCollider>();
  floor->SetSharedMesh(quillrun_test::MakeGridFloor(4, 2.0f));
  GameObject* boxObject = GameObject::Create("Box");
  boxObject->transform().SetPosition({0, 1, 0});
  auto* box = boxObject->AddComponent<BoxCollider>();
  Engine::RunFrame(1.0 / 60);

  const Ray down(Vector3(0, 5, 0), Vector3(0, -1, 0));
  RaycastHit any;
  ASSERT_TRUE(Physics::Raycast(down, any, 10));
  EXPECT_EQ(any.collider(), box) << "the world's ray stops at the box";

  RaycastHit hit;
  ASSERT_TRUE(floor->Raycast(down, hit, 10));
  EXPECT_EQ(hit.collider(), floor);
  EXPECT_NEAR(hit.point.y, -1, 1e-4);
  EXPECT_NEAR(hit.distance, 6, 1e-4);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4);
  EXPECT_GE(hit.triangleIndex, 0);

  EXPECT_FALSE(floor->Raycast(down, hit, 5.5f)) << "too short";
  EXPECT_FALSE(floor->Raycast(Ray(Vector3(0, 5, 0), Vector3(0, 1, 0)), hit, 10)) << "away from it";
  EXPECT_FALSE(floor->Raycast(Ray(Vector3(20, 5, 0), Vector3(0, -1, 0)), hit, 10)) << "beside it";
  ASSERT_TRUE(box->Raycast(down, hit, 10));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-4);
  floor->SetEnabled(false);
  EXPECT_FALSE(floor->Raycast(down, hit, 10)) << "a disabled collider is not in the world";
  Engine::Reset();
}

}  // namespace
