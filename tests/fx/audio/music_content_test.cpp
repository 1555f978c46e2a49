// The content's music: every track of music.json plays clips that our script made, the character
// themes are registered, stay out of the map selection's list, and a first run plays its theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/music_track.h"
#include "engine/audio/audio.h"
#include "fx/audio/audio_fixture.h"
#include "fx/audio/audio_random.h"
#include "fx/audio/music_controller.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "run/run/map_controller.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/run_config.h"

namespace {

const std::string kContent = std::string(QUILLRUN_SOURCE_DIR) + "/content";

// Runs against the real content folder instead of made-up tracks, so a wrong id, a missing clip or
// a changed track list in the content fails here.
class MusicContent : public testsupport::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    ASSERT_TRUE(data.LoadContent(kContent));
    engine::Audio::LoadClipFolder(kContent + "/audio");
    // The global points into this fixture, so TearDown has to clear it before the member is
    // destroyed.
    DataManager::Instance = &data;
    MapController::isFinalBossStage = false;
    MapController::index = 0;
  }
  void TearDown() override {
    DataManager::Instance = nullptr;
    // The base teardown clears this only if Config() was used; a test that publishes a manager
    // from its own stack relies on this line.
    SaveManager::Instance = nullptr;
    CharacterMenu::selectedCharacter = ECharacter::Fox;
    // The rotation is static and would otherwise carry its position into the next test.
    MusicUtility::mapTrackRotation.clear();
    AudioFixture::TearDown();
  }
  DataManager data;
};

TEST_F(MusicContent, EveryTrackPlaysDecodableClipsAndTheThemesBelongToCharacters) {
  std::set<std::string> ids;
  for (const auto& t : data.musicTracks) {
    ASSERT_NE(t, nullptr);
    ids.insert(t->id);
    ASSERT_FALSE(t->loopClip.empty()) << t->id;
    // An intro is optional and skipped when empty, while the loop was required just above.
    for (const std::string& clip : {t->introClip, t->loopClip}) {
      if (clip.empty()) continue;
      auto decoded = engine::AudioClip::LoadOgg(kContent + "/audio/" + clip + ".ogg");
      ASSERT_TRUE(decoded) << t->id << ": " << decoded.message();
      float peak = 0;
      // Decoding alone would accept a silent file; the loudest sample has to exceed 0.05 in either
      // direction.
      for (float s : (*decoded)->data()) peak = std::max(peak, std::fabs(s));
      EXPECT_GT(peak, 0.05f) << clip;
    }
  }
  // The stage tracks and, apart, the characters' themes.
  int themes = 0;
  for (const auto& c : data.unsortedCharacterData) {
    if (!c || c->themeSong.empty()) continue;
    ++themes;
    EXPECT_TRUE(ids.count(c->themeSong)) << c->themeSong;
  }
  // Without a lower bound, content that lost its themes would pass the loop above without checking
  // anything.
  EXPECT_GE(themes, 3);
  const auto listed = MusicUtility::GetTracks();
  // An exact count: adding or removing a listed stage track in the content means changing this
  // number.
  EXPECT_EQ(listed.size(), 10u) << "the stage tracks: the menu track and the themes stay out of the map selection's list";
  for (const auto& t : listed)
    for (const auto& c : data.unsortedCharacterData)
      if (c && !c->themeSong.empty()) EXPECT_NE(t->id, c->themeSong);
}

TEST_F(MusicContent, ACharactersFirstRunPlaysItsThemeAndTheFirstCharacterHasNone) {
  SaveManager saves;
  // An empty progression makes the next run count as the character's first.
  saves.progression = std::make_shared<ProgressionSaveFile>();
  SaveManager::Instance = &saves;
  RunConfig config;
  // Takes the first map that has tracks of its own, since the choice for the second character
  // falls back to them.
  for (const auto& m : data.maps)
    if (m && !m->musicTracks.empty()) {
      config.mapData = m;
      break;
    }
  ASSERT_TRUE(config.mapData);
  CharacterMenu::selectedCharacter = ECharacter::Megachad;
  auto t = MusicUtility::GetMusicTrackToPlay(&config);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id, "megachad_theme");
  // The track names its clip; the lookup works because SetUp registered the whole audio folder.
  ASSERT_NE(t->loop(), nullptr) << "its clip is registered with the content's sounds";
  // The first character (the default runs') has no theme: a stage track.
  CharacterMenu::selectedCharacter = ECharacter::Fox;
  // Fixes the random draws. The progression is still empty, so a theme given to this character
  // would be played here.
  AudioRandom::InitState(7);
  t = MusicUtility::GetMusicTrackToPlay(&config);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id.find("megachad"), std::string::npos);
}

}  // namespace
