/*
 * Lists the registry's shop items as tiles, shows the selected one in a footer and carries out
 * buying and refunding. Selections and clicks arrive through the static events of MyButtonShop; a
 * selection fills the footer and becomes currentContainer, which the prices, Buy and Refund then
 * work on. A purchase or refund changes the progression and raises A_LevelChanged, on which the
 * tiles holding that item redraw their pips. Without a loaded progression, tiles keep their item
 * but are not drawn, and nothing can be bought.
 */
#include "ui/menus/shop_window.h"

#include <algorithm>
#include <memory>

#include "core/data/data_manager.h"
#include "engine/text/text.h"
#include "progression/my_achievements.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/window_manager.h"
#include "ui/framework/window_navigation.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/unlocks_ui.h"

namespace {

// Null until a save has been loaded, so callers treat null as nothing to do.
ProgressionSaveFile* LoadedProgression() {
  SaveManager* saves = SaveManager::Instance;
  return saves && SaveManager::loaded ? saves->progression.get() : nullptr;
}

void Show(const engine::Handle<engine::GameObject>& h, bool shown) {
  if (engine::GameObject* o = h.get()) o->SetActive(shown);
}

std::string SilverPrice(int price) {
  return engine::Format("<sprite name=silver> {0}", price);
}

}  // namespace

// ---- tile ----

void ShopContainer::Awake() {
  // Both events are static and reach every tile, so each handler first checks whether the call
  // concerns its own tile or item.
  ShopWindow::A_LevelChanged.Add(this, &ShopContainer::OnLevelChanged);
  MyButtonShop::A_Select.Add(this, &ShopContainer::OnSelected);
}

void ShopContainer::OnDestroy() {
  ShopWindow::A_LevelChanged.Remove(this, &ShopContainer::OnLevelChanged);
  MyButtonShop::A_Select.Remove(this, &ShopContainer::OnSelected);
}

bool ShopContainer::IsUnlocked() const {
  return data && MyAchievements::IsUnlocked(data, nullptr);
}

void ShopContainer::Set(const ShopItemData* item) {
  // The item is stored before the checks, so the tile knows its record even when no progression is
  // loaded and the drawing is skipped.
  data = item;
  ProgressionSaveFile* progression = LoadedProgression();
  if (!item || !progression) return;
  const bool unlocked = IsUnlocked();
  if (engine::Image* i = icon.get()) {
    i->sprite = FindMenuIcon(item->GetIcon());
    // White leaves the sprite's colours as they are, while opaque black turns a locked icon into a
    // silhouette.
    i->color = unlocked ? engine::Color::white : engine::Color(0, 0, 0, 1);
  }
  Show(backgroundLocked, !unlocked);
  Show(backgroundUnlocked, unlocked);
  Show(alert, progression->newShopItems.Contains(item->GetInternalName()));
  RefreshLevel(unlocked);
}

void ShopContainer::RefreshLevel(bool isUnlocked) {
  engine::Transform* pips = levelsParent.get();
  if (!pips || !data) return;
  const int level = data->GetLevel(), max = data->GetMaxLevel();
  // With level 2, maximum 3 and five pips, the first three pips show, the first two of them with
  // their mark on, and the last two are hidden. A locked item shows no pips.
  for (int i = 0; i < pips->childCount(); ++i) {
    engine::Transform* pip = pips->GetChild(i);
    pip->gameObject().SetActive(isUnlocked && i < max);
    if (pip->childCount() > 0) pip->GetChild(0)->gameObject().SetActive(i < level);
  }
}

void ShopContainer::OnLevelChanged(ShopContainer* changed) {
  // Items are compared, not tiles, so the footer's own tile redraws together with the one in the
  // list.
  if (changed && changed->data && changed->data == data) RefreshLevel(IsUnlocked());
}

void ShopContainer::OnSelected(ShopContainer* selected) {
  if (selected != this || !data) return;
  if (ProgressionSaveFile* progression = LoadedProgression())
    if (progression->newShopItems.Remove(data->GetInternalName())) Show(alert, false);
}

// ---- footer ----

void ShopFooter::Set(ShopContainer* tile) {
  // A tile without an item leaves the footer as it was.
  if (!tile || !tile->data) return;
  const ShopItemData& item = *tile->data;
  const bool unlocked = tile->IsUnlocked();
  if (engine::Label* l = t_description.get()) l->gameObject().SetActive(unlocked);
  if (RequirementsContainer* req = requirementsContainer.get()) req->gameObject().SetActive(!unlocked);
  Show(buy, unlocked);
  Show(refund, unlocked);
  if (engine::Label* l = t_title.get()) l->SetText(item.GetName());
  if (unlocked)
    SetUnlocked(item);
  else
    SetLocked(item);
}

void ShopFooter::SetUnlocked(const ShopItemData& item) {
  // This is the footer's own tile, not the selected one. Giving it the item also makes it answer
  // A_LevelChanged for that item.
  if (ShopContainer* tile = shopContainer.get()) tile->Set(&item);
  if (engine::Label* l = t_description.get()) l->SetText(item.GetDescription());
}

void ShopFooter::SetLocked(const ShopItemData& item) {
  if (ShopContainer* tile = shopContainer.get()) tile->Set(&item);
  if (RequirementsContainer* req = requirementsContainer.get()) req->Set(&item);
}

// ---- window ----

void ShopWindow::Awake() {
  MyButtonShop::A_Select.Add(this, &ShopWindow::OnShopSelect);
  MyButtonShop::A_Clicked.Add(this, &ShopWindow::OnShopClicked);
}

void ShopWindow::OnDestroy() {
  MyButtonShop::A_Select.Remove(this, &ShopWindow::OnShopSelect);
  MyButtonShop::A_Clicked.Remove(this, &ShopWindow::OnShopClicked);
}

void ShopWindow::Start() {
  if (ProgressionSaveFile* progression = LoadedProgression()) progression->menuMeta.hasVisitedShop = true;
  DataManager* registry = DataManager::Instance;
  engine::GameObject* prefab = shopContainerPrefab.get();
  if (!registry || !prefab) return;
  std::vector<const ShopItemData*> items;
  // Only items whose eShopItem is also in the registry's shopItems() get a tile.
  for (const auto& item : registry->unsortedShopItems)
    if (item && registry->shopItems().Contains(item->eShopItem)) items.push_back(item.get());
  // The stable sort keeps items that compare equal in the registry's order.
  std::stable_sort(items.begin(), items.end(),
                   [](const ShopItemData* a, const ShopItemData* b) { return a->CompareTo(b) < 0; });
  engine::Transform* parent = contentParent ? contentParent.get() : prefab->transform().parent();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The template serves as the first tile, so five items need four copies. Only the copies go
    // through ListenAgainInCopy.
    engine::GameObject* tileObject = i == 0 ? prefab : engine::Instantiate(*prefab, parent);
    if (tileObject && i > 0) MyButton::ListenAgainInCopy(*tileObject);
    ShopContainer* tile = tileObject ? tileObject->GetComponent<ShopContainer>() : nullptr;
    if (!tile) continue;
    // The button's events carry a ShopContainer, so each button is pointed at the tile on its own
    // object.
    if (MyButtonShop* b = tileObject->GetComponent<MyButtonShop>()) b->shopContainer = tile;
    shopContainers.push_back(tile);
    tile->Set(items[i]);
  }
  // With no items the template would remain as a tile without data, so it is hidden.
  if (items.empty()) prefab->SetActive(false);
  if (TabGridNavigation* grid = navigation.get()) grid->Set(btnBack.get());
}

void ShopWindow::OnShopSelect(ShopContainer* tile) {
  if (!tile || !tile->data) return;
  if (ShopFooter* footer = shopFooter.get()) footer->Set(tile);
  // Has to be set before RefreshPrices, which reads the current tile and not an argument.
  currentContainer = tile;
  RefreshPrices();
  if (MyButtonNormal* refund = btnRefund.get()) refund->gameObject().SetActive(tile->data->canRefund);
}

void ShopWindow::OnShopClicked(ShopContainer* tile) {
  // A click buys nothing. It moves the hover to Buy while levels remain, or to Refund once the
  // item is maxed, refundable and owned; a locked tile ignores it.
  if (!tile || !tile->data || !tile->IsUnlocked()) return;
  const ShopItemData& item = *tile->data;
  if (item.GetLevel() < item.GetMaxLevel())
    ButtonManager::ForceHoverButton(btnBuy.get());
  else if (item.canRefund && item.GetLevel() > 0)
    ButtonManager::ForceHoverButton(btnRefund.get());
}

void ShopWindow::RefreshPrices() {
  ShopContainer* tile = currentContainer.get();
  if (!tile || !tile->data) return;
  const ShopItemData& item = *tile->data;
  const int level = item.GetLevel(), max = item.GetMaxLevel();
  const bool refundable = item.canRefund && level > 0;
  if (engine::Label* l = t_buy.get()) l->SetText(level < max ? SilverPrice(item.GetPrice()) : std::string());
  if (engine::Label* l = t_refund.get())
    l->SetText(refundable ? SilverPrice(item.GetLevelPrice(level - 1)) : std::string());
  // The overlay leaves the buttons interactable, so Buy and Refund check the level limits again
  // themselves.
  if (MyButtonNormal* b = btnBuy.get()) b->SetDisabledOverlayButKeepInteractable(level >= max);
  if (MyButtonNormal* b = btnRefund.get()) b->SetDisabledOverlayButKeepInteractable(!refundable);
}

void ShopWindow::Buy() {
  ShopContainer* tile = currentContainer.get();
  if (!tile || !tile->data) return;
  const ShopItemData& item = *tile->data;
  if (item.GetLevel() >= item.GetMaxLevel() || !item.CanBuy()) return;
  ProgressionSaveFile* progression = LoadedProgression();
  if (!progression) return;
  // The sound plays only if the purchase went through. Prices are refreshed afterwards so that
  // they show the new level, and the tiles are told last.
  if (progression->PurchaseShopItem(item) && playPurchaseSfx) playPurchaseSfx();
  RefreshPrices();
  A_LevelChanged.Raise(tile);
}

void ShopWindow::Refund() {
  ShopContainer* tile = currentContainer.get();
  if (!tile || !tile->data) return;
  const ShopItemData& item = *tile->data;
  // Level 0 has nothing to give back, whatever canRefund says.
  if (!item.canRefund || item.GetLevel() <= 0) return;
  ProgressionSaveFile* progression = LoadedProgression();
  if (!progression) return;
  if (progression->RefundShopItem(item) && playPurchaseSfx) playPurchaseSfx();
  RefreshPrices();
  A_LevelChanged.Raise(tile);
}
