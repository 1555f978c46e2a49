// quillrun: the game's entry point. Parses the command line, puts the platform options into effect,
// wires the backends, boots the root object and runs the frame loop — headless on the virtual clock,
// or in a window on the monotonic clock. Only this file knows which of the two it is.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/game_boot.h"
#include "engine/app/app.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "player/my_player.h"
#include "progression/saves/simple_encryptor.h"
#include "run/run/default_run.h"

#ifndef QUILLRUN_SOURCE_DIR
#define QUILLRUN_SOURCE_DIR ""
#endif

namespace {

// Messages quote what was typed or read from a file; control bytes in them would reach the
// terminal as commands (a line break would also make a second line), so they are printed as \xNN.
std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && value[0] != '\0') return true;
  return false;
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "quillrun: %s\n", Printable(message).c_str());
  return code;
}

// The launch's own switches are read by the stages; one the game cannot use is said once, here.
void WarnUnknownSpawnCharacter() {
  const auto name = engine::LaunchExtras::Instance().GetStringExtra(MyPlayer::spawnCharacterExtra);
  // A content character is judged at the spawn, once the packages have loaded.
  if (name && !MyPlayer::IsContentCharacterId(*name) && !MyPlayer::ParseSpawnCharacter(*name))
    engine::Log::Warning("Unknown {0} \"{1}\": the selected character plays", MyPlayer::spawnCharacterExtra,
                         *name);
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = engine::ParseCommandLine(argc, argv);
  if (!parsed) return Fail(engine::kExitUsage, parsed.message());
  engine::AppOptions& options = *parsed;
  if (options.help) {
    std::fputs(engine::UsageText().c_str(), stdout);
    return engine::kExitOk;
  }
  // Without a display SDL would pick its offscreen driver and play on, invisibly and in real time.
  // A screenshot run is the one that wants exactly that.
  if (!options.headless && options.screenshot.empty() && !HasDisplay()) {
    std::fprintf(stderr, "quillrun: no display (DISPLAY and WAYLAND_DISPLAY are unset); running headless.\n");
    options.headless = true;
  }

  // The save key is checked before anything is written, so a broken install fails cleanly.
  auto keys = engine::LoadGameKeys(QUILLRUN_SOURCE_DIR);
  if (!keys) return Fail(engine::kExitRuntimeFailure, keys.message());

  // A misspelt test-run name is refused before the data folder is made. Where the folder does not
  // exist yet, no content package can add a map either, so the map is checked too.
  if (options.testRun) {
    const auto root = engine::ResolveDataRoot(options.dataDir);
    const bool mapsFixed = root && !engine::FileSystem::Current().Exists(*root);
    std::vector<std::pair<std::string, int>> items;
    for (const engine::TestItemOption& item : options.testItems) items.emplace_back(item.name, item.count);
    const std::string error = TestRunNameError(options.testRun->map, options.testRun->tier.value_or(0),
                                               options.testWeapons, items, mapsFixed);
    if (!error.empty()) return Fail(engine::kExitUsage, error);
  }

  if (engine::Status applied = engine::ApplyPlatformOptions(options); !applied)
    return Fail(engine::kExitRuntimeFailure, applied.message());
  const engine::AppFolders& folders = engine::CurrentAppFolders();
  if (!engine::Log::OpenFile(folders.root + "/logs"))
    engine::Log::Warning("Could not open the log file in {0}", folders.root + "/logs");
  engine::Log::SetFrameSource([]() -> int64_t { return engine::Time::frameCount(); });
  WarnUnknownSpawnCharacter();
  SimpleEncryptor::UseKeys(std::move(*keys));
  engine::InstallPlatformLoopHooks();
  SeedRandomSources(options);
  return RunGame(BootOptionsFrom(options, engine::ResolveContentDir(options, QUILLRUN_SOURCE_DIR)));
}
