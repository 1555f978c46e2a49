#pragma once
// The crosshair of the stage HUD while the player aims an aimable weapon, and the one definition of
// the screen aim point that aimed weapons shoot through. The ring widens while the player moves
// fast or is airborne (eased on engine time, still while paused); ring and dot change colour when
// the aim ray comes onto an enemy or leaves it (checked every physics step).
#include <any>
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace engine

class WeaponBase;

class CrosshairUi : public engine::Component {
 public:
  engine::Handle<engine::Image> crosshairOuter;  // the ring: its width and height are the animated size
  engine::Handle<engine::Image> crosshairInner;  // the dot
  engine::Handle<engine::RectTransform> parentCrosshair;
  engine::Handle<engine::CanvasGroup> group;
  engine::Color hoveringEnemyColor{1, 0.3f, 0.25f, 1};
  engine::Color hoveringMarkedEnemyColor{1, 0.8f, 0.1f, 1};
  float defaultSize = 40;
  float movingSize = 50;
  float airborneSize = 65;
  float globalSizeMultiplier = 1;
  float desiredSize = 40;
  bool hoveringEnemy = false;
  bool isVisible = false;

  // The aim point's height range, as shares of half the screen height above the centre.
  static inline float yMin = 0.05f;
  static inline float yMax = 0.5f;

  // x = half the screen width; y = half the screen height x (1 + yMin + h x (yMax - yMin)) with h
  // the crosshair-height setting clamped to [0, 1] (0.5 without saves); z = 0.
  static engine::Vector3 GetCrosshairRaycastPosition();
  static engine::Vector3 GetCrosshairUiPosition() { return GetCrosshairRaycastPosition(); }

  void RefreshAlpha();
  void RefreshSize();
  void CheckVisible();
  void FindDesiredSize();
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);
  void OnWeaponChanged(WeaponBase* weapon);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Paint(engine::Color color);
  bool subscribed_ = false;
};
