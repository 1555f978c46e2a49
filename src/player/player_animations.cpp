// Index: [Registry] [Skater] [Slide trail] [Fox] [Footsteps] [Hover rider] [Align]
#include "player/player_animations.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "player/player_renderer.h"

using engine::Vector3;

namespace {

// Moves from toward to by a share of the remaining gap. Callers pass dt times a rate, and the
// clamp stops a long frame from overshooting. At a rate of 15 and a 0.02 s frame the share is 0.3,
// so 0 heading for 0.15 becomes 0.045.
float Approach(float from, float to, float fraction) { return from + (to - from) * std::clamp(fraction, 0.0f, 1.0f); }

float Average(const std::deque<float>& q) {
  // An empty window counts as no change and avoids dividing by zero. A window still filling is
  // averaged over the samples it has.
  if (q.empty()) return 0;
  return std::accumulate(q.begin(), q.end(), 0.0f) / static_cast<float>(q.size());
}

void Push(std::deque<float>& q, float v, int cap) {
  q.push_back(v);
  while (static_cast<int>(q.size()) > cap) q.pop_front();
}

// Searches only the hierarchy's root object, so the result depends on where the component hangs at
// the time of the call. It is null when the root has no PlayerMovement.
PlayerMovement* RootMovement(const engine::Component& c) { return c.transform().root().GetComponent<PlayerMovement>(); }

// Without a player the returned Fox is only a filler, so callers must test known before using the
// result.
ECharacter CurrentCharacter(bool& known) {
  MyPlayer* player = MyPlayer::Instance.get();
  known = player != nullptr;
  return player ? player->character : ECharacter::Fox;
}

}  // namespace

// ---- [Registry] -----------------------------------------------------------------------------------

bool IsPlayerModelComponent(std::string_view name) {
  // LoadText refuses a model that asks for a name outside this list. A new component therefore
  // needs its name here as well as a branch in AddPlayerModelComponent.
  return name == "SkatingAnimations" || name == "FlipAnimationFox" || name == "HoverAnimations" ||
         name == "HoverboardScript" || name == "SlideEffect" || name == "AlignWithPlayerRotation" ||
         name == "AnimationFootstepFx" || name == "RobinetteAudio" || name == "BloodMageAnimations";
}

// Runs on a template root once its bones and Animator exist, because branches look up both. A name
// without a branch adds nothing.
void AddPlayerModelComponent(std::string_view name, engine::GameObject& model) {
  engine::Animator* animator = model.GetComponent<engine::Animator>();
  // Makes a looping source on a child object of its own. It starts at zero volume, so whoever uses
  // it must raise the volume before it can be heard.
  auto source = [&](const char* objectName, const char* clip) {
    auto* s = engine::GameObject::Create(objectName, &model.transform())->AddComponent<engine::AudioSource>();
    s->clip = engine::AudioClip::Find(clip);
    s->loop = true;
    s->volume = 0;
    if (engine::AudioMixer* mixer = engine::AudioSystem::mixer()) s->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
    return s;
  };
  if (name == "SkatingAnimations") {
    auto* skater = model.AddComponent<SkatingAnimations>();
    skater->animator = animator;
    skater->skateSfx = source("SkateSfx", "skate_roll");
  } else if (name == "FlipAnimationFox") {
    auto* fox = model.AddComponent<FlipAnimationFox>();
    fox->animator = animator;
    fox->flipTransform = &model.transform();
    // The handhelds: an item in each hand; the mirrored jump shows the other one.
    engine::Transform* left = model.transform().FindChild("handL", true);
    engine::Transform* right = model.transform().FindChild("handR", true);
    engine::Material* wood = engine::Material::Create("Quillrun/Standard");
    wood->SetName("FoxHandheld");
    wood->SetColor("_Color", engine::Color(0.45f, 0.3f, 0.15f, 1));
    // The right hand's item is the default one and the left hand's is for the mirrored jump. A rig
    // that lacks one of the bones simply gets no item there.
    for (engine::Transform* hand : {right, left}) {
      if (!hand) continue;
      engine::GameObject* held = engine::GameObject::Create(hand == right ? "HeldRight" : "HeldLeft", hand);
      held->SetLayer(model.layer());
      held->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
      held->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(wood);
      held->transform().SetLocalScale({0.12f, 0.3f, 0.12f});
      if (hand == right) fox->defaultHandhelds.emplace_back(held);
      else {
        fox->flippedHandhelds.emplace_back(held);
        // Starts hidden, which matches the state FlipHandhelds(false) restores after a jump.
        held->SetActive(false);
      }
    }
  } else if (name == "HoverAnimations") {
    auto* hover = model.AddComponent<HoverAnimations>();
    hover->player = &model.transform();
    hover->animator = animator;
    hover->audioHoverLoop = source("HoverLoop", "hover_loop");
    // HoverAnimations drives only the pitch of this source, so its volume has to be set here. The
    // spin source below is the reverse: its volume is driven on each Update.
    hover->audioHoverLoop->volume = 0.2f;
    hover->audioHoverLoop->playOnAwake = true;
    hover->audioSpin = source("HoverSpin", "hover_spin");
  } else if (name == "BloodMageAnimations") {
    // A hum of its own beside the hover loop: its volume and pitch follow the rider's speed.
    engine::AudioSource* hum = source("HoverHum", "shield_hum");
    hum->volume = 0.25f;
    hum->playOnAwake = true;
    if (PlayerModelHooks::addBloodMageAnimations) PlayerModelHooks::addBloodMageAnimations(model, *hum);
  } else if (name == "HoverboardScript") {
    model.AddComponent<HoverboardScript>()->speed = 1;
  } else if (name == "SlideEffect") {
    // The effect sits on a child because SlideEffect::Awake detaches its own object from the
    // hierarchy. On the model root it would detach the model itself.
    engine::GameObject* trail = engine::GameObject::Create("SlideTrail", &model.transform());
    auto* slide = trail->AddComponent<SlideEffect>();
    engine::GameObject* shown = engine::GameObject::Create("Trail", &trail->transform());
    shown->SetActive(false);
    engine::GameObject* dirt = engine::GameObject::Create("Dirt", &trail->transform());
    dirt->SetActive(false);
    slide->parent = shown;
    slide->dirtParticles = dirt;
  } else if (name == "AlignWithPlayerRotation") {
    // Needs its own child object, since Update turns the transform it sits on and would otherwise
    // turn the model.
    engine::GameObject::Create("Aligned", &model.transform())->AddComponent<AlignWithPlayerRotation>();
  } else if (name == "AnimationFootstepFx") {
    if (PlayerModelHooks::addFootstepFx)
      PlayerModelHooks::addFootstepFx(model, model.transform().FindChild("footL", true),
                                      model.transform().FindChild("footR", true));
  }
  // "RobinetteAudio" names the character's voice set; it has no behaviour of its own yet.
}

// ---- [Skater] -------------------------------------------------------------------------------------

void SkatingAnimations::Declare(engine::TypeBuilder& t) { t.Method("Kick", &SkatingAnimations::Kick); }

void SkatingAnimations::Awake() {
  // A handle set beforehand is kept; the root is searched only when there is none.
  if (!playerMovement) playerMovement = RootMovement(*this);
  // Gives the first physics step a real direction to compare with, so it doesn't record a false
  // turn.
  previousForward = transform().forward();
}

// Decides kicking afresh each physics step. A rising average speed, a climb, a sustained turn or
// the random timer can each switch it on, and none of them switches it off again within the step.
void SkatingAnimations::FixedUpdate() {
  PlayerMovement* pm = playerMovement.get();
  if (!pm) return;
  const Vector3 velocity = pm->GetVelocity();
  const float speed = velocity.magnitude();
  // The window holds the last 10 steps. Gaining 0.1 speed per step averages 0.1, which passes the
  // 0.06 threshold, while a single step of 0.5 among nine zeros averages 0.05 and does not.
  Push(speedChangeQueue, speed - previousSpeed, averageFrameCount);
  const float avg = Average(speedChangeQueue);
  kicking = avg > speedChangeThreshold;
  // Clear braking skips the slope test. Otherwise the ray starts one unit above the model and
  // reaches half a unit below its origin, and the ground must tilt more than 5 degrees while the
  // player rises faster than 1.
  if (avg > -0.02f && RunState::HasStage()) {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(transform().position() + Vector3::up, Vector3::down, hit, 1.5f,
                                 RunState::Masks().whatIsGround) &&
        Vector3::Angle(hit.normal, Vector3::up) > 5.0f && velocity.y > 1.0f)
      kicking = true;  // pushing up a slope
  }
  previousSpeed = speed;
  const Vector3 forward = transform().forward();
  // An angle to a zero-length vector has no meaning, so such a step counts as no turn.
  const float turn = forward.sqrMagnitude() == 0 || previousForward.sqrMagnitude() == 0 ? 0.0f
                                                                                        : Vector3::Angle(forward, previousForward);
  Push(rotationChangeQueue, turn, averageFrameCount);
  previousForward = forward;
  // Both sides are degrees per physics step, so the turn has to be held across the window rather
  // than be one small twitch.
  if (Average(rotationChangeQueue) > rotationChangeThreshold) kicking = true;
  const Vector3 wish = pm->GetWishDir();
  const float now = engine::Time::time();
  // The timer is redrawn only while the player asks to move. After a pause longer than the
  // interval, the first input therefore kicks at once.
  if (now >= nextKickTime && wish.sqrMagnitude() >= 1e-10f) {
    nextKickTime = now + engine::Random::Range(minKickInterval, maxKickInterval);
    kicking = true;
  }
  // Standing still takes both no input and a speed below 1, so coasting without input is not idle.
  idle = wish.sqrMagnitude() < 1e-10f && velocity.magnitude() < idleThreshold;
  if (engine::Animator* a = animator.get()) {
    a->SetBool("idle", idle);
    a->SetBool("kicking", kicking);
  }
}

// Works out the rolling volume each frame and then makes the source match it. The computed state
// stays valid when no source is set.
void SkatingAnimations::Update() {
  PlayerMovement* pm = playerMovement.get();
  if (!pm) return;
  const float dt = engine::Time::deltaTime();
  const float speed = pm->GetVelocity().magnitude();
  const float fraction = dt * 15;
  if (pm->grounded && speed > 1) {
    if (!skatePlaying) {
      skatePlaying = true;
      // Only a fresh start begins from silence. Landing again during a fade finds skatePlaying
      // still true and carries on from the current volume.
      skateVolume = 0;
    }
    // At speed 8.5 the share is 7.5 / 15 = 0.5, giving 0.075. Right after Kick sets the boost to
    // 3, the target is 0.225, so the boost may exceed maxVolume.
    const float target = (speed < 15 ? (speed - 1) / 15 * maxVolume : maxVolume) * skateVolumeBoost;
    skateVolume = Approach(skateVolume, target, fraction);
  } else if (skatePlaying) {
    skateVolume = Approach(skateVolume, 0, fraction);
    // Approach closes only part of the gap on an ordinary frame and would linger near zero, so a
    // small cutoff ends the sound.
    if (skateVolume <= 0.005f) skatePlaying = false;
  }
  skateVolumeBoost = Approach(skateVolumeBoost, 1, dt * 8);
  if (engine::AudioSource* s = skateSfx.get()) {
    s->volume = skateVolume;
    // Play and Stop are called only when the source disagrees with the state, so the loop isn't
    // restarted each frame.
    if (skatePlaying && !s->isPlaying()) s->Play();
    else if (!skatePlaying && s->isPlaying()) s->Stop();
  }
}

// ---- [Slide trail] --------------------------------------------------------------------------------

void SlideEffect::Awake() {
  // Must come before the detach below: afterwards this object is its own root and the search would
  // no longer reach the player.
  if (!playerMovement) playerMovement = RootMovement(*this);
  // The trail stays where it was laid, not with the model.
  transform().SetParent(nullptr, true);
}

void SlideEffect::Update() {
  bool known = false;
  const ECharacter character = CurrentCharacter(known);
  PlayerMovement* pm = playerMovement.get();
  if (!known || !pm || !pm->HasRigidbody() || character == ECharacter::DodaVeVove) {
    // Hides this object with the trail and dirt under it. The unknown case has to be tested too,
    // because CurrentCharacter then returns a filler.
    gameObject().SetActive(false);
    return;
  }
  engine::GameObject* trail = parent.get();
  if (!trail) return;
  const Vector3 velocity = pm->GetVelocity();
  if (pm->IsSliding() && velocity.magnitude() >= minSpeed) {
    if (!trail->activeSelf()) trail->SetActive(true);
    // minSpeed already rules out a zero velocity here. The length test keeps the direction valid
    // should that threshold be lowered to zero.
    const Vector3 d = velocity.magnitude() > 1e-5f ? velocity.normalized() : Vector3::zero;
    // Placed 0.8 units ahead of the feet along the motion, and moved only while sliding.
    transform().SetPosition(pm->GetRbFeetPosition() + d * 0.8f);
    if (d.sqrMagnitude() > 0) transform().SetRotation(engine::Quaternion::LookRotation(d));
    // The trail remains during an airborne slide, but the dirt goes out until the player touches
    // ground again.
    if (engine::GameObject* dirt = dirtParticles.get(); dirt && dirt->activeSelf() != pm->grounded)
      dirt->SetActive(pm->grounded);
  } else if (trail->activeSelf()) {
    trail->SetActive(false);
  }
}

// ---- [Fox] ----------------------------------------------------------------------------------------

void FlipAnimationFox::Update() {
  engine::Animator* a = animator.get();
  if (!a) return;
  const engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  if (info.IsName("Jump")) {
    const float t = info.normalizedTime;
    if (!isJumping) {
      isJumping = true;
      OnJumpAnimationStart();
    } else if (t < lastAnimationTime) {
      OnJumpAnimationFinishOrInterrupted();
      OnJumpAnimationStart();
    }
    lastAnimationTime = t;
  } else if (isJumping) {
    isJumping = false;
    OnJumpAnimationFinishOrInterrupted();
  }
}

void FlipAnimationFox::OnJumpAnimationStart() {
  const int n = jumpCount++;
  // The first jump is plain, the second mirrored, the third plain again, because the count is read
  // before it is raised.
  const bool flip = n % 2 == 1;
  // A negative x scale mirrors the model and swaps its sides on screen. Showing the other hand's
  // item keeps the item on the same visible side.
  if (engine::Transform* t = flipTransform.get()) t->SetLocalScale(flip ? Vector3{-1, 1, 1} : Vector3::one);
  FlipHandhelds(flip);
}

// Restores the plain pose whichever way the jump was shown, so it is harmless after an unmirrored
// one.
void FlipAnimationFox::OnJumpAnimationFinishOrInterrupted() {
  if (engine::Transform* t = flipTransform.get()) t->SetLocalScale(Vector3::one);
  FlipHandhelds(false);
}

void FlipAnimationFox::FlipHandhelds(bool flip) {
  for (const auto& h : defaultHandhelds)
    if (engine::GameObject* go = h.get()) go->SetActive(!flip);
  for (const auto& h : flippedHandhelds)
    if (engine::GameObject* go = h.get()) go->SetActive(flip);
}

// ---- [Footsteps] ----------------------------------------------------------------------------------

void FootstepFx::Awake() {
  if (inited) return;
  inited = true;
  // Each puff its own sequence, the same on every run.
  static int32_t nextSeed = 0x5757;
  rng_.InitState(nextSeed++);
  if (!sfx) sfx = GetComponent<engine::AudioSource>();
  if (!sfx) {
    engine::AudioSource* s = gameObject().AddComponent<engine::AudioSource>();
    if (engine::AudioMixer* mixer = engine::AudioSystem::mixer()) s->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
    sfx = s;
  }
  DataManager* dm = DataManager::Instance;
  bool known = false;
  const ECharacter character = CurrentCharacter(known);
  // The clip list then stays empty, and inited prevents a later attempt. OnEnable copes by playing
  // no clip.
  if (!dm || !known) return;
  if (auto data = dm->GetCharacterData(character))
    for (const std::string& clip : data->audioFootsteps)
      if (engine::AudioClip* found = engine::AudioClip::Find(clip)) sounds.emplace_back(found);
}

// Relies on Awake having prepared the source and the clip list. The clip is drawn before the
// pitch, and swapping the two would change the sounds a given seed yields.
void FootstepFx::OnEnable() {
  ++plays;
  if (engine::AudioSource* s = sfx.get(); s && !sounds.empty()) {
    lastSound = sounds[static_cast<std::size_t>(rng_.Range(0, static_cast<int32_t>(sounds.size())))];
    s->clip = lastSound;
    s->pitch = rng_.Range(0.9f, 1.1f);
    s->Play();
  }
  if (engine::ParticleSystem* p = ps.get()) p->Play();
}

// ---- [Hover rider] --------------------------------------------------------------------------------

void HoverAnimations::Start() {
  if (engine::Transform* p = player.get()) {
    defaultPos = p->localPosition();
    defaultRotation = p->localEulerAngles();
  }
}

void HoverAnimations::Update() {
  PlayerMovement* pm = RootMovement(*this);
  if (!player || !pm) return;
  const float dt = MyTime::deltaTime;
  const Vector3 v = pm->GetVelocity();
  const float horizontal = Vector3{v.x, 0, v.z}.magnitude();
  // Pitch runs from 1 at rest to 7 at a horizontal speed of 60 or more; a speed of 30 gives 4.
  const float target = 1 + 6 * std::clamp(horizontal / 60.0f, 0.0f, 1.0f);
  currentPitch = Approach(currentPitch, target, dt * 2);
  // A triangle wave between 0 and 0.15 that repeats every 0.5 seconds. At time 0 it is 0, at 0.25
  // it peaks at 0.15. It is added outside currentPitch so the smoothing doesn't flatten it.
  const float w = 0.15f - std::fabs(std::fmod(MyTime::time * 0.6f, 0.3f) - 0.15f);
  hoverLoopPitch = currentPitch + w;
  const bool airborne = !pm->grounded && !pm->IsCrouching();
  spinVolume = Approach(spinVolume, airborne ? 0.09f : 0.0f, dt * 7);
  if (engine::AudioSource* s = audioHoverLoop.get()) s->pitch = hoverLoopPitch;
  if (engine::AudioSource* s = audioSpin.get()) s->volume = spinVolume;
}

void HoverAnimations::FixedUpdate() {
  PlayerMovement* pm = RootMovement(*this);
  if (!pm) return;
  const float vy = pm->GetVelocity().y;
  // Landing shows as a jump in vertical speed between two physics steps: from -12 to 0 gives 12. A
  // sudden downward change is negative and is dropped by OnLanded's minimum.
  const float dv = vy - lastVelY;
  if (std::fabs(dv) > 4) OnLanded(dv);
  lastVelY = vy;
}

void HoverAnimations::OnLanded(float speed) {
  if (MyTime::time < nextLandingReadyTime) return;
  nextLandingReadyTime = MyTime::time + landingInterval;
  if (speed < minLandingSpeed) return;
  // A change of 12 gives (12 - 4) / 16 = 0.5, so the dip is 1 + 0.5 * 1.3 = 1.65 and the hum drops
  // by 0.25. The weakest landing still dips by 1 and drops the hum by 0.2.
  const float a = std::clamp((speed - minLandingSpeed) / (maxLandingSpeed - minLandingSpeed), 0.0f, 1.0f);
  landingOffset = minLandingOffset + a * (maxLandingOffset - minLandingOffset);
  // Update pulls the same field back toward the speed's pitch, so the drop recovers by itself.
  currentPitch -= std::max(a * 0.5f, 0.2f);
}

void HoverAnimations::LateUpdate() {
  engine::Transform* p = player.get();
  if (!p) return;
  const float dt = MyTime::deltaTime;
  // The sine is remapped to 0..1, so the bob only lifts the rider, by up to height, above the rest
  // position.
  const float bob = height * (std::sin(MyTime::time * sinSpeed) * 0.5f + 0.5f);
  p->SetLocalPosition(defaultPos + Vector3{0, bob, 0} - Vector3{0, currentLandingOffset, 0});
  landingOffset = Approach(landingOffset, 0, dt * landingResetSpeed);
  // Chases landingOffset while that value itself decays to zero. The two stages make the dip ease
  // in and then out instead of snapping.
  currentLandingOffset = Approach(currentLandingOffset, landingOffset, dt * landingSpeed);
  LeanRotation();
}

void HoverAnimations::LeanRotation() {
  engine::Transform* p = player.get();
  PlayerMovement* pm = RootMovement(*this);
  if (!p || !pm) return;
  const Vector3 vel = pm->GetVelocity();
  const Vector3 flat{vel.x, 0, vel.z};
  if (flat.magnitude() < 0.01f) {
    targetLean = 0;
  } else {
    const Vector3 local = p->InverseTransformDirection(flat.normalized());
    // Only sideways motion leans the rider. Moving straight to its side at speed 20 gives 1 * 25 *
    // 0.5 = 12.5 degrees, and straight ahead gives none.
    targetLean = local.x * maxLeanAngle * std::clamp(flat.magnitude() / maxSpeedForLean, 0.0f, 1.0f);
  }
  currentLean = Approach(currentLean, targetLean, MyTime::deltaTime * leanSpeed);
  p->SetLocalEulerAngles({defaultRotation.x, defaultRotation.y, defaultRotation.z + currentLean});
}

// ---- [Align] --------------------------------------------------------------------------------------

void AlignWithPlayerRotation::Update() {
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player) return;
  PlayerRenderer* model = player->playerRenderer.get();
  if (!model || !model->rendererObject) return;
  // Only the up axis is matched, and it is set again each frame because the model's tilt can
  // change.
  transform().SetUp(model->rendererObject->transform().up());
}
