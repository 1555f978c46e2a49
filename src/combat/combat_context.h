#pragma once
// What combat reads from the stage around it: the game manager's layer masks, the stage's player
// and its camera, its status effects and items, the pools and the aiming settings. Gathered here
// so every weapon, projectile and query asks one place, and nothing else in combat needs to know
// where the stage keeps these.
#include <functional>

#include "engine/math/math.h"

class ItemInventory;
class MyPlayer;
class PlayerStatusEffects;
class PoolManager;
struct StatComponents;
namespace engine {
class Transform;
}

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

class CombatContext {
 public:
  // The settings as they read now; installed at boot by the owner of the settings. Not installed:
  // the defaults.
  static inline std::function<TargetingSettings()> readTargetingSettings;

  // False outside a stage (no game manager); the masks are then all 0.
  static bool HasStage();
  static CombatLayers Layers();
  static MyPlayer* Player();
  static bool PlayerPosition(engine::Vector3& position);
  // The rotation projectiles start with: the player camera's, else the player's own.
  static engine::Quaternion ProjectileRotation();
  // Where the player's model faces: the movement's yaw frame, else the player's own forward.
  static engine::Vector3 PlayerModelForward();
  static float PlayerHeight();
  static PlayerStatusEffects* StatusEffects();
  static ItemInventory* PlayerItems();
  static PoolManager* Pools();
  static TargetingSettings Targeting();
};
