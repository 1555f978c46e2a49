#include "ui/hud/enemy_hp_bar.h"

#include <cmath>

#include "enemies/enemy.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

void EnemyHpBar::Update() {
  Enemy* target = enemy.get();
  if (!target || target->IsDeadOrDyingNextFrame()) {
    engine::Destroy(&gameObject());
    return;
  }
  transform().SetPosition(target->GetHeadPosition() + engine::Vector3::up * kHeightAboveHead);
  if (engine::Camera* camera = engine::Camera::main()) transform().SetRotation(camera->transform().rotation());
  if (engine::Transform* fill = hpBar.get()) {
    // Not clamped: an overhealed enemy shows a bar longer than its back. A broken maximum gives an
    // empty bar rather than a NaN or infinite scale.
    float ratio = target->maxHp > 0 ? target->hp / target->maxHp : 0.0f;
    if (!std::isfinite(ratio)) ratio = 0;
    engine::Vector3 scale = fill->localScale();
    scale.x = ratio;
    fill->SetLocalScale(scale);
  }
}

engine::GameObject* EnemyHpBar::SharedTemplate() {
  static engine::Handle<engine::GameObject> shared;
  if (engine::GameObject* existing = shared.get()) return existing;
  engine::GameObject* root = engine::GameObject::CreateTemplate("EnemyHpBar");
  auto* bar = root->AddComponent<EnemyHpBar>();
  // One world unit is 100 canvas units: the bar is 1.2 wide and 0.14 high.
  engine::GameObject* canvasObject = engine::GameObject::Create("Canvas", &root->transform());
  canvasObject->transform().SetLocalScale(engine::Vector3(0.01f, 0.01f, 0.01f));
  auto* canvasRect = canvasObject->AddComponent<engine::RectTransform>();
  canvasRect->sizeDelta = engine::Vector2(120, 14);
  canvasObject->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
  auto* back = engine::ui::CreateChild<engine::Image>(canvasObject->transform(), "Back");
  back->rectTransform()->Stretch();
  back->color = engine::Color(0.08f, 0.08f, 0.08f, 0.8f);
  back->raycastTarget = false;
  auto* fill = engine::ui::CreateChild<engine::Image>(canvasObject->transform(), "Fill");
  engine::RectTransform* fillRect = fill->rectTransform();
  fillRect->Stretch();
  fillRect->pivot = engine::Vector2(0, 0.5f);  // scaling shrinks it toward its left end
  fill->color = engine::Color(0.85f, 0.12f, 0.1f, 1);
  fill->raycastTarget = false;
  bar->hpBar = &fill->transform();
  shared = root;
  return root;
}
