// quillrun-mods: the launcher's mod manager for content packages, beside the game.
//   quillrun-mods install ARCHIVE [--enable] [--data-dir DIR]
//   quillrun-mods enable ID [--data-dir DIR]
//   quillrun-mods disable ID [--data-dir DIR]
//   quillrun-mods list [--data-dir DIR]
// Exit status: 0 done, 1 failed, 2 usage.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/io.h"
#include "mods/content/android_content_mods.h"
#include "mods/content/vantrelo_content_archive.h"
#include "mods/lua/android_lua_mods.h"

namespace {

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

// Prints the reason and the whole usage text on stderr and returns the usage code, so a caller can
// end with a single return statement. The failures of the commands themselves go to stdout
// instead.
int Usage(const char* why) {
  std::fprintf(stderr,
               "quillrun-mods: %s\n"
               "usage: quillrun-mods install ARCHIVE [--enable] [--data-dir DIR]\n"
               "       quillrun-mods enable ID [--data-dir DIR]\n"
               "       quillrun-mods disable ID [--data-dir DIR]\n"
               "       quillrun-mods list [--data-dir DIR]\n",
               why);
  return kUsage;
}

// Opens the archive, hands the open stream to the package installer and, if asked, switches the
// new package on under the id the installer returned. Nothing is unpacked when the open fails.
int Install(const std::string& archive, bool enable) {
  // The archive is opened as a plain file: a link, pipe or device is refused.
  const std::string folder = engine::ParentPath(archive);
  // Without a slash the whole argument is the name; otherwise it is what follows the last slash,
  // so "mods/a.zip" gives "a.zip".
  const std::string name =
      archive.substr(archive.find_last_of('/') == std::string::npos ? 0 : archive.find_last_of('/') + 1);
  auto stream = engine::FileSystem::Current().OpenUnder(folder, name);
  if (!stream) {
    std::printf("Install failed: %s\n", stream.error().message.c_str());
    return kFailed;
  }
  auto installed = VantreloContentArchive::Install(stream->get(), AndroidContentMods::ModsFolder());
  if (!installed) {
    std::printf("Install failed: %s\n", installed.error().message.c_str());
    return kFailed;
  }
  std::printf("Installed: %s\n", installed->c_str());
  if (enable) {
    // The package is already installed at this point. A failure here exits with 1 but does not
    // undo the install, so enabling can be tried again by id.
    if (engine::Status on = AndroidLuaMods::SetEnabled(*installed, true); !on) {
      std::printf("Could not enable %s: %s\n", installed->c_str(), on.message().c_str());
      return kFailed;
    }
  }
  return kOk;
}

// Shared by enable and disable. The id comes straight from the command line, so its form is
// checked before it reaches SetEnabled.
int Switch(const std::string& id, bool on) {
  if (!VantreloContentArchive::ValidId(id)) {
    std::printf("Not a package id: %s\n", id.c_str());
    return kFailed;
  }
  if (engine::Status s = AndroidLuaMods::SetEnabled(id, on); !s) {
    std::printf("%s\n", s.message().c_str());
    return kFailed;
  }
  std::printf("%s: %s\n", id.c_str(), on ? "On" : "Off");
  return kOk;
}

int List() {
  auto packages = AndroidContentMods::ListPackages();
  if (!packages) {
    std::printf("%s\n", packages.error().message.c_str());
    return kFailed;
  }
  for (const auto& [id, on] : *packages) std::printf("%s %s\n", id.c_str(), on ? "On" : "Off");
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  std::string dataDir;
  bool enable = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data-dir") {
      if (i + 1 >= argc) return Usage("--data-dir needs a folder");
      // Takes the next word as the folder whatever it looks like, even one starting with dashes,
      // and steps past it. When the option is repeated the last folder wins.
      dataDir = argv[++i];
    } else if (a == "--enable") {
      enable = true;
    } else if (a.rfind("--", 0) == 0) {
      // Only words starting with two dashes count as options; one with a single dash is kept as a
      // plain word.
      return Usage(("unknown option " + a).c_str());
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) return Usage("no command");
  const std::string& command = words[0];
  const bool install = command == "install";
  if (enable && !install) return Usage("--enable goes with install");
  // The command itself counts as a word: list stands alone, while the other three need exactly one
  // argument. An unknown command passes this check and is caught by the next one.
  if ((command == "list" && words.size() != 1) ||
      ((install || command == "enable" || command == "disable") && words.size() != 2))
    return Usage("wrong number of arguments");
  if (!install && command != "enable" && command != "disable" && command != "list")
    return Usage(("unknown command " + command).c_str());

  // Every usage error has returned by now, so a mistyped command line does not get as far as
  // preparing folders.
  auto folders = engine::PrepareAppFolders(dataDir);
  if (!folders) {
    std::printf("%s\n", folders.error().message.c_str());
    return kFailed;
  }
  engine::SetAppFolders(*folders);
  if (install) return Install(words[1], enable);
  if (command == "list") return List();
  // Only enable and disable can reach this line, so the comparison alone gives the wanted state.
  return Switch(words[1], command == "enable");
}
