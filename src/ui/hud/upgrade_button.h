#pragma once
// What one offer slot of the upgrade picker shows: icon, name, level or price, rarity and stat
// lines, and the rarity colour its border, icon background and rarity text are tinted with.
#include <string>

#include "core/data/stat_modifier.h"
#include "core/data/unlockable_base.h"
#include "core/enums/rarity.h"
#include "engine/math/math.h"

struct UpgradeChoice;

struct UpgradeButtonTexts {
  std::string icon;
  std::string name;
  std::string level;        // "NEW", "LVL {0}", or a price
  std::string rarity;       // the rarity's name
  std::string description;  // the stat lines
  engine::Color rarityColor;
};

class UpgradeButton {
 public:
  // The offer's texts; an empty name falls back to the internal name, an empty description to one
  // line per stat change.
  static UpgradeButtonTexts ForUpgrade(const UpgradeChoice& choice);
  // "<color=white><sprite name=gold> {0:N0}".
  static std::string PriceLabel(int price);
  // "{0}: ×{1:0.##}" for a multiplication, "{0}: {1:+0.##;-0.##;0}" otherwise, one line each.
  static std::string StatLines(const StatModifierList& offer);
};
