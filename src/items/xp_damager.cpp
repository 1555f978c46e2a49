/*
 * Turns a moving experience pickup into a weapon: each physics step sweeps a sphere along the
 * latest movement and damages the enemies it touches. OnEnable decides whether the pickup is armed
 * and reads its value, and the value event keeps the damage current afterwards. The hit buffer and
 * the damage record are shared by all damagers.
 */
#include "items/xp_damager.h"

#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "items/amount_items.h"
#include "items/item_inventory.h"
#include "pickups/pickup.h"

std::vector<engine::RaycastHit>& XpDamager::Hits() {
  // One sweep can touch at most every enemy the pool holds.
  static std::vector<engine::RaycastHit> hits(EnemyManager::maxEnemies);
  // The buffer is sized once, on the first call, and its contents last only until the next sweep
  // by any damager.
  return hits;
}

void XpDamager::Awake() {
  enemyHitCooldowns.reserve(256);
  if (Pickup* p = pickup.get()) {
    p->A_ValueUpdated.Add(this, &XpDamager::OnValueUpdated);
    // Remembers the pickup actually subscribed to, so OnDestroy unsubscribes from that one even if
    // the pickup field has changed since.
    subscribed_ = pickup;
  }
}

void XpDamager::OnDestroy() {
  if (Pickup* p = subscribed_.get()) p->A_ValueUpdated.Remove(this, &XpDamager::OnValueUpdated);
  subscribed_.Reset();
}

void XpDamager::OnEnable() {
  ItemInventory* items = ItemInventory::PlayerItems();
  // Being armed takes a player in a stage, an inventory and the item, all at this moment.
  isEnabled = RunState::StagePlayerPosition().has_value() && items && items->GetItem(EItem::ShatteredWisdom);
  Pickup* p = pickup.get();
  damage = ItemShatteredWisdom::damage * static_cast<float>(p ? p->GetValue() : 0);
  // A pooled pickup is placed after it becomes active: its first step starts the trail where it
  // then is, not where its previous life ended.
  hasLastPos_ = false;
}

void XpDamager::OnValueUpdated(int value) { damage = ItemShatteredWisdom::damage * static_cast<float>(value); }

void XpDamager::FixedUpdate() {
  if (!isEnabled) return;
  const engine::Vector3 position = transform().position();
  if (!hasLastPos_) {
    lastPos = position;
    hasLastPos_ = true;
  }
  dir = position - lastPos;
  if (RunState::HasStage()) {
    const float length = dir.magnitude();
    // Without movement the direction is zero, which avoids a division by a length near 0.
    const engine::Vector3 direction = length < 0.00001f ? engine::Vector3::zero : dir / length;
    std::vector<engine::RaycastHit>& hits = Hits();
    const int n = engine::Physics::SphereCastNonAlloc(position, radius, direction, hits, length,
                                                      RunState::Masks().whatIsEnemy);
    for (int i = 0; i < n; ++i) {
      if (const engine::Collider* collider = hits[static_cast<std::size_t>(i)].collider()) HitEnemy(*collider);
    }
  }
  lastPos = position;
}

void XpDamager::HitEnemy(const engine::Collider& collider) {
  const float now = MyTime::time;
  // The cooldown runs per collider in game time: after a hit at 10.0, a touch at 10.1 is ignored
  // and one at 10.25 counts.
  if (auto it = enemyHitCooldowns.find(&collider); it != enemyHitCooldowns.end() && now - it->second < hitCooldown)
    return;
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!manager) return;
  Enemy* enemy = nullptr;
  if (!manager->GetEnemy(&collider, enemy) || !enemy) return;
  // Recorded only once the collider has proved to belong to an enemy, so other colliders start no
  // cooldown.
  enemyHitCooldowns[&collider] = now;
  DamageContainer& dc = WeaponUtility::GetDamageContainer(reuseDc, damage, ItemShatteredWisdom::procCoefficient,
                                                          damageSource, dir, enemy);
  reuseDc = &dc;
  enemy->DamageFromPlayerOther(dc);
  if (enemyHitEffect && StagePools::Current()) enemyHitEffect(transform().position(), dir);
}
