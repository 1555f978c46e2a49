/*
 * Checks how repeated effects are held back: muzzle volume by burst interval, effect players by an
 * interval of game time, and hits and muzzles by per-weapon cooldown maps. Clock, maps and run
 * events are static, so the fixture resets them around each test, and tests move time by hand
 * through MyTime::Update.
 */
#include <gtest/gtest.h>

#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "fx/attack_muzzle.h"
#include "fx/effect_player.h"
#include "fx/fx_utility.h"
#include "support/game_statics.h"

namespace {

class EffectThrottlesTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
  }
  void TearDown() override {
    FxUtility::Cleanup();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
};

TEST_F(EffectThrottlesTest, MuzzleVolumeFallsWithFasterBursts) {
  const float step = 0.02f;
  EXPECT_FLOAT_EQ(AttackMuzzle::VolumeForInterval(0.4f, step), 1.0f);
  EXPECT_FLOAT_EQ(AttackMuzzle::VolumeForInterval(2.0f, step), 1.0f);
  EXPECT_FLOAT_EQ(AttackMuzzle::VolumeForInterval(step, step), 0.5f);
  // 0.21 is midway between 0.02 and 0.4, where a straight line from 0.5 to 1 would give exactly
  // 0.75.
  float mid = AttackMuzzle::VolumeForInterval(0.21f, step);
  EXPECT_GT(mid, 0.75f) << "out-circular: most of the volume is back half-way";
  EXPECT_LT(mid, 1.0f);
  EXPECT_LE(AttackMuzzle::VolumeForInterval(0.1f, step), AttackMuzzle::VolumeForInterval(0.2f, step));
}

TEST_F(EffectThrottlesTest, EffectPlaysOncePerIntervalOfGameTime) {
  auto* fx = engine::GameObject::Create("Fx")->AddComponent<EffectPlayer>();
  int played = 0;
  fx->A_Played.AddLambda([&] { ++played; });
  EXPECT_TRUE(fx->Play());
  EXPECT_FALSE(fx->Play());
  MyTime::Update(0.05f);
  EXPECT_FALSE(fx->Play());
  MyTime::Pause();
  MyTime::Update(1.0f);
  EXPECT_FALSE(fx->Play()) << "paused game time does not count";
  MyTime::Unpause();
  // Only 0.05 + 0.05 = 0.1 s counts, as the paused second adds nothing.
  MyTime::Update(0.05f);
  EXPECT_TRUE(fx->Play());
  EXPECT_EQ(played, 2);
}

TEST_F(EffectThrottlesTest, WeaponEffectCooldownsClearAtRunStart) {
  FxUtility::Init();
  MyTime::Update(1);  // a new weapon's entry is 0: its first effect needs game time past it
  EXPECT_TRUE(FxUtility::TryUseWeaponCooldown(EWeapon::Bow, 10));
  EXPECT_FALSE(FxUtility::TryUseWeaponCooldown(EWeapon::Bow, 10));
  EXPECT_TRUE(FxUtility::TryUseWeaponCooldown(EWeapon::Axe, 10)) << "per weapon";
  // Far ahead of the current time of 1, so only clearing can remove it. Bow's hit cooldown of 10
  // is likewise still running when the run starts.
  FxUtility::muzzleCooldowns[EWeapon::Bow] = 50;
  GameManager::A_RunStarted.Raise();
  EXPECT_TRUE(FxUtility::muzzleCooldowns.empty());
  EXPECT_TRUE(FxUtility::TryUseWeaponCooldown(EWeapon::Bow, 10));
}

}  // namespace
