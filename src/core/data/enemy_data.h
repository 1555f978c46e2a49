#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/enums/enemy.h"
#include "core/enums/map.h"
#include "engine/math/math.h"

struct EnemyData {
  EEnemy enemyName = EEnemy::Skeleton;  // the id
  std::string material;
  std::string shape;  // the primitive an enemy of this kind is drawn as ("Capsule" when empty)
  std::string color;  // its colour, "#RRGGBB" ("" for the default)
  std::string animation;
  engine::Vector3 rendererOffset;
  engine::Vector3 rendererRotationOffset;  // degrees
  float rendererScale = 1;
  float colliderRadius = 0.5f;
  float overrideHeight = 0;
  engine::Vector3 colliderCenter;
  int hp = 10;
  int damage = 5;
  int shield = 0;
  bool isPoison = false;
  float knockbackResistance = 0;
  bool nukeProtection = false;
  float mass = 1;
  float speed = 3;
  bool isFlying = false;
  float teleportCooldown = 10;
  bool isRunningFromPlayer = false;
  float minStayAtDistance = 0;
  float maxStayAtDistance = 0;
  int xp = 1;
  float despawnTime = 10;  // seconds out of range before the enemy is released
  bool canBeElite = true;
  bool canBeExecuted = true;
  float maxSuckTime = 1;
  std::vector<std::string> specialAttacks;
  EMap maps = EMap::None;  // the maps it may spawn on
  int minStage = 0;
  float creditCost = 1;
  float canSpawnAfterTime = 0;
  std::optional<std::string> forceName;

  std::string GetName() const;
  float GetDamage() const { return static_cast<float>(damage); }
  int GetXp() const { return xp; }
  int GetGold() const { return 1; }
  float GetKnockback() const { return 3; }
  int GetEliteXp() const;
};
