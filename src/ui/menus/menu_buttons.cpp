/*
 * Handles hover, click and redraw for the menu's specialised buttons and reports choices through
 * events, leaving the response to whoever listens. Shop, unlock and quest buttons compare the
 * current time with selectedAtTime and drop a click that follows the selection too closely. Quest
 * and log rows must be filled by their setter first; a later claim works on what the setter stored
 * and asks the progression again before coins fly. Missing labels, images and overlays are
 * skipped, and the rest of the update goes on.
 */
#include "ui/menus/menu_buttons.h"

#include <algorithm>

#include "core/input/my_input_manager.h"
#include "core/util/my_color_utility.h"
#include "core/util/text_utility.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "progression/log_utility.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/shop_window.h"
#include "ui/menus/unlocks_ui.h"
#include "ui/menus/ui_text_popup.h"

namespace {
float Now() { return engine::Time::time(); }
}  // namespace

// ---- shop ----
void MyButtonShop::StartHover() {
  // Hovering is what selects a shop tile; one without data stays silent.
  if (ShopContainer* c = shopContainer.get(); c && c->data) A_Select.Raise(c);
}

void MyButtonShop::OnClick() {
  ShopContainer* c = shopContainer.get();
  if (!c || !c->data) return;
  // Selected at 10.00, a click at 10.10 is dropped because 10.00 is above 9.95, while one at 10.20
  // goes through.
  if (selectedAtTime > Now() - 0.15f) return;  // the tap that selected it
  A_Clicked.Raise(c);
}

// ---- unlock ----
void MyButtonUnlock::OnClick() {
  if (Now() - selectedAtTime < 0.15f) return;
  A_Clicked.Raise(unlockContainer.get());
}

// A submit press on a hovered tile toggles the unlock directly, apart from the A_Clicked path. The
// 0.05 second wait keeps the press that selected the tile from toggling it as well.
void MyButtonUnlock::Update() {
  MyButton::Update();
  if (!isHovering || Now() - selectedAtTime < 0.05f) return;
  const bool submit = submitPressed ? submitPressed() : MyInputManager::GetButtonDown(MyInputManager::UISubmit);
  if (!submit) return;
  if (UnlockContainer* c = unlockContainer.get()) c->ToggleActivation();
}

// ---- quest ----
void MyButtonQuest::StartHover() {
  if (engine::GameObject* o = hoveringOverlay.get()) o->SetActive(true);
  isHovering = true;
  A_Hover.Raise(this);
}

void MyButtonQuest::StopHover() {
  if (engine::GameObject* o = hoveringOverlay.get()) o->SetActive(false);
  isHovering = false;
}

void MyButtonQuest::OnClick() {
  if (selectedAtTime > Now() - 0.1f) return;
  // Claims before raising the event, so listeners find the claim already handled.
  TryClaimButton();
  A_Select.Raise(this);
}

// Keeps a bare pointer to the achievement, which must therefore outlive the row or be replaced by
// another Set. The completed and claimed flags are a snapshot; call Set again to show later
// progress.
void MyButtonQuest::Set(const MyAchievement& a) {
  achievement_ = &a;
  completed_ = a.IsCompleted();
  claimed_ = a.IsClaimed();
  if (engine::Label* l = t_description.get()) l->SetText(a.GetUnlockRequirement());
  if (engine::Label* l = t_reward.get())
    l->SetText(engine::SmartFormat("<size=110%><sprite name=silver></size> {0}", {}, {std::to_string(a.GetSilverReward())}));
  const engine::Color difficulty = MyColorUtility::DifficultyToColor(a.difficulty);
  if (engine::Image* i = i_colorOutline.get()) i->color = difficulty;
  if (engine::Image* i = i_completeCheck.get()) i->color = difficulty;
  if (engine::Image* i = i_colorBg.get()) i->color = completed_ ? bgColorCompleted : bgColorDefault;
  float p = 0;
  if (a.IsTrackingStat()) {
    const float target = static_cast<float>(a.targetValue);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With a target of 500, a stat of 620 shows as 500 and fills the bar; a target of 0
    // leaves the bar empty instead of dividing by zero.
    const float value = std::clamp(MyStats::GetStat(a.statName), 0.0f, std::max(0.0f, target));
    if (engine::Label* l = t_progress.get())
      l->SetText(engine::Format("{0:N0}/{1:N0}", value, target));
    p = target > 0 ? value / target : 0;
  } else {
    if (engine::Label* l = t_progress.get()) l->SetText(completed_ ? "1 / 1" : "0 / 1");
    p = completed_ ? 1 : 0;
  }
  if (engine::Image* bar = i_progressBar.get()) {
    engine::Vector3 scale = bar->transform().localScale();
    scale.x = p;
    bar->transform().SetLocalScale(scale);
    bar->color = MyColorUtility::GetRedToGreenGradient(p);
  }
  if (engine::Image* i = i_icon.get()) {
    i->sprite = FindMenuIcon(a.GetIcon());
    i->color = completed_ ? engine::Color::white : engine::Color::black;
  }
  // Completed but unclaimed shows the claim overlay, not completed and unclaimed shows the reward,
  // and a claimed quest shows neither, just the check mark.
  if (engine::GameObject* o = claimOverlay.get()) o->SetActive(completed_ && !claimed_);
  if (engine::GameObject* o = rewardContainer.get()) o->SetActive(!completed_ && !claimed_);
  if (engine::Image* i = i_completeCheck.get()) i->gameObject().SetActive(completed_ || claimed_);
  if (engine::Label* l = t_claimAmount.get())
    l->SetText("<size=115%><sprite name=silver></size> " + std::to_string(a.GetSilverReward()));
}

void MyButtonQuest::TryClaimButton() {
  // An installed tryClaim takes over entirely: the checks, the save and the coins below are
  // skipped.
  if (tryClaim) {
    tryClaim();
    return;
  }
  const MyAchievement* a = achievement_;
  if (!a || !completed_ || claimed_) return;
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->progression) return;
  // Another row of this quest may have claimed it since this one was filled: then the row only
  // catches up, and no coins fly.
  const bool paid = saves->progression->ClaimAchievement(*a);
  claimed_ = true;
  if (engine::GameObject* o = claimOverlay.get()) o->SetActive(false);
  if (!paid) return;
  if (engine::Label* l = t_claimAmount.get())
    if (MenuParticles* particles = MenuParticles::Instance.get()) particles->CoinEffect(l->transform().position());
}

// ---- log ----
void MyButtonLog::SetEnemy(EEnemy enemy, int enemyIndex) {
  eEnemy = enemy;
  const std::string name =
      LogUtility::IsEntryUnlocked(enemy) ? EnumUtility::EnumToReadable(engine::EnumName(enemy)) : "------";
  if (engine::Label* l = t_enemyName.get()) l->SetText(engine::Format("{0:D3} {1}", enemyIndex, name));
  if (engine::GameObject* o = greenLoggedIcon.get()) o->SetActive(LogUtility::HasClaimedAllRewards(enemy));
  if (engine::GameObject* o = claimAlert.get()) o->SetActive(LogUtility::HasUnclaimedReward(enemy));
}

void MyButtonLog::StartHover() {
  A_EnemySelected.Raise(eEnemy);
  if (engine::Graphic* g = background.get()) g->color = hoverColor;
  isHovering = true;
}

void MyButtonLog::StopHover() {
  if (engine::Graphic* g = background.get()) g->color = defaultColor;
  isHovering = false;
}

// One click claims one tier. Several may be waiting, so the reward test is repeated after the tier
// goes up, and the alert is hidden only when none is left.
void MyButtonLog::Claim() {
  if (!LogUtility::HasUnclaimedReward(eEnemy)) return;
  EnemyLog* log = LogUtility::FindLog(eEnemy);
  if (!log) return;
  // Uses the alert's position for the coins before the alert may be hidden below.
  if (engine::GameObject* alert = claimAlert.get())
    if (MenuParticles* particles = MenuParticles::Instance.get()) particles->CoinEffect(alert->transform().position());
  ++log->currentChallengeTier;
  if (!LogUtility::HasUnclaimedReward(eEnemy))
    if (engine::GameObject* alert = claimAlert.get()) alert->SetActive(false);
  A_ClaimedReward.Raise();
}

// ---- tabs ----
void MyButtonTabs::Start() {
  // Passing itself as the new tab satisfies the content test in Deselect, so its own content is
  // hidden. A tab selected before Start is left open.
  if (!selected) Deselect(this);
}

// Does not touch the other tabs; the caller has to Deselect the previous one.
void MyButtonTabs::Select() {
  if (engine::GameObject* c = associatedContent.get()) c->SetActive(true);
  selected = true;
  if (engine::Graphic* g = background.get()) g->color = selectedColor;
}

void MyButtonTabs::Deselect(MyButtonTabs* newButton) {
  // The old content is hidden only when the new tab brings content of its own, so switching to a
  // tab without any leaves the old page visible.
  if (associatedContent && newButton && newButton->associatedContent) associatedContent->SetActive(false);
  selected = false;
  if (engine::Graphic* g = background.get()) g->color = defaultColor;
  isHovering = false;
}

void MyButtonTabs::StartHover() {
  if (selected) return;
  if (engine::Graphic* g = background.get()) g->color = engine::Color::Lerp(defaultColor, selectedColor, 0.5f);
  isHovering = true;
}

void MyButtonTabs::StopHover() {
  if (!selected)
    if (engine::Graphic* g = background.get()) g->color = defaultColor;
  isHovering = false;
}

// ---- toggle ----
void MyButtonToggle::Set(bool on) {
  if (engine::GameObject* i = toggleIcon.get()) i->SetActive(on);
}
bool MyButtonToggle::IsOn() const {
  engine::GameObject* i = toggleIcon.get();
  // Needs the icon's parents to be active too, whereas OnClick flips the icon's own flag and so
  // works regardless of them.
  return i && i->activeInHierarchy();
}
void MyButtonToggle::OnClick() {
  bool now = !(toggleIcon && toggleIcon->activeSelf());
  Set(now);
  A_Toggled.Raise(now);
}

// ---- offers utility ----
void MyButtonOffersUtility::SetAmount(int n, int price) {
  if (engine::Label* l = t_amount.get()) l->SetText(engine::Format("{0}", n));
  if (engine::Label* l = t_price.get()) {
    l->SetText(engine::Format("{0:N0}", price));
    l->gameObject().SetActive(n > 0);
  }
  std::optional<int> gold = playerGold ? playerGold() : std::nullopt;
  // Unknown gold never counts as too little, and neither does an empty stock. With 2 left at price
  // 50 and 40 gold this is true; with 0 left it is false, yet the overlay still shows.
  cantAfford = gold.has_value() && n > 0 && *gold < price;
  if (engine::GameObject* o = disbaledOverlay.get()) o->SetActive(n <= 0 || cantAfford);
  refreshedAtTime = Now();
}

void MyButtonOffersUtility::SetColor(engine::Color c) {
  engine::Graphic* g = background.get();
  if (!g) return;
  // The first call captures the graphic's original colour before overwriting it and derives a
  // hover colour a fifth of the way to black, so a channel of 0.5 becomes 0.4.
  if (!colorInited) {
    defaultColor = g->color;
    hoverColor = defaultColor + (engine::Color(0, 0, 0, 1) - defaultColor) * 0.2f;
    colorInited = true;
  }
  g->color = c;
}

void MyButtonOffersUtility::StartHover() {
  SetColor(hoverColor);
  // The argument is copied before the first call can derive hoverColor, so that call may still
  // paint the old value; this one paints the derived colour.
  SetColor(hoverColor);
  isHovering = true;
}

void MyButtonOffersUtility::StopHover() {
  SetColor(defaultColor);
  SetColor(defaultColor);
  isHovering = false;
}

void MyButtonOffersUtility::OnClick() {
  // Only an unaffordable offer gets the refusal popup. A click at the very time of the last
  // SetAmount is ignored, so a refresh that has just made the offer too dear does not trigger it.
  if (!cantAfford || Now() <= refreshedAtTime) return;
  AlwaysUi* root = AlwaysUi::Instance;
  UiTextPopup* popup = root ? root->UiTextPopup.get() : nullptr;
  if (!popup) return;
  popup->SetText(LocalizationUtility::GetLocalizedString("PopupText", "CANT_AFFORD"), transform().position(),
                 *engine::ParseHtmlColor(kRefusalColor), 0.75f);
}

// Changes the overlay alone: cantAfford stays as it was, and the next SetAmount decides the
// overlay again.
void MyButtonOffersUtility::Enable() {
  if (engine::GameObject* o = disbaledOverlay.get()) o->SetActive(false);
}
void MyButtonOffersUtility::Disable() {
  if (engine::GameObject* o = disbaledOverlay.get()) o->SetActive(true);
}
