// A golden state: the program's boot and default run on the test floor, a crowd of bodies dropped
// around the player, and a fixed script of running and jumping through them. The state hash after
// it is committed here, so any change to what a run computes (physics, movement, stats, the order
// of updates) shows as a changed number. A change made on purpose is blessed with
// scripts/bless-state-hash, which writes the new value below.
#include "run/boot/window_run.h"
#include "app/state_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "run/boot/always_manager.h"
#include "run/boot/boot_scene.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/weapon_data.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/player_inventory.h"
#include "core/util/my_random.h"
#include "run/run/game_manager.h"
#include "engine/crypto/crypto.h"
#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/io/io.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/steam/steam_manager.h"
#include "support/test_run.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"
#include "support/temp_folder.h"

namespace {

using engine::KeyCode;
using engine::Vector3;

using GoldenStateTest = testsupport::WindowBootFixture;


// The value scripts/bless-state-hash writes.
constexpr uint64_t kGoldenStateHash = 0x511b67ef05b1310eull;

TEST_F(GoldenStateTest, ScriptedRunOverTheTestStageWithACrowdEndsInTheCommittedState) {
  engine::Random::InitState(12345);
  Boot(true, 640, 360);
  // A crowd: 48 balls and boxes on the enemy layer, dropped on a grid in front of the player.
  const Vector3 origin = player->transform().position();
  for (int i = 0; i < 48; ++i) {
    engine::GameObject* body = engine::GameObject::Create("Crowd " + std::to_string(i));
    body->SetLayer(8);
    body->transform().SetPosition(origin + Vector3(static_cast<float>(i % 8) * 1.3f - 4.5f, 2.0f + 0.25f * (i % 3),
                                                   3.0f + static_cast<float>(i / 8) * 1.4f));
    if (i % 2 == 0) body->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
    else body->AddComponent<engine::BoxCollider>();
    auto* rb = body->AddComponent<engine::Rigidbody>();
    rb->SetMass(1.0f + 0.1f * static_cast<float>(i % 5));
  }
  // Run forward through them, jumping now and then, turning once.
  device->Press(KeyCode::W);
  for (int frame = 0; frame < 360; ++frame) {
    if (frame % 70 == 20) device->Tap(KeyCode::Space);
    if (frame == 150) device->Press(KeyCode::D);
    if (frame == 210) device->Release(KeyCode::D);
    Frames(1);
  }
  device->Release(KeyCode::W);
  Frames(60);

  // The script did what it says: the player travelled and the crowd was knocked about.
  Vector3 travelled = player->transform().position() - origin;
  travelled.y = 0;
  EXPECT_GT(travelled.magnitude(), 8.0f);
  int moved = 0;
  for (engine::Rigidbody* rb : engine::FindObjectsOfType<engine::Rigidbody>())
    if (rb->gameObject().name().starts_with("Crowd ") && rb->position().y < 1.0f) ++moved;
  EXPECT_GT(moved, 40) << "the crowd fell to the floor";

  const uint64_t hash = GameStateHash();
  EXPECT_EQ(FormatStateHash(hash), FormatStateHash(kGoldenStateHash))
      << "the scripted run ends in another state; if that change is meant, run scripts/bless-state-hash";
  std::printf("golden-state-hash %s\n", FormatStateHash(hash).c_str());
}

}  // namespace
