#pragma once
// Achievements as the player sees them, as quests: the quests window (a tab per achievement type,
// the quest list with its claim, the total progress, the sort toggle and the hovered quest's
// footer) and the quick-quests panel of the main menu, which keeps the few unfinished quests
// closest to completion in view.
#include <map>
#include <vector>

#include "core/data/progression_data.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/localization/localization.h"
#include "engine/random/random.h"
#include "engine/ui/ui.h"
#include "ui/framework/window_manager.h"

class ButtonNavigationSelectionOnly;
class MyButtonQuest;
class MyButtonToggle;
class TabVerticalNavigation;
class UnlockContainer;

class QuestsWindowNew : public Window {
 public:
  engine::Handle<engine::Button> backBtn;
  engine::Handle<engine::GameObject> questPrefab;  // row 0; copies go under its parent
  engine::Handle<engine::GameObject> tabPrefab;    // tab 0; copies go under its parent
  engine::Handle<ButtonNavigationSelectionOnly> tabNavigation;
  engine::Handle<TabVerticalNavigation> tabVertNavigation;
  LocalizedText localizedGeneral{"QuestsUi", "General"}, localizedCharacters{"QuestsUi", "Characters"},
      localizedWeapons{"QuestsUi", "Weapons"}, localizedChallenges{"QuestsUi", "Challenges"},
      localizedItems{"QuestsUi", "Items"}, localizedTomes{"QuestsUi", "Tomes"},
      localizedSkins{"QuestsUi", "Skins"}, localizedHats{"QuestsUi", "Hats"};
  std::vector<engine::Handle<MyButtonQuest>> questButtons;  // the row pool; never shrinks
  EAchievementType achievementTab = EAchievementType::Characters;
  engine::Handle<engine::Image> progressBar;
  engine::Handle<engine::Label> t_totalProgress;
  engine::Handle<MyButtonToggle> toggleHideCompleted;
  std::vector<EAchievementType> tabsEnums;  // in tab order

  // The tab position of a type: Characters, Weapons, Tomes, Items, General, Challenges, Skins,
  // Hats; -1 for any other value.
  static int GetAchievementTypeIndex(EAchievementType type);
  // The quests of the shown tab in list order: ready to claim first, then (with the toggle on)
  // unclaimed before claimed, then the achievements' own order.
  static std::vector<const MyAchievement*> SortedQuests(EAchievementType type, bool hideCompleted);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  void CreateTabs();
  void Refresh();
  void RefreshTotal();
  void OnTabSelected(int index);
  void OnToggle(bool on);
  void OnQuestButtonHover(MyButtonQuest* btn);
  const LocalizedText* GetTabLocalizedString(EAchievementType type) const;
  // The shown rows, in order.
  std::vector<MyButtonQuest*> ShownRows() const;

 private:
  void LinkRows();
  void WriteTabTitles(const engine::Locale&);
  bool started_ = false;
  engine::Handle<ButtonNavigationSelectionOnly> subscribedTabs_;
  engine::Handle<MyButtonToggle> subscribedToggle_;
};

class QuestsFooter : public engine::Component {
 public:
  engine::Handle<UnlockContainer> achievementContainer;
  engine::Handle<engine::Label> t_description, t_unlock, t_reward, t_progress;
  engine::Handle<engine::GameObject> checkMark;
  engine::Handle<engine::Image> i_progressBar;

  void Awake() override;
  void OnDestroy() override;
  void OnAchievementHover(MyButtonQuest* questButton);
  void SetEmpty();
};

class QuickQuestContainer : public engine::Component {
 public:
  engine::Handle<engine::Image> icon, progress;
  engine::Handle<engine::Label> t_name, t_desc, t_progress;
  const MyAchievement* currentAchievement = nullptr;  // a registry record

  void Awake() override;
  void OnDestroy() override;
  void SetQuest(const MyAchievement* achievement);

 private:
  void OnLocaleChanged(const engine::Locale&) { SetQuest(currentAchievement); }
};

class QuickQuestsWindow : public engine::Component {
 public:
  engine::Handle<engine::GameObject> prefab;  // row 0
  engine::Handle<engine::GameObject> allQuestsCompletedText;
  int numMaxQuests = 4;
  std::vector<engine::Handle<QuickQuestContainer>> containers;
  std::vector<const MyAchievement*> quests;              // kept from refresh to refresh
  std::map<const MyAchievement*, int> randomTieBreaker;  // drawn once per achievement
  int32_t tieBreakerSeed = 0;  // seeds the panel's own tie-breaker stream when the rows are made

  static void Declare(engine::TypeBuilder& t) { t.Method("Refresh", &QuickQuestsWindow::Refresh); }
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Refresh();
  // The candidates not yet shown, best first.
  std::vector<const MyAchievement*> Candidates();

 private:
  void TryInit();
  int TieBreaker(const MyAchievement* a);
  bool inited_ = false, started_ = false;
  engine::RandomStream tieBreakerRandom_;
};
