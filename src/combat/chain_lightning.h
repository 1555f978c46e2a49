#pragma once
// The lightning visuals: a pooled chain drawn through the enemies a chain hopped to, and the
// content packages' restyling of strike and chain visuals.
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

// A content package's look for a lightning visual (a tint, a sound). Packages install it when they
// bring lightning of their own; until then nothing changes.
class VantreloLightningAppearance {
 public:
  static inline std::function<void(engine::GameObject& visual, std::optional<engine::Color> tint,
                                   std::string_view sound)>
      apply;
  static void Apply(engine::GameObject& visual, std::optional<engine::Color> tint, std::string_view sound) {
    if (apply) apply(visual, tint, sound);
  }
};

// The line a chain visual draws. The engine has no line drawing yet, so this holds what a drawer
// is given (the point count and the points); a renderer reads it.
struct ChainLine {
  int positionCount = 0;
  const std::vector<engine::Vector3>* positions = nullptr;
  void SetPositions(const std::vector<engine::Vector3>& points) { positions = &points; }
};

class ChainLightning : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t);

  static constexpr float lifetime = 0.18f;  // after the last Set
  static constexpr size_t maxCachedPoints = 64;

  ChainLine lineRenderer;
  // One reusable point array per point count up to 64.
  std::map<size_t, std::vector<engine::Vector3>> positionBuffers;
  // The array of a chain longer than 64 points (a fresh one for each).
  std::vector<engine::Vector3> ownPositions;

  // Shows the chain through `positions` and restarts its 0.18 s life.
  void Set(const std::vector<engine::Vector3>& positions);
  // Back to its pool when it has one, else switched off.
  void DisableSelf();
  void OnDisable() override;
};
