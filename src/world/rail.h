#pragma once
// A grind rail: its spline in world space, and a short cool-down during which the player passes
// through its render collider (so a player who just left the rail is not caught again at once).
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
}

class Rail : public engine::Component {
 public:
  static constexpr float cooldownTime = 0.5f;

  engine::Spline splineContainer;               // in the rail's local space
  engine::Handle<engine::Collider> renderCollider;
  float restoreCollisionAtTime = 0;             // game time

  // The spline in world space (position, tangent, up at t in 0..1; its length).
  engine::Spline WorldSpline() const;
  bool IsOnCooldown() const;
  void Cooldown(engine::Collider& playerCollider);
  // A freshly placed rail is clear: rays 0.5 above the spline, joining its 20 equal parameter
  // steps, hit nothing on the rail-blocking layers but the rail's own render collider.
  bool IsValidPosition() const;
  void FixedUpdate() override;

 private:
  engine::Handle<engine::Collider> ignoredPlayer_;
};
