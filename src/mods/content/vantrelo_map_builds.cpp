/*
 * Turns a recipe into a new map record by copying a template and pointing the copied stages at
 * altered assets. Each Create checks recipe and template before it makes anything, then runs its
 * steps through Building: MakeMap creates the record with empty stage slots, CopyStage supplies
 * each stage, and changed terrain, noise, parameters and materials go into StageAssets under
 * prefixed names that the stage then refers to. What is made goes into the build's `owned` list,
 * which Dispose walks backwards. AddToStages runs on a map whose stages are already filled and
 * registers its lists with the same build.
 */
#include "mods/content/vantrelo_map_builds.h"

#include <cmath>
#include <set>

#include "engine/text/text.h"
#include "mods/content/android_content_mods.h"

namespace {

using Build = VantreloMapBuild;

// Marks bad input by type: a failed StageAssets registration throws std::runtime_error instead,
// which is unrelated to MapBuildError, so a catch for one does not take the other.
[[noreturn]] void Refuse(const char* message) {
  throw MapBuildError(message);
}

bool In(double f, double min, double max) {
  return AndroidContentMods::Finite(f, min, max);
}

bool RecipeText(const std::string& text, int max) {
  return AndroidContentMods::Text(std::optional<std::string>(text), max);
}

// CopyStage divides by stageTime, so a stage without a timeline, or with a time below 1, has to be
// refused before any copying starts.
bool SoundTimeline(const StageData& stage) {
  return stage.stageTimeline && In(stage.stageTimeline->stageTime, 1, 100000);
}

// Runs a build step; on any failure the build disposes itself and the error goes on.
template <class B, class F>
std::unique_ptr<B> Building(F&& steps) {
  auto build = std::make_unique<B>();
  try {
    steps(*build);
  } catch (...) {
    // The destructor is defaulted and does not take names out of StageAssets, so the cleanup has
    // to be called here. The bare `throw` keeps the exception's own type, and a MapBuildError
    // reaches the caller as one.
    build->Dispose();
    throw;
  }
  return build;
}

}  // namespace

// ---- VantreloMapBuild ----------------------------------------------------------------------------

VantreloMapBuild::VantreloMapBuild() {
  // Process scope: every build's copies get names of their own, so two maps never share one.
  static int builds = 0;
  prefix_ = engine::Format("content{0}:", ++builds);
}

void VantreloMapBuild::Dispose() {
  // Last first matters for materials: the clone is registered before the StageAssets name that
  // refers to it, so walking backwards removes the name while the material still exists and
  // destroys the material after it.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    switch (it->kind) {
      case Owned::Kind::Record:
        it->record.reset();
        break;
      case Owned::Kind::StageAssetsCopy:
        StageAssets::RemoveCopy(it->copy, it->name);
        break;
      case Owned::Kind::Material:
        if (engine::Material* m = it->material.get()) engine::DestroyAsset(m);
        break;
    }
  }
  owned.clear();
  Map.reset();
}

// Callers wrap this directly around Clone, so the new material is already on the list when a later
// step throws.
engine::Material* VantreloMapBuild::Own(engine::Material* material) {
  Owned entry;
  entry.kind = Owned::Kind::Material;
  entry.material = material;
  owned.push_back(std::move(entry));
  return material;
}

std::string VantreloMapBuild::CopyName(const std::string& original) const {
  return prefix_ + original;
}

// Handles the three plain records. Only the pointer that matches `kind` is read, and it is
// dereferenced without a check, so it must not be null; the other two may be. Materials and random
// object lists are registered by their own code.
std::string VantreloMapBuild::OwnCopy(StageAssets::Copy kind, const std::string& original,
                                      const MapParameters* parameters, const NoiseData* noise,
                                      const TerrainData* terrain) {
  const std::string name = CopyName(original);
  engine::Status added;
  switch (kind) {
    case StageAssets::Copy::MapParameters: {
      MapParameters copy = *parameters;
      copy.name = name;
      added = StageAssets::AddMapParameters(copy);
      break;
    }
    case StageAssets::Copy::Noise: {
      NoiseData copy = *noise;
      copy.name = name;
      added = StageAssets::AddNoise(copy);
      break;
    }
    case StageAssets::Copy::Terrain: {
      TerrainData copy = *terrain;
      copy.name = name;
      added = StageAssets::AddTerrain(copy);
      break;
    }
    default:
      throw std::logic_error("OwnCopy: not a record copy");
  }
  // Checked before the entry is added, so Dispose does not try to remove a name that this call
  // failed to register.
  if (!added) throw std::runtime_error(added.message());
  Owned entry;
  entry.kind = Owned::Kind::StageAssetsCopy;
  entry.copy = kind;
  entry.name = name;
  owned.push_back(std::move(entry));
  return name;
}

void VantreloMapBuild::MakeMap(const MapData& templ, const std::string& name, const std::string& description,
                               const std::string& icon, float stageDuration) {
  Map = Own(std::make_shared<VantreloExternalMapData>());
  VantreloExternalMapData& m = *Map;
  m.isEnabled = true;
  m.displayName = name;
  m.description = description;
  m.icon = icon;
  m.mapIconBig = icon;
  m.enemyPoolMap = templ.eMap;
  m.stageDuration = stageDuration;
  m.mapType = templ.mapType;
  m.unlockOrder = templ.unlockOrder;
  m.shrines = templ.shrines;
  m.randomObjectsOverride = templ.randomObjectsOverride;
  m.numShrinesMultiplier = templ.numShrinesMultiplier;
  m.numChestsMultiplier = templ.numChestsMultiplier;
  m.numShrinesPotsAndOtherMultiplier = templ.numShrinesPotsAndOtherMultiplier;
  m.ambience = templ.ambience;
  m.musicTracks = templ.musicTracks;
  m.bossTrack = templ.bossTrack;
  m.isWaterDamaging = templ.isWaterDamaging;
  m.finalStageMaterial = templ.finalStageMaterial;
  // As many null slots as the template has stages. They stay null until Create fills them by
  // index, so MakeMap has to run before the stage loop.
  m.stages = std::vector<std::shared_ptr<StageData>>(templ.stages ? templ.stages->size() : 0);
}

std::shared_ptr<StageData> VantreloMapBuild::CopyStage(const StageData& stage, float stageDuration) {
  // The stage keeps its name: its tile templates are found by it.
  auto copy = Own(std::make_shared<StageData>(stage));
  // Copying StageData copies just the pointer to the timeline. Without a timeline of its own, the
  // scaling below would change the template.
  copy->stageTimeline = Own(std::make_shared<StageTimeline>(*stage.stageTimeline));
  copy->challenges.clear();
  StageTimeline& t = *copy->stageTimeline;
  // The whole plan (waves, bosses, the final swarm) keeps its shape on the new length.
  const float factor = stageDuration / t.stageTime;
  // The factor is taken before stageTime is overwritten. For a template of 600 and a recipe of 900
  // it is 1.5: an event at minute 4 moves to minute 6 and a duration of 30 becomes 45. Being a
  // plain ratio, it fits fields in minutes and in other units alike.
  t.stageTime = stageDuration;
  t.checkNewEnemyInterval *= factor;
  for (TimelineEvent& e : t.events) {
    e.timeMinutes *= factor;
    e.duration *= factor;
  }
  return copy;
}

// ---- VantreloMeshMapBuild ------------------------------------------------------------------------

std::unique_ptr<VantreloMeshMapBuild> VantreloMeshMapBuild::Create(const MapData* templ,
                                                                   const VantreloMeshMapRecipe* recipe,
                                                                   const std::string& icon,
                                                                   engine::Texture2D* ground,
                                                                   engine::Texture2D* wall) {
  if (!templ || templ->eMap != EMap::Desert || templ->mapType != EMapType::ProceduralMesh || !templ->stages ||
      templ->stages->size() != 3 || !recipe || icon.empty() || !RecipeText(recipe->name, 80) ||
      !RecipeText(recipe->description, 500) || !In(recipe->noiseScale, 25, 250) ||
      !In(recipe->heightMultiplier, 1, 20) || !In(recipe->mapScale, 0.75, 1.25) ||
      !In(recipe->stageDuration, 60, 1800))
    Refuse("Invalid mesh map recipe");
  // The assets that the steps look up are resolved here first, which is why the steps dereference
  // the results of the Find calls without a check. A broken third stage is thus refused before the
  // first is copied.
  for (const auto& stage : *templ->stages) {
    const TerrainData* terrain = stage ? StageAssets::FindTerrain(stage->proceduralTerrainData) : nullptr;
    if (!stage || !terrain || terrain->heightCurve.keys.empty() ||
        !StageAssets::FindNoise(stage->proceduralNoiseData) ||
        !StageAssets::FindMaterial(stage->triplanarMaterial) || !SoundTimeline(*stage))
      Refuse("Incomplete mesh map template");
  }
  return Building<VantreloMeshMapBuild>([&](VantreloMeshMapBuild& b) {
    b.MakeMap(*templ, recipe->name, recipe->description, icon, recipe->stageDuration);
    // Stages that shared a terrain material share its copy.
    std::map<std::string, std::string> materials;
    for (std::size_t j = 0; j < templ->stages->size(); ++j) {
      const StageData& source = *(*templ->stages)[j];
      auto stage = b.CopyStage(source, recipe->stageDuration);
      TerrainData terrain = *StageAssets::FindTerrain(source.proceduralTerrainData);
      terrain.heightMultiplier = recipe->heightMultiplier;
      stage->proceduralTerrainData =
          b.OwnCopy(StageAssets::Copy::Terrain, source.proceduralTerrainData, nullptr, nullptr, &terrain);
      NoiseData noise = *StageAssets::FindNoise(source.proceduralNoiseData);
      noise.noiseScale = recipe->noiseScale;
      stage->proceduralNoiseData =
          b.OwnCopy(StageAssets::Copy::Noise, source.proceduralNoiseData, nullptr, &noise, nullptr);
      stage->proceduralMapScale = recipe->mapScale;
      if (ground || wall) {
        // Keyed by the template's material name. If the three stages name A, A and B, the first
        // and third make a clone and the second takes the name already made.
        auto found = materials.find(source.triplanarMaterial);
        if (found == materials.end()) {
          engine::Material* copy =
              b.Own(engine::Material::Clone(*StageAssets::FindMaterial(source.triplanarMaterial)));
          const std::string name = b.CopyName(source.triplanarMaterial);
          copy->SetName(name);
          if (ground) {
            // Both properties must exist before either is set. The clone is already in `owned`, so
            // refusing here does not leave it behind.
            if (!copy->HasProperty("_MainTex") || !copy->HasProperty("_BelowYTexture"))
              Refuse("Unsupported mesh ground shader");
            copy->SetTexture("_MainTex", ground);
            copy->SetTexture("_BelowYTexture", ground);
          }
          if (wall) {
            if (!copy->HasProperty("_MainTexSide")) Refuse("Unsupported mesh wall shader");
            copy->SetTexture("_MainTexSide", wall);
          }
          if (engine::Status added = StageAssets::AddMaterial(name, copy); !added)
            throw std::runtime_error(added.message());
          // Added after the clone's own entry, so that Dispose takes the name away first.
          Owned entry;
          entry.kind = Owned::Kind::StageAssetsCopy;
          entry.copy = StageAssets::Copy::Material;
          entry.name = name;
          b.owned.push_back(std::move(entry));
          found = materials.emplace(source.triplanarMaterial, name).first;
        }
        stage->triplanarMaterial = found->second;
      }
      (*b.Map->stages)[j] = stage;
    }
  });
}

// ---- VantreloProceduralMapBuild ------------------------------------------------------------------

std::unique_ptr<VantreloProceduralMapBuild> VantreloProceduralMapBuild::Create(
    const MapData* templ, const VantreloProceduralMapRecipe* recipe, const std::string& icon,
    engine::Texture2D* ground, engine::Texture2D* wall) {
  if (!templ || templ->eMap != EMap::Forest || templ->mapType != EMapType::Tiles || !templ->stages ||
      templ->stages->size() != 3 || !recipe || icon.empty() || !RecipeText(recipe->name, 80) ||
      !RecipeText(recipe->description, 500) || recipe->tileGridSize < 7 || recipe->tileGridSize > 20 ||
      !In(recipe->volatility, 0, 2) || !In(recipe->slopeStrength, -1, 1) || !In(recipe->flatMapBias, -1, 1) ||
      !In(recipe->stageDuration, 60, 1800))
    Refuse("Invalid procedural map recipe");
  // Tile prefabs are looked up by the stage's name, which CopyStage leaves as it is, so finding
  // them for the template's stage also covers the copy.
  for (const auto& stage : *templ->stages)
    if (!stage || !StageAssets::FindMapParameters(stage->mapParameters) ||
        !StageAssets::FindTilePrefabs(stage->name) || !SoundTimeline(*stage))
      Refuse("Incomplete procedural map template");
  return Building<VantreloProceduralMapBuild>([&](VantreloProceduralMapBuild& b) {
    b.MakeMap(*templ, recipe->name, recipe->description, icon, recipe->stageDuration);
    std::map<std::string, std::string> groundReplacements, wallReplacements;
    // These run across all stages: one stage without a usable ground or wall material is accepted
    // as long as another one has it.
    bool groundTaken = false, wallTaken = false;
    for (std::size_t j = 0; j < templ->stages->size(); ++j) {
      const StageData& source = *(*templ->stages)[j];
      auto stage = b.CopyStage(source, recipe->stageDuration);
      // Our stages lower their grass to the heights of their own floors; a package's map keeps the
      // grass it has always had (its floors show the ground it brings).
      stage->grassYThreshold = StageData{}.grassYThreshold;
      if (ground && !source.flatMaterials.empty()) {
        // Rewrites the copy's list in place. A name that cannot be found becomes an empty string
        // and does not count as a replacement.
        for (std::string& material : stage->flatMaterials) {
          material = b.ReplaceTexture(material, ground, groundReplacements);
          groundTaken = groundTaken || !material.empty();
        }
      }
      if (wall) {
        for (std::string* material : {&stage->m_fillMiddle, &stage->m_fillTop, &stage->m_fillMiddleEdge,
                                      &stage->m_fillTopEdge, &stage->m_stairs}) {
          *material = b.ReplaceTexture(*material, wall, wallReplacements);
          wallTaken = wallTaken || !material->empty();
        }
      }
      MapParameters parameters = *StageAssets::FindMapParameters(source.mapParameters);
      parameters.size = recipe->tileGridSize;
      parameters.volatility = recipe->volatility;
      parameters.slopeStrength = recipe->slopeStrength;
      parameters.flatMapBias = recipe->flatMapBias;
      stage->mapParameters =
          b.OwnCopy(StageAssets::Copy::MapParameters, source.mapParameters, &parameters, nullptr, nullptr);
      (*b.Map->stages)[j] = stage;
    }
    // Can only be judged after the last stage. The throw passes through Building, which takes down
    // the finished stages too.
    if (ground && !groundTaken) Refuse("No ground materials in template");
    if (wall && !wallTaken) Refuse("No wall materials in template");
  });
}

std::string VantreloProceduralMapBuild::ReplaceTexture(const std::string& material,
                                                       engine::Texture2D* texture,
                                                       std::map<std::string, std::string>& replacements) {
  if (material.empty()) return {};
  if (auto it = replacements.find(material); it != replacements.end()) return it->second;
  engine::Material* source = StageAssets::FindMaterial(material);
  // An unknown material is not an error here; the caller's taken flags decide whether the whole
  // map got any replacement.
  if (!source) return {};
  engine::Material* copy = Own(engine::Material::Clone(*source));
  bool took = false;
  // Sets each of these the copy has rather than stopping at the first: with "_MainTex" and
  // "_BaseMap" present, both get the texture.
  for (const char* property : {"_MainTex", "_BaseMap", "_AlbedoMap"}) {
    if (!copy->HasProperty(property)) continue;
    copy->SetTexture(property, texture);
    took = true;
  }
  if (!took) Refuse("Terrain material has no supported texture property");
  const std::string name = CopyName(material);
  copy->SetName(name);
  if (engine::Status added = StageAssets::AddMaterial(name, copy); !added)
    throw std::runtime_error(added.message());
  Owned entry;
  entry.kind = Owned::Kind::StageAssetsCopy;
  entry.copy = StageAssets::Copy::Material;
  entry.name = name;
  owned.push_back(std::move(entry));
  replacements.emplace(material, name);
  return name;
}

// ---- VantreloMapObjects --------------------------------------------------------------------------

void VantreloMapObjects::AddToStages(VantreloMapBuild& build, VantreloExternalMapData* map,
                                     const std::vector<std::optional<Placement>>* placements) {
  if (!map || !placements || !map->stages || placements->empty() || placements->size() > 8)
    Refuse("Invalid map objects");
  const int stageCount = static_cast<int>(map->stages->size());
  std::vector<DecorativeObject> objects;
  std::vector<std::set<int>> masks;
  for (const auto& p : *placements) {
    // scaleMax is checked against this placement's own scaleMin, so a pair such as 2 and 1.5 is
    // refused. An empty optional is refused as well, before it is read.
    if (!p || !p->prefab || !p->prefab->GetComponentInChildren<engine::Renderer>(true) || p->amount < 1 ||
        p->amount > 64 || !In(p->scaleMin, 0.1, 10) || !In(p->scaleMax, p->scaleMin, 10) ||
        !In(p->checkRadius, 0.1, 20) || !In(p->maxSlopeAngle, 0, 60) || !In(p->upOffset, -10, 10))
      Refuse("Invalid map object placement");
    std::set<int> mask;
    // A mask holds the 1-based numbers of the stages that get this placement. On a map of three
    // stages, {1, 3} leaves stage 2 out, and no list at all gives {1, 2, 3}.
    if (!p->stages) {
      for (int s = 1; s <= stageCount; ++s) mask.insert(s);
    } else {
      if (p->stages->empty() || static_cast<int>(p->stages->size()) > stageCount)
        Refuse("Invalid map object stages");
      // insert reports false for a number already present, so {2, 2} is refused.
      for (int s : *p->stages)
        if (s < 1 || s > stageCount || !mask.insert(s).second) Refuse("Invalid map object stages");
    }
    DecorativeObject o;
    o.templates = {p->prefab->name()};
    o.amount = p->amount;
    o.maxAmount = 0;
    o.checkRadius = p->checkRadius;
    o.scaleMin = p->scaleMin;
    o.scaleMax = p->scaleMax;
    o.maxSlopeAngle = p->maxSlopeAngle;
    o.upOffset = p->upOffset;
    o.randomRotationVector = engine::Vector3(0, 1, 0);
    o.alignWithNormal = false;
    objects.push_back(std::move(o));
    masks.push_back(std::move(mask));
  }
  // Every stage's new list first; only then does any stage take its own.
  std::vector<std::vector<RandomMapObject>> lists;
  for (int s = 1; s <= stageCount; ++s) {
    const auto& stage = (*map->stages)[static_cast<std::size_t>(s - 1)];
    if (!stage) Refuse("Missing map stage");
    std::vector<RandomMapObject> list;
    if (const auto* present = StageAssets::FindRandomObjects(stage->randomMapObjects)) list = *present;
    // Only the RandomMapObject part is copied into the list; DecorativeObject adds no fields, so
    // nothing is lost.
    for (std::size_t k = 0; k < objects.size(); ++k)
      if (masks[k].count(s)) list.push_back(objects[k]);
    lists.push_back(std::move(list));
  }
  for (int s = 1; s <= stageCount; ++s) {
    StageData& stage = *(*map->stages)[static_cast<std::size_t>(s - 1)];
    // For stage 1 of a build with the prefix "content2:" this is "content2:objects1".
    const std::string name = build.CopyName(engine::Format("objects{0}", s));
    if (engine::Status added =
            StageAssets::AddRandomObjects(name, std::move(lists[static_cast<std::size_t>(s - 1)]));
        !added)
      throw std::runtime_error(added.message());
    VantreloMapBuild::Owned entry;
    entry.kind = VantreloMapBuild::Owned::Kind::StageAssetsCopy;
    entry.copy = StageAssets::Copy::RandomObjects;
    entry.name = name;
    build.owned.push_back(std::move(entry));
    stage.randomMapObjects = name;
  }
}
