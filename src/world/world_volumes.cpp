/*
 * Turns the positions of the camera and the player's feet, and the player's trigger contacts, into
 * events, splashes and damage. Water compares heights with its plane and lava tests points against
 * a cached box; both do so in the frame update and keep the result in flags, so an event is raised
 * on a change of side. Their physics steps read the player flag and deal the growing damage ticks.
 * Crypt start, jump pads and ladders keep no such flags and respond directly to trigger callbacks.
 */
#include "world/world_volumes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/data/map_data.h"
#include "core/effects/status_effect_target.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"

namespace {

// The player's solid body, not the sensor spheres it carries (its pickup sphere reaches metres
// beyond the body, and would start a ladder, a jump pad or the crypt's timer from afar).
bool IsPlayer(const engine::Collider& other) {
  if (other.isTrigger()) return false;
  if (other.CompareTag(kPlayerTag)) return true;
  // A collider on a child object may lack the tag, so the body it belongs to is asked as well.
  engine::Rigidbody* body = other.attachedRigidbody();
  return body && body->CompareTag(kPlayerTag);
}

// The main camera's position while the stage's player exists; none otherwise.
std::optional<engine::Vector3> WatchingCamera() {
  if (!StageServices::PlayerFeet()) return std::nullopt;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return std::nullopt;
  return camera->transform().position();
}

// The stage's health cap.
constexpr float kMaxHealth = 50000;

// A tick against the player: no knockback, no direction, the shield not ignored.
void HurtPlayer(float damage, const std::string& source, DcFlags flags) {
  if (IStatusEffectTarget* health = StageServices::PlayerHealth())
    health->DamagePlayerExternal(damage, 0, engine::Vector3::zero, false, source, flags, EDamageEffect::None,
                                 engine::Handle<Enemy>());
}

float MaxHp() {
  // Without a health target the result is 0, which brings the damage formulas of water and lava
  // down to their minimum of 1.
  IStatusEffectTarget* health = StageServices::PlayerHealth();
  return health ? static_cast<float>(health->GetMaxHp()) : 0.0f;
}

// The stage materials carry their liquid tint as "_MidColor".
engine::Color MidColor(const engine::Material& m) { return m.GetColor("_MidColor"); }

void Splash(const engine::GameObject* fx, engine::Vector3 feet) {
  if (fx) engine::Instantiate(*fx, feet, engine::Quaternion::identity);
}

}  // namespace

void CryptDetectStart::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  RunState::StartDungeonTimer();
}

// ---- Water -----------------------------------------------------------------------------------------

void Water::Set(const MapData& map, const StageData& stage) {
  // Only the addresses are kept, so both objects must live for as long as these pointers are read.
  mapData = &map;
  stageData = &stage;
  engine::Material* material = stage.waterMaterial.empty() ? nullptr : StageAssets::FindMaterial(stage.waterMaterial);
  // Leaves before the tint, the damage switch, the kill zone and the splash are touched; they keep
  // the values they had.
  if (!material) return;
  for (engine::MeshRenderer* r : {waterUpper.get(), waterUnder.get()})
    if (r) r->SetSharedMaterial(material);
  color = MidColor(*material);
  isDamageZone = map.isWaterDamaging;
  if (engine::GameObject* zone = killZone.get()) zone->SetActive(isDamageZone);
  splashFx = StageServices::EffectTemplate(stage.waterSplashFx);
}

// Call it after Set: a later Set with a water material would put back the map's own damage rule,
// splash and look. Without a lava material the water still hurts but keeps its present surface and
// tint.
void Water::SetFloorIsLava() {
  isDamageZone = true;
  if (engine::GameObject* zone = killZone.get()) zone->SetActive(true);
  splashFx = lavaSplashFx;
  engine::Material* material = lavaMaterial.get();
  for (engine::MeshRenderer* r : {waterUpper.get(), waterUnder.get()})
    if (r && material) r->SetSharedMaterial(material);
  if (material) color = MidColor(*material);
}

void Water::SpawnSplash(engine::Vector3 feet) {
  if (!splashFx) return;
  Splash(splashFx.get(), feet);
  // Entering and leaving share this time, so quick bobbing at the surface gives at most one splash
  // per interval.
  nextSplashTime = MyTime::time + splashInterval;
}

void Water::Update() {
  auto camera = WatchingCamera();
  if (!camera) return;
  const float h = transform().position().y;
  // Both comparisons are strict, so a camera exactly at the surface keeps its last state and
  // raises nothing.
  if (!isCameraUnder && camera->y < h) {
    isCameraUnder = true;
    A_CameraEnterWater.Raise(this);
  } else if (isCameraUnder && camera->y > h) {
    isCameraUnder = false;
    A_CameraExitWater.Raise(this);
  }
  const auto feet = StageServices::PlayerFeet();
  if (!feet) return;
  const float now = MyTime::time;
  const float vertical = StageServices::PlayerVelocity().y;
  // With the surface at 10 and the threshold at 0.15, feet at 9.84 are under and at 9.86 are out;
  // at the limit itself the state stays.
  if (!isPlayerUnder && feet->y < h - threshold) {
    // The tick starts afresh only after a long enough break, so a short climb out does not reset
    // its growth: after a tick at time 10 the next is due at 11, and the entry must come after 15.
    // A maximum of 1000 health gives a base of 5, and 100 gives 1.
    if (now > nextDamageTime + 4)
      damage = std::floor(std::clamp(MaxHp() * 0.005f - 1, 0.0f, kMaxHealth) + 1);
    // Set before the event goes out, so listeners that read the flag see the new state.
    isPlayerUnder = true;
    if (now > nextSplashTime && vertical < -1) SpawnSplash(*feet);
    A_PlayerEnterWater.Raise(this);
  } else if (isPlayerUnder && feet->y > h - threshold) {
    isPlayerUnder = false;
    A_PlayerExitWater.Raise(this);
    if (now > nextSplashTime && vertical > 1) SpawnSplash(*feet);
  }
}

void Water::FixedUpdate() {
  if (!isDamageZone || !isPlayerUnder || MyTime::time < nextDamageTime) return;
  // Grown before it is dealt: a base of 5 hurts for 5.5 first and 6.05 next.
  damage *= 1.1f;
  HurtPlayer(damage, "Drowning", DcFlags::BypassEvade | DcFlags::BossDamage | DcFlags::BypassAegis);
  nextDamageTime = MyTime::time + damageInterval;
}

// ---- Lava ------------------------------------------------------------------------------------------

void Lava::Start() {
  if (!collider) collider = GetComponent<engine::Collider>();
  lastPos = transform().position();
  firstRefreshAt_ = MyTime::time + 0.25f;
}

// Bounds read from the collider are ready at once, also before the first timed refresh.
void Lava::UpdateBounds() {
  if (engine::Collider* c = collider.get()) {
    bounds = c->bounds();
    boundsReady_ = true;
  }
  lastPos = transform().position();
}

void Lava::CheckBounds() {
  if (!boundsReady_) {
    if (firstRefreshAt_ < 0 || MyTime::time < firstRefreshAt_) return;
    // Set here too, so that lava without a collider also stops waiting; its box then stays as it
    // was.
    boundsReady_ = true;
    UpdateBounds();
    return;
  }
  // Looks at the position alone, with a tolerance of 0.00001 units. After turning or resizing the
  // object in place, UpdateBounds has to be called directly.
  if ((transform().position() - lastPos).sqrMagnitude() >= 1e-10f) UpdateBounds();
}

void Lava::SpawnSplash(engine::Vector3 feet) {
  if (!splashFx) return;
  Splash(splashFx.get(), feet);
  nextSplashTime = MyTime::time + splashInterval;
}

void Lava::Update() {
  // Covers the wait for the first box; from then on the physics step follows the movement.
  if (!boundsReady_) CheckBounds();
  auto camera = WatchingCamera();
  if (!camera) return;
  const bool cameraInside = boundsReady_ && bounds.Contains(*camera);
  if (cameraInside && !isCameraUnder) {
    isCameraUnder = true;
    A_CameraEnterWater.Raise();
  } else if (!cameraInside && isCameraUnder) {
    isCameraUnder = false;
    A_CameraExitWater.Raise();
  }
  const auto feet = StageServices::PlayerFeet();
  if (!feet) return;
  const float now = MyTime::time;
  const float vertical = StageServices::PlayerVelocity().y;
  // Tests a point half a unit above the feet: with the box's top at 3, feet at 2.4 count as inside
  // and at 2.6 as outside.
  const bool inside = boundsReady_ && bounds.Contains(*feet + engine::Vector3(0, 0.5f, 0));
  if (inside && !isPlayerUnder) {
    // The same pause rule as water with a steeper base: 100 maximum health gives 6, so the ticks
    // are 6.9 and then 7.935. As nextDamageTime starts at -99, the base is already worked out for
    // an entry right after the game starts.
    if (now > nextDamageTime + 4) damage = std::floor(std::clamp(MaxHp() * 0.05f, 0.0f, kMaxHealth) + 1);
    isPlayerUnder = true;
    if (now > nextSplashTime && vertical < -1) SpawnSplash(*feet);
    A_PlayerEnterWater.Raise();
  } else if (!inside && isPlayerUnder) {
    isPlayerUnder = false;
    A_PlayerExitWater.Raise();
    if (now > nextSplashTime && vertical > 1) SpawnSplash(*feet);
  }
}

void Lava::FixedUpdate() {
  // Refreshes the box of moving lava; the inside flag read below still comes from the last frame
  // update.
  CheckBounds();
  if (!isPlayerUnder || MyTime::time < nextDamageTime) return;
  damage *= 1.15f;
  HurtPlayer(damage, damageSource, DcFlags::BypassAll);
  nextDamageTime = MyTime::time + damageInterval;
}

// ---- Pads and ladders ------------------------------------------------------------------------------

engine::Vector3 JumpPad::GetForce() const {
  engine::Transform* axis = direction.get();
  engine::Vector3 forward = axis ? axis->forward() : engine::Vector3::up;
  return forward * force;
}

void JumpPad::Awake() {
  // The rest size has to be read before any pulse, as Update stretches from it and returns to it.
  if (engine::Transform* s = spring.get()) defaultScale = s->localScale();
}

void JumpPad::AnimateSpring() {
  if (engine::AudioSource* a = audioSource.get()) a->Play();
  // Also restarts a pulse under way; the spring then goes on from the scale it has.
  animationTime = 0;
}

void JumpPad::Update() {
  engine::Transform* s = spring.get();
  if (!s || animationTime < 0 || animationTime >= 1) return;
  animationTime += engine::Time::deltaTime() * animationSpeed;
  if (animationTime > 1) {
    animationTime = 1;
    s->SetLocalScale(defaultScale);
    return;
  }
  const float t = animationTime;
  // Time runs up and back as a triangle, then through a cubic ease in and out. At t = 0.25 the
  // pulse is 0.5, eased 0.5, and with animationScale 5 the target height is 3.5 times the rest
  // height; at t = 0.5 it is 6 times.
  const float pulse = t < 0.5f ? 2 * t : 2 - 2 * t;
  const float eased = pulse < 0.5f ? 4 * pulse * pulse * pulse : 1 - std::pow(-2 * pulse + 2, 3.0f) / 2;
  const float a = eased * animationScale;
  const engine::Vector3 stretched(defaultScale.x, defaultScale.y * (1 + a), defaultScale.z);
  // The blend factor is the stretch itself, capped at 1. Towards the end it is so small that the
  // spring hardly moves to its target, which is why the end of the pulse sets the rest scale
  // outright.
  s->SetLocalScale(engine::Vector3::Lerp(s->localScale(), stretched, engine::Mathf::Clamp01(a)));
}

void JumpPad::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  A_PlayerEntered.Raise(this);
  AnimateSpring();
}

void Ladder::OnTriggerStay(engine::Collider& other) {
  if (IsPlayer(other)) A_PlayerStay.Raise(this);
}
