#pragma once
// The graveyard's crypt and grave interactables: the crypt's exit door, which takes the player out
// to the stage (or, from the boss crypt, into the boss room) and posts the escape time. What they
// reach above the interactables (the player's teleports, the screen transition, the music and the
// HUD's objectives) comes through CryptServices, which the run layer installs at boot; not
// installed, each step is skipped.
#include <functional>
#include <string>

#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "interactables/base_interactable.h"
#include "world/rsg_controller.h"

struct CryptServices {
  // The player's teleporting mark (MyPlayer::isTeleporting).
  static inline std::function<void(bool)> setPlayerTeleporting;
  // MyPlayer::TeleportPlayerImmediate: position, facing, camera direction, camera pitch (degrees).
  static inline std::function<void(engine::Vector3, engine::Vector3, engine::Vector3, float)> teleportPlayer;
  // A screen transition of `time` seconds, no delay, whose middle step runs `middle`; without a
  // transition screen the middle step runs at once.
  static inline std::function<void(std::function<void()> middle, float time)> startTransition;
  static inline std::function<void()> playDoorSound;  // the crypt door
  static inline std::function<void()> stopMusic;      // the music fades to silence
  // The HUD's crypt-keys objective row (ObjectiveUi.GraveyardKeys).
  static inline std::function<void()> graveyardKeysObjective;
  // How many of an item the player holds (ItemInventory.GetAmount); 0 without a player.
  static inline std::function<int(EItem)> itemAmount;
  // The minimap's edge arrow of an object (MinimapCamera.RemoveArrow).
  static inline std::function<void(engine::Transform&)> removeMinimapArrow;
  // PlayerMovement.TeleportPlayerBackToBounds: the player at a point of the stage.
  static inline std::function<void(engine::Vector3)> teleportPlayerBackToBounds;
  static void Reset();
};

// The crypt's door on the stage: with four crypt keys it opens the boss crypt (built from the
// stage's seed + 1) and puts the player at its start.
class InteractableCrypt : public BaseInteractable {
 public:
  static constexpr int keysNeeded = 4;
  std::string stringOpen = "CRYPT_OPEN";         // prompt key in "Game_Interactables"
  std::string stringFailed = "CRYPT_NEED_KEYS";  // refusal key in "PopupText"
  bool isDone = false;

  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !isDone; }

  // The transition's middle step: builds the boss crypt and takes the player in.
  static void EnterBossCrypt(int stageSeed);
};

// The boss room's exit, unlocked when the Ghost King's fight is over: back to the stage.
class InteractableGhostBossLeave : public BaseInteractable {
 public:
  std::string stringLeave = "BOSS_ROOM_LEAVE";  // prompt key in "Game_Interactables"
  bool hasInteracted = false;
  bool isBossDead = false;
  engine::Vector3 teleportPosition{0, 0, 0};
  engine::Vector3 teleportDir{0, 0, 1};

  // Stores the position and the reversed direction: the player comes out facing away from `dir`.
  void SetTeleportTransform(engine::Vector3 position, engine::Vector3 dir) {
    teleportPosition = position;
    teleportDir = dir * -1.0f;
  }
  void OpenDoor() { isBossDead = true; }

  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return isBossDead && !hasInteracted; }
  // The transition's middle step.
  void LeaveRoom();
};

// The crypt's exit: leaving ends the crypt visit. A normal crypt reports its time and leads to the
// stage's start; the boss crypt leads into the boss room and starts its fight.
class InteractableCryptLeave : public BaseInteractable {
 public:
  static constexpr float transitionTime = 0.25f;
  static constexpr float feedDuration = 8.5f;  // s the escape time stays in the feed

  std::string stringLeave = "CRYPT_LEAVE";  // prompt key in "Game_Interactables"
  bool hasInteracted = false;
  EDungeonType dungeonType = EDungeonType::Normal;
  engine::Vector3 teleportPosition{0, 0, 0};
  engine::Vector3 teleportDir{0, 0, 1};
  engine::Vector3 teleportDirCamera{0, 0, 1};

  // Every exit from a normal crypt, with the crypt time in seconds.
  static inline engine::Event<float> A_FirstDungeonCompleted;

  void SetTeleportTransform(engine::Vector3 position, engine::Vector3 dir, engine::Vector3 cameraDir) {
    teleportPosition = position;
    teleportDir = dir;
    teleportDirCamera = cameraDir;
  }
  void SetType(EDungeonType type) { dungeonType = type; }

  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !hasInteracted; }

  // The transition's middle step.
  void LeaveCrypt();

  // The feed line of an escape in `t` seconds against the best `best` (0: none yet); `newBest`
  // when this escape becomes the stored best.
  static std::string EscapeTimeText(float t, float best, bool newBest);
  // Posts the escape time and stores a new best in the statistics save (shown, not stored, without
  // save data).
  static void ShowEscapeTime(float t);
};
