// The animator: parameters without a controller, controllers from data, transitions on every
// parameter type, speed, Play, state info, events by name and posing the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "support/allocation_counter.h"
#include "support/engine_fixture.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;

// Loads one small controller from JSON text, puts it on a three-object tree and checks how the
// animator moves through its states, fires events and poses bones. Tests set parameters or call
// Play, run engine frames of 1/60 s, then read back the state info, the transforms or the calls a
// probe component recorded. The expected values depend on the clip lengths, key times, event times
// and thresholds in that text, so a changed number there shifts the frame counts below.
class AnimatorTest : public testsupport::EngineTest {};

// Records the animation events it hears.
class EventProbe : public engine::Component {
 public:
  // The strings given here are the names that the "function" entries in the clip data look up; if
  // one changes without the other, the event no longer reaches its method.
  static void Declare(engine::TypeBuilder& t) {
    t.Method("Kick", &EventProbe::Kick);
    t.Method("Step", &EventProbe::Step);
  }
  void Kick() { calls.push_back("Kick"); }
  // The argument is stored with the call, so one list shows both the order of the steps and the
  // parameter each event passed.
  void Step(std::string_view foot) { calls.push_back("Step:" + std::string(foot)); }
  std::vector<std::string> calls;
};

// The lean default of 0.5 lies between the Less threshold 0.2 and the Greater threshold 0.8, so a
// new rig rests in Idle until a test sets something. Mode2 has no clip, which is valid data. Jump
// leaves by exit time alone, at the end of its 0.4 s clip.
constexpr const char* kBody = R"({
  "name": "Body",
  "parameters": [
    {"name": "moving", "type": "Bool"},
    {"name": "lean", "type": "Float", "default": 0.5},
    {"name": "mode", "type": "Int"},
    {"name": "hop", "type": "Trigger"}
  ],
  "clips": [
    {"name": "Idle", "length": 1, "loop": true,
     "curves": [{"bone": "arm", "property": "localEulerAngles", "keys": [[0, 0, 0, 0], [1, 0, 0, 0]]}]},
    {"name": "Walk", "length": 0.5, "loop": true,
     "curves": [{"bone": "arm", "property": "localEulerAngles", "keys": [[0, 0, 0, 0], [0.25, 40, 0, 0], [0.5, 0, 0, 0]]},
                {"bone": "", "property": "localScale", "keys": [[0, 1, 1, 1]]}],
     "events": [{"time": 0.0, "function": "Step", "parameter": "left"},
                {"time": 0.25, "function": "Step", "parameter": "right"}]},
    {"name": "Hop", "length": 0.4, "loop": false,
     "curves": [{"bone": "hips", "property": "localPosition", "keys": [[0, 0, 0, 0], [0.2, 0, 2, 0], [0.4, 0, 0, 0]]}],
     "events": [{"time": 0.1, "function": "Kick"}]}
  ],
  "layers": [{
    "name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walking", "clip": "Walk"},
               {"name": "Jump", "clip": "Hop"}, {"name": "Lean", "clip": "Idle"}, {"name": "Mode2"}],
    "transitions": [
      {"from": "Any", "to": "Jump", "conditions": [{"parameter": "hop", "mode": "If"}]},
      {"from": "Idle", "to": "Walking", "conditions": [{"parameter": "moving", "mode": "If"}]},
      {"from": "Walking", "to": "Idle", "conditions": [{"parameter": "moving", "mode": "IfNot"}]},
      {"from": "Idle", "to": "Lean", "conditions": [{"parameter": "lean", "mode": "Greater", "threshold": 0.8}]},
      {"from": "Lean", "to": "Idle", "conditions": [{"parameter": "lean", "mode": "Less", "threshold": 0.2}]},
      {"from": "Idle", "to": "Mode2", "conditions": [{"parameter": "mode", "mode": "Equals", "threshold": 2}]},
      {"from": "Mode2", "to": "Idle", "conditions": [{"parameter": "mode", "mode": "NotEqual", "threshold": 2}]},
      {"from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1}
    ]
  }]
})";

// Parses the text again on each call, so a broken edit to the data shows up as a failed
// expectation with the parser's message in every test that needs the controller.
std::shared_ptr<const AnimatorController> Body() {
  auto c = AnimatorController::Parse(kBody, "body.json");
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.message());
  return *c;
}

// Plain pointers into the tree that MakeRig builds; nothing is freed through them.
struct Rig {
  GameObject* root = nullptr;
  engine::Transform* hips = nullptr;
  engine::Transform* arm = nullptr;
  Animator* animator = nullptr;
  EventProbe* probe = nullptr;
};

// The child names must match the "bone" entries in the clip data, with arm under hips under the
// root. The probe sits on the same object as the animator, which is where the events arrive.
// Passing false leaves the animator without a controller.
Rig MakeRig(bool withController = true) {
  Rig r;
  r.root = GameObject::Create("Model");
  r.hips = &GameObject::Create("hips", &r.root->transform())->transform();
  r.arm = &GameObject::Create("arm", r.hips)->transform();
  r.animator = r.root->AddComponent<Animator>();
  r.probe = r.root->AddComponent<EventProbe>();
  if (withController) r.animator->SetController(Body());
  return r;
}

// Looks at layer 0 only. The name may be bare or carry the layer, as in "Base.Idle".
bool InState(const Animator& a, std::string_view name) { return a.GetCurrentAnimatorStateInfo(0).IsName(name); }

TEST_F(AnimatorTest, WithoutAControllerItStoresParametersAndDoesNothingElse) {
  Rig r = MakeRig(false);
  r.animator->SetBool("moving", true);
  r.animator->SetFloat("lean", 0.25f);
  r.animator->SetInteger("mode", 3);
  r.animator->SetTrigger("hop");
  // Capturing starts after the setters, so the log checks below cover only Play and the frames
  // that follow it.
  testsupport::LogCapture log;
  r.animator->Play("Walking");
  engine::Engine::RunFrames(30);
  EXPECT_TRUE(r.animator->GetBool("moving"));
  EXPECT_FLOAT_EQ(r.animator->GetFloat("lean"), 0.25f);
  EXPECT_EQ(r.animator->GetInteger("mode"), 3);
  EXPECT_TRUE(r.animator->IsParameterSet("hop"));  // nothing consumed it
  EXPECT_EQ(r.animator->GetCurrentAnimatorStateInfo(0).state, nullptr);
  EXPECT_EQ(r.hips->localPosition(), engine::Vector3::zero);
  EXPECT_TRUE(r.probe->calls.empty());
  EXPECT_EQ(log.Errors(), 0);
  EXPECT_TRUE(log.Contains("without a controller"));
  // Values set before a controller come along are kept by the controller's parameters.
  r.animator->SetController(Body());
  EXPECT_TRUE(r.animator->GetBool("moving"));
  EXPECT_EQ(r.animator->GetInteger("mode"), 3);
}

// Each text breaks a single rule, and only a fragment of the message is compared, so the wording
// around it may change. The last text is cut off in mid-array, and its message must carry the
// source name given to Parse.
TEST_F(AnimatorTest, ControllerDataErrorsNameWhatIsWrong) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {R"({"layers": []})", "no layer"},
      {R"({"layers": [{"name": "L", "states": []}]})", "has no state"},
      {R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": "Nope"}]}]})", "unknown clip \"Nope\""},
      {R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})", "declared twice"},
      {R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]}]})",
       "unknown state \"B\""},
      {R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
          "conditions": [{"parameter": "ghost", "mode": "If"}]}]}]})",
       "unknown parameter \"ghost\""},
      {R"({"parameters": [{"name": "p", "type": "Colour"}], "layers": [{"name": "L", "states": [{"name": "A"}]}]})",
       "unknown type"},
      {R"({"clips": [{"name": "C", "curves": [{"bone": "a", "property": "colour", "keys": [[0,0,0,0]]}]}],
          "layers": [{"name": "L", "states": [{"name": "A"}]}]})",
       "unknown property"},
      {R"({"layers": [)", "body.json"},
  };
  for (const Case& c : cases) {
    auto parsed = AnimatorController::Parse(c.text, "body.json");
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_NE(parsed.message().find(c.fragment), std::string::npos) << parsed.message();
  }
}

TEST_F(AnimatorTest, TransitionsFollowEachParameterType) {
  Rig r = MakeRig();
  Animator& a = *r.animator;
  EXPECT_TRUE(InState(a, "Idle"));
  EXPECT_TRUE(InState(a, "Base.Idle"));
  EXPECT_FALSE(InState(a, "Other.Idle"));

  // The steps build on each other: each starts in the state the one before it left, so their order
  // matters. Leaving lean at 0.1 and moving at false, for example, makes mode the only condition
  // that holds in Idle when it becomes 2.
  struct Step {
    std::function<void()> set;
    const char* expected;
  } steps[] = {
      {[&] { a.SetBool("moving", true); }, "Walking"},
      {[&] { a.SetBool("moving", false); }, "Idle"},
      {[&] { a.SetFloat("lean", 0.9f); }, "Lean"},
      {[&] { a.SetFloat("lean", 0.5f); }, "Lean"},  // between the thresholds nothing moves
      {[&] { a.SetFloat("lean", 0.1f); }, "Idle"},
      {[&] { a.SetInteger("mode", 2); }, "Mode2"},
      {[&] { a.SetInteger("mode", 5); }, "Idle"},
  };
  for (const Step& s : steps) {
    s.set();
    // A single frame must be enough for a transition to be taken.
    engine::Engine::RunFrames(1);
    EXPECT_TRUE(InState(a, s.expected)) << s.expected;
  }
}

TEST_F(AnimatorTest, ATriggerFiresOneTransitionFromAnyStateAndIsConsumed) {
  Rig r = MakeRig();
  Animator& a = *r.animator;
  // Moving stays true through the jump, so once the exit returns to Idle the next transition may
  // lead straight on to Walking; the last check accepts both.
  a.SetBool("moving", true);
  engine::Engine::RunFrames(1);
  ASSERT_TRUE(InState(a, "Walking"));
  a.SetTrigger("hop");
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(InState(a, "Jump"));
  EXPECT_FALSE(a.IsParameterSet("hop"));
  // The jump plays to its end (0.4 s), then its exit-time transition returns to Idle, and the
  // any-state transition does not restart the jump while it runs.
  engine::Engine::RunFrames(20);
  // 20 more frames are about 0.33 s, short of the 0.4 s clip; the next 6 bring it to about 0.43 s,
  // past the end.
  EXPECT_TRUE(InState(a, "Jump"));
  engine::Engine::RunFrames(6);
  EXPECT_TRUE(InState(a, "Idle") || InState(a, "Walking"));
}

TEST_F(AnimatorTest, TimeRunsOnEngineFrameTimeTimesSpeed) {
  struct Case {
    float speed;
    int frames;
    float expected;  // normalised time of the 1 s Idle clip
  } cases[] = {{1, 30, 0.5f}, {2, 30, 1.0f}, {0.5f, 60, 0.5f}, {0, 60, 0.0f}};
  for (const Case& c : cases) {
    engine::Engine::Reset();
    Rig r = MakeRig();
    r.animator->speed = c.speed;
    engine::Engine::RunFrames(c.frames);
    EXPECT_NEAR(r.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, c.expected, 1e-3f) << c.speed;
  }
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndAnUnknownStateOnlyWarns) {
  Rig r = MakeRig();
  Animator& a = *r.animator;
  // No frame runs before the checks, so Play has to take effect at once. The third argument is a
  // fraction of the clip: 0.5 of Walk is 0.25 s, while length is in seconds.
  a.Play("Walking", 0, 0.5f);
  auto info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Walking"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
  EXPECT_FLOAT_EQ(info.length, 0.5f);
  // Without this, the IfNot transition would take Walking back to Idle. The 6 frames add 0.1 s, or
  // 0.2 of the clip, so the time goes from 0.5 to about 0.7.
  a.SetBool("moving", true);
  engine::Engine::RunFrames(6);
  // Without a time the current state goes on; with one it restarts there.
  a.Play("Walking");
  EXPECT_GT(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f);
  a.Play("Walking", 0, 0.0f);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  // -1 looks in every layer.
  a.Play("Jump", -1, 0.25f);
  EXPECT_TRUE(InState(a, "Jump"));

  testsupport::LogCapture log;
  a.Play("Nowhere", 0, 0.0f);
  // The controller has one layer, so 7 is out of range. This call and the one before it must log
  // one line each and leave Jump playing.
  a.Play("Idle", 7, 0.0f);
  EXPECT_TRUE(InState(a, "Jump"));
  EXPECT_EQ(log.Errors(), 0);
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_TRUE(log.Contains("\"Nowhere\""));
}

TEST_F(AnimatorTest, EventsCallDeclaredMethodsByNameEveryCycle) {
  Rig r = MakeRig();
  // Keeps the state in Walking; with moving false it would fall back to Idle and the steps would
  // stop.
  r.animator->SetBool("moving", true);
  r.animator->Play("Walking", 0, 0.0f);
  // 0.5 s cycles, events at 0 and 0.25: one second is two cycles, four steps.
  engine::Engine::RunFrames(60);
  std::vector<std::string> expected = {"Step:left", "Step:right", "Step:left", "Step:right"};
  ASSERT_GE(r.probe->calls.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(r.probe->calls.begin(), r.probe->calls.begin() + 4), expected);
  EXPECT_LE(r.probe->calls.size(), 5u);  // the fifth is the left step at exactly 1 s

  r.probe->calls.clear();
  r.animator->Play("Jump", 0, 0.0f);
  // 20 frames pass the kick at 0.1 s but end before 0.4 s. A longer run would return through Idle
  // to Walking, since moving is still true, and add steps to the list.
  engine::Engine::RunFrames(20);  // the clip does not loop: one kick
  EXPECT_EQ(r.probe->calls, std::vector<std::string>{"Kick"});

  // Frozen, no event fires.
  r.probe->calls.clear();
  // 0.1 of the clip is 0.05 s, between the events at 0 and 0.25 s, so the starting point does not
  // fire one either.
  r.animator->Play("Walking", 0, 0.1f);
  r.animator->speed = 0;
  engine::Engine::RunFrames(60);
  EXPECT_TRUE(r.probe->calls.empty());
}

TEST_F(AnimatorTest, ClipsPoseTheTreeBothThroughTheAnimatorAndSampleAnimation) {
  Rig r = MakeRig();
  r.animator->Play("Jump", 0, 0.0f);
  engine::Engine::RunFrames(12);  // 0.2 s: the top of the hop
  EXPECT_NEAR(r.hips->localPosition().y, 2.0f, 0.05f);

  // Clips are found by their own name, "Walk", not by the state "Walking" that plays them.
  const engine::AnimationClip* walk = r.animator->runtimeAnimatorController()->FindClip("Walk");
  ASSERT_NE(walk, nullptr);
  // This tree has no animator: sampling a clip needs only children with the bone names.
  GameObject* other = GameObject::Create("Other");
  auto& arm = GameObject::Create("arm", &GameObject::Create("hips", &other->transform())->transform())->transform();
  // The time is in seconds here. 0.125 is halfway between the keys at 0 and 0.25, so the angle is
  // half of 40. Below, 0.75 wraps by the 0.5 s length to 0.25, the key at 40.
  walk->SampleAnimation(*other, 0.125f);
  EXPECT_NEAR(arm.localEulerAngles().x, 20.0f, 1e-3f);
  walk->SampleAnimation(*other, 0.5f + 0.25f);  // looping: wraps
  EXPECT_NEAR(arm.localEulerAngles().x, 40.0f, 1e-3f);
  // A missing bone is skipped.
  GameObject* bare = GameObject::Create("Bare");
  walk->SampleAnimation(*bare, 0.1f);
  EXPECT_EQ(bare->transform().localScale(), engine::Vector3::one);
}

TEST_F(AnimatorTest, AnEventThatReplaysTheStateEndsThatLayersEvents) {
  // An event handler that restarts its own state must not see the rest of the old window.
  class Replayer : public engine::Component {
   public:
    static void Declare(engine::TypeBuilder& t) { t.Method("Step", &Replayer::Step); }
    void Step(std::string_view foot) {
      ++count;
      // Idle's clip has no events, so nothing calls Step again after the switch.
      if (foot == "left") GetComponent<Animator>()->Play("Idle", 0, 0.0f);
    }
    int count = 0;
  };
  GameObject* go = GameObject::Create("Model");
  auto* a = go->AddComponent<Animator>();
  auto* rep = go->AddComponent<Replayer>();
  a->SetController(Body());
  a->Play("Walking", 0, 0.0f);
  // 0.5 s is long enough to pass the right step at 0.25 s, which would have raised the count to 2
  // had Walking gone on.
  engine::Engine::RunFrames(30);
  EXPECT_EQ(rep->count, 1);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, ASteadyFrameAllocatesNothing) {
  Rig r = MakeRig();
  r.animator->SetBool("moving", true);
  // These frames let first-use allocations happen before counting starts.
  engine::Engine::RunFrames(10);
  // The probe's own list must not grow while counting, or its allocation would be charged to the
  // animator.
  r.probe->calls.reserve(64);
  testsupport::g_allocations = 0;
  testsupport::g_counting = true;
  for (int i = 0; i < 30; ++i) {
    // Moving is true for five frames and false for the next five, so the counted stretch includes
    // transitions both ways as well as plain playback.
    r.animator->SetBool("moving", i % 10 < 5);
    // Called directly, so the count covers the animator's work and not the rest of an engine
    // frame.
    r.animator->Evaluate(1.0f / 60);
  }
  // Counting stops before the expectation, so that the test library's own allocations stay out of
  // the result.
  testsupport::g_counting = false;
  EXPECT_EQ(testsupport::g_allocations, 0);
}

}  // namespace
