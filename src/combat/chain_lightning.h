#pragma once
// The lightning visuals: a pooled chain drawn through the enemies a chain hopped to, and the
// content packages' restyling of strike and chain visuals.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

// A content weapon's look on a pooled lightning visual: a tint on every particle system and line
// of the object (their own alphas kept), and a sound on the object's audio source. It stays on the
// pooled object; switching the object off (its return to the pool) restores the look as found, so
// a built-in weapon taking the visual next shows its own colours.
class VantreloLightningAppearance : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t);

  // Takes the object's component (adding one) and sets the look; a sound names a registered clip.
  static void Apply(engine::GameObject& visual, std::optional<engine::Color> tint, std::string_view sound);

  std::vector<engine::Handle<engine::ParticleSystem>> particles;  // the object's and its children's
  std::vector<engine::Color> colors;                              // each one's start colour as found
  std::vector<engine::Handle<engine::LineRenderer>> lines;
  std::vector<std::pair<engine::Color, engine::Color>> lineGradients;  // start and end as found
  engine::Handle<engine::AudioSource> source;                          // on the object itself
  engine::Handle<engine::AudioClip> originalClip;
  float originalPitch = 1;
  bool configured = false;  // changed since the last restore

  void Awake() override { Initialize(); }
  void OnDisable() override;
  void Set(std::optional<engine::Color> tint, std::string_view sound);

 private:
  void Initialize();
  bool initialized_ = false;
};

class ChainLightning : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t);

  static constexpr float lifetime = 0.18f;  // after the last Set

  engine::Handle<engine::LineRenderer> lineRenderer;  // on the object itself, found at Awake

  void Awake() override { lineRenderer = gameObject().GetComponent<engine::LineRenderer>(); }

  // Shows the chain through `positions` and restarts its 0.18 s life.
  void Set(const std::vector<engine::Vector3>& positions);
  // Back to its pool when it has one, else switched off.
  void DisableSelf();
  void OnDisable() override;
};
