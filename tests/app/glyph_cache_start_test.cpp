// The glyph cache through the real program, in a window on offscreen GL: a data folder holding a
// cache file of each kind (none, good, cut short, flipped, another font's, another version's, a
// folder in its place, a folder it cannot write) is started twice. Every start draws the main menu
// exactly as a start without a cache does, and afterwards the folder holds the good file, which the
// second start takes as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/io/io.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/png_file.h"
#include "support/program_start.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct Start {
  int code = -1;
  std::string output;  // stdout and stderr
};

// One start of the program in a window: the main menu's third frame, on a fixed frame length, to
// `shot`. `asUser` (when the test runs as root) drops to that user first.
Start StartProgram(const fs::path& data, const fs::path& shot, uid_t asUser = 0) {
  const fs::path out = data.parent_path() / (data.filename().string() + "-out.txt");
  const std::vector<std::string> args = {"--seed",       "3",      "--dt",         "0.0166667",
                                         "--frames",     "3",      "--screenshot", shot.string(),
                                         "--data-dir", data.string()};
  Start s;
  s.code = testsupport::StartProgram(args, out, {.window = true, .asUser = asUser});
  s.output = ReadFile(out);
  return s;
}

// The number of pixels that differ (all of them when either picture is missing).
long DifferentPixels(const fs::path& a, const fs::path& b) {
  auto pa = testsupport::ReadPng(a.string()), pb = testsupport::ReadPng(b.string());
  if (!pa || !pb || pa->width != pb->width || pa->height != pb->height) return -1;
  long n = 0;
  for (std::size_t i = 0; i < pa->rgba.size(); i += 4)
    n += pa->rgba[i] != pb->rgba[i] || pa->rgba[i + 1] != pb->rgba[i + 1] ||
         pa->rgba[i + 2] != pb->rgba[i + 2];
  return n;
}

int CountLines(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

// The cache's file name for the program's main font (DejaVu Sans at 64, padding 6, SDF, 1024²),
// and the same for the bold face: a file another font made.
struct Names {
  std::string main, bold;
  std::string boldFile;  // a bold cache file's bytes, made in this process
};

Names MakeNames(const fs::path& scratch) {
  Names n;
  engine::RenderOptions o;
  o.headless = true;
  engine::RenderSystem::Initialize(o);
  auto regular = engine::FontAsset::CreateFontAsset(engine::Fonts::FindSystemFont("DejaVuSans.ttf"), 64, 6,
                                                    engine::GlyphRenderMode::SDF, 1024, 1024);
  auto bold = engine::FontAsset::CreateFontAsset(engine::Fonts::FindSystemFont("DejaVuSans-Bold.ttf"), 64, 6,
                                                 engine::GlyphRenderMode::SDF, 1024, 1024);
  if (regular && bold) {
    n.main = engine::GlyphCache::FileName(**regular);
    n.bold = engine::GlyphCache::FileName(**bold);
    engine::AppFolders f;
    f.root = scratch.string();
    f.cache = (scratch / "cache").string();
    engine::SetAppFolders(f);
    (*bold)->TryAddCharacters(U"PlaySettingsCreditsExit");
    engine::GlyphCache::SaveAll();
    engine::GlyphCache::Forget();
    engine::SetAppFolders({});
    n.boldFile = ReadFile(scratch / "cache/fonts" / n.bold);
  }
  engine::RenderSystem::Shutdown();
  return n;
}

struct Row {
  const char* what;
  // Puts the case into the folder's cache/fonts, given the good file.
  std::function<void(const fs::path& fonts, const std::string& good, const Names& names)> prepare;
  bool warns = true;     // the first start says in one line that it does not take the file
  bool writable = true;  // the cache folder can be written
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.what;
}

class GlyphCacheStartTest : public ::testing::TestWithParam<Row> {};

TEST_P(GlyphCacheStartTest, EveryStartDrawsTheSameMenuAndLeavesAGoodFile) {
  const Row& row = GetParam();
  testsupport::TempFolder temp;
  const fs::path root = temp.path();
  const Names names = MakeNames(root / "scratch");
  ASSERT_FALSE(names.main.empty());
  ASSERT_FALSE(names.boldFile.empty());

  // The picture and the file of a start without a cache.
  const Start reference = StartProgram(root / "reference", root / "reference.png");
  ASSERT_EQ(reference.code, 0) << reference.output;
  if (reference.output.find("no offscreen GL") != std::string::npos || !fs::exists(root / "reference.png")) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "no offscreen GL under CI: " << reference.output;
    GTEST_SKIP() << "no offscreen GL here";
  }
  EXPECT_EQ(CountLines(reference.output, "Glyph cache"), 0)
      << "a fresh install is no fault: " << reference.output;
  const fs::path goodPath = root / "reference/cache/fonts" / names.main;
  const std::string good = ReadFile(goodPath);
  ASSERT_GT(good.size(), 10000u);

  const fs::path data = root / "case";
  const fs::path fonts = data / "cache/fonts";
  fs::create_directories(fonts);
  row.prepare(fonts, good, names);
  uid_t user = 0;
  if (!row.writable) {
    if (::geteuid() == 0) {
      // Root writes anywhere: the program runs as an unprivileged user who owns the data folder
      // but not its font cache folder.
      user = kNobody;
      fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
      for (const auto& e : fs::recursive_directory_iterator(data))
        ASSERT_EQ(::chown(e.path().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(data.c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(fonts.c_str(), 0, 0), 0);
      fs::permissions(fonts, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    } else {
      fs::permissions(fonts, fs::perms::owner_read | fs::perms::owner_exec);
    }
  }
  const ino_t prepared = Inode(fonts / names.main);

  ino_t afterFirst = 0;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const fs::path shot = data / ("start" + std::to_string(start) + ".png");
    const Start s = StartProgram(data, shot, user);
    ASSERT_EQ(s.code, 0) << s.output;
    EXPECT_EQ(DifferentPixels(root / "reference.png", shot), 0)
        << "the menu as a start without a cache draws it";
    const int warnings = CountLines(s.output, "Glyph cache");
    if (!row.writable)
      EXPECT_EQ(warnings, 1) << "the failed write, in one line: " << s.output;
    else
      EXPECT_EQ(warnings, start == 1 && row.warns ? 1 : 0) << s.output;
    if (!row.writable) continue;
    EXPECT_EQ(ReadFile(fonts / names.main), good) << "the good file";
    if (start == 1) afterFirst = Inode(fonts / names.main);
  }
  if (row.writable) {
    // The second start took every glyph from the file, so it had nothing to write.
    EXPECT_EQ(Inode(fonts / names.main), afterFirst) << "the second start rewrote the file";
    if (prepared != 0 && !row.warns) {
      EXPECT_EQ(afterFirst, prepared) << "a good file is taken as it is";
    }
  }
}

const Row kRows[] = {
    {"no file", [](const fs::path&, const std::string&, const Names&) {}, false},
    {"a good file",
     [](const fs::path& f, const std::string& good, const Names& n) { WriteFile(f / n.main, good); }, false},
    {"cut to one byte", [](const fs::path& f, const std::string& good,
                           const Names& n) { WriteFile(f / n.main, good.substr(0, 1)); }},
    {"cut in half", [](const fs::path& f, const std::string& good,
                       const Names& n) { WriteFile(f / n.main, good.substr(0, good.size() / 2)); }},
    {"all but its last byte", [](const fs::path& f, const std::string& good,
                                 const Names& n) { WriteFile(f / n.main, good.substr(0, good.size() - 1)); }},
    {"one flipped bit in a bitmap",
     [](const fs::path& f, const std::string& good, const Names& n) {
       std::string bad = good;
       bad[bad.size() - 40] = static_cast<char>(bad[bad.size() - 40] ^ 0x04);
       WriteFile(f / n.main, bad);
     }},
    {"another font's file",
     [](const fs::path& f, const std::string&, const Names& n) { WriteFile(f / n.main, n.boldFile); }},
    {"another version",
     [](const fs::path& f, const std::string& good, const Names& n) {
       std::string bad = good;
       bad[8] = static_cast<char>(engine::GlyphCache::kFormatVersion + 7);
       WriteFile(f / n.main, bad);
     }},
    {"a folder in its place", [](const fs::path& f, const std::string&,
                                 const Names& n) { fs::create_directories(f / n.main / "inside"); }},
    {"a cache folder it cannot write", [](const fs::path&, const std::string&, const Names&) {}, true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, GlyphCacheStartTest, ::testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
