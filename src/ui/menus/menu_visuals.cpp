/*
 * Dresses the menu scene for a map and stage. Start applies the default look at once and again
 * after a quarter of a second; later changes arrive through A_RunConfigChanged. Both ways end in
 * Set, which swaps material, light, particles, grass, sound and background objects and remembers
 * the stage.
 */
#include "ui/menus/menu_visuals.h"

#include "core/data/data_services.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/run_config.h"
#include "world/stage_assets.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_objects.h"

engine::Material* MenuVisuals::FindMaterial(const std::string& name) {
  if (engine::Material* m = StageAssets::FindMaterial(name)) return m;
  return DataServices::findMaterial ? DataServices::findMaterial(name) : nullptr;
}

void MenuVisuals::Awake() { MapSelectionUi::A_RunConfigChanged.Add(this, &MenuVisuals::OnRunConfigChanged); }

void MenuVisuals::OnDestroy() { MapSelectionUi::A_RunConfigChanged.Remove(this, &MenuVisuals::OnRunConfigChanged); }

void MenuVisuals::Start() {
  Set(defaultMapVisuals.get(), defaultStageVisuals, EMap::Forest);
  StartRoutine(DressAgainLater());
}

engine::Routine MenuVisuals::DressAgainLater() {
  co_await engine::Seconds(0.25f);
  Set(defaultMapVisuals.get(), defaultStageVisuals, EMap::Forest);
}

void MenuVisuals::OnRunConfigChanged(RunConfig* config) {
  if (!config || !config->mapData || !config->stageData) return;
  // Compares the stage object, not its contents. Set has no such check, so the delayed second pass
  // of Start runs in full.
  if (config->stageData == currentStageData) return;
  Set(config->mapData.get(), config->stageData, config->mapData->eMap);
}

void MenuVisuals::Set(const MapData* mapData, std::shared_ptr<const StageData> stageData, EMap map) {
  if (!mapData || !stageData) return;
  // The old particles go before the new stage's are spawned, so stages don't pile up at the
  // camera.
  if (engine::GameObject* old = particles.get()) engine::Destroy(old);
  particles = nullptr;
  if (engine::MeshRenderer* t = terrain.get(); t && !stageData->triplanarMaterial.empty())
    if (engine::Material* m = FindMaterial(stageData->triplanarMaterial)) t->SetSharedMaterial(m);
  if (engine::Light* sun = sunLight.get()) stageData->ApplyFogAndSky(sun);
  // Written after ApplyFogAndSky so that this density is the one that holds; the desert lowers it
  // to 0.0048 further down.
  engine::RenderSettings::fogDensity = 0.007f;
  if (engine::GameObject* p = stageData->SpawnParticles()) {
    particles = p;
    if (engine::Transform* cam = camera.get()) {
      p->transform().SetPosition(cam->position());
      p->transform().SetParent(cam);
    }
  }
  if (GrassChunkManager* grass = grassRenderer.get();
      grass && !stageData->grassMaterial.empty() && stageData->grassPerChunk > 0)
    if (engine::Material* m = FindMaterial(stageData->grassMaterial)) {
      grass->Set(m, stageData->grassPerChunk);
      grass->gameObject().SetActive(true);
    }
  const bool graveyard = map == EMap::Graveyard;
  if (engine::AudioSource* a = ambience.get()) {
    // The graveyard plays dungeonAmbience instead of the clip its map names.
    a->clip = findClip ? findClip(graveyard ? std::string_view(dungeonAmbience) : std::string_view(mapData->ambience)) : nullptr;
    a->loop = true;
    a->Play();
  }
  currentStageData = stageData;
  auto show = [](const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->SetActive(on);
  };
  show(forestBg, map == EMap::Forest);
  show(desertBg, map == EMap::Desert);
  if (map == EMap::Desert) engine::RenderSettings::fogDensity = 0.0048f;
  show(dungeon, graveyard);
  // The fallback set, for a map that has no background of its own here.
  show(general, map != EMap::Forest && map != EMap::Desert && map != EMap::Graveyard);
  if (engine::AudioSource* a = ambience.get()) a->volume = graveyard ? 0.45f : 0.3f;
}
