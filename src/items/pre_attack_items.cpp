/*
 * Each item works out its bonus from the copy count in OnInitOrAmountChanged, and PreAttack then
 * only tests the hit and adds the stored number to the modifier. The count hook has to run before
 * the first hit, because until then the bonuses and the megacrit chance are 0. A hit with an empty
 * enemy handle gets nothing from any of these items. Descriptions show the value of one copy, not
 * of the stack.
 */
#include "items/pre_attack_items.h"

#include "core/data/damage_container.h"
#include "core/stats/stat_components.h"
#include "core/util/text_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "items/item_utility.h"
#include "items/stat_items.h"

void ItemBossBuster::PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) {
  const Enemy* enemy = dc.enemy.get();
  // An enemy that is both boss and elite still gets the bonus once; three copies add 0.45.
  if (enemy && (enemy->IsBoss() || enemy->IsElite())) itemAttackModifier.AddAdditive(additiveDamage);
}

std::string ItemBossBuster::GetDescription(const std::string& localizedDescription) {
  return engine::SmartFormat(localizedDescription,
                             {{"value1", "+" + ItemPercentText(damagePerAmount) + "%"}});
}

void ItemBrassKnuckles::OnInitOrAmountChanged() {
  flatValue = damagePerAmount * static_cast<float>(amount);
  // Both damage and reach grow with the stack: two copies give a flat 0.5 within 8 + 2 x 2 = 12 m.
  radius = baseRadius + radiusAddPerAmount * static_cast<float>(amount);
}

void ItemBrassKnuckles::PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) {
  const Enemy* enemy = dc.enemy.get();
  const EnemyMovementRb* movement = enemy ? enemy->enemyMovement.get() : nullptr;
  // The limit is inclusive, and an enemy without a movement component never counts as close.
  if (movement && movement->distanceToTarget <= radius) itemAttackModifier.AddFlat(flatValue);
}

engine::SmartArguments ItemBrassKnuckles::GetLocalizationKeys() {
  return {{"value1", "+" + ItemPercentText(damagePerAmount) + "%"}};
}

void ItemGiantFork::OnInitOrAmountChanged() {
  const auto n = static_cast<float>(amount);
  megaCritChance = megaCritChancePerAmount * n;
  SetStat(StatModifier{EStat::CritChance, EStatModifyType::Flat, critChancePerAmount * n});
  // The first copy carries no extra, so three copies give 4 + 0.15 x 2 = 4.3. The test on amount
  // keeps a count of 0 at 4 instead of 3.85.
  finalMegacritMultiplier = amount >= 2 ? megaCritDamageMultiplier + extraDamageMultiplierPerAmount * (n - 1)
                                        : megaCritDamageMultiplier;
}

void ItemGiantFork::PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) {
  // These tests come before TryProc so that other hits use up no random draw, which would shift
  // later results of the shared generator.
  if (!dc.crit || !dc.enemy) return;
  if (!ItemUtility::TryProc(megaCritChance, dc.procCoefficient)) return;
  dc.damageEffect = EDamageEffect::Megacrit;
  itemAttackModifier.AddMultiplier(finalMegacritMultiplier);
}

std::string ItemGiantFork::GetDescription(const std::string& localizedDescription) {
  // value1 and value3 are bare numbers (14 and 15), so the localized text has to supply their
  // percent signs; value2 arrives complete as "+15%".
  return engine::SmartFormat(localizedDescription,
                             {{"value1", ItemPercentText(megaCritChancePerAmount)},
                              {"stat2", EnumUtility::EnumToReadable(EStat::CritChance)},
                              {"value2", "+" + ItemPercentText(critChancePerAmount) + "%"},
                              {"value3", ItemPercentText(extraDamageMultiplierPerAmount)}});
}

void ItemTacticalGlasses::PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) {
  const Enemy* enemy = dc.enemy.get();
  // The limit is inclusive, and the ratio is read before this hit's own damage is computed.
  if (enemy && enemy->GetHpRatio() >= minHealthRatio) itemAttackModifier.AddAdditive(additiveDamage);
}

std::string ItemTacticalGlasses::GetDescription(const std::string& localizedDescription) {
  return engine::SmartFormat(localizedDescription,
                             {{"value1", "+" + ItemPercentText(damagePerAmount) + "%"}});
}
