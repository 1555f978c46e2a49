/*
 * Builds a stage as a routine spread over several frames, started from Awake once the map and
 * stage have been checked. GenerateMap draws the map seed and then either lays out tiles or hands
 * over to GenerateProceduralMap. Both routes set the start, place objects, interactables and grass
 * in that order, and end in Finish, which publishes the map's bounds and raises the completion
 * event. The order matters, because later steps cast rays against what earlier ones have placed.
 * Most scene references are optional: a missing one skips its step, while a missing generator
 * stops the route with an error.
 */
#include "world/map_generation_controller.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "core/data/map_data.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "world/ground_search.h"
#include "world/map_info.h"
#include "world/noise_terrain.h"
#include "world/procedural_tile_generation.h"
#include "world/rsg_controller.h"
#include "world/spawn_player_portal.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_objects.h"
#include "world/stage_services.h"
#include "world/world_volumes.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

std::string Text(Vector3 v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return b;
}

std::string Text(const engine::Bounds& b) { return "Center: " + Text(b.center) + ", Extents: " + Text(b.extents); }

// A sphere of radius 5 and a limit of 10 degrees ask for a wide, nearly level place; up to 9999
// tries are made. The result may be INVALID_POS, which both callers test.
Vector3 GroundPoint(Vector3 center, Vector3 size) {
  Vector3 normal;
  return GroundSearch::GetObjectSpawnPosition(center + Vector3(0, 999, 0), size, 5, StageServices::GroundAndObjectsMask(),
                                              normal, 9999, true, false, 10, 0);
}

}  // namespace

// A null map is refused too, so Awake needs no separate test for it.
bool MapGenerationController::CanUseRecoveredMap(const MapData* map) {
  return map && (map->mapType == EMapType::Tiles || map->mapType == EMapType::ProceduralMesh);
}

void MapGenerationController::Awake() {
  // Runs before the map and stage are read, so whatever the hook selects is what the lines below
  // see.
  if (readFirstLaunchSwitch) readFirstLaunchSwitch(*this);
  const MapData* map = StageServices::CurrentMap();
  const StageData* stage = StageServices::CurrentStage();
  if (!CanUseRecoveredMap(map) || !stage) {
    if (releaseLaunchIntent) releaseLaunchIntent(*this);
    engine::Log::Error("Cannot start the original map: selected map or stage is missing, or map type is unsupported.");
    return;
  }
  if (readOtherLaunchSwitches) readOtherLaunchSwitches(*this);
  engine::Log::Info("Android gameplay route: recovered map={0}", map->name);
  StartRoutine(GenerateMap());
  if (startProbes) startProbes(*this);
}

void MapGenerationController::OnDestroy() {
  if (endProbes) endProbes(*this);
}

GameObject* MapGenerationController::CreatePortal(Vector3 position, Vector3 direction) {
  GameObject* t = spawnPortal.get();
  if (!t) return nullptr;
  // LookRotation gets the opposite of the direction, so the portal's forward points against it.
  // CryptGeneration and GenerateProceduralMap choose their directions with this in mind.
  GameObject* portal = engine::Instantiate(*t, position, Quaternion::LookRotation(direction * -1.0f));
  // Activated before StartPortal, so a portal copied from an inactive template is already live
  // when it starts.
  portal->SetActive(true);
  spawnedPortal = portal;
  if (auto* p = portal->GetComponent<SpawnPlayerPortal>()) p->StartPortal();
  return portal;
}

// Each co_await hands control back until the next frame, so other code runs between the steps, and
// isGenerating tells it that the stage is not ready.
engine::Routine MapGenerationController::GenerateMap() {
  A_PreGeneration.Raise();
  isGenerating = true;
  // Set before anything is built: the crypt, the terrain and the seeds of the grass chunks all
  // derive from it.
  mapSeed = engine::Random::Range(0, INT_MAX);
  StageServices::Call(StageServices::createInstances);
  const StageData* stage = StageServices::CurrentStage();
  const MapData* map = StageServices::CurrentMap();
  // Hidden by default; only CryptGeneration shows it again, on the graveyard map.
  if (GameObject* crypt = cryptParent.get()) crypt->SetActive(false);
  if (!stage || !map) co_return;
  if (map->mapType == EMapType::ProceduralMesh) {
    co_await GenerateProceduralMap(*map, *stage);
    co_return;
  }

  ProceduralTileGeneration* tiles = proceduralTileGeneration.get();
  const MapParameters* parameters = StageAssets::FindMapParameters(stage->mapParameters);
  if (!tiles || !parameters) {
    engine::Log::Error("Stage {0} has no tile generator or map parameters; nothing is generated", stage->name);
    co_return;
  }
  Vector3 firstDir;
  const Vector3 spawn = tiles->Generate(firstDir, *stage, *parameters, false);
  // The tile start is kept in the members because spawnPos and spawnDir may be moved into the
  // crypt below, while the crypt's exit still has to lead back here.
  tileSpawnPosition = spawn;
  tileSpawnDir = firstDir;
  Vector3 spawnPos = spawn, spawnDir = firstDir;
  const Vector3 worldSize = tiles->GetWorldSize();
  const Vector3 worldCenter = tiles->GetWorldCenter();
  if (GenerateTileObjects* objects = RandomTileObjects.get()) objects->Generate(tiles->flatTiles, *stage);
  engine::Mesh* worldMesh = nullptr;
  if (GameObject* c = tiles->collider.get())
    if (auto* f = c->GetComponent<engine::MeshFilter>()) worldMesh = f->sharedMesh.get();
  // Comes before CreatePortal because it may replace both the position and the direction. If it
  // fails it leaves them as they are, and the portal stands at the tile start.
  if (map->eMap == EMap::Graveyard) CryptGeneration(mapSeed, spawnPos, spawnDir);
  CreatePortal(spawnPos, spawnDir);
  if (stage->mapEdgeFillType == MapEdgeFillType::None)
    if (MapEdges* edges = mapEdges.get()) edges->Set(worldCenter, worldSize, *stage);
  co_await engine::NextFrame();

  const Vector3 worldArea(worldSize.x, 1, worldSize.z);
  // A slab 1 unit high, 50 units above the top of the map: with a map height of 40 its centre is
  // 20 + 50 = 70 above the map's centre.
  const Vector3 worldAreaCenter = worldCenter + Vector3(0, worldSize.y * 0.5f + 50, 0);
  const float worldAreaMagnitude = worldSize.x * worldSize.z;
  if (RandomObjectPlacer* placer = randomObjectPlacer.get()) {
    placer->size = worldArea;
    placer->center = worldAreaCenter;
    if (const auto* objects = StageAssets::FindRandomObjects(stage->randomMapObjects)) placer->Generate(*objects, 1);
  }
  co_await engine::NextFrame();

  if (RandomObjectPlacer* placer = randomObjectPlacer.get()) placer->GenerateInteractables(*map);
  co_await engine::NextFrame();

  if (SpawnInteractables* spawner = interactablesSpawner.get()) {
    spawner->SetArea(worldArea, worldAreaCenter, worldAreaMagnitude);
    spawner->SpawnShit();
  }
  // Comes after the objects: a blade's ray takes the nearest hit, so objects already standing keep
  // grass from growing beneath them.
  Grass(*stage);
  Finish(*stage, worldCenter, worldSize, worldMesh);
}

// Without a renderer, a material name, a positive count or the material itself, the grass object
// is left as it is.
void MapGenerationController::Grass(const StageData& stage) {
  GrassChunkManager* grass = grassRenderer.get();
  if (!grass || stage.grassMaterial.empty() || stage.grassPerChunk <= 0) return;
  engine::Material* m = StageAssets::FindMaterial(stage.grassMaterial);
  if (!m) return;
  // The values go in before activation, since the grass component takes its starting count from
  // grassPerChunk in its Awake.
  grass->yThreshold = stage.grassYThreshold;
  grass->Set(m, stage.grassPerChunk);
  grass->gameObject().SetActive(true);
}

// Shared end of both routes and the only place that clears isGenerating. The event comes last, so
// its listeners already find MapInfo filled and the fog and sky applied.
void MapGenerationController::Finish(const StageData& stage, Vector3 worldCenter, Vector3 worldSize,
                                     engine::Mesh* worldMesh) {
  if (GameObject* box = colliderBox.get()) {
    // For a map of (100, 40, 100) the box sits 40 below the centre with a scale of (155, 372,
    // 155).
    box->transform().SetPosition(worldCenter - Vector3(0, worldSize.y * 0.5f + 20, 0));
    box->transform().SetLocalScale((worldSize + Vector3(0, 200, 0)) * 1.55f);
    box->SetActive(true);
  }
  // GetRandomSpawnPositionOnMap searches the box stored here, so it has no use for this stage
  // before this point.
  MapInfo::mapBoundsLower = worldCenter - worldSize * 0.5f;
  MapInfo::mapBoundsUpper = worldCenter + worldSize * 0.5f;
  MapInfo::mapCenter = worldCenter;
  MapInfo::mapSize = worldSize;
  stage.ApplyFogAndSky(sunLight.get());
  stage.SpawnParticles();
  StageServices::Call(StageServices::setMinimapMesh, worldMesh, stage.fogColor);
  isGenerating = false;
  A_GenerationComplete.Raise();
}

engine::Routine MapGenerationController::GenerateProceduralMap(const MapData& map, const StageData& stage) {
  MapGenerator* generator = proceduralMapMeshGenerator.get();
  if (!generator) {
    engine::Log::Error("Stage {0} has no terrain generator; nothing is generated", stage.name);
    co_return;
  }
  generator->gameObject().SetActive(true);
  // The hook may swap the seed for the terrain alone; mapSeed itself is unchanged, and so are the
  // grass seeds made from it.
  const int seed = terrainSeed ? terrainSeed(mapSeed) : mapSeed;
  generator->GenerateMap(map, stage, seed);
  if (logTerrainHeights) logTerrainHeights(*generator, mapSeed);
  MapDisplay* display = generator->display.get();
  engine::Mesh* worldMesh = nullptr;
  if (display && display->meshFilter) worldMesh = display->meshFilter->sharedMesh.get();
  // The new terrain collider is queried below.
  engine::Physics::SyncTransforms();
  // Stays at its default when there is no display or collider; the searches below then work on
  // that box.
  engine::Bounds bounds;
  if (display && display->meshCollider) bounds = display->meshCollider->bounds();
  const Vector3 worldCenter = bounds.center;
  const Vector3 worldSize = bounds.extents * 2.0f;
  if (display && display->meshRenderer)
    StageServices::Call(StageServices::setMinimapScale, display->meshRenderer->transform().localScale());
  if (engine::MeshRenderer* r = proceduralMeshRenderer.get())
    r->SetSharedMaterial(StageAssets::FindMaterial(stage.triplanarMaterial));
  // The water stands before any ground search, which must see it to keep spawns out of it.
  PlaceWater(stage, bounds, display && display->meshRenderer ? &display->meshRenderer->transform() : nullptr);
  co_await engine::NextFrame();

  const Vector3 found = GroundPoint(worldCenter, worldSize);
  // A stage cannot begin without a start, so the routine ends here. A failed boss search further
  // down only leaves out the portal.
  if (GroundSearch::IsInvalid(found)) {
    engine::Log::Error("Could not find a suitable procedural map spawn position.");
    co_return;
  }
  // Lifted 2 units off the ground point.
  const Vector3 spawnPosition = found + Vector3(0, 2, 0);
  Vector3 direction = engine::Random::insideUnitSphere();
  direction.y = 0;
  // A draw pointing almost straight up or down has too little horizontal length to normalize well,
  // so anything shorter than 0.01 (0.0001 squared) becomes +z.
  if (direction.x * direction.x + direction.z * direction.z < 0.0001f) direction = Vector3(0, 0, 1);
  direction = direction.magnitude() <= 0.00001f ? Vector3::zero : direction.normalized();
  tileSpawnPosition = spawnPosition;
  tileSpawnDir = direction;
  if (GameObject* t = spawnPlatform.get()) spawnedPlatform = engine::Instantiate(*t, spawnPosition, t->transform().rotation());
  // The portal stands 3 units from the start along the direction and, being turned against it,
  // faces back over the platform.
  CreatePortal(spawnPosition + direction * 3, direction);
  const Vector3 area(worldSize.x, 1, worldSize.z);
  const Vector3 areaCenter = worldCenter + Vector3(0, worldSize.y * 0.5f + 50, 0);
  if (RandomObjectPlacer* placer = randomObjectPlacer.get()) {
    placer->size = area;
    placer->center = areaCenter;
    if (const auto* objects = StageAssets::FindRandomObjects(stage.randomMapObjects)) placer->Generate(*objects, 1);
  }
  co_await engine::NextFrame();

  if (RandomObjectPlacer* placer = randomObjectPlacer.get()) placer->GenerateInteractables(map);
  co_await engine::NextFrame();

  // Searched after the objects are placed: the mask covers them and only ground hits count, so
  // columns blocked by an object are refused.
  const Vector3 boss = GroundPoint(worldCenter, worldSize);
  // Kept even when invalid, so the outcome of the search can be read afterwards.
  lastBossSearch = boss;
  if (!GroundSearch::IsInvalid(boss))
    if (GameObject* t = StageServices::IsLastStage() ? bossPortalFinal.get() : bossPortal.get())
      spawnedBossPortal = engine::Instantiate(*t, boss, t->transform().rotation());
  if (SpawnInteractables* spawner = interactablesSpawner.get()) {
    spawner->SetArea(area, areaCenter, area.x * area.z);
    spawner->SpawnShit();
  }
  Grass(stage);
  if (Water* w = water.get(); w && !stage.waterMaterial.empty()) w->Set(map, stage);
  const TerrainData* terrain = StageAssets::FindTerrain(stage.proceduralTerrainData);
  // The edges are left out only where terrain data is found and uses falloff; missing data counts
  // as no falloff.
  if (GameObject* edges = proceduralMapWorldEdges.get(); edges && !(terrain && terrain->useFalloff)) {
    edges->SetActive(true);
    edges->transform().SetLocalScale(edges->transform().localScale() * stage.proceduralMapScale);
  }
  Finish(stage, worldCenter, worldSize, worldMesh);
  engine::Log::Info("Procedural map generated: map={0}, stage={1}, vertices={2}, bounds={3}, spawn={4}, boss={5}",
                    map.name, stage.name, worldMesh ? worldMesh->vertexCount() : 0, Text(bounds), Text(spawnPosition),
                    Text(boss));
}

void MapGenerationController::PlaceWater(const StageData& stage, const engine::Bounds& terrain,
                                        const engine::Transform* terrainTransform) {
  Water* w = water.get();
  if (!w || stage.waterMaterial.empty()) return;
  // Height is measured from the terrain object's origin, or from the bottom of the bounds when
  // there is no transform. With foot 10, waterHeight 3 and scale 2 the water lies at 16.
  const float foot = terrainTransform ? terrainTransform->position().y : terrain.min().y;
  const float scale = terrainTransform ? terrainTransform->lossyScale().y : 1.0f;
  const Vector3 size = terrain.size();
  engine::Transform& t = w->transform();
  t.SetPosition(Vector3(terrain.center.x, foot + stage.waterHeight * scale, terrain.center.z));
  // Wider than the terrain, so its rim stands in water too; the surfaces and the trigger are the
  // water's children and follow this scale.
  t.SetLocalScale(Vector3(std::max(size.x, 1.0f) * 1.5f, 1, std::max(size.z, 1.0f) * 1.5f));
  w->gameObject().SetActive(true);
  // Without this the physics world could still hold the water at its old place when the ground
  // rays are cast.
  engine::Physics::SyncTransforms();
}

// spawnPos and spawnDir are changed only when a crypt was generated and has a spawn transform;
// otherwise the caller's tile start stands. tileSpawnPosition and tileSpawnDir must already be
// set, as the exits are built from them.
void MapGenerationController::CryptGeneration(int seed, Vector3& spawnPos, Vector3& spawnDir) {
  RsgController* rsg = rsgController.get();
  if (!rsg) return;
  // Shown before generating, and hidden again below if that fails.
  if (GameObject* crypt = cryptParent.get()) crypt->SetActive(true);
  float traversalTime = 0;
  if (!rsg->Generate(seed, EDungeonType::Normal, traversalTime)) {
    // No crypt: the stage starts at its tile start, as a stage without a crypt does.
    engine::Log::Error("Stage generation error: {0}; the stage starts without its crypt",
                       rsg->generationError);
    rsg->ClearMap();
    if (GameObject* crypt = cryptParent.get()) crypt->SetActive(false);
    return;
  }
  StageServices::Call(StageServices::setCryptTeleport, rsg->rsgEnd.get(), tileSpawnPosition, tileSpawnDir,
                      tileSpawnDir * -1.0f);
  StageServices::Call(StageServices::startDungeon, traversalTime);
  ProceduralTileGeneration* tiles = proceduralTileGeneration.get();
  // The emptiness test guards back(), which is undefined on an empty vector.
  if (tiles && !tiles->flatTiles.empty() && rsg->roomBoss)
    if (ProceduralTile* last = tiles->flatTiles.back().get()) {
      const Vector3 p = last->parentDir;
      // Points against the last tile's parentDir with the height dropped. For a parentDir of (1,
      // 0, 0) the player arrives 15 units lower in x than the tile's centre point, with direction
      // (-1, 0, 0).
      const Vector3 dir(-p.x, 0, -p.z);
      StageServices::Call(StageServices::setCryptTeleport, rsg->roomBoss->interactableGhostBossLeave.get(),
                          last->transform().position() - Vector3(15 * p.x, 0, 15 * p.z), dir, dir);
    }
  if (GameObject* t = cryptExitOutside.get()) {
    // The outside exit stands at the tile start, the same place the crypt's end teleport is given.
    GameObject* exit = engine::Instantiate(*t, tileSpawnPosition, Quaternion::LookRotation(tileSpawnDir));
    exit->SetActive(true);
  }
  if (RsgStart* start = rsg->rsgStart.get(); start && start->spawnTransform) {
    spawnPos = start->spawnTransform->position();
    // The spawn portal looks along the opposite of the direction it is given and brings the player
    // out along its own forward: given the way back, the player walks into the crypt.
    spawnDir = start->spawnTransform->forward() * -1.0f;
  }
}
