#include "ui/framework/localization_utility.h"

#include "engine/text/enum.h"

std::optional<std::string> LocalizationUtility::TryGetEntry(std::string_view table, std::string_view key) {
  auto t = tables.find(table);
  if (t == tables.end()) return std::nullopt;
  auto e = t->second.find(key);
  if (e == t->second.end()) return std::nullopt;
  return e->second;
}

std::string LocalizationUtility::FillArguments(std::string_view text, const Arguments& arguments) {
  if (arguments.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      std::size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        auto it = arguments.find(text.substr(i + 1, close - i - 1));
        if (it != arguments.end()) {
          out += it->second;
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

std::string LocalizationUtility::GetLocalizedString(std::string_view table, std::string_view key,
                                                    const Arguments& smartStrings) {
  std::optional<std::string> entry = TryGetEntry(table, key);
  if (!entry) {
    std::string missing = "Missing localization for ";
    missing += table;
    missing += '.';
    missing += key;
    return missing;
  }
  return FillArguments(*entry, smartStrings);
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

std::string LocalizationUtility::GetStatDesc(EStat stat) {
  std::string key(engine::EnumName(stat));
  key += "_DESC";
  std::optional<std::string> entry = TryGetEntry("Stats", key);
  if (!entry) return GetStatName(stat);
  if (entry->empty()) return "LOCALIZATION ERROR in LocalizationUtility.GetStatDesc";
  return *entry;
}
