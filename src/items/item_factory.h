#pragma once
// Maps an item id to a new object of its behaviour class (not yet initialised, amount 0).
#include <functional>
#include <memory>

#include "core/enums/item.h"

class ItemBase;
class ItemInventory;
class VantreloItemData;

class ItemFactory {
 public:
  static constexpr int maxBuiltInItem = 87;

  // A registered content-package item gets the generic stacking item; a built-in id gets its own
  // class; any other id is refused with std::out_of_range naming "eItem". `inventory` may be none
  // (the description-only item of the item data).
  static std::unique_ptr<ItemBase> CreateItem(EItem eItem, ItemInventory* inventory);

  // The generic stacking item of a content-package record. Content packages sit above the items, so
  // the run layer installs this at boot; not installed, such a record is refused like an unknown id.
  static inline std::function<std::unique_ptr<ItemBase>(std::shared_ptr<VantreloItemData>, ItemInventory*)>
      createContentPackageItem;
};
