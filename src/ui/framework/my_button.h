#pragma once
// The base of every menu button: one shared hovered button for touch, pointer and controller,
// a hover scale, the click sound and three interaction states. Concrete buttons give the hover
// look (StartHover/StopHover) and the click (OnClick).
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

class MyButton : public engine::Component, public engine::ISelectHandler {
 public:
  enum class EButtonState : int32_t { Active = 0, Inactive = 1, InactiveWithSelection = 2 };

  bool isHovering = false;
  engine::Handle<engine::Transform> scaleOnHover;  // grows while hovered; optional
  float hoverScale = 1.1f;
  EButtonState state = EButtonState::Active;
  engine::Handle<engine::GameObject> disabledOverlay;  // shown while state is not Active; optional
  float selectedAtTime = -1000;  // engine time of the last selection
  std::string customSfx;         // the clip a click plays instead of the enter sound; empty for none

  // The sound service of the menus (the audio manager installs it); none installed plays nothing.
  static inline std::function<void()> playButtonSelect;
  static inline std::function<void()> playButtonEnter;
  static inline std::function<void(const std::string& clip)> playSfx;

  engine::Button* GetButton();
  void OnSelect(engine::BaseEventData& e) override;
  virtual void StartHover() = 0;
  virtual void StopHover() = 0;
  virtual void OnClick() = 0;
  void PlaySfx();
  void RefreshState();
  void SetInteractable(bool b);
  void SetInteractableButKeepSelectionOn(bool b);
  void SetDisabledOverlayButKeepInteractable(bool shown);
  void SetFocus(bool focus);

  void Awake() override;
  void Update() override;

  // A copy made from a row or tile that already listened to its clicks holds the original's
  // listeners too, so one click would act for both: the copy's buttons drop what they were copied
  // with and listen for their own clicks again.
  static void ListenAgainInCopy(engine::GameObject& copy);

 private:
  void Listen();
  engine::Handle<engine::Button> button_;
  bool looked_ = false;
};

// Background tint on hover: the hover colour is the default darkened by a fifth towards black.
class MyButtonNormal : public MyButton {
 public:
  engine::Handle<engine::Graphic> background;
  engine::Color defaultColor = engine::Color::white;
  engine::Color hoverColor = engine::Color::white;
  bool colorInited = false;
  void SetColor(engine::Color c);
  void StartHover() override;
  void StopHover() override;
  void OnClick() override {}
};
