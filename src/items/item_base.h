#pragma once
// One held run item: one object per owned EItem, whose `amount` is the stack. The item inventory
// makes it through the item factory when the first copy arrives and drives it through the hooks
// below; the item behaviours are written against this interface and nothing else.
#include <map>
#include <string>

#include "core/data/stat_modifier.h"
#include "core/enums/item.h"
#include "core/enums/stat.h"
#include "core/stats/stat_sources.h"
#include "engine/core/event.h"

struct DamageContainer;
class ItemInventory;
struct StatComponents;

class ItemBase {
 public:
  // At most one modifier per modify type for one stat; setting one replaces the previous one.
  using StatModifiersContainer = StatModifiersByType;

  explicit ItemBase(EItem eItem, ItemInventory* itemInventoryRef) : eItem(eItem), itemInventoryRef(itemInventoryRef) {}
  virtual ~ItemBase() = default;
  ItemBase(const ItemBase&) = delete;
  ItemBase& operator=(const ItemBase&) = delete;

  EItem eItem;
  std::string damageSource;
  int32_t amount = 0;
  ItemInventory* itemInventoryRef;  // none for the description-only item of the item data
  std::map<EStat, StatModifiersContainer> statModifiers;

  static inline engine::Event<ItemBase*> A_ItemAdded;
  static inline engine::Event<ItemBase*> A_ItemRemoved;

  virtual void Init() = 0;
  virtual void Cleanup() = 0;
  virtual void OnInitOrAmountChanged() = 0;
  virtual void Tick() = 0;
  virtual void PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) = 0;
  virtual void ProcOnHitEffects(DamageContainer& dc) = 0;
  virtual bool HasOnHitEffectProc() = 0;
  virtual bool HasPreAttackProc() = 0;
  virtual void LateFixedUpdate() {}
  // A hit on the player before it lands; only content-package items change it.
  virtual void BeforePlayerDamage(DamageContainer&) {}
  virtual std::map<std::string, std::string> GetLocalizationKeys() { return {}; }
  virtual std::string GetDescription(const std::string& localizedDescription);

  void AddAmount();
  void RemoveAmount();
  // Nothing for an item outside an inventory (description-only items never change stats).
  void SetStat(const StatModifier& statModifier);
};
