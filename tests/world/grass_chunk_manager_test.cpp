// Grass: the density by quality, where blades may stand, which chunks are kept as the camera
// moves, and the merged batches the blades are drawn from.
#include "world/grass_chunk_manager.h"

#include <gtest/gtest.h>

#include <any>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Every test starts with an empty engine and the renderer on its Null backend, so nothing needs a
// window or a GPU, and the draws are read back from the recorded frame.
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
    // A negative index means that no layer has this name yet. Layer 8 then gets it, so the slabs
    // and the grass agree on what ground is.
    ground = engine::LayerMask::NameToLayer("Ground");
    if (ground < 0) {
      engine::LayerMask::SetLayerName(8, "Ground");
      ground = 8;
    }
  }
  void TearDown() override {
    // The static pointer may aim at this fixture's own event. Left set, it would dangle once the
    // fixture is gone and a grass in a later test would read it.
    GrassChunkManager::settingUpdated = nullptr;
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
  }
  // An untilted slab has its top at center.y + size.y / 2, so a center at 9.5 with height 1 gives
  // ground at 10. The tilt is in degrees about the z axis.
  GameObject* Slab(Vector3 center, Vector3 size, int layer, float tiltZ = 0) {
    GameObject* g = GameObject::Create("Slab");
    g->SetLayer(layer);
    g->transform().SetPosition(center);
    g->transform().SetRotation(engine::Quaternion::Euler(0, 0, tiltZ));
    g->AddComponent<engine::BoxCollider>()->SetSize(size);
    return g;
  }
  // The object stays inactive while the fields are filled, so the component wakes with its mesh,
  // mask and material in place. With withoutPlayer the grass works from its own transform; without
  // it, it follows the main camera. Each call also replaces the fixture's material, which then
  // belongs to the newest grass.
  GrassChunkManager* Grass(int perChunk = 100, bool withoutPlayer = true) {
    GameObject* go = GameObject::Create("Grass");
    go->SetActive(false);
    auto* grass = go->AddComponent<GrassChunkManager>();
    grass->testWithoutPlayer = withoutPlayer;
    grass->grassMesh = StageAssets::GrassQuads();
    // Every layer passes the mask, so a slab that stays bare because of its layer was not turned
    // down here.
    grass->layerMask = ~0;
    material = engine::Material::Create("Quillrun/Grass");
    grass->Set(material, perChunk);
    go->SetActive(true);
    return grass;
  }
  // Destroying the grass frees both of its buffers.
  void OnDestroyReleasesBuffers(GrassChunkManager* grass) {
    // Handles turn false when their object is destroyed, which a raw pointer could not show. A
    // frame runs before the check so that a destruction put off to the end of the frame has
    // happened too.
    engine::Handle<engine::GraphicsBuffer> blades = grass->allGrassBuffer, args = grass->argsBuffer;
    ASSERT_TRUE(blades && args);
    engine::Destroy(&grass->gameObject());
    engine::Engine::RunFrames(1);
    EXPECT_FALSE(blades);
    EXPECT_FALSE(args);
  }
  int ground = 0;
  engine::Material* material = nullptr;
  // Outlives TearDown, where the grass that listens to it is destroyed.
  engine::Event<const std::string&, const std::any&, const std::any&> settings;
};

// Seven by seven chunks make 49, so 500 tries give 24500 blades. Quality 1 keeps 35 % of the tries
// (175), quality 0 keeps 5 % (25), and the unknown quality 7 gets the same 25. Going back to 2
// must restore 500, which shows that the share is taken from the set number and not from the last
// reduced one.
TEST_F(GrassTest, QualitySetsTheTriesPerChunkAndEveryChangeRescatters) {
  // A high plateau over the whole 7 x 7 square of kept chunks: every try keeps a blade.
  Slab(Vector3(8, 9.5f, 8), Vector3(200, 1, 200), ground);
  // Physics sees a moved collider only after its transform is synced; without this the scatter
  // could miss the slab.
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
  // The last argument is the new value: going from 2 to 1 gives 175. The show_hud event ends in 0,
  // which would give 25 if the name were ignored.
  settings.Raise("grass_quality", std::any(2), std::any(1));
  EXPECT_EQ(second->currentGrassPerChunk, 175);
  settings.Raise("show_hud", std::any(1), std::any(0));
  EXPECT_EQ(second->currentGrassPerChunk, 175);
}

// Chunks are 16 wide, so the slabs at x = 8, 24, 40, 56 and 72 fall in chunks 0 to 4, one each,
// and each one tests a single reason to keep or refuse blades.
TEST_F(GrassTest, BladesStandOnlyOnFlatGroundFromHeightSevenUp) {
  Slab(Vector3(8, 5.5f, 8), Vector3(4, 1, 4), ground);    // top at 6: too low
  Slab(Vector3(24, 7.5f, 8), Vector3(4, 1, 4), ground);   // top at 8: grass
  Slab(Vector3(40, 7.5f, 8), Vector3(4, 1, 4), 0);        // not ground
  // At 35 degrees the top still runs from about 6.7 to 10.1, so most of it is high enough and the
  // slope has to be what refuses it.
  Slab(Vector3(56, 8, 8), Vector3(6, 1, 6), ground, 35);  // too steep
  // At 25 degrees the top runs from about 7.2 to 9.7, wholly above 7, so the height refuses none
  // of it.
  Slab(Vector3(72, 8, 8), Vector3(6, 1, 6), ground, 25);  // within 29 degrees
  engine::Physics::SyncTransforms();
  GrassChunkManager* grass = Grass(400);
  // The usual distance of 3 chunks ends at x = 64 and would miss the slab at 72. The quality call
  // that follows scatters again with the wider square.
  grass->renderDistance = 5;
  grass->UpdateGrassQuality(2);
  ASSERT_GT(grass->BladeCount(), 0);
  int flat = 0, tilted = 0;
  for (const auto& [chunk, blades] : grass->precomputedGrassPositions)
    for (const GrassInstance& b : blades) {
      EXPECT_GE(b.position.y, 7.0f);
      EXPECT_TRUE((b.position.x > 21 && b.position.x < 27) || (b.position.x > 68 && b.position.x < 76))
          << b.position.x;
      (b.position.x < 30 ? flat : tilted)++;
    }
  // Without these two counts the loop would also pass if one of the good slabs had stayed bare.
  EXPECT_GT(flat, 0);
  EXPECT_GT(tilted, 0);
}

// The chunk index is the position divided by 16 and rounded down: 15 gives 0 and 17 gives 1. Only
// the second move may change the set of chunks.
TEST_F(GrassTest, ChunksChangeOnlyAcrossABorderAndFarOnesAreDropped) {
  Slab(Vector3(0, 9.5f, 0), Vector3(400, 1, 400), ground);
  engine::Physics::SyncTransforms();
  GrassChunkManager* grass = Grass(10);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(grass->precomputedGrassPositions.size(), 49u);
  // This is a copy of the position, so it still holds the first scatter after the chunk map
  // changes.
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
  // Seen from chunk (1, 0), chunk (-3, 0) is 4 away and must go. Chunk (4, 3) is about 4.24 away
  // in a straight line but only 3 along each axis, so the square brings it in.
  EXPECT_FALSE(grass->precomputedGrassPositions.count({-3, 0})) << "farther than 3 chunks";
  EXPECT_TRUE(grass->precomputedGrassPositions.count({4, 3})) << "the new square's corner";
  EXPECT_EQ(grass->precomputedGrassPositions.at({0, 0}).front().position, blade)
      << "kept chunks keep their blades";
  // A chunk scatters the same blades whenever it comes back.
  grass->UpdateGrassQuality(2);
  EXPECT_EQ(grass->precomputedGrassPositions.at({0, 0}).front().position, blade);
  const float x = grass->transform().position().x;
  // A grass that works without the player leaves its own transform where it was put.
  EXPECT_EQ(x, 17);
  EXPECT_GT(grass->BladeCount(), 0);
}

TEST_F(GrassTest, NothingWithoutACameraOrWithoutAChunkSize) {
  Slab(Vector3(0, 9.5f, 0), Vector3(400, 1, 400), ground);
  engine::Physics::SyncTransforms();
  // Following a camera that does not exist yet, the grass must get through its frames without
  // scattering. The camera is then found by its tag, with no further call to the grass.
  GrassChunkManager* following = Grass(10, false);
  engine::Engine::RunFrames(2);
  EXPECT_EQ(following->BladeCount(), 0);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  cam->transform().SetPosition(Vector3(40, 20, 40));
  engine::Engine::RunFrames(1);
  // 40 / 16 is 2.5, rounded down to 2 on both axes. The render distance given to the shader is in
  // world units: 3 chunks of 16 make 48.
  EXPECT_EQ(following->currentChunk, engine::Vector2Int(2, 2));
  EXPECT_EQ(following->transform().position(), Vector3(40, 20, 40));
  EXPECT_GT(following->BladeCount(), 0);
  // These material checks must come before the next Grass call, which replaces the material field.
  EXPECT_EQ(material->GetVector("_PlayerPos").x, 40);
  EXPECT_EQ(material->GetFloat("_RenderDistance"), 48);

  GrassChunkManager* none = Grass(10);
  // The size is cleared before the first frame, so the update already finds a size it cannot
  // divide by and must leave the grass empty.
  none->chunkSize = 0;
  engine::Engine::RunFrames(1);
  EXPECT_EQ(none->BladeCount(), 0);
}

TEST_F(GrassTest, AllBladesGoInOneIndirectDrawFromTheirBuffer) {
  Slab(Vector3(0, 9.5f, 0), Vector3(400, 1, 400), ground);
  engine::Physics::SyncTransforms();
  GrassChunkManager* grass = Grass(30);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  cam->transform().SetPosition(Vector3(8, 14, 8));
  cam->transform().SetRotation(engine::Quaternion::Euler(60, 0, 0));
  grass->transform().SetPosition(Vector3(8, 14, 8));
  engine::Engine::RunFrames(2);
  // Each engine frame queues its own draw. Emptying the queue here leaves exactly one for the
  // second render, so the count of 1 below means one draw per frame.
  engine::RenderSystem::RenderFrame();  // takes the draws queued so far
  engine::Engine::RunFrames(1);
  engine::RenderSystem::RenderFrame();  // and this frame's one
  const int blades = grass->BladeCount();
  ASSERT_EQ(blades, 49 * 30);
  EXPECT_TRUE(grass->fallbackMeshes.empty()) << "no merged batches beside the indirect draw";
  const engine::Mesh* quads = StageAssets::GrassQuads();
  const engine::SubMeshDescriptor sub = quads->GetSubMesh(0);
  const engine::FrameRecord& frame = engine::RenderSystem::lastFrame();
  ASSERT_EQ(frame.cameras.size(), 1u);
  const engine::BatchRecord* drawn = nullptr;
  int draws = 0;
  for (const engine::BatchRecord& b : frame.cameras[0].batches)
    if (b.indirect) {
      drawn = &b;
      ++draws;
    }
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(draws, 1);
  EXPECT_TRUE(frame.cameras[0].draws.empty()) << "nothing else draws the grass";
  EXPECT_EQ(drawn->mesh, quads->name());
  EXPECT_EQ(drawn->instanceCount, blades);
  // The five words are in the order of an indexed indirect draw: index count, instance count,
  // first index, base vertex, first instance. One instance is one blade, here 49 * 30 = 1470.
  const std::array<uint32_t, 5> args = {static_cast<uint32_t>(sub.indexCount), static_cast<uint32_t>(blades),
                                        static_cast<uint32_t>(sub.indexStart),
                                        static_cast<uint32_t>(sub.baseVertex), 0};
  EXPECT_EQ(drawn->args, args);
  EXPECT_EQ(grass->args, args);
  EXPECT_EQ(drawn->bounds.center, Vector3(8, 14, 8));
  EXPECT_EQ(drawn->bounds.size(), Vector3(48, 25, 48));
  ASSERT_EQ(drawn->buffers.size(), 1u);
  EXPECT_EQ(drawn->buffers[0].first, "_GrassBuffer");
  EXPECT_EQ(drawn->buffers[0].second, blades);
  EXPECT_EQ(drawn->material.shader, "Quillrun/Grass");
  EXPECT_EQ(drawn->material.GetFloat("_RenderDistance"), 48);
  // The buffer holds each blade's matrix: on the ground, turned about the vertical only.
  engine::GraphicsBuffer* buffer = grass->allGrassBuffer.get();
  ASSERT_NE(buffer, nullptr);
  // A matrix is 16 floats of 4 bytes. The buffer holds nothing else for a blade, so a change to
  // this layout must be matched by the shader that reads it.
  EXPECT_EQ(buffer->stride(), 64);
  ASSERT_EQ(buffer->count(), blades);
  engine::Matrix4x4 first;
  std::memcpy(&first, buffer->data().data(), sizeof first);
  EXPECT_EQ(first, grass->allGrassDataList[0].transform);
  EXPECT_NEAR(first.GetPosition().y, 10, 1e-4f);
  // A turn about the vertical leaves the up vector at y = 1, while a lean would shorten it.
  EXPECT_NEAR(first.MultiplyVector(Vector3::up).y, 1, 1e-5f);

  // A chunk change builds a new buffer; the old one is released.
  engine::Handle<engine::GraphicsBuffer> old = grass->allGrassBuffer;
  // x = 24 lies in chunk 1, so this move crosses a border and forces the rebuild.
  grass->transform().SetPosition(Vector3(24, 14, 8));
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(old) << "the old buffer is released";
  ASSERT_TRUE(grass->allGrassBuffer);
  EXPECT_EQ(grass->allGrassBuffer->count(), grass->BladeCount());

  // A grass material whose shader the device cannot draw takes the merged batches.
  engine::Material* unsupported = engine::Material::Create("Quillrun/Grass");
  // The shader asks for compute in its own header, so the refusal comes from the material and not
  // from a device-wide switch.
  auto compiled = engine::Shader::Compile(
      "@shader Test/NeedsCompute\n@requires compute\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n",
      "test");
  ASSERT_TRUE(compiled);
  unsupported->SetShader(*compiled);
  grass->Set(unsupported, 30);
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(grass->fallbackMeshes.empty());
  // The buffers are still held while the merged batches do the drawing, so there is something left
  // to release.
  OnDestroyReleasesBuffers(grass);
}

TEST_F(GrassTest, TheFallbackMergesBladesIntoBatchesUnderSixtyFiveThousandVertices) {
  // This must come before the grass is made: the arguments buffer is then not created at all, as
  // the check below shows.
  engine::SystemInfo::SetComputeShadersSupported(false);  // a device without the buffer-fed draw
  Slab(Vector3(0, 9.5f, 0), Vector3(400, 1, 400), ground);
  engine::Physics::SyncTransforms();
  GrassChunkManager* grass = Grass(200);
  EXPECT_FALSE(grass->argsBuffer);
  testsupport::LogCapture log;
  // The counter is the number of diagnostics still to be logged. Three frames run, so the third
  // must stay silent and the counter must stop at 0.
  grass->androidGrassDrawChecks = 2;
  engine::Engine::RunFrames(3);
  const int blades = grass->BladeCount();
  ASSERT_EQ(blades, 49 * 200);
  const int n = StageAssets::GrassQuads()->vertexCount();
  // A blade is not split between batches, hence the division rounded down, and the batch count is
  // rounded up. With a blade of 8 vertices, for example, a batch would hold 8191 blades and 9800
  // blades would need 2 batches.
  const int perBatch = 65535 / n;
  ASSERT_EQ(static_cast<int>(grass->fallbackMeshes.size()), (blades + perBatch - 1) / perBatch);
  int total = 0;
  for (const auto& mesh : grass->fallbackMeshes) {
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name(), "Grass fallback batch");
    EXPECT_LT(mesh->vertexCount(), 65536);
    total += mesh->vertexCount();
    // Merging writes the placed positions into the vertices, which loses the height within the
    // blade. The x of the second uv set keeps it, equal to the y of the source vertex.
    const auto& uv2 = mesh->uv(1);
    ASSERT_EQ(uv2.size(), static_cast<size_t>(mesh->vertexCount()));
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(uv2[static_cast<size_t>(i)].x,
                StageAssets::GrassQuads()->vertices()[static_cast<size_t>(i)].y);
  }
  EXPECT_EQ(total, blades * n);
  // The bounds hold every blade with twice the grass shader's wind strength (0.2) to spare.
  const engine::Bounds b = grass->fallbackMeshes[0]->bounds();
  // The ground is at 10, so the lower edge lies at 10 - 0.4 = 9.6.
  EXPECT_NEAR(b.min().y, 10 - 2 * 0.2f, 1e-3f);
  int diagnostics = 0;
  for (const auto& line : log.lines)
    diagnostics += line.find("Grass draw diagnostic: matrices=9800") != std::string::npos;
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
  for (const auto& line : log.lines)
    errors += line.find("Grass fallback source mesh has invalid geometry or UVs") != std::string::npos;
  EXPECT_EQ(errors, 1);

  // A blade mesh the game may not read (a content package's): no batches, its own error once.
  GrassChunkManager* other = Grass(200);
  engine::Mesh* sealed = engine::Mesh::Clone(*StageAssets::GrassQuads());
  // This gives up the readable copy of the mesh data. It is done on a clone because the shared
  // GrassQuads mesh must stay readable for the other users.
  sealed->UploadMeshData(true);
  other->grassMesh = sealed;
  other->UpdateGrassQuality(2);
  engine::Engine::RunFrames(2);
  other->UpdateGrassQuality(2);
  engine::Engine::RunFrames(2);
  EXPECT_TRUE(other->fallbackMeshes.empty());
  int unreadable = 0;
  for (const auto& line : log.lines)
    unreadable += line.find("Grass fallback needs readable GrassQuads mesh data") != std::string::npos;
  EXPECT_EQ(unreadable, 1);
}

}  // namespace
