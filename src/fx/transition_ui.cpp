#include "fx/transition_ui.h"

#include "core/run/loading_screen.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/math/math.h"

void TransitionUI::Awake() {
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  engine::DontDestroyOnLoad(gameObject());
}

void TransitionUI::Start() {
  if (Instance.get() != this) return;
  // Coming out of the loading scene the screen is already black; otherwise fade in from black.
  if (LoadingScreen::isLoading) {
    overlayAlpha = 0;
    return;
  }
  overlayAlpha = 1;
  StartRoutine(Fade(1, 0));
}

void TransitionUI::StartLoadingMap(const std::string& sceneName) {
  A_MapTransitionStart.Raise();
  StartRoutine(LoadRoutine(sceneName));
}

engine::Routine TransitionUI::Fade(float from, float to) {
  float t = 0;
  overlayAlpha = from;
  while (t < transitionTime) {
    co_await engine::NextFrame();
    t += engine::Time::unscaledDeltaTime();
    overlayAlpha = engine::Mathf::Lerp(from, to, transitionTime > 0 ? t / transitionTime : 1.0f);
  }
  overlayAlpha = to;
}

engine::Routine TransitionUI::LoadRoutine(std::string sceneName) {
  transitioning = true;
  A_TransitionStart.Raise();
  co_await Fade(0, 1);
  co_await engine::Seconds(transitionTime + 0.5f);
  engine::Status loaded = engine::SceneManager::LoadScene(sceneName);
  if (!loaded) engine::Log::Error("Failed to load scene {0}: {1}", sceneName, loaded.message());
  co_await engine::NextFrame();
  co_await Fade(1, 0);
  transitioning = false;
}
