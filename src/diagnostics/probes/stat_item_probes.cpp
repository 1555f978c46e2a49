/*
 * Three coroutines hand the player items and log the stats before, during and after, leaving the
 * judgement to whoever reads the log. Each first checks that the inventory parts it dereferences
 * exist, then quiets part of the stage so that ordinary play does not disturb the readings, and
 * restores it at the end. The ring and juice probes wait in real time between readings, while the
 * shroud probe runs through without suspending and drives the ticks itself.
 */
#include "diagnostics/probes/stat_item_probes.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/data/damage_container.h"
#include "core/data/stat_modifier.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_components.h"
#include "core/stats/stat_inventory.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "engine/log/log.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"

using engine::Vector3;

namespace statitemprobes {

namespace {

// One test serves all three probes, so it asks for statInventory too, although the shroud probe
// alone uses it. When a part is missing the probe ends without a log line.
bool HasStatParts(const MyPlayer& player) {
  const PlayerInventory* inventory = player.inventory.get();
  return inventory && inventory->itemInventory && inventory->playerStats && inventory->playerHealth &&
         inventory->statInventory;
}

}  // namespace

engine::Routine ProbeBeefyRing(MyPlayer& player) {
  if (!HasStatParts(player)) co_return;
  // The inventory is the run's: it outlives the waits.
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  // These references are used after every wait below; the shared_ptr copy in the coroutine's frame
  // keeps the inventory object itself alive meanwhile.
  PlayerStatsNew& stats = *inventory->playerStats;
  ItemInventory& items = *inventory->itemInventory;
  const PlayerHealth& health = *inventory->playerHealth;
  QuietStage quiet;
  quiet.WavesOff();
  const float baselineHp = stats.GetStat(EStat::MaxHealth);
  const float baselineDamage = stats.GetStat(EStat::DamageMultiplier);
  items.AddItem(EItem::BeefyRing);
  // Unlike the two probes below, this one never calls ForceUpdateStats: the wait leaves the stats
  // to the game's own updating.
  co_await engine::RealSeconds(2);
  const float oneHp = stats.GetStat(EStat::MaxHealth);
  const float oneDamage = stats.GetStat(EStat::DamageMultiplier);
  // Read from the health component rather than from the stat, so the log shows whether the ring's
  // gain also reaches the player's actual maximum.
  const int oneCombinedHp = health.GetCombinedMaxHp();
  items.AddItem(EItem::BeefyRing);
  co_await engine::RealSeconds(2);
  const float twoHp = stats.GetStat(EStat::MaxHealth);
  const float twoDamage = stats.GetStat(EStat::DamageMultiplier);
  const int twoCombinedHp = health.GetCombinedMaxHp();
  // One removal for each ring added, so that the removed figures can be held against the baseline.
  items.RemoveItem(EItem::BeefyRing, true);
  items.RemoveItem(EItem::BeefyRing, true);
  co_await engine::RealSeconds(0.5f);
  engine::Log::Info(
      "Beefy ring probe: baselineHp={0} baselineDamage={1} oneHp={2} oneCombinedHp={3} oneDamage={4} "
      "twoHp={5} "
      "twoCombinedHp={6} twoDamage={7} removedHp={8} removedDamage={9}",
      baselineHp, baselineDamage, oneHp, oneCombinedHp, oneDamage, twoHp, twoCombinedHp, twoDamage,
      stats.GetStat(EStat::MaxHealth), stats.GetStat(EStat::DamageMultiplier));
  quiet.Restore();
}

engine::Routine ProbeIdleJuice(MyPlayer& player) {
  if (!HasStatParts(player)) co_return;
  engine::Handle<MyPlayer> held = &player;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  PlayerStatsNew& stats = *inventory->playerStats;
  ItemInventory& items = *inventory->itemInventory;
  SavedBodyConstraints constraints;
  // The bonus depends on standing still, so the body is frozen before the item is given and
  // physics cannot push the player during the wait.
  if (engine::Rigidbody* body = PlayerBody(player)) constraints.FreezeAll(*body);
  QuietStage quiet;
  quiet.WavesOff();
  const float baseline = stats.GetStat(EStat::DamageMultiplier);
  items.AddItem(EItem::IdleJuice);
  co_await engine::RealSeconds(3.5f);
  stats.ForceUpdateStats();
  const float stationary = stats.GetStat(EStat::DamageMultiplier);
  // The scene position only: the item must see the move before any physics step does.
  if (MyPlayer* p = held.get()) p->transform().SetPosition(p->transform().position() + kWorldRight * 3);
  // Ticked by hand and followed by a forced update, so the item notices the move and the stat is
  // recomputed before it is read, with no frame in between.
  items.Tick();
  stats.ForceUpdateStats();
  const float afterMove = stats.GetStat(EStat::DamageMultiplier);
  engine::Log::Info("Idle juice probe: baseline={0}, stationary={1}, afterMove={2}", baseline, stationary,
                    afterMove);
  items.RemoveItem(EItem::IdleJuice, true);
  constraints.Restore();
  quiet.Restore();
}

engine::Routine ProbePhantomShroud(MyPlayer& player) {
  if (!HasStatParts(player)) co_return;
  // Plain references are enough here: nothing below suspends, so no frame passes between two
  // lines.
  PlayerInventory& inventory = *player.inventory;
  PlayerStatsNew& stats = *inventory.playerStats;
  ItemInventory& items = *inventory.itemInventory;
  PlayerHealth& health = *inventory.playerHealth;
  QuietStage quiet;
  quiet.WeaponsOff(player);
  items.AddItem(EItem::PhantomShroud, 2);
  auto evasion = std::make_shared<StatModifier>();
  evasion->stat = EStat::Evasion;
  evasion->modifyType = EStatModifyType::Flat;
  evasion->modification = 1000;
  inventory.statInventory->ChangeMovingStat("phantom evade probe", evasion);
  // The modifier has to be in the stats before the hit arrives, hence the tick and the forced
  // update ahead of DamagePlayerExternal.
  inventory.statInventory->Tick();
  stats.ForceUpdateStats();
  // With no shield to absorb it, a hit that is not evaded shows in hpAfter. Health is capped at
  // 100: a maximum of 80 gives 80, one of 250 gives 100.
  health.shield = 0;
  health.hp = std::min(health.maxHp, 100);
  const int hpBefore = health.hp;
  auto evades = std::make_shared<int>(0);
  CountingHandler<engine::Handle<Enemy>> handler;
  handler.Subscribe(PlayerHealth::A_Evaded, [evades](engine::Handle<Enemy>) { ++*evades; });
  health.DamagePlayerExternal(10, 0, Vector3::zero, true, "phantom probe", DcFlags::None, EDamageEffect::None,
                              {});
  stats.ForceUpdateStats();
  StatComponents components;
  DamageContainer first(0, "phantom probe");
  // Two attacks follow each other with nothing in between, so the log shows whether the bonus of
  // an evade serves the first alone or the second as well.
  const float firstMultiplier = items.PreAttack(first, components).multiplicativeValue;
  DamageContainer second(0, "phantom probe");
  const float secondMultiplier = items.PreAttack(second, components).multiplicativeValue;
  engine::Log::Info(
      "Phantom Shroud probe: hpBefore={0}, hpAfter={1}, evades={2}, first={3}, second={4}, attackSpeed={5}, "
      "moveSpeed={6}",
      hpBefore, health.hp, *evades, firstMultiplier, secondMultiplier, stats.GetStat(EStat::AttackSpeed),
      stats.GetStat(EStat::MoveSpeedMultiplier));
  handler.Remove();
  quiet.Restore();
  co_return;
}

}  // namespace statitemprobes

// The lambdas dereference args.player unchecked, so a probe may be started only once there is a
// player.
void RegisterStatItemProbes(ProbeRegistry& registry) {
  registry.Add("ProbeBeefyRing",
               [](const ProbeArgs& args) { return statitemprobes::ProbeBeefyRing(*args.player); });
  registry.Add("ProbeIdleJuice",
               [](const ProbeArgs& args) { return statitemprobes::ProbeIdleJuice(*args.player); });
  registry.Add("ProbePhantomShroud",
               [](const ProbeArgs& args) { return statitemprobes::ProbePhantomShroud(*args.player); });
}
