#pragma once
// The stage's singleton. It owns the stage's announcements (stage, run, game over, crypt start and
// end), the flag that the stage is being played (which lets the game clock's timers run), the crypt
// with its countdown and overtime, the end of a run in death or victory, and shortcuts to the
// stage's player, its layer masks and view distances. A new one comes with every stage scene.
//
//   created -> TryInit (registered) -> Start: A_StageStarted (+ A_RunStarted on the first stage)
//     -> StartPlaying (timers run) -> game over (death: save, pause, fall, death screen; victory)
//   crypt: StartDungeon -> StartDungeonTimer -> overtime (cryptTimer > limit: invincible ghost)
//     -> StopDungeon (its enemies released next frame)
//
// Index: [Configured] [State] [Announcements] [Registration] [Shortcuts] [Crypt] [End of run]
#include "core/run_state/run_state.h"
#include "engine/core/core.h"
#include "engine/routines/routines.h"

class MyPlayer;
class PlayerCamera;
class PlayerInventory;
class PlayerMovement;
class UiManager;

class GameManager : public engine::Component {
 public:
  // ---- [Configured] (stage scene data) ---------------------------------------------------------
  int whatIsGround = 0;
  int whatIsProjectileRaycast = 0;
  int whatIsEnemy = 0;
  int whatIsObjects = 0;
  int whatIsPlayer = 0;
  int whatIsGroundAndObjects = 0;
  int whatIsCameraCollision = 0;
  int whatIsBlockingRails = 0;
  int whatIsProjectileObstruction = 0;
  // Fills the masks above from the stage's named layers (every stage scene uses the same ones).
  void UseStageLayerMasks();
  engine::Handle<MyPlayer> player;
  engine::Handle<PlayerCamera> playerCamera;
  engine::Handle<UiManager> uiManager;

  // ---- [State] ---------------------------------------------------------------------------------
  float gameTimer = 0;                // game seconds played on this stage while a player exists
  int bossCurses = 0;                 // boss curses taken on this stage
  bool inited = false;                // TryInit has run
  bool hasSetMapDifficulty = false;   // the map's difficulty rule was applied
  float nextGetStageTime = 0;         // game time from which the stage length is computed again
  float getMaxStageTimeInterval = 0.1f;
  float lastFoundStageTime = 0;
  bool isPlaying = false;             // set by StartPlaying, never cleared
  bool cutscene = false;              // a scripted sequence has the player
  bool HasRaisedRunStarted = false;   // this stage raised A_RunStarted
  bool isGameOver = false;            // the run ended (death or victory); the player cannot die again
  bool isCrypt = false;               // the player is inside a crypt
  bool isDungeonTimerStarted = false; // the crypt countdown has started; never cleared
  float dungeonTimeToComplete = 0;    // seconds allowed in the crypt
  bool isDungeonOvertime = false;     // the crypt time ran out
  int cryptIndex = -1;                // crypts entered on this stage minus 1

  static constexpr float viewDistance = RunState::viewDistance;
  static constexpr float enemyTeleportDistance = RunState::enemyTeleportDistance;
  // Spawn search of the crypt's overtime ghost around the player.
  static constexpr float ghostMinRadius = 5, ghostMaxRadius = 10, ghostCastHeight = 999;
  static constexpr int ghostAttempts = 100;

  static inline engine::Handle<GameManager> Instance;

  // ---- [Announcements] (RunState's events: the subsystems hear them there) -------------------------
  static inline engine::Event<>& A_StageStarted = RunState::A_StageStarted;
  static inline engine::Event<>& A_RunStarted = RunState::A_RunStarted;
  static inline engine::Event<>& A_GameOver = RunState::A_GameOver;
  static inline engine::Event<>& A_DungeonStarted = RunState::A_DungeonStarted;
  static inline engine::Event<>& A_DungeonEnded = RunState::A_DungeonEnded;

  // ---- [Registration] --------------------------------------------------------------------------
  // Once: registers the stage's game manager (a second one destroys its own object and adds no
  // handlers), subscribes to the player's death, the stage boss and the player's start, and
  // catches up with a player that started before it.
  void TryInit();
  // From the stage generator: this manager, then the player, the camera and the HUD root.
  void CreateInstances();
  void StartPlaying() { isPlaying = true; }

  void Awake() override { TryInit(); }
  // Announces the stage, and on the run's first stage also the run, in that order.
  void Start() override;
  void Update() override;
  // Restores the crypt's collision rule and ends the subscriptions.
  void OnDestroy() override;

  // ---- [Shortcuts] -----------------------------------------------------------------------------
  bool IsPlaying() const { return isPlaying; }
  float GetAliveTime() const { return gameTimer; }
  MyPlayer* GetPlayer() const;
  PlayerMovement* GetPlayerMovement() const;
  // The stage player's run inventory; none without a player.
  PlayerInventory* GetPlayerInventory() const;
  // The summoner controller has started the final swarm; false without an enemy manager.
  bool IsFinalSwarm() const;
  // The stage length in seconds, kept for 0.1 s of game time when it comes from the summoner.
  float GetStageTimeMax();
  bool IsTimeFreeze() const;
  bool IsFinalBossDead() const;
  bool HasEnteredBossRoom() const;
  static float GetViewDistance() { return viewDistance; }
  static float GetViewDistanceSqr() { return viewDistance * viewDistance; }
  static float GetEnemyTeleportDistance() { return enemyTeleportDistance; }
  static float GetEnemyTeleportDistanceSqr() { return enemyTeleportDistance * enemyTeleportDistance; }

  // ---- [Crypt] ---------------------------------------------------------------------------------
  // Enters a crypt: the limit is the given time, or the challenge's target under the "crypt" rule;
  // enemies pass through ground and objects while inside.
  void StartDungeon(float timeToComplete);
  void StartDungeonTimer() { isDungeonTimerStarted = true; }
  // Once per crypt: the time-up alert and one invincible ghost boss near the player.
  void StartDungeonOvertime();
  // Leaves the crypt: its enemies go back to their pool on the next frame.
  void StopDungeon();

  // ---- [End of run] ----------------------------------------------------------------------------
  // Victory: the final portal finished the run.
  void OnTeleportAway();
  void OnDied();
  void OnStageBossDied();
  void OnPlayerInit(PlayerInventory* inventory);

 private:
  engine::Routine DeathAnimation();
  bool registered_ = false;
};
