/*
 * Resolves text keys against the string tables of the localization service. Most lookups pass
 * through TryGetEntry, which folds a missing table, entry or value into one empty result, and the
 * callers differ in what they put in its place: a visible message, a given default or another
 * name. Names of characters, weapons and items come from DataManager's objects instead. Enum
 * values become keys through their enumerator names, so renaming an enumerator also changes the
 * key it looks up.
 */
#include "ui/framework/localization_utility.h"

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "core/data/item_data.h"
#include "core/data/weapon_data.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"

namespace {

// Null means that the table or the entry is missing; an entry that exists without a value is still
// returned, a difference GetStatDesc relies on.
const engine::StringTable::Entry* Lookup(std::string_view table, std::string_view key) {
  const engine::StringTable* t = engine::Localization::GetTable(table);
  return t ? t->GetEntry(key) : nullptr;
}

std::string Missing(std::string_view table, std::string_view key) {
  std::string missing = "Missing localization for ";
  missing += table;
  missing += '.';
  missing += key;
  return missing;
}

// Native names of the languages the game lists; others come from the code itself.
struct LanguageName {
  std::string_view code, name;
};
// Codes are compared exactly and with case, so "pt-BR" needs its own row beside "pt".
constexpr LanguageName kLanguages[] = {
    {"en", "English"},       {"de", "Deutsch"},   {"fr", "Français"},
    {"es", "Español"},       {"es-419", "Español (Latinoamérica)"},
    {"it", "Italiano"},      {"pt", "Português"}, {"pl", "Polski"},
    {"cs", "Čeština"},       {"tr", "Türkçe"},    {"ru", "Русский"},
    {"uk", "Українська"},    {"ja", "日本語"},     {"ko", "한국어"},
    {"zh-Hans", "中文 (简体)"}, {"zh-Hant", "中文 (繁體)"}, {"th", "ไทย"},
    // Culture names for codes the locale list may carry beyond the fixed ones.
    {"pt-BR", "Português (Brasil)"}, {"zh-CN", "中文 (中国)"}, {"zh-TW", "中文 (台灣)"},
    {"zh-HK", "中文 (香港)"}, {"nl", "Nederlands"}, {"sv", "Svenska"}, {"hu", "Magyar"},
    {"ro", "Română"}, {"id", "Bahasa Indonesia"}, {"vi", "Tiếng Việt"},
};

}  // namespace

std::optional<std::string> LocalizationUtility::TryGetEntry(std::string_view table, std::string_view key) {
  const engine::StringTable::Entry* e = Lookup(table, key);
  if (!e || !e->value) return std::nullopt;
  return *e->value;
}

std::string LocalizationUtility::GetLocalizedString(std::string_view table, std::string_view key,
                                                    const Arguments& smartStrings) {
  std::optional<std::string> entry = TryGetEntry(table, key);
  if (!entry) return Missing(table, key);
  // Without arguments the text skips the formatter and is returned as stored, braces included.
  return smartStrings.empty() ? *entry : engine::SmartFormat(*entry, smartStrings);
}

std::string LocalizationUtility::GetLocalizedString(std::string_view table, std::string_view key,
                                                    std::string_view defaultEnglishString,
                                                    bool useEnglishDefaultIfAvailable) {
  // A locale such as "en-GB" doesn't pass IsEnglish, so it reads the table like other languages.
  if (useEnglishDefaultIfAvailable && IsEnglish()) return std::string(defaultEnglishString);
  std::optional<std::string> entry = TryGetEntry(table, key);
  // The default stands in for a missing value only; an entry whose text is empty is returned
  // empty.
  return entry ? *entry : std::string(defaultEnglishString);
}

// Stricter than TryGetEntry: an entry with empty text counts as not there.
bool LocalizationUtility::HasLocalizedString(std::string_view table, std::string_view key) {
  std::optional<std::string> entry = TryGetEntry(table, key);
  return entry && !entry->empty();
}

engine::LocalizedString LocalizationUtility::GetLocalizedStringReference(std::string_view table, std::string_view key) {
  return engine::LocalizedString(std::string(table), std::string(key));
}

bool LocalizationUtility::IsEnglish() {
  const engine::Locale* l = engine::Localization::SelectedLocale();
  return l && l->code == "en";
}

std::string LocalizationUtility::GetEnemyName(EEnemy enemy) {
  return GetLocalizedString("Enemies", engine::EnumName(enemy));
}

std::string LocalizationUtility::GetStatName(EStat stat) {
  std::string key(engine::EnumName(stat));
  key += "_NAME";
  std::optional<std::string> entry = TryGetEntry("Stats", key);
  if (!entry) return "LOCALIZATION ERROR in LocalizationUtility.GetStatName";
  return *entry;
}

// Uses Lookup directly to tell two cases apart: a stat without a description entry shows its name,
// while an entry without a value gives the error text.
std::string LocalizationUtility::GetStatDesc(EStat stat) {
  std::string key(engine::EnumName(stat));
  key += "_DESC";
  const engine::StringTable::Entry* e = Lookup("Stats", key);
  if (!e) return GetStatName(stat);
  if (!e->value) return "LOCALIZATION ERROR in LocalizationUtility.GetStatDesc";
  return *e->value;
}

// Both overloads read the same table, so an enumerator name found in both enums gives the same
// text.
std::string LocalizationUtility::GetRarity(ERarity rarity) { return GetLocalizedString("Rarities", engine::EnumName(rarity)); }
std::string LocalizationUtility::GetRarity(EItemRarity rarity) {
  return GetLocalizedString("Rarities", engine::EnumName(rarity));
}

// An unresolved key gives an empty string, not the visible message that GetLocalizedString would
// return.
std::string LocalizationUtility::GetAchievementType(EAchievementType type) {
  // Resolved through a reference, with no fallback text of its own.
  return GetLocalizedStringReference("QuestsUi", engine::EnumName(type)).GetLocalizedString().value_or("");
}

// Falls back to the enumerator's name when there is no DataManager or it has no data for the
// character.
std::string LocalizationUtility::GetCharacterName(ECharacter character) {
  DataManager* data = DataManager::Instance;
  std::shared_ptr<CharacterData> c;
  if (!data || !data->TryGetCharacterData(character, c) || !c) return std::string(engine::EnumName(character));
  return c->GetName();
}

// Tries the kinds of source in order: the fixed "Unkown", external items by prefix, weapons,
// items, and last the DamageSources table. A name that parses as both a weapon and an item is
// taken as a weapon.
std::string LocalizationUtility::GetLocalizedDamageSource(std::string_view source) {
  if (source == "Unkown") return "-";
  DataManager* data = DataManager::Instance;
  if (engine::StartsWith(source, "mod:")) {
    std::shared_ptr<VantreloItemData> item;
    if (data && data->TryGetExternalItemDamageSource(source, item) && item) return item->GetName();
    // Drops the four characters of the prefix: an unresolved "mod:axe" is shown as "axe".
    return std::string(source.substr(4));
  }
  if (data) {
    if (auto w = engine::ParseEnumExact<EWeapon>(source)) {
      // A weapon that is an enum value but has no data may throw here; the empty handler lets
      // control reach the return below, which shows the raw source.
      try {
        if (auto weapon = data->GetWeapon(*w)) return weapon->GetName();
      } catch (const std::out_of_range&) {
      }
      return std::string(source);
    }
    // Once the source parses as an item it never reaches the DamageSources table, even if the item
    // has no data.
    if (auto i = engine::ParseEnumExact<EItem>(source)) {
      std::shared_ptr<ItemData> item;
      if (data->TryGetItem(*i, item) && item) return item->GetName();
      return std::string(source);
    }
  }
  return GetLocalizedString("DamageSources", source);
}

std::string LocalizationUtility::GetLanguageName(std::string_view code) {
  if (code.empty()) return "";
  for (const LanguageName& l : kLanguages)
    if (l.code == code) return std::string(l.name);
  // An unlisted code is its own name: "fi" gives "fi".
  return std::string(code);
}

std::string LocalizationUtility::GetLanguageName(const engine::Locale* locale) {
  if (!locale) return "";
  std::string name = GetLanguageName(locale->code);
  // The overload for codes returns an empty name only for an empty code, so displayName, and after
  // it name, serve locales without a code.
  if (!name.empty()) return name;
  if (!locale->displayName.empty()) return locale->displayName;
  return locale->name;
}
