#pragma once
// One offer slot of the upgrade picker: icon, name, level or price, rarity and stat lines, and the
// rarity colour its border, icon background and rarity text are tinted with. A filled button takes
// no click or submit for 0.5 s (engine time), so a press aimed at the previous window cannot take
// the new offer.
#include <memory>
#include <string>

#include "core/data/item_data.h"
#include "core/data/stat_modifier.h"
#include "core/data/unlockable_base.h"
#include "core/enums/rarity.h"
#include "engine/math/math.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"

struct UpgradeChoice;
class UpgradePicker;

struct UpgradeButtonTexts {
  std::string icon;
  std::string name;
  std::string level;        // "NEW", "LVL {0}", a price, or empty for a free item
  std::string rarity;       // the rarity's name
  std::string description;  // the stat lines
  engine::Color rarityColor;
  engine::Color backgroundColor;
};

class UpgradeButton : public MyButton {
 public:
  engine::Handle<engine::Image> icon, iconBorder, iconBackground, background;
  engine::Handle<engine::Label> t_name, t_description, t_level, t_rarity;
  engine::Handle<engine::GameObject> backgroundOverlay, banishOverlay, overlayCantAfford;
  engine::Handle<UpgradePicker> upgradePicker;
  int index = 0;  // the slot in the picker's list

  std::shared_ptr<IUpgradable> upgradable;
  StatModifierList upgradeOffer;
  ERarity rarity = ERarity::New;
  bool isItem = false;
  std::shared_ptr<ItemData> itemData;
  int price = 0;
  bool canAfford = true;
  UpgradeButtonTexts texts;  // what the labels show
  float enableAtTime = -1;    // engine seconds; -1 once enabled

  // The offer's texts; an empty name falls back to the internal name, an empty description to one
  // line per stat change. Items take their own rarity, colour and description.
  static UpgradeButtonTexts ForUpgrade(const UpgradeChoice& choice);
  static UpgradeButtonTexts ForItem(const ItemData& item, int price);
  // "<color=white><sprite name=gold> {0:N0}".
  static std::string PriceLabel(int price);
  // "{0}: ×{1:0.##}" for a multiplication, "{0}: {1:+0.##;-0.##;0}" otherwise, one line each.
  static std::string StatLines(const StatModifierList& offer);

  // Fills the slot with an offer drawn by the picker and blocks presses for 0.5 s.
  void SetChoice(const UpgradeChoice& choice);
  void EnableButton();
  // The button's action: the picker takes or banishes the offer; an item the player cannot pay
  // shows "CANT_AFFORD" instead.
  void SelectUpgrade();

  void Awake() override;
  void Update() override;
  void StartHover() override;
  void StopHover() override;
  void OnClick() override {}

 private:
  void Show();
};
