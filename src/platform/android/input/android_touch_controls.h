#pragma once
// The on-screen controls for touch play: two sticks (Move, Look) and six round buttons (Jump, Slide,
// Interact, Aim, Map, Pause) on an overlay canvas built in code. They only write AndroidTouchInput,
// which the input backend merges with keys and pads; Pause opens the pause window itself. The
// overlay shows only in active play and only when the player chose touch controls (or the probe
// switch asks for it), and every hiding releases all fingers.
//
// Index: [AndroidTouchStick] [AndroidTouchButton] [AndroidTouchControls]
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/ui/ui.h"

// ---- [AndroidTouchStick] ------------------------------------------------------------------------

class AndroidTouchStick : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IDragHandler,
                          public engine::IPointerUpHandler {
 public:
  static constexpr int kNoPointer = INT_MIN;
  bool look = false;  // the Look stick, else Move
  engine::Handle<engine::RectTransform> knob;
  int pointer = kNoPointer;  // the finger (or -1, the mouse) that holds the stick

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDisable() override { Release(); }
  // The stick's vector from where the pointer is: inside the unit circle over 0.35 of the width.
  void UpdatePosition(const engine::PointerEventData& e);
  // Lets go: no pointer, a zero vector, the knob back in the centre.
  void Release();
};

// ---- [AndroidTouchButton] -----------------------------------------------------------------------

class AndroidTouchButton : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler {
 public:
  std::string action;
  engine::Handle<engine::Label> label;
  int pointer = AndroidTouchStick::kNoPointer;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDisable() override { Release(); }
  // "II" on Pause, the action's touch text in the current language on the others.
  void RefreshLabel();
  void Release();
};

// ---- [AndroidTouchControls] ---------------------------------------------------------------------

class AndroidTouchControls : public engine::Component {
 public:
  static constexpr const char* kObjectName = "Android touch controls";
  static constexpr const char* kProbeExtra = "quillrun_touch_controls_probe";
  static constexpr float kReferenceWidth = 1920, kReferenceHeight = 1080;

  // One element of the layout, in reference units from its corner of the safe area.
  struct Element {
    const char* name;
    bool right, top;
    engine::Vector2 position;
    float size;
    engine::Color fill;
  };
  static const std::array<Element, 8>& Layout();

  engine::Handle<engine::GameObject> overlay;  // "Touch overlay", made at the first visible frame
  const engine::Sprite* circle = nullptr;      // the disc every stick, knob and button shows
  bool visible = false;
  bool forceTest = false;  // the probe switch: shown whatever the setting says
  bool appFocused = true;
  bool appPaused = false;
  std::optional<std::string> locale;  // the language the labels were last made for
  std::array<engine::Handle<AndroidTouchButton>, 6> buttons;

  // The start-up hook (before the first scene): the persistent object with the component, then the
  // probe switch from the launch intent. A second call returns the live one.
  static AndroidTouchControls* Install();
  // The installed overlay is on screen now (the window's pointer stays free for it).
  static bool OverlayShown();

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;

  // Whether the overlay should be on screen this frame.
  bool ShouldShow() const;
  void SuspendOverlay();
  void CreateOverlay();
  void CreateStick(engine::RectTransform& parent, const Element& e);
  AndroidTouchButton* CreateButton(engine::RectTransform& parent, const Element& e);
  engine::RectTransform* CreateImage(engine::RectTransform& parent, const Element& e);
  const engine::Sprite* MakeCircle();

 private:
  static inline engine::Handle<AndroidTouchControls> installed_;  // the live overlay, made at start-up
  QR_SCOPE(Process, installed_);
  engine::Handle<engine::Texture2D> circleTexture_;
  std::unique_ptr<engine::Sprite> circleSprite_;
};
