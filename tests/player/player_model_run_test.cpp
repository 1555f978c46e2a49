// The player's character on the program's own generated stage in an offscreen window: the real
// boot, content and stage, the character in a chosen skin and hat running under the stage camera,
// then the shield, the freeze tint and the damage flash on it. Screenshots are checked by their
// pixels against the same frame without the feature, and kept for looking at with
// QUILLRUN_KEEP_SCREENSHOT=<folder>.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/effects/player_status_effects.h"
#include "core/util/my_random.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "interactables/base_interactable.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "player/player_renderer.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "support/test_run.h"

namespace {

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

class PlayerModelRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override {
    testsupport::EndRealBootTest();
    engine::AudioSystem::Shutdown();
  }

  // A screenshot of the next drawn frame, read back.
  testsupport::PngImage Shot(const std::string& name) {
    const std::string png = temp / (name + ".png");
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrames(1);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT"))
      std::filesystem::copy_file(png, std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    auto image = testsupport::ReadPng(png);
    EXPECT_TRUE(image) << png;
    return image ? *image : testsupport::PngImage{};
  }
  static Rgb At(const testsupport::PngImage& image, std::pair<int, int> xy) {
    if (image.width == 0) return {0, 0, 0};
    const int x = std::clamp(xy.first, 0, image.width - 1), y = std::clamp(xy.second, 0, image.height - 1);
    const uint8_t* p = image.At(x, y);
    return {p[0], p[1], p[2]};
  }

  testsupport::TempFolder temp;
};

TEST_F(PlayerModelRunTest, TheCharacterRunsOnTheStageInItsSkinAndHatWithShieldTintAndFlash) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testsupport::StartRenderer(false, 640, 400);
  ASSERT_EQ(testsupport::StartAudio(), "");
  ASSERT_EQ(testsupport::StartInput(), "");
  engine::ScriptedInput* device = testsupport::UseScriptedInput();
  testsupport::InstallTextAndBootScene();
  engine::Random::InitState(5);
  MyRandom::random = std::make_unique<engine::SystemRandom>(5);
  ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
  ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
  for (int i = 0; i < 1200 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
    engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  QR_NEED_OFFSCREEN_GL();
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->playerRenderer);
  PlayerRenderer* model = player->playerRenderer.get();
  ASSERT_TRUE(model->HasRenderer() && model->characterData);
  const ECharacter character = model->characterData->eCharacter;
  ASSERT_TRUE(player->playerSfxs);
  EXPECT_TRUE(player->playerSfxs->CheckGrindSetup().ok()) << player->playerSfxs->CheckGrindSetup().message();
  ASSERT_TRUE(player->playerSfxs->windAudio);
  EXPECT_TRUE(player->playerSfxs->windAudio->isPlaying()) << "the wind loop runs, silent until the player is fast";

  // A skin other than the first and the top hat, as the preview or an unlock hands them over.
  DataManager* data = DataManager::Instance;
  ASSERT_NE(data, nullptr);
  ASSERT_GT(data->GetSkins(character).size(), 1u);
  model->SetSkin(data->GetSkin(character, 1));
  auto hat = data->GetHat(EHat::Tophat);
  ASSERT_NE(hat, nullptr);
  model->SetHat(hat);
  ASSERT_TRUE(model->hatTransform->gameObject().activeInHierarchy());

  // Running forward: the walk plays and the model moves over the stage.
  const engine::Vector3 start = model->transform().position();
  device->Press(engine::KeyCode::W);
  engine::Engine::RunFrames(90);
  EXPECT_TRUE(model->animator->GetBool("moving"));
  EXPECT_GT(engine::Vector3::Distance(model->transform().position(), start), 2.0f) << "it runs";
  (void)Shot("player_running");
  device->Release(engine::KeyCode::W);
  engine::Engine::RunFrames(60);

  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  auto screen = [&](const testsupport::PngImage& image, engine::Vector3 world) {
    const engine::Vector3 s = camera->WorldToScreenPoint(world);
    return std::pair<int, int>{static_cast<int>(s.x), image.height - 1 - static_cast<int>(s.y)};
  };
  engine::Transform* torso = model->torso.get();
  ASSERT_NE(torso, nullptr);

  // The hat above the head: the same frame without it shows something else there.
  const testsupport::PngImage hatted = Shot("player_hat");
  const engine::Vector3 hatPoint = model->hatTransform->position() + engine::Vector3{0, 0.15f, 0};
  const engine::Vector3 headPoint = model->hatTransform->parent()->position();
  EXPECT_GT(hatPoint.y, headPoint.y) << "the hat sits above the head bone";
  model->SetHat(nullptr);
  const testsupport::PngImage bare = Shot("player_bare");
  const Rgb withHat = At(hatted, screen(hatted, hatPoint)), withoutHat = At(bare, screen(bare, hatPoint));
  EXPECT_GT(std::abs(withHat.sum() - withoutHat.sum()), 60) << "the hat is drawn above the head";
  model->SetHat(hat);

  // The shield's outline state (its drawing belongs to the post-processing).
  PlayerHealth& health = *player->inventory->playerHealth;
  health.shield = 5;
  PlayerHealth::A_Heal.Raise(&health, 5.0f, true);
  ASSERT_TRUE(model->shieldActive && model->outline && model->hatOutline);
  EXPECT_TRUE(model->outline->enabled() && model->hatOutline->enabled());

  // The freeze tint on the body: bluer than the same frame before.
  const testsupport::PngImage plain = Shot("player_plain");
  const engine::Vector3 body = torso->position() + engine::Vector3{0, 0.2f, 0};
  player->inventory->statusEffects->AddTimed(EStatusEffect::Freeze, 30, {});
  ASSERT_TRUE(player->inventory->statusEffects->HasStatusEffect(EStatusEffect::Freeze));
  const testsupport::PngImage frozen = Shot("player_frozen");
  const Rgb before = At(plain, screen(plain, body)), after = At(frozen, screen(frozen, body));
  EXPECT_GT(after.b - after.r, before.b - before.r + 30) << "the freeze tint floods the body";

  // A hit flashes the body white for a moment of game time.
  PlayerHealth::A_TakeDamage.Raise(&health, DamageContainer{}, true);
  ASSERT_TRUE(model->isDamageFlash);
  const testsupport::PngImage flashed = Shot("player_flash");
  const Rgb white = At(flashed, screen(flashed, body));
  EXPECT_GT(white.sum(), 600) << "the flash material";
  engine::Engine::RunFrames(30);
  EXPECT_FALSE(model->isDamageFlash) << "over after 0.15 s";

  // A hard landing puffs dust round the feet, and a dash leaves its trail.
  player->inventory->statusEffects->RemoveStatusEffect(EStatusEffect::Freeze);
  engine::Engine::RunFrames(2);
  const testsupport::PngImage calm = Shot("player_calm");
  PlayerMovement::A_Landed.Raise(14.0f);
  if (PlayerMovement* movement = player->Movement()) movement->isDashing = true;
  engine::Engine::RunFrames(6);
  const testsupport::PngImage dusty = Shot("player_dust");
  if (PlayerMovement* movement = player->Movement()) movement->isDashing = false;
  const auto feet = screen(dusty, player->GetFeetPosition());
  // The dash's white cloud round the body (the sky is bluer, the ground green, the body red); the
  // landing also bobs the camera, so the pixels are counted, not compared one by one.
  auto whiteCount = [&](const testsupport::PngImage& image) {
    int n = 0;
    for (int y = feet.second - 70; y <= feet.second + 10; ++y)
      for (int x = feet.first - 60; x <= feet.first + 60; ++x) {
        const Rgb c = At(image, {x, y});
        n += std::min({c.r, c.g, c.b}) > 215 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 25;
      }
    return n;
  };
  EXPECT_GT(whiteCount(dusty), whiteCount(calm) + 40) << "the dash cloud round the player";
}

}  // namespace
