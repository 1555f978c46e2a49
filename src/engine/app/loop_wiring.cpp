// The platform services' seams in the frame loop.
#include <limits>

#include <SDL.h>

#include "engine/app/app.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

void EndOfFrame() {
  // A failure was logged by the store; the frame goes on and a later change retries.
  (void)PlayerPrefs::FlushIfDirty();
  PlatformBridge::Instance().RunUiTasks();
}

void OnPauseChanged(bool paused) {
  if (paused) (void)PlayerPrefs::Save();
}

void OnQuitting() {
  (void)PlayerPrefs::Save();
  GlyphCache::SaveAll();
}

// Glyphs rendered while a scene was prepared join their cache file once the scene is in.
void OnSceneLoaded(Scene, LoadSceneMode) {
  GlyphCache::SaveAll();
}

void Install() {
  // Last in the end-of-frame phase, after screen capture and anything else that may set a value.
  Engine::AddHook(LoopPhase::EndOfFrame, EndOfFrame, std::numeric_limits<int>::max());
  Application::pauseChanged.Add(OnPauseChanged);
  Application::quitting.Add(OnQuitting);
  SceneManager::sceneLoaded.Add(OnSceneLoaded);
}

bool g_installed = false;

}  // namespace

void InstallSystemUrlOpener() {
  Application::urlOpener = [](const std::string& address) {
    if (SDL_OpenURL(address.c_str()) != 0) Log::Warning("Could not open {0}: {1}", address, SDL_GetError());
  };
}

double FrameCapWait(double frameSeconds, int targetFrameRate) {
  if (targetFrameRate <= 0 || !(frameSeconds >= 0)) return 0;
  const double wait = 1.0 / targetFrameRate - frameSeconds;
  return wait > 0 ? wait : 0;
}

void InstallPlatformLoopHooks() {
  if (g_installed) return;
  g_installed = true;
  Install();
  Engine::OnReset(Install);
}

}  // namespace engine
