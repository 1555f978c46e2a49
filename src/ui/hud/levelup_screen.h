#pragma once
// The level-up screen: the reward window that offers upgrades after a level-up, a moai's items and
// the shady merchant's priced items. Around the picker's offers it holds the title and flavour
// line, the three paid utility actions (skip, refresh, banish, each with its own rising price) and
// the merchant's leave action. It hands its reward back to the stage's queue.
//
// The counts and the gold live in the run's inventory, above the HUD; the run layer installs
// `allowances` at boot (without it, or without a player, no action is possible).
#include <functional>
#include <optional>
#include <string>

#include "core/effects/effect_triggers.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/hud/encounter_windows.h"

class MyButtonNormal;
class MyButtonOffersUtility;
class UpgradeInventoryUI;
class UpgradePicker;

// The player inventory's utility counts and gold, as the screen changes them.
struct RewardAllowances {
  int* skips = nullptr;
  int* refreshes = nullptr;
  int* banishes = nullptr;
  int* skipsUsed = nullptr;
  int* refreshesUsed = nullptr;
  int* banishesUsed = nullptr;
  std::function<float()> gold;
  std::function<void(int)> changeGold;
};

class LevelupScreen : public BaseEncounterWindow {
 public:
  // The screen closed after a level-up choice, after the game clock was unpaused; not raised when
  // the same screen closes after another reward window.
  static inline engine::Event<>& A_LevelUpClose = EffectTriggers::A_LevelUpClose;  // the same event
  static inline engine::Event<> A_LevelupEnabled;

  static inline std::function<std::optional<RewardAllowances>()> allowances;

  engine::GameObject* window = nullptr;   // the panel; shown while open
  engine::GameObject* effects = nullptr;  // optional
  engine::Handle<UpgradePicker> upgradePicker;
  engine::Handle<UpgradeInventoryUI> upgradeInventoryUi;  // optional; refreshed when shown
  engine::Handle<engine::Label> t_title, t_description;  // optional
  engine::Handle<MyButtonOffersUtility> b_skip, b_refresh, b_banish;  // optional
  engine::Handle<MyButtonNormal> b_leave;                             // optional
  EEncounter encounterType = EEncounter::Levelup;
  bool hasInitedThisStage = false;
  std::string title;        // what the title label shows
  std::string description;  // the flavour line; empty when hidden
  bool showLeave = false;
  bool showSkip = false, showRefresh = false, showBanish = false;
  int moaiLuckMode = 0;

  static inline bool hasSkips = false, hasRefreshes = false, hasBanishes = false;
  static inline bool isLevelingUp = false;

  void Open(EEncounter type) override;
  void OnClose() override;
  void ShowLevelupScreen();
  void CloseLevelupScreen();
  void RefreshUtilityButtons();

  bool Skip();
  bool Refresh();
  bool StartBanish();
  bool Banish();
  // A banish is possible: one is left and the gold covers its price.
  bool CanPayBanish() const;
  void Leave() { CloseLevelupScreen(); }
  void DecrementBanishes();

  // 0 for no use; else (n - 1) x 15 + 5 x 2^(n - 1), rounded half to even.
  static int GetShopToolPrice(int numUses);
  int GetSkips() const;
  int GetRefreshes() const;
  int GetBanishes() const;
  int GetSkipsUsed() const;
  int GetRefreshesUsed() const;
  int GetBanishesUsed() const;
  static std::string GetMoaiText(int level);
  static std::string GetShadyGuyText();

  bool IsShown() const { return shown_; }
  // The merchant's window closes on the cancel action; the others only leave banish mode (the
  // picker's own check).
  void Update() override;

 private:
  void TryInit();
  void ConfigureEncounterPresentation();
  bool shown_ = false;
};
