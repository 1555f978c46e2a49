/*
 * Sets the player's defence stats to extreme values, deals or receives small hits and logs the
 * resulting health and shield. Stats are changed through named modifiers and have to be applied
 * before a hit for the log to reflect them. The evade and regeneration routines also turn off
 * player and enemy collisions until they end. Modifiers, items and health values stay as the
 * routines leave them.
 */
#include "diagnostics/probes/defence_probes.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/data/damage_container.h"
#include "core/data/stat_modifier.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "core/util/my_random.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "engine/log/log.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"

using engine::Vector3;

namespace defenceprobes {

namespace {

// A named moving modifier of the player's stat inventory, replacing one of the same name; the
// stat holds its new value at once.
void MovingStat(PlayerInventory& inventory, const std::string& name, EStat stat, float value) {
  auto modifier = std::make_shared<StatModifier>();
  modifier->stat = stat;
  modifier->modifyType = EStatModifyType::Flat;
  modifier->modification = value;
  inventory.statInventory->ChangeMovingStat(name, modifier);
}

// The stat inventory ticks first and the player stats are rebuilt after it, so values read next
// include the modifiers just set.
void ApplyMovingStats(PlayerInventory& inventory) {
  inventory.statInventory->Tick();
  inventory.playerStats->ForceUpdateStats();
}

// Leaves out itemInventory, which only the lifesteal probe needs and checks for itself.
bool HasDefenceParts(const MyPlayer& player) {
  const PlayerInventory* inventory = player.inventory.get();
  return inventory && inventory->statInventory && inventory->playerStats && inventory->playerHealth;
}

// Player and enemy bodies pass through each other for the probe; Restore puts the rule back.
void SeparateBodies(SavedLayerCollision& rule) {
  rule.Save(engine::LayerMask::NameToLayer("Player"), engine::LayerMask::NameToLayer("Enemy"));
  rule.Set(true);
}

// Fixes all the arguments that do not vary between probes, so two hits differ only in damage,
// source and flags.
void Hit(PlayerHealth& health, float damage, const std::string& source, DcFlags flags) {
  health.DamagePlayerExternal(damage, 0, Vector3::zero, true, source, flags, EDamageEffect::None, {});
}

}  // namespace

// Deals the same hit twice, first one that may be evaded and then one flagged to bypass evasion,
// and compares health and the evade count.
engine::Routine ProbeEvade(MyPlayer& player) {
  engine::Handle<MyPlayer> held = &player;
  if (!HasDefenceParts(player)) co_return;
  SavedLayerCollision rule;
  SeparateBodies(rule);
  co_await engine::RealSeconds(0.5f);
  MyPlayer* p = held.get();
  // The player and its parts are checked again after the wait; the collision rule is already
  // changed, so this exit has to restore it.
  if (!p || !HasDefenceParts(*p)) {
    rule.Restore();
    co_return;
  }
  PlayerInventory& inventory = *p->inventory;
  MovingStat(inventory, "evade probe", EStat::Evasion, 1000);
  ApplyMovingStats(inventory);
  PlayerHealth& health = *inventory.playerHealth;
  // Starts at 100 or at the maximum if that is lower: a maximum of 80 gives 80. The shield is
  // emptied so it cannot absorb the hit.
  health.hp = std::min(health.maxHp, 100);
  health.shield = 0;
  auto evades = std::make_shared<int>(0);
  CountingHandler<engine::Handle<Enemy>> handler;
  handler.Subscribe(PlayerHealth::A_Evaded, [evades](engine::Handle<Enemy>) { ++*evades; });
  // A fixed seed makes the draws repeat from run to run. It replaces the game's shared generator,
  // which stays in place afterwards.
  MyRandom::random = std::make_unique<engine::SystemRandom>(0);
  Hit(health, 10, "evade probe", DcFlags::None);
  engine::Log::Info("Android evade probe normal: hp={0}, evades={1}, chance={2}", health.hp, *evades,
                    inventory.playerStats->GetStat(EStat::Evasion));
  Hit(health, 10, "evade probe", DcFlags::BypassEvade);
  // The count is cumulative, so an unchanged number means the second hit was not evaded.
  engine::Log::Info("Android evade probe bypass: hp={0}, evades={1}", health.hp, *evades);
  handler.Remove();
  rule.Restore();
}

engine::Routine ProbeRegen(MyPlayer& player) {
  if (!HasDefenceParts(player)) co_return;
  // The inventory is the run's: it outlives the stage's waits.
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  MovingStat(*inventory, "regen probe", EStat::HealthRegen, 110);
  MovingStat(*inventory, "shield probe", EStat::Shield, 10);
  ApplyMovingStats(*inventory);
  SavedLayerCollision rule;
  SeparateBodies(rule);
  // This reference is used across the waits and stays valid because the routine holds a share of
  // the inventory.
  PlayerHealth& health = *inventory->playerHealth;
  health.shield = 0;
  // One point above 50, so a hit of 1 that lands in full leaves 50 as the starting value.
  health.hp = 51;
  Hit(health, 1, "regen probe", DcFlags::None);
  engine::Log::Info("Android regen probe start: hp={0}, shield={1}, regen={2}, maxShield={3}", health.hp,
                    health.shield, inventory->playerStats->GetStat(EStat::HealthRegen), health.maxShield);
  // Readings fall about 1.3 and 7.3 seconds after the hit, which separates early recovery from
  // late.
  co_await engine::RealSeconds(1.3f);
  engine::Log::Info("Android regen probe early: hp={0}, shield={1}", health.hp, health.shield);
  co_await engine::RealSeconds(6);
  engine::Log::Info("Android regen probe late: hp={0}, shield={1}", health.hp, health.shield);
  // Reusing the name replaces the earlier modifier: the contribution becomes -130, not 110 - 130 =
  // -20.
  MovingStat(*inventory, "regen probe", EStat::HealthRegen, -130);
  ApplyMovingStats(*inventory);
  health.shield = 0;
  // Starting at 3 with no shield shows how negative regeneration behaves close to zero health.
  health.hp = 3;
  co_await engine::RealSeconds(2.2f);
  engine::Log::Info("Android regen probe negative: hp={0}, shield={1}, regen={2}", health.hp, health.shield,
                    inventory->playerStats->GetStat(EStat::HealthRegen));
  rule.Restore();
}

// Compares two equally small hits on one enemy, the first with the Bloodmark effect and the second
// without; the player's health after each shows what was stolen.
engine::Routine ProbeLifesteal(MyPlayer& player) {
  if (!HasDefenceParts(player) || !player.inventory->itemInventory) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  Enemy* found = nullptr;
  co_await SearchLiveEnemy(found);
  if (!found) {
    engine::Log::Info("Android lifesteal probe: no damageable enemy");
    co_return;
  }
  engine::Handle<Enemy> enemy = found;
  // Copied now, because the enemy may be gone when the later lines are logged.
  const std::string name(found->gameObject().name());
  inventory->itemInventory->AddItem(EItem::Chonkplate, 5);
  // Brings the five new items into the stats before the hit that depends on them.
  inventory->playerStats->ForceUpdateStats();
  PlayerHealth& health = *inventory->playerHealth;
  health.hp = 50;
  DamageContainer hit(1, "lifesteal probe");
  hit.damage = 0.01f;
  hit.damageEffect = EDamageEffect::Bloodmark;
  found->DamageFromPlayerOther(hit);
  co_await WaitPhysicsStep();
  engine::Log::Info("Android lifesteal probe bloodmark: hp={0}, enemy={1}, stat={2}", health.hp, name,
                    inventory->playerStats->GetStat(EStat::Lifesteal));
  // If the enemy is gone the second hit is skipped, but its log line is still written.
  if (Enemy* e = enemy.get()) {
    DamageContainer plain(1, "lifesteal probe");
    plain.damage = 0.01f;
    e->DamageFromPlayerOther(plain);
  }
  co_await WaitPhysicsStep();
  engine::Log::Info("Android lifesteal probe normal hit: hp={0}, enemy={1}", health.hp, name);
}

}  // namespace defenceprobes

// Each entry dereferences args.player, so the player must exist when the probe starts.
void RegisterDefenceProbes(ProbeRegistry& registry) {
  registry.Add("ProbeEvade", [](const ProbeArgs& args) { return defenceprobes::ProbeEvade(*args.player); });
  registry.Add("ProbeRegen", [](const ProbeArgs& args) { return defenceprobes::ProbeRegen(*args.player); });
  registry.Add("ProbeLifesteal",
               [](const ProbeArgs& args) { return defenceprobes::ProbeLifesteal(*args.player); });
}
