#pragma once
// The one way the game turns a text key into the selected language's text: string tables of the
// engine's localization service, a visible fallback for missing entries, and the naming rules for
// stats, enemies, rarities, damage sources, characters, quest categories and language names.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/progression_data.h"
#include "core/enums/character.h"
#include "core/enums/enemy.h"
#include "core/enums/item.h"
#include "core/enums/rarity.h"
#include "core/enums/stat.h"
#include "engine/localization/localization.h"

class LocalizationUtility {
 public:
  using Arguments = engine::SmartArguments;

  // The entry's text with its named arguments filled in; "Missing localization for " + table +
  // "." + key when the table or the entry is missing or has no value.
  static std::string GetLocalizedString(std::string_view table, std::string_view key, const Arguments& smartStrings = {});
  // In English with `useEnglishDefaultIfAvailable`, the default without a lookup; otherwise the
  // entry, or the default when it is missing.
  static std::string GetLocalizedString(std::string_view table, std::string_view key, std::string_view defaultEnglishString,
                                        bool useEnglishDefaultIfAvailable);
  static bool HasLocalizedString(std::string_view table, std::string_view key);
  static engine::LocalizedString GetLocalizedStringReference(std::string_view table, std::string_view key);
  // The raw entry value, or none (missing table, entry or value).
  static std::optional<std::string> TryGetEntry(std::string_view table, std::string_view key);
  // A locale is selected and its code is exactly "en".
  static bool IsEnglish();

  static std::string GetStatName(EStat stat);
  static std::string GetStatDesc(EStat stat);
  static std::string GetEnemyName(EEnemy enemy);
  static std::string GetRarity(ERarity rarity);
  static std::string GetRarity(EItemRarity rarity);
  static std::string GetAchievementType(EAchievementType type);
  static std::string GetCharacterName(ECharacter character);
  static std::string GetLocalizedDamageSource(std::string_view source);
  static std::string GetLanguageName(std::string_view code);
  static std::string GetLanguageName(const engine::Locale* locale);

  // Fills {name} placeholders; an unknown name stays as it is.
  static std::string FillArguments(std::string_view text, const Arguments& arguments) {
    return engine::SmartFormat(text, arguments);
  }
};
