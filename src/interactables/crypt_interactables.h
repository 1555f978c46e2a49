#pragma once
// The graveyard's crypt and grave interactables: the crypt's exit door, which takes the player out
// to the stage (or, from the boss crypt, into the boss room) and posts the escape time. What they
// reach above the interactables (the player's teleports, the screen transition, the music and the
// HUD's objectives) comes through CryptServices, which the run layer installs at boot; not
// installed, each step is skipped.
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/data/progression_data.h"
#include "core/enums/enemy.h"
#include "core/enums/item.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "engine/render/render.h"
#include "interactables/base_interactable.h"
#include "world/rsg_controller.h"

class Enemy;
namespace engine {
class Animator;
}

struct CryptServices {
  // The player's teleporting mark (MyPlayer::isTeleporting).
  static inline std::function<void(bool)> setPlayerTeleporting;
  QR_SCOPE(Process, setPlayerTeleporting);
  // MyPlayer::TeleportPlayerImmediate: position, facing, camera direction, camera pitch (degrees).
  static inline std::function<void(engine::Vector3, engine::Vector3, engine::Vector3, float)> teleportPlayer;
  QR_SCOPE(Process, teleportPlayer);
  // A screen transition of `time` seconds, no delay, whose middle step runs `middle`; without a
  // transition screen the middle step runs at once.
  static inline std::function<void(std::function<void()> middle, float time)> startTransition;
  QR_SCOPE(Process, startTransition);
  static inline std::function<void()> playDoorSound;  // the crypt door
  QR_SCOPE(Process, playDoorSound);
  static inline std::function<void()> stopMusic;      // the music fades to silence
  QR_SCOPE(Process, stopMusic);
  // The HUD's crypt-keys objective row (ObjectiveUi.GraveyardKeys).
  static inline std::function<void()> graveyardKeysObjective;
  QR_SCOPE(Process, graveyardKeysObjective);
  // How many of an item the player holds (ItemInventory.GetAmount); 0 without a player.
  static inline std::function<int(EItem)> itemAmount;
  QR_SCOPE(Process, itemAmount);
  // The minimap's edge arrow of an object (MinimapCamera.RemoveArrow).
  static inline std::function<void(engine::Transform&)> removeMinimapArrow;
  QR_SCOPE(Process, removeMinimapArrow);
  // PlayerMovement.TeleportPlayerBackToBounds: the player at a point of the stage.
  static inline std::function<void(engine::Vector3)> teleportPlayerBackToBounds;
  QR_SCOPE(Process, teleportPlayerBackToBounds);
  // PlayerMovement.PushPlayer with a velocity.
  static inline std::function<void(engine::Vector3)> pushPlayer;
  QR_SCOPE(Process, pushPlayer);
  // The HUD's objective arrow at a target (offset, hide distance, timeout, scale), and off again.
  static inline std::function<void(engine::Transform&, engine::Vector3, float, float, float)> pointArrow;
  QR_SCOPE(Process, pointArrow);
  static inline std::function<void()> clearArrow;
  QR_SCOPE(Process, clearArrow);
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

// One of the stage's four coffins: opening it releases ghost bosses (one more per boss curse) in a
// fogged zone; when the last is gone its crypt key shows, and taking the key ends the fight.
// While a coffin fight runs the other coffins are blocked.
class InteractableCoffin : public BaseInteractable {
 public:
  static constexpr int numCoffins = 4;
  static constexpr float pushSpeed = 22;  // m/s away from the coffin, when the fog comes
  static constexpr float fadeInDelay = 0.3f;

  engine::Handle<engine::GameObject> rayFx;
  engine::Handle<engine::Animator> coffinAnimator;  // state "CoffinOpen"
  std::string interactString = "COFFIN_OPEN";       // prompt key in "Game_Interactables"
  engine::Handle<engine::Transform> bossSpawnPos;
  engine::Handle<engine::GameObject> zone;
  engine::Handle<engine::GameObject> minimapIcon;
  engine::Handle<engine::GameObject> keyPickup;  // the crypt key, hidden until the ghosts are gone
  // Coffins opened on this stage, and whether a coffin fight runs (stage scope: every coffin's
  // creation resets them, so each stage starts afresh).
  static inline int currentGhostIndex = 0;
  QR_SCOPE(Stage, currentGhostIndex);
  static inline bool hasActiveFight = false;
  QR_SCOPE(Stage, hasActiveFight);
  std::vector<engine::Handle<Enemy>> minibossEnemies;  // this coffin's living ghosts
  bool interacted = false;
  engine::Handle<engine::AudioSource> audio;  // the fight's loop, faded with the fog
  std::vector<engine::Handle<engine::ParticleSystem>> stormParticles;
  engine::Handle<engine::MeshRenderer> fogOfWarRenderer;  // the dark dome
  engine::Handle<engine::GameObject> zoneCollider;
  engine::Handle<engine::GameObject> zoneRenderer;  // scaled in with the fade
  engine::Handle<engine::Material> fogOfWarMaterial;
  float fogIntensityDefault = 0;
  float fogIntensityNew = 0.015f;
  engine::Color fogColorDefault, fogColorNew;
  float audioVolume = 1;
  float fadeOverTime = 3;  // s of game time
  float fadeZoneTime = 3;
  float fadeTime = 0;
  bool isActive = false;          // faded in (true) or out (false)
  bool startedAnimating = false;  // a fade has begun

  InteractableCoffin() { showOutline = true; }

  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !interacted && !hasActiveFight; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void FadeIn();
  void FadeOut();
  static EEnemy GhostKind(int index);

 private:
  void ReadStageFog();
  void ShowKey();
  void OnEnemyReleased(Enemy* enemy);
  void OnInteracted(BaseInteractable* interactable, bool result);
  engine::Event<Enemy*>::Token released_ = 0;
  engine::Event<BaseInteractable*, bool>::Token interacted_ = 0;
  bool updating_ = true;
};

// A gravestone: praying gives its stat effects and wakes a ghost, a stronger one for each
// gravestone used before it on the stage.
class InteractableGravestone : public BaseInteractable {
 public:
  static inline const std::string debugName = "Gravestones";
  std::string localizationName = "GRAVESTONE_PRAY";  // prompt key in "Game_Interactables"
  bool done = false;
  engine::Handle<engine::GameObject> fx;
  std::vector<EffectStat> statEffects;
  // Gravestones used on this stage (stage scope: every gravestone's creation resets it).
  static inline int numInteractions = 0;
  QR_SCOPE(Stage, numInteractions);

  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !done; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
  void Awake() override { numInteractions = 0; }

  static EEnemy GhostKind(int used);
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
  QR_SCOPE(Process, A_FirstDungeonCompleted);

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
