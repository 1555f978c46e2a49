#pragma once
// The transition screen: a black overlay that fades to opaque, runs a change (a scene load, a
// teleport) while the screen is covered and fades back; the stage's start overlay, black while
// the stage is generated; and the letterbox bars of the portal and the final-boss cinematic.
//
//   DoTransition: A_transitionStart, darken over t | wait delay | action (unless stopped) | one
//   frame | fade clear over fadeInTime | A_transitionEnd
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/routines/routines.h"

class TransitionUI : public engine::Component {
 public:
  static inline engine::Handle<TransitionUI> Instance;
  static inline engine::Event<> A_transitionStart;
  static inline engine::Event<> A_transitionEnd;
  static inline engine::Event<> A_MapTransitionStart;

  bool hasOverlay = true;  // the overlay image is set (scene data)
  bool overlayEnabled = false;
  float overlayAlpha = 0;  // 0 clear .. 1 black
  float transitionTime = 0.5f;
  float fadeInTime = 1.0f;
  std::string sceneMainMenuName = "MainMenu";
  bool isTransitioning = false;

  TransitionUI() = default;
  TransitionUI(const TransitionUI& o)
      : engine::Component(o), hasOverlay(o.hasOverlay), transitionTime(o.transitionTime), fadeInTime(o.fadeInTime),
        sceneMainMenuName(o.sceneMainMenuName) {}

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

  void StartTransition(std::function<void()> action, float time, float delay);
  // Darkens over transitionTime, waits 0.5 s, loads the scene by name (replacing the current one).
  // A load asked for while another one waits is ignored (a double click on a menu button).
  void StartLoadingMap(const std::string& mapName);
  void LoadMenu() { StartLoadingMap(sceneMainMenuName); }
  // A running transition skips its action (it still fades back and ends).
  void StopTransition() { isTransitioning = false; }
  bool IsTransitioning() const { return isTransitioning; }
  float GetTransitionTime() const { return transitionTime; }

 private:
  engine::Routine DoTransition(std::function<void()> action, float time, float delay);
  engine::Routine EndTransition();
  void CrossFade(float alpha, float duration);
  float fadeFrom_ = 0, fadeTo_ = 0, fadeDuration_ = 0, fadeElapsed_ = 0;
  bool loadPending_ = false;    // a scene load waits for its screen to darken
  bool refusalLogged_ = false;  // a second load in the meantime is refused, said once
};

// Keeps a stage black while it is still being generated.
class StartBlackOverlay : public engine::Component {
 public:
  bool hasOverlay = true;
  bool overlayEnabled = false;
  bool hasSubscribed = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void HideBlackScreen() { overlayEnabled = false; }

 private:
  bool hidePending_ = false;
  engine::Event<>::Token token_ = 0;
};

// The letterbox bars. Positions are anchored offsets in pixels: (0, 0) is in view, barHeight out.
class CinematicBars : public engine::Component {
 public:
  struct Bar {
    bool active = false;
    float y = 0;  // anchored position
    float height = 80;
  };
  static inline engine::Handle<CinematicBars> Instance;

  Bar topBar, bottomBar;
  bool hasCanvasGroup = true;
  float canvasAlpha = 1;
  float barHeight = 0;  // top bar's height + 1, taken when created
  float moveTime = 1;
  float moveTimer = 2;  // above 1 while idle
  bool isShowing = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;
  void InstaShow();
  void Show();
  void Hide();
  bool IsShowing() const { return topBar.active; }
};
