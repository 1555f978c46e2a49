/*
 * Splits the entrance between a routine that sets flags and an Update that turns them into motion.
 * StartPortal hands over either to Skip, which does everything in one call, or to Sequence, which
 * waits between its steps. Sequence raises and lowers movePlayer and open; Update reads them to
 * walk the player and to run scaleTimer, from which the loop volume follows. The player, camera
 * and HUD are reached through StageServices.
 */
#include "world/spawn_player_portal.h"

#include <algorithm>

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "world/stage_services.h"

using engine::Vector3;

bool SpawnPlayerPortal::CanSkipPortalAnimation() { return StageServices::IsFirstStage(); }

void SpawnPlayerPortal::StartPortal() {
  // Both conditions must hold, so on later stages the setting has no effect and Sequence runs.
  if (CanSkipPortalAnimation() && StageServices::SkipPortalAnimation() == 1) {
    Skip();
    return;
  }
  StartRoutine(Sequence());
}

void SpawnPlayerPortal::PassShake() { StageServices::Call(StageServices::shakeController, 0, 0.4f, 0.25f); }

void SpawnPlayerPortal::ClosePortal() { audioClosePlayedAt = engine::Time::time(); }

void SpawnPlayerPortal::Skip() {
  const Vector3 at = transform().position(), forward = transform().forward();
  StageServices::Call(StageServices::spawnPlayer, at, forward);
  // The portal's forward is turned round and flattened without being normalized again: (0, 0.6,
  // 0.8) is passed as (0, 0, -0.8).
  StageServices::Call(StageServices::setSpawnDirection, Vector3(-forward.x, 0, -forward.z));
  StageServices::Call(StageServices::placeCamera, at - forward * 5 + Vector3(0, 5, 0), at);
  StageServices::Call(StageServices::startPlaying);
  if (StageServices::HasHud()) StageServices::Call(StageServices::startStageTitle);
  StageServices::Call(StageServices::stopPortalCamera);
  if (engine::GameObject* block = blockObjectSpawns.get()) {
    // Detached with its world pose kept, so that destroying the portal object below does not take
    // it along; it lives one second longer.
    block->transform().SetParent(nullptr, true);
    engine::Destroy(block, 1);
  }
  A_PortalClosed.Raise();
  engine::Destroy(gameObject());
}

engine::Routine SpawnPlayerPortal::Delayed(float seconds, int what) {
  co_await engine::Seconds(seconds);
  if (what == 0) audioPassingPlayedAt = engine::Time::time();
  else PassShake();
}

engine::Routine SpawnPlayerPortal::Sequence() {
  A_PortalOpen.Raise();
  const Vector3 forward = transform().forward();
  StageServices::Call(StageServices::spawnPlayer, transform().position() - forward * 3, forward);
  engine::GameObject* player = StageServices::PlayerObject();
  playerStartPosition = player ? player->transform().position() : transform().position() - forward * 3;
  // The spawn point is 3 behind the portal, so 6 units along forward end 3 in front of it.
  desiredPosition = playerStartPosition + forward * 6;
  StageServices::Call(StageServices::startPortalCamera, portalRender.get() ? portalRender.get() : &transform());
  if (player) player->SetActive(false);
  StageServices::Call(StageServices::setCutscene, true);
  if (StageServices::HasHud()) StageServices::Call(StageServices::showCinematicBarsAtOnce);
  // Taken before the portal can close, because closing overwrites the visual's scale and shrinks
  // from this value.
  if (engine::Transform* r = portalRender.get()) portalScale = r->localScale();
  open = true;
  audioLoopPlaying = true;
  co_await engine::Seconds(0.5f);
  co_await engine::Seconds(1);
  co_await engine::Seconds(openTime);

  // Fetched again after the waits, since the pointer from before them may no longer be valid.
  player = StageServices::PlayerObject();
  if (player) player->SetActive(true);
  movePlayer = true;
  StageServices::Call(StageServices::forceMovingAnimation, true);
  StageServices::Call(StageServices::pauseInventory, true);
  // These run beside this routine: with moveTime 1 the sound time is noted after 0.2 s and the
  // shake comes at 0.3 s, while the walk goes on.
  StartRoutine(Delayed(moveTime * 0.2f, 0));
  StartRoutine(Delayed(moveTime * 0.2f + 0.1f, 1));
  passingFxPlayed = true;
  co_await engine::Seconds(moveTime);

  movePlayer = false;
  StageServices::Call(StageServices::forceMovingAnimation, false);
  StageServices::Call(StageServices::focusPlayer);
  open = false;
  ClosePortal();
  // Twice the time scaleTimer needs to reach 0, so the portal has shrunk before the stage is told
  // it closed.
  co_await engine::Seconds(openTime * 2);

  audioLoopPlaying = false;
  A_PortalClosed.Raise();
  StageServices::Call(StageServices::stopPortalCamera);
  StageServices::Call(StageServices::startPlaying);
  StageServices::Call(StageServices::pauseInventory, false);
  if (StageServices::HasHud()) StageServices::Call(StageServices::startStageTitle);
  StageServices::Call(StageServices::setCutscene, false);
  if (StageServices::HasHud()) StageServices::Call(StageServices::hideCinematicBars);
  co_await engine::Seconds(2);
  engine::Destroy(gameObject());
}

void SpawnPlayerPortal::Update() {
  if (movePlayer) {
    moveTimer = std::clamp(moveTimer + MyTime::deltaTime / moveTime, 0.0f, 1.0f);
    if (engine::GameObject* player = StageServices::PlayerObject())
      player->transform().SetPosition(Vector3::Lerp(playerStartPosition, desiredPosition, moveTimer));
  }
  const float dt = engine::Time::deltaTime();
  if (open && scaleTimer < 1) {
    scaleTimer = std::clamp(scaleTimer + dt / openTime, 0.0f, 1.0f);
  } else if (!open && scaleTimer > 0) {
    scaleTimer = std::clamp(scaleTimer - dt / openTime, 0.0f, 1.0f);
    if (engine::Transform* r = portalRender.get())
      r->SetLocalScale(Vector3::Lerp(Vector3::zero, portalScale, engine::Mathf::InOutCirc(scaleTimer)));
  }
  audioLoopVolume = std::clamp(0.5f * engine::Mathf::InOutCirc(scaleTimer), 0.0f, 0.5f);
}
