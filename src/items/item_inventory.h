#pragma once
// The items of one run and the dispatch of the item hooks. Made by the run's inventory and kept
// across its stages; everything that grants, takes or asks about items goes through it.
#include <functional>
#include <memory>
#include <vector>

#include "core/data/damage_container.h"
#include "core/enums/item.h"
#include "core/enums/stat.h"
#include "engine/core/containers.h"
#include "engine/core/event.h"
#include "items/item_base.h"

class ItemInventory : public ItemStatSource {
 public:
  // One object per held item. Readers enumerate it in slot order: the order of the adds, a removed
  // item's slot taken by the next new one (the inventory window and the microwave list it so).
  engine::OrderedMap<EItem, std::unique_ptr<ItemBase>> items;
  std::vector<EItem> itemsSorted;  // ascending item tick priority
  engine::OrderedSet<EItem> itemsWithOnHitProcs;
  std::vector<EItem> itemsWithOnHitSorted;
  engine::OrderedSet<EItem> itemsWithPreAttackProcs;  // walked in its own slot order
  DamageContainer postDamageDc;                       // the copy of a hit the on-hit hooks get

  static inline engine::Event<EItem> A_ItemAdded;
  static inline engine::Event<EItem, bool> A_ItemRemoved;  // the item and whether to show an effect
  static inline engine::Event<EStat>& A_StatsChanged = ItemStatSource::A_ItemStatsChanged;

  // How the stage player's item inventory is found: installed by whoever owns the player's run
  // inventory; null outside a stage. Not installed: there is no player.
  static inline std::function<ItemInventory*()> findPlayerItemInventory;
  static ItemInventory* PlayerItems() { return findPlayerItemInventory ? findPlayerItemInventory() : nullptr; }

  // Subscribes to the end-of-step announcement.
  ItemInventory();
  ~ItemInventory();
  ItemInventory(const ItemInventory&) = delete;
  ItemInventory& operator=(const ItemInventory&) = delete;

  // Refused silently under "no_items", except for the crypt and cage keys. A hook must not add or
  // remove items while a dispatch walks the lists: the change is refused with an error and the walk
  // stops.
  void AddItem(EItem eItem);
  void AddItem(EItem eItem, int count);
  void RemoveItem(EItem eItem, bool showEffect);
  ItemBase* GetItem(EItem eItem) const;
  int GetAmount(EItem eItem) const;
  int GetUniqueItemsInRarity(EItemRarity rarity) const;

  // Per physics step; nothing while the game clock is paused.
  void Tick();
  void OnLateFixedUpdate();
  // The pre-attack dispatch: resets the shared components (base 0, additive 0, multiplicative 1,
  // unmodified), lets every pre-attack item add to them and change the hit, and returns them.
  StatComponents& PreAttack(DamageContainer& dc, StatComponents& itemModifierStatComponents);
  // The on-hit dispatch: 1 + OverpoweredLamp passes over the on-hit items, on the inventory's copy.
  void PostDamage(DamageContainer& dc);
  // Mod items may change an incoming hit on the player; built-in items ignore it.
  void BeforePlayerDamage(DamageContainer& dc);
  void ApplyItemModifiers(EStat stat, StatAccumulator& acc) const override;
  void Cleanup();
  void StatWasModified(EStat stat) { A_StatsChanged.Raise(stat); }

 private:
  void SortByTickPriority(std::vector<EItem>& list) const;
  // True (after reporting the error) when a dispatch is walking the lists.
  bool RefuseChangeWhileDispatching(EItem eItem, const char* what);

  // Open dispatches (they nest: an on-hit hook's own damage dispatches again).
  struct Walk {
    explicit Walk(ItemInventory& inventory) : inventory(inventory) { ++inventory.walking_; }
    ~Walk() { --inventory.walking_; }
    ItemInventory& inventory;
  };
  int walking_ = 0;
  bool refusedDuringWalk_ = false;

  // The objects of a walk's list, resolved once after each change of the items rather than looked
  // up per item and pass (a burst of hits walks the same lists thousands of times). A list is
  // resolved again when the items changed through AddItem/RemoveItem, when the held count changed
  // or when the list's ids differ from the resolved ones (tests and tools fill the lists directly;
  // one that swaps a held object in place under the same id must also change a list or the count).
  struct ResolvedList {
    std::vector<EItem> ids;
    std::vector<ItemBase*> objects;
    int itemCount = -1;
    unsigned generation = 0;
  };
  template <class List>
  const std::vector<ItemBase*>& Resolve(const List& list, ResolvedList& resolved);
  unsigned generation_ = 1;
  ResolvedList tickList_, onHitList_, preAttackList_;
  bool subscribed_ = false;
};
