// The jukebox line: stepping, the random entry, previews, and the index the run takes.
#include "ui/menus/music_selection_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/menus/run_config.h"

namespace {

// Puts three tracks in the registry and a jukebox with a label on the scene. The play hooks write
// each request into played, and the jukebox hands its choice to the fixture's run configuration,
// so a test can compare sound, label and index after each step.
class MusicSelectionUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The index is static and outlives a jukebox, so each test has to start from -1, the random
    // entry.
    MusicSelectionUi::index = -1;
    // One category: the registry's order is the list's.
    for (const char* name : {"a_track", "b_track", "c_track"}) {
      auto t = std::make_shared<MusicTrack>();
      t->id = name;
      t->trackName = name;
      registry.data.unsortedMusic.push_back(name);
      registry.data.musicTracks.push_back(t);
    }
    MenuMusic::playMusicTrack = [this](const MusicTrack& t) { played.push_back(t.trackName); };
    MenuMusic::playMenuTrack = [this] { played.push_back("menu"); };
    engine::GameObject* go = engine::GameObject::Create("Jukebox");
    label = go->AddComponent<engine::Label>();
    ui = go->AddComponent<MusicSelectionUi>();
    ui->t_trackName = label;
    // Asked for when the jukebox hands on its index, and it returns the fixture's own object, so
    // changes show up in config directly.
    ui->mapSelection = [this] { return &config; };
  }
  void TearDown() override {
    // The hooks point into this fixture and must not remain set once it is gone.
    MenuMusic::playMusicTrack = nullptr;
    MenuMusic::playMenuTrack = nullptr;
    MusicSelectionUi::index = -1;
    EngineTest::TearDown();
  }
  testsupport::TestRegistry registry;
  RunConfig config;
  engine::Label* label = nullptr;
  MusicSelectionUi* ui = nullptr;
  std::vector<std::string> played;
};

TEST_F(MusicSelectionUiTest, StepsWithoutWrappingAndPreviewsEachTrack) {
  engine::Engine::RunFrames(1);  // started: the menu track, "Random"
  EXPECT_EQ(label->text(), "Random");
  EXPECT_EQ(played, std::vector<std::string>{"menu"});
  EXPECT_EQ(ui->NumSongs(), 3);
  // The positions run from -1 for random to 2 for the last of three tracks, and a step beyond
  // either end is ignored.
  ui->Flip(-1);  // from -1: nothing
  EXPECT_EQ(MusicSelectionUi::index, -1);
  EXPECT_EQ(played.size(), 1u);
  ui->Flip(+1);
  EXPECT_EQ(label->text(), "a_track") << "tracks in the registry's order";
  ui->Flip(+1);
  ui->Flip(+1);
  EXPECT_EQ(MusicSelectionUi::index, 2);
  EXPECT_EQ(label->text(), "c_track");
  ui->Flip(+1);  // from the last: nothing
  EXPECT_EQ(MusicSelectionUi::index, 2);
  // Four requests for five flips and one start: the two flips at the ends did not play their track
  // again.
  EXPECT_EQ(played, (std::vector<std::string>{"menu", "a_track", "b_track", "c_track"}));
  EXPECT_EQ(config.musicTrackIndex, 2);
  // Choosing a map brings the menu track back and keeps the choice.
  MusicSelectionUi::A_MapSelected.Raise();
  EXPECT_EQ(played.back(), "menu");
  EXPECT_EQ(MusicSelectionUi::index, 2);
  EXPECT_EQ(config.musicTrackIndex, 2);
  EXPECT_EQ(label->text(), "c_track");
}

TEST_F(MusicSelectionUiTest, AStoredIndexPastTheListBecomesRandomAndSurvivesANewMenu) {
  MusicSelectionUi::index = 5;
  // Called directly with no frame run, so the correction is made by UpdateTrack itself: 5 lies
  // past the last index, 2, and falls back to random.
  ui->UpdateTrack(false);
  EXPECT_EQ(MusicSelectionUi::index, -1);
  EXPECT_EQ(label->text(), "Random");
  EXPECT_EQ(config.musicTrackIndex, -1);
  ui->Flip(+1);
  ui->Flip(+1);
  // Back to the menu: a new scene, a new jukebox, the same choice.
  engine::DestroyImmediate(&ui->gameObject());
  MusicSelectionUi::A_MapSelected.Raise();  // the old one no longer listens
  RunConfig fresh;
  engine::GameObject* go = engine::GameObject::Create("Jukebox2");
  // This jukebox is given no label, and works without one.
  auto* again = go->AddComponent<MusicSelectionUi>();
  again->mapSelection = [&] { return &fresh; };
  // The start takes over the static index, 1 after the two flips from -1, and writes it to the new
  // configuration, but plays the menu track and not the chosen one.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(MusicSelectionUi::index, 1);
  EXPECT_EQ(fresh.musicTrackIndex, 1);
  EXPECT_EQ(played.back(), "menu");
}

TEST_F(MusicSelectionUiTest, WithoutAMusicControllerTheChoiceIsOnlyRecorded) {
  MenuMusic::playMusicTrack = nullptr;
  MenuMusic::playMenuTrack = nullptr;
  ui->Flip(+1);
  EXPECT_EQ(config.musicTrackIndex, 0);
  EXPECT_TRUE(played.empty());
  // With no configuration to hand it to, the step still moves the shared index from 0 to 1.
  ui->mapSelection = nullptr;
  ui->Flip(+1);
  EXPECT_EQ(MusicSelectionUi::index, 1);
  EXPECT_EQ(config.musicTrackIndex, 0) << "no run configuration: nothing handed on";
}

}  // namespace
