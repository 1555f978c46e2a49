/*
 * Fills character, hat, quest, challenge and tier buttons from game data and the player's
 * progression, and passes hovers and clicks on through events, the hat popup or a text popup. The
 * setters write labels, icons and overlays from one record; later changes arrive through static
 * events, where a purchase reruns SetCharacter and a claimed achievement lowers a quest tab's
 * count. Widgets are mostly written through Show and Text, which skip unset handles. Progression
 * is looked up at each use instead of being stored, since it can be absent.
 */
#include "ui/menus/progress_buttons.h"

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/input/my_input_manager.h"
#include "core/util/my_color_utility.h"
#include "core/util/text_utility.h"
#include "engine/assets/assets.h"
#include "engine/text/text.h"
#include "progression/challenge_data.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ranks.h"
#include "ui/menus/ui_text_popup.h"

namespace {
void Show(const engine::Handle<engine::GameObject>& h, bool on) {
  if (engine::GameObject* o = h.get()) o->SetActive(on);
}
void Text(const engine::Handle<engine::Label>& h, std::string_view s) {
  if (engine::Label* l = h.get()) l->SetText(s);
}
// Null without a save manager or a loaded progression, so the result has to be checked before use.
ProgressionSaveFile* Progression() {
  SaveManager* saves = SaveManager::Instance;
  return saves ? saves->progression.get() : nullptr;
}
}  // namespace

// Searches the asset sprites, then the default sprite asset, then the menu icon sheet. The first
// hit wins, so a name present in several places resolves to the earliest. An empty or unknown name
// gives null.
const engine::Sprite* FindMenuIcon(const std::string& name) {
  if (name.empty()) return nullptr;
  if (const engine::Sprite* s = engine::AssetSprites::Find(name)) return s;
  if (engine::SpriteAsset* sprites = engine::SpriteAsset::defaultAsset())
    if (const engine::Sprite* s = sprites->Find(name)) return s;
  const MenuIcons* icons = MenuIcons::Get();
  return icons && icons->sheet ? icons->sheet->Find(name) : nullptr;
}

// ---- character ----
void MyButtonCharacter::Awake() {
  MyButton::Awake();
  // The event is static and can outlive this button, so OnDestroy has to take the listener out
  // again.
  UnlocksFooter::A_Purchased.Add(this, &MyButtonCharacter::OnPurchased);
}

void MyButtonCharacter::OnDestroy() {
  UnlocksFooter::A_Purchased.Remove(this, &MyButtonCharacter::OnPurchased);
}

// Rebuilds the button after any purchase, whichever item was bought. It uses data, which
// SetCharacter keeps even for a disabled character, whereas characterData is null then.
void MyButtonCharacter::OnPurchased(const UnlockableBase*) {
  SetCharacter(data);
}

void MyButtonCharacter::OnEnable() {
  // A language change while hidden shows at once.
  if (characterData) Text(t_name, characterData->GetName());
}

// Ends in one of three states: disabled or null shows a question mark, locked shows a black icon,
// and unlocked is usable. canUseCharacter starts false and turns true only for an unlocked
// character. It does not cover the purchase: an unlocked character that has not been bought still
// has it set, with the purchase overlay and price shown on top. Code that needs a bought character
// must check that separately.
void MyButtonCharacter::SetCharacter(std::shared_ptr<const CharacterData> d) {
  data = d;
  canUseCharacter = false;
  if (!d || !d->isEnabled) {
    characterData = nullptr;
    Text(t_name, "???");
    // The icon manager's question mark, when the scene has one (through the run layer's icon hook).
    const MenuIcons* icons = MenuIcons::Get();
    if (engine::Image* icon = i_icon.get())
      if (const engine::Sprite* question = icons ? icons->questionMark : nullptr) icon->sprite = question;
    cantUseCharacterReason = "Character not enabled..";
    return;
  }
  characterData = d;
  Text(t_name, d->GetName());
  if (engine::Image* icon = i_icon.get()) icon->sprite = FindMenuIcon(d->GetIcon());
  if (ProgressionSaveFile* p = Progression()) Show(star, p->GetCharacterProgression(d->eCharacter).HasStar());
  const bool unlocked = MyAchievements::IsUnlocked(d.get(), nullptr);
  if (engine::Image* icon = i_icon.get())
    icon->color = unlocked ? engine::Color::white : engine::Color::black;
  if (unlocked) {
    canUseCharacter = true;
    const bool purchased = MyAchievements::IsPurchased(d.get());
    Show(requiresPurchaseOverlay, !purchased);
    if (!purchased && t_price)
      Text(t_price, engine::Format("<size=110%><sprite name=silver></size> {0:N0}", d->GetPrice()));
    return;
  }
  cantUseCharacterReason = LocalizationUtility::GetLocalizedString("PopupText", "CHARACTER_NOT_UNLOCKED");
  if (d->IsBlackedOutInCharacterSelectionScreen()) {
    Show(unavailableOverlay, true);
    Text(t_name, "??");
  }
}

void MyButtonCharacter::StartHover() {
  isHovering = true;
  Show(hoverOverlay, true);
  A_Select.Raise(this);
}

void MyButtonCharacter::StopHover() {
  isHovering = false;
  Show(hoverOverlay, false);
}

// The hover flag alone is not enough to confirm: the button must also be the manager's current
// one, so a submit press goes to a single button even if another still has its flag set.
void MyButtonCharacter::Update() {
  MyButton::Update();
  if (!isHovering || ButtonManager::GetCurrentButton() != this) return;
  if (!MyInputManager::GetButtonDown(MyInputManager::UISubmit)) return;
  PlaySfx();
  A_Confirm.Raise(this);
}

// ---- hat ----
void MyButtonHat::Set(std::shared_ptr<const HatData> h) {
  hatData = h;
  if (engine::Image* icon = i_hatIcon.get()) icon->sprite = h ? FindMenuIcon(h->GetIcon()) : noHatTexture;
}

void MyButtonHat::SetSelected(bool s) {
  if (engine::Image* bg = background.get()) bg->color = s ? selectedColor : defaultColor;
}

void MyButtonHat::StartHover() {
  isHovering = true;
  if (HatSelectionPopupWindow* w = hatSelectionPopupWindow.get()) w->HoverButton(hatData);
}

void MyButtonHat::StopHover() {
  isHovering = false;
  if (HatSelectionPopupWindow* w = hatSelectionPopupWindow.get()) w->StopHoverButton(hatData);
}

void MyButtonHat::OnClick() {
  if (HatSelectionPopupWindow* w = hatSelectionPopupWindow.get()) w->ClickButton(hatData);
}

// ---- quest-category tab ----
void MyButtonTabsQuest::GetAchievementTypeProgress(EAchievementType type, int& completed, int& total,
                                                   int& unclaimedCount) {
  MyAchievements::GetAchievementTypeProgress(type, completed, total, unclaimedCount);
}

void MyButtonTabsQuest::Awake() {
  MyButtonTabs::Awake();
  ProgressionSaveFile::A_AchievementClaimed.Add(this, &MyButtonTabsQuest::OnAchievementClaimed);
}

void MyButtonTabsQuest::OnDestroy() {
  ProgressionSaveFile::A_AchievementClaimed.Remove(this, &MyButtonTabsQuest::OnAchievementClaimed);
}

void MyButtonTabsQuest::WriteUnclaimed() {
  Text(t_unlcaimed, engine::Format("{0}", unclaimed));
}

// Takes fresh totals and redraws the whole tab. The bar is scaled horizontally by the completed
// share, so 3 of 12 gives a scale of 0.25, and the same value picks its colour. A type with no
// achievements leaves the bar untouched, which avoids a division by zero.
void MyButtonTabsQuest::Set(EAchievementType type) {
  achievementType = type;
  int completed = 0, total = 0;
  GetAchievementTypeProgress(type, completed, total, unclaimed);
  Text(t_progress, engine::Format("{0} / {1}", completed, total));
  if (engine::Image* bar = i_progressBar.get(); bar && total > 0) {
    const float t = static_cast<float>(completed) / static_cast<float>(total);
    engine::Vector3 s = bar->transform().localScale();
    bar->transform().SetLocalScale({t, s.y, s.z});
    bar->color = MyColorUtility::GetRedToGreenGradient(t);
  }
  Show(unclaimedUi, unclaimed > 0);
  WriteUnclaimed();
}

// Lowers the count from the last Set instead of asking for new totals, so it must run once per
// claim. Claims of other types are ignored. With one left, the claim brings the count to 0 and
// hides the marker.
void MyButtonTabsQuest::OnAchievementClaimed(const MyAchievement* achievement) {
  if (!achievement || !t_unlcaimed || !unclaimedUi || achievement->achievementType != achievementType) return;
  --unclaimed;
  WriteUnclaimed();
  if (unclaimed <= 0) Show(unclaimedUi, false);
}

// ---- challenge toggle ----
bool SelectionGroupToggleSingleButtonChallenge::CanShow(const ChallengeData& d) {
  return d.isEnabled && !d.isHidden && d.CanShow();
}

// A null challenge is treated like one that may not be shown, so SetVisible is reached only with
// data.
void SelectionGroupToggleSingleButtonChallenge::Set(std::shared_ptr<const ChallengeData> d) {
  challengeData_ = std::move(d);
  if (challengeData_ && CanShow(*challengeData_))
    SetVisible();
  else
    SetHidden();
}

void SelectionGroupToggleSingleButtonChallenge::ShowCompleted() {
  // The order of the tests matters: IsUnlocked is asked only once there is a challenge and a
  // progression. Without either, the challenge counts as not completed and both markers are
  // hidden.
  const bool completed = challengeData_ && Progression() && MyAchievements::IsUnlocked(challengeData_.get());
  Show(completedIcon, completed);
  Show(completedOverlay, completed);
}

void SelectionGroupToggleSingleButtonChallenge::SetVisible() {
  const ChallengeData* d = challengeData_.get();
  std::string name = d ? d->name : std::string();
  if (d && d->localizedName.IsSet())
    name = DataServices::Localize(d->localizedName.table, d->localizedName.key, d->name);
  Text(t_name, name);
  Text(t_silver,
       "<sprite name=silver> " + (d ? MyStringUtil::ShowOnlyDecimals(d->silverMultiplier) : std::string()));
  ShowCompleted();
  Show(unselectableOverlay, false);
  isShowing_ = true;
}

void SelectionGroupToggleSingleButtonChallenge::SetHidden() {
  Text(t_name, "??");
  Text(t_silver, "");
  ShowCompleted();
  Show(unselectableOverlay, true);
  isShowing_ = false;
}

// Only a hidden challenge reacts here, with a red message at the button's position. isShowing_
// comes from the last Set, so a challenge that becomes available later needs another Set.
void SelectionGroupToggleSingleButtonChallenge::OnClick() {
  if (isShowing_) return;
  if (AlwaysUi* root = AlwaysUi::Instance)
    if (UiTextPopup* popup = root->UiTextPopup.get())
      popup->SetText(LocalizationUtility::GetLocalizedString("PopupText", "CHALLENGE_LOCKED"),
                     transform().position(), engine::Color(1, 0, 0, 1), 1);
}

void SelectionGroupToggleSingleButtonChallenge::StartHover() {
  isHovering = true;
  A_ChallengeHovered.Raise(this);
}

// ---- tier toggle ----
void SelectionGroupToggleSingleButtonTier::SetCompleted(bool completed, std::shared_ptr<const MapData> map) {
  runConfigMap = std::move(map);
  Show(completedIcon, completed);
  ProgressionSaveFile* p = Progression();
  if (!alert || !runConfigMap || !p) return;
  const int position = transform().GetSiblingIndex();
  Show(alert, p->menuMeta.GetMapProgress(runConfigMap->eMap).tierNotifications.Contains(position));
}

void SelectionGroupToggleSingleButtonTier::OnClick() {
  if (!canSelect()) {
    // A locked tier says why it does not open.
    if (AlwaysUi* root = AlwaysUi::Instance)
      if (UiTextPopup* popup = root->UiTextPopup.get())
        popup->SetText(LocalizationUtility::GetLocalizedString("PopupText", "TIER_LOCKED"),
                       transform().position(), engine::Color(1, 0, 0, 1), 1);
    return;
  }
  // Clicking an open tier acknowledges its notification: the entry is removed under the same
  // sibling index SetCompleted looked up, then the alert is hidden. An alert that is already
  // inactive has nothing to acknowledge.
  engine::GameObject* a = alert.get();
  ProgressionSaveFile* p = Progression();
  if (!a || !a->activeSelf() || !runConfigMap || !p) return;
  p->menuMeta.GetMapProgress(runConfigMap->eMap).tierNotifications.Remove(transform().GetSiblingIndex());
  a->SetActive(false);
}
