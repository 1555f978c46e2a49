#pragma once
// The statistics rows of the player, its inventory and its items: experience, gold earned and
// spent, items picked up, evades, armour, lifesteal, deaths ("runs"), ice-cube freezes and Kevin's
// punches. Each counts in the run and in the lifetime statistics (TrackStats::AddValue). It also
// gives the statistics tracker its view of the stage player for the kill rows.
#include "core/enums/item.h"
#include "engine/core/event.h"

class PlayerHealth;
class PlayerInventory;
class PlayerXp;
class Enemy;
struct DamageContainer;

class PlayerRunStats {
 public:
  // Repeated Init calls leave one subscription each.
  static void Init();
  static void Cleanup();

  static void OnXpAdded(PlayerXp* xp, int amount);
  static void OnGoldChange(PlayerInventory* inventory, int change);
  static void OnItemAdded(EItem item);
  static void OnEvaded(engine::Handle<Enemy> enemy);
  static void OnTakeDamage(PlayerHealth* health, const DamageContainer& hit, bool shieldDamage);
  static void OnLifesteal(int amount);
  static void OnPlayerDied();
  static void OnIceCubeFreeze();
  static void OnKevinPunch(int times);
};
