#pragma once
#include <memory>
#include <string>

#include "core/data/unlockable_base.h"
#include "core/enums/item.h"
#include "engine/math/math.h"

class ItemBase;

class ItemData : public UnlockableBase {
 public:
  bool inItemPool = true;  // may enter a run's item pool
  EItem eItem = EItem::Key;
  std::string icon;
  EItemRarity rarity = EItemRarity::Common;
  std::shared_ptr<MyAchievement> unlockRequirement;
  int maxAmount = 99;
  int maxAmountPerRun = 99;
  int itemTickPriority = 0;  // ascending order of item ticks

  // The template behaviour object that builds the description, made on first need.
  std::shared_ptr<ItemBase> GetDummyItem() const;
  engine::Color GetColor() const;

  // Rarity first, then price.
  int CompareTo(const UnlockableBase* other) const override;
  std::string GetName() const override { return UnlockableBase::GetName(); }
  std::string GetDescription() const override;
  std::string GetShortDescription() const { return GetDescription(); }
  std::string GetIcon() const override { return icon; }
  const MyAchievement* GetUnlockRequirement() const override { return unlockRequirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return nullptr; }
  std::string GetUnlockableTypeDisplayString() const override;
  std::string GetInternalName() const override;

 private:
  mutable std::shared_ptr<ItemBase> dummyItem;
};
