#pragma once
// The component on the player's root object: the one place where the player's pieces meet. It
// refers to the run's inventory (which the run controller owns and carries across stages),
// forwards its frame and physics-step calls to it, and announces when the player is ready. A
// second player root destroys its own object.
//
// This holds what the run flow and the inventory need; movement, input, model, contact damage and
// the spawn's launch switches grow here.
#include <memory>

#include "core/enums/character.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

class PlayerInventory;
class CharacterData;

class MyPlayer : public engine::Component {
 public:
  static constexpr float defaultBaseDamage = 8;

  bool inited = false;
  ECharacter character = ECharacter::Fox;
  std::shared_ptr<PlayerInventory> inventory;  // none until the player started
  float height = 2;
  bool hasStarted = false;
  engine::Vector3 spawnDir{0, 0, 1};
  bool isInvincible = false;
  bool isTeleporting = false;
  float baseDamage = defaultBaseDamage;

  static inline engine::Handle<MyPlayer> Instance;
  // The player is ready: raised at the end of every stage's start, with the run's inventory (the
  // same object from the second stage on).
  static inline engine::Event<PlayerInventory*> A_PlayerInventoryInitialized;
  static inline engine::Event<> A_PrePlayerSpawn;

  // Once: becomes the instance, or destroys its own object when another player root is live.
  void TryInit();
  void Awake() override { TryInit(); }

  // Places and starts the player at a stage start for the menu's chosen character. The position
  // is raised by half the character's height.
  void Spawn(engine::Vector3 position, engine::Vector3 direction, bool useHeightOffset);
  // Takes the run's inventory for the character from the run controller and announces the player.
  void StartPlayer(ECharacter newCharacter, engine::Vector3 direction);
  void CalculateBaseDamage();
  float GetBaseDamage() const { return baseDamage; }

  bool CanTakeDamage() const { return !isInvincible; }
  bool IsDead() const;
  engine::Vector3 GetFeetPosition() const;
  // While set, the inventory's physics step does nothing (the spawn portal carries the player in).
  void PauseInventory(bool pause);

  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
};
