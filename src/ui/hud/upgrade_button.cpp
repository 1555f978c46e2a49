#include "ui/hud/upgrade_button.h"

#include <cmath>
#include <cstdio>

#include "core/util/my_color_utility.h"
#include "engine/text/enum.h"
#include "ui/hud/upgrade_picker.h"

namespace {

// Up to two decimals without trailing zeros ("0.##").
std::string TwoDecimals(float v) {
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
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return value < 0 ? "-" + digits : digits;
}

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
      out += stat + ": " + (number == "0" ? number : (m->modification > 0 ? "+" + number : number));
    }
  }
  return out;
}

std::string UpgradeButton::PriceLabel(int price) { return "<color=white><sprite name=gold> " + Grouped(price); }

UpgradeButtonTexts UpgradeButton::ForUpgrade(const UpgradeChoice& choice) {
  UpgradeButtonTexts t;
  const IUpgradable& u = *choice.upgradable;
  const int level = u.GetLevel();
  t.icon = u.GetIcon();
  t.name = u.GetName();
  if (t.name.empty())
    if (const auto* unlockable = dynamic_cast<const UnlockableBase*>(&u)) t.name = unlockable->GetInternalName();
  t.level = level <= 0 ? "NEW" : "LVL " + std::to_string(level);
  t.rarity = std::string(engine::EnumName(choice.rarity));
  t.rarityColor = MyColorUtility::RarityToColor(choice.rarity);
  t.description = u.GetUpgradeDescription(level, choice.offer, choice.rarity);
  if (t.description.empty()) t.description = StatLines(choice.offer);
  return t;
}
