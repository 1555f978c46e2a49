/*
 * Builds a small audio world around each test and takes it down again. SetUp starts the engine
 * first, resets the game statics, then starts the audio system, hooks it into the engine loop and
 * gives it the mixer read from the source tree. Tests then make clips and sources with the static
 * helpers and reach settings through a save manager that exists only once it is asked for.
 */
#pragma once
// A headless engine with the null audio device and the game's mixer, the game clock and statics
// reset, and a settings model to change.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/time/my_time.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"

namespace testsupport {

class AudioFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetRunCoreStatics();
    engine::AudioSystem::Initialize(engine::AudioBackend::Null);
    engine::AudioSystem::InstallLoopHooks();
    auto mixer = engine::AudioMixer::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content/audio/mixer.json");
    ASSERT_TRUE(mixer) << mixer.message();
    engine::AudioSystem::SetMixer(std::move(*mixer));
  }
  void TearDown() override {
    // Cleared before the manager is freed, so the global never points to a dead object during the
    // rest of the teardown.
    if (saves) SaveManager::Instance = nullptr;
    saves.reset();
    ResetRunCoreStatics();
    EngineTest::TearDown();
  }

  // The settings model, as after the first load.
  ConfigSaveFile& Config() {
    if (!saves) {
      saves = std::make_unique<SaveManager>();
      EXPECT_TRUE(saves->Init());
      // Replaces whatever Init() left here; later calls in the same test return this same object,
      // so changes add up.
      saves->config = std::make_unique<ConfigSaveFile>();
    }
    return *saves->config;
  }

  static engine::AudioClip* Tone(float seconds, float hz = 440) {
    const int rate = 22050;
    // The fraction is cut off: 0.5 s gives 11025 mono samples.
    const int n = static_cast<int>(seconds * rate);
    auto clip = engine::AudioClip::Create("tone", n, 1, rate);
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * hz * i / rate);
    (void)(*clip)->SetData(s);
    return *clip;
  }

  static engine::AudioSource* Source(const char* name, engine::AudioClip* clip, float volume = 1) {
    engine::AudioSource* s = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
    s->clip = clip;
    s->volume = volume;
    return s;
  }

  std::unique_ptr<SaveManager> saves;
};

}  // namespace testsupport
