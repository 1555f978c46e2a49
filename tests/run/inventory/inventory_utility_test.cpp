/*
 * Drives the static inventory, unlock and offer functions against a real player inventory placed
 * on a test stage, and checks slot counts, upgrade offers and item draws. These functions take no
 * inventory argument, so a test first calls OnStage to make one reachable and then changes it
 * through the shared pointer. Item tests register their items next and start a new run, which
 * fills the pools by rarity. Random results come from two separate generators, MyRandom and the
 * engine's, which tests seed or script before drawing. Challenge modifiers, pools, ban lists and
 * the MyRandom generator are statics, so TearDown clears them between tests.
 */
#include "run/inventory/inventory_utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/item_data.h"
#include "core/data/tome_data.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "core/offers/rarity.h"
#include "run/offers/run_unlockables.h"
#include "core/stats/player_stats.h"
#include "run/offers/unlock_utility.h"
#include "run/run/game_manager.h"
#include "core/util/my_random.h"
#include "engine/random/random.h"
#include "inventory_fixture.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "progression/challenges_tracker.h"

namespace {

// The shared generator answering from a script; 0 once the script is used up.
class ScriptedRandom : public engine::SystemRandom {
 public:
  explicit ScriptedRandom(std::deque<double> samples) : engine::SystemRandom(1), samples_(std::move(samples)) {}
  double Sample() override {
    // Must come before front(), which is undefined on an empty deque. Code that draws more often
    // than the script foresees therefore keeps running on the lowest possible sample.
    if (samples_.empty()) return 0;
    double s = samples_.front();
    samples_.pop_front();
    return s;
  }

 private:
  std::deque<double> samples_;
};

class InventoryUtilityTest : public invtest::InventoryTest {
 protected:
  // Brings the registry to five weapons, of which the character holds one. The counts of 5 and 4
  // in the availability test rest on this.
  void SetUp() override {
    InventoryTest::SetUp();
    registry->AddWeapon(EWeapon::Revolver);
    registry->AddWeapon(EWeapon::Katana);
  }
  void TearDown() override {
    ChallengesTracker::modifierNames.clear();
    MyRandom::random.reset();
    RunUnlockables::availableItems.reset();
    RunUnlockables::banishedItems.reset();
    RunUnlockables::banishedUpgradables.reset();
    RunUnlockables::numItemsPickedupThisRun.reset();
    InventoryTest::TearDown();
  }

  // The run's inventory on a stage player with a game manager, so levels and slots read it.
  PlayerInventory& OnStage() {
    engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    // The character's stat modifiers have to be in place by now, because the inventory computes
    // its stats on construction.
    shared = std::make_shared<PlayerInventory>(character, false);
    player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    // Fixture and player share one inventory, so a change made through shared is what the static
    // functions read.
    player->inventory = shared;
    return *shared;
  }
  // Needs OnStage first, as shared is null until then.
  void Hold(EWeapon weapon) { shared->weaponInventory->AddWeapon(registry->data.GetWeapon(weapon).get(), nullptr); }
  // Every tome gets the same small modifier, since the tests look only at which tomes are offered
  // and how many.
  std::shared_ptr<TomeData> Tome(ETome id) { return registry->AddTome(id, EStat::MaxHealth, EStatModifyType::Flat, 1); }

  // Call this before RunUnlockables::OnNewRunStarted, which builds the run's pools from the
  // registered items.
  std::shared_ptr<ItemData> Item(EItem id, EItemRarity rarity) {
    auto item = std::make_shared<ItemData>();
    item->eItem = id;
    item->rarity = rarity;
    item->inItemPool = true;
    registry->data.unsortedItems.push_back(item);
    registry->data.itemData.Add(id, item);
    return item;
  }

  // Reduces an offer to object addresses, ignoring order. A duplicate pick collapses, so a set
  // smaller than the offer reveals it.
  static std::set<const void*> Set(const std::vector<std::shared_ptr<IUpgradable>>& offer) {
    std::set<const void*> out;
    for (const auto& u : offer) out.insert(u.get());
    return out;
  }
  // The cast to IUpgradable comes before the conversion to void, because a base subobject may sit
  // at another address than the whole weapon. Set stores IUpgradable addresses, and the two must
  // be comparable.
  const void* Weapon(EWeapon id) { return static_cast<const IUpgradable*>(registry->data.GetWeapon(id).get()); }

  std::shared_ptr<PlayerInventory> shared;
  MyPlayer* player = nullptr;
};

TEST_F(InventoryUtilityTest, SlotsAreTwoOfEachAndOneUnderMinimalist) {
  OnStage();
  EXPECT_EQ(InventoryUtility::GetNumAvailableWeaponSlots(), 2);
  EXPECT_EQ(InventoryUtility::GetNumAvailableTomeSlots(), 2);
  EXPECT_TRUE(InventoryUtility::CanUnlockWeapons()) << "the starting weapon fills one of two";
  // Inserted after the stage is built and still effective, so the limits are worked out on each
  // call. With one weapon held, 1 of 2 slots left room; now 1 of 1 does not, while 0 of 1 tomes
  // does.
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_MINIMALIST);
  EXPECT_EQ(InventoryUtility::GetNumAvailableWeaponSlots(), 1);
  EXPECT_EQ(InventoryUtility::GetNumAvailableTomeSlots(), 1);
  EXPECT_FALSE(InventoryUtility::CanUnlockWeapons());
  EXPECT_TRUE(InventoryUtility::CanUnlockTomes());
}

TEST_F(InventoryUtilityTest, BoughtSlotLevelsAddSlotsExceptUnderMinimalist) {
  testsupport::TestSaves saves;
  registry->AddShopItem(EShopItem::Weapons, 2);
  registry->AddShopItem(EShopItem::Tomes, 2);
  // One bought level on the base of two gives three weapon slots. Tomes are registered in the shop
  // but have no level, so they stay at two. Minimalist then replaces the sum rather than
  // subtracting from it, giving 1.
  saves.SetShopLevel(EShopItem::Weapons, 1);
  OnStage();
  EXPECT_EQ(InventoryUtility::GetNumAvailableWeaponSlots(), 3);
  EXPECT_EQ(InventoryUtility::GetNumAvailableTomeSlots(), 2) << "no tome slot bought";
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_MINIMALIST);
  EXPECT_EQ(InventoryUtility::GetNumAvailableWeaponSlots(), 1);
}

TEST_F(InventoryUtilityTest, WithEverySlotFullOnlyHeldWeaponsBelowTheirMaximumAreOffered) {
  OnStage();  // the fire staff
  Hold(EWeapon::Axe);
  auto offer = InventoryUtility::GetRandomUpgrades();
  EXPECT_EQ(offer.size(), 2u) << "no free weapon slot and no tomes: only the two held weapons";
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Set(offer), (std::set<const void*>{Weapon(EWeapon::FireStaff), Weapon(EWeapon::Axe)}));

  // At its maximum a weapon is never offered, even with nothing else left.
  shared->weaponInventory->GetWeapon(EWeapon::FireStaff)->level = InventoryUtility::GetWeaponMaxLevel();
  offer = InventoryUtility::GetRandomUpgrades();
  EXPECT_EQ(Set(offer), (std::set<const void*>{Weapon(EWeapon::Axe)}));
  shared->weaponInventory->GetWeapon(EWeapon::Axe)->level = InventoryUtility::GetWeaponMaxLevel();
  // With no candidate left the offer is an empty list, without null or filler entries, so callers
  // have to cope with zero choices.
  EXPECT_TRUE(InventoryUtility::GetRandomUpgrades().empty());
}

TEST_F(InventoryUtilityTest, EachPickIsAnUpgradeWithChanceOneInTheOffersSize) {
  OnStage();
  Hold(EWeapon::Axe);  // two held, no weapon slot left
  // Five tomes beside two held weapons let an offer reach three distinct entries even if no pick
  // is an upgrade.
  for (ETome t : {ETome::Damage, ETome::Cooldown, ETome::Size, ETome::Quantity, ETome::Knockback}) Tome(t);
  const std::set<const void*> held{Weapon(EWeapon::FireStaff), Weapon(EWeapon::Axe)};

  // The choice compares one draw with 1/3: just below picks a held weapon, just above a new tome.
  struct Case {
    double draw;
    bool upgrade;
  };
  for (const Case c : {Case{0.3333, true}, Case{0.3334, false}}) {
    // Only the first choice is scripted; later samples are 0, which is why just offer[0] is
    // checked.
    MyRandom::random = std::make_unique<ScriptedRandom>(std::deque<double>{c.draw});
    auto offer = InventoryUtility::GetRandomUpgrades();
    ASSERT_EQ(offer.size(), 3u);
    EXPECT_EQ(held.count(offer[0].get()) == 1, c.upgrade) << c.draw;
  }

  // Over many offers each pick is an upgrade one time in three while held candidates remain.
  MyRandom::random = std::make_unique<engine::SystemRandom>(12345);
  int firstUpgrades = 0, upgrades = 0;
  const int offers = 30000;
  for (int i = 0; i < offers; ++i) {
    auto offer = InventoryUtility::GetRandomUpgrades();
    ASSERT_EQ(offer.size(), 3u);
    ASSERT_EQ(Set(offer).size(), 3u) << "no candidate twice";
    firstUpgrades += held.count(offer[0].get()) ? 1 : 0;
    for (const auto& u : offer) upgrades += held.count(u.get()) ? 1 : 0;
  }
  // The standard error for 30000 offers is about 0.0027, so 0.01 leaves room for chance while the
  // fixed seed keeps the result repeatable.
  EXPECT_NEAR(static_cast<double>(firstUpgrades) / offers, 1.0 / 3, 0.01);
  // Three upgrade rolls in a row (1 in 27) can yield only two upgrades, so the one-in-three rule
  // puts the mean near 1 - 1/27 = 0.963.
  EXPECT_LT(static_cast<double>(upgrades) / offers, 2.0) << "two held candidates at most";
}

TEST_F(InventoryUtilityTest, AvailableWeaponsKeepHeldOnesAndDropBanishedOnes) {
  OnStage();
  auto tome = Tome(ETome::Damage);
  // A held weapon the player has since switched off stays offerable for upgrades.
  registry->data.GetWeapon(EWeapon::FireStaff)->isEnabled = false;
  auto weapons = UnlockUtility::GetAvailableWeapons();
  EXPECT_NE(std::find(weapons.begin(), weapons.end(), registry->data.GetWeapon(EWeapon::FireStaff)), weapons.end());
  EXPECT_EQ(weapons.size(), 5u);

  RunUnlockables::OnNewRunStarted();
  RunUnlockables::BanishUpgradable(registry->data.GetWeapon(EWeapon::Bow).get());
  RunUnlockables::BanishUpgradable(tome.get());
  weapons = UnlockUtility::GetAvailableWeapons();
  EXPECT_EQ(std::find(weapons.begin(), weapons.end(), registry->data.GetWeapon(EWeapon::Bow)), weapons.end());
  EXPECT_EQ(weapons.size(), 4u);
  EXPECT_TRUE(UnlockUtility::GetAvailableTomes().empty());

  // "no_weapons": no weapon at all, not even a held one; tomes still come.
  RunUnlockables::OnNewRunStarted();
  // The new run just started has lifted both bans, so the tome counts again. With weapons ruled
  // out it is the only candidate, and the offer shrinks to one instead of being padded.
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_NO_WEAPONS);
  EXPECT_TRUE(UnlockUtility::GetAvailableWeapons().empty());
  EXPECT_EQ(UnlockUtility::GetAvailableTomes().size(), 1u);
  auto offer = InventoryUtility::GetRandomUpgrades();
  ASSERT_EQ(offer.size(), 1u);
  EXPECT_EQ(offer[0].get(), static_cast<const IUpgradable*>(tome.get()));
}

TEST_F(InventoryUtilityTest, TheMoaiOffersTwoOrThreeItemsAndOnlyLegendariesInModeThree) {
  OnStage();
  // Running ids give 16 distinct items, four per rarity. Which enum names they fall on does not
  // matter here.
  int id = 0;
  for (EItemRarity r : {EItemRarity::Common, EItemRarity::Rare, EItemRarity::Epic, EItemRarity::Legendary})
    for (int i = 0; i < 4; ++i) Item(static_cast<EItem>(id++), r);
  RunUnlockables::OnNewRunStarted();
  MyRandom::random = std::make_unique<engine::SystemRandom>(7);
  engine::Random::InitState(7);
  for (int mode = 0; mode <= 3; ++mode) {
    for (int i = 0; i < 200; ++i) {
      auto items = InventoryUtility::GetRandomItemsMoai(mode);
      ASSERT_EQ(items.size(), mode == 0 ? 2u : 3u) << mode;
      std::set<const ItemData*> distinct;
      for (const auto& item : items) distinct.insert(item.get());
      EXPECT_EQ(distinct.size(), items.size()) << "one screen never shows an item twice";
      if (mode == 3) {
        for (const auto& item : items) EXPECT_EQ(item->rarity, EItemRarity::Legendary);
      }
    }
  }
  EXPECT_EQ((*RunUnlockables::availableItems)[EItemRarity::Legendary].size(), 4u) << "draws leave the pools alone";

  // An empty pool makes its draw yield nothing.
  (*RunUnlockables::availableItems)[EItemRarity::Legendary].resize(2);
  // Three draws without repeats from a pool of two: the third finds nothing and is dropped.
  EXPECT_EQ(InventoryUtility::GetRandomItemsMoai(3).size(), 2u);
}

// The moai scales the player's luck by its mode (x0.5, x1, x1.5), the merchant always by 0.5: the
// share of Legendary draws follows the luck-shifted item weights at that luck.
TEST_F(InventoryUtilityTest, TheMoaiAndTheMerchantScaleThePlayersLuck) {
  character->statModifiers.push_back(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 2));
  OnStage();
  const float luck = PlayerStats::GetStat(EStat::Luck);
  // Luck has to be large enough for the factors 0.5, 1 and 1.5 to give clearly different shares.
  ASSERT_GT(luck, 1.5f);
  int id = 0;
  for (EItemRarity r : {EItemRarity::Common, EItemRarity::Rare, EItemRarity::Epic, EItemRarity::Legendary})
    for (int i = 0; i < 4; ++i) Item(static_cast<EItem>(id++), r);
  RunUnlockables::OnNewRunStarted();
  // Computes the expected share from the base weights. CalculateRarityWeights changes the array in
  // place, and its last entry is compared directly with a fraction of items, so the weights must
  // come back normalised to a sum of one.
  auto legendaryShare = [](float atLuck) {
    std::array<float, 4> w{70, 15, 6, 1.5f};
    Rarity::CalculateRarityWeights(w, atLuck);
    return static_cast<double>(w[3]);
  };
  MyRandom::random = std::make_unique<engine::SystemRandom>(11);
  engine::Random::InitState(11);
  struct Case {
    int mode;  // -1: the merchant with no floor
    float luckFactor;
  };
  for (const Case c : {Case{0, 0.5f}, Case{1, 1.0f}, Case{2, 1.5f}, Case{-1, 0.5f}}) {
    int legendary = 0, items = 0;
    for (int i = 0; i < 20000; ++i) {
      auto drawn = c.mode < 0 ? InventoryUtility::GetRandomItemsShadyGuy(EItemRarity::Common)
                              : InventoryUtility::GetRandomItemsMoai(c.mode);
      for (const auto& item : drawn) legendary += item->rarity == EItemRarity::Legendary ? 1 : 0;
      items += static_cast<int>(drawn.size());
    }
    EXPECT_NEAR(static_cast<double>(legendary) / items, legendaryShare(luck * c.luckFactor), 0.004) << c.mode;
  }
  // The gap of 0.02 is five times the tolerance above, so modes 0 and 2 cannot pass for each
  // other.
  EXPECT_GT(legendaryShare(luck * 1.5f), legendaryShare(luck * 0.5f) + 0.02) << "the cases can tell the modes apart";
}

TEST_F(InventoryUtilityTest, TheMerchantNeverOffersBelowItsRarity) {
  OnStage();
  int id = 0;
  for (EItemRarity r : {EItemRarity::Common, EItemRarity::Rare, EItemRarity::Epic, EItemRarity::Legendary})
    for (int i = 0; i < 4; ++i) Item(static_cast<EItem>(id++), r);
  RunUnlockables::OnNewRunStarted();
  engine::Random::InitState(3);
  for (EItemRarity floor : {EItemRarity::Common, EItemRarity::Rare, EItemRarity::Epic, EItemRarity::Legendary}) {
    std::set<EItemRarity> seen;
    for (int i = 0; i < 300; ++i) {
      auto items = InventoryUtility::GetRandomItemsShadyGuy(floor);
      EXPECT_EQ(items.size(), 3u);
      for (const auto& item : items) {
        // Relies on the enum values rising from Common to Legendary.
        EXPECT_GE(item->rarity, floor);
        seen.insert(item->rarity);
      }
    }
    EXPECT_EQ(seen.count(floor), 1u) << "the floor itself is offered";
  }
}

TEST_F(InventoryUtilityTest, TheGoldenRingReachesTheMerchantOnlyOnALowEngineDraw) {
  OnStage();
  Item(EItem::GoldenRing, EItemRarity::Legendary);
  RunUnlockables::OnNewRunStarted();
  // Seeds whose first engine draw is at most 0.0025 and above it.
  int low = -1, high = -1;
  // About one seed in 400 draws that low, so the search normally ends long before its limit.
  for (int seed = 0; seed < 100000 && (low < 0 || high < 0); ++seed) {
    engine::Random::InitState(seed);
    (engine::Random::value() <= 0.0025f ? low : high) = seed;
  }
  ASSERT_GE(low, 0);
  // Reseeding replays the probed value as the first engine draw inside the call, so nothing may
  // draw in between.
  engine::Random::InitState(low);
  auto items = InventoryUtility::GetRandomItemsShadyGuy(EItemRarity::Legendary);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->eItem, EItem::GoldenRing);
  engine::Random::InitState(high);
  EXPECT_TRUE(InventoryUtility::GetRandomItemsShadyGuy(EItemRarity::Legendary).empty());
  // The ring was withheld from that offer only; the pool itself must not lose it.
  EXPECT_EQ(RunUnlockables::availableItems->at(EItemRarity::Legendary).size(), 1u) << "the run's pool keeps it";
}

TEST_F(InventoryUtilityTest, AWeaponsOfferCountsThePlayersAnvilsThroughTheStage) {
  OnStage();
  auto axe = registry->data.GetWeapon(EWeapon::Axe);
  axe->upgradeData = std::make_shared<UpgradeData>();
  // Four modifiers exceed the largest offer expected, so the sizes 2 and 3 come from the offer
  // rule and not from a shortage.
  for (EStat s : {EStat::DamageMultiplier, EStat::AttackSpeed, EStat::SizeMultiplier, EStat::Projectiles})
    axe->upgradeData->upgradeModifiers.push_back(MakeStatModifier(s, EStatModifyType::Addition, 0.1f));
  EXPECT_EQ(axe->GetUpgradeOffer(ERarity::Rare).size(), 2u);
  shared->itemInventory->AddItem(EItem::Anvil, 1);
  ASSERT_EQ(shared->itemInventory->GetAmount(EItem::Anvil), 1);
  // One anvil raises the offer from two to three.
  EXPECT_EQ(axe->GetUpgradeOffer(ERarity::Rare).size(), 3u);
  StatModifierList legendary = axe->GetUpgradeOffer(ERarity::Legendary);
  ASSERT_EQ(legendary.size(), 3u);
  // Legendary doubles the base modification of 0.1 to 0.2, while the count stays at three.
  for (const auto& m : legendary) EXPECT_FLOAT_EQ(m->modification, 0.2f);
}

}  // namespace
