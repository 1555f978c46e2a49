#pragma once
// Small components on the player's model templates that add what the shared animation set lacks:
// the skater's push-off and rolling sound, the slide's dust trail, the fox's mirrored jump that
// swaps the hands holding its items, footstep puffs, the hover-board rider's bob, lean and hum,
// and an object that keeps its up axis with the model. Which model carries which is content data
// (player_models.json, "components").
//
// Sound levels are computed on their own clocks and kept in the component (`skateVolume`,
// `hoverLoopPitch`, ...); the configured sources, when set, play them.
//
// Index: [Skater] [Slide trail] [Fox] [Footsteps] [Hover rider] [Align]
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/random/random.h"
#include "engine/render/render.h"

class PlayerMovement;

// True for the names a model may ask for; AddPlayerModelComponent adds one to a template root.
bool IsPlayerModelComponent(std::string_view name);
void AddPlayerModelComponent(std::string_view name, engine::GameObject& model);

// ---- [Skater] -------------------------------------------------------------------------------------
class SkatingAnimations : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::AudioSource> skateSfx;   // the rolling sound; plays skateVolume
  engine::Handle<PlayerMovement> playerMovement;  // found on the root of the hierarchy when created
  static constexpr float maxVolume = 0.15f;
  static constexpr float idleThreshold = 1;
  static constexpr int averageFrameCount = 10;
  static constexpr float speedChangeThreshold = 0.06f;
  static constexpr float rotationChangeThreshold = 2;
  static constexpr float minKickInterval = 0.5f;
  static constexpr float maxKickInterval = 1.5f;

  float skateVolumeBoost = 1;
  std::deque<float> speedChangeQueue, rotationChangeQueue;
  float previousSpeed = 0;
  engine::Vector3 previousForward;
  float nextKickTime = 0;  // engine time
  std::string lastAnimationName;  // not used
  // The rolling sound: playing, and its volume.
  bool skatePlaying = false;
  float skateVolume = 0;
  // What the last step decided (also set on the animator).
  bool kicking = false, idle = false;

  static void Declare(engine::TypeBuilder& t);
  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  // The push-off animation calls it at the kick.
  void Kick() { skateVolumeBoost = 3; }
};

// ---- [Slide trail] --------------------------------------------------------------------------------
class SlideEffect : public engine::Component {
 public:
  engine::Handle<PlayerMovement> playerMovement;
  engine::Handle<engine::GameObject> parent;          // the trail shown while sliding fast
  engine::Handle<engine::GameObject> dirtParticles;   // shown while grounded
  static constexpr float minSpeed = 8;

  void Awake() override;
  void Update() override;
};

// ---- [Fox] ----------------------------------------------------------------------------------------
class FlipAnimationFox : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::Transform> flipTransform;
  std::vector<engine::Handle<engine::GameObject>> defaultHandhelds, flippedHandhelds;
  bool isJumping = false;
  float lastAnimationTime = 0;
  int jumpCount = 0;

  void Update() override;
  void OnJumpAnimationStart();
  void OnJumpAnimationFinishOrInterrupted();
  void FlipHandhelds(bool flip);
};

// ---- [Footsteps] ----------------------------------------------------------------------------------
// On the footstep puff of the footstep pool: the character playing when the puff was made gives its
// footstep sounds, once; every take from the pool plays one of them (and `ps`, when set).
class FootstepFx : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> sfx;  // found (or made) on the puff when not set
  engine::Handle<engine::ParticleSystem> ps;
  std::vector<engine::Handle<engine::AudioClip>> sounds;  // the character's footsteps
  bool inited = false;
  int plays = 0;  // how many times it was shown (each take from the pool)
  engine::Handle<engine::AudioClip> lastSound;  // the clip picked at the last show

  void Awake() override;
  void OnEnable() override;

 private:
  // The clip choice has a generator of its own, so footsteps never move a seeded run.
  engine::RandomStream rng_;
};

// The walk's footstep events ("LeftFoot", "RightFoot") reach the effect hub's footstep receiver,
// which lies above this layer: the run layer installs how a model whose data names
// "AnimationFootstepFx" gets one, given the model's two feet.
struct PlayerModelHooks {
  static inline std::function<void(engine::GameObject& model, engine::Transform* leftFoot, engine::Transform* rightFoot)>
      addFootstepFx;
  // "BloodMageAnimations": the hover hum that follows the rider's speed, given its looping source.
  static inline std::function<void(engine::GameObject& model, engine::AudioSource& hum)>
      addBloodMageAnimations;
};

// ---- [Hover rider] --------------------------------------------------------------------------------
class HoverAnimations : public engine::Component {
 public:
  engine::Handle<engine::Transform> player;  // the transform it moves, usually the rider's model
  engine::Handle<engine::AudioSource> audioHoverLoop, audioSpin;
  engine::Handle<engine::Animator> animator;  // not used
  float sinSpeed = 5, height = 0.5f, landingResetSpeed = 5, landingSpeed = 8, maxLeanAngle = 25, leanSpeed = 5,
        maxSpeedForLean = 40;
  static constexpr float landingInterval = 0.25f;
  static constexpr float minLandingSpeed = 4, maxLandingSpeed = 20, minLandingOffset = 1, maxLandingOffset = 2.3f;

  engine::Vector3 defaultPos, defaultRotation;
  float currentPitch = 1, nextLandingReadyTime = 0, currentLandingOffset = 0, landingOffset = 0, lastVelY = 0,
        currentLean = 0, targetLean = 0;
  // The hover loop's pitch and the spin sound's volume.
  float hoverLoopPitch = 1, spinVolume = 0;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnLanded(float speed);
  void LeanRotation();
};

class HoverboardScript : public engine::Component {
 public:
  int speed = 0;
};

// ---- [Align] --------------------------------------------------------------------------------------
class AlignWithPlayerRotation : public engine::Component {
 public:
  void Update() override;
};
