/*
 * Generates crypts from seeds and checks the resulting chain of pieces, its times, its merged mesh
 * and its failures. The fixture loads the content, builds the piece templates under one controller
 * and listens for the finished event, whose values it collects in a list. A second fixture swaps
 * the content's pieces for a few straight ones, so that times and fits can be worked out by hand.
 * Seed settings, the generator and the event are static, so TearDown must undo them for the next
 * test. Tests that generate repeatedly clear the map between runs.
 */
#include "world/rsg_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/run_state/run_state.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "world/crypt_pieces.h"
#include "world/stage_assets.h"

using engine::Bounds;
using engine::GameObject;
using engine::Vector3;

namespace {

std::string ContentDir() {
  return std::string(QUILLRUN_SOURCE_DIR) + "/content";
}

// The generator with our content's crypt pieces; no templates of the layers above (pots, chests,
// the exit door), so those features are left out of the pieces.
class RsgTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (engine::LayerMask::NameToLayer("Ground") < 0) engine::LayerMask::SetLayerName(8, "Ground");
    if (engine::LayerMask::NameToLayer("Player") < 0) engine::LayerMask::SetLayerName(11, "Player");
    // The order matters: the stage assets are loaded with the maps just read, and the pieces are
    // built from those assets. A failed assertion ends SetUp and skips the test body, but TearDown
    // still runs.
    ASSERT_TRUE(data.LoadContent(ContentDir()));
    ASSERT_TRUE(StageAssets::Load(ContentDir(), data.maps));
    ASSERT_NE(StageAssets::Crypt(), nullptr);
    rsg = GameObject::Create("CryptParent")->AddComponent<RsgController>();
    CryptPieces::Build(*rsg, StageAssets::Crypt());
    rsg->navmeshSurface = rsg->gameObject().AddComponent<NavMeshSurface>();
    // The token is kept because the event is static: a handler left on it would write into a
    // fixture that no longer exists.
    finished = RsgController::A_GenerationFinished.AddLambda([this](float low) { lowest.push_back(low); });
  }
  void TearDown() override {
    RsgController::A_GenerationFinished.RemoveToken(finished);
    RsgController::customSeed = 0;
    RsgController::isCurrentMapRandomSeed = true;
    RsgController::random.reset();
    RunState::hasChallengeModifier = nullptr;
    StageAssets::Clear();
    EngineTest::TearDown();
  }

  // The corridor as text: per piece its template, mirror and reversal, position and turn.
  std::string Corridor() const {
    std::string out = std::to_string(rsg->mapLength) + " r" + std::to_string(rsg->restarts);
    for (const auto& h : rsg->allPieces) {
      const RsgPiece* p = h.get();
      // Taken relative to the start, so the text does not depend on where the controller stands.
      const Vector3 at = p->transform().position() - rsg->startPosition;
      char line[160];
      // A start that is not at the piece's own origin marks a reversed piece. The angle is rounded
      // and then wrapped, so 359.8 becomes 360, then 720, and prints as 0; a tiny error around
      // zero cannot give two texts for one corridor.
      std::snprintf(line, sizeof line, " | %s%s%s (%.2f %.2f %.2f) %.0f",
                    p->meshFilter->sharedMesh->name().c_str(), p->mirrored ? " m" : "",
                    p->start->localPosition().sqrMagnitude() > 1e-6f ? " r" : "", at.x, at.y, at.z,
                    std::fmod(std::round(p->transform().eulerAngles().y) + 360.0f, 360.0f));
      out += line;
    }
    return out;
  }
  // Counts by exact object name, which shows both that a map has a single merged mesh and that
  // clearing it leaves none.
  int Active(const char* name) const {
    int n = 0;
    for (engine::MeshCollider* c : engine::FindObjectsOfType<engine::MeshCollider>())
      if (c->gameObject().name() == name) ++n;
    return n;
  }

  DataManager data;
  RsgController* rsg = nullptr;
  std::vector<float> lowest;
  engine::Event<float>::Token finished = 0;
};

TEST_F(RsgTest, ASeedAndTypeGiveTheCommittedCorridor) {
  // Blessed from a run of this build; a change to the pieces, their order or the draws shows here.
  struct Row {
    int seed;
    EDungeonType type;
    const char* corridor;
  };
  // The included file supplies the rows, so its entries must follow the order of Row's members:
  // seed, type, corridor.
  const Row rows[] = {
#include "world/rsg_golden_corridors.inc"
  };
  for (const Row& row : rows) {
    float time = 0;
    ASSERT_TRUE(rsg->Generate(row.seed, row.type, time)) << rsg->generationError;
    EXPECT_EQ(Corridor(), row.corridor) << "seed " << row.seed << " " << engine::EnumName(row.type);
    // Without this the pieces of one row would still stand when the next is generated.
    rsg->ClearMap();
  }
}

TEST_F(RsgTest, EveryCrypOfManySeedsIsAChainOfFittingPieces) {
  // With no surface set, the generator has no navigation mesh to build in any of the 240 runs.
  rsg->navmeshSurface.Reset();  // one navmesh is checked below; the many-seed walk keeps to the chain
  for (int seed = 1; seed <= 120; ++seed)
    for (EDungeonType type : {EDungeonType::Normal, EDungeonType::BossDungeon}) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      float time = -1;
      lowest.clear();
      ASSERT_TRUE(rsg->Generate(seed, type, time)) << rsg->generationError;
      ASSERT_TRUE(rsg->mapLength == 3 || rsg->mapLength == 4);
      // mapLength counts the middle pieces; the start and end pieces come on top, so there are 5
      // or 6.
      ASSERT_EQ(rsg->allPieces.size(), static_cast<std::size_t>(rsg->mapLength + 2));
      EXPECT_LT((rsg->allPieces.front()->start->position() - rsg->startPosition).magnitude(), 1e-3f);
      int total = 0;
      float low = 1e9f;
      for (std::size_t i = 0; i < rsg->allPieces.size(); ++i) {
        RsgPiece* p = rsg->allPieces[i].get();
        total += p->traverseTime;
        low = std::min(low, p->GetLowestCordY());
        EXPECT_FALSE(p->newCollider->enabled()) << "merged into the map mesh";
        if (i == 0) continue;
        RsgPiece* prev = rsg->allPieces[i - 1].get();
        EXPECT_LT((prev->end->position() - p->start->position()).magnitude(), 1e-3f) << i;
        // Both directions point along the corridor, and 0.9999 allows less than one degree between
        // them.
        EXPECT_GT(Vector3::Dot(prev->end->forward(), p->start->forward()), 0.9999f) << i;
        // The piece directly before is included, although the two meet at a face and touching
        // counts as an overlap. It works because the boxes are 0.05 smaller than the meshes, which
        // leaves a gap between neighbours.
        for (std::size_t j = 0; j < i; ++j)
          EXPECT_FALSE(RsgBoxesOverlap(p->GetBounds(), rsg->allPieces[j]->GetBounds())) << i << " and " << j;
      }
      const float factor = type == EDungeonType::BossDungeon ? 1.0f : 1.2f;
      EXPECT_FLOAT_EQ(time, static_cast<float>(total) * factor);
      // Comparing the whole list also proves that the event fired exactly once, with the lowest
      // point of all the pieces.
      EXPECT_EQ(lowest, (std::vector<float>{low}));
      EXPECT_EQ(Active("MapMesh"), 1);
      ASSERT_TRUE(rsg->combinedColliderMesh);
      EXPECT_EQ(rsg->combinedColliderMesh->layer(), engine::LayerMask::NameToLayer("Ground"));
      rsg->ClearMap();
      EXPECT_EQ(Active("MapMesh"), 0);
      EXPECT_TRUE(rsg->allPieces.empty());
      for (int c = 0; c < rsg->transform().childCount(); ++c)
        EXPECT_FALSE(rsg->transform().GetChild(c)->gameObject().activeSelf())
            << "only the inactive templates stay";
    }
}

TEST_F(RsgTest, TheMergedMeshIsWeldedAndCarriesANavigationMesh) {
  float time = 0;
  ASSERT_TRUE(rsg->Generate(7, EDungeonType::Normal, time));
  engine::Mesh* mesh = rsg->combinedColliderMesh->GetComponent<engine::MeshFilter>()->sharedMesh.get();
  ASSERT_NE(mesh, nullptr);
  const auto& v = mesh->vertices();
  // Compares each pair: a squared distance of 0.25 means that no two vertices are closer than 0.5.
  for (std::size_t i = 0; i < v.size(); ++i)
    for (std::size_t j = i + 1; j < v.size(); ++j)
      ASSERT_GE((v[i] - v[j]).sqrMagnitude(), 0.25f) << i << " " << j;
  const NavMeshSurface* surface = rsg->navmeshSurface.get();
  ASSERT_TRUE(surface->data) << surface->lastError;
  EXPECT_GT(surface->data->polygonCount(), 0);
  for (const Vector3& p : surface->data->vertices) {
    // Wide limits that catch polygons left far away from the corridor, not an exact outline.
    EXPECT_GT(p.y, rsg->startPosition.y - 10);
    EXPECT_LT((p - rsg->startPosition).magnitude(), 300);
  }
}

TEST_F(RsgTest, TheDelayedRoutineBuildsTheSameCorridor) {
  float time = 0;
  ASSERT_TRUE(rsg->Generate(11, EDungeonType::Normal, time));
  const std::string direct = Corridor();
  rsg->ClearMap();
  rsg->generationDelay = 0.05f;
  // With a delay set, the call returns true before the corridor exists; its end shows only through
  // the event.
  ASSERT_TRUE(rsg->Generate(11, EDungeonType::Normal, time));
  EXPECT_TRUE(rsg->allPieces.empty()) << "it waits before the first placement";
  // The direct run has already put one value into the list, so the second marks the end of the
  // routine. The limit of 2000 frames turns a routine that never ends into a failure.
  for (int i = 0; i < 2000 && lowest.size() < 2; ++i) engine::Engine::RunFrames(1);
  ASSERT_EQ(lowest.size(), 2u);
  EXPECT_EQ(Corridor(), direct);
}

TEST_F(RsgTest, ACustomSeedReplacesTheStagesUnlessTheCryptChallengeRuns) {
  float time = 0;
  RsgController::SetCustomSeed(77);
  EXPECT_TRUE(RsgController::HasCustomSeed());
  ASSERT_TRUE(rsg->Generate(5, EDungeonType::Normal, time));
  EXPECT_EQ(RsgController::seed, 77);
  EXPECT_FALSE(RsgController::isCurrentMapRandomSeed);
  rsg->ClearMap();
  RunState::hasChallengeModifier = [](const std::string& n) { return n == "crypt"; };
  // The custom seed is still 77 here. With the challenge on, the seed passed in is used all the
  // same.
  ASSERT_TRUE(rsg->Generate(5, EDungeonType::Normal, time));
  EXPECT_EQ(RsgController::seed, 5);
  EXPECT_TRUE(RsgController::isCurrentMapRandomSeed);
}

// A crypt of straight pieces only, every middle piece 10 s long.
class SmallCryptTest : public RsgTest {
 protected:
  // A floor slab 6 wide and 1 thick with its top at y = 0. It runs from the origin to z = length,
  // where the end frame sits, so the next piece joins on without a gap.
  static CryptPieceData Straight(const char* name, float length, int time) {
    CryptPieceData p;
    p.name = name;
    p.traverseTime = time;
    p.end.position = Vector3(0, 0, length);
    p.boxes.push_back(CryptBox{Vector3(0, -0.5f, length / 2), Vector3(6, 1, length), Vector3::zero, ""});
    return p;
  }
  // Builds the controller's pieces again from this crypt in place of the content's. The crypt is a
  // member, so the pointer handed over is good until the test ends.
  void Use(std::vector<CryptPieceData> middle) {
    crypt.material = "CryptStone";
    crypt.start = "S";
    crypt.end = "E";
    crypt.pieces["S"] = Straight("S", 10, 5);
    crypt.pieces["E"] = Straight("E", 10, 5);
    crypt.middle.clear();
    for (CryptPieceData& p : middle) {
      crypt.middle.push_back(p.name);
      crypt.pieces[p.name] = p;
    }
    CryptPieces::Build(*rsg, &crypt);
  }
  CryptData crypt;
};

TEST_F(SmallCryptTest, FiftySecondsOfPiecesAllowSixtyInACryptAndFiftyInTheBossCrypt) {
  Use({Straight("M", 20, 10)});
  rsg->minPieces = 4;  // always four middle pieces: 5 + 4 x 10 + 5
  float time = 0;
  ASSERT_TRUE(rsg->Generate(3, EDungeonType::Normal, time));
  // The ordinary crypt gets a fifth more than the sum of its pieces, 50 x 1.2 = 60, and the boss
  // crypt exactly the sum.
  EXPECT_FLOAT_EQ(time, 60);
  rsg->ClearMap();
  ASSERT_TRUE(rsg->Generate(3, EDungeonType::BossDungeon, time));
  EXPECT_FLOAT_EQ(time, 50);
}

TEST_F(SmallCryptTest, PiecesThatNeverFitEndTheGenerationNamingItsSeed) {
  // A piece that turns back onto itself: its box always meets the one before it.
  CryptPieceData back = Straight("Back", 10, 10);
  // The end lies at the piece's own start and faces back. If S covers z 0 to 10 and this piece 10
  // to 20, the next would run from 10 back to 0, right through S.
  back.end = CryptFrame{Vector3(0, 0, 0), 180};
  back.boxes.push_back(CryptBox{Vector3(0, 2, 5), Vector3(6, 4, 10), Vector3::zero, ""});
  Use({back});
  testsupport::LogCapture log;
  float time = 0;
  EXPECT_FALSE(rsg->Generate(42, EDungeonType::Normal, time));
  // The counter is raised before the limit stops the generation, so it ends one above the maximum.
  EXPECT_EQ(rsg->restarts, RsgController::maxRestarts + 1);
  EXPECT_NE(rsg->generationError.find("seed 42"), std::string::npos) << rsg->generationError;
  EXPECT_TRUE(log.Contains("Crypt generation failed"));
  // A failed generation sends no finished event and leaves no merged mesh.
  EXPECT_TRUE(lowest.empty());
  EXPECT_EQ(Active("MapMesh"), 0);
}

TEST_F(SmallCryptTest, AMirroredPieceFlipsItsVisualItsColliderAndItsBox) {
  CryptPieceData side = Straight("Side", 10, 10);
  side.mirror = true;
  // The side box covers x 3 to 5 beside a floor from -3 to 3. The whole piece is then -3 to 5, and
  // lopsided enough for a flip to show.
  side.boxes.push_back(CryptBox{Vector3(4, 1, 5), Vector3(2, 2, 2), Vector3::zero, ""});
  GameObject* go = CryptPieces::BuildPiece(side, *StageAssets::Crypt(), nullptr);
  go->SetActive(true);
  auto* piece = go->GetComponent<RsgPiece>();
  const Bounds plain = piece->GetBounds();
  // Drops the box kept from the first GetBounds call; otherwise the flipped piece would be
  // compared with its old box.
  piece->bounds.reset();
  piece->Mirror();
  // Comes after Mirror, because the collider's mesh has to be made from the flipped visual.
  piece->SetCollider();
  EXPECT_EQ(piece->children->transform().localScale(), Vector3(-1, 1, 1));
  const Bounds flipped = piece->GetBounds();
  EXPECT_NEAR(flipped.center.x, -plain.center.x, 1e-4f);
  EXPECT_NEAR(flipped.size().x, plain.size().x, 1e-4f);
  // The box is the meshes' box less 0.05 on each axis: 8 wide with the side box, 10 long.
  EXPECT_NEAR(plain.size().x, 8 - 0.05f, 1e-4f);
  EXPECT_NEAR(plain.size().z, 10 - 0.05f, 1e-4f);
  const auto& mesh = piece->newCollider->sharedMesh();
  // Flipped, the piece covers x -5 to 3, so its largest x is now the edge of the floor.
  float maxX = -1e9f;
  for (const Vector3& v : mesh->vertices) maxX = std::max(maxX, v.x);
  EXPECT_NEAR(maxX, 3, 1e-4f) << "the side box now stands at negative x";
  EXPECT_FALSE(piece->boundsCollider->enabled());
}

TEST(RsgBoxes, TouchingBoxesOverlap) {
  // The box covers -1 to 1 on each axis. One centred at x = 2 begins exactly at 1 and shares that
  // face, while 2.001 leaves a gap of 0.001. The last one overlaps in x and z but covers y 2 to 4.
  const Bounds a(Vector3(0, 0, 0), Vector3(2, 2, 2));
  EXPECT_TRUE(RsgBoxesOverlap(a, Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));
  EXPECT_FALSE(RsgBoxesOverlap(a, Bounds(Vector3(2.001f, 0, 0), Vector3(2, 2, 2))));
  EXPECT_FALSE(RsgBoxesOverlap(a, Bounds(Vector3(1, 3, 0), Vector3(2, 2, 2))))
      << "apart on one axis is apart";
}

}  // namespace
