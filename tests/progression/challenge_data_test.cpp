// Challenge records: when the menu may show one, its multiplier text, its goal, the shipped
// challenges file and the final-swarm goal.
#include "progression/challenge_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/map_data.h"
#include "enemies/spawning/summoner_controller.h"
#include "progression/challenge_content.h"
#include "progression/challenge_modifiers.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/save_manager.h"
#include "run/run/map_controller.h"
#include "support/game_statics.h"
#include "support/run_fixture.h"
#include "support/temp_folder.h"

namespace {

// The tests set process-wide statics, and a failed ASSERT returns before a test's own clean-up
// lines run. Resetting on both sides keeps one test's state from deciding the next one's result.
class ChallengeDataTest : public testing::Test {
 protected:
  void SetUp() override { testsupport::ResetSaveAndDataStatics(); }
  void TearDown() override { testsupport::ResetSaveAndDataStatics(); }
};

// CanShow needs both rules to hold: the prerequisite is completed in the progression save, and the
// challengesCompleted stat is at least the required number. A rule that is not set asks nothing of
// the saves, so a challenge with neither rule shows even when no save is loaded. A rule that is
// set fails without saves.
TEST_F(ChallengeDataTest, CanShowWeighsThePrerequisiteThenTheCompletedCount) {
  auto prerequisite = std::make_shared<ChallengeData>();
  prerequisite->internalName = "a_first";
  struct Case {
    const char* what;
    bool hasPrerequisite, prerequisiteWon, savesLoaded;
    int required;
    float completed;
    bool shown;
  };
  // The count is a minimum, not an exact match: with 5 required, 5 and 6 pass and 3 fails. In
  // "count without saves" the 9 is never stored anywhere, because the loop writes the stat only
  // when saves are loaded.
  const Case cases[] = {
      {"no rule at all", false, false, true, 0, 0, true},
      {"no rule, no saves", false, false, false, 0, 0, true},
      {"prerequisite not won", true, false, true, 0, 0, false},
      {"prerequisite won", true, true, true, 0, 0, true},
      {"prerequisite without saves", true, false, false, 0, 0, false},
      {"count reached", false, false, true, 5, 5, true},
      {"count short", false, false, true, 5, 3, false},
      {"count without saves", false, false, false, 5, 9, false},
      {"prerequisite won, count short", true, true, true, 5, 3, false},
      {"prerequisite won, count reached", true, true, true, 5, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop so that each case starts from new saves, and a prerequisite won in
    // one case cannot leak into the next.
    std::unique_ptr<testsupport::TestSaves> saves;
    if (c.savesLoaded) {
      saves = std::make_unique<testsupport::TestSaves>();
      saves->SetStat("challengesCompleted", c.completed);
      if (c.prerequisiteWon) saves->saves.progression->CompleteAchievement(*prerequisite);
    } else {
      SaveManager::Instance = nullptr;
    }
    ChallengeData d;
    if (c.hasPrerequisite) d.prerequisiteChallenge = prerequisite;
    d.requiresNumChallengesCompleted = c.required;
    EXPECT_EQ(d.CanShow(), c.shown);
  }
}

TEST_F(ChallengeDataTest, SilverMultiplierShowsOnlyTheDecimalsItNeedsAndTheGoalIsLocalized) {
  ChallengeData d;
  d.silverMultiplier = 1.25f;
  EXPECT_EQ(d.GetSilverMultiplier(), "1.25");
  d.silverMultiplier = 2;
  EXPECT_EQ(d.GetSilverMultiplier(), "2");
  ChallengeWinConditionReachFinalSwarm win;
  EXPECT_EQ(win.GetDescription(), "");
  // The text key has the form table/key. With no tables to look in, the part after the slash comes
  // back, so a missing translation still shows something readable.
  win.localizedString = "Challenges/WIN_FINAL_SWARM";
  EXPECT_EQ(win.GetDescription(), "WIN_FINAL_SWARM");  // no tables installed: the key
}

TEST_F(ChallengeDataTest, TheFinalSwarmGoalCompletesItsCopyOnceAndLetsGoOnCleanup) {
  ChallengeData d;
  ChallengeWinConditionReachFinalSwarm authored;
  authored.completed = true;  // a copy never inherits a win
  auto copy = authored.Clone();
  EXPECT_FALSE(copy->completed);
  // Init connects this copy to the final swarm event, and raising the event is what marks it
  // completed. The authored goal only serves as the template.
  copy->Init(d);
  SummonerController::A_FinalSwarmStarted.Raise();
  EXPECT_TRUE(copy->completed);
  copy->Cleanup();
  // Init followed by Cleanup has to leave no listener behind. If the copy were still connected,
  // the event raised below would complete a goal whose run is over.
  auto second = authored.Clone();
  second->Init(d);
  second->Cleanup();
  SummonerController::A_FinalSwarmStarted.Raise();
  EXPECT_FALSE(second->completed);
}

// The shipped file against the shipped maps.
TEST_F(ChallengeDataTest, ShippedChallengesLandOnTheirTierStages) {
  DataManager data;
  DataManager::Instance = &data;
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  ASSERT_TRUE(data.Load(content));
  // The data has to be loaded first: challenges are attached to the stages of its maps, and the
  // enabled ones join its achievements.
  ASSERT_TRUE(ChallengeContent::Load(content, data));
  std::shared_ptr<MapData> forest = data.GetMap(EMap::Forest);
  ASSERT_TRUE(forest && forest->stages && forest->stages->size() >= 3);
  // A challenge's tier is the index of the stage that lists it, so tier 0 is read from stage 0 and
  // tier 1 from stage 1.
  auto tier0 = ChallengeContent::ForStage(*(*forest->stages)[0]);
  // ForStage returns disabled challenges too: the 7 include the one counted as disabled below.
  // These counts follow the shipped file, so adding or removing a Forest challenge means updating
  // them.
  ASSERT_EQ(tier0.size(), 7u);
  int disabled = 0, authored = 0;
  for (const auto& c : tier0) {
    EXPECT_EQ(c->map, EMap::Forest);
    EXPECT_EQ(c->tier, 0);
    ASSERT_TRUE(c->winCondition);
    EXPECT_FALSE(c->winCondition->localizedString.empty());
    disabled += !c->isEnabled;
    authored += !c->suggestionAuthor.empty();
    // Enabled challenges are achievements the tracker can complete; a disabled one is not.
    EXPECT_EQ(data.GetAchievement(c->internalName) != nullptr, c->isEnabled) << c->internalName;
  }
  EXPECT_EQ(disabled, 1);
  EXPECT_EQ(authored, 1);
  auto tier1 = ChallengeContent::ForStage(*(*forest->stages)[1]);
  ASSERT_EQ(tier1.size(), 2u);
  // Guards the dereference below. The prerequisite is written as an id in the file and is a
  // resolved pointer by now.
  ASSERT_TRUE(tier1[0]->prerequisiteChallenge);
  EXPECT_EQ(tier1[0]->prerequisiteChallenge->internalName, "a_forest1_no_items");
  EXPECT_EQ(tier1[1]->requiresNumChallengesCompleted, 5);
  for (const auto& map : data.maps)
    for (const auto& stage : *map->stages)
      EXPECT_FALSE(ChallengeContent::ForStage(*stage).empty()) << stage->name;
}

// Loading is all or nothing. Each case gives one faulty file and expects a failed status whose
// message names the field, with neither the achievements nor the first Forest stage changed.
TEST_F(ChallengeDataTest, AnUnsoundRecordAddsNothingAndNamesItsField) {
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  // The object is left open on purpose: there is no closing brace, so a case can append one more
  // field and then close the object and the array itself.
  const std::string good =
      R"({"id": "a_x", "map": "Forest", "tier": 0, "winCondition": {"type": "ReachFinalSwarm", "text": "Challenges/W"})";
  // The expected text is searched for inside the message, so it may be just the path of the field.
  // The path starts with the record's id, or with its index, as in [0].id, when the id itself is
  // refused.
  struct Case {
    std::string records, expected;
  };
  // The numeric cases sit just past a limit. 2147483648 is one more than the largest 32-bit int.
  // 1e39 fits a double but not a float, whose maximum is about 3.4e38, while 1e400 does not even
  // fit a double. A prerequisite is refused both when no record has that id and when it is the
  // record's own id.
  const Case cases[] = {
      {R"([{"id": "a_x", "map": "Forest", "tier": 0}])", "a_x.winCondition"},
      {R"([{"id": "x", "map": "Forest", "winCondition": {"type": "ReachFinalSwarm"}}])", "[0].id"},
      {"[" + good + R"(, "colour": 1}])", "a_x.colour"},
      {"[" + good + R"(, "prerequisite": "a_nobody"}])", "a_x.prerequisite"},
      {"[" + good + R"(, "prerequisite": "a_x"}])", "a_x.prerequisite"},
      {R"([{"id": "a_x", "map": "Forest", "tier": 7, "winCondition": {"type": "ReachFinalSwarm"}}])",
       "a_x.tier"},
      {"[" + good + "}, " + good + "}]", "a_x"},
      {R"([{"id": "a_x", "map": "Nowhere", "winCondition": {"type": "ReachFinalSwarm"}}])", "a_x.map"},
      {R"([{"id": "a_x", "map": "Forest", "winCondition": {"type": "KillEverything"}}])",
       "a_x.winCondition.type"},
      {"[" + good +
           R"(, "modifiers": [{"class": "Stats", "name": "m", "stats": [{"stat": "Luckiness", "value": 1}]}]}])",
       "a_x.modifiers[0].stats[0].stat"},
      // Numbers out of their field's range: a wrapped count would read as "no requirement".
      {"[" + good + R"(, "requiresNumChallengesCompleted": 2147483648}])", "a_x.requiresNumChallengesCompleted: number out of range"},
      {"[" + good + R"(, "requiresNumChallengesCompleted": -1}])", "a_x.requiresNumChallengesCompleted: expected a whole number of 0 or more"},
      {"[" + good + R"(, "silverMultiplier": -1.2}])", "a_x.silverMultiplier: expected a number of 0 or more"},
      {"[" + good + R"(, "silverMultiplier": 1e400}])", "a_x.silverMultiplier: number out of range"},
      {"[" + good + R"(, "silverMultiplier": 1e39}])", "a_x.silverMultiplier: number out of range"},
      {"[" + good + R"(, "modifiers": [{"class": "Stats", "name": "m", "stats": [{"stat": "MaxHealth", "value": 1e39}]}]}])",
       "a_x.modifiers[0].stats[0].value: number out of range"},
      // A rule names its class; the class is one the game knows.
      {"[" + good + R"(, "modifiers": [{"name": "no_items"}]}])", "a_x.modifiers[0].class"},
      {"[" + good + R"(, "modifiers": [{"class": "Quicksand", "name": "sand"}]}])", "a_x.modifiers[0].class"},
      // A name-only rule with a name nothing tests would do nothing.
      {"[" + good + R"(, "modifiers": [{"class": "NoItems", "name": "noItems"}]}])", "a_x.modifiers[0].name"},
      {"[" + good + R"(, "modifiers": [{"class": "InvertedControls", "name": "mirror"}]}])",
       "a_x.modifiers[0].name"},
      // The classes the game finds by their fixed name.
      {"[" + good + R"(, "modifiers": [{"class": "Speedrun", "name": "fast"}]}])", "a_x.modifiers[0].name"},
      {"[" + good + R"(, "modifiers": [{"class": "Blind", "name": "dark"}]}])", "a_x.modifiers[0].name"},
      {"[" + good + R"(, "modifiers": [{"class": "CryptEscape", "name": "cryptEscape"}]}])",
       "a_x.modifiers[0].name"},
      // A crypt challenge's time limit is above 0.
      {"[" + good + R"(, "modifiers": [{"class": "CryptEscape", "name": "crypt"}]}])", "a_x.targetValue"},
      {R"([{"id": "a_x", "map": "Forest", "tier": 0, "targetValue": -5, "winCondition": {"type": "EscapeFirstCrypt"}}])",
       "a_x.targetValue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    // A new DataManager per case keeps the counts independent. It loads the shipped content, while
    // the challenges come from the temporary folder, so maps and stats are real and only the
    // record is faulty.
    DataManager data;
    DataManager::Instance = &data;
    ASSERT_TRUE(data.Load(content));
    const std::size_t before = data.unsortedAchievements.size();
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder / "data");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the file.
    std::ofstream(folder / "data/challenges.json") << c.records;
    engine::Status s = ChallengeContent::Load(folder.path(), data);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(c.expected), std::string::npos) << s.message();
    // Matters most for the duplicate id case, where the first record is sound by itself: it must
    // not stay behind when the second one is refused.
    EXPECT_EQ(data.unsortedAchievements.size(), before);
    EXPECT_TRUE((*data.GetMap(EMap::Forest)->stages)[0]->challenges.empty());
    DataManager::Instance = nullptr;
  }
}

// Starts a run for each registered challenge through the real event, so a rule or goal that cannot
// be copied or initialised shows up here with the challenge's name.
TEST_F(ChallengeDataTest, EveryShippedChallengeStartsAndAnswersForItsRulesByName) {
  DataManager data;
  DataManager::Instance = &data;
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  ASSERT_TRUE(data.Load(content));
  ASSERT_TRUE(ChallengeContent::Load(content, data));
  ChallengesTracker::Init();
  MapController::runConfig = std::make_shared<RunConfig>();
  int started = 0, nameOnly = 0;
  for (const auto& a : data.unsortedAchievements) {
    // The list mixes plain achievements with challenges, and the cast picks out the challenges.
    // Disabled ones are not registered as achievements, so they are not started here.
    auto challenge = std::dynamic_pointer_cast<const ChallengeData>(a);
    if (!challenge) continue;
    MapController::runConfig->challenge = challenge;
    ASSERT_NO_THROW(MapController::A_NewRunStarted.Raise()) << challenge->internalName;
    ++started;
    // Each start replaces the copies of the run before. Rules left over from the previous
    // challenge would make this size too large.
    EXPECT_EQ(ChallengesTracker::challengeModifiers.size(), challenge->challengeModifiers.size());
    EXPECT_TRUE(ChallengesTracker::winCondition) << challenge->internalName;
    for (const auto& rule : challenge->challengeModifiers) {
      EXPECT_TRUE(ChallengesTracker::HasChallengeModifier(rule->internalName)) << challenge->internalName;
      nameOnly += dynamic_cast<const ChallengeModifierNamed*>(rule.get()) != nullptr &&
                  !dynamic_cast<const ChallengeModifierStats*>(rule.get());
    }
  }
  // Minimums instead of exact counts: content may grow, but a loop that skipped everything would
  // not pass.
  EXPECT_GE(started, 20);
  EXPECT_GE(nameOnly, 6);
  // Raising the event once more without a run config makes the tracker let go of the last
  // challenge's copies while the data is still alive.
  MapController::runConfig.reset();
  MapController::A_NewRunStarted.Raise();
  ChallengesTracker::Cleanup();
  DataManager::Instance = nullptr;
}

// The names the game's code asks the tracker for: literal names, and the tracker's named constants
// that a call passes.
std::set<std::string> NamesTheGameTests() {
  // All sources are joined into one string because a constant may be defined in a header while the
  // call that passes it sits in another file.
  std::string code;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(QUILLRUN_SOURCE_DIR) + "/src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    code.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::set<std::string> names;
  // Sees only a direct call with a quoted name of letters and underscores. A name with a digit or
  // a space, or a line break after the parenthesis, is not found. The regex is a named variable
  // because the iterator keeps a pointer to it.
  const std::regex literal(R"re(HasChallengeModifier\("([A-Za-z_]+)"\))re");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), literal); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  // Group 1 is the end of the constant's name and group 2 its text. The text counts only if some
  // call passes that constant: MODIFIER_AB = "ab" adds "ab" only when
  // HasChallengeModifier(ChallengesTracker::MODIFIER_AB) also occurs.
  const std::regex constant(R"re(MODIFIER_([A-Z_]+) = "([A-Za-z_]+)")re");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), constant); it != std::sregex_iterator(); ++it)
    if (code.find("HasChallengeModifier(ChallengesTracker::MODIFIER_" + (*it)[1].str() + ")") !=
        std::string::npos)
      names.insert((*it)[2]);
  return names;
}

// Ties content to code: a name-only rule whose name no call asks for would load without error and
// then change nothing in the run.
TEST_F(ChallengeDataTest, EveryRuleThatActsByItsNameCarriesANameTheGameTests) {
  DataManager data;
  DataManager::Instance = &data;
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  ASSERT_TRUE(data.Load(content));
  ASSERT_TRUE(ChallengeContent::Load(content, data));
  const std::set<std::string> tested = NamesTheGameTests();
  // Checks the scan itself first, so a pattern that no longer matches the sources fails here and
  // is not mistaken for a fault in the content.
  for (const char* name : {"no_items", "crypt", "turbo"}) EXPECT_TRUE(tested.contains(name)) << name;
  for (const auto& a : data.unsortedAchievements) {
    auto challenge = std::dynamic_pointer_cast<const ChallengeData>(a);
    if (!challenge) continue;
    for (const auto& rule : challenge->challengeModifiers) {
      // A rule without behaviour of its own does something only through its name.
      const bool nameOnly = dynamic_cast<const ChallengeModifierNamed*>(rule.get()) &&
                            !dynamic_cast<const ChallengeModifierStats*>(rule.get());
      if (nameOnly) {
        EXPECT_TRUE(tested.contains(rule->internalName))
            << challenge->internalName << ": " << rule->internalName;
      }
    }
  }
  // The challenges the launch probes name, with the rules that make them what they are.
  struct Case {
    const char* challenge;
    const char* rule;
  };
  // The space in the crypt challenge's id is part of the id, and the lookup needs it exactly as
  // written.
  for (const Case& c : {Case{"a_forest1_no_items", "no_items"}, Case{"a_graveyard1_crypt 1", "crypt"},
                        Case{"a_forest1_turbo", "turbo"}}) {
    auto challenge = std::dynamic_pointer_cast<const ChallengeData>(data.GetAchievement(c.challenge));
    ASSERT_TRUE(challenge) << c.challenge;
    bool has = false;
    for (const auto& rule : challenge->challengeModifiers) has = has || rule->internalName == c.rule;
    EXPECT_TRUE(has) << c.challenge;
  }
  auto turbo = std::dynamic_pointer_cast<const ChallengeData>(data.GetAchievement("a_forest1_turbo"));
  ASSERT_TRUE(turbo);
  EXPECT_EQ(turbo->map, EMap::Forest);
  EXPECT_EQ(turbo->tier, 0);
  DataManager::Instance = nullptr;
}

}  // namespace

namespace {

TEST_F(ChallengeDataTest, TheRequirementLineNamesMapTierAndTitleAndChallengesSortByMapTierOrderAndName) {
  // Answers for three keys and returns an empty text for the rest, which lets the fallback to the
  // enum name be seen for a map that has no entry.
  DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) -> std::string {
    if (table == "Other" && key == "TIER_SMART") return "Tier {tier}";
    if (key == "MAP_FOREST") return "Whisperwood";
    if (key == "A_LAVA") return "Hot Feet";
    return {};
  };
  testsupport::TestRegistry registry;
  registry.AddMap(EMap::Forest, 3)->localizedName = {"Maps", "MAP_FOREST"};
  ChallengeData lava;
  lava.map = EMap::Forest;
  lava.tier = 1;
  lava.localizedName = {"Challenges", "A_LAVA"};
  // Tiers are stored from 0 and shown from 1, so tier 1 reads "Tier 2". The title also gets that
  // number as a suffix above tier 0, which is why the line for tier 0 ends in plain "Hot Feet".
  EXPECT_EQ(lava.GetUnlockRequirement(), "[Whisperwood Tier 2 - Hot Feet 2");
  lava.tier = 0;
  EXPECT_EQ(lava.GetUnlockRequirement(), "[Whisperwood Tier 1 - Hot Feet");
  lava.map = EMap::Desert;  // not in the registry: its enum name
  EXPECT_EQ(lava.GetUnlockRequirement(), "[Desert Tier 1 - Hot Feet");
  DataServices::localize = nullptr;

  auto make = [](EMap map, int tier, int order, const char* name) {
    ChallengeData c;
    c.map = map;
    c.tier = tier;
    c.sortingOrder = order;
    c.internalName = name;
    return c;
  };
  // In the first three cases the later keys point the other way, so only the key under test can
  // give the result. In the first, Forest has the higher tier, order and name and still sorts
  // before Desert.
  struct Case {
    ChallengeData a, b;
    int expected;
    const char* what;
  } cases[] = {
      {make(EMap::Forest, 2, 9, "z"), make(EMap::Desert, 0, 0, "a"), -1, "the map's order first"},
      {make(EMap::Desert, 0, 9, "z"), make(EMap::Desert, 1, 0, "a"), -1, "then the tier"},
      {make(EMap::Desert, 1, 1, "z"), make(EMap::Desert, 1, 2, "a"), -1, "then sortingOrder"},
      {make(EMap::Desert, 1, 2, "b"), make(EMap::Desert, 1, 2, "a"), 1, "then the name, ordinal"},
      {make(EMap::Desert, 1, 2, "a"), make(EMap::Desert, 1, 2, "a"), 0, "equal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.CompareTo(&c.b), c.expected) << c.what;
    // Swapping the operands has to flip the sign, otherwise a sort using this comparison would
    // have no consistent order.
    EXPECT_EQ(c.b.CompareTo(&c.a), -c.expected) << c.what;
  }
  const ChallengeData one = make(EMap::Forest, 0, 0, "a");
  EXPECT_EQ(one.CompareTo(nullptr), 1) << "none sorts first";
  // Here sortingOrder and name disagree: 0 against -5 puts the challenge after the quest, while
  // "a" against "b" would put it before. The expected 1 shows that sortingOrder decides.
  MyAchievement plain;
  plain.internalName = "b";
  plain.sortingOrder = -5;
  EXPECT_EQ(one.CompareTo(&plain), 1) << "a plain quest: the achievements' own order (sortingOrder)";
}

}  // namespace
