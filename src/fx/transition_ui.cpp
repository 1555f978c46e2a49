/*
 * Three components cover the picture with black by the same pattern: routines, events and Update
 * change plain fields, and LateUpdate passes them to ScreenOverlay. A fade is shared between two
 * parties. CrossFade records start, goal and duration, Update moves overlayAlpha, and the routine
 * separately waits the same number of seconds before it goes on.
 */
#include "fx/transition_ui.h"

#include <algorithm>
#include <cmath>

#include "core/run_state/run_state.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/math/math.h"
#include "engine/render/render.h"
#include "fx/screen_overlay.h"
#include "progression/saves/save_manager.h"
#include "world/map_generation_controller.h"

// ---- TransitionUI -------------------------------------------------------------------------------

void TransitionUI::Awake() {
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  engine::DontDestroyOnLoad(gameObject());
  overlayEnabled = hasOverlay;
  overlayAlpha = 0;
  fadeTo_ = 0;
  fadeDuration_ = 0;
}

void TransitionUI::Start() {
  if (Instance.get() != this || RunState::IsLoading()) return;
  // The scene this screen starts in opens with a fade from black.
  CrossFade(1, 0);
  StartRoutine(EndTransition());
}

void TransitionUI::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void TransitionUI::CrossFade(float alpha, float duration) {
  // Starting from the current alpha avoids a jump when one fade interrupts another: begun at 0.4,
  // a darkening runs from 0.4 to 1.
  fadeFrom_ = overlayAlpha;
  fadeTo_ = alpha;
  fadeDuration_ = duration;
  fadeElapsed_ = 0;
  // Update skips a duration of 0, so the goal is set here. Start needs this to be black before
  // EndTransition fades from 1.
  if (duration <= 0) overlayAlpha = alpha;
}

void TransitionUI::Update() {
  if (fadeDuration_ <= 0 || fadeElapsed_ >= fadeDuration_) return;
  // The cap lands the last step exactly on the goal: a 0.5 s fade from 0 to 1 in frames of 0.2 s
  // gives alpha 0.4, 0.8, 1.
  fadeElapsed_ = std::min(fadeDuration_, fadeElapsed_ + engine::Time::deltaTime());
  overlayAlpha = engine::Mathf::Lerp(fadeFrom_, fadeTo_, fadeElapsed_ / fadeDuration_);
}

void TransitionUI::LateUpdate() {
  if (hasOverlay && overlayEnabled) ScreenOverlay::DrawFull(engine::Color(0, 0, 0, overlayAlpha));
}

void TransitionUI::StartTransition(std::function<void()> action, float time, float delay) {
  StartRoutine(DoTransition(std::move(action), time, delay));
}

void TransitionUI::StartLoadingMap(const std::string& mapName) {
  if (loadPending_) {
    if (!refusalLogged_) engine::Log::Warning("Transition: a load of {0} was asked for during another load; ignored", mapName);
    refusalLogged_ = true;
    return;
  }
  loadPending_ = true;
  // The name is captured by value because the action runs after this call has returned, once both
  // waits are over.
  StartRoutine(DoTransition(
      [this, mapName] {
        loadPending_ = false;
        engine::Status loaded = engine::SceneManager::LoadScene(mapName);
        if (!loaded) engine::Log::Error("Failed to load scene {0}: {1}", mapName, loaded.message());
      },
      transitionTime, 0.5f));
  A_MapTransitionStart.Raise();
}

engine::Routine TransitionUI::DoTransition(std::function<void()> action, float time, float delay) {
  A_transitionStart.Raise();
  isTransitioning = true;
  CrossFade(1, time);
  co_await engine::Seconds(time);
  co_await engine::Seconds(delay);
  if (isTransitioning && action) action();
  // Cleared before the fade back, so IsTransitioning is already false while the screen is still
  // clearing.
  isTransitioning = false;
  loadPending_ = false;  // a stopped load is over too
  co_await engine::NextFrame();
  co_await EndTransition();
}

engine::Routine TransitionUI::EndTransition() {
  CrossFade(0, fadeInTime);
  co_await engine::Seconds(fadeInTime);
  A_transitionEnd.Raise();
}

// ---- StartBlackOverlay --------------------------------------------------------------------------

void StartBlackOverlay::Awake() {
  SaveManager* saves = SaveManager::Instance;
  if (saves && saves->config && saves->config->cfGameSettings.super_quick_resets == 1) {
    overlayEnabled = false;
    gameObject().SetActive(false);
  }
}

void StartBlackOverlay::Start() {
  if (!MapGenerationController::isGenerating || !hasOverlay) return;
  overlayEnabled = true;
  // The handler only sets a flag, and the next Update lifts the black. The lambda holds this, so
  // the token is kept for OnDestroy to unsubscribe.
  token_ = MapGenerationController::A_GenerationComplete.AddLambda([this] { hidePending_ = true; });
  hasSubscribed = true;
}

void StartBlackOverlay::Update() {
  if (!hidePending_) return;
  hidePending_ = false;
  HideBlackScreen();
}

void StartBlackOverlay::LateUpdate() {
  if (hasOverlay && overlayEnabled) ScreenOverlay::DrawFull(engine::Color(0, 0, 0, 1));
}

void StartBlackOverlay::OnDestroy() {
  if (hasSubscribed) MapGenerationController::A_GenerationComplete.RemoveToken(token_);
  hasSubscribed = false;
}

// ---- CinematicBars ------------------------------------------------------------------------------

void CinematicBars::Awake() {
  Instance = this;
  // The extra pixel puts a bar wholly out of view: a height of 80 gives 81, and LateUpdate gets
  // max(0, 80 - 81) = 0.
  barHeight = topBar.height + 1;
}

void CinematicBars::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void CinematicBars::InstaShow() {
  isShowing = true;
  // Exactly 1 still passes the guard in Update, which then sets canvasAlpha to 1 and moves the
  // timer on to idle.
  moveTimer = 1;
  topBar.active = bottomBar.active = true;
  topBar.y = bottomBar.y = 0;
}

void CinematicBars::Show() {
  if (isShowing) return;
  moveTimer = 0;
  isShowing = true;
  topBar.y = barHeight;
  bottomBar.y = -barHeight;
  topBar.active = bottomBar.active = true;
}

void CinematicBars::Hide() {
  if (!isShowing) return;
  isShowing = false;
  moveTimer = 0;
  topBar.y = bottomBar.y = 0;
}

void CinematicBars::Update() {
  if (moveTimer > 1) return;
  moveTimer += std::clamp(engine::Time::deltaTime() / moveTime, 0.0f, 1.0f);
  const float t = std::clamp(moveTimer, 0.0f, 1.0f);
  // Showing starts fast and settles; hiding eases at both ends. Halfway, with barHeight 81,
  // showing has e = 0.87 and an offset of about 11, hiding e = 0.5 and 40.5.
  const float e = isShowing ? std::sqrt(1 - (t - 1) * (t - 1)) : engine::Mathf::InOutCubic(t);
  const float offset = barHeight * (isShowing ? 1 - e : e);
  topBar.y = offset;
  bottomBar.y = -offset;
  if (hasCanvasGroup) canvasAlpha = isShowing ? e : 1 - e;
  // The bars stay active until fully out, so IsShowing, which reads topBar.active, remains true
  // during the slide out.
  if (!isShowing && e >= 1) topBar.active = bottomBar.active = false;
}

void CinematicBars::LateUpdate() {
  const float screen = static_cast<float>(std::max(1, engine::Screen::height()));
  const engine::Color c(0, 0, 0, hasCanvasGroup ? canvasAlpha : 1);
  if (topBar.active) {
    const float visible = std::max(0.0f, topBar.height - topBar.y);
    ScreenOverlay::DrawBand(0, visible / screen, c);
  }
  if (bottomBar.active) {
    const float visible = std::max(0.0f, bottomBar.height + bottomBar.y);
    ScreenOverlay::DrawBand(1 - visible / screen, 1, c);
  }
}
