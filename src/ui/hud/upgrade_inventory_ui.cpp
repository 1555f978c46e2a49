#include "ui/hud/upgrade_inventory_ui.h"

#include <algorithm>

#include "ui/hud/icon_manager.h"

namespace {

engine::GameObject* Child(engine::GameObject& go, std::string_view name) {
  engine::Transform& t = go.transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (t.GetChild(i)->gameObject().name() == name) return &t.GetChild(i)->gameObject();
  return nullptr;
}

}  // namespace

void InventoryItemPrefabUI::Awake() {
  background_ = GetComponent<engine::Image>();
  if (engine::GameObject* o = Child(gameObject(), "Icon")) icon_ = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = Child(gameObject(), "Lock")) lock_ = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = Child(gameObject(), "Level")) label_ = o->GetComponent<engine::Label>();
}

void InventoryItemPrefabUI::SetEntry(const InventoryEntryInfo& entry) {
  state = EState::Held;
  info = entry;
  Show();
}

void InventoryItemPrefabUI::SetEmpty() {
  state = EState::Empty;
  info = {};
  Show();
}

void InventoryItemPrefabUI::SetUnavailable() {
  state = EState::Locked;
  info = {};
  Show();
}

void InventoryItemPrefabUI::SetBanished(const InventoryEntryInfo& entry) {
  state = EState::Banished;
  info = entry;
  Show();
}

void InventoryItemPrefabUI::Show() {
  const bool held = state == EState::Held || state == EState::Banished;
  if (engine::Image* b = background_.get())
    b->color = state == EState::Locked ? engine::Color(0.05f, 0.05f, 0.06f, 0.9f)
               : state == EState::Banished ? engine::Color(0.35f, 0.08f, 0.08f, 0.9f)
               : held ? info.color * engine::Color(0.45f, 0.45f, 0.45f, 1)
                      : engine::Color(0.2f, 0.2f, 0.24f, 0.8f);
  if (engine::Image* i = icon_.get()) {
    i->gameObject().SetActive(held);
    IconManager* icons = IconManager::Instance.get();
    i->sprite = icons && held ? icons->GetIcon(info.icon) : nullptr;
  }
  if (engine::Image* l = lock_.get()) l->gameObject().SetActive(state == EState::Locked);
  if (engine::Label* l = label_.get()) {
    std::string text;
    if (state == EState::Held && info.level > 0) text = std::to_string(info.level);
    else if (held && info.amount > 1) text = "x" + std::to_string(info.amount);
    l->SetText(text);
  }
}

engine::GameObject* UpgradeInventoryUI::CreateItemTemplate() {
  engine::GameObject* tile = engine::GameObject::CreateTemplate("InventoryItem");
  auto* rt = tile->AddComponent<engine::RectTransform>();
  rt->sizeDelta = {72, 72};
  tile->AddComponent<engine::Image>()->raycastTarget = false;
  engine::Image* icon = engine::ui::CreateChild<engine::Image>(tile->transform(), "Icon");
  icon->rectTransform()->sizeDelta = {56, 56};
  icon->raycastTarget = false;
  engine::Image* lock = engine::ui::CreateChild<engine::Image>(tile->transform(), "Lock");
  lock->rectTransform()->sizeDelta = {24, 24};
  lock->color = engine::Color(0.4f, 0.4f, 0.45f, 1);
  lock->raycastTarget = false;
  engine::Label* level = engine::ui::CreateChild<engine::Label>(tile->transform(), "Level");
  level->rectTransform()->Stretch();
  level->fontSize = 20;
  level->alignment = engine::TextAlignment::BottomRight;
  level->raycastTarget = false;
  tile->AddComponent<InventoryItemPrefabUI>();
  return tile;
}

InventoryItemPrefabUI* UpgradeInventoryUI::Entry(std::vector<engine::Handle<InventoryItemPrefabUI>>& list,
                                                 engine::RectTransform* parent, int index) {
  while (static_cast<int>(list.size()) <= index) {
    if (!itemContainerPrefab || !parent) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*itemContainerPrefab, &parent->transform());
    list.push_back(copy->GetComponent<InventoryItemPrefabUI>());
  }
  InventoryItemPrefabUI* entry = list[static_cast<size_t>(index)].get();
  if (entry) entry->gameObject().SetActive(true);
  return entry;
}

void UpgradeInventoryUI::Refresh() {
  if (!readInventory || !itemContainerPrefab) return;
  std::optional<InventorySnapshot> held = readInventory();
  if (!held) return;
  auto slots = [this](std::vector<engine::Handle<InventoryItemPrefabUI>>& list, engine::RectTransform* parent,
                      int maxSlots, int available, const std::vector<InventoryEntryInfo>& entries) {
    const int usable = std::max(static_cast<int>(entries.size()), available);
    for (int i = 0; i < maxSlots; ++i) {
      InventoryItemPrefabUI* e = Entry(list, parent, i);
      if (!e) return;
      if (i >= usable) e->SetUnavailable();
      else if (i < static_cast<int>(entries.size())) e->SetEntry(entries[static_cast<size_t>(i)]);
      else e->SetEmpty();
    }
  };
  slots(weaponContainers, weaponParent.get(), held->maxWeaponSlots, held->availableWeaponSlots, held->weapons);
  slots(tomeContainers, tomeParent.get(), held->maxTomeSlots, held->availableTomeSlots, held->tomes);

  for (auto& e : itemContainers)
    if (InventoryItemPrefabUI* entry = e.get()) entry->gameObject().SetActive(false);
  for (size_t i = 0; i < held->items.size(); ++i)
    if (InventoryItemPrefabUI* e = Entry(itemContainers, itemParent.get(), static_cast<int>(i))) e->SetEntry(held->items[i]);

  if (engine::RectTransform* banished = banishedItemsParent.get()) {
    engine::GameObject* row = banishedRow ? banishedRow.get() : &banished->gameObject();
    row->SetActive(!held->banishedItems.empty());
    for (auto& e : banishedItemContainers)
      if (InventoryItemPrefabUI* entry = e.get()) entry->gameObject().SetActive(false);
    for (size_t i = 0; i < held->banishedItems.size(); ++i)
      if (InventoryItemPrefabUI* e = Entry(banishedItemContainers, banished, static_cast<int>(i)))
        e->SetBanished(held->banishedItems[i]);
  }
  Rebuild();
}

void UpgradeInventoryUI::Rebuild() {
  for (engine::RectTransform* parent : {weaponParent.get(), tomeParent.get(), itemParent.get(), banishedItemsParent.get()})
    if (parent) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
}
