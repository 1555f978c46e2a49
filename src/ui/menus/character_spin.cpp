#include "ui/menus/character_spin.h"

#include <algorithm>
#include <cmath>

#include "core/input/my_input_manager.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"

void CharacterSpin::OnPointerDown(engine::PointerEventData& e) {
  mouseSpinning = true;
  lastPosition = e.position;
}

void CharacterSpin::AddSpin(float spin) { totalSpin = std::clamp(totalSpin + spin, -maxSpin, maxSpin); }

void CharacterSpin::Update() {
  if (mouseSpinning) {
    const engine::Vector3 p = engine::Input::mousePosition();
    totalSpin = std::clamp(totalSpin - (p.x - lastPosition.x), -maxSpin, maxSpin);
    lastPosition = {p.x, p.y};
  }
  if (MyInputManager::GetButton(MyInputManager::UIShoulderLeft)) AddSpin(controllerSpin);
  else if (MyInputManager::GetButton(MyInputManager::UIShoulderRight)) AddSpin(-controllerSpin);
  engine::Transform* model = playerRenderer.get();
  if (totalSpin == 0 || !model) return;
  float speed = std::min(std::fabs(4 * totalSpin), 1500.0f);
  if (speed < 40) speed = 40;
  float step = engine::Time::deltaTime() * speed;
  if (totalSpin < 0) step = -step;
  // The slowest speed takes more than the stopping margin per frame: without this bound the model
  // would swing past zero and back for ever instead of coming to rest.
  if (std::fabs(step) > std::fabs(totalSpin)) step = totalSpin;
  totalSpin -= step;
  model->Rotate(engine::Vector3::up, step, engine::Space::Self);
  if (std::fabs(totalSpin) <= 0.1f) totalSpin = 0;
}
