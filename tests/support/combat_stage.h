#pragma once
// A small combat stage: named layers, a game manager with the stage's masks, an enemy manager, the
// pools, the game clock, a stand-in player root at the origin, target dummies (plain enemies with
// a capsule on the enemy layer, registered with the manager) and walls. Combat's services are
// installed as the boot installs them; only the player is a stand-in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat_context.h"
#include "combat/weapon_base.h"
#include "core/data/enemy_data.h"
#include "core/data/weapon_data.h"
#include "enemies/enemy.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"

class EnemyManager;
class GameManager;
class PoolManager;

namespace combattest {

inline constexpr int kGround = 6, kEnemy = 8, kPlayer = 9, kObject = 10;

class CombatStage {
 public:
  // `beforeStart` runs before the first frame, when the pools have not been made yet (a test that
  // puts the stage's own templates into them).
  explicit CombatStage(const std::function<void(CombatStage&)>& beforeStart = {});
  ~CombatStage();
  CombatStage(const CombatStage&) = delete;
  CombatStage& operator=(const CombatStage&) = delete;

  // A dummy standing with its centre at `centre`: capsule radius 0.5, height 2.
  Enemy* AddDummy(engine::Vector3 centre, float hp = 100, EEnemyFlag flags = EEnemyFlag::None);
  engine::GameObject* AddWall(engine::Vector3 centre, engine::Vector3 size, int layer = kGround);
  // A weapon of that kind firing the straight shot; `setup` edits the data before Init.
  std::shared_ptr<WeaponData> MakeWeaponData(EWeapon kind = EWeapon::FireStaff);
  // Steps the physics `n` times; each step calls Use on the listed weapons first.
  void Steps(int n);
  void Frames(int n);

  GameManager* gameManager = nullptr;
  EnemyManager* enemyManager = nullptr;
  PoolManager* pools = nullptr;
  engine::GameObject* player = nullptr;
  engine::Vector3 playerForward{0, 0, 1};
  std::vector<WeaponBase*> weapons;  // used every step, before everything else
  EnemyData dummyData;
  int nextId = 1;
};

// Hits logged by weapons, as (enemy name, damage) in order.
std::vector<std::string> HitLines();

}  // namespace combattest
