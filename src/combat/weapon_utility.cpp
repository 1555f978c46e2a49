#include "combat/weapon_utility.h"

#include <algorithm>

#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "core/pools/pool_manager.h"
#include "core/run/game_manager.h"
#include "core/stats/player_stats.h"
#include "enemies/bosses/final_fight_controller.h"
#include "engine/loop/loop.h"
#include "player/my_player.h"

namespace {

float PlayerStat(EStat stat) {
  return PlayerStats::HasStats() ? PlayerStats::GetStat(stat) : PlayerStatsNew::GetBaseValue(stat);
}

}  // namespace

float WeaponUtility::GetWeaponCooldown(const WeaponBase& w) {
  float cooldown = GetBurstInterval(w) * static_cast<float>(GetAttackQuantity(w)) +
                   w.weaponData->endCooldown / (w.GetValue(EStat::AttackSpeed) * PlayerStat(EStat::AttackSpeed));
  return std::max(engine::Time::fixedDeltaTime(), cooldown);
}

int WeaponUtility::GetAttackQuantity(const WeaponBase& w) {
  if (w.weaponData->eWeapon == EWeapon::Shotgun) return 2;
  float quantity = w.GetValue(EStat::Projectiles) + static_cast<float>(engine::ToInt(PlayerStat(EStat::Projectiles)));
  return engine::ToInt(std::max(quantity, 1.0f));
}

float WeaponUtility::GetBurstInterval(const WeaponBase& w) {
  const WeaponData& data = *w.weaponData;
  if (data.burstTime <= 0) return 0;
  float attackSpeed = PlayerStat(EStat::AttackSpeed);
  float perShot = data.burstTime / static_cast<float>(GetAttackQuantity(w)) / attackSpeed;
  return std::max({engine::Time::fixedDeltaTime(), data.minBurstInterval / attackSpeed, perShot});
}

float WeaponUtility::GetAttackSizeMultiplier(const WeaponBase& w) {
  float v = w.GetValue(EStat::SizeMultiplier) * PlayerStat(EStat::SizeMultiplier);
  return w.weaponData->maxSizeMultiplier > 1 ? std::min(v, w.weaponData->maxSizeMultiplier) : v;
}

float WeaponUtility::GetDuration(const WeaponBase& w) {
  float v = w.GetValue(EStat::DurationMultiplier) * PlayerStat(EStat::DurationMultiplier);
  return w.weaponData->maxDuration > 0 ? std::min(v, w.weaponData->maxDuration) : v;
}

float WeaponUtility::GetProjectileSpeed(const WeaponBase& w) {
  return w.GetValue(EStat::ProjectileSpeedMultiplier) * PlayerStat(EStat::ProjectileSpeedMultiplier);
}

int WeaponUtility::GetProjectileBounces(const WeaponBase& w) {
  return engine::ToInt(w.GetValue(EStat::ProjectileBounces)) + engine::ToInt(PlayerStat(EStat::ProjectileBounces));
}

float WeaponUtility::GetKnockback(const WeaponBase& w) {
  return w.GetValue(EStat::KnockbackMultiplier) * PlayerStat(EStat::KnockbackMultiplier);
}

float WeaponUtility::GetWeaponRange(const WeaponBase& w) {
  float multiplier = FinalFightController::isFightingFinalBoss ? FinalFightController::weaponRangeMultiplier : 1.0f;
  return w.weaponData->GetSpawnProjectileRange() * multiplier;
}

void WeaponUtility::WeaponAttack(WeaponBase& weapon, float damageMultiplier) {
  if (weapon.weaponData->isAura) return;
  PoolManager* pools = PoolManager::Instance.get();
  if (!pools) return;
  ::WeaponAttack* attack = pools->GetAttack(weapon);
  if (!attack) return;
  attack->gameObject().SetActive(true);
  MyPlayer* player = nullptr;
  if (GameManager* gm = GameManager::Instance.get()) player = gm->GetPlayer();
  if (player) attack->transform().SetPosition(player->transform().position());
  attack->SetAttack(&weapon, player, damageMultiplier);
}
