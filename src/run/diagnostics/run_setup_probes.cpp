#include "run/diagnostics/run_setup_probes.h"

#include <algorithm>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "engine/io/io.h"
#include "run/run/run_config.h"
#include "engine/log/log.h"
#include "engine/text/text.h"
#include "progression/challenge_data.h"
#include "world/noise_terrain.h"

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

void AndroidSpawnSurfaceProbe::LogTerrainHeights(const MapGenerator& generator, int original) {
  if (!enabledForRun || terrainSeed == kNoTerrainSeed) return;
  const HeightGrid& map = generator.heightMap;
  float lo = 1, hi = 0;
  for (float v : map.cells) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  engine::Log::Info("Spawn surface probe: terrain seed={0}, original={1}, heights={2}x{3}, min={4}, max={5}", terrainSeed,
                    original, map.width, map.height, lo, hi);
  std::string csv;
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      if (x) csv += ',';
      csv += engine::Format("{0}", map.at(x, y));
    }
    csv += '\n';
  }
  const std::string path = engine::CurrentAppFolders().root + "/logs/terrain_heights_" + std::to_string(terrainSeed) + ".csv";
  if (engine::Status written = engine::FileSystem::Current().WriteAll(path, csv); !written)
    engine::Log::Warning("Spawn surface probe: could not write {0}: {1}", path, written.message());
}
