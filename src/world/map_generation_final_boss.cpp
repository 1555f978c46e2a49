/*
 * Dresses a fixed arena in one call and later stands the player's spawn portal in it. GenerateMap
 * caches the spawn pose, then applies what the current map and stage supply; a missing map, stage,
 * material or handle skips only the steps that need it. Spawn reads the cached pose, so it belongs
 * after GenerateMap.
 */
#include "world/map_generation_final_boss.h"

#include "core/data/map_data.h"
#include "world/map_info.h"
#include "world/spawn_player_portal.h"
#include "world/stage_assets.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_objects.h"
#include "world/stage_services.h"

using engine::Vector3;

void MapGenerationFinalBoss::GenerateMap() {
  StageServices::Call(StageServices::createInstances);
  if (engine::Transform* t = spawnTransform.get()) {
    spawnPosition = t->position();
    spawnDirection = t->forward();
  }
  const MapData* map = StageServices::CurrentMap();
  if (map && !map->finalStageMaterial.empty())
    if (engine::Material* m = StageAssets::FindMaterial(map->finalStageMaterial)) {
      if (engine::MeshRenderer* r = worldMeshRenderer.get()) r->SetSharedMaterial(m);
      for (const engine::Handle<engine::MeshRenderer>& h : renderersForMaterial)
        if (engine::MeshRenderer* r = h.get()) r->SetSharedMaterial(m);
    }
  const StageData* stage = StageServices::CurrentStage();
  // The threshold, material and count go in before activation, so the grass object is switched on
  // already configured. Without a grass material, or with a count below 1, its active state is
  // left alone.
  if (GrassChunkManager* grass = grassRenderer.get();
      grass && stage && !stage->grassMaterial.empty() && stage->grassPerChunk >= 1)
    if (engine::Material* m = StageAssets::FindMaterial(stage->grassMaterial)) {
      grass->yThreshold = stage->grassYThreshold;
      grass->Set(m, stage->grassPerChunk);
      grass->gameObject().SetActive(true);
    }
  if (engine::GameObject* box = colliderBox.get()) {
    box->transform().SetPosition(colliderBoxPosition);
    box->transform().SetLocalScale(colliderBoxScale);
    box->SetActive(true);
  }
  // Only the bounds: the centre and size stay those of the stage played before.
  MapInfo::mapBoundsLower = Vector3(-halfSize, -halfSize, -halfSize);
  MapInfo::mapBoundsUpper = Vector3(halfSize, halfSize, halfSize);
  if (stage) {
    stage->ApplyFogAndSky(sunLight.get());
    stage->SpawnParticles();
    // Set after ApplyFogAndSky so that the arena's own density has the last word.
    engine::RenderSettings::fogDensity = fogDensity;
  }
  engine::MeshFilter* filter = worldMeshFilter.get();
  // Runs even without a mesh filter or a stage, passing a null mesh or black instead.
  StageServices::Call(StageServices::setMinimapMesh, filter ? filter->sharedMesh.get() : nullptr,
                      stage ? stage->fogColor : engine::Color::black);
}

engine::GameObject* MapGenerationFinalBoss::Spawn() {
  engine::GameObject* t = spawnPortal.get();
  if (!t) return nullptr;
  engine::GameObject* portal =
      engine::Instantiate(*t, spawnPosition, engine::Quaternion::LookRotation(spawnDirection * -1.0f));
  portal->SetActive(true);
  if (auto* p = portal->GetComponent<SpawnPlayerPortal>()) p->StartPortal();
  return portal;
}
