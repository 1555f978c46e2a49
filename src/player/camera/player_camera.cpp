/*
 * Places the game camera, either following the player, showing a portal or watching the player's
 * death. Follow mode is driven from outside through CameraInput, while Update runs the portal and
 * death modes and the landing bob. Follow and portal placement meet in GetCameraPosition, which
 * takes a head point and a wanted distance, shortens that distance where geometry blocks the view,
 * and keeps the result in currentZ between calls. TryInit has to run before settings changes or
 * landings reach the camera, because it makes the subscriptions that OnDestroy later removes.
 */
#include "player/camera/player_camera.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/run_state/run_state.h"
#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "platform/android/android_gameplay_bootstrap.h"
#include "player/my_player.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/current_settings.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

const ConfigSaveFile* Settings() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config ? saves->config.get() : nullptr;
}

PlayerInput* FindPlayerInput() {
  if (MyPlayer* player = MyPlayer::Instance.get())
    if (PlayerInput* input = player->GetComponentInChildren<PlayerInput>(true)) return input;
  return engine::FindObjectOfType<PlayerInput>();
}

// Setting values arrive as the setting's own type; a number of another type still counts.
bool NumberOf(const std::any& value, float& out) {
  // any_cast matches the exact stored type, so an int32_t 90 fails the float and double tries and
  // is converted by the third. On other types out keeps its old value.
  if (const float* f = std::any_cast<float>(&value)) out = *f;
  else if (const double* d = std::any_cast<double>(&value)) out = static_cast<float>(*d);
  else if (const int32_t* i = std::any_cast<int32_t>(&value)) out = static_cast<float>(*i);
  else return false;
  return true;
}

// A tag missing from the tag table is on no object; asking for it would only log.
bool HasTag(const engine::Collider& c, std::string_view tag) { return engine::Tags::Exists(tag) && c.CompareTag(tag); }

bool BlocksView(const engine::RaycastHit& hit) {
  engine::Collider* c = hit.collider();
  // The sweeps ask for triggers too, so they have to be dropped here or a trigger volume would
  // pull the camera in.
  if (!c || c->isTrigger()) return false;
  for (const char* tag : {"CameraFade", "CameraIgnore", "Ignore", "Interactable"})
    if (HasTag(*c, tag)) return false;
  return true;
}

// Calls `each` for every hit of the sphere's sweep. The hits land in a scratch buffer (no value
// in it outlives the call), so the camera's casts allocate nothing each frame; only a sweep that
// fills the buffer asks again for every hit.
template <class F>
void ForEachSphereHit(Vector3 origin, float radius, Vector3 direction, float length, int mask, F&& each) {
  static std::array<engine::RaycastHit, 64> scratch;
  const auto q = engine::QueryTriggerInteraction::Collide;
  const int n = engine::Physics::SphereCastNonAlloc(origin, radius, direction, scratch, length, mask, q);
  // A count of 64 may mean that more hits were cut off, so only 63 or fewer is taken as complete.
  if (n < static_cast<int>(scratch.size())) {
    for (int i = 0; i < n; ++i) each(scratch[static_cast<std::size_t>(i)]);
    return;
  }
  for (const engine::RaycastHit& hit :
       engine::Physics::SphereCastAll(origin, radius, direction, length, mask, q))
    each(hit);
}

}  // namespace

// ---- [Registration and settings] ----------------------------------------------------------------

void PlayerCamera::Awake() {
  if (!camera) camera = GetComponent<engine::Camera>();
  // Without a loaded config nothing is claimed or subscribed yet, and TryInit can still be called
  // later.
  if (Settings()) TryInit();
}

engine::Camera* PlayerCamera::mainCamera() const {
  if (engine::Camera* c = camera.get()) return c;
  return GetComponent<engine::Camera>();
}

void PlayerCamera::TryInit() {
  if (inited) return;
  inited = true;
  // A second camera destroys its object and leaves before subscribing, so subscribed_ stays false
  // and its OnDestroy removes nothing.
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  // defaultZ has to be saved before UpdateZoom adds the player's distance to it. As each zoom
  // starts from defaultZ, changes do not pile up: with a default of 5, a setting of 2 gives 7 and
  // a later 1 gives 6.
  defaultZ = currentZ = offset3rdPerson.z;
  PlayerMovement::A_Landed.Add(this, &PlayerCamera::OnPlayerLanded);
  CurrentSettings::A_SettingUpdated.Add(this, &PlayerCamera::OnSettingUpdated);
  subscribed_ = true;
  if (const ConfigSaveFile* settings = Settings()) SetFov(engine::ToInt(settings->cfVideoSettings.fov));
  UpdateZoom();
}

void PlayerCamera::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  PlayerMovement::A_Landed.Remove(this, &PlayerCamera::OnPlayerLanded);
  CurrentSettings::A_SettingUpdated.Remove(this, &PlayerCamera::OnSettingUpdated);
}

void PlayerCamera::Start() { AdjustCameraFar(); }

void PlayerCamera::AdjustCameraFar() {
  engine::Camera* cam = mainCamera();
  const StageData* stage = RunState::CurrentStage();
  if (cam && stage) cam->farClipPlane = stage->farClipPlane;
}

void PlayerCamera::UpdateZoom() {
  const ConfigSaveFile* settings = Settings();
  if (!settings) return;
  currentZ = offset3rdPerson.z = defaultZ + settings->cfVideoSettings.camera_distance;
}

void PlayerCamera::OnSettingUpdated(const std::string& name, const std::any& oldValue, const std::any& newValue) {
  (void)oldValue;
  float value = 0;
  // A fov value that is not a number is ignored. UpdateZoom reads the config rather than newValue,
  // so the config must already hold the new distance when the event is raised.
  if (name == "fov" && NumberOf(newValue, value)) SetFov(engine::ToInt(value));
  else if (name == "camera_distance") UpdateZoom();
}

void PlayerCamera::SetFov(int fov) {
  if (engine::Camera* cam = mainCamera()) cam->fieldOfView = static_cast<float>(fov);
  if (engine::Camera* death = deathCamera.get()) death->fieldOfView = static_cast<float>(fov);
}

// ---- [Modes] ------------------------------------------------------------------------------------

void PlayerCamera::Update() {
  UpdateBob();
  if (AndroidGameplayBootstrap::IsRunning()) return;
  if (cameraState == ECameraState::Death) DeathCam();
  else if (cameraState == ECameraState::Portal) PortalCamera();
}

void PlayerCamera::UpdateBob() {
  float dt = engine::Time::deltaTime();
  // desiredBob fades to zero while currentBob chases it at a faster rate, so the bob swells and
  // then dies away. At dt 0.02 the steps are 0.14 and 0.24; at dt 0.1 the second would be 1.2, and
  // the clamp keeps it from overshooting.
  desiredBob = Mathf::Lerp(desiredBob, 0.0f, Mathf::Clamp01(dt * 7));
  currentBob = Mathf::Lerp(currentBob, desiredBob, Mathf::Clamp01(dt * 12));
}

void PlayerCamera::OnPlayerLanded(float fallSpeed) {
  // Sets the bob instead of adding to it, so quick landings do not stack.
  if (fallSpeed >= kLandingBobFallSpeed) desiredBob = kLandingBob;
}

void PlayerCamera::PlayerCam(Vector3 playerRotation) {
  // The rotation goes first because GetCameraPosition reads the transform's forward.
  transform().SetRotation(Quaternion::Euler(playerRotation));
  transform().SetPosition(GetCameraPosition());
}

void PlayerCamera::CameraInput(Vector3 rotation) {
  if (cameraState == ECameraState::Player3rd) PlayerCam(rotation);
}

void PlayerCamera::MovePositionOnly() { transform().SetPosition(GetCameraPosition()); }

void PlayerCamera::StartPortalCamera(engine::Transform* portalTransform) {
  isPortalCameraFocusingPlayer = false;
  portal = portalTransform;
  // A null portal is still stored, which sends PortalCamera straight to its easing toward the
  // player.
  if (!portalTransform) return;
  Vector3 forward = portalTransform->forward();
  transform().SetPosition(portalTransform->position() + forward * 0.25f);
  transform().LookAt(portalTransform->position());
  if (PlayerInput* input = FindPlayerInput()) input->SetSpawnDirection(Vector3(-forward.x, 0, -forward.z), 0);
}

void PlayerCamera::PortalCamera() {
  float dt = engine::Time::deltaTime();
  engine::Transform* shown = portal.get();
  if (shown && !isPortalCameraFocusingPlayer) {
    transform().SetPosition(Vector3::Lerp(transform().position(), GetPortalOffsetPosition(), Mathf::Clamp01(dt * 0.9f)));
    transform().LookAt(shown->position());
    return;
  }
  // Reached once the focus moves to the player or the portal is gone. The position uses the
  // forward left by the previous frame, since the rotation is eased afterwards.
  transform().SetPosition(Vector3::Lerp(transform().position(), GetCameraPosition(), Mathf::Clamp01(dt * 5)));
  if (PlayerInput* input = FindPlayerInput())
    transform().SetRotation(Quaternion::Lerp(transform().rotation(), Quaternion::Euler(input->cameraRotation), dt * 3));
}

engine::Vector3 PlayerCamera::GetPortalOffsetPosition() const {
  engine::Transform* shown = portal.get();
  if (!shown) return transform().position();
  // With an offset z of 5 the shot settles 8 units out along the portal's forward.
  // offset3rdPerson.z includes the camera distance setting, so that setting moves this shot as
  // well.
  return shown->position() + shown->forward() * (offset3rdPerson.z + 3) + Vector3::up * offset3rdPerson.y;
}

void PlayerCamera::DeathCamera() {
  engine::Camera* death = deathCamera.get();
  if (death) {
    auto texture = engine::RenderTexture::Create(engine::Screen::width(), engine::Screen::height(), 24);
    if (texture) {
      (*texture)->SetName("DeathRenderTexture");
      deathRenderTexture = *texture;
      death->targetTexture = *texture;
    } else {
      // A failed texture does not stop the change: the death camera is still switched on and the
      // mode still becomes Death.
      engine::Log::Warning("PlayerCamera.DeathCamera: no render texture for the death shot: {0}", texture.message());
    }
    death->gameObject().SetActive(true);
  }
  cameraState = ECameraState::Death;
}

void PlayerCamera::HideDeathCamera() {
  if (engine::Camera* death = deathCamera.get()) death->gameObject().SetActive(false);
}

void PlayerCamera::DeathCam() {
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player) return;
  // The player's model turns with the fall; the root carries it.
  engine::Transform& model = player->transform();
  float dt = engine::Time::deltaTime();
  Vector3 target = model.position() + model.up() * 0.55f;
  Vector3 position = transform().position();
  // LookRotation needs a direction, and there is none when the camera is exactly on the target.
  // Passing the model's up rolls the view with the body.
  if (position != target)
    transform().SetRotation(Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(target - position, model.up()), dt));
  transform().SetPosition(Vector3::Lerp(position, target + Vector3::up * 4.5f, Mathf::Clamp01(dt * 0.5f)));
}

// ---- [Follow placement] -------------------------------------------------------------------------

engine::Vector3 PlayerCamera::GetPlayerHeadPosition() const {
  MyPlayer* player = MyPlayer::Instance.get();
  if (useCenter) return player ? player->transform().position() : transform().position();
  engine::Transform* head = nullptr;
  if (PlayerMovement* movement = PlayerMovement::Instance.get()) head = movement->head.get();
  // Falls back from the head marker to half the player's height above the root, and last to the
  // camera itself, so the caller gets a point even with no player.
  Vector3 marker = head ? head->position() : player ? player->transform().position() + Vector3::up * (player->height * 0.5f)
                                                    : transform().position();
  return marker + Vector3::down * 0.5f + Vector3::up * offset3rdPerson.y;
}

float PlayerCamera::Get3rdPersonOffset() const {
  float zoom = Mathf::Clamp(MyTime::finalSwarmTimer / kFinalSwarmZoomSeconds, 0.0f, kMaxFinalSwarmZoom);
  // The halving comes after the clamp, so a living final boss also halves the largest zoom.
  if (RunState::IsFinalBossStage() && !RunState::IsFinalBossDead()) zoom *= 0.5f;
  engine::Camera* cam = mainCamera();
  float fov = cam ? cam->fieldOfView : 90.0f;
  // Narrower views move the camera back and wider ones bring it closer, so the player keeps
  // about the same size on screen.
  float fovTerm = fov < 90 ? (fov - 90) / -5.0f : fov > 90 ? (fov - 90) / -10.0f : 0.0f;
  // A fov of 70 adds 4 units, 110 takes away 2, and 90 or a missing camera changes nothing.
  return fovTerm + offset3rdPerson.z + zoom * maxExtraZoomoutDistance;
}

// Not a plain getter: each call updates currentZ, so a second call in one frame eases the camera
// out twice.
engine::Vector3 PlayerCamera::GetCameraPosition() {
  Vector3 head = GetPlayerHeadPosition();
  float desired = Get3rdPersonOffset();
  Vector3 forward = transform().forward();
  int mask = 0;
  if (RunState::HasStage()) mask = RunState::Masks().whatIsCameraCollision;

  // The sweep starts one radius behind the head and stops at the wanted distance. hit.distance
  // counts from that start, so using it as the distance from the head leaves a radius to spare:
  // with radius 0.5 and a hit at 3, the sphere touches at 3.5 and the camera sits at 3.
  engine::Ray ray(head - forward * cameraRadius, -forward);
  float length = desired - cameraRadius;
  float chosen = desired;
  if (mask != 0 && length > 0) {
    ForEachSphereHit(ray.origin, cameraRadius, ray.direction, length, mask, [&](const engine::RaycastHit& hit) {
      if (BlocksView(hit)) chosen = std::min(chosen, hit.distance);
    });
    // The view line and the seat line can be blocked by different things, so the shorter answer
    // wins.
    chosen = std::min(chosen, ClearDistanceOnSeatLine(head, forward, desired, mask));
    CheckFadeObjects(ray, length, kFadeRadius);
  }
  // Geometry pulls the camera in at once, so no frame shows it inside a wall or behind one; the
  // way back out is eased.
  if (chosen < currentZ) currentZ = chosen;
  else currentZ = Mathf::Lerp(currentZ, chosen, Mathf::Clamp01(engine::Time::deltaTime() * kPullInRate));
  // This up - forward * z is the seat that ClearDistanceOnSeatLine solves for, so the two must
  // change together.
  return head + (Vector3::up - forward * currentZ) + GetBobOffset();
}

float PlayerCamera::ClearDistanceOnSeatLine(Vector3 head, Vector3 forward, float desired, int mask) const {
  // The camera sits one unit above the line the view cast follows: a ceiling, an overhang or a
  // slope over that seat is looked for along the seat's own line, from the head out.
  const Vector3 seat = Vector3::up - forward * desired;
  const float reach = seat.magnitude();
  // The seat falls on the head when the view points straight up at a distance of 1, and the
  // division below would then be by zero.
  if (reach <= 1e-4f) return desired;
  const Vector3 direction = seat / reach;
  float clear = reach;
  ForEachSphereHit(head, cameraRadius, direction, reach, mask, [&](const engine::RaycastHit& hit) {
    if (BlocksView(hit)) clear = std::min(clear, hit.distance);
  });
  // A wall the sphere already touches at the head is not reported by the sweep: a thin ray finds it.
  engine::RaycastHit ray;
  if (engine::Physics::Raycast(head, direction, ray, reach, mask, engine::QueryTriggerInteraction::Collide) && BlocksView(ray))
    clear = std::min(clear, std::max(0.0f, ray.distance - kSeatClearance));
  // An open line returns desired itself rather than a value rebuilt through the square root.
  if (clear >= reach) return desired;
  // The follow distance z whose seat (up - forward * z) lies `clear` from the head.
  const float b = Vector3::Dot(Vector3::up, forward);
  const float root = b * b - 1 + clear * clear;
  return root <= 0 ? 0.0f : std::max(0.0f, b + std::sqrt(root));
}

void PlayerCamera::CheckFadeObjects(const engine::Ray& ray, float length, float radius) {
  if (!RunState::HasStage()) return;
  const int mask = RunState::Masks().whatIsCameraCollision;
  // Start past the player so the sphere does not fade what stands right at it.
  Vector3 origin = ray.origin + ray.direction * (radius + 0.25f);
  ForEachSphereHit(origin, radius, ray.direction, length + radius, mask, [&](const engine::RaycastHit& hit) {
    engine::Collider* c = hit.collider();
    // Raised for each tagged hit on every call, so listeners hear of the same object again while
    // it stays in the way. Trigger colliders count here, unlike in BlocksView.
    if (c && HasTag(*c, "CameraFade")) A_CameraFadeObjectEnter.Raise(&c->gameObject());
  });
}
