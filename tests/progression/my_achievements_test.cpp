/*
 * Checks the static MyAchievements functions against a small registry and an in-memory progression
 * file. The fixture installs both behind the global instance pointers before each test, and tests
 * add quests through its helper. State is then changed either through TryUnlock or by writing
 * straight into the progression's sets, and the functions are asked what is unlocked, bought,
 * available, visible or complete. The larger tests run tables of rows, and some finish by taking
 * the saves or the registry away to pin the answers given without them. Two tests call
 * MyAchievements::Init first, because their checks depend on the hooks it sets up.
 */
#include "progression/my_achievements.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/data/unlockable_base.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "progression/challenge_data.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "support/game_statics.h"

namespace {

// A bare unlockable whose two requirements a test sets directly. Left as constructed it has no
// requirement and price 0, which makes it the free item of several tests; price and isEnabled come
// from the base class.
class TestUnlockable : public UnlockableBase {
 public:
  // Owned here, while GetUnlockRequirement hands out a raw pointer that is valid only as long as
  // this object keeps the quest.
  std::shared_ptr<MyAchievement> requirement;
  // Not owned: the item pointed to has to outlive this object, so tests declare it first.
  const UnlockableBase* purchaseRequirement = nullptr;
  // The key under which purchases and inactivated hold the item. Every instance starts with the
  // same name, so two of them in one test share their recorded state.
  std::string internalName = "test_unlockable";
  std::string GetIcon() const override { return ""; }
  const MyAchievement* GetUnlockRequirement() const override { return requirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return purchaseRequirement; }
  std::string GetUnlockableTypeDisplayString() const override { return "Item"; }
  std::string GetInternalName() const override { return internalName; }
};

class MyAchievementsTest : public testing::Test {
 protected:
  // The old manager pointer and loaded flag are cleared before a new SaveManager is made, so
  // nothing of an earlier test's saves carries over.
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    DataServices::Reset();
    SaveManager::Instance = nullptr;
    SaveManager::loaded = false;
    saves = std::make_unique<SaveManager>();
    saves->Init();
    // Has to follow Init: whatever Init left as the progression is replaced with an empty file, so
    // a test starts with nothing completed, bought or claimed.
    saves->progression = std::make_shared<ProgressionSaveFile>();
    // The global only points at the fixture's member and owns nothing, so TearDown has to clear it
    // before the fixture dies.
    DataManager::Instance = &data;
  }
  // Cleanup runs first, while the registry and the saves still exist; the globals are cleared
  // after it. A test may already have dropped saves itself, and resetting an empty unique_ptr does
  // nothing.
  void TearDown() override {
    MyAchievements::Cleanup();
    DataServices::Reset();
    DataManager::Instance = nullptr;
    saves.reset();
    SaveManager::loaded = false;
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

  // Puts the same record into the by-name map and the flat list, so a later change through the
  // returned pointer shows in both. A ChallengeData has to be registered by hand, since this makes
  // plain MyAchievement objects.
  std::shared_ptr<MyAchievement> Achievement(const std::string& name, bool enabled = true) {
    auto a = std::make_shared<MyAchievement>();
    a->internalName = name;
    a->isEnabled = enabled;
    data.achievementsData[name] = a;
    data.unsortedAchievements.push_back(a);
    return a;
  }

  DataManager data;
  std::unique_ptr<SaveManager> saves;
};

// The order list proves two things at once: the attempt is announced before the unlock, and the
// second call, which returns false, announces neither, since two calls leave just two entries.
TEST_F(MyAchievementsTest, TryUnlockRecordsOnceAndAnnounces) {
  auto a = Achievement("a_first");
  std::vector<std::string> order;
  MyAchievements::A_TryUnlock.AddLambda([&](const std::string& n) { order.push_back("try:" + n); });
  MyAchievements::A_Unlocked.AddLambda([&](const MyAchievement* u) {
    EXPECT_EQ(u, a.get());
    order.push_back("unlocked");
  });

  EXPECT_TRUE(MyAchievements::TryUnlock("a_first"));
  EXPECT_TRUE(saves->progression->achievements.Contains("a_first"));
  EXPECT_TRUE(MyAchievements::hasUnsavedChanges);
  EXPECT_FALSE(MyAchievements::TryUnlock("a_first")) << "already completed";
  EXPECT_EQ(order, (std::vector<std::string>{"try:a_first", "unlocked"}));
}

// A refused name must leave no trace: neither a record nor the unsaved flag, which would otherwise
// ask for a save with nothing new in it.
TEST_F(MyAchievementsTest, UnknownOrDisabledNamesChangeNothing) {
  Achievement("a_off", false);
  EXPECT_FALSE(MyAchievements::TryUnlock("a_missing"));
  EXPECT_FALSE(MyAchievements::TryUnlock("a_off"));
  EXPECT_EQ(saves->progression->achievements.size(), 0u);
  EXPECT_FALSE(MyAchievements::hasUnsavedChanges);
}

// The two questions differ on purpose. A disabled or null quest counts as unlocked, so it can't
// block what requires it, while being done needs an actual completion record.
TEST_F(MyAchievementsTest, ADisabledAchievementIsUnlockedButNotDone) {
  auto off = Achievement("a_off", false);
  EXPECT_TRUE(MyAchievements::IsUnlocked(off.get()));
  // The cast names the achievement overload, since IsUnlocked also takes unlockables.
  EXPECT_TRUE(MyAchievements::IsUnlocked(static_cast<const MyAchievement*>(nullptr)));
  EXPECT_FALSE(MyAchievements::IsAchievementDone("a_off"));
}

TEST_F(MyAchievementsTest, UnlockableRequirements) {
  // Stands in for the translation tables: two keys have a text, and any other gives its fallback
  // or, when that is empty, the key itself. TearDown's DataServices::Reset ends its use.
  DataServices::localize = [](std::string_view, std::string_view key, std::string_view fallback) {
    if (key == "a_done_DESC") return std::string("Complete {value} runs");
    if (key == "Bow_NAME") return std::string("Bow");
    return std::string(fallback.empty() ? key : fallback);
  };
  auto done = Achievement("a_done");
  done->localizedDescription = {"Achievements", "a_done_DESC"};
  // Fills {value} in the description with a thousands separator, so 1200 appears as 1,200.
  done->targetValue = 1200;
  MyAchievements::TryUnlock("a_done");
  WeaponData bought;
  bought.eWeapon = EWeapon::Bow;
  // A price above 0 is what makes the weapon something to buy; at 0 it would count as bought and
  // the requirement would be met at once.
  bought.price = 10;
  bought.localizedName = {"Weapons", "Bow_NAME"};
  TestUnlockable locked;
  locked.requirement = done;
  locked.purchaseRequirement = &bought;

  // Starts with old content to show that the call replaces the text instead of appending to it.
  std::string text = "stale";
  EXPECT_FALSE(MyAchievements::IsUnlocked(&locked, &text)) << "the required purchase is missing";
  // One line per requirement, the quest first and the purchase second. #0ceb2d marks a met one and
  // #ff6a38 an unmet one, so after the purchase below only the second line's colour changes.
  EXPECT_EQ(text, "<color=#0ceb2d>* Complete 1,200 runs\n<color=#ff6a38>* Purchase Weapon - Bow\n");

  saves->progression->purchases.Add(bought.GetInternalName());
  EXPECT_TRUE(MyAchievements::IsUnlocked(&locked, &text));
  EXPECT_EQ(text, "<color=#0ceb2d>* Complete 1,200 runs\n<color=#0ceb2d>* Purchase Weapon - Bow\n");

  TestUnlockable free;
  EXPECT_TRUE(MyAchievements::IsUnlocked(&free, &text)) << "no requirement at all";
  EXPECT_EQ(text, "");
  EXPECT_TRUE(MyAchievements::IsPurchased(&free)) << "price 0 counts as bought";
  EXPECT_TRUE(MyAchievements::IsAvailable(&free));
  // Unlike a disabled quest, which counts as unlocked, a disabled unlockable is locked even
  // without any requirement.
  free.isEnabled = false;
  EXPECT_FALSE(MyAchievements::IsUnlocked(&free, &text));
  EXPECT_EQ(text, "Available in the full release");
  EXPECT_FALSE(MyAchievements::IsAvailable(&free));
}

// The item is unlocked and bought throughout, so the switch alone turns IsAvailable from true to
// false.
TEST_F(MyAchievementsTest, SwitchedOffUnlockablesAreNotAvailable) {
  auto req = Achievement("a_req");
  MyAchievements::TryUnlock("a_req");
  TestUnlockable item;
  item.price = 4;
  item.requirement = req;
  saves->progression->purchases.Add(item.internalName);
  EXPECT_TRUE(MyAchievements::IsAvailable(&item));
  saves->progression->inactivated.Add(item.internalName);
  EXPECT_FALSE(MyAchievements::IsAvailable(&item));
  TestUnlockable fixed;  // not switchable: no price, no requirement
  // Both objects carry the default name, so item's entry already covers this one. It still counts
  // as activated, because the inactivated set is ignored for something that can't be switched.
  saves->progression->inactivated.Add(fixed.internalName);
  EXPECT_TRUE(MyAchievements::IsActivated(&fixed));
}

TEST_F(MyAchievementsTest, VisibilityInTheQuestTabs) {
  MyAchievements::Init();  // the data assets' unlock test of an unlockable
  // The gate of the skin rows: Fox is unlocked once a_fox is in the completed set.
  auto foxQuest = Achievement("a_fox");
  auto fox = std::make_shared<CharacterData>();
  fox->eCharacter = ECharacter::Fox;
  fox->achievementRequirement = foxQuest;
  data.characterData.Add(ECharacter::Fox, fox);
  SkinData foxSkin;
  foxSkin.character = ECharacter::Fox;
  // Cl4nk is never added to characterData, so this skin has no character record to ask and its
  // quest stays out of sight.
  SkinData strangerSkin;
  strangerSkin.character = ECharacter::Cl4nk;
  auto desertQuest = Achievement("a_desert");
  auto desert = std::make_shared<MapData>();
  desert->eMap = EMap::Desert;
  desert->achievementRequirement = desertQuest;
  data.maps.push_back(desert);

  // One case: shape changes the fresh record, then progress changes the fresh progression file,
  // and IsVisible is asked last.
  struct Row {
    const char* what;
    std::function<void(MyAchievement&)> shape;
    std::function<void()> progress;
    bool visible;
    // Must be true for each row that uses the challenge lambda, which casts the record to
    // ChallengeData; on a plain MyAchievement that cast would be undefined behaviour.
    bool challengeRecord = false;
  };
  auto challenge = [](MyAchievement& a) {
    auto& c = static_cast<ChallengeData&>(a);
    c.map = EMap::Desert;
    c.tier = 1;
  };
  const Row rows[] = {
      {"a plain quest", [](MyAchievement&) {}, [] {}, true},
      {"disabled", [](MyAchievement& a) { a.isEnabled = false; }, [] {}, false},
      {"a secret one, open", [](MyAchievement& a) { a.isHidden = true; }, [] {}, false},
      {"a secret one, completed", [](MyAchievement& a) { a.isHidden = true; },
       [&] { saves->progression->achievements.Add("a_row"); }, true},
      {"a skin's quest, its character locked",
       [&](MyAchievement& a) {
         a.achievementType = EAchievementType::Skins;
         a.unlockable = &foxSkin;
       },
       [] {}, false},
      {"a skin's quest, its character unlocked",
       [&](MyAchievement& a) {
         a.achievementType = EAchievementType::Skins;
         a.unlockable = &foxSkin;
       },
       [&] { saves->progression->achievements.Add("a_fox"); }, true},
      {"a skin's quest, its character not in the registry",
       [&](MyAchievement& a) {
         a.achievementType = EAchievementType::Skins;
         a.unlockable = &strangerSkin;
       },
       [] {}, false},
      {"a challenge, its map locked", challenge,
       [&] { saves->progression->menuMeta.SetTierCompletion(EMap::Desert, 1); }, false, true},
      {"a challenge, its map open, its tier not won", challenge,
       [&] {
         saves->progression->achievements.Add("a_desert");
         // The challenge asks for tier 1 and only tier 0 is won, so the open map isn't enough. The
         // next row wins tier 1 and the quest appears.
         saves->progression->menuMeta.SetTierCompletion(EMap::Desert, 0);
       },
       false, true},
      {"a challenge, its map open and its tier won", challenge,
       [&] {
         saves->progression->achievements.Add("a_desert");
         saves->progression->menuMeta.SetTierCompletion(EMap::Desert, 1);
       },
       true, true},
      {"a plain record under the challenges tab",
       [](MyAchievement& a) { a.achievementType = EAchievementType::Challenges; }, [] {}, false},
  };
  for (const Row& row : rows) {
    // Replaced for each row, before progress runs, so that completions and tiers of earlier rows
    // can't open this one. The lambdas reach the file through saves, so they write into the new
    // one.
    saves->progression = std::make_shared<ProgressionSaveFile>();
    std::unique_ptr<MyAchievement> a =
        row.challengeRecord ? std::make_unique<ChallengeData>() : std::make_unique<MyAchievement>();
    // The name that the completed secret's row adds to the completed set. The record itself is
    // never registered.
    a->internalName = "a_row";
    row.shape(*a);
    row.progress();
    EXPECT_EQ(a->IsVisible(), row.visible) << row.what;
  }
}

// Builds seven quests that differ in target, type and visibility, so each total below tells which
// of them were counted.
TEST_F(MyAchievementsTest, CountsAndValueChecks) {
  MyAchievements::Init();
  auto runs = Achievement("a_runs");
  runs->targetValue = 10;
  runs->achievementType = EAchievementType::Weapons;
  auto fraction = Achievement("a_fraction");
  fraction->targetValueFloat = 0.5f;
  fraction->achievementType = EAchievementType::Weapons;
  auto worded = Achievement("a_worded");
  worded->targetValueString = "all";
  auto noTarget = Achievement("a_none");
  noTarget->achievementType = EAchievementType::Weapons;
  auto secret = Achievement("a_secret");
  secret->isHidden = true;
  secret->achievementType = EAchievementType::Weapons;
  Achievement("a_off", false)->achievementType = EAchievementType::Weapons;
  auto challenge = std::make_shared<ChallengeData>();
  challenge->internalName = "a_challenge";
  data.unsortedAchievements.push_back(challenge);
  data.achievementsData["a_challenge"] = challenge;

  struct Check {
    const char* name;
    double value;
    bool met;
  };
  // a_runs has target 10, so 10 meets it and 9 doesn't. a_fraction passes at 0 although its float
  // target is 0.5, as this check doesn't compare against that one. A quest without any target
  // isn't met even by 1000.
  for (const Check& c :
       {Check{"a_runs", 10, true}, Check{"a_runs", 9, false}, Check{"a_fraction", 0, true},
        Check{"a_worded", -1, false}, Check{"a_none", 1000, false}, Check{"a_missing", 1000, false}})
    EXPECT_EQ(MyAchievements::CheckAchievementValue(c.name, c.value), c.met) << c.name << " at " << c.value;
  EXPECT_EQ(MyAchievements::GetAchievementTargetValue("a_runs"), 10);
  EXPECT_EQ(MyAchievements::GetAchievementTargetValueFloat("a_fraction"), 0.5f);
  EXPECT_EQ(MyAchievements::GetAchievementTargetValueFloat("a_missing"), 0.0f);

  // Enabled and not hidden in menus, the challenge among them: runs, fraction, worded, none, challenge.
  EXPECT_EQ(MyAchievements::NumTotalAchievements(), 5);
  for (const char* name : {"a_runs", "a_fraction", "a_secret"}) MyAchievements::TryUnlock(name);
  // Completed and claimed, so it drops out of the unclaimed number but stays in the completed one.
  saves->progression->claimedAchievements.Add("a_fraction");
  EXPECT_EQ(MyAchievements::NumCompletedAchievements(), 3);
  EXPECT_EQ(MyAchievements::NumTotalAchievements(), 6) << "a completed secret counts";
  EXPECT_FALSE(MyAchievements::AreAllQuestsCompleted());

  // Start at -1, a value no count can have, to show that all three are written.
  int completed = -1, total = -1, unclaimed = -1;
  MyAchievements::GetAchievementTypeProgress(EAchievementType::Weapons, completed, total, unclaimed);
  EXPECT_EQ(total, 4) << "runs, fraction, none and the completed secret; not the disabled one";
  EXPECT_EQ(completed, 3);
  EXPECT_EQ(unclaimed, 2) << "runs and the secret";

  // Together with the three above this completes all six that count; the disabled a_off isn't
  // needed.
  for (const char* name : {"a_worded", "a_none", "a_challenge"}) MyAchievements::TryUnlock(name);
  EXPECT_TRUE(MyAchievements::AreAllQuestsCompleted());

  // The global is cleared along with the object, so the functions meet no manager instead of a
  // destroyed one. The registry stays for now, which separates the answers without saves from
  // those without data.
  saves.reset();
  SaveManager::Instance = nullptr;
  TestUnlockable priced, free;
  priced.price = 4;
  EXPECT_FALSE(MyAchievements::IsPurchased(&priced)) << "no saves: nothing is bought";
  EXPECT_TRUE(MyAchievements::IsPurchased(&free)) << "but a free one needs no purchase";
  EXPECT_EQ(MyAchievements::NumCompletedAchievements(), 0);
  EXPECT_FALSE(MyAchievements::AreAllQuestsCompleted()) << "no saves";
  MyAchievements::GetAchievementTypeProgress(EAchievementType::Weapons, completed, total, unclaimed);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(unclaimed, 0);
  DataManager::Instance = nullptr;
  EXPECT_FALSE(MyAchievements::CheckAchievementValue("a_runs", 100)) << "no registry";
  EXPECT_EQ(MyAchievements::NumTotalAchievements(), 0);
  MyAchievements::GetAchievementTypeProgress(EAchievementType::Weapons, completed, total, unclaimed);
  EXPECT_EQ(total, 0);
}

// Expected rule, in order: without the Toggler nothing can be switched; with it, anything marked
// canAlwaysToggle can; otherwise only a weapon that has both a price and an unlock quest.
TEST_F(MyAchievementsTest, WhatThePlayerMaySwitchOffOnceTheTogglerIsBought) {
  auto quest = Achievement("a_quest");
  struct Row {
    const char* what;
    int toggler;
    std::function<std::unique_ptr<UnlockableBase>()> make;
    bool canToggle;
  };
  // Returns a factory, so each row builds its own object when it runs. The inner lambda copies the
  // arguments, because they are gone by the time make is called; capturing them by reference would
  // leave them dangling.
  auto weapon = [&](int price, bool withQuest, bool always = false) {
    return [=, this]() -> std::unique_ptr<UnlockableBase> {
      auto w = std::make_unique<WeaponData>();
      w->price = price;
      if (withQuest) w->AchievementRequirement = data.GetAchievement("a_quest");
      w->canAlwaysToggle = always;
      return w;
    };
  };
  // Always has a price and a quest, the pair that suffices for a weapon, so the unmarked row shows
  // that it doesn't for a character. The hat factory below does the same.
  auto character = [&](bool always) {
    return [=, this]() -> std::unique_ptr<UnlockableBase> {
      auto c = std::make_unique<CharacterData>();
      c->price = 10;
      c->achievementRequirement = data.GetAchievement("a_quest");
      c->canAlwaysToggle = always;
      return c;
    };
  };
  auto hat = [&](bool always) {
    return [=, this]() -> std::unique_ptr<UnlockableBase> {
      auto h = std::make_unique<HatData>();
      h->price = 10;
      h->unlockRequirement = data.GetAchievement("a_quest");
      h->canAlwaysToggle = always;
      return h;
    };
  };
  const Row rows[] = {
      {"no Toggler, even marked always", 0, weapon(10, true, true), false},
      {"marked always, with the Toggler", 1, weapon(0, false, true), true},
      {"a priced weapon with an unlock quest", 1, weapon(10, true), true},
      {"a free weapon with an unlock quest", 1, weapon(0, true), false},
      {"a priced weapon without a quest", 1, weapon(10, false), false},
      {"a character with both", 1, character(false), false},
      {"a character marked always", 1, character(true), true},
      {"a hat with both", 1, hat(false), false},
      {"a hat marked always", 1, hat(true), true},
  };
  for (const Row& row : rows) {
    // Set by each row, so none inherits the count of the one before.
    saves->progression->shopItems[EShopItem::Toggler] = row.toggler;
    const std::unique_ptr<UnlockableBase> u = row.make();
    EXPECT_EQ(MyAchievements::CanToggleActivation(u.get()), row.canToggle) << row.what;
  }
  EXPECT_FALSE(MyAchievements::CanToggleActivation(nullptr));
  // The last row left the Toggler at 1 and this weapon has price and quest, so it could be
  // switched; the false answers below come from the absent progression file and then the absent
  // manager alone.
  const std::unique_ptr<UnlockableBase> w = weapon(10, true)();
  saves->progression.reset();
  EXPECT_FALSE(MyAchievements::CanToggleActivation(w.get())) << "no progression file";
  saves.reset();
  SaveManager::Instance = nullptr;
  EXPECT_FALSE(MyAchievements::CanToggleActivation(w.get())) << "no save manager";
  (void)quest;
}

}  // namespace
