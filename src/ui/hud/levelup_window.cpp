/*
 * Builds the level-up window and its inventory panel from code and hands the parts to the screen,
 * the picker and the inventory component. Small helpers make rects, panels, overlays and texts;
 * OfferButton, ActionButton and Row combine them into larger pieces. BuildLevelupWindow joins
 * these up, connects the clicks to the screen's actions and leaves the window hidden until the
 * screen shows it. Positions are fixed offsets, so moving one piece usually means checking its
 * neighbours.
 */
#include "ui/hud/levelup_window.h"

#include <string>

#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/upgrade_button.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/hud/upgrade_picker.h"
#include "ui/menus/menu_buttons.h"

namespace {

using engine::Color;
using engine::Vector2;

constexpr Color kPanel{0.07f, 0.07f, 0.1f, 0.96f};
constexpr Color kButton{0.16f, 0.16f, 0.22f, 1};

engine::RectTransform* Rect(engine::Transform& parent, std::string name, Vector2 position, Vector2 size) {
  engine::RectTransform* rt = engine::ui::CreateChild(parent, std::move(name));
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

// Ignores the pointer unless asked, so decorative panels do not block the button they sit on.
engine::Image* Panel(engine::Transform& parent, std::string name, Vector2 position, Vector2 size, Color color,
                     bool raycast = false) {
  engine::RectTransform* rt = Rect(parent, std::move(name), position, size);
  auto* image = rt->gameObject().AddComponent<engine::Image>();
  image->color = color;
  image->raycastTarget = raycast;
  return image;
}

// A full-size overlay of `parent`, hidden until shown.
engine::GameObject* Overlay(engine::Transform& parent, std::string name, Color color) {
  engine::Image* image = engine::ui::CreateChild<engine::Image>(parent, std::move(name));
  image->rectTransform()->Stretch();
  image->color = color;
  image->raycastTarget = false;
  image->gameObject().SetActive(false);
  return &image->gameObject();
}

// Labels ignore the pointer by default; the offer's name and description turn it back on for their
// links.
engine::Label* Text(engine::Transform& parent, std::string name, Vector2 position, Vector2 size,
                    float fontSize, engine::TextAlignment alignment, Color color = Color::white) {
  engine::Label* label = engine::ui::CreateChild<engine::Label>(parent, std::move(name));
  label->rectTransform()->anchoredPosition = position;
  label->rectTransform()->sizeDelta = size;
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  label->raycastTarget = false;
  return label;
}

std::string Ui(const char* key) {
  return LocalizationUtility::GetLocalizedString("Game_Ui", key);
}

// Builds one offer row with its button, framed icon, texts and state overlays, then hands each
// part to the UpgradeButton that drives them. The row is returned inactive.
UpgradeButton* OfferButton(engine::Transform& parent, int i, UpgradePicker& picker) {
  const std::string n = std::to_string(i);
  // Rows are 180 apart and 165 high, which leaves a gap of 15: offers 0, 1 and 2 sit at y 185, 5
  // and -175.
  engine::Image* background =
      Panel(parent, "Offer" + n, {0, 185.0f - 180.0f * static_cast<float>(i)}, {960, 165}, kButton, true);
  engine::GameObject& go = background->gameObject();
  auto* button = go.AddComponent<engine::Button>();
  button->targetGraphic = background;
  engine::Transform& t = go.transform();
  engine::GameObject* hoverOverlay = Overlay(t, "OfferHover" + n, Color(1, 1, 1, 0.08f));
  // The border, background and icon are nested at 134, 118 and 100, so 8 units of border and then
  // 9 of background show on each side.
  engine::Image* border = Panel(t, "IconBorder" + n, {-395, 0}, {134, 134}, Color::white);
  engine::Image* iconBackground =
      Panel(border->transform(), "IconBackground" + n, {0, 0}, {118, 118}, Color::black);
  engine::Image* icon = Panel(iconBackground->transform(), "Icon" + n, {0, 0}, {100, 100}, Color::white);
  engine::Label* name = Text(t, "OfferName" + n, {-40, 45}, {560, 52}, 38, engine::TextAlignment::TopLeft);
  // The range of 18 to 38 lets the text shrink to less than half its normal size before it runs
  // out of room.
  name->enableWordWrapping = false;  // a long name shrinks to one line
  name->enableAutoSizing = true;
  name->fontSizeMin = 18;
  name->fontSizeMax = 38;
  engine::Label* description = Text(t, "OfferDescription" + n, {-40, -28}, {560, 96}, 24,
                                    engine::TextAlignment::TopLeft, Color(0.85f, 0.85f, 0.85f, 1));
  name->raycastTarget = description->raycastTarget = true;  // links answer the pointer
  name->gameObject().AddComponent<ToolTipsText>();
  description->gameObject().AddComponent<ToolTipsText>();
  // Measured from the centre, the right edge is 345 + 115 = 460. The rarity below ends there too,
  // at 360 + 100, so a change to either width needs a matching shift.
  engine::Label* level = Text(t, "OfferLevel" + n, {345, 45}, {230, 46}, 30, engine::TextAlignment::TopRight);
  // The rarity sits under the level, right of the description: the offer's bottom-right corner is
  // where the controller's tooltip hint appears.
  engine::Label* rarity = Text(t, "OfferRarity" + n, {360, 0}, {200, 36}, 26, engine::TextAlignment::Right);
  engine::GameObject* banish = Overlay(t, "OfferBanish" + n, Color(0.9f, 0.1f, 0.1f, 0.35f));
  engine::GameObject* cantAfford = Overlay(t, "OfferCantAfford" + n, Color(0, 0, 0, 0.55f));

  auto* offer = go.AddComponent<UpgradeButton>();
  offer->background = background;
  offer->iconBorder = border;
  offer->iconBackground = iconBackground;
  offer->icon = icon;
  offer->t_name = name;
  offer->t_description = description;
  offer->t_level = level;
  offer->t_rarity = rarity;
  offer->backgroundOverlay = hoverOverlay;
  offer->banishOverlay = banish;
  offer->overlayCantAfford = cantAfford;
  offer->upgradePicker = &picker;
  // Must match the offer's position in picker.buttons, which holds because BuildLevelupWindow
  // appends the offers in index order.
  offer->index = i;
  go.SetActive(false);
  return offer;
}

// B has to be a component with a `background` member. The engine button is added to the same
// object, which is where `bind` later looks for it.
template <class B>
B* ActionButton(engine::Transform& parent, const std::string& name, Vector2 position, const char* textKey) {
  engine::Image* background = Panel(parent, name, position, {300, 74}, kButton, true);
  engine::GameObject& go = background->gameObject();
  auto* button = go.AddComponent<engine::Button>();
  button->targetGraphic = background;
  Text(go.transform(), name + "Label", {0, 0}, {280, 60}, 30, engine::TextAlignment::Center)
      ->SetText(Ui(textKey));
  auto* b = go.AddComponent<B>();
  b->background = background;
  return b;
}

MyButtonOffersUtility* UtilityButton(engine::Transform& parent, const std::string& name, Vector2 position,
                                     const char* textKey) {
  // Adds the amount on the left, the price on the right and a dimming overlay to a plain action
  // button. LevelupScreen fills in both numbers through SetAmount.
  auto* b = ActionButton<MyButtonOffersUtility>(parent, name, position, textKey);
  engine::Transform& t = b->transform();
  b->t_amount = Text(t, name + "Amount", {-115, 0}, {60, 50}, 28, engine::TextAlignment::Left);
  b->t_price =
      Text(t, name + "Price", {95, 0}, {100, 50}, 26, engine::TextAlignment::Right, Color(1, 0.85f, 0.3f, 1));
  b->disbaledOverlay = Overlay(t, name + "Disabled", Color(0, 0, 0, 0.55f));
  return b;
}

// Returns the slot grid and not the row, since the grid is where entries are placed. The titled
// row is the grid's parent.
engine::RectTransform* Row(engine::Transform& parent, const std::string& name, float y,
                           const char* titleKey) {
  engine::RectTransform* row = Rect(parent, name, {0, y}, {340, 150});
  Text(row->transform(), name + "Title", {0, 55}, {340, 36}, 26, engine::TextAlignment::TopLeft)
      ->SetText(Ui(titleKey));
  engine::RectTransform* grid = Rect(row->transform(), name + "Slots", {0, -20}, {340, 100});
  auto* layout = grid->gameObject().AddComponent<engine::GridLayoutGroup>();
  // Four slots take 4 x 72 + 3 x 10 = 318 of the 340 available, so a fifth column would not fit.
  layout->cellSize = {72, 72};
  layout->spacing = {10, 10};
  layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  layout->constraintCount = 4;
  return grid;
}

}  // namespace

// The prefix goes in front of the object names, so panels built for different windows can be told
// apart.
UpgradeInventoryUI* BuildInventoryPanel(engine::Transform& parent, const std::string& prefix,
                                        engine::Vector2 position) {
  engine::Image* inventoryPanel = Panel(parent, prefix + "InventoryPanel", position, {380, 880}, kPanel);
  auto* inventory = inventoryPanel->gameObject().AddComponent<UpgradeInventoryUI>();
  engine::Transform& inv = inventoryPanel->transform();
  inventory->itemContainerPrefab = UpgradeInventoryUI::CreateItemTemplate();
  inventory->weaponParent = Row(inv, prefix + "WeaponRow", 330, "INVENTORY_WEAPONS");
  inventory->tomeParent = Row(inv, prefix + "TomeRow", 160, "INVENTORY_TOMES");
  engine::RectTransform* items = Row(inv, prefix + "ItemRow", -60, "INVENTORY_ITEMS");
  // Items need more room than the other rows: three lines of slots take 3 x 72 + 2 x 10 = 236.
  items->sizeDelta = {340, 250};
  inventory->itemParent = items;
  engine::RectTransform* banished = Row(inv, prefix + "BanishedRow", -330, "INVENTORY_BANISHED");
  inventory->banishedItemsParent = banished;
  // The row is the grid's parent, so hiding it takes the title away along with the slots.
  inventory->banishedRow = &banished->parentRect()->gameObject();
  return inventory;
}

void BuildLevelupWindow(engine::RectTransform& canvas, LevelupScreen& screen, UpgradePicker& picker) {
  // Shifted left to make room for the inventory panel. The window spans -710 to 330 and the panel,
  // at 720 from the window's centre, spans 340 to 720, so the pair is roughly centred.
  engine::Image* window = Panel(canvas.transform(), "LevelupWindow", {-190, 0}, {1040, 880}, kPanel, true);
  engine::Transform& w = window->transform();
  // The screen and the picker share this one window object.
  screen.window = &window->gameObject();
  picker.window = &window->gameObject();
  screen.t_title = Text(w, "LevelupTitle", {0, 375}, {1000, 90}, 64, engine::TextAlignment::Center);
  screen.t_description = Text(w, "LevelupDescription", {0, 310}, {980, 50}, 28, engine::TextAlignment::Center,
                              Color(0.8f, 0.8f, 0.8f, 1));
  // Appends to the picker's list, so this should run once per picker; a second run would leave six
  // buttons.
  for (int i = 0; i < 3; ++i) picker.buttons.push_back(OfferButton(w, i, picker));

  // The three utilities are 330 apart and 300 wide, which leaves gaps of 30.
  screen.b_skip = UtilityButton(w, "Skip", {-330, -370}, "BUTTON_SKIP");
  screen.b_refresh = UtilityButton(w, "Refresh", {0, -370}, "BUTTON_REFRESH");
  screen.b_banish = UtilityButton(w, "Banish", {330, -370}, "BUTTON_BANISH");
  // Sits in the same place as Refresh. The two do not show together, because the screen shows
  // Leave only for the merchant and hides the utilities there.
  screen.b_leave = ActionButton<MyButtonNormal>(w, "Leave", {0, -370}, "BUTTON_LEAVE");
  // The click handlers capture a handle, so a click after the screen is destroyed does nothing.
  engine::Handle<LevelupScreen> s = &screen;
  auto bind = [](engine::Component* b, std::function<void()> action) {
    if (auto* button = b->GetComponent<engine::Button>()) button->AddListener(std::move(action));
  };
  bind(screen.b_skip.get(), [s] {
    if (s) s->Skip();
  });
  bind(screen.b_refresh.get(), [s] {
    if (s) s->Refresh();
  });
  bind(screen.b_banish.get(), [s] {
    // The button only enters banish mode; choosing an offer is what spends the banish.
    if (s) s->StartBanish();
  });
  bind(screen.b_leave.get(), [s] {
    if (s) s->Leave();
  });
  // All four start hidden, and the screen decides which to show each time it opens.
  for (engine::Component* b : {static_cast<engine::Component*>(screen.b_skip.get()),
                               static_cast<engine::Component*>(screen.b_refresh.get()),
                               static_cast<engine::Component*>(screen.b_banish.get()),
                               static_cast<engine::Component*>(screen.b_leave.get())})
    b->gameObject().SetActive(false);

  engine::GameObject* banishMode = Overlay(w, "BanishModeOverlay", Color(0.8f, 0.05f, 0.05f, 0.12f));
  Text(banishMode->transform(), "BanishModeText", {0, 262}, {980, 40}, 28, engine::TextAlignment::Center,
       Color(1, 0.35f, 0.35f, 1))
      ->SetText(Ui("BANISH_MODE"));
  picker.banisModeOverlay = banishMode;

  // A child of the window, so it appears and disappears with it.
  UpgradeInventoryUI* inventory = BuildInventoryPanel(w, "", {720, 0});
  screen.upgradeInventoryUi = inventory;

  window->gameObject().SetActive(false);
}
