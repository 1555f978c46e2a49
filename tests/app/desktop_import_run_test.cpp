// The desktop edition's data through the real program, each start its own process as on a phone:
// the launcher leaves the reference archive and asks for the import; a later start without the
// request shows the stored texts once the menu is up and, in a stage, draws the stored circle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/desktop_edition_writer.h"
#include "support/png_file.h"
#include "support/program_start.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kSplitPackage = "com.quillrun.nativeport.splittest";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Start {
  int code = -1;
  std::string output;  // stdout and stderr, then the start's log file (every level)
};

Start StartProgram(const fs::path& data, std::vector<std::string> extra, bool window = false) {
  const fs::path out = data.parent_path() / (data.filename().string() + "-out.txt");
  std::vector<std::string> args = {"--seed", "3", "--data-dir", data.string(), "--package", kSplitPackage};
  if (!window) args.push_back("--headless");
  args.insert(args.end(), extra.begin(), extra.end());
  Start s;
  s.code = testsupport::StartProgram(args, out, {.window = window});
  s.output = ReadFile(out) + ReadFile(data / "logs" / "quillrun.log");
  return s;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& fragment) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(fragment) != std::string::npos) out.push_back(line);
    start = end + 1;
  }
  return out;
}

TEST(DesktopImportRunTest, TheLaunchersArchiveIsImportedAndLaterStartsUseIt) {
  testsupport::TempFolder tmp;
  const fs::path data = tmp / "data";
  fs::create_directories(data / "cache");
  const fs::path archive = data / "cache" / "quillrun-original-texts.pending.zip";
  { std::ofstream(archive, std::ios::binary) << testsupport::ReferenceDesktopEditionZip(); }

  // The hand-over, before the first scene.
  const Start first = StartProgram(data, {"--frames", "5", "--ez", "quillrun_import_original_texts", "true"});
  ASSERT_EQ(first.code, 0) << first.output;
  const std::vector<std::string> succeeded =
      LinesWith(first.output, "Launcher original game text import succeeded: g-");
  ASSERT_EQ(succeeded.size(), 1u) << first.output;
  EXPECT_FALSE(fs::exists(archive));
  std::vector<std::string> generations;
  for (const auto& e : fs::directory_iterator(data / "files" / "OriginalLocalization"))
    generations.push_back(e.path().filename().string());
  ASSERT_EQ(generations.size(), 1u);
  EXPECT_NE(succeeded[0].find(generations[0]), std::string::npos);
  // The launcher was told, and the call went through.
  EXPECT_EQ(LinesWith(first.output, "Launcher call: showImportResult(True)").size(), 1u) << first.output;
  EXPECT_TRUE(LinesWith(first.output, "Could not display localization import result: ").empty())
      << first.output;

  // A later start on a game that has every table of the edition: the texts once the menu is up.
  const fs::path content = tmp / "content";
  fs::copy(std::string(QUILLRUN_SOURCE_DIR) + "/content", content, fs::copy_options::recursive);
  testsupport::WriteGameLocalizationWithEditionTables((content / "localization").string(), {});
  const Start second = StartProgram(data, {"--frames", "120", "--content", content.string()});
  ASSERT_EQ(second.code, 0) << second.output;
  EXPECT_TRUE(LinesWith(second.output, "Launcher original game text import").empty());
  const std::vector<std::string> applied =
      LinesWith(second.output, "Stored original localization applied: locale=en entries=");
  ASSERT_EQ(applied.size(), 1u) << second.output;
  EXPECT_NE(applied[0].find(" count=1"), std::string::npos) << applied[0];

  // In a stage, the circle warning's ring takes the stored circle.
  const Start third = StartProgram(data, {"--frames", "300", "--test-run", "--content", content.string()});
  ASSERT_EQ(third.code, 0) << third.output;
  const std::vector<std::string> ring =
      LinesWith(third.output, "Stored original atlas applied: name=ThinCircle bindings=");
  ASSERT_FALSE(ring.empty()) << third.output;
  EXPECT_FALSE(LinesWith(third.output, "scene=GeneratedMap").empty()) << third.output;

  // In the window (offscreen GL), the menu's button labels read the stored texts: the column of
  // buttons differs from a start without a generation, and the rest of the menu does not.
  const fs::path fresh = tmp / "fresh";
  fs::create_directories(fresh);
  const std::vector<std::string> shot = {"--frames",       "90",          "--dt", "0.0166667", "--content",
                                         content.string(), "--screenshot"};
  auto with = shot, without = shot;
  with.push_back(tmp / "with.png");
  without.push_back(tmp / "without.png");
  ASSERT_EQ(StartProgram(data, with, true).code, 0);
  ASSERT_EQ(StartProgram(fresh, without, true).code, 0);
  auto a = testsupport::ReadPng(tmp / "with.png"), b = testsupport::ReadPng(tmp / "without.png");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->width, b->width);
  auto differing = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = a->At(x, y);
        const uint8_t* q = b->At(x, y);
        n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 6;
      }
    return n;
  };
  const int w = a->width, h = a->height;
  // The buttons' column on the left of the menu (rows from the top), and the bottom right corner.
  // (The labels are dim behind the first start's notice, so a small difference counts.)
  EXPECT_GT(differing(w * 100 / 1280, h * 185 / 720, w * 420 / 1280, h * 430 / 720), 500);
  EXPECT_EQ(differing(w * 900 / 1280, h * 450 / 720, w * 1280 / 1280 - 1, h * 600 / 720), 0);
}

}  // namespace
