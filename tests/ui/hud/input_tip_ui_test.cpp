// The input tips: which tips a run start and a new weapon queue, their timing on the game clock,
// dismissal by the named action, the setting that switches them off, and the startup probe's lines.
#include "ui/hud/input_tip_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/weapon_data.h"
#include "core/input/my_input_manager.h"
#include "core/input/scripted_input_backend.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/core/event.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/hud/hud_services.h"

namespace {

// Follows input tips from the events that queue them, through the wait, glyph and fade-in, to
// dismissal or expiry. RunState::A_RunStarted and weaponAdded fill tipQueue; Seconds then runs
// whole frames so the tip's routine can move on, and currentAction is set only while a press would
// count. Scripted input stands for the player. InputTipUi's hooks are static, so they must be set
// before Make, which activates the element, and cleared in TearDown. This constant is the frame
// length by which Seconds converts time into frames.
constexpr double kFrame = 1.0 / 60.0;

// Records the action it is given instead of drawing a glyph, so a test can read back which control
// the tip shows.
class GlyphStandIn : public engine::Component {
 public:
  std::string action;
};

class InputTipTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::paused = false;
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("SettingsControls", "jump", "Jump");
    testsupport::SetLocalizationEntry("SettingsControls", "slide", "Slide");
    testsupport::SetLocalizationEntry("SettingsControls", "aim", "Aim");
    // Part of every test's scene. Engine::Reset removes it, so the probe test has to create it
    // again after resetting.
    engine::GameObject::Create("Clock")->AddComponent<testsupport::ClockDriver>();
    HudServices::weaponAdded = &weaponAdded;
    InputTipUi::makeGlyphDisplay = [](engine::GameObject& slot) -> engine::Component* {
      return slot.AddComponent<GlyphStandIn>();
    };
    // The cast relies on the factory above, which creates no other type of glyph.
    InputTipUi::setGlyphAction = [](engine::Component& glyph, const std::string& action) {
      static_cast<GlyphStandIn&>(glyph).action = action;
    };
  }
  // Hooks set inside a test may capture its local weapons by reference, so none may survive it.
  // The launch extras are shared as well, and a leftover probe switch would make later tests log.
  void TearDown() override {
    HudServices::weaponAdded = nullptr;
    InputTipUi::makeGlyphDisplay = nullptr;
    InputTipUi::setGlyphAction = nullptr;
    InputTipUi::runStartedAlready = nullptr;
    InputTipUi::heldWeapons = nullptr;
    engine::LaunchExtras::Instance().Clear();
    MyTime::paused = false;
    testsupport::ClearLocalization();
    EngineTest::TearDown();
  }
  // The root stays inactive until group, label and glyph slot are assigned, so the tip wakes fully
  // wired. The x of 300 is where the slide-in must come to rest.
  InputTipUi* Make() {
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "InputTipUi");
    root->anchoredPosition = {300, 200};
    root->gameObject().SetActive(false);
    auto* tip = root->gameObject().AddComponent<InputTipUi>();
    tip->group = root->gameObject().AddComponent<engine::CanvasGroup>();
    tip->t_tip = engine::ui::CreateChild<engine::Label>(root->transform(), "Tip");
    tip->glyphSlot = &engine::ui::CreateChild(root->transform(), "Glyph")->gameObject();
    root->gameObject().SetActive(true);
    return tip;
  }
  // The caller keeps ownership; the event and the heldWeapons hook pass only raw pointers.
  std::unique_ptr<WeaponBase> Weapon(bool crosshair, int level) {
    auto data = std::make_shared<WeaponData>();
    data->hasCrosshair = crosshair;
    auto weapon = std::make_unique<WeaponBase>(data);
    weapon->level = level;
    return weapon;
  }
  // Rounds to the nearest frame, since a quotient such as 10.4 / kFrame may fall just below 624
  // and truncation would lose a frame.
  static void Seconds(double s) { engine::Engine::RunFrames(static_cast<int>(std::lround(s / kFrame))); }
  // Call this only after the tip has been given its glyph, because the pointer is not checked.
  std::string Action(InputTipUi& tip) { return static_cast<GlyphStandIn*>(tip.glyphContainer.get())->action; }

  testsupport::TestSaves saves;
  ScriptedInputBackend input;
  engine::Event<WeaponBase*> weaponAdded;
};

TEST_F(InputTipTest, ANewPlayerGetsJumpAtTenAndAHalfSecondsAndSlideFifteenAndAHalfAfterIt) {
  InputTipUi& tip = *Make();
  // No runs have been recorded in the saves, which is what makes this a new player.
  RunState::A_RunStarted.Raise();
  ASSERT_EQ(tip.tipQueue.size(), 2u);
  EXPECT_EQ(tip.tipQueue[0].tip, "Jump");
  EXPECT_EQ(tip.tipQueue[0].action, "Jump");
  Seconds(10.4);
  EXPECT_EQ(tip.group->alpha, 0);
  Seconds(0.3);
  EXPECT_GT(tip.group->alpha, 0) << "the jump tip fades in from 10.5 s";
  EXPECT_EQ(Action(tip), "Jump");
  EXPECT_EQ(tip.t_tip->text(), "Jump");
  EXPECT_TRUE(tip.currentAction.empty()) << "a press before it is fully shown does not count";
  EXPECT_LT(tip.GetComponent<engine::RectTransform>()->anchoredPosition.x, 300) << "sliding in from the left";
  // 11.3 s in: the fade that began at 10.5 s takes 0.6 s, so the tip is complete at 11.1 s and a
  // press counts from now on.
  Seconds(0.6);
  EXPECT_EQ(tip.currentAction, "Jump");
  EXPECT_EQ(tip.GetComponent<engine::RectTransform>()->anchoredPosition.x, 300);

  // Not dismissed: 5 s up, 0.5 s, the 0.6 s fade (gone about 17.2 s in); then slide waits 15.5 s.
  Seconds(6.0);
  EXPECT_TRUE(tip.currentAction.empty());
  EXPECT_EQ(tip.group->alpha, 0);
  // 32.3 s in, just short of 17.2 + 15.5 = 32.7 s. The next 0.6 s crosses that mark.
  Seconds(15.0);
  EXPECT_EQ(tip.group->alpha, 0);
  Seconds(0.6);
  EXPECT_GT(tip.group->alpha, 0);
  EXPECT_EQ(Action(tip), "Slide");
}

TEST_F(InputTipTest, JumpTurnsAShownTipGreenPopsItAndHidesItAfterTheFade) {
  InputTipUi& tip = *Make();
  // Shows a tip directly with no delay, without going through the queue.
  tip.SetTip("Jump", "Jump", 0);
  Seconds(0.2);
  // This tap lands during the fade-in and must be dropped, not remembered until the tip is ready.
  input.Tap(MyInputManager::Jump);
  Seconds(0.1);
  EXPECT_FALSE(tip.skipping) << "not yet fully shown";
  Seconds(1.0);
  ASSERT_EQ(tip.currentAction, "Jump");
  input.Tap(MyInputManager::Jump);
  Seconds(2 * kFrame);
  EXPECT_TRUE(tip.skipping);
  EXPECT_EQ(tip.t_tip->color, engine::Color(0, 1, 0, 1));
  EXPECT_GT(tip.transform().localScale().x, 1.15f) << "the pop to 1.25";
  // Paused: the pop settles on real time, the routine stands.
  MyTime::paused = true;
  // Two seconds would outlast the remaining 1.1 s of the routine, so a tip still at full alpha
  // proves that it stopped with the game.
  Seconds(2);
  EXPECT_NEAR(tip.transform().localScale().x, 1, 0.01f);
  EXPECT_EQ(tip.group->alpha, 1);
  MyTime::paused = false;
  Seconds(0.9);
  EXPECT_TRUE(tip.isShowingTip);
  Seconds(0.3);
  EXPECT_FALSE(tip.isShowingTip) << "0.5 s and the 0.6 s fade";
  EXPECT_EQ(tip.group->alpha, 0);
}

TEST_F(InputTipTest, AnAxisBeyondATenthDismissesToo) {
  InputTipUi& tip = *Make();
  tip.SetTip("Move", MyInputManager::MoveHorizontal.data(), 0);
  Seconds(1.2);
  input.SetAxis(MyInputManager::MoveHorizontal, 0.05f);
  Seconds(0.1);
  EXPECT_FALSE(tip.skipping);
  // A negative value shows that the size of the deflection counts, not its direction.
  input.SetAxis(MyInputManager::MoveHorizontal, -0.3f);
  Seconds(0.1);
  EXPECT_TRUE(tip.skipping);
}

TEST_F(InputTipTest, AVeteranGetsOnlyTheAimTipAndOnlyForACrosshairWeaponAtLevelOne) {
  saves.SetStat("runs", 3);
  InputTipUi& tip = *Make();
  RunState::A_RunStarted.Raise();
  EXPECT_TRUE(tip.tipQueue.empty());
  auto aimed = Weapon(true, 1), raised = Weapon(true, 2), plain = Weapon(false, 1);
  weaponAdded.Raise(aimed.get());
  weaponAdded.Raise(raised.get());
  weaponAdded.Raise(plain.get());
  weaponAdded.Raise(aimed.get());
  weaponAdded.Raise(nullptr);
  // Of the five raises only the two of the aimed weapon queue: level 2, no crosshair and null are
  // each passed over.
  ASSERT_EQ(tip.tipQueue.size(), 2u) << "every crosshair weapon at level 1, every time";
  EXPECT_EQ(tip.tipQueue[0].tip, "Aim");
  EXPECT_EQ(tip.tipQueue[0].action, "Aim");
  EXPECT_EQ(tip.tipQueue[0].extraDelay, 1);
}

TEST_F(InputTipTest, ShowTipsOffQueuesNothingAndSwitchedOffWhileWaitingDropsEachTip) {
  saves.saves.config->cfGameSettings.show_tips = 0;
  InputTipUi& tip = *Make();
  RunState::A_RunStarted.Raise();
  EXPECT_TRUE(tip.tipQueue.empty());
  // The setting is looked up when the run starts, so the same element queues tips once it is
  // switched on.
  saves.saves.config->cfGameSettings.show_tips = 1;
  RunState::A_RunStarted.Raise();
  ASSERT_EQ(tip.tipQueue.size(), 2u);
  Seconds(0.1);
  saves.saves.config->cfGameSettings.show_tips = 0;
  // Longer than both waits together, 10.5 + 15.5 = 26 s, so each tip has had its turn.
  Seconds(30);
  EXPECT_EQ(tip.group->alpha, 0);
  EXPECT_TRUE(tip.tipQueue.empty()) << "each was taken and dropped at its turn";
  EXPECT_FALSE(tip.isShowingTip);
}

TEST_F(InputTipTest, AnElementMadeAfterTheRunStartCatchesUp) {
  auto aimed = Weapon(true, 1);
  // Both hooks must be in place before Make, because the element asks for them as it wakes.
  InputTipUi::runStartedAlready = [] { return true; };
  InputTipUi::heldWeapons = [&] { return std::vector<WeaponBase*>{aimed.get()}; };
  InputTipUi& tip = *Make();
  ASSERT_EQ(tip.tipQueue.size(), 3u);
  EXPECT_EQ(tip.tipQueue[0].action, "Jump");
  EXPECT_EQ(tip.tipQueue[1].action, "Slide");
  EXPECT_EQ(tip.tipQueue[2].action, "Aim");
}

TEST_F(InputTipTest, TheStartupProbeLogsItsLinesOnlyWithItsSwitch) {
  {
    // The block ends this log capture before the second half begins, so the two sets of lines stay
    // apart.
    testsupport::LogCapture log;
    InputTipUi& tip = *Make();
    RunState::A_RunStarted.Raise();
    Seconds(4);
    EXPECT_FALSE(tip.diagnoseStartup);
    EXPECT_FALSE(log.Contains("Input tip startup"));
  }
  engine::Engine::Reset();
  engine::GameObject::Create("Clock")->AddComponent<testsupport::ClockDriver>();
  // Has to be stored before Make, since the probe already logs while the element wakes.
  engine::LaunchExtras::Instance().PutBoolean(InputTipUi::startupProbeSwitch, true);
  saves.SetStat("runs", 1);
  testsupport::LogCapture log;
  InputTipUi& tip = *Make();
  EXPECT_TRUE(tip.diagnoseStartup);
  EXPECT_TRUE(log.Contains("I Input tip startup: Awake subscribed"));
  RunState::A_RunStarted.Raise();
  EXPECT_TRUE(log.Contains("I Input tip startup: OnRunStarted save=True, stats=True, enabled=True"));
  EXPECT_TRUE(log.Contains("I Input tip startup: runs=1"));
  // Covers the reports at about 0, 3 and 6 s; the next would come at 9 s.
  Seconds(6.5);
  int states = 0;
  for (const std::string& line : log.lines)
    states += line.find("Input tip startup: enabled=True, paused=False") != std::string::npos;
  EXPECT_EQ(states, 3) << "every 3 s of real time, from the first frame";
  // Brings the total to 11.5 s, past the 11.1 s at which the jump tip is fully shown and can be
  // dismissed.
  Seconds(5.0);
  EXPECT_TRUE(log.Contains("Input tip startup: visible action=Jump, elapsed="));
  input.Tap(MyInputManager::Jump);
  Seconds(0.1);
  EXPECT_TRUE(log.Contains("Input tip startup: dismissed action=Jump, joystick0=False, elapsed="));
}

}  // namespace
