#pragma once
// The run tests start after booting the real program: the first enabled map at tier 0 from its
// first stage, with the first character, through the test-run starter (straight away when the
// first scene has no main menu, as right after boot).
#include <string>

#include "engine/loop/loop.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "support/real_boot.h"

namespace testsupport {

inline bool StartFirstMapTestRun() {
  std::string error;
  return StartTestRun("", 0, "", {}, error);
}

// For window tests, once the renderer is up: scripted input, the text services and the boot scene,
// the real boot, and the first map's test run played until its stage plays (at most maxFrames
// frames). Returns what went wrong, or "".
inline std::string BootIntoFirstMapStage(int maxFrames = 600) {
  if (std::string error = StartInput(); !error.empty()) return error;
  UseScriptedInput();
  InstallTextAndBootScene();
  if (engine::Status boot = engine::Engine::Boot(kBootScene); !boot) return "the boot failed: " + boot.message();
  if (!WindowRun::Start(StartFirstMapTestRun)) return "the test run did not start";
  for (int i = 0; i < maxFrames && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
    engine::Engine::RunFrame(1.0 / 60);
  if (!(GameManager::Instance && GameManager::Instance->isPlaying)) return "the stage never started playing";
  return "";
}

}  // namespace testsupport
