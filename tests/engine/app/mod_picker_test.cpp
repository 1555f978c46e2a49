// The desktop's mod picker: which file it copies to the hand-over path, what it answers, and when.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/launch/launch.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the mods menu's receiver object.
class RecordingReceiver : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t) {
    t.Method("OnPickerResult", &RecordingReceiver::OnPickerResult);
  }
  void OnPickerResult(std::string_view result) { results.emplace_back(result); }
  std::vector<std::string> results;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ModPickerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fs::create_directories(dir / "cache");
    engine::PlatformBridge::Instance().Reset();
    engine::PlatformBridge::Instance().SetFolders(dir / "files", dir / "cache");
    engine::LaunchExtras::Instance().Clear();
    engine::InstallDesktopModPicker();
    receiver = engine::GameObject::Create("AndroidModImportReceiver")->AddComponent<RecordingReceiver>();
  }
  void TearDown() override {
    engine::LaunchExtras::Instance().Clear();
    engine::PlatformBridge::Instance().Reset();
    EngineTest::TearDown();
  }
  // Starts the picker as the menu does and runs the UI turns; returns what arrived.
  std::vector<std::string> Pick(const std::string& activity = "ModPickerActivity") {
    engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
    receiver->results.clear();
    EXPECT_TRUE(bridge.StartActivity(activity));
    EXPECT_TRUE(receiver->results.empty()) << "answered before the next UI turn";
    bridge.RunUiTasks();
    return receiver->results;
  }
  std::string handOver() const { return dir / "cache/quillrun-mod-import.zip"; }

  testsupport::TempFolder dir;
  RecordingReceiver* receiver = nullptr;
};

TEST_F(ModPickerTest, CopiesThePickedFileOrSaysWhyNot) {
  const std::string small = "PK\x03\x04 a small archive";
  std::ofstream(dir / "small.zip", std::ios::binary) << small;
  std::ofstream(dir / "huge.zip", std::ios::binary) << std::string(3 * 1048576, 'h');
  std::ofstream(dir / "outside.txt") << "precious";
  ASSERT_EQ(::symlink((dir / "small.zip").c_str(), (dir / "link.zip").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.zip").c_str(), 0600), 0);

  EXPECT_EQ(Pick(), (std::vector<std::string>{"cancel"})) << "no extra";
  engine::LaunchExtras::Instance().PutString("quillrun_mod_import_file", dir / "small.zip");
  EXPECT_EQ(Pick(), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(Read(handOver()), small);
  // A file too large is copied up to one byte past the importer's limit, which then refuses it.
  engine::LaunchExtras::Instance().PutString("quillrun_mod_import_file", dir / "huge.zip");
  EXPECT_EQ(Pick(), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(fs::file_size(handOver()), 1048577u);
  // A hand-over path that is a link is replaced, not written through.
  fs::remove(handOver());
  fs::create_symlink(dir / "outside.txt", handOver());
  engine::LaunchExtras::Instance().PutString("quillrun_mod_import_file", dir / "small.zip");
  EXPECT_EQ(Pick(), (std::vector<std::string>{"ok"}));
  EXPECT_FALSE(fs::is_symlink(handOver()));
  EXPECT_EQ(Read(dir / "outside.txt"), "precious");

  struct Row {
    const char* file;
    const char* message;
  };
  const Row refused[] = {{"link.zip", "Too many levels of symbolic links"},
                         {"pipe.zip", "not a regular file"},
                         {"missing.zip", "No such file or directory"},
                         {"cache", "not a regular file"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.file);
    engine::LaunchExtras::Instance().PutString("quillrun_mod_import_file", dir / r.file);
    const auto got = Pick();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find(r.message), std::string::npos) << got[0];
    EXPECT_NE(got[0].find(r.file), std::string::npos) << got[0];
  }
  // Other activities are not the picker; an answer with no receiver in the scene is dropped.
  EXPECT_TRUE(Pick("SomeOtherActivity").empty());
  engine::DestroyImmediate(&receiver->gameObject());
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  EXPECT_TRUE(bridge.StartActivity("ModPickerActivity"));
  bridge.RunUiTasks();
  EXPECT_EQ(bridge.pendingUiTasks(), 0u);
}

}  // namespace
