// The shell under the stage: a fallen player goes back on the ground near where it last stood (or
// stays when there is none), and only a contact from above counts.
#include "enemies/world_collider_trigger.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "enemies/enemy_stage.h"
#include "enemies/fight_services.h"

namespace {

using engine::Vector3;

class WorldColliderTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    engine::LayerMask::SetLayerName(11, "Player");
    shell = engine::GameObject::Create("Floor")->AddComponent<WorldColliderTrigger>();
    body = engine::GameObject::Create("FallenPlayer");
    body->SetLayer(11);
    bodyCollider = body->AddComponent<engine::BoxCollider>();
    FightServices::lastGroundedPosition = [this]() -> std::optional<Vector3> { return lastGrounded; };
    FightServices::teleportPlayerBackToBounds = [this](Vector3 p) { teleports.push_back(p); };
  }
  void TearDown() override {
    FightServices::lastGroundedPosition = nullptr;
    FightServices::teleportPlayerBackToBounds = nullptr;
    EnemyStageTest::TearDown();
  }
  // A contact of `collider` with the shell, with the given normals (toward the shell).
  void Touch(engine::Collider* collider, std::vector<Vector3> normals) {
    std::vector<engine::ContactPoint> contacts;
    for (Vector3 n : normals) {
      engine::ContactPoint c;
      c.normal = n;
      contacts.push_back(c);
    }
    engine::Collision collision;
    collision.collider = collider;
    collision.contacts = contacts;
    shell->OnCollisionStay(collision);
  }

  WorldColliderTrigger* shell = nullptr;
  engine::GameObject* body = nullptr;
  engine::BoxCollider* bodyCollider = nullptr;
  std::optional<Vector3> lastGrounded = Vector3(10, 0, 10);
  std::vector<Vector3> teleports;
};

TEST_F(WorldColliderTest, AFallenPlayerGoesBackNearWhereItLastStoodOnlyWhenLandingFromAbove) {
  struct Case {
    const char* name;
    std::vector<Vector3> normals;
    bool back;
  };
  const Case cases[] = {
      {"straight down", {Vector3(0, -1, 0)}, true},
      {"within the tolerance", {Vector3(0.3f, -0.95f, 0).normalized()}, true},
      {"just past it", {Vector3(0.45f, -0.9f, 0).normalized()}, false},
      {"a side hit", {Vector3(1, 0, 0)}, false},
      {"a side hit first, then one from above", {Vector3(1, 0, 0), Vector3(0, -1, 0)}, true},
      {"from below", {Vector3(0, 1, 0)}, false},
      {"no contacts", {}, false},
  };
  for (const Case& c : cases) {
    teleports.clear();
    Touch(bodyCollider, c.normals);
    ASSERT_EQ(teleports.size(), c.back ? 1u : 0u) << c.name;
    if (!c.back) continue;
    const Vector3 p = teleports[0];
    EXPECT_NEAR(p.y, 0, 1e-3f) << c.name;
    EXPECT_LE(Vector3(p.x - 10, 0, p.z - 10).magnitude(), 20.01f) << c.name;
  }
  // No ground within 20 m of where it stood: it stays.
  lastGrounded = Vector3(500, 0, 500);
  teleports.clear();
  Touch(bodyCollider, {Vector3(0, -1, 0)});
  EXPECT_TRUE(teleports.empty());
  // Something else falling (on no player or enemy layer) is left alone.
  lastGrounded = Vector3(10, 0, 10);
  body->SetLayer(0);
  Touch(bodyCollider, {Vector3(0, -1, 0)});
  EXPECT_TRUE(teleports.empty());
}

}  // namespace
