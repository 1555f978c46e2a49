// The steal and return icons over a stand-in player on the game clock: the curves, the rise, hover
// and flight of a steal, a short hover, a target or player gone, a pause, zero times, and a return.
#include "ui/hud/item_transfer_icons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/data/item_data.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "support/run_fixture.h"

namespace {

using engine::Vector3;
using transfer_curves::CircularInOut;
using transfer_curves::QuadraticInOut;

// Runs the loop for the nearest whole number of 1/60 s frames: 0.05 gives 3 frames, and 0.52 gives
// 31 because 31.2 rounds down.
void Seconds(float s) {
  for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
}

class TransferIconsTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    // The lambda reads the fixture's fields at each call, so a test can take the player away
    // mid-run by clearing playerAlive. The 2 is the height the icons rise to.
    TransferIconServices::player = [this]() -> std::optional<TransferIconServices::PlayerPoint> {
      if (!playerAlive) return std::nullopt;
      return TransferIconServices::PlayerPoint{playerAt, 2};
    };
    target = engine::GameObject::Create("Target");
    target->transform().SetPosition({10, 0, 0});
    item.eItem = EItem::Oats;
  }
  void TearDown() override {
    // The hook is static and its lambda captures this fixture, so it must be cleared before the
    // fixture is gone.
    TransferIconServices::player = nullptr;
    RunTest::TearDown();
  }
  StealWeaponWui* Steal(float hover, float move) {
    auto* icon = engine::GameObject::Create("Steal")->AddComponent<StealWeaponWui>();
    icon->Set(item, &target->transform(), {0, 1, 0}, hover, move, 1, false);
    // The handle turns false once the icon is destroyed; the raw pointer returned here must not be
    // read after that.
    handle = icon;
    return icon;
  }
  float Height() const { return handle ? handle->transform().position().y : -1; }

  bool playerAlive = true;
  Vector3 playerAt{0, 0, 0};
  engine::GameObject* target = nullptr;
  ItemData item;
  engine::Handle<engine::Component> handle;
};

TEST_F(TransferIconsTest, TheCurvesPassTheirKnownPoints) {
  // The first half follows 2t², so 2 * 0.0625 = 0.125; the second half mirrors it, 1 - 2 * 0.0625
  // = 0.875.
  EXPECT_NEAR(QuadraticInOut(0.25f), 0.125f, 1e-6f);
  EXPECT_NEAR(QuadraticInOut(0.75f), 0.875f, 1e-6f);
  EXPECT_NEAR(CircularInOut(0.25f), (1 - std::sqrt(0.75f)) / 2, 1e-6f);
  for (float t : {0.0f, 1.0f}) {
    EXPECT_NEAR(QuadraticInOut(t), t, 1e-6f);
    EXPECT_NEAR(CircularInOut(t), t, 1e-6f);
  }
}

TEST_F(TransferIconsTest, AStealRisesForThreeQuartersOfASecondHoversToItsTimeThenFliesShrinking) {
  StealWeaponWui* icon = Steal(3, 1);
  EXPECT_FLOAT_EQ(icon->moveUpTime, 0.75f);
  Seconds(0.4f);
  EXPECT_GT(Height(), 0.2f);
  EXPECT_LT(Height(), 1.9f);
  Seconds(0.4f);
  EXPECT_NEAR(Height(), 2, 1e-3f) << "risen to the player's height";
  EXPECT_NEAR(icon->transform().localScale().x, 1, 0.05f) << "grown to its size";
  // The hover time is counted from the start and includes the rise: 0.4 + 0.4 + 2.1 = 2.9 s is
  // still phase 0, and the next 0.2 s crosses 3 s.
  Seconds(2.1f);
  EXPECT_EQ(icon->phase, 0) << "still hovering before 3 s";
  Seconds(0.2f);
  EXPECT_EQ(icon->phase, 1);
  Seconds(0.4f);
  const Vector3 p = icon->transform().position();
  EXPECT_GT(p.x, 0.5f);
  EXPECT_LT(p.x, 9.5f);
  EXPECT_LT(icon->transform().localScale().x, 0.9f);
  // This reaches 4.2 s, past the 3 s of hover plus the 1 s of flight.
  Seconds(0.7f);
  EXPECT_FALSE(handle) << "destroyed at the flight's end";
}

TEST_F(TransferIconsTest, AShortHoverRisesForItsOwnTimeAndFliesAtOnce) {
  StealWeaponWui* icon = Steal(0.5f, 1);
  EXPECT_FLOAT_EQ(icon->moveUpTime, 0.5f);
  // 31 frames are one more than the 0.5 s hover needs, so rounding in the summed frame times
  // cannot leave the icon just short of its flight.
  Seconds(0.52f);
  EXPECT_EQ(icon->phase, 1);
}

TEST_F(TransferIconsTest, AnIconGoesAtOnceWhenItsTargetOrThePlayerIsGone) {
  // The first icon loses its target in flight, 0.2 s into its 2 s; the second loses the player
  // while it is still rising.
  Steal(0.1f, 2);
  Seconds(0.3f);
  engine::Destroy(*target);
  Seconds(0.05f);
  EXPECT_FALSE(handle);
  target = engine::GameObject::Create("Target");
  Steal(3, 1);
  playerAlive = false;
  Seconds(0.05f);
  EXPECT_FALSE(handle);
}

TEST_F(TransferIconsTest, WhilePausedAnIconGrowsButDoesNotMove) {
  StealWeaponWui* icon = Steal(3, 1);
  MyTime::Pause();
  Seconds(1);
  EXPECT_NEAR(icon->transform().localScale().x, 1, 0.05f);
  EXPECT_FLOAT_EQ(icon->timer, 0);
  EXPECT_FLOAT_EQ(Height(), 0);
  MyTime::Unpause();
}

TEST_F(TransferIconsTest, ZeroTimesEndTheirPhasesAtOnceWithoutANaN) {
  // Progress taken as elapsed time over a zero duration could be 0/0, a NaN that would spread into
  // the position. The icon may already be gone after three frames, hence the check of the handle.
  StealWeaponWui* icon = Steal(0, 0);
  Seconds(0.05f);
  if (handle) {
    const Vector3 p = icon->transform().position();
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
  }
  Seconds(0.05f);
  EXPECT_FALSE(handle);
}

TEST_F(TransferIconsTest, AReturnGrowsRisesHoversThenSinksIntoThePlayerShrinking) {
  auto* icon = engine::GameObject::Create("Return")->AddComponent<ReturnWeaponWui>();
  icon->Set(item);
  handle = icon;
  EXPECT_FLOAT_EQ(icon->scale, 1.5f);
  EXPECT_FLOAT_EQ(icon->moveUpTime, 0.75f);
  Seconds(0.8f);
  EXPECT_NEAR(Height(), 2, 1e-3f);
  EXPECT_GT(icon->transform().localScale().x, 1.3f);
  // The sums bracket the phases: 1.45 s is still hovering, 1.55 s is sinking, and by 2.6 s the
  // icon is destroyed.
  Seconds(0.65f);
  EXPECT_EQ(icon->phase, 0);
  Seconds(0.1f);
  EXPECT_EQ(icon->phase, 1);
  Seconds(0.5f);
  EXPECT_LT(Height(), 2);
  EXPECT_GT(Height(), 0);
  EXPECT_LT(icon->transform().localScale().x, 0.5f);
  Seconds(0.55f);
  EXPECT_FALSE(handle);
}

}  // namespace
