#pragma once
// Tooltips: the link markup of stat names (Tooltip), the link detector on a text (ToolTipsText),
// the shared hover box (ToolTip, ToolTipObject), the link box (ToolTipMouse), and text sizing
// (TextSizer, ResizeOnLocalization).
#include <string>

#include "core/enums/stat.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/localization/localization.h"
#include "engine/ui/ui.h"

class Tooltip {
 public:
  static constexpr const char* tooltipColor = "#ffe88a";
  static constexpr const char* tooltipColorOther = "#42b9f5";
  // The stat's readable name in the colour, inside a link whose id is the stat's enum name.
  static std::string GetTooltipString(EStat stat, const std::string& color);
  // A link whose id and text are `s`, coloured `forceColor` ("#42b9f5" when empty).
  static std::string GetTooltipString(const std::string& s, const std::string& forceColor);
  // The stat's description for a stat name or number, else "???: " + keyword.
  static std::string GetIdInfo(const std::string& keyword);
};

class ToolTipsText : public engine::Component {
 public:
  engine::Handle<engine::Label> tmpTextBox;
  engine::Handle<engine::Canvas> canvas;
  const engine::Camera* camera = nullptr;
  engine::Handle<engine::RectTransform> textBoxRectTransform;
  int currentlyActiveLinkedElement = -1;
  float readyTime = 0;
  engine::Vector3 lastPos;
  bool controllerLinkOpen = false;
  static inline engine::Event<const std::string&, engine::Vector2> A_OpenTooltip;
  static inline engine::Event<const std::string&> A_CloseTooltip;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void CheckForLink(engine::Vector3 mouse);
  void CheckForLinkAtMousePosition();
  void CloseCurrentLink();
  engine::Vector2 GetLinkPosition(const engine::LinkInfo& link, float verticalOffset);
  bool OpenControllerLink(int index);
  void CloseControllerLink();
};

// The shared hover box: fades and grows in over 1/6 s, follows the mouse or sits above an element,
// and stays on screen.
class ToolTip : public engine::Component {
 public:
  static inline engine::Handle<ToolTip> Instance;
  engine::Handle<engine::Label> t_tip;
  engine::Handle<engine::CanvasGroup> group;
  engine::Handle<engine::Canvas> parentCanvas;
  engine::Handle<engine::RectTransform> backDrop;
  bool visible = false, useMouse = false;
  float x = 0, speed = 6, offset = 4;

  void SetTip(const std::string& text);
  void SetTip(const std::string& text, engine::RectTransform& uiElement);
  void HideTip() { visible = false; }
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void KeepOnScreen();
};

class ToolTipObject : public engine::Component, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
 public:
  std::string text;
  float hoverTimeForShow = 0.25f;
  float startedHoveringTime = 0;
  bool hovering = false, showed = false;
  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;
  void Update() override;
  void OnDisable() override;
};

// The link box: invisible for scaleTime after opening, then grows in; closing shrinks and hides it.
class ToolTipMouse : public engine::Component {
 public:
  engine::Handle<engine::GameObject> parent;
  engine::Handle<engine::Label> t_tooltip;
  bool opening = false;
  float lerpValue = -1;
  float scaleTime = 0.1f;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OpenTooltip(const std::string& linkID, engine::Vector2 position);
  void CloseTooltip(const std::string& linkID);

 private:
  uint64_t openToken_ = 0, closeToken_ = 0;
};

class TextSizer : public engine::Component {
 public:
  enum class Mode : int32_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
  engine::Handle<engine::Label> Text;
  bool ResizeTextObject = true;
  engine::Vector2 Padding;
  engine::Vector2 MaxSize{1000, HUGE_VALF};
  engine::Vector2 MinSize;
  Mode ControlAxes = Mode::Both;

  virtual float MinX();
  virtual float MinY();
  virtual float MaxX();
  virtual float MaxY();
  void Start() override { Refresh(); }
  void Update() override { Recalculate(); }
  virtual void Refresh();
  void Recalculate();

 private:
  bool Has(Mode m) const { return (static_cast<int>(ControlAxes) & static_cast<int>(m)) != 0; }
  std::string lastText_;
  Mode lastControlAxes_ = Mode::None;
  engine::Vector2 lastSize_{-1, -1};
  bool forceRefresh_ = false;
  bool isTextNull_ = true;
  engine::Handle<engine::RectTransform> textRect_, selfRect_;
};

// Re-sizes and re-lays out after a language change, at once when active, else on enable.
class ResizeOnLocalization : public engine::Component {
 public:
  engine::Handle<engine::RectTransform> rebuildTransform;
  engine::LocalizedString* localizeStringEvent = nullptr;  // the label's localized string, if any
  engine::Handle<TextSizer> textSizer;
  bool expectingRebuild = false, expectingRefresh = false;

  static void Declare(engine::TypeBuilder& t) {
    t.Method("DelayedRefresh", &ResizeOnLocalization::DelayedRefresh).Method("Rebuild", &ResizeOnLocalization::Rebuild);
  }
  void Start() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnStringChanged();
  void DelayedRefresh();
  void Rebuild();

 private:
  uint64_t token_ = 0;
};

struct UiUtility {
  // Lays out every active layout group below the root from the innermost outwards, then the root.
  static void RebuildUi(engine::RectTransform* root);
  // The same from any node: nothing for none; the root itself is laid out when it has a rect.
  static void RebuildUi(engine::Transform* root);
};
