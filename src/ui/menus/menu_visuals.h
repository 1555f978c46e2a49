#pragma once
// The menu's landscape dressed as the map being chosen: the terrain's material, fog and sky, the
// stage's ambient particles at the camera, its grass, the background set of the map and the
// ambient sound. The same stage twice is not dressed again.
#include <memory>
#include <string>

#include "core/data/map_data.h"
#include "core/enums/map.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"

class GrassChunkManager;
struct RunConfig;

class MenuVisuals : public engine::Component {
 public:
  engine::Handle<engine::MeshRenderer> terrain;
  engine::Handle<GrassChunkManager> grassRenderer;
  std::shared_ptr<const StageData> defaultStageVisuals;
  std::shared_ptr<const MapData> defaultMapVisuals;
  std::string dungeonAmbience = "ambience_crypt";  // the clip's name
  engine::Handle<engine::GameObject> general, dungeon, forestBg, desertBg;
  std::shared_ptr<const StageData> currentStageData;
  engine::Handle<engine::Transform> camera;
  engine::Handle<engine::GameObject> particles;
  engine::Handle<engine::Light> sunLight;
  engine::Handle<engine::AudioSource> ambience;
  // The ambience clip a map names; found among the loaded clips by name (none: silent).
  static inline std::function<engine::AudioClip*(std::string_view)> findClip = [](std::string_view n) {
    return engine::AudioClip::Find(n);
  };

  // Map selection's changed configuration reaches the scene from creation to destruction.
  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Set(const MapData* mapData, std::shared_ptr<const StageData> stageData, EMap map);
  // Map selection's changed configuration: another stage dresses the scene.
  void OnRunConfigChanged(RunConfig* config);

 private:
  engine::Routine DressAgainLater();
  // A stage's material by name: the stage generator's, else the data services' lookup.
  static engine::Material* FindMaterial(const std::string& name);
};
