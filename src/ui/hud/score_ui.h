#pragma once
// Floating score lines for stat changes (shrines, pickups, encounters).
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "engine/core/core.h"

class ScoreUi : public engine::Component {
 public:
  static inline const std::string negativeNameColor = "#ff9b9b";  // pale red

  struct Line {
    std::string text;
    std::string header;  // a named line (a powerup's name above its description); empty otherwise
    float sizeMultiplier = 1;
    bool useSfx = false;
    float spawnTime = 0;  // game time
  };
  float lineLifetime = 2.5f;  // seconds of game time
  std::vector<Line> lines;    // on screen, oldest first

  // The change's text in bold in the positive or negative colour, then the stat's readable name,
  // tinted pale red when negative.
  void AddScore(const StatModifier& statModifier, bool isPositive, bool useSfx, float sizeMultiplier);
  // A named line: the header over the description.
  void AddScore(const std::string& description, const std::string& header, bool isPositive, bool useSfx,
                float sizeMultiplier);
  static std::string ScoreText(const StatModifier& statModifier, bool isPositive);
  void Update() override;
};
