#pragma once
// Small components that animate, orient, show or hide scene objects: decorations that breathe,
// turn and float, labels that face the camera, motes that follow the player, scenery that goes
// see-through between the camera and the player, decorations that sleep out of range, and the
// menu camera's swing.
//
// Each uses the game clock (MyTime: it stands still in a pause) unless its comment says engine
// time, which keeps running in pauses.
#include <optional>
#include <vector>

#include "engine/anim/camera_shake.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

// Breathes: the local scale swings between 1 - scale/2 and 1 + scale/2 of its authored size.
class ObjectAnimation : public engine::Component {
 public:
  float scale = 0.2f;                     // the swing's full width, relative
  float scaleSpeed = 2;                   // swing units per second
  engine::Vector3 defaultScale{1, 1, 1};  // the local scale when created

  void Awake() override;
  void Update() override;
};

// Turns about `axis`: in its own space on the game clock, or in world space on engine time.
class RotateObject : public engine::Component {
 public:
  bool useMeTime = true;
  float speed = 0;  // degrees per second
  engine::Vector3 axis{0, 1, 0};

  void Update() override;
};

// Turns about the up axis and bobs up and down around where it was created.
class FloatingObject : public engine::Component {
 public:
  engine::Vector3 defaultPosition;
  bool useMeTime = true;      // the game clock, else engine time
  float heightOffset = 0.2f;  // world units either side
  float floatSpeed = 1;       // radians of the bob per second
  float rotationSpeed = 10;   // degrees per second

  void Awake() override;
  void Update() override;
};

// Turns on engine time and bobs with its own turn, so a full turn is a whole number of bobs.
class FloatingObject2 : public engine::Component {
 public:
  engine::Vector3 defaultPosition;
  float heightOffset = 0.2f;
  float rotationSpeed = 10;  // degrees per second
  int moveSpeed = 1;         // bobs per turn

  void Start() override;
  void Update() override;
};

// Swings a camera around a character, between -60 and 60 degrees of yaw, on engine time. The
// component's object stands at the target and turns; the camera is its child.
class SpinAroundCharacter : public engine::Component {
 public:
  engine::Handle<engine::Transform> camera;
  engine::Handle<engine::Transform> target;
  float distanceFromTarget = 10;
  float cameraHeight = 5;
  engine::Vector3 targetOffset;
  float rotationSpeed = 0.5f;  // triangle-wave units per second
  float currentAngle = 0;      // degrees of yaw

  // 60 - |Repeat(time x speed, 240) - 120|: a triangle wave between -60 and 60.
  static float GoalAngle(float time, float rotationSpeed);
  void Update() override;
};

// Faces its target (the player camera when unset).
class LookAtCamera : public engine::Component {
 public:
  bool invert = false;  // face away (not with xzOnly)
  bool xzOnly = false;  // turn about the vertical only
  engine::Handle<engine::Transform> target;

  void Update() override;
};

// Faces the player, at once or by an easing of engine time.
class LookTowardsPlayer : public engine::Component {
 public:
  bool onlyXZ = false;
  bool lerp = false;

  void Update() override;
};

// Follows the player's position (camera-space motes, the fog around the player).
class CameraParticles : public engine::Component {
 public:
  void Update() override;
};
class FogOfWar : public engine::Component {
 public:
  void Update() override;
};

// Scenery tagged "CameraFade" that goes see-through while it stands between the camera and the
// player, until 0.08 s of game time after the camera last said so.
class CameraFadeObject : public engine::Component {
 public:
  engine::Handle<engine::Renderer> renderer;         // own renderer when unset
  engine::Handle<engine::Material> defaultMaterial;  // the renderer's material at start
  engine::Handle<engine::Material> fadeMaterial;
  bool fading = false;
  float stopFadeTime = 0;  // game time

  static constexpr float kFadeHold = 0.08f;
  static constexpr float kSeeThroughAlpha = 0.3f;  // of the see-through copies the boot makes

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void OnFadeObjectEnter(engine::GameObject* object);

 private:
  bool subscribed_ = false;
};

// Plays its camera-shake preset once at start (the menu camera's sustained sway).
class CameraMovement : public engine::Component {
 public:
  engine::Handle<engine::CameraShaker> shaker;
  std::optional<engine::CameraShakePreset> preset;

  void Start() override;
};

// Hides its objects while the player is farther than `range`, checked every `repeatTime` s of
// engine time, the first check after a random delay so that many of them spread over the frames.
class DisableOutOfCameraRange : public engine::Component {
 public:
  float repeatTime = 0.5f;
  float range = 50;
  float sqrRange = 2500;
  bool isVisible = true;
  bool useXZVector = false;  // horizontal distance only
  std::vector<engine::Handle<engine::GameObject>> objectsToUse;

  static void Declare(engine::TypeBuilder& t) { t.Method("Check", &DisableOutOfCameraRange::Check); }
  void Start() override;
  void Check();
  void Hide();
  void Show();
};

// The hovering character's loop: pitch and volume follow the player's horizontal speed, with a
// slow pulse.
class BloodMageAnimations : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> audioHoverLoop;
  float defaultVolume = 1;  // the source's volume when created
  float currentPitch = 1;

  void Awake() override;
  void Update() override;
};

// Hands an image's rect size to its material ("_RectSize"), for the animated selection frame.
class AnimatedOutline : public engine::Component {
 public:
  void Start() override;
};

// Clears its trail when disabled, so a pooled object does not draw a streak from its old place.
class ResetTrail : public engine::Component {
 public:
  engine::Handle<engine::TrailRenderer> trailRenderer;  // own trail when unset

  void OnDisable() override;
};

// Scene components kept for their fields; they do nothing.
class CameraFollowBean : public engine::Component {
 public:
  engine::Handle<engine::Transform> target;
  std::vector<engine::Handle<engine::Rigidbody>> rbs;
  float speed = 0, rotationSpeed = 0;
  engine::Handle<engine::Transform> camera;
  bool falling = false;
  float upOffset = 0, rightOffset = 0;
  engine::Handle<engine::GameObject> animator;
  float force = 0, rotationForce = 0;
  engine::Handle<engine::GameObject> animation;
  engine::Handle<engine::GameObject> ragdoll;
};
class VelocityParticles : public engine::Component {
 public:
  std::vector<engine::Handle<engine::ParticleSystem>> particleSystems;
  std::vector<engine::Vector3> velocityModules;
  engine::Vector3 velocity, previousPos;
};
class LookAtPlayer : public engine::Component {
 public:
  float zoom = 0;
  engine::Handle<engine::Transform> target;
  void Zoom() {}
};
// Boot: stage props whose data asks for it fade between the camera and the player
// (CameraFadeObject with a see-through copy of their colour) or are drawn only near the player
// (DisableOutOfCameraRange); the hovering rider's hum follows its speed (BloodMageAnimations).
void InstallWorldAnimationHooks();
void RemoveWorldAnimationHooks();
bool WorldAnimationHooksInstalled();
