#pragma once
// A character's rank as the character window shows it: the frame, the rank icon and their colours.
#include <functional>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/ui.h"

// The icon set of the scene's icon manager (which lives above the menus); the run layer installs
// the lookup. Not installed, or no icon manager: no icons.
struct MenuIcons {
  const engine::Sprite* questionMark = nullptr;
  const engine::Sprite* rankFrameIcon = nullptr;
  std::vector<const engine::Sprite*> rankIcons;
  // The menus' own pictures (map icons, hat icons, the no-hat icon), searched after the text sheet.
  const engine::SpriteAsset* sheet = nullptr;
  static inline std::function<const MenuIcons*()> current;
  static const MenuIcons* Get() { return current ? current() : nullptr; }
};

class Ranks {
 public:
  static constexpr int maxRank = 240;
  static constexpr int numRankTiers = 6;
  static constexpr int numRanksPerTier = 40;

  // The rank is clamped to 0..maxRank; the icon is icons[rank mod n]; the frame colour is the
  // tier's and the icon's the same lightened 60 % toward white (alpha too).
  static void GetRankTextures(int rank, const engine::Sprite*& frame, const engine::Sprite*& rankIcon,
                              engine::Color& rankColor, engine::Color& frameColor);
};
