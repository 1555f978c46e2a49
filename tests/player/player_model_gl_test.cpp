// The player's model on the GL backend under SDL_VIDEODRIVER=offscreen (Mesa llvmpipe): the fox in
// its skin with a top hat on its head, the same fox frozen (the tint floods its body), and one in
// the damage flash. The image is written to the build folder to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/effects/player_status_effects.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "player/player_assets.h"
#include "player/player_renderer.h"
#include "support/gl_guard.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"
#include "support/software_gl.h"

namespace {

// Draws three copies of one fox side by side and judges the picture by single pixels. The fixture
// starts the render system and loads the player assets; the test then fills a registry with a
// character, a skin and a hat, and builds one PlayerRenderer per holder. One engine frame runs
// before the drawing, and the pixels are read back before the frame is ended. Points on the models
// are turned from world to screen positions, so the checks follow the rig's bones rather than
// fixed image coordinates.
struct Pixel {
  int r, g, b;
};

class PlayerModelGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver that is already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Engine::Reset();
    testsupport::ResetPlayerStatics();
    engine::RenderSettings::Reset();
    engine::RenderOptions o;
    o.width = 480;
    o.height = 320;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    backend = engine::RenderSystem::Initialize(o);
    ASSERT_TRUE(PlayerAssets::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content").ok());
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    testsupport::ResetPlayerStatics();
  }
  // Four bytes make a pixel and rows count from the top: with w = 480, x = 240 and y = 160 the
  // offset is (160 * 480 + 240) * 4 = 308160. The fourth byte is left out. The point must lie
  // inside the image, as nothing is clamped here.
  Pixel At(const std::vector<uint8_t>& px, int w, int x, int yFromTop) const {
    const uint8_t* p = &px[(static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  engine::RenderBackend backend = engine::RenderBackend::Null;
};

TEST_F(PlayerModelGlTest, TheFoxWearsItsHatAndShowsTheFreezeTintAndTheFlash) {
  QR_NEED_OFFSCREEN_GL();
  testsupport::TestRegistry registry;
  auto fox = registry.AddCharacter(ECharacter::Fox, EWeapon::None);
  fox->model = "characters/Fox";
  fox->meshDefault = "meshes/characters/Fox";
  fox->meshLow = fox->meshDefault + "_low";
  fox->meshLowest = fox->meshDefault + "_lowest";
  auto skin = std::make_shared<SkinData>();
  skin->character = ECharacter::Fox;
  skin->materials = std::vector<std::string>{"materials/characters/ClassicFox/0", "materials/characters/ClassicFox/1",
                                             "materials/characters/ClassicFox/2"};
  // The skin has to be in the registry before SetCharacter runs, since the tint loop below
  // dereferences activeMaterials, which stays unset for a character without skins.
  registry.data.skinData[ECharacter::Fox].push_back(skin);
  auto hat = std::make_shared<HatData>();
  hat->eHat = EHat::Tophat;
  hat->mesh = "meshes/hats/Tophat";
  hat->material = "materials/hats/Tophat";
  HatOrientation o;
  o.character = ECharacter::Fox;
  o.pos = {0, 0.38f, 0};
  o.scale = {0.92f, 0.92f, 0.92f};
  hat->orientations = {o};

  engine::GameObject* cam = engine::GameObject::Create("Cam");
  cam->transform().SetPosition({0, 1.0f, 5.5f});
  cam->transform().LookAt({0, 1.0f, 0});
  cam->AddComponent<engine::Camera>()->fieldOfView = 40;
  engine::RenderSettings::ambientLight = engine::Color(0.4f, 0.4f, 0.4f);
  // One bright colour for all three sky parts makes the background the same at every height, so
  // the sky check doesn't depend on where the head ends up.
  engine::RenderSettings::skyTopColor = engine::RenderSettings::skyHorizonColor =
      engine::RenderSettings::skyGroundColor = engine::Color(0.95f, 0.95f, 0.95f);
  auto* sun = engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
  sun->transform().SetRotation(engine::Quaternion::Euler(40, 160, 0));

  auto make = [&](float x) {
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    holder->transform().SetPosition({x, 0, 0});
    auto* model = holder->AddComponent<PlayerRenderer>();
    model->SetCharacter(fox, nullptr, engine::Vector3::back);  // facing the camera
    return model;
  };
  PlayerRenderer* hatted = make(-1.3f);
  hatted->SetHat(hat);
  PlayerRenderer* frozen = make(0.0f);
  // The tint is set by hand on this model's materials, with no status effect involved. The hatted
  // fox must keep its own untinted materials, because it is the comparison for the body colour.
  for (const auto& m : *frozen->activeMaterials) {
    m->SetColor("_IridescenceColor", frozen->colorFreeze);
    m->SetFloat("_Iridescence", 1);
    m->EnableKeyword("_MK_IRIDESCENCE_DEFAULT");
    m->EnableKeyword("_IRIDESCENCE_ON");
  }
  PlayerRenderer* flashed = make(1.3f);
  flashed->OnDamage(nullptr, DamageContainer{}, false);
  // The flash is short in game time, so only one frame runs before the picture is taken.
  engine::Engine::RunFrames(1);

  engine::RenderSystem::DrawFrame();
  int w = 0, h = 0;
  auto px = engine::RenderSystem::ReadScreenPixels(w, h);
  ASSERT_TRUE(px);
  const std::vector<uint8_t> pixels = std::move(px.value());
  (void)engine::RenderSystem::SaveScreenshot(std::string(QUILLRUN_BINARY_DIR) + "/player_model_gl.png");
  engine::RenderSystem::EndFrame();

  const engine::Camera* c = cam->GetComponent<engine::Camera>();
  // Screen points count y upward from the bottom while the image rows count from the top: with h =
  // 320, y = 0 becomes row 319.
  auto screen = [&](engine::Vector3 world) {
    engine::Vector3 s = c->WorldToScreenPoint(world);
    return std::pair<int, int>{static_cast<int>(s.x), h - 1 - static_cast<int>(s.y)};
  };
  auto pixelAt = [&](engine::Vector3 world) {
    auto [x, y] = screen(world);
    return At(pixels, w, x, y);
  };
  // The head's top: the hatted fox has the black hat there, above its head, where the others show
  // the sky (a hair tuft aside) a little higher up.
  const engine::Vector3 head = hatted->rendererObject->transform().FindChild("head", true)->position();
  const Pixel hatPx = pixelAt(head + engine::Vector3{0, 0.55f, 0});
  // The same height at x = 0, over the frozen fox, which wears no hat.
  const Pixel skyPx = pixelAt(engine::Vector3{0, head.y + 0.55f, 0} + engine::Vector3{0.0f, 0, 0});
  EXPECT_LT(hatPx.r + hatPx.g + hatPx.b, 150) << "the top hat above the head";
  EXPECT_GT(skyPx.r + skyPx.g + skyPx.b, 600) << "sky above the bare head";
  // The body: the frozen one's torso is pulled toward the freeze colour (pale blue).
  const engine::Vector3 torsoOffset = hatted->rendererObject->transform().FindChild("torso", true)->position() -
                                      hatted->transform().position() + engine::Vector3{0, 0.2f, 0};
  // The offset was measured on the hatted fox. It fits the others because all three share rig,
  // facing and age.
  const Pixel plain = pixelAt(hatted->transform().position() + torsoOffset);
  const Pixel tinted = pixelAt(frozen->transform().position() + torsoOffset);
  EXPECT_GT(tinted.b, plain.b + 40) << "the freeze tint on the body";
  // Blue must also beat red, so a body that merely got brighter doesn't pass.
  EXPECT_GT(tinted.b, tinted.r);
  // The flash shows the flash material (white) over the whole body.
  const Pixel white = pixelAt(flashed->transform().position() + torsoOffset);
  EXPECT_GT(white.r + white.g + white.b, 700);
}

}  // namespace
