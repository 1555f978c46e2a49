#pragma once
// English string tables held in memory for tests: the engine's localization service reads them as
// it reads the content files.
#include <optional>
#include <string>
#include <string_view>

#include "engine/localization/localization.h"

namespace testsupport {

// A fresh in-memory source with English selected and no tables.
engine::MemoryTableSource& UseMemoryLocalization();
// Sets one English entry (nullopt: an entry without a value); the tables are read again.
void SetLocalizationEntry(std::string_view table, std::string_view key, std::optional<std::string> value);
void RemoveLocalizationTable(std::string_view table);
// Forgets the source and every table.
void ClearLocalization();

}  // namespace testsupport
