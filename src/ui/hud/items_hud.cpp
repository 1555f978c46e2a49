/*
 * Draws what the player carries and keeps it current through events. Subscriptions are made in
 * Start, or Awake for the overlay, and dropped in OnDestroy, with a flag keeping them paired. An
 * item event creates, updates or destroys one strip element per kind, while the weapon and tome
 * rows are refilled whole from a snapshot of the inventory. Counts are read afresh on each event
 * rather than tallied here, so the inventory stays the one source of truth. BuildItemsHud creates
 * the objects and fills the fields the components depend on.
 */
#include "ui/hud/items_hud.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/tome_data.h"
#include "core/stats/stat_sources.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/inventory_item_prefab_ui.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"

// ---- [Items strip] ------------------------------------------------------------------------------

void ItemsHudElementPrefab::Set(const ItemData& item) {
  engine::Image* image = icon.get();
  if (!image) return;
  IconManager* icons = IconManager::Instance.get();
  // Without an icon manager the sprite is cleared, so a copy does not keep the template's picture.
  image->sprite = icons ? icons->GetIcon(item.GetIcon()) : nullptr;
}

// A count of one or less shows as an empty label: 1 gives "" and 3 gives "x3".
void ItemsHudElementPrefab::SetAmount(int amount) {
  if (engine::Label* l = t_amount.get()) l->SetText(amount > 1 ? "x" + std::to_string(amount) : "");
}

// The flag makes a repeated call harmless; a second set of listeners would overwrite the tokens
// that OnDestroy needs to remove the first.
void ItemsHud::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  // The lambdas hold a handle instead of `this`, so an event that arrives after the strip is gone
  // finds null and does nothing.
  engine::Handle<ItemsHud> self = this;
  // The event pointers are read once, here. One that is still null is passed over and not tried
  // again, because subscribed_ is already set, so the events must be wired before Start runs.
  if (auto* e = InventoryHudEvents::itemAdded)
    addedToken_ = e->AddLambda([self](EItem item) {
      if (ItemsHud* h = self.get()) h->OnItemAdded(item);
    });
  if (auto* e = InventoryHudEvents::itemRemoved)
    removedToken_ = e->AddLambda([self](EItem item, bool showEffect) {
      if (ItemsHud* h = self.get()) h->OnItemRemoved(item, showEffect);
    });
  if (auto* e = EncounterWindows::inventoryInitializedEvent)
    initToken_ = e->AddLambda([self](PlayerInventory* inventory) {
      if (ItemsHud* h = self.get()) h->OnInventoryInitialized(inventory);
    });
}

void ItemsHud::Start() {
  Subscribe();
  // Items picked up before the strip subscribed raised no event it could hear, so it catches up
  // from the snapshot. The null argument is fine, as the parameter is not read.
  OnInventoryInitialized(nullptr);
}

void ItemsHud::OnDestroy() {
  // A strip destroyed before Start has no tokens to give back.
  if (!subscribed_) return;
  if (auto* e = InventoryHudEvents::itemAdded) e->RemoveToken(addedToken_);
  if (auto* e = InventoryHudEvents::itemRemoved) e->RemoveToken(removedToken_);
  if (auto* e = EncounterWindows::inventoryInitializedEvent) e->RemoveToken(initToken_);
  subscribed_ = false;
}

namespace {

// The current player's inventory as the HUD reads it; none before the player exists.
std::optional<InventorySnapshot> Held() {
  return UpgradeInventoryUI::readInventory ? UpgradeInventoryUI::readInventory() : std::nullopt;
}

// Reads as 0 while no count service is installed, which OnItemRemoved treats as the last one being
// gone.
int AmountOf(EItem item) {
  const auto& count = InventoryItemPrefabUI::services.itemCount;
  return count ? count(item) : 0;
}

}  // namespace

void ItemsHud::OnInventoryInitialized(PlayerInventory*) {
  std::optional<InventorySnapshot> held = Held();
  if (!held) return;
  // Entries that are not items fail the cast and are skipped. Running this again adds no
  // duplicates, since OnItemAdded reuses the element a kind already has.
  for (const UnlockableBase* entry : held->items)
    if (const auto* item = dynamic_cast<const ItemData*>(entry)) OnItemAdded(item->eItem);
}

void ItemsHud::OnItemAdded(EItem item) {
  engine::GameObject* templ = prefab.get();
  if (!templ || !Held()) return;
  auto found = itemToPrefab.find(item);
  // A handle whose element has been destroyed counts as missing, so a new element is built and
  // replaces the dead map entry.
  ItemsHudElementPrefab* element = found != itemToPrefab.end() ? found->second.get() : nullptr;
  if (!element) {
    const DataManager* data = DataManager::Instance;
    std::shared_ptr<ItemData> itemData = data ? data->GetItem(item) : nullptr;
    if (!itemData) return;  // a kind the registry does not know has no icon to show
    // The template's parent is the strip itself, so a copy lands in the strip's layout. It goes
    // last to keep the kinds in order of first pickup, and needs switching on because the template
    // is inactive.
    engine::GameObject* copy = engine::Instantiate(*templ, templ->transform().parent());
    copy->transform().SetAsLastSibling();
    copy->SetActive(true);
    element = copy->GetComponent<ItemsHudElementPrefab>();
    // A template without the component would leave a copy that nothing tracks, so it is destroyed
    // before the map is touched.
    if (!element) {
      engine::Destroy(copy);
      return;
    }
    itemToPrefab[item] = element;
    element->Set(*itemData);
  }
  // Sets the total instead of adding one, so missed or repeated events cannot make the label
  // drift. A second pickup of a kind reads 2 and shows "x2".
  element->SetAmount(AmountOf(item));
}

void ItemsHud::OnItemRemoved(EItem item, bool) {
  auto found = itemToPrefab.find(item);
  if (found == itemToPrefab.end()) return;
  ItemsHudElementPrefab* element = found->second.get();
  // The count must already exclude the removed item when the event is raised. With two held and
  // one removed this reads 1 and the element stays with a blank label; at 0 the element goes.
  const int left = AmountOf(item);
  if (left < 1 || !element) {
    // Erasing invalidates `found`, which is why the element pointer was taken from it first. An
    // entry with a dead element is dropped as well, whatever the count.
    itemToPrefab.erase(found);
    if (element) engine::Destroy(&element->gameObject());
    return;
  }
  element->SetAmount(left);
}

// The map is sorted by kind, not by position, so the drawn order has to come from the sibling
// indices. Kinds whose element is gone are left out.
std::vector<EItem> ItemsHud::Order() const {
  std::vector<std::pair<int, EItem>> drawn;
  for (const auto& [kind, element] : itemToPrefab)
    if (const ItemsHudElementPrefab* e = element.get()) drawn.emplace_back(e->transform().GetSiblingIndex(), kind);
  // Pairs compare by their first member, the sibling index: (3, A) and (1, B) come out as B, A.
  std::sort(drawn.begin(), drawn.end());
  std::vector<EItem> out;
  for (const auto& [index, kind] : drawn) out.push_back(kind);
  return out;
}

// ---- [Weapon and tome rows] ---------------------------------------------------------------------

void InventoryHud::Start() {
  // Only the subscriptions are guarded; the refresh below runs on each call, so the rows also show
  // what was held before the events were connected.
  if (!subscribed_) {
    subscribed_ = true;
    engine::Handle<InventoryHud> self = this;
    if (auto* e = EncounterWindows::inventoryInitializedEvent)
      initToken_ = e->AddLambda([self](PlayerInventory* inventory) {
        if (InventoryHud* h = self.get()) h->OnInventoryInit(inventory);
      });
    // This event is a static object and not a pointer filled in at boot, so it needs no null check
    // here or in OnDestroy.
    tomeToken_ = TomeStatSource::A_TomeUpgrade.AddLambda([self](ETome tome, EStat stat) {
      if (InventoryHud* h = self.get()) h->OnTomeAdded(tome, stat);
    });
    if (auto* e = InventoryHudEvents::weaponAdded)
      weaponToken_ = e->AddLambda([self](WeaponBase* weapon) {
        if (InventoryHud* h = self.get()) h->OnWeaponAdded(weapon);
      });
  }
  Refresh();
}

void InventoryHud::OnDestroy() {
  if (!subscribed_) return;
  if (auto* e = EncounterWindows::inventoryInitializedEvent) e->RemoveToken(initToken_);
  TomeStatSource::A_TomeUpgrade.RemoveToken(tomeToken_);
  if (auto* e = InventoryHudEvents::weaponAdded) e->RemoveToken(weaponToken_);
  subscribed_ = false;
}

// Rebuilds both rows from the snapshot while reusing their entries. Without a template or an
// inventory it returns before hiding anything, so the rows keep what they last showed.
void InventoryHud::Refresh() {
  if (!itemContainerPrefab) return;
  std::optional<InventorySnapshot> held = Held();
  if (!held) return;
  // Everything is hidden first and SetEntry turns on what is still held. With three entries and
  // two weapons, the third stays hidden and ready for reuse.
  for (auto* list : {&weaponContainers, &tomeContainers})
    for (auto& e : *list)
      if (InventoryItemPrefabUI* entry = e.get()) entry->gameObject().SetActive(false);
  for (size_t i = 0; i < held->weapons.size(); ++i)
    SetEntry(weaponContainers, weaponParent.get(), static_cast<int>(i), held->weapons[i]);
  for (size_t i = 0; i < held->tomes.size(); ++i)
    SetEntry(tomeContainers, tomeParent.get(), static_cast<int>(i), held->tomes[i]);
  SeparateRows();
}

void InventoryHud::SetEntry(std::vector<engine::Handle<InventoryItemPrefabUI>>& entries, engine::RectTransform* parent,
                            int index, const UnlockableBase* item) {
  if (!parent || !item || !itemContainerPrefab) return;
  if (index >= static_cast<int>(entries.size())) {
    engine::GameObject* copy = engine::Instantiate(*itemContainerPrefab, &parent->transform());
    // A copy without the component is still stored, as a null handle, so it keeps its slot; the
    // check below then skips it.
    entries.push_back(copy->GetComponent<InventoryItemPrefabUI>());
  }
  InventoryItemPrefabUI* entry = entries[static_cast<size_t>(index)].get();
  if (!entry) return;
  entry->SetItem(item);
  entry->gameObject().SetActive(true);
}

// Lays the two rows out one under the other. This applies only when both have the same parent
// rect, since that is the layout rebuilt here; rows placed under different parents are left alone.
void InventoryHud::SeparateRows() {
  engine::RectTransform* weapons = weaponParent.get();
  engine::RectTransform* tomes = tomeParent.get();
  if (!weapons || !tomes) return;
  engine::RectTransform* shared = weapons->parentRect();
  if (!shared || shared != tomes->parentRect()) return;
  // Row sets only the horizontal fit, so the vertical one is added here to give each row the
  // height of its entries.
  for (engine::RectTransform* row : {weapons, tomes})
    if (auto* fitter = row->GetComponent<engine::ContentSizeFitter>())
      fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  // The rows' heights feed the shared layout, which needs a second pass to settle.
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(shared);
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(shared);
}

// ---- [Overlay] ----------------------------------------------------------------------------------

void InventoryOverlay::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  // As in ItemsHud, the listeners go through a handle so that a late event cannot reach a
  // destroyed overlay.
  engine::Handle<InventoryOverlay> self = this;
  openedToken_ = EncounterWindows::A_WindowOpened.AddLambda([self] {
    if (InventoryOverlay* o = self.get()) o->OnWindowOpened();
  });
  closedToken_ = EncounterWindows::A_WindowClosed.AddLambda([self] {
    if (InventoryOverlay* o = self.get()) o->OnWindowClosed();
  });
}

void InventoryOverlay::OnDestroy() {
  if (!subscribed_) return;
  EncounterWindows::A_WindowOpened.RemoveToken(openedToken_);
  EncounterWindows::A_WindowClosed.RemoveToken(closedToken_);
  subscribed_ = false;
}

void InventoryOverlay::OnWindowOpened() {
  for (auto& w : windows)
    if (engine::GameObject* o = w.get()) o->SetActive(true);
  active = true;
  // Only the linked inventory panel is refreshed here; the overlay's own rows follow the inventory
  // through InventoryHud's events.
  if (UpgradeInventoryUI* inventory = inventoryUi.get()) inventory->Refresh();
}

void InventoryOverlay::OnWindowClosed() {
  for (auto& w : windows)
    if (engine::GameObject* o = w.get()) o->SetActive(false);
  active = false;
}

// Checks the queue while the panels are up. OnWindowClosed clears `active`, so this closes them at
// most once per opening.
void InventoryOverlay::Update() {
  UiManager* ui = UiManager::Instance.get();
  EncounterWindows* queue = ui ? ui->encounterWindows.get() : nullptr;
  // A window that closed without its event still takes the panels with it.
  if (queue && active && !queue->HasEncounter()) OnWindowClosed();
}

// ---- [Building] ---------------------------------------------------------------------------------

namespace {

// Makes a row as wide as its entries, which keep their own size because expansion is off. The
// height is left to SeparateRows.
engine::RectTransform* Row(engine::Transform& parent, const char* name) {
  engine::RectTransform* row = engine::ui::CreateChild(parent, name);
  auto* group = row->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  group->spacing = 6;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  row->gameObject().AddComponent<engine::ContentSizeFitter>()->horizontalFit =
      engine::ContentSizeFitter::FitMode::PreferredSize;
  return row;
}

// Two rows (weapons over tomes) in a column under `parent`, reading the same inventory.
InventoryHud* Rows(engine::Transform& parent, const char* name) {
  engine::RectTransform* column = engine::ui::CreateChild(parent, name);
  auto* group = column->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  group->spacing = 6;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  InventoryHud* hud = column->gameObject().AddComponent<InventoryHud>();
  hud->itemContainerPrefab = InventoryItemPrefabUI::CreateTemplate();
  // Both rows go under the same column, as SeparateRows requires, and the weapon row is created
  // first so that it comes out on top.
  hud->weaponParent = Row(column->transform(), "Weapons");
  hud->tomeParent = Row(column->transform(), "Tomes");
  return hud;
}

// Uses one point for the anchors and the pivot, so `position` is the inset from that corner of the
// parent and `size` is the real size. {0, 0} with {24, 24} puts the lower-left corner 24 in and 24
// up; {0, 1} with {24, -24} puts the upper-left corner 24 in and 24 down.
void Place(engine::RectTransform& rect, engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
  rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
}

// An item strip: the layout under `parent`, and its element template as its own first, inactive
// child.
ItemsHud* Strip(engine::RectTransform& strip) {
  ItemsHud* items = strip.gameObject().AddComponent<ItemsHud>();
  engine::RectTransform* element = engine::ui::CreateChild(strip.transform(), "ItemElement");
  element->sizeDelta = {52, 52};
  // The preferred size is what a row layout goes by; the pause grid uses its own cell size, also
  // 52.
  auto* elementLayout = element->gameObject().AddComponent<engine::LayoutElement>();
  elementLayout->preferredWidth = elementLayout->preferredHeight = 52;
  element->gameObject().AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.45f);
  engine::Image* elementIcon = engine::ui::CreateChild<engine::Image>(element->transform(), "Icon");
  elementIcon->rectTransform()->sizeDelta = {44, 44};
  elementIcon->raycastTarget = false;
  engine::Label* amount = engine::ui::CreateChild<engine::Label>(element->transform(), "Amount");
  amount->rectTransform()->Stretch();
  amount->fontSize = 18;
  amount->alignment = engine::TextAlignment::BottomRight;
  amount->raycastTarget = false;
  auto* prefab = element->gameObject().AddComponent<ItemsHudElementPrefab>();
  prefab->icon = elementIcon;
  prefab->t_amount = amount;
  // The template stays hidden in the strip, and OnItemAdded activates each copy it makes.
  element->gameObject().SetActive(false);
  items->prefab = &element->gameObject();
  return items;
}

}  // namespace

void BuildItemsHud(engine::RectTransform& hud, PauseUi* pause, UpgradeInventoryUI* pickerInventory) {
  // The item strip along the bottom left.
  engine::RectTransform* strip = engine::ui::CreateChild(hud.transform(), "ItemsHud");
  // Spans 24 to 80 above the bottom edge; the rows further down start at 96, leaving a gap of 16.
  Place(*strip, {0, 0}, {24, 24}, {1200, 56});
  auto* stripLayout = strip->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  stripLayout->spacing = 4;
  stripLayout->childForceExpandWidth = false;
  stripLayout->childForceExpandHeight = false;
  Strip(*strip);

  // The same strip in the pause window's items panel, as a grid.
  if (engine::RectTransform* panel = pause ? pause->itemsPanel.get() : nullptr) {
    engine::RectTransform* grid = engine::ui::CreateChild(panel->transform(), "PauseItemsHud");
    grid->Stretch();
    auto* layout = grid->gameObject().AddComponent<engine::GridLayoutGroup>();
    // Seven columns take 7 x 52 + 6 x 6 + 2 x 16 = 432 units of the panel's width.
    layout->cellSize = {52, 52};
    layout->spacing = {6, 6};
    layout->padding = {16, 16, 16, 16};
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 7;
    Strip(*grid);
  }

  // The weapon and tome rows above the strip.
  InventoryHud* rows = Rows(hud.transform(), "InventoryHud");
  Place(*rows->GetComponent<engine::RectTransform>(), {0, 0}, {24, 96}, {400, 160});

  // Over the reward windows, the rows show again next to the window.
  // It sits beside the HUD proper (which hides with the HUD), drawn after the windows.
  engine::Transform* root = hud.transform().parent();
  // A HUD without a parent hosts the overlay itself.
  engine::RectTransform* overlayRoot = engine::ui::CreateChild(root ? *root : hud.transform(), "InventoryOverlay");
  overlayRoot->Stretch();
  auto* overlay = overlayRoot->gameObject().AddComponent<InventoryOverlay>();
  InventoryHud* shown = Rows(overlayRoot->transform(), "OverlayInventory");
  Place(*shown->GetComponent<engine::RectTransform>(), {0, 1}, {24, -24}, {400, 160});
  // Only the rows are hidden. The overlay component sits on their parent, which stays active so
  // that its Update can go on watching the queue.
  shown->gameObject().SetActive(false);
  overlay->windows.push_back(&shown->gameObject());
  overlay->inventoryUi = pickerInventory;
}
