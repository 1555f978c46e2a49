/*
 * Drives the objects of boss fights: pylons and lamps that get charged, and falling meteors. A
 * pylon rises on Set, is linked to the boss by an arc, and sinks again through Complete or
 * Despawn, after which MoveStep switches the object off. A lamp stays lit after Complete until its
 * countdown runs out and Deactivate clears its charge. A meteor flies to its destination, sets off
 * its effects and destroys itself.
 */
#include "enemies/bosses/boss_arena.h"

#include <cmath>

#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/bosses/boss_player.h"
#include "enemies/bosses/final_boss_cinematic.h"
#include "enemies/enemy.h"
#include "enemies/fight_services.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "ui/framework/localization_utility.h"
#include "world/rsg_controller.h"
#include "world/stage_services.h"

using engine::Vector3;

namespace {

void Activate(const engine::Handle<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get()) g->SetActive(on);
}

void FlattenIcon(const engine::Handle<engine::GameObject>& icon) {
  if (engine::GameObject* g = icon.get())
    g->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
}

}  // namespace

// ---- [Pylon] ------------------------------------------------------------------------------------

void BossPylon::Start() {
  FlattenIcon(minimapIcon);
  Reset();
}

void BossPylon::Reset() {
  if (!circleParent || !zoneRenderer) return;
  ShowRing(false);
  zoneRenderer->GetPropertyBlock(zonePropertyBlock);
  zoneColor = engine::Color(0, 1, 1, 1);
  startColor = engine::Color(0, 1, 1, 0);
  WriteZoneColor(engine::Color(0, 0, 0, 0));
  zoneRenderer->SetEnabled(false);
  chargeProgress = 0;
  completed = false;
  charging = false;
}

void BossPylon::Set(Enemy* enemy) {
  gameObject().SetActive(true);
  // Recorded once, with zero meaning not yet known; a pylon set again after sinking would
  // otherwise take its buried position for its place.
  if (startPosition.sqrMagnitude() < 1e-10f) startPosition = transform().position();
  if (engine::ParticleSystem* fx = moveFx.get()) {
    // Detached, so the effect stays at the surface instead of moving with the pylon.
    fx->transform().SetParent(nullptr);
    fx->transform().SetPosition(startPosition);
  }
  boss = enemy;
  completed = false;
  if (engine::LineRenderer* l = laser.get()) l->gameObject().SetActive(true);
  Activate(minimapIcon, true);
  Activate(altarIcon, true);
  // Left true from an earlier Bury, this would make MoveStep switch the pylon off at the end of
  // its rise.
  burying = false;
  Reset();
  Surface();
}

void BossPylon::Surface() {
  moveTime = 0;
  const Vector3 below = startPosition + Vector3::down * height;
  transform().SetPosition(below);
  fromPos = below;
  toPos = startPosition;
  if (engine::ParticleSystem* fx = moveFx.get()) {
    fx->gameObject().SetActive(true);
    fx->Play();
  }
}

void BossPylon::Bury() {
  moveTime = 0;
  fromPos = startPosition;
  toPos = startPosition + Vector3::down * height;
  if (engine::ParticleSystem* fx = moveFx.get()) {
    fx->gameObject().SetActive(true);
    fx->Play();
  }
  burying = true;
}

// Withdraws a pylon without completing it: no popup, finish effect or A_Charged.
void BossPylon::Despawn() {
  if (engine::LineRenderer* l = laser.get()) l->gameObject().SetActive(false);
  Bury();
}

// Each wrench, counted from 0 to 10, takes wrenchStep of the base time off, down to 90 percent of
// it at the least. With a wrenchStep of 0.01, three wrenches would turn 10 s into 9.7 s; no count
// at all leaves the time as it is.
float BossPylon::ChargeTimeWith(float time, std::optional<int> wrenches) {
  if (!wrenches) return time;
  const float n = engine::Mathf::Clamp(static_cast<float>(*wrenches), 0.0f, 10.0f);
  return engine::Mathf::Clamp(time - wrenchStep * time * n, 0.9f * time, time);
}

void BossPylon::FindChargeTime() {
  currentChargeTime = ChargeTimeWith(chargeTime, FightServices::WrenchAmount());
}

void BossPylon::Update() {
  const float dt = MyTime::deltaTime;
  ZoneStep(dt);
  if (!gameObject().activeInHierarchy()) return;  // completed and already sunk this frame
  MoveStep(dt);
  if (gameObject().activeInHierarchy()) LaserStep();
}

void BossPylon::MoveStep(float dt) {
  if (moveTime >= 1) return;
  // moveTime is the share of the move's duration that has passed, and 1 means at rest. The easing
  // is slow at both ends: a quarter of the time covers an eighth of the way.
  moveTime = engine::Mathf::Clamp01(moveTime + dt / moveOverSeconds);
  transform().SetPosition(fromPos +
                          (toPos - fromPos) * engine::Mathf::InOutQuad(engine::Mathf::Clamp01(moveTime)));
  if (moveTime >= 1) {
    if (engine::ParticleSystem* fx = moveFx.get()) fx->gameObject().SetActive(false);
    if (burying) gameObject().SetActive(false);
  }
}

Vector3 BossPylon::ArcPoint(Vector3 from, Vector3 to, int i, int count, float h) {
  // The sine is zero at both ends, so the arc meets both points and peaks between them: with 5
  // points, i = 2 gives u = 0.5 and the full height h. A count of 1 would divide by zero, so it
  // yields the start.
  const float u = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
  return Vector3::Lerp(from, to, u) + Vector3::up * (std::sin(u * engine::Mathf::PI) * h);
}

void BossPylon::LaserStep() {
  Enemy* e = boss.get();
  engine::LineRenderer* l = laser.get();
  if (!e || !l || !l->gameObject().activeInHierarchy()) return;
  const Vector3 from = l->transform().position();
  const Vector3 to = e->GetCenterPosition();
  l->SetPositionCount(arcPointCount);
  for (int i = 0; i < arcPointCount; ++i) l->SetPosition(i, ArcPoint(from, to, i, arcPointCount, arcHeight));
}

void BossPylon::Complete() {
  completed = true;
  Stop(audioLoop);
  Play(audioComplete);
  if (engine::Renderer* r = zoneRenderer.get()) r->SetEnabled(false);
  ShowRing(false);
  if (engine::GameObject* t = finishParticles.get()) {
    engine::GameObject* fx = engine::Instantiate(*t, transform().position(), engine::Quaternion::identity);
    fx->SetActive(true);
    for (engine::ParticleSystem* ps : fx->GetComponentsInChildren<engine::ParticleSystem>(true))
      ps->main.startColor = zoneColor;
    engine::Destroy(fx, 3);
  }
  Invoke("ScorePopup", popupDelay);
  Activate(minimapIcon, false);
  Activate(altarIcon, false);
  if (engine::LineRenderer* l = laser.get()) l->gameObject().SetActive(false);
  Bury();
  // Raised last, so listeners find the pylon marked completed, unlinked and already set to sink.
  A_Charged.Raise(this);
}

void BossPylon::ScorePopup() {
  if (FightServices::scorePopup)
    FightServices::scorePopup(LocalizationUtility::GetLocalizedString("Game_ScoreUi", "POPUP_PYLON"), "+1",
                              1);
}

// ---- [Lamp] -------------------------------------------------------------------------------------

void BossLamp::Start() {
  FlattenIcon(minimapIcon);
  ShowRing(false);
  if (engine::Renderer* r = zoneRenderer.get()) r->GetPropertyBlock(zonePropertyBlock);
  startColor = engine::Color(zoneColor.r, zoneColor.g, zoneColor.b, 0);
  WriteZoneColor(engine::Color(0, 0, 0, 0));
  if (engine::Renderer* r = zoneRenderer.get()) r->SetEnabled(false);
  // Half the collider's width plus a margin: a zone 10 m wide gives a radius of 5.25 m.
  if (engine::Collider* c = zoneCollider.get()) zoneRadius = c->bounds().size().x * 0.5f + 0.25f;
}

void BossLamp::Update() {
  ZoneStep(MyTime::deltaTime);
}

// False for an unlit lamp or when no player position is known. The distance is measured in 3D, so
// height above or below the zone's centre counts too.
bool BossLamp::HasPlayer() const {
  if (!isTurnedOn) return false;
  const std::optional<Vector3> p = BossPlayer::Position();
  if (!p) return false;
  const Vector3 centre = zoneCollider ? zoneCollider->bounds().center : transform().position();
  return (*p - centre).magnitude() < zoneRadius;
}

bool BossLamp::HandleExitWhileDone() {
  if (!isTurnedOn) return false;
  // Draws a fresh countdown, so what had run down before the visit does not shorten the wait after
  // the player leaves.
  ExtendRandomDeactivateTime();
  return true;
}

void BossLamp::Complete() {
  Activate(light, true);
  isTurnedOn = true;
  Stop(audioLoop);
  Play(audioComplete);
  ShowRing(false);
  if (engine::ParticleSystem* fx = finishedFx.get()) fx->Play();
  Activate(minimapIcon, false);
  Activate(altarIcon, false);
  if (engine::GameObject* t = lampExplosionPrefab.get()) {
    engine::GameObject* fx = engine::Instantiate(*t, transform().position(), engine::Quaternion::identity);
    fx->SetActive(true);
    engine::Destroy(fx, 3);
  }
  StageServices::Call(StageServices::shakeController, 0, 0.4f, 0.2f);
  ExtendRandomDeactivateTime();
  if (engine::Renderer* r = lampRenderer.get()) r->SetSharedMaterial(lampPostMaterial.get());
  A_Activate.Raise();
}

void BossLamp::ExtendRandomDeactivateTime() {
  timeToDeactivate =
      static_cast<float>(MyRandom::Get().Next(randomDeactivateTimeMin, randomDeactivateTimeMax));
}

void BossLamp::CheckRandomDeactivate() {
  // The countdown is paused, not reset, while the player is in the zone or the light multiplier is
  // under 0.85. It subtracts a fixed step, so the caller has to run this once per fixed step for
  // it to count seconds.
  if (!isTurnedOn || HasPlayer() || CryptBossRoom::darknessLightIntensityMultiplier < 0.85f) return;
  timeToDeactivate -= MyTime::fixedDeltaTime;
  if (timeToDeactivate <= 0) Deactivate();
}

void BossLamp::Deactivate() {
  if (!isTurnedOn) return;
  isTurnedOn = false;
  charging = false;
  chargeProgress = 0;
  Activate(light, false);
  if (engine::Renderer* r = zoneRenderer.get()) r->SetEnabled(false);
  if (engine::Renderer* r = lampRenderer.get()) r->SetSharedMaterial(lampPostMaterialOff.get());
  if (engine::ParticleSystem* fx = randomGoOutEffect.get()) fx->Play();
  Activate(minimapIcon, true);
  A_Deactivate.Raise();
}

// ---- [Meteor] -----------------------------------------------------------------------------------

void BossMeteor::Update() {
  engine::Transform* to = destination.get();
  if (!to) return;
  const Vector3 goal = to->position();
  transform().SetPosition(
      Vector3::MoveTowards(transform().position(), goal, speed * engine::Time::deltaTime()));
  // MoveTowards does not pass its goal, so a falling meteor arrives at equal height. Only height
  // is compared: one that starts level with its goal or lower lands on its first update.
  if (transform().position().y > goal.y) return;
  if (engine::GameObject* fx = explosionFx.get()) {
    fx->SetActive(true);
    // Detached first, or the explosion would be destroyed together with the meteor.
    fx->transform().SetParent(nullptr);
    engine::Destroy(fx, explosionSeconds);
  }
  destination = nullptr;
  engine::Destroy(gameObject());
  if (FianlBossCinematic* c = cinematic.get(); c && c->shaker) c->Impact();
  StageServices::Call(StageServices::shakeController, 0, rumbleIntensity, rumbleSeconds);
}
