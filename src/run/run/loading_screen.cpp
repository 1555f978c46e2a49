/*
 * Loads the stage behind a progress bar: Start closes the open windows and sets the caption, then
 * the Load routine polls one asynchronous operation frame by frame until it is done or too slow.
 * LoadInstant is the synchronous way out.
 */
#include "run/run/loading_screen.h"

#include "run/run/map_controller.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/window_manager.h"

std::string LoadingScreen::Target() { return MapController::isFinalBossStage ? finalMapName : sceneName; }

void LoadingScreen::Start() {
  WindowManager::CloseAll();
  if (t_loading) *t_loading = LocalizationUtility::GetLocalizedString("MainMenuOther", "LOADING");
  isLoading = true;
  StartRoutine(Load());
}

void LoadingScreen::LoadInstant() {
  engine::Status loaded = engine::SceneManager::LoadScene(Target());
  if (!loaded) engine::Log::Error("Failed to load scene {0}: {1}", Target(), loaded.message());
}

engine::Routine LoadingScreen::Load() {
  const std::string target = Target();
  std::shared_ptr<engine::AsyncOperation> operation =
      beginLoad ? beginLoad(target) : engine::SceneManager::LoadSceneAsync(target);
  if (!operation) {
    engine::Log::Error("Failed to start loading {0}", target);
    co_return;
  }
  // Activation is held back until the progress reaches 0.9, which the bar shows as full: a
  // progress of 0.45 gives a scale of 0.5.
  operation->allowSceneActivation = false;
  isLoading = true;
  float timer = 0;
  while (!operation->isDone()) {
    timer += engine::Time::deltaTime();
    if (engine::Transform* bar = loadingBar.get()) bar->SetLocalScale({operation->progress() / 0.9f, 1, 1});
    if (operation->progress() >= 0.9f) operation->allowSceneActivation = true;
    if (timer > loadTimeLimit) {
      engine::Log::Error("Loading {0} exceeded {1} seconds; loading synchronously.", target, loadTimeLimit);
      // Keeps the late operation from activating its scene on top of the one loaded synchronously.
      operation->allowSceneActivation = false;
      LoadInstant();
      co_return;
    }
    co_await engine::NextFrame();
  }
}
