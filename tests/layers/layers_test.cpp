// The one direction between the program's layers: every #include under src/ is checked against the
// layer table the build reads (cmake/layers.txt), and against the modules each module declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The table: one module per line, bottom first; several folders on a line are one module.
struct LayerTable {
  std::vector<std::vector<std::string>> modules;  // folders of each line, in order
  std::map<std::string, int> layerOf;             // folder -> line

  static LayerTable Parse(const std::string& text) {
    LayerTable table;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::vector<std::string> folders;
      for (std::string word; words >> word;) {
        if (word[0] == '#') break;
        folders.push_back(word);
      }
      if (folders.empty()) continue;
      for (const std::string& f : folders) table.layerOf[f] = static_cast<int>(table.modules.size());
      table.modules.push_back(folders);
    }
    return table;
  }

  // The line of the module holding `path` (relative to src/): the longest folder it lies in.
  std::optional<int> LayerOf(const std::string& path) const {
    std::optional<int> found;
    std::size_t best = 0;
    for (const auto& [folder, layer] : layerOf) {
      if ((path == folder || path.rfind(folder + "/", 0) == 0) && folder.size() > best) {
        best = folder.size();
        found = layer;
      }
    }
    return found;
  }

  std::string Name(int layer) const { return modules[static_cast<std::size_t>(layer)].front(); }
};

struct SourceFile {
  std::string path;  // relative to src/
  std::string text;
};

struct Include {
  std::string file;
  int line = 0;
  std::string target;  // as written, resolved against src/ (or the file's own folder)
  std::optional<int> fromLayer, toLayer;
};

// Every quoted include of the files, resolved. An include that is not under src/ is tried against the
// including file's folder (a private header beside it).
std::vector<Include> Includes(const LayerTable& table, const std::vector<SourceFile>& files,
                              const std::set<std::string>& existing) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> out;
  for (const SourceFile& f : files) {
    std::istringstream lines(f.text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      Include inc{f.path, number, m[1].str(), table.LayerOf(f.path), std::nullopt};
      if (!existing.count(inc.target)) {
        std::string beside = (fs::path(f.path).parent_path() / inc.target).generic_string();
        if (existing.count(beside)) inc.target = beside;
      }
      inc.toLayer = table.LayerOf(inc.target);
      out.push_back(inc);
    }
  }
  return out;
}

// One line per include that points up the table or at no module: "file:line: ...".
std::vector<std::string> UpwardIncludes(const LayerTable& table, const std::vector<SourceFile>& files,
                                        const std::set<std::string>& existing) {
  std::vector<std::string> faults;
  for (const Include& inc : Includes(table, files, existing)) {
    std::string at = inc.file + ":" + std::to_string(inc.line) + ": ";
    if (!inc.fromLayer) {
      faults.push_back(at + "the file belongs to no module of the layer table");
    } else if (!inc.toLayer) {
      faults.push_back(at + "\"" + inc.target + "\" names no module of the layer table");
    } else if (*inc.toLayer > *inc.fromLayer) {
      faults.push_back(at + "\"" + inc.target + "\" is in " + table.Name(*inc.toLayer) + ", above " +
                       table.Name(*inc.fromLayer));
    }
  }
  return faults;
}

std::vector<SourceFile> SourceTree(const fs::path& src, std::set<std::string>& existing) {
  std::vector<SourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string rel = fs::relative(entry.path(), src).generic_string();
    existing.insert(rel);
    std::string ext = entry.path().extension().string();
    if (ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".inl")
      files.push_back({rel, ReadFile(entry.path())});
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

const fs::path kSource = fs::path(QUILLRUN_SOURCE_DIR) / "src";
const fs::path kTable = fs::path(QUILLRUN_SOURCE_DIR) / "cmake" / "layers.txt";

// ---- The check itself, on a small fixture ------------------------------------------------------

TEST(LayersTest, AnUpwardIncludeFailsNamingTheFileAndLine) {
  LayerTable table = LayerTable::Parse(
      "# bottom first\n"
      "engine/math engine/text\n"
      "core\n"
      "combat\n"
      "player   # trailing comment\n"
      "player/camera\n");
  ASSERT_EQ(table.modules.size(), 5u);
  std::set<std::string> existing = {"engine/math/math.h",     "engine/text/text.h", "core/time/my_time.h",
                                    "combat/weapon.h",        "player/my_player.h", "player/camera/camera.h",
                                    "combat/weapon_private.h"};
  std::vector<SourceFile> files = {
      {"engine/math/math.cpp", "#include \"engine/text/text.h\"\n"},  // same module, other folder
      {"core/time/my_time.cpp", "#include \"core/time/my_time.h\"\n#include \"engine/math/math.h\"\n"},
      {"combat/weapon.cpp",
       "#include \"combat/weapon.h\"\n"
       "#include <vector>\n"
       "#include \"weapon_private.h\"\n"                                  // beside the file
       "  #  include \"player/my_player.h\"\n"},                          // the deliberate fault, line 4
      {"player/camera/camera.cpp", "#include \"player/my_player.h\"\n"},  // sub-module looks down
      {"player/my_player.cpp", "#include \"player/camera/camera.h\"\n#include \"SDL.h\"\n"},
  };
  std::vector<std::string> faults = UpwardIncludes(table, files, existing);
  EXPECT_EQ(faults,
            (std::vector<std::string>{
                "combat/weapon.cpp:4: \"player/my_player.h\" is in player, above combat",
                "player/my_player.cpp:1: \"player/camera/camera.h\" is in player/camera, above player",
                "player/my_player.cpp:2: \"SDL.h\" names no module of the layer table",
            }))
      << Joined(faults);
}

// ---- The tree ----------------------------------------------------------------------------------

TEST(LayersTest, NoIncludeUnderSrcPointsUpTheTable) {
  LayerTable table = LayerTable::Parse(ReadFile(kTable));
  ASSERT_FALSE(table.modules.empty()) << kTable;
  std::set<std::string> existing;
  std::vector<SourceFile> files = SourceTree(kSource, existing);
  ASSERT_GT(files.size(), 100u);
  std::vector<std::string> faults = UpwardIncludes(table, files, existing);
  EXPECT_TRUE(faults.empty())
      << "Upward includes (fix with an event or a hook the higher layer installs; see "
         "README, Layout):\n"
      << Joined(faults);
}

TEST(LayersTest, TheTableOrdersEveryFolderUnderSrc) {
  LayerTable table = LayerTable::Parse(ReadFile(kTable));
  std::vector<std::string> unplaced;
  for (const auto& top : fs::directory_iterator(kSource)) {
    if (!top.is_directory()) continue;
    std::string name = top.path().filename().string();
    // The engine's modules and the platform's and UI's sub-folders are listed one by one.
    bool split = name == "engine" || name == "ui" || name == "platform";
    if (!split) {
      if (!table.LayerOf(name)) unplaced.push_back(name);
      continue;
    }
    for (const auto& sub : fs::directory_iterator(top.path())) {
      std::string rel = name + "/" + sub.path().filename().string();
      if (sub.is_directory() && !table.layerOf.count(rel)) unplaced.push_back(rel);
    }
  }
  EXPECT_TRUE(unplaced.empty()) << Joined(unplaced);
  // The engine sits below the game, the run layer below the program and above every subsystem.
  ASSERT_TRUE(table.layerOf.count("engine/app") && table.layerOf.count("core") && table.layerOf.count("run"));
  EXPECT_LT(table.layerOf.at("engine/app"), table.layerOf.at("core"));
  for (const char* subsystem :
       {"player", "combat", "enemies", "world", "interactables", "pickups", "items", "progression", "ui/hud",
        "ui/menus", "ui/framework", "fx", "platform/android", "mods", "diagnostics"}) {
    ASSERT_TRUE(table.layerOf.count(subsystem)) << subsystem;
    EXPECT_LT(table.layerOf.at("core"), table.layerOf.at(subsystem)) << subsystem;
    EXPECT_LT(table.layerOf.at(subsystem), table.layerOf.at("run")) << subsystem;
  }
  EXPECT_LT(table.layerOf.at("run"), table.layerOf.at("app"));
}

// Each module's declared uses (written by the build) reach every module it includes, so the link
// needs no group; and none of them is above it.
TEST(LayersTest, EveryIncludedModuleIsAmongTheDeclaredUses) {
  LayerTable table = LayerTable::Parse(ReadFile(kTable));
  std::string usesText = ReadFile(fs::path(QUILLRUN_BINARY_DIR) / "module_uses.txt");
  ASSERT_FALSE(usesText.empty());
  std::map<int, std::set<int>> uses;
  std::istringstream lines(usesText);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::optional<int> user = table.LayerOf(line.substr(0, colon));
    ASSERT_TRUE(user) << line;
    std::istringstream words(line.substr(colon + 1));
    for (std::string w; words >> w;) {
      std::optional<int> used = table.LayerOf(w);
      ASSERT_TRUE(used) << line;
      EXPECT_LT(*used, *user) << line;
      uses[*user].insert(*used);
    }
  }
  auto reaches = [&](int from, int to) {
    std::set<int> seen;
    std::vector<int> open{from};
    while (!open.empty()) {
      int at = open.back();
      open.pop_back();
      for (int next : uses[at])
        if (seen.insert(next).second) open.push_back(next);
    }
    return seen.count(to) > 0;
  };
  std::set<std::string> existing;
  std::vector<SourceFile> files = SourceTree(kSource, existing);
  std::set<std::string> undeclared;
  for (const Include& inc : Includes(table, files, existing)) {
    if (!inc.fromLayer || !inc.toLayer || *inc.fromLayer == *inc.toLayer) continue;
    if (!reaches(*inc.fromLayer, *inc.toLayer))
      undeclared.insert(table.Name(*inc.fromLayer) + " includes " + table.Name(*inc.toLayer) + " (" +
                        inc.file + ":" + std::to_string(inc.line) +
                        ") without declaring it in src/CMakeLists.txt");
  }
  EXPECT_TRUE(undeclared.empty()) << Joined({undeclared.begin(), undeclared.end()});
}

}  // namespace
