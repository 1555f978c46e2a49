/*
 * Turns game events into lasting stat gains for two weapon kinds. Init subscribes to a static
 * event, the handler counts at most one stack per rollCooldown, and Cleanup unsubscribes. Dice
 * feeds its gain to its own weapon through SetStat, while Blood Magic changes the player's stats
 * through an installed hook.
 */
#include "combat/weapon_passive.h"

#include "combat/projectile_dice.h"
#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"

void WeaponPassive::SetStat(const StatModifier& statModifier) {
  statModifiers[statModifier.stat].SetModifier(statModifier);
  weaponBase->UpdateStat(statModifier.stat);
}

void WeaponPassiveBloodMagic::Init() {
  // The token keeps a second Init from subscribing twice. The lambda holds this, so the
  // subscription must end before the object does; the destructor sees to that through Cleanup.
  if (!token_)
    token_ =
        Enemy::A_EnemyDied.AddLambda([this](Enemy* enemy, DamageContainer& dc) { OnEnemyDied(enemy, dc); });
}

void WeaponPassiveBloodMagic::Cleanup() {
  if (token_) Enemy::A_EnemyDied.RemoveToken(token_);
  token_ = 0;
}

void WeaponPassiveBloodMagic::OnEnemyDied(Enemy* enemy, DamageContainer& dc) {
  (void)enemy;
  if (MyTime::time < nextReadyTime || dc.damageSource != bloodMagicDamageSource) return;
  // A failed roll does not start the cooldown, so the next kill may try at once. With a chance of
  // 0.05 a draw of 0.04 adds a stack and 0.05 does not.
  if (static_cast<float>(MyRandom::Get().NextDouble()) >= stackChance) return;
  stacks += 1;
  nextReadyTime = MyTime::time + rollCooldown;
  // One named modifier replaced on every stack, so the total is +1 per stack, not a running sum.
  modifier_ = MakeStatModifier(EStat::MaxHealth, EStatModifyType::Flat, static_cast<float>(stacks));
  if (playerStatInventory)
    if (StatInventory* stats = playerStatInventory())
      stats->ChangeMovingStat(bloodMagicDamageSource, modifier_);
  if (addLifetimeStat) addLifetimeStat("bloodMagicProcs", 1);
}

void WeaponPassiveDice::Init() {
  if (!token_) token_ = ProjectileDice::A_RollSix.AddLambda([this] { OnStackAdded(); });
}

void WeaponPassiveDice::Cleanup() {
  if (token_) ProjectileDice::A_RollSix.RemoveToken(token_);
  token_ = 0;
}

void WeaponPassiveDice::OnStackAdded() {
  if (MyTime::time < nextRollTime) return;
  stacks += 1;
  nextRollTime = MyTime::time + rollCooldown;
  accumulatedCritChance = critPer6 * static_cast<float>(stacks);
  // The total is passed, not the step, because SetStat replaces the former modifier: three sixes
  // set 3 x 0.005 = 0.015.
  SetStat(StatModifier{EStat::CritChance, EStatModifyType::Flat, accumulatedCritChance});
}

std::unique_ptr<WeaponPassive> WeaponPassiveFactory::GetWeaponPassive(WeaponBase& weaponBase) {
  if (!weaponBase.weaponData) return nullptr;
  switch (weaponBase.weaponData->eWeapon) {
    case EWeapon::BloodMagic:
      return std::make_unique<WeaponPassiveBloodMagic>(weaponBase);
    case EWeapon::Dice:
      return std::make_unique<WeaponPassiveDice>(weaponBase);
    default:
      return nullptr;
  }
}
