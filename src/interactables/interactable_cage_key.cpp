/*
 * Hands its item over once through RewardServices; the prompt falls back to the enum's name when
 * the item's data can't be found.
 */
#include "interactables/interactable_cage_key.h"

#include "core/data/data_manager.h"
#include "interactables/small_rewards.h"

bool InteractableCageKey::Interact() {
  if (done) return false;
  done = true;
  // The "no_items" rule lets keys through: the inventory itself exempts them.
  if (RewardServices::addItem) RewardServices::addItem(eItem);
  if (engine::GameObject* effect = fx.get()) {
    // Unparented first, because a child effect would be destroyed together with the key below.
    effect->transform().SetParent(nullptr, true);
    effect->SetActive(true);
  }
  engine::Destroy(&gameObject());
  return true;
}

std::string InteractableCageKey::GetInteractString() {
  std::shared_ptr<ItemData> item;
  if (const DataManager* data = DataManager::Instance; data && data->TryGetItem(eItem, item) && item)
    return item->GetName();
  return std::string(engine::EnumName(eItem));
}
