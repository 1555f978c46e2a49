/*
 * Runs the reward window from opening to handing the reward back. Open records the encounter, sets
 * up texts and buttons, then has the picker draw offers; closing goes through the encounter queue,
 * and OnClose does the hiding and unpausing. Counts and gold are reached through pointers and
 * callbacks fetched anew for each use, so the screen holds no copy that could go stale. Skip and
 * refresh pay through Spend at once, while banish is paid only when an offer is chosen.
 */
#include "ui/hud/levelup_screen.h"

#include <cmath>

#include "core/input/my_input_manager.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/random/random.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/menus/menu_buttons.h"
#include "ui/hud/upgrade_picker.h"

namespace {

// Takes a pointer to member so one function serves all six counts. Missing allowances or a null
// count read as 0.
int Read(const std::optional<RewardAllowances>& a, int* RewardAllowances::*field) {
  return a && (*a).*field ? *((*a).*field) : 0;
}

// Takes `price` for one use of a utility: false (and nothing changed) when none is left or the
// gold is short.
bool Spend(int* RewardAllowances::*left, int* RewardAllowances::*used) {
  // The struct is a copy, but its members point at the run's own counts, so the changes below
  // last.
  std::optional<RewardAllowances> a = LevelupScreen::allowances ? LevelupScreen::allowances() : std::nullopt;
  if (!a || !((*a).*left) || !((*a).*used)) return false;
  // The price depends on the uses so far, so it is read before the count goes up. With two uses
  // behind it and 30 gold, this one costs 25, leaves 5, and the next will cost 50.
  const int price = LevelupScreen::GetShopToolPrice(*((*a).*used));
  // Without a gold source only the first use, which is free, can pass.
  const float gold = a->gold ? a->gold() : 0.0f;
  if (*((*a).*left) <= 0 || gold < static_cast<float>(price)) return false;
  if (a->changeGold) a->changeGold(-price);
  --*((*a).*left);
  ++*((*a).*used);
  return true;
}

std::optional<RewardAllowances> Current() {
  return LevelupScreen::allowances ? LevelupScreen::allowances() : std::nullopt;
}

}  // namespace

// Gives 0, 5, 25, 50 and 85 for 0 to 4 earlier uses; for 3 it is 2 x 15 + 5 x 4 = 50.
int LevelupScreen::GetShopToolPrice(int numUses) {
  if (numUses <= 0) return 0;
  const double price = (numUses - 1) * 15.0 + 5.0 * std::pow(2.0, numUses - 1);
  return static_cast<int>(std::nearbyint(price));  // the default rounding mode is half to even
}

int LevelupScreen::GetSkips() const { return Read(Current(), &RewardAllowances::skips); }
int LevelupScreen::GetRefreshes() const { return Read(Current(), &RewardAllowances::refreshes); }
int LevelupScreen::GetBanishes() const { return Read(Current(), &RewardAllowances::banishes); }
int LevelupScreen::GetSkipsUsed() const { return Read(Current(), &RewardAllowances::skipsUsed); }
int LevelupScreen::GetRefreshesUsed() const { return Read(Current(), &RewardAllowances::refreshesUsed); }
int LevelupScreen::GetBanishesUsed() const { return Read(Current(), &RewardAllowances::banishesUsed); }

std::string LevelupScreen::GetMoaiText(int level) {
  return LocalizationUtility::GetLocalizedString(
      "Game_Moai", "MOAI_" + std::to_string(level) + "_" + std::to_string(engine::Random::Range(0, 3)));
}

std::string LevelupScreen::GetShadyGuyText() {
  return LocalizationUtility::GetLocalizedString("Game_ShadyGuy",
                                                 "SHADY_GUY_" + std::to_string(engine::Random::Range(0, 14)));
}

void LevelupScreen::Open(EEncounter type) {
  encounterType = type;
  ShowLevelupScreen();
}

// The flags are static and outlast the screen. At stage index 0 they are assigned outright, once
// per screen, which clears what an earlier run left; afterwards RefreshUtilityButtons only ever
// turns them on.
void LevelupScreen::TryInit() {
  if (hasInitedThisStage || RunState::StageIndex() != 0) return;
  hasSkips = GetSkips() > 0;
  hasRefreshes = GetRefreshes() > 0;
  hasBanishes = GetBanishes() > 0;
  hasInitedThisStage = true;
}

void LevelupScreen::ConfigureEncounterPresentation() {
  if (effects) effects->SetActive(encounterType == EEncounter::Levelup || encounterType == EEncounter::Moai);
  description.clear();
  switch (encounterType) {
    case EEncounter::ShadyGuy:
      title = LocalizationUtility::GetLocalizedString("Game_Ui", "HEADER_SHADY");
      description = GetShadyGuyText();
      break;
    case EEncounter::Moai:
      // The mode is settled before the text is fetched, and ShowLevelupScreen later passes the
      // same value to the picker, so the moai's line matches the offers' luck. The second roll
      // overrides the first with mode 3.
      moaiLuckMode = engine::Random::Range(0, 3);
      if (engine::Random::value() <= 0.01f) moaiLuckMode = 3;
      title = LocalizationUtility::GetLocalizedString("Game_Ui", "HEADER_MOAI");
      description = GetMoaiText(moaiLuckMode);
      break;
    default:
      title = LocalizationUtility::GetLocalizedString("Game_Ui", "HEADER_LEVELUP");
      break;
  }
  showLeave = encounterType == EEncounter::ShadyGuy;
  if (engine::Label* l = t_title.get()) l->SetText(title);
  if (engine::Label* l = t_description.get()) {
    l->gameObject().SetActive(!description.empty());
    l->SetText(description);
  }
  if (MyButtonNormal* b = b_leave.get()) b->gameObject().SetActive(showLeave);
}

void LevelupScreen::RefreshUtilityButtons() {
  // Once a utility has been available its button stays, even at a count of 0, so spending the last
  // one does not make it vanish.
  if (GetSkips() > 0) hasSkips = true;
  if (GetRefreshes() > 0) hasRefreshes = true;
  if (GetBanishes() > 0) hasBanishes = true;
  const bool merchant = encounterType == EEncounter::ShadyGuy;
  showSkip = !merchant && hasSkips;
  showRefresh = !merchant && hasRefreshes;
  showBanish = !merchant && hasBanishes;
  auto place = [](MyButtonOffersUtility* b, bool shown, int count, int price) {
    if (!b) return;
    b->gameObject().SetActive(shown);
    if (shown) b->SetAmount(count, price);
  };
  place(b_skip.get(), showSkip, GetSkips(), GetShopToolPrice(GetSkipsUsed()));
  place(b_refresh.get(), showRefresh, GetRefreshes(), GetShopToolPrice(GetRefreshesUsed()));
  place(b_banish.get(), showBanish, GetBanishes(), GetShopToolPrice(GetBanishesUsed()));
}

void LevelupScreen::ShowLevelupScreen() {
  TryInit();
  shown_ = true;
  if (window) window->SetActive(true);
  // Must come before the picker's shuffle, which uses the moaiLuckMode rolled here.
  ConfigureEncounterPresentation();
  RefreshUtilityButtons();
  if (UpgradeInventoryUI* inventory = upgradeInventoryUi.get()) inventory->Refresh();
  bool anyOffer = false;
  if (UpgradePicker* picker = upgradePicker.get()) anyOffer = picker->ShuffleUpgrades(encounterType, moaiLuckMode);
  isLevelingUp = encounterType == EEncounter::Levelup;
  if (isLevelingUp) A_LevelupEnabled.Raise();
  // A window with nothing to choose hands its reward back at once, or the player would be stuck in
  // it. The merchant's stays open because it has its own leave action.
  if (!anyOffer && encounterType != EEncounter::ShadyGuy) CloseLevelupScreen();
}

// Tells the queue that the reward is done; hiding the panel is left to OnClose.
void LevelupScreen::CloseLevelupScreen() {
  if (UiManager* ui = UiManager::Instance.get(); ui && ui->encounterWindows) ui->encounterWindows->RewardFinished();
  if (UpgradePicker* picker = upgradePicker.get()) picker->StopBanishMode();
}

void LevelupScreen::OnClose() {
  // Cleared before the event below, so its listeners no longer see a level-up in progress.
  isLevelingUp = false;
  shown_ = false;
  if (window) window->SetActive(false);
  if (effects) effects->SetActive(false);
  MyTime::Unpause();
  if (encounterType == EEncounter::Levelup) A_LevelUpClose.Raise();
}

bool LevelupScreen::Skip() {
  if (!Spend(&RewardAllowances::skips, &RewardAllowances::skipsUsed)) return false;
  CloseLevelupScreen();
  return true;
}

bool LevelupScreen::Refresh() {
  if (!Spend(&RewardAllowances::refreshes, &RewardAllowances::refreshesUsed)) return false;
  // Spend has just changed the count and the uses, so the buttons need the new amount and the next
  // price.
  RefreshUtilityButtons();
  if (UpgradePicker* picker = upgradePicker.get()) picker->ShuffleUpgrades(encounterType, moaiLuckMode);
  return true;
}

bool LevelupScreen::CanPayBanish() const {
  std::optional<RewardAllowances> a = Current();
  if (!a || !a->banishes || !a->banishesUsed) return false;
  const float gold = a->gold ? a->gold() : 0.0f;
  return *a->banishes > 0 && gold >= static_cast<float>(GetShopToolPrice(*a->banishesUsed));
}

// Entering the mode costs nothing. The payment waits for Banish, so backing out is free.
bool LevelupScreen::StartBanish() {
  if (!CanPayBanish()) return false;
  if (UpgradePicker* picker = upgradePicker.get()) picker->StartBanishMode();
  return true;
}

bool LevelupScreen::Banish() {
  // Checked again because gold or counts may have changed since the mode was entered.
  if (!CanPayBanish()) return false;
  std::optional<RewardAllowances> a = Current();
  // Charged before DecrementBanishes raises the use count; the other way round, a second banish
  // would cost 25 instead of 5.
  if (a->changeGold) a->changeGold(-GetShopToolPrice(*a->banishesUsed));
  DecrementBanishes();
  if (UpgradePicker* picker = upgradePicker.get()) picker->StopBanishMode();
  CloseLevelupScreen();
  return true;
}

void LevelupScreen::DecrementBanishes() {
  std::optional<RewardAllowances> a = Current();
  if (!a || !a->banishes || !a->banishesUsed) return;
  --*a->banishes;
  ++*a->banishesUsed;
}

void LevelupScreen::Update() {
  if (shown_ && encounterType == EEncounter::ShadyGuy && MyInputManager::GetButtonDown(MyInputManager::UICancel))
    CloseLevelupScreen();
}
