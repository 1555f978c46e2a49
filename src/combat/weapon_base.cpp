/*
 * Runs one held weapon: it gates firing by the cooldown and keeps the computed stats up to date.
 * Stats are computed ahead, not on reading: UpdateStat folds the base value, the accepted offers
 * and the passive's modifiers into weaponStats and raises A_WeaponStatUpdate, and GetValue just
 * looks the result up. So whoever changes an input of the fold must call UpdateStat for that stat
 * afterwards.
 */
#include "combat/weapon_base.h"

#include "combat/weapon_utility.h"
#include "core/data/external_data.h"
#include "core/time/my_time.h"
#include "engine/core/core.h"

WeaponBase::WeaponBase(std::shared_ptr<WeaponData> data) : weaponData(std::move(data)) {
  if (createSession) session = createSession(weaponData);
  // The passive is made before the loop below because Fold reads its statModifiers.
  passive = WeaponPassiveFactory::GetWeaponPassive(*this);
  if (passive) passive->Init();
  for (const auto& [stat, value] : weaponData->baseStats) {
    (void)value;
    UpdateStat(stat);
  }
}

WeaponBase::~WeaponBase() = default;

void WeaponBase::Use() {
  if (!enabled || IsCooldown()) return;
  // A content weapon attacks through its script session (without one it fires nothing); either
  // way the cooldown restarts.
  if (session)
    session->Attack(*this);
  else if (!engine::IsExactly<VantreloLuaWeaponData>(*weaponData))
    WeaponUtility::WeaponAttack(*this, 1);
  usedWeaponAtTime = MyTime::time;
}

// The comparison keeps the weapon waiting at the exact end: used at 10 with a cooldown of 2, it
// can fire once the time is above 12.
bool WeaponBase::IsCooldown() const { return MyTime::time <= usedWeaponAtTime + GetCooldown(); }

float WeaponBase::GetCooldown() const { return WeaponUtility::GetWeaponCooldown(*this); }

void WeaponBase::Upgrade(const StatModifierList* upgradeOffer) {
  if (!upgradeOffer) {
    level += 1;
    return;
  }
  // The offer is stored before its stats are recomputed, because Fold reads upgrades and not the
  // offer itself.
  if (!upgradeOffer->empty()) upgrades.push_back(*upgradeOffer);
  level += 1;
  for (const auto& m : *upgradeOffer)
    if (m) UpdateStat(m->stat);
}

void WeaponBase::UpdateStat(EStat stat) {
  weaponStats[stat] = Fold(stat, nullptr);
  A_WeaponStatUpdate.Raise(stat, weaponData->eWeapon);
}

float WeaponBase::GetValue(EStat stat) const {
  float value = weaponStats.at(stat);
  if (stat == EStat::AttackSpeed && value < 0.01f) return 0.01f;
  return value;
}

float WeaponBase::GetTestUpdateStat(EStat stat, const StatModifier& testUpgrade) const { return Fold(stat, &testUpgrade); }

void WeaponBase::Cleanup() {
  if (passive) passive->Cleanup();
  passive.reset();
  if (session) session->Dispose();
}

void WeaponBase::ApplyStatModifier(const StatModifier& modifier, int amount, float& flat, float& addition,
                                   float& multiplication) {
  float value = modifier.modification * static_cast<float>(amount);
  switch (modifier.modifyType) {
    case EStatModifyType::Flat: flat += value; break;
    case EStatModifyType::Addition: addition += value; break;
    case EStatModifyType::Multiplication: multiplication *= value; break;
  }
}

float WeaponBase::Fold(EStat stat, const StatModifier* testUpgrade) const {
  float flat = 0, addition = 0, multiplication = 1;
  for (const auto& offer : upgrades)
    for (const auto& m : offer)
      if (m && m->stat == stat) ApplyStatModifier(*m, 1, flat, addition, multiplication);
  if (passive) {
    auto it = passive->statModifiers.find(stat);
    if (it != passive->statModifiers.end())
      for (const StatModifier& m : it->second.GetModifiers()) ApplyStatModifier(m, 1, flat, addition, multiplication);
  }
  if (testUpgrade) ApplyStatModifier(*testUpgrade, 1, flat, addition, multiplication);
  // Flat values join the base before the percentages apply: base 10, flat 2, additions 0.1 and 0.2
  // and one multiplication of 1.5 give 1.5 x (1.3 x 12) = 23.4.
  return multiplication * ((1 + addition) * (GetBaseValue(stat) + flat));
}
