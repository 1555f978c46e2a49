/*
 * Plays the stage opening as one timed routine and shows the final portal after the fight. The
 * routine switches cameras, wakes the meteor, spawns the player's portal, starts the boss and then
 * the music, at 1.5, 5.5, 7 and 8 s. Update runs beside it and steers the rig; the two share
 * `target`, which the routine sets to start the zoom and clears to end it.
 */
#include "enemies/bosses/final_boss_cinematic.h"

#include "enemies/bosses/final_fight_controller.h"
#include "enemies/fight_services.h"
#include "engine/loop/loop.h"
#include "world/map_generation_final_boss.h"
#include "world/stage_services.h"

using engine::Vector3;

void FianlBossCinematic::Start() {
  FinalFightController::A_BossDefeated.Add(this, &FianlBossCinematic::OnStageBossDied);
  subscribed_ = true;
  StartRoutine(AnimateCinematic());
}

void FianlBossCinematic::OnDestroy() {
  // Unsubscribed here, or the static event would still call a destroyed component.
  if (subscribed_) FinalFightController::A_BossDefeated.Remove(this, &FianlBossCinematic::OnStageBossDied);
  subscribed_ = false;
}

engine::Routine FianlBossCinematic::AnimateCinematic() {
  StageServices::Call(StageServices::setCutscene, true);
  StageServices::Call(StageServices::showCinematicBarsAtOnce);
  StageServices::Call(FightServices::setPlayerCameraActive, false);
  if (engine::Transform* rig = cameraCircling.get()) rig->gameObject().SetActive(true);
  co_await engine::Seconds(meteorAt);

  if (engine::GameObject* m = meteor.get()) m->SetActive(true);
  co_await engine::Seconds(portalAfter);

  // Setting the target is what makes Update turn and zoom the rig toward the portal.
  if (MapGenerationFinalBoss* map = mapGeneration.get())
    if (engine::GameObject* portal = map->Spawn()) target = &portal->transform();
  co_await engine::Seconds(bossAfter);

  if (engine::Transform* rig = cameraCircling.get()) {
    if (engine::Transform* holder = rig->parent()) holder->gameObject().SetActive(false);
    rig->SetLocalRotation(engine::Quaternion::identity);
  }
  StageServices::Call(FightServices::setPlayerCameraActive, true);
  // Cleared along with the reset of the field of view, or Update could pull it back to
  // `desiredFov`.
  target = nullptr;
  if (engine::Camera* c = cameraCirclingCamera.get()) c->fieldOfView = playFov;
  if (FinalFightController* fight = finalFightController.get()) fight->SpawnBoss();
  co_await engine::Seconds(musicAfter);

  if (FightServices::playStageMusic) FightServices::playStageMusic();
}

void FianlBossCinematic::Update() {
  const float dt = engine::Time::deltaTime();
  engine::Transform* rig = cameraCircling.get();
  if (!rig) return;
  // Covers a share of what is left, so the rig slows as it nears its goal: a 0.02 s frame takes
  // 0.5 percent. The clamp keeps a very long frame from overshooting.
  rig->SetLocalPosition(Vector3::Lerp(rig->localPosition(), rigGoal, engine::Mathf::Clamp01(dt * 0.25f)));
  engine::Transform* look = target.get();
  if (!look || !look->gameObject().activeInHierarchy()) return;
  const float step = engine::Mathf::Clamp01(dt * 3);
  if (engine::Camera* c = cameraCirclingCamera.get())
    c->fieldOfView = engine::Mathf::Lerp(c->fieldOfView, desiredFov, step);
  const Vector3 d = look->position() - rig->position();
  // A vector of nearly zero length gives no direction to look in.
  if (d.sqrMagnitude() > 1e-10f)
    rig->SetRotation(engine::Quaternion::Slerp(rig->rotation(), engine::Quaternion::LookRotation(d), step));
}

void FianlBossCinematic::Impact() {
  if (engine::CameraShaker* s = shaker.get(); s && impactShake) s->Shake(*impactShake);
}

void FianlBossCinematic::OnStageBossDied(bool) {
  // Invoked by name, so the string has to match the one registered in Declare.
  Invoke("SpawnPortal", portalDelay);
}

void FianlBossCinematic::SpawnPortal() {
  if (engine::GameObject* portal = finalPortal.get()) portal->SetActive(true);
}
