/*
 * Keeps one inventory tile in step with the item it points at. SetItem is the base step: it resets
 * the looks left by earlier states, then fills icon, level and tooltip, and for a weapon applies
 * the enabled look. SetBanished and SetUnavailable change the tile from there, while the weapon
 * toggle event refreshes it later through RefreshEnabled. The button that Awake adds inside the
 * pause window also serves as the switch for all selection handling, so tiles elsewhere ignore
 * select and deselect.
 */
#include "ui/hud/inventory_item_prefab_ui.h"

#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "ui/framework/tooltip.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/pause_ui.h"
#include "ui/menus/selection_arrow.h"

namespace {

const engine::Color kGrey(0.5f, 0.5f, 0.5f, 1);

// Gives null without an icon manager, which leaves the image without a sprite.
const engine::Sprite* IconSprite(const std::string& name) {
  IconManager* icons = IconManager::Instance.get();
  return icons ? icons->GetIcon(name) : nullptr;
}

std::string TooltipOf(const UnlockableBase& item) {
  return "<size=120%>" + item.GetName() + ":</size> " + item.GetDescription();
}

}  // namespace

void InventoryItemPrefabUI::Awake() {
  background_ = GetComponent<engine::Image>();
  // The flag records that a token is held, so a second subscription is not made and OnDestroy
  // removes only what was added.
  if (services.weaponToggled && !subscribed_) {
    subscribed_ = true;
    // The callback holds a handle, not a raw pointer, so a toggle that reaches it after the entry
    // is gone does nothing.
    engine::Handle<InventoryItemPrefabUI> self = this;
    toggleToken_ = services.weaponToggled->AddLambda([self](WeaponBase* weapon) {
      if (InventoryItemPrefabUI* e = self.get()) e->OnWeaponToggled(weapon);
    });
  }
  // Inside the pause window a controller moves through the entries, so each is a plain button.
  if (GetComponentInParent<PauseUi>(true)) {
    engine::Button* button = GetComponent<engine::Button>();
    // A button already on the object is reused, so a second one is not added.
    if (!button) button = gameObject().AddComponent<engine::Button>();
    button->targetGraphic = nullptr;  // no visual transition: the frame shows the selection
    // SetItem can run before Awake, when there is no button to update yet, so the state is taken
    // from the item here.
    button->SetInteractable(item != nullptr);
    controllerButton = button;
  }
}

void InventoryItemPrefabUI::OnDestroy() {
  if (subscribed_ && services.weaponToggled) services.weaponToggled->RemoveToken(toggleToken_);
  subscribed_ = false;
}

// Keeps the frame and the tooltip box from staying up after the tile is switched off.
void InventoryItemPrefabUI::OnDisable() { HideSelection(); }

std::string InventoryItemPrefabUI::tooltipText() const {
  const ToolTipObject* tip = toolTipObject.get();
  return tip ? tip->text : std::string();
}

// Null is allowed and empties the tile. The lock, the banished mark and the tint are reset first,
// because the same tile may have shown another state before.
void InventoryItemPrefabUI::SetItem(const UnlockableBase* newItem) {
  item = newItem;
  state = item ? EState::Held : EState::Empty;
  if (engine::Button* b = controllerButton.get()) b->SetInteractable(item != nullptr);
  if (engine::GameObject* o = lockedOverlay.get()) o->SetActive(false);
  if (engine::GameObject* o = banishedIcon.get()) o->SetActive(false);
  engine::Image* image = icon.get();
  if (image) {
    image->SetEnabled(item != nullptr);
    image->color = engine::Color::white;
  }
  if (!item) {
    // Empties the tooltip as well, so the previous item's text cannot appear on an empty slot.
    ClearTooltip();
    if (engine::Label* l = t_level.get()) l->SetText("");
    return;
  }
  if (image) {
    // An ItemData names its icon in a field of its own; the other kinds answer through GetIcon.
    const auto* itemData = dynamic_cast<const ItemData*>(item);
    image->sprite = IconSprite(itemData ? itemData->icon : item->GetIcon());
  }
  if (engine::Label* l = t_level.get()) l->SetText(std::to_string(GetLevel(item)));
  if (ToolTipObject* tip = toolTipObject.get()) tip->text = TooltipOf(*item);
  if (const auto* weapon = dynamic_cast<const WeaponData*>(item)) {
    // No service, or no answer for this weapon, counts as enabled. This comes last because
    // RefreshEnabled rewrites the tooltip and tint set above.
    std::optional<bool> enabled = services.weaponEnabled ? services.weaponEnabled(weapon->eWeapon) : std::nullopt;
    RefreshEnabled(enabled.value_or(true));
  }
}

void InventoryItemPrefabUI::SetItem(EItem eItem) {
  const DataManager* data = DataManager::Instance;
  std::shared_ptr<ItemData> found = data ? data->GetItem(eItem) : nullptr;
  // An unknown item or a missing registry gives null and so an empty tile. Only the raw pointer is
  // kept, which relies on the registry's data outliving the local shared pointer.
  SetItem(found.get());
}

int InventoryItemPrefabUI::GetLevel(const UnlockableBase* of) {
  if (!of) return 0;
  // Anything upgradable reports its own level; a plain item has none, so the number held stands in
  // for it. Null and other kinds give 0.
  if (const auto* upgradable = dynamic_cast<const IUpgradable*>(of)) return upgradable->GetLevel();
  if (const auto* itemData = dynamic_cast<const ItemData*>(of))
    return services.itemCount ? services.itemCount(itemData->eItem) : 0;
  return 0;
}

void InventoryItemPrefabUI::RefreshEnabled(bool isEnabled) {
  // The text is rebuilt from the item each time, not appended to, so repeated toggles cannot stack
  // the suffix.
  if (ToolTipObject* tip = toolTipObject.get(); tip && item)
    tip->text = TooltipOf(*item) + (isEnabled ? "" : " (Disabled)");
  // White shows the sprite in its own colours; a disabled weapon is tinted black.
  if (engine::Image* image = icon.get()) image->color = isEnabled ? engine::Color::white : engine::Color(0, 0, 0, 1);
}

void InventoryItemPrefabUI::OnWeaponToggled(WeaponBase* weapon) {
  // The event reports whichever weapon was toggled, so each tile compares the data pointer with
  // its own item and ignores the rest.
  if (!weapon || !item || weapon->weaponData.get() != item) return;
  RefreshEnabled(weapon->enabled);
}

// Changes only the look: the item, its tooltip and the button stay as SetItem left them. Call it
// after SetItem, which would otherwise put the state back to Held and hide the mark.
void InventoryItemPrefabUI::SetBanished() {
  state = EState::Banished;
  if (engine::Label* l = t_level.get()) l->SetText("");
  if (engine::GameObject* o = banishedIcon.get()) o->SetActive(true);
  if (engine::Image* image = icon.get()) image->color = kGrey;
}

void InventoryItemPrefabUI::SetUnavailable() {
  // Dropping the item also makes the tile ignore later weapon toggles.
  item = nullptr;
  state = EState::Locked;
  if (engine::Button* b = controllerButton.get()) b->SetInteractable(false);
  ClearTooltip();
  if (engine::GameObject* o = lockedOverlay.get()) o->SetActive(true);
  if (engine::Image* image = icon.get()) image->SetEnabled(false);
  if (engine::Label* l = t_level.get()) l->SetText("");
}

void InventoryItemPrefabUI::ClearTooltip() {
  ToolTipObject* tip = toolTipObject.get();
  if (!tip) return;
  engine::PointerEventData left;
  // The exit is sent while the text is still there, and only then is the text emptied.
  tip->OnPointerExit(left);
  tip->text.clear();
}

void InventoryItemPrefabUI::OnSelect(engine::BaseEventData&) {
  if (!controllerButton) return;
  // The frame is built on the first selection, so tiles that are never selected carry no extra
  // objects.
  if (!controllerSelection) CreateControllerSelection();
  if (engine::GameObject* frame = controllerSelection.get()) frame->SetActive(true);
  ButtonManager::StartedHoveringButton(nullptr);
  if (SelectionArrow* arrow = SelectionArrow::Instance.get()) arrow->Hide();
  const std::string text = tooltipText();
  // Text made only of spaces, tabs or line breaks counts as blank, so it does not open an empty
  // box.
  const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
  ToolTip* box = ToolTip::Instance.get();
  if (item && !blank && box)
    if (auto* rect = GetComponent<engine::RectTransform>()) box->SetTip(text, *rect);
}

void InventoryItemPrefabUI::OnDeselect(engine::BaseEventData&) {
  if (!controllerButton) return;
  HideSelection();
}

void InventoryItemPrefabUI::HideSelection() {
  if (!controllerButton) return;
  if (engine::GameObject* frame = controllerSelection.get()) frame->SetActive(false);
  // The box is reached through one shared instance, so this closes it whichever tile filled it.
  if (ToolTip* box = ToolTip::Instance.get()) box->HideTip();
}

void InventoryItemPrefabUI::CreateControllerSelection() {
  engine::RectTransform* frame = engine::ui::CreateChild(transform(), "ControllerSelection");
  // Anchors at opposite corners with a zero size delta make the frame follow the tile's size.
  frame->anchorMin = {0, 0};
  frame->anchorMax = {1, 1};
  frame->anchoredPosition = {0, 0};
  frame->sizeDelta = {0, 0};
  struct Edge {
    engine::Vector2 min, max, size;
  };
  // Bottom and top run the full width, 3 tall; left and right the full height, 3 wide; each
  // centred on its edge.
  const Edge edges[] = {{{0, 0}, {1, 0}, {0, 3}}, {{0, 1}, {1, 1}, {0, 3}}, {{0, 0}, {0, 1}, {3, 0}}, {{1, 0}, {1, 1}, {3, 0}}};
  for (const Edge& e : edges) {
    engine::Image* edge = engine::ui::CreateChild<engine::Image>(frame->transform(), "Edge");
    engine::RectTransform* r = edge->rectTransform();
    r->anchorMin = e.min;
    r->anchorMax = e.max;
    r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = {0, 0};
    // The size is added to the span between the anchors. On a 72 x 72 tile the bottom edge spans
    // 72 + 0 by 0 + 3, and its centred pivot puts half the thickness outside the tile.
    r->sizeDelta = e.size;
    edge->color = engine::Color::white;
    // The edges must not catch the pointer, or they would take it from the tile beneath.
    edge->raycastTarget = false;
  }
  controllerSelection = &frame->gameObject();
}

engine::GameObject* InventoryItemPrefabUI::CreateTemplate() {
  engine::GameObject* tile = engine::GameObject::CreateTemplate("InventoryItem");
  auto* rt = tile->AddComponent<engine::RectTransform>();
  rt->sizeDelta = {72, 72};
  auto* back = tile->AddComponent<engine::Image>();
  back->color = engine::Color(0.2f, 0.2f, 0.24f, 0.8f);
  engine::Image* image = engine::ui::CreateChild<engine::Image>(tile->transform(), "Icon");
  image->rectTransform()->sizeDelta = {56, 56};
  image->raycastTarget = false;
  engine::Image* lock = engine::ui::CreateChild<engine::Image>(tile->transform(), "Lock");
  lock->rectTransform()->Stretch();
  lock->color = engine::Color(0.05f, 0.05f, 0.06f, 0.9f);
  lock->raycastTarget = false;
  // Lock and banished mark start hidden, which matches the Empty state a new entry begins in.
  lock->gameObject().SetActive(false);
  engine::Image* banished = engine::ui::CreateChild<engine::Image>(tile->transform(), "Banished");
  banished->rectTransform()->sizeDelta = {28, 28};
  banished->rectTransform()->anchorMin = banished->rectTransform()->anchorMax = {1, 1};
  // Half of 28 is 14, so with a centred pivot the mark sits flush in the tile's top right corner.
  banished->rectTransform()->anchoredPosition = {-14, -14};
  banished->color = engine::Color(0.85f, 0.15f, 0.15f, 1);
  banished->raycastTarget = false;
  if (engine::SpriteAsset* sheet = engine::SpriteAsset::defaultAsset()) banished->sprite = sheet->Find("banish");
  banished->gameObject().SetActive(false);
  engine::Label* level = engine::ui::CreateChild<engine::Label>(tile->transform(), "Level");
  level->rectTransform()->Stretch();
  level->fontSize = 20;
  level->alignment = engine::TextAlignment::BottomRight;
  level->raycastTarget = false;
  ToolTipObject* tip = tile->AddComponent<ToolTipObject>();
  auto* entry = tile->AddComponent<InventoryItemPrefabUI>();
  // Hands the parts to the entry, whose methods skip any handle that is empty.
  entry->icon = image;
  entry->t_level = level;
  entry->lockedOverlay = &lock->gameObject();
  entry->banishedIcon = &banished->gameObject();
  entry->toolTipObject = tip;
  return tile;
}
