// The device backend behind MyInputManager, driven through the engine's scripted device source and
// the real per-frame sampler, as a player's keyboard and pad drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "android_input_fixture.h"
#include "core/input/my_input_manager.h"
#include "engine/core/core.h"
#include "engine/text/text.h"
#include "platform/android/input/android_ui_input_override.h"

namespace {

using engine::KeyCode;
using engine::PadAxis;
using engine::PadButton;

// Checks what the game reads through MyInputManager after a scripted keyboard, mouse, pad or touch
// overlay has changed. Device changes go into the scripted source and become visible when the
// sampler runs in the next Frame, so button tests follow the order change, Frame, read. Touch
// axes, settings and the listening flag take effect at the read itself, without a frame between.
// The later tests cover the sampler's place in the frame, its life across scenes and resets, and
// the override it puts on the menu's input module.
class NativeInputTest : public testsupport::AndroidInputTest {
 protected:
  // One physical input a player can press.
  struct Source {
    std::string name;
    enum Kind { Key, RightMouse, Button, LeftTrigger, RightTrigger } kind;
    // A key code or a pad button number, depending on kind; the mouse and trigger kinds leave it
    // at 0.
    int code = 0;
  };
  // Triggers jump between 0 and full travel, so they pass both the press and the release threshold
  // at once.
  void Set(const Source& s, bool on) {
    switch (s.kind) {
      case Source::Key: on ? device->Press(static_cast<KeyCode>(s.code)) : device->Release(static_cast<KeyCode>(s.code)); break;
      case Source::RightMouse: device->MouseButton(1, on); break;
      case Source::Button: device->PadButton(kPad, static_cast<PadButton>(s.code), on); break;
      case Source::LeftTrigger: device->PadAxis(kPad, PadAxis::LeftTrigger, on ? 1.0f : 0.0f); break;
      case Source::RightTrigger: device->PadAxis(kPad, PadAxis::RightTrigger, on ? 1.0f : 0.0f); break;
    }
  }
  static std::vector<Source> AllSources() {
    std::vector<Source> all = {{"Space", Source::Key, int(KeyCode::Space)},
                               {"LeftCtrl", Source::Key, int(KeyCode::LeftControl)},
                               {"E", Source::Key, int(KeyCode::E)},
                               {"R", Source::Key, int(KeyCode::R)},
                               {"Tab", Source::Key, int(KeyCode::Tab)},
                               {"Escape", Source::Key, int(KeyCode::Escape)},
                               {"Return", Source::Key, int(KeyCode::Return)},
                               {"RMB", Source::RightMouse},
                               {"LT", Source::LeftTrigger},
                               {"RT", Source::RightTrigger}};
    // Covers pad buttons 0 to 11 only, so a binding to 12 or higher would not show up in
    // Answering. Buttons 6 and 7 are sources apart from the analogue triggers, though one binding
    // answers to both.
    for (int b = 0; b <= 11; ++b) all.push_back({engine::Format("b{0}", b), Source::Button, b});
    return all;
  }
  // The names of the sources that make `action` read held, each pressed alone.
  std::vector<std::string> Answering(std::string_view action) {
    std::vector<std::string> hits;
    // Each source is pressed and released alone, so a hit can come from that source only. Hits
    // keep the order of AllSources, which lets some tests compare without sorting.
    for (const Source& s : AllSources()) {
      Set(s, true);
      Frame();
      if (MyInputManager::GetButton(action)) hits.push_back(s.name);
      Set(s, false);
      Frame();
      // The first frame after the release carries the up edge; the second leaves the next source
      // with no edge pending.
      Frame();
    }
    return hits;
  }
};

using Names = std::vector<std::string>;

// Binding 6 appears as both "LT" and "b6", because the trigger's travel presses the same button as
// its digital contact. Action names ignore case, and unknown or empty names answer nothing.
TEST_F(NativeInputTest, DefaultBindingsWithNothingStored) {
  struct Row {
    std::string_view action;
    Names answers;
  } rows[] = {
      {"Jump", {"Space", "b0", "b5"}},
      {"Jump Bhop", {"Space", "b0", "b5"}},
      {"Slide", {"LeftCtrl", "b1", "b4"}},
      {"Aim", {"RMB", "LT", "b3", "b6"}},
      {"Interact", {"E", "b2"}},
      {"QuickReset", {"R"}},
      {"Wallrun", {}},
      {"MapOverlay", {"Tab", "RT", "b7"}},
      {"UISubmit", {"Space", "E", "Return", "b0", "b2"}},
      {"UICancel", {"Escape", "b1"}},
      {"UIAbort", {"Escape", "b10"}},
      {"UIShoulderLeft", {"b4"}},
      {"UIShoulderRight", {"b5"}},
      {"jUmP", {"Space", "b0", "b5"}},
      {"Unknown", {}},
      {"", {}},
  };
  for (const Row& row : rows) {
    Names got = Answering(row.action);
    Names want = row.answers;
    // Sorted on both sides, so the rows may list their sources in any order.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << row.action;
  }
  EXPECT_EQ(MyInputManager::GetAxis("Unknown"), 0.0f);
  EXPECT_EQ(MyInputManager::GetAxis(""), 0.0f);
  // A known button action is still not an axis, so it reads as 0 like an unknown name.
  EXPECT_EQ(MyInputManager::GetAxis("Jump"), 0.0f);
}

// Only A and B change places: submit trades b0 for b1 and cancel trades b1 for b0, while X and the
// keys stay where they were.
TEST_F(NativeInputTest, SwapMenuAbExchangesSubmitAndCancelButtons) {
  Controls().swap_menu_ab = 1;
  Names submit = Answering("UISubmit"), cancel = Answering("UICancel");
  std::sort(submit.begin(), submit.end());
  EXPECT_EQ(submit, (Names{"E", "Return", "Space", "b1", "b2"}));
  EXPECT_EQ(cancel, (Names{"Escape", "b0"}));
}

TEST_F(NativeInputTest, TriggerPressesAtHalfAndReleasesAtPointFour) {
  struct Step {
    float value;
    bool held, down, up;
  } steps[] = {{0.45f, false, false, false}, {0.5f, true, true, false}, {0.45f, true, false, false},
               {0.41f, true, false, false},  {0.4f, false, false, true}, {0.45f, false, false, false},
               {0.5f, true, true, false}};
  // The state machine alone, and the same track through the pad's left trigger into "Aim".
  AndroidNativeInput::TriggerState state;
  for (const Step& s : steps) {
    // The first argument is the digital contact, false here, so travel alone decides.
    state.Sample(false, s.value);
    EXPECT_EQ(state.held, s.held) << s.value;
    device->PadAxis(kPad, PadAxis::LeftTrigger, s.value);
    Frame();
    EXPECT_EQ(MyInputManager::GetButton("Aim"), s.held) << s.value;
    EXPECT_EQ(MyInputManager::GetButtonDown("Aim"), s.down) << s.value;
    EXPECT_EQ(MyInputManager::GetButtonUp("Aim"), s.up) << s.value;
  }
  // A digital press holds the state whatever the trigger does.
  state = {};
  // A steady press gives its down edge on the first sample only.
  state.Sample(true, 0.0f);
  EXPECT_TRUE(state.held && state.down);
  state.Sample(true, 0.0f);
  EXPECT_TRUE(state.held && !state.down && !state.up);
  // With the contact gone and no travel, the state lets go and reports the up edge.
  state.Sample(false, 0.0f);
  EXPECT_TRUE(!state.held && state.up);
}

// The vector's length is what counts: 0.25 or less gives zero, and the rest is stretched back to
// the full range. A length of 0.625 becomes (0.625 - 0.25) / 0.75 = 0.5. The corner (1, 1) would
// come out near 1.1 per component, hence the clamp.
TEST_F(NativeInputTest, MoveStickDeadZoneIsRadial) {
  struct Row {
    engine::Vector2 raw, expected;
  } rows[] = {
      {{0.25f, 0.0f}, {0, 0}},
      {{0.0f, -0.2f}, {0, 0}},
      {{0.70710678f, 0.70710678f}, {0.70710678f, 0.70710678f}},
      {{0.625f, 0.0f}, {0.5f, 0.0f}},
      {{0.0f, -0.625f}, {0.0f, -0.5f}},
      {{1.0f, 0.0f}, {1.0f, 0.0f}},
      {{1.0f, 1.0f}, {1.0f, 1.0f}},  // a square pad's corner clamps per component
  };
  for (const Row& r : rows) {
    engine::Vector2 got = AndroidNativeInput::ApplyMoveStickDeadZone(r.raw);
    EXPECT_NEAR(got.x, r.expected.x, 1e-4) << r.raw.x << "," << r.raw.y;
    EXPECT_NEAR(got.y, r.expected.y, 1e-4) << r.raw.x << "," << r.raw.y;
  }
  // Through the pad: full tilt at 45 degrees moves at about (0.707, 0.707); a rest inside the
  // dead zone does not move.
  device->PadAxis(kPad, PadAxis::LeftX, 0.70710678f).PadAxis(kPad, PadAxis::LeftY, 0.70710678f);
  Frame();
  EXPECT_NEAR(MyInputManager::GetAxis("Move Horizontal"), 0.7071f, 1e-3);
  EXPECT_NEAR(MyInputManager::GetAxis("Move Vertical"), 0.7071f, 1e-3);
  // The length of (0.2, -0.1) is about 0.22, inside the dead zone.
  device->PadAxis(kPad, PadAxis::LeftX, 0.2f).PadAxis(kPad, PadAxis::LeftY, -0.1f);
  Frame();
  EXPECT_EQ(MyInputManager::GetAxis("Move Horizontal"), 0.0f);
  EXPECT_EQ(MyInputManager::GetAxis("Move Vertical"), 0.0f);
}

// The source with the larger magnitude wins whole; values are not added, so opposite inputs do not
// cancel out.
TEST_F(NativeInputTest, AxesMergeKeysStickAndTouchByMagnitude) {
  EXPECT_EQ(AndroidNativeInput::CombineMoveAxis(0.5f, -0.5f), 0.5f);  // tie: the first
  EXPECT_EQ(AndroidNativeInput::CombineMoveAxis(0.2f, -0.6f), -0.6f);
  // Keys (smoothed toward 1) against a touch stick half-way left.
  device->Press(KeyCode::D);
  // Half a second of frames lets the smoothed key axis reach its end value of 1.
  for (int i = 0; i < 30; ++i) Frame();
  AndroidTouchInput::Move = {-0.5f, 0.0f};
  // Touch values are read at the call, so no Frame is needed after changing Move.
  EXPECT_NEAR(MyInputManager::GetAxis("Move Horizontal"), 1.0f, 1e-4);
  AndroidTouchInput::Move = {-1.0f, 0.25f};
  EXPECT_NEAR(MyInputManager::GetAxis("Move Horizontal"), 1.0f, 1e-4);  // tie keeps the keys
  EXPECT_NEAR(MyInputManager::GetAxis("Move Vertical"), 0.25f, 1e-4);
  // Dragging the touch Look stick up looks with negative vertical; the pad's stick passes as is.
  AndroidTouchInput::Look = {0.0f, 0.8f};
  EXPECT_NEAR(MyInputManager::GetAxis("Look Vertical"), -0.8f, 1e-4);
  AndroidTouchInput::Look = {0.3f, 0.0f};
  device->PadAxis(kPad, PadAxis::RightY, 0.9f).PadAxis(kPad, PadAxis::RightX, -0.2f);
  // Unlike touch, the pad's sticks need a frame to be sampled.
  Frame();
  EXPECT_GT(MyInputManager::GetAxis("Look Vertical"), 0.5f);
  EXPECT_NEAR(MyInputManager::GetAxis("Look Horizontal"), 0.3f, 1e-4);  // touch is larger
}

// D stays pressed throughout, so every change of the result comes from the setting, the refresh or
// the right arrow. With the setting at 0 and a chest open, D is left out while the arrow still
// counts.
TEST_F(NativeInputTest, ChestNavigationLeavesOutTheKeysTheSettingControls) {
  device->Press(KeyCode::D);
  Frame();
  EXPECT_EQ(MyInputManager::GetAxis("UIHorizontal"), 1.0f);
  Controls().horizontal_navigation = 0;
  MyInputManager::RefreshHorizontalNavigationForChests(true);
  EXPECT_EQ(MyInputManager::GetAxis("UIHorizontal"), 0.0f);
  device->Press(KeyCode::RightArrow);
  Frame();
  EXPECT_EQ(MyInputManager::GetAxis("UIHorizontal"), 1.0f);
  device->Release(KeyCode::RightArrow);
  Frame();
  Controls().horizontal_navigation = 1;
  MyInputManager::RefreshHorizontalNavigationForChests(true);
  EXPECT_EQ(MyInputManager::GetAxis("UIHorizontal"), 1.0f);
  // The setting alone does not exclude D: with the chest flag false it counts again.
  Controls().horizontal_navigation = 0;
  MyInputManager::RefreshHorizontalNavigationForChests(false);
  EXPECT_EQ(MyInputManager::GetAxis("UIHorizontal"), 1.0f);
}

// Reads the actions from an ordinary component in every frame and physics step.
class Reader : public engine::Component {
 public:
  // One reading of Jump under both of its names, marked with the frame number and whether it came
  // from a physics step.
  struct Seen {
    int frame;
    bool fixed;
    bool down, held, bhopDown, bhopHeld;
  };
  std::vector<Seen> seen;
  void Record(bool fixed) {
    seen.push_back({engine::Time::frameCount(), fixed, MyInputManager::GetButtonDown("Jump"), MyInputManager::GetButton("Jump"),
                    MyInputManager::GetButtonDown("Jump Bhop"), MyInputManager::GetButton("Jump Bhop")});
  }
  void Update() override { Record(false); }
  void FixedUpdate() override { Record(true); }
};

// Two guarantees are checked: Update sees a press in the frame it happens, and one frame's readers
// agree on it. Physics steps run ahead of the sample, so they work on the previous frame's states.
TEST_F(NativeInputTest, SampledOnceBeforeEveryOtherReaderSoAFrameAgreesWithItself) {
  // The reader exists before the sampler would in creation order; only the sampler's execution
  // order puts the sample first.
  engine::Engine::Reset();
  auto* reader = engine::GameObject::Create("Reader")->AddComponent<Reader>();
  AndroidNativeTriggerSampler::Install();
  // Repeated installs return the same sampler and do not create a second one.
  EXPECT_EQ(AndroidNativeTriggerSampler::Install(), AndroidNativeTriggerSampler::Install());
  device->Press(KeyCode::Space);
  engine::Engine::RunFrame(1.0 / 60);        // the press is sampled here
  engine::Engine::RunFrame(0.07);            // three physics steps, then the next sample
  device->Release(KeyCode::Space);
  engine::Engine::RunFrame(0.07);
  std::vector<Reader::Seen> updates, fixed;
  // The conditional yields a reference, so each reading is appended to one of the two lists
  // themselves.
  for (const Reader::Seen& s : reader->seen) (s.fixed ? fixed : updates).push_back(s);
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_TRUE(updates[0].down && updates[0].held);  // same frame as the press, not one late
  EXPECT_TRUE(!updates[1].down && updates[1].held);
  EXPECT_TRUE(!updates[2].down && !updates[2].held);
  // Physics steps of frame 2 run before that frame's sample: all see frame 1's states.
  int frame2 = updates[1].frame;
  int steps = 0;
  for (const Reader::Seen& s : fixed) {
    if (s.frame != frame2) continue;
    ++steps;
    // A down edge lasts until the next sample, so several physics steps in a row see it. Code in
    // FixedUpdate that acts on a down edge must allow for that repeat.
    EXPECT_TRUE(s.down && s.held);
  }
  EXPECT_GE(steps, 3);
  for (const Reader::Seen& s : reader->seen) {
    EXPECT_EQ(s.down, s.bhopDown);
    EXPECT_EQ(s.held, s.bhopHeld);
  }
}

// The hook only registers the sampler's creation; booting runs it before the first scene loads,
// which the scene callback proves by finding the object. Loading a second scene must neither
// destroy the sampler nor add another.
TEST_F(NativeInputTest, TheSamplerIsMadeBeforeTheFirstSceneAndSurvivesSceneLoads) {
  engine::Engine::Reset();
  AndroidNativeTriggerSampler::RegisterStartupHook();
  bool seenAtLoad = false;
  engine::SceneManager::Register("First", [&] { seenAtLoad = engine::GameObject::Find(AndroidNativeTriggerSampler::kObjectName) != nullptr; });
  engine::SceneManager::Register("Second", [] {});
  ASSERT_TRUE(engine::Engine::Boot("First").ok());
  EXPECT_TRUE(seenAtLoad);
  ASSERT_TRUE(engine::SceneManager::LoadScene("Second").ok());
  Frame();
  EXPECT_EQ(engine::FindObjectsOfType<AndroidNativeTriggerSampler>().size(), 1u);
  // The very low number is what places sampling ahead of ordinary components; raising it could let
  // some read the last frame's states.
  EXPECT_EQ(engine::GetExecutionOrder<AndroidNativeTriggerSampler>(), -32000);
  // Registered again for the next boot after a reset.
  engine::Engine::Reset();
  engine::SceneManager::Register("First", [] {});
  // RegisterStartupHook is not called a second time, so the hook itself must outlive the engine
  // reset.
  ASSERT_TRUE(engine::Engine::Boot("First").ok());
  EXPECT_EQ(engine::FindObjectsOfType<AndroidNativeTriggerSampler>().size(), 1u);
}

// Press and release both happen between two samples, so looking at the current state alone would
// miss the tap. Each device has to remember its edges until the sample; both then show in one
// frame, with nothing held.
TEST_F(NativeInputTest, TapsShorterThanAFrameShowOneDownAndUpNeverHeld) {
  struct Tap {
    const char* name;
    std::function<void()> tap;
  } taps[] = {
      {"touch", [] {
         AndroidTouchInput::SetButton("Jump", true);
         AndroidTouchInput::SetButton("Jump", false);
       }},
      {"key", [this] { device->Tap(KeyCode::Space); }},
      {"pad", [this] {
         device->PadButton(kPad, PadButton::A, true);
         device->PadButton(kPad, PadButton::A, false);
       }},
  };
  for (const Tap& t : taps) {
    t.tap();
    Frame();
    EXPECT_TRUE(MyInputManager::GetButtonDown("Jump")) << t.name;
    EXPECT_TRUE(MyInputManager::GetButtonUp("Jump")) << t.name;
    EXPECT_FALSE(MyInputManager::GetButton("Jump")) << t.name;
    Frame();
    // The remembered edges must be used up by one sample, or a single tap would act twice.
    EXPECT_FALSE(MyInputManager::GetButtonDown("Jump") || MyInputManager::GetButtonUp("Jump")) << t.name;
  }
  // A touch press that lasts frames is an ordinary press.
  AndroidTouchInput::SetButton("Slide", true);
  Frame();
  // When the press is still on at the sample, down and held come together, unlike with a tap.
  EXPECT_TRUE(MyInputManager::GetButtonDown("Slide") && MyInputManager::GetButton("Slide"));
  AndroidTouchInput::SetButton("Slide", false);
  Frame();
  EXPECT_TRUE(MyInputManager::GetButtonUp("Slide") && !MyInputManager::GetButton("Slide"));
  // Releasing the whole overlay shows one release.
  AndroidTouchInput::SetButton("Aim", true);
  Frame();
  // ReleaseAll must leave an up edge for the held button, so that code waiting for the release
  // still gets it.
  AndroidTouchInput::ReleaseAll();
  Frame();
  EXPECT_TRUE(MyInputManager::GetButtonUp("Aim"));
  Frame();
  EXPECT_FALSE(MyInputManager::GetButtonUp("Aim") || MyInputManager::GetButton("Aim"));
}

// GetButtonDown and GetButton are suppressed by different states of Start: the first by Start's
// own down edge, the second by Start being held.
TEST_F(NativeInputTest, StartSuppressesSubmitAndAborts) {
  device->PadButton(kPad, PadButton::Start, true).PadButton(kPad, PadButton::A, true);
  Frame();
  EXPECT_FALSE(MyInputManager::GetButtonDown("UISubmit"));
  EXPECT_FALSE(MyInputManager::GetButton("UISubmit"));
  EXPECT_TRUE(MyInputManager::GetButtonDown("UIAbort"));
  EXPECT_TRUE(MyInputManager::GetButton("UIAbort"));
  // Held start still suppresses a held submit, but a new press of A while start only stays held
  // is no "went down" of start: submit goes down.
  device->PadButton(kPad, PadButton::A, false);
  Frame();
  device->PadButton(kPad, PadButton::A, true);
  Frame();
  EXPECT_FALSE(MyInputManager::GetButton("UISubmit"));
  // Submit is down but not held in the same frame, so code must not assume that a down edge
  // implies a held button.
  EXPECT_TRUE(MyInputManager::GetButtonDown("UISubmit"));
  device->PadButton(kPad, PadButton::Start, false);
  Frame();
  // Once Start is up, the A still pressed counts as held again without a new press.
  EXPECT_TRUE(MyInputManager::GetButton("UISubmit"));
}

// While a new button is being chosen, the pressed one must not also confirm or close the menu. A
// and LB serve menu and game actions alike, so the checks tell the two groups apart on the same
// presses.
TEST_F(NativeInputTest, ListeningForABindingSilencesOnlyTheMenuActions) {
  AndroidControllerBindings::SetIsListening(true);
  device->PadButton(kPad, PadButton::A, true).PadButton(kPad, PadButton::B, true).PadButton(kPad, PadButton::LeftBumper, true);
  device->Press(KeyCode::Escape);
  Frame();
  for (std::string_view ui : {"UISubmit", "UICancel", "UIAbort", "UIShoulderLeft"}) {
    EXPECT_FALSE(MyInputManager::GetButtonDown(ui)) << ui;
    EXPECT_FALSE(MyInputManager::GetButton(ui)) << ui;
  }
  EXPECT_TRUE(MyInputManager::GetButtonDown("Jump"));
  EXPECT_TRUE(MyInputManager::GetButton("Slide"));
  AndroidControllerBindings::SetIsListening(false);
  // No Frame runs after listening ends: the flag is looked at when reading, and the sampled states
  // were kept all along.
  EXPECT_TRUE(MyInputManager::GetButton("UISubmit"));
  EXPECT_TRUE(MyInputManager::GetButton("UICancel"));
}

TEST_F(NativeInputTest, StoredBindingsDecideTheControllerButtonsAndTriggers) {
  // Interact on the left trigger button: the trigger's travel presses it, X no longer does.
  ASSERT_TRUE(AndroidControllerBindings::Set("Interact", 6));
  // Keys are not part of a controller binding, so E keeps working beside the new trigger.
  EXPECT_EQ(Answering("Interact"), (Names{"E", "LT", "b6"}));
  // Aim took Interact's old button 2 in the swap: the left trigger, 3 and 6 stop aiming.
  EXPECT_EQ(Answering("Aim"), (Names{"RMB", "b2"}));
  // An unbound Jump keeps only Space (and its touch button).
  AndroidControllerBindings::Reset();
  // Stored directly because Set refuses -2; Unload then makes the bindings read it.
  engine::PlayerPrefs::SetInt("quillrun.android.gamepad.Jump", -2);
  AndroidControllerBindings::Unload();
  EXPECT_EQ(Answering("Jump"), (Names{"Space"}));
  AndroidTouchInput::SetButton("Jump", true);
  Frame();
  // Touch buttons name the action itself, so they work whatever the controller binding says.
  EXPECT_TRUE(MyInputManager::GetButton("Jump"));
  AndroidTouchInput::SetButton("Jump", false);
  // Wallrun on the right trigger, and the facade now reports it bound.
  EXPECT_FALSE(MyInputManager::IsActionBound("Wallrun"));
  // Takes 7 from MapOverlay, whose Tab key survives because only controller buttons are swapped.
  ASSERT_TRUE(AndroidControllerBindings::Set("Wallrun", 7));
  EXPECT_TRUE(MyInputManager::IsActionBound("wallrun"));
  EXPECT_EQ(Answering("Wallrun"), (Names{"RT", "b7"}));
  EXPECT_EQ(Answering("MapOverlay"), (Names{"Tab"}));  // it gave 7 up and had nothing to get back
}

// The test sends no release for the button or the trigger; their disappearance at the next sample
// must count as one, or the actions would stay held.
TEST_F(NativeInputTest, UnpluggingAPadReleasesWhatItHeld) {
  device->PadButton(kPad, PadButton::A, true).PadAxis(kPad, PadAxis::LeftTrigger, 1.0f);
  Frame();
  ASSERT_TRUE(MyInputManager::GetButton("Jump"));
  ASSERT_TRUE(MyInputManager::GetButton("Aim"));
  device->RemoveController(kPad);
  Frame();
  EXPECT_TRUE(MyInputManager::GetButtonUp("Jump"));
  EXPECT_TRUE(MyInputManager::GetButtonUp("Aim"));
  EXPECT_FALSE(MyInputManager::GetButton("Jump") || MyInputManager::GetButton("Aim"));
  // The up edge from unplugging lasts one frame, like that of an ordinary release.
  Frame();
  EXPECT_FALSE(MyInputManager::GetButtonUp("Jump") || MyInputManager::GetButton("Jump"));
}

TEST_F(NativeInputTest, TheSamplerInstallsTheOverrideOnEachNewEventSystem) {
  engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
  auto* button = engine::ui::CreateChild<engine::Button>(canvas->transform(), "Button");
  int clicks = 0;
  // Sits on the button's object and counts cancel events, just as the listener counts clicks for
  // submit.
  struct CancelCount : engine::Component, engine::ICancelHandler {
    int count = 0;
    void OnCancel(engine::BaseEventData&) override { ++count; }
  };
  auto* cancels = button->gameObject().AddComponent<CancelCount>();
  button->AddListener([&] { ++clicks; });
  auto* es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  Frame();
  ASSERT_NE(es->inputModule()->inputOverride.get(), nullptr);
  // Submit and cancel go to the selected object, so without a selection neither counter would
  // move.
  es->SetSelectedGameObject(&button->gameObject());
  Controls().swap_menu_ab = 1;
  // One full press: the second frame brings the button back to rest, so the next call makes a new
  // down edge.
  auto press = [&](PadButton b) {
    device->PadButton(kPad, b, true);
    Frame();
    device->PadButton(kPad, b, false);
    Frame();
  };
  // With the swap on, B submits and clicks the button, while A cancels.
  press(PadButton::B);
  EXPECT_EQ(clicks, 1);
  press(PadButton::A);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(cancels->count, 1);
  // Start must not reach the button as a submit.
  press(PadButton::Start);
  EXPECT_EQ(clicks, 1);
  // A replacement event system gets its own override.
  engine::Destroy(es->gameObject());
  Frame();
  auto* second = engine::GameObject::Create("EventSystem 2")->AddComponent<engine::EventSystem>();
  Frame();
  EXPECT_NE(second->inputModule()->inputOverride.get(), nullptr);
}

// The override belongs to the module, not the event system, so the sampler has to cope with a
// system that has none and pick up a module added later.
TEST_F(NativeInputTest, TheOverrideWaitsForALateModuleAndComesBackWhenCleared) {
  auto* es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  // Removed at once, so that the coming frame really meets an event system without a module.
  engine::DestroyImmediate(*es->inputModule());
  Frame();
  ASSERT_EQ(es->inputModule(), nullptr);
  auto* module = es->gameObject().AddComponent<engine::StandaloneInputModule>();
  Frame();
  EXPECT_NE(module->inputOverride.get(), nullptr);
  // The sampler must look at the module again in later frames; remembering that it was served once
  // would leave it without an override.
  module->inputOverride = {};
  Frame();
  EXPECT_NE(module->inputOverride.get(), nullptr);
}

// The module reads its axis by name, so the refresh has to rename it. Only the setting at 0
// together with an open chest selects the chest axis; either other case tested puts "Horizontal"
// back.
TEST_F(NativeInputTest, AChestWindowPointsTheMenuModuleAtTheAxisTheSettingAllows) {
  auto* es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  Frame();
  engine::StandaloneInputModule* module = es->inputModule();
  Controls().horizontal_navigation = 0;
  MyInputManager::RefreshHorizontalNavigationForChests(true);
  EXPECT_EQ(module->horizontalAxis, "NativeChestHorizontal");
  MyInputManager::RefreshHorizontalNavigationForChests(false);
  EXPECT_EQ(module->horizontalAxis, "Horizontal");
  Controls().horizontal_navigation = 1;
  MyInputManager::RefreshHorizontalNavigationForChests(true);
  EXPECT_EQ(module->horizontalAxis, "Horizontal");
}

// Calls the override directly on a plain object, without a menu module, so the button rule is
// tested alone. Names ignore case, X also submits, and a name other than Submit or Cancel gets
// nothing from A.
TEST_F(NativeInputTest, UiOverrideAppliesTheSwapAndKeepsStartFromSubmitting) {
  auto* events = engine::GameObject::Create("EventSystem")->AddComponent<AndroidUiInputOverride>();
  struct Row {
    bool swap;
    const char* button;
    PadButton pressed;
    bool expected;
  } rows[] = {
      {false, "Submit", PadButton::A, true},  {false, "Submit", PadButton::B, false},
      {false, "Cancel", PadButton::B, true},  {true, "Submit", PadButton::B, true},
      {true, "submit", PadButton::X, true},   {true, "Submit", PadButton::A, false},
      {true, "Cancel", PadButton::A, true},   {true, "Cancel", PadButton::B, false},
      {true, "Other", PadButton::A, false},
  };
  for (const Row& r : rows) {
    Controls().swap_menu_ab = r.swap ? 1 : 0;
    device->PadButton(kPad, r.pressed, true);
    Frame();
    EXPECT_EQ(events->GetButtonDown(r.button), r.expected) << r.swap << " " << r.button << " " << int(r.pressed);
    device->PadButton(kPad, r.pressed, false);
    // Samples the release, so the next row's press is a new down edge.
    Frame();
  }
  for (bool swap : {false, true}) {
    Controls().swap_menu_ab = swap;
    // Presses Start in the same frame as whichever button submits under the current setting, B
    // with the swap and A without.
    device->PadButton(kPad, PadButton::Start, true).PadButton(kPad, swap ? PadButton::B : PadButton::A, true);
    Frame();
    EXPECT_FALSE(events->GetButtonDown("Submit")) << swap;
    device->PadButton(kPad, PadButton::Start, false).PadButton(kPad, swap ? PadButton::B : PadButton::A, false);
    Frame();
  }
}

}  // namespace
