// The menu scenery read from content: the shipped file builds every set and the walking figure,
// and a missing or malformed file is reported by its place while the menu keeps its camera rig
// over a plain ground.
#include "run/boot/menu_scenery_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "fx/world_animation.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/menu_camera.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/menu_visuals.h"

namespace {

// Drives BuildMenuScenery against the shipped content folder and against small hand-written ones,
// then inspects the engine objects it leaves behind. The fixture starts a headless renderer and
// puts a MainMenu on an inactive object, and each build is handed that menu. The first test
// searches the built sets, walking figure and animations; the second rebuilds from one broken
// input after another and looks for a telling fragment in the returned status. Both tests share
// the fixture's menu pointers, which must be set again after each engine reset.
class MenuSceneryContentTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    engine::RenderSystem::Initialize(o);
    holder = engine::GameObject::Create("MainMenu");
    holder->SetActive(false);
    menu = holder->AddComponent<MainMenu>();
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the engine fixture that was set up first is torn down before the
    // renderer started after it is shut down.
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // A content folder whose scenery file holds `text`.
  std::string Content(const std::string& text) {
    // Repeated calls in one test work, since create_directories accepts a folder that is already
    // there. The unnamed stream on the next line closes at the end of its statement, so the text
    // is on disk before the path is returned.
    std::filesystem::create_directories(temp / "data");
    std::ofstream(temp / "data/menu_scenery.json") << text;
    return temp.path();
  }

  testsupport::TempFolder temp;
  engine::GameObject* holder = nullptr;
  MainMenu* menu = nullptr;
};

TEST_F(MenuSceneryContentTest, TheShippedSceneryBuildsEverySetAndAWalkingFigure) {
  const engine::Status built = BuildMenuScenery(*menu, std::string(QUILLRUN_SOURCE_DIR) + "/content");
  ASSERT_TRUE(built.ok()) << built.message();
  ASSERT_TRUE(menu->menuCamera);
  EXPECT_TRUE(menu->menuCamera->defaultTransform && menu->menuCamera->characterSelectionTransform);
  MenuVisuals* visuals = engine::FindObjectOfType<MenuVisuals>(true);
  ASSERT_NE(visuals, nullptr);
  // A set has to be checked for null before its children are counted, because the loop
  // dereferences it; ASSERT_NE ends the test there rather than crashing.
  for (auto* set :
       {visuals->forestBg.get(), visuals->desertBg.get(), visuals->dungeon.get(), visuals->general.get()}) {
    ASSERT_NE(set, nullptr);
    EXPECT_GT(set->transform().childCount(), 3) << set->name();
    EXPECT_FALSE(set->activeSelf()) << "shown by the dressing only";
  }
  MenuEnts* ents = engine::FindObjectOfType<MenuEnts>(true);
  ASSERT_NE(ents, nullptr);
  ASSERT_TRUE(ents->entPrefab && ents->leftPos && ents->rightPos);
  EXPECT_LT(ents->leftPos->position().x, ents->rightPos->position().x);
  auto* animator = ents->entPrefab->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->HasState(0, "Walking_Menu"));
  EXPECT_NE(ents->entPrefab->transform().Find("hips/legL"), nullptr) << "the walk moves the figure's legs";
  // The forest's tree crowns breathe and the dungeon's tower tops turn on engine time.
  int crowns = 0, tops = 0;
  // Only direct children are visited, so a crown or tower top nested under another piece would not
  // be counted.
  for (const auto* set : {visuals->forestBg.get(), visuals->dungeon.get()})
    for (int i = 0; i < set->transform().childCount(); ++i) {
      const engine::GameObject& piece = set->transform().GetChild(i)->gameObject();
      if (piece.name() == "Crown") crowns += piece.GetComponent<ObjectAnimation>() ? 1 : 0;
      // A top counts only with useMeTime off and a positive speed, so one that stands still or
      // follows the other clock lowers the total below 3.
      if (const auto* spin = piece.GetComponent<RotateObject>(); spin && piece.name() == "TowerTop")
        tops += !spin->useMeTime && spin->speed > 0 ? 1 : 0;
    }
  EXPECT_EQ(crowns, 30) << "every crown of the three rows";
  EXPECT_EQ(tops, 3);
}

TEST_F(MenuSceneryContentTest, AMissingOrMalformedFileIsReportedByItsPlaceAndTheMenuKeepsItsCamera) {
  // One broken input; `where` is a fragment that the error message must contain, not the whole
  // message.
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    std::string where;
  };
  // Each text breaks one thing so the reported place is unambiguous. In the colour case the first
  // two sets are empty and the dungeon piece has a shape and a position, leaving "greenish" at
  // sets.dungeon[0] as the error.
  const Case cases[] = {
      {"no file", "", "cannot be read"},
      {"not JSON", "{ sets: ", "menu_scenery.json"},
      {"a piece without a shape", R"({"sets": {"forestBg": [{"pos": [0, 0, 0], "color": "#FFFFFF"}]}})",
       "sets.forestBg[0]"},
      {"a piece's colour",
       R"({"sets": {"forestBg": [], "desertBg": [], "dungeon": [{"shape": "Cube", "pos": [0, 0, 0], "color": "greenish"}]}})",
       "sets.dungeon[0]"},
      {"an unknown motion",
       R"({"sets": {"forestBg": [{"shape": "Cube", "pos": [0, 0, 0], "color": "#FFFFFF", "motion": {"wobble": 1}}]}})",
       "sets.forestBg[0]: \"motion.wobble\" is no motion"},
      {"a walk without its state",
       R"({"walk": {"left": [-1, 0, 0], "right": [1, 0, 0], "figure": {"bones": [], "parts": []},
           "controller": {"name": "W", "clips": [{"name": "Run", "length": 1, "curves": []}],
                          "layers": [{"name": "Base", "states": [{"name": "Run", "clip": "Run"}]}]}}})",
       "Walking_Menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty engine keeps a camera or terrain built by the previous case from
    // satisfying this case's checks. The menu then has to be created anew, as in SetUp.
    engine::Engine::Reset();
    holder = engine::GameObject::Create("MainMenu");
    holder->SetActive(false);
    menu = holder->AddComponent<MainMenu>();
    // Drops the previous case's file; with no folder there yet, remove_all simply removes nothing.
    std::filesystem::remove_all(temp / "data");
    const std::string dir = c.text.empty() ? temp.path() : Content(c.text);
    const engine::Status built = BuildMenuScenery(*menu, dir);
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.message().find(c.where), std::string::npos) << built.message();
    ASSERT_TRUE(menu->menuCamera) << "the camera rig is there all the same";
    EXPECT_NE(engine::GameObject::Find("MenuTerrain"), nullptr);
  }
}

}  // namespace
