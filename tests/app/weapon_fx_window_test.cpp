// The weapons' flashes, trails and sounds in the program's window (offscreen GL) with OpenAL
// rendering through its loopback device: a test run with one weapon kind, a target in front of
// the player (beside it, for a trail, so the projectile crosses the view), and screenshots at the
// kind's first attack. The frame must hold the flash's or trail's colour in clearly more pixels
// than the frame just before the first shot (so whatever stands behind does not count), and the
// loopback's samples must be non-silent while it fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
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
#include "player/player_renderer.h"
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
  int settleFrames;  // frames after the first spawn before the (first) shot
  int minExtra;      // pixels of the look beyond the baseline
  int shots = 1;     // the most of the look in this many screenshots three frames apart counts
  int reach = 70;    // pixels either way of the player's chest on the screen that are counted
  // A trail: the target stands to the camera's right and the model faces it, so the projectile
  // crosses the view.
  bool sideways = false;
};

void PrintTo(const FxRow& row, std::ostream* out) {
  *out << row.weapon;
}

const FxRow kRows[] = {
    // The revolver's flash, #ffd27a.
    {"Revolver", "muzzle flash",
     [](Rgb c) { return c.r > 235 && c.g > 185 && c.g < 230 && c.b > 90 && c.b < 160; }, 1, 25},
    // The shotgun's flash, #ffb347, and its blend over what stands behind.
    {"Shotgun", "muzzle flash",
     [](Rgb c) { return c.r > 200 && c.g > 110 && c.g < 215 && c.b < 140 && c.r - c.g > 40; }, 1, 25, 3},
    // The bananarang's trail, #fff4b0.
    {"Bananarang", "trail", [](Rgb c) { return c.r > 235 && c.g > 220 && c.b > 140 && c.b < 205; }, 1, 12, 5,
     160, true},
};

class WeaponFxWindowTest : public testsupport::RealBootFixture<::testing::TestWithParam<FxRow>> {
 protected:
  void TearDown() override {
    engine::AudioSystem::Initialize(engine::AudioBackend::Null);
    RealBootFixture::TearDown();
  }

  // A still target ahead of the player (or close to the camera's right of it, nearer than the
  // stage's first enemies), on its height, that cannot die.
  void PlaceTarget(MyPlayer& player, bool sideways) {
    engine::GameObject* go = engine::GameObject::Create("ShotTarget");
    go->SetLayer(engine::LayerMask::NameToLayer("Enemy"));
    const engine::Transform* view = PlayerCamera::Instance ? &PlayerCamera::Instance->transform() : nullptr;
    const Vector3 forward = view ? view->forward() : Vector3::forward;
    const Vector3 flat = Vector3(forward.x, 0, forward.z).normalized();
    const Vector3 right = Vector3::Cross(Vector3::up, flat).normalized();
    go->transform().SetPosition(player.transform().position() + (sideways ? right * 3.5f : flat * 7) +
                                Vector3::up * 0.5f);
    if (sideways && player.playerRenderer) player.playerRenderer->ForceRotation(right);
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

  // The player's chest on the screen (pixels from the top left) as the camera sees it now.
  static std::pair<int, int> ChestOnScreen(MyPlayer& player) {
    engine::Camera* view = PlayerCamera::Instance ? PlayerCamera::Instance->mainCamera() : nullptr;
    if (!view) return {0, 0};
    const Vector3 p = view->WorldToScreenPoint(player.transform().position() + Vector3::up * 1.2f);
    return {static_cast<int>(p.x), view->pixelHeight() - static_cast<int>(p.y)};
  }

  // Pixels of the look within the row's reach of `around`: whatever stands elsewhere in the view
  // does not count.
  int CountLook(const std::string& png, const FxRow& row, std::pair<int, int> around) {
    auto image = testsupport::ReadPng(png);
    EXPECT_TRUE(image) << png << " does not decode";
    if (!image) return 0;
    int matching = 0;
    for (int y = std::max(0, around.second - row.reach);
         y < std::min(image->height, around.second + row.reach); ++y)
      for (int x = std::max(0, around.first - row.reach);
           x < std::min(image->width, around.first + row.reach); ++x) {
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
  PlaceTarget(*player, row.sideways);

  int spawns = 0;
  const auto token =
      WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([&](ProjectileBase*) { ++spawns; });
  // The frame before the first shot is the baseline.
  const std::pair<int, int> chestBefore = ChestOnScreen(*player);
  const std::string before = Shot(std::string(row.weapon) + "_before.png");
  ASSERT_EQ(spawns, 0) << "the weapon fired before the baseline";
  for (int i = 0; i < 600 && spawns == 0; ++i) RunFrame();
  ASSERT_GT(spawns, 0) << "the weapon never fired";
  float loudest = 0;
  for (int i = 0; i < row.settleFrames; ++i) loudest = std::max(loudest, RunFrame());
  int shown = 0;
  for (int k = 0; k < row.shots; ++k) {
    if (k > 0)
      for (int i = 0; i < 2; ++i) loudest = std::max(loudest, RunFrame());
    const std::string name =
        std::string(row.weapon) + (k > 0 ? "_" + std::to_string(k) : std::string()) + ".png";
    const std::pair<int, int> chest = ChestOnScreen(*player);
    shown = std::max(shown, CountLook(Shot(name), row, chest));
  }
  for (int i = 0; i < 30; ++i) loudest = std::max(loudest, RunFrame());
  WeaponAttack::A_SpawnedProjectileSuccessfully.RemoveToken(token);

  const int baseline = CountLook(before, row, chestBefore);
  EXPECT_GE(shown, baseline + row.minExtra)
      << row.look << " pixels: " << shown << " at the attack, " << baseline << " before";
  EXPECT_GT(loudest, 0.01f) << "the loopback stayed silent while the weapon fired";
}

INSTANTIATE_TEST_SUITE_P(Weapons, WeaponFxWindowTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<FxRow>& info) {
                           return std::string(info.param.weapon);
                         });

}  // namespace
