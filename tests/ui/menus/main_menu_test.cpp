// The main menu controller: its start order, the five earned buttons and their one-time reveal,
// the tabs and the camera's two views, the quit prompt; and the small menu texts beside it.
#include "ui/menus/main_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "support/temp_folder.h"
#include "engine/io/io.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/menu_camera.h"
#include "ui/menus/small_menu_texts.h"

namespace {

using engine::GameObject;

// Runs the main menu on a hand-built scene, with virtual time and in-memory saves, and then covers
// the small menu texts with a lighter fixture. A test normally sets the number of runs, builds the
// scene and advances frames; start-up applies the gates, and newly opened buttons go through a
// timed reveal. The reveal switches button handling off and back on through static state, which
// the fixture resets before and after each test. Timings are checked by counting frames of a fixed
// length.
class MainMenuTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    // Clock time then moves with the frames a test runs, which makes the waits repeatable however
    // fast the machine is.
    engine::Engine::SetVirtualRealTime(true);
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    // These two texts are what the exit prompt is expected to show, so the prompt has to read them
    // from the tables.
    testsupport::SetLocalizationEntry("Main Menu", "MENU_BUTTON_EXIT_GAME", "Exit game");
    testsupport::SetLocalizationEntry("DynamicWindows", "EXIT_GAME", "Leave for now?");
    saves = std::make_unique<testsupport::TestSaves>();
    SaveManager::loaded = true;
    // The lambda holds a pointer to this fixture while the event is static, so the token is
    // removed in teardown.
    openedCount = MainMenu::A_MenuOpened.AddLambda([this] { ++opened; });
  }
  void TearDown() override {
    // Covers a test that stops early with its own sound callback, which refers to its locals,
    // still installed.
    MainMenu::playNewButtonSound = nullptr;
    MainMenu::A_MenuOpened.RemoveToken(openedCount);
    saves.reset();
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }

  // The gated buttons start inactive, so one found active later was switched on by the menu.
  GameObject* Hidden(engine::Transform& parent, const std::string& name) {
    GameObject* g = GameObject::Create(name, &parent);
    g->SetActive(false);
    return g;
  }
  // The menu as a scene would have it, created active (Awake and Start run on the next frame).
  void Build() {
    engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    root = GameObject::Create("MainMenu", &canvas->transform());
    // The references are filled while the root is inactive, so the menu cannot start with half of
    // them missing.
    root->SetActive(false);
    menu = root->AddComponent<MainMenu>();
    menu->tabMenu = GameObject::Create("TabMenu", &root->transform());
    menu->tabCharacters = Hidden(root->transform(), "TabCharacters");
    menu->tabMaps = Hidden(root->transform(), "TabMaps");
    menu->credits = Hidden(root->transform(), "Credits");
    menu->btnUnlocks = Hidden(menu->tabMenu->transform(), "Unlocks");
    menu->btnQuests = Hidden(menu->tabMenu->transform(), "Quests");
    menu->btnShop = Hidden(menu->tabMenu->transform(), "Shop");
    menu->leaderboards = Hidden(menu->tabMenu->transform(), "Leaderboards");
    menu->quickQuests = Hidden(menu->tabMenu->transform(), "QuickQuests");
    menu->blockRaycastOverlay = Hidden(root->transform(), "Blocker");
    // This is the template the reveal copies. With the four tabs and the blocker it makes six
    // direct children of the root, the number the particle checks compare against.
    menu->newButtonParticles = Hidden(root->transform(), "Particles");
    engine::RectTransform* play = engine::ui::CreateChild(menu->tabMenu->transform(), "Play");
    play->gameObject().AddComponent<engine::Image>();
    play->gameObject().AddComponent<engine::Button>();
    menu->btnPlay = play->gameObject().AddComponent<MyButtonNormal>();
    GameObject* rig = GameObject::Create("MenuCameraRig");
    camera = rig->AddComponent<MenuCamera>();
    GameObject* mainPose = GameObject::Create("MainPose");
    GameObject* characterPose = GameObject::Create("CharacterPose");
    // The two poses differ in x alone, 0 against 10, so the camera's progress can be read from one
    // coordinate.
    characterPose->transform().SetPosition({10, 0, 0});
    camera->defaultTransform = &mainPose->transform();
    camera->characterSelectionTransform = &characterPose->transform();
    menu->menuCamera = camera;
    root->SetActive(true);
  }
  void Frames(int n, double dt = 1.0 / 60) { engine::Engine::RunFrames(n, dt); }
  // Changes the statistic without touching the menu; the gates follow at the next refresh.
  void SetRuns(float runs) { saves->SetStat("runs", runs); }
  // Gives a reference into the live save, so a test can both read the "shown" flags and set them
  // in advance.
  Preferences& prefs() { return saves->saves.config->preferences; }

  std::unique_ptr<testsupport::TestSaves> saves;
  GameObject* root = nullptr;
  MainMenu* menu = nullptr;
  MenuCamera* camera = nullptr;
  int opened = 0;
  engine::Event<>::Token openedCount = 0;
};

TEST_F(MainMenuTest, GatesFollowTheLifetimeRuns) {
  struct Row {
    float runs;
    bool unlocks, leaderboards, quests, quickQuests, shop;
  };
  // The gates open at 1, 2, 4, 5 and 6 runs. Each row changes one column from the row before, so a
  // wrong limit shows up at the button it belongs to.
  const Row rows[] = {
      {0, false, false, false, false, false}, {1, true, false, false, false, false},
      {2, true, true, false, false, false},   {4, true, true, true, false, false},
      {5, true, true, true, true, false},     {6, true, true, true, true, true},
  };
  Build();
  Frames(1);
  for (const Row& r : rows) {
    SetRuns(r.runs);
    menu->RefreshButtons();
    EXPECT_EQ(menu->btnUnlocks->activeSelf(), r.unlocks) << r.runs;
    EXPECT_EQ(menu->leaderboards->activeSelf(), r.leaderboards) << r.runs;
    EXPECT_EQ(menu->btnQuests->activeSelf(), r.quests) << r.runs;
    EXPECT_EQ(menu->quickQuests->activeSelf(), r.quickQuests) << r.runs;
    EXPECT_EQ(menu->btnShop->activeSelf(), r.shop) << r.runs;
  }
  // The runs are still at 6 here, so the setting must win over an open gate.
  saves->saves.config->cfGameSettings.hide_leaderboards = 1;
  menu->RefreshButtons();
  EXPECT_FALSE(menu->leaderboards->activeSelf());
}

TEST_F(MainMenuTest, StartSavesRefreshesInitsAndAnnouncesOnce) {
  SetRuns(1);
  Build();
  Frames(1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(menu->btnUnlocks->activeSelf());
  // The flag is already set after one frame, while the reveal is still running, so a reveal cut
  // short is not repeated.
  EXPECT_TRUE(prefs().hasShownUnlocks);
  Frames(5);
  EXPECT_EQ(opened, 1);
}

TEST_F(MainMenuTest, SavesLoadedLaterApplyTheGates) {
  // Undoes the fixture's default, so the menu starts before its saves are ready.
  SaveManager::loaded = false;
  SetRuns(6);
  Build();
  Frames(1);
  EXPECT_FALSE(menu->btnShop->activeSelf());  // gates wait for the saves
  // Waiting must not mark the button as shown either, or its reveal would be lost once the saves
  // arrive.
  EXPECT_FALSE(prefs().hasShownShop);
  SaveManager::loaded = true;
  SaveManager::A_SavesLoaded.Raise();
  // No frame runs between the event and this check, so the gates are applied inside the event
  // itself.
  EXPECT_TRUE(menu->btnShop->activeSelf());
  EXPECT_TRUE(menu->isAnimating);
}

TEST_F(MainMenuTest, OneNewButtonIsRevealedOnceThenPlayIsHovered) {
  SetRuns(1);
  Build();
  Frames(1);
  ASSERT_TRUE(menu->isAnimating);
  // During the reveal both ways of pressing are held back: button handling is off and the overlay
  // covers the pointer.
  EXPECT_FALSE(ButtonManager::enabled);
  EXPECT_TRUE(menu->blockRaycastOverlay->activeSelf());
  EXPECT_EQ(menu->btnUnlocks->transform().localScale().x, 0.0f);
  // 1 s of waiting, then the growth on game time: half grown at 0.125 s.
  const double dt = 1.0 / 120;
  Frames(120, dt);
  EXPECT_EQ(menu->btnUnlocks->transform().localScale().x, 0.0f);
  bool sawHalf = false;
  float previous = 0;
  // 40 frames of 1/120 s are about 0.33 s, longer than the 0.25 s of growth. Half size is due 15
  // frames in, at 0.125 s, and the size must not shrink on the way.
  for (int i = 0; i < 40; ++i) {
    Frames(1, dt);
    const float s = menu->btnUnlocks->transform().localScale().x;
    EXPECT_GE(s, previous);
    previous = s;
    if (std::fabs(s - 0.5f) < 1e-3f) sawHalf = true;
  }
  EXPECT_TRUE(sawHalf);
  EXPECT_FLOAT_EQ(previous, 1.0f);
  // One particle copy beside the template, gone after 0.8 s.
  EXPECT_EQ(root->transform().childCount(), 7);
  // Full size is not the end: a pause of 0.6 s follows, so the reveal lasts 1 + 0.25 + 0.6 = 1.85
  // s. About 1.33 s have passed here.
  EXPECT_TRUE(menu->isAnimating);
  Frames(80, dt);  // ~1.92 s from the start: done at about 1.85 s
  EXPECT_FALSE(menu->isAnimating);
  EXPECT_TRUE(ButtonManager::enabled);
  EXPECT_FALSE(menu->blockRaycastOverlay->activeSelf());
  // The hover lands on Play once button handling is back on.
  EXPECT_EQ(ButtonManager::GetCurrentButton(), menu->btnPlay.get());
  Frames(60, dt);
  EXPECT_EQ(root->transform().childCount(), 6);
  // Revealed once: the next visit of the menu tab shows it without a reveal.
  menu->GoToMenu();
  // Going to the menu refreshes the buttons again, and the saved flag is what keeps this one from
  // being revealed twice.
  EXPECT_FALSE(menu->isAnimating);
}

TEST_F(MainMenuTest, TwoNewButtonsAreRevealedInTheTablesOrder) {
  // The reveal sound plays as each button starts to grow (at ~1.0 s and ~1.85 s).
  std::vector<int> soundFrames;
  int frame = 0;
  // The callback reads the frame counter when it is called, so each entry is the number of 0.01 s
  // frames finished by then.
  MainMenu::playNewButtonSound = [&] { soundFrames.push_back(frame); };
  SetRuns(2);
  Build();
  Frames(1);
  const double dt = 1.0 / 100;
  for (; frame < 100 + 30; ++frame) Frames(1, dt);  // 1 s, then the first growth
  // At 1.3 s the first growth, from 1.0 to 1.25 s, is over. The second begins after the pause, at
  // 1.25 + 0.6 = 1.85 s.
  EXPECT_FLOAT_EQ(menu->btnUnlocks->transform().localScale().x, 1.0f);
  EXPECT_EQ(menu->leaderboards->transform().localScale().x, 0.0f);  // waits its turn
  ASSERT_EQ(soundFrames.size(), 1u);
  EXPECT_NEAR(soundFrames[0], 100, 2);
  for (; frame < 230; ++frame) Frames(1, dt);  // the 0.6 s pause and most of the second growth
  EXPECT_FLOAT_EQ(menu->leaderboards->transform().localScale().x, 1.0f);
  // The second growth ends at about 2.1 s and its pause at 2.7 s, so at 2.3 s the button is full
  // size but the reveal still runs.
  EXPECT_TRUE(menu->isAnimating);
  ASSERT_EQ(soundFrames.size(), 2u);
  EXPECT_NEAR(soundFrames[1], 185, 2);
  Frames(50, dt);  // ~2.8 s: both done at about 2.7 s
  EXPECT_FALSE(menu->isAnimating);
  EXPECT_EQ(soundFrames.size(), 2u);
  MainMenu::playNewButtonSound = nullptr;
}

TEST_F(MainMenuTest, AClosedGateHidesItsButtonAndReopensWithoutAReveal) {
  SetRuns(1);
  // Stands for a reveal on an earlier visit, which leaves the gate as the one thing that decides
  // here.
  prefs().hasShownUnlocks = true;
  Build();
  Frames(1);
  EXPECT_TRUE(menu->btnUnlocks->activeSelf());
  EXPECT_FALSE(menu->isAnimating);
  SetRuns(0);
  menu->RefreshButtons();
  EXPECT_FALSE(menu->btnUnlocks->activeSelf());
  // Closing a gate hides the button but keeps the flag; clearing it would replay the reveal on
  // reopening.
  EXPECT_TRUE(prefs().hasShownUnlocks);
  SetRuns(1);
  menu->RefreshButtons();
  EXPECT_TRUE(menu->btnUnlocks->activeSelf());
  EXPECT_FALSE(menu->isAnimating);
}

TEST_F(MainMenuTest, LeavingMidRevealLeavesHoveringOn) {
  SetRuns(1);
  Build();
  // 30 frames are 0.5 s, inside the first second of waiting, so button handling is still off when
  // the menu goes away.
  Frames(30);
  ASSERT_TRUE(menu->isAnimating);
  engine::Destroy(root);
  Frames(1);
  // The switch is static and outlives the menu. Left off, it would keep buttons dead in whatever
  // is shown next.
  EXPECT_TRUE(ButtonManager::enabled);
}

TEST_F(MainMenuTest, TabsSwitchAndTheCameraEasesBetweenItsViews) {
  Build();
  Frames(1);
  menu->GoToMenu();  // the shown tab again stays shown
  EXPECT_TRUE(menu->tabMenu->activeSelf());
  // Each tab change shows one tab and hides the last, and here it also sends the camera towards
  // the character pose.
  menu->GoToCharacterSelection();
  EXPECT_TRUE(menu->tabCharacters->activeSelf());
  EXPECT_FALSE(menu->tabMenu->activeSelf());
  EXPECT_EQ(menu->currentTab.get(), menu->tabCharacters.get());
  Frames(1, 0.1);
  // One frame of 0.1 s covers 15 % of the way, never all of it.
  EXPECT_NEAR(camera->transform().position().x, 1.5f, 1e-4f);
  Frames(120, 0.1);
  EXPECT_NEAR(camera->transform().position().x, 10.0f, 1e-3f);
  menu->GoToCredits();
  EXPECT_TRUE(menu->credits->activeSelf());
  EXPECT_FALSE(menu->tabCharacters->activeSelf());
  menu->GoToShop();  // no shop tab in this scene: nothing changes
  EXPECT_TRUE(menu->credits->activeSelf());
  menu->GoToMenu();
  Frames(1, 0.1);
  // Leaving for the menu tab sends the camera back; one frame is enough to see it move off the far
  // pose.
  EXPECT_LT(camera->transform().position().x, 10.0f);
}

TEST_F(MainMenuTest, MapSelectionWritesTheSettingsFirst) {
  testsupport::TempFolder folder;
  // Writing is allowed into a temporary folder, which keeps the test away from real save files.
  saves->AllowWrites(folder.path(), testsupport::GameKeyFile());
  // The folder for the settings file is made first, so a missing directory cannot be why the write
  // fails.
  std::filesystem::create_directories(std::filesystem::path(SaveManager::GetConfigPath()).parent_path());
  Build();
  Frames(1);
  menu->GoToMapSelection();
  EXPECT_TRUE(menu->tabMaps->activeSelf());
  EXPECT_TRUE(engine::FileSystem::Current().Exists(SaveManager::GetConfigPath()));
}

TEST_F(MainMenuTest, ExitAsksFirstAcceptQuitsCloseDoesNothing) {
  AlwaysUi always;
  // The prompt needs this shared interface to exist before the exit button is pressed.
  AlwaysUi::Build(always, false);
  Build();
  Frames(1);
  menu->ExitGame();
  DWindowPrompt* prompt = engine::FindObjectOfType<DWindowPrompt>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->t_header->text(), "Exit game");
  EXPECT_EQ(prompt->t_content->text(), "Leave for now?");
  prompt->Close();
  // Pressing exit merely asks; closing the prompt must leave the application running.
  EXPECT_FALSE(engine::Application::quitRequested());
  menu->ExitGame();
  // A frame passes after the first prompt was closed, so that the search below is not answered by
  // the closed one.
  Frames(1);
  engine::FindObjectOfType<DWindowPrompt>()->Accept();
  EXPECT_TRUE(engine::Application::quitRequested());
}

// ---- small texts ----

class SmallMenuTextsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    // A second language is made available because the fun fact behaves differently outside
    // English.
    testsupport::UseMemoryLocalization({"fr"});
    canvas = engine::ui::CreateCanvas("Canvas");
  }
  void TearDown() override {
    testsupport::ClearLocalization();
    // The input source and axes are static, so the scripted keys must not reach the next test.
    engine::Input::Reset();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  engine::Label* Label(const char* name) { return engine::ui::CreateChild<engine::Label>(canvas->transform(), name); }
  engine::Canvas* canvas = nullptr;
};

TEST_F(SmallMenuTextsTest, VersionAboutAndLinks) {
  engine::Application::SetVersion("1.2.3");
  VersionNumber* version = canvas->gameObject().AddComponent<VersionNumber>();
  version->t_version = Label("Version");
  // The label is assigned after the component was added, and the text is filled in on the next
  // frame.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(version->t_version->text(), "version 1.2.3");

  AboutText* about = canvas->gameObject().AddComponent<AboutText>();
  about->text = Label("About");
  about->SetText("Quillrun", "Made by us.");
  // Title and body share one label: the size tag shrinks what follows it, and two line breaks
  // separate the parts.
  EXPECT_EQ(about->text->text(), "Quillrun<size=75%>\n\nMade by us.");

  // The list is static, so links opened earlier have to be cleared before comparing it as a whole.
  engine::Application::openedUrls.clear();
  LinkButton* links = canvas->gameObject().AddComponent<LinkButton>();
  links->Discord();
  links->Youtube();
  const std::vector<std::string> expected = {Links::discord, Links::youtube};
  EXPECT_EQ(engine::Application::openedUrls, expected);
  EXPECT_NE(Links::discord, Links::youtube);
}

TEST_F(SmallMenuTextsTest, FunFactIsOneOfTwentySixHiddenOutsideEnglishAndKeepsPulsing) {
  // Taken before the component exists, so a draw from the game's random stream at creation would
  // be noticed as well as one at start.
  const engine::RandomStream::State randomBefore = engine::Random::state();
  GameObject* line = GameObject::Create("Funfact", &canvas->transform());
  line->SetActive(false);
  Funfact* fact = line->AddComponent<Funfact>();
  fact->t_text = engine::ui::CreateChild<engine::Label>(line->transform(), "Text");
  ASSERT_EQ(fact->facts.size(), 26u);
  line->SetActive(true);
  engine::Engine::RunFrames(1);
  const std::string shown = fact->t_text->text();
  EXPECT_NE(std::find(fact->facts.begin(), fact->facts.end(), shown), fact->facts.end());
  EXPECT_TRUE(fact->t_text->enabled());
  EXPECT_EQ(engine::Random::state(), randomBefore);  // the game's random stream is left alone
  engine::Engine::RunFrames(20);
  const float t = engine::Time::time();
  // The scale swings between 0.96 and 1.04, one full swing taking 2π / 2.5, about 2.5 s. It
  // depends on game time directly, so any frame can be checked against the formula.
  EXPECT_NEAR(line->transform().localScale().x, 1 + 0.04f * std::sin(2.5f * t), 1e-4f);

  ASSERT_TRUE(engine::Localization::SetSelectedLocale("fr").ok());
  const engine::Vector3 before = line->transform().localScale();
  engine::Engine::RunFrames(7);
  // The label is disabled rather than its object deactivated; an inactive object would stop
  // updating and the pulse would freeze.
  EXPECT_FALSE(fact->t_text->enabled());
  EXPECT_NE(line->transform().localScale().x, before.x);  // still pulsing
}

TEST_F(SmallMenuTextsTest, HoldingTheStickScrollsFasterAndReversingStartsOver) {
  engine::Input::Reset();
  engine::Input::InstallLoopHook();
  // The game's own axis file is loaded, so the test also depends on W and S being bound to the
  // scrolling axis there.
  auto axes = engine::LoadAxisDefinitions(std::string(QUILLRUN_SOURCE_DIR) + "/content/input/axes.json");
  ASSERT_TRUE(axes) << axes.message();
  engine::Input::SetAxes(std::move(*axes));
  auto scripted = std::make_unique<engine::ScriptedInput>();
  // Ownership passes to the input system on the next line; this plain pointer stays usable while
  // that source is installed.
  engine::ScriptedInput* input = scripted.get();
  engine::Input::SetSource(std::move(scripted));
  CreditsWindow* credits = canvas->gameObject().AddComponent<CreditsWindow>();
  // Record the step times by reading the cooldown as each step is taken.
  std::vector<float> waits;
  input->Press(engine::KeyCode::W);
  // No cooldown ends at a negative time, so the value found after the first frame is always
  // recorded.
  float lastNext = -1;
  for (int i = 0; i < 600; ++i) {
    engine::Engine::RunFrames(1, 1.0 / 1000);
    // A changed cooldown end means a step was just taken, and its distance from the current time
    // is the wait before the next step.
    if (credits->nextUpdateTime != lastNext) {
      waits.push_back(credits->nextUpdateTime - engine::Time::time());
      lastNext = credits->nextUpdateTime;
    }
  }
  ASSERT_GE(waits.size(), 4u);
  EXPECT_NEAR(waits[0], 0.3f, 1e-4f);  // the first step at once, the next after 0.3 s
  // Each wait is 0.6 of the one before: 0.3, 0.18, 0.108. The first four steps fall at about 0,
  // 0.3, 0.48 and 0.588 s, which just fits into the 0.6 s of held input.
  EXPECT_NEAR(waits[1], 0.18f, 1e-4f);
  EXPECT_NEAR(waits[2], 0.108f, 1e-4f);
  // The multiplier grows by a factor of 1.015 with each step, so after more than two steps it must
  // exceed 1.015 squared, about 1.0302.
  EXPECT_GT(credits->multiplier, 1.015f * 1.015f);
  // Both keys change between two frames, so the direction flips without a neutral frame that could
  // reset the scrolling by itself.
  input->Release(engine::KeyCode::W).Press(engine::KeyCode::S);
  engine::Engine::RunFrames(1, 1.0 / 1000);
  EXPECT_EQ(credits->holdingDir, -1);
  EXPECT_NEAR(credits->nextUpdateTime - engine::Time::time(), 0.3f, 1e-4f);
  // Exactly one factor of 1.015 shows that the multiplier went back to 1 and the first step in the
  // new direction was taken at once.
  EXPECT_FLOAT_EQ(credits->multiplier, 1.015f);
}

}  // namespace
