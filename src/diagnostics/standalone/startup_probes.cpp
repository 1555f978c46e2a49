/*
 * Launch extras are turned into diagnostic components here, through a table whose rows each get a
 * start-up hook. Install only registers; the extras are read when a hook runs RunInstaller, or
 * InstallSpawnSurface for the one row with its own switches. Both open the intent, read through
 * helpers that throw on a bridge failure, set static run flags and then add a component to a
 * persistent object. Each catches the failure itself, so an unreadable extra ends that installer
 * with a log line and does not reach the hook's caller.
 */
#include "diagnostics/standalone/startup_probes.h"

#include <stdexcept>
#include <string>

#include "diagnostics/standalone/menu_probe_routines.h"
#include "diagnostics/standalone/observers.h"
#include "diagnostics/standalone/victory_save_probe.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "run/diagnostics/run_setup_probes.h"

namespace {

// A failed bridge call leaves the installer: it is logged, and what was set before it stays.
struct BridgeFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Both installers call this before their first read, inside their try block.
void OpenIntent() {
  if (engine::Status intent = engine::PlatformBridge::Instance().GetIntent(); !intent)
    throw BridgeFailure(intent.message());
}

// An absent switch reads as false; a failed call is a different case and throws.
bool ReadBool(std::string_view key) {
  engine::Result<bool> value = engine::PlatformBridge::Instance().GetBooleanExtra(key, false);
  if (!value) throw BridgeFailure(value.message());
  return *value;
}

// The fallback stands for an absent extra only, not for a failed read.
int ReadInt(std::string_view key, int fallback) {
  engine::Result<int32_t> value = engine::PlatformBridge::Instance().GetIntExtra(key, fallback);
  if (!value) throw BridgeFailure(value.message());
  return *value;
}

float ReadFloat(std::string_view key, float fallback) {
  engine::Result<float> value = engine::PlatformBridge::Instance().GetFloatExtra(key, fallback);
  if (!value) throw BridgeFailure(value.message());
  return *value;
}

// Creates a new object at each call without looking for one of the same name, so call it once per
// probe.
engine::GameObject& PersistentObject(std::string_view name) {
  engine::GameObject* go = engine::GameObject::Create(std::string(name));
  engine::DontDestroyOnLoad(go);
  return *go;
}

void NotInThisBuild(std::string_view objectName) {
  engine::Log::Warning("Probe not in this build: {0}", objectName);
}

// Gives each component type a function of the same signature, which lets a row hold it as a plain
// pointer.
template <class T>
void Add(engine::GameObject& go) {
  go.AddComponent<T>();
}

using R = StartupProbes::Row;

// clang-format off
const R kRows[] = {
    {"AndroidEnemyDissolveObserver", "quillrun_enemy_dissolve_observer", "enemy dissolve observer", nullptr, &Add<AndroidEnemyDissolveObserver>},
    {"AndroidGhostSaveObserver", "quillrun_ghost_save_observer", "Ghost save observer", nullptr, &Add<AndroidGhostSaveObserver>},
    {"AndroidMinimapDiagnostic", "quillrun_minimap_probe", "Minimap diagnostic", nullptr, nullptr},
    {"AndroidNoItemsChallengeProbe", "quillrun_no_items_challenge_probe", "No items challenge probe",
     [] { AndroidNoItemsChallengeProbe::enabledForRun = true; }, &Add<AndroidNoItemsChallengeProbe>},
    {"AndroidOriginalLocalizationRuntimeCheck", "quillrun_original_localization_runtime_probe", "Original localization runtime check", nullptr, nullptr},
    {"AndroidResultsGlyphAudit", "quillrun_results_glyph_audit", "results glyph audit", nullptr, nullptr},
    // Its switches and flags are its own installer's (InstallSpawnSurface).
    {"AndroidSpawnSurfaceProbe", "quillrun_spawn_surface_probe", "spawn surface probe", nullptr, nullptr},
    {"AndroidStandardMaterialExperiment", "quillrun_standard_material_experiment", "Standard material experiment", nullptr, nullptr},
    {"AndroidTiledMapProbe", "quillrun_tiled_map_probe", "tiled map probe",
     [] { AndroidTiledMapProbe::enabledForRun = true; }, &Add<AndroidTiledMapProbe>},
    {"AndroidVictorySaveProbe", "quillrun_victory_read_probe", "Victory save read probe", nullptr, &Add<AndroidVictorySaveProbe>},
};
// clang-format on

}  // namespace

// The span views a static array, so it stays valid after the call.
std::span<const StartupProbes::Row> StartupProbes::Table() {
  return kRows;
}

void StartupProbes::Install() {
  MainMenuProbeRoutines::Install();
  // The hook runs after this loop has ended. Capturing by reference works because row refers to an
  // element of the static table, not to a loop-local copy.
  for (const Row& row : kRows)
    engine::Engine::AddStartupHook(engine::StartupPhase::AfterSceneLoad, [&row] {
      // Matched by the row's text: renaming the probe in the table alone would send it through
      // RunInstaller, which reads just the row's own key.
      if (row.probe == "AndroidSpawnSurfaceProbe")
        InstallSpawnSurface();
      else
        RunInstaller(row);
    });
}

void StartupProbes::RunInstaller(const Row& row) {
  try {
    OpenIntent();
    if (!ReadBool(row.key)) return;
    // Flags come before the component, so they are already set when it is added.
    if (row.setFlags) row.setFlags();
    if (!row.addComponent) {
      NotInThisBuild(row.objectName);
      return;
    }
    row.addComponent(PersistentObject(row.objectName));
  } catch (const BridgeFailure& failure) {
    engine::Log::Error("{0}.Install: launch extras unreadable: {1}", row.probe, failure.what());
  }
}

void StartupProbes::InstallSpawnSurface() {
  try {
    OpenIntent();
    const bool start = ReadBool("quillrun_desert_start_probe");
    bool configurationOnly = ReadBool("quillrun_desert_progress_probe");
    // The progress switch settles configurationOnly by itself; the other two switches are then not
    // read.
    if (!configurationOnly) {
      configurationOnly = ReadBool("quillrun_desert_config_only");
      // Leaves before touching a flag when no mode is asked for. With the stage-three or seed
      // switch alone, nothing is installed.
      if (!start && !configurationOnly && !ReadBool("quillrun_spawn_surface_probe")) return;
    }
    // Counts only together with the start switch; without it the flag is written false.
    AndroidSpawnSurfaceProbe::stageThreeForRun = start && ReadBool("quillrun_desert_stage3_probe");
    AndroidSpawnSurfaceProbe::enabledForRun = true;
    AndroidSpawnSurfaceProbe::terrainSeed =
        ReadInt("quillrun_desert_terrain_seed", AndroidSpawnSurfaceProbe::kNoTerrainSeed);
    // Observation wins over the surface test; configuration-only wins over both. This build
    // carries no observation routine.
    if (start && !configurationOnly) {
      NotInThisBuild("spawn surface probe");
      return;
    }
    auto* probe = PersistentObject("spawn surface probe").AddComponent<AndroidSpawnSurfaceProbe>();
    probe->observeOnly = start;
    probe->configurationOnly = configurationOnly;
    // From here on a failed read leaves the object and its component in place, with the fields
    // assigned so far.
    probe->originalNaturalPose = ReadBool("quillrun_desert_original_natural_pose");
    if (probe->originalNaturalPose) {
      // The fallbacks are the component's current values, so giving only quillrun_camera_y as 12
      // changes y and keeps x and z. The three reads finish before the assignment, so a failure
      // among them leaves the old position whole.
      probe->replayPosition = {ReadFloat("quillrun_camera_x", probe->replayPosition.x),
                               ReadFloat("quillrun_camera_y", probe->replayPosition.y),
                               ReadFloat("quillrun_camera_z", probe->replayPosition.z)};
      probe->replayRotation = {ReadFloat("quillrun_camera_qx", probe->replayRotation.x),
                               ReadFloat("quillrun_camera_qy", probe->replayRotation.y),
                               ReadFloat("quillrun_camera_qz", probe->replayRotation.z),
                               ReadFloat("quillrun_camera_qw", probe->replayRotation.w)};
      probe->replayFov = ReadFloat("quillrun_camera_fov", probe->replayFov);
    }
  } catch (const BridgeFailure& failure) {
    engine::Log::Error("AndroidSpawnSurfaceProbe.Install: launch extras unreadable: {0}", failure.what());
  }
}
