#pragma once
// Physics scenes shared by tests and benchmarks (header-only so both can use it):
//  - the test floor: a flat mesh floor, a ramp and a wall;
//  - the crowd arena: a large mesh floor with N capsule enemies that chase a point, the way enemy
//    steering drives them (horizontal velocity set every step, vertical velocity kept).
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/physics.h"

namespace quillrun_test {

using engine::BodyId;
using engine::ColliderId;
using engine::PhysicsWorld;
using engine::Quaternion;
using engine::Vector3;

inline constexpr int kGroundLayer = 6;
inline constexpr int kEnemyLayer = 8;
inline constexpr int kPlayerLayer = 9;

// A grid floor at height y, centred on the origin, `cells` x `cells` quads of `cell` metres, with
// front faces up.
inline std::shared_ptr<engine::TriangleMesh> MakeGridFloor(int cells, float cell, float y = 0.0f) {
  auto mesh = std::make_shared<engine::TriangleMesh>();
  float half = cells * cell * 0.5f;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) mesh->vertices.push_back(Vector3(x * cell - half, y, z * cell - half));
  auto at = [&](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      // (b - a) x (c - a) must point up: a, then +z, then +x.
      mesh->indices.insert(mesh->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
      mesh->indices.insert(mesh->indices.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  }
  return mesh;
}

// A ramp rising along +x from (x0, 0) to (x1, height), `width` wide around z = 0, front face up.
inline std::shared_ptr<engine::TriangleMesh> MakeRamp(float x0, float x1, float height, float width) {
  auto mesh = std::make_shared<engine::TriangleMesh>();
  float hw = width * 0.5f;
  mesh->vertices = {Vector3(x0, 0, -hw), Vector3(x0, 0, hw), Vector3(x1, height, -hw), Vector3(x1, height, hw)};
  mesh->indices = {0, 1, 2, 2, 1, 3};
  return mesh;
}

struct TestFloor {
  ColliderId floor;  // 40 x 40 m mesh at y = 0
  ColliderId ramp;   // 30 degrees, from x = 5 to x = 5 + 10 cos 30, 6 m wide
  ColliderId wall;   // box 1 x 4 x 10 m centred at (-6, 2, 0)
};

inline TestFloor BuildTestFloor(PhysicsWorld& world) {
  TestFloor f;
  engine::ColliderDesc d;
  d.shape = engine::ColliderShape::Mesh;
  d.layer = kGroundLayer;
  d.mesh = MakeGridFloor(20, 2.0f);
  f.floor = world.CreateCollider(d);
  const float kPi = 3.14159265f;
  float run = 10.0f * std::cos(30.0f * kPi / 180.0f), rise = 10.0f * std::sin(30.0f * kPi / 180.0f);
  d.mesh = MakeRamp(5.0f, 5.0f + run, rise, 6.0f);
  f.ramp = world.CreateCollider(d);
  engine::ColliderDesc w;
  w.shape = engine::ColliderShape::Box;
  w.layer = kGroundLayer;
  w.position = Vector3(-6, 2, 0);
  w.size = Vector3(1, 4, 10);
  f.wall = world.CreateCollider(w);
  return f;
}

inline BodyId AddCapsuleBody(PhysicsWorld& world, Vector3 feet, float radius, float height, int layer,
                             ColliderId* colliderOut = nullptr, uint64_t userData = 0) {
  engine::BodyDesc b;
  b.position = feet + Vector3(0, height * 0.5f, 0);
  b.layer = layer;
  b.constraints = engine::RigidbodyConstraints::FreezeRotation;
  b.sleepThreshold = 0.0f;
  b.userData = userData;
  BodyId body = world.CreateBody(b);
  engine::ColliderDesc c;
  c.shape = engine::ColliderShape::Capsule;
  c.position = b.position;
  c.radius = radius;
  c.height = height;
  c.layer = layer;
  c.body = body;
  c.userData = userData;
  ColliderId col = world.CreateCollider(c);
  if (colliderOut) *colliderOut = col;
  return body;
}

// Deterministic scatter without touching any global generator.
struct Lcg {
  uint32_t state;
  explicit Lcg(uint32_t seed) : state(seed ? seed : 1u) {}
  float Next01() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

struct CrowdArena {
  ColliderId floor;
  std::vector<BodyId> enemies;
  Vector3 target;
  float speed = 6.0f;

  // One enemy steering step: horizontal velocity toward the target, vertical velocity kept.
  void Steer(PhysicsWorld& world) const {
    for (BodyId id : enemies) {
      Vector3 p = world.GetPosition(id);
      Vector3 to(target.x - p.x, 0, target.z - p.z);
      Vector3 dir = Vector3::Normalize(to);
      Vector3 v = world.GetVelocity(id);
      world.SetVelocity(id, Vector3(dir.x * speed, v.y, dir.z * speed));
    }
  }
};

// n capsule enemies (radius 0.5, height 2) scattered on a 160 m floor of 2 m cells, all chasing the
// centre. Enemy x Enemy is off in the matrix; the crowd grid keeps them apart.
inline CrowdArena BuildCrowdArena(PhysicsWorld& world, int n, uint32_t seed = 7) {
  CrowdArena arena;
  engine::ColliderDesc d;
  d.shape = engine::ColliderShape::Mesh;
  d.layer = kGroundLayer;
  d.mesh = MakeGridFloor(80, 2.0f);
  arena.floor = world.CreateCollider(d);
  world.IgnoreLayerCollision(kEnemyLayer, kEnemyLayer, true);
  world.SetCrowdLayers(1 << kEnemyLayer);
  Lcg rng(seed);
  for (int i = 0; i < n; ++i) {
    float x = (rng.Next01() - 0.5f) * 140.0f, z = (rng.Next01() - 0.5f) * 140.0f;
    arena.enemies.push_back(AddCapsuleBody(world, Vector3(x, 0.0f, z), 0.5f, 2.0f, kEnemyLayer, nullptr,
                                           static_cast<uint64_t>(i + 1)));
  }
  arena.target = Vector3(0, 0, 0);
  return arena;
}

}  // namespace quillrun_test
