#pragma once
// Everything that can be locked, bought with silver and switched on or off between runs.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/enums/rarity.h"

struct MyAchievement;

// A reference into a string table; unset when the key is empty.
struct LocalizedText {
  std::string table;
  std::string key;
  bool IsSet() const { return !key.empty(); }
};

// A named argument of a localized text.
struct LocalizationKey {
  std::string key;
  LocalizedText localizedValue;
};

// Named arguments of a localized text (key, text), in authored order.
using NamedArguments = std::vector<std::pair<std::string, std::string>>;

// The text with its "{key}" placeholders filled; an empty list leaves the text as it is.
std::string FormatNamed(const std::string& text, const NamedArguments& arguments);
// One entry per key, each with its own localized value, in list order.
NamedArguments LocalizedArguments(const std::vector<LocalizationKey>& keys);

class UnlockableBase {
 public:
  virtual ~UnlockableBase() = default;

  std::string name;  // the asset's name (hats and skins build their internal names from it)
  bool isEnabled = true;
  bool showInUnlocks = true;
  bool canAlwaysToggle = false;
  std::string author;
  int price = 0;  // base price in silver, before the price factor
  int sortingPriority = 0;
  LocalizedText localizedName;
  LocalizedText localizedDescription;
  std::vector<LocalizationKey> serializedLocalizationKeys;      // description arguments
  std::vector<LocalizationKey> serializedLocalizationKeysName;  // name arguments

  static constexpr float UNLOCKABLE_PRICE_MULTIPLIER = 1.75f;

  // Negative, zero or positive; any unlockable comes after none.
  virtual int CompareTo(const UnlockableBase* other) const;
  // The localized name and description, formatted with their named arguments.
  virtual std::string GetName() const;
  virtual std::string GetDescription() const;
  NamedArguments GetKeysName() const { return LocalizedArguments(serializedLocalizationKeysName); }
  NamedArguments GetKeysDesc() const { return LocalizedArguments(serializedLocalizationKeys); }
  // price x 1.75 in single precision, halves to even.
  virtual int GetPrice() const;
  // The saved silver covers GetPrice() (the subclass's own price counts).
  virtual bool CanBuy() const;
  virtual std::string GetIcon() const = 0;
  virtual const MyAchievement* GetUnlockRequirement() const = 0;
  virtual const UnlockableBase* GetUnlockableRequirement() const = 0;
  virtual std::string GetUnlockableTypeDisplayString() const = 0;
  virtual std::string GetInternalName() const = 0;

 protected:
  static std::string Localized(const LocalizedText& text, const NamedArguments& args);
  static int PriceOf(float basePrice);
};

// Weapons and tomes offered at a level-up.
class IUpgradable {
 public:
  virtual ~IUpgradable() = default;
  virtual std::string GetName() const = 0;
  virtual std::string GetUpgradeDescription(int level, const StatModifierList& upgradeOffer, ERarity rarity) const = 0;
  virtual std::string GetIcon() const = 0;
  virtual int GetLevel() const = 0;
  virtual int GetMaxLevel() const = 0;
  virtual StatModifierList GetUpgradeOffer(ERarity rarity) const = 0;
};

inline int CompareValues(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }
