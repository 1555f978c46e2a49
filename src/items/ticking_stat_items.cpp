/*
 * Keeps player stats in step with the game situation: Tick reads health, poisoned enemies, speed,
 * armour or position and passes the resulting bonus to SetStat. OnInitOrAmountChanged handles a
 * change in the number of copies by refreshing caps and count-based stats, and a later Tick works
 * out the rest. Most items pace themselves with the shared Due timer. The two that wait for the
 * player to stand still keep a spot, a start time and an active flag instead.
 */
#include "items/ticking_stat_items.h"

#include <algorithm>

#include "combat/raycast_utility.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "core/util/text_utility.h"
#include "enemies/enemy_debuffs.h"
#include "items/campfire.h"
#include "items/item_effects.h"
#include "items/item_player.h"
#include "items/stat_items.h"

namespace {

float Now() {
  return MyTime::time;
}

// True (and the next time set `interval` ahead) when game time has reached `next`.
bool Due(float& next, float interval) {
  // The new deadline counts from now and not from the old one, so a late call causes no catch-up:
  // with interval 1, next at 5 and now at 5.3, the next one is due at 6.3.
  if (Now() < next) return false;
  next = Now() + interval;
  return true;
}

std::string StatName(EStat stat) {
  return EnumUtility::EnumToReadable(stat);
}

}  // namespace

void ItemBeefyRing::OnInitOrAmountChanged() {
  // Maximum health depends on the count alone and is set at once. The damage part needs the
  // combined maximum, so it waits for Tick, at least one second later.
  SetStat(StatModifier{EStat::MaxHealth, EStatModifyType::Flat, maxHpPerStack * static_cast<float>(amount)});
  if (amount <= 0) SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition, 0});
  nextUpdateTime = Now() + 1;
}

void ItemBeefyRing::Tick() {
  if (!Due(nextUpdateTime, 1)) return;
  const int m = ItemPlayer::CombinedMaxHp();
  if (m == lastStoredMaxHp) return;
  // With 2 copies and 150 combined maximum health the addition is 0.002 x 150 x 2 = 0.6.
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition,
                       powerPerHpPerAmount * static_cast<float>(m) * static_cast<float>(amount)});
  lastStoredMaxHp = m;
}

engine::SmartArguments ItemBeefyRing::GetLocalizationKeys() {
  // The first value is the bonus for the 100 health in the second: 0.002 x 100 x 100 = 20 percent.
  return {{"stat1", StatName(EStat::DamageMultiplier)},
          {"stat2", StatName(EStat::MaxHealth)},
          {"value1", "+" + ItemNumberText(powerPerHpPerAmount * 100 * 100) + "%"},
          {"value2", ItemNumberText(100)}};
}

void ItemGamerGoggles::OnInitOrAmountChanged() {
  maxDamage = maxDamagePerAmount * static_cast<float>(amount);
  if (amount <= 0) SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition, 0});
}

void ItemGamerGoggles::Tick() {
  if (!Due(nextUpdateTime, updateCooldown)) return;
  const int maxHp = ItemPlayer::CombinedMaxHp();
  // Without a maximum the fraction counts as full health, which avoids a division by zero and
  // gives no bonus.
  const float f = maxHp > 0 ? static_cast<float>(ItemPlayer::CombinedHp()) / static_cast<float>(maxHp) : 1.0f;
  // With one copy and 30 of 120 health, f is 0.25 and the bonus (0.5 - 0.25) x 2 x 1 = 0.5. At 0
  // health it reaches maxDamage.
  const float bonus = f < 0.5f ? (0.5f - f) * 2.0f * maxDamage : 0.0f;
  // lastValue moves only together with the stat, so small changes add up until they reach 0.02 and
  // are then applied.
  if (std::abs(bonus - lastValue) < 0.02f) return;
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition, bonus});
  lastValue = bonus;
}

engine::SmartArguments ItemGamerGoggles::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::DamageMultiplier)}};
}

void ItemGasmask::Init() {
  RunState::A_StageStarted.Add(this, &ItemGasmask::OnStageStarted);
}

void ItemGasmask::Cleanup() {
  RunState::A_StageStarted.Remove(this, &ItemGasmask::OnStageStarted);
}

void ItemGasmask::OnStageStarted() {
  // The count is a static shared with the poison debuff, not this item's own. The stats follow at
  // the next due Tick.
  DebuffPoison::numPoisonedEnemies = 0;
}

void ItemGasmask::OnInitOrAmountChanged() {
  maxArmor = maxArmorPerAmount * static_cast<float>(amount);
  maxOverheal = maxOverhealPerAmount * static_cast<float>(amount);
  nextUpdateTime = Now() + updateInverval;
  // No real count is -1, so the next UpdateStats applies the new caps even if the number of
  // poisoned enemies has not changed. Without copies both caps are 0, and the direct call below
  // clears the stats without waiting for Tick.
  lastStoredStacks = -1;
  if (amount <= 0) UpdateStats();
}

void ItemGasmask::Tick() {
  if (Due(nextUpdateTime, updateInverval)) UpdateStats();
}

void ItemGasmask::UpdateStats() {
  const int p = DebuffPoison::numPoisonedEnemies;
  if (p == lastStoredStacks) return;
  // With one copy and 60 poisoned enemies, overheal is min(0.3, 0.25) = 0.25 and armour is
  // min(0.3, 0.4) = 0.3.
  SetStat(StatModifier{EStat::Overheal, EStatModifyType::Flat,
                       std::min(overhealPerStack * static_cast<float>(p), maxOverheal)});
  SetStat(StatModifier{EStat::Armor, EStatModifyType::Flat,
                       std::min(armorPerStack * static_cast<float>(p), maxArmor)});
  lastStoredStacks = p;
}

engine::SmartArguments ItemGasmask::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::Armor)}, {"stat2", StatName(EStat::Overheal)}};
}

void ItemIdleJuice::OnInitOrAmountChanged() {
  maxDamage = damagePerAmount * static_cast<float>(amount);
  // Losing copies cuts built-up damage to the new cap at once, which is 0 without copies. Gaining
  // copies leaves it as it is, and Tick builds on from there.
  if (currentDamage > maxDamage) {
    currentDamage = maxDamage;
    SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Flat, currentDamage});
  }
}

void ItemIdleJuice::Tick() {
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  if (!pos) return;
  // The held spot moves only when the player strays beyond the threshold, so small steps do not
  // restart the wait.
  if (engine::Vector3::Distance(*pos, campfirePos) > distThreshold) {
    campfirePos = *pos;
    startCampfireTime = Now() + setupTime;
    if (isCampActive) {
      isCampActive = false;
      SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Flat, 0});
      currentDamage = 0;
    }
  }
  if (!isCampActive && Now() > startCampfireTime) {
    currentDamage = 0;
    campfirePos = *pos;
    isCampActive = true;
    startCampfireTime = Now() + setupTime;
  }
  if (!isCampActive) return;
  if (currentDamage < maxDamage && Now() > nextUpdateDamageTime) {
    // The whole damagePerSecond is added at each step, so changing updateDamageInterval also
    // changes the rate. One copy needs about 25 steps of 0.04 to reach its cap of 1.
    currentDamage = std::min(currentDamage + damagePerSecond, maxDamage);
    nextUpdateDamageTime = Now() + updateDamageInterval;
    SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Flat, currentDamage});
  }
}

engine::SmartArguments ItemIdleJuice::GetLocalizationKeys() {
  return {{"value1", "+" + ItemNumberText(damagePerAmount * 100) + "%"}};
}

void ItemRollerblades::OnInitOrAmountChanged() {
  cap = maxAttackSpeedPerAmount * static_cast<float>(amount);
  if (amount <= 0) SetStat(StatModifier{EStat::AttackSpeed, EStatModifyType::Flat, 0});
}

void ItemRollerblades::Tick() {
  if (!Due(nextUpdateTime, updateStatsInterval)) return;
  const float base = ItemPlayer::BaseMoveSpeed();
  // Copies count twice, in the cap and as a factor. At base 10 and speed 16, two copies give 0.6 x
  // 2 = 1.2, while one copy is held to its cap of 0.4.
  const float r = base > 0 ? std::clamp(ItemPlayer::SpeedHorizontal() / base - 1.0f, 0.0f, cap) : 0.0f;
  SetStat(StatModifier{EStat::AttackSpeed, EStatModifyType::Flat, r * static_cast<float>(amount)});
}

engine::SmartArguments ItemRollerblades::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::AttackSpeed)},
          {"value1", ItemNumberText(maxAttackSpeedPerAmount * 100) + "%"}};
}

void ItemSpikyShield::OnInitOrAmountChanged() {
  SetStat(StatModifier{EStat::Armor, EStatModifyType::Flat, armorPerAmount * static_cast<float>(amount)});
  if (amount <= 0) SetStat(StatModifier{EStat::Thorns, EStatModifyType::Flat, 0});
  nextUpdateTime = Now() + 1;
}

void ItemSpikyShield::Tick() {
  // Due runs first, so its deadline moves on even when there are no stats to read, and the next
  // look comes a second later.
  if (!Due(nextUpdateTime, 1) || !PlayerStats::HasStats()) return;
  const float a = PlayerStats::GetStatRaw(EStat::Armor);
  if (a == lastStoredArmor) return;
  // One copy at 0.25 raw armour gives 0.25 x 200 x 1 = 50 thorns.
  SetStat(StatModifier{EStat::Thorns, EStatModifyType::Flat,
                       a * retaliationPerArmorPerAmount * static_cast<float>(amount)});
  lastStoredArmor = a;
}

engine::SmartArguments ItemSpikyShield::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::Thorns)},
          {"stat2", StatName(EStat::Armor)},
          {"value1", "+" + ItemNumberText(retaliationPerArmorPerAmount / 100)},
          {"value2", "1%"},
          {"value3", ItemNumberText(armorPerAmount * 100) + "%"}};
}

void ItemCampfire::Tick() {
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  if (!pos) return;
  if (engine::Vector3::Distance(*pos, campfirePos) > distThreshold) {
    campfirePos = *pos;
    startCampfireTime = Now() + setupTime;
    EndCamp();
  }
  if (!isCampActive && Now() > startCampfireTime) MakeCamp();
}

void ItemCampfire::MakeCamp() {
  if (!RunState::HasStage()) return;
  const engine::Vector3 ahead = campfirePos + ItemPlayer::Facing() * 4.0f;
  const engine::Vector3 point = RaycastUtility::RayToGround(ahead, 5.0f);
  if (point.sqrMagnitude() < 1e-10f) {
    // A fire at the world origin means the player's position was not a real one yet.
    if (std::optional<engine::Vector3> pos = ItemPlayer::Position()) campfirePos = *pos;
    startCampfireTime = Now() + setupTime;
    return;
  }
  // The handle is empty before the first fire and after the fire's object has gone. If a new one
  // cannot be made, isCampActive stays false and the start time stays in the past, so the next
  // Tick tries again.
  if (!campfire) {
    engine::GameObject* object = ItemEffects::MakeCampfire();
    Campfire* fire = object ? object->GetComponent<Campfire>() : nullptr;
    if (!fire) return;
    campfire = fire;
  }
  isCampActive = true;
  campfire->StartFire(point);
  SetStat(StatModifier{EStat::HealthRegen, EStatModifyType::Flat, healthRegen});
}

void ItemCampfire::EndCamp() {
  // Tick calls this on every large move and Cleanup calls it too, so it must do nothing when no
  // fire is lit.
  if (!isCampActive) return;
  isCampActive = false;
  if (campfire) campfire->EndFire();
  SetStat(StatModifier{EStat::HealthRegen, EStatModifyType::Flat, 0});
}
