/*
 * Checks when the engine calls each component callback, and in what order, as objects are created,
 * switched on and off, and destroyed. Probe components write each call to one shared journal,
 * which a test compares with the exact list it expects. The table scenarios drive the engine by
 * hand with RunFrame, and a "--" entry or a clear marks off the part of interest. The later tests
 * cover handles, delayed destruction, execution order, failing callbacks, templates and engine
 * resets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "support/engine_fixture.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Handle;

// Kept at namespace scope so that captureless scenario lambdas and every Probe write to the same
// list. Entries stay in call order, across objects.
std::vector<std::string> g_journal;

// Uses the object's name, so two probes on one object give identical entries, and a copy made from
// T is noted as T(Clone).
void Note(const Component& c, const char* what) { g_journal.push_back(c.name() + "." + what); }

// Records every lifecycle call as "<object>.<call>".
class Probe : public Component {
 public:
  // The hooks run after the call itself is noted, so anything a hook triggers appears behind its
  // cause. A hook that must act once sets itself to nullptr, which destroys the running lambda;
  // its captures must not be used after that.
  std::function<void(Probe&)> onUpdate;
  std::function<void(Probe&)> onAwake;
  std::function<void(Probe&)> onDestroy;

  void Awake() override {
    Note(*this, "Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Note(*this, "OnEnable"); }
  void Start() override { Note(*this, "Start"); }
  void FixedUpdate() override { Note(*this, "FixedUpdate"); }
  void Update() override {
    Note(*this, "Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note(*this, "LateUpdate"); }
  void OnDisable() override { Note(*this, "OnDisable"); }
  void OnDestroy() override {
    Note(*this, "OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
};

class LifecycleTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Cleared after the base SetUp, so each test starts with an empty journal whatever ran before
    // it.
    g_journal.clear();
  }
};

// One table row: run does the engine work, and the journal it leaves must equal expected entry for
// entry, so an extra call fails as surely as a missing one.
struct LifecycleCase {
  const char* scenario;
  std::function<void()> run;
  std::vector<std::string> expected;
};

void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.scenario; }

// 60 Hz frames over 50 Hz steps: frame 1 (t = 1/60) has no step, frame 2 (t = 2/60) has one.
const double kFrame = 1.0 / 60.0;

// The table is built when the tests are registered, before any fixture SetUp. Engine calls
// therefore belong inside the run lambdas, not in the row itself.
std::vector<LifecycleCase> Cases() {
  return {
      {"created active: Awake and OnEnable inside AddComponent, Start before the first frame call",
       [] {
         GameObject::Create("A")->AddComponent<Probe>();
         g_journal.push_back("--");
         Engine::RunFrame(kFrame);
         Engine::RunFrame(kFrame);
       },
       {"A.Awake", "A.OnEnable", "--", "A.Start", "A.Update", "A.LateUpdate", "A.FixedUpdate", "A.Update",
        "A.LateUpdate"}},
      {"Start comes before the first fixed step when the first frame has one",
       [] {
         GameObject::Create("A")->AddComponent<Probe>();
         // 0.025 s is longer than one 0.02 s step, so the very first frame already holds a fixed
         // step.
         Engine::RunFrame(0.025);
       },
       {"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
      {"a disabled component is woken but gets nothing else until enabled",
       [] {
         auto* go = GameObject::Create("A");
         // Made inactive first so that AddComponent does not wake the probe. It can then be
         // disabled before activation, which gives Awake without OnEnable.
         go->SetActive(false);
         auto* p = go->AddComponent<Probe>();
         p->SetEnabled(false);
         go->SetActive(true);
         Engine::RunFrame(kFrame);
         g_journal.push_back("--");
         p->SetEnabled(true);
         Engine::RunFrame(kFrame);
       },
       {"A.Awake", "--", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
      {"an inactive object gets no calls; activation wakes it",
       [] {
         auto* go = GameObject::Create("A");
         go->SetActive(false);
         go->AddComponent<Probe>();
         Engine::RunFrame(kFrame);
         g_journal.push_back("--");
         go->SetActive(true);
       },
       {"--", "A.Awake", "A.OnEnable"}},
      {"deactivation calls OnDisable depth-first and stops the calls; reactivation does not repeat Awake or Start",
       [] {
         auto* root = GameObject::Create("R");
         auto* child = GameObject::Create("C", &root->transform());
         root->AddComponent<Probe>();
         child->AddComponent<Probe>();
         Engine::RunFrame(kFrame);
         g_journal.clear();
         root->SetActive(false);
         Engine::RunFrame(kFrame);
         g_journal.push_back("--");
         root->SetActive(true);
         Engine::RunFrame(kFrame);
       },
       {"R.OnDisable", "C.OnDisable", "--", "R.OnEnable", "C.OnEnable", "R.FixedUpdate", "C.FixedUpdate", "R.Update",
        "C.Update", "R.LateUpdate", "C.LateUpdate"}},
      {"a component created during Update gets no LateUpdate that frame",
       [] {
         auto* p = GameObject::Create("A")->AddComponent<Probe>();
         p->onUpdate = [](Probe& self) {
           // Without this the second frame would create another B and add its calls to the
           // journal.
           self.onUpdate = nullptr;
           GameObject::Create("B")->AddComponent<Probe>();
         };
         Engine::RunFrame(kFrame);
         g_journal.push_back("--");
         Engine::RunFrame(kFrame);
       },
       {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate", "--", "B.Start",
        "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}},
      {"destroy is deferred to the end of the frame: OnDisable, then OnDestroy parent first",
       [] {
         auto* root = GameObject::Create("R");
         auto* child = GameObject::Create("C", &root->transform());
         // The child's probe is added before the root's on purpose. Per-frame calls follow
         // creation, so C comes before R, while OnDisable and OnDestroy follow the hierarchy, so R
         // comes before C. The two orders cannot be mistaken for each other.
         child->AddComponent<Probe>();
         auto* p = root->AddComponent<Probe>();
         Engine::RunFrame(kFrame);
         g_journal.clear();
         p->onUpdate = [](Probe& self) {
           self.onUpdate = nullptr;
           engine::Destroy(self.gameObject());
           g_journal.push_back(self.gameObject().IsAlive() ? "alive after Destroy" : "gone at once");
         };
         Engine::RunFrame(kFrame);
       },
       {"C.FixedUpdate", "R.FixedUpdate", "C.Update", "R.Update", "alive after Destroy", "C.LateUpdate",
        "R.LateUpdate", "R.OnDisable", "C.OnDisable", "R.OnDestroy", "C.OnDestroy"}},
      {"OnDestroy only for components whose Awake ran",
       [] {
         auto* go = GameObject::Create("A");
         go->SetActive(false);
         // The object is inactive here and the other is a template, so neither probe wakes and the
         // expected journal is empty.
         go->AddComponent<Probe>();
         engine::DestroyImmediate(go);
         auto* tpl = GameObject::CreateTemplate("T");
         tpl->AddComponent<Probe>();
         engine::DestroyImmediate(tpl);
       },
       {}},
      {"a destroy requested in a fixed step lands at that step's destroy point",
       [] {
         auto* p = GameObject::Create("A")->AddComponent<Probe>();
         GameObject::Create("B")->AddComponent<Probe>();
         Engine::RunFrame(kFrame);
         g_journal.clear();
         // Killer is created last, so A and B have had their FixedUpdate by the time it asks for
         // the destroy. A is then gone before Update in the same frame, which shows that the step
         // has its own destroy point.
         struct Killer : Component {
           Handle<GameObject> target;
           void FixedUpdate() override { engine::Destroy(target); }
         };
         GameObject::Create("K")->AddComponent<Killer>()->target = &p->gameObject();
         Engine::RunFrame(kFrame);
       },
       {"A.FixedUpdate", "B.FixedUpdate", "A.OnDisable", "A.OnDestroy", "B.Update", "B.LateUpdate"}},
      {"DestroyImmediate during dispatch skips the victim for the rest of the pass",
       [] {
         auto* a = GameObject::Create("A")->AddComponent<Probe>();
         auto* b = GameObject::Create("B")->AddComponent<Probe>();
         Engine::RunFrame(kFrame);
         g_journal.clear();
         // A handle rather than a pointer, as the lambda outlives this scope and the object it
         // names is about to be destroyed.
         Handle<GameObject> victim = &b->gameObject();
         a->onUpdate = [victim](Probe& self) {
           Handle<GameObject> target = victim;  // the lambda dies with the next line
           self.onUpdate = nullptr;
           engine::DestroyImmediate(target.get());
         };
         Engine::RunFrame(kFrame);
       },
       {"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.OnDisable", "B.OnDestroy", "A.LateUpdate"}},
      {"destroying only a component leaves its object and siblings (the first destroy point is after the step)",
       [] {
         auto* go = GameObject::Create("A");
         auto* first = go->AddComponent<Probe>();
         go->AddComponent<Probe>();
         Engine::RunFrame(kFrame);
         g_journal.clear();
         engine::Destroy(first);
         Engine::RunFrame(kFrame);
         // Both probes are called A, so the journal cannot tell which one went; the count confirms
         // that exactly one is left on the living object.
         g_journal.push_back(go->GetComponent<Probe>() && go->GetComponents<Probe>().size() == 1 ? "one left"
                                                                                                : "wrong count");
       },
       {"A.FixedUpdate", "A.FixedUpdate", "A.OnDisable", "A.OnDestroy", "A.Update", "A.LateUpdate", "one left"}},
  };
}

class LifecycleTable : public LifecycleTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTable, CallsArriveInOrder) {
  // SetUp has already cleared the journal, so it holds only what this scenario did.
  GetParam().run();
  EXPECT_EQ(g_journal, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LifecycleTable, ::testing::ValuesIn(Cases()));

TEST_F(LifecycleTest, DestroyedHandleReadsAbsentOnlyAfterTheDestroyPoint) {
  auto* go = GameObject::Create("A");
  Handle<Probe> probe = go->AddComponent<Probe>();
  Handle<GameObject> object = go;
  // Only marks the object. Both handles, to the object and to its component, must still resolve
  // until the frame below reaches its destroy point.
  engine::Destroy(go);
  EXPECT_TRUE(object);
  EXPECT_TRUE(probe);
  Engine::RunFrame(kFrame);
  EXPECT_FALSE(object);
  EXPECT_FALSE(probe);
  EXPECT_EQ(object.get(), nullptr);
  // A new object reusing the slot does not revive the old handle.
  auto* again = GameObject::Create("B");
  EXPECT_FALSE(object);
  EXPECT_TRUE(Handle<GameObject>(again));
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTime) {
  auto* go = GameObject::Create("A");
  Handle<GameObject> h = go;
  engine::Destroy(go, 0.5f);
  // Set after the Destroy call, so the delay has to follow scaled time as it passes. At half speed
  // 0.5 s takes 60 frames of 1/60 s instead of 30.
  engine::Time::SetTimeScale(0.5f);
  Engine::RunFrames(59);  // 59/60 s real, 0.4917 s scaled
  EXPECT_TRUE(h);
  Engine::RunFrame(kFrame);  // 0.5 s scaled
  EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, ExecutionOrderRunsLowerFirstAndTiesByCreation) {
  // Order is set per type, so each rank needs a type of its own; both inherit the journal calls
  // from Probe.
  struct Early : Probe {};
  struct Late : Probe {};
  GameObject::Create("L1")->AddComponent<Late>();
  GameObject::Create("P1")->AddComponent<Probe>();
  GameObject::Create("E1")->AddComponent<Early>();
  GameObject::Create("P2")->AddComponent<Probe>();
  // The objects already exist, so a new order must also apply to live components. Creation order
  // was L1, P1, E1, P2; sorted by -32000, 0, 0 and 500 it becomes E1, P1, P2, L1, and the tie
  // between P1 and P2 keeps creation order.
  engine::SetExecutionOrder<Early>(-32000);
  engine::SetExecutionOrder<Late>(500);
  g_journal.clear();
  Engine::RunFrame(kFrame);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"E1.Start", "P1.Start", "P2.Start", "L1.Start", "E1.Update",
                                                 "P1.Update", "P2.Update", "L1.Update", "E1.LateUpdate",
                                                 "P1.LateUpdate", "P2.LateUpdate", "L1.LateUpdate"}));
  // A reset returns to the declared order.
  Engine::Reset();
  EXPECT_EQ(engine::GetExecutionOrder<Early>(), 0);
}

TEST_F(LifecycleTest, AFailingCallbackIsLoggedWithObjectAndTypeAndTheFrameGoesOn) {
  struct Faulty : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  // Created before B so that its exception comes ahead of B's Update. B.LateUpdate as the last
  // entry then proves that the rest of the frame still ran.
  GameObject::Create("Broken")->AddComponent<Faulty>();
  GameObject::Create("B")->AddComponent<Probe>();
  testsupport::LogCapture log;
  Engine::RunFrame(kFrame);
  EXPECT_TRUE(log.Contains("E Faulty.Update on 'Broken' failed: boom")) << (log.lines.empty() ? "" : log.lines[0]);
  EXPECT_EQ(g_journal.back(), "B.LateUpdate");
}

TEST_F(LifecycleTest, ActivationInsideAwakeOfAParentDoesNotDoubleWakeChildren) {
  // The parent's Awake deactivates the child: the child must not wake until it is activated.
  auto* tpl = GameObject::CreateTemplate("T");
  auto* child = GameObject::Create("C", &tpl->transform());
  child->AddComponent<Probe>();
  // The hook reaches the child through self, not through a captured pointer. It is copied with the
  // template, and on the copy self leads to the copy's own child.
  tpl->AddComponent<Probe>()->onAwake = [](Probe& self) {
    self.transform().GetChild(0)->gameObject().SetActive(false);
  };
  auto* copy = engine::Instantiate(tpl);
  ASSERT_NE(copy, nullptr);
  // Nothing from the template itself is noted, and the child's silence shows that its active state
  // is read after the parent's Awake, not before. Only the root's name gains (Clone).
  EXPECT_EQ(g_journal, (std::vector<std::string>{"T(Clone).Awake", "T(Clone).OnEnable"}));
  g_journal.clear();
  copy->transform().GetChild(0)->gameObject().SetActive(true);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
}

}  // namespace

namespace {

// Handles may outlive the engine state they were made in. After a reset they must read as absent,
// even once new objects fill the slots again.
TEST_F(LifecycleTest, AHandleKeptAcrossAResetNeverResolvesToANewObject) {
  engine::Handle<GameObject> stale = GameObject::Create("Old");
  engine::Handle<Probe> staleProbe = stale->AddComponent<Probe>();
  Engine::Reset();
  EXPECT_FALSE(stale);
  EXPECT_FALSE(staleProbe);
  for (int i = 0; i < 8; ++i) GameObject::Create("New")->AddComponent<Probe>();  // reuses the freed slots
  EXPECT_FALSE(stale);
  EXPECT_FALSE(staleProbe);
  // The first four entries show that Reset tears down live objects with OnDisable and OnDestroy.
  // The eight pairs after them come from the loop.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"Old.Awake", "Old.OnEnable", "Old.OnDisable", "Old.OnDestroy",
                                                 "New.Awake", "New.OnEnable", "New.Awake", "New.OnEnable",
                                                 "New.Awake", "New.OnEnable", "New.Awake", "New.OnEnable",
                                                 "New.Awake", "New.OnEnable", "New.Awake", "New.OnEnable",
                                                 "New.Awake", "New.OnEnable", "New.Awake", "New.OnEnable"}));
}

TEST_F(LifecycleTest, EnablingInsideCallbacksKeepsStartBeforeTheFirstCall) {
  // B starts disabled and is enabled by A's Update: B gets OnEnable at once, Start at the next
  // flush (the next frame's first step), and no Update or LateUpdate before it.
  auto* a = GameObject::Create("A")->AddComponent<Probe>();
  auto* b = GameObject::Create("B")->AddComponent<Probe>();
  // B was woken and enabled inside AddComponent. Disabling it before any frame leaves its Start
  // still owed, which is what the later frames check.
  b->SetEnabled(false);
  Engine::RunFrame(kFrame);
  g_journal.clear();
  Handle<Probe> hb = b;
  a->onUpdate = [hb](Probe& self) {
    Handle<Probe> target = hb;
    self.onUpdate = nullptr;
    target->SetEnabled(true);
  };
  // This frame's only fixed step is over before A's Update enables B, so B.Start has to wait.
  Engine::RunFrame(kFrame);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"A.FixedUpdate", "A.Update", "B.OnEnable", "A.LateUpdate"}));
  g_journal.clear();
  // Time reaches 3/60 = 0.05 s and passes the step at 0.04 s, so this frame has one step, and
  // B.Start comes ahead of it.
  Engine::RunFrame(kFrame);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                                 "A.LateUpdate", "B.LateUpdate"}));
}

}  // namespace
