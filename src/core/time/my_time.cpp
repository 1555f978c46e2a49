#include "core/time/my_time.h"

#include <cmath>

#include "core/run_state/run_state.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"

namespace {

// The physics engine simulates on its own every step while the game runs; while paused it only
// steps when a script asks, so nothing moves but queries still answer.
void SetPhysicsScripted(bool scripted) {
  engine::Physics::SetSimulationMode(scripted ? engine::SimulationMode::Script : engine::SimulationMode::Fixed);
}

}  // namespace

void MyTime::Init() {
  RunState::A_StageStarted.Add(&MyTime::OnNewStageStarted);
  RunState::A_RunStarted.Add(&MyTime::OnNewRunStarted);
}

void MyTime::Cleanup() {
  RunState::A_StageStarted.Remove(&MyTime::OnNewStageStarted);
  RunState::A_RunStarted.Remove(&MyTime::OnNewRunStarted);
}

void MyTime::Update() { Update(engine::Time::deltaTime()); }

void MyTime::FixedUpdate() { FixedUpdate(engine::Time::fixedDeltaTime()); }

void MyTime::Update(float engineFrameLength) {
  float length = paused ? 0.0f : engineFrameLength * timeScale;
  time += length;
  deltaTime = length;

  if (RunState::IsPlaying()) {
    if (!RunState::IsCrypt()) {
      stageTimer += deltaTime;
    } else if (RunState::IsDungeonTimerStarted()) {
      cryptTimer += deltaTime;
    }
    // In a crypt whose countdown has not started neither the stage nor the crypt timer moves.
    runTimer += deltaTime;
    if (RunState::IsFinalSwarm()) finalSwarmTimer += deltaTime;
    if (!RunState::IsFinalBossStage()) difficultyTimer += deltaTime;
  }

  // A timed scale counts down in real frame time, so a slow-down lasts as long as it says.
  if (timescaleTimeRemaining > 0.0f && !paused) {
    timescaleTimeRemaining -= engineFrameLength;
    if (timescaleTimeRemaining <= 0.0f) ResetTimeScale();
  }
}

void MyTime::FixedUpdate(float engineStepLength) {
  if (paused) {
    fixedDeltaTime = 0.0f;
    return;
  }
  fixedDeltaTime = engineStepLength * timeScale;
  tick += 1;
  A_Tick.Raise();
}

void MyTime::Pause() {
  paused = true;
  SetPhysicsScripted(true);
  A_Pause.Raise(true);
}

void MyTime::Unpause() {
  paused = false;
  SetPhysicsScripted(false);
  A_Pause.Raise(false);
  // Player input waits until a step has been counted after this (unpauseTick < tick).
  unpauseTick = tick;
}

void MyTime::SetTimeScale(float newTimeScale, float duration) {
  timescaleTimeRemaining = duration;
  timeScale = newTimeScale;
  A_TimeScaleChange.Raise();
}

void MyTime::ResetTimeScale() {
  timeScale = 1.0f;
  A_TimeScaleChange.Raise();
}

void MyTime::StartCryptBoss() { stageTimer = 0.0f; }

void MyTime::OnNewStageStarted() {
  if (RunState::IsFirstStage()) {
    runTimer = 0.0f;
    difficultyTimer = 0.0f;
  } else {
    // Later stages carry the run time in whole seconds; the difficulty keeps its exact value.
    runTimer = std::floor(runTimer);
  }
  Unpause();
  stageTimer = 0.0f;
  finalSwarmTimer = 0.0f;
  tick = 0;
  unpauseTick = 0;
  timescaleTimeRemaining = 0.0f;
  timeScale = 1.0f;  // a new stage returns to normal silently
}

void MyTime::OnNewRunStarted() {
  Unpause();
  stageTimer = 0.0f;
  runTimer = 0.0f;
  difficultyTimer = 0.0f;
  timeScale = 1.0f;  // no event; the stage handler already cleared the countdown
}
