// Our own sounds and mixer in content/audio: every file decodes and is heard, and the mixer tree
// exposes the parameters the game sets by name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/io/io.h"

namespace {

const std::string kAudio = std::string(QUILLRUN_SOURCE_DIR) + "/content/audio";

// Names from ListFiles are joined to the folder again for LoadOgg, and files of other kinds are
// passed over. A failed load stops the test at that file, while a quiet or over-long clip is
// reported by name and the loop goes on.
TEST(ContentAudio, EveryClipDecodesAndIsNotSilent) {
  auto files = engine::FileSystem::Current().ListFiles(kAudio);
  ASSERT_TRUE(files) << files.message();
  int oggs = 0;
  for (const std::string& f : *files) {
    if (!f.ends_with(".ogg")) continue;
    ++oggs;
    auto clip = engine::AudioClip::LoadOgg(kAudio + "/" + f);
    ASSERT_TRUE(clip) << clip.message();
    float peak = 0;
    // The absolute value lets negative swings count too. A clip that decodes to zeros leaves peak
    // at 0 and misses the 0.02 floor.
    for (float s : (*clip)->data()) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.02f) << f;
    EXPECT_GT((*clip)->length(), 0.02f) << f;
    EXPECT_LT((*clip)->length(), 10.0f) << f << ": content sounds stay small";
  }
  for (const char* name : {"pickup_xp", "pickup_gold", "pickup_silver", "door", "ui_click", "ui_select", "hit", "muzzle",
                           "explosion", "forest_ambience", "desert_wind", "hell_rumble", "graveyard_night", "crypt_ambience", "menu_theme_intro", "menu_theme_loop"})
    EXPECT_NE(engine::AudioClip::Find(name), nullptr) << name;
  // Without this floor an empty folder would pass the loop above with nothing checked.
  EXPECT_GE(oggs, 20);
}

TEST(ContentAudio, MixerTreeExposesTheFiveVolumesAndThreeLowPasses) {
  auto mixer = engine::AudioMixer::Load(kAudio + "/mixer.json");
  ASSERT_TRUE(mixer) << mixer.message();
  for (const char* p : {"MasterVolume", "MusicVolume", "GameSfxVolume", "AmbienceVolume", "UiVolume", "MusicLowpass",
                        "GameSfxLowpass", "AmbienceLowpass"})
    EXPECT_TRUE((*mixer)->HasParameter(p)) << p;
  for (const char* g : {"Music", "GameSfx", "Ambience", "Ui"}) {
    const engine::AudioMixerGroup* group = (*mixer)->FindGroup(g);
    ASSERT_NE(group, nullptr) << g;
    // The whole path is compared, so Music must sit directly under Master, as Master/Music.
    EXPECT_EQ(group->path(), std::string("Master/") + g);
  }
}

}  // namespace
