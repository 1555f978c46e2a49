/*
 * Drives timed status effects, a passive and a set of stat items directly on the live player and
 * logs what came of them. The probes are coroutines because the game needs time to react between a
 * change and the reading of its result. Whatever must be looked at again after a wait is held by
 * handle, since a player or an enemy may be gone by then. Values the first two probes override on
 * the player's side are saved beforehand and put back at the end.
 */
#include "diagnostics/probes/status_probes.h"

#include <memory>
#include <string>

#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/effects/player_status_effects.h"
#include "core/stats/player_stats.h"
#include "core/stats/player_stats_new.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "items/amount_items.h"
#include "items/item_inventory.h"
#include "items/passives/combat_passives.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "run/pools/pool_manager.h"

using engine::Vector3;

namespace statusprobes {

namespace {

constexpr float kSkeletonDistance = 20;
// Set as current health with the shield at zero, so that poison and stray hits wear down a reserve
// which restoreHealth later replaces with the saved value.
constexpr int kStatusHp = 2000;
constexpr float kFlexTargetHp = 1000;
constexpr float kFlexHit = 40;

// A missing enemy and one without a body both give false, so false does not prove that an enemy is
// moving.
bool IsKinematic(const Enemy* enemy) {
  const engine::Rigidbody* body = enemy ? enemy->rb.get() : nullptr;
  return body && body->isKinematic();
}

// Ends a timed status effect `after` game seconds from now; nothing when it is not active.
void EndIn(PlayerStatusEffects& effects, EStatusEffect kind, float after) {
  // The expiration is an absolute game time, so at time 50 an `after` of 0.2 ends the effect at
  // 50.2. Moving the time forward, instead of erasing the entry, leaves the ending to the effect
  // code itself.
  auto it = effects.statusEffects.find(kind);
  if (it != effects.statusEffects.end()) it->second.expirationTime = MyTime::time + after;
}

// An enemy that died or went back to its pool during a wait is inactive and must not be released a
// second time.
void ReleaseIfActive(const engine::Handle<Enemy>& handle) {
  Enemy* enemy = handle.get();
  if (enemy && enemy->gameObject().activeInHierarchy()) enemy->ReleaseToPool();
}

// Minus one marks a missing pool, so the log does not confuse it with no gold lying about.
// Otherwise the objects in use are all those made less those waiting: 30 made and 22 inactive give
// 8.
int GoldActive() {
  PoolManager* pools = PoolManager::Instance.get();
  if (!pools || !pools->goldPool) return -1;
  return pools->goldPool->CountAll() - pools->goldPool->CountInactive();
}

// A reference to the static member, so assigning through it changes the value the passive itself
// reads. The member belongs to the class and not to one passive, which is why ProbeFlex has to put
// it back even after using a temporary one.
float& FlexReadyAt() {
  return NamedMembers::StaticField<float>("PassiveAbilityFlex", "flexReadyAtTime");
}

}  // namespace

// ---- ProbeStatusEffects -------------------------------------------------------------------------

engine::Routine ProbeStatusEffects(MyPlayer& player) {
  engine::Handle<MyPlayer> held = &player;
  if (!player.inventory || !player.inventory->statusEffects || !player.inventory->playerHealth) {
    engine::Log::Info("Status probe: spawn failed");
    co_return;
  }
  PlayerStatusEffects& effects = *player.inventory->statusEffects;
  PlayerHealth& health = *player.inventory->playerHealth;
  SavedWaves waves;
  waves.SwitchOff();
  const int savedHp = health.hp;
  const float savedShield = health.shield;
  health.hp = kStatusHp;
  health.shield = 0;
  // Goes through the handle again because it also runs after waits. It captures by reference and
  // may be called only while this coroutine's frame exists.
  auto restoreHealth = [&] {
    if (MyPlayer* p = held.get(); p && p->inventory && p->inventory->playerHealth) {
      p->inventory->playerHealth->hp = savedHp;
      p->inventory->playerHealth->shield = savedShield;
    }
  };
  engine::Handle<Enemy> first =
      SpawnDiagnosticEnemy(EEnemy::Skeleton, OffsetFromPlayerFeet(player, kWorldRight, kSkeletonDistance));
  if (!first.get()) {
    engine::Log::Info("Status probe: spawn failed");
    restoreHealth();
    waves.Restore();
    co_return;
  }

  // Time freeze: what stands freezes, and what comes while it lasts comes frozen.
  effects.TestPickup(EPickup::Time);
  const bool freezeActive = effects.HasStatusEffect(EStatusEffect::TimeFreeze);
  const bool existingFrozen = IsKinematic(first.get());
  auto freeze = effects.statusEffects.find(EStatusEffect::TimeFreeze);
  // Expiring at 65 with the clock at 60 logs as 5.0; zero stands for a freeze that was not found.
  const float duration =
      freeze != effects.statusEffects.end() ? freeze->second.expirationTime - MyTime::time : 0;
  engine::Handle<Enemy> second =
      SpawnDiagnosticEnemy(EEnemy::Skeleton, OffsetFromPlayerFeet(player, kWorldLeft, kSkeletonDistance));
  const bool spawnedFrozen = IsKinematic(second.get());
  // Cuts the freeze short, so the probe need not sit out its full length: 0.8 real seconds later
  // it should be over and both bodies released.
  EndIn(effects, EStatusEffect::TimeFreeze, 0.2f);
  co_await engine::RealSeconds(0.8f);
  // A second skeleton that never came has nothing frozen to resume.
  const bool resumed = !effects.HasStatusEffect(EStatusEffect::TimeFreeze) && !IsKinematic(first.get()) &&
                       !IsKinematic(second.get());

  const float speedBefore = PlayerStats::GetStat(EStat::MoveSpeedMultiplier);
  effects.TestPickup(EPickup::Haste);
  // The pause gives the stats time to take the effect in before speedDuring is read; speedAfter
  // likewise waits until the shortened haste has run out.
  co_await engine::RealSeconds(0.3f);
  const float speedDuring = PlayerStats::GetStat(EStat::MoveSpeedMultiplier);
  EndIn(effects, EStatusEffect::Haste, 0.2f);
  co_await engine::RealSeconds(0.8f);
  const float speedAfter = PlayerStats::GetStat(EStat::MoveSpeedMultiplier);

  auto ticks = std::make_shared<int>(0);
  CountingHandler<PlayerHealth*, const DamageContainer&, bool> poison;
  const PlayerHealth* mine = &health;
  poison.Subscribe(PlayerHealth::A_TakeDamage,
                   [ticks, mine](PlayerHealth* h, const DamageContainer& dc, bool) {
                     // The event is static and reports damage beyond this probe's concern, so both
                     // the health instance and the source must match for a tick to count. `mine`
                     // is only compared, never dereferenced.
                     if (h == mine && dc.damageSource == "Poison") ++*ticks;
                   });
  effects.PoisonPlayer(2);
  co_await engine::RealSeconds(1.4f);
  const bool poisonActive = effects.HasStatusEffect(EStatusEffect::Poison);
  // Unsubscribed before the manual tick below, so that tick cannot add to the count.
  poison.Remove();
  // Expired at the present moment and ticked by hand, so the poison is dealt with before the saved
  // health comes back and does not eat into it.
  EndIn(effects, EStatusEffect::Poison, 0);
  effects.Tick();

  engine::Log::Info(
      "Status probe: freezeActive={0}, duration={1:F1}, existingFrozen={2}, spawnedFrozen={3}, resumed={4}, "
      "haste={5:F2}/{6:F2}/{7:F2}, poisonActive={8}, poisonTicks={9}",
      freezeActive, duration, existingFrozen, spawnedFrozen, resumed, speedBefore, speedDuring, speedAfter,
      poisonActive, *ticks);
  restoreHealth();
  ReleaseIfActive(first);
  ReleaseIfActive(second);
  waves.Restore();
}

// ---- ProbeFlex ----------------------------------------------------------------------------------

engine::Routine ProbeFlex(MyPlayer& player) {
  engine::Handle<MyPlayer> held = &player;
  Enemy* found = nullptr;
  // The search writes its result through the reference and may take several frames, so the player
  // is fetched from the handle afterwards and both are tested.
  co_await SearchLiveEnemy(found);
  MyPlayer* p = held.get();
  if (!found || !p || !p->inventory || !p->inventory->playerHealth) {
    engine::Log::Info("Flex probe: no live enemy");
    co_return;
  }
  engine::Handle<Enemy> target = found;
  PlayerInventory& inventory = *p->inventory;
  // The player's own passive is used when it is a flex. Otherwise a temporary one is initialised
  // for the length of the probe, and only that one gets the Cleanup at the end.
  auto* own = dynamic_cast<PassiveAbilityFlex*>(inventory.passiveAbility.get());
  std::unique_ptr<PassiveAbilityFlex> temporary;
  if (!own) {
    temporary = std::make_unique<PassiveAbilityFlex>();
    temporary->Init();
  }
  PassiveAbilityFlex& flex = own ? *own : *temporary;
  const float savedReadyAt = FlexReadyAt();
  // A ready time one second in the past makes the passive ready at once.
  FlexReadyAt() = MyTime::time - 1;

  const Vector3 spot = p->transform().position() + p->transform().forward() * 2;
  found->transform().SetPosition(spot);
  // The body holds a position of its own, so it is moved along with the transform; the sync
  // further down then brings the colliders to the new spot before the hits are tried.
  if (engine::Rigidbody* body = found->rb.get()) body->SetPosition(spot);
  found->maxHp = kFlexTargetHp;
  found->hp = kFlexTargetHp;
  engine::Physics::SyncTransforms();

  PlayerHealth& health = *inventory.playerHealth;
  // Each trial gets a fresh container, because CheckStopDamage takes it by reference and its
  // damage is read back for the log.
  auto hit = [](DcFlags flags) {
    DamageContainer dc(0, "flex probe");
    dc.damage = kFlexHit;
    dc.flags = flags;
    return dc;
  };
  // The bypassing hit comes first, while the passive is ready, so that a false result speaks of
  // the flag and not of a cooldown.
  DamageContainer bypass = hit(DcFlags::BypassAll);
  const bool bypassStopped = health.CheckStopDamage(bypass, false);
  DamageContainer normal = hit(DcFlags::BypassEvade);
  const bool stopped = health.CheckStopDamage(normal, false);
  // The target started at 1000, so 960 left would mean 40 dealt.
  const float enemyDamage = kFlexTargetHp - found->hp;
  // Read before any physics step, while the stun would still be waiting in the queue; `stunned`
  // below looks for it after two steps, once it has been applied.
  const bool queued = found->debuffsToAdd.contains(EDebuff::Stun);
  float bonus = 0;
  // Adds up all the damage modifiers the passive holds: two of 0.25 would log 0.5, and none logs
  // 0.
  if (auto it = flex.statModifiers.find(EStat::DamageMultiplier); it != flex.statModifiers.end())
    for (const StatModifier& modifier : it->second.GetModifiers()) bonus += modifier.modification;
  // The normal hit may have started the cooldown, so the passive is made ready again; otherwise
  // the boss result could not be told from a passive still waiting.
  FlexReadyAt() = MyTime::time - 1;
  DamageContainer boss = hit(DcFlags::BypassEvade | DcFlags::BossDamage);
  const bool bossStopped = health.CheckStopDamage(boss, false);

  co_await WaitPhysicsStep();
  co_await WaitPhysicsStep();
  Enemy* t = target.get();
  const bool stunned = t && t->HasDebuff(EDebuff::Stun);
  float stunnedSpeed = 0;
  if (t && t->enemyMovement) {
    // Called by hand so that baseVelocity is computed with the stun in force before its length is
    // read.
    t->enemyMovement->FindNextPosition();
    stunnedSpeed =
        NamedMembers::Field<Vector3>(*t->enemyMovement.get(), "EnemyMovementRb", "baseVelocity").magnitude();
  }
  engine::Log::Info(
      "Flex probe: bypassStopped={0}, bypassDamage={1}, stopped={2}, damage={3}, enemyDamage={4}, "
      "queued={5}, "
      "bonus={6}, bossStopped={7}, bossDamage={8}, stunned={9}, stunnedSpeed={10}",
      bypassStopped, bypass.damage, stopped, normal.damage, enemyDamage, queued, bonus, bossStopped,
      boss.damage, stunned, stunnedSpeed);
  FlexReadyAt() = savedReadyAt;
  if (temporary) temporary->Cleanup();
}

// ---- ProbeEnemyGold -----------------------------------------------------------------------------

engine::Routine ProbeEnemyGold(MyPlayer& player) {
  if (!player.inventory || !player.inventory->playerStats || !player.inventory->itemInventory) co_return;
  PlayerStatsNew& stats = *player.inventory->playerStats;
  ItemInventory& items = *player.inventory->itemInventory;
  const float regenBefore = stats.GetStat(EStat::HealthRegen);
  const float xpBefore = stats.GetStat(EStat::XpIncreaseMultiplier);
  items.AddItem(EItem::Medkit, 2);
  items.AddItem(EItem::TimeBracelet, 2);
  items.AddItem(EItem::Wrench, 2);
  items.AddItem(EItem::GoldenGlove, 7);
  // All the items go in before this single update, so the figures logged afterwards show their
  // joint effect and not that of one item.
  stats.ForceUpdateStats();
  // The charge getters belong to the wrench's own class, hence the cast; without a wrench the log
  // shows zeros.
  const auto* wrench = dynamic_cast<const ItemWrench*>(items.GetItem(EItem::Wrench));
  engine::Log::Info(
      "Common item probe: regenBefore={0}, regenAfter={1}, xpBefore={2}, xpAfter={3}, chargeSpeed={4}, "
      "chargeReward={5}",
      regenBefore, stats.GetStat(EStat::HealthRegen), xpBefore, stats.GetStat(EStat::XpIncreaseMultiplier),
      wrench ? wrench->GetChargeSpeedIncrease() : 0.0f, wrench ? wrench->GetChargeRewardMultiplier() : 0.0f);

  Enemy* target = nullptr;
  co_await SearchLiveEnemy(target);
  if (!target) {
    engine::Log::Info("Enemy gold probe: no live enemy");
    co_return;
  }
  // No wait lies between the two counts, so the difference is what dropped inside EnemyDied: 3
  // before and 5 after log as 2 spawned. With no gold pool both are -1 and the difference is 0.
  const int before = GoldActive();
  // Seeded afresh on every run, and left in place: the drops after it are the same every time.
  MyRandom::random = std::make_unique<engine::SystemRandom>(12345);
  DamageContainer kill(1, "enemy gold probe");
  target->EnemyDied(kill);
  const int after = GoldActive();
  engine::Log::Info(
      "Enemy gold probe: target={0}, baseGold={1}, gloveStacks=7, goldObjectsBefore={2}, "
      "goldObjectsAfter={3}, "
      "spawned={4}",
      target->enemyData ? engine::ToText(target->enemyData->enemyName) : std::string("none"),
      target->GetMoney(), before, after, after - before);
}

}  // namespace statusprobes

void RegisterStatusProbes(ProbeRegistry& registry) {
  registry.Add("ProbeStatusEffects",
               [](const ProbeArgs& args) { return statusprobes::ProbeStatusEffects(*args.player); });
  registry.Add("ProbeFlex", [](const ProbeArgs& args) { return statusprobes::ProbeFlex(*args.player); });
  registry.Add("ProbeEnemyGold",
               [](const ProbeArgs& args) { return statusprobes::ProbeEnemyGold(*args.player); });
}
