#include "run/diagnostics/run_setup_probes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/text/text.h"
#include "progression/challenge_data.h"
#include "run/run/run_config.h"
#include "world/noise_terrain.h"

namespace {

std::shared_ptr<MapData> RegistryMap(EMap map) {
  DataManager* data = DataManager::Instance;
  return data ? data->GetMap(map) : nullptr;
}

std::size_t StageCount(const MapData& map) {
  return map.stages ? map.stages->size() : 0;
}

}  // namespace

void AndroidNoItemsChallengeProbe::Configure(RunConfig& config) {
  if (!enabledForRun) return;
  DataManager* data = DataManager::Instance;
  auto challenge =
      std::dynamic_pointer_cast<ChallengeData>(data ? data->GetAchievement(challengeName) : nullptr);
  if (!challenge) {
    engine::Log::Error("No items challenge probe: original challenge unavailable");
    return;
  }
  config.challenge = challenge;
  engine::Log::Info("No items challenge probe: configured={0}, modifiers={1}", challenge->internalName,
                    static_cast<int>(challenge->challengeModifiers.size()));
}

void AndroidTiledMapProbe::Configure(RunConfig& config) {
  if (!enabledForRun) return;
  std::shared_ptr<MapData> map = RegistryMap(EMap::Graveyard);
  // A graveyard without stages is no map to start on: the configuration stays whole.
  if (!map || StageCount(*map) == 0 || !(*map->stages)[0]) {
    engine::Log::Error("Tiled map probe FAIL: Graveyard unavailable");
    return;
  }
  config.mapData = map;
  config.mapTierIndex = 0;
  config.stageData = (*map->stages)[0];
  engine::Log::Info("Tiled map probe configured: map={0}, stage={1}", map->name, config.stageData->name);
}

void AndroidSpawnSurfaceProbe::Configure(RunConfig& config) {
  if (!enabledForRun) return;
  std::shared_ptr<MapData> map = RegistryMap(EMap::Desert);
  if (!map || StageCount(*map) == 0 || !(*map->stages)[0]) {
    engine::Log::Error("Spawn surface probe FAIL: Desert unavailable");
    return;
  }
  std::shared_ptr<StageData> stage = (*map->stages)[0];
  if (stageThreeForRun) {
    if (StageCount(*map) < 3 || !(*map->stages)[2]) {
      engine::Log::Error("Desert stage-three probe INCONCLUSIVE: stage unavailable");
      return;
    }
    stage = (*map->stages)[2];
    engine::Log::Info("Desert stage-three probe: selected={0}, stage index forced to 2", stage->name);
  }
  config.mapData = map;
  config.stageData = stage;
  config.mapTierIndex = 0;
}

std::string AndroidSpawnSurfaceProbe::HeightMapPath() {
  return engine::CurrentAppFolders().files + "/" + heightMapFile;
}

void AndroidSpawnSurfaceProbe::LogTerrainHeights(const MapGenerator& generator, int original) {
  if (!enabledForRun || terrainSeed == kNoTerrainSeed) return;
  const HeightGrid& map = generator.heightMap;
  const std::size_t count = static_cast<std::size_t>(heightMapSide) * heightMapSide;
  if (map.width != heightMapSide || map.height != heightMapSide || map.cells.size() != count) {
    engine::Log::Error("Desert seed probe: invalid height map");
    return;
  }
  engine::Log::Info("Desert seed probe: original={0} used={1} height length={2}", original, terrainSeed,
                    static_cast<int>(count));
  // The grid keeps x * 241 + y, the file's own order; each value goes out little-endian whatever
  // the machine's order.
  std::string bytes(count * 4, '\0');
  for (std::size_t k = 0; k < count; ++k) {
    uint32_t bits = std::bit_cast<uint32_t>(map.cells[k]);
    for (int b = 0; b < 4; ++b) bytes[k * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
  // Written beside and renamed over the old file, so a reader never sees half a map.
  const std::string path = HeightMapPath(), temporary = path + ".tmp";
  engine::FileSystem& files = engine::FileSystem::Current();
  engine::Status written = files.WriteAll(temporary, bytes);
  if (written) written = files.Rename(temporary, path);
  if (!written) {
    engine::Log::Error("Desert seed probe: could not write {0}: {1}", path, written.message());
    (void)files.Delete(temporary);
    return;
  }
  engine::Log::Info("Desert seed probe: dumped {0} floats, littleEndian={1}", static_cast<int>(count), true);
  static constexpr int kSamples[8][2] = {{0, 0},     {10, 10},  {40, 180},  {80, 120},
                                         {120, 120}, {160, 70}, {200, 200}, {240, 240}};
  for (const auto& [x, y] : kSamples)
    engine::Log::Info("Desert seed probe: height[{0},{1}]={2}", x, y, map.at(x, y));
}
