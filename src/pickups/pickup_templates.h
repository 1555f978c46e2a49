#pragma once
// The stage's templates of pickups, coins, silver, powerups and their small effects: primitive
// meshes in the kind's colours, so they read in the window (experience tiers by colour and size,
// coins by size, powerups by their glow and icon colour).
#include "engine/core/core.h"

struct PickupTemplates {
  static constexpr float pickupColliderRadius = 0.25f;  // world units; the merge reach adds it

  static engine::GameObject* Xp();
  static engine::GameObject* Gold();  // a MoneyFlying coin
  static engine::GameObject* Silver();
  static engine::GameObject* Powerup();
  static engine::GameObject* PickupFlash();
  static engine::GameObject* GoldBurst();
  static engine::GameObject* Orb();
  // The player's pickup sphere, a trigger child tagged as the player.
  static engine::GameObject* AttachDetectPickups(engine::GameObject& player);
};
