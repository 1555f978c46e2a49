/*
 * Turns the achievements in DataManager into three views: a tabbed quest list, a footer for the
 * hovered quest, and a short panel of unfinished quests. The window builds its tabs in Awake and
 * fills its list in Start; after that a tab press or the toggle sorts the quests again, rebinds a
 * pool of rows and then relinks navigation. Footer and window both listen to the static hover
 * event of the quest rows. The panel keeps its own picks between refreshes and replaces them as
 * they are completed. Achievement pointers are borrowed from DataManager's list.
 */
#include "ui/menus/quests_window.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "core/util/my_color_utility.h"
#include "engine/random/random.h"
#include "engine/text/text.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/window_navigation.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/unlocks_ui.h"

namespace {

// An unset or expired handle is skipped, so callers need not check their optional widgets.
void Show(const engine::Handle<engine::GameObject>& h, bool shown) {
  if (engine::GameObject* o = h.get()) o->SetActive(shown);
}

void SetText(const engine::Handle<engine::Label>& h, const std::string& text) {
  if (engine::Label* l = h.get()) l->SetText(text);
}

// Draws the fraction as horizontal scale: 0.25 leaves a quarter of the width, while y and z keep
// their values. The fraction is used as given, without a clamp.
void Bar(engine::Image* bar, float fraction) {
  if (!bar) return;
  engine::Vector3 s = bar->transform().localScale();
  s.x = fraction;
  bar->transform().SetLocalScale(s);
  bar->color = MyColorUtility::GetRedToGreenGradient(fraction);
}

// Accepts null so that the result of GetTabLocalizedString can be passed straight in; null or
// unset text gives an empty title.
std::string LocalizedOf(const LocalizedText* text) {
  return text && text->IsSet() ? LocalizationUtility::GetLocalizedString(text->table, text->key)
                               : std::string();
}

}  // namespace

// ---- [QuestsWindowNew] ----

int QuestsWindowNew::GetAchievementTypeIndex(EAchievementType type) {
  // There is no default case, so a value outside the enum falls through to -1, which would sort
  // ahead of Characters.
  switch (type) {
    case EAchievementType::Characters:
      return 0;
    case EAchievementType::Weapons:
      return 1;
    case EAchievementType::Tomes:
      return 2;
    case EAchievementType::Items:
      return 3;
    case EAchievementType::General:
      return 4;
    case EAchievementType::Challenges:
      return 5;
    case EAchievementType::Skins:
      return 6;
    case EAchievementType::Hats:
      return 7;
  }
  return -1;
}

// The pointer leads into this window's own fields, so it must not outlive the window. Null means
// the type has no title.
const LocalizedText* QuestsWindowNew::GetTabLocalizedString(EAchievementType type) const {
  switch (type) {
    case EAchievementType::General:
      return &localizedGeneral;
    case EAchievementType::Characters:
      return &localizedCharacters;
    case EAchievementType::Weapons:
      return &localizedWeapons;
    case EAchievementType::Challenges:
      return &localizedChallenges;
    case EAchievementType::Items:
      return &localizedItems;
    case EAchievementType::Tomes:
      return &localizedTomes;
    case EAchievementType::Skins:
      return &localizedSkins;
    case EAchievementType::Hats:
      return &localizedHats;
  }
  return nullptr;
}

void QuestsWindowNew::Awake() {
  Window::Awake();
  CreateTabs();
  engine::Localization::SelectedLocaleChanged.Add(this, &QuestsWindowNew::WriteTabTitles);
}

void QuestsWindowNew::OnDestroy() {
  Window::OnDestroy();
  // These removals mirror the additions in Awake and Start; a listener left behind would be called
  // on a destroyed window.
  engine::Localization::SelectedLocaleChanged.Remove(this, &QuestsWindowNew::WriteTabTitles);
  MyButtonQuest::A_Hover.Remove(this, &QuestsWindowNew::OnQuestButtonHover);
  // Start stored the tab bar and toggle it subscribed to, so the removal reaches those same
  // objects even if the public handles have changed since.
  if (ButtonNavigationSelectionOnly* tabs = subscribedTabs_.get())
    tabs->A_ButtonSelected.Remove(this, &QuestsWindowNew::OnTabSelected);
  if (MyButtonToggle* toggle = subscribedToggle_.get())
    toggle->A_Toggled.Remove(this, &QuestsWindowNew::OnToggle);
}

// Fills tabsEnums and makes one tab for each entry. A tab's position must match its index in
// tabsEnums, because OnTabSelected turns the pressed index back into a type.
void QuestsWindowNew::CreateTabs() {
  tabsEnums.clear();
  DataManager* data = DataManager::Instance;
  if (!data) return;
  for (const auto& entry : engine::EnumEntries<EAchievementType>()) {
    const EAchievementType type = entry.value;
    // A type gets a tab when at least one of its achievements is both enabled and visible, so no
    // tab opens on an empty category.
    const bool any = std::any_of(
        data->unsortedAchievements.begin(), data->unsortedAchievements.end(),
        [&](const auto& a) { return a && a->achievementType == type && a->isEnabled && a->IsVisible(); });
    if (any) tabsEnums.push_back(type);
  }
  // Puts the types in display order and closes the gaps: with only Hats, Items and Characters
  // present, the indices 7, 3 and 0 become tabs Characters, Items, Hats at positions 0, 1, 2.
  std::stable_sort(tabsEnums.begin(), tabsEnums.end(), [](EAchievementType a, EAchievementType b) {
    return GetAchievementTypeIndex(a) < GetAchievementTypeIndex(b);
  });
  engine::GameObject* prefab = tabPrefab.get();
  if (!prefab) return;
  // The prefab is itself tab 0, so it is hidden when there is nothing to list.
  prefab->SetActive(!tabsEnums.empty());
  std::vector<MyButtonTabsQuest*> tabs;
  for (std::size_t i = 0; i < tabsEnums.size(); ++i) {
    engine::GameObject* tab = i == 0 ? prefab : engine::Instantiate(*prefab, prefab->transform().parent());
    MyButtonTabsQuest* button = tab ? tab->GetComponent<MyButtonTabsQuest>() : nullptr;
    if (!button) continue;
    // Copies are taken from tab 0 after it has been given its type, so each one needs its own type
    // set here. WriteTabTitles reads that type, which is why it runs after this loop.
    button->Set(tabsEnums[i]);
    tabs.push_back(button);
  }
  WriteTabTitles({});
  // Links neighbours in a second pass, once the right-hand tab exists. The first tab keeps its own
  // left link, and the last one leads right to the back button.
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    engine::Button* b = tabs[i]->GetButton();
    if (!b) continue;
    // The navigation is copied, edited and written back, so its mode and the up and down links
    // survive.
    engine::Navigation n = b->navigation;
    if (i > 0) n.selectOnLeft = tabs[i - 1]->GetButton();
    n.selectOnRight = i + 1 < tabs.size() ? tabs[i + 1]->GetButton() : backBtn.get();
    b->navigation = n;
  }
}

// Also the handler for a language change, so it finds the tabs through the prefab's parent instead
// of a kept list. The first label found in a tab is taken as its title, unless it is the progress
// counter, which must keep its numbers.
void QuestsWindowNew::WriteTabTitles(const engine::Locale&) {
  engine::GameObject* prefab = tabPrefab.get();
  if (!prefab || !prefab->transform().parent()) return;
  for (MyButtonTabsQuest* tab :
       prefab->transform().parent()->gameObject().GetComponentsInChildren<MyButtonTabsQuest>(true))
    if (engine::Label* l = tab->GetComponentInChildren<engine::Label>(true); l && l != tab->t_progress.get())
      l->SetText(LocalizedOf(GetTabLocalizedString(tab->achievementType)));
}

// The order matters: the toggle takes its saved state before Refresh reads it, and the window's
// handlers are attached last, so events raised during setup do not reach them.
void QuestsWindowNew::Start() {
  Window::Start();
  SaveManager* saves = SaveManager::Instance;
  if (saves && SaveManager::loaded && saves->progression)
    saves->progression->menuMeta.hasVisitedQuests = true;
  achievementTab = EAchievementType::Characters;
  if (MyButtonToggle* toggle = toggleHideCompleted.get())
    toggle->Set(saves && saves->config && saves->config->otherSettings.hideCompletedQuests);
  Refresh();
  ButtonNavigationSelectionOnly* tabs = tabNavigation.get();
  if (tabs && !tabsEnums.empty()) {
    tabs->ButtonPressed(0, true);
    // OnTabSelected is not attached yet, so the pressed tab's type is copied by hand. Tab 0 need
    // not be Characters: with no visible quests there, it may be Weapons.
    if (!tabsEnums.empty()) achievementTab = tabsEnums[0];
    Refresh();
  }
  LinkRows();
  started_ = true;
  MyButtonQuest::A_Hover.Add(this, &QuestsWindowNew::OnQuestButtonHover);
  if (tabs) {
    tabs->A_ButtonSelected.Add(this, &QuestsWindowNew::OnTabSelected);
    subscribedTabs_ = tabs;
  }
  if (MyButtonToggle* toggle = toggleHideCompleted.get()) {
    toggle->A_Toggled.Add(this, &QuestsWindowNew::OnToggle);
    subscribedToggle_ = toggle;
  }
  RefreshTotal();
}

void QuestsWindowNew::OnEnable() {
  Window::OnEnable();
  if (SaveManager* saves = SaveManager::Instance; saves && SaveManager::loaded && saves->progression)
    saves->progression->menuMeta.hasVisitedQuests = true;
  if (!started_) return;  // the start step lists the first tab
  // Reopening keeps the tab last shown and reads its quests and the total again, picking up
  // progress made while the window was closed.
  Refresh();
  RefreshTotal();
}

void QuestsWindowNew::RefreshTotal() {
  const int completed = MyAchievements::NumCompletedAchievements();
  const int total = MyAchievements::NumTotalAchievements();
  SetText(t_totalProgress, engine::Format("{0:N0}/{1:N0}", completed, total));
  // A total of zero gives an empty bar instead of a division by zero; 30 of 120 gives 0.25.
  const float fraction =
      total > 0 ? std::clamp(static_cast<float>(completed) / static_cast<float>(total), 0.0f, 1.0f) : 0.0f;
  Bar(progressBar.get(), fraction);
}

std::vector<const MyAchievement*> QuestsWindowNew::SortedQuests(EAchievementType type, bool hideCompleted) {
  std::vector<const MyAchievement*> list;
  DataManager* data = DataManager::Instance;
  if (!data) return list;
  for (const auto& a : data->unsortedAchievements)
    if (a && a->achievementType == type && a->isEnabled) list.push_back(a.get());
  // Ready means completed with the reward not yet claimed.
  auto ready = [](const MyAchievement* a) { return a->IsCompleted() && !a->IsClaimed(); };
  // The toggle only moves claimed quests back and removes none. Take A claimed, B ready and C
  // unfinished, in that natural order: with the toggle off the list is B, A, C; with it on, B, C,
  // A.
  std::stable_sort(list.begin(), list.end(), [&](const MyAchievement* a, const MyAchievement* b) {
    if (ready(a) != ready(b)) return ready(a);
    if (hideCompleted && a->IsClaimed() != b->IsClaimed()) return !a->IsClaimed();
    return a->CompareTo(b) < 0;
  });
  // Erasing keeps the sorted order of the quests that remain.
  std::erase_if(list, [](const MyAchievement* a) { return !a->IsVisible(); });
  return list;
}

// Binds the current tab's quests to the row pool. Rows are hidden first and then shown one by one,
// so with 12 rows and 5 quests, rows 0 to 4 are rebound and 5 to 11 stay hidden for later use.
void QuestsWindowNew::Refresh() {
  engine::GameObject* prefab = questPrefab.get();
  if (!prefab) return;
  // The prefab serves as row 0 and joins the pool on the first call only.
  if (questButtons.empty())
    if (MyButtonQuest* own = prefab->GetComponent<MyButtonQuest>()) questButtons.push_back(own);
  for (const auto& h : questButtons)
    if (MyButtonQuest* row = h.get()) row->gameObject().SetActive(false);
  const bool hide = toggleHideCompleted && toggleHideCompleted->IsOn();
  std::size_t next = 0;
  for (const MyAchievement* a : SortedQuests(achievementTab, hide)) {
    if (next >= questButtons.size()) {
      engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent());
      if (copy) MyButton::ListenAgainInCopy(*copy);
      MyButtonQuest* row = copy ? copy->GetComponent<MyButtonQuest>() : nullptr;
      // Further copies would come from the same prefab and lack the row component too, so the
      // filling stops here.
      if (!row) break;
      questButtons.push_back(row);
    }
    MyButtonQuest* row = questButtons[next++].get();
    if (!row) continue;
    row->gameObject().SetActive(true);
    row->Set(*a);
  }
  // New rows are buttons of the window too.
  FindAllButtonsInWindow();
}

// Must follow Refresh, because ShownRows goes by which rows are active at this moment.
void QuestsWindowNew::LinkRows() {
  TabVerticalNavigation* vertical = tabVertNavigation.get();
  ButtonNavigationSelectionOnly* tabs = tabNavigation.get();
  if (vertical && tabs) vertical->Set(tabs->GetSelectedButton());
  // Down from any tab leads to the list's first row.
  const std::vector<MyButtonQuest*> rows = ShownRows();
  // With no rows this is null, which clears the down link instead of leaving it on a hidden row.
  engine::Button* first = rows.empty() ? nullptr : rows.front()->GetButton();
  if (tabs)
    for (const auto& h : tabs->buttons)
      if (MyButtonTabs* tab = h.get())
        if (engine::Button* b = tab->GetButton();
            b && b->navigation.mode == engine::Navigation::Mode::Explicit)
          b->navigation.selectOnDown = first;
}

void QuestsWindowNew::OnTabSelected(int index) {
  // The index comes from the tab bar, so it is checked against tabsEnums before use.
  if (index < 0 || index >= static_cast<int>(tabsEnums.size())) return;
  achievementTab = tabsEnums[static_cast<std::size_t>(index)];
  Refresh();
  LinkRows();
}

void QuestsWindowNew::OnToggle(bool on) {
  // Refresh asks the toggle itself for its state and not the argument, so it relies on the toggle
  // having changed before it raises the event.
  Refresh();
  LinkRows();
  // Stored in the model; the settings file takes it on its next save.
  if (SaveManager* saves = SaveManager::Instance; saves && saves->config)
    saves->config->otherSettings.hideCompletedQuests = on;
}

void QuestsWindowNew::OnQuestButtonHover(MyButtonQuest* btn) {
  // The hover event is shared by every quest row, so a row outside this window's button set is
  // ignored.
  if (btn && allButtonsHashed.contains(&btn->gameObject())) savedBtn = btn;
}

std::vector<MyButtonQuest*> QuestsWindowNew::ShownRows() const {
  std::vector<MyButtonQuest*> rows;
  for (const auto& h : questButtons)
    if (MyButtonQuest* row = h.get(); row && row->gameObject().activeSelf()) rows.push_back(row);
  return rows;
}

// ---- [QuestsFooter] ----

void QuestsFooter::Awake() {
  SetEmpty();
  MyButtonQuest::A_Hover.Add(this, &QuestsFooter::OnAchievementHover);
}

void QuestsFooter::OnDestroy() {
  MyButtonQuest::A_Hover.Remove(this, &QuestsFooter::OnAchievementHover);
}

void QuestsFooter::SetEmpty() {
  if (UnlockContainer* tile = achievementContainer.get()) tile->SetEmpty();
  SetText(t_description, "");
  SetText(t_unlock, "");
  SetText(t_reward, "");
}

// A null button or a row without an achievement leaves the previously hovered quest on display.
void QuestsFooter::OnAchievementHover(MyButtonQuest* questButton) {
  const MyAchievement* a = questButton ? questButton->achievement() : nullptr;
  if (!a) return;
  if (UnlockContainer* tile = achievementContainer.get()) tile->SetAchievement(a);
  SetText(t_description, a->GetUnlockRequirement());
  const std::string unlock = a->GetUnlockedString();
  if (engine::Label* l = t_unlock.get()) {
    // A quest that unlocks nothing hides the label altogether.
    l->gameObject().SetActive(!unlock.empty());
    l->SetText(unlock);
  }
  SetText(t_reward, a->GetRewardString());
  const bool completed = a->IsCompleted();
  Show(checkMark, completed);
  float fraction = 0;
  if (a->IsTrackingStat()) {
    const float target = static_cast<float>(a->targetValue);
    // The stat is capped at the target: 620 against 500 reads 500/500 with a full bar, and 125
    // gives 0.25. The inner max keeps the clamp's upper bound from falling below its lower one
    // when the target is negative.
    const float value = std::clamp(MyStats::GetStat(a->statName), 0.0f, std::max(0.0f, target));
    // A target of zero or less counts as reached, which also avoids dividing by it.
    fraction = target > 0 ? std::clamp(value / target, 0.0f, 1.0f) : 1.0f;
    SetText(t_progress, engine::Format("{0:N0}/{1:N0}", value, a->targetValue));
  } else {
    // Without a tracked stat there is no partial progress, so the quest reads either 0 or 1 of 1.
    fraction = completed || a->IsClaimed() ? 1.0f : 0.0f;
    SetText(t_progress, fraction > 0 ? "1 / 1" : "0 / 1");
  }
  Bar(i_progressBar.get(), fraction);
}

// ---- [QuickQuestContainer] ----

void QuickQuestContainer::Awake() {
  engine::Localization::SelectedLocaleChanged.Add(this, &QuickQuestContainer::OnLocaleChanged);
}

void QuickQuestContainer::OnDestroy() {
  engine::Localization::SelectedLocaleChanged.Remove(this, &QuickQuestContainer::OnLocaleChanged);
}

void QuickQuestContainer::SetQuest(const MyAchievement* achievement) {
  // A language change can arrive before a quest has been assigned, in which case OnLocaleChanged
  // passes null.
  if (!achievement) return;
  currentAchievement = achievement;
  if (engine::Image* i = icon.get()) i->sprite = FindMenuIcon(achievement->GetIcon());
  SetText(t_name, achievement->GetDisplayName());
  SetText(t_desc, achievement->GetUnlockDescription());
  const float fraction = achievement->GetProgress();
  const engine::Color c = MyColorUtility::GetRedToGreenGradient(fraction);
  Bar(progress.get(), fraction);
  if (engine::Label* l = t_progress.get()) {
    // Moves each channel halfway to white, so the text is a paler shade of the bar's colour: 0.2
    // becomes 0.6 and 1 stays 1.
    l->color = engine::Color(c.r + (1 - c.r) * 0.5f, c.g + (1 - c.g) * 0.5f, c.b + (1 - c.b) * 0.5f,
                             c.a + (1 - c.a) * 0.5f);
    l->SetText(engine::Format("{0} / {1}", achievement->GetCurrentValue(), achievement->targetValue));
  }
}

// ---- [QuickQuestsWindow] ----

void QuickQuestsWindow::Start() {
  started_ = true;
  // Refresh does nothing until the saves are loaded, so the panel listens for that moment as well
  // as trying at once.
  SaveManager::A_SavesLoaded.Add(this, &QuickQuestsWindow::Refresh);
  Refresh();
  // Invoke looks the method up by name, so this string must match the one registered in Declare.
  Invoke("Refresh", 2.0f);
}

void QuickQuestsWindow::OnEnable() {
  // The first enable comes before Start, which does the first refresh itself.
  if (started_) Refresh();
}

void QuickQuestsWindow::OnDestroy() {
  SaveManager::A_SavesLoaded.Remove(this, &QuickQuestsWindow::Refresh);
}

int QuickQuestsWindow::TieBreaker(const MyAchievement* a) {
  auto it = randomTieBreaker.find(a);
  if (it != randomTieBreaker.end()) return it->second;
  // The panel's own stream: equal quests keep one order for the panel's life, and the run's
  // generators are left alone.
  const int drawn = tieBreakerRandom_.Range(0, 1 << 30);
  // Storing the draw gives an achievement the same key on later sorts; a fresh draw each time
  // would reshuffle equal quests.
  randomTieBreaker.emplace(a, drawn);
  return drawn;
}

std::vector<const MyAchievement*> QuickQuestsWindow::Candidates() {
  std::vector<const MyAchievement*> list;
  DataManager* data = DataManager::Instance;
  if (!data) return list;
  for (const auto& a : data->unsortedAchievements)
    if (a && a->IsVisible() && !a->IsCompleted() &&
        std::find(quests.begin(), quests.end(), a.get()) == quests.end())
      list.push_back(a.get());
  // The keys are drawn once per achievement, before sorting, so the comparison stays consistent.
  std::vector<std::pair<const MyAchievement*, int>> keyed;
  keyed.reserve(list.size());
  for (const MyAchievement* a : list) keyed.emplace_back(a, TieBreaker(a));
  // Higher progress wins, then lower difficulty, then the drawn key: 0.8 on a hard quest precedes
  // 0.5 on an easy one. Progress is compared exactly, since a tolerance could make the ordering
  // inconsistent.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
    const float px = x.first->GetProgress(), py = y.first->GetProgress();
    if (px != py) return px > py;
    if (x.first->difficulty != y.first->difficulty) return x.first->difficulty < y.first->difficulty;
    return x.second < y.second;
  });
  list.clear();
  for (const auto& [a, key] : keyed) list.push_back(a);
  return list;
}

void QuickQuestsWindow::TryInit() {
  if (inited_) return;
  // Set before the work, so rows are copied only once. Refresh calls this after its checks, so the
  // first picks are made from loaded saves.
  inited_ = true;
  // Seeding has to precede the first Candidates call, which draws the keys from this stream.
  tieBreakerRandom_.InitState(tieBreakerSeed);
  engine::GameObject* row = prefab.get();
  if (row) {
    if (QuickQuestContainer* own = row->GetComponent<QuickQuestContainer>()) containers.push_back(own);
    // Starts at 1 because the prefab is row 0: a maximum of 4 makes three copies.
    for (int i = 1; i < numMaxQuests; ++i) {
      engine::GameObject* copy = engine::Instantiate(*row, row->transform().parent());
      if (copy) MyButton::ListenAgainInCopy(*copy);
      if (QuickQuestContainer* c = copy ? copy->GetComponent<QuickQuestContainer>() : nullptr)
        containers.push_back(c);
    }
  }
  std::vector<const MyAchievement*> first = Candidates();
  for (std::size_t i = 0; i < first.size() && static_cast<int>(i) < numMaxQuests; ++i)
    quests.push_back(first[i]);
}

void QuickQuestsWindow::Refresh() {
  SaveManager* saves = SaveManager::Instance;
  if (!DataManager::Instance || !saves || !SaveManager::loaded || !saves->progression || !saves->stats)
    return;
  TryInit();
  // Completed quests leave before the list is topped up, so the others keep their order and
  // newcomers join at the end: A, B, C, D with B completed becomes A, C, D, E.
  std::erase_if(quests, [](const MyAchievement* a) { return !a || a->IsCompleted(); });
  if (static_cast<int>(quests.size()) < numMaxQuests) {
    std::vector<const MyAchievement*> more = Candidates();
    for (std::size_t i = 0; i < more.size() && static_cast<int>(quests.size()) < numMaxQuests; ++i)
      quests.push_back(more[i]);
  }
  for (const auto& h : containers)
    if (QuickQuestContainer* c = h.get()) c->gameObject().SetActive(false);
  for (std::size_t i = 0; i < quests.size() && i < containers.size(); ++i)
    if (QuickQuestContainer* c = containers[i].get()) {
      c->gameObject().SetActive(true);
      c->SetQuest(quests[i]);
    }
  // An empty list alone is not enough for the message; the achievements service must also report
  // that all quests are completed.
  Show(allQuestsCompletedText, quests.empty() && MyAchievements::AreAllQuestsCompleted());
  UiUtility::RebuildUi(&transform());
}
