/*
 * Drives the statistics tracker through the game's static events and checks the totals it keeps.
 * An event such as an enemy's death reaches the subscribed tracker, which adds to the run's totals
 * and to the lifetime stats inside the registered save manager. The tracker reads the player and
 * the stage through two static callbacks, which the fixture answers from its own fields. SetUp
 * therefore has to put the save file and data manager in place before events are raised, and
 * TearDown has to detach everything that points into the fixture.
 */
#include "progression/track_stats.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/progression_data.h"
#include "core/data/unlockable_base.h"
#include "core/run_state/run_state.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "progression/challenge_data.h"
#include "progression/my_achievements.h"
#include "progression/run_stats.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/stat_tracking_utility.h"
#include "support/game_statics.h"

namespace {

class TrackStatsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    SaveManager::Instance = nullptr;
    saves = std::make_unique<SaveManager>();
    saves->Init();
    // The two save files are created empty here rather than loaded, so lifetime totals start at
    // zero in every test.
    saves->progression = std::make_shared<ProgressionSaveFile>();
    saves->stats = std::make_unique<StatsSaveFile>();
    saves->stats->Init();
    DataManager::Instance = &data;
    TrackStats::Init();
    TrackStats::Init();  // twice: one count per event
    // Both callbacks read the fixture's fields at the time of the call, so a test changes the
    // player or the stage by assigning view or finalBossStage, with no need to subscribe again.
    TrackStats::playerView = [this] { return view; };
    RunState::isFinalBossStage = [this] { return finalBossStage; };
  }
  void TearDown() override {
    // The tracker's callbacks capture the fixture and DataManager::Instance points at one of its
    // members, so all of them are cleared before the fixture goes away.
    TrackStats::Cleanup();
    TrackStats::playerView = nullptr;
    RunState::isFinalBossStage = nullptr;
    MyAchievements::Cleanup();
    DataManager::Instance = nullptr;
    saves.reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

  // The run's totals that are not zero.
  static std::map<std::string, int> RunRows() {
    // Rows at zero are left out so that a test can compare the whole map: a row that was counted
    // by mistake shows up as an extra key. The map is empty while no run totals exist.
    std::map<std::string, int> rows;
    if (RunStats::stats)
      for (const auto& [key, v] : *RunStats::stats)
        if (v != 0) rows[key] = static_cast<int>(v);
    return rows;
  }

  Enemy* MakeEnemy(std::optional<EEnemy> kind, EEnemyFlag flags) {
    Enemy* e = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
    e->enemyFlag = flags;
    if (kind) {
      auto d = std::make_shared<EnemyData>();
      d->enemyName = *kind;
      // The enemy holds only a raw pointer to its data, so the fixture keeps the owning pointer
      // for as long as the test runs.
      kinds.push_back(d);
      e->enemyData = d.get();
    }
    return e;
  }

  DataManager data;
  std::unique_ptr<SaveManager> saves;
  // Empty means that there is no player; a kill then gets no character row.
  std::optional<TrackStats::PlayerView> view;
  bool finalBossStage = false;
  std::vector<std::shared_ptr<EnemyData>> kinds;
};

// The default speed of 5 is clearly moving, so only a case that passes a low speed can earn the
// standing-still row.
TrackStats::PlayerView As(ECharacter c, float speed = 5, bool tornado = false) {
  return TrackStats::PlayerView{c, true, speed, tornado};
}

TEST_F(TrackStatsTest, EachKillCountsItsRowsInTheRunAndForLife) {
  struct Case {
    const char* what;
    std::optional<EEnemy> kind;
    EEnemyFlag flags;
    const char* source;
    EElement element;
    std::optional<TrackStats::PlayerView> player;
    bool finalStage;
    bool noEnemy;
    // The complete set of non-zero run rows after one kill. A row missing here is expected to stay
    // at zero.
    std::map<std::string, int> rows;
  };
  // A kill adds to a row for its enemy set and to a row named after its kind. For a golden
  // skeleton these are skeletonKills and goldenSkeletonKills, one each; for a plain skeleton both
  // names are skeletonKills, so one kill gives 2. Without an enemy only kills moves, even though
  // that case names a bow and a player. Several rows need a pair of conditions, such as a wisp
  // killed by Fox, and a neighbouring case breaks one half of the pair to show that the row then
  // stays out.
  const Case cases[] = {
      {"a golden skeleton as Fox by lightning from the fire staff",
       EEnemy::GoldenSkeleton,
       EEnemyFlag::None,
       "FireStaff",
       EElement::Lightning,
       As(ECharacter::Fox),
       false,
       false,
       {{"kills", 1},
        {"skeletonKills", 1},
        {"goldenSkeletonKills", 1},
        {"fireStaffKills", 1},
        {"lightningKills", 1},
        {"foxKills", 1}}},
      {"a plain skeleton counts twice in its set's row",
       EEnemy::Skeleton,
       EEnemyFlag::None,
       "",
       EElement::Neutral,
       std::nullopt,
       false,
       false,
       {{"kills", 1}, {"skeletonKills", 2}}},
      {"a plain goblin counts twice in its set's row",
       EEnemy::Goblin,
       EEnemyFlag::None,
       "",
       EElement::Neutral,
       std::nullopt,
       false,
       false,
       {{"kills", 1}, {"goblinKills", 2}}},
      {"no enemy: kills only",
       std::nullopt,
       EEnemyFlag::None,
       "Bow",
       EElement::Fire,
       As(ECharacter::Fox),
       false,
       true,
       {{"kills", 1}}},
      {"an elite by fire",
       EEnemy::Ghoul,
       EEnemyFlag::Elite,
       "",
       EElement::Fire,
       std::nullopt,
       false,
       false,
       {{"kills", 1}, {"eliteKills", 1}, {"ghoulKills", 1}}},
      {"a miniboss as Zoraziv",
       EEnemy::Ghoul,
       EEnemyFlag::Boss,
       "Bone",
       EElement::Neutral,
       As(ECharacter::Zoraziv),
       false,
       false,
       {{"kills", 1},
        {"minibossKills", 1},
        {"minibossKillsCalcium", 1},
        {"ghoulKills", 1},
        {"boneKills", 1},
        {"zorazivKills", 1}}},
      {"a miniboss as another character",
       EEnemy::Ghoul,
       EEnemyFlag::Boss,
       "",
       EElement::Neutral,
       As(ECharacter::Vlad),
       false,
       false,
       {{"kills", 1}, {"minibossKills", 1}, {"ghoulKills", 1}, {"vladKills", 1}}},
      {"the stage boss on the final-boss stage",
       EEnemy::Ghoul,
       EEnemyFlag::StageBoss,
       "",
       EElement::Neutral,
       std::nullopt,
       true,
       false,
       {{"kills", 1}, {"bossKills", 1}, {"finalBossKills", 1}, {"ghoulKills", 1}}},
      {"the stage boss elsewhere",
       EEnemy::Ghoul,
       EEnemyFlag::StageBoss,
       "",
       EElement::Neutral,
       std::nullopt,
       false,
       false,
       {{"kills", 1}, {"bossKills", 1}, {"ghoulKills", 1}}},
      {"a wisp as Fox",
       EEnemy::Wisp,
       EEnemyFlag::None,
       "",
       EElement::Neutral,
       As(ECharacter::Fox),
       false,
       false,
       {{"kills", 1}, {"foxWispsKills", 1}, {"wispKills", 1}, {"foxKills", 1}}},
      {"a wisp as another character",
       EEnemy::Wisp,
       EEnemyFlag::None,
       "",
       EElement::Neutral,
       As(ECharacter::Vlad),
       false,
       false,
       {{"kills", 1}, {"wispKills", 1}, {"vladKills", 1}}},
      {"a cactus shooter by thorns",
       EEnemy::CactusShooter,
       EEnemyFlag::None,
       "Thorns",
       EElement::Neutral,
       std::nullopt,
       false,
       false,
       {{"kills", 1}, {"cactusShooterKills", 1}, {"thornsKills", 1}, {"cactusKillsWithThorns", 1}}},
      {"Athena by the mask",
       EEnemy::Ghoul,
       EEnemyFlag::None,
       "QuinsMask",
       EElement::Neutral,
       As(ECharacter::Athena),
       false,
       false,
       {{"kills", 1},
        {"ghoulKills", 1},
        {"quinsMaskKills", 1},
        {"quinsMaskKillsAsAthena", 1},
        {"athenaKills", 1}}},
      {"Birdo by mines",
       EEnemy::Ghoul,
       EEnemyFlag::None,
       "Mine",
       EElement::Neutral,
       As(ECharacter::Birdo),
       false,
       false,
       {{"kills", 1}, {"ghoulKills", 1}, {"mineKills", 1}, {"birdoFlyingMinesKills", 1}, {"birdoKills", 1}}},
      {"standing still",
       EEnemy::Ghoul,
       EEnemyFlag::None,
       "",
       EElement::Neutral,
       As(ECharacter::Fox, 0.05f),
       false,
       false,
       {{"kills", 1}, {"ghoulKills", 1}, {"standingStillKills", 1}, {"foxKills", 1}}},
      {"a tornado kill inside one",
       EEnemy::Ghoul,
       EEnemyFlag::None,
       "Tornado",
       EElement::Neutral,
       As(ECharacter::Fox, 5, true),
       false,
       false,
       {{"kills", 1},
        {"ghoulKills", 1},
        {"tornadoKills", 1},
        {"killsInTornadoWithTornado", 1},
        {"foxKills", 1}}},
      {"another source inside a tornado",
       EEnemy::Ghoul,
       EEnemyFlag::None,
       "Bow",
       EElement::Neutral,
       As(ECharacter::Fox, 5, true),
       false,
       false,
       {{"kills", 1}, {"ghoulKills", 1}, {"bowKills", 1}, {"foxKills", 1}}},
  };
  for (const Case& c : cases) {
    // Both the run totals and the lifetime file start afresh for each case, otherwise kills would
    // read 2 in the second one.
    RunStats::Reset();
    saves->stats = std::make_unique<StatsSaveFile>();
    view = c.player;
    finalBossStage = c.finalStage;
    // A null enemy is a legal event argument here, unlike an enemy without data, which MakeEnemy
    // would return for an empty kind.
    Enemy* enemy = c.noEnemy ? nullptr : MakeEnemy(c.kind, c.flags);
    DamageContainer hit(1, c.source);
    hit.element = c.element;
    Enemy::A_EnemyDied.Raise(enemy, hit);
    EXPECT_EQ(RunRows(), c.rows) << c.what;
    // The lifetime side is checked only for the listed rows; unexpected extra rows are caught by
    // the run comparison above.
    for (const auto& [key, n] : c.rows)
      EXPECT_EQ(MyStats::GetStat(key), static_cast<float>(n)) << c.what << ": " << key;
  }
}

TEST_F(TrackStatsTest, CritsSilverAchievementsAndPurchasesCount) {
  Enemy* enemy = MakeEnemy(EEnemy::Ghoul, EEnemyFlag::None);
  DamageContainer crit(1, "Bow");
  crit.crit = true;
  crit.damage = 4;
  DamageContainer plain(1, "Bow");
  plain.damage = 2;
  // One critical and one plain hit from the same source: crits goes to 1, while the damage table
  // adds 4 and 2 to get 6.
  Enemy::A_Damage.Raise(enemy, crit);
  Enemy::A_Damage.Raise(enemy, plain);
  EXPECT_EQ(RunStats::GetStat("crits"), 1);
  EXPECT_EQ(MyStats::GetStat("crits"), 1);
  ASSERT_NE(RunStats::damageSources->Find("Bow"), nullptr);
  EXPECT_EQ(RunStats::damageSources->Find("Bow")->damage, 6) << "the damage table still sums every hit";

  // Spending must not lower the total: after adding 4 and removing 4 the purse is back where it
  // was, but silverEarned still reads 4.
  saves->progression->AddSilver(4);
  saves->progression->RemoveSilver(4);
  EXPECT_EQ(RunStats::GetStat("silverEarned"), 4);
  EXPECT_EQ(MyStats::GetStat("silverEarned"), 4);

  auto quest = std::make_shared<MyAchievement>();
  quest->internalName = "a_quest";
  auto challenge = std::make_shared<ChallengeData>();
  challenge->internalName = "a_challenge";
  // The casts give the braced list a single element type, which the loop needs to deduce it. The
  // challenge is still a ChallengeData object underneath, and that is what tells it from a quest.
  for (auto a :
       {std::static_pointer_cast<MyAchievement>(quest), std::static_pointer_cast<MyAchievement>(challenge)}) {
    data.achievementsData[a->internalName] = a;
    data.unsortedAchievements.push_back(a);
  }
  saves->progression->achievements.Add("a_older");  // completed in an earlier session
  ASSERT_TRUE(MyAchievements::TryUnlock("a_quest"));
  // One unlock gives 2 because a_older, already in the save, is counted too. The total follows the
  // saved list and not the number of unlocks in this session.
  EXPECT_EQ(MyStats::GetStat("questsCompleted"), 2);
  EXPECT_EQ(MyStats::GetStat("challengesCompleted"), 0);
  ASSERT_TRUE(MyAchievements::TryUnlock("a_challenge"));
  // A challenge counts in both totals, so the quest total rises from 2 to 3 along with the first
  // completed challenge.
  EXPECT_EQ(MyStats::GetStat("questsCompleted"), 3);
  EXPECT_EQ(MyStats::GetStat("challengesCompleted"), 1);
  // The run's list holds just what was unlocked during the run, in unlock order, so a_older is not
  // in it.
  ASSERT_EQ(RunStats::achievements->size(), 2u);
  EXPECT_EQ((*RunStats::achievements)[0], quest.get());
  EXPECT_EQ((*RunStats::achievements)[1], challenge.get());

  saves->progression->purchases.Add("Bow");
  saves->progression->purchases.Add("Katana");
  // A single event with no item yields 2, the length of the purchase list. Counting events instead
  // would give 1.
  ProgressionSaveFile::A_UnlockablePurchased.Raise(nullptr);
  EXPECT_EQ(MyStats::GetStat("unlocksPurchased"), 2);
}

TEST_F(TrackStatsTest, KillKeysAreBuiltOnceAndKeepALeadingDigit) {
  // The key is the name with its first letter in lower case plus "Kills". A digit has no lower
  // case and stays, and an empty name leaves the suffix alone.
  EXPECT_EQ(StatTrackingUtility::MakeKey("FireStaff"), "fireStaffKills");
  EXPECT_EQ(StatTrackingUtility::MakeKey("9Lives"), "9LivesKills");
  EXPECT_EQ(StatTrackingUtility::MakeKey(""), "Kills");
  const std::string& first = StatTrackingUtility::GetKeyKillsCharacter(ECharacter::SirOofie);
  EXPECT_EQ(first, "sirOofieKills");
  EXPECT_EQ(&StatTrackingUtility::GetKeyKillsCharacter(ECharacter::SirOofie), &first) << "cached";
  DamageContainer hit(1, "Katana");
  const std::string& source = StatTrackingUtility::GetKeyKillsSource(hit);
  // Comparing addresses, not text, proves that the second call returns the stored string instead
  // of building an equal one.
  EXPECT_EQ(&StatTrackingUtility::GetKeyKillsSource(hit), &source);
  EXPECT_EQ(TrackStats::GetStatString(EMyStat::birdoFlyingMinesKills), "birdoFlyingMinesKills");
  EXPECT_EQ(&TrackStats::GetStatString(EMyStat::runs), &TrackStats::GetStatString(EMyStat::runs));
}

}  // namespace
