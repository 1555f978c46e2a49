/*
 * Turns a rank number into the sprites and colours that draw it; without an icon set the sprites
 * are null, yet both colours are still filled.
 */
#include "ui/menus/ranks.h"

#include <algorithm>

#include "core/util/my_color_utility.h"

void Ranks::GetRankTextures(int rank, const engine::Sprite*& frame, const engine::Sprite*& rankIcon,
                            engine::Color& rankColor, engine::Color& frameColor) {
  const MenuIcons* icons = MenuIcons::Get();
  frame = icons ? icons->rankFrameIcon : nullptr;
  const int r = std::clamp(rank, 0, maxRank);
  const std::size_t n = icons ? icons->rankIcons.size() : 0;
  // r is never negative after the clamp, so the cast holds; with 6 icons, rank 45 shows icon 3.
  rankIcon = n > 0 ? icons->rankIcons[static_cast<std::size_t>(r) % n] : nullptr;
  frameColor = MyColorUtility::GetRankColor(r);
  rankColor = frameColor + (engine::Color(1, 1, 1, 1) - frameColor) * 0.6f;
}
