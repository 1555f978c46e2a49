// The shrine sweep on the booted program's first stage (seed 31: a magnet, a moai and a
// merchant): the movement, water and lava checks leave every value they saved as it was and no
// diagnostic object behind, and the sweep runs its course to the merchant's purchase; its
// collision check puts everything back also when the collision test throws.
#include "diagnostics/probes/shrine_sweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/data/weapon_data.h"
#include "core/util/my_random.h"
#include "diagnostics/booted_stage.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/shrine_sweep_health.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/ui/ui.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "ui/hud/water_filter_ui.h"

namespace {

using Probe = harnesstest::BootedStageTest;

// What the movement, water and lava checks save and put back.
struct Saved {
  engine::Vector3 velocity;
  bool gravity = false, pushed = false, onLadder = false, onLadderLastFrame = false, underwater = false,
       invincible = false;
  float resetPushCounter = 0, pushMultiplier = 0, damageCooldown = 0, shield = 0, overheal = 0,
        filterAlpha = -1;
  engine::Transform* ladder = nullptr;
  engine::Vector3 ladderNormal, ladderWishDir, ladderWallVec;
  int ladderRefreshCount = 0, resetJumpCounter = 0, hp = 0;
  engine::Color tint;

  static Saved Read() {
    Saved s;
    MyPlayer& player = *MyPlayer::Instance;
    PlayerMovement& m = *player.Movement();
    PlayerHealth& h = *player.inventory->playerHealth;
    s.velocity = m.GetRb()->velocity();
    s.gravity = m.GetRb()->useGravity();
    s.pushed = m.pushed;
    s.resetPushCounter = m.resetPushCounter;
    s.pushMultiplier = m.pushMultiplier;
    s.ladder = m.ladder.get();
    s.ladderNormal = m.ladderNormal;
    s.ladderWishDir = m.ladderWishDir;
    s.ladderWallVec = m.ladderWallVec;
    s.onLadderLastFrame = m.onLadderLastFrame;
    s.ladderRefreshCount = m.ladderRefreshCount;
    s.resetJumpCounter = m.resetJumpCounter;
    s.onLadder = m.onLadder;
    s.underwater = m.isUnderwater;
    s.damageCooldown = h.damageCooldown;
    s.invincible = player.isInvincible;
    s.hp = h.hp;
    s.shield = h.shield;
    s.overheal = h.overheal;
    if (WaterFilterUI* filter = engine::FindObjectOfType<WaterFilterUI>()) {
      if (filter->group) s.filterAlpha = filter->group->alpha;
      if (filter->i_color) s.tint = filter->i_color->color;
    }
    return s;
  }
  bool operator==(const Saved&) const = default;
};

TEST_F(Probe, TheSweepsMovementChecksPutBackWhatTheySavedAndLeaveNoDiagnosticObject) {
  beforeRun = [] {
    engine::Random::InitState(31);
    MyRandom::random = std::make_unique<engine::SystemRandom>(31);
  };
  // Read in the same frame: before the movement checks (the pause line) and after the lava's
  // clean-up (the level health line that follows it).
  std::unique_ptr<Saved> before, after;
  std::vector<std::string> left;
  const auto token = engine::Log::AddListener([&](engine::LogLevel, std::string_view message) {
    if (message.starts_with("Natural Fire Staff hit effect probe:"))
      before = std::make_unique<Saved>(Saved::Read());
    if (message.starts_with("Level health probe:")) {
      after = std::make_unique<Saved>(Saved::Read());
      for (const char* name : {"DiagnosticJumpPad", "DiagnosticNonPlayer", "DiagnosticLadder",
                               "DiagnosticWater", "DiagnosticLava"})
        if (engine::GameObject::Find(name)) left.emplace_back(name);
    }
  });
  Boot({"--ez", "quillrun_shrine_probe", "true", "--ez", "quillrun_original_forest", "true"});
  RunSeconds(12.5);
  engine::Log::RemoveListener(token);
  ASSERT_TRUE(before && after) << "the sweep ran its movement checks";
  EXPECT_TRUE(*after == *before);
  EXPECT_EQ(after->velocity, before->velocity);
  EXPECT_EQ(after->hp, before->hp);
  EXPECT_EQ(after->ladder, before->ladder);
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_EQ(Count("Water probe: playerEnter=1, playerExit=1, cameraEnter=1, cameraExit=1"), 1);
  EXPECT_EQ(Count("Lava probe: playerEnter=1, playerExit=1, cameraEnter=1, cameraExit=1"), 1);

  RunSeconds(6);
  EXPECT_EQ(Count("Item description probe:"), 4);
  for (const auto& line : With("Item description probe:"))
    EXPECT_EQ(line.text.find("Missing localization"), std::string::npos) << line.text;
  ASSERT_EQ(Count("Shady purchase probe: offers="), 1) << "the course ran to its last line";
  EXPECT_EQ(Count("Pause confirmation probe: exit=True, restart=True, accepted=1, remaining=0"), 1);
  EXPECT_FALSE(HasError());
}

// A collision test that fails half-way (the on-hit items the hit runs throw) still puts the
// shared weapon data, the target's health and both probe objects back before the error goes on.
TEST_F(Probe, ACollisionCheckWhoseTestThrowsStillPutsBackTheWeaponDataTheTargetAndItsObjects) {
  beforeRun = [] {
    engine::Random::InitState(31);
    MyRandom::random = std::make_unique<engine::SystemRandom>(31);
  };
  Boot();
  RunSeconds(1);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->weaponInventory);
  ASSERT_FALSE(player->inventory->weaponInventory->weapons.empty());
  WeaponBase* weapon = player->inventory->weaponInventory->weapons.front().second.get();
  ASSERT_TRUE(weapon && weapon->weaponData);
  WeaponData& data = *weapon->weaponData;
  // Values the check's own (Pierce, bouncing) would visibly overwrite.
  const EAmplificationMode savedMode = data.amplificationMode;
  const bool savedBounce = data.canBounce;
  data.amplificationMode = EAmplificationMode::ShieldStack;
  data.canBounce = false;
  engine::Handle<Enemy> target =
      SpawnDiagnosticEnemy(EEnemy::Goblin, OffsetFromPlayer(*player, kWorldRight, 8));
  ASSERT_TRUE(target && target->collider);
  engine::Engine::RunFrames(2);
  const float hp = target->hp;
  const std::function<void(DamageContainer&)> onHitItems = Enemy::runPlayerOnHitItems;
  int hits = 0;
  Enemy::runPlayerOnHitItems = [&hits](DamageContainer&) {
    ++hits;
    throw std::runtime_error("on-hit items failed");
  };
  EXPECT_THROW(ShrineSweepHealth::Collision(*player, *target), std::runtime_error);
  Enemy::runPlayerOnHitItems = onHitItems;
  EXPECT_EQ(hits, 1) << "the first test reached the enemy";
  EXPECT_EQ(data.amplificationMode, EAmplificationMode::ShieldStack);
  EXPECT_FALSE(data.canBounce);
  ASSERT_TRUE(target);
  EXPECT_FLOAT_EQ(target->hp, hp) << "the diagnostic health went back";
  EXPECT_EQ(engine::GameObject::Find("ProjectileCollisionProbe"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("ProjectileCollisionProbeWall"), nullptr);
  EXPECT_EQ(Count("Ordinary projectile collision probe:"), 0) << "no line for a check that failed";
  data.amplificationMode = savedMode;
  data.canBounce = savedBounce;
}

}  // namespace
