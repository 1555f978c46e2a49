// The rank block's pictures and colours.
#include "ui/menus/ranks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/util/my_color_utility.h"

namespace {

// Checks which frame, icon and colours Ranks::GetRankTextures writes to its output arguments for a
// given rank. UseIcons builds a numbered icon set inside the fixture and points the process-wide
// MenuIcons::current at it, replacing any earlier set, so a test can change the size midway.
// TearDown clears that function because it captures the fixture and must not outlive it.
class RanksTest : public testing::Test {
 protected:
  void TearDown() override { MenuIcons::current = nullptr; }
  // An icon set of n rank icons named rank_0 .. rank_{n-1}.
  void UseIcons(int n) {
    sprites.clear();
    icons = MenuIcons{};
    frame.name = "rank_frame";
    icons.rankFrameIcon = &frame;
    for (int i = 0; i < n; ++i) {
      sprites.push_back(std::make_unique<engine::Sprite>());
      sprites.back()->name = "rank_" + std::to_string(i);
      icons.rankIcons.push_back(sprites.back().get());
    }
    MenuIcons::current = [this] { return &icons; };
  }
  // Owns the sprites whose raw addresses rankIcons holds. Each is allocated on its own, so the
  // addresses stay valid while the vector grows.
  std::vector<std::unique_ptr<engine::Sprite>> sprites;
  engine::Sprite frame;
  MenuIcons icons;
};

TEST_F(RanksTest, IconByRankModuloTheSetClampedToTheMaximum) {
  struct Case {
    int icons, rank;
    std::string expected;
  };
  // The rank is clamped first and the modulo taken after: 8 mod 7 = 1, and -5 becomes 0. With 240
  // icons rank 239 takes the last one and 240 wraps to the first.
  const Case cases[] = {
      {7, 0, "rank_0"},   {7, 8, "rank_1"},   {7, 241, "rank_2"},  // 241 is 240: 240 mod 7 = 2
      {7, -5, "rank_0"},  {240, 240, "rank_0"}, {240, 239, "rank_239"}, {240, 241, "rank_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.icons) + " icons, rank " + std::to_string(c.rank));
    UseIcons(c.icons);
    const engine::Sprite *f = nullptr, *icon = nullptr;
    engine::Color rankColor, frameColor;
    Ranks::GetRankTextures(c.rank, f, icon, rankColor, frameColor);
    EXPECT_EQ(f, &frame);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name, c.expected);
  }
}

TEST_F(RanksTest, FrameTakesTheTierColourAndTheIconItLightenedTowardWhite) {
  UseIcons(5);
  struct Case {
    int rank;
    engine::Color tier;
  };
  using color_detail::Hex;
  // 39 and 40, and 199 and 200, lie on either side of a tier change; 999 shows that the last tier
  // has no upper end.
  const Case cases[] = {{0, Hex("#E7E7E7")},   {39, Hex("#E7E7E7")},  {40, Hex("#31FF6C")}, {120, Hex("#FF25B5")},
                        {199, Hex("#FF3928")}, {200, Hex("#FFED28")}, {999, Hex("#FFED28")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    const engine::Sprite *f = nullptr, *icon = nullptr;
    engine::Color rankColor, frameColor;
    Ranks::GetRankTextures(c.rank, f, icon, rankColor, frameColor);
    const engine::Color tier = c.tier;
    EXPECT_EQ(frameColor, tier);
    // For #31FF6C red is 49 / 255 = 0.192, so the icon gets 0.192 + 0.808 * 0.6 = 0.677. An alpha
    // of 1 stays 1.
    EXPECT_NEAR(rankColor.r, tier.r + (1 - tier.r) * 0.6f, 1e-5f);
    EXPECT_NEAR(rankColor.g, tier.g + (1 - tier.g) * 0.6f, 1e-5f);
    EXPECT_NEAR(rankColor.b, tier.b + (1 - tier.b) * 0.6f, 1e-5f);
    EXPECT_NEAR(rankColor.a, tier.a + (1 - tier.a) * 0.6f, 1e-5f);
  }
}

TEST_F(RanksTest, WithoutAnIconManagerOnlyTheColoursRemain) {
  // Both start non-null, so the null checks prove that the call itself cleared them.
  const engine::Sprite *f = &frame, *icon = &frame;
  engine::Color rankColor, frameColor;
  Ranks::GetRankTextures(50, f, icon, rankColor, frameColor);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(icon, nullptr);
  EXPECT_EQ(frameColor, MyColorUtility::rankTier2Color);
  // Now a set exists but has no icons: the frame is still given, and the rank must not be taken
  // modulo 0.
  UseIcons(0);
  Ranks::GetRankTextures(50, f, icon, rankColor, frameColor);
  EXPECT_EQ(f, &frame);
  EXPECT_EQ(icon, nullptr) << "an empty icon list gives no icon";
}

}  // namespace
