// The run-setup windows drawn by GL on the offscreen driver and checked on pixels: the character
// grid with the preview its own camera draws into a texture and the rank frame, the hat popup, and
// the challenges window's red and green stat lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/data/data_services.h"
#include "core/stats/xp_utility.h"
#include "core/util/my_color_utility.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "progression/challenge_content.h"
#include "progression/challenge_data.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "support/software_gl.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/hat_selection.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/ranks.h"
#include "ui/menus/run_config.h"
#include "ui/menus/run_setup_windows.h"

namespace {

using engine::Engine;

// Draws the character window, the hat popup and the challenges window with real GL and judges them
// by counting pixels of expected colours. SetUp starts the renderer, loads the icons, fills texts
// and saves, and places a camera, a light and a canvas. A test builds a window, activates it and
// calls Grab, which draws one frame and keeps its pixels in the fixture. At, Element and Count
// then combine those pixels with the element rects recorded for the same frame, so they need a
// Grab before them, and a new Grab replaces what they see.
class RunSetupShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Reset();
    WindowManager::Reset();
    ButtonManager::Reset();
    engine::RenderOptions o;
    o.width = 1280;
    o.height = 720;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    // The checks need pixels drawn by GL, so another backend ends the test here. A failed
    // assertion in SetUp makes gtest skip the test body, while TearDown still runs.
    ASSERT_EQ(engine::RenderSystem::Initialize(o), engine::RenderBackend::GL);
    auto icons = engine::SpriteAsset::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content/ui/icons.json");
    ASSERT_TRUE(icons) << icons.message();
    // menuIcons keeps plain pointers into this sheet, so the fixture holds the sheet for as long
    // as the icons are in use.
    iconSheet = std::shared_ptr<engine::SpriteAsset>(std::move(*icons));
    menuIcons.questionMark = iconSheet->Find("question_mark");
    menuIcons.rankFrameIcon = iconSheet->Find("rank_frame");
    // Collects rank_0, rank_1 and so on until a name is missing, so rankIcons[i] is rank_i and a
    // gap in the numbering would end the list early.
    for (int i = 0; const engine::Sprite* s = iconSheet->Find("rank_" + std::to_string(i)); ++i) menuIcons.rankIcons.push_back(s);
    ASSERT_NE(menuIcons.rankFrameIcon, nullptr);
    MenuIcons::current = [this] { return &menuIcons; };
    testsupport::UseMemoryLocalization();
    // The first entry is spelled as a std::pair because the list takes its element type from it;
    // the braces after it have no type of their own.
    for (auto [k, v] : {std::pair{"CHALLENGES_HEADER", "Challenges - Tier {tier}"}, {"REWARD", "Reward: {value}"},
                        {"CHALLENGES_LEADERBOARD_NOTE", "No leaderboards"}})
      testsupport::SetLocalizationEntry("ChallengesUi", k, std::string(v));
    testsupport::SetLocalizationEntry("Stats", "EnemyHpMultiplier_NAME", "Enemy Health");
    testsupport::SetLocalizationEntry("Stats", "SilverIncreaseMultiplier_NAME", "Silver");
    testsupport::SetLocalizationEntry("Other", "NOT_COMPLETED", "Not completed");
    testsupport::SetLocalizationEntry("Stats", "MoveSpeedMultiplier_NAME", "Move Speed");
    saves = std::make_unique<testsupport::TestSaves>();
    saves->saves.config->preferences.Init();
    engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = engine::Color(0.3f, 0.35f, 0.4f, 1);
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->transform().SetRotation(engine::Quaternion::Euler(40, 150, 0));
    sun->AddComponent<engine::Light>();
    engine::RenderSettings::ambientLight = engine::Color(0.45f, 0.45f, 0.45f, 1);
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine::ui::CreateCanvas("MainMenuCanvas");
    // The registry here has no player models: the preview is the window's own least model (the
    // player's renderer in the preview is shown by the program's menu tests).
    savedPlayerRenderer = RunSetupWindows::addPlayerRenderer;
    RunSetupWindows::addPlayerRenderer = nullptr;
  }
  void TearDown() override {
    RunSetupWindows::addPlayerRenderer = savedPlayerRenderer;
    saves.reset();
    MenuIcons::current = nullptr;
    testsupport::ClearLocalization();
    WindowManager::Reset();
    ButtonManager::Reset();
    Engine::Reset();
    engine::RenderSystem::Shutdown();
  }
  // Red, green and blue of one screen pixel. Here y grows upwards, as in the element rects, while
  // the buffer starts with the top row, hence h - 1 - iy: with 1280 by 720 pixels, y 0 reads row
  // 719. The point must lie inside the picture, which Count checks before it calls this.
  std::array<int, 3> At(float x, float y) const {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const uint8_t* p = &pixels[(static_cast<std::size_t>(h - 1 - iy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ix)) * 4];
    return {p[0], p[1], p[2]};
  }
  // Order matters: the frame runs, the UI is turned into a draw list, the frame is drawn and its
  // pixels are read before EndFrame. ReadScreenPixels also sets w and h, which At and Count rely
  // on.
  void Grab(const char* shot) {
    Engine::RunFrames(1);
    engine::ui::BuildDrawList();
    engine::RenderSystem::DrawFrame();
    auto px = engine::RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(px) << px.message();
    pixels = std::move(px.value());
    // With the variable set to out/shot, the hat picture is saved as out/shot.hats.png; an empty
    // value counts as unset.
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT"); keep && *keep)
      ASSERT_TRUE(engine::RenderSystem::SaveScreenshot(std::string(keep) + "." + shot + ".png"));
    engine::RenderSystem::EndFrame();
  }
  // Looks the element up in the last drawn frame. A missing one throws, which gtest reports as a
  // failure of the test, so callers need no null check.
  const engine::UiElementRecord& Element(const std::string& name) const {
    const engine::UiElementRecord* e = engine::RenderSystem::lastFrame().ui.Find(name);
    if (!e) throw std::runtime_error("no element " + name);
    return *e;
  }
  // Pixels inside an element's rect whose colour passes the test.
  template <class F>
  int Count(const std::string& element, F&& test) const {
    const engine::Rect r = Element(element).rect;
    int n = 0;
    // One pixel is left off at each side, so the element's edges stay out of the count: a rect
    // from 10 to 20 gives x 11 to 18. Pixels outside the picture are skipped.
    for (int y = static_cast<int>(r.yMin()) + 1; y < static_cast<int>(r.yMax()) - 1; ++y)
      for (int x = static_cast<int>(r.xMin()) + 1; x < static_cast<int>(r.xMax()) - 1; ++x)
        if (x >= 0 && y >= 0 && x < w && y < h && test(At(static_cast<float>(x), static_cast<float>(y)))) ++n;
    return n;
  }

  testsupport::TestRegistry registry;
  std::unique_ptr<testsupport::TestSaves> saves;
  std::shared_ptr<engine::SpriteAsset> iconSheet;
  MenuIcons menuIcons;
  engine::Canvas* canvas = nullptr;
  std::function<PreviewModel*(engine::GameObject&)> savedPlayerRenderer;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
};

TEST_F(RunSetupShotTest, GridWithPreviewRankFrameAndHatPopup) {
  registry.AddWeapon(EWeapon::HeroSword);
  auto fox = registry.AddCharacter(ECharacter::Fox, EWeapon::HeroSword);
  auto quest = std::make_shared<MyAchievement>();
  quest->internalName = "a_never";
  auto locked = registry.AddCharacter(ECharacter::Cl4nk, EWeapon::HeroSword);
  // The requirement is an achievement that is not completed here, so this character stays locked
  // and its icon black.
  locked->achievementRequirement = quest;
  locked->price = 100;
  // A price without an achievement: this cell must not be drawn black, or the count below would be
  // 2.
  registry.AddCharacter(ECharacter::Megachad, EWeapon::HeroSword)->price = 200;
  auto hat = std::make_shared<HatData>();
  hat->eHat = EHat::Crown;
  hat->name = "Crown";
  registry.data.unsortedHats.push_back(hat);
  registry.data.hatData.Add(EHat::Crown, hat);
  saves->saves.config->preferences.SetCharacterHat(ECharacter::Fox, EHat::Crown);
  saves->saves.progression->GetCharacterProgression(ECharacter::Fox).numRuns = 3;
  XpUtility::Init();
  hat->localizedName = {"Hats", "CROWN"};
  testsupport::SetLocalizationEntry("Hats", "CROWN", "Crown");
  // Every character has rank 45, inside the 40 to 79 band whose frame colour is checked below.
  DataServices::getCharacterRank = [](const CharacterData&) { return 45; };

  CharacterWindow window = RunSetupWindows::BuildCharacterWindow(canvas->transform());
  ASSERT_NE(window.menu, nullptr);
  EXPECT_EQ(window.root->name(), "CharacterMenu");
  window.root->SetActive(true);
  Engine::RunFrames(2);  // started: the preview listens
  ASSERT_GE(window.menu->characterButtons.size(), 3u);
  ButtonManager::ForceHoverButton(window.menu->characterButtons[0].get());
  Grab("characters");

  // Refers to the last frame's record, so everything read through f comes before the next Grab.
  const engine::FrameRecord& f = engine::RenderSystem::lastFrame();
  ASSERT_NE(f.FindCamera("CharacterPreviewCamera"), nullptr);
  EXPECT_EQ(f.FindCamera("CharacterPreviewCamera")->target, "CharacterPreviewTexture");
  // The preview shows the model in the middle of its raw image, over the window's own panel.
  const engine::Rect view = Element("CharacterPreview").rect;
  auto middle = At(view.center().x, view.center().y - view.height * 0.05f);
  auto corner = At(view.xMin() + 4, view.yMin() + 4);
  EXPECT_NE(middle, corner) << "the model is drawn where the preview is";
  // Counts pixels that differ clearly from the corner, taken as background. The three channel
  // differences are added: 15 each make 45 and count, 10 each make 30 and do not.
  int modelPixels = Count("CharacterPreview", [&](std::array<int, 3> p) {
    return std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 40;
  });
  EXPECT_GT(modelPixels, 2000);
  // The rank frame in the colour of ranks 40 to 79.
  EXPECT_EQ(Element("RankFrame").color, MyColorUtility::rankTier2Color);
  EXPECT_GT(Count("RankFrame", [](std::array<int, 3> p) { return p[1] > 180 && p[0] < 140 && p[2] < 170; }), 30)
      << "green frame pixels";
  // The locked character's cell shows a black icon.
  EXPECT_GT(Count("Icon", [](std::array<int, 3>) { return true; }), 0);
  int black = 0;
  // Two proofs are combined: the recorded tint finds the black icons, and a pixel four in from the
  // corner shows that black was really drawn.
  for (const auto& e : f.ui.elements)
    if (e.element == "Icon" && e.color == engine::Color::black) {
      auto p = At(e.rect.xMin() + 4, e.rect.yMin() + 4);
      black += p[0] < 20 && p[1] < 20 && p[2] < 20;
    }
  EXPECT_EQ(black, 1) << "one locked cell, drawn black";

  // The hat popup with the stored hat's button in the selected colour.
  window.hats->hatSelectionPopupWindow->gameObject().SetActive(true);
  Grab("hats");
  int selected = 0;
  for (const auto& e : engine::RenderSystem::lastFrame().ui.elements)
    if (e.element.rfind("HatButton", 0) == 0) {
      auto p = At(e.rect.xMin() + 3, e.rect.yMin() + 3);
      selected += p[0] > 220 && p[1] > 170 && p[1] < 210 && p[2] < 80;
    }
  EXPECT_EQ(selected, 1) << "the crown's button is marked";
  // TearDown does not touch this hook, so the test clears it.
  DataServices::getCharacterRank = nullptr;
}

TEST_F(RunSetupShotTest, ChallengesWindowDrawsGoodLinesGreenAndBadLinesRed) {
  auto forest = registry.AddMap(EMap::Forest, 1);
  auto c = std::make_shared<ChallengeData>();
  c->internalName = "a_shot";
  c->name = "Shot";
  c->winCondition = std::make_shared<ChallengeWinConditionReachFinalSwarm>();
  auto rules = std::make_shared<ChallengeModifierNamed>();
  // More enemy health is bad for the player and more move speed is good. The bad one is listed
  // first, so the order check at the end would not pass on the given order alone.
  rules->statModifiers = {{EStat::EnemyHpMultiplier, EStatModifyType::Addition, 0.2f},
                          {EStat::MoveSpeedMultiplier, EStatModifyType::Addition, 0.1f}};
  c->challengeModifiers = {rules};
  registry.data.unsortedAchievements.push_back(c);
  (*forest->stages)[0]->challenges.push_back("a_shot");
  RunConfig config;
  config.mapData = forest;
  config.stageData = (*forest->stages)[0];
  engine::RectTransform* mapSelection = engine::ui::CreateChild(canvas->transform(), "MapSelection");
  mapSelection->sizeDelta = {1920, 1080};
  ChallengesUi* window = RunSetupWindows::BuildChallengesWindow(mapSelection->transform());
  window->mapSelectionUi.runConfig = [&] { return &config; };
  window->gameObject().SetActive(true);
  Grab("challenges");
  const engine::Rect stats = Element("Stats").rect;
  int green = 0, red = 0;
  double greenY = 0, redY = 0;
  for (int y = static_cast<int>(stats.yMin()); y < static_cast<int>(stats.yMax()); ++y)
    for (int x = static_cast<int>(stats.xMin()); x < static_cast<int>(stats.xMax()); ++x) {
      auto p = At(static_cast<float>(x), static_cast<float>(y));
      const bool g = p[1] > 180 && p[0] < 120 && p[2] < 120;
      const bool r = p[0] > 180 && p[1] < 110 && p[2] < 110;
      green += g;
      red += r;
      if (g) greenY += y;
      if (r) redY += y;
    }
  EXPECT_GT(green, 50);
  EXPECT_GT(red, 50);
  // y grows upwards, so the larger mean is the higher line. The guard avoids dividing by zero when
  // a colour is missing, which the checks above already report.
  if (green > 0 && red > 0) EXPECT_GT(greenY / green, redY / red) << "the good line is listed above the bad one";
  EXPECT_EQ(window->t_header->text(), "Challenges - Tier 1");
}

}  // namespace
