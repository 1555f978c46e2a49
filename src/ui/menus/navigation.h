#pragma once
// Components that make the menus usable with a controller, a keyboard and a pointer: a cancel
// press that clicks the back button, scroll lists that follow the selection, explicit up/down
// links of vertical lists, tab rows switched by buttons or shoulder buttons, pointer-hover
// colouring, a button frame that wraps its text, and the immediate layout rebuild the windows run
// after changing their contents.
#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "ui/framework/tooltip.h"  // UiUtility: the immediate layout rebuild
#include "ui/framework/window_manager.h"
#include "ui/menus/menu_buttons.h"

// Cancel clicks the button on the same object.
class BackEscape : public engine::Component {
 public:
  // A controller binding is being captured (the key listener owns cancel then); the run layer
  // installs it.
  static inline std::function<bool()> bindingCaptured;
  // The gameplay-input probe is running: the back action is logged before the click.
  static inline std::function<bool()> gameplayInputProbeActive;
  void Update() override;

 private:
  // One cancel press goes back once: a window closed by it re-enables the back button below it in
  // the same frame, which must not go back too. (engine reset count, frame) of the last back.
  static inline std::pair<int64_t, int> handled_{-1, -1};
};

// Scrolls its content so the selected row stays inside the viewport.
class AutoScrollRect : public engine::Component {
 public:
  engine::Handle<engine::ScrollRect> scrollRect;
  engine::Handle<engine::RectTransform> viewport;
  engine::Handle<engine::RectTransform> content;
  engine::Handle<engine::GameObject> lastSelected;
  void Update() override;
  void EnsureVisible(engine::RectTransform* target, float padding);
  void ManualRefresh();
};

// Up/down links of a vertical list between a top button and bottom buttons.
class TabsExplicitNavigation : public engine::Component {
 public:
  enum class NavDirection : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };
  engine::Handle<engine::Selectable> topButton;
  std::vector<engine::Handle<engine::Selectable>> bottomButtons;
  engine::Handle<engine::Transform> content;
  bool manualRefresh = false;
  void Start() override;
  void Refresh();
  // Writes one link (and its way back for Up and Down), keeping the rest of both records.
  static void SetNavigation(engine::Selectable* parent, engine::Selectable* toButton, NavDirection direction);
};

// Relinks the list (a frame later) when the advanced settings are shown or hidden.
class UpdateNavOnSettingChanged : public engine::Component {
 public:
  engine::Handle<TabsExplicitNavigation> navigation;
  engine::Handle<AutoScrollRect> autoScrollRect;
  static void Declare(engine::TypeBuilder& t) { t.Method("Refresh", &UpdateNavOnSettingChanged::Refresh); }
  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override { Refresh(); }
  void Refresh();

 private:
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);
};

// A row of tab buttons of which exactly one is selected.
class ButtonNavigationSelectionOnly : public engine::Component {
 public:
  std::vector<engine::Handle<MyButtonTabs>> buttons;
  int current = -1;
  float cooldown = 0.2f;
  float lastPressedTime = 0;
  engine::Event<int> A_ButtonSelected;
  int startButton = 0;

  void Start() override;
  void Init();
  void ButtonPressed(int index, bool force);
  bool CanPress() const;
  engine::Button* GetSelectedButton();
  int GetNumButtons() const { return static_cast<int>(buttons.size()); }
  void ReInit() {}  // the row is built once

 private:
  bool inited_ = false;
};

// The shoulder buttons step through the tabs of the focused window, stopping at the ends.
class ControllerShoulderTabs : public engine::Component {
 public:
  engine::Handle<ButtonNavigationSelectionOnly> tabs;
  engine::Handle<Window> parentWindow;
  void Start() override;
  void Update() override;
  void ShoulderNav(int dir);
};

// Colours its graphic while the pointer is over its rect, without the event system's pointer
// events (the hovered button stays what it is).
class HoverHighlight : public engine::Component {
 public:
  engine::Color defaultColor = engine::Color::white;
  engine::Color highlightColor = engine::Color::white;
  engine::Handle<engine::Graphic> graphic;
  engine::Handle<engine::RectTransform> rectTransform;
  bool mouseOver = false;
  void Awake() override;
  void Update() override { CustomPointerHandler(); }
  void OnPointerEnter();
  void OnPointerExit();
  void CustomPointerHandler();
  // Where the pointer is; the event system's input when there is one.
  static engine::Vector2 PointerPosition();
};

// Sizes a button's rect to its text plus padding.
class ButtonTextWrapper : public engine::Component {
 public:
  engine::Handle<engine::RectTransform> rect;
  engine::Handle<engine::Label> t_text;
  int paddingX = 0, paddingY = 0;
  float yOffsetRatio = 0;
  float offsetLeftX = 0;
  // Takes a missing text from the first label below and a missing rect from its own object.
  void Configure();
  void Refresh();
};

// ---- Controller glyphs and tab looks: this edition draws the Android glyphs elsewhere, so these
// keep their shapes and do nothing. ----
class IButton {
 public:
  virtual ~IButton() = default;
  virtual void Select() = 0;
  virtual void Deselect(IButton* newButton) = 0;
  virtual engine::Button* GetButton() = 0;
  virtual engine::GameObject* GetAssociatedContent() = 0;
  virtual bool IsTabSelectable() = 0;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
};

class ButtonNavigationBackdropAndText : public engine::Component,
                                        public IButton,
                                        public engine::IPointerEnterHandler,
                                        public engine::IPointerExitHandler,
                                        public engine::IPointerClickHandler {
 public:
  engine::Handle<engine::Graphic> overlay, overlay_disabled, text;
  engine::Handle<engine::GameObject> associatedContent;
  bool isTabSelectable = false;
  float overlayMultiplier = 1, desiredScale = 1;
  engine::Color textDefaultColor, textSelectedColor, c_overlayDefault, c_overlayHover, c_overlaySelected;
  bool selected = false;
  engine::Handle<engine::Button> button;
  void Select() override {}
  void Deselect(IButton*) override {}
  engine::Button* GetButton() override { return nullptr; }
  engine::GameObject* GetAssociatedContent() override { return nullptr; }
  bool IsTabSelectable() override { return false; }
  void Enable() override {}
  void Disable() override {}
  void OnPointerEnter(engine::PointerEventData&) override {}
  void OnPointerExit(engine::PointerEventData&) override {}
  void OnPointerClick(engine::PointerEventData&) override {}
};

struct InputGlyph {
  engine::KeyCode keyCode = engine::KeyCode::None;
  const engine::Texture* texture = nullptr;
};

struct InputTip {
  std::string tip;
  std::string action;
  float extraDelay = 0;
};

class ControllerGlyphs {
 public:
  enum class ControllerType : int32_t { Xbox = 0, PlayStation = 1, Switch = 2, Keyboard = 3 };
  std::vector<InputGlyph> xbox, playStation, nintendo, keyboard;
  void Init() {}
  const engine::Texture* GetGlyph(ControllerType, engine::KeyCode) const { return nullptr; }
};

class ControllerManager : public engine::Component {
 public:
  static inline ControllerManager* Instance = nullptr;
  ControllerGlyphs controllerGlyphs;
  bool GetGlyph(engine::KeyCode, const engine::Texture*& texture) const {
    texture = nullptr;
    return false;
  }
};

class GlyphContainer : public engine::Component {
 public:
  engine::Handle<engine::Image> glyph;
  engine::Handle<engine::Label> manualText;
  engine::Handle<engine::GameObject> manualParent;
  engine::Handle<engine::Component> textSizer;
  void Set(const InputTip&) {}
  void SetGlyph(const engine::Texture*) {}
  void SetNonGlyph(const std::string&) {}
};
