/*
 * Enabling a window pushes it on the stack, which unfocuses the previous top and focuses the new
 * one. Focusing schedules DelayedButtonFocus, which hovers a button through ButtonManager. That
 * raises A_ButtonHover, and the window owning the button remembers it for its next focus.
 * Disabling a window takes it off the stack and hands focus to the latest one still open. The
 * stack and the hovered button are static, so all windows share them.
 */
#include "ui/framework/window_manager.h"

#include <algorithm>
#include <cmath>

#include "core/input/my_input_manager.h"
#include "engine/loop/loop.h"
#include "engine/routines/routines.h"

// ---- ButtonManager ----
MyButton* ButtonManager::GetCurrentButton() { return current_.get(); }

// The old button stops before the new one starts, and the state is updated before the event, so
// listeners already see the new button. Null is accepted: it ends the hover and is announced as
// null.
void ButtonManager::StartedHoveringButton(MyButton* button) {
  if (MyButton* old = current_.get()) old->StopHover();
  current_ = button;
  selectedButton2 = button;
  if (button) button->StartHover();
  A_ButtonHover.Raise(button);
}

void ButtonManager::ForceHoverButton(MyButton* btn) {
  // The enabled flag gates only forced hovers; StartedHoveringButton does not look at it.
  if (!enabled || !btn || !btn->IsAlive()) return;
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es || !btn->gameObject().activeInHierarchy()) return;
  es->SetSelectedGameObject(&btn->gameObject());
  StartedHoveringButton(btn);
}

void ButtonManager::SetFirstButton(MyButton* button) {
  if (engine::EventSystem::current() && button) ForceHoverButton(button);
}

// Clears the hover without raising A_ButtonHover, so each window keeps its savedBtn.
void ButtonManager::SetNull() {
  if (MyButton* old = current_.get()) old->StopHover();
  current_ = engine::Handle<MyButton>();
  selectedButton2 = nullptr;
  if (engine::EventSystem* es = engine::EventSystem::current()) es->SetSelectedGameObject(nullptr);
}

void ButtonManager::DropHidden() {
  MyButton* b = current_.get();
  // A destroyed button leaves a null handle while selectedButton2 stays set. Testing both lets
  // that case reach SetNull, which clears the stale pointer.
  if (!current_ && !selectedButton2) return;
  if (b && b->IsAlive() && b->gameObject().activeInHierarchy()) return;
  SetNull();
}

void ButtonManager::Refresh() { ForceHoverButton(current_.get()); }

void ButtonManager::Reset() {
  current_ = engine::Handle<MyButton>();
  selectedButton2 = nullptr;
  enabled = true;
  A_ButtonHover.Clear();
}

// ---- WindowManager ----
void WindowManager::WindowOpened(Window* newWindow) {
  if (!newWindow) return;
  // A window already in the list is neither added twice nor focused again.
  for (const auto& w : openWindows)
    if (w.get() == newWindow) return;
  if (Window* active = activeWindow.get()) active->UnfocusWindow();
  openWindows.push_back(newWindow);
  activeWindow = newWindow;
  newWindow->FocusWindow();
  A_WindowOpened.Raise(newWindow);
}

void WindowManager::WindowClosed(Window* closedWindow) {
  if (!closedWindow) return;
  auto it = std::find_if(openWindows.begin(), openWindows.end(), [&](const auto& h) { return h.get() == closedWindow; });
  // A second close of the same window ends here, so no event is raised twice.
  if (it == openWindows.end()) return;
  openWindows.erase(it);
  // Destroyed windows leave null handles behind; they are not candidates.
  std::erase_if(openWindows, [](const auto& h) { return !h; });
  // Closing a window below the top leaves focus alone. With A, B and C open, closing B keeps C
  // focused, and closing C then focuses A.
  if (activeWindow.get() != closedWindow) return;
  activeWindow = openWindows.empty() ? engine::Handle<Window>() : openWindows.back();
  if (Window* next = activeWindow.get()) {
    next->FocusWindow();
    return;
  }
  if (engine::EventSystem* es = engine::EventSystem::current()) es->SetSelectedGameObject(nullptr);
  ButtonManager::SetNull();
  A_AllWindowsClosed.Raise();
}

void WindowManager::CloseAll() {
  // Works on a copy because Close disables the object, and OnDisable erases the window from
  // openWindows during the loop.
  std::vector<engine::Handle<Window>> open = openWindows;
  for (const auto& h : open)
    if (Window* w = h.get(); w && w->IsAlive()) w->Close();
  openWindows.clear();
  activeWindow = engine::Handle<Window>();
}

bool WindowManager::HasOpenWindow() { return !openWindows.empty(); }
int WindowManager::GetNumOpenWindows() { return static_cast<int>(openWindows.size()); }

void WindowManager::Reset() {
  openWindows.clear();
  activeWindow = engine::Handle<Window>();
  A_WindowOpened.Clear();
  A_AllWindowsClosed.Clear();
}

// ---- Window ----
void Window::Awake() { hoverToken_ = ButtonManager::A_ButtonHover.Add(this, &Window::OnButtonHover); }

// The event is static and outlives the window, so the subscription must end here.
void Window::OnDestroy() { ButtonManager::A_ButtonHover.Remove(this, &Window::OnButtonHover); }

void Window::Start() {
  FindAllButtonsInWindow();
  A_WindowOpenedFirstTime.Raise();
}

void Window::OnEnable() { WindowManager::WindowOpened(this); }

void Window::OnDisable() {
  WindowManager::WindowClosed(this);
  // A hidden window must not take the hover when its pending focus step comes due.
  CancelInvoke("DelayedButtonFocus");
}

void Window::Close() { gameObject().SetActive(false); }

void Window::FindAllButtonsInWindow() {
  allButtons.clear();
  allButtonsHashed.clear();
  for (MyButton* b : GetComponentsInChildren<MyButton>(true)) {
    allButtons.push_back(b);
    if (b) allButtonsHashed.insert(&b->gameObject());
  }
  buttonsBuilt = true;
}

void Window::FocusWindow() {
  isFocused = true;
  // Rebuilt on every focus so that buttons added since the last one are enabled too.
  FindAllButtonsInWindow();
  for (const auto& h : allButtons)
    if (MyButton* b = h.get()) b->SetFocus(true);
  // Keeps at most one focus step pending when focus is gained repeatedly.
  CancelInvoke("DelayedButtonFocus");
  focusedAtFrame_ = engine::Time::frameCount();
  Invoke("DelayedButtonFocus", std::max(openDelay, 0.0f));
}

void Window::UnfocusWindow() {
  isFocused = false;
  if (!buttonsBuilt) FindAllButtonsInWindow();
  for (const auto& h : allButtons)
    if (MyButton* b = h.get()) b->SetFocus(false);
}

namespace {
bool Usable(MyButton* b) {
  if (!b || !b->gameObject().activeInHierarchy()) return false;
  engine::Button* eb = b->GetButton();
  return eb && eb->interactable();
}
}  // namespace

void Window::DelayedButtonFocus() {
  // A window opened during a frame hovers its first button on the next one, after what opened
  // with it (a preview listening for the hover) has started.
  if (engine::Time::frameCount() == focusedAtFrame_) {
    Invoke("DelayedButtonFocus", 0);
    return;
  }
  // The remembered button wins unless the window insists on its start button; if the choice is
  // unusable, the first usable child button takes its place.
  MyButton* candidate = (!savedBtn || alwaysUseStartBtn) ? startBtn.get() : savedBtn.get();
  if (!Usable(candidate)) {
    candidate = nullptr;
    for (MyButton* b : GetComponentsInChildren<MyButton>(false))
      if (Usable(b)) {
        candidate = b;
        break;
      }
  }
  // A window without a usable MyButton still gets a selection from a plain selectable, but no
  // hover is announced.
  if (!candidate) {
    if (engine::EventSystem* es = engine::EventSystem::current()) {
      for (engine::Selectable* s : GetComponentsInChildren<engine::Selectable>(false))
        if (s->IsInteractable()) {
          es->SetSelectedGameObject(&s->gameObject());
          break;
        }
    }
    return;
  }
  ButtonManager::SetFirstButton(candidate);
  ButtonManager::ForceHoverButton(candidate);
}

void Window::RecoverButtonFocus() {
  MyButton* hovered = ButtonManager::GetCurrentButton();
  // A hovered button that belongs to another window does not count, so focus is pulled back to
  // this one.
  if (hovered && allButtonsHashed.count(&hovered->gameObject()) && Usable(hovered)) return;
  if (MyButton* s = startBtn.get(); Usable(s)) {
    ButtonManager::ForceHoverButton(s);
    return;
  }
  for (const auto& h : allButtons)
    if (MyButton* b = h.get(); Usable(b)) {
      ButtonManager::ForceHoverButton(b);
      return;
    }
}

void Window::OnButtonHover(MyButton* btn) {
  // Every window hears every hover, so only its own buttons are remembered.
  if (btn && allButtonsHashed.count(&btn->gameObject())) savedBtn = btn;
}

void Window::Update() {
  ButtonManager::DropHidden();
  engine::EventSystem* es = engine::EventSystem::current();
  // A selected inventory tile inside this window counts as focus, so recovery must not move the
  // selection away from it.
  if (isFocused && es && isInventoryTile) {
    engine::GameObject* sel = es->currentSelectedGameObject();
    if (sel && sel->transform().IsChildOf(transform()) && isInventoryTile(*sel)) return;
  }
  if (ButtonManager::GetCurrentButton()) {
    lastHadButtonTime = engine::Time::time();
    return;
  }
  if (!isFocused) return;
  // Half a second must pass without a hovered button before input recovers one: last seen at 10.0,
  // a press at 10.3 is ignored and one at 10.6 works. The initial -1000 lets a fresh window
  // recover at once.
  if (engine::Time::time() - lastHadButtonTime < 0.5f) return;
  // An installed hook fully replaces the direct axis and button checks.
  bool input = menuInputThisFrame
                   ? menuInputThisFrame()
                   : (std::fabs(MyInputManager::GetAxis(MyInputManager::UIHorizontal)) > 0.1f ||
                      std::fabs(MyInputManager::GetAxis(MyInputManager::UIVertical)) > 0.1f ||
                      MyInputManager::GetButtonDown(MyInputManager::UISubmit) ||
                      MyInputManager::GetButtonDown(MyInputManager::UICancel));
  if (input) RecoverButtonFocus();
}
