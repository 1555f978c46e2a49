// The "LEVEL UP" label: each level-up puts one over the player that flies off and is gone about a
// second later; without a player there is none.
#include "fx/level_up_label.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/run_state/run_state.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "player/player_xp.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "ui/framework/ui_animation_components.h"

namespace {

// Runs without a window: a headless renderer, and a localization table in memory that supplies the
// label's text. The player exists here just as a position, handed out through the
// RunState::playerPosition hook.
class LevelUpLabelTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("Game_HUD", "LEVEL_UP", "LEVEL UP");
    saved = RunState::playerPosition;
    // The lambda captures the fixture and reads `player` at each call, so a test brings the player
    // in by assigning the field. TearDown has to put the saved hook back before the fixture dies.
    RunState::playerPosition = [this] { return player; };
  }
  void TearDown() override {
    RunState::playerPosition = saved;
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  static int Labels() {
    int n = 0;
    // Inactive labels are left out, so one that is hidden rather than destroyed counts as gone
    // too.
    for (FadeWorldUi* f : engine::FindObjectsOfType<FadeWorldUi>())
      n += f->gameObject().activeInHierarchy() ? 1 : 0;
    return n;
  }
  // Empty stands for no player.
  std::optional<engine::Vector3> player;
  std::function<std::optional<engine::Vector3>()> saved;
};

TEST_F(LevelUpLabelTest, EachLevelUpPutsOneFlyingLabelOverThePlayer) {
  engine::GameObject::Create("EffectManager")->AddComponent<LevelUpLabel>();
  PlayerXp::A_LevelUp.Raise(2);
  EXPECT_EQ(Labels(), 0) << "no player, no label";
  player = engine::Vector3(4, 0, 1);
  PlayerXp::A_LevelUp.Raise(3);
  ASSERT_EQ(Labels(), 1);
  FadeWorldUi* label = engine::FindObjectsOfType<FadeWorldUi>().front();
  // 2.5 above the player: (4, 0, 1) gives (4, 2.5, 1).
  EXPECT_EQ(label->transform().position(), engine::Vector3(4, 2.5f, 1));
  auto* text = label->damageText.get();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(static_cast<engine::Label*>(text)->text(), "LEVEL UP");
  engine::Engine::RunFrames(30);
  EXPECT_GT(label->transform().position().y, 2.5f) << "it flies up";
  engine::Engine::RunFrames(45);  // 1.25 s
  EXPECT_EQ(Labels(), 0) << "gone about a second after";
}

}  // namespace
