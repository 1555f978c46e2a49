#include "combat/weapon_attack.h"

#include "combat/weapon_utility.h"
#include "player/my_player.h"

void WeaponAttack::SetAttack(WeaponBase* weapon, MyPlayer* attackingPlayer, float multiplier) {
  attackDone = false;
  weaponBase = weapon;
  player = attackingPlayer;
  damageMultiplier = multiplier;
  StartAttackNoCoroutine();
}

void WeaponAttack::StartAttackNoCoroutine() {
  isAttacking = true;
  attackQuantityCurrent = 0;
  if (!weaponBase) return;
  attackQuantity = WeaponUtility::GetAttackQuantity(*weaponBase);
  burstInterval = WeaponUtility::GetBurstInterval(*weaponBase);
  timer = burstInterval;
}
