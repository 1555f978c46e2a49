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
#include "engine/localization/localization.h"

struct DamageContainer;
class ItemInventory;
struct StatComponents;

class ItemBase {
 public:
  explicit ItemBase(EItem eItem, ItemInventory* itemInventoryRef) : eItem(eItem), itemInventoryRef(itemInventoryRef) {}
  virtual ~ItemBase() = default;
  ItemBase(const ItemBase&) = delete;
  ItemBase& operator=(const ItemBase&) = delete;

  EItem eItem;
  std::string damageSource;
  int32_t amount = 0;
  ItemInventory* itemInventoryRef;  // none for the description-only item of the item data
  StatModifierMap statModifiers;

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
  // The named values of the description text ("stat1", "value1" ...); none by default.
  virtual engine::SmartArguments GetLocalizationKeys() { return {}; }
  virtual std::string GetDescription(const std::string& localizedDescription);

  void AddAmount();
  void RemoveAmount();
  // Nothing for an item outside an inventory (description-only items never change stats).
  void SetStat(const StatModifier& statModifier);
};

// Declared for item behaviours that scale a hit themselves; the pre-attack hooks use the shared
// StatComponents record instead, so nothing reads it yet.
struct ItemAttackModifier {
  float flatValues = 0;
  float additiveValues = 0;
  float multiplicativeValues = 1;
  float damageMultiplier = 1;

  void Recycle() {
    flatValues = 0;
    additiveValues = 0;
    multiplicativeValues = 1;
  }
  void Apply(DamageContainer& dc) const;
  void AddMultiplier(float m) { damageMultiplier *= m; }
};
