/*
 * Runs the microwave's choice window through static hooks that supply the rarity, price and
 * inventory. Open filters the held items down to a list and fills a reusable pool of buttons with
 * it. A click goes to the button's SelectUpgrade, which checks the item's cap, then to the
 * window's SelectUpgrade, which calls useMicrowave and ends the encounter screen. Build creates
 * the hierarchy once and leaves it inactive until Open.
 */
#include "ui/hud/microwave_ui.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "core/input/my_input_manager.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"

// Each hook is tested before use because an empty std::function must not be called, so the window
// can cope with all five being cleared.
void MicrowaveUi::ResetHooks() {
  microwaveRarity = nullptr;
  microwavePrice = nullptr;
  useMicrowave = nullptr;
  heldItems = nullptr;
  itemAmount = nullptr;
}

// ---- Button -------------------------------------------------------------------------------------

void MicrowaveItemButton::Set(MicrowaveUi* window, EItem eItem) {
  microwaveUi = window;
  // Bound here, so every copy of the template calls its own choice.
  if (engine::Button* b = GetButton()) {
    // Buttons are reused each time the window opens, so old listeners must go first; otherwise one
    // click would run SelectUpgrade several times.
    b->RemoveAllListeners();
    b->AddListener([this] { SelectUpgrade(); });
  }
  const DataManager* data = DataManager::Instance;
  itemData = data ? data->GetItem(eItem) : nullptr;
  if (engine::Image* image = icon.get(); image && itemData && IconManager::Instance)
    image->sprite = IconManager::Instance->GetIcon(itemData->GetIcon());
}

void MicrowaveItemButton::SelectUpgrade() {
  MicrowaveUi* window = microwaveUi.get();
  // The inventory is queried only to confirm that it exists; the returned list is not used here.
  if (!itemData || !window || !MicrowaveUi::heldItems || !MicrowaveUi::heldItems()) return;
  const int held = MicrowaveUi::itemAmount ? MicrowaveUi::itemAmount(itemData->eItem) : 0;
  // A maxAmount of 0 or less means no cap. With a cap of 3, holding 3 shows the popup and leaves
  // the window open for another choice, while holding 2 goes through. Without the itemAmount hook,
  // held is 0 and a positive cap does not block.
  if (itemData->maxAmount > 0 && held >= itemData->maxAmount) {
    if (AlwaysUi::Instance && AlwaysUi::Instance->UiTextPopup) {
      LocalizationUtility::Arguments args;
      args["maxAmount"] = std::to_string(itemData->maxAmount);
      args["itemName"] = itemData->GetName();
      AlwaysUi::Instance->UiTextPopup->SetText(
          LocalizationUtility::GetLocalizedString("PopupText", "MICROWAVE_MAX_ITEMS", args), transform().position(),
          engine::Color(1, 0, 0, 1), 1);
    }
    return;
  }
  window->SelectUpgrade(itemData->eItem);
}

// ---- Window -------------------------------------------------------------------------------------

void MicrowaveUi::Open(EEncounter) {
  // Activation comes before the checks, so the window still appears when a hook, the data or the
  // template is missing; the list and price are then left untouched.
  gameObject().SetActive(true);
  const std::optional<std::vector<EItem>> held = heldItems ? heldItems() : std::nullopt;
  const std::optional<EItemRarity> rarity = microwaveRarity ? microwaveRarity() : std::nullopt;
  engine::GameObject* prefab = itemPrefab.get();
  const DataManager* data = DataManager::Instance;
  if (!held || !rarity || !data || !prefab) return;
  // The template itself becomes entry 0 of the pool, and copies are made only from the second item
  // on.
  if (itemPrefabs.empty())
    if (auto* first = prefab->GetComponent<MicrowaveItemButton>()) itemPrefabs.emplace_back(first);
  std::vector<EItem> shown;
  for (EItem e : *held) {
    std::shared_ptr<ItemData> d = data->GetItem(e);
    // Inventory order is kept and repeats are dropped: A, B, A of the right rarity gives A, B.
    if (d && d->rarity == *rarity && std::find(shown.begin(), shown.end(), e) == shown.end()) shown.push_back(e);
  }
  // Hide the whole pool first, or buttons from a longer earlier list would remain visible.
  for (auto& b : itemPrefabs)
    if (b) b->gameObject().SetActive(false);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The index grows by one per step, so adding a single entry here is enough to make
    // itemPrefabs[i] valid below.
    if (i >= itemPrefabs.size()) {
      engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent(), false);
      itemPrefabs.emplace_back(copy->GetComponent<MicrowaveItemButton>());
    }
    MicrowaveItemButton* button = itemPrefabs[i].get();
    if (!button) continue;
    // Five columns, 150 units apart, with integer division choosing the row. Index 7 is column 2
    // of row 1, which lands at (0, -110).
    if (auto* rect = button->GetComponent<engine::RectTransform>())
      rect->anchoredPosition = engine::Vector2(-300.0f + 150.0f * static_cast<float>(i % 5), 40.0f - 150.0f * static_cast<float>(i / 5));
    button->gameObject().SetActive(true);
    button->Set(this, shown[i]);
  }
  if (engine::Label* price = t_price.get())
    price->SetText(engine::Format("<size=110%><sprite name=gold></size> {0}", microwavePrice ? microwavePrice() : 0));
}

void MicrowaveUi::OnClose() { gameObject().SetActive(false); }

void MicrowaveUi::SelectUpgrade(EItem eItem) {
  // The rarity is asked for again because the microwave may have gone since Open; in that case
  // nothing is used and the window is not closed.
  if (!microwaveRarity || !microwaveRarity()) return;
  if (useMicrowave) useMicrowave(eItem);
  CloseScreen();
}

// This only reports that the reward is finished; deactivating the window is the job of OnClose.
void MicrowaveUi::CloseScreen() {
  UiManager* ui = UiManager::Instance.get();
  if (ui && ui->encounterWindows) ui->encounterWindows->RewardFinished();
}

void MicrowaveUi::Update() {
  if (MyInputManager::GetButtonDown(MyInputManager::UICancel)) CloseScreen();
}

MicrowaveUi* MicrowaveUi::Build(engine::GameObject& hud) {
  engine::GameObject* root = engine::GameObject::Create("MicrowaveWindow", &hud.transform());
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>()->sortingOrder = 20;
  root->AddComponent<engine::CanvasScaler>();
  auto* ui = root->AddComponent<MicrowaveUi>();
  auto* panel = engine::ui::CreateChild<engine::Image>(root->transform(), "Window");
  panel->rectTransform()->sizeDelta = {820, 480};
  panel->color = engine::Color(0.12f, 0.12f, 0.16f, 0.95f);
  auto* title = engine::ui::CreateChild<engine::Label>(panel->transform(), "Title");
  title->rectTransform()->anchoredPosition = {0, 190};
  title->rectTransform()->sizeDelta = {780, 60};
  title->alignment = engine::TextAlignment::Center;
  title->fontSize = 40;
  title->SetText("Microwave");
  auto* price = engine::ui::CreateChild<engine::Label>(panel->transform(), "Price");
  price->rectTransform()->anchoredPosition = {0, -190};
  price->rectTransform()->sizeDelta = {780, 50};
  price->alignment = engine::TextAlignment::Center;
  price->fontSize = 34;
  ui->t_price = price;
  auto* item = engine::ui::CreateChild<engine::Image>(panel->transform(), "ItemButton");
  // At 120 units wide on Open's 150-unit grid, buttons have 30-unit gaps, and a full row spans 720
  // of the panel's 820.
  item->rectTransform()->sizeDelta = {120, 120};
  item->color = engine::Color(0.3f, 0.3f, 0.38f, 1);
  item->gameObject().AddComponent<engine::Button>();
  auto* icon = engine::ui::CreateChild<engine::Image>(item->transform(), "Icon");
  icon->rectTransform()->sizeDelta = {96, 96};
  auto* button = item->gameObject().AddComponent<MicrowaveItemButton>();
  button->icon = icon;
  item->gameObject().SetActive(false);
  ui->itemPrefab = &item->gameObject();
  root->SetActive(false);
  return ui;
}
