/*
 * Checks items that recompute a stat bonus on Tick from the player's state, such as health, speed,
 * raw armour or time spent standing still. The fixture answers the items' questions about the
 * player from its own fields; a test changes those fields and the game time, ticks the item and
 * reads the bonus back from the item's own modifiers. Bonuses are refreshed at intervals, so a
 * changed field shows only after a tick that is due. The last test drives the campfire object
 * itself through engine frames instead.
 */
#include "items/ticking_stat_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/enemy_debuffs.h"
#include "engine/loop/loop.h"
#include "items/campfire.h"
#include "items/item_effects.h"
#include "items/item_player.h"
#include "support/game_statics.h"
#include "support/stat_run.h"

namespace {

class TickingStatItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    runHolder = std::make_unique<testsupport::StatRun>();  // after the resets: its stats listen to the items
    // These lambdas read the fixture's fields on each call, so a test can change health, speed or
    // position between two ticks without installing them again.
    ItemPlayer::combinedHp = [this] { return hp; };
    ItemPlayer::combinedMaxHp = [this] { return maxHp; };
    ItemPlayer::position = [this]() -> std::optional<engine::Vector3> { return position; };
    ItemPlayer::speedHorizontal = [this] { return speed; };
    ItemPlayer::baseMoveSpeed = [] { return 10.0f; };
    ItemPlayer::facing = [] { return engine::Vector3(1, 0, 0); };
    run().BecomeStagePlayer();
  }
  // Order matters: the player hooks capture this fixture and go first, the items are cleaned up
  // while the run that owns them still exists, and the shared statics are reset last. The poison
  // count is a static that a test writes to, so it is zeroed for the next one.
  void TearDown() override {
    ItemPlayer::Reset();
    run().items.Cleanup();
    runHolder.reset();
    DebuffPoison::numPoisonedEnemies = 0;
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
  // The item as the inventory holds it, with `n` copies.
  template <class T>
  T& Hold(EItem item, int n) {
    run().items.AddItem(item, n);
    T* held = dynamic_cast<T*>(run().items.GetItem(item));
    EXPECT_NE(held, nullptr);
    return *held;
  }
  // Returns the first modifier of that type, without adding up several, and 0 when the item has
  // none. A result of 0 therefore means either no modifier or one worth nothing. It looks at the
  // item and not at the player's computed stats, so no stat update is needed beforehand.
  static float Held(const ItemBase& item, EStat stat, EStatModifyType type) {
    auto it = item.statModifiers.find(stat);
    if (it == item.statModifiers.end()) return 0;
    for (const StatModifier& m : it->second.GetModifiers())
      if (m.modifyType == type) return m.modification;
    return 0;
  }

  std::unique_ptr<testsupport::StatRun> runHolder;
  testsupport::StatRun& run() { return *runHolder; }
  int hp = 100, maxHp = 100;
  float speed = 0;
  // Away from the origin on purpose of the checks: the campfire and idle juice tests measure
  // movement from this spot, and the fire is expected 4 units from it.
  std::optional<engine::Vector3> position = engine::Vector3(5, 0, 5);
};

// Flat health, 10 per copy, is there as soon as the copies are added, while the damage bonus waits
// for the first due tick. With 250 maximum health and two copies it comes to 1.0. Removing both
// copies has to clear both bonuses.
TEST_F(TickingStatItemsTest, BeefyRingAddsHealthAndDamageForItsCombinedMaximum) {
  maxHp = 250;
  auto& ring = Hold<ItemBeefyRing>(EItem::BeefyRing, 2);
  EXPECT_FLOAT_EQ(Held(ring, EStat::MaxHealth, EStatModifyType::Flat), 20);
  ring.Tick();  // the first update waits a second after the count change
  EXPECT_FLOAT_EQ(Held(ring, EStat::DamageMultiplier, EStatModifyType::Addition), 0);
  MyTime::time = 1;
  ring.Tick();
  EXPECT_FLOAT_EQ(Held(ring, EStat::DamageMultiplier, EStatModifyType::Addition), 1.0f);
  ring.RemoveAmount();
  ring.RemoveAmount();
  EXPECT_FLOAT_EQ(Held(ring, EStat::MaxHealth, EStatModifyType::Flat), 0);
  EXPECT_FLOAT_EQ(Held(ring, EStat::DamageMultiplier, EStatModifyType::Addition), 0);
}

TEST_F(TickingStatItemsTest, GamerGogglesFollowMissingHealthAndIgnoreSmallChanges) {
  auto& goggles = Hold<ItemGamerGoggles>(EItem::GamerGoggles, 1);
  struct Step {
    int hp;
    float expected;
  };
  // 25 % -> 0.5; 60 % -> 0; 24.5 % (0.51) is within 0.02 of 0.5 and not applied.
  const Step steps[] = {{25, 0.5f}, {60, 0}, {25, 0.5f}, {245, 0.5f}};
  maxHp = 100;
  float t = 0;
  for (const Step& s : steps) {
    // The value 245 marks the row that also raises the maximum to 1000, since 24.5 % cannot be
    // written as whole health out of 100.
    if (s.hp == 245) {
      maxHp = 1000;
      hp = 245;
    } else {
      hp = s.hp;
    }
    MyTime::time = t;
    goggles.Tick();
    EXPECT_FLOAT_EQ(Held(goggles, EStat::DamageMultiplier, EStatModifyType::Addition), s.expected) << s.hp;
    t += 1;
  }
  // Still the value last applied, not the 0.51 that was skipped.
  EXPECT_FLOAT_EQ(goggles.lastValue, 0.5f);
  goggles.RemoveAmount();
  EXPECT_FLOAT_EQ(Held(goggles, EStat::DamageMultiplier, EStatModifyType::Addition), 0);
}

TEST_F(TickingStatItemsTest, GasmaskCapsItsBonusesAndStartsOverWithTheStage) {
  auto& mask = Hold<ItemGasmask>(EItem::Gasmask, 1);
  // Far more than the bonuses can use, so the tick lands on both caps, 0.4 armour and 0.25
  // overheal.
  DebuffPoison::numPoisonedEnemies = 100;
  MyTime::time = 1;
  mask.Tick();
  EXPECT_FLOAT_EQ(Held(mask, EStat::Armor, EStatModifyType::Flat), 0.4f);
  EXPECT_FLOAT_EQ(Held(mask, EStat::Overheal, EStatModifyType::Flat), 0.25f);
  // The mask listens to this event and zeroes the shared count. Its bonuses follow only with the
  // next due tick, hence the move to 2 s before they are checked.
  RunState::A_StageStarted.Raise();
  EXPECT_EQ(DebuffPoison::numPoisonedEnemies, 0);
  MyTime::time = 2;
  mask.Tick();
  EXPECT_FLOAT_EQ(Held(mask, EStat::Armor, EStatModifyType::Flat), 0);
  EXPECT_FLOAT_EQ(Held(mask, EStat::Overheal, EStatModifyType::Flat), 0);
  // After Cleanup a stage start leaves the count alone.
  mask.RemoveAmount();
  mask.Cleanup();
  DebuffPoison::numPoisonedEnemies = 7;
  RunState::A_StageStarted.Raise();
  EXPECT_EQ(DebuffPoison::numPoisonedEnemies, 7);
}

// The shield reads the player's raw armour, which includes its own 0.1 only after the stats have
// been updated. That is why two steps are needed: the first brings the armour in, the second turns
// it into thorns, 0.1 x 200 = 20.
TEST_F(TickingStatItemsTest, SpikyShieldTurnsRawArmourIntoThorns) {
  auto& shield = Hold<ItemSpikyShield>(EItem::SpikyShield, 1);
  EXPECT_FLOAT_EQ(Held(shield, EStat::Armor, EStatModifyType::Flat), 0.1f);
  run().PhysicsStepAt(0.5f);  // the stats take in the shield's own armour
  run().PhysicsStepAt(1.0f);
  EXPECT_NEAR(PlayerStats::GetStatRaw(EStat::Armor), 0.1f, 1e-6f);
  EXPECT_NEAR(Held(shield, EStat::Thorns, EStatModifyType::Flat), 20, 1e-4f);
}

TEST_F(TickingStatItemsTest, RollerbladesCountTheStackTwice) {
  struct Case {
    int copies;
    float speed;
    float expected;
  };
  // One copy gives 0.4 at speed 20 and at 100 alike, so the bonus is capped there. Two copies
  // reach 1.0 at a mere 15, more than twice that cap, which is possible only if copies count more
  // than once.
  const Case table[] = {{1, 0, 0}, {1, 20, 0.4f}, {1, 100, 0.4f}, {2, 15, 1.0f}};
  float t = 0;
  for (const Case& c : table) {
    // Clears the up to two copies of the previous row, so each row starts with exactly its own
    // number. In the first row there is nothing to remove, and the calls must cope with that.
    run().items.RemoveItem(EItem::Rollerblades, false);
    run().items.RemoveItem(EItem::Rollerblades, false);
    auto& blades = Hold<ItemRollerblades>(EItem::Rollerblades, c.copies);
    speed = c.speed;
    MyTime::time = t += 1;
    blades.Tick();
    EXPECT_NEAR(Held(blades, EStat::AttackSpeed, EStatModifyType::Flat), c.expected, 1e-5f)
        << c.copies << " " << c.speed;
  }
}

// Movement is measured from the spot where the camp began, x = 5, not from the previous tick. At
// 1.7 units away the camp holds; the next move is only 0.1 more, yet 1.8 in total ends it and
// clears the bonus. The new 0.6 s wait runs from that tick, so 0.5 s is too short and 0.7 s is
// enough.
TEST_F(TickingStatItemsTest, IdleJuiceBuildsWhileStandingAndClearsWhenThePlayerLeaves) {
  auto& juice = Hold<ItemIdleJuice>(EItem::IdleJuice, 1);
  float t = 0;
  auto step = [&](float dt) {
    MyTime::time = t += dt;
    juice.Tick();
  };
  step(0);     // the spot is taken, the 0.6 s wait starts
  step(0.7f);  // the camp starts
  step(0.1f);  // first growth
  EXPECT_FLOAT_EQ(Held(juice, EStat::DamageMultiplier, EStatModifyType::Flat), 0.04f);
  position->x = 5 + 1.7f;
  step(1.1f);
  EXPECT_TRUE(juice.isCampActive);
  EXPECT_FLOAT_EQ(Held(juice, EStat::DamageMultiplier, EStatModifyType::Flat), 0.08f);
  position->x = 5 + 1.8f;
  step(0.1f);
  EXPECT_FALSE(juice.isCampActive);
  EXPECT_FLOAT_EQ(Held(juice, EStat::DamageMultiplier, EStatModifyType::Flat), 0);
  step(0.5f);
  EXPECT_FALSE(juice.isCampActive) << "the wait starts again";
  step(0.2f);
  EXPECT_TRUE(juice.isCampActive);
}

// A campfire object as the effect hub's template makes one.
engine::GameObject* MakeCampfireObject(int& made) {
  ++made;
  engine::GameObject* object = engine::GameObject::Create("Campfire");
  object->SetActive(false);
  object->AddComponent<Campfire>();
  return object;
}

// The fire lights after the same kind of wait: not at 0.5 s, but at 0.7 s. Its regeneration is
// fixed when it is lit, so the second copy changes nothing until the player walks off and a new
// fire starts, which then gives 2 x 1100 = 2200.
TEST_F(TickingStatItemsTest, CampfireLightsAheadOfAStandingPlayerUntilItMovesAway) {
  int made = 0;
  ItemEffects::makeCampfire = [&made] { return MakeCampfireObject(made); };
  RunState::hasStage = [] { return true; };
  auto& camp = Hold<ItemCampfire>(EItem::Campfire, 1);
  float t = 0;
  auto step = [&](float dt) {
    MyTime::time = t += dt;
    camp.Tick();
  };
  step(0);
  step(0.5f);
  EXPECT_FALSE(camp.isCampActive);
  step(0.2f);
  ASSERT_TRUE(camp.isCampActive);
  ASSERT_TRUE(camp.campfire);
  // No ground below: the point itself, 4 ahead along the facing.
  EXPECT_NEAR(engine::Vector3::Distance(camp.campfire->transform().position(), engine::Vector3(9, 0, 5)), 0,
              1e-4f);
  EXPECT_TRUE(camp.campfire->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(Held(camp, EStat::HealthRegen, EStatModifyType::Flat), 1100);
  // A second copy keeps the burning fire's value.
  run().items.AddItem(EItem::Campfire);
  EXPECT_FLOAT_EQ(Held(camp, EStat::HealthRegen, EStatModifyType::Flat), 1100);
  // Measured from the camp spot again: 1.7 units keep the fire, 1.8 put it out.
  position->z += 1.7f;
  step(1);
  EXPECT_TRUE(camp.isCampActive);
  position->z += 0.1f;
  step(0.1f);
  EXPECT_FALSE(camp.isCampActive);
  EXPECT_FALSE(camp.campfire->isActive);
  EXPECT_FLOAT_EQ(Held(camp, EStat::HealthRegen, EStatModifyType::Flat), 0);
  step(0.7f);
  EXPECT_TRUE(camp.isCampActive);
  EXPECT_FLOAT_EQ(Held(camp, EStat::HealthRegen, EStatModifyType::Flat), 2200);
  EXPECT_EQ(made, 1) << "the one object is reused";
  // The fire is burning at this point, so this checks that Cleanup takes the bonus away without
  // the player having moved.
  camp.Cleanup();
  EXPECT_FLOAT_EQ(Held(camp, EStat::HealthRegen, EStatModifyType::Flat), 0);
  ItemEffects::makeCampfire = nullptr;
}

// Facing -x from x = 4, the point 4 ahead is exactly the origin, and the item treats that as no
// usable spot. It sets the next try 0.6 s later, at 0.7 + 0.6 = 1.3. From x = 10 the point is
// valid, but no campfire can be made, so neither the camp nor its stat may appear.
TEST_F(TickingStatItemsTest, CampfireAtTheWorldOriginWaitsAgainAndWithoutATemplateLightsNothing) {
  RunState::hasStage = [] { return true; };
  ItemPlayer::facing = [] { return engine::Vector3(-1, 0, 0); };
  position = engine::Vector3(4, 0, 0);
  auto& camp = Hold<ItemCampfire>(EItem::Campfire, 1);
  MyTime::time = 0;
  camp.Tick();
  MyTime::time = 0.7f;
  camp.Tick();
  EXPECT_FALSE(camp.isCampActive);
  EXPECT_FLOAT_EQ(camp.startCampfireTime, 1.3f);
  position = engine::Vector3(10, 0, 0);
  MyTime::time = 1;
  camp.Tick();
  MyTime::time = 1.7f;
  camp.Tick();  // no template: no fire, no stat
  EXPECT_FALSE(camp.isCampActive);
  EXPECT_TRUE(camp.statModifiers.empty());
}

// Growing and shrinking run over engine frames, so the scale is checked only after 30 of them. The
// effect object sits 0.1 above the fire, 2 + 0.1 = 2.1, and both objects are switched off once the
// fire has shrunk away.
TEST_F(TickingStatItemsTest, CampfireObjectGrowsAndShrinksAwayOnEngineTime) {
  engine::GameObject* object = engine::GameObject::Create("Campfire");
  Campfire* fire = object->AddComponent<Campfire>();
  engine::GameObject* fx = engine::GameObject::Create("CreateFx");
  fire->createFx = fx;
  fire->StartFire(engine::Vector3(1, 2, 3));
  EXPECT_TRUE(object->activeSelf());
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_NEAR(fx->transform().position().y, 2.1f, 1e-5f);
  engine::Engine::RunFrames(30);
  EXPECT_NEAR(object->transform().localScale().x, 1.5f, 1e-4f);
  fire->EndFire();
  engine::Engine::RunFrames(30);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_FALSE(fx->activeSelf());
}

}  // namespace
