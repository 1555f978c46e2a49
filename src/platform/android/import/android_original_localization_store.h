#pragma once
// The desktop edition's texts and atlases, imported from an archive of that edition's data and
// kept as generations under the app's files folder.
//  - AndroidOriginalLocalizationCatalog: the desktop edition's seventeen languages.
//  - AndroidOriginalLocalizationZip: finds one language's string-table bundle and the shared bundle
//    in the archive (Linux or Windows layout, at the root or in a "Quillrun_Data" folder) and
//    converts both for the device.
//  - AndroidOriginalLocalizationStore: writes a generation into a hidden partial folder, validates
//    it as stored files through the bundle loader, moves it into place and names it in one engine
//    preference. Only a complete, validated, durable generation is ever named; older ones stay.
//
// Index: [Catalog] [Archive] [Store]
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/io/io.h"
#include "platform/android/import/android_import_error.h"

// ---- [Catalog] ----------------------------------------------------------------------------------
class AndroidOriginalLocalizationCatalog {
 public:
  struct Language {
    std::string Code;    // the localization service's locale code
    std::string Bundle;  // the string-table bundle's file name in the desktop data
    int Entries = 0;     // translated entries the bundle holds over all its tables
    // The language's file in a generation.
    std::string StoredFile() const { return Code == "es" ? "strings.bundle" : "strings-" + Code + ".bundle"; }
  };
  static const std::vector<Language>& All();
  static const Language* Find(std::string_view code);
};

// ---- [Archive] ----------------------------------------------------------------------------------
class AndroidOriginalLocalizationZip {
 public:
  static constexpr uint64_t Limit = 8388608;  // bytes of one bundle entry
  static constexpr std::string_view Shared = "localization-assets-shared_assets_all.bundle";
  static constexpr std::string_view Prefix = "StreamingAssets/aa/StandaloneLinux64/";
  static constexpr std::string_view WindowsPrefix = "StreamingAssets/aa/StandaloneWindows64/";
  static constexpr std::size_t MaxEntries = 20000;
  static constexpr std::size_t ReadBuffer = 32768;

  struct Converted {
    std::string Strings;     // the converted string-table bundle
    std::string SharedData;  // the converted shared bundle
  };
  static Converted Convert(engine::InputStream* input, const std::string& stringBundle);
  // `path` is `suffix`, "Quillrun_Data/" + suffix, or ends with "/Quillrun_Data/" + suffix.
  static bool MatchesPrefix(std::string_view path, std::string_view suffix);
  // The bundle under either layout's prefix.
  static bool Matches(std::string_view path, std::string_view name);
  static std::string Read(engine::ZipReader& zip, std::size_t entry);
};

// ---- [Store] ------------------------------------------------------------------------------------
class AndroidOriginalLocalizationStore {
 public:
  static constexpr std::string_view Preference = "quillrun.original_localization.es.generation";
  static constexpr std::string_view SharedFile = "shared.bundle";
  static constexpr int TableCount = 51;

  // <files>/OriginalLocalization.
  static std::string DefaultRoot();
  // Imports a whole archive, activates the new generation and returns its folder.
  static std::string Import(engine::InputStream* input, const std::string& root);
  // The active generation's folder when it serves `locale`, else none.
  static std::optional<std::string> ActiveDirectory(const std::string& root, std::string_view locale);
  static void Validate(const std::string& dir);
  static void ValidateStrings(const std::string& dir, const std::string& file, const std::string& locale,
                              int expectedEntries);
};
