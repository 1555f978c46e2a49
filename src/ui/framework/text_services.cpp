/*
 * Sets up localization, fonts and text sprites in turn, carrying on after a failed font or sprite
 * load, then installs the lookup the data layer uses for names.
 */
#include "ui/framework/text_services.h"

#include "core/data/data_services.h"
#include "engine/localization/localization.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "ui/framework/localization_utility.h"

void TextServices::Install(const std::string& contentDir) {
  engine::Localization::SetSource(std::make_unique<engine::FileTableSource>(contentDir + "/localization"));
  engine::Localization::Initialize();
  if (engine::Status fonts = engine::Fonts::LoadCatalogue(contentDir + "/fonts/fonts.json"); !fonts)
    engine::Log::Warning("Text: {0}", fonts.message());
  if (auto sprites = engine::SpriteAsset::Load(contentDir + "/ui/sprites.json"))
    engine::SpriteAsset::SetDefault(std::move(*sprites));
  else
    engine::Log::Error("Text: {0}; <sprite> tags draw nothing", sprites.message());
  DataServices::localize = [](std::string_view table, std::string_view key, std::string_view fallback) {
    // A table entry wins over the caller's fallback; with neither, GetLocalizedString decides what
    // is shown for the key.
    if (auto entry = LocalizationUtility::TryGetEntry(table, key)) return *entry;
    return fallback.empty() ? LocalizationUtility::GetLocalizedString(table, key) : std::string(fallback);
  };
}
