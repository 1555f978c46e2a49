/*
 * Connects content packages to the data registry. Install supplies the function that makes content
 * ids and subscribes OnDataLoaded, which hands the records in packages to the registry and
 * collects refusals in failures. Install must therefore run before the data announcement.
 */
#include "mods/android_content_mods.h"

#include <stdexcept>

#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "engine/log/log.h"
#include "mods/vantrelo_content_ids.h"

void AndroidContentMods::Install() {
  DataManager::makeContentId = [](std::string_view kind, std::string_view packageId, std::string_view contentId) {
    return VantreloContentIds::Make(kind, packageId, contentId);
  };
  // Removing first keeps a second Install from subscribing twice, which would register the
  // packages twice.
  DataManager::A_DataLoaded.Remove(&AndroidContentMods::OnDataLoaded);
  DataManager::A_DataLoaded.Add(&AndroidContentMods::OnDataLoaded);
}

void AndroidContentMods::Uninstall() {
  DataManager::A_DataLoaded.Remove(&AndroidContentMods::OnDataLoaded);
  DataManager::makeContentId = nullptr;
}

void AndroidContentMods::OnDataLoaded() {
  DataManager* data = DataManager::Instance;
  if (!data) return;
  auto report = [](const std::string& packageId, const engine::Status& status) {
    // A status that holds means success, so only refusals are recorded and logged.
    if (status) return;
    failures.push_back(packageId + ": " + status.message());
    engine::Log::Warning("Content package {0} refused: {1}", packageId, status.message());
  };
  // A refusal comes back as a status and the next record follows. An exception leaves the current
  // package's loops, is reported under its id, and the next package follows.
  for (const Package& p : packages) {
    // An error in one record must not stop the others.
    try {
      for (const auto& c : p.characters)
        report(p.packageId, data->RegisterExternalCharacter(p.packageId, c.key, c.weaponKey, c.character, c.weapon,
                                                            c.defaultSkin));
      for (const auto& [key, item] : p.items) report(p.packageId, data->RegisterExternalItem(p.packageId, key, item));
      for (const auto& [key, weapon] : p.weapons)
        report(p.packageId, data->RegisterExternalWeapon(p.packageId, key, weapon));
      for (const auto& [key, map] : p.maps) report(p.packageId, data->RegisterExternalMap(p.packageId, key, map));
    } catch (const std::exception& e) {
      report(p.packageId, engine::Status::Fail(e.what()));
    }
  }
}
