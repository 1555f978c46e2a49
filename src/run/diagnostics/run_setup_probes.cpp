#include "run/diagnostics/run_setup_probes.h"

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "run/run/run_config.h"
#include "engine/log/log.h"
#include "progression/challenge_data.h"

namespace {

// The map at tier 0 with its stage at `stageIndex` (clamped to its stages); false without the map.
bool UseMap(RunConfig& config, EMap map, int stageIndex, const char* probe) {
  DataManager* data = DataManager::Instance;
  std::shared_ptr<MapData> mapData = data ? data->GetMap(map) : nullptr;
  if (!mapData) {
    engine::Log::Warning("{0}: map {1} is not available; the run keeps its configuration", probe, map);
    return false;
  }
  config.mapData = mapData;
  config.mapTierIndex = 0;
  config.stageData = nullptr;
  if (mapData->stages && !mapData->stages->empty()) {
    int last = static_cast<int>(mapData->stages->size()) - 1;
    config.stageData = (*mapData->stages)[static_cast<std::size_t>(stageIndex < last ? stageIndex : last)];
  }
  engine::Log::Info("{0}: run starts on {1}, tier 0, stage {2}", probe, map, stageIndex);
  return true;
}

}  // namespace

void AndroidNoItemsChallengeProbe::Configure(RunConfig& config) {
  if (!enabledForRun) return;
  DataManager* data = DataManager::Instance;
  std::shared_ptr<MyAchievement> found = data ? data->GetAchievement(challengeName) : nullptr;
  auto challenge = std::dynamic_pointer_cast<ChallengeData>(found);
  if (!challenge) {
    engine::Log::Warning("No items challenge probe: challenge {0} is not available", challengeName);
    return;
  }
  config.challenge = challenge;
  engine::Log::Info("No items challenge probe: run challenge set to {0}", challengeName);
}

void AndroidTiledMapProbe::Configure(RunConfig& config) {
  if (!enabledForRun) return;
  UseMap(config, EMap::Graveyard, 0, "Tiled map probe");
}

void AndroidSpawnSurfaceProbe::Configure(RunConfig& config) {
  if (!enabledForRun) return;
  UseMap(config, EMap::Desert, stageThreeForRun ? 2 : 0, "Spawn surface probe");
}
