/*
 * Turns an item's record into stat bonuses that follow the stack size and reports which script
 * hooks the record asks for.
 */
#include "mods/vantrelo_stacking_item.h"

#include "core/data/external_data.h"

// The base is initialised before data, so itemData is still intact when eItem is read and is moved
// from only afterwards.
VantreloStackingItem::VantreloStackingItem(std::shared_ptr<VantreloItemData> itemData, ItemInventory* inventory)
    : ItemBase(itemData ? itemData->eItem : EItem::Key, inventory), data(std::move(itemData)) {
  if (data) damageSource = "mod:" + data->externalId;
}

void VantreloStackingItem::OnInitOrAmountChanged() {
  if (!data || !data->bonuses) return;
  for (const VantreloItemBonus& bonus : *data->bonuses)
    SetStat(StatModifier{bonus.stat, bonus.modifyType, bonus.perStack * static_cast<float>(amount)});
}

bool VantreloStackingItem::HasOnHitEffectProc() { return data && data->luaOnHit; }

bool VantreloStackingItem::HasPreAttackProc() { return data && data->luaPreAttack; }

void VantreloStackingItem::BeforePlayerDamage(DamageContainer& dc) {
  // Only a script hook may change an incoming hit; the item's bonuses never do.
  (void)dc;
}
