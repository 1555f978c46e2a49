/*
 * Checks how much pots, tumbleweeds and burgers give, and that pots, burgers, gifts and unlock
 * pedestals work only once. The amount formulas are called directly with tables of numbers; the
 * rest runs on a live enemy stage. There the fixture swaps the static service hooks for lambdas
 * that write into its own lists, so a test sets the random generator, builds an object, calls
 * Interact or Eat and reads the lists. Hooks, modifiers and generator are static and outlive a
 * test, so TearDown puts them back.
 */
#include "interactables/small_rewards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/encounter_services.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/stats/stat_inventory.h"
#include "core/util/my_random.h"
#include "core/stats/xp_utility.h"
#include "enemies/enemy_stage.h"
#include "interactables/base_interactable.h"
#include "progression/challenges_tracker.h"
#include "run/run/map_controller.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Makes a roll predictable: a test lists the draws it wants and installs this as the shared
// generator.
class FixedDraws : public engine::SystemRandom {
 public:
  explicit FixedDraws(std::vector<double> d) : engine::SystemRandom(0), draws(std::move(d)) {}
  // Past the end of the list it answers 0.5, which a pot roll turns into gold, so an extra draw
  // never reads out of range.
  double Sample() override { return next < draws.size() ? draws[next++] : 0.5; }
  std::vector<double> draws;
  std::size_t next = 0;
};

// Small rewards on an enemy stage; what they hand out is recorded here.
class RewardTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    // These two hooks have no reset call here, so their old values are kept and restored by hand.
    // The lambdas below hold this fixture and must not outlive it.
    savedStats = EncounterServices::playerStatInventory;
    savedHeal = EncounterServices::heal;
    EncounterServices::playerStatInventory = [this] { return &stats; };
    EncounterServices::heal = [this](int amount) { healed.push_back(amount); };
    RewardServices::playerXp = [this] { return playerXp; };
    RewardServices::pumpkinRewardMultiplier = [this] { return pumpkin; };
    // One entry per pickup, so the size of xp is the number of pickups and each element is the
    // worth of one.
    RewardServices::spawnXp = [this](int count, int value, Vector3) {
      for (int i = 0; i < count; ++i) xp.push_back(value);
    };
    RewardServices::spawnHealthOrb = [this](Vector3) { ++orbs; };
    RewardServices::potMoney = [](bool big) { return big ? 18 : 9; };
    RewardServices::spawnMoney = [this](int gold, Vector3) { money.push_back(gold); };
    // Both silver hooks feed the same list, a plain spawnSilver counting as 1, so a test sees the
    // amount but not which hook delivered it.
    RewardServices::spawnSilverNoTimer = [this](int n, Vector3) { silver.push_back(n); };
    RewardServices::spawnSilver = [this](Vector3) { silver.push_back(1); };
    RewardServices::combinedMaxHealth = [this] { return maxHealth; };
  }
  void TearDown() override {
    EncounterServices::playerStatInventory = savedStats;
    EncounterServices::heal = savedHeal;
    RewardServices::Reset();
    ChallengesTracker::modifierNames.clear();
    MyRandom::random.reset();
    EnemyStageTest::TearDown();
  }

  // The kind flags are set before the first frame runs, so whatever the pot does in that frame
  // already sees them.
  InteractablePot* Pot(bool big = false, bool silver = false) {
    GameObject* go = GameObject::Create("Pot");
    auto* pot = go->AddComponent<InteractablePot>();
    pot->isBig = big;
    pot->isSilver = silver;
    Frames(1);
    return pot;
  }

  // The permanent luck given so far (every change a Flat one).
  float Luck() {
    float sum = 0;
    // The changes add up over a whole test, so callers compare the sum before and after a use
    // instead of expecting a fixed total.
    for (const auto& m : stats.permanentChanges[EStat::Luck]) {
      EXPECT_EQ(m->modifyType, EStatModifyType::Flat);
      sum += m->modification;
    }
    return sum;
  }

  decltype(EncounterServices::playerStatInventory) savedStats;
  decltype(EncounterServices::heal) savedHeal;
  StatInventory stats;
  std::optional<int> playerXp = 0;
  // Empty means no multiplier is supplied; the pickup test below then expects the same xp as with
  // a multiplier of 1.
  std::optional<float> pumpkin;
  std::optional<float> maxHealth = 100;
  std::vector<int> xp, money, silver, healed;
  int orbs = 0;
};

TEST(PotRewards, ExperienceAndLuckFollowTheNeedAndTheStage) {
  // The rows with a need of 1000 show the factors: 78 for a small pot, and 78 x 3 = 234 for a big
  // one with a multiplier of 1.5. A need of 0 still gives 3.
  struct Xp {
    int needed;
    bool big;
    float pumpkin;
    int xp;
  } xps[] = {{120, false, 1, 12}, {1000, false, 1, 78}, {40, true, 1, 12}, {0, false, 1, 3}, {1000, true, 1.5f, 234}};
  for (const Xp& c : xps) EXPECT_EQ(InteractablePot::PotXp(c.needed, c.big, c.pumpkin), c.xp) << c.needed;
  // Luck grows by half the base value per stage: 0.005 x (stage + 1) / 2 gives 0.0025, 0.005 and
  // 0.0075. A big pot gives half as much again, so 0.0075 becomes 0.01125 at stage 2.
  struct Luck {
    int stage;
    bool big;
    float luck;
  } lucks[] = {{0, false, 0.0025f}, {1, false, 0.005f}, {2, false, 0.0075f}, {0, true, 0.00375f}, {2, true, 0.01125f}};
  for (const Luck& c : lucks) EXPECT_NEAR(InteractablePot::PotLuck(0.005f, c.stage, c.big), c.luck, 1e-7f) << c.stage;
  // A tenth of the need, rounded up, but at least 5: 51 gives 5.1 and so 6, while 20 gives only 2
  // and is lifted to 5.
  struct Weed {
    int needed, total;
  } weeds[] = {{300, 30}, {20, 5}, {0, 5}, {51, 6}};
  for (const Weed& c : weeds) EXPECT_EQ(InteractableTumbleWeed::TumbleweedXp(c.needed), c.total) << c.needed;
  // The larger of the flat amount and the share of max health wins. At 150 the share is 15, so the
  // flat 20 counts; at 305 it is 30.5 and heals 30.
  struct Heal {
    float ratio;
    int flat;
    float max;
    int heal;
  } heals[] = {{0.1f, 20, 150, 20}, {0.1f, 20, 199, 20}, {0.1f, 20, 200, 20}, {0.1f, 20, 305, 30}, {0.5f, 0, 33, 16}};
  for (const Heal& c : heals) EXPECT_EQ(Borgar::HealFor(c.ratio, c.flat, c.max), c.heal) << c.max;
}

TEST_F(RewardTest, APotRollsExperienceHealthOrGoldAndAlwaysSomeLuck) {
  // The draws sit around the limits: up to and including 0.45 is xp, above that up to 0.9 is gold,
  // beyond it a health orb. With the no_xp modifier the draws at both ends, 0.1 and 0.95, turn
  // into gold.
  struct Case {
    double draw;
    bool noXp;
    const char* reward;
  } cases[] = {{0.1, false, "xp"},  {0.45, false, "xp"},  {0.46, false, "gold"}, {0.9, false, "gold"},
               {0.95, false, "hp"}, {0.1, true, "gold"},  {0.95, true, "gold"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.draw) + (c.noXp ? " no_xp" : ""));
    ChallengesTracker::modifierNames.clear();
    if (c.noXp) ChallengesTracker::modifierNames.insert("no_xp");
    MyRandom::random = std::make_unique<FixedDraws>(std::vector<double>{c.draw});
    xp.clear();
    money.clear();
    orbs = 0;
    const float luckBefore = Luck();
    InteractablePot* pot = Pot();
    // The handle turns false once the pot is destroyed, which a raw pointer could not show.
    engine::Handle<InteractablePot> alive(pot);
    EXPECT_TRUE(pot->Interact());
    // The pot still exists until the next frame, so it must itself refuse a second use or it would
    // pay twice.
    EXPECT_FALSE(pot->Interact());
    const std::string got = !xp.empty() ? "xp" : orbs ? "hp" : !money.empty() ? "gold" : "nothing";
    EXPECT_EQ(got, c.reward);
    if (!money.empty()) EXPECT_EQ(money, (std::vector<int>{9}));
    // A small pot at stage 0 gives 0.0025, whatever the reward was.
    EXPECT_NEAR(Luck() - luckBefore, 0.0025f, 1e-6f);
    Frames(1);
    EXPECT_FALSE(alive) << "a broken pot is gone";
  }
}

TEST_F(RewardTest, PotExperienceComesInAtMostTenPickups) {
  // Experience needed from total xp 0 is the first level's; the pickups split PotXp of it.
  const int needed = XpUtility::XpToNextLevelTotal(0);
  const int total = InteractablePot::PotXp(needed, true, 1);
  // 0.2 lies in the xp range, so the big pot is sure to drop experience.
  MyRandom::random = std::make_unique<FixedDraws>(std::vector<double>{0.2});
  Pot(true)->Interact();
  ASSERT_EQ(static_cast<int>(xp.size()), std::min(total, 10));
  // The share is rounded per pickup, so the pickups need not add up to the total: 12 would come as
  // ten pickups of 1.
  EXPECT_EQ(xp.front(), engine::Mathf::RoundToInt(static_cast<float>(total) / static_cast<float>(xp.size())));
}

TEST_F(RewardTest, SilverPotsGiveSilverWithoutLuckAndStayOutOfTheTally) {
  std::vector<std::string> spawned;
  // Subscribed before the pots are made, so a tally entry raised at their creation would be caught
  // as well.
  auto token = BaseInteractable::A_DebugSpawn.AddLambda([&](const std::string& n) { spawned.push_back(n); });
  InteractablePot* small = Pot(false, true);
  InteractablePot* big = Pot(true, true);
  const float luck = Luck();
  EXPECT_TRUE(small->Interact());
  EXPECT_TRUE(big->Interact());
  // In order of use: 1 from the small pot, 2 from the big one.
  EXPECT_EQ(silver, (std::vector<int>{1, 2}));
  EXPECT_FLOAT_EQ(Luck(), luck);
  EXPECT_TRUE(spawned.empty());
  EXPECT_FALSE(small->ShowInDebug());
  // The lambda refers to a local list, so it has to be removed before the test returns.
  BaseInteractable::A_DebugSpawn.RemoveToken(token);
}

// Each step adds a condition without removing the earlier ones, which shows the precedence: silver
// beats crypt, crypt beats the graveyard map, and the plain name is left for the rest.
TEST_F(RewardTest, APotsTallyNameFollowsWhereItStands) {
  InteractablePot* pot = Pot();
  EXPECT_EQ(pot->GetDebugName(), "Pots");
  EXPECT_EQ(pot->GetInteractString(), "Break pot");
  auto graveyard = std::make_shared<MapData>();
  graveyard->eMap = EMap::Graveyard;
  MapController::currentMap = graveyard;
  EXPECT_EQ(pot->GetDebugName(), "Pumpkin");
  pot->isInCrypt = true;
  EXPECT_EQ(pot->GetDebugName(), "Crypt Pots");
  pot->isSilver = true;
  EXPECT_EQ(pot->GetDebugName(), "Silver Pots");
  // The current map is static; left set, it would keep this test's graveyard alive for later code.
  MapController::currentMap.reset();
}

TEST_F(RewardTest, AProbeSeedReseedsTheSharedGeneratorBeforeTheRoll) {
  auto roll = [&](int seed) {
    // A different seed is installed first. If the pot ignored its own seed, the number drawn after
    // the roll would come from this sequence and the comparison would fail.
    MyRandom::random = std::make_unique<engine::SystemRandom>(1234);
    InteractablePot* pot = Pot();
    pot->androidProbeSeed = seed;
    xp.clear();
    money.clear();
    orbs = 0;
    pot->Interact();
    return std::make_pair(MyRandom::random->NextDouble(), !xp.empty() ? 0 : orbs ? 1 : 2);
  };
  engine::SystemRandom reference(77);
  // Drawn first to stand for the pot's own roll; the reference generator's second number must then
  // equal the next one from the shared generator.
  const double first = reference.NextDouble();
  const auto [next, kind] = roll(77);
  EXPECT_DOUBLE_EQ(next, reference.NextDouble()) << "the roll drew once from the seeded generator";
  // The same limits as in the roll table, applied to the reference draw: 0 is xp, 1 a health orb,
  // 2 gold.
  EXPECT_EQ(kind, first <= 0.45 ? 0 : first > 0.9 ? 1 : 2);
}

TEST_F(RewardTest, ABurgerHealsOnTouchAndGoesAfterThirtySeconds) {
  GameObject* go = GameObject::Create("Borgar");
  auto* burger = go->AddComponent<Borgar>();
  // Flat amount first, then the share: with 300 max health the share is 30, which beats the flat
  // 20.
  burger->Set(20, 0.1f);
  maxHealth = 300;
  burger->Eat();
  EXPECT_EQ(healed, (std::vector<int>{30}));
  EXPECT_FALSE(go->activeSelf());
  burger->Eat();  // gone already: nothing
  EXPECT_EQ(healed.size(), 1u);
  go->SetActive(true);
  // The burger object is reused: switched on and set again, it gets its full thirty seconds. It is
  // still there at 29.5 s and gone at 30.5 s, and running out heals nothing.
  burger->Set(20, 0.1f);
  Seconds(29.5f);
  EXPECT_TRUE(go->activeSelf());
  Seconds(1);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(healed.size(), 1u);
}

TEST_F(RewardTest, GiftsAndUnlockPedestalsAreUsedOnceAndGrantByKind) {
  GameObject* giftObject = GameObject::Create("Gift");
  auto* gift = giftObject->AddComponent<InteractableGift>();
  gift->fx = GameObject::Create("Fx", &giftObject->transform());
  gift->fx->SetActive(false);
  // Taken before the use, because the gift pointer may not be read once the gift is destroyed. The
  // effect starts as its child and would be destroyed with it if it were not detached.
  engine::Handle<GameObject> fx = gift->fx, giftAlive(giftObject);
  Frames(1);
  EXPECT_TRUE(gift->Interact());
  EXPECT_FALSE(gift->Interact());
  Frames(1);
  EXPECT_FALSE(giftAlive) << "the gift is destroyed";
  ASSERT_TRUE(fx);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_EQ(fx->transform().parent(), nullptr) << "the effect stays when the gift goes";

  std::vector<EItem> items;
  RewardServices::addItem = [&](EItem e) { items.push_back(e); };
  auto item = std::make_shared<ItemData>();
  item->eItem = EItem::Oats;
  GameObject* pedestalObject = GameObject::Create("Pedestal");
  auto* pedestal = pedestalObject->AddComponent<InteractableUnlock>();
  // A raw pointer, so the shared item has to stay alive as long as the pedestal may read it.
  pedestal->unlock = item.get();
  engine::Handle<InteractableUnlock> alive(pedestal);
  Frames(1);
  // Without a player nothing is granted; the pedestal is still used.
  EXPECT_TRUE(pedestal->Interact());
  EXPECT_FALSE(pedestal->Interact());
  Frames(1);
  EXPECT_FALSE(alive);
  EXPECT_TRUE(items.empty());
  // A pedestal with no unlock set has to cope with the null: its text is empty and the use still
  // succeeds.
  auto* empty = GameObject::Create("Empty")->AddComponent<InteractableUnlock>();
  Frames(1);
  EXPECT_EQ(empty->GetInteractString(), "");
  EXPECT_TRUE(empty->Interact());
}

}  // namespace
