// The plain window run as the program plays it: the root object boots from the game's content and
// a fresh data folder, the default run starts on the test floor, and input from the device layer
// moves the player and turns the camera. Headless on the null renderer, and once on offscreen GL
// for a screenshot checked on pixels only a correct picture has.
#include "run/boot/window_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/boot/always_manager.h"
#include "run/boot/boot_scene.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/weapon_data.h"
#include "run/run/default_run.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/player_inventory.h"
#include "core/util/my_random.h"
#include "core/data/map_data.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "engine/crypto/crypto.h"
#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "world/spawn_player_portal.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "combat/combat_explosion.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/steam/steam_manager.h"
#include "support/gl_guard.h"
#include "support/test_run.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"
#include "support/temp_folder.h"
#include "support/software_gl.h"
#include "core/time/my_time.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

using engine::KeyCode;
using engine::Vector3;

class WindowRunTest : public testsupport::WindowBootFixture {
 protected:
  // The program's start and the window run, up to the first stage's play.
  void Boot(bool headless, int width, int height, bool sdlDevices = false) {
    WindowBootFixture::Boot(headless, width, height, sdlDevices);
    if (HasFatalFailure()) return;
    // The first stage is generated and its portal delivers the player: play starts when it closes.
    for (int i = 0; i < 400 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  }
};

TEST_F(WindowRunTest, KeyboardAndMouseMoveTheCharacterJumpAndLookAround) {
  Boot(true, 640, 360);
  Frames(60);  // settle on the floor
  EXPECT_EQ(camera->GetCameraState(), ECameraState::Player3rd);
  auto* input = player->GetComponent<PlayerInput>();
  ASSERT_NE(input, nullptr);
  const Vector3 start = player->transform().position();
  const float startYaw = input->cameraRotation.y;
  EXPECT_NEAR(start.y, player->height * 0.5f, 0.15f) << "standing on the floor";

  // Forward is the camera's yaw: W runs along it.
  Vector3 facing = engine::Quaternion::Euler(0, startYaw, 0) * Vector3::forward;
  device->Press(KeyCode::W);
  Frames(60);
  device->Release(KeyCode::W);
  Frames(30);
  Vector3 moved = player->transform().position() - start;
  moved.y = 0;
  EXPECT_GT(moved.magnitude(), 3.0f);
  EXPECT_GT(Vector3::Dot(moved.normalized(), facing), 0.95f);

  // Space jumps: the player leaves the floor and comes back.
  float groundY = player->transform().position().y;
  device->Tap(KeyCode::Space);
  float highest = groundY;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    highest = std::max(highest, player->transform().position().y);
  }
  EXPECT_GT(highest, groundY + 1.0f);
  Frames(120);
  EXPECT_NEAR(player->transform().position().y, groundY, 0.15f);

  // The pointer is held for mouse look. Escape frees it and opens the pause window, where it
  // stays free: a click there is a click on the window's buttons, not a request to look around.
  EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
  EXPECT_EQ(device->appliedCursorLock(), engine::CursorLockMode::Locked);
  device->Tap(KeyCode::Escape);
  Frames(2);
  EXPECT_EQ(device->appliedCursorLock(), engine::CursorLockMode::None);
  ASSERT_TRUE(UiManager::Instance && UiManager::Instance->pause);
  EXPECT_TRUE(UiManager::Instance->pause->IsPaused());
  EXPECT_TRUE(MyTime::paused);
  device->MouseButton(0, true).MouseButton(0, false);
  Frames(2);
  EXPECT_EQ(device->appliedCursorLock(), engine::CursorLockMode::None) << "a click in the pause window";
  // Escape closes it again; the pointer stays free until a click in the window takes it.
  device->Tap(KeyCode::Escape);
  Frames(2);
  EXPECT_FALSE(UiManager::Instance->pause->IsPaused());
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(device->appliedCursorLock(), engine::CursorLockMode::None);
  device->MouseButton(0, true).MouseButton(0, false);
  Frames(2);
  EXPECT_EQ(device->appliedCursorLock(), engine::CursorLockMode::Locked);
  // Losing the window's focus frees it; getting it back holds it again.
  device->Focus(false);
  Frames(2);
  EXPECT_EQ(device->appliedCursorLock(), engine::CursorLockMode::None);
  device->Focus(true);
  Frames(2);
  EXPECT_EQ(device->appliedCursorLock(), engine::CursorLockMode::Locked);

  // The mouse turns the camera; pitching far down and up stays within -40..75 degrees.
  engine::Vector2 mouse(320, 180);
  auto moveMouse = [&](float dx, float dy, int frames) {
    for (int i = 0; i < frames; ++i) {
      mouse += engine::Vector2(dx, dy);
      device->MoveMouse(mouse);
      Frames(1);
    }
  };
  moveMouse(40, 0, 10);
  Frames(30);
  EXPECT_GT(std::fabs(input->cameraRotation.y - startYaw), 10.0f);
  for (float dy : {-400.0f, 400.0f}) {
    moveMouse(0, dy, 20);
    Frames(60);
    float pitch = input->cameraRotation.x;
    EXPECT_GE(pitch, -40.0f - 1e-3f) << dy;
    EXPECT_LE(pitch, 75.0f + 1e-3f) << dy;
    EXPECT_NEAR(std::fabs(pitch), dy < 0 ? 75.0f : 40.0f, 1.0f) << dy;
    // The camera looks along the input's rotation, from behind the head.
    Vector3 expected = engine::Quaternion::Euler(input->cameraRotation) * Vector3::forward;
    EXPECT_GT(Vector3::Dot(camera->transform().forward(), expected), 0.999f) << dy;
  }
}

TEST_F(WindowRunTest, TheFrameShowsTheDressedStageThroughThePlayerCamera) {
  Boot(true, 640, 360);
  Frames(10);
  const engine::FrameRecord& frame = engine::RenderSystem::lastFrame();
  const engine::CameraRecord* view = frame.FindCamera("PlayerCamera");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->target, "");  // the screen
  EXPECT_EQ(view->fieldOfView, 85.0f);  // the default `fov` setting
  EXPECT_EQ(frame.FindCamera("DeathCamera"), nullptr);  // inactive until the player dies
  // The character's model in the player's own material copies, as the renderer drew them.
  const engine::DrawRecord* body = frame.FindDraw("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mesh.rfind("meshes/characters/", 0), 0u) << body->mesh;
  EXPECT_EQ(body->material.shader, "Quillrun/Player");
  // The generated ground in the stage's own materials, under its fog and the dressed sky.
  // Tiles of one material draw as one instanced batch, a lone tile as a draw of its own.
  const StageData& stage = *MapController::currentStage;
  std::vector<std::string> tileMaterials;
  for (const engine::DrawRecord& d : view->draws)
    if (d.mesh == "FlatTile") tileMaterials.push_back(d.material.name);
  for (const engine::BatchRecord& b : view->batches)
    if (b.mesh == "FlatTile") tileMaterials.push_back(b.material.name);
  ASSERT_FALSE(tileMaterials.empty()) << "no ground tile drawn";
  for (const std::string& name : tileMaterials) {
    bool stageMaterial = false;
    for (const std::string& m : stage.flatMaterials) stageMaterial |= name == m;
    EXPECT_TRUE(stageMaterial) << name;
  }
  EXPECT_EQ(frame.fog, stage.fogIntensity > 0);
  EXPECT_FLOAT_EQ(frame.fogDensity, stage.fogIntensity);
  EXPECT_EQ(frame.skyTop, WindowRun::kSkyTop);
  ASSERT_FALSE(frame.lights.empty());
  EXPECT_TRUE(frame.lights[0].isSun);
  EXPECT_EQ(frame.lights[0].intensity, stage.lightIntensity);
  EXPECT_EQ(frame.FindDraw("Pillar"), nullptr) << "the test floor's pillars belong to the test floor";
}

TEST_F(WindowRunTest, AVirtualControllerRunsAndJumpsThroughTheRealPadPath) {
  // The same crowd every time: the shared generator otherwise seeds itself from the clock, and now
  // and then an enemy met on the run or in the jump spoilt the checks of the pad's path.
  MyRandom::random = std::make_unique<engine::SystemRandom>(11);
  Boot(true, 640, 360, /*sdlDevices=*/true);
  auto pad = engine::SdlVirtualController::Attach("Quillrun Virtual Pad");
  ASSERT_TRUE(pad) << pad.message();
  for (int i = 0; i < 10 && engine::Input::controllers().empty(); ++i) Frames(1);
  ASSERT_FALSE(engine::Input::controllers().empty());
  Frames(60);
  auto* input = player->GetComponent<PlayerInput>();
  ASSERT_NE(input, nullptr);
  const Vector3 start = player->transform().position();
  Vector3 facing = engine::Quaternion::Euler(0, input->cameraRotation.y, 0) * Vector3::forward;
  Vector3 right = engine::Quaternion::Euler(0, input->cameraRotation.y, 0) * Vector3::right;

  // Left stick up and to the right: the player runs diagonally away from the camera.
  (*pad)->SetAxis(engine::PadAxis::LeftX, 0.70710678f);
  (*pad)->SetAxis(engine::PadAxis::LeftY, 0.70710678f);
  Frames(60);
  (*pad)->SetAxis(engine::PadAxis::LeftX, 0);
  (*pad)->SetAxis(engine::PadAxis::LeftY, 0);
  Frames(30);
  Vector3 moved = player->transform().position() - start;
  moved.y = 0;
  EXPECT_GT(moved.magnitude(), 3.0f);
  EXPECT_NEAR(Vector3::Dot(moved.normalized(), facing), 0.7071f, 0.1f);
  EXPECT_NEAR(Vector3::Dot(moved.normalized(), right), 0.7071f, 0.1f);

  // A jumps.
  float groundY = player->transform().position().y;
  (*pad)->SetButton(engine::PadButton::A, true);
  float highest = groundY;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    highest = std::max(highest, player->transform().position().y);
  }
  (*pad)->SetButton(engine::PadButton::A, false);
  EXPECT_GT(highest, groundY + 1.0f);
  // The right stick turns the camera.
  float yaw = input->cameraRotation.y;
  (*pad)->SetAxis(engine::PadAxis::RightX, 1.0f);
  Frames(30);
  EXPECT_GT(input->cameraRotation.y, yaw + 5.0f);
}

struct Rgb {
  int r, g, b;
};

TEST_F(WindowRunTest, OffscreenScreenshotShowsThePlayerOnTheFloorUnderTheSky) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Boot(false, 640, 360);
  QR_NEED_OFFSCREEN_GL();
  Frames(90);
  std::string png = temp / "window_run.png";
  engine::RenderSystem::CaptureScreenshot(png);
  Frames(1);
  int w = 0, h = 0;
  auto pixels = engine::RenderSystem::ReadScreenPixels(w, h);
  ASSERT_TRUE(pixels) << pixels.message();
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 360);
  ASSERT_TRUE(std::filesystem::exists(png));
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT")) std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
  // The checks read the PNG the screenshot wrote, decoded; it must hold the framebuffer's frame.
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png << " does not decode";
  ASSERT_EQ(image->width, w);
  ASSERT_EQ(image->height, h);
  auto at = [&](int x, int yFromTop) {
    const uint8_t* p = image->At(x, yFromTop);
    return Rgb{p[0], p[1], p[2]};
  };
  int differing = 0;
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 7) {
      const uint8_t* fb = &(*pixels)[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
      const uint8_t* p = image->At(x, y);
      if (std::abs(fb[0] - p[0]) > 1 || std::abs(fb[1] - p[1]) > 1 || std::abs(fb[2] - p[2]) > 1) ++differing;
    }
  EXPECT_EQ(differing, 0) << "the PNG is not the frame that was read back";
  auto show = [](Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); };

  // Above the horizon: the sky's blue, between its horizon and top colours.
  for (int x : {40, 320, 600}) {
    Rgb sky = at(x, 10);
    EXPECT_GT(sky.b, 200) << show(sky);
    EXPECT_GT(sky.b, sky.g) << show(sky);
    EXPECT_GT(sky.g, sky.r) << show(sky);
  }
  // Below the horizon, left and right of the player: the green floor.
  for (int x : {40, 600}) {
    Rgb floor = at(x, 340);
    EXPECT_GT(floor.g, floor.r) << show(floor);
    EXPECT_GT(floor.g, floor.b + 20) << show(floor);
  }
  // The character (the first one's classic skin: a warm pink body) just below the centre, where
  // the follow camera puts it.
  int body = 0;
  for (int y = 150; y < 330; ++y) {
    for (int x = 280; x < 360; ++x) {
      Rgb c = at(x, y);
      if (c.r > 150 && c.r > c.g + 40 && c.r > c.b + 40) ++body;
    }
  }
  EXPECT_GT(body, 60) << "character pixels near the centre";
  Rgb corner = at(320, 10);
  EXPECT_LT(corner.r, 200) << "no body colour in the sky: " << show(corner);

  // A lost GL context leaves the run going on the null renderer, with a message.
  engine::RenderSystem::SimulateDeviceLoss();
  Frames(30);
  EXPECT_EQ(engine::RenderSystem::backend(), engine::RenderBackend::Null);
  EXPECT_TRUE(MyPlayer::Instance);
  EXPECT_EQ(PlayerCamera::Instance->GetCameraState(), ECameraState::Player3rd);
}

// Health, offers and the effects seams as the program installs them: nothing here is installed by
// the test.
TEST_F(WindowRunTest, TheRealRunHurtsAHardLandingAndOffersUpgradesFromItsContent) {
  Boot(true, 640, 360);
  EXPECT_TRUE(PlayerHealth::shakeController) << "the effects layer installs the aegis shake at boot";
  ASSERT_TRUE(DataServices::getUpgradeOffer) << "the run installs the weapon upgrade offers";
  const auto staff = DataManager::Instance->GetWeapon(EWeapon::FireStaff);
  EXPECT_EQ(staff->GetUpgradeOffer(ERarity::Rare).size(), 2u);

  Frames(60);  // settle on the floor
  ASSERT_TRUE(player->inventory);
  EXPECT_TRUE(PlayerHealth::playerLandHard) << "the stage's effect hub installs the hard landing";
  EXPECT_TRUE(PlayerHealth::popupText) << "and the aegis texts";
  const auto offer = InventoryUtility::GetRandomUpgrades();
  EXPECT_EQ(offer.size(), 3u) << "content has far more than three candidates";
  PlayerHealth& health = *player->inventory->playerHealth;
  ASSERT_EQ(health.hp, health.maxHp);
  // No evasion roll may save this fall.
  struct NeverEvade : engine::SystemRandom {
    NeverEvade() : engine::SystemRandom(1) {}
    double Sample() override { return 0.999; }
  };
  MyRandom::random = std::make_unique<NeverEvade>();
  player->transform().SetPosition(player->transform().position() + Vector3(0, 150, 0));
  if (auto* body = player->GetComponent<engine::Rigidbody>()) body->SetVelocity(Vector3::zero);
  for (int i = 0; i < 600 && health.fallDamageTakenAtTime == 0; ++i) Frames(1);
  EXPECT_GT(health.fallDamageTakenAtTime, 0) << "the landing reached the health";
  EXPECT_LT(health.hp, health.maxHp);
  EXPECT_GE(health.hp, 1);
  MyRandom::random.reset();
}

// The test floor's movement course, played through the program's own player: nothing here is
// installed by the test.
TEST_F(WindowRunTest, TheTestFloorsCourseLaunchesClimbsAndGrinds) {
  engine::LaunchExtras::Instance().PutBoolean(testFloorExtra, true);
  struct Restore {
    ~Restore() { engine::LaunchExtras::Instance().Remove(testFloorExtra); }
  } restore;
  Boot(true, 640, 360);
  ASSERT_NE(engine::GameObject::Find("Floor"), nullptr) << "the launch asked for the test floor";
  Frames(60);
  auto* movement = player->GetComponent<PlayerMovement>();
  auto* body = player->GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(movement && body);
  auto placeFeetAt = [&](Vector3 feet) {
    Vector3 at = feet + Vector3::up * (player->height * 0.5f);
    player->transform().SetPosition(at);
    body->SetPosition(at);
    body->SetVelocity(Vector3::zero);
  };
  for (const char* piece : {"JumpPad", "Ladder", "LadderTower", "ClimbWall", "Rail"}) {
    engine::GameObject* go = engine::GameObject::Find(piece);
    ASSERT_NE(go, nullptr) << piece;
    EXPECT_NE(go->transform().Find("Surface"), nullptr) << piece << " is drawn";
  }

  // The jump pad throws the player up.
  placeFeetAt(Vector3(6, 2, 5));
  float fastest = 0;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    fastest = std::max(fastest, body->velocity().y);
  }
  EXPECT_GT(fastest, 25);
  Frames(240);

  // Walking forward into the ladder climbs it.
  placeFeetAt(Vector3(-8, 0, 6.2f));
  Frames(20);
  device->Press(KeyCode::W);
  float highest = 0;
  bool onLadder = false;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    onLadder = onLadder || movement->onLadder;
    highest = std::max(highest, body->position().y);
  }
  device->Release(KeyCode::W);
  EXPECT_TRUE(onLadder);
  EXPECT_GT(highest, 6);
  Frames(240);

  // Stepping up to the rail catches the player, who rides it to its end.
  std::vector<bool> grinds;
  PlayerMovement::A_ToggleGrind.AddLambda([&](bool on) { grinds.push_back(on); });
  placeFeetAt(Vector3(-11.4f, 0.3f, -6));
  for (int i = 0; i < 10 && !movement->IsGrinding(); ++i) Frames(1);
  EXPECT_TRUE(movement->IsGrinding());
  for (int i = 0; i < 120 && movement->IsGrinding(); ++i) Frames(1);
  EXPECT_EQ(grinds, (std::vector<bool>{true, false}));
  Frames(120);

  // An exploder's blast beside the player hurts it through its health and pushes it away.
  PlayerHealth& health = *player->inventory->playerHealth;
  health.damageCooldown = 0;
  int before = health.GetCombinedHp();
  engine::GameObject* go = engine::GameObject::Create("Explosion");
  go->transform().SetPosition(player->transform().position() + Vector3(-2, 0, 0));
  auto* blast = go->AddComponent<CombatExplosion>();
  blast->radius = 5;
  blast->playerDamage = 3;
  blast->playerKnockback = 15;
  Frames(1);
  EXPECT_TRUE(movement->pushed);
  EXPECT_GT(body->velocity().x, 5);
  EXPECT_LE(health.GetCombinedHp(), before);  // an evasion roll may take the hit itself
}

}  // namespace

namespace {

// Screenshots of a generated tile stage and of a noise stage once the portal has closed, checked
// by their pixels: ground below the horizon, sky above, and on the tile stage the side of a step.
TEST_F(WindowRunTest, OffscreenScreenshotsOfATileStageAndANoiseStage) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::Random::InitState(20261228);
  Boot(false, 640, 360);
  QR_NEED_OFFSCREEN_GL();
  auto shoot = [&](const std::string& name, std::vector<uint8_t>& pixels) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    Frames(1);
    int w = 0, h = 0;
    auto read = engine::RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(read) << read.message();
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);
    pixels = std::move(*read);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing);
  };
  auto at = [](const std::vector<uint8_t>& p, int x, int y) {
    const uint8_t* c = &p[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4];
    return Rgb{c[0], c[1], c[2]};
  };
  auto isSky = [](Rgb c) { return c.b > 120 && c.b > c.g + 10 && c.g >= c.r; };
  auto count = [&](const std::vector<uint8_t>& p, int y0, int y1, auto&& test) {
    int n = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = 0; x < 640; x += 2) n += test(at(p, x, y)) ? 1 : 0;
    return n;
  };
  const int band = 320 * 20;  // samples in a band of 40 rows

  Frames(90);  // the letterbox bars have slid out
  std::vector<uint8_t> tile;
  shoot("tile_stage.png", tile);
  EXPECT_GT(count(tile, 0, 40, isSky), band * 8 / 10) << "sky above";
  EXPECT_LT(count(tile, 320, 360, isSky), band / 10) << "ground below the horizon";
  // The side of a height step in the forest's dirt: brown, red over green over blue.
  const int dirt = count(tile, 0, 360, [](Rgb c) { return c.r > 80 && c.r > c.g + 15 && c.g > c.b + 10; });
  EXPECT_GT(dirt, 200) << "a wall at a height step";

  // The desert's first stage, through the transition screen and its portal.
  auto config = std::make_shared<RunConfig>();
  for (const auto& m : DataManager::Instance->maps)
    if (m->eMap == EMap::Desert) config->mapData = m;
  ASSERT_TRUE(config->mapData);
  int closed = 0;
  SpawnPlayerPortal::A_PortalClosed.AddLambda([&] { ++closed; });
  MapController::StartNewMap(config);
  for (int i = 0; i < 900 && closed == 0; ++i) Frames(1);
  ASSERT_EQ(closed, 1);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  Frames(90);  // the letterbox bars have slid out
  std::vector<uint8_t> noise;
  shoot("noise_stage.png", noise);
  EXPECT_GT(count(noise, 0, 40, isSky), band * 8 / 10) << "sky above";
  EXPECT_LT(count(noise, 320, 360, isSky), band / 10) << "ground below the horizon";
  const int sand = count(noise, 200, 360, [](Rgb c) { return c.r > 110 && c.r + 5 >= c.g && c.g > c.b + 10; });
  EXPECT_GT(sand, band) << "sand below the horizon";
}

}  // namespace

namespace {

// The default run a few seconds in: the stage summoner's enemies have come in from the ring and
// stand around the player. The screenshot shows their pale bodies where the camera projects them.
TEST_F(WindowRunTest, OffscreenScreenshotShowsTheStagesEnemiesAroundThePlayer) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::Random::InitState(20261228);
  MyRandom::random = std::make_unique<engine::SystemRandom>(17);
  Boot(false, 640, 360);
  QR_NEED_OFFSCREEN_GL();
  engine::Camera* view = camera->mainCamera();
  ASSERT_NE(view, nullptr);
  // Enemies risen and within 25 m in front of the camera, at their body's centre on the screen, with
  // nothing solid of the stage (a chest, a shrine, a tree, the ground) between the camera and that centre.
  auto inView = [&] {
    std::vector<engine::Vector3> points;
    if (!EnemyManager::Instance) return points;
    const engine::Vector3 eye = view->transform().position();
    for (const auto& [id, enemy] : EnemyManager::Instance->enemies) {
      if (!enemy || enemy->IsDead() || enemy->IsTeleporting()) continue;
      engine::Vector3 p = view->WorldToScreenPoint(enemy->GetCenterPosition());
      if (p.z < 2 || p.z > 25 || p.x < 20 || p.x > 620 || p.y < 20 || p.y > 340) continue;
      const engine::Vector3 to = enemy->GetCenterPosition() - eye;
      engine::RaycastHit block;
      if (engine::Physics::Raycast(eye, to.normalized(), block, to.magnitude() - 0.6f,
                                   ~(engine::LayerMask::GetMask({"Player", "Enemy"}) | (1 << 2)),
                                   engine::QueryTriggerInteraction::Ignore))
        continue;
      points.push_back(p);
    }
    return points;
  };
  std::vector<engine::Vector3> seen;
  for (int i = 0; i < 60 * 40 && seen.size() < 4; ++i) {
    Frames(1);
    if (i % 15 == 0) seen = inView();
  }
  ASSERT_GE(seen.size(), 4u) << "the ring's enemies reached the player within 40 s";
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  const std::string png = temp / "enemies.png";
  engine::RenderSystem::CaptureScreenshot(png);
  seen = inView();  // the frame the screenshot holds
  Frames(1);
  int w = 0, h = 0;
  auto pixels = engine::RenderSystem::ReadScreenPixels(w, h);
  ASSERT_TRUE(pixels) << pixels.message();
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 360);
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
    std::filesystem::copy_file(png, std::string(keep) + "/enemies.png", std::filesystem::copy_options::overwrite_existing);
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png << " does not decode";
  // An enemy body is the untinted lit capsule: a light grey, its channels close together.
  auto pale = [&](int x, int yFromTop) {
    const uint8_t* p = image->At(x, yFromTop);
    const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
    return lo > 110 && hi - lo < 45;
  };
  int found = 0;
  std::string misses;
  for (const engine::Vector3& p : seen) {
    const int x = static_cast<int>(p.x), y = h - 1 - static_cast<int>(p.y);
    bool hit = false;
    for (int dy = -2; dy <= 2 && !hit; ++dy)
      for (int dx = -2; dx <= 2 && !hit; ++dx) hit = pale(x + dx, y + dy);
    found += hit ? 1 : 0;
    if (!hit) misses += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  }
  // A body may hide behind the player or a ledge, or still be rising out of the ground; most show.
  EXPECT_GE(found * 2, static_cast<int>(seen.size())) << "enemy bodies missing at" << misses;
  EXPECT_GE(found, 2);
  int paleFrame = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) paleFrame += pale(x, y) ? 1 : 0;
  EXPECT_GT(paleFrame, 400) << "the bodies cover some of the frame";
  // Away from the enemies the ground is not that grey: the check does not pass on a blank frame.
  int paleBand = 0;
  for (int x = 0; x < 640; x += 4) paleBand += pale(x, 8) ? 1 : 0;
  EXPECT_EQ(paleBand, 0) << "the sky has no enemy grey";
}

}  // namespace

namespace {

// Kills leave their drops: experience orbs lie where the enemies died, and coins burst out of the
// kill and fly to the player. The screenshot shows the orbs' low-tier blue and the coins' gold at
// the places the camera projects them.
TEST_F(WindowRunTest, OffscreenScreenshotShowsTheKillsOrbsAndCoins) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::Random::InitState(20261228);
  MyRandom::random = std::make_unique<engine::SystemRandom>(31);
  Boot(false, 640, 360);
  QR_NEED_OFFSCREEN_GL();
  engine::Camera* view = camera->mainCamera();
  ASSERT_NE(view, nullptr);
  // In view, near enough, and with nothing solid (a tree, a chest, a shrine, the ground, an enemy,
  // the player) between the camera and the drop.
  auto onScreen = [&](engine::Vector3 world, engine::Vector3& screen) {
    screen = view->WorldToScreenPoint(world);
    if (!(screen.z > 2 && screen.z < 18 && screen.x > 10 && screen.x < 630 && screen.y > 10 && screen.y < 350))
      return false;
    const engine::Vector3 eye = view->transform().position(), to = world - eye;
    engine::RaycastHit block;
    return !engine::Physics::Raycast(eye, to.normalized(), block, to.magnitude() - 0.3f, ~(1 << 2),
                                     engine::QueryTriggerInteraction::Ignore);
  };
  // Orbs lying on the ground (not yet flying) and live coins, at their places on the screen.
  auto orbs = [&] {
    std::vector<engine::Vector3> out;
    if (!PickupManager::Instance) return out;
    for (Pickup* p : PickupManager::Instance->xpList->pickupsList) {
      engine::Vector3 s;
      if (!p->pickedUp && p->value < 10 && onScreen(p->transform().position(), s)) out.push_back(s);
    }
    return out;
  };
  auto coins = [&] {
    std::vector<engine::Vector3> out;
    for (MoneyFlying* m : engine::FindObjectsOfType<MoneyFlying>()) {
      engine::Vector3 s;
      if (m->gameObject().activeInHierarchy() && !m->pickedUp && onScreen(m->transform().position(), s)) out.push_back(s);
    }
    return out;
  };
  std::vector<engine::Vector3> seenOrbs, seenCoins;
  for (int i = 0; i < 60 * 60 && (seenOrbs.size() < 3 || seenCoins.empty()); ++i) {
    Frames(1);
    seenOrbs = orbs();
    seenCoins = coins();
  }
  ASSERT_GE(seenOrbs.size(), 3u) << "the weapon's kills left orbs in view within a minute";
  ASSERT_FALSE(seenCoins.empty()) << "and coins in flight";
  const std::string png = temp / "drops.png";
  engine::RenderSystem::CaptureScreenshot(png);
  Frames(1);  // the capture is of the frame drawn above, whose drops were listed
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
    std::filesystem::copy_file(png, std::string(keep) + "/drops.png", std::filesystem::copy_options::overwrite_existing);
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png << " does not decode";
  const int h = image->height;
  auto near = [&](const engine::Vector3& p, auto&& test) {
    const int x = static_cast<int>(p.x), y = h - 1 - static_cast<int>(p.y);
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const int px = std::clamp(x + dx, 0, image->width - 1), py = std::clamp(y + dy, 0, h - 1);
        const uint8_t* c = image->At(px, py);
        if (test(c[0], c[1], c[2])) return true;
      }
    return false;
  };
  // The low tier's blue over the ground: blue well above red and green.
  auto orbBlue = [](int r, int g, int b) { return b > 150 && b > g + 15 && b > r + 80; };
  // A coin's gold: red and green well above blue, red highest.
  auto coinGold = [](int r, int g, int b) { return r > 150 && r >= g && g > b + 40; };
  int orbsShown = 0, coinsShown = 0;
  for (const engine::Vector3& p : seenOrbs) orbsShown += near(p, orbBlue) ? 1 : 0;
  for (const engine::Vector3& p : seenCoins) coinsShown += near(p, coinGold) ? 1 : 0;
  EXPECT_GE(orbsShown * 2, static_cast<int>(seenOrbs.size())) << orbsShown << " of " << seenOrbs.size() << " orbs";
  EXPECT_GE(coinsShown, 1) << "of " << seenCoins.size() << " coins";
  // The checks need the drops: the player's own surroundings (the floor at the bottom corners) pass neither.
  for (int x : {20, 620}) {
    const uint8_t* c = image->At(x, h - 20);
    EXPECT_FALSE(orbBlue(c[0], c[1], c[2]) || coinGold(c[0], c[1], c[2])) << x;
  }
}

}  // namespace
