#pragma once
// Localized texts by string table and key, with named arguments ({name}) filled in. Stat, enemy
// and rarity names are keyed by their enum names.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/enums/enemy.h"
#include "core/enums/stat.h"

class LocalizationUtility {
 public:
  using Table = std::map<std::string, std::string, std::less<>>;
  using Arguments = std::map<std::string, std::string, std::less<>>;

  // The loaded string tables of the selected locale, by name.
  static inline std::map<std::string, Table, std::less<>> tables;

  // The text with its named arguments filled in; "Missing localization for " + table + "." + key
  // when the table or the entry is missing.
  static std::string GetLocalizedString(std::string_view table, std::string_view key, const Arguments& smartStrings = {});
  // The raw entry, or none.
  static std::optional<std::string> TryGetEntry(std::string_view table, std::string_view key);

  static std::string GetEnemyName(EEnemy enemy);
  // "<Stat>_NAME" in "Stats"; an error text when the table or the entry is missing.
  static std::string GetStatName(EStat stat);
  // "<Stat>_DESC" in "Stats"; the stat's name when the table or entry is missing, an error text
  // when the entry exists without a value.
  static std::string GetStatDesc(EStat stat);

  // Fills {name} placeholders; an unknown name stays as it is.
  static std::string FillArguments(std::string_view text, const Arguments& arguments);
};
