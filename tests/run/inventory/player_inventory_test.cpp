/*
 * Drives PlayerInventory through its public calls and checks what reaches the parts it owns:
 * stepping order, gold, experience, silver, shop allowances, upgrades and cleanup. Character
 * modifiers, shop levels and run counts are prepared before Make(), because the tests read the
 * results of construction with no tick in between. Changes are mostly observed through static
 * events whose lambdas write into locals of the test. Experience takes a longer path, from AddXp
 * into pendingXp and on to PlayerXp late in the frame, so those tests put the inventory on a
 * MyPlayer.
 */
#include "run/inventory/player_inventory.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/effects/player_status_effects.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "inventory_fixture.h"
#include "items/active_ability.h"
#include "items/item_inventory.h"
#include "items/passives/passive_ability.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "progression/challenges_tracker.h"
#include "support/stat_run.h"

namespace {

using invtest::InventoryTest;

// Writes a label on Tick, so the passive's place among the parts can be read from the log. It
// holds a reference to the caller's vector, not a copy, so both abilities and the event lambdas
// append to one sequence.
class RecordingPassive : public PassiveAbility {
 public:
  explicit RecordingPassive(std::vector<std::string>& log) : PassiveAbility(EPassive::None), log_(log) {}
  void Tick() override { log_.push_back("passive"); }

 private:
  std::vector<std::string>& log_;
};

// The active ability's counterpart to RecordingPassive. The vector it refers to must still exist
// whenever the inventory ticks.
class RecordingActive : public ActiveAbility {
 public:
  explicit RecordingActive(std::vector<std::string>& log) : log_(log) {}
  void Tick() override { log_.push_back("active"); }

 private:
  std::vector<std::string>& log_;
};

TEST_F(InventoryTest, ConstructionWiresThePartsAndAddsTheStartingWeapon) {
  PlayerInventory& inv = Make();
  EXPECT_EQ(inv.weaponInventory->GetWeaponLevel(EWeapon::FireStaff), 1);
  EXPECT_EQ(inv.playerHealth->hp, 100);
  EXPECT_EQ(inv.statusEffects->target, inv.playerHealth.get());
  EXPECT_EQ(inv.playerStats->sources.passive, &inv.passiveAbility->statModifiers);
  ASSERT_NE(inv.activeAbility, nullptr);

  PlayerInventory display(character, /*ignoreShopItems*/ true);
  EXPECT_EQ(display.weaponInventory->GetNumWeapons(), 0) << "the unlocks browser's inventory has no weapon";
}

// One physics step must reach every part, in the run's order; a paused inventory reaches none.
TEST_F(InventoryTest, ThePhysicsStepTicksThePartsInOrderAndNothingWhilePaused) {
  PlayerInventory& inv = Make();
  std::vector<std::string> order;
  inv.passiveAbility = std::make_unique<RecordingPassive>(order);
  // The stats read the passive's modifiers through a pointer; the replaced passive's are gone.
  inv.playerStats->sources.passive = &inv.passiveAbility->statModifiers;
  inv.activeAbility = std::make_unique<RecordingActive>(order);
  WeaponBase* staff = inv.weaponInventory->GetWeapon(EWeapon::FireStaff);
  auto item = std::make_unique<testsupport::CallbackItem>(EItem::Key, inv.itemInventory.get());
  item->amount = 1;
  // The weapons tick first: by the items' turn the staff has been used at this step's time.
  item->onTick = [&](testsupport::CallbackItem&) {
    // A weapon stamps usedWeaponAtTime with the current time when it fires, so equality here
    // proves that the weapons had their turn earlier in the same step.
    if (staff->usedWeaponAtTime == MyTime::time) order.push_back("weapons");
    order.push_back("items");
  };
  // The item is placed by hand in both the map and itemsSorted, so the two have to be kept in
  // agreement here.
  inv.itemInventory->items[EItem::Key] = std::move(item);
  inv.itemInventory->itemsSorted.push_back(EItem::Key);
  // The filter on Luck, the stat that arm queues, keeps updates of other stats from adding entries
  // to the order.
  PlayerStatsNew::A_StatUpdate.AddLambda([&](EStat s) {
    if (s == EStat::Luck) order.push_back("stats");
  });
  PlayerStatusEffects::A_StatusEffectRemoved.AddLambda([&](EStatusEffect) { order.push_back("effects"); });
  PlayerHealth::A_CooldownOver.AddLambda([&] { order.push_back("health"); });
  StatInventory::A_StatsChanged.AddLambda([&](EStat s) {
    if (s == EStat::Thorns) order.push_back("statInventory");
  });

  // Gives the parts that report through events something to finish in the next step, since an idle
  // part would leave no trace. For example, the 0.01 damage cooldown is shorter than the 0.02
  // step, so a single tick brings it to its end and raises A_CooldownOver.
  auto arm = [&](float now) {
    MyTime::time = now;
    MyTime::fixedDeltaTime = 0.02f;
    inv.statusEffects->AddTimed(EStatusEffect::Haste, 0, {});    // ends at this step
    inv.playerStats->QueueUpdateStat(EStat::Luck);
    inv.playerHealth->damageCooldown = 0.01f;                   // runs out this step
    inv.statInventory->ChangeStat(MakeStatModifier(EStat::Thorns, EStatModifyType::Flat, 1), true, 0, false);
  };

  // Arming happens once for both ticks. The paused tick must use up none of this work, otherwise
  // the second tick could not produce the full sequence.
  arm(100);
  inv.pause = true;
  inv.PhysicsTick();
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(inv.statusEffects->HasStatusEffect(EStatusEffect::Haste)) << "effects wait out the pause";

  inv.pause = false;
  inv.PhysicsTick();
  // The stats come before statInventory, so a change that statInventory announces in this step can
  // reach the stats in the following one at the earliest.
  EXPECT_EQ(order, (std::vector<std::string>{"weapons", "items", "stats", "effects", "health", "statInventory",
                                             "passive", "active"}));
}

// One row of the gold test: the ChangeGold calls in order, then the expected total, its whole part
// and the event values.
struct GoldCase {
  const char* name;
  float multiplierAddition;  // GoldIncreaseMultiplier = 1 + this
  std::vector<int> calls;
  float gold;
  int goldInt;
  // An event carries the change of the whole part, not the amount passed in. Two gains of 5.5 move
  // the whole part from 0 to 5 and then to 11, which gives 5 and 6.
  std::vector<int> events;
};

class GoldTest : public InventoryTest, public testing::WithParamInterface<GoldCase> {};

TEST_P(GoldTest, GainsAreMultipliedAndEventsCarryTheWholeChange) {
  const GoldCase& c = GetParam();
  // The modifier has to be on the character before Make(), because no tick runs between
  // construction and the first ChangeGold.
  character->statModifiers.push_back(
      MakeStatModifier(EStat::GoldIncreaseMultiplier, EStatModifyType::Addition, c.multiplierAddition));
  PlayerInventory& inv = Make();
  std::vector<int> events;
  PlayerInventory::A_GoldChange.AddLambda([&](PlayerInventory* who, int change) {
    EXPECT_EQ(who, &inv);
    events.push_back(change);
  });
  for (int amount : c.calls) inv.ChangeGold(amount);
  EXPECT_FLOAT_EQ(inv.gold(), c.gold);
  EXPECT_EQ(inv.goldInt(), c.goldInt);
  EXPECT_EQ(events, c.events);
}

// The totals follow from the multiplier: 12 x 1.25 = 15, and 2 x 1.1 = 2.2 with a whole part of 2.
// In the spending row 10 x 1.5 = 15 is gained, then exactly 4 is taken, leaving 11; a multiplied
// cost would have left 9.
INSTANTIATE_TEST_SUITE_P(Cases, GoldTest,
                         testing::Values(GoldCase{"Multiplied", 0.25f, {12}, 15, 15, {15}},
                                         GoldCase{"FractionsAccumulate", 0.1f, {5, 5}, 11, 11, {5, 6}},
                                         GoldCase{"OnlyAFraction", 0.1f, {2}, 2.2f, 2, {2}},
                                         GoldCase{"SpendingIsNotMultiplied", 0.5f, {10, -4}, 11, 11, {15, -4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InventoryTest, TheFrameLimitCutsAGainAndBlocksFurtherGainsButNotSpending) {
  PlayerInventory& inv = Make();
  std::vector<int> events;
  PlayerInventory::A_GoldChange.AddLambda([&](PlayerInventory*, int change) { events.push_back(change); });
  inv.ChangeGold(9990);
  inv.ChangeGold(20);
  EXPECT_EQ(inv.goldInt(), 10000) << "only 10 of the 20 fit in the frame";
  EXPECT_TRUE(inv.hasHitGoldCap);
  inv.ChangeGold(7);
  EXPECT_EQ(inv.goldInt(), 10000);
  // A purchase tested against the price must be paid, also in a frame that hit the limit.
  inv.ChangeGold(-5);
  EXPECT_EQ(inv.goldInt(), 9995);
  // The refused gain of 7 has no entry, so a gain blocked by the frame limit raises no event. The
  // cut gain reports the 10 that fitted, not the 20 asked for.
  EXPECT_EQ(events, (std::vector<int>{9990, 10, -5}));

  // Update opens a new frame's allowance. The next gain takes the total from 9995 to 10015, which
  // shows that 10000 limits the gain within a frame and not the gold held.
  inv.Update();
  EXPECT_FALSE(inv.hasHitGoldCap);
  inv.ChangeGold(20);
  EXPECT_EQ(inv.goldInt(), 10015);
}

TEST_F(InventoryTest, GoldStopsAtTwoToTheThirtyFirst) {
  PlayerInventory& inv = Make();
  int frames = 0;
  // Update must run on every pass, or the frame limit would block all gains after the first. At
  // 10000 a frame the total needs roughly 215,000 passes, so the bound of 300,000 leaves room and
  // still ends the loop if the gold stops growing.
  while (inv.gold() < PlayerInventory::maxGold && frames < 300000) {
    inv.Update();
    inv.ChangeGold(PlayerInventory::maxGoldPerFrame);
    ++frames;
  }
  EXPECT_EQ(inv.gold(), 2147483648.0f);
  // The float total of 2147483648 is one more than INT_MAX, so a plain conversion to int would not
  // fit.
  EXPECT_EQ(inv.goldInt(), INT_MAX) << "the whole part saturates rather than wrapping";
  // Clears the frame limit first, so that the zero change below comes from the maximum total and
  // not from a spent frame allowance.
  inv.Update();
  // Starts at -1 so that an event carrying 0 can be told from no event. At the maximum total the
  // event is still raised, unlike a gain refused by the frame limit.
  int change = -1;
  PlayerInventory::A_GoldChange.AddLambda([&](PlayerInventory*, int c) { change = c; });
  inv.ChangeGold(500);
  EXPECT_EQ(inv.gold(), 2147483648.0f);
  EXPECT_EQ(change, 0);
}

// Base for the experience tests, which need the inventory to take part in the engine's frames.
// Without a player in the scene, pendingXp would stay where it is until a test called LateUpdate
// itself.
class XpFrameTest : public InventoryTest {
 protected:
  // The inventory on a stage player, so the frame calls reach it.
  PlayerInventory& OnPlayer() {
    // The local pointer ends with this function, so the returned reference stays valid through the
    // share held by player->inventory. Replacing that member in a test would leave the reference
    // dangling.
    auto shared = std::make_shared<PlayerInventory>(character, false);
    player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->inventory = shared;
    return *shared;
  }
  MyPlayer* player = nullptr;
};

TEST_F(XpFrameTest, AFramesExperienceReachesPlayerXpOnceLateInTheFrame) {
  PlayerInventory& inv = OnPlayer();
  std::vector<int> added;
  PlayerXp::A_XpAdded.AddLambda([&](PlayerXp*, int amount) { added.push_back(amount); });
  engine::Engine::RunFrames(1, 1.0 / 60, [&](int) {
    inv.AddXp(3);
    inv.AddXp(4);
    inv.AddXp(5);
  });
  // The three gains are summed to 3 + 4 + 5 = 12 and arrive as a single event.
  EXPECT_EQ(added, (std::vector<int>{12}));
  EXPECT_EQ(inv.pendingXp, 0);
  EXPECT_EQ(inv.playerXp->xp, 12);
  // Level 0 is 7 wide, so 12 experience completes it, while level 1 needs another 16.
  EXPECT_EQ(inv.GetCharacterLevel(), 1);
}

TEST_F(XpFrameTest, AFramesPendingExperienceSaturates) {
  PlayerInventory& inv = OnPlayer();
  inv.AddXp(2147483647);
  // Adding the same amount again would overflow a signed int, so the sum has to be clamped before
  // it is stored.
  inv.AddXp(2147483647);
  EXPECT_EQ(inv.pendingXp, 2147483647);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(inv.playerXp->xp, 2147483647);
}

TEST_F(XpFrameTest, ExperienceIsRefusedUnderNoXpAndForTheDead) {
  PlayerInventory& inv = OnPlayer();
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_NO_XP);
  inv.AddXp(50);
  EXPECT_EQ(inv.pendingXp, 0);
  // The modifier set is static. It is emptied here so that the next refusal can come from the
  // player's zero health alone.
  ChallengesTracker::modifierNames.clear();
  inv.playerHealth->hp = 0;
  inv.AddXp(50);
  EXPECT_EQ(inv.pendingXp, 0);
}

TEST_F(XpFrameTest, AddLevelGrantsOneLevelsWidth) {
  PlayerInventory& inv = OnPlayer();
  inv.AddLevel();
  EXPECT_EQ(inv.pendingXp, 7) << "level 0 is 7 wide";
  // Hands over the pending 7, which raises the player to level 1 and empties pendingXp. The 16
  // expected next is therefore the width of level 1 alone, not a sum with the earlier grant.
  inv.LateUpdate();
  inv.AddLevel();
  EXPECT_EQ(inv.pendingXp, 16);
}

TEST_F(InventoryTest, SilverGoesStraightToTheSaveWithoutAMultiplier) {
  testsupport::TestSaves saves;
  // An addition of 1 would double the silver if it were applied, so a result of 7 and not 14 shows
  // that the multiplier is ignored.
  character->statModifiers.push_back(MakeStatModifier(EStat::SilverIncreaseMultiplier, EStatModifyType::Addition, 1));
  PlayerInventory& inv = Make();
  inv.AddSilver(7);
  EXPECT_EQ(saves.saves.progression->silver, 7);
  inv.playerHealth->hp = 0;
  inv.AddSilver(7);
  EXPECT_EQ(saves.saves.progression->silver, 7) << "the dead gain nothing";
}

// One row of the allowance test. An expected count is the shop level, cut to maxLevel, plus one
// when enough runs were made; a krov_mode of 1 makes all three counts zero.
struct AllowanceCase {
  const char* name;
  int krovMode;
  int runs;
  int refreshLevel, skipLevel, banishLevel;
  int refreshes, skips, banishes;
  // Comes last with a default, so that rows with a maximum of 3 can leave it out.
  int maxLevel = 3;
};

class AllowanceTest : public InventoryTest, public testing::WithParamInterface<AllowanceCase> {};

TEST_P(AllowanceTest, ShopLevelsPlusOneOnceEnoughRunsWereMade) {
  const AllowanceCase& c = GetParam();
  testsupport::TestSaves saves;
  saves.saves.config->cfGameSettings.krov_mode = c.krovMode;
  saves.SetStat("runs", static_cast<float>(c.runs));
  registry->AddShopItem(EShopItem::Refresh, c.maxLevel);
  registry->AddShopItem(EShopItem::Skip, c.maxLevel);
  registry->AddShopItem(EShopItem::Banish, c.maxLevel);
  saves.SetShopLevel(EShopItem::Refresh, c.refreshLevel);
  saves.SetShopLevel(EShopItem::Skip, c.skipLevel);
  saves.SetShopLevel(EShopItem::Banish, c.banishLevel);
  // The counts are set during construction, so the saves and shop items above have to be complete
  // before this call.
  PlayerInventory& inv = Make();
  EXPECT_EQ(inv.refreshes, c.refreshes);
  EXPECT_EQ(inv.skips, c.skips);
  EXPECT_EQ(inv.banishes, c.banishes);
}

// In SixRuns, refresh gives 2 + 1 = 3, skip 0 + 1 = 1 and banish stays at its level of 1, because
// six runs do not yet earn the extra banish. The rows place the skip bonus at three runs and the
// banish bonus at nine, with eight still too few. A stored level of 7 counts as 5 when the maximum
// is 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllowanceTest,
    testing::Values(AllowanceCase{"KrovModeHasNone", 1, 20, 3, 3, 3, 0, 0, 0},
                    AllowanceCase{"SixRuns", 0, 6, 2, 0, 1, 3, 1, 1},
                    AllowanceCase{"FirstRuns", 0, 2, 0, 0, 0, 0, 0, 0},
                    AllowanceCase{"NineRuns", 0, 9, 0, 0, 0, 1, 1, 1},
                    AllowanceCase{"LevelsCappedAtTheirMaximum", 0, 0, 7, 0, 0, 3, 0, 0},
                    AllowanceCase{"RefreshBelowItsMaximumAfterSixRuns", 0, 6, 3, 0, 0, 4, 1, 0, 5},
                    AllowanceCase{"StoredAboveTheMaximumOfFive", 0, 0, 7, 7, 7, 5, 5, 5, 5},
                    AllowanceCase{"KrovModeWithLevels", 1, 6, 3, 3, 3, 0, 0, 0, 5},
                    AllowanceCase{"SkipAfterThreeRuns", 0, 3, 0, 0, 0, 0, 1, 0, 5},
                    AllowanceCase{"BanishNotYetAtEightRuns", 0, 8, 0, 0, 0, 1, 1, 0, 5},
                    AllowanceCase{"BanishAtNineRuns", 0, 9, 0, 0, 0, 1, 1, 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InventoryTest, AnUpgradeGoesToTheTomesOrTheWeaponsByTheAssetsType) {
  PlayerInventory& inv = Make();
  auto tome = registry->AddTome(ETome::Damage, EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f);
  inv.AddUpgrade(*tome, {MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f)}, ERarity::New);
  EXPECT_EQ(inv.tomeInventory->GetTomeLevel(ETome::Damage), 1);

  const WeaponData& staff = *registry->data.GetWeapon(EWeapon::FireStaff);
  inv.AddUpgrade(staff, {MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.5f)}, ERarity::Rare);
  EXPECT_EQ(inv.weaponInventory->GetWeaponLevel(EWeapon::FireStaff), 2);
  // The staff's base value is 10, and an addition of 0.5 gives 10 x (1 + 0.5) = 15.
  EXPECT_FLOAT_EQ(inv.weaponInventory->GetWeapon(EWeapon::FireStaff)->GetValue(EStat::DamageMultiplier), 15);
}

TEST_F(InventoryTest, CleanupEndsTheSubscriptionsOfTheParts) {
  PlayerInventory& inv = Make();
  // This event is compared with its earlier count, so other listeners do not disturb the check.
  // A_LevelUp below is compared with zero, which requires that nothing else is subscribed to it.
  const int statSubscribers = StatInventory::A_StatsChanged.Count();
  inv.Cleanup();
  EXPECT_EQ(StatInventory::A_StatsChanged.Count(), statSubscribers - 1) << "the stats stop listening";
  EXPECT_EQ(PlayerXp::A_LevelUp.Count(), 0) << "the health stops listening";
}

}  // namespace
