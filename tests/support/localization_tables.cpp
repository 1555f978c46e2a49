/*
 * Serves localization tables to tests from memory. The engine's service owns the source, while a
 * raw pointer kept here lets the setters write into it. Each setter first installs a fresh source
 * when that pointer is not the one in use, then drops the loaded tables so the change is read.
 */
#include "support/localization_tables.h"

namespace testsupport {
namespace {
engine::MemoryTableSource* g_source = nullptr;
}

engine::MemoryTableSource& UseMemoryLocalization() {
  auto source = std::make_unique<engine::MemoryTableSource>();
  // Taken before the move below, which leaves `source` null.
  g_source = source.get();
  engine::Localization::SetSource(std::move(source));
  engine::Localization::Initialize();
  return *g_source;
}

engine::MemoryTableSource& UseMemoryLocalization(std::initializer_list<std::string_view> extraLocales) {
  auto source = std::make_unique<engine::MemoryTableSource>();
  for (std::string_view code : extraLocales) source->locales.push_back({std::string(code), std::string(code), std::string(code)});
  g_source = source.get();
  engine::Localization::SetSource(std::move(source));
  engine::Localization::Initialize();
  return *g_source;
}

void SetLocaleEntry(std::string_view locale, std::string_view table, std::string_view key, std::string value) {
  // Comparing addresses first avoids writing through a pointer whose source the service has since
  // replaced.
  if (!g_source || engine::Localization::source() != g_source) UseMemoryLocalization();
  g_source->tables[std::string(table)][std::string(locale)][std::string(key)] = std::move(value);
  engine::Localization::DropLoadedTables();
}

void SetLocalizationEntry(std::string_view table, std::string_view key, std::optional<std::string> value) {
  if (!g_source || engine::Localization::source() != g_source) UseMemoryLocalization();
  g_source->tables[std::string(table)]["en"][std::string(key)] = std::move(value);
  engine::Localization::DropLoadedTables();
}

void RemoveLocalizationTable(std::string_view table) {
  // With no source of ours in use there is nothing to remove, so none is installed.
  if (!g_source || engine::Localization::source() != g_source) return;
  auto it = g_source->tables.find(table);
  if (it != g_source->tables.end()) g_source->tables.erase(it);
  engine::Localization::DropLoadedTables();
}

void ClearLocalization() {
  g_source = nullptr;
  engine::Localization::SetSource(nullptr);
}

}  // namespace testsupport
