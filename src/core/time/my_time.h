#pragma once
// The game clock. Gameplay that must stop with the pause and follow the game's own time scale reads
// MyTime::deltaTime / fixedDeltaTime instead of the engine's frame and step lengths. The root object
// calls Update once per frame and FixedUpdate once per physics step; both are plain static calls.
#include "engine/core/event.h"

class MyTime {
 public:
  // ---- State ---------------------------------------------------------------------------------
  static inline bool paused = false;              // true from Pause to Unpause
  static inline float time = 0.0f;                // game seconds since start-up; never reset
  static inline float deltaTime = 0.0f;           // engine frame length x timeScale, 0 while paused
  static inline float fixedDeltaTime = 0.0f;      // engine step length x timeScale, 0 while paused
  static inline int tick = 0;                     // unpaused physics steps since the stage started
  static inline int unpauseTick = 0;              // tick at the last Unpause
  static inline float stageTimer = 0.0f;          // played on this stage outside crypts
  static inline float runTimer = 0.0f;            // played in this run
  static inline float finalSwarmTimer = 0.0f;     // played on this stage since its final swarm began
  static inline float difficultyTimer = 0.0f;     // played in this run outside the final-boss stage
  static inline float cryptTimer = 0.0f;          // in the current crypt since its countdown started
  static inline float timescaleTimeRemaining = 0.0f;  // real seconds left of a timed scale; 0 = none
  // Settable directly (no event); SetTimeScale / ResetTimeScale announce the change.
  static inline float timeScale = 1.0f;

  // ---- Events --------------------------------------------------------------------------------
  static inline engine::Event<bool> A_Pause;        // true from Pause, false from Unpause
  static inline engine::Event<> A_Tick;             // every unpaused physics step, after tick++
  static inline engine::Event<> A_TimeScaleChange;  // SetTimeScale and ResetTimeScale

  // ---- Operations ----------------------------------------------------------------------------
  static void Init();
  static void Cleanup();

  // Per frame / per physics step with the engine's own lengths (from the loop's clocks).
  static void Update();
  static void FixedUpdate();
  // The same with explicit engine lengths, for callers that already hold them.
  static void Update(float engineFrameLength);
  static void FixedUpdate(float engineStepLength);

  static void Pause();
  static void Unpause();
  // A temporary scale for `duration` real seconds; 0 or less keeps it until ResetTimeScale.
  static void SetTimeScale(float newTimeScale, float duration);
  static void ResetTimeScale();
  // The graveyard boss room restarts the stage timer when it activates.
  static void StartCryptBoss();

  // Handlers of the game manager's announcements (subscribed by Init).
  static void OnNewStageStarted();
  static void OnNewRunStarted();
};
