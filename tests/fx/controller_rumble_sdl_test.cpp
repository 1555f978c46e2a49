// The hurt rumble end to end on the desktop: the player is hurt, the rumble gate asks the phone's
// vibration service, the desktop bridge turns that into SDL rumble, and a virtual SDL game
// controller (SDL's own joystick layer, no hardware) receives it.
#include <gtest/gtest.h>

#include <memory>

#include "core/data/damage_container.h"
#include "engine/app/app.h"
#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/launch/launch.h"
#include "fx/controller_shaker.h"
#include "platform/android/input/android_controller_vibration.h"
#include "player/player_health.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/stat_run.h"

namespace {

class SdlRumble : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Input::Reset();
    engine::PlatformBridge::Instance().Reset();
    AndroidControllerVibration::warned = false;
    auto source = engine::CreateSdlInputSource();
    ASSERT_TRUE(source) << source.message();
    engine::Input::SetSource(std::move(source.value()));
    engine::InstallDesktopBridge();
    saves = std::make_unique<SaveManager>();
    ASSERT_TRUE(saves->Init());
    saves->config = std::make_unique<ConfigSaveFile>();
    saves->config->cfControlSettings.controller_vibration = 1;
    testsupport::ResetStatStatics();
    engine::GameObject::Create("Shaker")->AddComponent<ControllerShaker>();
    run = std::make_unique<testsupport::StatRun>();
    health = std::make_unique<PlayerHealth>(*run->stats);
  }
  void TearDown() override {
    SaveManager::Instance = nullptr;
    saves.reset();
    health.reset();
    run.reset();
    engine::PlatformBridge::Instance().Reset();
    engine::Input::Reset();
    EngineTest::TearDown();
  }
  // SDL reports a pad a frame or two after it is attached.
  bool WaitForControllers(std::size_t n) {
    for (int i = 0; i < 20 && engine::Input::controllers().size() < n; ++i) engine::Input::Sample(1.0f / 60.0f);
    return engine::Input::controllers().size() >= n;
  }
  void Hurt(float hpAfter) {
    health->hp = hpAfter;
    PlayerHealth::A_TakeDamage.Raise(health.get(), DamageContainer{}, false);
  }

  std::unique_ptr<SaveManager> saves;
  std::unique_ptr<testsupport::StatRun> run;
  std::unique_ptr<PlayerHealth> health;
};

TEST_F(SdlRumble, AVirtualControllerGetsTheHurtRumbleThroughTheDesktopBridge) {
  auto pad = engine::SdlVirtualController::Attach("Quillrun Rumble Pad");
  ASSERT_TRUE(pad) << pad.message();
  ASSERT_TRUE(WaitForControllers(1));
  ASSERT_TRUE(engine::Input::controllers()[0].canRumble);
  EXPECT_TRUE(ControllerShaker::CanShake()) << "the bridge lists the pad as a gamepad with a vibrator";
  EXPECT_TRUE(AndroidControllerVibration::Available());

  Hurt(10);
  ASSERT_EQ((*pad)->rumbles().size(), 1u);
  // 0.2 of full strength on both motors (amplitude 51 of 255).
  EXPECT_EQ((*pad)->rumbles()[0].low, 13107);
  EXPECT_EQ((*pad)->rumbles()[0].high, 13107);
  // Dead after the hit: 0.8.
  Hurt(0);
  ASSERT_EQ((*pad)->rumbles().size(), 2u);
  EXPECT_EQ((*pad)->rumbles()[1].low, 52428);
  // The stop reaches the pad as a zero rumble.
  ControllerShaker::StopShakes();
  ASSERT_EQ((*pad)->rumbles().size(), 3u);
  EXPECT_EQ((*pad)->rumbles()[2].low, 0);
  EXPECT_EQ((*pad)->rumbles()[2].high, 0);

  // The setting at 0: nothing reaches the pad.
  saves->config->cfControlSettings.controller_vibration = 0;
  Hurt(10);
  EXPECT_EQ((*pad)->rumbles().size(), 3u);
}

TEST_F(SdlRumble, TwoPadsBothRumbleAndUnpluggedOnesNoLonger) {
  auto first = engine::SdlVirtualController::Attach("Pad One");
  auto second = engine::SdlVirtualController::Attach("Pad Two");
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(WaitForControllers(2));
  Hurt(10);
  EXPECT_EQ((*first)->rumbles().size(), 1u);
  EXPECT_EQ((*second)->rumbles().size(), 1u);
  second = engine::Error{1, "unplugged"};
  for (int i = 0; i < 5; ++i) engine::Input::Sample(1.0f / 60.0f);
  ASSERT_EQ(engine::Input::controllers().size(), 1u);
  // (A different strength: SDL only extends a running rumble of the same strength.)
  Hurt(0);
  ASSERT_EQ((*first)->rumbles().size(), 2u);
  EXPECT_EQ((*first)->rumbles()[1].low, 52428);
}

}  // namespace
