// Sound effects: random clips, the spam filter and its loudness curve, the shared sound service's
// limiter and menu sounds, pausing, and the saved volumes on the mixer.
#include <gtest/gtest.h>

#include <any>

#include "fx/audio/audio_random.h"
#include "fx/audio/audio_manager.h"
#include "fx/audio/audio_pause.h"
#include "fx/audio/audio_spam_filter.h"
#include "fx/audio/random_sfx.h"
#include "fx/audio/audio_fixture.h"
#include "ui/menus/current_settings.h"

namespace {

// Drives the sound components on game objects and reads back each source's volume, pitch, state
// and play count. Enabling an effect makes it play: the filter looks up the object's name in a
// static record and picks full volume, a quieter repeat or silence from the game time since the
// last play. Tests set that time by hand, so it has to be set before the object is enabled. A
// second fixture builds the shared sound service, whose interval counts and menu requests are
// settled by running frames. Further tests follow pause events and saved volumes to the sources
// and the mixer.
class SoundEffects : public testsupport::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    // The record is static and outlives a test, so a name left in it would turn another test's
    // first play into a repeat.
    AudioSpamFilter::spamFilter.clear();
  }
  // A pooled effect's copy: source, random sound and spam filter on an object of that name, made
  // inactive so a test enables it when it likes.
  AudioSpamFilter* FilteredCopy(const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetActive(false);
    engine::AudioSource* s = go->AddComponent<engine::AudioSource>();
    s->clip = clip;
    s->volume = 0.8f;
    RandomSfx* r = go->AddComponent<RandomSfx>();
    r->sounds.assign(1, clip);
    // With no random spread the volume comes out as exactly 0.8 times the curve, which the tests
    // below compare against.
    r->randomVolume = 0;
    AudioSpamFilter* f = go->AddComponent<AudioSpamFilter>();
    return f;
  }
  engine::AudioClip* clip = Tone(0.5f);
};

TEST(SpamFilterCurve, RepeatsGetQuieterTheCloserTheyCome) {
  // The expected values follow a quarter circle between minVol and 1. For the second row, progress
  // is (0.23 - 0.06) / (0.4 - 0.06) = 0.5, the circle gives sqrt(1 - 0.5 * 0.5) = 0.866, and 0.5 +
  // 0.5 * 0.866 = 0.933.
  struct Row { float minI, maxI, interval, minVol, expected; };
  const Row rows[] = {
      {0.06f, 0.4f, 0.06f, 0.5f, 0.5f},      // an immediate repeat
      {0.06f, 0.4f, 0.23f, 0.5f, 0.9330f},   // half-way: the circle is already high
      {0.06f, 0.4f, 0.4f, 0.5f, 1.0f},
      {0.06f, 0.4f, 5.0f, 0.5f, 1.0f},
      {0.2f, 0.4f, 0.1f, 0.5f, 0.5f},        // below the override's lower end: never under minVol
      {0.2f, 0.4f, 0.0f, 0.25f, 0.25f},
      {0.4f, 0.4f, 0.39f, 0.5f, 0.5f},       // an empty range
  };
  // Two kinds of row need care in the formula. An interval of 0.1 in the range 0.2..0.4 has
  // progress -0.5, whose circle would be the root of a negative number, and the range 0.4..0.4 has
  // no width to divide by. Both must come out as minVol.
  for (const Row& r : rows)
    EXPECT_NEAR(AudioSpamFilter::FindVolumeMultiplier(r.minI, r.maxI, r.interval, r.minVol, false), r.expected, 0.0005f)
        << r.minI << ".." << r.maxI << " at " << r.interval;
  testsupport::LogCapture log;
  AudioSpamFilter::FindVolumeMultiplier(0.06f, 0.4f, 0.23f, 0.5f, true);
  EXPECT_TRUE(log.Contains("E Audio interval progress: 0.5"));
}

// The clock does not move between the two enables, so the second copy meets an entry of its own
// name made 0 s ago. Both share the key "HitFx", which is why the record holds one entry and not
// two.
TEST_F(SoundEffects, TwoCopiesInOneFramePlayOnceTheSecondIsStoppedAndSwitchedOff) {
  MyTime::time = 10;
  AudioSpamFilter* a = FilteredCopy("HitFx");
  AudioSpamFilter* b = FilteredCopy("HitFx");
  a->gameObject().SetActive(true);
  b->gameObject().SetActive(true);
  EXPECT_TRUE(a->audioSource->isPlaying());
  EXPECT_FALSE(b->audioSource->isPlaying());
  EXPECT_FALSE(b->audioSource->enabled());
  EXPECT_EQ(AudioSpamFilter::spamFilter.size(), 1u);
  EXPECT_EQ(a->id, "HitFx");
}

TEST_F(SoundEffects, RepeatsPlayAtTheCurvesVolumeOnTheGameClock) {
  struct Row { float first, gap, volume; };
  // The volume is the source's 0.8 times the curve.
  const Row rows[] = {{10, 0.06f, 0.5f}, {10, 0.23f, 0.9330f}, {10, 0.4f, 1.0f}, {10, 3.0f, 1.0f}};
  for (const Row& r : rows) {
    // Each row begins again at time 10, before the repeat of the row above it. An entry kept from
    // that row would lie in the future and give a negative gap.
    AudioSpamFilter::spamFilter.clear();
    AudioSpamFilter* f = FilteredCopy("ExplosionFx");
    MyTime::time = r.first;
    f->gameObject().SetActive(true);
    f->gameObject().SetActive(false);
    // The gap is game time only, as no frame runs in between. A gap equal to the 0.06 s delay must
    // already be heard, at the curve's lowest volume: 0.8 * 0.5 = 0.4.
    MyTime::time = r.first + r.gap;
    f->gameObject().SetActive(true);
    EXPECT_TRUE(f->audioSource->isPlaying()) << r.gap;
    EXPECT_NEAR(f->audioSource->volume, 0.8f * r.volume, 0.001f) << r.gap;
    engine::Destroy(f->gameObject());
  }
}

TEST_F(SoundEffects, FirstPlaysAndTheOverrideBetweenDelayAndItsLowerEnd) {
  AudioSpamFilter* first = FilteredCopy("PickupFx");
  // A name with no entry plays at its full 0.8, even this close to the start of the game clock.
  MyTime::time = 0.4f;
  first->gameObject().SetActive(true);
  EXPECT_NEAR(first->audioSource->volume, 0.8f, 0.001f);

  AudioSpamFilter* o = FilteredCopy("MuzzleFx");
  o->overrideMinInterval = 0.2f;  // above the 0.06 s delay: a repeat at 0.1 s is unmuted but below the curve
  MyTime::time = 5;
  o->gameObject().SetActive(true);
  o->gameObject().SetActive(false);
  MyTime::time = 5.1f;
  o->gameObject().SetActive(true);
  EXPECT_TRUE(o->audioSource->isPlaying());
  // The 0.1 s gap is past the delay but short of the curve's start at 0.2, so the multiplier rests
  // on its floor.
  EXPECT_NEAR(o->audioSource->volume, 0.8f * o->minVolumeMultiplier, 0.001f);
}

TEST_F(SoundEffects, RandomSfxOnADisabledSourceSetsClipPitchAndVolumeButDoesNotStart) {
  engine::AudioSource* s = Source("Shot", nullptr, 0.5f);
  RandomSfx* r = s->gameObject().AddComponent<RandomSfx>();
  engine::AudioClip* other = Tone(0.3f, 880);
  r->sounds = {clip, other};
  r->minPitch = 1.2f;
  r->maxPitch = 1.3f;
  r->randomVolume = 0.1f;
  s->SetEnabled(false);
  // The second argument scales the source's own volume: 0.5 * 2 = 1.0, and a randomVolume of 0.1
  // spreads that to 0.9..1.1. The disabled source still gets its clip, pitch and volume.
  r->Play(0, 2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->clip.get() == clip || s->clip.get() == other);
  EXPECT_GE(s->pitch, 1.2f);
  EXPECT_LE(s->pitch, 1.3f);
  EXPECT_GE(s->volume, 0.9f);
  EXPECT_LE(s->volume, 1.1f);
  // The base volume stays at 0.5 although the source's volume has just been changed, so a later
  // play scales from the base and not from the last result.
  EXPECT_EQ(r->defaultVolume, 0.5f);
  s->SetEnabled(true);
  r->Play(0.25f, 1);  // a delayed play
  EXPECT_EQ(s->state(), engine::AudioSourceState::Scheduled);
}

TEST_F(SoundEffects, ASeedRepeatsTheRandomPicks) {
  engine::AudioSource* s = Source("Shot", nullptr);
  RandomSfx* r = s->gameObject().AddComponent<RandomSfx>();
  // The clips are made once, outside the draw, so that their slots can be compared between the two
  // passes.
  r->sounds = {clip, Tone(0.3f, 660), Tone(0.3f, 880)};
  r->minPitch = 0.5f;
  r->maxPitch = 1.5f;
  auto draw = [&] {
    // Seeding inside the lambda starts both passes at the same point of the random sequence. The
    // picks are read after each play, because the next play overwrites them on the source.
    AudioRandom::InitState(1234);
    std::vector<float> picks;
    for (int i = 0; i < 8; ++i) {
      r->Play(0, 1);
      picks.push_back(s->pitch);
      picks.push_back(s->volume);
      picks.push_back(static_cast<float>(s->clip->instanceSlot()));
    }
    return picks;
  };
  EXPECT_EQ(draw(), draw());
}

class SoundService : public testsupport::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    engine::GameObject* go = engine::GameObject::Create("Audio");
    // The object stays inactive until every source is assigned, so the service does not wake with
    // empty fields.
    go->SetActive(false);
    m = go->AddComponent<AudioManager>();
    m->xp = Source("Xp", Tone(0.1f), 0.6f);
    m->gold = Source("Gold", Tone(0.1f), 0.4f);
    auto sfx = [&](const char* name) {
      engine::AudioSource* s = Source(name, Tone(0.05f));
      RandomSfx* r = s->gameObject().AddComponent<RandomSfx>();
      r->sounds.assign(1, s->clip);
      return r;
    };
    m->uiClick = sfx("Click");
    m->uiSelect = sfx("Select");
    go->SetActive(true);
    engine::Engine::RunFrames(1);  // Start
  }
  void TearDown() override {
    // Instance is static and would otherwise still point at this test's service when the next test
    // begins.
    AudioManager::Instance = nullptr;
    AudioFixture::TearDown();
  }
  AudioManager* m = nullptr;
};

TEST_F(SoundService, TheLimiterQuietsTheNextIntervalAfterABurstAndGlidesThere) {
  struct Row { int plays; float multiplier; };
  // Up to 20 plays cost nothing; from there to 60 the multiplier falls in a straight line to 0.85
  // and then holds. For 21 plays it is 1 - 0.15 * 1 / 40 = 0.99625.
  for (Row r : {Row{20, 1.0f}, Row{21, 0.99625f}, Row{40, 0.925f}, Row{60, 0.85f}, Row{200, 0.85f}})
    EXPECT_NEAR(m->LimiterMultiplier(r.plays), r.multiplier, 0.00001f) << r.plays;

  MyTime::time = 100;  // an interval ends: the counts start afresh
  engine::Engine::RunFrames(1);
  for (int i = 0; i < 21; ++i) m->PlayXp();
  for (int i = 0; i < 60; ++i) m->PlayGold();
  EXPECT_EQ(m->xpPerInterval, 21);
  // 1.9 s after the restart the counts already stand at 21 and 60, yet the multiplier must stay at
  // 1 until the interval ends at 102.
  MyTime::time = 101.9f;  // still inside the interval
  engine::Engine::RunFrames(1);
  EXPECT_EQ(m->xpVolumeMultiplier, 1.0f);
  MyTime::time = 102;
  const float before = m->gold->volume;
  engine::Engine::RunFrame(0.5);
  EXPECT_NEAR(m->xpVolumeMultiplier, 0.99625f, 0.00001f);
  EXPECT_NEAR(m->goldVolumeMultiplier, 0.85f, 0.00001f);
  EXPECT_EQ(m->xpPerInterval, 0);
  // The gold volume glides toward 0.4 x 0.85 at real frame time x 0.4.
  engine::Engine::RunFrame(0.5);
  // Only one glide step may separate this volume from the one read before both frames: the first
  // frame sets the new multiplier, the second moves toward it. The step is 0.5 s * 0.4 = 0.2, so
  // from 0.4 the volume would go to 0.4 + (0.34 - 0.4) * 0.2 = 0.388.
  EXPECT_NEAR(m->gold->volume, before + (0.4f * 0.85f - before) * 0.2f, 0.0001f);
}

TEST_F(SoundService, XpAndGoldVolumeFollowsTheSettingOnLoadAndEveryUpdate) {
  Config().cfAudioSettings.xp_and_gold = 0.3f;
  // Writing the config changes nothing by itself, as the service keeps its own copy until an event
  // makes it read the setting again.
  EXPECT_EQ(m->xpAndGoldVolume, 1.0f);
  SaveManager::A_SavesLoaded.Raise();
  EXPECT_FLOAT_EQ(m->xpAndGoldVolume, 0.3f);
  Config().cfAudioSettings.xp_and_gold = 0.7f;
  CurrentSettings::A_SettingUpdated.Raise(std::string("bloom"), std::any(1), std::any(2));  // whatever its key
  EXPECT_FLOAT_EQ(m->xpAndGoldVolume, 0.7f);
}

TEST_F(SoundService, MenuSoundsOnePerFrameConfirmWinsAndASelectCoolsDown) {
  auto plays = [](RandomSfx* r) { return r->s->playCount(); };
  // The select is asked for first and still loses, so the choice is made when the frame runs and
  // not by the order of the calls.
  m->PlayButtonSelect();
  m->PlayButtonEnter();
  engine::Engine::RunFrames(1);
  EXPECT_EQ(plays(m->uiClick.get()), 1);
  EXPECT_EQ(plays(m->uiSelect.get()), 0);
  // 0.05 s of real time after the confirm a select is dropped (its cooldown); after 0.07 s it plays.
  engine::Engine::RunFrame(0.05 - 1.0 / 60);
  m->PlayButtonSelect();
  engine::Engine::RunFrame(0.005);
  EXPECT_EQ(plays(m->uiSelect.get()), 0);
  engine::Engine::RunFrame(0.015);
  m->PlayButtonSelect();
  engine::Engine::RunFrame(0.001);
  EXPECT_EQ(plays(m->uiSelect.get()), 1);
  m->PlayButtonSelect();  // right after a select
  engine::Engine::RunFrame(0.001);
  EXPECT_EQ(plays(m->uiSelect.get()), 1);
}

TEST_F(SoundEffects, PauseAudioResumesOnlyWhatItPausedAndAudioPauserBoth) {
  engine::AudioSource* playing = Source("Loop", Tone(2));
  engine::AudioSource* idle = Source("Idle", Tone(2));
  PauseAudio* a = playing->gameObject().AddComponent<PauseAudio>();
  a->source = playing;
  PauseAudio* b = idle->gameObject().AddComponent<PauseAudio>();
  b->source = idle;
  playing->Play();
  MyTime::Pause();
  EXPECT_EQ(playing->state(), engine::AudioSourceState::Paused);
  idle->Play();  // started during the pause: not the pause's to resume
  MyTime::Unpause();
  EXPECT_TRUE(playing->isPlaying());
  EXPECT_FALSE(b->isPaused);

  engine::AudioSource* paused = Source("Paused", Tone(2));
  // No source is assigned here, unlike for PauseAudio: this component has to work with the one on
  // its own object.
  paused->gameObject().AddComponent<AudioPauser>();
  paused->Play();
  MyTime::Pause();
  EXPECT_FALSE(paused->isPlaying());
  MyTime::Unpause();
  EXPECT_TRUE(paused->isPlaying());
}

TEST_F(SoundEffects, PlaySfxOnEnablePlaysItsRandomSoundElseItsSource) {
  engine::AudioSource* s = Source("Door", clip);
  engine::GameObject& go = s->gameObject();
  go.SetActive(false);
  PlaySfxOnEnable* p = go.AddComponent<PlaySfxOnEnable>();
  p->audioSource = s;
  go.SetActive(true);
  EXPECT_EQ(s->playCount(), 1);
  RandomSfx* r = go.AddComponent<RandomSfx>();
  r->sounds.assign(1, clip);
  p->randomSfx = r;
  go.SetActive(false);
  go.SetActive(true);
  // The random sound plays through the same source, so playing both would have brought the count
  // to 3.
  EXPECT_EQ(s->playCount(), 2);
}

TEST_F(SoundEffects, SavedVolumesReachTheMixerInDecibels) {
  struct Row { float fraction, dB; };
  // The values are 20 * log10(fraction), so a half gives -6.02 and 0.001 gives -60. Zero has no
  // logarithm and takes the floor of -80, the same as 0.0001.
  for (Row r : {Row{1, 0}, Row{0.5f, -6.0206f}, Row{0.0001f, -80}, Row{0, -80}, Row{0.001f, -60}})
    EXPECT_NEAR(CurrentSettings::SliderToDb(r.fraction), r.dB, 0.001f) << r.fraction;
  Config().cfAudioSettings.master_volume = 0.5f;
  Config().cfAudioSettings.music = 0.0001f;
  CurrentSettings* applier = engine::GameObject::Create("Volumes")->AddComponent<CurrentSettings>();
  SaveManager::A_SavesLoaded.Raise();
  float v = 0;
  engine::AudioSystem::mixer()->GetFloat("MasterVolume", v);
  EXPECT_NEAR(v, -6.0206f, 0.001f);
  engine::AudioSystem::mixer()->GetFloat("MusicVolume", v);
  EXPECT_EQ(v, -80.0f);
  // A single setting goes through its key, "ui", to the mixer's "UiVolume" without a load event:
  // 20 * log10(0.25) = -12.04.
  applier->BetterUpdateCfSettings("ui", 0.25f, Config().cfAudioSettings);
  engine::AudioSystem::mixer()->GetFloat("UiVolume", v);
  EXPECT_NEAR(v, -12.041f, 0.001f);
}

}  // namespace
