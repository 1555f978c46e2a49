/*
 * Runs the screen transition, the black start overlay and the cinematic bars with fixed frame
 * steps and checks where they stand after a given number of frames. The fixture's listeners write
 * each transition event with its time into `events`, so order and timing can be compared as text.
 * A transition darkens, waits, runs its action and fades back in. Transition tests start from
 * Screen(), which first lets the opening fade finish and sets the clock's zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run/loading_screen.h"
#include "engine/loop/loop.h"
#include "fx/transition_ui.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "world/map_generation_controller.h"

namespace {

// At 0.05 s a frame, 10 frames are half a second; the frame counts below rest on this.
constexpr double kDt = 0.05;

class TransitionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Cleared before adding, so listeners left from elsewhere cannot run too. The new ones capture
    // this fixture, so TearDown has to clear them again before it is destroyed.
    TransitionUI::A_transitionStart.Clear();
    TransitionUI::A_transitionEnd.Clear();
    TransitionUI::A_MapTransitionStart.Clear();
    TransitionUI::A_transitionStart.AddLambda([this] { events.push_back("start@" + Now()); });
    TransitionUI::A_transitionEnd.AddLambda([this] { events.push_back("end@" + Now()); });
    TransitionUI::A_MapTransitionStart.AddLambda([this] { events.push_back("map@" + Now()); });
    LoadingScreen::isLoading = false;
  }
  void TearDown() override {
    TransitionUI::A_transitionStart.Clear();
    TransitionUI::A_transitionEnd.Clear();
    TransitionUI::A_MapTransitionStart.Clear();
    MapGenerationController::A_GenerationComplete.Clear();
    MapGenerationController::isGenerating = false;
    EngineTest::TearDown();
  }
  // A transition screen past its opening fade from black.
  TransitionUI* Screen(bool overlay = true) {
    auto* t = engine::GameObject::Create("Transition")->AddComponent<TransitionUI>();
    t->hasOverlay = overlay;
    Frames(1);  // the opening fade from black has begun
    EXPECT_GT(t->overlayAlpha, 0.9f);
    Frames(22);
    EXPECT_FLOAT_EQ(t->overlayAlpha, 0.0f);
    // Drops what the opening fade recorded and restarts the clock, so a test's first event reads
    // 0.00.
    events.clear();
    t0 = engine::Time::time();
    return t;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(kDt);
  }
  std::string Now() const {
    char b[16];
    // Two decimals hide float noise, so times can be compared as strings.
    std::snprintf(b, sizeof b, "%.2f", engine::Time::time() - t0);
    return b;
  }
  std::vector<std::string> events;
  float t0 = 0;
};

TEST_F(TransitionTest, LoadingAMapDarkensWaitsLoadsWaitsAFrameAndFadesIn) {
  int built = 0;
  engine::SceneManager::Register("Target", [&] { ++built; });
  TransitionUI* t = Screen();
  t->StartLoadingMap("Target");
  // A_transitionStart comes before A_MapTransitionStart.
  EXPECT_EQ(events, (std::vector<std::string>{"start@0.00", "map@0.00"}));
  Frames(5);  // 0.25 s: half dark
  EXPECT_NEAR(t->overlayAlpha, 0.5f, 0.01f);
  Frames(5);  // 0.5 s: dark, then the 0.5 s delay
  EXPECT_FLOAT_EQ(t->overlayAlpha, 1.0f);
  EXPECT_TRUE(t->IsTransitioning());
  // 19 frames make 0.95 s, just short of the 0.5 s fade plus 0.5 s delay. The next two pass 1 s,
  // so the check does not depend on rounding at the exact frame.
  Frames(9);
  EXPECT_EQ(built, 0);
  Frames(2);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Target");
  EXPECT_FALSE(t->IsTransitioning());
  // The end event is still missing here; it comes with the fade in, after the load.
  EXPECT_EQ(events.size(), 2u);
  Frames(23);
  EXPECT_FLOAT_EQ(t->overlayAlpha, 0.0f);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].substr(0, 4), "end@");
}

TEST_F(TransitionTest, ALoadAskedForDuringALoadIsIgnoredAndSaidOnce) {
  int first = 0, second = 0;
  engine::SceneManager::Register("First", [&] { ++first; });
  engine::SceneManager::Register("Second", [&] { ++second; });
  TransitionUI* t = Screen();
  testsupport::LogCapture log;
  t->StartLoadingMap("First");
  Frames(3);
  t->StartLoadingMap("Second");  // a second click on the menu button
  t->StartLoadingMap("Second");
  Frames(30);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  int said = 0;
  for (const std::string& line : log.lines) said += line.find("during another load") != std::string::npos ? 1 : 0;
  // Two calls were refused but only one message is logged.
  EXPECT_EQ(said, 1);
  // Once the first load has run, the next one goes ahead.
  t = TransitionUI::Instance.get();
  // The screen is fetched again through Instance, as the old pointer may not have survived the
  // scene change.
  ASSERT_NE(t, nullptr);
  t->StartLoadingMap("Second");
  Frames(30);
  EXPECT_EQ(second, 1);
}

TEST_F(TransitionTest, StoppingDuringTheDarkeningOrTheDelaySkipsTheActionButStillEnds) {
  // With 0.5 s of darkening and 0.5 s of delay, 3 frames stop in the first part and 14 in the
  // second.
  for (int stopAfter : {3, 14}) {  // 0.15 s (darkening), 0.7 s (delay)
    TearDown();
    SetUp();
    TransitionUI* t = Screen();
    bool ran = false;
    t->StartTransition([&] { ran = true; }, 0.5f, 0.5f);
    Frames(stopAfter);
    t->StopTransition();
    Frames(60);
    EXPECT_FALSE(ran) << stopAfter;
    EXPECT_FLOAT_EQ(t->overlayAlpha, 0.0f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].substr(0, 4), "end@");
  }
}

TEST_F(TransitionTest, WithoutAnOverlayTheTimingAndEventsStay) {
  std::vector<std::string> withOverlay;
  for (bool overlay : {true, false}) {
    TearDown();
    SetUp();
    TransitionUI* t = Screen(overlay);
    bool ran = false;
    t->StartTransition([&] { ran = true; }, 0.25f, 0);
    Frames(60);
    EXPECT_TRUE(ran);
    // The overlay run comes first and is the reference. Its strings contain times, so equality
    // covers the timing too.
    if (overlay) withOverlay = events;
    else EXPECT_EQ(events, withOverlay);
  }
}

TEST_F(TransitionTest, TheStartOverlayStaysBlackUntilGenerationCompletes) {
  // Set before the overlay exists, so that it finds a generation under way when it starts.
  MapGenerationController::isGenerating = true;
  auto* overlay = engine::GameObject::Create("HUD")->AddComponent<StartBlackOverlay>();
  Frames(1);
  EXPECT_TRUE(overlay->overlayEnabled);
  Frames(10);
  EXPECT_TRUE(overlay->overlayEnabled);
  MapGenerationController::isGenerating = false;
  MapGenerationController::A_GenerationComplete.Raise();
  Frames(1);
  EXPECT_FALSE(overlay->overlayEnabled);
}

TEST_F(TransitionTest, QuickResetsSwitchTheStartOverlayOff) {
  testsupport::TestSaves saves;
  saves.saves.config->cfGameSettings.super_quick_resets = 1;
  MapGenerationController::isGenerating = true;
  auto* overlay = engine::GameObject::Create("HUD")->AddComponent<StartBlackOverlay>();
  Frames(2);
  EXPECT_FALSE(overlay->overlayEnabled);
  // The whole object is switched off, not just its black image.
  EXPECT_FALSE(overlay->gameObject().activeSelf());
}

TEST_F(TransitionTest, CinematicBarsSlideInAndOut) {
  auto* bars = engine::GameObject::Create("HUD")->AddComponent<CinematicBars>();
  const float h = bars->barHeight;
  // A hidden bar sits one unit more than its own height away, so no edge of it shows.
  EXPECT_FLOAT_EQ(h, bars->topBar.height + 1);
  bars->Hide();  // hidden already: nothing
  EXPECT_FALSE(bars->IsShowing());
  bars->InstaShow();
  Frames(1);
  EXPECT_FLOAT_EQ(bars->topBar.y, 0);
  EXPECT_FLOAT_EQ(bars->bottomBar.y, 0);
  EXPECT_FLOAT_EQ(bars->canvasAlpha, 1);
  bars->Show();  // showing already: nothing
  EXPECT_FLOAT_EQ(bars->topBar.y, 0);
  bars->Hide();
  Frames(10);  // 0.5 s of a 1 s slide
  // Sliding out is linear: half the time gives half the way, with the bottom bar mirrored.
  EXPECT_NEAR(bars->topBar.y, 0.5f * h, 1e-3f);
  EXPECT_NEAR(bars->bottomBar.y, -0.5f * h, 1e-3f);
  EXPECT_NEAR(bars->canvasAlpha, 0.5f, 1e-3f);
  EXPECT_TRUE(bars->IsShowing());
  Frames(9);
  // The bars count as showing until the slide is over: still at 0.95 s, no longer at 1.05 s.
  EXPECT_TRUE(bars->IsShowing());
  Frames(2);
  EXPECT_FALSE(bars->IsShowing());
  // Sliding in: out of view at the start, OutCirc towards (0, 0).
  bars->Show();
  EXPECT_FLOAT_EQ(bars->topBar.y, h);
  Frames(10);
  // Sliding in is not linear: at half time sqrt(0.75) is about 0.866, so only about 0.134 of the
  // height is left.
  EXPECT_NEAR(bars->topBar.y, h * (1 - std::sqrt(1 - 0.25f)), 1e-3f);
}

}  // namespace
