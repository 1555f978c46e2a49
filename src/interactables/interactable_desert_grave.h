#pragma once
// Stone figures that summon one strong boss: the skeleton king statue (its boss's death opens the
// Graveyard) and the desert graves, a chain in which each defeated boss raises the next grave. The
// boss comes 1 s after the use; when it cannot spawn, the object stays, used.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "interactables/base_interactable.h"

class Enemy;
class EnemyData;
struct DamageContainer;

class InteractableSkeletonKingStatue : public BaseInteractable {
 public:
  static constexpr float spawnDelay = 1;  // s after the use

  std::shared_ptr<const EnemyData> enemyData;   // the boss
  std::string interactString = "STATUE_TOUCH";  // prompt key in "Game_Interactables"
  engine::Handle<engine::GameObject> chargeFx, explodeFx;
  engine::Handle<Enemy> myEnemy;
  bool done = false;

  // The minimap's edge arrows of an object: on (white for a raised grave) and off; the minimap
  // installs them (process scope).
  static inline std::function<void(engine::Transform&)> addMinimapArrow;
  static inline std::function<void(engine::Transform&)> removeMinimapArrow;

  bool Interact() override;
  std::string GetInteractString() override;
  void Awake() override;
  void OnDestroy() override;

  // The boss's spawn: explodeFx, the boss and its numbers; the object goes when it spawned.
  void SpawnBoss();
  // Its boss died: the statue completes "a_graveyard", a grave raises the next one.
  virtual void OnBossDied();

 protected:
  virtual float SizeMultiplier() const { return 1; }
  virtual void SetUpBoss(Enemy& boss);
  void Unsubscribe();

 private:
  void OnEnemyDied(Enemy* enemy, DamageContainer& dc);
  uint64_t died_ = 0;
};

// One grave of the desert's grave chain. Its `nextShrine` is the next grave's rise (a component with
// an "Activate" method, called by name so this layer needs nothing of the effects that own it).
class InteractableDesertGrave : public InteractableSkeletonKingStatue {
 public:
  engine::Handle<engine::Component> nextShrine;
  float speedMultiplier = 1;
  float sizeMultiplier = 1;

  InteractableDesertGrave() { interactString = "GRAVE_DIG"; }
  void OnBossDied() override;

 protected:
  float SizeMultiplier() const override { return sizeMultiplier; }
  void SetUpBoss(Enemy& boss) override;
};
