/*
 * Measures health, fall damage, item stats, collision and thorns on the live player and logs the
 * results. The accessors at the top turn a missing inventory part into an exception, which ends
 * the sweep instead of logging made-up numbers. Most checks save fields, force known values, act
 * and restore. The item and thorns checks come in pairs instead: one call acts and returns a
 * starting value, and the caller passes that value to the matching line function after a wait.
 */
#include "diagnostics/probes/shrine_sweep_health.h"

#include <stdexcept>
#include <string>

#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/data/weapon_data.h"
#include "core/pools/pool_components.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/standalone/stationary_probe.h"
#include "enemies/enemy.h"
#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "fx/audio/random_sfx.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/pools/pool_manager.h"

using engine::Vector3;

namespace {

PlayerInventory& Inventory(MyPlayer& player) {
  if (!player.inventory) throw std::runtime_error("the sweep expects the player's inventory");
  return *player.inventory;
}
// Returns a reference to what the unique_ptr owns, so it is good only while the inventory keeps
// that part. The text in what completes the exception's message.
template <class T>
T& Part(const std::unique_ptr<T>& part, const char* what) {
  if (!part) throw std::runtime_error(std::string("the sweep expects ") + what);
  return *part;
}
PlayerHealth& Health(MyPlayer& p) {
  return Part(Inventory(p).playerHealth, "the player's health");
}
PlayerStatsNew& Stats(MyPlayer& p) {
  return Part(Inventory(p).playerStats, "the player's stats");
}
StatInventory& StatChanges(MyPlayer& p) {
  return Part(Inventory(p).statInventory, "the stat inventory");
}
ItemInventory& Items(MyPlayer& p) {
  return Part(Inventory(p).itemInventory, "the item inventory");
}

// Searches the whole scene by object name, so effects left from earlier falls are counted along
// with new ones.
std::vector<DestroyObject*> FallEffects() {
  std::vector<DestroyObject*> found;
  for (DestroyObject* d : engine::FindObjectsOfType<DestroyObject>())
    if (d && d->gameObject().name() == ShrineSweepHealth::fallEffectName) found.push_back(d);
  return found;
}

// The stat changes are ticked first and the final stats rebuilt after, so that the rebuild sees
// the modifier just changed. Without this, maxHp could be read before a level-up has reached it.
void Recompute(MyPlayer& player) {
  StatChanges(player).Tick();
  Stats(player).ForceUpdateStats();
}

// The value -1 marks a missing pool, while 0 means a pool with nothing in use.
int ActiveOf(const StagePools::PoolPtr& pool) {
  return pool ? pool->CountAll() - pool->CountInactive() : -1;
}

}  // namespace

void ShrineSweepHealth::LevelHealth(MyPlayer& player) {
  PlayerHealth& health = Health(player);
  StatInventory& changes = StatChanges(player);
  const int hp = health.hp;
  const int base = health.maxHp;
  // Remembers both whether a LevelHp modifier existed and which one it was, because restoring
  // differs: an old modifier is set again, while one that was absent must be removed.
  auto existing = changes.movingStats.find("LevelHp");
  const bool existed = existing != changes.movingStats.end();
  const StatModifierPtr saved = existed ? existing->second : nullptr;
  health.OnLevelUp(2);
  Recompute(player);
  const int level2 = health.maxHp;
  health.OnLevelUp(5);
  Recompute(player);
  const int level5 = health.maxHp;
  if (existed)
    changes.ChangeMovingStat("LevelHp", saved);
  else
    changes.RemoveMovingStat("LevelHp");
  Recompute(player);
  // Written after the last recompute, so whatever that did to the current health is overwritten.
  // Only then is maxHp logged as restored, and it should equal base.
  health.hp = hp;
  engine::Log::Info("Level health probe: base={0}, level2={1}, level5={2}, restored={3}", base, level2,
                    level5, health.maxHp);
}

void ShrineSweepHealth::FallDamage(MyPlayer& player) {
  PlayerHealth& health = Health(player);
  const int hp = health.hp;
  const float shield = health.shield, overheal = health.overheal, takenAt = health.fallDamageTakenAtTime;
  const ECharacter character = player.character;
  // A fixed character keeps the result independent of who is being played. Spaceman is put in
  // further down for the immunity case.
  player.character = ECharacter::Fox;
  // With no shield or overheal to absorb damage, the loss can be read straight from the 100
  // health.
  health.shield = 0;
  health.hp = 100;
  health.overheal = 0;
  health.OnPlayerLanded(10);
  const int softHp = health.hp;
  const int softEffects = static_cast<int>(FallEffects().size());
  // Health is not refilled between the two landings, so hardHp includes any loss from the first.
  // With softHp 100 and hardHp 70, the landing at 40 cost 30.
  health.OnPlayerLanded(40);
  const int hardHp = health.hp;
  std::vector<DestroyObject*> effects = FallEffects();
  DestroyObject* effect = effects.empty() ? nullptr : effects.front();
  RandomSfx* sfx = effect ? effect->GetComponent<RandomSfx>() : nullptr;
  PlayerMovement* movement = player.Movement();
  // Measured right after the landing, while the feet are still where the effect was placed. It is
  // -1 when the effect or the movement is missing.
  const float feetDistance =
      effect && movement ? Vector3::Distance(effect->transform().position(), movement->GetRbFeetPosition())
                         : -1.0f;
  // Starting from 5, a landing at 1000 shows where health ends when the fall takes more than is
  // left.
  health.hp = 5;
  health.OnPlayerLanded(1000);
  const int lowHp = health.hp;
  player.character = ECharacter::Spaceman;
  // Refilled before the Spaceman's landing, so an immuneHp of 100 means the same fall cost
  // nothing.
  health.hp = 100;
  health.OnPlayerLanded(1000);
  const int immuneHp = health.hp;
  engine::AudioSource* source = sfx ? sfx->s.get() : nullptr;
  const bool soundClip = source && source->clip.get() != nullptr;
  engine::Log::Info(
      "Fall damage probe: softHp={0}, hardHp={1}, lowHp={2}, immuneHp={3}, softEffects={4}, effectFound={5}, "
      "effectFeetDistance={6}, soundClip={7}",
      softHp, hardHp, lowHp, immuneHp, softEffects, effect != nullptr, feetDistance, soundClip);
  player.character = character;
  health.hp = hp;
  health.shield = shield;
  health.overheal = overheal;
  // The landings above may have stamped a new time here. Restoring it keeps the probe from
  // affecting how the next real fall is timed.
  health.fallDamageTakenAtTime = takenAt;
}

ShrineSweepHealth::StatsBefore ShrineSweepHealth::ItemStatStart(MyPlayer& player) {
  PlayerStatsNew& stats = Stats(player);
  // Read before the items are added; the other way round, the gains could already be part of the
  // starting values.
  StatsBefore before{stats.GetRawStat(EStat::MaxHealth), stats.GetRawStat(EStat::HealthRegen),
                     stats.GetRawStat(EStat::Armor), stats.GetRawStat(EStat::Thorns)};
  Items(player).AddItem(EItem::LeechingCrystal);
  Items(player).AddItem(EItem::SpikyShield);
  return before;
}

void ShrineSweepHealth::ItemStatLine(MyPlayer& player, const StatsBefore& before) {
  PlayerStatsNew& stats = Stats(player);
  engine::Log::Info(
      "Item stat probe: healthBefore={0}, healthAfter={1}, regenBefore={2}, regenAfter={3}, armorBefore={4}, "
      "armorAfter={5}, thornsBefore={6}, thornsAfter={7}",
      before.health, stats.GetRawStat(EStat::MaxHealth), before.regen, stats.GetRawStat(EStat::HealthRegen),
      before.armor, stats.GetRawStat(EStat::Armor), before.thorns, stats.GetRawStat(EStat::Thorns));
  // Added after the line is logged, so the thorns gain shown there comes from one shield, while
  // the later retaliation runs with two.
  Items(player).AddItem(EItem::SpikyShield);
}

void ShrineSweepHealth::FallEffectCleanup() {
  engine::Log::Info("Fall effect cleanup probe: remaining={0}", static_cast<int>(FallEffects().size()));
}

// Builds a throw-away projectile on the player's first weapon and calls its collision test
// directly, without physics moving anything. If the weapon, its data or the target's collider is
// missing, it returns without a line.
void ShrineSweepHealth::Collision(MyPlayer& player, Enemy& target) {
  WeaponInventory* weapons = Inventory(player).weaponInventory.get();
  WeaponBase* weapon = weapons && !weapons->weapons.empty() ? weapons->weapons.front().second.get() : nullptr;
  engine::Collider* targetCollider = target.collider.get();
  if (!weapon || !weapon->weaponData || !targetCollider) return;
  engine::GameObject* probeObject = engine::GameObject::Create("ProjectileCollisionProbe");
  auto* attack = probeObject->AddComponent<WeaponAttack>();
  attack->weaponBase = weapon;
  auto* projectile = probeObject->AddComponent<AndroidProjectileCollisionProbe>();
  projectile->Configure(weapon, attack);
  // A reference to the weapon's own data, not a copy. The changes below would affect real shots,
  // so the old values are saved here.
  WeaponData& data = *weapon->weaponData;
  const EAmplificationMode mode = data.amplificationMode;
  const bool canBounce = data.canBounce;
  const float hp = target.hp;
  // Held by handle because the hit may destroy the enemy; the clean-up sets its health back only
  // if it still exists.
  engine::Handle<Enemy> heldTarget = &target;
  // Created outside the protected part so that the clean-up can destroy it even when the test
  // throws early.
  engine::GameObject* wall = engine::GameObject::Create("ProjectileCollisionProbeWall");
  // Forced, so that the result does not depend on how the carried weapon happens to be set up.
  data.amplificationMode = EAmplificationMode::Pierce;
  data.canBounce = true;
  Protected(
      [&] {
        // A round figure to subtract from: 988 left after the hit is logged as 12 damage.
        target.SetDiagnosticHealth(1000);
        const bool enemyHit = projectile->TestCollision(*targetCollider, Vector3::zero);
        const float hpAfterHit = target.hp;
        // The same collider again. If hpAfterDuplicate equals 1000 less the logged damage, the
        // second contact did no harm.
        const bool duplicateHit = projectile->TestCollision(*targetCollider, Vector3::zero);
        // The layer is set before the wall is tested, so that the projectile meets it as an Object
        // and not as something on the default layer.
        wall->SetLayer(engine::LayerMask::NameToLayer("Object"));
        auto* wallCollider = wall->AddComponent<engine::BoxCollider>();
        const bool wallHit = projectile->TestCollision(*wallCollider, {-1, 0, 0});
        engine::Log::Info(
            "Ordinary projectile collision probe: enemyHit={0}, damage={1}, duplicateHit={2}, "
            "hpAfterDuplicate={3}, "
            "wallHit={4}, reflected={5}, bounces={6}",
            enemyHit, 1000 - hpAfterHit, duplicateHit, target.hp, wallHit, projectile->direction,
            projectile->bounces);
      },
      [&] {
        if (Enemy* e = heldTarget.get()) e->SetDiagnosticHealth(hp);
        data.amplificationMode = mode;
        data.canBounce = canBounce;
        // Immediate destruction, so neither helper object lives on into later checks or frames.
        engine::DestroyImmediate(probeObject);
        engine::DestroyImmediate(wall);
      });
}

StagePools::PoolPtr ShrineSweepHealth::Thorns(MyPlayer& player, Enemy& target, int& activeBefore) {
  const float hpBefore = target.hp;
  DamageContainer hit(0, "probe");
  // The retaliation needs to know who struck. The target is named as the source of this made-up
  // hit.
  hit.enemy = &target;
  hit.direction = Vector3::forward;
  Health(player).Retaliate(hit);
  PlayerStatsNew& stats = Stats(player);
  engine::Log::Info("Thorns combat probe: armor={0}, thorns={1}, enemy={2}, hpBefore={3}, hpAfter={4}",
                    stats.GetRawStat(EStat::Armor), stats.GetRawStat(EStat::Thorns),
                    target.enemyData ? engine::ToText(target.enemyData->enemyName) : std::string("none"),
                    hpBefore, target.hp);
  PoolManager* pools = PoolManager::Instance.get();
  // Checked only after the combat line is out, so that result is kept even when a missing pool
  // ends the sweep.
  if (!pools || !pools->projectileHitPools) throw std::out_of_range("no hit-effect pools");
  StagePools::PoolPtr pool = pools->projectileHitPools->at(PlayerHealth::thornsDamageSource);
  // Counted after the retaliation, so an effect that was taken from the pool at once is already
  // included. After the wait, 1 falling to 0 shows that it was returned.
  activeBefore = ActiveOf(pool);
  return pool;
}

void ShrineSweepHealth::ThornsHitEffectLine(const StagePools::PoolPtr& pool, int activeBefore) {
  engine::Log::Info("Thorns hit effect probe: activeBefore={0}, activeAfter={1}, inactive={2}", activeBefore,
                    ActiveOf(pool), pool ? pool->CountInactive() : -1);
}
