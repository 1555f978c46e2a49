// Steady-state physics steps and non-allocating queries make no heap allocations of ours.
#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "support/physics_scenes.h"

namespace {

using namespace engine;
using namespace quillrun_test;

TEST(PhysicsAllocations, SteadyStateStepsAndQueriesDoNotAllocate) {
  PhysicsWorld w;
  CrowdArena arena = BuildCrowdArena(w, 200, 11);
  arena.speed = 8.0f;
  // A kinematic trigger sweeping through the crowd and a static trigger zone.
  BodyDesc kb;
  kb.isKinematic = true;
  BodyId sweeper = w.CreateBody(kb);
  ColliderDesc ring;
  ring.shape = ColliderShape::Sphere;
  ring.radius = 3.0f;
  ring.isTrigger = true;
  ring.body = sweeper;
  w.CreateCollider(ring);
  ColliderDesc zone;
  zone.shape = ColliderShape::Box;
  zone.size = Vector3(6, 2, 6);
  zone.isTrigger = true;
  w.CreateCollider(zone);
  std::vector<RaycastHit> hits(701);
  std::vector<ColliderId> ids(701);
  int step = 0;
  auto frame = [&] {
    float a = step * 0.05f;
    w.MovePosition(sweeper, Vector3(10 * std::cos(a), 1, 10 * std::sin(a)));
    arena.Steer(w);
    w.Simulate(0.02f);
    RaycastHit hit;
    w.Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), &hit, 10.0f);
    w.RaycastNonAlloc(Vector3(-30, 1, 0), Vector3(1, 0, 0), hits, 60.0f);
    w.SphereCastNonAlloc(Vector3(-30, 1, 0), 0.5f, Vector3(1, 0, 0), hits, 60.0f, 1 << kEnemyLayer);
    w.OverlapSphereNonAlloc(Vector3(0, 1, 0), 8.0f, ids, 1 << kEnemyLayer);
    w.OverlapBoxNonAlloc(Vector3(0, 1, 0), Vector3(4, 1, 4), ids);
    w.CheckCapsule(Vector3(0, 0.5f, 0), Vector3(0, 1.5f, 0), 0.5f);
    ++step;
  };
  for (int i = 0; i < 600; ++i) frame();  // settle, grow every buffer to its working size
  testsupport::g_allocations = 0;
  testsupport::g_counting = true;
  for (int i = 0; i < 100; ++i) frame();
  testsupport::g_counting = false;
  EXPECT_EQ(testsupport::g_allocations, 0);
  EXPECT_GT(w.contactEvents().size(), 100u);  // the steps did work: floor contacts at least
}

}  // namespace
