// The cactus hazard probe on a stage without cacti: once the player is ready it writes its missing
// line, the player there and the cactus not, and changes nothing.
#include "diagnostics/probes/enemy_attack_probes.h"

#include <gtest/gtest.h>

#include "diagnostics/booted_stage.h"
#include "enemies/enemy_manager.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "world/map_generation_controller.h"
#include "world/world_hazards.h"

namespace {

using AttackProbes = harnesstest::BootedStageTest;

TEST_F(AttackProbes, ACactusHazardProbeOnAStageWithoutCactiWritesItsMissingLine) {
  Boot();
  ASSERT_EQ(engine::FindObjectOfType<DamagePlayerCollider>(), nullptr) << "the forest grows no cacti";
  auto* controller = engine::FindObjectOfType<MapGenerationController>();
  ASSERT_NE(controller, nullptr);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->playerHealth);
  const int hp = player->inventory->playerHealth->hp;
  const bool waves = EnemyManager::Instance && EnemyManager::Instance->enabledWaves;
  controller->StartRoutine(attackprobes::ProbeCactusHazard());
  // The player is ready a few seconds into the stage (its rise, then its input).
  for (int i = 0; i < 20 && Count("Cactus hazard probe:") == 0; ++i) RunSeconds(0.5);
  const auto found = With("Cactus hazard probe:");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "Cactus hazard probe: missing player=False, cactus=True");
  EXPECT_EQ(player->inventory->playerHealth->hp, hp);
  EXPECT_EQ(EnemyManager::Instance && EnemyManager::Instance->enabledWaves, waves);
}

}  // namespace
