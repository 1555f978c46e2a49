#include "progression/my_achievements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/progression_data.h"
#include "core/data/unlockable_base.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "support/game_statics.h"

namespace {

class TestUnlockable : public UnlockableBase {
 public:
  std::shared_ptr<MyAchievement> requirement;
  const UnlockableBase* purchaseRequirement = nullptr;
  std::string internalName = "test_unlockable";
  std::string GetIcon() const override { return ""; }
  const MyAchievement* GetUnlockRequirement() const override { return requirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return purchaseRequirement; }
  std::string GetUnlockableTypeDisplayString() const override { return "Item"; }
  std::string GetInternalName() const override { return internalName; }
};

class MyAchievementsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    SaveManager::Instance = nullptr;
    SaveManager::loaded = false;
    saves = std::make_unique<SaveManager>();
    saves->Init();
    saves->progression = std::make_shared<ProgressionSaveFile>();
    DataManager::Instance = &data;
  }
  void TearDown() override {
    MyAchievements::Cleanup();
    DataManager::Instance = nullptr;
    saves.reset();
    SaveManager::loaded = false;
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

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

TEST_F(MyAchievementsTest, UnknownOrDisabledNamesChangeNothing) {
  Achievement("a_off", false);
  EXPECT_FALSE(MyAchievements::TryUnlock("a_missing"));
  EXPECT_FALSE(MyAchievements::TryUnlock("a_off"));
  EXPECT_EQ(saves->progression->achievements.size(), 0u);
  EXPECT_FALSE(MyAchievements::hasUnsavedChanges);
}

TEST_F(MyAchievementsTest, ADisabledAchievementIsUnlockedButNotDone) {
  auto off = Achievement("a_off", false);
  EXPECT_TRUE(MyAchievements::IsUnlocked(off.get()));
  EXPECT_TRUE(MyAchievements::IsUnlocked(static_cast<const MyAchievement*>(nullptr)));
  EXPECT_FALSE(MyAchievements::IsAchievementDone("a_off"));
}

TEST_F(MyAchievementsTest, UnlockableRequirements) {
  auto done = Achievement("a_done");
  MyAchievements::TryUnlock("a_done");
  TestUnlockable bought;
  bought.price = 10;
  bought.internalName = "bought";
  TestUnlockable locked;
  locked.requirement = done;
  locked.purchaseRequirement = &bought;

  std::string text;
  EXPECT_FALSE(MyAchievements::IsUnlocked(&locked, &text)) << "the required purchase is missing";
  EXPECT_NE(text.find("<color=#0ceb2d>* "), std::string::npos) << text;
  EXPECT_NE(text.find("<color=#ff6a38>* Purchase Item - "), std::string::npos) << text;

  saves->progression->purchases.Add("bought");
  EXPECT_TRUE(MyAchievements::IsUnlocked(&locked, &text));

  TestUnlockable free;
  EXPECT_TRUE(MyAchievements::IsPurchased(&free)) << "price 0 counts as bought";
  EXPECT_TRUE(MyAchievements::IsAvailable(&free));
  free.isEnabled = false;
  EXPECT_FALSE(MyAchievements::IsUnlocked(&free, &text));
  EXPECT_EQ(text, "Available in the full release");
  EXPECT_FALSE(MyAchievements::IsAvailable(&free));
}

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
  saves->progression->inactivated.Add(fixed.internalName);
  EXPECT_TRUE(MyAchievements::IsActivated(&fixed));
}

}  // namespace
