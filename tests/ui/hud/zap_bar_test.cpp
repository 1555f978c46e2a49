// The zap passive's charge bar over the player: shown only for a character with the passive, its
// fill the passive's charge once the bar has found the passive (drawn from the next step on),
// clamped to 0..1 and empty for a broken number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "core/enums/passive.h"
#include "core/run_state/run_state.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/stage_hud.h"

namespace {

// The bar hands the inventory and the passive only to the hooks below, which never look inside:
// both stand for objects the bar does not know.
alignas(std::max_align_t) unsigned char stand_in[2][64];

class ZapBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    savedPosition_ = RunState::stagePlayerPosition;
    savedInventory_ = RunState::carriedPlayerInventory;
    savedHasPassive_ = RunState::inventoryHasPassive;
    savedFind_ = ZapBar::findZapAbility;
    savedCharge_ = ZapBar::chargeOf;
    RunState::stagePlayerPosition = [] { return std::optional<engine::Vector3>(engine::Vector3::zero); };
    RunState::carriedPlayerInventory = [this] { return inventory; };
    RunState::inventoryHasPassive = [this](const PlayerInventory&, EPassive p) { return p == passive; };
    ZapBar::findZapAbility = [this]() -> PassiveAbilityZooma* { return hasAbility ? ability : nullptr; };
    ZapBar::chargeOf = [this](const PassiveAbilityZooma&) { return charge; };
  }
  void TearDown() override {
    engine::Engine::Reset();
    RunState::stagePlayerPosition = savedPosition_;
    RunState::carriedPlayerInventory = savedInventory_;
    RunState::inventoryHasPassive = savedHasPassive_;
    ZapBar::findZapAbility = savedFind_;
    ZapBar::chargeOf = savedCharge_;
  }

  // The player object with its bar, switched on as the player's start does for a zap character.
  ZapBar& MakeBar() {
    engine::GameObject* player = engine::GameObject::Create("Player");
    AddZapBar(*player);
    ZapBar* bar = player->GetComponentInChildren<ZapBar>(true);
    bar->gameObject().SetActive(true);
    return *bar;
  }
  float Fill(const ZapBar& bar) const { return bar.barFill->localScale().x; }

  std::shared_ptr<PlayerInventory> inventory{std::shared_ptr<void>(), reinterpret_cast<PlayerInventory*>(stand_in[0])};
  EPassive passive = EPassive::Zap;
  PassiveAbilityZooma* const ability = reinterpret_cast<PassiveAbilityZooma*>(stand_in[1]);
  bool hasAbility = true;
  float charge = 0;

 private:
  decltype(RunState::stagePlayerPosition) savedPosition_;
  decltype(RunState::carriedPlayerInventory) savedInventory_;
  decltype(RunState::inventoryHasPassive) savedHasPassive_;
  decltype(ZapBar::findZapAbility) savedFind_;
  decltype(ZapBar::chargeOf) savedCharge_;
};

TEST_F(ZapBarTest, OnlyACharacterWithTheZapPassiveShowsTheBar) {
  ZapBar& zap = MakeBar();
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(zap.zapIcon->activeSelf());
  EXPECT_TRUE(zap.zapBar->activeSelf());

  passive = EPassive::Bullseye;
  ZapBar& other = MakeBar();
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(other.zapIcon->activeSelf());
  EXPECT_FALSE(other.zapBar->activeSelf());

  passive = EPassive::Zap;
  inventory = nullptr;  // no run inventory: nothing shows
  ZapBar& none = MakeBar();
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(none.zapBar->activeSelf());
}

TEST_F(ZapBarTest, TheFillIsTheChargeFromTheStepAfterThePassiveWasFound) {
  ZapBar& zap = MakeBar();
  engine::Engine::RunFrames(1);
  charge = 0.4f;
  const float step = engine::Time::fixedDeltaTime();
  // The first step finds the passive and draws nothing yet.
  hasAbility = false;
  engine::Engine::RunFrame(step);
  EXPECT_EQ(zap.zapAbility, nullptr);
  EXPECT_FLOAT_EQ(Fill(zap), 0.0f) << "no passive found: the fill stays";
  hasAbility = true;
  engine::Engine::RunFrame(step);
  EXPECT_EQ(zap.zapAbility, ability);
  EXPECT_FLOAT_EQ(Fill(zap), 0.0f) << "found this step, drawn from the next";
  engine::Engine::RunFrame(step);
  EXPECT_FLOAT_EQ(Fill(zap), 0.4f);

  struct Case {
    float charge, fill;
  };
  for (const Case c : {Case{1, 1}, Case{1.7f, 1}, Case{-0.5f, 0}, Case{std::nanf(""), 0},
                       Case{std::numeric_limits<float>::infinity(), 1}, Case{0.05f, 0.05f}}) {
    charge = c.charge;
    engine::Engine::RunFrame(step);
    EXPECT_FLOAT_EQ(Fill(zap), c.fill) << "charge " << c.charge;
    EXPECT_FLOAT_EQ(zap.barFill->localScale().y, 1.0f);
  }
}

}  // namespace
