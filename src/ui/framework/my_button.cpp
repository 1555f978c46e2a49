/*
 * Turns engine button events into the click, sound and hover behaviour that concrete buttons
 * share. Awake attaches two click listeners, one for OnClick and one for PlaySfx. The interaction
 * setters store a state and let RefreshState apply it, while SetFocus overrides the button without
 * touching that state.
 */
#include "ui/framework/my_button.h"

#include "engine/loop/loop.h"
#include "ui/framework/window_manager.h"

engine::Button* MyButton::GetButton() {
  // The lookup happens once even when it finds nothing, so a Button added afterwards is not picked
  // up.
  if (!looked_) {
    looked_ = true;
    button_ = GetComponent<engine::Button>();
  }
  return button_.get();
}

void MyButton::Awake() { Listen(); }

void MyButton::ListenAgainInCopy(engine::GameObject& copy) {
  for (MyButton* m : copy.GetComponentsInChildren<MyButton>(true))
    if (engine::Button* b = m->GetButton()) {
      // This drops the listeners other components put on the button too, so those must be added
      // after this call.
      b->RemoveAllListeners();
      m->Listen();
    }
}

void MyButton::Listen() {
  if (engine::Button* b = GetButton()) {
    // The listeners hold a handle, not this, so a click after the component is gone does nothing.
    engine::Handle<MyButton> self = this;
    b->AddListener([self] {
      if (MyButton* m = self.get()) m->OnClick();
    });
    b->AddListener([self] {
      if (MyButton* m = self.get()) m->PlaySfx();
    });
  }
}

void MyButton::OnSelect(engine::BaseEventData&) {
  selectedAtTime = engine::Time::time();
  ButtonManager::StartedHoveringButton(this);
  if (playButtonSelect) playButtonSelect();
}

void MyButton::PlaySfx() {
  if (!customSfx.empty()) {
    // A custom clip never falls back to the enter sound, even when playSfx is not installed.
    if (playSfx) playSfx(customSfx);
    return;
  }
  if (playButtonEnter) playButtonEnter();
}

void MyButton::RefreshState() {
  engine::Button* b = GetButton();
  if (!b) return;
  // InactiveWithSelection leaves the button enabled but not interactable; Inactive turns both off.
  b->SetEnabled(state != EButtonState::Inactive);
  b->SetInteractable(state == EButtonState::Active);
  if (engine::GameObject* o = disabledOverlay.get()) o->SetActive(state != EButtonState::Active);
}

void MyButton::SetInteractable(bool b) {
  state = b ? EButtonState::Active : EButtonState::Inactive;
  RefreshState();
}

void MyButton::SetInteractableButKeepSelectionOn(bool b) {
  state = b ? EButtonState::Active : EButtonState::InactiveWithSelection;
  RefreshState();
}

void MyButton::SetDisabledOverlayButKeepInteractable(bool shown) {
  if (engine::GameObject* o = disabledOverlay.get()) o->SetActive(shown);
}

void MyButton::SetFocus(bool focus) {
  engine::Button* b = GetButton();
  if (!b) return;
  b->SetEnabled(focus);
  b->SetInteractable(focus);
  // Regaining focus reapplies the stored state, so an Inactive button stays off.
  if (focus) RefreshState();
}

void MyButton::Update() {
  engine::Transform* t = scaleOnHover.get();
  if (!t) return;
  float target = isHovering ? hoverScale : 1.0f;
  // At 60 frames a second k is 0.3, so a scale of 1.0 heading for 1.1 moves to 1.03. The clamp
  // stops a long frame from overshooting.
  float k = engine::Mathf::Clamp01(engine::Time::deltaTime() * 18.0f);
  engine::Vector3 s = t->localScale();
  t->SetLocalScale(s + (engine::Vector3{target, target, target} - s) * k);
}

void MyButtonNormal::SetColor(engine::Color c) {
  engine::Graphic* g = background.get();
  if (!g) return;
  // The default is read from the graphic before its first tint; a channel of 0.5 gives a hover
  // value of 0.4.
  if (!colorInited) {
    defaultColor = g->color;
    hoverColor = defaultColor + (engine::Color(0, 0, 0, 1) - defaultColor) * 0.2f;
    colorInited = true;
  }
  g->color = c;
}

void MyButtonNormal::StartHover() {
  SetColor(hoverColor);
  // On the first call the argument above was copied before SetColor worked out hoverColor, so the
  // colour is written again.
  if (engine::Graphic* g = background.get()) g->color = hoverColor;
  isHovering = true;
}

void MyButtonNormal::StopHover() {
  SetColor(defaultColor);
  if (engine::Graphic* g = background.get()) g->color = defaultColor;
  isHovering = false;
}
