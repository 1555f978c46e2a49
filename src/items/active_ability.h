#pragma once
// The player's active ability, ticked last in the run inventory's physics step. Nothing in the
// game calls Use: the dash is not bound to an input, so it runs only when a caller asks for it.
#include <cstdint>
#include <memory>

#include "engine/math/math.h"
#include "engine/text/enum.h"

#define QR_EABILTIYACTIVE(X) X(Dash, 0)
QR_ENUM(EAbiltiyActive, int32_t, QR_EABILTIYACTIVE)

class ActiveAbility {
 public:
  virtual ~ActiveAbility() = default;
  float readyAtTime = 0;  // game time; 0 at creation, so the ability starts ready

  virtual void Tick() {}
  virtual void Init() {}
  virtual void Cleanup() {}
  virtual void UseImplementation() {}
  virtual float GetCooldown() const { return 0; }

  bool IsReady() const;
  // When ready: ready again GetCooldown() seconds from now, then the ability acts. Otherwise nothing.
  void Use();
};

// A burst of `dashSpeed` (or the current horizontal speed + half of it, when faster) along the
// player's wish direction, flattened onto the ground it stands on, for `dashDuration` seconds of
// game time. While it lasts the movement's `isDashing` is set (the movement step applies no forces
// and the dash particles show), gravity is off and the player passes through enemies; at its end
// the pre-dash horizontal speed carries on along the dash direction.
class AbilityDash : public ActiveAbility {
 public:
  AbilityDash(float dashDuration, float dashSpeed) : dashDuration(dashDuration), dashSpeed(dashSpeed) {}

  float dashDuration;  // seconds of game time
  float dashSpeed;     // units per second
  float dashOverAtTime = 0;
  bool isDashing = false;
  engine::Vector3 dashDir;
  engine::Vector3 preDashVel;  // horizontal
  float dashSpeedToUse = 0;

  void Tick() override;
  void UseImplementation() override;
  float GetCooldown() const override { return 1.5f; }

 private:
  void DashFinished();
  static void SetPlayerHitsEnemies(bool on);
};

class ActiveAbilityFactory {
 public:
  // A dash (0.2 s at 40) for Dash; nothing for any other value.
  static std::unique_ptr<ActiveAbility> CreateAbility(EAbiltiyActive ability);
};
