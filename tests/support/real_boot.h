#pragma once
// The shared start and end of tests that boot the real program in-process (header-only: it needs
// the test program's QUILLRUN_SOURCE_DIR). Each step is its own function because the tests start
// the program in slightly different orders (a screenshot test checks for GL before input, some
// tests read the real devices); the steps that can fail return the reason, or "" when all is set.
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "run/boot/boot_scene.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "ui/framework/text_services.h"

namespace testsupport {

inline std::string ContentDir() { return std::string(QUILLRUN_SOURCE_DIR) + "/content"; }

// Forgets whatever an earlier test left in the engine and the game's statics, then points the
// program at a fresh install's data folder below root. Returns that folder's error, or "".
inline std::string BeginRealBootTest(const std::string& root) {
  engine::Engine::Reset();
  // The mod flags' store is bound to the data folder it was first read from.
  engine::SharedPreferences::ResetAll();
  ResetRunCoreStatics();
  ResetStaticServices();
  ResetSaveAndDataStatics();
  return UseFreshDataFolder(root);
}

// Undoes the boot: the engine, renderer, input, statics, preferences and the program's folders.
inline void EndRealBootTest() {
  engine::Engine::Reset();
  engine::RenderSystem::Shutdown();
  engine::Input::Reset();
  ResetStaticServices();
  ResetRunCoreStatics();
  ResetSaveAndDataStatics();
  engine::PlayerPrefs::Reset();
  engine::SharedPreferences::ResetAll();
  engine::SetAppFolders({});
}

// The renderer with the content's shaders and its loop hooks.
inline void StartRenderer(bool headless, int width, int height) {
  engine::RenderOptions render;
  render.headless = headless;
  render.width = width;
  render.height = height;
  render.shaderFolder = ContentDir() + "/shaders";
  engine::RenderSystem::Initialize(render);
  engine::RenderSystem::InstallLoopHooks();
}

// Sound as the program starts it headless: the null device, the content's mixer and clips. Returns
// the mixer's error, or "".
inline std::string StartAudio() {
  engine::AudioSystem::Initialize(engine::AudioBackend::Null);
  engine::AudioSystem::InstallLoopHooks();
  auto mixer = engine::AudioMixer::Load(ContentDir() + "/audio/mixer.json");
  if (!mixer) return mixer.message();
  engine::AudioSystem::SetMixer(std::move(*mixer));
  engine::Audio::LoadClipFolder(ContentDir() + "/audio");
  return "";
}

// Input's loop hook and the game's axis table, with no source yet. Returns the table's error, or "".
inline std::string StartInput() {
  engine::Input::Reset();
  engine::Input::InstallLoopHook();
  auto axes = engine::LoadAxisDefinitions(ContentDir() + "/input/axes.json");
  if (!axes) return axes.message();
  engine::Input::SetAxes(std::move(*axes));
  return "";
}

// A scripted device as input's source; the returned device stays owned by input.
inline engine::ScriptedInput* UseScriptedInput() {
  auto source = std::make_unique<engine::ScriptedInput>();
  engine::ScriptedInput* device = source.get();
  engine::Input::SetSource(std::move(source));
  return device;
}

// The text services as the program's boot installs them, then the boot scene over the content.
inline void InstallTextAndBootScene() {
  TextServices::Install(ContentDir());
  RegisterBootScene(ContentDir());
}

}  // namespace testsupport
