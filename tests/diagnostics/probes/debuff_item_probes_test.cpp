// The ice crystal probe on a booted stage: it follows the freeze in game time for at most 10 s of
// real time, and a target that leaves the stage ends the wait.
#include "diagnostics/probes/debuff_item_probes.h"

#include <gtest/gtest.h>

#include <string>

#include "core/time/my_time.h"
#include "diagnostics/booted_stage.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "player/my_player.h"
#include "world/map_generation_controller.h"

namespace {

class IceCrystalProbe : public harnesstest::BootedStageTest {
 protected:
  // Boots, stops the waves and starts the probe; the probe's Goblin is frozen after 1.5 s.
  void StartProbe() {
    Boot();
    ASSERT_TRUE(EnemyManager::Instance);
    EnemyManager::Instance->enabledWaves = false;
    // Until the player stands on the generated stage, as when the dispatcher starts the probe.
    RunSeconds(3);
    for (Enemy* enemy : engine::FindObjectsOfType<Enemy>()) enemy->ReleaseToPool();
    MyPlayer* player = MyPlayer::Instance.get();
    ASSERT_TRUE(player);
    auto* controller = engine::FindObjectOfType<MapGenerationController>();
    ASSERT_NE(controller, nullptr);
    started = Now();
    controller->StartRoutine(debuffprobes::ProbeIceCrystal(*player));
    RunSeconds(1.5);
    ASSERT_EQ(Count("Ice crystal probe"), 0);
    for (Enemy* enemy : engine::FindObjectsOfType<Enemy>())
      if (enemy->HasDebuff(EDebuff::Freeze)) target = enemy;
    ASSERT_TRUE(target.get()) << "no frozen probe target";
  }
  std::string Line() const {
    const auto found = With("Ice crystal probe:");
    return found.size() == 1 ? found[0].text : std::string();
  }
  float started = 0;
  engine::Handle<Enemy> target;
};

TEST_F(IceCrystalProbe, APausedFreezeIsFollowedFor10RealSecondsAndThePauseIsNotCounted) {
  StartProbe();
  MyTime::Pause();
  RunSeconds(11);
  MyTime::Unpause();
  const auto found = With("Ice crystal probe:");
  ASSERT_EQ(found.size(), 1u);
  // The deadline is 10 s after the two physics steps that follow the hit at about 1 s.
  EXPECT_NEAR(found[0].time - started, 11.0f, 0.3f);
  EXPECT_NE(found[0].text.find("active=True"), std::string::npos) << found[0].text;
  EXPECT_NE(found[0].text.find("remaining=True"), std::string::npos) << found[0].text;
  EXPECT_NE(found[0].text.find("targetActive=True"), std::string::npos) << found[0].text;
  // About half a second of play before the pause; none of the paused ten seconds.
  const auto at = found[0].text.find("elapsedGame=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(std::stof(found[0].text.substr(at + 12)), 1.0f) << found[0].text;
}

TEST_F(IceCrystalProbe, ATargetThatLeavesTheStageEndsTheWait) {
  StartProbe();
  target->ReleaseToPool();
  RunSeconds(0.3);
  const std::string line = Line();
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find("remaining=False"), std::string::npos) << line;
  EXPECT_NE(line.find("targetActive=False"), std::string::npos) << line;
}

}  // namespace
