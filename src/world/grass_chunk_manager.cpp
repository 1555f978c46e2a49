/*
 * Update moves this object onto the main camera, unless testWithoutPlayer is set, and turns its
 * position into a chunk coordinate. When that coordinate changes, UpdateChunks prunes and fills
 * the per-chunk blade map, and RebuildBuffers flattens the map into one matrix list. Both drawing
 * paths feed on that list: Draw uses the GPU buffers, and DrawFallback uses merged meshes whenever
 * a buffer, a supported shader or the indirect draw itself is lacking. A quality change empties
 * the map and goes through the same rebuild, so the list, the buffers and the fallback meshes
 * follow the map.
 */
#include "world/grass_chunk_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "world/map_generation_controller.h"

using engine::Vector3;

namespace {

// The y of a unit normal is the cosine of its slope, so one comparison replaces an acos per blade:
// a 30 degree slope has y 0.866 and is refused.
constexpr float kMinNormalY = 0.8746197f;  // slopes up to 29 degrees
// Keeps the highest vertex index of a batch at 65534, which fits in 16 bits.
constexpr int kMaxBatchVertices = 65535;

// Under the default rounding mode ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int RoundHalfEven(float v) {
  return static_cast<int>(std::nearbyint(v));
}

// A chunk scatters from a generator of its own, seeded by the stage and its place: the same blades
// whenever it comes back, and the engine's shared generator (which the run's seeded outcomes draw
// from) untouched by the thousands of draws.
uint32_t ChunkSeed(engine::Vector2Int c) {
  // Unsigned arithmetic wraps by definition, so negative chunk coordinates are fine here. The
  // different multipliers for x and y keep chunk (1, 2) from simply sharing its mix with (2, 1).
  uint32_t h = static_cast<uint32_t>(MapGenerationController::mapSeed) * 2654435761u;
  h ^= static_cast<uint32_t>(c.x) * 73856093u;
  h ^= static_cast<uint32_t>(c.y) * 19349663u;
  // Folds the high bits into the low ones.
  h ^= h >> 15;
  return h;
}

}  // namespace

// The fallback clone is copied from the old material, so it goes when the material changes and
// stays when the same one is set again. The new count reaches currentGrassPerChunk only through
// Awake or UpdateGrassQuality; a call after Awake does not rescatter by itself.
void GrassChunkManager::Set(engine::Material* material, int perChunk) {
  if (material != grassMaterial.get() && fallbackMaterial) {
    engine::DestroyAsset(fallbackMaterial.get());
    fallbackMaterial = nullptr;
    fallbackSourceMaterial = nullptr;
  }
  grassMaterial = material;
  grassPerChunk = perChunk;
}

void GrassChunkManager::Awake() {
  if (!subscribedTo_ && settingUpdated) {
    // The event joined is remembered, so OnDestroy leaves that same one even if settingUpdated has
    // been pointed elsewhere since.
    subscribedTo_ = settingUpdated;
    subscribedTo_->Add(this, &GrassChunkManager::OnSettingUpdated);
  }
  currentGrassPerChunk = grassPerChunk;
  if (HasBufferPath()) EnsureArgsBuffer();
}

// Where this is false both buffers stay null, and that alone sends Draw to DrawFallback.
bool GrassChunkManager::HasBufferPath() {
  return engine::SystemInfo::supportsInstancing() && engine::SystemInfo::supportsComputeShaders();
}

void GrassChunkManager::EnsureArgsBuffer() {
  if (argsBuffer) return;
  // Five elements of 4 bytes, the size of args. If creation fails the handle stays null and the
  // next RebuildBuffers that gets that far tries again.
  if (auto made = engine::GraphicsBuffer::Create(engine::GraphicsBufferTarget::IndirectArguments, 5, 4))
    argsBuffer = *made;
}

// Takes the handle by reference so that the member itself ends up null, which is what Draw tests.
void GrassChunkManager::ReleaseBuffer(engine::Handle<engine::GraphicsBuffer>& buffer) {
  if (engine::GraphicsBuffer* b = buffer.get()) b->Release();
  buffer = nullptr;
}

void GrassChunkManager::OnSettingUpdated(const std::string& name, const std::any&, const std::any& value) {
  if (name != "grass_quality") return;
  // The pointer form of any_cast gives null for a value of another type instead of throwing, so a
  // "grass_quality" that is not an int is ignored.
  if (const int* quality = std::any_cast<int>(&value)) UpdateGrassQuality(*quality);
}

// A saved quality replaces the full count that Awake has set; without one the full count stands.
void GrassChunkManager::Start() {
  if (savedGrassQuality)
    if (std::optional<int> quality = savedGrassQuality()) UpdateGrassQuality(*quality);
}

// Destroys what this class made: the two buffers, the batch meshes and the cloned material.
// grassMesh and grassMaterial were handed in and are left alone.
void GrassChunkManager::OnDestroy() {
  if (subscribedTo_) subscribedTo_->Remove(this, &GrassChunkManager::OnSettingUpdated);
  subscribedTo_ = nullptr;
  ReleaseBuffer(allGrassBuffer);
  ReleaseBuffer(argsBuffer);
  for (auto& mesh : fallbackMeshes)
    if (mesh) engine::DestroyAsset(mesh.get());
  fallbackMeshes.clear();
  if (fallbackMaterial) engine::DestroyAsset(fallbackMaterial.get());
  fallbackMaterial = nullptr;
}

// With grassPerChunk at 500, qualities 2, 1 and 0 give 500, 175 and 25 tries per chunk. Any other
// number keeps the current count but still scatters again.
void GrassChunkManager::UpdateGrassQuality(int quality) {
  if (quality == 2)
    currentGrassPerChunk = grassPerChunk;
  else if (quality == 1)
    currentGrassPerChunk = RoundHalfEven(static_cast<float>(grassPerChunk) * 0.35f);
  else if (quality == 0)
    currentGrassPerChunk = RoundHalfEven(static_cast<float>(grassPerChunk) * 0.05f);
  // UpdateChunks scatters only chunks absent from the map, so without this the kept ones would go
  // on showing the old density.
  precomputedGrassPositions.clear();
  UpdateChunks();
}

void GrassChunkManager::UpdateChunks() {
  const int reach = renderDistance;
  // Erasing invalidates the iterator held, so the loop goes on from the one erase returns.
  for (auto it = precomputedGrassPositions.begin(); it != precomputedGrassPositions.end();) {
    const float dx = static_cast<float>(it->first.first - currentChunk.x);
    const float dz = static_cast<float>(it->first.second - currentChunk.y);
    // Distance is straight-line and counted in chunks: with a reach of 3, an offset of (2, 2) is
    // 2.83 away and stays, while (3, 3) is 4.24 away and goes.
    if (std::sqrt(dx * dx + dz * dz) > static_cast<float>(reach))
      it = precomputedGrassPositions.erase(it);
    else
      ++it;
  }
  for (int i = -reach; i <= reach; ++i)
    for (int j = -reach; j <= reach; ++j) {
      const engine::Vector2Int c(currentChunk.x + i, currentChunk.y + j);
      // Presence in the map is the test, not the number of blades, so a kept chunk that came out
      // bare is not cast for again.
      if (!precomputedGrassPositions.count({c.x, c.y})) ScatterChunk(c);
    }
  RebuildBuffers();
}

void GrassChunkManager::ScatterChunk(engine::Vector2Int chunk) {
  // The entry is created before any early return or failed ray, which marks the chunk as scattered
  // even if nothing grows there.
  std::vector<GrassInstance>& blades = precomputedGrassPositions[{chunk.x, chunk.y}];
  blades.clear();
  if (chunkSize <= 0) return;
  const int ground = engine::LayerMask::NameToLayer("Ground");
  engine::RandomStream random(static_cast<int32_t>(ChunkSeed(chunk)));
  const float size = static_cast<float>(chunkSize);
  for (int k = 0; k < currentGrassPerChunk; ++k) {
    // All three draws come before the ray, so a refused blade uses up as many numbers as an
    // accepted one and later blades keep their places. A lower quality therefore tries the first
    // places of a higher one. For chunk x -1 and size 16, x falls between -16 and 0.
    const float x = random.Range(0.0f, size) + size * static_cast<float>(chunk.x);
    const float z = random.Range(0.0f, size) + size * static_cast<float>(chunk.y);
    const float yaw = random.Range(0.0f, 360.0f);
    engine::RaycastHit hit;
    // The ray starts at height 200 and reports the nearest hit on layerMask, so an object standing
    // over the ground stops it and the layer test below then refuses the blade.
    if (!engine::Physics::Raycast(Vector3(x, 200, z), Vector3::down, hit, 9999, layerMask,
                                  engine::QueryTriggerInteraction::Ignore))
      continue;
    const engine::Collider* c = hit.collider();
    // A negative layer number means that "Ground" is not defined, and then no blade is accepted.
    if (!c || ground < 0 || c->gameObject().layer() != ground) continue;
    if (hit.normal.y < kMinNormalY || hit.point.y < yThreshold) continue;
    blades.push_back({hit.point, yaw});
  }
}

void GrassChunkManager::RebuildBuffers() {
  // The list is rebuilt whole from the map; the GPU buffer, args and the fallback matrices are all
  // derived from it and have to change together.
  allGrassDataList.clear();
  for (const auto& [chunk, blades] : precomputedGrassPositions)
    for (const GrassInstance& b : blades)
      allGrassDataList.push_back(
          {engine::Matrix4x4::TRS(b.position, engine::Quaternion::Euler(0, b.rotationY, 0), Vector3::one)});
  fallbackMatrices.clear();
  fallbackMatrices.reserve(allGrassDataList.size());
  for (const GrassData& d : allGrassDataList) fallbackMatrices.push_back(d.transform);
  // The batch meshes are not built here but on the next DrawFallback, so a device on the indirect
  // path never pays for merging them.
  fallbackDirty = true;
  for (auto& mesh : fallbackMeshes)
    if (mesh) engine::DestroyAsset(mesh.get());
  fallbackMeshes.clear();
  // The old buffer goes before any return below, so Draw cannot pair a stale buffer with the new
  // list.
  ReleaseBuffer(allGrassBuffer);
  const engine::Mesh* blade = grassMesh.get();
  if (allGrassDataList.empty() || !blade || blade->subMeshCount() < 1 || !HasBufferPath()) return;
  auto made = engine::GraphicsBuffer::Create(engine::GraphicsBufferTarget::Structured,
                                             static_cast<int>(allGrassDataList.size()), sizeof(GrassData));
  if (!made || !(*made)->SetData(std::span<const GrassData>(allGrassDataList))) {
    // No handle owns the new buffer yet, so it is released here when its upload fails.
    // allGrassBuffer stays null and the blades go through the fallback.
    if (made) (*made)->Release();
    return;
  }
  allGrassBuffer = *made;
  EnsureArgsBuffer();
  const engine::SubMeshDescriptor sub = blade->GetSubMesh(0);
  // The instance count sits in these arguments, so they are uploaded again with each new blade
  // buffer: 6 indices and 1000 blades give {6, 1000, start, base, 0}.
  args = {static_cast<uint32_t>(sub.indexCount), static_cast<uint32_t>(allGrassDataList.size()),
          static_cast<uint32_t>(sub.indexStart), static_cast<uint32_t>(sub.baseVertex), 0};
  if (engine::GraphicsBuffer* a = argsBuffer.get()) (void)a->SetData(std::span<const uint32_t>(args));
}

void GrassChunkManager::Update() {
  if (!testWithoutPlayer) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // The object itself moves, since the chunk, the draw bounds and "_PlayerPos" are all read from
    // its position.
    transform().SetPosition(camera->transform().position());
  }
  if (chunkSize <= 0) return;
  const Vector3 p = transform().position();
  // floor, not a plain cast: with size 16, x = -0.5 belongs to chunk -1, where truncation would
  // give 0 and make one chunk of the two around the origin.
  const engine::Vector2Int chunk(static_cast<int>(std::floor(p.x / static_cast<float>(chunkSize))),
                                 static_cast<int>(std::floor(p.z / static_cast<float>(chunkSize))));
  // currentChunk holds a value before the first Update, so hasChunk_ forces the first fill even if
  // the camera starts in that very chunk.
  if (!hasChunk_ || !(chunk == currentChunk)) {
    hasChunk_ = true;
    currentChunk = chunk;
    UpdateChunks();
  }
  Draw();
  if (engine::Material* m = grassMaterial.get()) SetPlayerProperties(*m);
}

// Called for the source material and for the fallback clone, as the clone keeps property values of
// its own. The distance is in world units: 16 * 3 = 48 by default.
void GrassChunkManager::SetPlayerProperties(engine::Material& m) const {
  const Vector3 p = transform().position();
  m.SetVector("_PlayerPos", engine::Vector4(p.x, p.y, p.z, 0));
  m.SetFloat("_RenderDistance", static_cast<float>(chunkSize * renderDistance));
}

void GrassChunkManager::Draw() {
  engine::Material* material = grassMaterial.get();
  if (!grassMesh || !material || allGrassDataList.empty()) return;
  engine::GraphicsBuffer* blades = allGrassBuffer.get();
  engine::GraphicsBuffer* arguments = argsBuffer.get();
  // A null buffer here is the normal sign of a device without the buffer path or of a failed
  // upload, not an error.
  if (!blades || !arguments || !material->shader() || !material->shader()->isSupported()) {
    DrawFallback();
    return;
  }
  block_.SetBuffer("_GrassBuffer", blades);
  if (material->GetBuffer("_GrassBuffer") != blades) material->SetBuffer("_GrassBuffer", blades);
  const float reach = static_cast<float>(chunkSize * renderDistance);
  const engine::Bounds bounds(transform().position(), Vector3(reach, 25, reach));
  // A refused indirect draw falls back within the same call, so the grass does not miss a frame.
  if (engine::Status drawn = engine::Graphics::DrawMeshInstancedIndirect(
          grassMesh.get(), 0, material, bounds, arguments, 0, &block_, true, true, gameObject().layer());
      !drawn)
    DrawFallback();
}

void GrassChunkManager::DrawFallback() {
  engine::Material* source = grassMaterial.get();
  // The clone is made once per source material and reused. Draw has already checked that the
  // source is not null.
  if (!fallbackMaterial || fallbackSourceMaterial.get() != source) {
    if (fallbackMaterial) engine::DestroyAsset(fallbackMaterial.get());
    fallbackMaterial = nullptr;
    engine::Shader* shader = engine::Shader::Find("GrassBatched");
    // Returns with no clone stored, so nothing is drawn and the search for the shader is repeated
    // on the next call.
    if (!shader || !shader->isSupported()) return;
    engine::Material* m = engine::Material::Clone(*source);
    m->SetShader(shader);
    m->SetEnableInstancing(false);
    m->SetName(source->name() + " (batched)");
    fallbackMaterial = m;
    fallbackSourceMaterial = source;
  }
  if (fallbackDirty) RebuildFallbackMeshes();
  engine::Material* m = fallbackMaterial.get();
  SetPlayerProperties(*m);
  // Counts down once per fallback draw and starts at 0, so nothing is logged unless the count is
  // raised from outside.
  if (androidGrassDrawChecks > 0) {
    --androidGrassDrawChecks;
    engine::Camera* camera = engine::Camera::main();
    const engine::Rect viewport = camera ? camera->rect : engine::Rect();
    const engine::Bounds meshBounds =
        fallbackMeshes.empty() || !fallbackMeshes[0] ? engine::Bounds() : fallbackMeshes[0]->bounds();
    const Vector3 world = transform().position();
    const Vector3 size = meshBounds.size();
    auto v3 = [](Vector3 v) {
      char text[96];
      std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
      return std::string(text);
    };
    char rect[96];
    std::snprintf(rect, sizeof rect, "(%.2f, %.2f, %.2f, %.2f)", viewport.x, viewport.y, viewport.width,
                  viewport.height);
    engine::Log::Info(
        "Grass draw diagnostic: matrices={0}, cameraViewport={1}, world={2}, debug={3}, meshBounds={4}, "
        "instancing={5}, range={6}",
        static_cast<int>(fallbackMatrices.size()), std::string(rect), v3(world), m->GetFloat("_GrassDebug"),
        v3(size), m->enableInstancing() ? "on" : "off", chunkSize * renderDistance);
  }
  // The batch vertices are already in world space, hence the identity matrix.
  for (const auto& mesh : fallbackMeshes)
    if (mesh) engine::Graphics::DrawMesh(mesh.get(), engine::Matrix4x4::identity, m, gameObject().layer());
}

void GrassChunkManager::RebuildFallbackMeshes() {
  for (auto& mesh : fallbackMeshes)
    if (mesh) engine::DestroyAsset(mesh.get());
  fallbackMeshes.clear();
  // Cleared before the checks below, so an unusable blade mesh is not examined again every frame;
  // the next RebuildBuffers sets it again.
  fallbackDirty = false;
  const engine::Mesh* blade = grassMesh.get();
  if (!blade || fallbackMatrices.empty()) return;
  if (!blade->isReadable()) {
    if (!fallbackMeshErrorLogged) engine::Log::Error("Grass fallback needs readable GrassQuads mesh data");
    fallbackMeshErrorLogged = true;
    return;
  }
  const std::vector<Vector3>& vertices = blade->vertices();
  const std::vector<engine::Vector2>& uvs = blade->uv(0);
  const std::vector<int> triangles = blade->GetTriangles(0);
  const int n = static_cast<int>(vertices.size());
  // Also guards the batch arithmetic: n = 0 would divide by zero, and n above the limit would make
  // perBatch 0 and the loop below endless.
  if (n < 1 || n > kMaxBatchVertices || uvs.size() != vertices.size() || triangles.size() < 3) {
    if (!fallbackMeshErrorLogged)
      engine::Log::Error("Grass fallback source mesh has invalid geometry or UVs");
    fallbackMeshErrorLogged = true;
    return;
  }
  // Margin for the batch bounds: 2 without a "_WindStrength" property, otherwise twice its
  // absolute value, so a strength of 0.3 gives 0.6.
  float grow = 2;
  if (const engine::Material* m = grassMaterial.get(); m && m->HasProperty("_WindStrength"))
    grow = 2 * std::fabs(m->GetFloat("_WindStrength"));
  // Whole blades only: with 8 vertices per blade a batch takes 8191 blades, which is 65528
  // vertices.
  const int perBatch = kMaxBatchVertices / n;
  const int total = static_cast<int>(fallbackMatrices.size());
  std::vector<Vector3> v;
  std::vector<engine::Vector2> uv, uv2;
  std::vector<int> tris;
  for (int first = 0; first < total; first += perBatch) {
    const int count = std::min(perBatch, total - first);
    v.clear();
    uv.clear();
    uv2.clear();
    tris.clear();
    for (int b = 0; b < count; ++b) {
      const engine::Matrix4x4& matrix = fallbackMatrices[static_cast<size_t>(first + b)];
      for (int i = 0; i < n; ++i) {
        v.push_back(matrix.MultiplyPoint3x4(vertices[static_cast<size_t>(i)]));
        uv.push_back(uvs[static_cast<size_t>(i)]);
        // The second UV set carries the vertex height within the blade, which can no longer be
        // read from the world-space position.
        uv2.push_back(engine::Vector2(vertices[static_cast<size_t>(i)].y, 0));
      }
      // Indices are shifted past the blades before it: with n = 8, index 3 of the third blade (b =
      // 2) becomes 19.
      for (int t : triangles) tris.push_back(t + b * n);
    }
    engine::Mesh* batch = engine::Mesh::Create("Grass fallback batch");
    batch->SetVertices(v);
    batch->SetUVs(0, uv);
    batch->SetUVs(1, uv2);
    batch->SetTriangles(tris, 0, true);
    engine::Bounds bounds = batch->bounds();
    // Extents are half sizes, so the box grows by the margin on every side.
    bounds.extents = bounds.extents + Vector3(grow, grow, grow);
    batch->SetBounds(bounds);
    fallbackMeshes.emplace_back(batch);
  }
}
