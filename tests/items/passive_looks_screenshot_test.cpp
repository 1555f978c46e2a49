// Offscreen screenshots of what the campfire item and the bullseye passive show on a generated
// stage of the window run: the campfire lit before a standing player, and the marker over a marked
// enemy. Each shot is checked by the pixels of the object's colour where the camera projects it,
// and again without the object. Under CI a missing GL context is a failure, not a skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "items/campfire.h"
#include "items/item_inventory.h"
#include "items/passives/combat_passives.h"
#include "items/ticking_stat_items.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_input.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "support/test_run.h"

namespace {

using engine::Vector3;

// Boot starts the real game and fills player and view, LookAt takes the camera over from the game,
// Shot renders one frame to an image, and CountNear counts matching pixels around a projected
// world point. Boot has to come first, since the other helpers use the pointers it sets.
class PassiveLooksScreenshotTest : public testsupport::RealBootFixture<> {
 protected:
  // A failed assertion or a skip in here returns from this method only, so each test checks for
  // both before it goes on.
  void Boot() {
    // The last argument 0 keeps a video driver that the environment already names. It is set
    // before the renderer starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Both the engine's generator and the game's own get fixed seeds, so neither starts from an
    // arbitrary state.
    engine::Random::InitState(20261229);
    MyRandom::random = std::make_unique<engine::SystemRandom>(37);
    testsupport::StartRenderer(false, 640, 360);
    ASSERT_EQ(testsupport::StartAudio(), "");
    RegisterBootScene(testsupport::ContentDir());
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    QR_NEED_OFFSCREEN_GL();
    ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
    for (int i = 0; i < 500 && !(GameManager::Instance && GameManager::Instance->isPlaying &&
                                 MyPlayer::Instance && PlayerCamera::Instance);
         ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    player = MyPlayer::Instance.get();
    ASSERT_NE(player, nullptr);
    // The player stands still while a test waits, up to 30 seconds for an enemy, and must not die
    // meanwhile.
    player->isInvincible = true;
    view = PlayerCamera::Instance->mainCamera();
    ASSERT_NE(view, nullptr);
  }
  void LookAt(Vector3 target, float back, float up) {
    // Input and the player camera are switched off so that they do not move the view again in the
    // frames that follow.
    if (PlayerInput* input = player->GetComponentInChildren<PlayerInput>(true)) input->SetEnabled(false);
    PlayerCamera::Instance->SetEnabled(false);
    Vector3 heading = view->transform().forward();
    heading.y = 0;
    // A camera looking straight down has almost no horizontal heading, and normalising that would
    // give no usable direction, so world forward stands in.
    heading = heading.sqrMagnitude() > 1e-6f ? heading.normalized() : Vector3::forward;
    view->transform().SetPosition(target - heading * back + Vector3::up * up);
    view->transform().LookAt(target);
  }
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / (name + ".png");
    // The capture is requested first and the frame after it produces the file, so the order of
    // these two calls matters.
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrame(1.0 / 60);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    auto image = testsupport::ReadPng(png);
    if (!image) ADD_FAILURE() << png << " does not decode";
    return image;
  }
  int CountNear(const testsupport::PngImage& image, Vector3 world, int radius,
                const std::function<bool(int, int, int)>& test) const {
    const Vector3 s = view->WorldToScreenPoint(world);
    if (s.z <= 0) return 0;
    // Screen y grows upward and image rows grow downward, so y is flipped: in a 360-pixel image, y
    // = 100 is row 259. A point behind the camera has already returned 0.
    const int cx = static_cast<int>(s.x), cy = image.height - 1 - static_cast<int>(s.y);
    int n = 0;
    for (int y = std::max(0, cy - radius); y <= std::min(image.height - 1, cy + radius); ++y)
      for (int x = std::max(0, cx - radius); x <= std::min(image.width - 1, cx + radius); ++x) {
        const uint8_t* c = image.At(x, y);
        n += test(c[0], c[1], c[2]) ? 1 : 0;
      }
    return n;
  }

  MyPlayer* player = nullptr;
  engine::Camera* view = nullptr;
};

// The fire's orange (#ff6a1a, lit): red high, green about half of it, blue low.
bool FireOrange(int r, int g, int b) {
  // For the unlit colour, 255, 106, 26, green must lie between 63 and 191, and blue must stay
  // below green.
  return r > 150 && g > r / 4 && g < r * 3 / 4 && b < g;
}
// The marker's red (#ff2030): red well above green and blue.
bool MarkerRed(int r, int g, int b) {
  return r > 140 && r > g + 80 && r > b + 70;
}

TEST_F(PassiveLooksScreenshotTest, ACampfireBurnsBeforeTheStandingPlayer) {
  Boot();
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(player->inventory);
  player->inventory->itemInventory->AddItem(EItem::Campfire);
  auto* item = dynamic_cast<ItemCampfire*>(player->inventory->itemInventory->GetItem(EItem::Campfire));
  ASSERT_NE(item, nullptr);
  for (int i = 0; i < 120 && !item->isCampActive; ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(item->isCampActive) << "standing still lights the fire";
  ASSERT_TRUE(item->campfire);
  engine::Engine::RunFrames(30, 1.0 / 60);  // it has grown
  const Vector3 fire = item->campfire->transform().position();
  Vector3 ahead = fire - player->transform().position();
  ahead.y = 0;
  EXPECT_NEAR(ahead.magnitude(), 4, 0.6f) << "4 units before the player";
  // Pausing holds the scene while the view moves, so both shots show the same moment and differ by
  // the fire.
  MyTime::Pause();
  LookAt(fire + Vector3::up * 0.5f, 6, 4);
  engine::Engine::RunFrames(2, 1.0 / 60);
  auto image = Shot("campfire");
  ASSERT_TRUE(image);
  const int withFire = CountNear(*image, fire + Vector3::up * 0.5f, 40, FireOrange);
  EXPECT_GE(withFire, 150) << "the fire";
  item->campfire->gameObject().SetActive(false);
  auto without = Shot("campfire_without");
  ASSERT_TRUE(without);
  // The background may hold some orange of its own, so a share is allowed: with 150 pixels of
  // fire, fewer than 51 may remain.
  EXPECT_LT(CountNear(*without, fire + Vector3::up * 0.5f, 40, FireOrange), withFire / 3 + 1);
}

TEST_F(PassiveLooksScreenshotTest, AMarkedEnemyCarriesTheBullseyeMarker) {
  Boot();
  if (HasFatalFailure() || IsSkipped()) return;
  Enemy* target = nullptr;
  for (int i = 0; i < 60 * 30 && !target; ++i) {
    engine::Engine::RunFrame(1.0 / 60);
    if (!EnemyManager::Instance) continue;
    for (const auto& [id, handle] : EnemyManager::Instance->enemies) {
      Enemy* e = handle.get();
      if (e && !e->IsDeadOrDyingNextFrame() && e->gameObject().activeInHierarchy()) target = e;
    }
  }
  ASSERT_NE(target, nullptr) << "an enemy came within 30 s";
  // The huge health keeps the target alive until the shots are taken.
  target->hp = target->maxHp = 1e9f;
  PassiveAbilityBullseye bullseye;
  bullseye.Init();
  // Makes the mark available now, and the spawn event raised by hand then offers the target to the
  // passive. Init comes before both so that the passive is set up to answer the event.
  bullseye.markReadyAtTime = MyTime::time;
  Enemy::A_EnemySpawned.Raise(target);
  ASSERT_TRUE(PassiveAbilityBullseye::IsMarkedEnemy(target));
  BullseyeMarker* marker = nullptr;
  for (BullseyeMarker* m : engine::FindObjectsOfType<BullseyeMarker>())
    if (m->gameObject().activeInHierarchy() && m->markedEnemy.get() == target) marker = m;
  ASSERT_NE(marker, nullptr);
  // These frames run before the pause to let the marker reach its enemy; the distance check below
  // depends on that.
  engine::Engine::RunFrames(2, 1.0 / 60);
  MyTime::Pause();
  const Vector3 centre = target->GetCenterPosition();
  LookAt(centre, 3, 1);
  engine::Engine::RunFrames(2, 1.0 / 60);
  EXPECT_NEAR(Vector3::Distance(marker->transform().position(), centre), 0, 0.01f);
  auto image = Shot("bullseye_marker");
  ASSERT_TRUE(image);
  const int withMarker = CountNear(*image, centre, 40, MarkerRed);
  EXPECT_GE(withMarker, 100) << "the marker";
  // Removes the marker while enemy, camera and paused time stay as they were, so the second count
  // measures the background alone.
  marker->Cleanup();
  auto without = Shot("bullseye_marker_without");
  ASSERT_TRUE(without);
  EXPECT_LT(CountNear(*without, centre, 40, MarkerRed), withMarker / 3 + 1);
  bullseye.Cleanup();
}

}  // namespace
