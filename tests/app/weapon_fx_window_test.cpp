// The weapons' flashes and sounds in the program's window (offscreen GL) with OpenAL rendering
// through its loopback device: a test run with one weapon kind, a target in front of the player,
// and a screenshot at the kind's first attack. The frame must hold the flash's colour in clearly
// more pixels than the frame just before the first shot (so whatever stands behind does not
// count), and the loopback's samples must be non-silent while it fires.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "core/data/enemy_data.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"

namespace {

using engine::Vector3;

struct Rgb {
  int r, g, b;
};

struct FxRow {
  const char* weapon;
  const char* look;  // for the messages
  bool (*isLook)(Rgb);
  int settleFrames;  // frames after the first spawn before the shot
  int minExtra;      // pixels of the look beyond the baseline
};

void PrintTo(const FxRow& row, std::ostream* out) {
  *out << row.weapon;
}

const FxRow kRows[] = {
    // The revolver's flash, #ffd27a.
    {"Revolver", "muzzle flash",
     [](Rgb c) { return c.r > 235 && c.g > 185 && c.g < 230 && c.b > 90 && c.b < 160; }, 1, 25},
    // The shotgun's flash, #ffb347.
    {"Shotgun", "muzzle flash",
     [](Rgb c) { return c.r > 235 && c.g > 150 && c.g < 205 && c.b > 40 && c.b < 110; }, 1, 25},
};

class WeaponFxWindowTest : public testsupport::RealBootFixture<::testing::TestWithParam<FxRow>> {
 protected:
  void TearDown() override {
    engine::AudioSystem::Initialize(engine::AudioBackend::Null);
    RealBootFixture::TearDown();
  }

  // A still target ahead of the player, on its height, that cannot die.
  void PlaceTarget(MyPlayer& player) {
    engine::GameObject* go = engine::GameObject::Create("ShotTarget");
    go->SetLayer(engine::LayerMask::NameToLayer("Enemy"));
    const engine::Transform* view = PlayerCamera::Instance ? &PlayerCamera::Instance->transform() : nullptr;
    const Vector3 forward = view ? view->forward() : Vector3::forward;
    const Vector3 flat = Vector3(forward.x, 0, forward.z).normalized();
    go->transform().SetPosition(player.transform().position() + flat * 7 + Vector3::up * 0.5f);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetIsKinematic(true);
    auto* movement = go->AddComponent<EnemyMovementRb>();
    movement->rb = body;
    movement->SetEnabled(false);
    Enemy* enemy = go->AddComponent<Enemy>();
    dummyData.hp = 1e9f;
    enemy->id = 999998;
    enemy->enemyData = &dummyData;
    enemy->hp = enemy->maxHp = 1e9f;
    enemy->collider = capsule;
    enemy->enemyMovement = movement;
    EnemyManager::Instance->RegisterEnemy(enemy);
    engine::Physics::SyncTransforms();
  }

  int CountLook(const std::string& png, const FxRow& row) {
    auto image = testsupport::ReadPng(png);
    EXPECT_TRUE(image) << png << " does not decode";
    if (!image) return 0;
    int matching = 0;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        const uint8_t* p = image->At(x, y);
        matching += row.isLook(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
      }
    return matching;
  }

  std::string Shot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    RunFrame();
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    return png;
  }

  // One frame, with the frame's sound rendered through the loopback; returns its loudest sample.
  float RunFrame() {
    engine::Engine::RunFrame(1.0 / 60);
    auto pcm = engine::AudioSystem::RenderLoopback(engine::AudioSystem::kLoopbackRate / 60);
    float peak = 0;
    if (pcm)
      for (float s : *pcm) peak = std::max(peak, std::fabs(s));
    return peak;
  }

  EnemyData dummyData;
};

TEST_P(WeaponFxWindowTest, TheFirstAttackShowsItsLookAndSounds) {
  const FxRow& row = GetParam();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testsupport::StartRenderer(false, 640, 360);
  ASSERT_EQ(engine::AudioSystem::Initialize(engine::AudioBackend::Loopback), engine::AudioBackend::Loopback);
  engine::AudioSystem::InstallLoopHooks();
  auto mixer = engine::AudioMixer::Load(testsupport::ContentDir() + "/audio/mixer.json");
  ASSERT_TRUE(mixer) << mixer.message();
  engine::AudioSystem::SetMixer(std::move(*mixer));
  engine::Audio::LoadClipFolder(testsupport::ContentDir() + "/audio");
  RegisterBootScene(testsupport::ContentDir());
  ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
  QR_NEED_OFFSCREEN_GL();
  std::string error;
  ASSERT_TRUE(WindowRun::Start([&] { return StartTestRun("", 0, "", {row.weapon}, error); })) << error;
  for (int i = 0;
       i < 500 && !(GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance); ++i)
    RunFrame();
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  MyPlayer* player = MyPlayer::Instance.get();
  player->isInvincible = true;
  PlaceTarget(*player);

  int spawns = 0;
  const auto token =
      WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([&](ProjectileBase*) { ++spawns; });
  // The frame before the first shot is the baseline.
  const std::string before = Shot(std::string(row.weapon) + "_before.png");
  ASSERT_EQ(spawns, 0) << "the weapon fired before the baseline";
  for (int i = 0; i < 600 && spawns == 0; ++i) RunFrame();
  ASSERT_GT(spawns, 0) << "the weapon never fired";
  float loudest = 0;
  for (int i = 0; i < row.settleFrames; ++i) loudest = std::max(loudest, RunFrame());
  const std::string at = Shot(std::string(row.weapon) + ".png");
  for (int i = 0; i < 30; ++i) loudest = std::max(loudest, RunFrame());
  WeaponAttack::A_SpawnedProjectileSuccessfully.RemoveToken(token);

  const int baseline = CountLook(before, row);
  const int shown = CountLook(at, row);
  EXPECT_GE(shown, baseline + row.minExtra)
      << row.look << " pixels: " << shown << " at the attack, " << baseline << " before";
  EXPECT_GT(loudest, 0.01f) << "the loopback stayed silent while the weapon fired";
}

INSTANTIATE_TEST_SUITE_P(Weapons, WeaponFxWindowTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<FxRow>& info) {
                           return std::string(info.param.weapon);
                         });

}  // namespace
