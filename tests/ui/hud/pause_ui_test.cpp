// The pause window: the game clock's one pause flag, the refusals, its pages and the map overlay,
// the restart and exit prompts, the controller and background watcher, and the quick-reset bar.
#include "ui/hud/pause_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/data/weapon_data.h"
#include "core/input/my_input_manager.h"
#include "core/input/scripted_input_backend.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"

namespace {

// Exercises the pause window and its neighbours inside a running engine scene, with the game state
// replaced by plain fixture fields. SetUp points the static hooks of the run state, HUD services
// and encounter windows at lambdas that read those fields, so a test changes the game's situation
// by assigning a bool. Each test builds the HUD through MakeRoot, drives it by direct calls or
// scripted input, and steps frames where a result depends on polling or time. Restart and menu
// requests only bump counters. Since hooks, clock and singletons are static, TearDown has to put
// them back before the fixture is destroyed.
class PauseTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    MyTime::paused = false;
    UiManager::Instance = {};
    // The order here is a contract with TearDown, which restores by index. A new bool hook needs
    // an entry here, a larger saved_ and a matching line there.
    const std::function<bool()> hooks[] = {RunState::hasStage,
                                           RunState::isPlaying,
                                           HudRunServices::inCutscene,
                                           HudRunServices::transitionIdle,
                                           HudRunServices::playerHasInventory,
                                           EncounterWindows::playerExists,
                                           EncounterWindows::playerIsDead,
                                           UiManager::debugConsoleOpen};
    std::copy(std::begin(hooks), std::end(hooks), saved_);
    savedRestart_ = HudRunServices::restartRun;
    savedMenu_ = HudRunServices::loadMenu;
    savedRead_ = UpgradeInventoryUI::readInventory;
    RunState::hasStage = [this] { return stage; };
    RunState::isPlaying = [this] { return playing; };
    HudRunServices::inCutscene = [this] { return cutscene; };
    // Inverted on purpose: the hook reports idleness while the field says a transition is running,
    // so the default false means idle.
    HudRunServices::transitionIdle = [this] { return !transitioning; };
    // The player field backs both this hook and playerExists, so clearing it removes the inventory
    // and the player together.
    HudRunServices::playerHasInventory = [this] { return player; };
    EncounterWindows::playerExists = [this] { return player; };
    EncounterWindows::playerIsDead = [this] { return dead; };
    UiManager::debugConsoleOpen = [this] { return console; };
    HudRunServices::restartRun = [this] { ++restarts; };
    HudRunServices::loadMenu = [this] { ++menus; };
    // Returns a copy of the fixture's optional, so a test must fill it before the window opens.
    // Left empty, it reports no inventory at all.
    UpgradeInventoryUI::readInventory = [this]() -> std::optional<InventorySnapshot> { return inventory; };
    saves = std::make_unique<testsupport::TestSaves>();
  }
  void TearDown() override {
    // The scene goes first, while the hooks still point at live fixture fields; the lambdas
    // capture this and must not outlive the fixture.
    engine::Engine::Reset();
    UiManager::Instance = {};
    RunState::hasStage = saved_[0];
    RunState::isPlaying = saved_[1];
    HudRunServices::inCutscene = saved_[2];
    HudRunServices::transitionIdle = saved_[3];
    HudRunServices::playerHasInventory = saved_[4];
    EncounterWindows::playerExists = saved_[5];
    EncounterWindows::playerIsDead = saved_[6];
    UiManager::debugConsoleOpen = saved_[7];
    HudRunServices::restartRun = savedRestart_;
    HudRunServices::loadMenu = savedMenu_;
    UpgradeInventoryUI::readInventory = savedRead_;
    // The singleton may point at the fixture's own member, which dies with the test, so it is
    // cleared here.
    AlwaysUi::Instance = nullptr;
    MyTime::paused = false;
    saves.reset();
    EngineTest::TearDown();
  }
  // Builds the HUD root while it is inactive, so the manager and its windows are all attached
  // before activation, then runs one frame so that callers get a hierarchy that has already
  // ticked. The PauseHandler and QuickReset objects that tests look up by name exist once this
  // returns.
  UiManager* MakeRoot() {
    engine::GameObject* go = engine::GameObject::Create("HUD");
    go->SetActive(false);
    auto* ui = go->AddComponent<UiManager>();
    BuildRewardWindows(*go, *ui);
    go->SetActive(true);
    engine::Engine::RunFrames(1);
    return ui;
  }
  // Needed only by tests that open prompts or check for them. The singleton is aimed at a fixture
  // member, so no allocation has to be freed.
  void MakeAlwaysUi() {
    engine::Canvas* canvas = engine::ui::CreateCanvas("Always", 50);
    always.dynamicWindows = DynamicWindows::Create(canvas->transform());
    AlwaysUi::Instance = &always;
  }
  engine::GameObject* Page(const char* name) { return engine::GameObject::Find(name); }

  // The defaults describe plain play, in which pausing is allowed. A test changes only the
  // condition it is about, and googletest builds a new fixture for each test, so nothing carries
  // over.
  bool stage = true, playing = true, cutscene = false, transitioning = false, player = true, dead = false,
       console = false;
  int restarts = 0, menus = 0;
  std::optional<InventorySnapshot> inventory;
  std::unique_ptr<testsupport::TestSaves> saves;
  AlwaysUi always;
  ScriptedInputBackend actions;

 private:
  // Slots 0 to 7 follow the hooks array in SetUp.
  std::function<bool()> saved_[8];
  std::function<void()> savedRestart_, savedMenu_;
  std::function<std::optional<InventorySnapshot>()> savedRead_;
};

// Runs every case against one window without stepping a frame in between, so the second case also
// shows that a window closed earlier in the same frame can open again.
TEST_F(PauseTest, TheClockIsOneFlagAndThePauseRefusesOverRewardWindowsCutscenesAndBeforePlay) {
  UiManager* ui = MakeRoot();
  PauseUi& pause = *ui->pause;
  EncounterWindows& queue = *ui->encounterWindows;
  // clockPausedAfterClosing is read only for cases that open; refused ones are compared with the
  // clock as it stood before the call.
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool opens;
    bool clockPausedAfterClosing;
  };
  const Case cases[] = {
      {"while running", [] {}, true, false},
      {"over an already paused clock", [] { MyTime::Pause(); }, true, true},
      {"during a reward window", [&] { queue.encounterInProgress = true; }, false, false},
      {"in the frame a reward window closed", [&] { queue.closedEncounterThisFrame = true; }, false, false},
      {"in a cutscene", [this] { cutscene = true; }, false, false},
      {"before the game manager plays", [this] { playing = false; }, false, false},
      {"without a stage", [this] { stage = false; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    // Sampled after the case's setup, because a setup may pause the clock itself.
    const bool clockBefore = MyTime::paused;
    pause.Pause();
    EXPECT_EQ(pause.IsPaused(), c.opens);
    if (c.opens) {
      EXPECT_TRUE(MyTime::paused);
      EXPECT_FALSE(pause.CanPause()) << "an open window refuses a second opening";
      // The second call must not record the clock again. If it did, the running case would
      // remember the pause window's own pause, and Resume would leave the clock stopped.
      pause.Pause();
      pause.Resume();
      EXPECT_FALSE(pause.IsPaused());
      EXPECT_TRUE(pause.ClosedThisFrame());
      EXPECT_EQ(MyTime::paused, c.clockPausedAfterClosing);
    } else {
      EXPECT_EQ(MyTime::paused, clockBefore) << "a refused opening leaves the clock alone";
    }
    // The already-paused case rightly ends with a stopped clock, so it is released here or it
    // would leak into the next case.
    MyTime::Unpause();
    queue.encounterInProgress = queue.closedEncounterThisFrame = false;
    cutscene = false;
    playing = stage = true;
  }
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(pause.ClosedThisFrame()) << "only in the frame it closed";
}

TEST_F(PauseTest, PagesTheFirstOpeningShowsMainLaterOnesThePageCurrentAtClosing) {
  UiManager* ui = MakeRoot();
  PauseUi& pause = *ui->pause;
  pause.Pause();
  ASSERT_TRUE(pause.main && pause.options && pause.map);
  EXPECT_TRUE(pause.main->activeInHierarchy());
  EXPECT_FALSE(pause.options->activeSelf());
  EXPECT_FALSE(pause.map->activeSelf());

  pause.GoToOptions();
  EXPECT_FALSE(pause.main->activeSelf()) << "one page at a time";
  EXPECT_TRUE(pause.options->activeInHierarchy());
  pause.Toggle();
  EXPECT_TRUE(pause.IsPaused()) << "Toggle from the settings page calls Pause, which refuses";
  EXPECT_TRUE(pause.options->activeInHierarchy());
  pause.GoToMap();
  pause.Toggle();
  EXPECT_TRUE(pause.IsPaused()) << "nor from the map page";

  // Closed by Resume rather than Toggle, because Toggle refuses away from the main page. The map
  // is therefore the current page at closing.
  pause.Resume();
  pause.Pause();
  EXPECT_TRUE(pause.map->activeInHierarchy()) << "the page current at closing";
  pause.GoToMain();
  pause.Toggle();
  EXPECT_FALSE(pause.IsPaused()) << "from the main page Toggle closes";
  EXPECT_FALSE(MyTime::paused);
}

TEST_F(PauseTest, OpeningRefreshesTheInventoryViewAndLaysItOutAtOnce) {
  UiManager* ui = MakeRoot();
  PauseUi& pause = *ui->pause;
  WeaponData bow, axe;
  InventorySnapshot held;
  held.availableWeaponSlots = 2;
  held.weapons = {&bow, &axe};
  // Assigned before Pause, since opening is what reads the hook. The snapshot holds pointers, so
  // the entries are later compared by address.
  inventory = held;
  pause.Pause();
  UpgradeInventoryUI& view = *pause.inventory;
  // A fatal check, because the next lines index entries 0 and 1.
  ASSERT_GE(view.weaponContainers.size(), 2u);
  InventoryItemPrefabUI* first = view.weaponContainers[0].get();
  InventoryItemPrefabUI* second = view.weaponContainers[1].get();
  EXPECT_EQ(first->item, &bow);
  EXPECT_EQ(second->item, &axe);
  // Laid out in the same call: the grid has placed the two entries side by side already.
  const float x0 = first->GetComponent<engine::RectTransform>()->anchoredPosition.x;
  const float x1 = second->GetComponent<engine::RectTransform>()->anchoredPosition.x;
  EXPECT_GT(x1, x0);
  // The items HUD's panel lies under the window, so entries there find it.
  ASSERT_TRUE(pause.itemsPanel);
  EXPECT_EQ(pause.itemsPanel->gameObject().GetComponentInParent<PauseUi>(true), &pause);
}

TEST_F(PauseTest, TheMapOverlayShowsTheMapPageWhileHeldOnlyFromMainOrMapWithoutPromptOrConsole) {
  MakeAlwaysUi();
  UiManager* ui = MakeRoot();
  PauseUi& pause = *ui->pause;
  auto frame = [] { engine::Engine::RunFrames(1); };
  // Closed: nothing.
  actions.Press(MyInputManager::MapOverlay);
  frame();
  EXPECT_FALSE(pause.IsPaused());
  // Released and stepped so that the next press arrives as a fresh down rather than a continued
  // hold.
  actions.Release(MyInputManager::MapOverlay);
  frame();

  pause.Pause();
  actions.Press(MyInputManager::MapOverlay);
  frame();
  EXPECT_TRUE(pause.map->activeInHierarchy()) << "down shows the map page";
  frame();
  EXPECT_TRUE(pause.map->activeInHierarchy()) << "held keeps it";
  actions.Release(MyInputManager::MapOverlay);
  frame();
  EXPECT_TRUE(pause.main->activeInHierarchy()) << "up shows the main page";

  // From the settings page, with a prompt open or with the console open: nothing.
  pause.GoToOptions();
  actions.Tap(MyInputManager::MapOverlay);
  frame();
  EXPECT_TRUE(pause.options->activeInHierarchy());
  // Back on the main page, where the overlay normally works, so the refusal below can only come
  // from the prompt.
  pause.GoToMain();
  DWindowPrompt* prompt = always.dynamicWindows->NewWindowPrompt("Q", "?", nullptr);
  actions.Press(MyInputManager::MapOverlay);
  frame();
  EXPECT_TRUE(pause.main->activeInHierarchy()) << "a prompt is open";
  // The key is let go while the prompt is still open, then the prompt is closed and a frame run,
  // leaving the console as the only obstacle in the next step.
  actions.Release(MyInputManager::MapOverlay);
  frame();
  prompt->Close();
  frame();
  console = true;
  actions.Press(MyInputManager::MapOverlay);
  frame();
  EXPECT_TRUE(pause.main->activeInHierarchy()) << "the console is open";
}

// A string table source whose every lookup fails.
class ThrowingSource final : public engine::TableSource {
 public:
  // Answers normally, so a locale is available and the failure comes from loading a table.
  std::vector<engine::Locale> Locales() override { return {{"en", "English", "English"}}; }
  engine::Result<engine::StringTable> Load(std::string_view, std::string_view) override {
    throw std::runtime_error("table store unavailable");
  }
};

TEST_F(PauseTest, RestartAndExitPromptsFallBackToEnglishAndAcceptingRestartsOrLeaves) {
  MakeAlwaysUi();
  UiManager* ui = MakeRoot();
  PauseUi& pause = *ui->pause;
  struct Fallback {
    const char* name;
    std::function<void()> setUp;
  };
  const Fallback fallbacks[] = {
      {"tables missing", [] { testsupport::UseMemoryLocalization(); }},
      {"entries empty",
       [] {
         testsupport::UseMemoryLocalization();
         // Fills all nine table and key pairs, so an existing but empty entry is met whichever of
         // these tables a caption is looked up in.
         for (const char* table : {"Game_PauseUi", "DynamicWindows", "Main Menu"})
           for (const char* key : {"RESTART", "EXIT_RUN", "MENU_BUTTON_EXIT_GAME"})
             testsupport::SetLocalizationEntry(table, key, std::string());
       }},
      {"lookups throw",
       [] {
         engine::Localization::SetSource(std::make_unique<ThrowingSource>());
         engine::Localization::Initialize();
       }},
  };
  for (const Fallback& f : fallbacks) {
    SCOPED_TRACE(f.name);
    f.setUp();
    EXPECT_EQ(PauseUi::Localized("Game_PauseUi", "RESTART", "Restart"), "Restart");
    pause.Restart();
    auto prompts = always.dynamicWindows->GetComponentsInChildren<DWindowPrompt>();
    // Exactly one is expected because the frame at the end of each pass lets closed prompts leave
    // the hierarchy.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0]->t_header->text(), "Restart");
    EXPECT_EQ(prompts[0]->t_content->text(), "Do you want to restart?");
    prompts[0]->Close();
    pause.Exit();
    prompts = always.dynamicWindows->GetComponentsInChildren<DWindowPrompt>();
    // No frame has run since the restart prompt closed, so it may still be listed. The test asks
    // only for a non-empty list and takes the last prompt, the one just opened.
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back()->t_header->text(), "Exit");
    EXPECT_EQ(prompts.back()->t_content->text(), "Are you sure you want to end your run and go to the menu?");
    prompts.back()->Close();
    engine::Engine::RunFrames(1);
  }
  // Both counters only grow, so a zero sum means neither hook ran.
  EXPECT_EQ(restarts + menus, 0) << "closing a prompt does nothing";

  // Follows directly on the throwing source, so it also shows that earlier failed lookups do not
  // stick once a text is there.
  testsupport::SetLocalizationEntry("Game_PauseUi", "RESTART", "Neu starten");
  EXPECT_EQ(PauseUi::Localized("Game_PauseUi", "RESTART", "Restart"), "Neu starten");
  pause.Restart();
  always.dynamicWindows->GetComponentsInChildren<DWindowPrompt>().back()->Accept();
  EXPECT_EQ(restarts, 1);
  engine::Engine::RunFrames(1);
  pause.Exit();
  always.dynamicWindows->GetComponentsInChildren<DWindowPrompt>().back()->Accept();
  EXPECT_EQ(menus, 1);
  // Localization is global and this fixture's TearDown does not reset it.
  testsupport::ClearLocalization();
}

TEST_F(PauseTest, UnpluggingOneOfTwoSameNamedControllersPausesPluggingInNeverDoesAndTheSettingSilencesIt) {
  engine::Input::Reset();
  engine::Input::InstallLoopHook();
  auto source = std::make_unique<engine::ScriptedInput>();
  // Ownership moves to the input system on the next line; this raw pointer stays usable for
  // plugging pads in and out until the source is replaced or reset.
  engine::ScriptedInput* pads = source.get();
  engine::Input::SetSource(std::move(source));
  // Two pads share a name because the handler counts controllers by name. Going from 2 to 1 leaves
  // the name present, so a check for missing names alone would overlook it.
  pads->AddController(1, "Pad").AddController(2, "Pad");
  engine::Engine::RunFrames(1);
  UiManager* ui = MakeRoot();
  PauseUi& pause = *ui->pause;
  auto* handler = engine::GameObject::Find("PauseHandler")->GetComponent<PauseHandler>();
  ASSERT_NE(handler, nullptr);
  // Twenty frames are about a third of a second, longer than the quarter-second poll interval, so
  // at least one poll falls inside.
  engine::Engine::RunFrames(20);
  EXPECT_EQ(handler->connectedJoysticks["Pad"], 2);

  pads->AddController(3, "Other");
  engine::Engine::RunFrames(20);
  EXPECT_FALSE(pause.IsPaused()) << "plugging in never pauses";
  EXPECT_EQ(handler->connectedJoysticks["Other"], 1);

  pads->RemoveController(2);
  engine::Engine::RunFrames(1);
  const float polled = handler->nextJoystickPoll;
  engine::Engine::RunFrames(20);  // one poll within a quarter second of real time
  EXPECT_TRUE(pause.IsPaused()) << "2 -> 1 of one name counts as a lost controller";
  EXPECT_GT(handler->nextJoystickPoll, polled);
  // Closed again, so that the window staying shut below says something about the setting.
  pause.Resume();

  saves->saves.config->cfControlSettings.pause_on_controller_disconnect = 0;
  pads->RemoveController(3);
  engine::Engine::RunFrames(20);
  EXPECT_FALSE(pause.IsPaused());
  // Uses count because the subscript operator would insert the missing name with a zero.
  EXPECT_EQ(handler->connectedJoysticks.count("Other"), 0u) << "the map is still refreshed";
  engine::Input::Reset();
}

TEST_F(PauseTest, GoingToTheBackgroundOpensTheWindowAndComingBackLeavesItOpen) {
  UiManager* ui = MakeRoot();
  engine::Application::SetPaused(true);
  EXPECT_TRUE(ui->pause->IsPaused());
  engine::Application::SetPaused(false);
  EXPECT_TRUE(ui->pause->IsPaused());
  // Without its window the watcher does nothing.
  ui->pause->Resume();
  // Emptied after Resume, so the window is closed and would visibly open if the watcher still
  // reached it.
  engine::GameObject::Find("PauseHandler")->GetComponent<PauseHandler>()->pauseUi = {};
  engine::Application::SetPaused(true);
  EXPECT_FALSE(ui->pause->IsPaused());
  // The background flag belongs to the whole application, so it is put back for later tests.
  engine::Application::SetPaused(false);
}

TEST_F(PauseTest, QuickResetRestartsOnceAfterTheHoldTimeOnlyWherePlayOrTheDeathScreenAllowsIt) {
  UiManager* ui = MakeRoot();
  auto* bar = engine::GameObject::Find("QuickReset")->GetComponent<ResetRunUi>();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->content && bar->progressBar && bar->text);
  // The hold lengths in the table rest on this value: 1.1 s passes it and 0.5 s stays short.
  EXPECT_EQ(ResetRunUi::GetHoldTime(), 1.0f);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    float holdSeconds;
    bool shown;
    int restarts;
  };
  const Case cases[] = {
      {"held for the hold time", [] {}, 1.1f, true, 1},
      {"released early", [] {}, 0.5f, true, 0},
      {"on the death screen", [this] { MyTime::Pause(), dead = true; }, 1.1f, true, 1},
      {"quick_reset 0", [this] { saves->saves.config->cfGameSettings.quick_reset = 0; }, 1.1f, false, 0},
      {"in the pause window", [ui] { ui->pause->Pause(); }, 1.1f, false, 0},
      {"in a reward window", [ui] { ui->encounterWindows->encounterInProgress = true; }, 1.1f, false, 0},
      {"in a transition", [this] { transitioning = true; }, 1.1f, false, 0},
      {"without the player's inventory", [this] { player = false; }, 1.1f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restarts = 0;
    c.setUp();
    actions.Press(MyInputManager::QuickReset);
    engine::Engine::RunFrames(1);
    // Checked after a single frame: the bar appears as soon as the key goes down, long before the
    // hold completes.
    EXPECT_EQ(bar->content->activeSelf(), c.shown);
    EXPECT_EQ(bar->holding, c.shown);
    // At 60 frames a second, 1.1 s gives 66 frames and 0.5 s gives 30, on top of the frame already
    // run.
    const int frames = static_cast<int>(c.holdSeconds * 60);
    engine::Engine::RunFrames(frames);
    // Only the early release gets here. About 30 of the 60 frames needed have passed, so the fill
    // should be near one half, and the bounds leave room for a frame or so.
    if (c.shown && c.restarts == 0) {
      EXPECT_GT(bar->progressBar->fillAmount, 0.4f);
      EXPECT_LT(bar->progressBar->fillAmount, 1.0f);
    }
    actions.Release(MyInputManager::QuickReset);
    engine::Engine::RunFrames(1);
    // The key stays down for several frames past the hold time, so a count of 1 also proves the
    // restart does not repeat.
    EXPECT_EQ(restarts, c.restarts);
    EXPECT_FALSE(bar->content->activeSelf()) << "released or restarted: hidden";
    EXPECT_FALSE(bar->text->gameObject().activeSelf());
    // Back to plain play.
    if (ui->pause->IsPaused()) ui->pause->Resume();
    // Comes after Resume, which restores the clock as it was before opening; the death-screen case
    // paused it directly and needs this call.
    MyTime::Unpause();
    dead = transitioning = false;
    player = true;
    ui->encounterWindows->encounterInProgress = false;
    saves->saves.config->cfGameSettings.quick_reset = 1;
    // Lets the bar see the released key and the restored state before the next press.
    engine::Engine::RunFrames(1);
  }
}

TEST_F(PauseTest, TheQuickResetCaptionFadesInOverAFractionOfASecondAndTheBarKeepsFillingWhenTheSettingTurnsOff) {
  MakeRoot();
  auto* bar = engine::GameObject::Find("QuickReset")->GetComponent<ResetRunUi>();
  actions.Press(MyInputManager::QuickReset);
  engine::Engine::RunFrames(1);
  ASSERT_TRUE(bar->text->gameObject().activeSelf());
  EXPECT_LT(bar->text->crossFadeAlpha, 0.5f);
  engine::Engine::RunFrames(12);  // 0.2 s
  EXPECT_EQ(bar->text->crossFadeAlpha, 1.0f);

  // Turned off in mid-hold, unlike the table case above, where it is off before the press and the
  // bar never shows. The setting gates only the start.
  saves->saves.config->cfGameSettings.quick_reset = 0;
  const float before = bar->progressBar->fillAmount;
  engine::Engine::RunFrames(10);
  EXPECT_GT(bar->progressBar->fillAmount, before) << "a bar already running keeps filling";
  // The key has now been down for 1 + 12 + 10 + 60 = 83 frames, about 1.4 s, which is past the
  // one-second hold.
  engine::Engine::RunFrames(60);
  EXPECT_EQ(restarts, 1);
}

}  // namespace
