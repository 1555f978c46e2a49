/*
 * A landing raised on PlayerMovement::A_Landed has to end as the EffectManager's effect at the
 * player's feet and then vanish. The hub fills the static hooks of PlayerHealth while it lives;
 * with a PlayerHealth alive, a landing of 60 shows a copy of the hub's template and one of 20
 * shows none. Because the event, the hooks and the movement's instance are static, the fixture
 * resets run state on both sides of the test.
 */
#include "fx/effect_manager.h"

#include <gtest/gtest.h>

#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "support/game_statics.h"
#include "support/stat_run.h"

namespace {

class HardLandingEffectTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStatStatics();
    PlayerMovement::A_Landed.Clear();
  }
  void TearDown() override {
    engine::Engine::Reset();
    // The test points Instance at a component of its own, which goes with the engine's reset, so
    // the pointer is dropped here.
    PlayerMovement::Instance.Reset();
    PlayerMovement::A_Landed.Clear();
    testsupport::ResetRunCoreStatics();
  }
};

TEST_F(HardLandingEffectTest, AHardLandingShowsTheHubsEffectAtTheFeetForItsLifetime) {
  auto* hub = engine::GameObject::Create("Effects")->AddComponent<EffectManager>();
  ASSERT_TRUE(PlayerHealth::playerLandHard) << "the hub installs the health's hooks while it lives";
  EXPECT_TRUE(PlayerHealth::popupText);
  EXPECT_EQ(hub->PlayerLandHard(), nullptr) << "no game manager, movement or effect yet";
  hub->playerLandHard = engine::GameObject::CreateTemplate("HardLanding");
  engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  EXPECT_EQ(hub->PlayerLandHard(), nullptr) << "no player movement";
  auto* movement = engine::GameObject::Create("Player")->AddComponent<PlayerMovement>();
  PlayerMovement::Instance = movement;
  movement->transform().SetPosition({4, 3, 2});

  testsupport::StatRun run;
  PlayerHealth health(*run.stats);
  PlayerMovement::A_Landed.Raise(20);  // below the threshold: nothing
  EXPECT_EQ(engine::GameObject::Find("HardLanding(Clone)"), nullptr);
  PlayerMovement::A_Landed.Raise(60);
  engine::GameObject* shown = engine::GameObject::Find("HardLanding(Clone)");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->transform().position(), movement->GetRbFeetPosition());
  // 150 frames of 1/60 s are 2.5 s, so the effect's lifetime has to end within that.
  engine::Engine::RunFrames(150, 1.0 / 60);
  EXPECT_EQ(engine::GameObject::Find("HardLanding(Clone)"), nullptr) << "gone after its lifetime";

  engine::Destroy(hub->gameObject());
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(PlayerHealth::playerLandHard);
  EXPECT_FALSE(PlayerHealth::popupText);
}

}  // namespace
