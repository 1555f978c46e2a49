#pragma once
// The stage's third-person camera. The player input places it every sampled frame from the yaw
// and pitch it keeps (PlayerCam) while the camera follows the player.
//
// Least form: the follow placement without the collision pull-in, zoom, bob, portal and death
// shots; the camera's own work grows here.
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/text/enum.h"

#define QR_ECAMERASTATE(X) X(Portal, 0) X(Player3rd, 1) X(Player1st, 2) X(Death, 3)
QR_ENUM(ECameraState, int32_t, QR_ECAMERASTATE)

class PlayerCamera : public engine::Component {
 public:
  using ECameraState = ::ECameraState;

  engine::Vector3 offset3rdPerson{0, 0.5f, 9.5f};  // y: look point above the head; z: follow distance
  ECameraState cameraState = ECameraState::Portal;
  bool inited = false;
  float defaultZ = 9.5f;
  float currentZ = 9.5f;

  static inline engine::Handle<PlayerCamera> Instance;

  // Once: becomes the instance, or destroys its own object when another camera is live.
  void TryInit();
  void Awake() override { TryInit(); }

  ECameraState GetCameraState() const { return cameraState; }
  void SetCameraState(ECameraState state) { cameraState = state; }
  // The spawn portal hands the camera to the player.
  void StopPortalCamera() { cameraState = ECameraState::Player3rd; }

  // Rotation from (pitch, yaw, roll) degrees; position behind and one unit above the head point.
  void PlayerCam(engine::Vector3 playerRotation);
  engine::Vector3 GetCameraPosition() const;
  // The player's head marker lowered by 0.5 and raised by offset3rdPerson.y; the camera's own
  // position when there is no player.
  engine::Vector3 GetPlayerHeadPosition() const;
};
