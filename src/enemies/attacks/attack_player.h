#pragma once
// The player as the enemies' attacks see it: where it is and is going, the ground below a point,
// whether a strike reaches it, and its health and status effects, reached through the fight
// services. Without a stage or player every test fails and nothing is hurt.
#include "core/data/damage_container.h"
#include "engine/math/math.h"

class Enemy;
class PlayerStatusEffects;

namespace AttackPlayer {

// The player's body position, plus its velocity x `lookAhead` when `predictive`.
engine::Vector3 Target(bool predictive, float lookAhead);
// The point a strike at `p` stands on: a cast straight down from `fromAbove` metres above `p`,
// `length` long, on the stage's ground; the usable hit of that column (objects included), or `p`
// itself when the cast meets nothing.
engine::Vector3 Ground(engine::Vector3 p, float fromAbove = 99, float length = 999);
// A sphere at `centre` touches something on the stage's player layers.
bool InSphere(engine::Vector3 centre, float radius);
// The unit vector from `from` to the player's body; zero within 1e-5 or without a player.
engine::Vector3 DirectionFrom(engine::Vector3 from);
// DamagePlayerExternal as every enemy attack calls it: shield not ignored, source "Enemy", no
// damage effect; `attacker` names the damaging enemy (none for most kinds).
void Damage(float damage, float knockback, engine::Vector3 direction, DcFlags flags, Enemy* attacker);
// The player's status effects (poison, slow, freeze, bleed); none without a player.
PlayerStatusEffects* StatusEffects();

}  // namespace AttackPlayer
