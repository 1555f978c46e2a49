#include "fx/controller_shaker.h"

#include "engine/input/input.h"
#include "engine/math/math.h"
#include "progression/saves/save_manager.h"

bool ControllerShaker::Shake(EShakeMotor motor, float intensity, float duration) {
  float setting = 1.0f;
  if (SaveManager* saves = SaveManager::Instance; saves && saves->config)
    setting = saves->config->cfControlSettings.controller_vibration;
  if (!(setting > 0) || !(duration > 0)) return false;
  float strength = engine::Mathf::Clamp01(intensity) * engine::Mathf::Clamp01(setting);
  float low = motor == EShakeMotor::High ? 0.0f : strength;
  float high = motor == EShakeMotor::Low ? 0.0f : strength;
  return engine::Input::Rumble(0, low, high, duration);
}
