#include "items/item_factory.h"

#include <stdexcept>

#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "engine/text/text.h"
#include "items/item_level_cap.h"
#include "items/item_no_implementation.h"
#include "items/item_za_warudo.h"

std::unique_ptr<ItemBase> ItemFactory::CreateItem(EItem eItem, ItemInventory* inventory) {
  if (DataManager* data = DataManager::Instance) {
    std::shared_ptr<ItemData> item;
    if (createContentPackageItem && data->TryGetItem(eItem, item) && item && typeid(*item) == typeid(VantreloItemData))
      return createContentPackageItem(std::static_pointer_cast<VantreloItemData>(item), inventory);
  }
  auto id = static_cast<uint32_t>(engine::EnumUnderlying(eItem));
  if (id > static_cast<uint32_t>(maxBuiltInItem))
    throw std::out_of_range(engine::Format("eItem: no item with id {0}", engine::EnumUnderlying(eItem)));
  switch (eItem) {
    case EItem::Pot: return std::make_unique<ItemPotSteel>(eItem, inventory);
    case EItem::WizardsHat: return std::make_unique<ItemWizardsHat>(eItem, inventory);
    case EItem::ZaWarudo: return std::make_unique<ItemZaWarudo>(eItem, inventory);
    default:
      // The behaviour classes of the other built-in items join here as they are written; until
      // then such an item holds its stack and does nothing else.
      return std::make_unique<ItemNoImplementation>(eItem, inventory);
  }
}
