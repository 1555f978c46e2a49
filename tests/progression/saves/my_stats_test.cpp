#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/json/json.h"
#include "progression/saves/json_overlay.h"
#include "progression/saves/my_stats.h"
#include "saves_fixture.h"

namespace {

using savetest::Decrypted;
using savetest::ReadFile;
using savetest::SavesTest;

class MyStatsTest : public SavesTest {
 protected:
  void SetUp() override {
    SavesTest::SetUp();
    MyStats::clock = [] { return now; };
    now = 100.0f;
    NewManager();
    std::string reason, path;
    ASSERT_TRUE(manager->Load(0, false, reason, path)) << reason;
    MyStats::Init();
    SaveManager::A_StatsSaved.AddLambda([this] { ++saves; });
  }

  static inline float now = 0;
  int saves = 0;
};

TEST_F(MyStatsTest, StatisticsOnlyGrowUnlessForced) {
  std::vector<std::pair<std::string, float>> updates;
  MyStats::A_StatUpdated.AddLambda([&](const std::string& name, const MyStat& stat) {
    updates.emplace_back(name, stat.value);
    EXPECT_EQ(stat.name, name);
  });
  ASSERT_TRUE(MyStats::AddValue(EMyStat::kills, 10).ok());
  engine::Status refused = MyStats::AddValue("kills", -1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), "Cannot decrease statistic kills from 10 to 9");
  EXPECT_EQ(MyStats::GetStat("kills"), 10.0f);
  EXPECT_FALSE(MyStats::AddValue("kills", std::numeric_limits<float>::quiet_NaN()).ok());
  EXPECT_EQ(MyStats::GetStat("kills"), 10.0f);
  ASSERT_TRUE(MyStats::AddValue("kills", 0).ok());  // no change is not a decrease

  MyStats::SetValueForce("silver", 50);
  MyStats::SetValueForce("silver", 3);
  EXPECT_EQ(MyStats::GetStat("silver"), 3.0f);
  const std::vector<std::pair<std::string, float>> expected = {{"kills", 10}, {"kills", 10}, {"silver", 50}, {"silver", 3}};
  EXPECT_EQ(updates, expected);
}

TEST_F(MyStatsTest, RunTimeKillCountersAreCreatedOnFirstUseAndSaved) {
  EXPECT_FALSE(MyStats::HasStat("ghoulKills"));
  EXPECT_EQ(MyStats::GetStat("ghoulKills"), 0.0f);
  EXPECT_FALSE(MyStats::HasStat("ghoulKills"));  // reading creates nothing
  ASSERT_TRUE(MyStats::AddValue("ghoulKills", 2).ok());
  ASSERT_TRUE(manager->SaveStats());
  const std::string json = Decrypted(ReadFile(StatsPath()));
  EXPECT_NE(json.find("\"ghoulKills\": {\n      \"name\": \"ghoulKills\",\n      \"value\": 2.0\n    }"),
            std::string::npos)
      << json;
}

TEST(StatsSaveFile, OlderFilesGainNewNamesAndKeepUnknownOnes) {
  StatsSaveFile s;
  bool isNull = false;
  ASSERT_TRUE(saves::ReadDocument(R"({"stats": {"retiredStat": {"name": "retiredStat", "value": 4.5},
      "kills": {"name": "kills", "value": 12.0}}, "times": {"Crypt": 95.5}})", s, isNull).ok());
  s.Init();
  EXPECT_EQ(s.stats.size(), engine::EnumCount<EMyStat>() + 1);
  EXPECT_EQ(s.stats.Find("kills")->value, 12.0f);
  EXPECT_EQ(s.stats.Find("retiredStat")->value, 4.5f);
  EXPECT_EQ(s.stats.Find("birdoFlyingMinesKills")->value, 0.0f);
  EXPECT_EQ(*s.times.Find(ESpeedrunTime::Crypt), 95.5f);
  const std::string text = engine::json::WriteSave(s.ToJson());
  EXPECT_NE(text.find("\"retiredStat\""), std::string::npos);
  EXPECT_NE(text.find("\"times\": {\n    \"Crypt\": 95.5\n  }"), std::string::npos) << text;
  // File order first, then the missing members in value order.
  EXPECT_EQ(s.stats.Keys()[0], "retiredStat");
  EXPECT_EQ(s.stats.Keys()[2], "goldEarned");
}

TEST_F(MyStatsTest, PausesSaveAtMostOncePerCooldown) {
  ASSERT_TRUE(MyStats::AddValue(EMyStat::runs, 1).ok());
  MyTime::A_Pause.Raise(true);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(MyStats::hasUnsavedChanges);
  const std::string first = ReadFile(StatsPath());

  now += 2;
  ASSERT_TRUE(MyStats::AddValue(EMyStat::runs, 1).ok());
  MyTime::A_Pause.Raise(false);
  MyTime::A_Pause.Raise(true);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(ReadFile(StatsPath()), first);

  now += 2.9f;  // still inside the 5 s
  MyTime::A_Pause.Raise(true);
  EXPECT_EQ(saves, 1);
  now += 0.2f;  // 5.1 s after the save: the deferred change goes out now
  MyTime::A_Pause.Raise(false);
  EXPECT_EQ(saves, 1);  // a resume never saves
  MyTime::A_Pause.Raise(true);
  EXPECT_EQ(saves, 2);
  EXPECT_NE(Decrypted(ReadFile(StatsPath())).find("\"value\": 2.0"), std::string::npos);

  now += 10;
  MyTime::A_Pause.Raise(true);  // nothing changed since
  EXPECT_EQ(saves, 2);
}

TEST_F(MyStatsTest, UnsavedFlagClearsOnLoadAndSave) {
  ASSERT_TRUE(MyStats::AddValue(EMyStat::crits, 1).ok());
  EXPECT_TRUE(MyStats::hasUnsavedChanges);
  ASSERT_TRUE(manager->SaveStats());
  EXPECT_FALSE(MyStats::hasUnsavedChanges);
  ASSERT_TRUE(MyStats::AddValue(EMyStat::crits, 1).ok());
  manager->LoadNoSave();
  EXPECT_FALSE(MyStats::hasUnsavedChanges);
  MyStats::Cleanup();
  ASSERT_TRUE(MyStats::AddValue(EMyStat::crits, 1).ok());
  MyTime::A_Pause.Raise(true);
  EXPECT_TRUE(MyStats::hasUnsavedChanges);  // no longer listening
}

TEST_F(SavesTest, StatisticsWaitForTheSaves) {
  EXPECT_FALSE(MyStats::AddValue(EMyStat::kills, 1).ok());
  EXPECT_EQ(MyStats::GetStat("kills"), 0.0f);
  MyStats::SetValueForce("silver", 5);  // ignored, with a warning
  EXPECT_FALSE(warnings.empty());
}

}  // namespace
