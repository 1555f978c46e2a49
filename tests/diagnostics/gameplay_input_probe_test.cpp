// The gameplay input probe on the booted program's first stage, started by its launch switch
// through the stage dispatcher: two minutes of samples with the player kept safe, the pause
// window's and the HUD's extra lines while it runs, and everything put back at its end.
#include "diagnostics/harness/gameplay_input_probe.h"

#include <gtest/gtest.h>

#include "combat/weapon_base.h"
#include "core/time/my_time.h"
#include "diagnostics/booted_stage.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

using Probe = harnesstest::BootedStageTest;

TEST_F(Probe, TheGameplayInputProbeSamplesTwoMinutesWithThePlayerKeptSafeAndPutsEverythingBack) {
  Boot({"--ez", "quillrun_gameplay_input_probe", "true", "--ez", "quillrun_fixed_movement_probe", "true",
        "--ez", "quillrun_gameplay_triggers_probe", "true"});
  EXPECT_FALSE(AndroidGameplayInputProbe::Active());
  RunSeconds(12.5);
  ASSERT_EQ(Count("Gameplay input probe: ready pos="), 1) << "the dispatcher started it";
  EXPECT_NE(With("Gameplay input probe: ready pos=")[0].text.find("paused=False"), std::string::npos);
  EXPECT_TRUE(AndroidGameplayInputProbe::Active());
  ASSERT_NE(engine::GameObject::Find("Android gameplay input probe"), nullptr);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->weaponInventory);
  EXPECT_TRUE(player->isInvincible);
  EXPECT_FALSE(EnemyManager::Instance->enabledWaves);
  EXPECT_EQ(SaveManager::Instance->config->cfControlSettings.hold_aim, 1) << "the trigger variant holds aim";
  const WeaponInventory& weapons = *player->inventory->weaponInventory;
  ASSERT_FALSE(weapons.weapons.empty());
  bool sniper = false;
  for (const auto& [kind, weapon] : weapons.weapons) {
    EXPECT_FALSE(weapon->enabled) << engine::EnumName(kind) << " is switched off";
    sniper = sniper || kind == EWeapon::Sniper;
  }
  EXPECT_TRUE(sniper) << "the trigger variant gives a Sniper";
  EXPECT_GE(Count("Neutral movement probe: fixed="), 1) << "idle steps before any movement input";
  EXPECT_EQ(Count("Fixed movement probe: "), 0);

  // Rising fast makes a sample an active one: the ground and the movement lines.
  const int movementLines = Count("Gameplay input probe: x=");
  engine::Rigidbody* body = player->Movement()->GetRb();
  body->SetVelocity({0, 9, 0});
  RunSeconds(0.25);
  EXPECT_GE(Count("Ground diagnostic: collider="), 1);
  EXPECT_GT(Count("Gameplay input probe: x="), movementLines);

  // The pause window writes its lines, and the next sample sees the pause.
  PauseUi* pause = UiManager::Instance->pause.get();
  ASSERT_NE(pause, nullptr);
  pause->Pause();
  ASSERT_TRUE(pause->IsPaused());
  RunSeconds(0.3);
  EXPECT_EQ(Count("Gameplay input probe pause enable: frame="), 1);
  EXPECT_EQ(Count("Gameplay input probe pause: paused=True, menu=True, main=True"), 1);
  pause->Resume();
  RunSeconds(0.3);
  EXPECT_EQ(Count("Gameplay input probe pause disable: frame="), 1);
  EXPECT_EQ(Count("Gameplay input probe pause: paused=False, menu=False, main=False"), 1);

  // Two minutes of real time after its start it finishes and puts the player back.
  RunSeconds(105, 1.0 / 20);
  EXPECT_EQ(Count("Gameplay input probe: finished moved="), 0) << "still within its two minutes";
  EXPECT_TRUE(AndroidGameplayInputProbe::Active());
  RunSeconds(15, 1.0 / 20);
  EXPECT_EQ(Count("Gameplay input probe: finished moved="), 1);
  EXPECT_FALSE(AndroidGameplayInputProbe::Active());
  EXPECT_EQ(engine::GameObject::Find("Android gameplay input probe"), nullptr);
  // The probe's own lock is gone; an enemy that reached the player since then may only have left
  // the short invincibility of an ordinary hit.
  EXPECT_LT(player->damageCooldownOverAtTime, MyTime::time + 1.0f);
  if (player->isInvincible) EXPECT_GT(player->damageCooldownOverAtTime, MyTime::time);
  EXPECT_TRUE(EnemyManager::Instance->enabledWaves);
  EXPECT_EQ(SaveManager::Instance->config->cfControlSettings.hold_aim, 0);
  for (const auto& [kind, weapon] : weapons.weapons) EXPECT_TRUE(weapon->enabled) << engine::EnumName(kind);
  // Without it the pause window writes nothing extra.
  pause->Pause();
  RunSeconds(0.1);
  EXPECT_EQ(Count("Gameplay input probe pause enable: frame="), 1);
  pause->Resume();
}

}  // namespace
