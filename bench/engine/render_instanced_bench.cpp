// GL frame time for a crowd: 2,000 capsules sharing one instancing material, on a 100x100 floor,
// drawn by the component path (renderers batched by the driver) and by DrawMeshInstanced.
// Runs offscreen when SDL_VIDEODRIVER is unset. Counters: draw calls per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

namespace {
using namespace engine;

// Builds one lit scene and times whole RenderFrame calls over the same capsule positions,
// submitted either as one GameObject per capsule or as a single matrix list. Setup comes first
// because it resets the engine and starts the renderer, and a false result skips the run. Each
// benchmark then renders one untimed frame, times the rest, and finally resets the scene before
// shutting the renderer down.
constexpr int kCapsules = 2000;

bool Setup(bool headless = false) {
  // The last argument 0 means an existing value is kept, so a caller can still pick a real video
  // driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Engine::Reset();
  RenderSettings::Reset();
  RenderOptions o;
  o.headless = headless;
  o.width = 1280;
  o.height = 720;
  o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
  // With vertical sync on, a frame would wait for the display and the timing would show the
  // refresh rate instead of the work.
  QualitySettings::vSyncCount = 0;
  // The backend that actually started must be the one asked for; a GL request that ends on Null
  // returns false, so a null frame is never reported as a GL time.
  if (RenderSystem::Initialize(o) != (headless ? RenderBackend::Null : RenderBackend::GL)) return false;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 25, -60});
  cam->transform().LookAt({0, 0, 10});
  cam->AddComponent<Camera>()->farClipPlane = 300;
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetRotation(Quaternion::Euler(50, -30, 0));
  sun->AddComponent<Light>();
  Material* floorMat = Material::Create("Quillrun/Standard");
  floorMat->SetColor(Color(0.3f, 0.6f, 0.3f));
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetLocalScale({10, 1, 10});  // the plane is 10x10
  floor->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Plane);
  floor->AddComponent<MeshRenderer>()->SetSharedMaterial(floorMat);
  return true;
}

// Fills rows of 50 along x, 1.8 apart, then steps in z: index 0 is at (-45, 1, -20) and index 51,
// column 1 of row 1, is at (-43.2, 1, -18.2). 2,000 capsules make 40 rows.
Vector3 CrowdPosition(int i) { return {static_cast<float>(i % 50) * 1.8f - 45, 1, static_cast<float>(i / 50) * 1.8f - 20}; }

// state.range(0): 1 = GL, 0 = null backend (the CPU cost of gathering, culling, batching, recording).
void BM_GlCapsuleRenderers(benchmark::State& state) {
  if (!Setup(state.range(0) == 0)) {
    state.SkipWithError("no GL");
    return;
  }
  Material* mat = Material::Create("Quillrun/Standard");
  mat->SetEnableInstancing(true);
  for (int i = 0; i < kCapsules; ++i) {
    GameObject* go = GameObject::Create("Enemy");
    go->transform().SetPosition(CrowdPosition(i));
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Capsule);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
  }
  RenderSystem::RenderFrame();  // warm-up: programs and buffers
  for (auto _ : state) RenderSystem::RenderFrame();
  // Read after the loop, so this is the count of the last frame and not a sum over iterations.
  state.counters["drawCalls"] = RenderSystem::lastDrawCalls();
  state.counters["capsules"] = kCapsules;
  Engine::Reset();
  RenderSystem::Shutdown();
}
BENCHMARK(BM_GlCapsuleRenderers)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GlCapsuleDrawMeshInstanced(benchmark::State& state) {
  if (!Setup()) {
    state.SkipWithError("no GL");
    return;
  }
  Material* mat = Material::Create("Quillrun/Standard");
  mat->SetEnableInstancing(true);
  std::vector<Matrix4x4> matrices;
  for (int i = 0; i < kCapsules; ++i) matrices.push_back(Matrix4x4::Translate(CrowdPosition(i)));
  Mesh* capsule = Mesh::GetPrimitive(PrimitiveType::Capsule);
  Graphics::DrawMeshInstanced(capsule, 0, mat, matrices);
  RenderSystem::RenderFrame();
  for (auto _ : state) {
    // Submitted again before each frame, inside the timed loop, so handing over the matrices is
    // part of the measured cost.
    Graphics::DrawMeshInstanced(capsule, 0, mat, matrices);
    RenderSystem::RenderFrame();
  }
  state.counters["drawCalls"] = RenderSystem::lastDrawCalls();
  state.counters["capsules"] = kCapsules;
  Engine::Reset();
  RenderSystem::Shutdown();
}
BENCHMARK(BM_GlCapsuleDrawMeshInstanced)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
