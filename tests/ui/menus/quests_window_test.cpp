// The quests window and the quick-quests panel as the main menu builds them: tabs, order, total,
// footer, claims, and which quests the panel keeps.
#include "ui/menus/quests_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_services.h"
#include "core/util/my_color_utility.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_data_services.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/meta_windows.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/unlocks_ui.h"

namespace {

using engine::Engine;

// Builds the quests window and the quick-quests panel from quests made by each test and saves held
// in memory, then checks rows, texts, button links and payouts. Quest registers a quest, Complete
// marks it done in the saves, and Build makes the window and runs its first frames, so quests have
// to be registered before Build. The localization function, the data services and the loaded flag
// are shared by the whole process; SetUp replaces them and TearDown resets the services and puts
// the old localization function back.
class QuestsWindowTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    previousLocalize = DataServices::localize;
    // A found entry wins, then the fallback, then the key itself: a missing "FOX" with an empty
    // fallback reads "FOX".
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view fallback) {
      auto e = LocalizationUtility::TryGetEntry(table, key);
      return e ? *e : std::string(fallback.empty() ? key : fallback);
    };
    saves = std::make_unique<testsupport::TestSaves>();
    // No file is loaded here. The flag alone tells the panels that saves are ready; without it the
    // quick-quests panel stays empty, as the last test shows.
    SaveManager::loaded = true;
    InstallSaveDataServices();
    // Set after InstallSaveDataServices so that this function is the one in force whatever that
    // call installed.
    DataServices::isAchievementUnlocked = [](const MyAchievement& a) {
      return MyAchievements::IsUnlocked(&a);
    };
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine::ui::CreateCanvas("Canvas");
  }
  void TearDown() override {
    saves.reset();
    DataServices::Reset();
    // Comes after Reset, so the restored function is what remains for later tests.
    DataServices::localize = previousLocalize;
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Puts the quest into both the list and the map by name. Names must be unique within a test: a
  // repeated one would replace the map entry while the list kept both. The returned pointer shares
  // the registered quest, so a test can still set its statistic, target or flags before the window
  // is built.
  std::shared_ptr<MyAchievement> Quest(const std::string& name, EAchievementType type, int sortingOrder = 0) {
    auto a = std::make_shared<MyAchievement>();
    a->internalName = name;
    a->achievementType = type;
    a->sortingOrder = sortingOrder;
    a->localizedDescription = {"Achievements", name};
    testsupport::SetLocalizationEntry("Achievements", name, "Do " + name);
    registry.data.unsortedAchievements.push_back(a);
    registry.data.achievementsData[name] = a;
    return a;
  }
  // Writes only to the set of completed names; claimed quests have a set of their own, so a quest
  // completed here is ready to claim. No window is notified, so one already built shows the change
  // only after a refresh or a new selection.
  void Complete(const MyAchievement& a) { saves->saves.progression->achievements.Add(a.internalName); }
  // The back button is made first because the window links its last tab to it, and it is kept for
  // the tests to compare with. The two frames let the window fill itself before its rows are read.
  QuestsWindowParts Build() {
    engine::RectTransform* tab = engine::ui::CreateChild(canvas->transform(), "TabQuests");
    tab->Stretch();
    engine::RectTransform* back = engine::ui::CreateChild(tab->transform(), "Back");
    back->gameObject().AddComponent<engine::Image>();
    backButton = back->gameObject().AddComponent<engine::Button>();
    QuestsWindowParts parts = MetaWindows::BuildQuestsWindow(tab->gameObject(), backButton);
    Engine::RunFrames(2);
    return parts;
  }
  // Lists the internal names of the shown rows in display order, so one comparison covers both
  // which quests appear and where.
  static std::vector<std::string> Rows(const QuestsWindowNew& w) {
    std::vector<std::string> out;
    for (MyButtonQuest* row : w.ShownRows()) out.push_back(row->achievement()->internalName);
    return out;
  }

  testsupport::TestRegistry registry;
  std::unique_ptr<testsupport::TestSaves> saves;
  engine::EventSystem* es = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::Button* backButton = nullptr;
  decltype(DataServices::localize) previousLocalize;
};

TEST_F(QuestsWindowTest, TabsFollowTheKeyOrderAndOnlyTypesWithVisibleQuests) {
  Quest("a_general", EAchievementType::General);
  Quest("a_hat", EAchievementType::Hats);
  Quest("a_weapon", EAchievementType::Weapons);
  Quest("a_char", EAchievementType::Characters);
  // Tomes has only a disabled quest and Items only a hidden one, so neither gets a tab: six types
  // go in and four tabs come out.
  Quest("a_tome", EAchievementType::Tomes)->isEnabled = false;
  Quest("a_item", EAchievementType::Items)->isHidden = true;
  QuestsWindowParts w = Build();
  // The quests were made as General, Hats, Weapons, Characters, so this order cannot come from the
  // order of creation.
  EXPECT_EQ(w.window->tabsEnums,
            (std::vector<EAchievementType>{EAchievementType::Characters, EAchievementType::Weapons,
                                           EAchievementType::General, EAchievementType::Hats}));
  std::vector<MyButtonTabsQuest*> tabs;
  for (const auto& h : w.window->tabNavigation->buttons)
    tabs.push_back(dynamic_cast<MyButtonTabsQuest*>(h.get()));
  ASSERT_EQ(tabs.size(), 4u);
  EXPECT_EQ(tabs[3]->achievementType, EAchievementType::Hats);
  EXPECT_EQ(tabs[3]->GetButton()->navigation.selectOnRight.get(), backButton)
      << "the last tab leads to the back button";
  EXPECT_EQ(tabs[1]->GetButton()->navigation.selectOnLeft.get(), tabs[0]->GetButton());
  EXPECT_EQ(Rows(*w.window), (std::vector<std::string>{"a_char"})) << "the first tab is listed";
  w.window->tabNavigation->ButtonPressed(3, true);
  EXPECT_EQ(Rows(*w.window), (std::vector<std::string>{"a_hat"}));
  // Up from the first row leads to the tab now open, so the links have to be renewed at each
  // change of tab.
  EXPECT_EQ(w.window->ShownRows()[0]->GetButton()->navigation.selectOnUp.get(), tabs[3]->GetButton());
}

TEST_F(QuestsWindowTest, ReadyToClaimComesFirstAndTheToggleMovesClaimedOnesLast) {
  auto a = Quest("a_a", EAchievementType::Characters, 0);
  auto b = Quest("a_b", EAchievementType::Characters, 1);
  auto c = Quest("a_c", EAchievementType::Characters, 2);
  auto d = Quest("a_d", EAchievementType::Characters, 3);
  Quest("a_hidden", EAchievementType::Characters, 4)->isHidden = true;
  Complete(*a);
  // a_a is now in both sets, completed and claimed, while a_c below is only completed. That
  // difference is what the sorting works on.
  saves->saves.progression->claimedAchievements.Add("a_a");
  Complete(*c);  // ready to claim
  QuestsWindowParts w = Build();
  // With the toggle off only a_c moves, from third to first; the claimed a_a keeps the place its
  // order of 0 gives it.
  EXPECT_EQ(Rows(*w.window), (std::vector<std::string>{"a_c", "a_a", "a_b", "a_d"}))
      << "ready first, then the quests' own order; the hidden one takes no row";
  // Despite the name of the field, pressing it removes no row: the same four are listed, and the
  // claimed one goes to the end. The press also stores the choice in the config.
  w.window->toggleHideCompleted->GetButton()->Press();
  EXPECT_EQ(Rows(*w.window), (std::vector<std::string>{"a_c", "a_b", "a_d", "a_a"}))
      << "claimed behind every unclaimed";
  EXPECT_TRUE(saves->saves.config->otherSettings.hideCompletedQuests);
  // The total: 2 of 5 counted (the hidden one does not count).
  EXPECT_EQ(w.window->t_totalProgress->text(), "2/4");
  // The bar is filled by its horizontal scale, 2 / 4 = 0.5, and the same fraction picks its
  // colour.
  EXPECT_FLOAT_EQ(w.window->progressBar->transform().localScale().x, 0.5f);
  EXPECT_EQ(w.window->progressBar->color, MyColorUtility::GetRedToGreenGradient(0.5f));
}

TEST_F(QuestsWindowTest, TheFooterShowsProgressUnlockAndCheckOfTheHoveredQuest) {
  auto kills = Quest("a_kills", EAchievementType::Characters, 0);
  kills->statName = "kills";
  kills->targetValue = 1000;
  // 2500 is past the target of 1000, so the text must stop at 1,000 and the bar at a scale of 1.
  saves->SetStat("kills", 2500);
  // Without a statistic there is nothing to count, so the footer shows 0 of 1 until the quest is
  // completed and 1 of 1 after.
  auto plain = Quest("a_plain", EAchievementType::Characters, 1);
  auto fox = registry.AddCharacter(ECharacter::Fox, EWeapon::None);
  fox->localizedName = {"Characters", "FOX"};
  testsupport::SetLocalizationEntry("Characters", "FOX", "Fox");
  plain->unlockable = fox.get();
  QuestsWindowParts w = Build();
  auto* footer = w.window->GetComponentInChildren<QuestsFooter>(true);
  ASSERT_NE(footer, nullptr);
  auto rows = w.window->ShownRows();
  ASSERT_EQ(rows.size(), 2u);
  // The footer follows the selection at once; no frame has to run between selecting a row and
  // reading its texts.
  es->SetSelectedGameObject(&rows[0]->gameObject());
  EXPECT_EQ(footer->t_progress->text(), "1,000/1,000") << "clamped to the target";
  EXPECT_FLOAT_EQ(footer->i_progressBar->transform().localScale().x, 1);
  EXPECT_FALSE(footer->t_unlock->gameObject().activeSelf()) << "unlocks nothing";
  // The statistic is past the target, yet the mark stays off: it follows the completed set in the
  // saves, to which this quest was not added.
  EXPECT_FALSE(footer->checkMark->activeSelf());
  es->SetSelectedGameObject(&rows[1]->gameObject());
  EXPECT_EQ(footer->t_progress->text(), "0 / 1");
  EXPECT_TRUE(footer->t_unlock->gameObject().activeSelf());
  EXPECT_NE(footer->t_unlock->text().find("Fox"), std::string::npos);
  Complete(*plain);
  // The footer is filled on selection, so the selection leaves the row and returns to make it read
  // the completed state.
  es->SetSelectedGameObject(&rows[0]->gameObject());
  es->SetSelectedGameObject(&rows[1]->gameObject());
  EXPECT_EQ(footer->t_progress->text(), "1 / 1");
  EXPECT_TRUE(footer->checkMark->activeSelf());
}

TEST_F(QuestsWindowTest, AClaimPaysOnceHidesItsOverlayAndLowersTheTabsCount) {
  auto a = Quest("a_done", EAchievementType::Characters);
  a->difficulty = EAchievementDifficulty::Hard;  // 4 silver
  Complete(*a);
  QuestsWindowParts w = Build();
  MyButtonQuest* row = w.window->ShownRows().at(0);
  auto* tab = dynamic_cast<MyButtonTabsQuest*>(w.window->tabNavigation->buttons.at(0).get());
  EXPECT_EQ(tab->unclaimed, 1);
  EXPECT_TRUE(row->claimOverlay->activeSelf());
  // Selection and press fall in the same frame, as when one click does both. Such a press must not
  // claim.
  es->SetSelectedGameObject(&row->gameObject());
  row->GetButton()->Press();
  EXPECT_EQ(saves->saves.progression->silver, 0) << "the click that selected it";
  // After seven frames on the selected row a press counts as a claim of its own.
  Engine::RunFrames(7);
  row->GetButton()->Press();
  EXPECT_EQ(saves->saves.progression->silver, 4);
  EXPECT_FALSE(row->claimOverlay->activeSelf());
  EXPECT_EQ(tab->unclaimed, 0);
  // The wait matters here too: without it the press might be ignored for coming too soon, and the
  // unchanged silver would not show that the quest pays only once.
  Engine::RunFrames(7);
  row->GetButton()->Press();
  EXPECT_EQ(saves->saves.progression->silver, 4) << "a second click pays nothing";
}

TEST_F(QuestsWindowTest, QuickQuestsKeepTheirQuestsUntilDoneAndShowTheTextWhenNoneAreLeft) {
  std::vector<std::shared_ptr<MyAchievement>> q;
  for (int i = 0; i < 6; ++i) {
    q.push_back(Quest("a_q" + std::to_string(i), EAchievementType::General));
    q.back()->statName = "kills";
    q.back()->targetValue = 10 * (i + 1);  // lower targets are further along
  }
  q[5]->statName.clear();  // no statistic: progress 0
  q[4]->difficulty = EAchievementDifficulty::Easy;
  q[5]->difficulty = EAchievementDifficulty::Hard;
  // With 5 kills the targets 10, 20, 30, 40 and 50 give 0.5, 0.25, 0.17, 0.125 and 0.1, and the
  // last quest has 0, so the first four fill the panel in that order.
  saves->SetStat("kills", 5);
  QuickQuestsWindow* panel = MetaWindows::BuildQuickQuests(canvas->transform(), {0, 0});
  Engine::RunFrames(1);
  // Reads the rows rather than the panel's quest list and skips inactive ones, since a surplus row
  // is switched off and not removed.
  auto shown = [&] {
    std::vector<std::string> names;
    for (const auto& h : panel->containers)
      if (h->gameObject().activeSelf()) names.push_back(h->currentAchievement->internalName);
    return names;
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"a_q0", "a_q1", "a_q2", "a_q3"})) << "by progress";
  EXPECT_EQ(panel->containers[0]->t_progress->text(), "5 / 10");
  // 5 of 10 gives the fraction 0.5. The text takes that gradient colour moved half way to white: a
  // channel of 0.4 becomes 0.4 + 0.6 * 0.5 = 0.7.
  const engine::Color c = MyColorUtility::GetRedToGreenGradient(0.5f);
  EXPECT_EQ(panel->containers[0]->t_progress->color,
            engine::Color(c.r + (1 - c.r) * 0.5f, c.g + (1 - c.g) * 0.5f, c.b + (1 - c.b) * 0.5f, 1));
  // More progress for the last two does not push the shown ones out.
  saves->SetStat("kills", 9);
  panel->Refresh();
  EXPECT_EQ(shown(), (std::vector<std::string>{"a_q0", "a_q1", "a_q2", "a_q3"}));
  // A completed one leaves; the best candidate fills the place.
  Complete(*q[1]);
  panel->Refresh();
  // At 9 kills a_q4 stands at 9 / 50 = 0.18 and a_q5 at 0, so a_q4 gets the free place. The kept
  // quests close up in their old order and the new one goes to the end.
  EXPECT_EQ(shown(), (std::vector<std::string>{"a_q0", "a_q2", "a_q3", "a_q4"}));
  for (int i : {0, 2}) Complete(*q[static_cast<std::size_t>(i)]);
  panel->Refresh();
  EXPECT_EQ(shown(), (std::vector<std::string>{"a_q3", "a_q4", "a_q5"})) << "three left, three rows";
  EXPECT_FALSE(panel->allQuestsCompletedText->activeSelf());
  for (int i : {3, 4, 5}) Complete(*q[static_cast<std::size_t>(i)]);
  panel->Refresh();
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(panel->allQuestsCompletedText->activeSelf());
}

TEST_F(QuestsWindowTest, QuickQuestsWaitForTheSavesAndBreakTiesOnceAlike) {
  // Eight quests with equal progress compete for four places, so the tie-break alone decides which
  // appear and in what order.
  for (int i = 0; i < 8; ++i) Quest("a_tie" + std::to_string(i), EAchievementType::General);
  // Cleared before the panel is built, so its first frame finds no saves and it has to wait for
  // the event.
  SaveManager::loaded = false;
  QuickQuestsWindow* first = MetaWindows::BuildQuickQuests(canvas->transform(), {0, 0});
  Engine::RunFrames(1);
  EXPECT_TRUE(first->containers.empty()) << "nothing before the saves";
  SaveManager::loaded = true;
  // The flag is raised before the event, so a listener that checks it finds the saves ready. No
  // frame runs before the next check: the panel fills itself inside the event.
  SaveManager::A_SavesLoaded.Raise();
  ASSERT_EQ(first->quests.size(), 4u);
  // This panel is built with the saves already loaded and fills itself without the event, so the
  // comparison covers both ways of starting.
  QuickQuestsWindow* second = MetaWindows::BuildQuickQuests(canvas->transform(), {0, 0});
  Engine::RunFrames(1);
  EXPECT_EQ(first->quests, second->quests) << "seeded alike: one order";
  const auto before = first->quests;
  first->Refresh();
  EXPECT_EQ(first->quests, before) << "the order stays for the panel's life";
}

}  // namespace
