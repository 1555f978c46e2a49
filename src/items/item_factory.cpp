#include "items/item_factory.h"

#include <stdexcept>

#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "engine/text/text.h"
#include "items/item_no_implementation.h"
#include "mods/vantrelo_stacking_item.h"

std::unique_ptr<ItemBase> ItemFactory::CreateItem(EItem eItem, ItemInventory* inventory) {
  if (DataManager* data = DataManager::Instance) {
    std::shared_ptr<ItemData> item;
    if (data->TryGetItem(eItem, item) && item && typeid(*item) == typeid(VantreloItemData))
      return std::make_unique<VantreloStackingItem>(std::static_pointer_cast<VantreloItemData>(item), inventory);
  }
  auto id = static_cast<uint32_t>(engine::EnumUnderlying(eItem));
  if (id > static_cast<uint32_t>(maxBuiltInItem))
    throw std::out_of_range(engine::Format("eItem: no item with id {0}", engine::EnumUnderlying(eItem)));
  // The behaviour classes of the built-in items join here as they are written; until then an item
  // holds its stack and does nothing else.
  return std::make_unique<ItemNoImplementation>(eItem, inventory);
}
