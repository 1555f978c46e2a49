#pragma once
// HUD components that other subsystems hold or call: the minimap camera (minimap.h; the player
// root keeps a reference for others), the zap passive's charge bar (the player root switches its objects on and
// off) and the floating damage number (the effect hub takes it from its pool and calls SetDamage).
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "ui/hud/minimap.h"

namespace engine {
class Label;
}

class PassiveAbilityZooma;

// The charge bar of the zap passive. The passive sits above the interface, so the bar finds it and
// reads its charge through two hooks its owner installs; until they are installed (or while the
// player has no such passive) the fill stays as it is.
class ZapBar : public engine::Component {
 public:
  engine::Handle<engine::GameObject> zapIcon;
  engine::Handle<engine::GameObject> zapBar;
  engine::Handle<engine::Transform> barFill;  // x scale = the charge, 0..1
  PassiveAbilityZooma* zapAbility = nullptr;

  // The stage player's zap passive, or null.
  static inline std::function<PassiveAbilityZooma*()> findZapAbility;
  // Its accumulated charge, 0..1.
  static inline std::function<float(const PassiveAbilityZooma&)> chargeOf;

  void Start() override;
  void FixedUpdate() override;
};

// One floating text in the world: a damage number over an enemy, a heal, or a short label. It is
// pooled: SetDamage shows it, and it returns to the pool 0.9 s of engine time later, paused or not.
// It jumps toward the camera and upward with a little spread, swells and settles, all on engine
// time so numbers keep moving under the pause window.
class DamageNumbers : public engine::Component {
 public:
  engine::Handle<engine::Label> damageText;
  engine::Vector3 randomDir;
  engine::Vector3 defaultScale;  // the object's own scale, recorded on first use (zero before)
  float fadeTime = 0.4f;         // second part of the time from showing to the release
  float startFadeoutTime = 0.5f; // first part of it
  bool started = false;          // shown at least once: the movement runs
  float moveMultiplier = 1;      // weight of the spread and of the push toward the camera
  float speed = 8;
  engine::Vector3 moveDir;
  float desiredScale = 4;  // the scale target, as a multiple of defaultScale

  static void Declare(engine::TypeBuilder& t) { t.Method("DestroySelf", &DamageNumbers::DestroySelf); }

  // The short number text: grouped digits below 10000, else thousands steps with "K", "M", ...
  static std::string FormatDamageNumber(float number, std::string_view decimalFormat);

  // Shows FormatDamageNumber(damage, "0.0").
  void SetDamage(float damage, engine::Color color, engine::Vector3 position, int textSize);
  void SetDamage(std::string_view text, engine::Color color, engine::Vector3 position, int textSize);
  // Back to the stage's pool of damage numbers, inactive.
  void DestroySelf();
  void Update() override;

  // The stage's number: a world-space text whose own scale makes a settled 24-point number
  // about 3 % of the screen's height at the follow camera's distance. Made once per engine life.
  static engine::GameObject* SharedTemplate();

  // The tallest a number is drawn, as a share of the screen's height: the swell, or a camera
  // pulled in close, never makes it a banner across the middle of the screen.
  static constexpr float kMaxScreenShare = 0.05f;
  // The height of a text's glyphs in world units, per point of font size and unit of scale.
  static constexpr float kGlyphHeightPerPoint = 0.85f;

 private:
  engine::Vector3 animatedScale_;  // the swell's own scale; the drawn one is capped from it
  void ApplyScale();
};
