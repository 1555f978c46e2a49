// The HUD root: one live root per stage, the HUD proper shown once the spawn portal has delivered
// the player, the show_hud fade, and the pause keys.
#include "ui/hud/ui_manager.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/scripted_input_backend.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/reward_windows.h"
#include "ui/menus/current_settings.h"
#include "world/map_generation_controller.h"
#include "world/spawn_player_portal.h"

namespace {

// Builds HUD roots the way a stage scene does and drives them with static events, settings and
// scripted key presses. A root claims UiManager::Instance when it wakes, subscribes to the portal
// and settings events, and from then on decides whether the HUD shows and whether a key opens or
// closes the pause. Presses are tapped first and take effect in the next frame. Instance, the
// RunState and console hooks and the paused clock are all static, so the fixture resets them on
// both sides of a test.
class HudRootTest : public testsupport::EngineTest {
 protected:
  // Instance is emptied before a root is made, since a root that finds a live one destroys itself.
  // The console hook reads a fixture member, so a test can open the console by setting a bool.
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    MyTime::paused = false;
    UiManager::Instance = {};
    savedConsole = UiManager::debugConsoleOpen;
    UiManager::debugConsoleOpen = [this] { return consoleOpen; };
    savedHasStage = RunState::hasStage;
    savedIsPlaying = RunState::isPlaying;
    RunState::hasStage = [] { return true; };  // the pause opens only while a stage plays
    RunState::isPlaying = [] { return true; };
    saves = std::make_unique<testsupport::TestSaves>();
  }
  // Objects go first, while the hooks they may call are still in place. The hooks are then
  // restored, because the console one captures this fixture.
  void TearDown() override {
    engine::Engine::Reset();
    UiManager::Instance = {};
    UiManager::debugConsoleOpen = savedConsole;
    RunState::hasStage = savedHasStage;
    RunState::isPlaying = savedIsPlaying;
    MapGenerationController::androidHudProbe = false;
    MyTime::paused = false;
    saves.reset();
    EngineTest::TearDown();
  }
  // A stage's HUD root as the stage scenes build it.
  UiManager* MakeRoot(const char* name = "HUD") {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetActive(false);  // configured before it wakes, as in a scene build
    auto* ui = go->AddComponent<UiManager>();
    // Fills in the root's reward windows before it wakes; PauseKeys later reaches them through
    // encounterWindows.
    BuildRewardWindows(*go, *ui);
    go->SetActive(true);
    return ui;
  }
  // Writes the config before raising the event, so a listener sees the new value whether it reads
  // the event or the saves.
  void SetShowHud(int value) {
    const int old = saves->saves.config->cfGameSettings.show_hud;
    saves->saves.config->cfGameSettings.show_hud = value;
    CurrentSettings::A_SettingUpdated.Raise("show_hud", std::any(old), std::any(value));
  }

  std::unique_ptr<testsupport::TestSaves> saves;
  bool consoleOpen = false;
  std::function<bool()> savedConsole, savedHasStage, savedIsPlaying;
};

TEST_F(HudRootTest, ASecondRootDestroysItselfAndTryInitTwiceSubscribesOnce) {
  // Adds up the subscribers of the three events a root listens to, so that a double subscription
  // or a leaked one shows as a changed sum.
  auto handlers = [] {
    return SpawnPlayerPortal::A_PortalOpen.Count() + SpawnPlayerPortal::A_PortalClosed.Count() +
           CurrentSettings::A_SettingUpdated.Count();
  };
  const int none = handlers();
  UiManager* first = MakeRoot();
  ASSERT_EQ(UiManager::Instance.get(), first);
  const int one = handlers();
  // At least three and not exactly three, because other parts built with the root may subscribe to
  // the same events.
  EXPECT_GE(one, none + 3);
  first->TryInit();  // the game manager's CreateInstances calls it again
  EXPECT_EQ(handlers(), one);

  MakeRoot("HUD2");
  // Destruction takes effect with the frame, so the second root can be found by name until one has
  // run.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(UiManager::Instance.get(), first);
  EXPECT_EQ(engine::GameObject::Find("HUD2"), nullptr) << "the second root destroyed its object";
  // The rejected root must not leave any handler behind, or events would reach a destroyed object.
  EXPECT_EQ(handlers(), one);

  // A new stage's root replaces the destroyed one of the previous stage.
  engine::Destroy(first->gameObject());
  engine::Engine::RunFrames(1);
  EXPECT_EQ(handlers(), none);
  // Instance is not cleared by hand here: the new root has to recognise that the destroyed one is
  // gone and take its place.
  UiManager* next = MakeRoot("HUD3");
  EXPECT_EQ(UiManager::Instance.get(), next);
}

TEST_F(HudRootTest, TheHudIsHiddenUntilTheSpawnPortalClosesAndShowHudFadesItWhileItStaysActive) {
  testsupport::LogCapture log;
  UiManager* ui = MakeRoot();
  engine::Engine::RunFrames(1);
  // Fatal, because the lines after it read through both pointers.
  ASSERT_TRUE(ui->hud && ui->hudGroup);
  EXPECT_FALSE(ui->hud->activeSelf());
  SpawnPlayerPortal::A_PortalOpen.Raise();
  EXPECT_FALSE(ui->hud->activeSelf());
  SpawnPlayerPortal::A_PortalClosed.Raise();
  EXPECT_TRUE(ui->hud->activeSelf());
  EXPECT_EQ(ui->hudGroup->alpha, 1.0f);
  EXPECT_TRUE(log.Contains("HUD visibility: enabled=1, alpha=1"));

  // Two independent switches hide the HUD: the portal sets the object active or inactive, and the
  // setting changes the group's alpha. Each has to keep its state while the other one changes.
  SetShowHud(0);
  EXPECT_EQ(ui->hudGroup->alpha, 0.0f) << "a change applies at once";
  EXPECT_TRUE(ui->hud->activeSelf()) << "hidden by its alpha, still active";
  EXPECT_TRUE(log.Contains("HUD visibility: enabled=0, alpha=0"));
  SpawnPlayerPortal::A_PortalOpen.Raise();
  EXPECT_FALSE(ui->hud->activeSelf()) << "the portal still hides it";
  SpawnPlayerPortal::A_PortalClosed.Raise();

  // Other keys leave it alone; the HUD probe forces it visible.
  saves->saves.config->cfGameSettings.show_hud = 1;
  CurrentSettings::A_SettingUpdated.Raise("minimap_size", std::any(1), std::any(2));
  EXPECT_EQ(ui->hudGroup->alpha, 0.0f);
  saves->saves.config->cfGameSettings.show_hud = 0;
  MapGenerationController::androidHudProbe = true;
  SetShowHud(0);
  EXPECT_EQ(ui->hudGroup->alpha, 1.0f);
  // In the log line enabled is the saved setting and alpha is what was applied; under the probe
  // the two differ.
  EXPECT_TRUE(log.Contains("HUD visibility: enabled=0, alpha=1"));
}

// Closes the pause window during a frame, before the HUD root reads the keys (it was made first).
class PauseCloser : public engine::Component {
 public:
  engine::Handle<PauseUi> pause;
  bool armed = false;
  // Acts once and then disarms, even if there was no pause to close, so a later press is not
  // undone.
  void Update() override {
    if (armed && pause) pause->Resume();
    armed = false;
  }
};

TEST_F(HudRootTest, WhileTheGameplayInputProbeRunsTheStartButtonAndEachToggleAreLogged) {
  auto source = std::make_unique<engine::ScriptedInput>();
  // Ownership of the source moves to Input on the next line; this plain pointer is kept to press
  // buttons on it.
  engine::ScriptedInput* device = source.get();
  engine::Input::SetSource(std::move(source));
  engine::Input::InstallLoopHook();
  ScriptedInputBackend actions;
  std::vector<std::string> lines;
  const auto listener = engine::Log::AddListener([&](engine::LogLevel, std::string_view m) {
    // Keeps the probe's own lines and drops the rest of the log, so the final comparison can be
    // exact.
    if (m.starts_with("Gameplay input probe UI")) lines.emplace_back(m);
  });
  bool probe = true;
  // Restores the hook and the input source from its destructor, so this also happens when a fatal
  // check leaves the test early.
  struct Restore {
    decltype(HudRunServices::gameplayInputProbeActive) saved = HudRunServices::gameplayInputProbeActive;
    ~Restore() {
      HudRunServices::gameplayInputProbeActive = saved;
      engine::Input::Reset();
    }
  } restore;
  HudRunServices::gameplayInputProbeActive = [&] { return probe; };
  UiManager* ui = MakeRoot();
  engine::Engine::RunFrames(1);
  device->AddController(0, "Pad");
  engine::Engine::RunFrames(1);
  // Holds the button for one frame and lets go afterwards, so the next frame run does not log the
  // handler line again.
  auto startButton = [&] {  // joystick button 10
    device->PadButton(0, engine::PadButton::Start, true);
    engine::Engine::RunFrames(1);
    device->PadButton(0, engine::PadButton::Start, false);
  };
  startButton();
  // The abort action comes from the scripted backend and not from the pad, which is why the
  // handler lines read abort=False. This press opens the pause and produces the "toggled" line.
  actions.Tap(MyInputManager::UIAbort);
  engine::Engine::RunFrames(1);
  ASSERT_TRUE(ui->pause->IsPaused());
  startButton();
  engine::Engine::RunFrames(1);
  // With the probe off, the same button and the same toggle still work but must add nothing to the
  // lines collected.
  probe = false;
  startButton();
  actions.Tap(MyInputManager::UIAbort);
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(ui->pause->IsPaused());
  engine::Log::RemoveListener(listener);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Gameplay input probe UI handler: console=False, abort=False, before=False, main=False",
                       "Gameplay input probe UI toggled: after=True, paused=True",
                       "Gameplay input probe UI handler: console=False, abort=False, before=True, main=True",
                   }));
}

TEST_F(HudRootTest, PauseKeys) {
  ScriptedInputBackend actions;
  // Has to be created before the root, because its Update must close the window ahead of the
  // root's reading of the keys in the same frame.
  auto* closer = engine::GameObject::Create("Closer")->AddComponent<PauseCloser>();
  UiManager* ui = MakeRoot();
  closer->pause = ui->pause;
  engine::Engine::RunFrames(1);
  PauseUi& pause = *ui->pause;
  auto press = [&](std::string_view action) {
    actions.Tap(action);
    engine::Engine::RunFrames(1);
  };

  // Cancel can close the pause but not open it, while abort does both.
  press(MyInputManager::UICancel);
  EXPECT_FALSE(pause.IsPaused()) << "cancel alone never opens the pause";
  press(MyInputManager::UIAbort);
  EXPECT_TRUE(pause.IsPaused());
  EXPECT_TRUE(MyTime::paused);
  press(MyInputManager::UICancel);
  EXPECT_FALSE(pause.IsPaused()) << "cancel closes an open pause";
  EXPECT_FALSE(MyTime::paused);

  // A press of abort in the frame the window closed does not reopen it.
  press(MyInputManager::UIAbort);
  ASSERT_TRUE(pause.IsPaused());
  // Window and key press meet in one frame: the closer resumes first, then the root sees a closed
  // window and a fresh abort. Without remembering that the pause was open in this frame, it would
  // open it again straight away.
  closer->armed = true;
  press(MyInputManager::UIAbort);
  EXPECT_FALSE(pause.IsPaused()) << "closed in this frame";
  press(MyInputManager::UIAbort);
  EXPECT_TRUE(pause.IsPaused()) << "a later press opens it";
  pause.Resume();

  // An open debug console blocks both actions.
  consoleOpen = true;
  press(MyInputManager::UIAbort);
  EXPECT_FALSE(pause.IsPaused());
  consoleOpen = false;

  // A pause opened over an already paused clock leaves it paused when it closes.
  MyTime::Pause();
  press(MyInputManager::UIAbort);
  ASSERT_TRUE(pause.IsPaused());
  press(MyInputManager::UIAbort);
  EXPECT_FALSE(pause.IsPaused());
  EXPECT_TRUE(MyTime::paused);
  MyTime::Unpause();

  // No pause while a reward window is open.
  ui->encounterWindows->encounterInProgress = true;
  press(MyInputManager::UIAbort);
  EXPECT_FALSE(pause.IsPaused());
  ui->encounterWindows->encounterInProgress = false;
}

TEST_F(HudRootTest, DebuffIconsExistOnlyForPoisonBurnEchoAndBloodmark) {
  // Set before the root is made, since the icon manager comes up together with it.
  IconManager::sheetPath = std::string(QUILLRUN_SOURCE_DIR) + "/content/ui/icons.json";
  IconManager::picturesPath = std::string(QUILLRUN_SOURCE_DIR) + "/content/ui/menu_icons.json";
  UiManager* ui = MakeRoot();
  (void)ui;
  IconManager* icons = IconManager::Instance.get();
  ASSERT_NE(icons, nullptr);
  for (EDebuff d : {EDebuff::Poison, EDebuff::Burn, EDebuff::Echo, EDebuff::Bloodmark})
    EXPECT_NE(icons->GetDebuffIcon(d), nullptr) << engine::EnumName(d);
  // The last entry combines two debuffs that each have an icon. It still finds none, so the lookup
  // goes by the whole value and not by its bits.
  for (EDebuff d : {EDebuff::Freeze, EDebuff::Stun, EDebuff::Charm, EDebuff::DebuffsWithCap, EDebuff::Poison | EDebuff::Burn})
    EXPECT_EQ(icons->GetDebuffIcon(d), nullptr) << static_cast<int>(d);
  // An unknown name gives the question mark instead of null. The picture checks below therefore
  // compare against it, as a null check would pass for a picture that was not found.
  EXPECT_EQ(icons->GetIcon("no such icon"), icons->questionMark);
  EXPECT_NE(icons->questionMark, nullptr);
  // The records' own pictures: a weapon's, a tome's and an item's, each its own.
  const engine::Sprite* weapon = icons->GetIcon("icons/weapons/Axe");
  const engine::Sprite* tome = icons->GetIcon("icons/tomes/Damage");
  const engine::Sprite* item = icons->GetIcon("icons/items/Beer");
  for (const engine::Sprite* s : {weapon, tome, item}) EXPECT_NE(s, icons->questionMark);
  EXPECT_NE(weapon, tome);
  EXPECT_NE(tome, item);
  // Follows the root's rule: a second manager destroys its object and the first stays the
  // instance.
  engine::GameObject::Create("Icons2")->AddComponent<IconManager>();
  engine::Engine::RunFrames(1);
  EXPECT_EQ(IconManager::Instance.get(), icons);
  EXPECT_EQ(engine::GameObject::Find("Icons2"), nullptr);
  // Static paths, cleared so that later tests do not load these sheets.
  IconManager::sheetPath.clear();
  IconManager::picturesPath.clear();
}

}  // namespace
