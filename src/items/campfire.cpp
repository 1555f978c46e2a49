/*
 * Runs the fire's size from one timer that counts up while isActive holds and back down once it is
 * cleared. StartFire leaves the timer alone, so a fire relit while shrinking grows on from its
 * present size.
 */
#include "items/campfire.h"

#include <algorithm>

#include "engine/loop/loop.h"

void Campfire::StartFire(engine::Vector3 position) {
  if (engine::GameObject* fx = createFx.get(); fx && fx->transform().parent())
    fx->transform().SetParent(nullptr, true);
  gameObject().SetActive(true);
  transform().SetPosition(position);
  if (engine::GameObject* fx = createFx.get()) {
    fx->transform().SetPosition(position + engine::Vector3(0, 0.1f, 0));
    fx->SetActive(true);
  }
  if (engine::AudioSource* source = audioSource.get()) {
    source->SetEnabled(true);
    source->Play();
  }
  isActive = true;
  fromScale = engine::Vector3();
}

void Campfire::Update() {
  const float dt = engine::Time::deltaTime();
  animationTimer = std::clamp(animationTimer + (isActive ? dt : -dt), 0.0f, animateTime);
  const float a = std::clamp(engine::Mathf::InOutCirc(animationTimer / animateTime), 0.0f, 1.0f);
  // With fromScale zero, a timer of 0.1 out of 0.2 eases to 0.5 and gives a scale of 0.75.
  transform().SetLocalScale(fromScale + (engine::Vector3::one * 1.5f - fromScale) * a);
  if (animationTimer <= 0 && !isActive) {
    if (engine::GameObject* fx = createFx.get()) fx->SetActive(false);
    gameObject().SetActive(false);
  }
}
