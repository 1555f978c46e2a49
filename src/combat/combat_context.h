#pragma once
// What combat reads from the stage around it and hands back to it: the game manager's layer
// masks, the stage's player, its status effects and item hooks, the weapon pools, the muzzle
// flash and the aiming settings. These live in layers above combat, so each is a hook that the
// run layer installs at boot (InstallCombatServices); every query has a "no stage" answer while
// its hook is missing.
#include <functional>
#include <string_view>

#include "core/enums/weapon.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

struct DamageContainer;
class PlayerStatusEffects;
class ProjectileBase;
class WeaponAttack;
class WeaponBase;
struct StatComponents;

struct CombatLayers {
  int whatIsGround = 0;
  int whatIsEnemy = 0;
  int whatIsProjectileRaycast = 0;
  int whatIsProjectileObstruction = 0;
};

// The two aiming settings (game section of the settings file).
struct TargetingSettings {
  float randomEnemyTargeting = 0.75f;  // share of a burst's later projectiles aimed at random
  int enemyTargetingMode = 0;          // EEnemyTargetingMode
};

// The stage's player as combat sees it.
struct CombatPlayer {
  engine::Transform* transform = nullptr;  // the player root
  engine::Quaternion cameraRotation = engine::Quaternion::identity;
  engine::Vector3 modelForward;                                     // where the player's model faces
  engine::Quaternion modelRotation = engine::Quaternion::identity;  // the model's frame
  engine::Vector3 feetPosition;                                     // the bottom of the player's capsule
  float height = 2;
  engine::Transform* feet = nullptr;   // the feet marker; none without one
  engine::Transform* model = nullptr;  // the model's frame; none without the player's movement
  engine::Transform* hips = nullptr;   // the character model's hips bone; none without a model
  // On the ground on foot: the movement exists, touches the ground, and the player is neither on
  // a rail nor climbing a wall.
  bool standsOnGround = false;
  float width = 1;  // the character's collider width
  // The movement's velocity and the input's wish direction (zero without a movement).
  engine::Vector3 velocity, wishDir;
  bool hasMovement = false;
  engine::Vector3 groundNormal = engine::Vector3::up;  // the last floor's normal under the player
};

struct CombatServices {
  std::function<bool(CombatLayers&)> stageLayers;  // false outside a stage
  std::function<bool(CombatPlayer&)> player;       // false without a stage player
  std::function<PlayerStatusEffects*()> statusEffects;
  // The items' pre-attack hook on a hit record; false when the player has no item inventory.
  std::function<bool(DamageContainer&, StatComponents&)> preAttack;
  std::function<WeaponAttack*(const WeaponBase&)> takeAttack;
  std::function<void(WeaponAttack&)> returnAttack;
  std::function<ProjectileBase*(const WeaponAttack&)> takeProjectile;
  std::function<void(const WeaponAttack&, engine::GameObject&)> returnProjectile;
  // The muzzle flash of a successful spawn (throttled per weapon kind by the effects' cooldowns).
  std::function<void(WeaponAttack&, ProjectileBase&)> muzzleFlash;
  std::function<TargetingSettings()> targetingSettings;
  // The player's combined health (health + shield) and its maximum; false without a player health.
  std::function<bool(int& hp, int& maxHp)> playerCombinedHealth;
  // Aim mode: true while the player aims, with the main camera's ray through the crosshair
  // (hasCamera false without a main camera). Not installed or not aiming: false.
  std::function<bool(engine::Ray& ray, bool& hasCamera)> aimRay;
  // The end-of-projectile effect throttle of a weapon kind: true when its effect may show now (and
  // it is then marked shown for `cooldown` s of game time). Not installed: never shown.
  std::function<bool(EWeapon weapon, float cooldown)> useWeaponFxCooldown;
  // A timed end-of-projectile effect from the stage's pool keyed by `key` (made from `effect` on
  // first use); none without pools, template or a free object.
  std::function<engine::GameObject*(std::string_view key, engine::GameObject* effect)> projectileDoneFx;
  // The effect hub's hit effect at `hitPos` facing against `moveDir`; none without the hub.
  std::function<void(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, EWeapon weapon,
                     engine::GameObject* hitEffect, bool useSfx)>
      enemyHitEffect;
  // Plays an effect object's effect player (particles, sound), when it carries one.
  std::function<void(engine::GameObject& effect)> playEffect;
  // Plays a muzzle effect object (its sound and particles, throttled by the muzzle itself).
  std::function<void(engine::GameObject& muzzle)> playMuzzle;
  // Gives a random spinner on the object a new spin, when it carries one.
  std::function<void(engine::GameObject& spinner)> findNewRotation;
};

class CombatContext {
 public:
  static inline CombatServices services;

  static bool HasStage();
  static CombatLayers Layers();
  static bool Player(CombatPlayer& player);
  static bool PlayerPosition(engine::Vector3& position);
  static engine::Transform* PlayerTransform();
  // The rotation projectiles start with: the player camera's.
  static engine::Quaternion ProjectileRotation();
  static engine::Vector3 PlayerModelForward();
  static engine::Quaternion PlayerModelRotation();
  static engine::Vector3 PlayerFeetPosition();
  static float PlayerHeight();
  static PlayerStatusEffects* StatusEffects();
  static TargetingSettings Targeting();
};
