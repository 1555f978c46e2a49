#pragma once
// Boots the game and runs its frame loop. main() parses the command line and puts the platform
// options into effect; this wires the backends, registers the boot scene holding the root object,
// starts the default run and drives frames until the run is asked to end.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"

struct GameBootOptions {
  std::string contentDir;  // the game's content folder
  bool headless = false;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  // --safe-area: the part of the screen free of notches and bars, in pixels from the bottom-left;
  // none: the whole screen.
  std::optional<engine::Rect> safeArea;
  std::string screenshot;  // PNG of the last frame (needs frames > 0)
  int frames = -1;         // -1: until quit
  double dt = 1.0 / 60.0;  // headless frame length
  bool fixedDt = false;    // a window's frames take dt too, on the virtual clock (a repeatable picture)
  bool stateHash = false;  // print "state-hash <hex>" on stdout after the last frame
  // --test-run: the map (empty: the first enabled one), tier and stage (empty: the first) to start.
  bool testRun = false;
  std::string testMap, testStage;
  int testTier = 0;
  // --test-weapons: the weapon kinds the test run plays with (names as typed; unknown ones fail).
  std::vector<std::string> testWeapons;
  // --test-items: the items the test run starts with and how many of each (names as typed).
  std::vector<std::pair<std::string, int>> testItems;
  // --input-script: played through a scripted device source, timed on the real-time clock.
  std::vector<engine::InputScriptEvent> inputScript;
};

namespace engine {
struct AppOptions;
}

// The boot options a parsed command line asks for, with the content folder already resolved;
// main() and the tests that start the program as its command line does share it.
GameBootOptions BootOptionsFrom(const engine::AppOptions& options, std::string contentDir);
// Seeds the engine's random source and the shared generator (MyRandom) with --seed, or the engine's
// from the tick count without one (the shared generator then seeds itself at its first use).
void SeedRandomSources(const engine::AppOptions& options);

// Returns the process exit code: 0 ok, 1 runtime failure (content or boot errors, a stage that
// could not be generated; logged), 2 an unknown --test-run map, tier or stage, --test-weapons
// weapon or --test-items item.
int RunGame(const GameBootOptions& options);

// RunGame's steps before its first frame, for the tests that check what the real boot sets up.
// BootGame: backends, input, text services, the boot scene with the root object and the content;
// StartGameRun: the default run (or --test-run's) with its first stage. Each returns 0 or
// RunGame's exit code for the failure (with its line on stderr).
int BootGame(const GameBootOptions& options);
int StartGameRun(const GameBootOptions& options);
