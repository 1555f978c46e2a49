// The program's own boot makes the game's sound objects: the saved volumes reach the mixer, the
// pickups' and menu buttons' sounds play through the shared sound service, and they are heard
// through the OpenAL device (OpenAL Soft's null driver under CI).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/game_boot.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "fx/audio/audio_manager.h"
#include "fx/audio/random_sfx.h"
#include "pickups/pickup_services.h"
#include "run/boot/run_hooks.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/framework/my_button.h"

namespace {

class AudioBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::AudioSystem::Shutdown();
    engine::RenderSystem::Shutdown();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::SetAppFolders({});
    InstallRunHooks();
  }
  testsupport::TempFolder temp;
};

TEST_F(AudioBootTest, TheBootMakesTheSoundServiceAndItsSoundsPlay) {
  GameBootOptions options;
  options.contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  options.headless = true;
  ASSERT_EQ(BootGame(options), 0);
  engine::Engine::RunFrames(2);
  AudioManager* m = AudioManager::Instance.get();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(engine::AudioSystem::mixer(), nullptr);

  // A fresh install's master volume of 0.69 is 20·log10(0.69) dB on the mixer.
  float master = 0;
  ASSERT_TRUE(engine::AudioSystem::mixer()->GetFloat("MasterVolume", master));
  EXPECT_NEAR(master, 20 * std::log10(0.69f), 0.001f);

  PickupServices::PlayXp();
  EXPECT_TRUE(m->xp->isPlaying());
  EXPECT_EQ(m->xpPerInterval, 1);
  EXPECT_NEAR(m->xp->gain(), m->xp->volume * 0.69f, 0.001f);
  MyButton::playButtonEnter();
  engine::Engine::RunFrames(1);
  EXPECT_EQ(m->uiClick->s->playCount(), 1);

  // The same sounds through OpenAL.
  ASSERT_EQ(engine::AudioSystem::Initialize(engine::AudioBackend::OpenAL), engine::AudioBackend::OpenAL)
      << "run with ALSOFT_DRIVERS=null";
  PickupServices::PlayGold();
  engine::Engine::RunFrames(1);
  EXPECT_GE(engine::AudioSystem::deviceVoices(), 1);
}

}  // namespace
