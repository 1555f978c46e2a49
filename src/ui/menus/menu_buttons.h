#pragma once
// The menu button family: shop and unlock tiles, quest entries, tabs, toggles and the paid utility
// buttons of the reward windows. Each guards the click that arrives with its own selection (a tap
// selects and clicks at once).
#include <functional>
#include <optional>
#include <string>

#include "core/data/progression_data.h"
#include "core/enums/enemy.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"

// The tiles of the shop and unlocks windows (shop_window.h, unlocks_ui.h).
class ShopContainer;
class UnlockContainer;

class MyButtonShop : public MyButtonNormal {
 public:
  engine::Handle<ShopContainer> shopContainer;
  static inline engine::Event<ShopContainer*> A_Clicked;
  static inline engine::Event<ShopContainer*> A_Select;
  void StartHover() override;
  void StopHover() override {}
  void OnClick() override;
};

class MyButtonUnlock : public MyButtonNormal {
 public:
  engine::Handle<UnlockContainer> unlockContainer;
  static inline engine::Event<UnlockContainer*> A_Clicked;
  // "UISubmit" went down this frame; the input facade's answer when none is set.
  static inline std::function<bool()> submitPressed;
  void StartHover() override { isHovering = true; }
  void StopHover() override { isHovering = false; }
  void OnClick() override;
  void Update() override;
};

// One achievement of the quests window: what to do, the reward, the progress, and the claim.
class MyButtonQuest : public MyButton {
 public:
  engine::Handle<engine::Label> t_description, t_reward, t_progress, t_claimAmount;
  engine::Handle<engine::Image> i_icon, i_progressBar, i_colorBg, i_colorOutline, i_completeCheck;
  engine::Handle<engine::GameObject> claimOverlay, rewardContainer, hoveringOverlay;
  engine::Color bgColorDefault = engine::Color(0.16f, 0.16f, 0.2f, 1);
  engine::Color bgColorCompleted = engine::Color(0.16f, 0.3f, 0.18f, 1);
  static inline engine::Event<MyButtonQuest*> A_Select;
  static inline engine::Event<MyButtonQuest*> A_Hover;
  std::function<void()> tryClaim;  // replaces the claim of the entry's achievement when set

  const MyAchievement* achievement() const { return achievement_; }
  void Set(const MyAchievement& a);
  void TryClaimButton();
  void StartHover() override;
  void StopHover() override;
  void OnClick() override;

 private:
  const MyAchievement* achievement_ = nullptr;
  bool completed_ = false, claimed_ = false;
};

// One enemy of the monster log: its number and name once discovered, the logged mark once every
// reward is claimed, the alert while one waits, and the claim on click.
class MyButtonLog : public MyButton {
 public:
  engine::Handle<engine::Label> t_enemyName;
  EEnemy eEnemy = EEnemy::Skeleton;
  static inline engine::Event<EEnemy> A_EnemySelected;
  static inline engine::Event<> A_ClaimedReward;
  engine::Handle<engine::GameObject> claimAlert, greenLoggedIcon;
  engine::Handle<engine::Graphic> background;
  engine::Color defaultColor = engine::Color::white, hoverColor = engine::Color::white;

  void SetEnemy(EEnemy enemy, int enemyIndex);
  void Claim();
  void StartHover() override;
  void StopHover() override;
  void OnClick() override { Claim(); }
};

class MyButtonTabs : public MyButton {
 public:
  engine::Handle<engine::Graphic> background;
  engine::Handle<engine::GameObject> associatedContent;
  engine::Color selectedColor = engine::Color::white;
  engine::Color defaultColor = engine::Color::gray;
  bool selected = false;
  void Start() override;
  void Select();
  void Deselect(MyButtonTabs* newButton);
  void StartHover() override;
  void StopHover() override;
  void OnClick() override {}
};

class MyButtonToggle : public MyButton {
 public:
  engine::Event<bool> A_Toggled;
  engine::Handle<engine::GameObject> toggleIcon;
  void Set(bool on);
  bool IsOn() const;
  void StartHover() override {}
  void StopHover() override {}
  void OnClick() override;
};

class MyButtonOffersUtility : public MyButton {
 public:
  engine::Handle<engine::Label> t_amount, t_price;
  engine::Handle<engine::GameObject> disbaledOverlay;
  engine::Handle<engine::Graphic> background;
  engine::Color defaultColor = engine::Color::white, hoverColor = engine::Color::white;
  bool colorInited = false;
  bool cantAfford = false;
  float refreshedAtTime = -1000;
  // The player's gold, none without a player; the run layer installs it.
  static inline std::function<std::optional<int>()> playerGold;
  static constexpr const char* kRefusalColor = "#bd2222";

  void SetAmount(int n, int price);
  void SetColor(engine::Color c);
  void StartHover() override;
  void StopHover() override;
  void OnClick() override;
  void Enable();
  void Disable();
};
