// The touch overlay in the real program (booted in-process from its command line, headless, on the
// first map): when it shows, where its sticks and buttons sit, how fingers drive them, and what a
// hidden overlay lets go of.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/input/my_input_manager.h"
#include "core/time/my_time.h"
#include "engine/app/app.h"
#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "platform/android/input/android_touch_controls.h"
#include "platform/android/input/android_touch_input.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/allocation_counter.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;

// RunUntil turns seconds into frames at 60 per second, so the two have to change together.
constexpr double kDt = 1.0 / 60;
constexpr float kScale = 2.0f / 3.0f;  // 1280 x 720 against the 1920 x 1080 reference

// Boots the whole program inside the test process for each test. BootToMenu stops at the main menu
// and BootToPlay goes on until the player can move; both fill in the scripted touch device and the
// overlay's component, which are null before that.
class TouchOverlayRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clear also empties the app folders, so the fresh data folder has to be chosen after it.
    Clear();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
  }
  void TearDown() override { Clear(); }

  // The program keeps much of its state in statics, which would otherwise pass from one test to
  // the next. It runs before a test as well as after, so a test does not depend on what ran
  // earlier in the process.
  static void Clear() {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    engine::Screen::SetSafeAreaOverride(std::nullopt);
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    AndroidTouchInput::Clear();
    engine::SetAppFolders({});
  }

  static void Frame() { engine::Engine::RunFrame(kDt); }
  // Seconds here are simulated: 20 means at most 1200 frames, however fast they run. The condition
  // is tested before each frame, so nothing runs if it already holds, and a timeout returns false.
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }
  // The run being in play is not enough: the player must also have started, which can come some
  // frames later.
  static bool Playing() {
    return GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance &&
           MyPlayer::Instance->hasStarted;
  }

  // The program from its command line up to the main menu; touch controls stored as `touch` (-1:
  // as the settings file has it).
  void BootToMenu(std::vector<const char*> extra, int touch) {
    // The fixed seed keeps the run repeatable from one execution to the next.
    std::vector<const char*> argv = {"quillrun", "--headless", "--seed", "5", "--test-run"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(parsed) << parsed.message();
    // Stored before the boot, so that start-up code can already read what the launcher passed.
    engine::LaunchExtras::Instance() = parsed->extras;
    SeedRandomSources(*parsed);
    boot = BootOptionsFrom(*parsed, testsupport::ContentDir());
    ASSERT_EQ(BootGame(boot), 0);
    device = testsupport::UseScriptedInput();
    ASSERT_TRUE(RunUntil([] { return MapController::IsMainMenu(); }, 20));
    ASSERT_TRUE(SaveManager::Instance && SaveManager::Instance->config);
    // The settings object exists only after the boot, so the choice is written over it here. With
    // -1 nothing is written, and a test can see what the start itself stored or loaded.
    if (touch >= 0) SaveManager::Instance->config->cfControlSettings.touch_controls = touch;
    controls = engine::FindObjectOfType<AndroidTouchControls>();
    ASSERT_NE(controls, nullptr) << "the start-up hook made the overlay's object";
  }

  void BootToPlay(std::vector<const char*> extra = {}, int touch = 1) {
    BootToMenu(std::move(extra), touch);
    // A failed ASSERT in a helper returns from that helper alone, so this function and the tests
    // look for a fatal failure before they go on.
    if (HasFatalFailure()) return;
    // Several frames give the overlay the chance to appear wrongly on the menu.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(AndroidTouchControls::OverlayShown()) << "the main menu";
    ASSERT_EQ(StartGameRun(boot), 0);
    // Until the spawn portal lets the player go, the overlay stays away.
    for (int i = 0; i < 60 * 20 && !Playing(); ++i) {
      Frame();
      // The frames between the run's isPlaying and the player's hasStarted are left unchecked,
      // since the overlay may show in either state there.
      if (!Playing() && !(GameManager::Instance && GameManager::Instance->isPlaying))
        ASSERT_FALSE(AndroidTouchControls::OverlayShown()) << "before the portal lets the player go";
    }
    ASSERT_TRUE(Playing());
    // One more frame lets the overlay's own update see that play has begun.
    Frame();
  }

  // An element's centre on the screen, from the layout, its safe-area corner and the scale.
  static Vector2 LayoutCentre(const AndroidTouchControls::Element& e, engine::Rect safe) {
    // The y axis points up, so the top corner adds the height. On the whole screen an offset of
    // (-150, 150) from the lower right corner gives (1280 - 100, 0 + 100) = (1180, 100).
    const Vector2 corner{e.right ? safe.x + safe.width : safe.x, e.top ? safe.y + safe.height : safe.y};
    return corner + e.position * kScale;
  }
  engine::RectTransform* Element(const std::string& name) {
    engine::GameObject* o = controls ? controls->overlay.get() : nullptr;
    if (!o) return nullptr;
    for (engine::RectTransform* r : o->GetComponentsInChildren<engine::RectTransform>(true))
      if (r->gameObject().name() == name) return r;
    return nullptr;
  }
  static Vector2 Centre(const engine::RectTransform& r) {
    const engine::Rect s = engine::RectTransformUtility::ScreenRect(r);
    return {s.x + s.width / 2, s.y + s.height / 2};
  }
  Vector2 CentreOf(const std::string& name) {
    engine::RectTransform* r = Element(name);
    // Records a failure for a missing element and then returns the origin, so the caller goes on
    // without a null pointer.
    EXPECT_NE(r, nullptr) << name;
    return r ? Centre(*r) : Vector2{};
  }

  // A member, so that a second boot within the same test finds the data the first one saved.
  testsupport::TempFolder temp;
  GameBootOptions boot;
  engine::ScriptedInput* device = nullptr;
  AndroidTouchControls* controls = nullptr;
};

TEST_F(TouchOverlayRunTest, ItShowsOnlyInActivePlay) {
  BootToPlay();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(AndroidTouchControls::OverlayShown()) << "playing";
  ASSERT_TRUE(controls->overlay.get() && controls->overlay->activeSelf());
  // One reason for hiding and the way back from it. The rows run in a single game, so a restore
  // that does not return to active play would spoil the rows after it.
  struct Row {
    const char* what;
    std::function<void()> hide, restore;
  };
  GameManager* gm = GameManager::Instance.get();
  const Row rows[] = {
      {"a cutscene", [&] { gm->cutscene = true; }, [&] { gm->cutscene = false; }},
      {"the pause window", [] { engine::FindObjectOfType<PauseUi>(true)->Pause(); },
       [] { engine::FindObjectOfType<PauseUi>(true)->Resume(); }},
      {"a level-up window", [] { UiManager::Instance->encounterWindows->AddEncounter(EEncounter::Levelup); },
       [] {
         // Plays the level-up through by taking the first offer until no encounter is left, for at
         // most 600 frames. The window needs some frames before it is shown with offers, hence the
         // checks before the click.
         for (int i = 0; i < 600 && UiManager::Instance->encounterWindows->HasEncounter(); ++i) {
           auto* screen = dynamic_cast<LevelupScreen*>(
               UiManager::Instance->encounterWindows->activeEncounterWindow.get());
           if (screen && screen->IsShown() && screen->upgradePicker && !screen->upgradePicker->offers.empty())
             screen->upgradePicker->OnOfferClicked(0);
           Frame();
         }
       }},
      // Sent to the background, the game opens its pause window, which keeps the overlay away
      // when the app comes back.
      {"the app in the background", [] { engine::Application::SetPaused(true); },
       [&] {
         engine::Application::SetPaused(false);
         Frame();
         EXPECT_FALSE(AndroidTouchControls::OverlayShown()) << "under the pause window";
         PauseUi* pause = engine::FindObjectOfType<PauseUi>(true);
         // A failure here leaves just this lambda; the row loop goes on and reports the overlay
         // missing as well.
         ASSERT_TRUE(pause && pause->IsPaused());
         pause->Resume();
       }},
      {"the focus lost", [] { engine::Application::SetFocused(false); },
       [] { engine::Application::SetFocused(true); }},
      {"touch controls off", [] { SaveManager::Instance->config->cfControlSettings.touch_controls = 0; },
       [] { SaveManager::Instance->config->cfControlSettings.touch_controls = 1; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.hide();
    // Hiding has to happen within a single frame, while the return below is given three.
    Frame();
    EXPECT_FALSE(AndroidTouchControls::OverlayShown());
    // The reported state and the object itself are checked apart, as one could change without the
    // other.
    EXPECT_FALSE(controls->overlay->activeSelf());
    row.restore();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(AndroidTouchControls::OverlayShown()) << "back in play";
  }
  // Dead: gone for good.
  MyPlayer::Instance->inventory->playerHealth->KillPlayer();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(AndroidTouchControls::OverlayShown()) << "dead";
}

// The launcher's extra has to reach the saved settings, not just the running program: the first
// start receives it, the second gets no extra and must still show the overlay.
TEST_F(TouchOverlayRunTest, TheLaunchersChoiceShowsTheOverlayInTheNextStartsPlay) {
  BootToMenu({"--ei", "quillrun_launcher_touch_mode", "1"}, -1);
  if (HasFatalFailure()) return;
  EXPECT_EQ(SaveManager::Instance->config->cfControlSettings.touch_controls, 1);
  // The next start, on the same data folder, without the extra.
  engine::Engine::Reset();
  // These resets are made one by one instead of through Clear, which would also empty the app
  // folders and the preferences that the next start is to find.
  engine::RenderSystem::Shutdown();
  engine::Input::Reset();
  testsupport::ResetStaticServices();
  testsupport::ResetRunCoreStatics();
  testsupport::ResetSaveAndDataStatics();
  // With the extras gone and -1 passed below, a value of 1 can come only from what the first start
  // stored.
  engine::LaunchExtras::Instance() = {};
  BootToPlay({}, -1);
  if (HasFatalFailure()) return;
  EXPECT_EQ(SaveManager::Instance->config->cfControlSettings.touch_controls, 1);
  EXPECT_TRUE(AndroidTouchControls::OverlayShown());
}

TEST_F(TouchOverlayRunTest, TheProbeSwitchShowsItWithTouchControlsOff) {
  // The stored setting is 0 here, so the overlay can show only through the probe extra.
  BootToPlay({"--ez", "quillrun_touch_controls_probe", "true"}, 0);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(controls->forceTest);
  EXPECT_TRUE(AndroidTouchControls::OverlayShown());
}

TEST_F(TouchOverlayRunTest, HidingWhileJumpIsHeldReleasesItOnce) {
  BootToPlay();
  if (HasFatalFailure()) return;
  const Vector2 jump = CentreOf("Jump");
  // This finger stays down until the end of the test, so the release seen below comes from the
  // hiding and not from a lifted finger.
  device->Touch(1, TouchPhase::Began, jump);
  Frame();
  ASSERT_TRUE(MyInputManager::GetButton("Jump"));
  engine::FindObjectOfType<PauseUi>(true)->Pause();
  // The overlay hides in this frame's update, after the sampler read the inputs.
  Frame();
  EXPECT_FALSE(AndroidTouchControls::OverlayShown());
  // The sampler runs ahead of the overlay's update, so a release made while hiding is first seen
  // by the sample of this frame.
  Frame();
  EXPECT_TRUE(MyInputManager::GetButtonUp("Jump")) << "one release at the next sample";
  EXPECT_FALSE(MyInputManager::GetButton("Jump"));
  Frame();
  EXPECT_FALSE(MyInputManager::GetButtonUp("Jump")) << "and none after";
  EXPECT_FALSE(MyInputManager::GetButton("Jump"));
  // The finger lifting later, on a hidden overlay, changes nothing.
  device->Touch(1, TouchPhase::Ended, jump);
  Frame();
  EXPECT_FALSE(MyInputManager::GetButtonUp("Jump"));
}

TEST_F(TouchOverlayRunTest, TheLayoutSitsInTheSafeAreaAtTheScaledPositions) {
  for (bool withSafeArea : {false, true}) {
    SCOPED_TRACE(withSafeArea ? "--safe-area 100,40,1080,640" : "the whole screen");
    if (withSafeArea) {
      // Both passes share one test body, so the fixture's teardown and setup are called by hand
      // before the second boot.
      TearDown();
      SetUp();
    }
    std::vector<const char*> extra;
    if (withSafeArea) extra = {"--safe-area", "100,40,1080,640"};
    BootToPlay(extra);
    if (HasFatalFailure()) return;
    // The rectangle holds x, y, width and height: with the safe area the upper right corner moves
    // from (1280, 720) to (1180, 680).
    const engine::Rect safe = withSafeArea ? engine::Rect(100, 40, 1080, 640) : engine::Rect(0, 0, 1280, 720);
    for (const auto& e : AndroidTouchControls::Layout()) {
      SCOPED_TRACE(e.name);
      engine::RectTransform* r = Element(e.name);
      ASSERT_NE(r, nullptr);
      const Vector2 want = LayoutCentre(e, safe), got = Centre(*r);
      EXPECT_NEAR(got.x, want.x, 0.5f);
      EXPECT_NEAR(got.y, want.y, 0.5f);
      const engine::Rect s = engine::RectTransformUtility::ScreenRect(*r);
      // The size follows the screen's scale alone, so the safe area moves the elements without
      // shrinking them.
      EXPECT_NEAR(s.width, e.size * kScale, 0.5f);
      // Whole elements must lie inside the safe rectangle, not just their centres; the half pixel
      // allows for rounding.
      EXPECT_GE(s.x, safe.x - 0.5f);
      EXPECT_LE(s.x + s.width, safe.x + safe.width + 0.5f);
      EXPECT_GE(s.y, safe.y - 0.5f);
      EXPECT_LE(s.y + s.height, safe.y + safe.height + 0.5f);
    }
  }
}

TEST_F(TouchOverlayRunTest, TheDiscAndTheLabels) {
  BootToPlay();
  if (HasFatalFailure()) return;
  // A fresh disc: opaque inside, a one-pixel soft edge, clear in the corners.
  AndroidTouchControls probe;
  // Made by a component that belongs to no game object, so its OnDestroy is called by hand once
  // the pixels are checked.
  const engine::Sprite* disc = probe.MakeCircle();
  ASSERT_NE(disc, nullptr);
  engine::Texture2D* t = disc->texture.get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 64);
  EXPECT_EQ(t->name(), "Touch circle");
  EXPECT_FALSE(t->mipChain());
  // Pixel 31 is in a middle row of the 64: there the outermost pixel is about half opaque, 126 of
  // 255, and the next one inwards is already full.
  EXPECT_EQ(t->GetPixel32(1, 31).a, 255);
  EXPECT_EQ(t->GetPixel32(0, 31).a, 126);
  EXPECT_EQ(t->GetPixel32(0, 0).a, 0);
  EXPECT_EQ(t->GetPixel32(32, 32).a, 255);
  probe.OnDestroy();

  // Buttons are looked up by object name, which can differ from the text shown: Interact reads
  // "Use".
  struct Label {
    const char* button;
    float size;
    const char* english;
    const char* spanish;
  };
  const Label labels[] = {{"Jump", 29, "Jump", "Saltar"},    {"Slide", 29, "Slide", "Deslizar"},
                          {"Interact", 25, "Use", "Usar"},   {"Aim", 29, "Aim", "Apuntar"},
                          {"MapOverlay", 29, "Map", "Mapa"}, {"Pause", 29, "II", "II"}};
  auto labelOf = [&](const char* button) -> engine::Label* {
    engine::RectTransform* r = Element(button);
    return r ? r->gameObject().GetComponentInChildren<engine::Label>(true) : nullptr;
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.button);
    engine::Label* label = labelOf(l.button);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), l.english);
    EXPECT_EQ(label->fontSize, l.size);
    // The nominal size is the upper limit and 16 the lower, so a longer translation can shrink to
    // fit its button.
    EXPECT_TRUE(label->enableAutoSizing);
    EXPECT_EQ(label->fontSizeMin, 16);
    EXPECT_EQ(label->fontSizeMax, l.size);
    // A label that took raycasts could catch the finger meant for the button beneath it.
    EXPECT_FALSE(label->raycastTarget);
  }
  // The language changes while the overlay is on screen, so existing labels must follow within one
  // frame and not just newly built ones.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("es"));
  Frame();
  for (const Label& l : labels) {
    SCOPED_TRACE(l.button);
    EXPECT_EQ(labelOf(l.button)->text(), l.spanish);
  }
}

TEST_F(TouchOverlayRunTest, FingersDriveTheSticksAndButtons) {
  BootToPlay();
  if (HasFatalFailure()) return;
  const Vector2 move = CentreOf("Move");
  engine::RectTransform* knob = nullptr;
  for (engine::RectTransform* r :
       Element("Move")->gameObject().GetComponentsInChildren<engine::RectTransform>(true))
    if (r->gameObject().name() == "Knob") knob = r;
  ASSERT_NE(knob, nullptr);
  // A 200-unit drag: full length, the knob on the 85.75 circle.
  device->Touch(1, TouchPhase::Began, move);
  Frame();
  // A finger put down at the centre has no offset yet, so the stick reads zero although it is
  // held.
  EXPECT_NEAR(AndroidTouchInput::Move.magnitude(), 0, 1e-4);
  // The drag is (120, 160) in reference units, 200 long, and becomes (80, 106.7) pixels. Divided
  // by its length it gives the expected direction (0.6, 0.8).
  device->Touch(1, TouchPhase::Moved, move + Vector2(120, 160) * kScale);
  Frame();
  EXPECT_NEAR(AndroidTouchInput::Move.magnitude(), 1, 1e-4);
  EXPECT_NEAR(AndroidTouchInput::Move.x, 0.6f, 1e-3);
  EXPECT_NEAR(AndroidTouchInput::Move.y, 0.8f, 1e-3);
  EXPECT_NEAR(knob->anchoredPosition.magnitude(), 85.75f, 0.01f);
  // The same value has to arrive at the game's own input axis, not just in the overlay's state.
  EXPECT_GT(MyInputManager::GetAxis("Move Vertical"), 0.79f);
  // A second finger on the held stick is ignored, and lifting it releases nothing.
  device->Touch(2, TouchPhase::Began, move + Vector2(-20, 0));
  Frame();
  device->Touch(2, TouchPhase::Moved, move + Vector2(-40, 0));
  Frame();
  // Finger 2 was dragged to the left, so an unchanged 0.8 shows that the stick still follows
  // finger 1.
  EXPECT_NEAR(AndroidTouchInput::Move.y, 0.8f, 1e-3);
  device->Touch(2, TouchPhase::Ended, move + Vector2(-40, 0));
  Frame();
  EXPECT_NEAR(AndroidTouchInput::Move.magnitude(), 1, 1e-4);
  // The first finger up: zero, the knob centred.
  device->Touch(1, TouchPhase::Ended, move + Vector2(120, 160) * kScale);
  Frame();
  // Compared exactly, unlike the values above: a release has to give a true zero, not a small
  // remainder that would let the player drift.
  EXPECT_EQ(AndroidTouchInput::Move.magnitude(), 0);
  EXPECT_EQ(knob->anchoredPosition.magnitude(), 0);

  // Look upwards: a negative Look Vertical.
  const Vector2 look = CentreOf("Look");
  device->Touch(3, TouchPhase::Began, look);
  Frame();
  device->Touch(3, TouchPhase::Moved, look + Vector2(0, 40));
  Frame();
  // The stick reports up as positive, while the game's look axis counts it as negative, so the
  // sign turns on the way.
  EXPECT_GT(AndroidTouchInput::Look.y, 0.2f);
  EXPECT_LT(MyInputManager::GetAxis("Look Vertical"), -0.2f);
  // Disabling a held stick lets it go.
  auto* lookStick = Element("Look")->gameObject().GetComponent<AndroidTouchStick>();
  // No frame runs between this call and the checks, so the release must happen in the call itself.
  // The pointer has to be freed too, or the stick would go on waiting for finger 3.
  lookStick->SetEnabled(false);
  EXPECT_EQ(AndroidTouchInput::Look.magnitude(), 0);
  EXPECT_EQ(lookStick->pointer, AndroidTouchStick::kNoPointer);
  lookStick->SetEnabled(true);
  device->Touch(3, TouchPhase::Ended, look);
  Frame();

  // Jump pressed by a finger: down, held, up; a tap between two frames: one frame down and up,
  // never held.
  const Vector2 jump = CentreOf("Jump");
  device->Touch(4, TouchPhase::Began, jump);
  Frame();
  EXPECT_TRUE(MyInputManager::GetButtonDown("Jump"));
  EXPECT_TRUE(MyInputManager::GetButton("Jump"));
  device->Touch(4, TouchPhase::Ended, jump);
  Frame();
  EXPECT_TRUE(MyInputManager::GetButtonUp("Jump"));
  auto* jumpButton = Element("Jump")->gameObject().GetComponent<AndroidTouchButton>();
  // The handlers are called directly, so that press and release both fall between two samples.
  engine::PointerEventData finger;
  finger.pointerId = 9;
  jumpButton->OnPointerDown(finger);
  jumpButton->OnPointerUp(finger);
  Frame();
  // Down and up are both reported in this one frame while the held state stays false, so a quick
  // tap is not lost; the frame after must be quiet again.
  EXPECT_TRUE(MyInputManager::GetButtonDown("Jump"));
  EXPECT_TRUE(MyInputManager::GetButtonUp("Jump"));
  EXPECT_FALSE(MyInputManager::GetButton("Jump"));
  Frame();
  EXPECT_FALSE(MyInputManager::GetButtonDown("Jump"));
  EXPECT_FALSE(MyInputManager::GetButtonUp("Jump"));

  // Two controls at once: Slide held while Move is dragged; a touch outside every control does
  // nothing.
  device->Touch(5, TouchPhase::Began, CentreOf("Slide"));
  device->Touch(6, TouchPhase::Began, move);
  // A point near the middle of the screen, away from the sticks and buttons.
  device->Touch(7, TouchPhase::Began, Vector2(640, 400));
  Frame();
  device->Touch(6, TouchPhase::Moved, move + Vector2(0, 100));
  Frame();
  EXPECT_TRUE(MyInputManager::GetButton("Slide"));
  EXPECT_GT(AndroidTouchInput::Move.y, 0.5f);
  // Lifted away from their controls: a release goes by the finger's id, so Slide and Move must let
  // go wherever the finger ends.
  for (int f : {5, 6, 7}) device->Touch(f, TouchPhase::Ended, Vector2(640, 400));
  Frame();
  EXPECT_FALSE(MyInputManager::GetButton("Slide"));
  EXPECT_EQ(AndroidTouchInput::Move.magnitude(), 0);

  // Pause opens the pause window, and the overlay goes.
  device->Touch(8, TouchPhase::Began, CentreOf("Pause"));
  Frame();
  // The second frame gives the overlay an update that starts with the pause window already open.
  Frame();
  EXPECT_TRUE(MyTime::paused);
  EXPECT_TRUE(engine::FindObjectOfType<PauseUi>(true)->IsPaused());
  EXPECT_FALSE(AndroidTouchControls::OverlayShown());
}

TEST_F(TouchOverlayRunTest, AShownOverlaysWorkAllocatesNothingInASteadyFrame) {
  BootToPlay();
  if (HasFatalFailure()) return;
  const Vector2 move = CentreOf("Move");
  // The press and the drag run before counting starts, so that allocations made on first use are
  // not measured.
  device->Touch(1, TouchPhase::Began, move);
  Frame();
  device->Touch(1, TouchPhase::Moved, move + Vector2(30, 30));
  Frame();
  auto* stick = Element("Move")->gameObject().GetComponent<AndroidTouchStick>();
  auto* jump = Element("Jump")->gameObject().GetComponent<AndroidTouchButton>();
  engine::PointerEventData finger;
  // The id of the finger that holds the stick; a drag by another id would be ignored and would
  // measure nothing.
  finger.pointerId = 1;
  finger.position = move + Vector2(40, 10);
  engine::PointerEventData other;
  other.pointerId = 2;
  testsupport::g_allocations = 0;
  testsupport::g_counting = true;
  for (int i = 0; i < 100; ++i) {
    // The overlay's functions are called directly instead of running frames, so that allocations
    // elsewhere in the game do not count.
    controls->Update();
    stick->OnDrag(finger);
    jump->OnPointerDown(other);
    // Sampling after the press and again after the release takes up both edges in each round, so
    // every round starts from the same state.
    AndroidNativeInput::SampleTriggers();
    jump->OnPointerUp(other);
    AndroidNativeInput::SampleTriggers();
  }
  // Counting ends before the checks, as the test library may allocate on its own.
  testsupport::g_counting = false;
  EXPECT_EQ(testsupport::g_allocations, 0);
  // Shows that the measured updates ran with the overlay visible and did not stop early on a
  // hidden one.
  EXPECT_TRUE(AndroidTouchControls::OverlayShown());
}

// Uses no fixture and boots no game, so there is no pause window to find. The press has to pass
// without a crash, leave the time running and free the button's finger again.
TEST(TouchButtonTest, PauseWithoutAPauseWindowDoesNothing) {
  engine::Engine::Reset();
  AndroidTouchInput::Clear();
  engine::GameObject* go = engine::GameObject::Create("Pause");
  auto* button = go->AddComponent<AndroidTouchButton>();
  button->action = "Pause";
  engine::PointerEventData finger;
  finger.pointerId = 1;
  button->OnPointerDown(finger);
  button->OnPointerUp(finger);
  EXPECT_EQ(button->pointer, AndroidTouchStick::kNoPointer);
  EXPECT_FALSE(MyTime::paused);
  // Pause acts on the window directly, so its press must not leave a mark on the virtual buttons
  // the game samples.
  for (const auto& b : AndroidTouchInput::Buttons) EXPECT_FALSE(b.pendingDown || b.held);
  // Removes the object made here, so that later tests do not find it.
  engine::Engine::Reset();
}

}  // namespace
