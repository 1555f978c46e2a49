// What the roster's projectiles and effects look like: each template's copy drawn by the GL
// backend under SDL_VIDEODRIVER=offscreen in front of a flat sky, checked on the pixels where its
// shape must be. The PNGs are left in <build>/screenshots/ to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "combat/chain_lightning.h"
#include "combat/firefield.h"
#include "combat/projectile_arrows.h"
#include "combat/projectile_instant.h"
#include "combat/projectile_melee.h"
#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_templates.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "support/software_gl.h"

namespace {

using engine::Color;
using engine::Vector3;

struct ShotRow {
  const char* name;  // the template
  bool attack;       // an attack template: its projectile is drawn
  bool (*isClass)(const engine::GameObject&);
  Color color;   // the colour its main shape is drawn in
  Vector3 view;  // where the camera looks from
  float scale;   // how large the copy is drawn
};

template <class C>
bool Has(const engine::GameObject& go) {
  return go.GetComponent<C>() != nullptr;
}

std::string RowName(const testing::TestParamInfo<ShotRow>& info) {
  std::string name = info.param.name;
  return name.substr(name.find('/') + 1);
}
void PrintTo(const ShotRow& row, std::ostream* out) {
  *out << row.name;
}

const ShotRow kShots[] = {
    {"attacks/Axe", true, &Has<ProjectileAxe>, {0.62f, 0.64f, 0.7f, 1}, {0, 2.5f, -3}, 2},
    {"attacks/Bananarang", true, &Has<ProjectileBanana>, {1, 0.86f, 0.15f, 1}, {0, 1.5f, -3}, 2},
    {"attacks/BlackHole", true, &Has<ProjectileBlackHole>, {0.55f, 0.2f, 0.85f, 1}, {0, 3, -3}, 1},
    {"attacks/Bow", true, &Has<ProjectileArrow>, {0.55f, 0.38f, 0.2f, 1}, {2.5f, 1, 0}, 3},
    {"attacks/BluetoothDagger", true, &Has<ProjectileBluetooth>, {0.15f, 0.45f, 1, 1}, {0, 2.5f, -1.5f}, 3},
    {"attacks/HeroSword", true, &Has<ProjectileHeroSword>, {0.8f, 0.85f, 0.95f, 1}, {0, 5, -1.5f}, 1},
    {"attacks/CorruptSword", true, &Has<ProjectileCringeSword>, {0.8f, 0.1f, 0.2f, 1}, {0, 5, -1.5f}, 1},
    {"attacks/Katana", true, &Has<ProjectileKatana>, {0.6f, 0.75f, 1, 1}, {0, 4, -1.5f}, 3},
    {"attacks/Hammer", true, &Has<ProjectileMelee>, {0.4f, 0.36f, 0.32f, 1}, {0, 1.5f, -2}, 1},
    {"attacks/Shotgun", true, &Has<ProjectileShotgun>, {1, 0.6f, 0.2f, 1}, {0, 0, -2}, 1},
    {"attacks/Sniper", true, &Has<ProjectileSniper>, {1, 0.85f, 0.3f, 1}, {5, 0, 0}, 1},
    {"attacks/Scythe", true, &Has<ProjectileScythe>, {0.55f, 0.05f, 0.12f, 1}, {0, 5, -3}, 1},
    {"effects/Firefield", false, &Has<Firefield>, {1, 0.4f, 0.05f, 1}, {0, 3, -2}, 1},
    {"effects/LightningStrike", false, nullptr, {0.75f, 0.9f, 1, 1}, {0, 0, -8}, 2},
    {"effects/ChainLightning", false, &Has<ChainLightning>, {0.6f, 0.85f, 1, 1}, {0, 0, -2}, 2},
    {"effects/BulletHit", false, nullptr, {0.08f, 0.07f, 0.06f, 1}, {0, 0, -1.2f}, 2},
    {"effects/Hit", false, &Has<AttackHit>, {1, 0.92f, 0.55f, 1}, {0, 0, -2}, 2},
};

// The sky: green, a hue none of the shapes has.
constexpr Color kSky{0.1f, 0.6f, 0.2f, 1};

class ProjectileScreenshot : public ::testing::TestWithParam<ShotRow> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Engine::Reset();
    engine::RenderSettings::Reset();
    engine::RenderOptions o;
    o.width = 160;
    o.height = 120;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    // Without GL (CI has the software driver) this fails: a missing picture is a failure.
    ASSERT_EQ(engine::RenderSystem::Initialize(o), engine::RenderBackend::GL)
        << "offscreen GL should be available here";
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
  }
};

TEST_P(ProjectileScreenshot, TheShapeIsDrawnWhereItStands) {
  const ShotRow& row = GetParam();
  engine::GameObject* t = WeaponTemplates::Find(row.name);
  ASSERT_TRUE(t) << row.name;
  const engine::GameObject* shapeTemplate = t;
  if (row.attack) {
    const WeaponAttack* attack = t->GetComponent<WeaponAttack>();
    ASSERT_TRUE(attack && attack->prefabProjectile);
    shapeTemplate = attack->prefabProjectile.get();
  }
  if (row.isClass) EXPECT_TRUE(row.isClass(*shapeTemplate)) << "the template carries its class";

  engine::RenderSettings::skyTopColor = kSky;
  engine::RenderSettings::skyHorizonColor = kSky;
  engine::RenderSettings::ambientLight = Color(0.9f, 0.9f, 0.9f);
  engine::GameObject* sun = engine::GameObject::Create("Sun");
  sun->transform().SetRotation(engine::Quaternion::LookRotation(-row.view));
  sun->AddComponent<engine::Light>()->intensity = 0.3f;
  engine::GameObject* copy = engine::Instantiate(*shapeTemplate);
  copy->SetActive(true);
  copy->transform().SetPosition(Vector3::zero);
  copy->transform().SetLocalScale(Vector3::one * row.scale);
  engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform().SetPosition(row.view);
  camGo->transform().LookAt(Vector3::zero);
  camGo->AddComponent<engine::Camera>()->fieldOfView = 60;

  const std::string folder = std::string(QUILLRUN_BINARY_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  engine::RenderSystem::CaptureScreenshot(folder + "/" + RowName({row, 0}) + ".png");
  engine::RenderSystem::DrawFrame();
  int w = 0, h = 0;
  auto px = engine::RenderSystem::ReadScreenPixels(w, h);
  ASSERT_TRUE(px) << px.message();
  engine::RenderSystem::EndFrame();
  const std::vector<uint8_t>& pixels = px.value();

  // In the middle third of the picture the shape covers pixels whose hue is its colour's: the
  // same order of red, green and blue (lighting scales them, it does not reorder them).
  auto rank = [](float r, float g, float b) { return (r >= g) * 4 + (g >= b) * 2 + (r >= b); };
  const int want = rank(row.color.r, row.color.g, row.color.b);
  int shape = 0, sky = 0;
  for (int y = h / 3; y < 2 * h / 3; ++y)
    for (int x = w / 3; x < 2 * w / 3; ++x) {
      const uint8_t* p =
          &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                  4];
      const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
      // The sky's shade changes only from row to row: the row's left edge is sky.
      const uint8_t* edge = &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4];
      if (std::abs(p[0] - edge[0]) < 8 && std::abs(p[1] - edge[1]) < 8 && std::abs(p[2] - edge[2]) < 8) {
        ++sky;
        continue;
      }
      // A dark shape keeps no hue worth comparing; it only has to be dark.
      const bool dark = row.color.r + row.color.g + row.color.b < 0.5f;
      if (dark ? r + g + b < 0.6f : rank(r, g, b) == want) ++shape;
    }
  const int area = (w / 3) * (h / 3);
  EXPECT_GT(shape, area / 50) << row.name << ": too few pixels of its colour (" << shape << " of " << area
                              << ")";
  EXPECT_GT(sky, 0) << "the shape stands in front of the sky, not all over the picture";
}

INSTANTIATE_TEST_SUITE_P(Templates, ProjectileScreenshot, testing::ValuesIn(kShots), RowName);

}  // namespace
