#pragma once
// The behaviour of a content-package item: its per-stack stat bonuses follow the stack, and its
// hits are recorded under "mod:" followed by the item's id. Script hooks run through the item's
// script session when the package carries one.
#include <memory>

#include "items/item_base.h"

class VantreloItemData;

class VantreloStackingItem : public ItemBase {
 public:
  VantreloStackingItem(std::shared_ptr<VantreloItemData> data, ItemInventory* inventory);

  std::shared_ptr<VantreloItemData> data;

  void Init() override {}
  void Cleanup() override {}
  // Every bonus is set to perStack x amount, so it falls to 0 with the last copy.
  void OnInitOrAmountChanged() override;
  void Tick() override {}
  void PreAttack(DamageContainer&, StatComponents&) override {}
  void ProcOnHitEffects(DamageContainer&) override {}
  bool HasOnHitEffectProc() override;
  bool HasPreAttackProc() override;
  void BeforePlayerDamage(DamageContainer& dc) override;
};
