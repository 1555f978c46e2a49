#pragma once
// Content maps are copies of a built-in map and its three stages in which only what the package's
// recipe names changes, so stage generation, spawning and the menus treat them like any other map:
// `Forest` (tile terrain) is copied by VantreloProceduralMapBuild, `Desert` (noise-mesh terrain)
// by VantreloMeshMapBuild. A build keeps every copy it made in one list, so a failed build, or a
// package that fails after its build, destroys exactly what was made and nothing of the template.
// VantreloMapObjects adds a package's decorations to chosen stages of the copy.
//
// Index: [Recipes] [Builds] [Map objects]
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/external_data.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "world/stage_assets.h"

// ---- [Recipes] ------------------------------------------------------------------------------------

struct VantreloMeshMapRecipe {
  std::string name;            // text rule, at most 80
  std::string description;     // text rule, at most 500
  float noiseScale = 0;        // 25 to 250
  float heightMultiplier = 0;  // 1 to 20
  float mapScale = 0;          // 0.75 to 1.25
  float stageDuration = 0;     // 60 to 1800 s
};

struct VantreloProceduralMapRecipe {
  std::string name;
  std::string description;
  int tileGridSize = 0;     // 7 to 20
  float volatility = 0;     // 0 to 2
  float slopeStrength = 0;  // -1 to 1
  float flatMapBias = 0;    // -1 to 1
  float stageDuration = 0;  // 60 to 1800 s
};

// ---- [Builds] -------------------------------------------------------------------------------------

// A refused recipe, template or placement; its message is the package's reason.
struct MapBuildError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

class VantreloMapBuild {
 public:
  // One thing the build made, in the order made.
  struct Owned {
    enum class Kind { Record, StageAssetsCopy, Material };
    Kind kind = Kind::Record;
    std::shared_ptr<void> record;  // the map record and the stage copies
    StageAssets::Copy copy = StageAssets::Copy::MapParameters;
    std::string name;  // of a StageAssets copy
    engine::Handle<engine::Material> material;
  };

  VantreloMapBuild();
  VantreloMapBuild(const VantreloMapBuild&) = delete;
  VantreloMapBuild& operator=(const VantreloMapBuild&) = delete;
  virtual ~VantreloMapBuild() = default;  // a kept build lives for the process; only Dispose releases

  std::vector<Owned> owned;
  std::shared_ptr<VantreloExternalMapData> Map;

  // Destroys what `owned` holds, last first, empties it and drops Map; never touches the template.
  void Dispose();

  // Registering a copy with the build.
  template <class T>
  std::shared_ptr<T> Own(std::shared_ptr<T> record) {
    owned.push_back({Owned::Kind::Record, record, {}, {}, {}});
    return record;
  }
  engine::Material* Own(engine::Material* material);
  // Adds a StageAssets copy under a name of the build's own and returns that name.
  std::string OwnCopy(StageAssets::Copy kind, const std::string& original, const MapParameters* parameters,
                      const NoiseData* noise, const TerrainData* terrain);
  // A fresh name for a copy of `original`, unique in the process.
  std::string CopyName(const std::string& original) const;

 protected:
  // The map record and its common fields from the template (eMap and externalId come on
  // registration; no unlock achievement).
  void MakeMap(const MapData& templ, const std::string& name, const std::string& description,
               const std::string& icon, float stageDuration);
  // A copy of the stage with its own timeline, scaled to `stageDuration`, and no challenges.
  std::shared_ptr<StageData> CopyStage(const StageData& stage, float stageDuration);
  std::string prefix_;  // of this build's copies
};

class VantreloMeshMapBuild : public VantreloMapBuild {
 public:
  // Throws MapBuildError after disposing what it made. `ground` and `wall` may be none.
  static std::unique_ptr<VantreloMeshMapBuild> Create(const MapData* templ,
                                                      const VantreloMeshMapRecipe* recipe,
                                                      const std::string& icon, engine::Texture2D* ground,
                                                      engine::Texture2D* wall);
};

class VantreloProceduralMapBuild : public VantreloMapBuild {
 public:
  static std::unique_ptr<VantreloProceduralMapBuild> Create(const MapData* templ,
                                                            const VantreloProceduralMapRecipe* recipe,
                                                            const std::string& icon,
                                                            engine::Texture2D* ground,
                                                            engine::Texture2D* wall);
  // The material named `material` with `texture` in each of "_MainTex", "_BaseMap", "_AlbedoMap" it
  // has, made once per material (the copy's name, recorded in `replacements`); empty for none.
  std::string ReplaceTexture(const std::string& material, engine::Texture2D* texture,
                             std::map<std::string, std::string>& replacements);
};

// ---- [Map objects] --------------------------------------------------------------------------------

class VantreloMapObjects {
 public:
  struct Placement {
    const engine::GameObject* prefab = nullptr;  // a template; its name is what the placer spawns
    int amount = 0;
    std::optional<std::vector<int>> stages;  // 1-based stage numbers; none for every stage
    float scaleMin = 0, scaleMax = 0, checkRadius = 0, maxSlopeAngle = 0, upOffset = 0;
  };
  // A random map object of the package: one template, turned about up at random, a copy without a
  // valid position left out.
  struct DecorativeObject : RandomMapObject {};

  // Appends the placements to the random objects of the stages they name, after each stage's own;
  // changes no stage unless every placement and stage is sound. The stages' new lists are copies
  // the build owns.
  static void AddToStages(VantreloMapBuild& build, VantreloExternalMapData* map,
                          const std::vector<std::optional<Placement>>* placements);
};
