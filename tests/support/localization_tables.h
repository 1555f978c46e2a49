#pragma once
// English string tables held in memory for tests: the engine's localization service reads them as
// it reads the content files.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/localization/localization.h"

namespace testsupport {

// A fresh in-memory source with English selected and no tables.
engine::MemoryTableSource& UseMemoryLocalization();
// The same with more locales beside English (codes, named by their code).
engine::MemoryTableSource& UseMemoryLocalization(std::initializer_list<std::string_view> extraLocales);
// Sets one English entry (nullopt: an entry without a value); the tables are read again.
void SetLocalizationEntry(std::string_view table, std::string_view key, std::optional<std::string> value);
// One entry of another locale's table.
void SetLocaleEntry(std::string_view locale, std::string_view table, std::string_view key, std::string value);
void RemoveLocalizationTable(std::string_view table);
// Forgets the source and every table.
void ClearLocalization();

}  // namespace testsupport
