#pragma once
// Stage volumes and pads the player's movement reacts to: crypt start, water and lava volumes,
// jump pads and ladders. They announce the player's contact; the movement listens.
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

// Volumes recognise the player by its tag.
inline constexpr const char* kPlayerTag = "Player";

// The crypt's start trigger: the countdown starts when the player walks in.
class CryptDetectStart : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

class MapData;
struct StageData;
namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

// A stage's water plane: it tells when the camera and the player's feet go under its surface,
// splashes as the player falls in or jumps out, and where the map's water drowns (or the floor has
// become lava) it hurts a submerged player by a tick that grows every second it stays under.
class Water : public engine::Component {
 public:
  engine::Handle<engine::MeshRenderer> waterUpper;  // the surface seen from above
  engine::Handle<engine::MeshRenderer> waterUnder;  // and from below
  bool isCameraUnder = false;
  bool isPlayerUnder = false;
  bool isDamageZone = false;
  const MapData* mapData = nullptr;
  const StageData* stageData = nullptr;
  engine::Handle<engine::GameObject> splashFx;      // the splash in use; none: no splashes
  engine::Handle<engine::GameObject> lavaSplashFx;  // used once the floor is lava
  engine::Handle<engine::Material> lavaMaterial;
  float nextDamageTime = 0;  // game time of the next tick
  float damageInterval = 1;
  float damage = 1;  // the current tick's base, grown before each tick
  float threshold = 0.15f;  // how far under the surface the feet must be
  float nextSplashTime = 0;
  float splashInterval = 1;
  engine::Color color;  // the liquid's tint ("_MidColor" of its material)
  // Switched on with the damage: a zone at the surface that kills the enemies walking in.
  engine::Handle<engine::GameObject> killZone;

  static inline engine::Event<Water*> A_PlayerEnterWater;
  static inline engine::Event<Water*> A_PlayerExitWater;
  static inline engine::Event<Water*> A_CameraEnterWater;
  static inline engine::Event<Water*> A_CameraExitWater;

  // The stage's look and rules; a stage without a water material leaves it harmless and dry of
  // splashes.
  void Set(const MapData& map, const StageData& stage);
  // The floor-is-lava rule: the surfaces take the lava look and the water hurts.
  void SetFloorIsLava();
  void SpawnSplash(engine::Vector3 feet);

  // The camera's and the feet's side of the surface, every frame while the stage's player and the
  // camera exist.
  void Update() override;
  // The drowning tick.
  void FixedUpdate() override;
};

// A box of lava (a collider's world box, which may move): the camera inside it and the player's
// lower body inside it are announced like water, and a player inside burns.
class Lava : public engine::Component {
 public:
  engine::Handle<engine::Collider> collider;
  engine::Bounds bounds;  // empty at the origin until the first refresh, 0.25 s after the start
  engine::Vector3 lastPos;
  bool isCameraUnder = false;
  bool isPlayerUnder = false;
  engine::Handle<engine::GameObject> splashFx;
  float nextDamageTime = -99;
  float damageInterval = 1;
  float damage = 1;
  std::string damageSource = "Lava";
  float nextSplashTime = 0;
  float splashInterval = 1;

  static inline engine::Event<> A_PlayerEnterWater;
  static inline engine::Event<> A_PlayerExitWater;
  static inline engine::Event<> A_CameraEnterWater;
  static inline engine::Event<> A_CameraExitWater;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  // The collider's current world box, and where the object stood for it.
  void UpdateBounds();
  // A refresh when the object moved since the last one.
  void CheckBounds();
  void SpawnSplash(engine::Vector3 feet);

 private:
  float firstRefreshAt_ = -1;  // game time of the first refresh; -1 once done (or before Start)
  bool boundsReady_ = false;
};

// Launches the player who enters its trigger along its axis.
// Its visual spring stretches up and settles back over 0.2 s of frame time at each launch.
class JumpPad : public engine::Component {
 public:
  static inline engine::Event<JumpPad*> A_PlayerEntered;

  engine::Handle<engine::Transform> direction;  // its forward is the launch axis; none: straight up
  float force = 35;
  engine::Handle<engine::Transform> spring;  // the visual spring; none: nothing moves
  float animationTime = -1;                  // 0..1 through the pulse; -1 idle
  float animationScale = 5;
  float animationSpeed = 5;
  engine::Handle<engine::AudioSource> audioSource;
  engine::Vector3 defaultScale{1, 1, 1};  // the spring's, remembered when the pad is made

  engine::Vector3 GetForce() const;
  void AnimateSpring();
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
};

// A climbable volume. Its forward axis points out of the ladder, toward the side it is climbed
// from, and its origin is its foot. While the player stays inside it is announced every physics
// step, which keeps the player in ladder mode.
class Ladder : public engine::Component {
 public:
  static inline engine::Event<Ladder*> A_PlayerStay;

  void OnTriggerStay(engine::Collider& other) override;
};
