/*
 * Puts objects on the tiles of a generated tile stage and fits the two border slabs around a world
 * box. One pass narrows a shared list of candidate tiles: map-specific objects take theirs first,
 * then decorations draw from what remains. The boss object stands apart from this, on the last
 * tile. Templates are looked up by name through the stage assets and services, and a name that
 * finds nothing places nothing.
 */
#include "world/stage_objects.h"

#include <algorithm>
#include <numeric>

#include "core/data/map_data.h"
#include "core/util/my_random.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "world/procedural_tile_generation.h"
#include "world/stage_services.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

void GenerateTileObjects::Generate(const std::vector<engine::Handle<ProceduralTile>>& allFlatTiles,
                                   const StageData& stageData) {
  if (GameObject* old = tileObjectsParent.get()) engine::DestroyImmediate(old);
  GameObject* parent = GameObject::Create("TileObjectsParent");
  tileObjectsParent = parent;
  placedBossObject = nullptr;
  if (allFlatTiles.size() < 2) return;  // no tile besides the start: nothing to put anywhere

  std::vector<ProceduralTile*> available;
  // Start and boss tiles are kept out: of five tiles, 1 to 3 are candidates and 4 is the boss
  // tile. Dead handles are skipped.
  for (std::size_t i = 1; i + 1 < allFlatTiles.size(); ++i)
    if (ProceduralTile* t = allFlatTiles[i].get()) available.push_back(t);
  ProceduralTile* bossTile = allFlatTiles.back().get();

  // A stage without an entry gets empty lists and a ratio of 0, so it still receives its boss
  // object.
  static const StageTilePrefabs kNone;
  const StageTilePrefabs* found = StageAssets::FindTilePrefabs(stageData.name);
  const StageTilePrefabs& prefabs = found ? *found : kNone;
  MapSpecificTiles(available, prefabs);

  if (bossTile) {
    const Vector3 at = bossTile->transform().position();
    const MapData* map = StageServices::CurrentMap();
    // On this map a missing portal template means no boss object; the spawners below are not a
    // fallback.
    if (map && map->eMap == EMap::Graveyard) {
      if (GameObject* t = graveyardBossPortal.get()) {
        const Vector3 back(-bossTile->parentDir.x, 0, -bossTile->parentDir.z);
        placedBossObject = engine::Instantiate(*t, at, Quaternion::LookRotation(back, Vector3::up));
      }
    } else if (GameObject* t = StageServices::IsLastStage() ? bossSpawnerFinal.get() : bossSpawner.get()) {
      placedBossObject = engine::Instantiate(*t, at, t->transform().rotation());
    }
  }

  if (prefabs.flatTilePrefabs.empty()) return;
  engine::SystemRandom& random = MyRandom::Get();
  // Rounds down, after the map-specific tiles are gone: ratio 0.25 with 10 tiles left gives 2.
  const int count = static_cast<int>(prefabs.populateTilesRatio * static_cast<float>(available.size()));
  std::vector<Vector3> positions;
  for (int i = 0; i < count && !available.empty(); ++i) {
    const int index = random.Next(static_cast<int>(available.size()));
    positions.push_back(available[static_cast<std::size_t>(index)]->transform().position());
    // Drawing without replacement keeps two decorations off one tile.
    available.erase(available.begin() + index);
  }
  for (const Vector3& p : positions) {
    const std::string& name =
        prefabs.flatTilePrefabs[static_cast<std::size_t>(random.Next(static_cast<int>(prefabs.flatTilePrefabs.size())))];
    GameObject* t = StageAssets::PropTemplate(name);
    if (!t) continue;
    GameObject* go = engine::Instantiate(*t, p, t->transform().rotation());
    // Replaces the template's rotation with a random yaw, taken from a different generator than
    // the tile and template draws.
    go->transform().SetLocalRotation(Quaternion::Euler(0, engine::Random::Range(0.0f, 360.0f), 0));
    go->SetActive(true);
    go->transform().SetParent(&parent->transform(), true);
  }
  // Mesh parts that are not static leave their parents so the rest can be batched.
  for (engine::MeshRenderer* r : parent->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    GameObject& part = r->gameObject();
    if (!part.transform().parent() || part.isStatic() || (engine::Tags::Exists("Ignore") && part.CompareTag("Ignore")))
      continue;
    part.transform().SetParent(nullptr, true);
  }
  // Comes after the loop above, so the parts that must stay movable are no longer under the
  // parent.
  parent->SetStatic(true);
}

// Picks up to numSpecificTiles random flat tiles and removes them from `available`, so no
// decoration lands on them.
void GenerateTileObjects::MapSpecificTiles(std::vector<ProceduralTile*>& available, const StageTilePrefabs& prefabs) {
  if (prefabs.mapSpecificTilesPrefabs.empty()) return;
  // A template of the layers above by that name (the graveyard's coffins) before the plain prop.
  GameObject* t = StageServices::FindTemplate(prefabs.mapSpecificTilesPrefabs.front());
  const int n = static_cast<int>(available.size());
  std::vector<std::pair<float, int>> keyed;
  for (int i = 0; i < n; ++i) keyed.push_back({engine::Random::value(), i});
  // Sorting by random key shuffles the indices. If they come out as 3, 0, 4, 1, 2 and two tiles
  // are wanted, 3 is passed over as the first entry, 0 by the check below, and 4 and 1 are taken
  // if flat.
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<ProceduralTile*> used;
  for (std::size_t k = 1; k < keyed.size(); ++k) {
    if (static_cast<int>(used.size()) >= prefabs.numSpecificTiles) break;
    const int index = keyed[k].second;
    // The object faces along the preceding tile's direction, and index 0 has no predecessor.
    if (index == 0) continue;
    ProceduralTile* tile = available[static_cast<std::size_t>(index)];
    ProceduralTile* before = available[static_cast<std::size_t>(index - 1)];
    if (!tile->isFlat) continue;
    if (t)
      engine::Instantiate(*t, tile->transform().position(),
                          Quaternion::LookRotation(Vector3(before->dir.x, 0, before->dir.z), Vector3::up));
    // The tile counts as used even when no template was found.
    used.push_back(tile);
  }
  // Erased only now, because the loop's indices and its index - 1 lookup need the list unchanged.
  available.erase(std::remove_if(available.begin(), available.end(),
                                 [&](ProceduralTile* a) { return std::find(used.begin(), used.end(), a) != used.end(); }),
                  available.end());
}

void MapEdges::Set(Vector3 worldCenter, Vector3 worldSize, const StageData& stageData) {
  gameObject().SetActive(true);
  engine::Material* m = StageAssets::FindMaterial(stageData.triplanarMaterial);
  if (engine::MeshRenderer* bot = edgeBot.get()) {
    bot->gameObject().SetActive(true);
    bot->transform().SetPosition(worldCenter - Vector3(0, worldSize.y / 2, 0));
    // Half the world size on each axis: a world of (100, 40, 100) scales this slab to (50, 20, 50)
    // and centres it 20 below the middle.
    bot->transform().SetLocalScale(worldSize / 2);
    bot->SetSharedMaterial(m);
  }
  if (engine::MeshRenderer* top = edgeTop.get()) {
    top->gameObject().SetActive(true);
    top->transform().SetPosition(worldCenter + Vector3(0, worldSize.y / 2, 0));
    // Only x and z follow the world; the top slab keeps its own thickness.
    top->transform().SetLocalScale(Vector3(worldSize.x / 2, top->transform().localScale().y, worldSize.z / 2));
    top->SetSharedMaterial(m);
  }
}

