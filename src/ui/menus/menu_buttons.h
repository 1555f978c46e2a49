#pragma once
// The menu button family: shop and unlock tiles, quest entries, tabs, toggles and the paid utility
// buttons of the reward windows. Each guards the click that arrives with its own selection (a tap
// selects and clicks at once).
#include <functional>
#include <optional>
#include <string>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"

// Least forms of the tiles' containers; the shop and unlock windows fill them.
class ShopContainer : public engine::Component {
 public:
  bool hasShopItemData = false;
};
class UnlockContainer : public engine::Component {
 public:
  int toggles = 0;
  void ToggleActivation() { ++toggles; }
};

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

class MyButtonQuest : public MyButton {
 public:
  engine::Handle<engine::GameObject> hoveringOverlay;
  static inline engine::Event<MyButtonQuest*> A_Select;
  static inline engine::Event<MyButtonQuest*> A_Hover;
  std::function<void()> tryClaim;  // the claim of the entry's achievement, set with the entry
  void StartHover() override;
  void StopHover() override;
  void OnClick() override;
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
