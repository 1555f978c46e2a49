#pragma once
// The start-up probes: ten installers, each a hook that runs once per process after the first
// scene has loaded. Each reads its launch switch through the bridge; a set switch first sets the
// probe's run flags (they bend every run the process starts afterwards) and then makes a named
// object that survives scene loads, with the probe's component. A probe whose component this
// build does not have sets its flags and warns once, without an object.
//
// The spawn-surface installer reads more switches: "quillrun_desert_start_probe" (observation),
// "quillrun_desert_progress_probe" or "quillrun_desert_config_only" (only the run setup acts),
// else "quillrun_spawn_surface_probe" (surface test); "quillrun_desert_stage3_probe" with the
// start switch, "quillrun_desert_terrain_seed", and the replay camera's switches.
#include <span>
#include <string_view>

#include "engine/core/core.h"

class StartupProbes {
 public:
  struct Row {
    std::string_view probe;        // the probe's class
    std::string_view key;          // its launch switch
    std::string_view objectName;   // the persistent object it makes
    void (*setFlags)() = nullptr;  // the run flags set before the object; none without flags
    // Adds the component to the object; none: the probe is not in this build.
    void (*addComponent)(engine::GameObject&) = nullptr;
  };
  static std::span<const Row> Table();

  // Adds the ten start-up hooks (before the engine boots; a reset drops them) and fills the main
  // menu's probe rows.
  static void Install();
  // One installer, as its hook runs it.
  static void RunInstaller(const Row& row);
  static void InstallSpawnSurface();
};
