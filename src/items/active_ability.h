#pragma once
// The player's active ability, ticked last in the run inventory's physics step.
#include <cstdint>
#include <memory>

#include "engine/text/enum.h"

#define QR_EABILTIYACTIVE(X) X(Dash, 0)
QR_ENUM(EAbiltiyActive, int32_t, QR_EABILTIYACTIVE)

class ActiveAbility {
 public:
  virtual ~ActiveAbility() = default;
  virtual void Init() {}
  virtual void Tick() {}
};

// A short burst along the player's wish direction. `isDashing` holds from Use until `duration`
// seconds of game time have passed; the player's movement reads it while it moves the player.
class AbilityDash : public ActiveAbility {
 public:
  AbilityDash(float duration, float speed) : duration(duration), speed(speed) {}

  float duration;       // seconds of game time
  float speed;          // units per second along the dash direction
  bool isDashing = false;
  float dashTimeLeft = 0;

  // Starts a dash; a dash in progress is not restarted.
  bool Use();
  void Tick() override;
};

class ActiveAbilityFactory {
 public:
  // A dash (0.2 s at 40) for Dash; nothing for any other value.
  static std::unique_ptr<ActiveAbility> CreateAbility(EAbiltiyActive ability);
};
