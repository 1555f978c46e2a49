#pragma once
// The minimap: an orthographic camera carried by the player, looking straight down and drawing
// only the "Minimap" layer (the ground's copy, icons, rim arrows) into a texture the HUD corner
// shows. MinimapCamera turns the view with the player's look, keeps the player marker pointing the
// right way, puts arrows at the rim of the view for bosses, the altar and the opened portal, and
// moves icons with tracked enemies. MinimapUi is the HUD element: its size setting, the compass
// ring and the "jammed" static of a sandstorm or the "blind" challenge.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"

namespace engine {
class Camera;
class Material;
class MeshRenderer;
}  // namespace engine

class Enemy;

// What the minimap reads of the layers above the interface; the run layer installs both at boot
// (process scope). Unset, there is no player and no altar.
struct MinimapServices {
  struct PlayerView {
    engine::Vector3 position;
    float lookYaw = 0;      // the player camera's yaw, degrees
    float movementYaw = 0;  // the movement orientation's yaw, degrees
    bool dead = false;
  };
  static inline std::function<std::optional<PlayerView>()> player;
  // The stage's boss altar, else the final-boss altar, else the crypt; none when absent.
  static inline std::function<engine::Transform*()> findBossSpawner;
};

// The layer only the minimap camera draws; claimed on first use.
int MinimapLayer();

namespace Camera {

// One rim arrow the minimap camera made for one target.
class MinimapArrow : public engine::Component {
 public:
  engine::Handle<engine::Transform> target;
  engine::Handle<engine::MeshRenderer> arrowRenderer;
  engine::Handle<engine::Material> material;  // its own copy of the renderer's material

  void Set(engine::Transform* newTarget, engine::Color color);
  void OnDestroy() override;
};

}  // namespace Camera

class MinimapCamera : public engine::Component {
 public:
  engine::Handle<engine::Camera> minimapCamera;
  engine::Handle<engine::GameObject> playerIcon;
  engine::Handle<engine::GameObject> arrowPrefab;      // a Camera::MinimapArrow, inactive
  engine::Handle<engine::GameObject> enemyIconPrefab;  // a flat mesh, inactive
  engine::Vector3 staticRotation{90, 0, 0};            // degrees, when the map does not turn
  bool staticOrientation = true;                       // not read
  engine::Handle<engine::Transform> bossSpawner;
  bool bossSpotted = false;
  engine::Color bossColor{1, 0, 0, 1};
  engine::Color portalColor{0, 0.63529414f, 1, 1};
  // One arrow per target and one icon per enemy, keyed by the target's object id.
  std::map<uint64_t, engine::Handle<Camera::MinimapArrow>> arrowDict;
  struct TrackedIcon {
    engine::Handle<Enemy> enemy;
    engine::Handle<engine::GameObject> icon;
  };
  std::map<uint64_t, TrackedIcon> enemyIconDictionary;
  engine::Quaternion lastRotation;

  static inline engine::Event<float> A_RotationUpdated;  // the yaw the compass shows, every frame

  static constexpr float kRimShare = 0.95f;   // arrows show beyond this share of the view radius
  static constexpr float kArrowShare = 0.8f;  // and sit at this share of it
  static constexpr float kArrowDrop = 20;     // units below the camera

  void TryFindBossSpawner();
  void AddArrow(engine::Transform* target, engine::Color color);
  void RemoveArrow(engine::Transform* target);
  void AddEnemyMinimapIcon(Enemy* enemy, engine::Material* iconMaterial, float sizeMultiplier);
  void RemoveEnemyMinimapIcon(Enemy* enemy);
  void OnEnemySpawn(Enemy* enemy);
  void OnEnemyDied(Enemy* enemy);
  void OnBossSpawnerInteract();
  void OnBossSpawnerCompleted(bool openedPortal);
  float ViewRadius() const;
  Camera::MinimapArrow* ArrowOf(const engine::Transform* target) const;

  // The camera's script on the stage player, for the crypt, graves, statue and egg (stage scope:
  // set when it wakes, cleared when it goes).
  static inline engine::Handle<MinimapCamera> Instance;
  static MinimapCamera* Current() { return Instance.get(); }

  void Awake() override { Instance = this; }
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine FindLater();
  uint64_t spawnedToken_ = 0, defeatedToken_ = 0, enemyToken_ = 0, releasedToken_ = 0;
  engine::Event<>* spawnedEvent_ = nullptr;
  bool detached_ = false;
};

// A rim arrow placed in a scene for a fixed target.
class MinimapArrow : public engine::Component {
 public:
  engine::Handle<engine::Transform> target;
  engine::Handle<engine::MeshRenderer> meshRenderer;
  bool IsVisible() const;
  void Update() override;
};

class MinimapUi : public engine::Component {
 public:
  static inline engine::Handle<MinimapUi> Instance;  // the stage HUD's (stage scope: set when it wakes)
  engine::Handle<engine::RawImage> view;             // shows the minimap camera's picture
  engine::Handle<engine::RectTransform> border;      // the compass ring
  std::vector<engine::Handle<engine::Transform>> directionLetters;
  engine::Handle<engine::Image> jammer;
  engine::Color jammerColor, jammerColorClear;

  // A desert sandstorm is active (world extras set it) or the challenge is "blind".
  static bool IsJammed();
  void UpdateScale(float scale);
  void OnRotationUpdated(float y);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnSettingUpdated(const std::string& settingName, const std::any& oldValue, const std::any& newValue);
  uint64_t rotationToken_ = 0, settingToken_ = 0;
};

// Keeps an icon lying flat for the minimap camera.
class MinimapIcon : public engine::Component {
 public:
  bool isStatic = false;
  bool alignToCamera = false;
  void Start() override;
  void Update() override;
};

// Turns the player's marker with its movement orientation.
class MinimapPlayerIcon : public engine::Component {
 public:
  void Update() override;
};

