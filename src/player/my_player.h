#pragma once
// The component on the player's root object: the one place where the player's pieces meet. It
// refers to the run's inventory (which the run controller owns and carries across stages) and to
// the movement and input on the same object, places and starts the player at a stage start,
// forwards the frame and physics-step calls to the inventory, turns enemy body contact into
// damage, keeps the short invulnerability window after a knockback hit, reacts to level-ups and
// death, and keeps the smoothed moving direction that enemy spawning reads. A second player root
// destroys its own object.
//
//   Spawn: launch switches (may force the character) -> A_PrePlayerSpawn -> TryInit -> StartPlayer
//     (inventory, size, A_PlayerInventoryInitialized) -> camera yaw -> placed half its height up
//     -> Player x Enemy collisions back on -> fog of war shown
//
// Index: [Configured] [State] [Statics] [Lifecycle] [Spawn] [Queries and teleports] [Contacts]
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/damage_container.h"
#include "core/enums/character.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

class AuraAttacks;
class PlayerInventory;
class CharacterData;
class PlayerHealth;
class CombatExplosion;
class PlayerInput;
class PlayerMovement;
class MinimapCamera;
class PlayerRenderer;
class PlayerSfxs;
class PlayerEffects;
namespace engine {
class Camera;
}

class MyPlayer : public engine::Component {
 public:
  static constexpr float defaultBaseDamage = 8;
  // Launch switches read at every spawn, in this order; the first that is set decides.
  static constexpr std::string_view calciumProbeSwitch = "quillrun_calcium_animation_probe";  // Zoraziv
  static constexpr std::string_view zapbarProbeSwitch = "quillrun_zapbar_probe";              // DodaVeVove
  static constexpr std::string_view spawnCharacterExtra = "quillrun_spawn_character";

  // ---- [Configured] (the player template) -----------------------------------------------------
  engine::Handle<PlayerMovement> playerMovement;
  engine::Handle<PlayerInput> playerInput;
  engine::Handle<engine::GameObject> levelupParticles;  // shown for 2 s on a level-up
  engine::Handle<engine::GameObject> fogOfWar;          // detached and shown at spawn
  engine::Handle<engine::GameObject> teleportEffect;    // shown while leaving the stage
  engine::Handle<engine::Camera> minimapCamera;
  engine::Handle<MinimapCamera> minimapCameraScript;
  engine::Handle<engine::Transform> feet;             // bottom of the capsule
  engine::Handle<engine::Transform> head;             // top of the capsule
  engine::Handle<AuraAttacks> playerConstantAttacks;  // the holder of the aura weapons' objects
  engine::Handle<PlayerRenderer> playerRenderer;      // the character's model
  engine::Handle<PlayerSfxs> playerSfxs;
  engine::Handle<PlayerEffects> playerEffects;

  // ---- [State] --------------------------------------------------------------------------------
  bool inited = false;
  ECharacter character = ECharacter::Fox;
  std::shared_ptr<PlayerInventory> inventory;  // none until the player started
  float height = 2;                            // the capsule's height at spawn
  bool hasStarted = false;
  engine::Vector3 spawnDir{0, 0, 1};
  float width = 0;  // the character's collider width times the size
  bool isInvincible = false;
  float damageCooldownOverAtTime = 0;
  float lastCalledTime = 0;  // game time of the last level-up reaction
  // Per enemy object: the game time until which its body does not hurt again.
  std::vector<std::pair<engine::Handle<engine::GameObject>, float>> enemyCooldowns;
  float enemyAttackCooldown = 0.3f;
  int enemyLayer = -1;
  engine::Vector3 averageMovingDirection;          // at most maxVectorSize long
  engine::Vector3 averageMovingDirectionShooting;  // reacts faster, at most maxVectorSizeShooting
  float maxVectorSize = 4;
  float maxVectorSizeShooting = 3;
  bool isTeleporting = false;
  float baseDamage = defaultBaseDamage;
  float baseMovementSpeed = 0;  // the movement's maxRunSpeed after the last size refresh

  // ---- [Statics] ------------------------------------------------------------------------------
  static inline engine::Handle<MyPlayer> Instance;
  // The player is ready: raised at the end of every stage's start, with the run's inventory (the
  // same object from the second stage on).
  static inline engine::Event<PlayerInventory*> A_PlayerInventoryInitialized;
  static inline engine::Event<> A_PrePlayerSpawn;
  static inline engine::Event<> A_Collided;       // every staying contact
  static inline engine::Event<> A_CollidedEnemy;  // an enemy's body hurt the player

  static void Declare(engine::TypeBuilder& t);

  // ---- [Lifecycle] ----------------------------------------------------------------------------
  // Once: becomes the instance and subscribes to the health and level-up announcements, or
  // destroys its own object when another player root is live.
  void TryInit();
  void Awake() override { TryInit(); }
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

  // ---- [Spawn] --------------------------------------------------------------------------------
  // Places and starts the player at a stage start. `useHeightOffset` has no effect: the position
  // is always raised by half the capsule's height.
  void Spawn(engine::Vector3 position, engine::Vector3 direction, bool useHeightOffset);
  // Takes the run's inventory for the character from the run controller, sizes the player and
  // announces it.
  void StartPlayer(ECharacter newCharacter, engine::Vector3 direction);
  // The capsule's radius is the full collider width (not half of it); feet and head markers move
  // to its ends; the movement is reset for the character.
  void RefreshSize(const CharacterData& characterData, engine::Vector3 direction, float size);
  // The character the launch switches force, if any. A switch that cannot be read forces nothing.
  static std::optional<ECharacter> ReadLaunchCharacter();
  // A member name spelled exactly, or a decimal number, that names a declared character; or a
  // content character's externalId ("package:id") once the registry holds it.
  static std::optional<ECharacter> ParseSpawnCharacter(std::string_view text);
  // Of the form of a content character's externalId (registered or not).
  static bool IsContentCharacterId(std::string_view text);

  // ---- [Queries and teleports] ----------------------------------------------------------------
  // The configured movement and input, or those on the player's own object when none was set.
  PlayerMovement* Movement();
  PlayerInput* Input();
  void CalculateBaseDamage();
  float GetBaseDamage() const { return baseDamage; }
  bool CanTakeDamage() const { return !isInvincible; }
  bool IsDead() const;
  engine::Vector3 GetFeetPosition() const;
  // While set, the inventory's physics step does nothing (the spawn portal carries the player in).
  void PauseInventory(bool pause);
  // Shows the teleport effect and, 1 s later, clears the status effects and hides the player.
  void TeleportPlayerNextStage();
  void TeleportEnd();
  void TeleportPlayerImmediate(engine::Vector3 position, engine::Vector3 dir, engine::Vector3 cameraDir,
                               float cameraPitch);
  // 0 standing still, up to 0.4 for a player who keeps running one way.
  float GetSpawnDirectionBias() const;
  engine::Vector3 GetAverageMovingDirection() const { return averageMovingDirection; }
  engine::Vector3 GetAverageMovingDirectionTarget() const { return averageMovingDirectionShooting; }

  // ---- [Contacts] -----------------------------------------------------------------------------
  // An enemy body in contact hurts at most once per enemyAttackCooldown, and never while
  // invincible or paused.
  void OnCollisionStay(const engine::Collision& collision) override;
  // A hit with knockback pushes the player and lets it pass through enemies for 0.15 s.
  void OnDamage(PlayerHealth* health, const DamageContainer& dc, bool shieldHit);
  void DamageCooldownOver();
  // Caught in an exploding enemy's blast: its damage through the health's outside door, from the
  // blast's direction, then its push away and upward.
  void OnBlast(const CombatExplosion& blast);
  // At most once per game-time instant.
  void OnLevelUp();
  void StopLevelupParticles();
  void OnPlayerDied();

 private:
  void UpdateMovingDirections();
  static void SetPlayerEnemyCollision(bool collide);
  bool subscribed_ = false;
};
