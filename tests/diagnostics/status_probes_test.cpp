// The status family on a booted stage: a flex probe that finds no enemy writes its line after the
// full search and changes nothing.
#include "diagnostics/probes/status_probes.h"

#include <gtest/gtest.h>

#include "core/time/my_time.h"
#include "diagnostics/booted_stage.h"
#include "enemies/enemy_manager.h"
#include "items/passives/combat_passives.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "world/map_generation_controller.h"

namespace {

using StatusProbes = harnesstest::BootedStageTest;

TEST_F(StatusProbes, AFlexProbeWithNoEnemyWritesItsLineAfterTheSearchAndChangesNothing) {
  Boot();
  ASSERT_TRUE(EnemyManager::Instance);
  // Set before the routine starts, so no wave supplies an enemy during the search and ends it
  // early.
  EnemyManager::Instance->enabledWaves = false;
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory);
  // An odd marker value: if the probe wrote the ready time and did not put it back, 123.5 would be
  // gone.
  PassiveAbilityFlex::flexReadyAtTime = 123.5f;
  const bool hadFlex = dynamic_cast<PassiveAbilityFlex*>(player->inventory->passiveAbility.get()) != nullptr;
  const int hp = player->inventory->playerHealth->hp;
  auto* controller = engine::FindObjectOfType<MapGenerationController>();
  ASSERT_NE(controller, nullptr);
  const float started = Now();
  controller->StartRoutine(statusprobes::ProbeFlex(*player));
  // One second longer than the search, so the line has been written by now. The check below then
  // ties its time to five seconds after the start, within 0.05, which fails both for a probe that
  // gives up at once and for one that searches too long.
  RunSeconds(6);
  const auto none = With("Flex probe: no live enemy");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_NEAR(none[0].time - started, 5.0f, 0.05f);
  EXPECT_EQ(Count("Flex probe: bypassStopped"), 0);
  EXPECT_FLOAT_EQ(PassiveAbilityFlex::flexReadyAtTime, 123.5f);
  EXPECT_EQ(dynamic_cast<PassiveAbilityFlex*>(player->inventory->passiveAbility.get()) != nullptr, hadFlex);
  EXPECT_EQ(player->inventory->playerHealth->hp, hp);
}

}  // namespace
