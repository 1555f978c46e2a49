/*
 * Checks that static values registered with a scope go back to their declared values when that
 * scope, or one around it, is reset. Stage lies inside Run and Run inside Process, so a reset also
 * covers the scopes further in. Values are registered by the QR_SCOPE macro, by a ScopeMember or
 * by a hand-made ScopeEntry, and are identified by their address. They are statics and outlive a
 * single test, so the fixture resets Process, and with it everything else, before each one.
 */
#include "engine/core/scope.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/loop/loop.h"
#include "engine/routines/routines.h"
#include "support/engine_fixture.h"

namespace {

using engine::Scope;

// One value of each kind a game class keeps, in each scope.
struct Tally {
  // Each member is followed by a QR_SCOPE line that ties it to a scope. The initializer written
  // here is the value a reset has to bring back.
  static inline int processCount = 7;
  QR_SCOPE(Process, processCount);
  static inline int runCount = 3;
  QR_SCOPE(Run, runCount);
  static inline float stageTimer = 0.5f;
  QR_SCOPE(Stage, stageTimer);
  static inline std::vector<std::string> runNames{"first"};
  QR_SCOPE(Run, runNames);
  static inline std::function<int()> runHook;
  QR_SCOPE(Run, runHook);
  static inline engine::Event<int> A_StageEvent;
  QR_SCOPE(Stage, A_StageEvent);
  // A unique_ptr cannot be copied, so this member covers a type whose reset cannot rely on copying
  // back a saved value.
  static inline std::unique_ptr<int> runBox;
  QR_SCOPE(Run, runBox);
};

// Moves every member of Tally away from its declared value: the counts go from 7 to 17 and from 3
// to 4, the list grows to two names, and the hook, event and box are filled.
void Dirty() {
  Tally::processCount += 10;
  Tally::runCount += 1;
  Tally::stageTimer = 9.0f;
  Tally::runNames.push_back("second");
  Tally::runHook = [] { return 1; };
  Tally::A_StageEvent.AddLambda([](int) {});
  Tally::runBox = std::make_unique<int>(4);
}

class ScopeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ResetScope(Scope::Process);
  }
};

TEST_F(ScopeTest, EachResetRestoresItsScopeAndTheOnesInsideItToTheirDeclaredValues) {
  struct Row {
    Scope reset;
    bool process, run, stage;  // which scopes are back at their declared values afterwards
  };
  for (Row row : {Row{Scope::Stage, false, false, true}, Row{Scope::Run, false, true, true},
                  Row{Scope::Process, true, true, true}}) {
    SCOPED_TRACE(engine::ScopeName(row.reset));
    // Starts each row from the declared values. Without this the Stage row would leave
    // processCount at 17, and the next Dirty would make it 27.
    engine::ResetScope(Scope::Process);
    Dirty();
    engine::ResetScope(row.reset);
    EXPECT_EQ(Tally::processCount, row.process ? 7 : 17);
    EXPECT_EQ(Tally::runCount, row.run ? 3 : 4);
    EXPECT_EQ(Tally::runNames.size(), row.run ? 1u : 2u);
    EXPECT_EQ(static_cast<bool>(Tally::runHook), !row.run);
    EXPECT_EQ(Tally::runBox == nullptr, row.run);
    EXPECT_EQ(Tally::stageTimer, row.stage ? 0.5f : 9.0f);
    // The event's declared state is to have no subscribers, so a reset has to drop the lambda that
    // Dirty added.
    EXPECT_EQ(Tally::A_StageEvent.HasSubscribers(), !row.stage);
  }
  EXPECT_NE(engine::FindScoped(&Tally::runCount), nullptr);
  EXPECT_EQ(engine::FindScoped(&Tally::runCount)->scope, Scope::Run);
}

// Values registered by hand: a reset appends to the journal while `recording` is set.
struct Journal {
  // The entries stay registered after their test, so later resets run them as well; with the flag
  // off they leave no trace.
  static inline bool recording = false;
  static inline std::vector<std::string> order;
  // Never read for their values: they only give the four entries the distinct addresses that
  // registration needs.
  static inline int a = 0, b = 0, c = 0, d = 0;
  static void Register(Scope scope, int& value, const char* name) {
    engine::ScopeEntry e;
    e.scope = scope;
    e.address = &value;
    e.name = name;
    // Captures the pointer and not the text, which works because the names passed in are string
    // literals.
    e.reset = [name] {
      if (recording) order.push_back(name);
    };
    engine::RegisterScoped(std::move(e));
  }
};

TEST_F(ScopeTest, TheInnermostScopeGoesFirstAndEachScopeInReverseOfRegistration) {
  // The static makes registration happen once per process. If the test were repeated, a second
  // attempt would meet addresses that are already taken.
  static const bool registered = [] {
    Journal::Register(Scope::Run, Journal::a, "run a");
    Journal::Register(Scope::Stage, Journal::b, "stage b");
    Journal::Register(Scope::Run, Journal::c, "run c");
    Journal::Register(Scope::Stage, Journal::d, "stage d");
    return true;
  }();
  ASSERT_TRUE(registered);
  Journal::order.clear();
  Journal::recording = true;
  engine::ResetScope(Scope::Run);
  Journal::recording = false;
  // Registered as a, b, c, d with Run and Stage alternating. The Stage entries go first, newest to
  // oldest (d, b), followed by those of Run (c, a).
  EXPECT_EQ(Journal::order, (std::vector<std::string>{"stage d", "stage b", "run c", "run a"}));
}

TEST_F(ScopeTest, ASecondRegistrationOfAValueIsRefusedNamingIt) {
  testsupport::LogCapture log;
  const int before = engine::ScopedCount(Scope::Stage);
  // Asks for a different scope than the one runCount already has. The refusal must leave both the
  // Stage count and the original Run entry unchanged.
  engine::ScopeMember again(Scope::Stage, Tally::runCount, "runCount", "elsewhere.h", 12);
  EXPECT_FALSE(again.registered());
  EXPECT_EQ(engine::ScopedCount(Scope::Stage), before);
  EXPECT_EQ(engine::FindScoped(&Tally::runCount)->scope, Scope::Run);
  ASSERT_EQ(log.Errors(), 1);
  EXPECT_TRUE(log.Contains("runCount (elsewhere.h:12) is registered in the Run scope already as runCount ("));
  // The message also tells where the first registration stands. Only the file name is checked,
  // since the line number moves with every edit.
  EXPECT_TRUE(log.Contains("scope_test.cpp:"));
}

struct Reentrant {
  // Off except during the one test, so that resets made by other tests pass through the entry
  // without nesting.
  static inline bool armed = false;
  static inline int value = 0;
  static inline int nestedResets = 0;
};

TEST_F(ScopeTest, AResetAskedForDuringAResetIsRefusedAndLoggedOnce) {
  static const bool registered = [] {
    engine::ScopeEntry e;
    e.scope = Scope::Stage;
    e.address = &Reentrant::value;
    e.name = "reentrant";
    e.reset = [] {
      if (!Reentrant::armed) return;
      EXPECT_TRUE(engine::ResettingScope());
      engine::ResetScope(Scope::Process);
      // Refused like the call before it but without a second log entry. If it did run, this reset
      // function would be entered again and would go on nesting.
      engine::ResetScope(Scope::Stage);
      ++Reentrant::nestedResets;
    };
    return engine::RegisterScoped(std::move(e));
  }();
  ASSERT_TRUE(registered);
  // Away from its declared 7, so a nested Process reset that got through would show.
  Tally::processCount = 99;
  testsupport::LogCapture log;
  Reentrant::armed = true;
  engine::ResetScope(Scope::Stage);
  Reentrant::armed = false;
  EXPECT_EQ(Reentrant::nestedResets, 1);
  EXPECT_EQ(Tally::processCount, 99) << "the nested Process reset ran";
  ASSERT_EQ(log.Errors(), 1);
  EXPECT_TRUE(
      log.Contains("ResetScope(Process) was asked for while the Stage scope is being reset; refused"));
  EXPECT_FALSE(engine::ResettingScope());
  // The next reset works again.
  Tally::runCount = 50;
  // Being refused must not leave the engine believing that a reset is still in progress.
  engine::ResetScope(Scope::Run);
  EXPECT_EQ(Tally::runCount, 3);
}

// A stage's component held by a static, with a routine that reads the static every frame.
class Spinner : public engine::Component {
 public:
  static inline engine::Handle<Spinner> Instance;
  QR_SCOPE(Stage, Instance);
  static inline int turns = 0;
  QR_SCOPE(Stage, turns);

  engine::Routine Spin() {
    // Has no end of its own: it stops only when something outside stops it, which is what the test
    // relies on.
    for (;;) {
      co_await engine::NextFrame();
      // Once the stage is reset this would touch state that is gone.
      EXPECT_TRUE(Instance.get() == this) << "the routine ran on after its scope's reset";
      ++turns;
    }
  }
};

TEST_F(ScopeTest, AResetStopsTheRoutinesOfTheComponentsItsValuesHold) {
  Spinner* spinner = engine::GameObject::Create("Spinner")->AddComponent<Spinner>();
  Spinner::Instance = spinner;
  engine::RoutineHandle routine = spinner->StartRoutine(spinner->Spin());
  engine::Engine::RunFrames(3, 1.0 / 60.0);
  ASSERT_TRUE(engine::IsRoutineRunning(routine));
  // Asks only for some progress, so the test does not depend on the exact frame in which the
  // routine first resumes.
  ASSERT_GT(Spinner::turns, 0);

  // The spinner object itself is not destroyed here. The reset finds it through the handle in
  // `Instance`, stops its routines and empties the handle.
  engine::ResetScope(Scope::Stage);
  EXPECT_FALSE(engine::IsRoutineRunning(routine));
  EXPECT_EQ(Spinner::Instance.get(), nullptr);
  engine::Engine::RunFrames(3, 1.0 / 60.0);
  // The reset put the count back to 0, and three more frames leave it there, so the routine did
  // not resume even once.
  EXPECT_EQ(Spinner::turns, 0);
}

}  // namespace
