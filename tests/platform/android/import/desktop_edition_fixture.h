#pragma once
// Shared set-up of the desktop-data import tests: a fresh data folder with the game's edition file,
// the engine's preference store in it, and archives of the reference edition.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/assets.h"
#include "engine/io/io.h"
#include "engine/prefs/prefs.h"
#include "platform/android/import/android_original_atlas_zip.h"
#include "support/desktop_edition_writer.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace testsupport {

class DesktopEditionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AndroidOriginalAtlasZip::editionFile =
        std::string(QUILLRUN_SOURCE_DIR) + "/content/data/desktop_edition.json";
    engine::AppFolders f{data.path(), data / "files", data / "cache", data / "cache/tmp"};
    for (const std::string* p : {&f.files, &f.cache, &f.cacheTmp})
      (void)engine::FileSystem::Current().CreateDirectories(*p);
    engine::SetAppFolders(f);
    engine::PlayerPrefs::Reset();
    engine::PlayerPrefs::Open(f.files + "/prefs.json");
  }
  void TearDown() override {
    engine::AssetBundle::UnloadAllAssetBundles();
    engine::PlayerPrefs::Reset();
    engine::SetAppFolders({});
    EngineTest::TearDown();
  }
  std::string Root() const { return data / "files/OriginalLocalization"; }

  TempFolder data;
};

}  // namespace testsupport
