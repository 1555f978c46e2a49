/*
 * Fills a stage with objects by repeating one pattern: search for a ground point, pick a template,
 * instantiate it, pose it to the ground normal and record it. RandomObjectPlacer works from data
 * entries inside center and size, while SpawnInteractables handles rails, chests, shrines and the
 * quest object inside the area given to SetArea. Both boxes must be set before anything is placed.
 * A failed search uses up its attempt, so the counts are upper limits. Because random draws happen
 * along the way, reordering steps changes what a seed produces.
 */
#include "world/object_placement.h"

#include <string>

#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/util/my_random.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "world/ground_search.h"
#include "world/rail.h"
#include "world/stage_services.h"

using engine::GameObject;
using engine::Mathf;
using engine::Quaternion;
using engine::Random;
using engine::Vector3;

namespace {

// Gathers static objects under one parent that is batched as a whole.
void Batch(const std::string& name, const std::vector<GameObject*>& objects) {
  // Without this check an empty parent would be left in the scene.
  if (objects.empty()) return;
  GameObject* parent = GameObject::Create(name);
  for (GameObject* go : objects) go->transform().SetParent(&parent->transform(), true);
  // Set after the children are attached, so the parent already holds the whole group when it is
  // marked.
  parent->SetStatic(true);
}

}  // namespace

void RandomObjectPlacer::Generate(const std::vector<RandomMapObject>& objects, float amountMultiplier) {
  for (const RandomMapObject& entry : objects) Place(entry, amountMultiplier);
}

void RandomObjectPlacer::Place(const RandomMapObject& entry, float amountMultiplier) {
  const std::string& name = entry.Name();
  if (StageServices::EnableSilverPots() == 0 && (name == "PotSmallSilver" || name == "PotBigSilver")) return;
  int extra = 0;
  if (name == "PotSmall") extra = StageServices::ExtraPotsSmall();
  else if (name == "PotBig") extra = StageServices::ExtraPotsBig();
  // The extra pots are added after the multiplier and are not scaled by it: amount 10 at 1.5 with
  // 3 extra gives 18.
  const int n = extra + Mathf::RoundToInt(static_cast<float>(entry.GetAmount()) * amountMultiplier);
  if (entry.templates.empty()) return;

  const int mask = StageServices::GroundAndObjectsMask();
  const Vector3 v = entry.randomRotationVector;
  std::vector<GameObject*> statics;
  for (int i = 0; i < n; ++i) {
    // The scale is drawn before the search because the free space needed grows with it:
    // checkRadius 2 at scale 1.5 searches with 3.
    const float s = Random::Range(entry.scaleMin, entry.scaleMax);
    Vector3 normal;
    const Vector3 point = GroundSearch::GetObjectSpawnPosition(center + Vector3(0, 999, 0), size, s * entry.checkRadius,
                                                               mask, normal, 50, true, false, entry.maxSlopeAngle, 0);
    // No retry beyond the search's own 50 tries, so fewer than n objects may appear.
    if (GroundSearch::IsInvalid(point)) continue;
    const std::string& pick =
        entry.templates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(entry.templates.size())))];
    GameObject* t = StageServices::FindTemplate(pick);
    if (!t) continue;
    // The lift is multiplied by the scale as well, so objects of different sizes sit at the same
    // relative height.
    GameObject* go = engine::Instantiate(*t, point + Vector3(0, s * entry.upOffset, 0), t->transform().rotation());
    go->SetActive(true);
    engine::Transform& tr = go->transform();
    if (entry.alignWithNormal) {
      // Points the object's forward axis along the ground normal, so the z angle below spins it
      // about the normal while x and y tilt it away.
      tr.SetRotation(Quaternion::LookRotation(normal));
      const float x = v.x * Random::Range(0.0f, 360.0f);
      // The angles are drawn one per statement to fix their order. A zero component in v switches
      // that axis off but still uses up a draw.
      const float y = Random::Range(-180 * v.y, 180 * v.y);
      const float z = v.z * Random::Range(0.0f, 360.0f);
      tr.Rotate(x, y, z, engine::Space::Self);
    } else {
      // Here the random turn is added to the rotation inherited from the template, and the
      // ground's slope is ignored.
      const Vector3 e = tr.eulerAngles();
      const float x = e.x + v.x * Random::Range(0.0f, 360.0f);
      const float y = e.y + v.y * Random::Range(0.0f, 360.0f);
      const float z = e.z + v.z * Random::Range(0.0f, 360.0f);
      tr.SetRotation(Quaternion::Euler(x, y, z));
    }
    // Multiplies the template's own scale instead of replacing it.
    tr.SetLocalScale(tr.localScale() * s);
    placed.push_back(go);
    // Movable objects stay out of the batch, since their parent is made static as a whole.
    if (go->isStatic()) statics.push_back(go);
  }
  if (!statics.empty()) Batch("RandomObjectsParent" + std::to_string(index++), statics);
}

void RandomObjectPlacer::GenerateInteractables(const MapData& mapData) {
  // The entry belongs to this stage's scene, so the extra shrines last for this stage only.
  chargeShrineSpawns.amount += StageServices::ExtraShrines();
  const float m = mapData.numShrinesPotsAndOtherMultiplier;
  // Shrines go first, so they get their choice of ground before the more general objects.
  Place(chargeShrineSpawns, m);
  Place(greedShrineSpawns, m);
  const std::vector<RandomMapObject>* override =
      mapData.randomObjectsOverride.empty() ? nullptr : StageAssets::FindRandomObjects(mapData.randomObjectsOverride);
  // An override that cannot be found or is empty falls back to the placer's own list.
  Generate(override && !override->empty() ? *override : randomObjects, m);
}

// ---- SpawnInteractables -------------------------------------------------------------------------

void SpawnInteractables::SetArea(Vector3 area, Vector3 center, float magnitude) {
  worldArea = area;
  worldCenter = center;
  areaMagnitude = magnitude;
}

Vector3 SpawnInteractables::Search(float checkRadius, int attempts, bool onlyGround, Vector3& normal) const {
  // Slope limit 44 stands where Place passes an entry's maxSlopeAngle, so all interactables share
  // one limit.
  return GroundSearch::GetObjectSpawnPosition(worldCenter, worldArea, checkRadius, StageServices::GroundAndObjectsMask(),
                                              normal, attempts, onlyGround, false, 44, 0);
}

void SpawnInteractables::SpawnShit() {
  SpawnRails();
  SpawnChests();
  SpawnShrines();
  SpawnOther();
}

void SpawnInteractables::SpawnRails() {
  std::vector<GameObject*> statics;
  for (int pass = 0; pass < numRails && !rails.empty(); ++pass) {
    // A failed attempt moves on to the next of the pass's five and draws a new point.
    for (int attempt = 0; attempt < 5; ++attempt) {
      Vector3 n;
      const Vector3 point = Search(1, 50, true, n);
      if (GroundSearch::IsInvalid(point)) continue;
      GameObject* t = rails[static_cast<std::size_t>(Random::Range(0, static_cast<int>(rails.size())))].get();
      if (!t) continue;
      GameObject* go = engine::Instantiate(*t, point, t->transform().rotation());
      go->SetActive(true);
      // The cross product below needs an axis that is not parallel to the normal, so z replaces x
      // when the normal points almost along x.
      const Vector3 r = Vector3::Dot(n, Vector3(1, 0, 0)) > 0.99f ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
      const Vector3 side = Vector3::Cross(n, r);
      const Vector3 tangent = side.magnitude() < 0.00001f ? Vector3::zero : side.normalized();
      // Two cross products flatten r onto the ground plane. For a normal of (0, 1, 0), side is (0,
      // 0, -1) and f is (1, 0, 0), a forward direction at right angles to the normal.
      const Vector3 f0 = Vector3::Cross(tangent, n);
      const Vector3 f = f0.magnitude() < 0.00001f ? Vector3::zero : f0.normalized();
      go->transform().SetRotation(Quaternion::LookRotation(f, n));
      // Local up is the ground normal by now, so this turns the rail without lifting it off the
      // slope.
      go->transform().Rotate(Vector3::up, Random::Range(0.0f, 360.0f), engine::Space::Self);
      Rail* rail = go->GetComponentInChildren<Rail>(true);
      // Asked only after the final pose is set. A template without a Rail component is kept
      // unchecked.
      if (rail && !rail->IsValidPosition()) {
        ++railsDestroyed;
        // Removed at once, not at the end of the frame, so the next search does not meet the
        // rejected rail.
        engine::DestroyImmediate(go);
        continue;
      }
      placedRails.push_back(go);
      if (go->isStatic()) statics.push_back(go);
    }
  }
  Batch("Rails 0", statics);
}

int SpawnInteractables::ChestCount(float chestIncreaseStat, float mapMultiplier, bool turbo, bool noItems) {
  if (noItems) return 0;
  // Turbo replaces the stat-scaled base altogether. The base is rounded but the final product is
  // cut: stat 1.5 gives 69, and a map multiplier of 0.75 turns 51.75 into 51.
  const int base = turbo ? 92 : Mathf::RoundToInt(static_cast<float>(numChestsPerStage) * chestIncreaseStat);
  return static_cast<int>(static_cast<float>(base) * mapMultiplier);
}

int SpawnInteractables::ShrineCount(float mapMultiplier) {
  // Cut down, not rounded: 14 at 1.25 is 17.5 and gives 17.
  return static_cast<int>(mapMultiplier * static_cast<float>(numShrines));
}

void SpawnInteractables::SpawnChests() {
  const MapData* map = StageServices::CurrentMap();
  const int count = ChestCount(StageServices::ChestIncreaseStat(), map ? map->numChestsMultiplier : 1.0f,
                               RunState::HasChallengeModifier("turbo"), RunState::HasChallengeModifier("no_items"));
  GameObject* normalChest = chest.get();
  for (int i = 0; i < count; ++i) {
    Vector3 n;
    const Vector3 point = Search(0.5f, 50, true, n);
    if (GroundSearch::IsInvalid(point)) continue;
    // Rolled only once a point is found, so failed searches take nothing from the shared
    // generator. At 0.05 about one chest in twenty is free.
    GameObject* t = MyRandom::Get().NextDouble() < chanceForFreeChest ? chestFree.get() : normalChest;
    if (!t) continue;
    const Quaternion rotation = normalChest ? normalChest->transform().rotation() : t->transform().rotation();
    GameObject* go = engine::Instantiate(*t, point, rotation);
    go->SetActive(true);
    // Replaces the rotation given to Instantiate: the chest's forward axis follows the ground
    // normal.
    go->transform().SetRotation(Quaternion::LookRotation(n, Vector3::up));
    placedChests.push_back(go);
  }
}

void SpawnInteractables::SpawnShrines() {
  const MapData* map = StageServices::CurrentMap();
  if (!map) return;
  // Cursed shrines join the choice from three lifetime runs on.
  const bool cursedAllowed = StageServices::LifetimeRuns() > 2;
  std::vector<GameObject*> candidates;
  for (const std::string& name : map->shrines) {
    GameObject* t = StageServices::FindTemplate(name);
    if (!t) continue;
    if (!cursedAllowed && StageServices::ContainsCursedShrine(*t)) continue;
    // A name listed twice in the map is added twice and so is twice as likely to be picked.
    candidates.push_back(t);
  }
  // Also guarantees the pick below a non-empty range.
  if (candidates.empty()) return;
  const int count = ShrineCount(map->numShrinesMultiplier);
  const Quaternion chestRotation = chest ? chest->transform().rotation() : Quaternion::identity;
  int placedCount = 0;
  for (int i = 0; i < count; ++i) {
    Vector3 n;
    const Vector3 point = Search(0.5f, 50, true, n);
    if (GroundSearch::IsInvalid(point)) continue;
    GameObject* t = candidates[static_cast<std::size_t>(MyRandom::Get().Next(static_cast<int>(candidates.size())))];
    GameObject* go = engine::Instantiate(*t, point, chestRotation);
    go->SetActive(true);
    engine::Transform& tr = go->transform();
    tr.SetRotation(Quaternion::LookRotation(n, Vector3::up));
    // Forward is the ground normal after the line above, so this is a random spin on the spot.
    tr.Rotate(tr.forward(), Random::Range(0.0f, 360.0f), engine::Space::World);
    placedShrines.push_back(go);
    ++placedCount;
  }
  engine::Log::Info("Shrines spawned: map={0}, count={1}, requested={2}, choices={3}", map->name, placedCount, count,
                    static_cast<int>(candidates.size()));
}

void SpawnInteractables::SpawnOther() {
  if (StageServices::IsAchievementDone("a_bananarang")) return;
  GameObject* t = StageServices::BananaQuestTemplate();
  if (!t) return;
  // A single search with 100 tries; when it fails the stage simply has no quest object.
  Vector3 n;
  const Vector3 point = Search(0.5f, 100, false, n);
  if (GroundSearch::IsInvalid(point)) return;
  GameObject* go = engine::Instantiate(*t, point + Vector3(0, 2, 0), t->transform().rotation());
  go->SetActive(true);
  placedQuest = go;
}
