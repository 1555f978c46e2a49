// One frame of character models as the stage draws them: the player's model and 20 more, each an
// instance of a character template (animator walking, skinned body posed on the CPU), drawn by the
// null renderer, with one downward pose ray and one sound easing per frame as the player's model
// and sounds do.
//   build/<dir>/bench/bench_player_player_model_bench
// Reports "allocs": heap allocations per frame once the frame is steady (target: none).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "fx/animation_effects.h"
#include "player/player_assets.h"
#include "support/allocation_counter.h"

namespace {

struct ModelStage {
  std::vector<engine::Animator*> animators;
  engine::AudioSource* wind = nullptr;

  explicit ModelStage(int models) {
    engine::Engine::Reset();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    engine::RenderSystem::InstallLoopHooks();
    engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders");
    (void)PlayerAssets::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content");
    InstallAnimationFootstepFx();  // the walk's footstep receiver, as the boot installs it
    engine::LayerMask::SetLayerName(8, "Ground");
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    floor->SetLayer(8);
    floor->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
    floor->transform().SetPosition({0, -0.5f, 0});
    auto* cam = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    cam->gameObject().SetTag("MainCamera");
    cam->transform().SetPosition({0, 5, -20});
    const char* ids[] = {"Fox", "Cl4nk", "Megachad", "Robinette", "Ninja", "Vlad", "Spaceman"};
    for (int i = 0; i < models; ++i) {
      engine::GameObject* t = PlayerAssets::FindTemplate(std::string("characters/") + ids[i % 7]);
      engine::GameObject* m = engine::Instantiate(*t);
      m->transform().SetPosition({static_cast<float>(i % 7) * 2 - 6, 0, static_cast<float>(i / 7) * 2});
      auto* a = m->GetComponent<engine::Animator>();
      a->SetBool("grounded", true);
      a->SetBool("moving", true);
      animators.push_back(a);
    }
    wind = engine::GameObject::Create("Wind")->AddComponent<engine::AudioSource>();
  }

  void Frame(int i) {
    engine::RaycastHit hit;
    (void)engine::Physics::Raycast({0, 1, 0}, engine::Vector3::down, hit, 51, 1 << 8);
    wind->volume += ((i & 64 ? 0.3f : 0.0f) - wind->volume) * 0.06f;
    engine::Engine::RunFrame(1.0 / 60);
  }
};

void BM_ModelsFrame(benchmark::State& state) {
  ModelStage stage(static_cast<int>(state.range(0)));
  for (int i = 0; i < 120; ++i) stage.Frame(i);  // warm: posed copies made, lists at size
  long frames = 0, allocs = 0;
  int i = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    stage.Frame(i++);
    testsupport::g_counting = false;
    allocs += testsupport::g_allocations;
    ++frames;
  }
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_ModelsFrame)->Arg(1)->Arg(21)->Unit(benchmark::kMicrosecond);

}  // namespace
