// The stage's volumes (water, lava, jump pads, ladders, the crypt's start) react to the player's
// body, whether the collider or its body carries the player's tag, and not to the sensor spheres
// the player carries, such as its pickup sphere.
#include "world/world_volumes.h"

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"

namespace {

TEST(WorldVolumesTest, OnlyThePlayersSolidCollidersCountAsThePlayer) {
  engine::Engine::Reset();
  if (!engine::Tags::Exists(kPlayerTag)) engine::Tags::Add(kPlayerTag);
  engine::GameObject* player = engine::GameObject::Create("Player");
  player->SetTag(kPlayerTag);
  player->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  auto* capsule = player->AddComponent<engine::CapsuleCollider>();
  engine::GameObject* sensor = engine::GameObject::Create("DetectPickups", &player->transform());
  sensor->SetTag(kPlayerTag);
  auto* sphere = sensor->AddComponent<engine::SphereCollider>();
  sphere->SetIsTrigger(true);
  engine::GameObject* part = engine::GameObject::Create("Part", &player->transform());  // untagged, on the body
  auto* box = part->AddComponent<engine::BoxCollider>();
  engine::GameObject* stranger = engine::GameObject::Create("Crate");
  auto* crate = stranger->AddComponent<engine::BoxCollider>();

  auto* ladder = engine::GameObject::Create("Ladder")->AddComponent<Ladder>();
  auto* pad = engine::GameObject::Create("JumpPad")->AddComponent<JumpPad>();
  int stays = 0, entries = 0;
  auto t1 = Ladder::A_PlayerStay.AddLambda([&](Ladder*) { ++stays; });
  auto t2 = JumpPad::A_PlayerEntered.AddLambda([&](JumpPad*) { ++entries; });
  struct Case {
    const char* name;
    engine::Collider* collider;
    int counts;
  };
  const Case cases[] = {{"the tagged body", capsule, 1},
                        {"an untagged collider on the player's body", box, 1},
                        {"the tagged pickup sphere (a trigger)", sphere, 0},
                        {"another object", crate, 0}};
  for (const Case& c : cases) {
    stays = entries = 0;
    ladder->OnTriggerStay(*c.collider);
    pad->OnTriggerEnter(*c.collider);
    EXPECT_EQ(stays, c.counts) << c.name;
    EXPECT_EQ(entries, c.counts) << c.name;
  }
  Ladder::A_PlayerStay.RemoveToken(t1);
  JumpPad::A_PlayerEntered.RemoveToken(t2);
  engine::Engine::Reset();
}

}  // namespace
