/*
 * Changes a stack one copy at a time: the count first, then the item's own hook, then the event,
 * so listeners find the item already updated.
 */
#include "items/item_base.h"

#include "core/data/damage_container.h"
#include "engine/text/text.h"
#include "items/item_inventory.h"

void ItemBase::AddAmount() {
  amount += 1;
  OnInitOrAmountChanged();
  A_ItemAdded.Raise(this);
}

void ItemBase::RemoveAmount() {
  amount -= 1;
  OnInitOrAmountChanged();
  A_ItemRemoved.Raise(this);
}

void ItemBase::SetStat(const StatModifier& statModifier) {
  if (!itemInventoryRef) return;
  // The modifier is stored under its stat before the inventory is told, so a recalculation started
  // by that call can find it.
  statModifiers[statModifier.stat].SetModifier(statModifier);
  itemInventoryRef->StatWasModified(statModifier.stat);
}

std::string ItemBase::GetDescription(const std::string& localizedDescription) {
  const engine::SmartArguments keys = GetLocalizationKeys();
  if (keys.empty()) return localizedDescription;
  return engine::SmartFormat(localizedDescription, keys);
}

void ItemAttackModifier::Apply(DamageContainer& dc) const { dc.damage *= damageMultiplier; }
