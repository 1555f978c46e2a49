#pragma once
// What the game's subsystems may know of the stage and the run. The run layer (src/run/) owns the
// game manager, the run controller, the loading screen, the run's inventory and the pools; the
// subsystems sit below it and never include it, so they read and nudge that state through this
// facade. The run layer installs every hook at boot; until then, and outside a stage, each answer is
// the one a program with no stage would give (no stage, all masks 0, not playing, stage index 0,
// no map, no challenge, nothing pooled).
//
// The announcements are the run layer's own events under a lower name: GameManager::A_StageStarted
// and RunState::A_StageStarted are one event, so a subscriber on either side hears every raise.
//
// Index: [Announcements] [Stage] [Run] [Player] [Player inventory] [Pools] [Installed]
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/enums/passive.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

namespace engine {
class Rigidbody;
}  // namespace engine

class CharacterData;
class DamageNumbers;
class MapData;
class MyPlayer;
class PlayerHealth;
class PlayerInventory;
class StatInventory;
struct ChallengeData;
struct StageData;

// The stage's collision masks (the game manager's whatIs... fields).
struct StageMasks {
  int whatIsGround = 0;
  int whatIsProjectileRaycast = 0;
  int whatIsEnemy = 0;
  int whatIsObjects = 0;
  int whatIsPlayer = 0;
  int whatIsGroundAndObjects = 0;
  int whatIsCameraCollision = 0;
  int whatIsBlockingRails = 0;
  int whatIsProjectileObstruction = 0;
};

struct RunConfig;

struct RunState {
  // The game manager's distances (GameManager::GetViewDistance and GetEnemyTeleportDistance).
  static constexpr float viewDistance = 50;
  static constexpr float enemyTeleportDistance = 75;

  // ---- [Announcements] -----------------------------------------------------------------------------
  static inline engine::Event<> A_StageStarted;    // GameManager::A_StageStarted
  static inline engine::Event<> A_RunStarted;      // GameManager::A_RunStarted
  static inline engine::Event<> A_GameOver;        // GameManager::A_GameOver
  static inline engine::Event<> A_DungeonStarted;  // GameManager::A_DungeonStarted
  static inline engine::Event<> A_DungeonEnded;    // GameManager::A_DungeonEnded
  static inline engine::Event<> A_NewRunStarted;   // MapController::A_NewRunStarted

  // ---- [Stage] (the stage's game manager) ----------------------------------------------------------
  static inline std::function<bool()> hasStage;
  static inline std::function<StageMasks()> stageMasks;
  static inline std::function<bool()> isPlaying;
  static inline std::function<bool()> isGameOver;
  static inline std::function<bool()> isCutscene;  // a scripted sequence has the player
  static inline std::function<bool()> isCrypt;
  static inline std::function<bool()> isDungeonTimerStarted;
  static inline std::function<float()> dungeonTimeToComplete;  // s allowed in the current crypt
  static inline std::function<bool()> isDungeonOvertime;  // the crypt's time ran out
  static inline std::function<bool()> isFinalSwarm;
  static inline std::function<bool()> isFinalBossDead;
  static inline std::function<int()> bossCurses;
  static inline std::function<float()> gameTimer;     // game seconds played on this stage
  static inline std::function<bool()> isTimeFreeze;   // the run's player has the time-freeze effect
  static inline std::function<engine::Handle<MyPlayer>()> stagePlayer;
  static inline std::function<std::optional<engine::Vector3>()> stagePlayerPosition;
  static inline std::function<void()> stopDungeon;
  static inline std::function<void()> startDungeonTimer;
  static inline std::function<void()> teleportAway;

  static bool HasStage() { return hasStage && hasStage(); }
  static StageMasks Masks() { return stageMasks ? stageMasks() : StageMasks{}; }
  static bool IsPlaying() { return isPlaying && isPlaying(); }
  static bool IsGameOver() { return isGameOver && isGameOver(); }
  static bool IsCutscene() { return isCutscene && isCutscene(); }
  static bool IsCrypt() { return isCrypt && isCrypt(); }
  static bool IsDungeonTimerStarted() { return isDungeonTimerStarted && isDungeonTimerStarted(); }
  static float DungeonTimeToComplete() { return dungeonTimeToComplete ? dungeonTimeToComplete() : 0.0f; }
  static bool IsDungeonOvertime() { return isDungeonOvertime && isDungeonOvertime(); }
  static bool IsFinalSwarm() { return isFinalSwarm && isFinalSwarm(); }
  static bool IsFinalBossDead() { return isFinalBossDead && isFinalBossDead(); }
  static int BossCurses() { return bossCurses ? bossCurses() : 0; }
  static float GameTimer() { return gameTimer ? gameTimer() : 0.0f; }
  static bool IsTimeFreeze() { return isTimeFreeze && isTimeFreeze(); }
  static engine::Handle<MyPlayer> StagePlayer() {
    return stagePlayer ? stagePlayer() : engine::Handle<MyPlayer>();
  }
  static std::optional<engine::Vector3> StagePlayerPosition() {
    return stagePlayerPosition ? stagePlayerPosition() : std::nullopt;
  }
  static void StopDungeon() {
    if (stopDungeon) stopDungeon();
  }
  static void StartDungeonTimer() {
    if (startDungeonTimer) startDungeonTimer();
  }
  static void TeleportAway() {
    if (teleportAway) teleportAway();
  }

  // ---- [Run] (the run controller and the loading screen) -------------------------------------------
  static inline std::function<int()> stageIndex;
  // The run configuration's map tier (0 to 2); -1 without a configuration.
  static inline std::function<int()> mapTierIndex;
  static inline std::function<bool()> isFinalBossStage;
  static inline std::function<bool()> isMainMenu;
  static inline std::function<const MapData*()> currentMap;
  static inline std::function<const StageData*()> currentStage;
  static inline std::function<const ChallengeData*()> currentChallenge;
  static inline std::function<bool()> isLoading;
  static inline std::function<const RunConfig*()> currentRunConfig;  // the run controller's configuration
  // The run configuration's silver multiplier (tier and challenge); 1 without a configuration.
  static inline std::function<float()> runSilverMultiplier;
  // The run configuration's enemy scaling; the value unchanged without a configuration.
  static inline std::function<float(float)> runEnemyHp;
  static inline std::function<float(float)> runEnemySpeed;
  static inline std::function<float(float)> runEnemyDamage;
  // The active challenge has this modifier (the challenge tracker's answer); false without one.
  static inline std::function<bool(const std::string&)> hasChallengeModifier;
  // The map's spawn multiplier for a stage (numbered from 1): a content map's script may set one.
  static inline std::function<float(const MapData&, int)> stageSpawnMultiplier;

  static int StageIndex() { return stageIndex ? stageIndex() : 0; }
  static int MapTierIndex() { return mapTierIndex ? mapTierIndex() : -1; }
  static bool IsFirstStage() { return StageIndex() == 0; }
  static bool IsFinalBossStage() { return isFinalBossStage && isFinalBossStage(); }
  static bool IsMainMenu() { return isMainMenu && isMainMenu(); }
  static const MapData* CurrentMap() { return currentMap ? currentMap() : nullptr; }
  static const StageData* CurrentStage() { return currentStage ? currentStage() : nullptr; }
  static const ChallengeData* CurrentChallenge() { return currentChallenge ? currentChallenge() : nullptr; }
  static bool IsLoading() { return isLoading && isLoading(); }
  static const RunConfig* CurrentRunConfig() { return currentRunConfig ? currentRunConfig() : nullptr; }
  static float RunSilverMultiplier() { return runSilverMultiplier ? runSilverMultiplier() : 1.0f; }
  static float RunEnemyHp(float hp) { return runEnemyHp ? runEnemyHp(hp) : hp; }
  static float RunEnemySpeed(float speed) { return runEnemySpeed ? runEnemySpeed(speed) : speed; }
  static float RunEnemyDamage(float damage) { return runEnemyDamage ? runEnemyDamage(damage) : damage; }
  static bool HasChallengeModifier(const std::string& name) {
    return hasChallengeModifier && hasChallengeModifier(name);
  }
  static float StageSpawnMultiplier(const MapData& map, int stage) {
    return stageSpawnMultiplier ? stageSpawnMultiplier(map, stage) : 1.0f;
  }

  // ---- [Player] (the player subsystem sits above the enemies and the world) ------------------------
  // The stage player's movement body (through the game manager); none without a stage or player.
  static inline std::function<engine::Handle<engine::Rigidbody>()> stagePlayerBody;
  // The player movement's body: the stage's, else the one movement instance; none without either.
  static inline std::function<engine::Handle<engine::Rigidbody>()> playerBody;
  // The stage player's average moving direction; zero without one.
  static inline std::function<engine::Vector3()> stagePlayerMovingDirection;
  // The player root's (MyPlayer::Instance) position and spawn direction bias; none / 0 without one.
  static inline std::function<std::optional<engine::Vector3>()> playerPosition;
  static inline std::function<float()> playerSpawnDirectionBias;
  // The player root (MyPlayer::Instance) has left the spawn portal and is not dead; false without one.
  static inline std::function<bool()> playerStartedAlive;
  static bool PlayerStartedAlive() { return playerStartedAlive && playerStartedAlive(); }
  // The stage player's run inventory's character level; none without one.
  static inline std::function<std::optional<int>()> stageCharacterLevel;
  // The player root's announcement that its inventory exists (MyPlayer::A_PlayerInventoryInitialized).
  static inline engine::Event<PlayerInventory*>* playerInventoryInitialized = nullptr;

  static engine::Handle<engine::Rigidbody> StagePlayerBody() {
    return stagePlayerBody ? stagePlayerBody() : engine::Handle<engine::Rigidbody>();
  }
  static engine::Handle<engine::Rigidbody> PlayerBody() {
    return playerBody ? playerBody() : engine::Handle<engine::Rigidbody>();
  }
  static engine::Vector3 StagePlayerMovingDirection() {
    return stagePlayerMovingDirection ? stagePlayerMovingDirection() : engine::Vector3(0, 0, 0);
  }
  static std::optional<engine::Vector3> PlayerPosition() { return playerPosition ? playerPosition() : std::nullopt; }
  static float PlayerSpawnDirectionBias() { return playerSpawnDirectionBias ? playerSpawnDirectionBias() : 0.0f; }
  static std::optional<int> StageCharacterLevel() {
    return stageCharacterLevel ? stageCharacterLevel() : std::nullopt;
  }

  // ---- [Player inventory] (the run's PlayerInventory, as the player root uses it) ------------------
  // The carried inventory, or a new one for the character; none when not installed.
  static inline std::function<std::shared_ptr<PlayerInventory>(const std::shared_ptr<CharacterData>&)>
      takePlayerInventory;
  // The inventory the run carries between stages; none outside a run.
  static inline std::function<std::shared_ptr<PlayerInventory>()> carriedPlayerInventory;
  static inline std::function<void(PlayerInventory&)> inventoryPhysicsTick;
  static inline std::function<void(PlayerInventory&)> inventoryUpdate;
  static inline std::function<void(PlayerInventory&)> inventoryLateUpdate;
  static inline std::function<bool(const PlayerInventory&, EPassive)> inventoryHasPassive;
  static inline std::function<int(const PlayerInventory&)> inventoryCharacterLevel;
  static inline std::function<PlayerHealth*(const PlayerInventory&)> inventoryHealth;
  static inline std::function<void(PlayerInventory&, bool)> setInventoryPause;
  static inline std::function<void(PlayerInventory&)> inventoryRemoveStatusEffects;
  static inline std::function<bool(const PlayerInventory&)> inventoryHasAimableWeapon;
  static inline std::function<StatInventory*(PlayerInventory&)> inventoryStats;  // none without one

  static std::shared_ptr<PlayerInventory> TakePlayerInventory(
      const std::shared_ptr<CharacterData>& character) {
    return takePlayerInventory ? takePlayerInventory(character) : nullptr;
  }
  static std::shared_ptr<PlayerInventory> CarriedPlayerInventory() {
    return carriedPlayerInventory ? carriedPlayerInventory() : nullptr;
  }
  static void InventoryPhysicsTick(PlayerInventory& i) {
    if (inventoryPhysicsTick) inventoryPhysicsTick(i);
  }
  static void InventoryUpdate(PlayerInventory& i) {
    if (inventoryUpdate) inventoryUpdate(i);
  }
  static void InventoryLateUpdate(PlayerInventory& i) {
    if (inventoryLateUpdate) inventoryLateUpdate(i);
  }
  static bool InventoryHasPassive(const PlayerInventory& i, EPassive p) {
    return inventoryHasPassive && inventoryHasPassive(i, p);
  }
  static int InventoryCharacterLevel(const PlayerInventory& i) {
    return inventoryCharacterLevel ? inventoryCharacterLevel(i) : 0;
  }
  static PlayerHealth* InventoryHealth(const PlayerInventory& i) {
    return inventoryHealth ? inventoryHealth(i) : nullptr;
  }
  static void SetInventoryPause(PlayerInventory& i, bool pause) {
    if (setInventoryPause) setInventoryPause(i, pause);
  }
  static void InventoryRemoveStatusEffects(PlayerInventory& i) {
    if (inventoryRemoveStatusEffects) inventoryRemoveStatusEffects(i);
  }
  static StatInventory* InventoryStats(PlayerInventory& i) { return inventoryStats ? inventoryStats(i) : nullptr; }
  static bool InventoryHasAimableWeapon(const PlayerInventory& i) {
    return inventoryHasAimableWeapon && inventoryHasAimableWeapon(i);
  }

  // The player's danger value (0..1) behind the low-health vignette and the low-pass, and its music
  // part (0 up to 0.6, 1 at 1); 0 without a player.
  static inline std::function<float()> playerDangerRatio;
  static inline std::function<float()> playerDangerRatioMusic;
  static float PlayerDangerRatio() { return playerDangerRatio ? playerDangerRatio() : 0.0f; }
  static float PlayerDangerRatioMusic() { return playerDangerRatioMusic ? playerDangerRatioMusic() : 0.0f; }

  // ---- [Pools] (the stage's pool manager) ----------------------------------------------------------
  // A damage number from its pool; none without a pool manager or with the pool used up.
  static inline std::function<DamageNumbers*()> takeDamageNumber;
  static DamageNumbers* TakeDamageNumber() { return takeDamageNumber ? takeDamageNumber() : nullptr; }

  // ---- [Installed] ---------------------------------------------------------------------------------
  // Every hook above is set (the boot's promise; the real-boot test checks it).
  static bool IsInstalled();
  // Back to the not-installed state (tests). The announcements keep their subscribers.
  static void Reset();
};
