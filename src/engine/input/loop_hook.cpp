// The input sampling phase of the frame loop.
#include "engine/input/input.h"
#include "engine/loop/loop.h"

namespace engine {

void Input::InstallLoopHook() {
  static bool installed = false;
  auto install = [] { Engine::AddHook(LoopPhase::Input, [] { Input::Sample(Time::unscaledDeltaTime()); }); };
  if (installed) return;  // the reset listener keeps it installed from here on
  installed = true;
  install();
  FocusChanged.AddLambda([](bool focused) { Application::SetFocused(focused); });
  BackgroundChanged.AddLambda([](bool background) { Application::SetPaused(background); });
  Engine::OnReset(install);
}

}  // namespace engine
