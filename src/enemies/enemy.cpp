#include "enemies/enemy.h"

#include <algorithm>
#include <limits>

#include "core/stats/player_stats.h"
#include "enemies/debuff_factory.h"
#include "items/item_inventory.h"
#include "engine/loop/loop.h"

void Enemy::AddDebuff(EDebuff eDebuff, const DamageContainer* dc, float duration, int stacks) {
  if (isInvulnerable) return;
  auto [it, created] = debuffsToAdd.try_emplace(eDebuff);
  AddDebuffContainer& pending = it->second;
  if (created) {
    pending.eDebuff = eDebuff;
    pending.duration = duration;
    pending.stacks = stacks;
  } else {
    pending.stacks += stacks;
    pending.duration = std::max(pending.duration, duration);
  }
  if (dc) {
    pending.dc.Copy(*dc);
    pending.hasDc = true;
  }
}

void Enemy::RemoveDebuff(EDebuff debuff, bool fromDeath) {
  auto it = debuffs.find(debuff);
  if (it == debuffs.end()) return;
  std::shared_ptr<EnemyDebuff> removed = std::move(it->second);
  debuffs.erase(it);
  removed->OnRemove(fromDeath);
  DebuffFactory::ReturnDebuff(debuff, std::move(removed));
}

void Enemy::Damage(DamageContainer& dc) {
  if (!CanTakeDamage()) return;
  if (IsElite() && PlayerStats::HasStats()) dc.damage *= PlayerStats::GetStat(EStat::EliteDamageMultiplier);
  // While echoed, hits are banked and released when the echo ends.
  if (HasDebuff(EDebuff::Echo)) {
    echoDamage += dc.damage;
    return;
  }
  // Armour yields only to hits that bypass both evasion and the aegis.
  if (armor > 0 && (dc.flags & DcFlags::BypassAll) != DcFlags::BypassAll) dc.damage *= 1 - armor;
  hp = std::clamp(hp - dc.damage, 0.0f, std::numeric_limits<float>::max());
  if (hp <= 0) EnemyDied(dc);
  A_Damage.Raise(this, dc);
}

void Enemy::DamageFromPlayerWeapon(DamageContainer& dc) {
  Damage(dc);
  RunOnHitProcs(dc);
}

void Enemy::DamageFromPlayerOther(DamageContainer& dc) {
  Damage(dc);
  RunOnHitProcs(dc);
}

void Enemy::DamageExternal(DamageContainer& dc) { Damage(dc); }

void Enemy::RunOnHitProcs(DamageContainer& dc) {
  // On-hit procs depend only on the proc coefficient, so they also follow a refused hit.
  if (!(dc.procCoefficient > 0)) return;
  if (ItemInventory* items = ItemInventory::PlayerItems()) items->PostDamage(dc);
}

void Enemy::EnemyDied(DamageContainer& dc) {
  if (hasDied_) return;
  hasDied_ = true;
  hp = 0;
  A_EnemyDied.Raise(this, dc);
}

engine::Vector3 Enemy::GetCenterPosition() const { return transform().position(); }

engine::Vector3 Enemy::GetFeetPosition() const {
  if (engine::Transform* model = visualModel.get()) return model->position();
  return transform().position();
}

void Enemy::ReleaseToPoolNextFrame() {
  if (releaseNextFrame_) return;
  releaseNextFrame_ = true;
  releaseFrame_ = engine::Time::frameCount();
}

void Enemy::Update() {
  if (releaseNextFrame_ && engine::Time::frameCount() > releaseFrame_) {
    releaseNextFrame_ = false;
    gameObject().SetActive(false);
  }
}
