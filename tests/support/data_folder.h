#pragma once
// A fresh install's data folder for tests that boot the real program (header-only: it needs the
// test program's QUILLRUN_SOURCE_DIR).
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/prefs/prefs.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"

namespace testsupport {

// Points the program's folders at root (files/, cache/ and cache/tmp/ below it), puts the shipped
// save keys in use and empties the preference store. Returns the key file's error, or "" when all
// is set. Unless `showNotice`, the settings file already holds the photosensitivity notice's
// acceptance (an otherwise default file), so the notice does not cover what the test looks at.
inline std::string UseFreshDataFolder(const std::string& root, bool showNotice = false) {
  auto keys = engine::LoadKeyFile(std::string(QUILLRUN_SOURCE_DIR) + "/content/keys/save.key");
  if (!keys.ok()) return keys.message();
  SimpleEncryptor::UseKeys(std::move(keys.value()));
  engine::AppFolders folders;
  folders.root = root;
  folders.files = root + "/files";
  folders.cache = root + "/cache";
  folders.cacheTmp = root + "/cache/tmp";
  std::filesystem::create_directories(folders.files);
  engine::SetAppFolders(folders);
  engine::PlayerPrefs::Reset();
  if (!showNotice) {
    ConfigSaveFile config;
    config.otherSettings.hasAcceptedPhotoSensitivity = true;
    const std::filesystem::path path = SaveManager::GetConfigPath();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << engine::json::WriteSave(config.ToJson());
  }
  return "";
}

}  // namespace testsupport
