#pragma once
// The stage's singleton. It owns the stage and run announcements and the flag that the stage is
// being played, which lets the game clock's timers run. This holds what the clock and the static
// services read; the rest of the stage's flow (death, victory, crypt overtime, stage length)
// grows here.
#include "engine/core/core.h"

class GameManager : public engine::Component {
 public:
  // ---- State ---------------------------------------------------------------------------------
  bool inited = false;                // TryInit has run
  bool isPlaying = false;             // set by StartPlaying, never cleared
  bool cutscene = false;              // a scripted sequence has the player
  bool HasRaisedRunStarted = false;   // this stage raised A_RunStarted
  bool isGameOver = false;
  bool isCrypt = false;               // the player is inside a crypt
  bool isDungeonTimerStarted = false; // the crypt countdown has started; never cleared
  float dungeonTimeToComplete = 0;    // seconds allowed in the crypt
  bool isDungeonOvertime = false;     // the crypt time ran out
  int cryptIndex = -1;                // crypts entered on this stage minus 1
  int bossCurses = 0;                 // boss curses taken on this stage
  int whatIsGround = 0;               // layer mask of the stage's ground (configured)
  int whatIsGroundAndObjects = 0;     // ground and world objects (configured)

  static inline engine::Handle<GameManager> Instance;

  static inline engine::Event<> A_StageStarted;
  static inline engine::Event<> A_RunStarted;
  static inline engine::Event<> A_GameOver;
  static inline engine::Event<> A_DungeonStarted;
  static inline engine::Event<> A_DungeonEnded;

  // ---- Operations ----------------------------------------------------------------------------
  // Registers the stage's game manager once; a second one destroys its own object.
  void TryInit();
  void StartPlaying() { isPlaying = true; }
  bool IsPlaying() const { return isPlaying; }
  // The summoner controller has started the final swarm; false without an enemy manager.
  bool IsFinalSwarm() const;

  // Victory: the final portal finished the run.
  void OnTeleportAway();

  void StartDungeon(float timeToComplete);
  void StartDungeonTimer() { isDungeonTimerStarted = true; }
  void StopDungeon();

  void Awake() override { TryInit(); }
  // Announces the stage, and on the run's first stage also the run, in that order.
  void Start() override;
  // A crypt's rule (enemies pass through ground and objects) must not outlive the stage.
  void OnDestroy() override;
};
