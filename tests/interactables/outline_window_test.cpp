// Outlines in an offscreen GL window: a cube half behind a wall in each mode, checked on pixels,
// and a hovered chest ringed in its prompt's colour until the hover ends; so are the stage's
// other outlined objects (the coffin and the keys, the egg, a chest standing on the ground), whose
// looks are drawn by their own renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "interactables/base_interactable.h"
#include "interactables/chest_templates.h"
#include "interactables/interactable_chest.h"
#include "run/pools/pool_manager.h"
#include "run/stage/crypt_scene.h"
#include "run/stage/effect_templates.h"
#include "run/stage/stage_population.h"
#include "support/gl_guard.h"
#include "support/run_fixture.h"
#include "support/software_gl.h"
#include "world/stage_assets.h"

namespace {

// Each test gets its own renderer on a 320 by 240 screen. The pixel positions and thresholds below
// are chosen for that size, so changing it means working them out again.
class OutlineWindowTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // The last argument 0 keeps a driver already set in the environment. It must come before
    // Initialize, which opens the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::RenderOptions o;
    o.width = 320;
    o.height = 240;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    engine::RenderSystem::Initialize(o);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the base's teardown runs while the renderer is still
    // up.
    RunTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Pixels of the chest's colour (within a few steps) on the screen.
  int CountColour(engine::Color c) {
    engine::RenderSystem::DrawFrame();
    int w = 0, h = 0;
    auto px = engine::RenderSystem::ReadScreenPixels(w, h);
    // Not fatal, as gtest's ASSERT cannot be used in a function that returns a value. A failed
    // read is reported, the frame is still ended, and the count is 0.
    EXPECT_TRUE(px) << px.message();
    // An empty variable counts as unset. The number in the file name rises with each call, so the
    // shots of one test do not overwrite each other.
    if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"); dir && *dir) {
      EXPECT_TRUE(engine::RenderSystem::SaveScreenshot(std::string(dir) + "/chest_outline_" + std::to_string(++shots) + ".png"));
    }
    engine::RenderSystem::EndFrame();
    if (!px) return 0;
    int n = 0;
    // Four bytes a pixel, with the fourth not compared. A channel of 0.5 stands for 127.5, so the
    // values 124 to 131 match.
    for (std::size_t i = 0; i + 3 < px->size(); i += 4)
      if (std::abs((*px)[i] - c.r * 255) < 4 && std::abs((*px)[i + 1] - c.g * 255) < 4 && std::abs((*px)[i + 2] - c.b * 255) < 4) ++n;
    return n;
  }
  struct Pixel {
    int r = 0, g = 0, b = 0;
  };
  // The screen as drawn now (rows from the top), kept as a PNG when asked.
  void Grab(const std::string& name) {
    engine::RenderSystem::DrawFrame();
    // Here w and h are the fixture's fields, not locals as in CountColour, because At needs the
    // width later to find a row.
    auto px = engine::RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(px) << px.message();
    pixels = std::move(*px);
    if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"); dir && *dir)
      EXPECT_TRUE(engine::RenderSystem::SaveScreenshot(std::string(dir) + "/" + name + ".png"));
    engine::RenderSystem::EndFrame();
  }
  // x from the left, y from the top.
  Pixel At(int x, int y) const {
    // Needs an earlier Grab and a position on the screen. At (193, 120) on a screen 320 wide the
    // index is (120 * 320 + 193) * 4 = 154372.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // Wider than the match in CountColour: 0.5 accepts 116 to 139. The colours compared this way
  // differ by far more than that.
  static bool Near(Pixel p, engine::Color c) {
    return std::abs(p.r - c.r * 255) < 12 && std::abs(p.g - c.g * 255) < 12 && std::abs(p.b - c.b * 255) < 12;
  }
  static std::string Show(Pixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
  }
  // The material is unlit, so a face shows the given colour whatever the light and its pixels can
  // be compared with that colour directly.
  engine::GameObject* Flat(const char* name, engine::Vector3 at, engine::Vector3 size, engine::Color c) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetPosition(at);
    go->transform().SetLocalScale(size);
    go->AddComponent<engine::MeshFilter>()->sharedMesh =
        engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
    engine::Material* m = engine::Material::Create("Quillrun/Unlit");
    m->SetColor(c);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
    return go;
  }
  int shots = 0;
  int w = 0, h = 0;
  // The screen as last grabbed, four bytes a pixel, in the size held by w and h.
  std::vector<uint8_t> pixels;
};

TEST_F(OutlineWindowTest, ACubeHalfBehindAWallShowsItsOutlineAndSilhouetteWhereEachModeSays) {
  QR_NEED_OFFSCREEN_GL();
  engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
  camGo->transform().SetPosition({0, 0, -6});
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = engine::Color(0.5f, 0.5f, 0.5f);
  const engine::Color red(1, 0, 0), blue(0, 0, 1), grey(0.5f, 0.5f, 0.5f), green(0, 1, 0);
  // The wall covers the left half of the screen between the camera and the cube.
  Flat("Wall", {-2.5f, 0, -3}, {5, 8, 0.1f}, blue);
  // The wall is centred at x -2.5 and 5 wide, so it ends at x 0, the middle of the screen. The
  // cube is centred there too, which puts its left half behind the wall and its right half in
  // view.
  engine::GameObject* cube = Flat("Cube", {0, 0, 0}, {1.5f, 1.5f, 1.5f}, red);
  auto* o = cube->AddComponent<Outline>();
  o->SetOutlineColor(green);
  // Wide enough for the ring to reach the samples taken 33 pixels from the centre, just beyond the
  // cube's edge.
  o->SetOutlineWidth(60);
  // The cube's front face spans about 30 pixels either side of the centre (160, 120); the
  // outline adds several beyond it.
  const int leftRing = 160 - 33, rightRing = 160 + 33, leftInside = 160 - 15, rightInside = 160 + 15, y = 120;
  // The colours expected at x 127, 193, 145 and 175: the ring on both sides, then the cube on both
  // sides.
  struct Row {
    Outline::Mode mode;
    const char* name;
    engine::Color leftRing, rightRing, leftInside, rightInside;
  };
  // In hidden mode the left ring lies behind the wall and passes the fill's Greater test, while
  // the right ring has nothing in front of it and stays grey. In silhouette mode the fill has
  // width 0, so neither ring shows, but the covered left half was not stencilled and turns green.
  // In the other modes the mask covers the whole shape, so the wall stays blue over the cube.
  for (Row row : {Row{Outline::Mode::OutlineAll, "all", green, green, blue, red},
                  Row{Outline::Mode::OutlineVisible, "visible", blue, green, blue, red},
                  Row{Outline::Mode::OutlineHidden, "hidden", green, grey, blue, red},
                  Row{Outline::Mode::SilhouetteOnly, "silhouette", blue, grey, green, red}}) {
    o->SetOutlineMode(row.mode);
    engine::Engine::RunFrames(1);
    Grab(std::string("outline_mode_") + row.name);
    EXPECT_TRUE(Near(At(leftRing, y), row.leftRing)) << row.name << " left ring " << Show(At(leftRing, y));
    EXPECT_TRUE(Near(At(rightRing, y), row.rightRing))
        << row.name << " right ring " << Show(At(rightRing, y));
    EXPECT_TRUE(Near(At(leftInside, y), row.leftInside))
        << row.name << " behind the wall " << Show(At(leftInside, y));
    EXPECT_TRUE(Near(At(rightInside, y), row.rightInside))
        << row.name << " in view " << Show(At(rightInside, y));
    // Outside the ring the background must survive in every mode, so a fill that floods the screen
    // fails here.
    EXPECT_TRUE(Near(At(160 + 60, y), grey)) << row.name << " far beside it " << Show(At(220, y));
  }
  o->SetEnabled(false);
  // Grabbed without running a frame first, so the outline must be gone from the draw as soon as it
  // is disabled.
  Grab("outline_off");
  EXPECT_TRUE(Near(At(rightRing, y), grey)) << Show(At(rightRing, y));
  EXPECT_TRUE(Near(At(leftInside, y), blue)) << Show(At(leftInside, y));
}

TEST_F(OutlineWindowTest, AHoveredChestIsRingedInItsColourOnTheScreen) {
  QR_NEED_OFFSCREEN_GL();
  engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
  camGo->transform().SetPosition({1.2f, 1.6f, 3.2f});
  camGo->transform().LookAt({0, 0.4f, 0});
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = engine::Color(0.1f, 0.1f, 0.12f);
  engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
  engine::GameObject* go = engine::Instantiate(*ChestTemplates::Chest(EChest::Normal));
  auto* chest = go->GetComponent<InteractableChest>();
  ASSERT_NE(chest, nullptr);
  engine::Engine::RunFrames(1);
  const engine::Color colour = chest->GetColor();
  // The chest may show some pixels of this colour itself, so the test compares counts with this
  // one instead of expecting fixed numbers.
  const int before = CountColour(colour);

  chest->StartHover(nullptr);
  engine::Engine::RunFrames(1);
  const int hovered = CountColour(colour);
  // A ring a pixel or two wide (width 5 at this small screen) around a chest of about a hundred
  // pixels across.
  EXPECT_GT(hovered, before + 120) << before << " -> " << hovered;

  chest->StopHover();
  engine::Engine::RunFrames(1);
  // The margin is well below the 120 required above, so a ring that stays cannot pass.
  EXPECT_LT(CountColour(colour), before + 50);
}

TEST_F(OutlineWindowTest, TheCoffinTheKeysTheEggAndAStandingChestAreRingedWhenHovered) {
  QR_NEED_OFFSCREEN_GL();
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  ASSERT_TRUE(StageAssets::Load(content, {}));
  ASSERT_TRUE(EffectTemplates::Load(content));
  auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  // Dress takes both the hub and the pools, so they exist first. The key and egg templates are
  // read from the hub after this call.
  EffectTemplates::Dress(*hub, *pools);
  engine::GameObject* coffin = CryptTemplate("Coffin");
  ASSERT_NE(coffin, nullptr);
  engine::Transform* cryptKey = coffin->transform().Find("CryptKey");
  ASSERT_NE(cryptKey, nullptr);
  engine::GameObject* standing = StandingChestTemplate(false);
  // One fatal check for the remaining sources, since the table below dereferences them.
  ASSERT_TRUE(hub->monkeCageKey && hub->frogQuest1 && standing);

  engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = engine::Color(0.1f, 0.1f, 0.12f);
  engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
  struct Row {
    const char* name;
    engine::GameObject* source;
  };
  for (Row row : {Row{"coffin", coffin}, Row{"crypt key", &cryptKey->gameObject()},
                  Row{"cage key", hub->monkeCageKey.get()}, Row{"egg", hub->frogQuest1.get()},
                  Row{"standing chest", standing}}) {
    SCOPED_TRACE(row.name);
    // A copy is hovered and destroyed, so the source stays as it was. The copy is switched on
    // explicitly in case its source is inactive.
    engine::GameObject* go = engine::Instantiate(*row.source);
    go->SetActive(true);
    // Stood on flat ground as the stage places its chests: along the ground's normal.
    if (row.source == standing)
      go->transform().SetRotation(engine::Quaternion::LookRotation(engine::Vector3::up, engine::Vector3::up));
    auto* it = go->GetComponent<BaseInteractable>();
    ASSERT_NE(it, nullptr);
    auto* own = go->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(own, nullptr) << "the look is drawn by the object's own renderer";
    engine::Engine::RunFrames(1);
    // Framed so the look fills about half the screen's height.
    const engine::Bounds b = own->bounds();
    // The distance is 2.2 times the longest side, so a small key and a large coffin fill a similar
    // share of the screen and one threshold of 80 pixels serves all rows.
    const float size = std::max({b.size().x, b.size().y, b.size().z});
    camGo->transform().SetPosition(b.center + engine::Vector3(0.45f, 0.5f, 1).normalized() * (size * 2.2f));
    camGo->transform().LookAt(b.center);
    if (row.source == standing)
      EXPECT_GT(b.center.y - go->transform().position().y, 0.3f)
          << "the chest stands on the ground, not on its back";
    const engine::Color colour = it->GetColor();
    // Taken after the camera has moved, since the count depends on the view, and taken afresh for
    // each object.
    const int before = CountColour(colour);
    it->StartHover(nullptr);
    engine::Engine::RunFrames(1);
    const int hovered = CountColour(colour);
    EXPECT_GT(hovered, before + 80) << before << " -> " << hovered;
    it->StopHover();
    engine::Engine::RunFrames(1);
    EXPECT_LT(CountColour(colour), before + 30);
    // Removed at once instead of during a later frame, so its pixels cannot enter the next row's
    // counts.
    engine::DestroyImmediate(go);
  }
  // Cleared at the end of the test, before TearDown shuts the renderer down.
  EffectTemplates::Clear();
}

}  // namespace
