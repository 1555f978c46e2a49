// The challenges window over a test registry and save: the listing, the details, hidden
// challenges, and the toggle handed to map selection's run configuration.
#include "ui/menus/challenges_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_services.h"
#include "core/data/map_data.h"
#include "engine/render/render.h"
#include "progression/challenge_content.h"
#include "progression/challenge_data.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/run_config.h"

namespace {

// Opens the challenges window over a registry, saves and run configuration made in memory, and
// checks what it lists, shows and hands back. Add puts a challenge into the registry and its name
// into a stage, Build assembles an inactive window, and activating that window is what fills the
// list. The window asks its owner for the run configuration and reports a toggled challenge
// through two callbacks, both tied to the fixture's config. Button and window managers, the
// localization hook and the tables are static, so TearDown resets them.
class ChallengesUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Rendering runs headless, so the test needs no window; TearDown shuts it down last, after the
    // engine fixture has finished.
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    // Placeholders in braces, such as {tier}, are filled in by the window, so the tests compare
    // finished sentences rather than these templates.
    auto set = [](std::string_view table, std::string_view key, std::string value) {
      testsupport::SetLocalizationEntry(table, key, std::move(value));
    };
    set("ChallengesUi", "CHALLENGES_HEADER", "Challenges - Tier {tier}");
    set("ChallengesUi", "SUGGESTION", "Suggested by {name}");
    set("ChallengesUi", "CHALLENGES_LEADERBOARD_NOTE", "No leaderboards");
    set("ChallengesUi", "REWARD", "Reward: {reward_icon} {value}");
    set("ChallengesUi", "REQUIREMENT", "Complete {value}/{target_value}");
    set("ChallengesUi", "REQUIREMENT_PRE", "Win {prerequisite} first");
    set("Other", "COMPLETED", "Completed");
    set("Other", "NOT_COMPLETED", "Not completed");
    set("Stats", "SilverIncreaseMultiplier_NAME", "Silver");
    set("Stats", "EnemyHpMultiplier_NAME", "Enemy Health");
    set("Stats", "DamageMultiplier_NAME", "Damage");
    set("Stats", "MoveSpeedMultiplier_NAME", "Move Speed");
    set("Challenges", "a_one_NAME", "One");
    set("Challenges", "a_two_NAME", "Two");
    set("Challenges", "a_three_NAME", "Three");
    set("Challenges", "a_one_DESC", "The first");
    set("Challenges", "W", "Reach the swarm");
    previousLocalize = DataServices::localize;
    // Texts looked up by the data classes go through the same in-memory tables as the window's
    // own. The third argument is ignored.
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
      return LocalizationUtility::GetLocalizedString(table, key);
    };
    saves = std::make_unique<testsupport::TestSaves>();
    // Each map gets three tiers; the tests use stages 0 to 2 of the forest, and the desert serves
    // as a second map that must stay untouched.
    forest = registry.AddMap(EMap::Forest, 3);
    desert = registry.AddMap(EMap::Desert, 3);
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine::ui::CreateCanvas("Canvas");
    config.mapData = forest;
    // The tier index and the stage are separate fields: a test that moves to another tier has to
    // change both.
    config.mapTierIndex = 0;
    config.stageData = (*forest->stages)[0];
  }
  void TearDown() override {
    saves.reset();
    DataServices::localize = previousLocalize;
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }

  // A stage refers to its challenges by name and the registry holds the objects, so both have to
  // be filled for a challenge to be listed. The name also forms the localization keys: "a_one"
  // looks for "a_one_NAME" and "a_one_DESC".
  std::shared_ptr<ChallengeData> Add(const std::string& name, int order, StageData& stage, bool enabled = true) {
    auto c = std::make_shared<ChallengeData>();
    c->internalName = name;
    c->name = name;
    c->sortingOrder = order;
    c->isEnabled = enabled;
    c->silverMultiplier = 1.25f;
    c->localizedName = LocalizedText{"Challenges", name + "_NAME"};
    c->localizedDescription = LocalizedText{"Challenges", name + "_DESC"};
    auto w = std::make_shared<ChallengeWinConditionReachFinalSwarm>();
    // Table and key in one string: entry "W" of the table "Challenges".
    w->localizedString = "Challenges/W";
    c->winCondition = w;
    registry.data.unsortedAchievements.push_back(c);
    stage.challenges.push_back(name);
    return c;
  }
  engine::Label* Text(engine::Transform& parent, const std::string& name) {
    return engine::ui::CreateChild<engine::Label>(parent, name);
  }
  // The window as the scene has it: a list with the template button under a toggle group, the
  // detail texts and map selection's confirm button.
  ChallengesUi* Build(bool withOwner = true) {
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "ChallengesWindow");
    // The window is returned inactive. A test can still change the saves, the configuration or the
    // challenges, and then activates it, which counts as opening.
    root->gameObject().SetActive(false);
    ChallengesUi* w = root->gameObject().AddComponent<ChallengesUi>();
    engine::RectTransform* list = engine::ui::CreateChild(root->transform(), "List");
    group = list->gameObject().AddComponent<SelectionGroupToggleSingle>();
    // Allows the selected button to be switched off by a second press, which is how a player takes
    // a challenge back.
    group->canSelectNothing = true;
    engine::RectTransform* tpl = engine::ui::CreateChild(list->transform(), "ChallengeButton");
    tpl->gameObject().AddComponent<engine::Image>();
    tpl->gameObject().AddComponent<engine::Button>();
    auto* b = tpl->gameObject().AddComponent<SelectionGroupToggleSingleButtonChallenge>();
    b->t_name = Text(tpl->transform(), "Name");
    b->t_silver = Text(tpl->transform(), "Silver");
    // The template is an object in the list itself, so the window copies its buttons from a child
    // of its own hierarchy.
    w->challengeButtonPrefab = &tpl->gameObject();
    w->challengesSelectionGroup = group;
    w->t_name = Text(root->transform(), "TName");
    w->t_stats = Text(root->transform(), "TStats");
    w->t_description = Text(root->transform(), "TDescription");
    w->t_silver = Text(root->transform(), "TSilver");
    w->t_completed = Text(root->transform(), "TCompleted");
    w->t_author = Text(root->transform(), "TAuthor");
    w->t_header = Text(root->transform(), "THeader");
    w->t_winCondition = Text(root->transform(), "TWin");
    w->t_reward = Text(root->transform(), "TReward");
    w->t_leaderboards = Text(root->transform(), "TLeaderboards");
    // The confirm button hangs under the canvas, not under the window, because it belongs to map
    // selection; the window just links its navigation to it.
    engine::RectTransform* confirmRt = engine::ui::CreateChild(canvas->transform(), "Confirm");
    confirmRt->gameObject().AddComponent<engine::Image>();
    confirmRt->gameObject().AddComponent<engine::Button>();
    confirm = confirmRt->gameObject().AddComponent<MyButtonNormal>();
    w->btn_confirm = confirm;
    // Without an owner both callbacks stay unset, and the window has to cope with having no run
    // configuration to ask.
    if (withOwner) {
      w->mapSelectionUi.runConfig = [this] { return &config; };
      w->mapSelectionUi.setChallenge = [this](std::shared_ptr<const ChallengeData> c) {
        config.challenge = std::move(c);
        ++challengeChanges;
      };
    }
    return w;
  }

  testsupport::TestRegistry registry;
  std::unique_ptr<testsupport::TestSaves> saves;
  std::shared_ptr<MapData> forest, desert;
  RunConfig config;
  engine::EventSystem* es = nullptr;
  engine::Canvas* canvas = nullptr;
  SelectionGroupToggleSingle* group = nullptr;
  MyButtonNormal* confirm = nullptr;
  int challengeChanges = 0;
  std::function<std::string(std::string_view, std::string_view, std::string_view)> previousLocalize;
};

// The active list buttons in order.
std::vector<SelectionGroupToggleSingleButtonChallenge*> Listed(const ChallengesUi& w) {
  std::vector<SelectionGroupToggleSingleButtonChallenge*> out;
  // Surplus buttons are kept inactive in the window's list, so its size says nothing about what is
  // shown; hence the check for active ones.
  for (const auto& h : w.challengeButtons)
    if (h && h->gameObject().activeSelf()) out.push_back(h.get());
  return out;
}

TEST_F(ChallengesUiTest, ListsTheTiersEnabledChallengesBySortingOrderAsAChainToConfirm) {
  StageData& stage = *(*forest->stages)[0];
  // Added out of order, so a list in insertion order would fail. The disabled one has the lowest
  // sorting order and would come first if it were not left out.
  Add("a_three", 3, stage);
  Add("a_one", 1, stage);
  Add("a_off", 0, stage, false);
  Add("a_two", 2, stage);
  ChallengesUi* w = Build();
  w->gameObject().SetActive(true);
  auto listed = Listed(*w);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]->challengeData()->internalName, "a_one");
  EXPECT_EQ(listed[1]->challengeData()->internalName, "a_two");
  EXPECT_EQ(listed[2]->challengeData()->internalName, "a_three");
  EXPECT_EQ(w->t_header->text(), "Challenges - Tier 1");
  EXPECT_EQ(w->startBtn.get(), listed[0]);
  EXPECT_EQ(w->t_name->text(), "One") << "the first challenge's details";
  EXPECT_EQ(w->t_description->text(), "The first");
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    const engine::Navigation& nav = listed[i]->GetButton()->navigation;
    EXPECT_EQ(nav.mode, engine::Navigation::Mode::Explicit);
    // The chain does not wrap: up from the first button and down from the last lead nowhere, while
    // right leads to confirm from every row.
    EXPECT_EQ(nav.selectOnUp.get(), i > 0 ? listed[i - 1]->GetButton() : nullptr);
    EXPECT_EQ(nav.selectOnDown.get(), i + 1 < listed.size() ? listed[i + 1]->GetButton() : nullptr);
    EXPECT_EQ(nav.selectOnRight.get(), confirm->GetButton());
  }
  EXPECT_EQ(group->buttons.size(), 3u) << "new buttons join the group";

  // A tier with one challenge: the two surplus buttons stay inactive, and the list ends there.
  Add("a_one", 1, *(*forest->stages)[1]);
  config.mapTierIndex = 1;
  config.stageData = (*forest->stages)[1];
  // The list is refilled on activation, so switching the window off and on stands for closing and
  // opening it again.
  w->gameObject().SetActive(false);
  w->gameObject().SetActive(true);
  listed = Listed(*w);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(w->challengeButtons.size(), 3u) << "buttons are reused, never removed";
  EXPECT_EQ(w->t_header->text(), "Challenges - Tier 2");
}

TEST_F(ChallengesUiTest, OpeningATierClearsOnlyThatTiersNotification) {
  Add("a_one", 1, *(*forest->stages)[1]);
  ProgressionSaveFile& p = *saves->saves.progression;
  // All three tiers of the forest and tier 1 of the desert are marked, so clearing by tier alone
  // or by map alone would both show up below.
  for (int t : {0, 1, 2}) p.menuMeta.GetMapProgress(EMap::Forest).tierChallengeNotifications.Add(t);
  p.menuMeta.GetMapProgress(EMap::Desert).tierChallengeNotifications.Add(1);
  config.mapTierIndex = 1;
  config.stageData = (*forest->stages)[1];
  Build()->gameObject().SetActive(true);
  const auto& forestMarks = p.menuMeta.GetMapProgress(EMap::Forest).tierChallengeNotifications;
  EXPECT_TRUE(forestMarks.Contains(0));
  EXPECT_FALSE(forestMarks.Contains(1));
  EXPECT_TRUE(forestMarks.Contains(2));
  EXPECT_TRUE(p.menuMeta.GetMapProgress(EMap::Desert).tierChallengeNotifications.Contains(1));
  // Without saves the notification is left alone (there is none to read) and the list still shows.
  saves.reset();
  // The static instance is cleared as well, so that the window finds no save manager at all.
  SaveManager::Instance = nullptr;
  ChallengesUi* again = Build();
  again->gameObject().SetActive(true);
  EXPECT_EQ(Listed(*again).size(), 1u);
}

TEST_F(ChallengesUiTest, DetailsListGoodStatLinesFirstAndShowCompletion) {
  auto c = Add("a_one", 1, *(*forest->stages)[0]);
  auto rules = std::make_shared<ChallengeModifierNamed>();
  rules->internalName = "rules";
  // The order here is bad, bad, good. The window has to move the good line to the top and keep the
  // two bad ones in their order. An addition of 0.2 is written as 20%, a multiplication by 0.5 as
  // 0.5x.
  rules->statModifiers = {{EStat::EnemyHpMultiplier, EStatModifyType::Addition, 0.2f},
                          {EStat::DamageMultiplier, EStatModifyType::Multiplication, 0.5f},
                          {EStat::MoveSpeedMultiplier, EStatModifyType::Addition, 0.1f}};
  // The null entry has to be skipped: three stat lines are expected and no crash.
  c->challengeModifiers = {rules, nullptr};
  c->suggestionAuthor = "Ada";
  ChallengesUi* w = Build();
  w->gameObject().SetActive(true);
  EXPECT_EQ(w->t_silver->text(), "<sprite name=silver> 1.25x Silver");
  EXPECT_EQ(w->t_winCondition->text(), "Reach the swarm");
  EXPECT_TRUE(w->t_author->gameObject().activeSelf());
  EXPECT_EQ(w->t_author->text(), "Suggested by Ada");
  EXPECT_TRUE(w->t_leaderboards->gameObject().activeSelf());
  EXPECT_EQ(w->t_leaderboards->text(), "No leaderboards");
  EXPECT_EQ(w->t_completed->text(), "Not completed");
  EXPECT_EQ(w->t_completed->color, engine::Color(0.9254902f, 0.20392157f, 0.20392157f, 1));
  EXPECT_EQ(w->t_reward->text(), "Reward: <sprite name=silver> +1%");
  EXPECT_EQ(w->t_reward->color, engine::Color(0.5f, 0.5f, 0.5f, 1));
  const std::string green = "#24ff36", red = "#ff3224";
  EXPECT_EQ(w->t_stats->text(),
            "<b><color=" + green + ">10%</color></b> <link=\"MoveSpeedMultiplier\"><color=" + green +
                ">Move Speed</color></link>\n"
                "<b><color=" + red + ">20%</color></b> <link=\"EnemyHpMultiplier\"><color=" + red +
                ">Enemy Health</color></link>\n"
                "<b><color=" + red + ">0.5x</color></b> <link=\"DamageMultiplier\"><color=" + red +
                ">Damage</color></link>");
  // Won: the completed colour and a white reward; no author, no author line.
  saves->saves.progression->CompleteAchievement(*c);
  c->suggestionAuthor.clear();
  // Hovering a button rebuilds the details from the current save, so completion shows without
  // reopening the window.
  w->OnChallengeHovered(Listed(*w)[0]);
  EXPECT_EQ(w->t_completed->text(), "Completed");
  EXPECT_EQ(w->t_completed->color, engine::Color(0, 0.76862746f, 1, 1));
  EXPECT_EQ(w->t_reward->color, engine::Color::white);
  EXPECT_FALSE(w->t_author->gameObject().activeSelf());
}

TEST_F(ChallengesUiTest, GoodOrBadByTypeNeutralAndStatDirection) {
  // Each row is one modifier and the verdict expected for it.
  struct Case {
    EStat stat;
    EStatModifyType type;
    float value;
    bool bad;
  };
  const Case cases[] = {
      {EStat::EnemyHpMultiplier, EStatModifyType::Addition, 0.2f, true},
      {EStat::DamageMultiplier, EStatModifyType::Multiplication, 0.5f, true},
      {EStat::MoveSpeedMultiplier, EStatModifyType::Addition, 0.1f, false},
      {EStat::MoveSpeedMultiplier, EStatModifyType::Addition, -0.1f, true},
      {EStat::DamageMultiplier, EStatModifyType::Multiplication, 1.0f, false},
      {EStat::MaxHealth, EStatModifyType::Flat, -5, true},
      {EStat::ChestPriceMultiplier, EStatModifyType::Multiplication, 0.8f, false},
      {EStat::EnemyAmountMultiplier, EStatModifyType::Addition, 0.5f, true},
      {EStat::EnemyScalingMultiplier, EStatModifyType::Multiplication, 0.9f, false},
      {EStat::PoisonDamageMultiplier, EStatModifyType::Addition, 0.5f, false},
      {EStat::SilverIncreaseMultiplier, EStatModifyType::Addition, -0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::EnumName(c.stat)) + " " + std::to_string(c.value));
    StatModifier m{c.stat, c.type, c.value};
    // Additions and flat values are measured against 0, multiplications against 1, and for an
    // opposite stat the verdict flips. Chest price at 0.8x falls, which is good for the player;
    // enemy health at +0.2 rises, which is bad. Damage at exactly 1.0x changes nothing and does
    // not count as bad.
    EXPECT_EQ(ChallengesUi::IsNegativeModifier(&m), c.bad);
  }
  // No modifier is not a bad one.
  EXPECT_FALSE(ChallengesUi::IsNegativeModifier(nullptr));
  EXPECT_TRUE(ChallengesUi::IsOppositeStat(EStat::ChestPriceMultiplier));
  EXPECT_TRUE(ChallengesUi::IsOppositeStat(EStat::EnemyDamageMultiplier));
  EXPECT_FALSE(ChallengesUi::IsOppositeStat(EStat::SilverIncreaseMultiplier));
  EXPECT_FALSE(ChallengesUi::IsOppositeStat(EStat::PoisonDamageMultiplier));
}

TEST_F(ChallengesUiTest, AHiddenChallengeNamesWhatRevealsIt) {
  StageData& stage = *(*forest->stages)[0];
  auto first = Add("a_one", 1, stage);
  auto second = Add("a_two", 2, stage);
  // Two conditions hide this challenge, and the window names one at a time: first the challenge to
  // win, and once that is done the number still to complete.
  second->prerequisiteChallenge = first;
  second->requiresNumChallengesCompleted = 5;
  saves->SetStat("challengesCompleted", 3);
  ChallengesUi* w = Build();
  w->gameObject().SetActive(true);
  // A hidden challenge still takes its place in the list; just its details are withheld.
  SelectionGroupToggleSingleButtonChallenge* hidden = Listed(*w)[1];
  w->OnChallengeHovered(hidden);
  EXPECT_EQ(w->t_name->text(), "??");
  EXPECT_EQ(w->t_description->text(), "Win One first");
  EXPECT_FALSE(w->t_completed->gameObject().activeSelf());
  EXPECT_EQ(w->t_stats->text(), "");
  saves->saves.progression->CompleteAchievement(*first);
  // The details are worked out again on each hover, so the same button now shows the second
  // condition: 3 completed of the 5 required.
  w->OnChallengeHovered(hidden);
  EXPECT_EQ(w->t_description->text(), "Complete 3/5");
  // Without statistics the count reads 0.
  saves->saves.stats.reset();
  w->OnChallengeHovered(hidden);
  EXPECT_EQ(w->t_description->text(), "Complete 0/5");
}

TEST_F(ChallengesUiTest, AToggledShownChallengeIsTheRunsUntilClickedAgain) {
  StageData& stage = *(*forest->stages)[0];
  auto first = Add("a_one", 1, stage);
  auto hidden = Add("a_two", 2, stage);
  hidden->prerequisiteChallenge = first;
  ChallengesUi* w = Build();
  w->gameObject().SetActive(true);
  auto listed = Listed(*w);
  // A press goes the whole way: the button selects itself in the group, the window hears of it,
  // and setChallenge writes the run configuration.
  listed[0]->GetButton()->Press();
  EXPECT_EQ(config.challenge, first);
  EXPECT_EQ(w->startBtn.get(), listed[0]);
  // Left from the confirm button leads back to the chosen challenge, not to the top of the list.
  EXPECT_EQ(confirm->GetButton()->navigation.selectOnLeft.get(), listed[0]->GetButton());
  listed[0]->GetButton()->Press();  // again: empty is allowed
  EXPECT_EQ(config.challenge, nullptr);
  listed[1]->GetButton()->Press();  // "??": never the run's
  // The group does select the hidden button; it is the window that keeps its challenge out of the
  // configuration.
  EXPECT_TRUE(listed[1]->isSelected());
  EXPECT_EQ(config.challenge, nullptr);
  EXPECT_EQ(w->t_name->text(), "??");
  listed[0]->GetButton()->Press();
  EXPECT_EQ(config.challenge, first);
  // SetNone has to undo both sides, the run configuration and the pressed button; otherwise the
  // list would show a choice the run does not have.
  w->SetNone();
  EXPECT_EQ(config.challenge, nullptr);
  EXPECT_FALSE(listed[0]->isSelected());

  // A challenge button of another window shares the hover event: nothing changes here.
  engine::RectTransform* other = engine::ui::CreateChild(canvas->transform(), "OtherWindowButton");
  other->gameObject().AddComponent<engine::Image>();
  other->gameObject().AddComponent<engine::Button>();
  // This button is neither in the window's list nor in its group, which is how the window can tell
  // that a hover on it is not its own.
  auto* foreign = other->gameObject().AddComponent<SelectionGroupToggleSingleButtonChallenge>();
  auto stranger = std::make_shared<ChallengeData>();
  stranger->name = "Stranger";
  foreign->Set(stranger);
  // Gives the window a known hovered button and known details first, so that a change caused by
  // the foreign button would be seen.
  w->OnChallengeHovered(listed[0]);
  const std::string before = w->t_name->text();
  // The event is static and reaches every open challenges window, so each window has to check
  // whose button it was.
  SelectionGroupToggleSingleButtonChallenge::A_ChallengeHovered.Raise(foreign);
  EXPECT_EQ(w->t_name->text(), before);
  EXPECT_EQ(w->hoverBtn.get(), listed[0]);
}

TEST_F(ChallengesUiTest, WithoutMapSelectionOrStageOnlyEmptyDetails) {
  ChallengesUi* orphan = Build(false);
  orphan->gameObject().SetActive(true);
  EXPECT_TRUE(Listed(*orphan).empty());
  EXPECT_FALSE(orphan->t_completed->gameObject().activeSelf());
  EXPECT_EQ(orphan->t_name->text(), "");
  // An owner with a configuration but no stage: the list has nothing to read names from and stays
  // empty.
  config.stageData = nullptr;
  ChallengesUi* noStage = Build();
  noStage->gameObject().SetActive(true);
  EXPECT_TRUE(Listed(*noStage).empty());
  config.stageData = (*forest->stages)[2];  // a stage without challenges
  ChallengesUi* empty = Build();
  empty->gameObject().SetActive(true);
  EXPECT_TRUE(Listed(*empty).empty());
  EXPECT_EQ(empty->t_name->text(), "");
  EXPECT_FALSE(empty->t_winCondition->gameObject().activeSelf());
  // The header follows mapTierIndex, which is still 0 here, and not the stage, which is the third;
  // it is written even when the list is empty.
  EXPECT_EQ(empty->t_header->text(), "Challenges - Tier 1");
}

}  // namespace
