/*
 * Holds no ride state of its own: FixedUpdate asks PlayerMovement whether a ride is on and passes
 * it the rail found, and OnDamage tells it to stop. The damage subscription lasts from Awake to
 * OnDestroy.
 */
#include "player/detect_rails.h"

#include "engine/physics/physics.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "world/rail.h"

void DetectRails::Awake() {
  if (playerMovement.IsNull()) playerMovement = GetComponent<PlayerMovement>();
  PlayerHealth::A_TakeDamage.Add(this, &DetectRails::OnDamage);
}

void DetectRails::OnDestroy() { PlayerHealth::A_TakeDamage.Remove(this, &DetectRails::OnDamage); }

void DetectRails::OnDamage(PlayerHealth* health, const DamageContainer& damage, bool shieldHit) {
  (void)health;
  (void)damage;
  (void)shieldHit;
  if (PlayerMovement* movement = playerMovement.get()) movement->StopRail();
}

void DetectRails::FixedUpdate() {
  PlayerMovement* movement = playerMovement.get();
  if (!movement || !movement->HasRigidbody() || movement->IsGrinding()) return;
  // The centre lies half of r above the feet, so the sphere reaches further up than down. A player
  // radius of 1 gives r = 1.75, from 0.875 below the feet to 2.625 above.
  float r = movement->GetPlayerRadius() * 1.75f;
  engine::Vector3 centre = movement->GetRbFeetPosition() + engine::Vector3::up * (r * 0.5f);
  int count = engine::Physics::OverlapSphereNonAlloc(centre, r, buffer_, whatIsRails);
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = buffer_[static_cast<size_t>(i)];
    if (!c || !HasTag(c->gameObject(), railTag)) continue;
    Rail* rail = c->GetComponent<Rail>();
    if (!rail || rail->IsOnCooldown()) continue;
    movement->StartRail(*rail);
    return;
  }
}
