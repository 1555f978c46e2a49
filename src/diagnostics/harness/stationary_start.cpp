// ProbeStationary, a stage-start probe: once the stage has generated, the player has started with
// its movement and stands on its own, and the enemy manager is up (120 s of real time at the
// most), it hands the player to the stationary sampler.
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/harness/stage_harness.h"
#include "diagnostics/standalone/stationary_probe.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "player/my_player.h"
#include "run/run/game_manager.h"

namespace {

constexpr const char* kRoutine = "ProbeStationary";
constexpr float kReadiness = 120;  // real seconds
bool g_registered = false;         // process scope: whether this file's factory holds the row

// A started player is still the spawn portal's until the stage plays (the portal holds it hidden,
// then carries it out, in its cutscene); the samples measure a player standing on its own.
bool HasMovementAndManager(MyPlayer& player) {
  const GameManager* game = GameManager::Instance.get();
  return player.Movement() && EnemyManager::Instance.get() && game && game->isPlaying && !game->cutscene;
}

engine::Routine ProbeStationary() {
  MyPlayer* player = nullptr;
  co_await WaitForReadyPlayer(player, kReadiness, HasMovementAndManager);
  // At the deadline only what the sampler needs counts; a player still held by a cutscene is
  // sampled as it stands.
  if (!player || !player->Movement() || !EnemyManager::Instance.get()) {
    engine::Log::Info("Stationary probe: missing player or enemy manager");
    co_return;
  }
  AndroidStationaryProbe::Begin(*player);
}

}  // namespace

// A factory registered before (a test's recorder) keeps its row.
void StageProbeHarness::InstallStationaryStart() {
  if (ProbeStarts::Find(kRoutine)) return;
  ProbeStarts::Register(kRoutine, [](const ProbeArgs&) { return ProbeStationary(); });
  g_registered = true;
}

void StageProbeHarness::UninstallStationaryStart() {
  if (g_registered) ProbeStarts::Unregister(kRoutine);
  g_registered = false;
}
