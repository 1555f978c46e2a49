/*
 * Runs on-hit and on-damage items against spawned enemies and logs what they did. Each probe
 * silences the stage, spawns and settles its targets, adds one item, triggers it with a hand-made
 * or rigged hit, logs one result line, then removes the item and restores the stage. The item is
 * added only after the last check that can fail, so the early exits have just the quieting to
 * undo. Hits are told apart by their damage source string, and enemies are looked up again after
 * the settle because they may have been destroyed meanwhile.
 */
#include "diagnostics/probes/on_hit_item_probes.h"

#include <memory>
#include <string>
#include <vector>

#include "combat/enemy_targeting.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/stats/player_stats_new.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "items/item_base.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"

using engine::Vector3;

namespace onhitprobes {

namespace {

// The -1 defaults mean that no pool could be read, which keeps that case apart from a pool with 0
// objects.
struct PoolNumbers {
  int created = -1, active = -1;
};

// The pool is named by a member pointer and looked up through the manager at the time of the call.
// Active objects are the created ones not waiting in the pool: 5 created with 3 inactive gives 2
// active.
PoolNumbers Numbers(StagePools::PoolPtr PoolManager::*pool) {
  PoolManager* pools = PoolManager::Instance.get();
  if (!pools || !(pools->*pool)) return {};
  const GameObjectPool& p = *(pools->*pool);
  return {p.CountAll(), p.CountAll() - p.CountInactive()};
}

// The meatball and Zorver: the same scenario with their own item, source, hit and pool.
struct AreaItem {
  EItem item;
  const char* source;
  const char* name;  // the lines' prefix
  float procCoefficient;
  float damage;
  StagePools::PoolPtr PoolManager::*pool;
};

// The AreaItem is taken by value so that the routine's frame owns a copy; the callers build it as
// a temporary that is gone before the settle ends. The player is only a reference and must outlive
// the routine.
engine::Routine ProbeAreaItem(MyPlayer& player, AreaItem area) {
  const std::string name = area.name;
  if (!player.inventory || !player.inventory->itemInventory) co_return;
  // The shared pointer keeps the inventory alive across the settle, whatever happens to the player
  // object.
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  QuietStage quiet;
  quiet.Quiet(player);
  ProbeTargets targets;
  if (!targets.SpawnPair(player)) {
    engine::Log::Info("{0} probe: target spawn failed", name);
    quiet.Restore();
    co_return;
  }
  co_await targets.Settle();
  Enemy* target = targets.Target();
  Enemy* nearby = targets.Nearby();
  if (!target || !nearby) {
    engine::Log::Info("{0} probe: target spawn failed", name);
    quiet.Restore();
    co_return;
  }
  inventory->itemInventory->AddItem(area.item);
  SourceCounter counter;
  counter.Subscribe(area.source, target, nearby);
  // Brings the colliders up to date with the enemies' transforms, so the scan below and the item's
  // own area search work on current positions.
  engine::Physics::SyncTransforms();
  const EnemyTargeting::ColliderBuffer* buffer = nullptr;
  // The scan only feeds the setup line and does not decide what the item hits. The pair spawns at
  // 4 and 6 along one axis, 2 apart, so a radius of 4 around the target is meant to take in both.
  const int scanned = EnemyTargeting::GetEnemiesInRadiusSafe(&player, target->GetCenterPosition(), 4, buffer);
  const engine::CapsuleCollider* collider = target->collider.get();
  const GameManager* game = GameManager::Instance.get();
  engine::Log::Info(
      "{0} setup: scanned={1}, targetActive={2}, targetCollider={3}, targetTrigger={4}, targetLayer={5}, "
      "enemyMask={6}, targetPos={7}, nearbyPos={8}",
      name, scanned, target->gameObject().activeInHierarchy(), collider && collider->enabled(),
      collider && collider->isTrigger(), target->gameObject().layer(), game ? game->whatIsEnemy : -1,
      target->transform().position(), nearby->transform().position());
  DamageContainer hit(area.procCoefficient, "probe");
  hit.damage = area.damage;
  hit.enemy = target;
  // Only this item's hook runs; the record itself never reaches the target as damage.
  if (ItemBase* item = inventory->itemInventory->GetItem(area.item)) item->ProcOnHitEffects(hit);
  // Read with no wait after the hook, so these counts cover only hits dealt before
  // ProcOnHitEffects returned; an effect that hits on a later frame would not show.
  const SourceCounts& c = counter.counts();
  engine::Log::Info("{0} probe: targetHits={1}, nearbyHits={2}, allHits={3}, total={4}, activeEffects={5}",
                    name, c.targetHits, c.nearbyHits, c.allHits, c.total, Numbers(area.pool).active);
  counter.Remove();
  inventory->itemInventory->RemoveItem(area.item, true);
  quiet.Restore();
}

}  // namespace

// ---- ProbeQuinsMask -----------------------------------------------------------------------------

engine::Routine ProbeQuinsMask() {
  MyPlayer* found = nullptr;
  co_await WaitForItemProbePlayer(found, ItemProbeReadiness::Playing);
  // The wait can end with no player, and it does not ask for the health and stats objects used
  // further down, so both are checked here.
  if (!HasItemProbeObjects(found) || !found->inventory->playerHealth || !found->inventory->playerStats) {
    engine::Log::Info("Quins mask probe: player or data unavailable");
    co_return;
  }
  // The raw pointer cannot tell whether the player was destroyed during the settle; the handle
  // can, and it is checked together with the enemies.
  engine::Handle<MyPlayer> held = found;
  std::shared_ptr<PlayerInventory> inventory = found->inventory;
  QuietStage quiet;
  quiet.Quiet(*found);
  ProbeTargets targets;
  if (!targets.SpawnPair(*found)) {
    engine::Log::Info("Quins mask probe: enemy spawn failed");
    quiet.Restore();
    co_return;
  }
  co_await targets.Settle();
  Enemy* target = targets.Target();
  Enemy* nearby = targets.Nearby();
  if (!target || !nearby || !held.get()) {
    engine::Log::Info("Quins mask probe: enemy spawn failed");
    quiet.Restore();
    co_return;
  }
  // Gives both enemies the same known health, so the hp values in the result line can be read
  // against 200.
  target->SetDiagnosticHealth(200);
  nearby->SetDiagnosticHealth(200);
  inventory->itemInventory->AddItem(EItem::QuinsMask);
  // Recomputes the stats after the item is added, so the thorns value read next reflects it.
  inventory->playerStats->ForceUpdateStats();
  const float thorns = inventory->playerStats->GetStat(EStat::Thorns);
  // A counter matches exactly one source string, so the thorns retaliation and the mask's own hits
  // need one each. The first is given no nearby enemy because only the target takes the blame for
  // the hit.
  SourceCounter retaliations, mask;
  retaliations.Subscribe("Thorns", target);
  mask.Subscribe("QuinsMask", target, nearby);
  PlayerHealth& health = *inventory->playerHealth;
  // The fixed draw lasts only for this call. Anything that rolls later, on another frame, uses the
  // normal generator again, so the damage must be dealt directly inside the lambda.
  RiggedDraw(std::make_unique<MaskProbeRandom>(), [&] {
    engine::Physics::SyncTransforms();
    // Hurts the player for 1 with the target named as the attacker, which gives the retaliation
    // someone to strike. BypassEvade keeps an evade from swallowing the hit.
    health.DamagePlayerExternal(1, 0, kWorldForward, false, "mask-probe", DcFlags::BypassEvade,
                                EDamageEffect::None, engine::Handle<Enemy>(target));
  });
  engine::Log::Info(
      "Quins mask probe: thorns={0}, retaliation={1}, targetHits={2}, nearbyHits={3}, targetHp={4}, "
      "nearbyHp={5}, "
      "effects={6}",
      thorns, retaliations.counts().targetHits, mask.counts().targetHits, mask.counts().nearbyHits,
      target->hp, nearby->hp, Numbers(&PoolManager::quinMaskPool).active);
  retaliations.Remove();
  mask.Remove();
  inventory->itemInventory->RemoveItem(EItem::QuinsMask, true);
  quiet.Restore();
}

// ---- ProbeGrandmasTonic -------------------------------------------------------------------------

engine::Routine ProbeGrandmasTonic() {
  MyPlayer* found = nullptr;
  co_await WaitForItemProbePlayer(found, ItemProbeReadiness::Started);
  if (!HasItemProbeObjects(found)) {
    engine::Log::Info("Grandmas tonic probe: missing player, inventory or data");
    co_return;
  }
  std::shared_ptr<PlayerInventory> inventory = found->inventory;
  QuietStage quiet;
  quiet.Quiet(*found);
  ProbeTargets targets;
  if (!targets.SpawnPair(*found)) {
    engine::Log::Info("Grandmas tonic probe: enemy spawn failed");
    quiet.Restore();
    co_return;
  }
  co_await targets.Settle();
  Enemy* target = targets.Target();
  Enemy* nearby = targets.Nearby();
  if (!target || !nearby) {
    engine::Log::Info("Grandmas tonic probe: enemy spawn failed");
    quiet.Restore();
    co_return;
  }
  inventory->itemInventory->AddItem(EItem::GrandmasSecretTonic);
  SourceCounter counter;
  counter.Subscribe("GrandmasSecretTonic", target, nearby);
  // Syncs the moved enemies into physics before the hook runs, so an area search sees them where
  // they stand.
  engine::Physics::SyncTransforms();
  DamageContainer hit(4, "probe");
  hit.damage = 4;
  hit.enemy = target;
  // The crit flag is set by hand, so the scenario does not depend on a crit roll.
  hit.crit = true;
  // The hook is called on the inventory rather than on the single item, so it is the counter's
  // source filter that ties the counted hits to the tonic.
  inventory->itemInventory->PostDamage(hit);
  // Taken before the wait to separate instant hits from delayed ones: immediate=0 with
  // targetHits=1 means the hit landed during the following 0.3 s. The line reports objects created
  // rather than active, as that number still includes effects already returned to the pool.
  const int immediate = counter.counts().targetHits + counter.counts().nearbyHits;
  co_await engine::RealSeconds(0.3f);
  engine::Log::Info(
      "Grandmas tonic probe: immediate={0}, targetHits={1}, nearbyHits={2}, total={3}, effectsCreated={4}",
      immediate, counter.counts().targetHits, counter.counts().nearbyHits, counter.counts().total,
      Numbers(&PoolManager::grandmaTonicPool).created);
  counter.Remove();
  inventory->itemInventory->RemoveItem(EItem::GrandmasSecretTonic, true);
  quiet.Restore();
}

// ---- ProbeSpicyMeatball, ProbeZorver ------------------------------------------------------------

engine::Routine ProbeSpicyMeatball(MyPlayer& player) {
  return ProbeAreaItem(player, {EItem::SpicyMeatball, "SpicyMeatball", "Spicy meatball", 4, 5,
                                &PoolManager::spicyMeatballPool});
}

engine::Routine ProbeZorver(MyPlayer& player) {
  return ProbeAreaItem(player, {EItem::Zorver, "Zorver", "Zorver", 100, 0.1f, &PoolManager::zorvPool});
}

// ---- ProbeJoesDagger ----------------------------------------------------------------------------

engine::Routine ProbeJoesDagger(MyPlayer& player) {
  if (!player.inventory || !player.inventory->itemInventory || !player.inventory->playerStats ||
      !player.inventory->weaponInventory)
    co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  QuietStage quiet;
  quiet.WavesOff();
  std::vector<WeaponBase*> snapshot;
  // Collects the held weapons as raw pointers; the inventory pointer above keeps their owner alive
  // through the waits. The first one later builds the hit even though its own firing is switched
  // off.
  for (auto& [kind, weapon] : inventory->weaponInventory->weapons)
    if (weapon) snapshot.push_back(weapon.get());
  quiet.WeaponsOff(player);
  ProbeTargets targets;
  targets.SpawnSingle(player);
  // The empty check also guards the snapshot.front() call further down.
  if (!targets.Target() || snapshot.empty()) {
    engine::Log::Info("Joes dagger probe: missing target or weapon");
    quiet.Restore();
    co_return;
  }
  co_await targets.Settle();
  Enemy* target = targets.Target();
  if (!target) {
    engine::Log::Info("Joes dagger probe: missing target or weapon");
    quiet.Restore();
    co_return;
  }
  PlayerStatsNew& stats = *inventory->playerStats;
  // The multiplier is read before the dagger is added, so the difference from statAfter includes
  // whatever the item itself changes as well as the effect of the kill.
  const float statBefore = stats.GetStat(EStat::DamageMultiplier);
  const float hpBefore = target->hp;
  inventory->itemInventory->AddItem(EItem::JoesDagger);
  // The explicit reference return type matters: without it the lambda would return a copy, and dc
  // could not bind to the record that WeaponUtility hands out.
  DamageContainer& dc = RiggedDraw(std::make_unique<JoesProbeRandom>(), [&]() -> DamageContainer& {
    return WeaponUtility::GetDamageContainer(*snapshot.front(), nullptr, target, kWorldForward, -1);
  });
  // These values are copied out before the damage call because dc only refers to a record held
  // elsewhere, which may change while the hit is processed. So dealt is the damage as built, not
  // the health actually lost.
  const bool execute = dc.isExecute;
  const std::string source = dc.damageSource;
  const float dealt = dc.damage;
  target->DamageFromPlayerWeapon(dc);
  co_await engine::RealSeconds(2);
  // Refreshes the stats after the 2 s wait, so a bonus gained from the kill is in statAfter.
  stats.ForceUpdateStats();
  // The enemy may have been removed after dying, so the handle is read again and a null counts as
  // dead in the log.
  Enemy* t = targets.Target();
  engine::Log::Info(
      "Joes dagger probe: execute={0}, source={1}, hpBefore={2}, dealt={3}, dead={4}, statBefore={5}, "
      "statAfter={6}",
      execute, source, hpBefore, dealt, !t || t->IsDead(), statBefore,
      stats.GetStat(EStat::DamageMultiplier));
  inventory->itemInventory->RemoveItem(EItem::JoesDagger, true);
  quiet.Restore();
}

}  // namespace onhitprobes

// The mask and tonic probes ignore the arguments because they wait for the player themselves. The
// other three dereference args.player at once, so they must be started with a player present.
void RegisterOnHitItemProbes(ProbeRegistry& registry) {
  registry.Add("ProbeQuinsMask", [](const ProbeArgs&) { return onhitprobes::ProbeQuinsMask(); });
  registry.Add("ProbeGrandmasTonic", [](const ProbeArgs&) { return onhitprobes::ProbeGrandmasTonic(); });
  registry.Add("ProbeSpicyMeatball",
               [](const ProbeArgs& args) { return onhitprobes::ProbeSpicyMeatball(*args.player); });
  registry.Add("ProbeZorver", [](const ProbeArgs& args) { return onhitprobes::ProbeZorver(*args.player); });
  registry.Add("ProbeJoesDagger",
               [](const ProbeArgs& args) { return onhitprobes::ProbeJoesDagger(*args.player); });
}
