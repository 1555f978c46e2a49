/*
 * Runs in-game checks on a freshly configured run and reports them as log lines. Each probe has
 * two halves: Configure rewrites the RunConfig when its enabledForRun flag is set, and the Run
 * routine later waits frame by frame, up to a deadline in real time, for the player and map before
 * it measures. The two halves share no result, so Run looks at the live game again and can find
 * another map than the one Configure asked for. The spawn surface probe also dumps the generated
 * height map to a file, and builds temporary ground boxes that it removes before it ends.
 */
#include "run/diagnostics/run_setup_probes.h"

#include <cxxabi.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/text/text.h"
#include "interactables/base_interactable.h"
#include "player/my_player.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "world/noise_terrain.h"
#include "world/procedural_tile_generation.h"

namespace {

// Null covers both a missing data manager and an unknown map, so callers need one test only.
std::shared_ptr<MapData> RegistryMap(EMap map) {
  DataManager* data = DataManager::Instance;
  return data ? data->GetMap(map) : nullptr;
}

// A map whose stage list was never set counts as having none; callers rely on this before they
// index the list.
std::size_t StageCount(const MapData& map) {
  return map.stages ? map.stages->size() : 0;
}

float Now() {
  return engine::Time::realtimeSinceStartup();
}

bool PlayerStarted() {
  MyPlayer* player = MyPlayer::Instance.get();
  return player && player->hasStarted;
}

bool Playing() {
  GameManager* game = GameManager::Instance.get();
  return game && game->isPlaying;
}

// A class's name as the log shows it: the demangled name without its namespaces.
std::string ClassName(const std::type_info& type) {
  // __cxa_demangle returns a malloc'ed buffer that must go back through free, which also accepts
  // the null of a failed call. On failure the mangled name is used. The cut after the last "::"
  // turns "game::Chest" into "Chest".
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  if (const std::size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace

// Counts the item sources in the loaded scenes and how many of them still hang under an active
// root, to show whether the no-items modifier has switched them off.
engine::Routine AndroidNoItemsChallengeProbe::Run() {
  const float until = Now() + deadline;
  // The instances are read again on each call because they can appear, or be replaced, while the
  // routine waits between frames.
  const auto waiting = [] {
    MyPlayer* player = MyPlayer::Instance.get();
    GameManager* game = GameManager::Instance.get();
    return !player || !player->hasStarted || player->isTeleporting || !game || !game->isPlaying ||
           game->cutscene || !MapController::currentMap;
  };
  while (Now() < until && waiting()) co_await engine::NextFrame();
  // Passing the deadline is not in itself an error: with a player and a map present the count goes
  // ahead, even if a cutscene is still running.
  if (!MyPlayer::Instance || !MapController::currentMap) {
    engine::Log::Error("No items challenge probe: gameplay unavailable");
    co_return;
  }
  co_await engine::RealSeconds(3);

  int sources = 0, activeRoots = 0;
  std::vector<std::string> types;
  for (BaseInteractable* interactable : engine::FindObjectsOfType<BaseInteractable>(true)) {
    // The search includes inactive objects, since switched-off sources are what is being counted.
    // The scene tests drop objects that belong to no loaded scene, such as templates.
    if (!interactable || !interactable->isItemSource || !interactable->gameObject().scene().IsValid() ||
        !interactable->gameObject().scene().isLoaded())
      continue;
    ++sources;
    // The root's own switch decides, not the source's, and sources are counted rather than
    // distinct roots: two sources under one active root add 2.
    if (interactable->transform().root().gameObject().activeSelf()) ++activeRoots;
    const std::string type = ClassName(typeid(*interactable));
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  }
  const bool modifier = ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS);
  const RunConfig* config = MapController::runConfig.get();
  const std::string challenge = config && config->challenge ? config->challenge->internalName : "";
  std::string joined;
  for (const std::string& type : types) joined += (joined.empty() ? "" : ", ") + type;
  // PASS needs at least one source, so a stage with nothing to switch off cannot pass. Every other
  // outcome is logged as OBSERVE, not as a failure: 12 sources with 2 under active roots gives
  // inactiveRoots=10 and OBSERVE.
  engine::Log::Info(
      "No items challenge probe {0}: challenge={1}, modifier={2}, itemSources={3}, activeRoots={4}, "
      "inactiveRoots={5}, types=[{6}]",
      modifier && sources > 0 && activeRoots == 0 ? "PASS" : "OBSERVE", challenge, modifier, sources,
      activeRoots, sources - activeRoots, joined);
}

// Checks that the generated map's collider can really be struck, by casting a short ray at the
// triangles of its own mesh.
engine::Routine AndroidTiledMapProbe::Run() {
  const float until = Now() + deadline;
  ProceduralTileGeneration* generator = nullptr;
  while (Now() < until) {
    generator = engine::FindObjectOfType<ProceduralTileGeneration>();
    if (generator && generator->collider && PlayerStarted() && Playing()) break;
    co_await engine::NextFrame();
  }
  // When the deadline ends the loop, the pointer dates from before the last frame wait and its
  // object may be gone, so it is looked up again.
  generator = engine::FindObjectOfType<ProceduralTileGeneration>();
  engine::GameObject* colliderObject = generator ? generator->collider.get() : nullptr;
  if (!colliderObject) {
    engine::Log::Error("Tiled map probe FAIL: generated collider unavailable");
    co_return;
  }
  engine::MeshCollider* collider = colliderObject->GetComponent<engine::MeshCollider>();
  const engine::TriangleMesh* mesh = collider ? collider->sharedMesh().get() : nullptr;
  if (!mesh) {
    engine::Log::Error("Tiled map probe FAIL: collider mesh unavailable");
    co_return;
  }

  const engine::Transform& at = collider->transform();
  int rays = 0, hits = 0;
  // The bound skips an incomplete last triple: 8 indices give triangles 0 and 1 only. Degenerate
  // triangles do not use up the maxRays budget.
  for (std::size_t t = 0; 3 * t + 2 < mesh->indices.size() && rays < maxRays; ++t) {
    const auto corner = [&](std::size_t i) {
      const uint32_t index = mesh->indices[i];
      // An index beyond the vertices yields the origin instead of a read past the array.
      return index < mesh->vertices.size() ? at.TransformPoint(mesh->vertices[index]) : engine::Vector3();
    };
    const engine::Vector3 a = corner(3 * t), b = corner(3 * t + 1), c = corner(3 * t + 2);
    engine::Vector3 n = engine::Vector3::Cross(b - a, c - a);
    // The normal ends up with length 1 or 0, so the 0.5 test below separates the two cleanly.
    n = n.magnitude() > 1e-5f ? n / n.magnitude() : engine::Vector3();
    if (n.sqrMagnitude() < 0.5f) continue;  // degenerate
    const engine::Vector3 centre = (a + b + c) / 3.0f;
    engine::RaycastHit hit;
    ++rays;
    // The ray starts 2 units out along the normal and runs 4 back through the triangle's centre: a
    // floor triangle at height 3 facing up is probed from 5 down to 1. A strike anywhere on this
    // collider counts.
    if (collider->Raycast(engine::Ray(centre + n * 2.0f, -n), hit, 4) && hit.collider() == collider) ++hits;
  }
  const bool started = PlayerStarted();
  std::shared_ptr<MapData> map = MapController::currentMap;
  // One hit is enough to pass; the hit ratio is only logged. The generator cannot be null here,
  // since the collider object came from it.
  const bool pass = started && map && map->eMap == EMap::Graveyard && !generator->tiles.empty() &&
                    !mesh->vertices.empty() && !mesh->indices.empty() && hits > 0;
  engine::Log::Info(
      "Tiled map probe {0}: map={1}, tiles={2}, vertices={3}, indices={4}, rayHits={5}/{6}, "
      "playerStarted={7}",
      pass ? "PASS" : "FAIL", map ? map->name : std::string("none"),
      static_cast<int>(generator->tiles.size()), static_cast<int>(mesh->vertices.size()),
      static_cast<int>(mesh->indices.size()), hits, rays, started);
}

void AndroidNoItemsChallengeProbe::Configure(RunConfig& config) {
  if (!enabledForRun) return;
  DataManager* data = DataManager::Instance;
  // The cast also gives null when the name belongs to an achievement that is not a challenge, and
  // the configuration is then left alone.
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

// Points the run at the map that Run's verdict demands. If this gives up, the run keeps its own
// map, and Run fails unless that is the Graveyard too.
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
    // The third stage has index 2, so at least three are needed. Without it the configuration
    // stays untouched; there is no fallback to the first stage.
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

// Writes the terrain heights as raw 4-byte floats, for a run with a terrain seed set. The original
// seed is only logged.
void AndroidSpawnSurfaceProbe::LogTerrainHeights(const MapGenerator& generator, int original) {
  if (!enabledForRun || terrainSeed == kNoTerrainSeed) return;
  const HeightGrid& map = generator.heightMap;
  const std::size_t count = static_cast<std::size_t>(heightMapSide) * heightMapSide;
  // Both the sides and the cell count must match, because the loop below indexes the cells
  // directly and the samples reach up to 240. With a side of 241 that is 58081 values, or 232324
  // bytes.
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
    // Shifting the bits makes the order independent of the machine: 1.0f is 0x3F800000 and goes
    // out as 00 00 80 3F.
    uint32_t bits = std::bit_cast<uint32_t>(map.cells[k]);
    for (int b = 0; b < 4; ++b) bytes[k * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
  // Written beside and renamed over the old file, so a reader never sees half a map.
  const std::string path = HeightMapPath(), temporary = path + ".tmp";
  engine::FileSystem& files = engine::FileSystem::Current();
  engine::Status written = files.WriteAll(temporary, bytes);
  // The rename runs only after a full write, and its status replaces the first, so either failure
  // reaches the same branch and the temporary file is removed.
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

// ---- the spawn surface test -----------------------------------------------------------------------

namespace {

// A unit box on the "Ground" layer, in physics at once.
engine::GameObject* GroundBox(const char* name, engine::Vector3 at, engine::Vector3 size) {
  // The size goes to the collider and the transform stays unscaled, so the top lies at at.y +
  // size.y / 2: 10.5 for a 1 m box at height 10. The caller destroys the box.
  engine::GameObject* box = engine::GameObject::Create(name);
  box->SetLayer(engine::LayerMask::NameToLayer("Ground"));
  box->transform().SetPosition(at);
  box->AddComponent<engine::BoxCollider>()->SetSize(size);
  return box;
}

int GroundMask() {
  const int layer = engine::LayerMask::NameToLayer("Ground");
  // A missing layer is -1, which must not be used as a shift; it becomes the empty mask. Layer 6
  // would give 64.
  return layer < 0 ? 0 : 1 << layer;
}

bool OnDesert() {
  return MapController::currentMap && MapController::currentMap->eMap == EMap::Desert;
}

}  // namespace

engine::Routine AndroidSpawnSurfaceProbe::Run() {
  // In this mode only Configure's choice of map and stage matters, and nothing is measured.
  if (configurationOnly) co_return;
  const float until = Now() + deadline;
  while (Now() < until && (!OnDesert() || !PlayerStarted() || !Playing())) co_await engine::NextFrame();
  if (!OnDesert() || !PlayerStarted()) {
    engine::Log::Error("Spawn surface probe FAIL: Desert startup unavailable");
    co_return;
  }
  // Observation mode is not carried by this build (its installer says so); the surface test runs.
  if (observeOnly) co_return;
  // Neither check yields, so no frame runs while the test boxes stand in the world.
  StackedPlatforms();
  IntegratedCheck();
}

// Two boxes stand one above the other far from the origin, with tops at 10.5 and 0.5, and the
// spawn code must choose the upper one.
void AndroidSpawnSurfaceProbe::StackedPlatforms() {
  engine::GameObject* upper = GroundBox("Spawn surface upper", {10000, 10, 10000}, {1, 1, 1});
  engine::GameObject* lower = GroundBox("Spawn surface lower", {10000, 0, 10000}, {1, 1, 1});
  // Hands the new positions to physics now, since the cast follows in the same frame without a
  // physics step.
  engine::Physics::SyncTransforms();
  const std::vector<engine::RaycastHit> hits =
      SpawnPositions::MyRaycastAll({10000, 40, 10000}, engine::Vector3::down, GroundMask(), 100, 10);
  bool found = false;
  const engine::RaycastHit chosen = SpawnPositions::FindHitClosestToPlayerY(hits, found, false);
  const engine::Collider* chosenCollider = found ? chosen.collider() : nullptr;
  // More than one hit is required because choosing the upper box proves nothing if the ray met
  // only that one. The verdict compares the object itself; the height is logged for the reader.
  const bool pass = found && hits.size() > 1 && chosenCollider && &chosenCollider->gameObject() == upper;
  engine::Log::Info("Spawn surface probe {0}: map={1}, hits={2}, selectedY={3:F2}, expectedY=10.50",
                    pass ? "PASS" : "FAIL", MapController::currentMap->name, static_cast<int>(hits.size()),
                    chosen.point.y);
  engine::Destroy(upper);
  engine::Destroy(lower);
}

// Hangs two wide slabs over the player and asks the real spawn code for positions, each of which
// must lie on the highest surface at its spot. It needs a live player, which Run has checked just
// before.
void AndroidSpawnSurfaceProbe::IntegratedCheck() {
  const engine::Vector3 player = MyPlayer::Instance->transform().position();
  engine::GameObject* high =
      GroundBox("Spawn surface high platform", player + engine::Vector3(0, 100, 0), {4000, 1, 4000});
  engine::GameObject* low =
      GroundBox("Spawn surface low platform", player + engine::Vector3(0, 50, 0), {4000, 1, 4000});
  engine::Physics::SyncTransforms();
  GameManager* game = GameManager::Instance.get();
  const int mask = game ? game->whatIsGroundAndObjects : GroundMask();
  int passed = 0;
  int naturalAbove = 0;
  for (int i = 0; i < integratedSamples; ++i) {
    const engine::Vector3 position = SpawnPositions::GetEnemySpawnPositionBiased(nullptr, 0, 50, 35);
    // A copy: the spawn system reuses its buffer.
    const std::vector<engine::RaycastHit> hits = SpawnPositions::MyRaycastAll(
        position + engine::Vector3(0, 800, 0), engine::Vector3::down, mask, 1500, 10);
    // Starting at minus infinity lets the first counted hit win; if no hit counts, the difference
    // below is infinite and the sample is a mismatch.
    float highest = -std::numeric_limits<float>::infinity();
    for (const engine::RaycastHit& hit : hits) {
      const engine::Collider* collider = hit.collider();
      if (collider && (collider->CompareTag("Ignore") || collider->CompareTag("CameraIgnore"))) continue;
      highest = std::max(highest, hit.point.y);
    }
    // Written as a negated "less than" so that a NaN height also counts as a mismatch. With the
    // highest surface at 103.5, a returned 103.52 passes and 103.6 does not.
    if (SpawnPositions::IsInvalid(position) || hits.size() < 2 || !(std::fabs(position.y - highest) < 0.05f))
      engine::Log::Error("Spawn surface diagnostic mismatch: returned={0}, highest={1:F2}, hits={2}",
                         position, highest, static_cast<int>(hits.size()));
    else
      ++passed;
    // The upper slab's top is 100 + 0.5 above the player, and 0.05 is tolerance. Anything higher
    // is the stage's own surface rising through the slab; it is reported but does not affect the
    // verdict.
    if (highest > player.y + 100.55f) ++naturalAbove;
  }
  engine::Log::Info("Spawn surface integrated {0}: passed={1}/25, naturalSurfaceAbovePlatform={2}",
                    passed == integratedSamples ? "PASS" : "FAIL", passed, naturalAbove);
  // Left standing, the slabs would keep catching ground casts over the stage.
  engine::Destroy(high);
  engine::Destroy(low);
}
