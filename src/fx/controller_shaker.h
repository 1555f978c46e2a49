#pragma once
// The gate of every controller rumble in the program: the player's "controller_vibration" setting
// (a gate only; the requested intensity is passed on unchanged) and a vibrator to drive. As a
// component it rumbles on the player's hurts and hard landings.
#include <cstdint>

#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/text/enum.h"

class PlayerHealth;
struct DamageContainer;

#define QR_ESHAKEMOTOR(X) X(Low, 0) X(High, 1) X(Both, 2)
QR_ENUM(EShakeMotor, int32_t, QR_ESHAKEMOTOR)

class ControllerShaker : public engine::Component {
 public:
  // Nothing unless CanShake(); `motor` is not used (one vibration drives every motor). An error
  // making the vibration is returned; bridge failures while driving are the driver's warning.
  static engine::Status Shake(int motor, float intensity, float duration);
  static engine::Status Shake(EShakeMotor motor, float intensity, float duration) {
    return Shake(static_cast<int>(motor), intensity, duration);
  }
  static void StopShakes();
  static bool CanShake();
  // The setting "controller_vibration", or 0 without the settings.
  static float GetGlobalIntensity();

  void Awake() override;
  void OnDestroy() override;
  void OnPlayerTakeDamage(PlayerHealth* ph, const DamageContainer& dc, bool isShield);
  void OnPlayerLanded(float speed);
};
