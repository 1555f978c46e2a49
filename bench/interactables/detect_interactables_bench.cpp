// The interaction detector's physics step on a stage with 200 interactables: 20 of them inside the
// search sphere, one hovered. "allocs" counts heap allocations of the timed part per iteration,
// which should be 0 once the hover is settled.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "interactables/base_interactable.h"
#include "interactables/detect_interactables.h"
#include "support/allocation_counter.h"

namespace {

// A usable object with a price prompt, as a chest shows it.
class PricedUsable : public BaseInteractable {
 public:
  bool Interact() override { return true; }
  std::string GetInteractString() override { return "30<sprite name=gold></color>"; }
  bool CanInteract() override { return true; }
};

void BM_DetectorStep200(benchmark::State& state) {
  engine::Engine::Reset();
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  engine::GameObject* player = engine::GameObject::Create("Player");
  engine::GameObject* canvas = engine::GameObject::Create("PromptCanvas", &player->transform());
  engine::GameObject* prompt = engine::GameObject::Create("Prompt", &canvas->transform());
  prompt->SetActive(false);
  auto* detector = player->AddComponent<DetectInteractables>();
  detector->uiParent = &prompt->transform();
  detector->t_interact = engine::ui::CreateChild<engine::Label>(prompt->transform(), "Text");
  // 20 within the 5-unit sphere on a ring, 180 scattered on a grid well outside it.
  for (int i = 0; i < 200; ++i) {
    engine::GameObject* go = engine::GameObject::Create("Interactable");
    go->SetTag("Interactable");
    engine::Vector3 at;
    if (i < 20) {
      const float a = static_cast<float>(i) * 0.314159f;
      const float r = 1.5f + 0.1f * static_cast<float>(i);
      at = {r * std::cos(a), 0, r * std::sin(a)};
    } else {
      const int k = i - 20;
      at = {12.0f + 3.0f * static_cast<float>(k % 15), 0, -20.0f + 3.0f * static_cast<float>(k / 15)};
    }
    go->transform().SetPosition(at);
    go->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    go->AddComponent<PricedUsable>();
  }
  engine::Physics::SyncTransforms();
  detector->FixedUpdate();  // the first step picks the hover and builds the prompt
  if (!detector->currentInteractable) state.SkipWithError("nothing hovered");
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    detector->FixedUpdate();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  engine::Engine::Reset();
}
BENCHMARK(BM_DetectorStep200)->Unit(benchmark::kMicrosecond);

}  // namespace
