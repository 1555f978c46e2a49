#pragma once
// The blast of an exploding enemy, carried by its explosion effect. It acts once, when its object
// starts (so a creator that sets the fields right after creating the object is in time): it can
// hurt and push the player, and pushes nearby enemies away from its centre. It never damages
// enemies. A blast with no player damage and no player push does not look for the player at all.
//
// The player sits above combat, so the blast announces that it caught the player and the player
// root answers: DamagePlayerExternal with the blast's damage from the blast's direction (block,
// evasion and shields apply), then a push of PlayerPushForce.
#include "engine/core/core.h"
#include "engine/math/math.h"

class CombatExplosion : public engine::Component {
 public:
  // Damage source of the record that pushes enemies (spelled as the game has always spelled it).
  static constexpr const char* enemyPushDamageSource = "Unkown";

  // The player is inside a blast that can hurt or push it; raised once per blast.
  static inline engine::Event<const CombatExplosion&> A_PlayerInBlast;

  float radius = 0;           // reach of the blast
  float playerDamage = 0;     // damage to a player inside the blast
  float playerKnockback = 0;  // push on the player, away and upward
  float enemyKnockback = 0;   // push on an enemy near the centre; fades to 0 at 1 + radius

  void Start() override;

  // Unit vector from the blast's centre to `target`; zero when it is 1e-5 or closer.
  engine::Vector3 DirectionTo(engine::Vector3 target) const;
  // The push on a player in direction `dir` from the centre: away and upward.
  engine::Vector3 PlayerPushForce(engine::Vector3 dir) const;
  // The share of enemyKnockback an enemy `distance` from the centre gets: 0.7 up to
  // 1 + 0.3 x radius, then falling linearly to 0 at 1 + radius.
  static float EnemyKnockbackFactor(float distance, float radius);

 private:
  void PushEnemies(engine::Vector3 centre);
};
