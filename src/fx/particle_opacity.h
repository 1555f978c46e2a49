#pragma once
// Scales how see-through an effect is: its particle systems' start alphas, its trails' and lines'
// start and end alphas and its meshes' material alpha follow the player's "particle_opacity" setting and, for large attacks, the attack's size
// (from size 4 to 8 the opacity falls to minOpacity). An opacity of 0 hides the effect entirely.
// Refreshes come when it is enabled, when the setting changes (forced, with the systems restarted)
// and on each play of its effect player; a refresh that is not forced runs at most once per
// cooldown of engine time, and a new value within 0.01 of the last applied one changes nothing.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"

class ConstantAttack;
class EffectPlayer;
class ProjectileBase;

class ParticleOpacity : public engine::Component {
 public:
  enum class EOpacityCurve : int32_t { Linear = 0, OutCirc = 1, Custom = 2 };

  std::vector<engine::Handle<engine::ParticleSystem>> particleSystems;
  std::vector<float> defaultOpacitiesParticles;  // authored start-colour alpha of each
  std::vector<engine::Handle<engine::TrailRenderer>> trails;
  std::vector<float> defaultOpacitiesTrailsStart, defaultOpacitiesTrailsEnd;  // authored alphas of each
  std::vector<engine::Handle<engine::LineRenderer>> lines;
  std::vector<float> defaultOpacitiesLinesStart, defaultOpacitiesLinesEnd;
  std::vector<engine::Handle<engine::MeshRenderer>> meshRenderer;  // their shared material's alpha is set
  engine::Handle<EffectPlayer> effectPlayer;  // every play refreshes
  bool subscribeToOpacityChange = false;
  bool queueRefreshForce = false, queueRefresh = false;
  float readyAtTime = 0;  // engine time of the earliest next refresh that is not forced
  float cooldown = 1;
  float lastSetOpacity = 0.5f;
  bool isHidden = false;
  EOpacityCurve opacityCurve = EOpacityCurve::Linear;
  std::function<float(float)> customCurve;  // for Custom; none: unchanged
  bool useProjectileAutoOpacity = false;
  engine::Handle<ProjectileBase> projectileBase;
  engine::Handle<ConstantAttack> constantAttack;
  bool useScaleWithoutProjectileData = false;  // the size from constantAttack
  float autoMinSize = 4, autoMaxSize = 8;
  float minOpacity = 0.1f;
  std::string particleOpacitySettingName = "particle_opacity";

  ParticleOpacity() = default;
  ParticleOpacity(const ParticleOpacity& other);

  void Refresh() { Refresh(false); }
  void Refresh(bool force);
  // The size-based factor (1 unless it applies).
  float GetAutoOpacity() const;
  // Fills the lists from the objects below (every particle system, trail and line with its current
  // alphas as the authored ones, every mesh renderer), takes the first effect player below and, with the size
  // rule, the projectile on this object.
  void TryValidate();
  // 1 - (1 - a)^3.
  static float OutCirc(float a);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);

 private:
  void OnPlayed();
  bool applied_ = false;  // a first refresh applies whatever lastSetOpacity holds
  engine::Handle<EffectPlayer> subscribedPlayer_;
  bool subscribedSettings_ = false;
};
