// The rumble gate and the player's hurt and landing rumble: the setting gates and never scales.
#include <gtest/gtest.h>

#include <memory>

#include "core/data/damage_container.h"
#include "engine/launch/launch.h"
#include "fx/controller_shaker.h"
#include "platform/android/input/android_controller_vibration.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/stat_run.h"

namespace {

class Rumble : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::PlatformBridge::Instance().Reset();
    engine::PlatformBridge::Instance().SetDevices({{2, "Pad", engine::kSourceGamepad, true}});
    AndroidControllerVibration::warned = false;
    saves = std::make_unique<SaveManager>();
    ASSERT_TRUE(saves->Init());
    saves->config = std::make_unique<ConfigSaveFile>();
    testsupport::ResetStatStatics();
    engine::GameObject::Create("Shaker")->AddComponent<ControllerShaker>();
    run = std::make_unique<testsupport::StatRun>();
    health = std::make_unique<PlayerHealth>(*run->stats);
    health->hp = 50;
  }
  void TearDown() override {
    SaveManager::Instance = nullptr;
    saves.reset();
    health.reset();
    run.reset();
    engine::PlatformBridge::Instance().Reset();
    EngineTest::TearDown();
  }
  const std::vector<engine::VibrationRecord>& Sent() { return engine::PlatformBridge::Instance().vibrations(); }
  void Hurt() { PlayerHealth::A_TakeDamage.Raise(health.get(), DamageContainer{}, false); }
  std::unique_ptr<SaveManager> saves;
  std::unique_ptr<testsupport::StatRun> run;
  std::unique_ptr<PlayerHealth> health;
};

TEST_F(Rumble, VibrationSettingZeroRequestsNothingNotEvenAStop) {
  saves->config->cfControlSettings.controller_vibration = 0;
  Hurt();
  PlayerMovement::A_Landed.Raise(40);
  ControllerShaker::StopShakes();
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(engine::PlatformBridge::Instance().calls().empty()) << "not even the device list is asked for";
  EXPECT_FALSE(ControllerShaker::CanShake());
  SaveManager::Instance = nullptr;
  EXPECT_EQ(ControllerShaker::GetGlobalIntensity(), 0.0f);
}

TEST_F(Rumble, TheSettingGatesButNeverScales) {
  saves->config->cfControlSettings.controller_vibration = 0.3f;
  Hurt();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].effect.amplitude, 51);  // 0.2 x 255, not 0.06
  EXPECT_EQ(Sent()[0].effect.milliseconds, 150);
}

TEST_F(Rumble, HurtDeadAndLandingRequests) {
  struct Row { const char* what; std::function<void()> act; int amplitude; int64_t ms; };
  const Row rows[] = {
      {"hurt and alive", [&] { health->hp = 10; Hurt(); }, 51, 150},
      {"dead after the hit", [&] { health->hp = 0; Hurt(); }, 204, 1000},
      {"landing above 25", [] { PlayerMovement::A_Landed.Raise(25.5f); }, 20, 150},
  };
  for (const Row& r : rows) {
    const std::size_t before = Sent().size();
    r.act();
    ASSERT_EQ(Sent().size(), before + 1) << r.what;
    EXPECT_EQ(Sent().back().effect.amplitude, r.amplitude) << r.what;
    EXPECT_EQ(Sent().back().effect.milliseconds, r.ms) << r.what;
  }
  const std::size_t before = Sent().size();
  PlayerMovement::A_Landed.Raise(25);
  EXPECT_EQ(Sent().size(), before) << "a landing at exactly 25 does not rumble";
}

TEST_F(Rumble, WithoutAVibratorThereIsNothingToShake) {
  engine::PlatformBridge::Instance().SetDevices({});
  EXPECT_FALSE(ControllerShaker::CanShake());
  EXPECT_TRUE(ControllerShaker::Shake(EShakeMotor::Both, 0.7f, 0.25f));
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
