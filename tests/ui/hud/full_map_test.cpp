// The full map's fog: which cell a position falls in, what is queued, how a disc clears (only
// ever rising, never rewriting a clear cell, one upload per step), the "blind" challenge, and the
// hold overlay with its stats panel.
#include "ui/hud/full_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "core/input/my_input_manager.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "progression/challenges_tracker.h"
#include "support/engine_fixture.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"

namespace {

// Drives one FullMap by hand and reads its public state back. The fixture builds a world 1000
// units wide and feeds the player's position through a RunState hook. Raising A_GenerationComplete
// gives the map its size and fog texture, so nearly every test starts with it. From there
// positions become queued cell indices, and RevealFog turns the queue into cleared pixels and an
// upload. The hook, the world bounds and the modifier names are static, so each test has to give
// them back.
class FullMapTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MapInfo::SetBounds({-500, 0, -500}, {500, 50, 500});
    RunState::stagePlayerPosition = [this]() -> std::optional<engine::Vector3> { return player; };
    map = engine::GameObject::Create("FullMap")->AddComponent<FullMap>();
    map->mapMaterial = engine::Material::Create("Quillrun/Unlit");
    map->mapCamera = engine::GameObject::Create("MapCamera")->AddComponent<engine::Camera>();
  }
  // The position hook captures the fixture, so it is dropped before the fixture goes away.
  void TearDown() override {
    RunState::stagePlayerPosition = nullptr;
    ChallengesTracker::modifierNames.clear();
    MapInfo::SetBounds({}, {});
    EngineTest::TearDown();
  }
  // Reads the map's own pixel array, row by row: cell (40, 32) is index 40 + 64 * 32. 0 is full
  // fog and 255 is clear.
  uint8_t Cell(int x, int y) const {
    return map->pixels[static_cast<std::size_t>(x + map->textureSize * y)].r;
  }
  // The tests count on one call advancing the map exactly once: twenty calls after twenty moves
  // must leave twenty queued cells.
  void Step() { engine::Engine::RunFrames(1, 0.0201); }

  FullMap* map = nullptr;
  // Tests move the player by assigning here; the hook reads the value anew at each call.
  std::optional<engine::Vector3> player{engine::Vector3{0, 0, 0}};
};

TEST_F(FullMapTest, GenerationSizesTheMapAndCellsCoverTheSquareToItsFarEdge) {
  EXPECT_EQ(map->worldSize, 0);
  map->QueueRevealFog({10, 0, 10});
  EXPECT_TRUE(map->revealedIndices.empty()) << "before generation nothing is recorded";
  MapGenerationController::A_GenerationComplete.Raise();
  EXPECT_EQ(map->worldSize, 1000);
  EXPECT_EQ(map->RadiusInCells(), 8);
  // Half of the 1000 unit world, since an orthographic size measures from the centre to the edge.
  EXPECT_EQ(map->mapCamera->orthographicSize, 500);
  EXPECT_EQ(map->mapCamera->transform().position(), engine::Vector3(0, 1000, 0));
  ASSERT_TRUE(map->fogTexture);
  EXPECT_EQ(map->fogTexture->format(), engine::TextureFormat::R8);
  EXPECT_EQ(map->fogTexture->filterMode(), engine::FilterMode::Bilinear);
  EXPECT_EQ(map->mapMaterial->GetTexture("_FogTex"), map->fogTexture.get());

  // A cell is 1000 / 64 = 15.625 units wide. x = 0.5 gives 500.5 / 15.625 = 32.03, so column 32; z
  // = 20 gives 33.28, so row 33. At 500 the division gives exactly 64, one past the end, and the
  // expected cell is 63.
  struct Row {
    engine::Vector3 at;
    int index;  // -1: nothing queued
  } rows[] = {
      {{-500, 0, -500}, 0},  {{500, 0, 500}, 63 + 64 * 63},  // the far edge is the last cell
      {{0.5f, 0, -499}, 32}, {{-499, 0, 20}, 64 * 33},      {{501, 0, 0}, -1}, {{0, 0, -500.5f}, -1},
  };
  for (const Row& row : rows) {
    // Queue, visited flags and last position are all cleared, so that a row depends on nothing the
    // row before it left behind. The far away lastPos makes the next position count as a move.
    map->revealedIndices.clear();
    map->visitedCords.assign(map->visitedCords.size(), 0);
    map->lastPos = {9999, 9999, 9999};
    map->QueueRevealFog(row.at);
    if (row.index < 0) {
      EXPECT_TRUE(map->revealedIndices.empty()) << row.at.x << "," << row.at.z;
    } else {
      ASSERT_EQ(map->revealedIndices.size(), 1u) << row.at.x << "," << row.at.z;
      EXPECT_EQ(map->revealedIndices[0], row.index) << row.at.x << "," << row.at.z;
    }
    EXPECT_EQ(map->lastPos, row.at) << "lastPos moves, outside the square too";
  }
}

TEST_F(FullMapTest, ShortMovesAndRevisitedCellsQueueNothing) {
  MapGenerationController::A_GenerationComplete.Raise();
  map->QueueRevealFog({100, 0, 100});
  map->QueueRevealFog({100.9f, 0, 100});
  EXPECT_EQ(map->lastPos, engine::Vector3(100, 0, 100)) << "under 1 unit is no visit";
  // Two units from lastPos, so this passes the distance check, but 602 / 15.625 = 38.5 is still
  // column 38. Here it is the visited flag that keeps the cell from being queued again.
  map->QueueRevealFog({102, 0, 100});
  map->QueueRevealFog({100, 0, 100});
  EXPECT_EQ(map->revealedIndices.size(), 1u) << "the same cell is queued once";
}

TEST_F(FullMapTest, ADiscClearsWithASoftRimOnlyRisingAndSkipsClearCells) {
  MapGenerationController::A_GenerationComplete.Raise();
  map->lastPos = {9999, 0, 9999};
  map->QueueRevealFog({0, 0, 0});  // cell (32, 32)
  map->RevealFog();
  EXPECT_EQ(map->uploads(), 1);
  EXPECT_TRUE(map->revealedIndices.empty());
  const int r = 8;
  for (int dy = -r - 1; dy <= r + 1; ++dy)
    for (int dx = -r - 1; dx <= r + 1; ++dx) {
      // The expected brightness is 1 - (d / 8)^5. At distance 3 the power is 0.007, under 0.01, so
      // the cell is fully clear; at 4 it is 0.031, which gives 247; at 8 it is 1, which gives 0.
      // The loops go one cell past the radius to catch writes outside the disc.
      const float t = std::min(1.0f, std::sqrt(static_cast<float>(dx * dx + dy * dy)) / r);
      const float l = std::pow(t, 5.0f);
      int want = dx * dx + dy * dy > r * r ? 0 : (l < 0.01f ? 255 : static_cast<int>((1 - l) * 255));
      EXPECT_EQ(Cell(32 + dx, 32 + dy), want) << dx << "," << dy;
    }
  EXPECT_TRUE(map->fullyRevealed[32 + 64 * 32]);
  EXPECT_FALSE(map->fullyRevealed[32 + 8 + 64 * 32]);
  // The fog texture took the picture.
  EXPECT_EQ(map->fogTexture->GetPixel32(32, 32).r, 255);
  EXPECT_EQ(map->fogTexture->GetPixel32(0, 0).r, 0);

  // A neighbour's disc only raises cells; a clear cell is never written again.
  map->pixels[32 + 64 * 32] = engine::Color32(7, 7, 7, 255);  // were it touched, it would be 255 again
  const uint8_t rim = Cell(40, 32);
  // 562.8 / 15.625 = 36.02, so column 36. Its disc would give cell (32, 32), four cells away, the
  // value 247; finding 7 there shows that the cell was skipped, not merely compared.
  map->QueueRevealFog({15.7f * 4, 0, 0});  // cell (36, 32)
  map->RevealFog();
  EXPECT_EQ(Cell(32, 32), 7);
  EXPECT_GE(Cell(40, 32), rim);
  // Nothing new to clear: no upload.
  map->RevealFog();
  EXPECT_EQ(map->uploads(), 2);
}

TEST_F(FullMapTest, WalkingWithNoMapShownOnlyQueuesAndOpeningAMapClearsInTheNextStep) {
  MapGenerationController::A_GenerationComplete.Raise();
  auto* display = engine::GameObject::Create("PauseMapPage");
  // Inactive before the component is added, so that the map does not count as open during the
  // walk.
  display->SetActive(false);
  display->AddComponent<FullMapUi>();
  for (int i = 0; i < 20; ++i) {
    // Steps of 40 units are wider than a cell, so each of the twenty positions queues a new one.
    player = engine::Vector3{-400.0f + 40.0f * static_cast<float>(i), 0, 0};
    Step();
  }
  EXPECT_EQ(map->revealedIndices.size(), 20u);
  EXPECT_EQ(map->uploads(), 0);
  display->SetActive(true);
  EXPECT_EQ(map->mapsOpen, 1);
  Step();
  EXPECT_TRUE(map->revealedIndices.empty());
  EXPECT_EQ(map->uploads(), 1) << "one upload for every queued cell";
  // The walk's first position: (-400 + 500) / 15.625 = 6.4, column 6.
  EXPECT_EQ(Cell(32 - 26, 32), 255);
  display->SetActive(false);
  EXPECT_EQ(map->mapsOpen, 0);
}

TEST_F(FullMapTest, UnderBlindNothingClears) {
  MapGenerationController::A_GenerationComplete.Raise();
  ChallengesTracker::modifierNames.insert("blind");
  // Opens a map without a display object, so that the modifier is the one thing left to stop the
  // clearing.
  map->OnMapToggle(true);
  for (int i = 0; i < 5; ++i) {
    player = engine::Vector3{10.0f * static_cast<float>(i), 0, 0};
    Step();
  }
  EXPECT_TRUE(map->revealedIndices.empty());
  EXPECT_EQ(map->uploads(), 0);
  EXPECT_EQ(Cell(32, 32), 0);
}

TEST_F(FullMapTest, AWorldOfSizeZeroOrNoFogTextureRecordsNothing) {
  // Both corners at the origin give the world no width, so (3, 0, 3) lies in no cell although a
  // map is open.
  MapInfo::SetBounds({}, {});
  MapGenerationController::A_GenerationComplete.Raise();
  map->OnMapToggle(true);
  player = engine::Vector3{3, 0, 3};
  Step();
  EXPECT_TRUE(map->revealedIndices.empty());
  EXPECT_EQ(map->uploads(), 0);
}

}  // namespace
