/*
 * Hits live enemies with hand-built damage records and logs what came of it: debuffs, speeds,
 * health lost, active pool objects. The coroutines give no verdict; the numbers are left for
 * whoever reads the log. A run starts from the player's inventory, waits for live enemies, sets
 * their health to a round figure, adds the item under test and then strikes. Whatever must show
 * the hit itself is read before the next wait, because the game runs on during a wait and other
 * hits may mix in. Enemies and players needed after a wait are fetched again through handles or
 * checked before use.
 */
#include "diagnostics/probes/elemental_probes.h"

#include <memory>
#include <string>
#include <vector>

#include "combat/chain_lightning.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "enemies/enemy_debuffs.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_stats.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "items/item_inventory.h"
#include "items/on_hit_items.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "run/pools/pool_manager.h"

using engine::Vector3;

namespace elementprobes {

namespace {

// A null pointer counts as inactive, so the drain loops can use this directly as their stop
// condition.
bool IsActive(const Enemy* enemy) {
  return enemy && enemy->gameObject().activeInHierarchy();
}

// Maximum and current health are both set, so damage can be read as a plain difference: an enemy
// left at 980 has lost 20.
void SetTargetHealth(Enemy& enemy) {
  enemy.maxHp = kTargetHp;
  enemy.SetDiagnosticHealth(kTargetHp);
}

// The pool is picked by a pointer to member, so one function serves each pool of the manager.
// Active objects are all minus the inactive: 12 created and 9 inactive give 3. The result -1 means
// no manager or no pool, as opposed to 0 for a pool with nothing in use.
int ActiveCount(StagePools::PoolPtr PoolManager::*pool) {
  PoolManager* pools = PoolManager::Instance.get();
  if (!pools || !(pools->*pool)) return -1;
  return (pools->*pool)->CountAll() - (pools->*pool)->CountInactive();
}

// The field is reached through its class and member names as text, so a rename has to be repeated
// here. Only the length is returned, which makes the frozen and the normal speed comparable
// whatever way the enemy walks.
float BaseSpeed(EnemyMovementRb& movement) {
  return NamedMembers::Field<Vector3>(movement, "EnemyMovementRb", "baseVelocity").magnitude();
}

// Object and rigid body to `position`; physics takes the move at the next sync.
void PlaceEnemy(Enemy& enemy, Vector3 position) {
  // The caller syncs the transforms once, after placing the last enemy and before striking. An
  // enemy without a body is moved by its transform alone.
  enemy.transform().SetPosition(position);
  if (engine::Rigidbody* body = enemy.rb.get()) body->SetPosition(position);
}

// The result is null when the item is not held and also when it is of another class, so callers
// test it before use.
template <class Item>
Item* HeldItem(ItemInventory& items, EItem kind) {
  return dynamic_cast<Item*>(items.GetItem(kind));
}

// Handlers of the firefield and orb tests write here; the routine reads it after its waits.
struct HitTally {
  // Handler and coroutine share one tally through a shared_ptr, so it lives as long as either
  // still needs it. The fire field test keeps the first damage, the orb test the last.
  int events = 0;
  float firstDamage = 0;
  float lastDamage = 0;
};

}  // namespace

// ---- ProbeBurn ----------------------------------------------------------------------------------

engine::Routine ProbeBurn(MyPlayer& player) {
  if (!player.inventory || !player.inventory->itemInventory) co_return;
  // This copy keeps the inventory alive over the search, even if the player lets go of it
  // meanwhile.
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  Enemy* found = nullptr;
  co_await SearchLiveEnemy(found);
  if (!found) {
    engine::Log::Info("Burn probe: no live enemy");
    co_return;
  }
  // Two physics steps pass before the enemy is used again and it may be gone by then, so the raw
  // pointer serves only up to the first of them.
  engine::Handle<Enemy> held = found;
  inventory->itemInventory->AddItem(EItem::Dragonfire);
  SetTargetHealth(*found);
  DamageContainer hit(100, "burn probe");
  hit.element = EElement::Fire;
  hit.enemy = found;
  found->DamageFromPlayerOther(hit);
  // A debuff waits in debuffsToAdd until the enemy's fixed update makes it active. The queue is
  // therefore read at once, and the active debuff only after the physics steps.
  const bool queued = found->debuffsToAdd.contains(EDebuff::Burn);
  co_await WaitPhysicsStep();
  co_await WaitPhysicsStep();
  Enemy* target = held.get();
  // The logged `queued` tells the two failures apart: false means the hit asked for no burn, true
  // means the burn was asked for but is not there now.
  if (!target || !target->HasDebuff(EDebuff::Burn)) {
    engine::Log::Info("Burn probe: missing, queued={0}", queued);
    co_return;
  }
  // Read before the first manual tick, which would already use one up. The lookup is dereferenced
  // unchecked and relies on the HasDebuff test above.
  const int ticks = target->debuffs.find(EDebuff::Burn)->second->ticksLeft;
  const float hp0 = target->hp;
  // Ticks are driven by hand with no wait between the readings, so no other hit falls among them.
  // Health of 900, 890 and 880 would give first=10 and second=10.
  target->DebuffTick();
  const float hp1 = target->hp;
  target->DebuffTick();
  const float hp2 = target->hp;
  while (target->HasDebuff(EDebuff::Burn) && IsActive(target)) target->DebuffTick();
  // `expired` is false when the loop above ended because the enemy became inactive with the burn
  // still on it.
  engine::Log::Info("Burn probe: queued={0}, ticks={1}, first={2}, second={3}, expired={4}", queued, ticks,
                    hp0 - hp1, hp1 - hp2, !target->HasDebuff(EDebuff::Burn));
}

// ---- ProbeIce -----------------------------------------------------------------------------------

engine::Routine ProbeIce(MyPlayer& player) {
  if (!player.inventory || !player.inventory->itemInventory) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  Enemy* found = nullptr;
  co_await SearchLiveEnemy(found);
  if (!found) {
    engine::Log::Info("Ice probe: no live enemy");
    co_return;
  }
  engine::Handle<Enemy> held = found;
  inventory->itemInventory->AddItem(EItem::IceCube);
  SetTargetHealth(*found);
  DamageContainer hit(100, "ice probe");
  hit.element = EElement::Ice;
  hit.damage = 10;
  hit.enemy = found;
  // The intake scales the record it is given; the freezes below reuse the hit as it was built.
  DamageContainer applied = hit;
  found->DamageFromPlayerOther(applied);
  const bool queued = found->debuffsToAdd.contains(EDebuff::Freeze);
  // Taken right after the hit, before later damage can blur it: 990 hp left reads as 10.
  const float damage = kTargetHp - found->hp;
  co_await WaitPhysicsStep();
  co_await WaitPhysicsStep();
  Enemy* target = held.get();
  if (!target || !target->HasDebuff(EDebuff::Freeze) || !target->enemyMovement) {
    engine::Log::Info("Ice probe: missing, queued={0}, damage={1}", queued, damage);
    co_return;
  }
  EnemyMovementRb& movement = *target->enemyMovement;
  const int ticks = target->debuffs.find(EDebuff::Freeze)->second->ticksLeft;
  // The speed is recomputed before each reading, here under the freeze and again after it has run
  // out. Without the second call the normal speed would still be the frozen one.
  movement.FindNextPosition();
  const float frozenSpeed = BaseSpeed(movement);
  // A tick does nothing on an inactive enemy, so the drain also ends when the enemy goes.
  while (target->HasDebuff(EDebuff::Freeze) && IsActive(target)) target->DebuffTick();
  movement.FindNextPosition();
  const float normalSpeed = BaseSpeed(movement);
  // With the first freeze, cap + 1 freezes are tried in all. For a cap of 3, an enemy that takes
  // three in total ends with accepted=3, while 4 means that none was refused.
  const int cap = EnemyStats::GetCapCC();
  int accepted = 1;  // the first freeze
  for (int i = 0; i < cap; ++i) {
    target->AddDebuff(EDebuff::Freeze, &hit, 3, 1);
    // The fixed update is run by hand, so the queued freeze becomes active within this pass or is
    // seen to be refused.
    target->MyFixedUpdate();
    if (target->HasDebuff(EDebuff::Freeze)) {
      // The freeze is taken off again so that the next pass tests a new application and not an
      // enemy that is still frozen.
      target->RemoveDebuff(EDebuff::Freeze, false);
      ++accepted;
    }
  }
  engine::Log::Info(
      "Ice probe: queued={0}, damage={1}, ticks={2}, frozenSpeed={3}, normalSpeed={4}, cap={5}, "
      "applicationsAccepted={6}, remainingFrozen={7}",
      queued, damage, ticks, frozenSpeed, normalSpeed, cap, accepted, DebuffIce::numFrozenEnemies);
}

// ---- ProbeFirefield -----------------------------------------------------------------------------

engine::Routine ProbeFirefield(MyPlayer& player) {
  if (!player.inventory || !player.inventory->itemInventory) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  Enemy* found = nullptr;
  co_await SearchLiveEnemy(found);
  if (!found) {
    engine::Log::Info("Firefield probe: no live enemy");
    co_return;
  }
  inventory->itemInventory->AddItem(EItem::Dragonfire);
  SetTargetHealth(*found);
  auto tally = std::make_shared<HitTally>();
  EnemyHitHandler handler;
  handler.Subscribe(*found, [tally](Enemy*, DamageContainer& dc) {
    // The probe's own two hits carry another source name and stay out of the count.
    if (dc.damageSource != ItemDragonfire::damageSourceName) return;
    // The post-increment yields 0 only for the first event, so just that one stores its damage;
    // later ones are merely counted.
    if (tally->events++ == 0) tally->firstDamage = dc.damage;
  });
  // Fields already burning are subtracted below: 1 before and 3 after the hits give spawned=2.
  const int before = ActiveCount(&PoolManager::firefieldPool);
  DamageContainer hit(100, "firefield probe");
  hit.damage = 10;
  hit.enemy = found;
  for (int i = 0; i < 2; ++i) {
    // A fresh copy for each hit, since the intake scales the record it is given and the second hit
    // would start from altered numbers.
    DamageContainer applied = hit;
    found->DamageFromPlayerOther(applied);
  }
  const int spawned = ActiveCount(&PoolManager::firefieldPool) - before;
  co_await engine::RealSeconds(0.7f);
  engine::Log::Info("Firefield probe: spawned={0}, damageEvents={1}, firstDamage={2}, active={3}", spawned,
                    tally->events, tally->firstDamage, ActiveCount(&PoolManager::firefieldPool));
  handler.Remove();
}

// ---- ProbeLightning -----------------------------------------------------------------------------

engine::Routine ProbeLightning(MyPlayer& player) {
  if (!player.inventory || !player.inventory->itemInventory) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  engine::Handle<MyPlayer> self = &player;
  std::vector<engine::Handle<Enemy>> targets;
  co_await SearchLiveEnemies(targets, 3, 20);
  // The raw pointers are resolved after the search and used only up to the wait near the end, past
  // which just pool counts are read.
  std::vector<Enemy*> live;
  for (const engine::Handle<Enemy>& t : targets)
    if (Enemy* e = t.get()) live.push_back(e);
  if (live.size() < 3 || !self.get()) {
    engine::Log::Info("Lightning probe: targets={0}", live.size());
    co_return;
  }
  const Vector3 origin = player.transform().position();
  for (size_t i = 0; i < live.size(); ++i) {
    // The three stand in a row at 60, 62 and 64 along x from the player, so neighbours are 2 apart
    // and well within the bounce range of 8.
    PlaceEnemy(*live[i], origin + Vector3(60 + 2 * static_cast<float>(i), 0, 0));
    SetTargetHealth(*live[i]);
  }
  engine::Physics::SyncTransforms();

  // Chain: a strike on the first, two bounces 8 m on.
  DamageContainer chain(0, "chain probe");
  chain.damage = 20;
  chain.element = EElement::Lightning;
  chain.enemy = live[0];
  WeaponUtility::LightningStrike(*live[0], 2, chain, 8, 0);
  int linePoints = 0;
  for (ChainLightning* line : engine::FindObjectsOfType<ChainLightning>()) {
    if (line->lineRenderer) linePoints = line->lineRenderer->positionCount();
    break;
  }
  // Copied now because the orb hit below lowers the first target's health again.
  float chainHp[3];
  for (int i = 0; i < 3; ++i) chainHp[i] = live[static_cast<size_t>(i)]->hp;

  // Orb: the first target right before the player, one stun chance on a lightning hit.
  PlaceEnemy(*live[0], player.transform().position() + player.transform().forward() * 2);
  engine::Physics::SyncTransforms();
  ItemInventory& items = *inventory->itemInventory;
  items.AddItem(EItem::LightningOrb);
  auto* orb = HeldItem<ItemLightningOrb>(items, EItem::LightningOrb);
  // Nothing yields between adding the orb and the hit, so the item gets its tick by hand.
  if (orb) orb->Tick();
  auto tally = std::make_shared<HitTally>();
  CountingHandler<Enemy*, DamageContainer&> handler;
  // This event is not tied to one enemy, so orb damage to others counts too; the source name keeps
  // out the triggering hit.
  handler.Subscribe(Enemy::A_Damage, [tally](Enemy*, DamageContainer& dc) {
    if (dc.damageSource != ItemLightningOrb::damageSourceName) return;
    ++tally->events;
    tally->lastDamage = dc.damage;
  });
  DamageContainer orbHit(100, "orb probe");
  orbHit.damage = 10;
  orbHit.element = EElement::Lightning;
  orbHit.enemy = live[0];
  live[0]->DamageFromPlayerOther(orbHit);
  const bool stunQueued = live[0]->debuffsToAdd.contains(EDebuff::Stun);
  handler.Remove();
  engine::Log::Info(
      "Lightning probe: chainFirst={0}, chainSecond={1}, chainThird={2}, orbEvents={3}, orbDamage={4}, "
      "stunQueued={5}",
      kTargetHp - chainHp[0], kTargetHp - chainHp[1], kTargetHp - chainHp[2], tally->events,
      tally->lastDamage, stunQueued);
  // Field returns a reference, so this writes into the held item. With the chance at 0 it adds no
  // further strikes while the visuals are being counted.
  if (orb) NamedMembers::Field<float>(*orb, "ItemLightningOrb", "procChance") = 0;

  // Freeze visual: the ice cube's own hook, then switched off as well.
  items.AddItem(EItem::IceCube);
  if (auto* cube = HeldItem<ItemIceCube>(items, EItem::IceCube)) {
    DamageContainer iceHit(100, "ice visual probe");
    iceHit.damage = 1;
    iceHit.enemy = live[0];
    cube->ProcOnHitEffects(iceHit);
    NamedMembers::Field<float>(*cube, "ItemIceCube", "procChance") = 0;
  }
  // Counted before the wait and again after it, so the log shows whether the visuals went back to
  // their pools.
  const int strikes = ActiveCount(&PoolManager::lightningStrikePool);
  const int chains = ActiveCount(&PoolManager::chainLightningPool);
  const int freezes = ActiveCount(&PoolManager::freezeFxPool);
  co_await engine::RealSeconds(1.5f);
  engine::Log::Info(
      "Lightning visual probe: strikes={0}, chains={1}, linePoints={2}, freezes={3}, strikesAfter={4}, "
      "chainsAfter={5}, freezesAfter={6}",
      strikes, chains, linePoints, freezes, ActiveCount(&PoolManager::lightningStrikePool),
      ActiveCount(&PoolManager::chainLightningPool), ActiveCount(&PoolManager::freezeFxPool));
}

}  // namespace elementprobes

// The lambdas dereference args.player as it comes, so the caller must supply a player for these
// four.
void RegisterElementalProbes(ProbeRegistry& registry) {
  registry.Add("ProbeBurn", [](const ProbeArgs& args) { return elementprobes::ProbeBurn(*args.player); });
  registry.Add("ProbeIce", [](const ProbeArgs& args) { return elementprobes::ProbeIce(*args.player); });
  registry.Add("ProbeFirefield",
               [](const ProbeArgs& args) { return elementprobes::ProbeFirefield(*args.player); });
  registry.Add("ProbeLightning",
               [](const ProbeArgs& args) { return elementprobes::ProbeLightning(*args.player); });
}
