/*
 * Fills a window with the challenges of the stage in the run config and passes the picked one back
 * to the map selection. Opening the window runs Refresh, which reuses or clones buttons, links
 * them for controller navigation and shows the first challenge's details. After that two events
 * drive it: a hover redraws the details, and a selection also hands the challenge to
 * mapSelectionUi.setChallenge. Details go through OnChallengeHovered, which turns to SetHidden for
 * a challenge that can't be shown yet and to SetEmpty when the button has none.
 */
#include "ui/menus/challenges_ui.h"

#include <algorithm>
#include <string>

#include "core/data/map_data.h"
#include "core/stats/stat_utility.h"
#include "core/util/my_color_utility.h"
#include "progression/challenge_content.h"
#include "progression/challenge_data.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/menus/run_config.h"

namespace {
// Like Show and Tint, skips a label that isn't wired, so a layout may leave some out.
void Text(const engine::Handle<engine::Label>& h, std::string_view s) {
  if (engine::Label* l = h.get()) l->SetText(s);
}
void Show(const engine::Handle<engine::Label>& h, bool on) {
  if (engine::Label* l = h.get()) l->gameObject().SetActive(on);
}
void Tint(const engine::Handle<engine::Label>& h, engine::Color c) {
  if (engine::Label* l = h.get()) l->color = c;
}
// Null without a save manager or a loaded progression; the callers then treat challenges as not
// completed.
ProgressionSaveFile* Progression() {
  SaveManager* saves = SaveManager::Instance;
  return saves ? saves->progression.get() : nullptr;
}
engine::Selectable* SelectableOf(MyButton* b) { return b ? b->GetButton() : nullptr; }
}  // namespace

void ChallengesUi::Awake() {
  Window::Awake();
  SubscribeGroup();
  SelectionGroupToggleSingleButtonChallenge::A_ChallengeHovered.Add(this, &ChallengesUi::OnChallengeHovered);
}

// A window wired after its creation (built in code rather than loaded) takes its group at the
// first opening.
void ChallengesUi::SubscribeGroup() {
  // Runs from both Awake and OnEnable, so it has to be repeatable: an unchanged group returns
  // early, which keeps one selection from being handled twice. A replaced group is left by its
  // token before the new one is joined.
  SelectionGroupToggleSingle* group = challengesSelectionGroup.get();
  if (!group || subscribedGroup_.get() == group) return;
  if (SelectionGroupToggleSingle* old = subscribedGroup_.get()) old->A_ButtonSelected.RemoveToken(selectedToken_);
  selectedToken_ = group->A_ButtonSelected.Add(this, &ChallengesUi::OnChallengeSelected);
  subscribedGroup_ = group;
}

void ChallengesUi::OnDestroy() {
  Window::OnDestroy();
  // Uses the group that was really joined, since challengesSelectionGroup may have been rewired
  // after that.
  if (SelectionGroupToggleSingle* group = subscribedGroup_.get()) group->A_ButtonSelected.RemoveToken(selectedToken_);
  SelectionGroupToggleSingleButtonChallenge::A_ChallengeHovered.Remove(this, &ChallengesUi::OnChallengeHovered);
}

void ChallengesUi::OnEnable() {
  Window::OnEnable();
  SubscribeGroup();
  Refresh();
}

// The hover event is static and shared by the challenge buttons of other windows too, so a button
// must be checked for lying under this one.
bool ChallengesUi::InWindow(const engine::Component& c) const { return c.transform().IsChildOf(transform()); }

// Needs the prefab, a run config and its stage data. If one is missing, the details are emptied
// and the buttons stay as they were.
void ChallengesUi::Refresh() {
  engine::GameObject* prefab = challengeButtonPrefab.get();
  RunConfig* config = mapSelectionUi ? mapSelectionUi.runConfig() : nullptr;
  if (!prefab || !config || !config->stageData) {
    SetEmpty();
    return;
  }
  // The prefab is itself a button of the list and becomes entry 0, with clones added after it. The
  // flag limits this to the first pass; later ones reuse the pool, which doesn't shrink, so
  // surplus buttons are just left inactive.
  if (!challengeButtonsBuilt) {
    challengeButtonsBuilt = true;
    challengeButtons.clear();
    if (auto* own = prefab->GetComponent<SelectionGroupToggleSingleButtonChallenge>()) challengeButtons.push_back(own);
  }
  for (const auto& h : challengeButtons)
    if (SelectionGroupToggleSingleButtonChallenge* b = h.get()) b->gameObject().SetActive(false);

  std::vector<std::shared_ptr<const ChallengeData>> challenges;
  for (auto& c : ChallengeContent::ForStage(*config->stageData))
    if (c && c->isEnabled) challenges.push_back(std::move(c));
  // Stable, so challenges with an equal sortingOrder keep the order in which ForStage gave them.
  std::stable_sort(challenges.begin(), challenges.end(),
                   [](const auto& a, const auto& b) { return a->sortingOrder < b->sortingOrder; });

  engine::Selectable* confirm = SelectableOf(btn_confirm.get());
  std::size_t shown = 0;
  for (std::size_t i = 0; i < challenges.size(); ++i) {
    if (i >= challengeButtons.size()) {
      engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent());
      // A copy without the component is stored as null, so button i still belongs to challenge i.
      challengeButtons.push_back(copy ? copy->GetComponent<SelectionGroupToggleSingleButtonChallenge>() : nullptr);
    }
    SelectionGroupToggleSingleButtonChallenge* b = challengeButtons[i].get();
    if (!b) continue;
    b->gameObject().SetActive(true);
    b->Set(challenges[i]);
    ++shown;
    engine::Selectable* s = b->GetButton();
    if (!s) continue;
    SelectionGroupToggleSingleButtonChallenge* previous = i > 0 ? challengeButtons[i - 1].get() : nullptr;
    // On a first pass with three challenges the pool holds one button, so button 0 finds no next
    // one. Once button 1 is cloned in the following round, the last line of the loop points button
    // 0's down link at it.
    SelectionGroupToggleSingleButtonChallenge* next = i + 1 < challengeButtons.size() ? challengeButtons[i + 1].get() : nullptr;
    engine::Navigation nav = s->navigation;
    nav.mode = engine::Navigation::Mode::Explicit;
    nav.selectOnUp = SelectableOf(previous);
    nav.selectOnDown = SelectableOf(next);
    nav.selectOnRight = confirm;
    s->navigation = nav;
    if (engine::Selectable* p = SelectableOf(previous)) p->navigation.selectOnDown = s;
  }
  // Must follow the loop so that the group can find the new clones.
  if (SelectionGroupToggleSingle* group = challengesSelectionGroup.get()) group->FindButtons();

  // Opening the list counts as having seen this tier's new challenges, so its notification is
  // removed.
  if (ProgressionSaveFile* p = Progression(); p && config->mapData)
    p->menuMeta.GetMapProgress(config->mapData->eMap).tierChallengeNotifications.Remove(config->mapTierIndex);

  if (shown > 0 && challengeButtons[0]) {
    startBtn = challengeButtons[0].get();
    OnChallengeHovered(challengeButtons[0].get());
  } else {
    SetEmpty();
  }
  // The tier index counts from 0, so index 0 is shown as tier 1.
  Text(t_header, LocalizationUtility::GetLocalizedString("ChallengesUi", "CHALLENGES_HEADER",
                                                         {{"tier", std::to_string(config->mapTierIndex + 1)}}));
}

void ChallengesUi::OnChallengeHovered(SelectionGroupToggleSingleButtonChallenge* btn) {
  if (!btn || !InWindow(*btn)) return;
  // Recorded before the challenge is checked, so hoverBtn may be a button whose challenge is
  // hidden or missing.
  hoverBtn = btn;
  const ChallengeData* challenge = btn->challengeData().get();
  if (!challenge) return SetEmpty();
  if (!challenge->CanShow()) return SetHidden(challenge);
  Text(t_name, challenge->GetDisplayName());
  Text(t_description, challenge->GetUnlockDescription());
  // SetEmpty deactivates this label and four others below, so each must be switched on again here
  // or it would stay off after a hidden challenge.
  Show(t_winCondition, true);
  Text(t_winCondition, challenge->winCondition ? challenge->winCondition->GetDescription() : std::string());
  Text(t_silver, "<sprite name=silver> " + challenge->GetSilverMultiplier() + "x " +
                     LocalizationUtility::GetStatName(EStat::SilverIncreaseMultiplier));
  Show(t_author, !challenge->suggestionAuthor.empty());
  if (!challenge->suggestionAuthor.empty())
    Text(t_author, LocalizationUtility::GetLocalizedString("ChallengesUi", "SUGGESTION", {{"name", challenge->suggestionAuthor}}));
  Show(t_leaderboards, true);
  Text(t_leaderboards, LocalizationUtility::GetLocalizedString("ChallengesUi", "CHALLENGES_LEADERBOARD_NOTE"));
  const bool completed = Progression() && MyAchievements::IsUnlocked(challenge);
  Show(t_completed, true);
  Text(t_completed, LocalizationUtility::GetLocalizedString("Other", completed ? "COMPLETED" : "NOT_COMPLETED"));
  Tint(t_completed, completed ? completedColor : notCompletedColor);
  Show(t_reward, true);
  Text(t_reward, LocalizationUtility::GetLocalizedString("ChallengesUi", "REWARD",
                                                         {{"reward_icon", "<sprite name=silver>"}, {"value", "+1%"}}));
  Tint(t_reward, completed ? engine::Color::white : engine::Color(0.5f, 0.5f, 0.5f, 1));
  UpdateStatsText(*challenge);
}

// Collects the lines in two lists, so helpful changes come before harmful ones whatever the order
// of the modifiers.
void ChallengesUi::UpdateStatsText(const ChallengeData& challenge) {
  if (!t_stats) return;
  std::vector<std::string> good, bad;
  for (const auto& modifier : challenge.challengeModifiers) {
    if (!modifier) continue;
    for (const StatModifier& m : modifier->statModifiers) {
      const bool negative = IsNegativeModifier(&m);
      const std::string color = MyColorUtility::GetStatTextColor(!negative);
      std::string line = StatUtility::EncapsulateNumber(StatUtility::GetModificationString(m, false), color) + " " +
                         Tooltip::GetTooltipString(m.stat, color);
      (negative ? bad : good).push_back(std::move(line));
    }
  }
  std::string text;
  for (auto* lines : {&good, &bad})
    for (const std::string& l : *lines) text += (text.empty() ? "" : "\n") + l;
  Text(t_stats, text);
}

// Stats where a rise counts against the player. The range test relies on the order of EStat: a
// value inserted between its two ends is taken in as well.
bool ChallengesUi::IsOppositeStat(EStat stat) {
  const int v = static_cast<int>(stat);
  return stat == EStat::ChestPriceMultiplier ||
         (v >= static_cast<int>(EStat::EnemyAmountMultiplier) && v <= static_cast<int>(EStat::EnemyScalingMultiplier));
}

// Judges the change as if more were better, then flips the result for opposite stats. A multiplier
// of 1.2 isn't below 1, so bad is false; on EnemyAmountMultiplier that becomes true and the line
// is listed as harmful. A null modifier or another modify type returns false before the flip.
bool ChallengesUi::IsNegativeModifier(const StatModifier* m) {
  if (!m) return false;
  bool bad = false;
  switch (m->modifyType) {
    case EStatModifyType::Addition:
    case EStatModifyType::Flat: bad = m->modification < 0; break;
    case EStatModifyType::Multiplication: bad = m->modification < 1; break;
    default: return false;
  }
  return IsOppositeStat(m->stat) ? !bad : bad;
}

void ChallengesUi::SetHidden(const ChallengeData* challenge) {
  SetEmpty();
  Text(t_name, "??");
  if (!t_description || !challenge) return;
  const ChallengeData* pre = challenge->prerequisiteChallenge.get();
  // With no prerequisite, or one already unlocked, what remains is the number of completed
  // challenges, shown against the target. The other branch can use pre unchecked, because a null
  // one always ends up here.
  if (!pre || (Progression() && MyAchievements::IsUnlocked(pre))) {
    const int completed = static_cast<int>(MyStats::GetStat("challengesCompleted"));
    Text(t_description, LocalizationUtility::GetLocalizedString(
                            "ChallengesUi", "REQUIREMENT",
                            {{"value", std::to_string(completed)},
                             {"target_value", std::to_string(challenge->requiresNumChallengesCompleted)}}));
  } else {
    Text(t_description, LocalizationUtility::GetLocalizedString("ChallengesUi", "REQUIREMENT_PRE",
                                                                {{"prerequisite", pre->GetDisplayName()}}));
  }
}

void ChallengesUi::SetEmpty() {
  Text(t_name, "");
  Text(t_description, "");
  Text(t_stats, "");
  Text(t_silver, "");
  for (auto* h : {&t_author, &t_completed, &t_reward, &t_leaderboards, &t_winCondition}) Show(*h, false);
}

void ChallengesUi::OnChallengeSelected(SelectionGroupToggleSingleButton* btn) {
  // The group's event carries the base button type; the cast gives null for no button or another
  // kind, and that clears the chosen challenge below.
  auto* challengeBtn = dynamic_cast<SelectionGroupToggleSingleButtonChallenge*>(btn);
  if (mapSelectionUi.setChallenge) {
    // A button that was toggled off arrives here too, so the challenge is taken just when the
    // button is selected and showing; otherwise null is passed.
    const bool take = challengeBtn && challengeBtn->isSelected() && challengeBtn->isShowing();
    mapSelectionUi.setChallenge(take ? challengeBtn->challengeData() : nullptr);
  }
  if (!challengeBtn) return;
  OnChallengeHovered(challengeBtn);
  // Moving left from confirm then returns to the button picked last.
  if (engine::Selectable* confirm = SelectableOf(btn_confirm.get())) confirm->navigation.selectOnLeft = challengeBtn->GetButton();
  startBtn = challengeBtn;
}

void ChallengesUi::SetNone() {
  if (SelectionGroupToggleSingle* group = challengesSelectionGroup.get()) group->SetNone();
  // Cleared directly as well, so the choice is dropped even when no group is wired.
  if (mapSelectionUi.setChallenge) mapSelectionUi.setChallenge(nullptr);
}
