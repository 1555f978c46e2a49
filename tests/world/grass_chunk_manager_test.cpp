// Grass: the density by quality, where blades may stand, which chunks are kept as the camera
// moves, and the merged batches the blades are drawn from.
#include "world/grass_chunk_manager.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "world/stage_assets.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class GrassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::RenderOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 180;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    ASSERT_EQ(engine::RenderSystem::Initialize(o), engine::RenderBackend::Null);
    ground = engine::LayerMask::NameToLayer("Ground");
    if (ground < 0) {
      engine::LayerMask::SetLayerName(8, "Ground");
      ground = 8;
    }
  }
  void TearDown() override {
    GrassChunkManager::settingUpdated = nullptr;
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
  }
  GameObject* Slab(Vector3 center, Vector3 size, int layer, float tiltZ = 0) {
    GameObject* g = GameObject::Create("Slab");
    g->SetLayer(layer);
    g->transform().SetPosition(center);
    g->transform().SetRotation(engine::Quaternion::Euler(0, 0, tiltZ));
    g->AddComponent<engine::BoxCollider>()->SetSize(size);
    return g;
  }
  GrassChunkManager* Grass(int perChunk = 100, bool withoutPlayer = true) {
    GameObject* go = GameObject::Create("Grass");
    go->SetActive(false);
    auto* grass = go->AddComponent<GrassChunkManager>();
    grass->testWithoutPlayer = withoutPlayer;
    grass->grassMesh = StageAssets::GrassQuads();
    grass->layerMask = ~0;
    material = engine::Material::Create("Quillrun/Standard");
    grass->Set(material, perChunk);
    go->SetActive(true);
    return grass;
  }
  int ground = 0;
  engine::Material* material = nullptr;
  // Outlives TearDown, where the grass that listens to it is destroyed.
  engine::Event<const std::string&, const std::any&, const std::any&> settings;
};

TEST_F(GrassTest, QualitySetsTheTriesPerChunkAndEveryChangeRescatters) {
  // A high plateau over the whole 7 x 7 square of kept chunks: every try keeps a blade.
  Slab(Vector3(8, 9.5f, 8), Vector3(200, 1, 200), ground);
  engine::Physics::SyncTransforms();
  GrassChunkManager* grass = Grass(500);
  struct Case {
    int quality, perChunk;
  };
  for (const Case c : {Case{2, 500}, Case{1, 175}, Case{0, 25}, Case{7, 25}, Case{2, 500}}) {
    grass->UpdateGrassQuality(c.quality);
    EXPECT_EQ(grass->currentGrassPerChunk, c.perChunk) << c.quality;
    EXPECT_EQ(grass->BladeCount(), 49 * c.perChunk) << c.quality;
  }
  // The settings' event reaches a grass made after it was installed.
  GrassChunkManager::settingUpdated = &settings;
  GrassChunkManager* second = Grass(500);
  engine::Engine::RunFrames(1);
  settings.Raise("grass_quality", std::any(2), std::any(1));
  EXPECT_EQ(second->currentGrassPerChunk, 175);
  settings.Raise("show_hud", std::any(1), std::any(0));
  EXPECT_EQ(second->currentGrassPerChunk, 175);
}

TEST_F(GrassTest, BladesStandOnlyOnFlatGroundFromHeightSevenUp) {
  Slab(Vector3(8, 5.5f, 8), Vector3(4, 1, 4), ground);     // top at 6: too low
  Slab(Vector3(24, 7.5f, 8), Vector3(4, 1, 4), ground);    // top at 8: grass
  Slab(Vector3(40, 7.5f, 8), Vector3(4, 1, 4), 0);         // not ground
  Slab(Vector3(56, 8, 8), Vector3(6, 1, 6), ground, 35);   // too steep
  Slab(Vector3(72, 8, 8), Vector3(6, 1, 6), ground, 25);   // within 29 degrees
  engine::Physics::SyncTransforms();
  GrassChunkManager* grass = Grass(400);
  grass->renderDistance = 5;
  grass->UpdateGrassQuality(2);
  ASSERT_GT(grass->BladeCount(), 0);
  int flat = 0, tilted = 0;
  for (const auto& [chunk, blades] : grass->precomputedGrassPositions)
    for (const GrassInstance& b : blades) {
      EXPECT_GE(b.position.y, 7.0f);
      EXPECT_TRUE((b.position.x > 21 && b.position.x < 27) || (b.position.x > 68 && b.position.x < 76)) << b.position.x;
      (b.position.x < 30 ? flat : tilted)++;
    }
  EXPECT_GT(flat, 0);
  EXPECT_GT(tilted, 0);
}

TEST_F(GrassTest, ChunksChangeOnlyAcrossABorderAndFarOnesAreDropped) {
  Slab(Vector3(0, 9.5f, 0), Vector3(400, 1, 400), ground);
  engine::Physics::SyncTransforms();
  GrassChunkManager* grass = Grass(10);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(grass->precomputedGrassPositions.size(), 49u);
  const auto blade = grass->precomputedGrassPositions.at({0, 0}).front().position;
  grass->transform().SetPosition(Vector3(15, 0, 15));  // still chunk (0, 0)
  engine::Engine::RunFrames(1);
  EXPECT_EQ(grass->precomputedGrassPositions.at({0, 0}).front().position, blade);
  grass->transform().SetPosition(Vector3(17, 0, 1));  // into chunk (1, 0)
  engine::Engine::RunFrames(1);
  EXPECT_EQ(grass->currentChunk, engine::Vector2Int(1, 0));
  for (const auto& [c, blades] : grass->precomputedGrassPositions) {
    const float dx = static_cast<float>(c.first - 1), dz = static_cast<float>(c.second);
    const bool inSquare = std::abs(c.first - 1) <= 3 && std::abs(c.second) <= 3;
    const bool kept = std::sqrt(dx * dx + dz * dz) <= 3;
    EXPECT_TRUE(inSquare || kept) << c.first << ", " << c.second;
  }
  EXPECT_FALSE(grass->precomputedGrassPositions.count({-3, 0})) << "farther than 3 chunks";
  EXPECT_TRUE(grass->precomputedGrassPositions.count({4, 3})) << "the new square's corner";
  EXPECT_EQ(grass->precomputedGrassPositions.at({0, 0}).front().position, blade) << "kept chunks keep their blades";
  // A chunk scatters the same blades whenever it comes back.
  grass->UpdateGrassQuality(2);
  EXPECT_EQ(grass->precomputedGrassPositions.at({0, 0}).front().position, blade);
  const float x = grass->transform().position().x;
  EXPECT_EQ(x, 17);
  EXPECT_GT(grass->BladeCount(), 0);
}

TEST_F(GrassTest, NothingWithoutACameraOrWithoutAChunkSize) {
  Slab(Vector3(0, 9.5f, 0), Vector3(400, 1, 400), ground);
  engine::Physics::SyncTransforms();
  GrassChunkManager* following = Grass(10, false);
  engine::Engine::RunFrames(2);
  EXPECT_EQ(following->BladeCount(), 0);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  cam->transform().SetPosition(Vector3(40, 20, 40));
  engine::Engine::RunFrames(1);
  EXPECT_EQ(following->currentChunk, engine::Vector2Int(2, 2));
  EXPECT_EQ(following->transform().position(), Vector3(40, 20, 40));
  EXPECT_GT(following->BladeCount(), 0);
  EXPECT_EQ(material->GetVector("_PlayerPos").x, 40);
  EXPECT_EQ(material->GetFloat("_RenderDistance"), 48);

  GrassChunkManager* none = Grass(10);
  none->chunkSize = 0;
  engine::Engine::RunFrames(1);
  EXPECT_EQ(none->BladeCount(), 0);
}

TEST_F(GrassTest, TheFallbackMergesBladesIntoBatchesUnderSixtyFiveThousandVertices) {
  Slab(Vector3(0, 9.5f, 0), Vector3(400, 1, 400), ground);
  engine::Physics::SyncTransforms();
  GrassChunkManager* grass = Grass(200);
  testsupport::LogCapture log;
  grass->androidGrassDrawChecks = 2;
  engine::Engine::RunFrames(3);
  const int blades = grass->BladeCount();
  ASSERT_EQ(blades, 49 * 200);
  const int n = StageAssets::GrassQuads()->vertexCount();
  const int perBatch = 65535 / n;
  ASSERT_EQ(static_cast<int>(grass->fallbackMeshes.size()), (blades + perBatch - 1) / perBatch);
  int total = 0;
  for (const auto& mesh : grass->fallbackMeshes) {
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name(), "Grass fallback batch");
    EXPECT_LT(mesh->vertexCount(), 65536);
    total += mesh->vertexCount();
    const auto& uv2 = mesh->uv(1);
    ASSERT_EQ(uv2.size(), static_cast<size_t>(mesh->vertexCount()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(uv2[static_cast<size_t>(i)].x, StageAssets::GrassQuads()->vertices()[static_cast<size_t>(i)].y);
  }
  EXPECT_EQ(total, blades * n);
  // The bounds hold every blade with 2 m to spare.
  const engine::Bounds b = grass->fallbackMeshes[0]->bounds();
  EXPECT_NEAR(b.min().y, 10 - 2, 1e-3f);
  int diagnostics = 0;
  for (const auto& line : log.lines) diagnostics += line.find("Grass draw diagnostic: matrices=9800") != std::string::npos;
  EXPECT_EQ(diagnostics, 2);
  EXPECT_EQ(grass->androidGrassDrawChecks, 0);

  // A blade mesh without uvs: no batches, one error however often it is drawn.
  engine::Mesh* broken = engine::Mesh::Create("Broken");
  const Vector3 tri[] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
  broken->SetVertices(tri);
  const int idx[] = {0, 1, 2};
  broken->SetTriangles(idx);
  grass->grassMesh = broken;
  grass->UpdateGrassQuality(2);
  engine::Engine::RunFrames(3);
  grass->UpdateGrassQuality(2);
  engine::Engine::RunFrames(2);
  EXPECT_TRUE(grass->fallbackMeshes.empty());
  int errors = 0;
  for (const auto& line : log.lines) errors += line.find("Grass fallback source mesh has invalid geometry or UVs") != std::string::npos;
  EXPECT_EQ(errors, 1);
}

}  // namespace
