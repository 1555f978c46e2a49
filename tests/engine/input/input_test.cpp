// Raw input sampling through the scripted source: the same sink the SDL source feeds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace engine {
namespace {

// Feeds Input from a ScriptedInput instead of real devices and checks what game code would read
// after each sample. The fixture gives the source to Input and keeps a raw pointer to it, through
// which tests queue presses, pad, mouse and touch events. Queued events become readable only after
// Frame, which runs Input::Sample with a frame time, so the order is queue, Frame, read. Input is
// static state and is reset around every fixture test. The AxisTable tests at the end need no
// source: they parse axis definitions from JSON and load the shipped table.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    auto src = std::make_unique<ScriptedInput>();
    // The pointer has to be taken before the move, which leaves src null. Input owns the source
    // from then on, so script is usable only while Input keeps it.
    script = src.get();
    Input::SetSource(std::move(src));
  }
  void TearDown() override { Input::Reset(); }

  // Tests of smoothed key axes pass their own dt, because the distance an axis moves is its rate
  // times this value.
  void Frame(float dt = 1.0f / 60.0f) { Input::Sample(dt); }

  ScriptedInput* script = nullptr;
};

struct KeyState {
  bool held, down, up;
  bool operator==(const KeyState&) const = default;
};

KeyState Read(KeyCode k) { return {Input::GetKey(k), Input::GetKeyDown(k), Input::GetKeyUp(k)}; }

// One row: what happens to the key in each frame ('p' press, 'r' release), and what readers see.
struct KeyRow {
  const char* name;
  std::vector<std::string> frames;
  // Needs one entry for each entry in frames, since both are read with the same index.
  std::vector<KeyState> expected;
};

TEST_F(InputTest, KeyTransitionsPerFrame) {
  const KeyRow rows[] = {
      {"press, hold, release, idle", {"p", "", "r", ""}, {{1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"tap inside one frame", {"pr", ""}, {{0, 1, 1}, {0, 0, 0}}},
      {"release and press again in one frame", {"p", "rp", ""}, {{1, 1, 0}, {1, 1, 1}, {1, 0, 0}}},
      {"repeated press while held is no new down", {"p", "p", "r"}, {{1, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {"release of a key never pressed", {"r"}, {{0, 0, 0}}},
  };
  for (const KeyRow& row : rows) {
    // Each row needs a fresh source and released keys. The third row ends with Space held, so
    // without this the first press of the fourth row would not read as a new down.
    SetUp();
    for (std::size_t f = 0; f < row.frames.size(); ++f) {
      // All characters of a frame are queued in order before the one sample, so "pr" is a full tap
      // that reads as down and up but not held.
      for (char c : row.frames[f]) {
        if (c == 'p') script->Press(KeyCode::Space);
        else script->Release(KeyCode::Space);
      }
      Frame();
      EXPECT_EQ(Read(KeyCode::Space), row.expected[f]) << row.name << ", frame " << f;
    }
  }
}

TEST_F(InputTest, MouseButtonsShareKeyCodes) {
  script->MouseButton(1, true);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The button is now pressed twice, once through each path, yet the single release below frees
  // it: presses are not counted.
  script->Press(KeyCode::Mouse1);  // a key event for a mouse code acts on the same button
  script->MouseButton(1, false);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, FocusLossReleasesEverythingAndRaisesOnce) {
  // The 7 is the source's device id, not the player-facing number. As the first pad it becomes
  // joystick 1, which is why Joystick1Button0 is checked below.
  script->Press(KeyCode::W).MouseButton(0, true).AddController(7, "Pad").PadButton(7, PadButton::A, true);
  script->Touch(0, TouchPhase::Began, {10, 10});
  Frame();
  // The second sample clears the down edges, so the later {0, 0, 1} can only come from the focus
  // loss.
  Frame();
  ASSERT_TRUE(Input::GetKey(KeyCode::W));
  ASSERT_TRUE(Input::GetKey(KeyCode::JoystickButton0));
  ASSERT_EQ(Input::touchCount(), 1);

  std::vector<bool> raised;
  auto token = Input::FocusChanged.AddLambda([&](bool f) {
    raised.push_back(f);
    EXPECT_FALSE(Input::GetKey(KeyCode::W)) << "handlers read the released state";
  });
  // Two losses in one frame must raise the event once, and no release is queued for the key, mouse
  // button or pad button: the up edges come from the focus change itself.
  script->Focus(false).Focus(false);
  Frame();
  EXPECT_EQ(Read(KeyCode::W), (KeyState{0, 0, 1}));
  EXPECT_EQ(Read(KeyCode::Mouse0), (KeyState{0, 0, 1}));
  EXPECT_EQ(Read(KeyCode::JoystickButton0), (KeyState{0, 0, 1}));
  EXPECT_EQ(Read(KeyCode::Joystick1Button0), (KeyState{0, 0, 1}));
  // A cancelled touch stays readable for one frame so that game code can see the Canceled phase,
  // and is gone after the next sample.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(raised, std::vector<bool>{false});
  EXPECT_FALSE(Input::focused());
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Read(KeyCode::W), (KeyState{0, 0, 0}));
  // The handler captures the local vector by reference, so it must be removed before the test
  // returns.
  Input::FocusChanged.RemoveToken(token);
}

TEST_F(InputTest, BackgroundReleasesAndReleaseAllActsAtNextSample) {
  script->Press(KeyCode::E);
  Frame();
  script->Background(true);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));
  EXPECT_TRUE(Input::inBackground());

  script->Background(false).Press(KeyCode::R);
  Frame();
  Frame();
  // R is never released by the script, so the up edge after the next sample comes from this call
  // alone.
  Input::ReleaseAll();
  EXPECT_TRUE(Input::GetKey(KeyCode::R)) << "the current frame keeps what it sampled";
  Frame();
  EXPECT_EQ(Read(KeyCode::R), (KeyState{0, 0, 1}));
}

TEST_F(InputTest, UnplugReleasesOnlyThatControllersButtons) {
  script->AddController(1, "Left pad").AddController(2, "Right pad");
  script->PadButton(1, PadButton::A, true).PadButton(2, PadButton::A, true).PadButton(1, PadButton::Start, true);
  Frame();
  EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"Left pad", "Right pad"}));
  EXPECT_TRUE(Input::GetKey(KeyCode::Joystick2Button0));
  EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton10));

  script->RemoveController(1);
  Frame();
  // JoystickButton0 combines the pads, while Joystick1Button0 belongs to one. Pad 2 still holds A,
  // so the combined button shows neither a release nor a new press.
  EXPECT_EQ(Read(KeyCode::JoystickButton0), (KeyState{1, 0, 0})) << "still held by the second pad";
  EXPECT_EQ(Read(KeyCode::Joystick1Button0), (KeyState{0, 0, 1}));
  EXPECT_EQ(Read(KeyCode::JoystickButton10), (KeyState{0, 0, 1}));
  // The freed slot stays as an empty name, so the second pad keeps its number 2.
  EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"", "Right pad"}));

  script->RemoveController(2);
  Frame();
  EXPECT_EQ(Read(KeyCode::JoystickButton0), (KeyState{0, 0, 1}));

  // A pad plugged in later takes the first free number.
  script->AddController(3, "New pad").PadButton(3, PadButton::B, true);
  Frame();
  EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"New pad", ""}));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Joystick1Button1));
}

TEST_F(InputTest, TriggersDoubleAsButtonsWithHysteresis) {
  script->AddController(1, "Pad");
  Frame();
  // (value, expected held of button 6)
  const std::pair<float, bool> steps[] = {{0.45f, false}, {0.5f, true}, {0.45f, true}, {0.41f, true},
                                          {0.4f, false},  {0.49f, false}, {1.0f, true}, {0.0f, false}};
  // The values run in order on one pad, since the result depends on the previous state. The button
  // goes down at 0.5 and up at 0.4: 0.45 reads as released on the way up but as held after 0.5,
  // and 0.49 does not press it again after 0.4.
  for (auto [value, held] : steps) {
    script->PadAxis(1, PadAxis::LeftTrigger, value);
    Frame();
    EXPECT_EQ(Input::GetKey(KeyCode::JoystickButton6), held) << "trigger at " << value;
    EXPECT_FLOAT_EQ(Input::GetControllerAxis(1, PadAxis::LeftTrigger), value);
  }
}

AxisDefinition KeyAxis(std::string name, KeyCode neg, KeyCode pos) {
  AxisDefinition d;
  d.name = std::move(name);
  d.negative = {neg};
  d.positive = {pos};
  // Units per second towards the pressed direction: a 0.1 s frame moves the axis by 0.3. Gravity
  // is the same kind of rate for the way back to zero.
  d.sensitivity = 3;
  d.gravity = 3;
  return d;
}

AxisDefinition StickAxis(std::string name, PadAxis axis, float dead) {
  AxisDefinition d;
  d.name = std::move(name);
  d.source = AxisSource::Controller;
  // The field is a plain int because its meaning depends on the source: a PadAxis for a
  // controller, 0 or 1 for mouse X or Y.
  d.axis = static_cast<int>(axis);
  d.dead = dead;
  d.sensitivity = 1;
  return d;
}

TEST_F(InputTest, KeyAxisRawAndSmoothedOnUnscaledTime) {
  Input::SetAxes({KeyAxis("Horizontal", KeyCode::A, KeyCode::D)});
  script->Press(KeyCode::D);
  Frame(0.1f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-6);
  // 0.3 plus 3 * 0.5 would be 1.8, so this frame shows the clamp.
  Frame(0.5f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f) << "clamped at the raw value";

  // Reversing snaps through zero first, then moves at the sensitivity.
  script->Release(KeyCode::D).Press(KeyCode::A);
  // From 1 the value drops to 0 and then moves 3 * 0.1 to -0.3. Without the snap it would still be
  // at 0.7.
  Frame(0.1f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-6);

  // Letting go returns at the gravity.
  script->Release(KeyCode::A);
  // -0.3 moves back by 3 * 0.05 to -0.15. The full second after it would overshoot, but the value
  // stops at zero.
  Frame(0.05f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.15f, 1e-6);
  Frame(1.0f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);

  // Both keys cancel out.
  script->Press(KeyCode::A).Press(KeyCode::D);
  Frame(0.1f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, StickDeadZoneRescalesPastTheEdge) {
  Input::SetAxes({StickAxis("Move", PadAxis::LeftX, 0.2f)});
  script->AddController(1, "Pad");
  const std::pair<float, float> rows[] = {{0.0f, 0.0f}, {0.1f, 0.0f},   {0.2f, 0.0f}, {0.6f, 0.5f},
                                          {1.0f, 1.0f}, {-0.6f, -0.5f}, {-1.0f, -1.0f}};
  // The range past the dead zone is stretched back to 0..1 with the sign kept: 0.6 gives (0.6 -
  // 0.2) / (1 - 0.2) = 0.5. The output therefore starts from 0 at the edge instead of jumping to
  // 0.2.
  for (auto [raw, expected] : rows) {
    script->PadAxis(1, PadAxis::LeftX, raw);
    Frame();
    EXPECT_NEAR(Input::GetAxisRaw("Move"), expected, 1e-6) << "stick at " << raw;
    EXPECT_NEAR(Input::GetAxis("Move"), expected, 1e-6) << "sticks are not smoothed";
  }
}

TEST_F(InputTest, SharedNameReadsTheLargestEntryAndUnknownReadsZero) {
  AxisDefinition inverted = StickAxis("Vertical", PadAxis::LeftY, 0.1f);
  inverted.invert = true;
  Input::SetAxes({KeyAxis("Vertical", KeyCode::S, KeyCode::W), inverted});
  // With a dead zone of 0.1 the stick gives (0.55 - 0.1) / 0.9 = 0.5, and invert makes it -0.5.
  // Entries are compared by magnitude, so it beats the idle keys at 0.
  script->AddController(1, "Pad").PadAxis(1, PadAxis::LeftY, 0.55f);
  Frame(0.1f);
  EXPECT_NEAR(Input::GetAxisRaw("Vertical"), -0.5f, 1e-6) << "the stick is the larger";
  script->Press(KeyCode::W);
  Frame(0.1f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f) << "now the keys are";
  // Raw and smoothed reads choose their entry separately, so in the same frame they can come from
  // different devices and even differ in sign.
  EXPECT_NEAR(Input::GetAxis("Vertical"), -0.5f, 1e-6) << "smoothed keys at 0.3 lose to the stick";

  EXPECT_EQ(Input::GetAxis("No such axis"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("No such axis"), 0.0f);
  EXPECT_FALSE(Input::GetButton("No such axis"));
  EXPECT_FALSE(Input::HasAxis("No such axis"));
}

TEST_F(InputTest, NamedButtonsFollowPositiveKeys) {
  AxisDefinition submit;
  submit.name = "Submit";
  // Either key is enough to hold the button; here only the pad's A is used, which arrives as
  // JoystickButton0.
  submit.positive = {KeyCode::Return, KeyCode::JoystickButton0};
  Input::SetAxes({submit});
  script->AddController(1, "Pad").PadButton(1, PadButton::A, true);
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Submit"));
  script->PadButton(1, PadButton::A, false);
  Frame();
  EXPECT_TRUE(Input::GetButtonUp("Submit"));
  EXPECT_FALSE(Input::GetButton("Submit"));
}

TEST_F(InputTest, MouseDeltaAxesAndPosition) {
  AxisDefinition mx;
  mx.name = "Mouse X";
  mx.source = AxisSource::Mouse;
  mx.axis = 0;
  mx.sensitivity = 0.1f;
  AxisDefinition my = mx;
  my.name = "Mouse Y";
  my.axis = 1;
  Input::SetAxes({mx, my});
  // Motion is measured from (0, 0) at the start: x adds 100 + 30 = 130 and y adds 50 - 10 = 40,
  // each then scaled by 0.1.
  script->MoveMouse({100, 50}).MoveMouse({130, 40});
  Frame();
  EXPECT_EQ(Input::mousePosition(), Vector3(130, 40, 0));
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 13.0f, 1e-5) << "deltas add up within a frame";
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), 4.0f, 1e-5);
  Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "no motion, no delta";
  EXPECT_EQ(Input::mousePosition(), Vector3(130, 40, 0));
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
  script->Touch(3, TouchPhase::Began, {100, 200});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  // No event arrives for the finger, so the sample itself turns Began into Stationary.
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  script->Touch(3, TouchPhase::Moved, {110, 190});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta is measured from the previous position, while rawPosition stays where the finger
  // first came down.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));
  EXPECT_EQ(Input::GetTouch(0).rawPosition, Vector2(100, 200));
  script->Touch(3, TouchPhase::Ended, {110, 190});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TapInsideOneFrameIsSeenAsBeganThenEnded) {
  // A touch has a single phase per frame, so the end is held back for one sample. A key tap
  // differs: it shows down and up in the same frame.
  script->Touch(0, TouchPhase::Began, {5, 5}).Touch(0, TouchPhase::Ended, {5, 5});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range reads a default touch";
}

TEST_F(InputTest, TextOfTheFrameWithEditingKeys) {
  // Backspace and Return add \b and \n to the text in the order the events came. The string covers
  // one frame only and is empty after the next sample.
  script->Text("hé").Press(KeyCode::Backspace).Release(KeyCode::Backspace).Press(KeyCode::Return);
  Frame();
  EXPECT_EQ(Input::inputString(), "hé\b\n");
  Frame();
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, RumbleReachesOnlyPadsThatCanRumble) {
  script->AddController(1, "Buzzy", true).AddController(2, "Quiet", false);
  Frame();
  // Joystick 0 addresses any pad, yet just one rumble is recorded because the second pad cannot do
  // it. Asking for that pad by number, or for a number with no pad, returns false.
  EXPECT_TRUE(Input::Rumble(0, 0.25f, 2.0f, 0.5f));
  ASSERT_EQ(script->rumbles().size(), 1u);
  EXPECT_EQ(script->rumbles()[0].device, 1);
  EXPECT_FLOAT_EQ(script->rumbles()[0].highFrequency, 1.0f) << "strength is clamped to 1";
  EXPECT_FALSE(Input::Rumble(2, 1, 1, 1));
  EXPECT_FALSE(Input::Rumble(5, 1, 1, 1));
}

TEST(AxisTable, ParsesEntriesAndNamesTheBadField) {
  auto ok = ParseAxisDefinitions(R"({"axes": [
      {"name": "Horizontal", "negative": ["A", "LeftArrow"], "positive": ["D", "RightArrow"], "gravity": 4},
      {"name": "Horizontal", "source": "Controller", "axis": "LeftX", "dead": 0.2, "invert": true, "joystick": 2},
      {"name": "Mouse X", "source": "Mouse", "axis": "X", "sensitivity": 0.1}]})",
                                 "axes.json");
  ASSERT_TRUE(ok) << ok.message();
  ASSERT_EQ(ok->size(), 3u);
  EXPECT_EQ((*ok)[0].negative, (std::vector<KeyCode>{KeyCode::A, KeyCode::LeftArrow}));
  EXPECT_EQ((*ok)[0].gravity, 4.0f);
  // The entry sets no sensitivity, so this is the default for key axes.
  EXPECT_EQ((*ok)[0].sensitivity, 3.0f);
  EXPECT_EQ((*ok)[1].source, AxisSource::Controller);
  EXPECT_EQ((*ok)[1].axis, static_cast<int>(PadAxis::LeftX));
  EXPECT_TRUE((*ok)[1].invert);
  EXPECT_EQ((*ok)[1].joystick, 2);
  EXPECT_EQ((*ok)[1].sensitivity, 1.0f) << "analog sources default to an unscaled value";
  EXPECT_EQ((*ok)[2].axis, 0);

  // Each fragment may appear anywhere in the message. The last row is cut-off JSON and asks only
  // for the file name.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"axes": [{"name": "Jump", "positive": ["Spcae"]}]})", "axes[0] (\"Jump\").positive[0]: unknown key \"Spcae\""},
      {R"({"axes": [{"name": "Look", "source": "Controller"}]})", "axes[0] (\"Look\").axis: missing"},
      {R"({"axes": [{"name": "Look", "source": "Controller", "axis": "LeftZ"}]})", "unknown controller axis \"LeftZ\""},
      {R"({"axes": [{"name": "X", "gravity": -1}]})", ".gravity: -1 is out of range"},
      {R"({"axes": [{"positive": ["A"]}]})", "axes[0].name"},
      {R"({"axes": [{"name": "S", "source": "Wheel"}]})", ".source: expected Keys, Mouse or Controller"},
      {R"({"axis": []})", "expected an object with an \"axes\" list"},
      {R"({"axes": [)", "axes.json"},
  };
  for (auto [text, fragment] : bad) {
    auto r = ParseAxisDefinitions(text, "axes.json");
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.message().find(fragment), std::string::npos) << r.message();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(r.message().rfind("axes.json", 0), 0u) << "errors start with the file: " << r.message();
  }
}

TEST(AxisTable, ShippedTableLoadsAndNamesTheGamesAxes) {
  auto axes = LoadAxisDefinitions(std::string(QUILLRUN_SOURCE_DIR) + "/content/input/axes.json");
  ASSERT_TRUE(axes) << axes.message();
  Input::Reset();
  Input::SetAxes(std::move(axes.value()));
  // An unknown name silently reads as 0, so an axis missing from the table would otherwise show up
  // only as input that does nothing.
  for (const char* name : {"Horizontal", "Vertical", "NativeChestHorizontal", "NativeMoveHorizontal",
                           "NativeMoveVertical", "NativeStickMoveHorizontal", "NativeStickMoveVertical",
                           "ControllerLookHorizontal", "ControllerLookVertical", "NativeAimTrigger",
                           "NativeMapTrigger", "Mouse X", "Mouse Y", "Submit", "Cancel"})
    EXPECT_TRUE(Input::HasAxis(name)) << name;
  EXPECT_FALSE(LoadAxisDefinitions("/nonexistent/axes.json"));
  // This test has no fixture to clean up after it, so it drops the shared state itself.
  Input::Reset();
}

}  // namespace
}  // namespace engine
