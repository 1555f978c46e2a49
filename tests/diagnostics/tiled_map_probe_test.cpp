// The tiled map probe's rays on a small scene of its own: a generator whose ground collider is a
// flat grid gets one ray per usable triangle, 40 at most, each hitting the collider; a mesh of
// degenerate triangles casts none. Without a stage in play the probe waits out its deadline and
// fails, whatever its rays found.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "run/diagnostics/run_setup_probes.h"
#include "support/engine_fixture.h"
#include "support/physics_scenes.h"
#include "world/procedural_tile_generation.h"

namespace {

class TiledMapProbeTest : public testsupport::EngineTest {
 protected:
  // The generator with `mesh` on its collider object, and the probe, run past its deadline.
  std::string Probe(std::shared_ptr<engine::TriangleMesh> mesh) {
    engine::GameObject* ground = engine::GameObject::Create("Ground collider");
    ground->transform().SetPosition({3, 2, -1});
    ground->AddComponent<engine::MeshCollider>()->SetSharedMesh(std::move(mesh));
    auto* generator = engine::GameObject::Create("Tiles")->AddComponent<ProceduralTileGeneration>();
    generator->collider = ground;
    engine::GameObject::Create("tiled map probe")->AddComponent<AndroidTiledMapProbe>();
    engine::Engine::RunFrames(static_cast<int>(AndroidTiledMapProbe::deadline) + 2, 1.0);
    for (const std::string& line : log.lines)
      if (line.find("Tiled map probe") != std::string::npos) return line;
    return "";
  }
  testsupport::LogCapture log;
};

TEST_F(TiledMapProbeTest, AGridGetsFortyRaysThatAllHitIt) {
  const std::string line = Probe(quillrun_test::MakeGridFloor(6, 2.0f));  // 72 triangles
  EXPECT_NE(line.find("I Tiled map probe FAIL: map=none, tiles=0, vertices=49, indices=216, rayHits=40/40, "
                      "playerStarted=False"),
            std::string::npos)
      << line;
}

TEST_F(TiledMapProbeTest, DegenerateTrianglesCastNoRay) {
  auto mesh = std::make_shared<engine::TriangleMesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  mesh->indices = {0, 1, 2, 0, 3, 0};  // collinear, then a point
  const std::string line = Probe(mesh);
  EXPECT_NE(line.find("FAIL: map=none, tiles=0, vertices=4, indices=6, rayHits=0/0"), std::string::npos)
      << line;
}

TEST_F(TiledMapProbeTest, AGeneratorWithoutColliderReportsIt) {
  engine::GameObject::Create("Tiles")->AddComponent<ProceduralTileGeneration>();
  engine::GameObject::Create("tiled map probe")->AddComponent<AndroidTiledMapProbe>();
  engine::Engine::RunFrames(static_cast<int>(AndroidTiledMapProbe::deadline) + 2, 1.0);
  EXPECT_TRUE(log.Contains("E Tiled map probe FAIL: generated collider unavailable"));
}

}  // namespace
