// The whole-mix low-pass: pause window, slow motion, water and lava, and the danger level.
#include <gtest/gtest.h>

#include "core/effects/player_status_effects.h"
#include "fx/audio/audio_fixture.h"
#include "fx/audio/lowpass_controller.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "world/world_volumes.h"

namespace {

// The controller is wired by hand: its filter sits on the same object, and the mixer is the one
// the base fixture loaded, so that SetUp has to run first.
class Lowpass : public testsupport::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    engine::GameObject* go = engine::GameObject::Create("Lowpass");
    c = go->AddComponent<LowpassController>();
    c->filter = go->AddComponent<engine::AudioLowPassFilter>();
    c->audioMixer = engine::AudioSystem::mixer();
  }
  void TearDown() override {
    // Both statics point to components of this test's scene and must not reach the next test.
    MyPlayer::Instance = nullptr;
    UiManager::Instance = nullptr;
    AudioFixture::TearDown();
  }
  // A player with its effects component (kept asleep: only the danger value is read).
  PlayerEffects* Player(float danger) {
    engine::GameObject* go = engine::GameObject::Create("Player");
    go->SetActive(false);
    MyPlayer::Instance = go->AddComponent<MyPlayer>();
    PlayerEffects* e = go->AddComponent<PlayerEffects>();
    e->dangerValue = danger;
    return e;
  }
  void OpenPauseWindow() {
    engine::GameObject* ui = engine::GameObject::Create("Ui");
    // Only the manager's object is inactive. The pause window gets an active object of its own, so
    // it counts as open.
    ui->SetActive(false);
    UiManager* m = ui->AddComponent<UiManager>();
    UiManager::Instance = m;
    // The window is open while its own object is active.
    m->pause = engine::GameObject::Create("PauseWindow")->AddComponent<PauseUi>();
  }
  float Mixer(const char* name) {
    // Stays 0 when the mixer has no such parameter, and the expectation below fails as well.
    float v = 0;
    EXPECT_TRUE(engine::AudioSystem::mixer()->GetFloat(name, v));
    return v;
  }
  LowpassController* c = nullptr;
};

TEST_F(Lowpass, ThePauseWindowMuffles_ToFourteenHundredEvenInDanger) {
  // Full danger alone would give 900, so reading 1400 proves that the open window is decided
  // first.
  Player(1);
  OpenPauseWindow();
  EXPECT_EQ(c->GetDesiredCutoff(), 1400.0f);
  engine::Engine::RunFrame(0.1);
  // Eased at rate 6 on engine frame time, into all three parameters.
  const float expected = 22000 + (1400 - 22000) * 0.6f;
  // One 0.1 s frame at rate 6 covers 0.6 of the way: 22000 - 20600 * 0.6 = 9640.
  EXPECT_NEAR(c->lowpassFrequency, expected, 0.5f);
  for (const char* p : {"AmbienceLowpass", "GameSfxLowpass", "MusicLowpass"}) EXPECT_NEAR(Mixer(p), expected, 0.5f) << p;
  engine::Engine::RunFrames(120);
  EXPECT_NEAR(c->lowpassFrequency, 1400, 1);
}

TEST_F(Lowpass, DangerTargetsTheCutoffBetweenOpenAndNineHundred) {
  struct Row { float danger, target; };
  PlayerEffects* e = Player(0);
  // In between, the target is linear: danger 0.5 gives 22000 - 21100 * 0.5 = 11450. A straight
  // line would give 21789 at 0.01, but so small a danger is ignored, and 2 is held at the value
  // for 1.
  for (Row r : {Row{0, 22000}, Row{0.01f, 22000}, Row{0.5f, 11450}, Row{1, 900}, Row{2, 900}}) {
    e->dangerValue = r.danger;
    EXPECT_NEAR(c->GetDesiredCutoff(), r.target, 0.01f) << r.danger;
  }
}

TEST_F(Lowpass, SlowMotionMufflesWithoutTheEffectAndLeavingWaterWhileFrozenStaysMuffled) {
  MyTime::SetTimeScale(0.5f, 0);
  // No frame runs in this test, so the flag has to change within the time scale call itself.
  EXPECT_TRUE(c->isTimeFreeze);
  EXPECT_EQ(c->GetDesiredCutoff(), 1400.0f);
  MyTime::ResetTimeScale();
  EXPECT_FALSE(c->isTimeFreeze);
  EXPECT_EQ(c->GetDesiredCutoff(), 22000.0f);

  Water::A_CameraEnterWater.Raise(nullptr);
  EXPECT_EQ(c->GetDesiredCutoff(), 1400.0f);
  // Time slows while the camera is still under water. Leaving the water then removes only one of
  // two reasons to muffle, and the cutoff opens once the time scale is reset too.
  MyTime::SetTimeScale(0.2f, 0);
  Water::A_CameraExitWater.Raise(nullptr);
  EXPECT_EQ(c->GetDesiredCutoff(), 1400.0f);
  MyTime::ResetTimeScale();
  EXPECT_EQ(c->GetDesiredCutoff(), 22000.0f);
  // Lava raises its own events, without an argument, but they drive the same flag as water.
  Lava::A_CameraEnterWater.Raise();
  EXPECT_TRUE(c->isUnderwater);
  Lava::A_CameraExitWater.Raise();
  EXPECT_FALSE(c->isUnderwater);
}

TEST_F(Lowpass, WithoutFilterOrMixerNothingChanges) {
  c->filter = nullptr;
  // The open window would pull the cutoff toward 1400, so an unchanged 22000 shows that the update
  // is skipped without a filter.
  OpenPauseWindow();
  engine::Engine::RunFrames(30);
  EXPECT_EQ(c->lowpassFrequency, 22000.0f);
  EXPECT_EQ(Mixer("MusicLowpass"), 22000.0f);
}

}  // namespace
