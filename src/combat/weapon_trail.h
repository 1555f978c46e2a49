#pragma once
// The trail a flying weapon leaves: the last few positions it passed, each kept for `time` seconds
// of game time, with the width the trail starts at. The engine draws no lines, so this is the
// trail's data (what a line drawer would draw); clearing it starts a new trail at the next frame.
#include <array>
#include <cstddef>

#include "engine/core/core.h"
#include "engine/math/math.h"

class WeaponTrail : public engine::Component {
 public:
  static constexpr std::size_t maxPoints = 24;
  float startWidth = 0.25f;
  float width = 0.25f;  // the template's width
  float time = 0.2f;    // seconds a point stays
  std::array<engine::Vector3, maxPoints> points{};
  std::array<float, maxPoints> times{};
  std::size_t count = 0;

  void Clear() { count = 0; }
  void LateUpdate() override;
};
