#pragma once
// Which menu window takes input and which single button is hovered.
//  - Window: on a window's root object; showing the object opens it, hiding it closes it. It
//    enables its buttons while focused and picks the hovered button when it gains focus or when
//    the player navigates with nothing hovered.
//  - WindowManager: the stack of open windows; the top one is focused.
//  - ButtonManager: the one hovered button, kept in step with the event system's selection, the
//    buttons' hover looks and the A_ButtonHover announcement.
#include <unordered_set>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "ui/framework/my_button.h"

class Window;

class ButtonManager {
 public:
  static inline MyButton* selectedButton2 = nullptr;  // checked through its handle below
  static inline bool enabled = true;
  static inline engine::Event<MyButton*> A_ButtonHover;

  static void StartedHoveringButton(MyButton* button);
  static void ForceHoverButton(MyButton* btn);
  static void SetFirstButton(MyButton* button);
  static void SetNull();
  static void Refresh();
  static MyButton* GetCurrentButton();
  // A hovered button whose object was hidden (its window closed) is hovered no longer: the
  // selection is cleared, so the frame goes and focus recovery can start.
  static void DropHidden();
  static void Reset();  // tests: no hovered button, enabled, no subscribers

 private:
  static inline engine::Handle<MyButton> current_;
};

class WindowManager {
 public:
  static inline std::vector<engine::Handle<Window>> openWindows;  // opening order; last = top
  static inline engine::Handle<Window> activeWindow;
  static inline engine::Event<Window*> A_WindowOpened;
  // Raised when the last open window closed, after the selection was cleared: the persistent UI
  // hides its selection arrow on it (the root lives above this layer).
  static inline engine::Event<> A_AllWindowsClosed;

  static void WindowOpened(Window* newWindow);
  static void WindowClosed(Window* closedWindow);
  // Closes every open window (each one still present) and empties the list, also of windows
  // whose hiding ran no disable step.
  static void CloseAll();
  static bool HasOpenWindow();
  static int GetNumOpenWindows();
  static void Reset();

  // The cursor follows the platform's own rules on this build, and the stack needs no per-frame
  // work; the root object still calls both at their places in the frame.
  static void RefreshCursor() {}
  static void Update() {}
  static void OnGUI() {}
};

// A menu window in the stack.
class Window : public engine::Component {
 public:
  engine::Handle<MyButton> savedBtn;
  engine::Handle<MyButton> startBtn;
  bool alwaysUseStartBtn = false;
  float openDelay = 0;  // seconds of game time before the first hover; negative counts as 0
  std::vector<engine::Handle<MyButton>> allButtons;
  std::unordered_set<const engine::GameObject*> allButtonsHashed;
  bool isFocused = false;
  float lastHadButtonTime = -1000;
  bool buttonsBuilt = false;
  static inline engine::Event<> A_WindowOpenedFirstTime;
  // The inventory tile type of the in-run windows: a selected object that carries one counts as
  // focus. The run layer installs the test.
  static inline std::function<bool(const engine::GameObject&)> isInventoryTile;
  // Menu input of this frame (|axis| > 0.1, submit or cancel); installed from the input facade.
  static inline std::function<bool()> menuInputThisFrame;

  static void Declare(engine::TypeBuilder& t) {
    t.Method("DelayedButtonFocus", &Window::DelayedButtonFocus);
  }

  void Close();
  void FocusWindow();
  void UnfocusWindow();
  void DelayedButtonFocus();
  void RecoverButtonFocus();
  void OnButtonHover(MyButton* btn);
  void FindAllButtonsInWindow();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  engine::Event<MyButton*>::Token hoverToken_ = 0;
  int focusedAtFrame_ = -1;  // the focus step waits for the frame after this one at least
};
