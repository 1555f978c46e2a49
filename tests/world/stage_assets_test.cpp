/*
 * Stage content reaches StageAssets in two ways here: from the project's content directory, and
 * from small JSON documents put together by lambdas. Such a document is valid except for the part
 * under test; LoadText returns a status, and the message of a refused one must contain a given
 * fragment. What was loaded is static state of StageAssets, so a lookup sees the last load that
 * succeeded, and the fixture clears it after each test. The map list handed to a load lets the
 * loader check the names its stages refer to.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/data/data_manager.h"
#include "engine/io/io.h"
#include "support/engine_fixture.h"
#include "world/stage_assets.h"

namespace {

std::string ContentDir() { return std::string(QUILLRUN_SOURCE_DIR) + "/content"; }

class StageAssetsTest : public testsupport::EngineTest {
 protected:
  // The loaded content is static and would outlive the test, so it is dropped before the base
  // class takes down its own part.
  void TearDown() override {
    StageAssets::Clear();
    EngineTest::TearDown();
  }
};

TEST_F(StageAssetsTest, OurContentLoadsAndEveryStageFindsItsData) {
  DataManager data;
  ASSERT_TRUE(data.LoadContent(ContentDir()));
  // gtest evaluates the streamed part only when the assertion fails, so the second Load runs only
  // then, to fetch the message.
  ASSERT_TRUE(StageAssets::Load(ContentDir(), data.maps)) << StageAssets::Load(ContentDir(), data.maps).message();
  for (const auto& map : data.maps)
    for (const auto& stage : *map->stages) {
      // A tile stage is resolved through its mapParameters name; a stage of another map type needs
      // both its noise and its terrain name to resolve.
      if (map->mapType == EMapType::Tiles) {
        const MapParameters* p = StageAssets::FindMapParameters(stage->mapParameters);
        ASSERT_NE(p, nullptr) << stage->name;
        EXPECT_EQ(p->scaledTileWidth, p->tileWidth * p->scale);
        // The templates are authored for tiles 2 wide and 1 high per level.
        EXPECT_EQ(p->tileWidth, 2);
        EXPECT_EQ(p->tileHeight, 1);
      } else {
        EXPECT_NE(StageAssets::FindNoise(stage->proceduralNoiseData), nullptr) << stage->name;
        EXPECT_NE(StageAssets::FindTerrain(stage->proceduralTerrainData), nullptr) << stage->name;
      }
    }
  EXPECT_NE(StageAssets::FindMaterial("ForestGrass"), nullptr);
  EXPECT_EQ(StageAssets::FindMaterial("NoSuchMaterial"), nullptr);
}

TEST_F(StageAssetsTest, TheLoaderRejectsBrokenData) {
  // A tiles section the loader accepts: flat, slope and ceiling tile each list an edge for all
  // four directions. It has no outer braces, so other sections can follow it.
  const std::string tiles =
      R"("tiles": {"flatTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]}, {"direction": [0, 1]},
          {"direction": [0, -1]}]}, "slopeTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]},
          {"direction": [0, 1], "offsetHeight": 1}, {"direction": [0, -1]}]}, "ceilingTile": {"edges": [
          {"direction": [1, 0]}, {"direction": [-1, 0]}, {"direction": [0, 1]}, {"direction": [0, -1]}]},
          "wallLeftCross": {"cross": true}})";
  // The comma is added only with an extra section: doc("") gives just the tiles in braces, which
  // is still valid JSON.
  auto doc = [&](const std::string& extra) { return "{" + tiles + (extra.empty() ? "" : ", " + extra) + "}"; };
  const std::vector<std::shared_ptr<MapData>> none;
  EXPECT_TRUE(StageAssets::LoadText(doc(R"("mapParameters": {"A": {"size": 2, "scale": 1}})"), none));
  struct Case {
    std::string text, fragment;
  };
  // Each text breaks one rule and is paired with the word its message must contain. Size 1 is
  // refused while 2 passed above; the last text gives flatTile one edge instead of four, so a side
  // has no edge.
  for (const Case& c : {
           Case{doc(R"("mapParameters": {"A": {"size": 1}})"), "size"},
           Case{doc(R"("mapParameters": {"A": {"heightGenerationStrategy": "Hein"}})"), "Hein"},
           Case{doc(R"("mapParameters": {"A": {"scale": 0}})"), "scale"},
           Case{doc(R"("mapParameters": {"A": {"tileWidth": -2}})"), "tileWidth"},
           Case{doc(R"("mapParameters": {"A": {"tileHeight": 0}})"), "tileHeight"},
           Case{R"({"tiles": {"flatTile": {"edges": [{"direction": [1, 0]}]}, "slopeTile": {"edges": []},
                "ceilingTile": {"edges": []}, "wallLeftCross": {}}})", "no edge for the side"},
       }) {
    engine::Status s = StageAssets::LoadText(c.text, none);
    ASSERT_FALSE(s) << c.fragment;
    EXPECT_NE(s.message().find(c.fragment), std::string::npos) << s.message();
  }
  // Random map objects and the placement values.
  const std::string obj = R"("templates": ["Rock"], "amount": 2)";
  // These values sit on the allowed limit: maxAmount equals amount (2 and 2) and numRails is 0.
  // Below, maxAmount 1 and numRails -1 fall just under it and are refused.
  EXPECT_TRUE(StageAssets::LoadText(doc(R"("mapParameters": {"A": {"size": 2, "scale": 1}},
      "randomObjects": {"L": [{)" + obj + R"(, "maxAmount": 2}]},
      "placement": {"numRails": 0})"), none));
  for (const Case& c : {
           Case{doc(R"("randomObjects": {"L": [{"amount": 1}]})"), "templates"},
           Case{doc(R"("randomObjects": {"L": [{"templates": []}]})"), "templates"},
           Case{doc(R"("randomObjects": {"L": [{)" + obj + R"(, "scaleMin": 2, "scaleMax": 1}]})"), "scaleMin"},
           Case{doc(R"("randomObjects": {"L": [{"templates": ["Rock"], "amount": -1}]})"), "amount"},
           Case{doc(R"("randomObjects": {"L": [{)" + obj + R"(, "maxAmount": 1}]})"), "maxAmount"},
           Case{doc(R"("placement": {"numRails": -1})"), "numRails"},
           Case{doc(R"("placement": {"rails": ["Nowhere"]})"), "unknown rail"},
           Case{doc(R"("rails": {"R": {"points": [[0, 0, 0]]}})"), "points"},
       }) {
    engine::Status s = StageAssets::LoadText(c.text, none);
    ASSERT_FALSE(s) << c.fragment;
    EXPECT_NE(s.message().find(c.fragment), std::string::npos) << s.message();
  }
  {
    // A stage naming a list the file does not have.
    auto tileMap = std::make_shared<MapData>();
    auto meadow = std::make_shared<StageData>();
    meadow->name = "Meadow";
    meadow->mapParameters = "A";
    meadow->randomMapObjects = "Missing";
    tileMap->stages = std::vector<std::shared_ptr<StageData>>{meadow};
    // The parameters "A" exist in this document, so the stage's list name is the one reference
    // left that cannot be resolved.
    engine::Status s = StageAssets::LoadText(doc(R"("mapParameters": {"A": {}})"), {tileMap});
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("randomMapObjects"), std::string::npos) << s.message();
  }
  // A noise stage without its noise or terrain data, a tile stage without parameters.
  auto map = std::make_shared<MapData>();
  map->mapType = EMapType::ProceduralMesh;
  auto stage = std::make_shared<StageData>();
  stage->name = "Dunes";
  stage->proceduralNoiseData = "N";
  map->stages = std::vector<std::shared_ptr<StageData>>{stage};
  // The noise "N" is present, so the check gets past it and the message has to name the terrain
  // data.
  engine::Status s = StageAssets::LoadText(doc(R"("noise": {"N": {}})"), {map});
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("proceduralTerrainData"), std::string::npos);
  map->mapType = EMapType::Tiles;
  // The same stage is now read as a tile stage. Its mapParameters name was never set, so its noise
  // name does not help it.
  EXPECT_FALSE(StageAssets::LoadText(doc(""), {map}));
  // A failed load keeps what was loaded before.
  EXPECT_NE(StageAssets::FindMapParameters("A"), nullptr);
}

TEST_F(StageAssetsTest, TheCryptsPiecesAreChecked) {
  const std::string tiles =
      R"("tiles": {"flatTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]}, {"direction": [0, 1]},
          {"direction": [0, -1]}]}, "slopeTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]},
          {"direction": [0, 1], "offsetHeight": 1}, {"direction": [0, -1]}]}, "ceilingTile": {"edges": [
          {"direction": [1, 0]}, {"direction": [-1, 0]}, {"direction": [0, 1]}, {"direction": [0, -1]}]},
          "wallLeftCross": {"cross": true}}, "materials": {"Stone": {}})";
  // The start and end frames lie 10 apart along z. The box below them is centred at y -0.5 and 1
  // high, so its top is at y 0, and it spans z 0 to 10.
  const std::string frames = R"("start": {"position": [0, 0, 0]}, "end": {"position": [0, 0, 10]})";
  const std::string box = R"("boxes": [{"center": [0, -0.5, 5], "size": [6, 1, 10]}])";
  // The box is in every piece; the features array is left out altogether when no feature text is
  // given.
  auto piece = [&](const std::string& rsg, const std::string& features = "") {
    return "{\"rsgPiece\": {" + rsg + "}, " + box +
           (features.empty() ? "" : ", \"features\": [" + features + "]") + "}";
  };
  const std::string start = piece(frames, R"({"kind": "RsgStart"})");
  const std::string end = piece(frames, R"({"kind": "InteractableCryptLeave"})");
  // The start and end pieces are fixed and valid, so a row varies only the middle list and the
  // further pieces. The pieces text follows directly after "E" and must bring its own leading
  // comma.
  auto crypt = [&](const std::string& middle, const std::string& pieces) {
    return "{" + tiles + R"(, "crypt": {"material": "Stone", "start": "S", "end": "E", "middle": [)" +
           middle + R"(], "pieces": {"S": )" + start + R"(, "E": )" + end + pieces + "}}}";
  };
  const std::vector<std::shared_ptr<MapData>> none;
  // The plain document has to load first; this shows that a row below is refused for its own
  // change and not for the shared frame.
  ASSERT_TRUE(StageAssets::LoadText(crypt(R"("M")", ", \"M\": " + piece(frames)), none));
  ASSERT_NE(StageAssets::Crypt(), nullptr);
  EXPECT_EQ(StageAssets::Crypt()->middle, (std::vector<std::string>{"M"}));
  struct Row {
    std::string text, fragment;
  };
  // The rows go from the list of pieces to the content of one piece. The mirror row sets mirror on
  // a piece whose end is moved 2 sideways and turned by 90 degrees.
  const Row rows[] = {
      {crypt("", ""), "at least one middle piece"},
      {crypt(R"("M")", R"(, "M": {)" + box + "}"), "needs an RsgPiece"},
      {crypt(R"("M")", ", \"M\": " + piece(R"("start": {"position": [0, 0, 0]})")), "start and end frames"},
      {crypt(R"("M")", ", \"M\": " + piece(frames + R"(, "traverseTime": -1)")), "traverseTime"},
      {crypt(R"("M")", ", \"M\": " + piece(frames, R"({"kind": "Snake"})")), "unknown kind 'Snake'"},
      {crypt(R"("X")", ", \"M\": " + piece(frames)), "unknown piece 'X'"},
      {crypt(R"("M")", ", \"M\": " + piece(R"("mirror": true, "start": {"position": [0, 0, 0]},
          "end": {"position": [2, 0, 10], "yaw": 90})")),
       "mirror"},
      {crypt(R"("M")", ", \"M\": " + piece(frames, R"({"kind": "DungeonPressurePlate"})")), "blocker"},
  };
  for (const Row& row : rows) {
    engine::Status s = StageAssets::LoadText(row.text, none);
    ASSERT_FALSE(s) << row.fragment;
    EXPECT_NE(s.message().find(row.fragment), std::string::npos) << s.message();
  }
}

}  // namespace
