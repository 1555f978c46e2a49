#pragma once
// An item whose hooks all do nothing and answer false: it only holds its stack.
#include "items/item_base.h"

class ItemNoImplementation : public ItemBase {
 public:
  using ItemBase::ItemBase;
  void Init() override {}
  void Cleanup() override {}
  void OnInitOrAmountChanged() override {}
  void Tick() override {}
  void PreAttack(DamageContainer&, StatComponents&) override {}
  void ProcOnHitEffects(DamageContainer&) override {}
  bool HasOnHitEffectProc() override { return false; }
  bool HasPreAttackProc() override { return false; }
};
