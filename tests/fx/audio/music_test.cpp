// The music: which track a stage plays, the controller's playback, fades, ducking, muffling and
// danger pitch, the pause zones and the airborne loop.
#include <gtest/gtest.h>

#include <memory>

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/data/music_track.h"
#include "engine/anim/anim.h"
#include "fx/audio/audio_random.h"
#include "fx/audio/audio_fixture.h"
#include "fx/audio/music_controller.h"
#include "fx/transition_ui.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_health.h"
#include "engine/io/io.h"
#include "progression/saves/progression_save_file.h"
#include "run/boot/run_hooks.h"
#include "run/run/map_controller.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/run_config.h"

namespace {

// Supplies five made-up tracks and one forest map that refers to two of them, and to its boss
// track, by id. Tests here mostly compare ids, so the clips these tracks name need not exist.
class Music : public testsupport::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    DataManager::Instance = &data;
    MusicUtility::mapTrackRotation.clear();
    MapController::isFinalBossStage = false;
    MapController::index = 0;
    CharacterMenu::selectedCharacter = ECharacter::Fox;
    // The categories are mixed on purpose, so a list in plain insertion order would fail the
    // ordering test.
    Track("forest_a", MusicCategory::Forest);
    Track("other_b", MusicCategory::Other, 99, true);
    // Limited to stage index 1, which lets the rotation test see it skipped from index 2 on.
    Track("forest_c", MusicCategory::Forest, 1);
    Track("desert_d", MusicCategory::Desert);
    Track("boss", MusicCategory::Forest);
    map = std::make_shared<MapData>();
    map->eMap = EMap::Forest;
    map->musicTracks = {"forest_a", "forest_c"};
    // Not among the map's normal tracks, so the rotation cannot return it by chance.
    map->bossTrack = "boss";
    config.mapData = map;
  }
  void TearDown() override {
    // The global points to a member of this fixture and must be cleared before that member goes
    // away.
    DataManager::Instance = nullptr;
    MusicUtility::mapTrackRotation.clear();
    MapController::isFinalBossStage = false;
    MapController::index = 0;
    MusicController::Instance = nullptr;
    MyPlayer::Instance = nullptr;
    AudioFixture::TearDown();
  }
  // Adds a track to the published data and returns it, so a test can still change its clips. The
  // id doubles as title and loop clip name, and by default the track fits stages up to index 99
  // and stays out of the random pool.
  std::shared_ptr<MusicTrack> Track(const char* id, MusicCategory c, int maxStage = 99, bool randomPool = false) {
    auto t = std::make_shared<MusicTrack>();
    t->id = id;
    t->trackName = id;
    t->category = c;
    t->maxStageCompatibility = maxStage;
    t->isInRandomPool = randomPool;
    t->loopClip = id;
    data.musicTracks.push_back(t);
    return t;
  }
  // Draws that fall on neither the theme's nor the "Other" pool's 15 %.
  void SeedWithoutLuck() { AudioRandom::InitState(7); }
  DataManager data;
  std::shared_ptr<MapData> map;
  RunConfig config;
};

// Forest comes before Desert and Desert before Other; within a category the order of insertion is
// kept, which puts the boss track third.
TEST_F(Music, TracksAreOrderedByCategoryTheSameWayEveryCall) {
  auto a = MusicUtility::GetTracks();
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0]->id, "forest_a");
  EXPECT_EQ(a[1]->id, "forest_c");
  EXPECT_EQ(a[2]->id, "boss");
  EXPECT_EQ(a[3]->id, "desert_d");
  EXPECT_EQ(a[4]->id, "other_b");
  auto b = MusicUtility::GetTracks();
  // Compares pointers, so both calls must return the very same track objects and not just equal
  // ids.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
  ASSERT_EQ(MusicUtility::GetTracksOther().size(), 1u);
  DataManager::Instance = nullptr;
  EXPECT_TRUE(MusicUtility::GetTracks().empty());
}

TEST_F(Music, TheStageTrackChoice) {
  EXPECT_EQ(MusicUtility::GetMusicTrackToPlay(nullptr), nullptr) << "no run configuration";
  MapController::isFinalBossStage = true;
  EXPECT_EQ(MusicUtility::GetMusicTrackToPlay(&config)->id, "boss");
  MapController::isFinalBossStage = false;
  // The index counts in the sorted list of all tracks, not in the map's own: entry 3 is the desert
  // track, which this forest map does not name.
  config.musicTrackIndex = 3;
  EXPECT_EQ(MusicUtility::GetMusicTrackToPlay(&config)->id, "desert_d") << "a picked GetTracks() entry";
  config.musicTrackIndex = 99;  // out of the list: as if none was picked
  // A character's first run plays its theme (no progression: the 15 % draw decides).
  auto fox = std::make_shared<CharacterData>();
  fox->eCharacter = ECharacter::Fox;
  fox->themeSong = "other_b";
  data.unsortedCharacterData.push_back(fox);
  // Called only to create the save manager, which the next line needs.
  Config();
  saves->progression = std::make_shared<ProgressionSaveFile>();
  // This track is not in the map's list, so the rotation cannot be what returned it.
  EXPECT_EQ(MusicUtility::GetMusicTrackToPlay(&config)->id, "other_b");
}

TEST_F(Music, TheRotationWalksInOrderSkipsIncompatibleTracksAndSurvivesTheMenu) {
  // A lucky draw would replace the rotation's pick and break the exact sequence expected below.
  SeedWithoutLuck();
  MusicUtility::mapTrackRotation[EMap::Forest] = 0;
  EXPECT_EQ(MusicUtility::GetMusicTrackToPlay(&config)->id, "forest_a");
  MapController::index = 1;
  EXPECT_EQ(MusicUtility::GetMusicTrackToPlay(&config)->id, "forest_c");
  MapController::index = 2;  // forest_c only goes to stage index 1
  EXPECT_EQ(MusicUtility::GetMusicTrackToPlay(&config)->id, "forest_a");
  // The position is 1 here, which is forest_c. Its limit of 1 is below stage index 2, so the walk
  // wraps to forest_a at 0 and leaves the position at 1 again.
  EXPECT_EQ(MusicUtility::GetMusicTrackToPlay(&config)->id, "forest_a");
  EXPECT_EQ(MusicUtility::mapTrackRotation[EMap::Forest], 1);
  // Every track too old for the stage: still a track after 101 steps, and the position moves on.
  MapController::index = 200;
  MusicUtility::mapTrackRotation[EMap::Forest] = 0;
  auto t = MusicUtility::GetMusicTrackToPlay(&config);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id, "forest_c");  // 101 steps from 0 over two tracks end on 1
  // The stored position is the one after the track played: (1 + 1) % 2 = 0.
  EXPECT_EQ(MusicUtility::mapTrackRotation[EMap::Forest], 0);
}

TEST_F(Music, ASeedRepeatsTheChoices) {
  auto run = [&] {
    AudioRandom::InitState(99);
    // The seed alone is not enough: without this the second run would start at the position where
    // the first one ended.
    MusicUtility::mapTrackRotation.clear();
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(MusicUtility::GetMusicTrackToPlay(&config)->id);
    return ids;
  };
  EXPECT_EQ(run(), run());
}

// Adds a controller with a real source and filter, and two tracks that share one loop clip and
// differ in having an intro.
class MusicPlayback : public Music {
 protected:
  void SetUp() override {
    Music::SetUp();
    engine::GameObject* go = engine::GameObject::Create("Music");
    // Kept inactive while the fields are filled in, so the controller wakes up with its source and
    // filter in place.
    go->SetActive(false);
    src = go->AddComponent<engine::AudioSource>();
    mc = go->AddComponent<MusicController>();
    mc->musicSource = src;
    mc->lowpassFilter = go->AddComponent<engine::AudioLowPassFilter>();
    // Fully open; the pause test works out its expected cutoff from this start value.
    mc->lowpassFilter->cutoffFrequency = 22000;
    go->SetActive(true);
    // Tracks find clips by the name given here, and the tests compare the source's clip with these
    // same pointers.
    intro = engine::AudioClip::LoadOggFromMemory("t_intro", Ogg("menu_theme_intro")).value();
    loop = engine::AudioClip::LoadOggFromMemory("t_loop", Ogg("menu_theme_loop")).value();
    withIntro = Track("with_intro", MusicCategory::Other);
    withIntro->introClip = "t_intro";
    withIntro->loopClip = "t_loop";
    plain = Track("plain", MusicCategory::Other);
    plain->loopClip = "t_loop";
  }
  static std::string Ogg(const char* name) {
    return *engine::FileSystem::Current().ReadAll(std::string(QUILLRUN_SOURCE_DIR) + "/content/audio/" + name + ".ogg");
  }
  engine::AudioSource* src = nullptr;
  MusicController* mc = nullptr;
  engine::AudioClip *intro = nullptr, *loop = nullptr;
  std::shared_ptr<MusicTrack> withIntro, plain;
};

TEST_F(MusicPlayback, AnIntroHandsOverToItsLoopJustBeforeItsEnd) {
  mc->PlayMusicTrack(withIntro);
  EXPECT_EQ(src->clip.get(), intro);
  EXPECT_FALSE(src->loop);
  ASSERT_TRUE(mc->isPlayingIntro);
  // Step until the loop takes over.
  float lastIntroTime = 0;
  int frames = 0;
  // The limit is 300 frames, or 5 s at 60 frames a second, so a hand-over that never comes ends in
  // a failed assertion and not in an endless loop. The intro has to be shorter than that.
  while (src->clip.get() == intro && frames < 300) {
    lastIntroTime = src->time();
    engine::Engine::RunFrame(1.0 / 60);
    ++frames;
  }
  ASSERT_EQ(src->clip.get(), loop);
  // The switching frame saw the intro at its hand-over time, not yet at its end.
  EXPECT_GE(lastIntroTime, intro->length() - 0.02f);
  EXPECT_LT(lastIntroTime, intro->length() - 0.02f + 1 / 60.0f);
  EXPECT_LT(lastIntroTime, intro->length());
  EXPECT_TRUE(src->loop);
  EXPECT_TRUE(src->isPlaying());

  mc->PlayMusicTrack(plain);
  EXPECT_EQ(src->clip.get(), loop);
  EXPECT_TRUE(src->loop) << "no intro: loops at once";
  // Only the intro's sample data is dropped; the clip object stays valid, and the loop is kept
  // because the new track uses it too.
  EXPECT_EQ(intro->loadState(), engine::AudioDataLoadState::Unloaded) << "switching unloads the old track";
}

TEST_F(MusicPlayback, TheSameTrackContinuesButAStageStartRestartsIt) {
  mc->PlayMusicTrack(plain);
  engine::Engine::RunFrames(30);
  // The play count tells a restart from playback that simply went on, which the clip and the
  // playing flag cannot.
  const int plays = src->playCount();
  mc->PlayMusicTrack(plain);
  EXPECT_EQ(src->playCount(), plays);
  SeedWithoutLuck();
  // With a single entry the stage start picks the track that is already playing, so a higher play
  // count can only mean a restart.
  map->musicTracks = {"plain"};
  MapController::runConfig = std::make_shared<RunConfig>(config);
  RunState::A_StageStarted.Raise();
  EXPECT_EQ(src->playCount(), plays + 1);
  EXPECT_EQ(mc->desiredVolume, 1.0f);
  MapController::runConfig.reset();
}

TEST_F(MusicPlayback, FadesDucksAndStops) {
  mc->PlayMusicTrack(plain);
  engine::Engine::RunFrames(120);
  ChestWindowUi::A_Open.Raise();
  // Read after the event but before the next frame, so it is the value the easing starts from,
  // whether or not it had settled.
  const float before = mc->volumeMultiplier;
  engine::Engine::RunFrame(0.1);
  // Rate 3 over 0.1 s covers 0.3 of the way to 0.2; starting from 1 that gives 0.76.
  EXPECT_NEAR(mc->volumeMultiplier, before + (0.2f - before) * 0.3f, 0.0001f) << "eased at rate 3";
  ChestWindowUi::A_Close.Raise();
  EXPECT_EQ(mc->desiredVolumeMultiplier, 1.0f);
  TransitionUI::A_transitionStart.Raise();
  // A transition aims at full silence, where an open chest window only lowers the music to 0.2.
  EXPECT_EQ(mc->desiredVolumeMultiplier, 0.0f);
  mc->menuMusicTrack = withIntro;
  mc->OnMenuOpened();
  EXPECT_EQ(mc->desiredVolume, 0.75f);
  // No frame has run since the menu opened, so its volume is set at once and not eased.
  EXPECT_EQ(src->volume, 0.75f);
  PlayerHealth::A_Died.Raise();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(MusicPlayback, PauseMufflesWithinAFrameOfTheThrottleAndUnpauseOpens) {
  mc->PlayMusicTrack(plain);
  engine::Engine::RunFrames(10);
  MyTime::Pause();
  engine::Engine::RunFrame(0.05);
  EXPECT_EQ(mc->desiredLowpass, 600.0f);
  // Rate 8 over 0.05 s covers 0.4 of the way: 22000 - 21400 * 0.4 = 13440. The filter moves
  // although the game is paused, so the easing must not depend on game time.
  EXPECT_NEAR(mc->lowpassFilter->cutoffFrequency, 22000 + (600 - 22000) * 0.4f, 0.5f) << "eased at 8 while paused";
  engine::Engine::RunFrame(0.06);
  MyTime::Unpause();
  engine::Engine::RunFrame(0.06);
  // Only the target is checked, as the filter itself is still easing back up.
  EXPECT_EQ(mc->desiredLowpass, 22000.0f);
}

TEST_F(MusicPlayback, DangerLowersThePitchUnlessLowHpEffectsAreOff) {
  engine::GameObject* p = engine::GameObject::Create("Player");
  p->SetActive(false);
  MyPlayer::Instance = p->AddComponent<MyPlayer>();
  PlayerEffects* e = p->AddComponent<PlayerEffects>();
  e->dangerValue = 1;
  // Creates the settings model; with its default value the low HP effects are on.
  Config();
  engine::Engine::RunFrame(0.1);
  // Full danger aims at a pitch of 0.75, and this frame covers 0.05 of the way: 1 - 0.25 * 0.05 =
  // 0.9875.
  EXPECT_NEAR(mc->currentDangerPitch, 1 + (0.75f - 1) * 0.05f, 0.0001f);
  EXPECT_EQ(src->pitch, mc->currentDangerPitch);
  Config().cfVisualsSettings.low_hp_effects = 0;
  engine::Engine::RunFrame(0.1);
  // Switching the effects off returns the pitch to exactly 1 in one frame, without easing back.
  EXPECT_EQ(src->pitch, 1.0f);
}

TEST_F(MusicPlayback, APauseZoneInReachDucksTheMusic) {
  engine::GameObject* zoneObject = engine::GameObject::Create("Shrine");
  MusicPauseZone* zone = zoneObject->AddComponent<MusicPauseZone>();
  zone->radius = 5;
  // Stands in for the player's position: 3 units away is within the radius of 5, and the 30 used
  // later is well outside.
  RunState::stagePlayerPosition = [] { return std::optional<engine::Vector3>(engine::Vector3(3, 0, 0)); };
  engine::Engine::RunFrame(0.1);
  ASSERT_EQ(mc->zoneInfluences.count(zone), 1u);
  EXPECT_EQ(mc->zoneInfluences[zone], 0.12f);
  RunState::stagePlayerPosition = [] { return std::optional<engine::Vector3>(engine::Vector3(30, 0, 0)); };
  engine::Engine::RunFrame(0.2);
  // Out of reach the zone keeps its entry, and its influence goes back to 1.
  EXPECT_EQ(mc->zoneInfluences[zone], 1.0f);
  // The position hook is static, so the run's own hooks are installed again and the fixed position
  // does not leak into later tests.
  InstallRunHooks();
}

TEST_F(MusicPlayback, TheAirborneLoopEasesInAndStopsOnTheGround) {
  engine::GameObject* go = engine::GameObject::Create("Robinette");
  auto* s = go->AddComponent<engine::AudioSource>();
  s->clip = loop;
  s->volume = 0;
  auto* anim = go->AddComponent<engine::Animator>();
  auto* r = go->AddComponent<RobinetteAudio>();
  r->audioSource = s;
  r->animator = anim;
  RunState::stagePlayerPosition = [] { return std::optional<engine::Vector3>(engine::Vector3::zero); };
  anim->SetBool("grounded", false);
  engine::Engine::RunFrame(0.01);
  // The volume starts at 0 and reaches 0.08 after the first 0.01 s, so the loop fades in and does
  // not jump to its full level.
  EXPECT_NEAR(s->volume, 0.4f * 0.2f, 0.0001f);
  EXPECT_TRUE(s->isPlaying());
  anim->SetBool("grounded", true);
  engine::Engine::RunFrames(60);
  // An exact zero: the fade has to arrive at silence, not just come close to it, and the source is
  // then stopped as well.
  EXPECT_EQ(s->volume, 0.0f);
  EXPECT_FALSE(s->isPlaying());
  InstallRunHooks();
}

}  // namespace
