// Offscreen screenshots of the standing and thrown weapons at work in the window run: the ring's
// orbs, the combat aura's sphere, the beam, the aegis pieces and the flask. Each shot is checked by
// the pixels of the weapon's own colour, which nothing else on the stage has. Under CI a missing
// GL context is a failure, not a skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "combat/weapon_attack.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "player/camera/player_camera.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"
#include "support/temp_folder.h"

namespace {

using engine::Vector3;

struct Rgb {
  int r, g, b;
};

struct ShotRow {
  const char* weapon;
  const char* shape;       // for the messages
  bool (*isShape)(Rgb);    // the weapon's own colour
  int minPixels;
  float seconds;           // played before the shot
  bool needsTarget;        // a target dummy stands in front of the player
};

void PrintTo(const ShotRow& row, std::ostream* out) { *out << row.weapon; }

const ShotRow kShots[] = {
    {"Chakram", "ring orbs", [](Rgb c) { return c.r > 150 && c.g > c.r * 0.7f && c.b < c.g * 0.5f; }, 40, 0.8f, false},
    {"Aura", "aura sphere", [](Rgb c) { return c.r > 120 && c.g < c.r * 0.3f && c.b < c.r * 0.3f; }, 400, 1.5f, false},
    {"Whip", "beam", [](Rgb c) { return c.r > 150 && c.b > c.g + 40 && c.r > c.b + 20; }, 40, 0.6f, true},
    {"Aegis", "shield pieces", [](Rgb c) { return c.r > 100 && c.b > 100 && c.g < std::min(c.r, c.b) * 0.55f; }, 40,
     0.5f, false},
    {"PoisonFlask", "flask arc", [](Rgb c) { return c.b > 110 && c.r > c.g + 30 && c.b > c.r + 30; }, 8, 0.0f, true},
};

class WeaponScreenshotTest : public testsupport::RealBootFixture<::testing::TestWithParam<ShotRow>> {
 protected:
  EnemyData dummyData;
};

TEST_P(WeaponScreenshotTest, TheWeaponsShapeIsOnTheFrame) {
  const ShotRow& row = GetParam();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testsupport::StartRenderer(false, 640, 360);
  RegisterBootScene(testsupport::ContentDir());
  ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
  QR_NEED_OFFSCREEN_GL();
  std::string error;
  ASSERT_TRUE(WindowRun::Start([&] { return StartTestRun("", 0, "", {row.weapon}, error); })) << error;
  for (int i = 0; i < 500 && !(GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance); ++i)
    engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  MyPlayer* player = MyPlayer::Instance.get();
  player->isInvincible = true;
  if (row.needsTarget) {
    // A target dummy a few metres in front of the player, on the player's height.
    engine::GameObject* go = engine::GameObject::Create("ShotTarget");
    go->SetLayer(engine::LayerMask::NameToLayer("Enemy"));
    // Ahead and to the right, so a beam or an arc to it crosses the frame.
    const engine::Transform* view = PlayerCamera::Instance ? &PlayerCamera::Instance->transform() : nullptr;
    const Vector3 forward = view ? view->forward() : Vector3::forward, right = view ? view->right() : Vector3::right;
    const Vector3 flat = Vector3(forward.x, 0, forward.z).normalized(), side = Vector3(right.x, 0, right.z).normalized();
    go->transform().SetPosition(player->transform().position() + flat * 8 + side * 6 + Vector3::up * 0.5f);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    // A still movement body, which a thrown flask leads.
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetIsKinematic(true);
    auto* movement = go->AddComponent<EnemyMovementRb>();
    movement->rb = body;
    movement->SetEnabled(false);
    Enemy* enemy = go->AddComponent<Enemy>();
    dummyData.hp = 1e9f;
    enemy->id = 999999;
    enemy->enemyData = &dummyData;
    enemy->hp = enemy->maxHp = 1e9f;
    enemy->collider = capsule;
    enemy->enemyMovement = movement;
    EnemyManager::Instance->RegisterEnemy(enemy);
    engine::Physics::SyncTransforms();
  }
  // Played until the shape shows: for the flask, until the first throw is in the air.
  const int frames = static_cast<int>(row.seconds * 60) + 1;
  for (int i = 0; i < frames; ++i) engine::Engine::RunFrame(1.0 / 60);
  if (std::string(row.weapon) == "PoisonFlask")
    for (int i = 0; i < 200; ++i) {
      bool flying = false;
      for (const ProjectileBase* p : engine::FindObjectsOfType<ProjectileBase>())
        flying = flying || (p->transform().position() - player->transform().position()).magnitude() > 2;
      if (flying) break;
      engine::Engine::RunFrame(1.0 / 60);
    }

  const std::string png = temp / (std::string(row.weapon) + ".png");
  engine::RenderSystem::CaptureScreenshot(png);
  engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(std::filesystem::exists(png));
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
    std::filesystem::copy_file(png, std::string(keep) + "/" + row.weapon + ".png",
                               std::filesystem::copy_options::overwrite_existing);
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png << " does not decode";
  int matching = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const uint8_t* p = image->At(x, y);
      matching += row.isShape(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
    }
  EXPECT_GE(matching, row.minPixels) << row.shape << " pixels on the frame";
}

INSTANTIATE_TEST_SUITE_P(Weapons, WeaponScreenshotTest, testing::ValuesIn(kShots),
                         [](const testing::TestParamInfo<ShotRow>& info) { return std::string(info.param.weapon); });

}  // namespace
