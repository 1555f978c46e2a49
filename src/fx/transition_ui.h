#pragma once
// The persistent transition screen: fades to black, loads a scene and fades back in.
#include <string>

#include "engine/core/core.h"
#include "engine/routines/routines.h"

class TransitionUI : public engine::Component {
 public:
  static inline engine::Handle<TransitionUI> Instance;

  // Before the routine starts (stage portals, music).
  static inline engine::Event<> A_MapTransitionStart;
  // When the fade-out begins.
  engine::Event<> A_TransitionStart;

  float transitionTime = 0.5f;  // seconds of each fade
  float overlayAlpha = 0;       // 0 clear .. 1 black
  bool transitioning = false;

  TransitionUI() = default;
  TransitionUI(const TransitionUI& other)
      : engine::Component(other), transitionTime(other.transitionTime), overlayAlpha(other.overlayAlpha) {}

  void Awake() override;
  void Start() override;

  // Fades in over transitionTime, waits that time and 0.5 s more, loads the scene by name and
  // fades out again.
  void StartLoadingMap(const std::string& sceneName);

 private:
  engine::Routine LoadRoutine(std::string sceneName);
  engine::Routine Fade(float from, float to);
};
