/*
 * Builds a crypt as a chain of pieces cloned from templates, each joined by its start frame to the
 * end frame of the one before. Generate seeds the random source and starts GenerationRoutine,
 * which creates, places and tests pieces against the boxes of those already committed, and steps
 * back or restarts when they collide. Once the chain is complete, Finish adds up the traversal
 * time, merges the colliders, builds the navigation mesh and raises the finished event. Random
 * draws happen in a fixed order, so any change to that order changes the map a seed yields.
 */
#include "world/rsg_controller.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "core/run_state/run_state.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "world/mesh_collider_combiner.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"

using engine::Bounds;
using engine::GameObject;
using engine::Handle;
using engine::Vector3;

// ---- Pieces -------------------------------------------------------------------------------------

void RsgPiece::Mirror() {
  // SetCollider and GetBounds read this flag, so a piece has to be mirrored before either of them
  // runs.
  mirrored = true;
  if (GameObject* visual = children.get()) visual->transform().SetLocalScale(Vector3(-1, 1, 1));
}

// Gives the piece its floor as collision mesh. A mirrored piece gets a flipped copy of the
// vertices, because Mirror puts its negative scale on the visual child alone.
void RsgPiece::SetCollider() {
  engine::MeshCollider* collider = newCollider.get();
  engine::MeshFilter* filter = meshFilter.get();
  engine::Mesh* floor = filter ? filter->sharedMesh.get() : nullptr;
  if (!collider || !floor) return;
  if (!mirrored) {
    collider->SetSharedMesh(ToTriangleMesh(*floor));
    return;
  }
  // The mirrored copy: every x negated and every triangle turned the other way round, so that its
  // faces still point outwards.
  std::vector<Vector3> vertices = floor->vertices();
  for (Vector3& v : vertices) v.x = -v.x;
  std::vector<int> triangles = floor->triangles();
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i], triangles[i + 2]);
  engine::Mesh* copy = engine::Mesh::Create(floor->name() + " (mirrored)");
  // 16-bit indices reach no further than vertex 65535, so larger meshes need the 32-bit format.
  copy->SetIndexFormat(vertices.size() > 65535 ? engine::IndexFormat::UInt32 : engine::IndexFormat::UInt16);
  copy->SetVertices(vertices);
  copy->SetTriangles(triangles);
  copy->RecalculateNormals();
  copy->RecalculateBounds();
  collider->SetSharedMesh(ToTriangleMesh(*copy));
  // The copy was needed just as input for the collider's triangle mesh.
  engine::DestroyImmediate(copy);
}

namespace {

// The box of the meshes below `object` in its own axes: the parts' positions and turns count, not
// their scale (a mirrored part's flip is not applied).
Bounds MeshBox(GameObject& object) {
  Bounds box;
  bool any = false;
  const engine::Matrix4x4 toLocal =
      engine::Matrix4x4::TRS(object.transform().position(), object.transform().rotation(), Vector3::one)
          .inverse();
  for (engine::MeshFilter* filter : object.GetComponentsInChildren<engine::MeshFilter>(true)) {
    engine::Mesh* mesh = filter->sharedMesh.get();
    if (!mesh || mesh->vertexCount() == 0) continue;
    engine::Transform& t = filter->transform();
    const engine::Matrix4x4 m = toLocal * engine::Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one);
    const Bounds b = mesh->bounds();
    // The bits of corner pick the signs: 5 is binary 101, so +x, -y, +z. All eight corners are
    // transformed because a turned part can reach furthest with any of them.
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 p = b.center + Vector3((corner & 1) ? b.extents.x : -b.extents.x,
                                           (corner & 2) ? b.extents.y : -b.extents.y,
                                           (corner & 4) ? b.extents.z : -b.extents.z);
      const Vector3 q = m.MultiplyPoint3x4(p);
      // The first point starts the box; growing a default box instead could pull its own origin
      // into the result.
      if (!any)
        box = Bounds(q, Vector3::zero);
      else
        box.Encapsulate(q);
      any = true;
    }
  }
  return box;
}

// The world box of a box collider on a turned object.
Bounds WorldBox(const engine::Transform& t, Vector3 center, Vector3 size) {
  const engine::Matrix4x4 m = t.localToWorldMatrix();
  Bounds box(m.MultiplyPoint3x4(center), Vector3::zero);
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 p = center + Vector3((corner & 1) ? size.x * 0.5f : -size.x * 0.5f,
                                       (corner & 2) ? size.y * 0.5f : -size.y * 0.5f,
                                       (corner & 4) ? size.z * 0.5f : -size.z * 0.5f);
    box.Encapsulate(m.MultiplyPoint3x4(p));
  }
  return box;
}

}  // namespace

// Measures the piece once and caches the world box, so it has to be called after the piece stands
// in its place. PlacePiece clears the cache whenever it moves the piece.
Bounds RsgPiece::GetBounds() {
  if (bounds) return *bounds;
  engine::BoxCollider* box = boundsCollider.get();
  if (!box) {
    box = gameObject().AddComponent<engine::BoxCollider>();
    boundsCollider = box;
  }
  // Sized to the piece's meshes as authored, so a mirrored piece flips the centre itself.
  const Bounds local = MeshBox(gameObject());
  Vector3 center = local.center;
  if (mirrored) center.x = -center.x;
  box->SetCenter(center);
  box->SetSize(local.size());
  Bounds world = WorldBox(transform(), center, local.size());
  // Takes 0.025 off every side so that joined pieces do not count as colliding. Two boxes meeting
  // at z = 10 then end at 9.975 and begin at 10.025, while RsgBoxesOverlap would treat a shared
  // plane as an overlap.
  world.SetSize(world.size() - Vector3(0.05f, 0.05f, 0.05f));
  // The box collider just holds the measured size; disabled, it blocks nothing.
  box->SetEnabled(false);
  bounds = world;
  return world;
}

// An explicit lowest point wins over the two frames. A missing frame counts as FLT_MAX, so it
// cannot become the minimum, and a piece with none of the three leaves the running minimum in
// GenerationRoutine unchanged.
float RsgPiece::GetLowestCordY() const {
  if (engine::Transform* low = lowestPoint.get()) return low->position().y;
  const float a = start ? start->position().y : FLT_MAX;
  const float b = end ? end->position().y : FLT_MAX;
  return std::min(a, b);
}

// Boxes overlap when their ranges meet on all three axes. Touching counts: 0..5 and 5..8 overlap
// on an axis.
bool RsgBoxesOverlap(const Bounds& a, const Bounds& b) {
  const Vector3 amin = a.min(), amax = a.max(), bmin = b.min(), bmax = b.max();
  return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
         amax.z >= bmin.z;
}

// ---- Navigation ---------------------------------------------------------------------------------

bool NavMeshSurface::BuildNavMesh(const GameObject& ground) {
  auto* filter = ground.GetComponent<engine::MeshFilter>();
  engine::Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  if (mesh) {
    const engine::Matrix4x4 m = ground.transform().localToWorldMatrix();
    for (Vector3 v : mesh->vertices()) vertices.push_back(m.MultiplyPoint3x4(v));
    triangles = mesh->triangles();
  }
  // Without a mesh both lists are empty, and the builder's result decides what happens.
  const engine::NavMeshSource source{vertices, triangles};
  auto built = engine::NavMeshBuilder::Build(std::span<const engine::NavMeshSource>(&source, 1), settings);
  if (!built) {
    // A repeated failure with the same message is logged once; a successful build clears
    // lastError, so the next failure is logged again.
    if (lastError != built.error().message)
      engine::Log::Error("The crypt's navigation mesh could not be built: {0}", built.error().message);
    lastError = built.error().message;
    data.reset();
    return false;
  }
  lastError.clear();
  data = std::move(built.value());
  return true;
}

// ---- Controller ---------------------------------------------------------------------------------

bool RsgController::CanUseCustomSeed() {
  return !RunState::HasChallengeModifier("crypt");
}

bool RsgController::Generate(int newSeed, EDungeonType type, float& traversalTime) {
  int used = newSeed;
  // A custom seed of 0 means none is set. With newSeed 42 and customSeed 7 the map uses 7, unless
  // the challenge modifier forbids it, in which case it uses 42 and counts as random.
  if (customSeed != 0) {
    const bool canUse = CanUseCustomSeed();
    isCurrentMapRandomSeed = !canUse;
    if (canUse) used = customSeed;
  } else {
    isCurrentMapRandomSeed = true;
  }
  seed = used;
  dungeonType = type;
  random = std::make_unique<ConsistentRandom>(seed);
  generationError.clear();
  // Checked before the start because the routine runs on this object, which has to be active for
  // it.
  if (!gameObject().activeInHierarchy()) {
    generationError = engine::Format("the crypt generator is inactive (seed {0})", seed);
    engine::Log::Error("Crypt generation failed: {0}", generationError);
    return false;
  }
  if (running_) engine::Log::Warning("A crypt generation was started while one is still waiting; both go on");
  StartRoutine(GenerationRoutine());
  // Relies on the routine having run already. With generationDelay at 0 it does not wait, so time
  // and error are final here. With a delay it stops at its first wait: the time is then still 0,
  // and a true result means no error so far.
  traversalTime = totalTraversalTime;
  return generationError.empty();
}

void RsgController::SetTemplatesActive(bool on) {
  for (auto& t : middlePieces)
    if (GameObject* go = t.get()) go->SetActive(on);
  if (GameObject* go = roomStart.get()) go->SetActive(on);
  if (GameObject* go = roomEnd.get()) go->SetActive(on);
}

// Picks the template by position in the chain. With mapLength 6, committed 0 is the start room, 1
// to 6 are random middle pieces and 7 is the end room.
RsgPiece* RsgController::CreatePiece(int committed) {
  const GameObject* source = nullptr;
  if (committed == 0) {
    source = roomStart.get();
  } else if (committed < mapLength + 1) {
    const int index = random->Next(0, static_cast<int>(middlePieces.size()));
    source = middlePieces[static_cast<std::size_t>(index)].get();
  } else {
    source = roomEnd.get();
  }
  if (!source) return nullptr;
  GameObject* go = engine::Instantiate(*source, &transform());
  go->SetActive(true);
  auto* piece = go->GetComponent<RsgPiece>();
  if (!piece) {
    engine::DestroyImmediate(go);
    return nullptr;
  }
  if (committed == 0) {
    rsgStart = go->GetComponent<RsgStart>();
  } else if (committed >= mapLength + 1) {
    // The hook is optional. An end room that collided is created anew, which runs the hook again
    // and replaces rsgEnd.
    const auto& setUp = StageServices::setUpCryptLeave;
    rsgEnd = setUp ? setUp(*go, static_cast<int>(dungeonType)) : nullptr;
  }
  // The draw happens only if the template allows mirroring, and likewise for reversing, so
  // changing those flags on a template shifts all later draws of a seed. Both come before
  // SetCollider, which needs the mirrored state.
  if (piece->mirror && random->NextDouble() >= 0.5) piece->Mirror();
  if (piece->reverse && random->NextDouble() >= 0.5) ReversePiece(*piece);
  piece->SetCollider();
  go->SetName(std::to_string(committed));
  return piece;
}

void RsgController::ReversePiece(RsgPiece& piece) {
  std::swap(piece.start, piece.end);
  // Both frames look along the direction of travel, into the piece at the start and out of it at
  // the end. After the swap they look the wrong way, hence the half turn.
  for (engine::Transform* frame : {piece.start.get(), piece.end.get()})
    if (frame) frame->Rotate(Vector3::up, 180, engine::Space::Self);
  if (engine::Transform* s = piece.start.get()) s->gameObject().SetName("start");
  if (engine::Transform* e = piece.end.get()) e->gameObject().SetName("end");
}

// Puts the piece's start frame onto the previous end frame, in position and heading. Without a
// previous piece it stands at startPosition, unturned.
void RsgController::PlacePiece(RsgPiece& piece, RsgPiece* previous) {
  engine::Transform& t = piece.transform();
  engine::Transform* previousEnd = previous ? previous->end.get() : nullptr;
  const Vector3 target = previousEnd ? previousEnd->position() : startPosition;
  t.SetPosition(target);
  t.SetRotation(previousEnd ? previousEnd->rotation() : engine::Quaternion::identity);
  if (previousEnd && piece.start) {
    // Measured after the piece has taken the previous end's rotation: if its start then looks 90
    // degrees away from the previous end, the piece turns by -90.
    const float angle = Vector3::SignedAngle(previousEnd->forward(), piece.start->forward(), Vector3::up);
    // Whole degrees, halves to the even neighbour, so float noise cannot tilt a corridor.
    t.Rotate(Vector3::up, -std::nearbyint(angle), engine::Space::Self);
  }
  // Has to follow the turn, which swings the start frame around the piece's origin.
  if (piece.start) t.SetPosition(t.position() + (target - piece.start->position()));
  piece.bounds.reset();
}

// Extends the chain by one piece per round. A middle piece is kept if a second one also fits
// behind it; that second piece is then discarded and drawn anew in the next round, so the chain
// does not run into a dead end unnoticed.
engine::Routine RsgController::GenerationRoutine() {
  running_ = true;
  restarts = 0;
  for (;;) {
    SetTemplatesActive(true);
    // Drawn again on every restart from the same random stream, so a retry differs from the failed
    // attempt yet repeats for the same seed.
    mapLength = random->Next(minPieces, maxPieces);
    bounds.clear();
    // Drops the handles without destroying the pieces; removing an earlier map is the job of
    // ClearMap.
    allPieces.clear();
    float lowest = FLT_MAX;
    int committed = 0, collisions = 0;
    totalTraversalTime = 0;
    Handle<RsgPiece> previous;
    bool restart = false;
    while (committed < mapLength + 2) {
      // previous moves on with every slot that fits, so the value from before the round is kept
      // for a retreat.
      const Handle<RsgPiece> rollback = previous;
      std::vector<Handle<RsgPiece>> lookahead;
      bool collided = false;
      const bool single = committed == 0 || committed >= mapLength + 1;
      // Both slots pass the same committed count, so the piece tried behind the last middle piece
      // is another middle piece, not the end room.
      for (int slot = 0; slot < (single ? 1 : 2); ++slot) {
        if (generationDelay > 0) co_await engine::Seconds(generationDelay);
        RsgPiece* piece = CreatePiece(committed);
        if (!piece) {
          generationError = "a crypt piece template is missing or has no RsgPiece";
          break;
        }
        lookahead.emplace_back(piece);
        PlacePiece(*piece, previous.get());
        const Bounds box = piece->GetBounds();
        bool hit = false;
        // Holds committed pieces only; the second slot is not tested against the first.
        for (const Bounds& b : bounds)
          if (RsgBoxesOverlap(box, b)) {
            hit = true;
            break;
          }
        if (hit) {
          collided = true;
          break;
        }
        previous = piece;
      }
      // A template error ends the whole generation, as another try would need the same templates.
      if (!generationError.empty()) {
        for (auto& p : lookahead)
          if (RsgPiece* piece = p.get()) engine::DestroyImmediate(&piece->gameObject());
        break;
      }
      if (!collided) {
        RsgPiece* first = lookahead.front().get();
        lowest = std::min(lowest, first->GetLowestCordY());
        allPieces.emplace_back(first);
        bounds.push_back(first->GetBounds());
        for (std::size_t i = 1; i < lookahead.size(); ++i)
          if (RsgPiece* extra = lookahead[i].get()) engine::DestroyImmediate(&extra->gameObject());
        // The piece tried behind it is gone, so the next round has to attach to the committed one.
        previous = first;
        ++committed;
        continue;
      }
      for (std::size_t i = lookahead.size(); i-- > 0;) {
        if (generationDelay > 0) co_await engine::Seconds(generationDelay);
        if (RsgPiece* piece = lookahead[i].get()) engine::DestroyImmediate(&piece->gameObject());
      }
      // Counts over the whole attempt and is not reset by a success: four collisions are retried
      // in place, the fifth discards the map.
      if (++collisions >= 5) {
        for (auto& p : allPieces)
          if (RsgPiece* piece = p.get()) engine::DestroyImmediate(&piece->gameObject());
        allPieces.clear();
        restart = true;
        break;
      }
      // Without this, the next piece would attach to one destroyed just above.
      previous = rollback;
    }
    if (!generationError.empty()) break;
    if (!restart) {
      Finish(lowest);
      break;
    }
    // Templates that never fit would restart forever (and hang a stage built without delay).
    if (++restarts > maxRestarts) {
      generationError =
          engine::Format("the crypt of seed {0} did not fit within {1} restarts", seed, maxRestarts);
      break;
    }
  }
  if (!generationError.empty()) {
    SetTemplatesActive(false);
    engine::Log::Error("Crypt generation failed: {0}", generationError);
  }
  running_ = false;
}

// The order matters: the navigation mesh is built from the merged collider, and the event comes
// last so that its listeners find the time, collider and navigation mesh in place.
void RsgController::Finish(float lowest) {
  SetTemplatesActive(false);
  int total = 0;
  for (auto& p : allPieces)
    if (RsgPiece* piece = p.get()) total += piece->traverseTime;
  // Pieces adding up to 40 with a factor of 1.5 give 60.
  totalTraversalTime =
      static_cast<float>(total) * (dungeonType == EDungeonType::BossDungeon ? extraTimeBoss : extraTime);
  if (combineColliderMesh) MergeColliders();
  if (NavMeshSurface* surface = navmeshSurface.get(); surface && combinedColliderMesh)
    surface->BuildNavMesh(*combinedColliderMesh.get());
  A_GenerationFinished.Raise(lowest);
}

void RsgController::MergeColliders() {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  std::vector<engine::MeshCollider*> colliders;
  for (auto& p : allPieces) {
    RsgPiece* piece = p.get();
    engine::MeshCollider* collider = piece ? piece->newCollider.get() : nullptr;
    if (!collider || !collider->sharedMesh()) continue;
    colliders.push_back(collider);
    const engine::Matrix4x4 m = collider->transform().localToWorldMatrix();
    // Indices count from zero in every piece, so they are shifted by the vertices gathered before:
    // index 3 after 100 vertices becomes 103.
    const int base = static_cast<int>(vertices.size());
    for (Vector3 v : collider->sharedMesh()->vertices) vertices.push_back(m.MultiplyPoint3x4(v));
    for (uint32_t index : collider->sharedMesh()->indices)
      triangles.push_back(base + static_cast<int>(index));
  }
  std::vector<int> remap;
  std::vector<Vector3> kept;
  MeshColliderCombiner::Weld(vertices, 0.25f, remap, kept, /*forcePlain=*/true);
  // remap leads from an old vertex index to its place in kept, so triangles of neighbouring pieces
  // share their welded seam vertices.
  for (int& index : triangles) index = remap[static_cast<std::size_t>(index)];
  engine::Mesh* mesh = engine::Mesh::Create("MapMesh");
  mesh->SetIndexFormat(kept.size() > 65535 ? engine::IndexFormat::UInt32 : engine::IndexFormat::UInt16);
  mesh->SetVertices(kept);
  mesh->SetTriangles(triangles);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  // Left at the origin without a turn, because the vertices are already in world space.
  GameObject* merged = GameObject::Create("MapMesh");
  const int ground = engine::LayerMask::NameToLayer("Ground");
  // NameToLayer gives -1 for an unknown layer; the object then keeps its default one.
  if (ground >= 0) merged->SetLayer(ground);
  merged->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  merged->AddComponent<engine::MeshCollider>()->SetSharedMesh(ToTriangleMesh(*mesh));
  combinedColliderMesh = merged;
  // Switched off once the merged collider stands, so that the same floor is not hit twice.
  for (engine::MeshCollider* c : colliders) c->SetEnabled(false);
}

void RsgController::ClearMap() {
  for (auto& p : allPieces)
    if (RsgPiece* piece = p.get()) engine::DestroyImmediate(&piece->gameObject());
  allPieces.clear();
  bounds.clear();
  if (GameObject* merged = combinedColliderMesh.get()) {
    // The mesh is not freed along with its object, and the filter is the way to reach it, so it
    // goes first.
    if (auto* filter = merged->GetComponent<engine::MeshFilter>())
      if (engine::Mesh* mesh = filter->sharedMesh.get()) engine::DestroyImmediate(mesh);
    engine::DestroyImmediate(merged);
  }
  combinedColliderMesh.Reset();
}
