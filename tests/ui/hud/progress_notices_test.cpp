// The stage title banner (tier line, name, typed description, the Graveyard's crypt banner, the
// final-boss stage), the achievement panel's queue, the challenge card's timing and focus wait, and
// the interactables' debug table.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/external_data.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/hud/achievement_popup.h"
#include "ui/hud/map_title.h"
#include "ui/hud/shrine_information_ui.h"
#include "ui/menus/current_settings.h"

namespace {

// Runs n frames of exactly 1/60 s each, so the time that passes depends on the count alone and not
// on the machine.
void Frames(int n) {
  for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
}
// Rounds to the nearest whole frame, halves away from zero: 0.375 s is 22.5 frames and runs 23, or
// 0.383 s. Checks close to a time limit have to leave room for that.
void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }

class ProgressNoticesTest : public testsupport::RunTest {
 protected:
  // Builds the run first, then swaps in the texts and the run state. Stage texts come back as
  // "table.key", such as "Stages.S1_NAME", so a test can tell which entry was asked for, while the
  // tier line and the crypt texts use the entries set here.
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("Other", "TIER_SMART", "Tier {tier}");
    testsupport::SetLocalizationEntry("Other", "CRYPT_TITLE", "The Crypt");
    testsupport::SetLocalizationEntry("Other", "CRYPT_DESC", "Out!");
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
      return std::string(table) + "." + std::string(key);
    };
    // Copied before the hooks are replaced below. The order of the five must match the type of
    // `saved` and the std::tie in TearDown.
    saved = {RunState::mapTierIndex, RunState::currentMap, RunState::currentStage, RunState::isFinalBossStage,
             RunState::isCrypt};
    // The lambdas read the fixture's fields at each call, so a test changes the tier, the map or
    // the crypt in mid-run by assigning a field. They capture `this` and must be gone before the
    // fixture is.
    RunState::mapTierIndex = [this] { return tier; };
    RunState::currentMap = [this]() -> const MapData* { return map.get(); };
    RunState::currentStage = [this]() -> const StageData* { return &stage; };
    RunState::isFinalBossStage = [this] { return finalStage; };
    RunState::isCrypt = [this] { return crypt; };
    map = std::make_shared<MapData>();
    map->eMap = EMap::Forest;
    stage.localizedName = LocalizedText{"Stages", "S1_NAME"};
    stage.localizedDescription = LocalizedText{"Stages", "S1_DESC"};
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
  }
  void TearDown() override {
    // Puts the original hooks back while the fixture still exists; a lambda left behind would read
    // a destroyed object in the next test.
    std::tie(RunState::mapTierIndex, RunState::currentMap, RunState::currentStage, RunState::isFinalBossStage,
             RunState::isCrypt) = saved;
    DataServices::Reset();
    testsupport::ClearLocalization();
    RunTest::TearDown();
  }

  // Makes a wired title on an inactive object. Starting inactive matters to the tests: an active
  // object after StartAnimation proves that the call switched it on, and on the final-boss stage
  // an inactive one proves that it did not.
  MapTitle* MakeTitle() {
    engine::GameObject* go = engine::GameObject::Create("MapTitle", &canvas->transform());
    go->AddComponent<engine::RectTransform>();
    go->SetActive(false);
    auto* title = go->AddComponent<MapTitle>();
    title->titleCanvasGroup = go->AddComponent<engine::CanvasGroup>();
    title->t_tier = engine::ui::CreateChild<engine::Label>(go->transform(), "Tier");
    title->t_title = engine::ui::CreateChild<engine::Label>(go->transform(), "Title");
    title->t_description = engine::ui::CreateChild<engine::Label>(go->transform(), "Description");
    title->cryptTitle = LocalizedText{"Other", "CRYPT_TITLE"};
    title->cryptDesc = LocalizedText{"Other", "CRYPT_DESC"};
    return title;
  }

  int tier = 0;
  bool finalStage = false, crypt = false;
  std::shared_ptr<MapData> map;
  StageData stage;
  engine::GameObject* canvas = nullptr;
  // Holds the hooks by value with decltype, so it follows their declared types. Adding a hook to
  // the fixture means extending this tuple and both places that list its members.
  std::tuple<decltype(RunState::mapTierIndex), decltype(RunState::currentMap), decltype(RunState::currentStage),
             decltype(RunState::isFinalBossStage), decltype(RunState::isCrypt)>
      saved;
};

TEST_F(ProgressNoticesTest, TheTitleShowsTierNameAndATypedDescriptionThenFadesAndHides) {
  MapTitle* title = MakeTitle();
  // The index counts from 0 and the text from 1, so index 1 reads "Tier 2" while the colour is
  // looked up with the plain index.
  tier = 1;
  title->StartAnimation();
  EXPECT_TRUE(title->gameObject().activeSelf());
  EXPECT_EQ(title->t_tier->text(), "Tier 2");
  EXPECT_EQ(title->t_tier->color, MyColorUtility::GetTierColor(1));
  EXPECT_EQ(title->t_title->text(), "Stages.S1_NAME");
  EXPECT_FLOAT_EQ(title->titleCanvasGroup->alpha, 0);
  EXPECT_NEAR(title->transform().localScale().x, 0.8f, 1e-5f);
  // 27 frames, just short of the 0.5 s delay. The fade in runs from 0.5 s to 2.5 s after the
  // start.
  Seconds(0.45f);
  EXPECT_FLOAT_EQ(title->titleCanvasGroup->alpha, 0) << "nothing before the delay";
  // The clock is now at 1.05 s. Typing begins at 0.3 of the 2 s fade, which is 0.6 s into it or
  // 1.1 s after the start.
  Seconds(0.6f);  // 0.55 s into the 2 s fade: below 0.3 of it
  EXPECT_FALSE(title->isTyping);
  // At 1.25 s, or 0.75 s into the fade, the threshold is passed and some letters are already out.
  Seconds(0.2f);
  EXPECT_TRUE(title->isTyping);
  const std::string full = "Stages.S1_DESC";
  // Measures the growth between two moments instead of a total, so the exact frame on which typing
  // began does not matter. 0.25 s at 20 letters a second gives 5, and a letter may fall on either
  // side of a frame.
  const std::size_t typed = title->t_description->text().size();
  Seconds(0.25f);
  const std::size_t shown = title->t_description->text().size();
  EXPECT_NEAR(static_cast<double>(shown - typed), 5, 1) << "20 letters a second";
  // rfind with position 0 matches at the very start or not at all, so this checks that the typed
  // part is a prefix of the full text.
  EXPECT_EQ(full.rfind(title->t_description->text(), 0), 0u);
  // The clock reaches 3.0 s. The 14 letters need 0.7 s from 1.1 s on, and the fade in ended at 2.5
  // s, so both are complete.
  Seconds(1.5f);
  EXPECT_EQ(title->t_description->text(), full);
  EXPECT_NEAR(title->titleCanvasGroup->alpha, 1, 1e-4f);
  EXPECT_GT(title->transform().localScale().x, 0.85f);
  // The clock reaches 5.0 s, past the 4.5 s at which the banner starts to leave, but the object is
  // still in use.
  Seconds(2.0f);  // past 4.5 s
  EXPECT_TRUE(title->isFading);
  // By 7.1 s the fade out is over, and the title has switched its own object off.
  Seconds(2.1f);
  EXPECT_TRUE(title->done);
  EXPECT_FALSE(title->gameObject().activeSelf());
}

TEST_F(ProgressNoticesTest, TheGraveyardsFirstBannerIsTheCryptsAndTheFinalBossStageShowsNone) {
  // `crypt` stays false throughout this test: the map alone, on the title's first start, brings up
  // the crypt's banner.
  map->eMap = EMap::Graveyard;
  MapTitle* title = MakeTitle();
  title->StartAnimation();
  EXPECT_EQ(title->t_tier->text(), "");
  EXPECT_EQ(title->t_title->text(), "The Crypt");
  // Two seconds are enough for typing to have begun at 1.1 s. Checking the first letter suffices,
  // since "Out!" and "Stages.S1_DESC" begin differently.
  Seconds(2);
  EXPECT_EQ(title->t_description->text().rfind("O", 0), 0u) << "the crypt's description";
  // The same title is started again, and this second start shows the stage with its tier line. A
  // new title would not test this, because it would be on its first start.
  title->StartAnimation();  // leaving the crypt
  EXPECT_EQ(title->t_tier->text(), "Tier 1");
  EXPECT_EQ(title->t_title->text(), "Stages.S1_NAME");

  // Both sources are passed at once, which shows that the package's own name and description win
  // over the stage's.
  auto external = std::make_shared<VantreloExternalMapData>();
  external->displayName = "Package map";
  external->description = "Its own";
  EXPECT_EQ(MapTitle::StageTitle(external.get(), &stage), "Package map");
  EXPECT_EQ(MapTitle::StageDescription(external.get(), &stage), "Its own");

  // A fresh title on the same Graveyard map, so the final-boss rule is checked where a first
  // banner would otherwise appear. `started` staying false means that the animation never began,
  // as opposed to having been hidden again.
  MapTitle* final = MakeTitle();
  finalStage = true;
  final->StartAnimation();
  EXPECT_FALSE(final->gameObject().activeSelf());
  EXPECT_FALSE(final->started);
}

// ---- Achievements and challenges ----

class CompletionNoticesTest : public ProgressNoticesTest {
 protected:
  // Publishes the fixture's own data as the global instance, fills it with three achievements and
  // builds the popup.
  void SetUp() override {
    ProgressNoticesTest::SetUp();
    DataManager::Instance = &data;
    for (const char* name : {"a_one", "a_two", "a_three"}) {
      auto a = std::make_shared<MyAchievement>();
      a->internalName = name;
      a->localizedName = LocalizedText{"Achievements", std::string(name) + "_NAME"};
      // The key equals internalName, and the map is left as the only owner made here once the
      // loop's `a` goes out of scope.
      data.achievementsData[name] = a;
    }
    engine::GameObject* go = engine::GameObject::Create("AchievementPopup", &canvas->transform());
    go->AddComponent<engine::RectTransform>();
    popup = go->AddComponent<AchievementPopup>();
    // The panel is a child of the popup's object, so hiding the panel between notices leaves the
    // popup itself active and updating. Its height of 120 is also the distance that it slides.
    engine::RectTransform* panel = engine::ui::CreateChild(go->transform(), "Panel");
    panel->sizeDelta = {400, 120};
    panel->gameObject().SetActive(false);
    popup->content = panel;
    popup->t_title = engine::ui::CreateChild<engine::Label>(panel->transform(), "Title");
    // Gives the popup a frame to start before a test raises an unlock.
    Frames(1);
  }
  void TearDown() override {
    // `data` is a member of the fixture, so the global pointer must be cleared before it dies.
    DataManager::Instance = nullptr;
    ProgressNoticesTest::TearDown();
  }
  float Offset() const { return popup->content->anchoredPosition.y; }
  DataManager data;
  AchievementPopup* popup = nullptr;
};

TEST_F(CompletionNoticesTest, AchievementsUnlockedTogetherShowInTurnFiveAndAHalfSecondsEachSkippingOneGone) {
  // Three unlocks in the same frame: the first is shown at once, and the others wait in the queue.
  for (const char* name : {"a_one", "a_two", "a_three"}) MyAchievements::A_Unlocked.Raise(data.achievementsData[name].get());
  EXPECT_TRUE(popup->isAnimating);
  EXPECT_TRUE(popup->content->gameObject().activeSelf());
  EXPECT_NEAR(Offset(), 120, 1e-3f) << "starts one panel height up";
  const std::string first = popup->t_title->text();
  // Destroys the achievement while it is queued. The popup must find out at its turn that it is
  // gone, and must not touch the object that the event passed.
  data.achievementsData.erase("a_two");  // gone before its turn
  // 23 frames, a little over half of the 0.75 s slide, hence the tolerance of 6 around 60.
  Seconds(0.375f);
  EXPECT_NEAR(Offset(), 60, 6) << "half way down at half the move";
  Seconds(0.4f);
  EXPECT_NEAR(Offset(), 0, 1e-3f);
  // The clock is at about 4.68 s. The slide in ends at 0.75 s and the stay at 4.75 s, so the panel
  // has not moved yet.
  Seconds(3.9f);
  EXPECT_NEAR(Offset(), 0, 1e-3f) << "stays 4 s";
  // At about 5.63 s the first notice is over: 0.75 in, 4 of stay and 0.75 out make 5.5 s. The
  // queue is empty because the erased one was dropped without using up a turn.
  Seconds(0.95f);
  EXPECT_NE(popup->t_title->text(), first) << "the next one after 5.5 s";
  EXPECT_TRUE(popup->queue.empty());
  // Ends at about 11.2 s, just past two turns of 5.5 s. A blank turn for the erased one would keep
  // the popup busy until 16.5 s.
  Seconds(5.6f);
  EXPECT_FALSE(popup->isAnimating);
  EXPECT_FALSE(popup->content->gameObject().activeSelf());
}

TEST_F(CompletionNoticesTest, TheChallengeCardWaitsForFocusRunsItsClockUpAndBackAndHides) {
  engine::GameObject* go = engine::GameObject::Create("Card", &canvas->transform());
  go->AddComponent<engine::RectTransform>();
  // The card sits on an object that stays active and hides only its content, so it can go on
  // waiting for focus from frame to frame.
  auto* card = go->AddComponent<ChallengeCompletedUi>();
  engine::RectTransform* content = engine::ui::CreateChild(go->transform(), "Content");
  content->gameObject().SetActive(false);
  card->content = &content->gameObject();
  card->background = engine::ui::CreateChild<engine::Image>(content->transform(), "Backdrop");
  card->text = &engine::ui::CreateChild(content->transform(), "Heading")->transform();
  card->challengeBox = &engine::ui::CreateChild(content->transform(), "Box")->transform();
  card->t_header = engine::ui::CreateChild<engine::Label>(content->transform(), "Name");
  // The event passes a pointer to this local, which outlives the whole run of the card, including
  // the wait.
  ChallengeData challenge;
  challenge.internalName = "c_test";

  // Focus is taken away before the event, so the card has to hold the challenge for ten frames and
  // then show it on the first frame with focus.
  engine::Application::SetFocused(false);
  ChallengesTracker::A_ChallengeCompleted.Raise(&challenge);
  Frames(10);
  EXPECT_FALSE(content->gameObject().activeSelf()) << "waits for focus";
  engine::Application::SetFocused(true);
  Frames(1);
  ASSERT_TRUE(content->gameObject().activeSelf());
  EXPECT_EQ(card->t_header->text(), challenge.GetDisplayName());
  Seconds(0.6f);
  EXPECT_NEAR(card->background->color.a, 0.98f, 0.02f);
  // About 1.9 s after the card appeared. Its clock has passed 1.5 and turned round, which shows as
  // a negative speed, while heading and box are still at full size.
  Seconds(1.3f);  // past 1.5 on the card's clock
  EXPECT_LT(card->animatorSpeed, 0);
  EXPECT_NEAR(card->text->localScale().x, 1, 1e-3f);
  EXPECT_NEAR(card->challengeBox->localScale().x, 1, 1e-3f);
  // About 3.5 s after it appeared, late in the backward run.
  Seconds(1.6f);
  EXPECT_LT(card->background->color.a, 0.5f) << "fading below 0.55";
  // About 3.9 s, past the 3.75 s that the card takes from first to last.
  Seconds(0.4f);
  EXPECT_FALSE(content->gameObject().activeSelf()) << "3.75 s in all";
  EXPECT_FLOAT_EQ(ChallengeCompletedUi::Elastic(0), 0);
  EXPECT_FLOAT_EQ(ChallengeCompletedUi::Elastic(1), 1);
}

// ---- Interactables' table ----

class ShrineInformationTest : public ProgressNoticesTest {
 protected:
  // The services are filled before the holder is activated on the last line, so the table never
  // starts without its sources.
  void SetUp() override {
    ProgressNoticesTest::SetUp();
    using S = ShrineInformationServices;
    // The names come out of a std::map and so in alphabetical order, whatever order the tally
    // below is written in.
    S::names = [this] {
      std::vector<std::string> out;
      for (const auto& [n, c] : tally) out.push_back(n);
      return out;
    };
    // A name that is not in the tally gives nullopt, which is different from a known one with a
    // count of 0.
    S::tally = [this](const std::string& n) -> std::optional<std::pair<int, int>> {
      const auto it = tally.find(n);
      if (it == tally.end()) return std::nullopt;
      return it->second;
    };
    // The services keep plain pointers to the fixture's events, so TearDown has to null them.
    S::interactableUsed = &used;
    S::interactableSpawned = &spawned;
    // These must equal the tally's keys, because it is by these names that a row counts as
    // belonging to the crypt.
    S::cryptChests = "Crypt Chests";
    S::cryptPots = "Crypt Pots";
    // Each pair is the used count and the total: {1, 4} becomes "1 / 4".
    tally = {{"Pots", {1, 4}}, {"Crypt Chests", {0, 2}}, {"Chests", {2, 3}}, {"Crypt Pots", {0, 5}}};
    // Borrowed from `saves`, which must live as long as this pointer is used.
    config = saves.saves.config.get();
    engine::GameObject* holder = engine::GameObject::Create("ShrineInformationUi", &canvas->transform());
    holder->AddComponent<engine::RectTransform>();
    holder->SetActive(false);
    info = holder->AddComponent<ShrineInformationUi>();
    engine::RectTransform* panel = engine::ui::CreateChild(holder->transform(), "Panel");
    engine::RectTransform* row = engine::ui::CreateChild(panel->transform(), "Row");
    auto* entry = row->gameObject().AddComponent<ShrineInformationPrefab>();
    entry->t_name = engine::ui::CreateChild<engine::Label>(row->transform(), "Name");
    entry->t_values = engine::ui::CreateChild<engine::Label>(row->transform(), "Values");
    row->gameObject().SetActive(false);
    info->prefab = &row->gameObject();
    // The panel is what the setting shows and hides. The component sits on the holder above it,
    // which stays active and can react while the panel is hidden.
    info->parent = &panel->gameObject();
    holder->SetActive(true);
  }
  void TearDown() override {
    using S = ShrineInformationServices;
    S::names = nullptr;
    S::tally = nullptr;
    S::interactableUsed = S::interactableSpawned = nullptr;
    S::cryptChests.clear();
    S::cryptPots.clear();
    ProgressNoticesTest::TearDown();
  }
  // Each frame lasts one fixed step, so a count of frames is a count of the steps in which the
  // rebuild delay is measured.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(engine::Time::fixedDeltaTime());
  }
  // Collects what a player would see: entries that are null or switched off are left out, and the
  // order is that of the table.
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (const auto& e : info->entries)
      if (e && e->gameObject().activeSelf()) out.push_back(e->t_name->text() + " " + e->t_values->text());
    return out;
  }
  testsupport::TestSaves saves;
  ConfigSaveFile* config = nullptr;
  std::map<std::string, std::pair<int, int>> tally;
  engine::Event<const std::string&> used, spawned;
  ShrineInformationUi* info = nullptr;
};

TEST_F(ShrineInformationTest, HiddenUntilTheSettingShowsItThenRowsByNameOutsideOrInsideACrypt) {
  Steps(1);
  EXPECT_FALSE(info->parent->activeSelf());
  config->cfGameSettings.debug_shrines = 1;
  // Writing the config alone tells no one. The event carries the name with the old and the new
  // value, and the panel appears without a frame being run.
  CurrentSettings::A_SettingUpdated.Raise("debug_shrines", std::any(0), std::any(1));
  EXPECT_TRUE(info->parent->activeSelf()) << "at once";
  // One step more than the delay of five before the rows are built.
  Steps(6);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Chests 2 / 3", "Pots 1 / 4"}));
  // The flag is set before the event, because the rows are chosen while the event is handled. No
  // step runs before the check, so the change is immediate.
  crypt = true;
  RunState::A_DungeonStarted.Raise();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Crypt Chests 0 / 2", "Crypt Pots 0 / 5"}));
  crypt = false;
  // The count changes first and the event follows. It also brings back the outside rows, since the
  // flag was reset without an event of its own.
  tally["Pots"].first = 2;
  used.Raise("Pots");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Chests 2 / 3", "Pots 2 / 4"}));
}

TEST_F(ShrineInformationTest, TenPlacementsOverThreeStepsRebuildOnceFiveStepsAfterTheLast) {
  // Set before the first step and without an event, so the table has to read the setting for
  // itself.
  config->cfGameSettings.debug_shrines = 1;
  Steps(6);
  const int before = info->rebuilds;
  EXPECT_EQ(before, 1) << "5 steps after it was created";
  for (int step = 0; step < 3; ++step) {
    // The second condition stops at ten in all: 4, 4 and then 2 placements in the three steps.
    for (int i = 0; i < 4 && step * 4 + i < 10; ++i) spawned.Raise("Pots");
    Steps(1);
  }
  // Four steps have now passed since the last placement, but six since the first. No rebuild yet
  // means that each placement starts the wait again.
  Steps(3);
  EXPECT_EQ(info->rebuilds, before);
  // Six steps after the last placement, so the one rebuild for all ten has happened.
  Steps(2);
  EXPECT_EQ(info->rebuilds, before + 1);
  // Twice the delay with no new placement: the earlier ones leave no further rebuild behind.
  Steps(10);
  EXPECT_EQ(info->rebuilds, before + 1);
}

}  // namespace
