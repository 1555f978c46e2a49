/*
 * Turns an offer into display texts and shows them in one picker slot. SetChoice copies the offer,
 * builds the texts through ForUpgrade, writes them to the widgets and starts the press lock, which
 * Update lifts once the time is reached. A press goes from the button's listener to SelectUpgrade,
 * which hands the slot's index to the picker; the picker decides what happens, and the button
 * itself changes no inventory or gold.
 */
#include "ui/hud/upgrade_button.h"

#include <cmath>
#include <cstdio>

#include "core/util/my_color_utility.h"
#include "engine/loop/loop.h"
#include "engine/text/enum.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/upgrade_picker.h"

namespace {

// Up to two decimals without trailing zeros ("0.##").
std::string TwoDecimals(float v) {
  // Rounds to two decimals first, then trims: 1.5 gives "1.50" and ends as "1.5", and 2 gives
  // "2.00" and ends as "2". A small negative such as -0.001 becomes "-0.00", then "-0", which is
  // turned into "0".
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string Grouped(int value) {
  // Widened before negating, because the lowest int has no positive counterpart in int. Commas go
  // in from the right, so earlier positions stay valid: 1234567 becomes "1234,567", then
  // "1,234,567".
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return value < 0 ? "-" + digits : digits;
}

float Now() { return engine::Time::realtimeSinceStartup(); }

}  // namespace

std::string UpgradeButton::StatLines(const StatModifierList& offer) {
  std::string out;
  for (const StatModifierPtr& m : offer) {
    if (!m) continue;
    if (!out.empty()) out += "\n";
    const std::string stat(engine::EnumName(m->stat));
    if (m->modifyType == EStatModifyType::Multiplication) {
      out += stat + ": \u00d7" + TwoDecimals(m->modification);
    } else {
      const std::string number = TwoDecimals(m->modification);
      // The sign is chosen after rounding: 0.25 shows "+0.25", but 0.001 rounds to "0" and gets no
      // plus. Negative numbers already carry their minus.
      out += stat + ": " + (number == "0" ? number : (m->modification > 0 ? "+" + number : number));
    }
  }
  return out;
}

std::string UpgradeButton::PriceLabel(int price) { return "<color=white><sprite name=gold> " + Grouped(price); }

UpgradeButtonTexts UpgradeButton::ForUpgrade(const UpgradeChoice& choice) {
  // An item wins over an upgradable. Without an item, `upgradable` must be set, as it is
  // dereferenced below without a check.
  if (choice.item) return ForItem(*choice.item, choice.price);
  UpgradeButtonTexts t;
  const IUpgradable& u = *choice.upgradable;
  const int level = u.GetLevel();
  t.icon = u.GetIcon();
  t.name = u.GetName();
  if (t.name.empty())
    if (const auto* unlockable = dynamic_cast<const UnlockableBase*>(&u)) t.name = unlockable->GetInternalName();
  // Shows the level held now, not the one the offer leads to: level 3 reads "LVL 3".
  t.level = level <= 0 ? "NEW" : "LVL " + std::to_string(level);
  t.rarity = std::string(engine::EnumName(choice.rarity));
  t.rarityColor = MyColorUtility::RarityToColor(choice.rarity);
  t.backgroundColor = MyColorUtility::GetRarityColorBackground(choice.rarity);
  t.description = u.GetUpgradeDescription(level, choice.offer, choice.rarity);
  if (t.description.empty()) t.description = StatLines(choice.offer);
  return t;
}

UpgradeButtonTexts UpgradeButton::ForItem(const ItemData& item, int price) {
  UpgradeButtonTexts t;
  t.icon = item.GetIcon();
  t.name = item.GetName();
  if (t.name.empty()) t.name = item.GetInternalName();
  t.description = item.GetDescription();
  t.level = price > 0 ? PriceLabel(price) : "";
  t.rarity = std::string(engine::EnumName(item.rarity));
  t.rarityColor = item.GetColor();
  t.backgroundColor = MyColorUtility::GetRarityColorBackground(item.rarity);
  return t;
}

void UpgradeButton::Awake() {
  MyButton::Awake();
  if (engine::Button* b = GetButton()) {
    // The listener holds a handle rather than a bare `this`, so a press that arrives after the
    // component is gone does nothing.
    engine::Handle<UpgradeButton> self = this;
    b->AddListener([self] {
      if (UpgradeButton* u = self.get()) u->SelectUpgrade();
    });
  }
}

void UpgradeButton::SetChoice(const UpgradeChoice& choice) {
  upgradable = choice.upgradable;
  upgradeOffer = choice.offer;
  rarity = choice.rarity;
  isItem = choice.item != nullptr;
  itemData = choice.item;
  price = choice.price;
  canAfford = choice.canAfford;
  // Show reads both `texts` and `canAfford`, so the fields are filled before it is called.
  texts = ForUpgrade(choice);
  Show();
  // Still selectable (the arrow may sit on it) but it takes no press until EnableButton.
  SetInteractableButKeepSelectionOn(false);
  // Refilling the slot restarts the wait, since the new time replaces the old one.
  enableAtTime = Now() + 0.5f;
}

void UpgradeButton::Show() {
  if (engine::Label* l = t_name.get()) l->SetText(texts.name);
  if (engine::Label* l = t_level.get()) l->SetText(texts.level);
  if (engine::Label* l = t_rarity.get()) {
    l->SetText(texts.rarity);
    l->color = texts.rarityColor;
  }
  if (engine::Label* l = t_description.get()) l->SetText(texts.description);
  if (engine::Image* i = iconBorder.get()) i->color = texts.rarityColor;
  // Darkens the rarity colour to 35% per channel and keeps its alpha, so the icon stands out from
  // the border.
  if (engine::Image* i = iconBackground.get()) i->color = texts.rarityColor * engine::Color(0.35f, 0.35f, 0.35f, 1);
  if (engine::Image* i = background.get()) i->color = texts.backgroundColor;
  if (engine::Image* i = icon.get()) {
    IconManager* icons = IconManager::Instance.get();
    i->sprite = icons ? icons->GetIcon(texts.icon) : nullptr;
  }
  if (engine::GameObject* o = overlayCantAfford.get()) o->SetActive(!canAfford);
}

void UpgradeButton::EnableButton() {
  enableAtTime = -1;
  SetInteractable(true);
}

void UpgradeButton::Update() {
  MyButton::Update();
  // A negative time means nothing is pending; EnableButton sets it to -1, so the button is enabled
  // once per fill.
  if (enableAtTime >= 0 && Now() >= enableAtTime) EnableButton();
}

void UpgradeButton::SelectUpgrade() {
  if (UpgradePicker* picker = upgradePicker.get()) picker->SelectOffer(index);
}

void UpgradeButton::StartHover() {
  isHovering = true;
  if (engine::GameObject* o = backgroundOverlay.get()) o->SetActive(true);
  const UpgradePicker* picker = upgradePicker.get();
  // The banish mark is decided when the hover starts. Leaving banish mode during a hover is
  // handled by the picker, which hides the mark on its buttons.
  if (engine::GameObject* o = banishOverlay.get()) o->SetActive(picker && picker->banishMode);
}

void UpgradeButton::StopHover() {
  isHovering = false;
  if (engine::GameObject* o = backgroundOverlay.get()) o->SetActive(false);
  if (engine::GameObject* o = banishOverlay.get()) o->SetActive(false);
}
