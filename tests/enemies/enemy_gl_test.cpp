// The enemy shader on the GL backend under SDL_VIDEODRIVER=offscreen (Mesa llvmpipe): a kind's
// crowd draws instanced in its colour, and a frozen enemy's tint and an invulnerable one's rim show
// on its own pixels only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/data/enemy_data.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy_looks.h"
#include "enemies/enemy_renderer.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "support/software_gl.h"

namespace {

struct Pixel {
  int r, g, b;
};

// Each run resets the engine, starts a 320 x 240 GL renderer before the test body and shuts it
// down afterwards.
class EnemyGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver that is already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Engine::Reset();
    engine::RenderSettings::Reset();
    engine::RenderOptions o;
    o.width = 320;
    o.height = 240;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    // A fatal failure here makes gtest skip the test body, so nothing is drawn without a GL
    // backend; TearDown still runs.
    ASSERT_EQ(engine::RenderSystem::Initialize(o), engine::RenderBackend::GL)
        << "offscreen GL should be available here";
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
  }
  // All balls share one primitive mesh and the caller's material, which is what lets them fall
  // into one instanced batch.
  engine::MeshRenderer* Ball(const char* name, engine::Vector3 at, engine::Material* m) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetPosition(at);
    go->AddComponent<engine::MeshFilter>()->sharedMesh =
        engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(m);
    return r;
  }
  // Rows run from the top with four bytes per pixel, and alpha is dropped. With w = 320, pixel (2,
  // 1) starts at byte (320 + 2) * 4 = 1288. There is no bounds check, so callers must stay inside
  // the image.
  Pixel At(const std::vector<uint8_t>& px, int w, int x, int yFromTop) const {
    const uint8_t* p =
        &px[(static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
};

TEST_F(EnemyGlTest, AKindsCrowdDrawsInstancedInItsColourWithPerEnemyTintAndRim) {
  engine::Shader* shader = engine::Shader::Find(EnemyLooks::shaderName);
  ASSERT_NE(shader, nullptr);
  ASSERT_TRUE(shader->isSupported());
  EnemyData kind;
  kind.enemyName = EEnemy::Goblin;
  kind.color = "#C02020";
  engine::Material* look = EnemyLooks::MaterialFor(kind);
  ASSERT_NE(look, nullptr);
  EXPECT_TRUE(look->enableInstancing());

  engine::GameObject* cam = engine::GameObject::Create("Cam");
  cam->transform().SetPosition({0, 0, -6});
  cam->AddComponent<engine::Camera>()->fieldOfView = 60;
  engine::RenderSettings::ambientLight = engine::Color(1, 1, 1);
  // A black background ends the edge walk below: its red is not above 60.
  engine::RenderSettings::skyTopColor = engine::RenderSettings::skyHorizonColor = engine::Color(0, 0, 0);

  // Left plain, middle frozen, right invulnerable.
  engine::MeshRenderer* plain = Ball("Plain", {-2, 0, 0}, look);
  engine::MeshRenderer* frozen = Ball("Frozen", {0, 0, 0}, look);
  engine::MeshRenderer* shielded = Ball("Shielded", {2, 0, 0}, look);
  (void)plain;
  // The overrides go on the renderers, not on the shared material, so the plain ball keeps the
  // kind's own look and serves as the reference.
  engine::MaterialPropertyBlock tint;
  tint.SetColor(EnemyRenderer::specularColorKey,
                MyColorUtility::GetHexToColor(EnemyRenderer::freezeColorSpecularHex));
  tint.SetColor(EnemyRenderer::albedoColorKey,
                MyColorUtility::GetHexToColor(EnemyRenderer::freezeColorAlbedoHex));
  frozen->SetPropertyBlock(tint);
  engine::MaterialPropertyBlock rim;
  rim.SetColor(EnemyRenderer::rimColorKey, engine::Color(0, 1, 1, 1));
  shielded->SetPropertyBlock(rim);

  engine::RenderSystem::DrawFrame();
  int w = 0, h = 0;
  auto px = engine::RenderSystem::ReadScreenPixels(w, h);
  ASSERT_TRUE(px);
  const std::vector<uint8_t> pixels = std::move(px.value());
  engine::RenderSystem::EndFrame();
  const engine::CameraRecord& c = engine::RenderSystem::lastFrame().cameras.at(0);
  ASSERT_EQ(c.batches.size(), 1u) << "tint and rim are per-instance values: one call for the three";
  EXPECT_EQ(c.batches[0].instanceCount, 3);
  // Screen centres of the three boxes (x at -2, 0, +2 m from 6 m away with a 60 degree view).
  const float half = static_cast<float>(h) / 2 / std::tan(30.0f * 3.14159265f / 180);
  // For w = 320, x = -2 gives 160 - 69.3, so column 90, and x = 2 gives column 229.
  auto screenX = [&](float x) { return static_cast<int>(static_cast<float>(w) / 2 + half * x / 6); };
  // The rim shows at a ball's silhouette: the last lit pixels walking right from its centre.
  auto edgeOf = [&](int cx) {
    int x = cx;
    while (x + 1 < w && At(pixels, w, x + 1, h / 2).r > 60) ++x;
    // Stepping back one pixel samples inside the ball and not on its border.
    return At(pixels, w, x - 1, h / 2);
  };
  const Pixel a = At(pixels, w, screenX(-2), h / 2);
  const Pixel aEdge = edgeOf(screenX(-2));
  const Pixel b = At(pixels, w, screenX(0), h / 2);
  const Pixel r = edgeOf(screenX(2));
  EXPECT_GT(a.r, 120);
  EXPECT_LT(a.g, 80);
  EXPECT_LT(a.b, 80) << "the kind's red";
  EXPECT_GT(b.g, a.g + 40) << "the freeze tint adds its cyan";
  EXPECT_GT(b.b, a.b + 40);
  // Edge is compared with edge because shading differs from the centre, and green plus blue
  // because the rim colour (0, 1, 1) adds no red.
  EXPECT_GT(r.g + r.b, aEdge.g + aEdge.b + 40) << "the rim brightens the invulnerable one's edge";
}

}  // namespace
