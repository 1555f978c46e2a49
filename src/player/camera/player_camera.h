#pragma once
// The stage's third-person camera, in three working modes:
//  - Portal: the shot of the spawn portal while the player arrives;
//  - Player3rd: the follow camera behind and above the head, placed every sampled frame by the
//    player input from the yaw and pitch it keeps (PlayerCam);
//  - Death: drifts up above the fallen player, looking down, while a second camera renders the
//    shot into a screen-sized texture for the death screen.
// The follow camera pulls in when geometry blocks the view, zooms out during the final swarm,
// keeps its distance consistent across field-of-view settings, bobs down on hard landings and
// tells see-through objects between itself and the player to fade.
//
// Index: [Configured] [State] [Registration and settings] [Modes] [Follow placement]
#include <any>
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/text/enum.h"

#define QR_ECAMERASTATE(X) X(Portal, 0) X(Player3rd, 1) X(Player1st, 2) X(Death, 3)
QR_ENUM(ECameraState, int32_t, QR_ECAMERASTATE)

class CameraOutlines;

class PlayerCamera : public engine::Component {
 public:
  using ECameraState = ::ECameraState;

  // ---- [Configured] (camera template) --------------------------------------------------------
  engine::Vector3 offset3rdPerson{0, 0.5f, 9.5f};  // y: look point above the lowered head; z: base follow distance
  float currentBob = 0;
  float desiredBob = 0;
  engine::Handle<engine::GameObject> shaker;  // the camera's shake player
  ECameraState cameraState = ECameraState::Portal;
  engine::Handle<CameraOutlines> cameraOutlines;
  engine::Handle<engine::Camera> camera;  // the main camera; this object's camera when unset

  // ---- [State] --------------------------------------------------------------------------------
  bool inited = false;
  float defaultZ = 9.5f;  // offset3rdPerson.z at initialisation
  engine::Handle<engine::Transform> portal;
  bool isPortalCameraFocusingPlayer = false;  // nothing sets it: the portal shot holds until handed over
  float currentZ = 9.5f;                      // current follow distance
  float maxExtraZoomoutDistance = 15;         // extra distance at full final-swarm zoom
  bool useCenter = false;                     // follow the player root instead of its head marker
  engine::Handle<engine::Transform> testingTarget;
  engine::Handle<engine::Camera> deathCamera;  // renders the death shot into deathRenderTexture
  engine::Handle<engine::RenderTexture> deathRenderTexture;
  float deathOffset = 4;
  float cameraRadius = 1;  // radius of the collision sphere cast
  float testDist = 0;

  static constexpr float kFinalSwarmZoomSeconds = 1320;
  static constexpr float kMaxFinalSwarmZoom = 1.5f;
  static constexpr float kLandingBobFallSpeed = 6;
  static constexpr float kLandingBob = 2;
  static constexpr float kPullInRate = 30;
  static constexpr float kSeatClearance = 0.3f;  // metres kept between the seat and a wall at the head
  static constexpr float kFadeRadius = 6;

  static inline engine::Handle<PlayerCamera> Instance;
  // Every object tagged "CameraFade" between the player and the camera, each frame it is there.
  static inline engine::Event<engine::GameObject*> A_CameraFadeObjectEnter;

  // ---- [Registration and settings] ------------------------------------------------------------
  // At once when the settings are loaded; otherwise the game manager calls TryInit while it
  // creates the stage's singletons.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // Once: becomes the instance (or destroys its object when another camera is live), follows
  // landings and setting changes, applies the field of view and the distance setting.
  void TryInit();
  // The far plane of the stage being played.
  void AdjustCameraFar();
  // Follow distance = the base distance + the `camera_distance` setting (with a save manager).
  void UpdateZoom();
  void SetZoom(float ratio) { (void)ratio; UpdateZoom(); }
  void OnSettingUpdated(const std::string& name, const std::any& oldValue, const std::any& newValue);
  void SetFov(int fov);

  ECameraState GetCameraState() const { return cameraState; }
  void SetCameraState(ECameraState state) { cameraState = state; }

  // ---- [Modes] --------------------------------------------------------------------------------
  // Rotation from (pitch, yaw, roll) degrees, then the follow position.
  void PlayerCam(engine::Vector3 playerRotation);
  void CameraInput(engine::Vector3 rotation);
  void MovePositionOnly();
  // Looks at the arriving portal from just in front of it, and points the player's view along
  // the portal's horizontal backward direction for when the follow camera takes over.
  void StartPortalCamera(engine::Transform* portalTransform);
  void StopPortalCamera() { cameraState = ECameraState::Player3rd; }
  // Renders into a new screen-sized texture through the death camera and switches to the shot.
  void DeathCamera();
  void HideDeathCamera();
  void OnPlayerLanded(float fallSpeed);
  void BobOnce(float strength) { desiredBob = strength; }

  // ---- [Follow placement] ---------------------------------------------------------------------
  engine::Vector3 GetCameraPosition();
  engine::Vector3 GetPlayerHeadPosition() const;
  // Follow distance before collision: base + field-of-view term + final-swarm zoom.
  float Get3rdPersonOffset() const;
  engine::Vector3 GetBobOffset() const { return engine::Vector3::down * currentBob; }
  engine::Vector3 GetPortalOffsetPosition() const;
  void CheckFadeObjects(const engine::Ray& ray, float length, float radius);
  // The longest follow distance (up to `desired`) whose seat, one unit above the view line, the
  // camera's sphere reaches from the head without entering geometry.
  float ClearDistanceOnSeatLine(engine::Vector3 head, engine::Vector3 forward, float desired, int mask) const;
  engine::Camera* mainCamera() const;

 private:
  void UpdateBob();
  void PortalCamera();
  void DeathCam();
  bool subscribed_ = false;
};
