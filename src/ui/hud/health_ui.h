#pragma once
// The player's health bar with its shield and overheal bars and their texts, redrawn only when the
// health model announces a change; an instance with followPlayer floats near the player, shifting
// toward the camera's side as the camera looks down, and hides while the spawn portal runs.
// LowHpUi: a vignette whose opacity follows the player's danger level.
#include <any>
#include <string>

#include "core/enums/display.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class CanvasGroup;
class Image;
class Label;
}  // namespace engine

class PlayerHealth;
class PlayerInventory;
struct DamageContainer;

class HealthUI : public engine::Component {
 public:
  engine::Handle<engine::Transform> healthBar;    // x scale = health ratio; its image has the bar colour
  engine::Handle<engine::Transform> shieldBar;    // its parent shows only with a maximum shield above 0
  engine::Handle<engine::Transform> overhealBar;  // measured against maximum overheal + maximum health
  engine::Handle<engine::CanvasGroup> canvasGroup;
  engine::Vector3 defaultPosition;
  engine::Handle<engine::Label> t_hp;
  engine::Handle<engine::Label> t_shield;
  bool followPlayer = false;

  void OnPlayerInventoryInit(PlayerInventory* inventory);
  void OnDamageTaken(PlayerHealth* ph, const DamageContainer& dc, bool flag);
  void OnHeal(PlayerHealth* ph, float amount, bool flag);
  void OnMaxValuesChanged(PlayerHealth* ph);
  void OnOverhealChanged(PlayerHealth* ph);
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);
  void OnPortalOpen();
  void OnPortalClose();

  void UpdateBars(PlayerHealth* ph);
  // Scale (ratio, 1, 1) with ratio = value / max in 0..1; 0 for no maximum, a negative or NaN value.
  static void UpdateHealthBar(engine::Transform* bar, float value, float max);
  void SetHealthBarColor(EHpBarColor color);
  void RefreshHud();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Redraws so far (the bars redraw only on their events).
  int redraws() const { return redraws_; }

 private:
  bool subscribed_ = false;
  int redraws_ = 0;
};

class LowHpUi : public engine::Component {
 public:
  engine::Handle<engine::Image> vignette;
  float maxOpacity = 1;

  void Update() override;
};
