/*
 * Components here do not call one another: each reads a clock, the player's position or body, or a
 * camera event, and writes its own transform, material, active flags or sound. Bobbing motion is
 * rebuilt from a stored rest position, while eased values move a clamped fraction of the remaining
 * gap per frame, so a long frame reaches the goal without passing it. The install function at the
 * end hands out callbacks that attach three of the components to stage props and the player model
 * and fill in their fields.
 */
#include "fx/world_animation.h"

#include <cmath>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/ui/ui.h"
#include "player/camera/player_camera.h"
#include "player/player_animations.h"
#include "world/stage_assets.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

// ---- ObjectAnimation ------------------------------------------------------------------------------
void ObjectAnimation::Awake() {
  defaultScale = transform().localScale();
}

void ObjectAnimation::Update() {
  // PingPong runs from 0 to scale and back, and subtracting half of it centres the swing on 1.
  // With scale 0.2 the factor goes from 0.9 to 1.1, and at scaleSpeed 2 one way takes 0.1 s.
  const float factor = 1 + Mathf::PingPong(MyTime::time * scaleSpeed, scale) - scale / 2;
  const Vector3 current = transform().localScale();
  // The scale closes part of the gap to the goal, a sixth of it in a frame of 1/60 s, so it trails
  // the wave. In a pause the step is 0 and the scale holds.
  transform().SetLocalScale(current +
                            (defaultScale * factor - current) * Mathf::Clamp01(10 * MyTime::deltaTime));
}

// ---- RotateObject ---------------------------------------------------------------------------------
void RotateObject::Update() {
  if (useMeTime)
    transform().Rotate(axis, speed * MyTime::deltaTime, engine::Space::Self);
  else
    transform().Rotate(axis, speed * engine::Time::deltaTime(), engine::Space::World);
}

// ---- FloatingObject -------------------------------------------------------------------------------
void FloatingObject::Awake() {
  defaultPosition = transform().position();
}

void FloatingObject::Update() {
  const float dt = useMeTime ? MyTime::deltaTime : engine::Time::deltaTime();
  const float time = useMeTime ? MyTime::time : engine::Time::time();
  transform().Rotate(Vector3::up, dt * rotationSpeed);
  // Built from the stored position each frame, so the bob cannot drift, but a position set from
  // elsewhere is overwritten here. At floatSpeed 1 a bob takes about 6.3 s.
  transform().SetPosition(defaultPosition + Vector3::up * (heightOffset * std::sin(time * floatSpeed)));
}

// ---- FloatingObject2 ------------------------------------------------------------------------------
void FloatingObject2::Start() {
  defaultPosition = transform().position();
}

void FloatingObject2::Update() {
  transform().Rotate(Vector3::up, rotationSpeed * engine::Time::deltaTime(), engine::Space::Self);
  // The yaw wraps from 360 to 0, and the sine matches on both sides of the wrap only for whole
  // multiples, hence the integer moveSpeed. With a moveSpeed of 1, the object is highest at 90
  // degrees and lowest at 270.
  const float yaw = transform().eulerAngles().y * Mathf::Deg2Rad;
  transform().SetPosition(defaultPosition +
                          Vector3::up * (heightOffset * std::sin(yaw * static_cast<float>(moveSpeed))));
}

// ---- SpinAroundCharacter --------------------------------------------------------------------------
float SpinAroundCharacter::GoalAngle(float time, float speed) {
  // Products of 0, 60, 120 and 240 give -60, 0, 60 and -60 again. At 0.5 units per second the full
  // swing there and back takes 480 s.
  return 60 - std::fabs(Mathf::Repeat(time * speed, 240) - 120);
}

void SpinAroundCharacter::Update() {
  engine::Transform* t = target.get();
  engine::Transform* cam = camera.get();
  if (!t || !cam) return;
  const float dt = engine::Time::deltaTime();
  transform().SetPosition(t->position());
  const float goal = GoalAngle(engine::Time::time(), rotationSpeed);
  currentAngle += (goal - currentAngle) * Mathf::Clamp01(0.5f * dt);
  transform().SetRotation(Quaternion::Euler({0, currentAngle, 0}));
  // The camera sits at a fixed local offset, so turning the parent carries it round the target.
  // LookAt comes last because it depends on where the camera ends up.
  cam->SetLocalPosition({0, cameraHeight, -distanceFromTarget});
  cam->LookAt(t->position() + targetOffset);
}

// ---- LookAtCamera ---------------------------------------------------------------------------------
void LookAtCamera::Update() {
  engine::Transform* t = target.get();
  if (!t) {
    // Adopting the camera uses up this frame; turning starts with the next Update. If the player
    // camera does not exist yet, the search repeats each frame.
    if (PlayerCamera* pc = PlayerCamera::Instance.get()) target = &pc->transform();
    return;
  }
  Vector3 d = t->position() - transform().position();
  if (!xzOnly) {
    if (invert) d = -d;
    // A zero vector has no direction to face, so the last rotation is kept.
    if (d.sqrMagnitude() > 0) transform().SetRotation(Quaternion::LookRotation(d));
    return;
  }
  const Vector3 flat{d.x, 0, d.z};
  if (flat.sqrMagnitude() > 0) transform().LookAt(transform().position() + flat);
}

// ---- LookTowardsPlayer ----------------------------------------------------------------------------
void LookTowardsPlayer::Update() {
  const std::optional<Vector3> player = RunState::PlayerPosition();
  if (!player) return;
  engine::Transform& tr = transform();
  // This branch also tilts up or down to the player and does not consult lerp.
  if (!onlyXZ) {
    tr.LookAt(*player);
    return;
  }
  const Vector3 aim{player->x, tr.position().y, player->z};
  const Vector3 d = aim - tr.position();
  // Zero when the player is straight above or below, since aim lies at this object's own height.
  if (d.sqrMagnitude() <= 0) return;
  if (!lerp) {
    tr.LookAt(aim);
    return;
  }
  const Quaternion goal = Quaternion::LookRotation(d);
  tr.SetRotation(Quaternion::Lerp(tr.rotation(), goal, Mathf::Clamp01(2 * engine::Time::deltaTime())));
}

// ---- CameraParticles, FogOfWar --------------------------------------------------------------------
void CameraParticles::Update() {
  if (const std::optional<Vector3> player = RunState::PlayerPosition()) transform().SetPosition(*player);
}

void FogOfWar::Update() {
  if (const std::optional<Vector3> player = RunState::PlayerPosition()) transform().SetPosition(*player);
}

// ---- CameraFadeObject -----------------------------------------------------------------------------
void CameraFadeObject::Start() {
  if (!renderer) renderer = GetComponent<engine::Renderer>();
  if (engine::Renderer* r = renderer.get()) defaultMaterial = r->sharedMaterial();
  PlayerCamera::A_CameraFadeObjectEnter.Add(this, &CameraFadeObject::OnFadeObjectEnter);
  subscribed_ = true;
}

void CameraFadeObject::OnDestroy() {
  if (subscribed_) PlayerCamera::A_CameraFadeObjectEnter.Remove(this, &CameraFadeObject::OnFadeObjectEnter);
  subscribed_ = false;
}

void CameraFadeObject::OnFadeObjectEnter(engine::GameObject* object) {
  // The event carries whichever object the camera reported, and each subscriber hears it, so the
  // others drop out here.
  if (object != &gameObject()) return;
  // Only the first report swaps the material; later ones just move the deadline. If the last comes
  // at game time 10, Update restores the stored material on its first run at 10.08 or later.
  if (!fading)
    if (engine::Renderer* r = renderer.get(); r && fadeMaterial) r->SetSharedMaterial(fadeMaterial.get());
  fading = true;
  stopFadeTime = MyTime::time + kFadeHold;
}

void CameraFadeObject::Update() {
  if (!fading || stopFadeTime > MyTime::time) return;
  fading = false;
  if (engine::Renderer* r = renderer.get(); r && defaultMaterial) r->SetSharedMaterial(defaultMaterial.get());
}

// ---- CameraMovement -------------------------------------------------------------------------------
void CameraMovement::Start() {
  if (engine::CameraShaker* s = shaker.get(); s && preset) s->Shake(*preset);
}

// ---- DisableOutOfCameraRange ----------------------------------------------------------------------
void DisableOutOfCameraRange::Start() {
  // The objects begin hidden and appear once a check finds the player in range, so they stay
  // hidden while there is no player.
  Hide();
  sqrRange = range * range;
  // Effects never draw from the engine's shared generator, whose sequence seeded runs replay: the
  // spread comes from a stream of its own (process scope).
  static engine::RandomStream spread(0x5eed);
  // The name has to match the one that Declare registers for the method.
  InvokeRepeating("Check", spread.Range(0.0f, repeatTime), repeatTime);
}

void DisableOutOfCameraRange::Check() {
  const std::optional<Vector3> player = RunState::PlayerPosition();
  if (!player) return;
  Vector3 d = *player - transform().position();
  if (useXZVector) d.y = 0;
  const float sqr = d.sqrMagnitude();
  // Both comparisons are strict, so at exactly the range nothing changes. With range 50, a player
  // 30 away along x and 40 along z gives 2500, and the current state stays.
  if (isVisible && sqr > sqrRange)
    Hide();
  else if (!isVisible && sqr < sqrRange)
    Show();
}

void DisableOutOfCameraRange::Hide() {
  for (const engine::Handle<engine::GameObject>& h : objectsToUse)
    if (engine::GameObject* go = h.get()) go->SetActive(false);
  isVisible = false;
}

void DisableOutOfCameraRange::Show() {
  for (const engine::Handle<engine::GameObject>& h : objectsToUse)
    if (engine::GameObject* go = h.get()) go->SetActive(true);
  isVisible = true;
}

// ---- BloodMageAnimations --------------------------------------------------------------------------
void BloodMageAnimations::Awake() {
  if (engine::AudioSource* s = audioHoverLoop.get()) defaultVolume = s->volume;
}

void BloodMageAnimations::Update() {
  engine::AudioSource* s = audioHoverLoop.get();
  engine::Rigidbody* body = RunState::PlayerBody().get();
  if (!s || !body) return;
  const Vector3 v = body->velocity();
  // Only horizontal speed counts, and it saturates at 50: a speed of 25 gives h = 0.5 and a pitch
  // goal of 1.025.
  const float h = Mathf::Clamp01(Vector3(v.x, 0, v.z).magnitude() / 50);
  currentPitch += (Mathf::Lerp(1, 1.05f, h) - currentPitch) * Mathf::Clamp01(2 * MyTime::deltaTime);
  s->pitch = currentPitch;
  // Speed scales the volume from 0.3 to 1 of the default, and the last factor pulses between 1 and
  // 1.15 every 0.5 s. At h = 0.5 the result swings between about 0.65 and 0.75 of the default.
  s->volume = defaultVolume * (0.3f + 0.7f * h) *
              (1.15f - std::fabs(Mathf::Repeat(MyTime::time * 0.6f, 0.3f) - 0.15f));
}

// ---- AnimatedOutline ------------------------------------------------------------------------------
void AnimatedOutline::Start() {
  engine::Image* image = GetComponent<engine::Image>();
  if (!image || !image->material) return;
  engine::RectTransform* rt = image->rectTransform();
  if (!rt) return;
  const engine::Vector2 size = rt->size();
  image->material->SetVector("_RectSize", {size.x, size.y, 0, 0});
}

// ---- ResetTrail -----------------------------------------------------------------------------------
void ResetTrail::OnDisable() {
  if (!trailRenderer) trailRenderer = GetComponent<engine::TrailRenderer>();
  if (engine::TrailRenderer* t = trailRenderer.get()) t->Clear();
}

// ---- Hooks ----------------------------------------------------------------------------------------
void InstallWorldAnimationHooks() {
  StageAssets::dressProp = [](engine::GameObject& prop, engine::GameObject& visual, const PropData& data) {
    if (data.cameraFade) {
      if (!engine::Tags::Exists("CameraFade")) engine::Tags::Add("CameraFade");
      visual.SetTag("CameraFade");  // the camera's sweep finds the collider by it
      auto* fade = visual.AddComponent<CameraFadeObject>();
      engine::Renderer* renderer = visual.GetComponent<engine::Renderer>();
      fade->renderer = renderer;
      // The copy keeps the prop's colour, or white without a renderer or material, and replaces
      // only the alpha.
      engine::Color c =
          renderer && renderer->sharedMaterial() ? renderer->sharedMaterial()->color() : engine::Color::white;
      c.a = CameraFadeObject::kSeeThroughAlpha;
      engine::Material* seeThrough = engine::Material::Create("Quillrun/UnlitTransparent");
      seeThrough->SetName(data.name + "Fade");
      seeThrough->SetColor(c);
      fade->fadeMaterial = seeThrough;
    }
    if (data.showWithin > 0) {
      // The component sits on the prop but switches the visual, so hiding does not deactivate the
      // object that runs the checks. A showWithin of 0 adds nothing.
      auto* sleep = prop.AddComponent<DisableOutOfCameraRange>();
      sleep->range = data.showWithin;
      sleep->sqrRange = data.showWithin * data.showWithin;
      sleep->objectsToUse = {engine::Handle<engine::GameObject>(&visual)};
    }
  };
  PlayerModelHooks::addBloodMageAnimations = [](engine::GameObject& model, engine::AudioSource& hum) {
    auto* hover = model.AddComponent<BloodMageAnimations>();
    hover->audioHoverLoop = &hum;
    hover->defaultVolume = hum.volume;  // its wake ran before it had the source
  };
}

void RemoveWorldAnimationHooks() {
  StageAssets::dressProp = nullptr;
  PlayerModelHooks::addBloodMageAnimations = nullptr;
}

bool WorldAnimationHooksInstalled() {
  return static_cast<bool>(StageAssets::dressProp) &&
         static_cast<bool>(PlayerModelHooks::addBloodMageAnimations);
}
