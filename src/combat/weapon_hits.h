#pragma once
// What every area weapon does per enemy it damages: find the live enemy behind a collider, hand
// it the record (logging the hit like the straight shots do) and show the hub's hit effect.
#include "core/enums/weapon.h"
#include "engine/core/core.h"
#include <string_view>

#include "engine/math/math.h"

class Enemy;
class WeaponBase;
struct DamageContainer;
namespace engine {
class Collider;
}

namespace WeaponHits {

// The enemy behind the collider when it is registered, not dead and not dying this frame.
Enemy* LiveEnemy(const engine::Collider* collider);
// The enemy behind the collider when it is registered and not dead (it may be dying this frame).
Enemy* UndeadEnemy(const engine::Collider* collider);
// DamageFromPlayerWeapon with the hit line in the log.
void Deal(Enemy& enemy, DamageContainer& dc);
// The effect hub's hit effect; nothing without the hub.
void HitEffect(engine::Vector3 at, engine::Vector3 moveDir, bool hitEnemy, const WeaponBase* weapon, bool useSfx);
// Normalised, zero when 1e-5 long or shorter.
engine::Vector3 Direction(engine::Vector3 from, engine::Vector3 to);
// The effect under its pool key, throttled per weapon kind; placed at `at`. None when throttled
// or missing.
engine::GameObject* ThrottledDoneFx(const WeaponBase& weapon, float cooldown, std::string_view key,
                                    engine::GameObject* effect, engine::Vector3 at);

}  // namespace WeaponHits
