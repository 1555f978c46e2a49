/*
 * Answers a player's hit with a blast around the struck enemy. ProcOnHitEffects is the way in: it
 * checks whether the glove may fire, takes the enemy's position as the centre, damages those in
 * the radius with records from BuildHit and plays the effect. Three gloves share one such method
 * and differ in their numbers and in OnBlastHit; the cursed and power gloves have their own, with
 * a chance to proc. The damage record and the effect object are kept in the glove and used again
 * from blast to blast.
 */
#include "items/glove_items.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/weapon_utility.h"
#include "core/stats/stat_scaling.h"
#include "core/time/my_time.h"
#include "core/util/text_utility.h"
#include "engine/math/math.h"
#include "items/item_effects.h"
#include "items/item_player.h"
#include "items/item_utility.h"
#include "items/stat_items.h"

// ---- ItemGlove ------------------------------------------------------------------------------------
float ItemGlove::GetDamage() const {
  // Two copies at a multiplier of 3 and a base damage of 10 give 60. The base damage is read at
  // each call, so changes during the run count at once.
  return baseDamageMultiplier * static_cast<float>(amount) * ItemPlayer::BaseDamage();
}

DamageContainer& ItemGlove::BuildHit(engine::Vector3 direction, Enemy* enemy) {
  // The last record is offered for reuse and the one returned is kept for the next call. A
  // returned reference should therefore be used up before BuildHit runs again, as its contents may
  // be overwritten.
  DamageContainer& hit =
      WeaponUtility::GetDamageContainer(reuseDc, GetDamage(), 0, damageSource, direction, enemy);
  reuseDc = &hit;
  return hit;
}

engine::GameObject* ItemGlove::Effect() {
  engine::GameObject* effect = fx.get();
  // Made on first use, and made again if the old object is gone. The result can still be null,
  // which callers test for.
  if (!effect) {
    effect = ItemEffects::MakeGloveEffect(eItem);
    fx = effect;
  }
  if (effect && !effect->activeSelf()) effect->SetActive(true);
  return effect;
}

void ItemGlove::PlayEffectAt(engine::Vector3 position) {
  engine::GameObject* effect = Effect();
  if (!effect) return;
  effect->transform().SetPosition(position);
  ItemEffects::PlayEffect(*effect);
}

// ---- Cooldown gloves -----------------------------------------------------------------------------
void ItemGloveCooldown::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* struck = dc.enemy.get();
  if (!struck || readyAtTime > MyTime::time || !CanBlast(*struck)) return;
  // Set before the search, so it is already in place while the blast deals its damage, and it is
  // what remains when nobody is found. A blast that finds enemies replaces it with the full
  // cooldown.
  readyAtTime = MyTime::time + emptySearchDelay;
  // A struck enemy that has just died still marks the centre.
  const engine::Vector3 centre = struck->transform().position();
  const int found = ItemProcRules::ForEachEnemyInRadius(*this, centre, baseRadius, [&](Enemy& enemy) {
    DamageContainer& hit = BuildHit(engine::Vector3::zero, &enemy);
    enemy.DamageFromPlayerOther(hit);
    // Runs after the damage, for each enemy found, with the record just used, so that debuffs can
    // refer to the hit behind them.
    OnBlastHit(enemy, hit);
  });
  if (found == 0) return;
  readyAtTime = MyTime::time + cooldown;
  PlayEffectAt(centre);
}

ItemGlovesBlood::ItemGlovesBlood(EItem eItem, ItemInventory* inventory)
    : ItemGloveCooldown(eItem, inventory) {
  damageSource = damageSourceName;
  cooldown = 9;
  baseDamageMultiplier = 3.15f;
  baseRadius = 10;
}

void ItemGlovesBlood::OnBlastHit(Enemy& enemy, DamageContainer& hit) {
  enemy.AddDebuff(EDebuff::Bloodmark, &hit, 5, amount);
  // The heal is given once per enemy, so a blast on four enemies heals four times. Each heal is
  // rounded by itself to whole hp.
  ItemPlayer::Heal(engine::Mathf::Round(healPercentage * ItemPlayer::MaxHp()), true);
}

engine::SmartArguments ItemGlovesBlood::GetLocalizationKeys() {
  return {{"value", ItemNumberText(healPercentage * 100) + "%"},
          {"time_seconds", ItemNumberText(cooldown) + "s"}};
}

ItemGlovesLightning::ItemGlovesLightning(EItem eItem, ItemInventory* inventory)
    : ItemGloveCooldown(eItem, inventory) {
  damageSource = damageSourceName;
  cooldown = 10;
  baseDamageMultiplier = 3;
  baseRadius = 8;
}

void ItemGlovesLightning::OnBlastHit(Enemy& enemy, DamageContainer& hit) {
  // Both numbers are fixed: more copies raise the blast's damage but not the stun.
  enemy.AddDebuff(EDebuff::Stun, &hit, 3, 1);
}

engine::SmartArguments ItemGlovesLightning::GetLocalizationKeys() {
  // At most two decimals, as "{0:0.##}" shows them.
  const float shown = std::round(cooldown * 100) / 100;
  return {{"time_seconds", ItemNumberText(shown) + "s"}};
}

ItemGlovesPoison::ItemGlovesPoison(EItem eItem, ItemInventory* inventory)
    : ItemGloveCooldown(eItem, inventory) {
  damageSource = damageSourceName;
  cooldown = 8.5f;
  baseDamageMultiplier = 1.5f;
  baseRadius = 15;
}

void ItemGlovesPoison::OnBlastHit(Enemy& enemy, DamageContainer& hit) {
  enemy.AddDebuff(EDebuff::Poison, &hit, 5, poisonStacksPerAmount);
}

// ---- Cursed glove ---------------------------------------------------------------------------------
ItemGlovesCursed::ItemGlovesCursed(EItem eItem, ItemInventory* inventory) : ItemGlove(eItem, inventory) {
  damageSource = damageSourceName;
  baseDamageMultiplier = 0.85f;
}

void ItemGlovesCursed::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  procChance = StatScaling::HyperbolicScaling(procChancePerAmount * a, 0.5f, 8);
  // The factor compounds: three copies multiply maximum health by its third power, while the
  // difficulty below rises by the same step per copy.
  SetStat(StatModifier{EStat::MaxHealth, EStatModifyType::Multiplication,
                       std::pow(maxHpMultiplierPerAmount, static_cast<float>(amount))});
  SetStat(StatModifier{EStat::Difficulty, EStatModifyType::Flat, difficultyPerAmount * a});
}

void ItemGlovesCursed::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* struck = dc.enemy.get();
  // The roll comes last, so a hit without a target or beyond the limit for the tick does not spend
  // one.
  if (!struck || numProcsThisTick >= maxProcsPerTick || !ItemUtility::TryProc(dc.procCoefficient, procChance))
    return;
  // Counted before any damage, so further procs set off by this blast already see it. A search
  // that finds nobody uses up a place as well.
  numProcsThisTick += 1;
  const engine::Vector3 centre = struck->transform().position();
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  // Looks for enemies first, so the record and its crit roll are made only if there is someone to
  // hit.
  if (EnemyTargeting::GetEnemiesInRadiusSafe(this, centre, baseRadius, found) == 0) return;
  // One record for the whole blast: one crit roll, its damage handed to every enemy.
  DamageContainer& hit = BuildHit(engine::Vector3::zero, struck);
  const float damage = hit.damage;
  ItemProcRules::ForEachEnemyInRadius(*this, centre, baseRadius, [&](Enemy& enemy) {
    // The record is passed by reference and may be altered while an enemy takes it. Writing the
    // damage back gives each enemy the same starting value.
    hit.damage = damage;
    hit.enemy = &enemy;
    enemy.DamageFromPlayerOther(hit);
  });
  PlayEffectAt(centre);
}

engine::SmartArguments ItemGlovesCursed::GetLocalizationKeys() {
  return {{"chance", ItemNumberText(procChancePerAmount * 100) + "%"},
          {"stat1", EnumUtility::EnumToReadable(EStat::Difficulty)},
          {"value1", "+" + ItemNumberText(difficultyPerAmount * 100) + "%"},
          {"stat2", EnumUtility::EnumToReadable(EStat::MaxHealth)},
          {"value2", ItemNumberText(maxHpMultiplierPerAmount) + "x"}};
}

// ---- Power glove ----------------------------------------------------------------------------------
ItemGlovesPower::ItemGlovesPower(EItem eItem, ItemInventory* inventory) : ItemGlove(eItem, inventory) {
  damageSource = damageSourceName;
  baseDamageMultiplier = 1.25f;
}

void ItemGlovesPower::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  radius = 10 + radiusPerAmount * a;
  // One copy gives 3.0, cut to 1.5. It stays there up to eight copies, drops to 1.4 at nine and
  // reaches the floor of 0.2 at fifteen.
  cooldown = std::clamp(3.2f - 0.2f * a, 0.2f, 1.5f);
  procChance = StatScaling::HyperbolicScaling(procChancePerAmount * a, 1, 0.5f);
}

void ItemGlovesPower::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* struck = dc.enemy.get();
  if (!struck || readyAtTime > MyTime::time || !ItemUtility::TryProc(dc.procCoefficient, procChance)) return;
  const engine::Vector3 centre = struck->transform().position();
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  if (EnemyTargeting::GetEnemiesInRadiusSafe(this, centre, radius, found) == 0) return;
  // The cooldown starts once an enemy is known to be in range, so an empty search costs nothing.
  // It is set before the hits, which could otherwise set off the glove again.
  readyAtTime = MyTime::time + cooldown;
  engine::Vector3 player;
  const bool hasPlayer = CombatContext::PlayerPosition(player);
  ItemProcRules::ForEachEnemyInRadius(*this, centre, radius, [&](Enemy& enemy) {
    // Enemies are pushed away from the player, not from the centre of the blast. Without a player
    // the direction is zero.
    const engine::Vector3 away = hasPlayer ? enemy.transform().position() - player : engine::Vector3::zero;
    DamageContainer& hit = BuildHit(away, &enemy);
    // Set after BuildHit, which prepares the shared record afresh for each enemy and knows nothing
    // of the glove's knockback.
    hit.knockback = knockbackForce;
    enemy.DamageFromPlayerOther(hit);
  });
  // The ring sits under the player's feet, as wide as the blast.
  if (engine::GameObject* effect = Effect()) {
    // The radius grows with the copies, so the kept effect is scaled again at each blast.
    effect->transform().SetLocalScale(engine::Vector3::one * radius);
    ItemEffects::PlayEffect(*effect);
  }
}

engine::SmartArguments ItemGlovesPower::GetLocalizationKeys() {
  return {{"chance", ItemNumberText(procChancePerAmount * 100) + "%"}};
}
