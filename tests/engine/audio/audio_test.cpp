// The audio engine on the null device (the play clock, gains, the mixer), one OpenAL loopback
// render, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "engine/audio/audio.h"
#include "engine/io/io.h"
#include "support/engine_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;

// Built from the source folder, so the tests do not depend on the directory they are started in.
std::string ContentAudio() { return std::string(QUILLRUN_SOURCE_DIR) + "/content/audio"; }

// A sine tone clip (mono).
AudioClip* Tone(float hz, float seconds, int rate = 44100, float amplitude = 0.5f) {
  // Truncates to whole samples: 0.25 s at 44100 Hz gives 11025. The clip is mono, so this is also
  // the number of floats handed to SetData.
  const int n = static_cast<int>(seconds * rate);
  auto clip = AudioClip::Create("tone", n, 1, rate);
  EXPECT_TRUE(clip) << clip.message();
  std::vector<float> s(static_cast<std::size_t>(n));
  // At 440 Hz and 44100 samples a second one period takes about 100 samples. The default amplitude
  // of 0.5 keeps the wave well inside the range from -1 to 1.
  for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = amplitude * std::sin(2 * std::numbers::pi_v<float> * hz * i / rate);
  EXPECT_TRUE((*clip)->SetData(s));
  return *clip;
}

// Runs the audio engine on the null device with the shipped mixer. No real clock is involved: time
// moves only when a test runs frames, each 1/60 s, which makes the play times below exact enough
// to compare.
class AudioTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AudioSystem::Initialize(engine::AudioBackend::Null);
    // Ties the audio system to the engine's loop. Without the hooks RunFrames would not move any
    // sound forward.
    AudioSystem::InstallLoopHooks();
    auto mixer = engine::AudioMixer::Load(ContentAudio() + "/mixer.json");
    ASSERT_TRUE(mixer) << mixer.message();
    // The mixer is moved into the audio system, so tests reach it through AudioSystem::mixer()
    // from here on.
    AudioSystem::SetMixer(std::move(*mixer));
  }
  void TearDown() override {
    // Sound is shut down while the engine and its objects still exist, the reverse of the order in
    // SetUp.
    AudioSystem::Shutdown();
    EngineTest::TearDown();
  }
  // Puts a source on a new object and routes it to a mixer group by name. SetUp must have
  // installed the mixer first, because the group is looked up there.
  AudioSource* Source(AudioClip* clip, std::string_view group = "GameSfx") {
    auto* go = engine::GameObject::Create("Speaker");
    AudioSource* s = go->AddComponent<AudioSource>();
    s->clip = clip;
    s->outputAudioMixerGroup = AudioSystem::mixer()->FindGroup(group);
    return s;
  }
};

TEST(AudioConversions, DecibelsAndCutoffsGiveTheDeviceGains) {
  struct Row { float hz, gainHF; };
  // The first three values fit x / sqrt(1 + x * x) with x = hz / 5000: for 600 Hz x is 0.12, and
  // 0.12 / 1.0072 = 0.1191. At 22000 Hz the formula would give 0.975, but from there on the filter
  // counts as fully open and gives exactly 1.
  for (Row r : {Row{600, 0.1191f}, Row{1400, 0.2696f}, Row{11450, 0.9164f}, Row{22000, 1.0f}, Row{30000, 1.0f}})
    EXPECT_NEAR(engine::CutoffToGainHF(r.hz), r.gainHF, 0.00005f) << r.hz << " Hz";
  // 10 to the power of -6.02 / 20 is about 0.5, the value the mixer test below uses to halve a
  // gain.
  EXPECT_NEAR(engine::DecibelToGain(-6.02f), 0.5f, 0.001f);
  // The plain formula would still leave 0.0001 here. -80 dB is treated as silence, so the gain is
  // exactly 0.
  EXPECT_EQ(engine::DecibelToGain(-80), 0.0f);
  EXPECT_EQ(engine::DecibelToGain(-200), 0.0f);
  // Not-a-number falls to the harmless side each time: silence for a volume, an open filter for a
  // cutoff.
  EXPECT_EQ(engine::DecibelToGain(NAN), 0.0f);
  EXPECT_EQ(engine::CutoffToGainHF(NAN), 1.0f);
  EXPECT_GT(engine::CutoffToGainHF(-5), 0.0f);  // clamped to 10 Hz, never 0 or NaN
}

TEST_F(AudioTest, MixerPathGivesTheGainOfEveryGroupOnTheWay) {
  AudioSource* music = Source(Tone(440, 1), "Music");
  engine::AudioMixer* m = AudioSystem::mixer();
  EXPECT_FLOAT_EQ(music->gain(), 1.0f);
  // Music lies below Master, so halving Master alone halves the source's gain.
  ASSERT_TRUE(m->SetFloat("MasterVolume", -6.02f));
  EXPECT_NEAR(music->gain(), 0.5f, 0.001f);
  // The two gains multiply along the path: 0.5 * 0.5 = 0.25.
  ASSERT_TRUE(m->SetFloat("MusicVolume", -6.02f));
  EXPECT_NEAR(music->gain(), 0.25f, 0.001f);
  // One silent group on the path silences the product, whatever the others say.
  ASSERT_TRUE(m->SetFloat("MasterVolume", -80));
  EXPECT_EQ(music->gain(), 0.0f);

  // HF gains multiply along the path and with the source's own filter; the music's own filter is
  // apart from "MusicLowpass".
  ASSERT_TRUE(m->SetFloat("MusicLowpass", 1400));
  EXPECT_NEAR(music->gainHF(), 0.2696f, 0.0001f);
  auto* filter = music->gameObject().AddComponent<engine::AudioLowPassFilter>();
  filter->cutoffFrequency = 600;
  // The group's filter and the source's own multiply as well: 0.2696 * 0.1191 is about 0.032.
  EXPECT_NEAR(music->gainHF(), 0.2696f * 0.1191f, 0.0001f);
  // A disabled filter counts as a factor of 1, even though it keeps its cutoff of 600.
  filter->SetEnabled(false);
  EXPECT_NEAR(music->gainHF(), 0.2696f, 0.0001f);
  AudioSource* sfx = Source(Tone(440, 1), "GameSfx");
  // The low-pass belongs to the music branch, so a source in GameSfx must not notice it.
  EXPECT_EQ(sfx->gainHF(), 1.0f);
}

TEST_F(AudioTest, MixerRefusesUnknownParametersAndClampsNaN) {
  testsupport::LogCapture log;
  engine::AudioMixer* m = AudioSystem::mixer();
  // A misspelt name is refused and logged rather than stored, so a typing error does not pass for
  // a working volume.
  EXPECT_FALSE(m->SetFloat("LouderVolume", 3));
  EXPECT_TRUE(log.Contains("no exposed parameter \"LouderVolume\""));
  float v = 0;
  EXPECT_FALSE(m->GetFloat("LouderVolume", v));
  ASSERT_TRUE(m->SetFloat("MusicLowpass", NAN));
  ASSERT_TRUE(m->GetFloat("MusicLowpass", v));
  // The bad value is replaced when it is stored: reading it back gives 22000, the fully open
  // cutoff, and not NaN.
  EXPECT_EQ(v, 22000.0f);
  ASSERT_TRUE(m->SetFloat("MusicVolume", NAN));
  AudioSource* music = Source(Tone(440, 1), "Music");
  EXPECT_EQ(music->gain(), 0.0f);
  music->volume = NAN;
  // A negative pitch must still come out above zero, and NaN below becomes the normal pitch of 1.
  // The play clock multiplies by this value, so a zero would never let a clip end and a NaN would
  // spoil its time.
  music->pitch = -2;
  EXPECT_EQ(music->gain(), 0.0f);
  EXPECT_GT(music->effectivePitch(), 0.0f);
  music->pitch = NAN;
  EXPECT_EQ(music->effectivePitch(), 1.0f);
}

TEST(AudioMixerData, BadTreesAreErrorsNamingTheGroup) {
  // The error is a piece of the expected message. It holds the offending name where there is one,
  // as with the misspelt parent "Mastr".
  struct Row { const char* json; const char* error; };
  // Every group has at most one parent, and the chain must end. A parameter has to belong to
  // exactly one group: two owners, or none as with "W", make the tree invalid.
  const Row rows[] = {
      {R"({"groups":[{"name":"Master"},{"name":"Music","parent":"Mastr"}]})", "unknown parent \"Mastr\""},
      {R"({"groups":[{"name":"A","parent":"B"},{"name":"B","parent":"A"}]})", "cycle"},
      {R"({"groups":[{"name":"A"},{"name":"A"}]})", "listed twice"},
      {R"({"groups":[{"name":"A","volume":"V"},{"name":"B","volume":"V"}]})", "named twice"},
      {R"({"groups":[{"name":"A","volume":"V"}],"parameters":{"W":1}})", "belongs to no group"},
      {R"({"groups":[]})", "non-empty"},
  };
  for (const Row& r : rows) {
    auto m = engine::AudioMixer::Parse(r.json, "mixer.json");
    ASSERT_FALSE(m) << r.json;
    EXPECT_NE(m.message().find(r.error), std::string::npos) << m.message();
  }
}

TEST_F(AudioTest, PitchTwoEndsATwoSecondClipAfterOneSecondOfRealTime) {
  AudioSource* s = Source(Tone(440, 2));
  s->pitch = 2;
  s->Play();
  // At pitch 2 the clip moves 2/60 s a frame, so 59 frames reach 1.967 s of its 2 s, and the 60th
  // frame reaches the end.
  engine::Engine::RunFrames(59);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 59 / 60.0f * 2, 0.001f);
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(s->isPlaying());
  // Ending must not count as a new start.
  EXPECT_EQ(s->playCount(), 1);
}

TEST_F(AudioTest, LoopsWrapAndAGamePauseStopsNoSound) {
  AudioSource* s = Source(Tone(440, 0.5f));
  s->loop = true;
  engine::Time::SetTimeScale(0);  // the game's pause: sound runs on real time
  s->Play();
  engine::Engine::RunFrames(45);
  EXPECT_TRUE(s->isPlaying());
  // 45 frames are 0.75 s, and in a loop of 0.5 s that leaves 0.25 s. The time must wrap and keep
  // the remainder, not restart at 0.
  EXPECT_NEAR(s->time(), std::fmod(45 / 60.0f, 0.5f), 0.001f);
}

TEST_F(AudioTest, ADelayedPlayStartsOnTime) {
  AudioSource* s = Source(Tone(440, 1));
  s->PlayDelayed(0.5f);
  // A source that waits for its start already counts as playing, so callers do not start it a
  // second time.
  EXPECT_TRUE(s->isPlaying());
  // 29 frames are 0.483 s, just short of the delay. Until the sound starts, its time stays 0 and
  // no play is counted.
  engine::Engine::RunFrames(29);
  EXPECT_EQ(s->state(), engine::AudioSourceState::Scheduled);
  EXPECT_EQ(s->time(), 0.0f);
  EXPECT_EQ(s->playCount(), 0);
  engine::Engine::RunFrames(7);  // 36 frames = 0.6 s: 0.1 s played
  EXPECT_EQ(s->state(), engine::AudioSourceState::Playing);
  EXPECT_EQ(s->playCount(), 1);
  EXPECT_NEAR(s->time(), 0.1f, 0.002f);
}

TEST_F(AudioTest, APausedSourceHoldsItsTimeUntilUnpaused) {
  AudioSource* s = Source(Tone(440, 2));
  s->Play();
  engine::Engine::RunFrames(31);
  const float at = s->time();
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  engine::Engine::RunFrames(60);
  // Compared for exact equality, because a paused source must not move at all, not even by
  // rounding.
  EXPECT_EQ(s->time(), at);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  engine::Engine::RunFrames(31);
  // The 31 frames before the pause and the 31 after it make about 1.03 s, well inside the 2 s
  // clip, so the sum shows that nothing was skipped or restarted.
  EXPECT_NEAR(s->time(), at + 31 / 60.0f, 0.001f);
}

TEST_F(AudioTest, ADisabledSourceDoesNotPlayAndDisablingStops) {
  AudioSource* s = Source(Tone(440, 2));
  s->SetEnabled(false);
  // All three ways to start a sound are tried on the disabled source. None may take a voice, and
  // none may wait and start later.
  s->Play();
  s->PlayDelayed(0.1f);
  s->PlayOneShot(Tone(880, 1));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(AudioSystem::activeVoices(), 0);
  s->SetEnabled(true);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  // Switching off the whole object has to stop the sound too, not just disabling the component.
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsAndTheOneCallPlayEndWithTheirClip) {
  AudioClip* hit = Tone(440, 0.25f);
  AudioSource* s = Source(Tone(440, 2));
  s->PlayOneShot(hit, 0.5f);
  engine::Audio::PlayOneShot(hit, 1, AudioSystem::mixer()->FindGroup("Ui"));
  engine::Audio::PlayOneShot("no_such_clip");  // nothing, and no error
  EXPECT_FALSE(s->isPlaying());  // a one-shot is not the source's own sound
  EXPECT_EQ(AudioSystem::activeVoices(), 2);
  // The clip lasts 0.25 s, which is 15 frames, so both voices must be gone after 16.
  engine::Engine::RunFrames(16);
  EXPECT_EQ(AudioSystem::activeVoices(), 0);
  // Only the two plays of a real clip count. The unknown name started nothing.
  EXPECT_EQ(AudioSystem::oneShotsStarted(), 2);
}

TEST_F(AudioTest, UnloadingAClipStopsItsVoicesAndLoadingBringsItBack) {
  // With false the file is checked but not decoded: the length is known from its pages while the
  // sample data stays empty. The clip can be looked up by its file name without the extension.
  auto clip = AudioClip::LoadOgg(ContentAudio() + "/hit.ogg", false);
  ASSERT_TRUE(clip) << clip.message();
  EXPECT_EQ((*clip)->loadState(), engine::AudioDataLoadState::Unloaded);
  EXPECT_GT((*clip)->length(), 0.05f);
  EXPECT_TRUE((*clip)->data().empty());
  EXPECT_EQ(AudioClip::Find("hit"), *clip);
  AudioSource* s = Source(*clip);
  s->Play();  // loads on demand
  EXPECT_EQ((*clip)->loadState(), engine::AudioDataLoadState::Loaded);
  EXPECT_TRUE(s->isPlaying());
  // Voices read the clip's samples, so they have to stop before the samples go away.
  EXPECT_TRUE((*clip)->UnloadAudioData());
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE((*clip)->LoadAudioData());
  EXPECT_FALSE((*clip)->data().empty());
}

TEST(AudioClipData, CorruptTruncatedAndOversizedFilesAreOneErrorAndNoClip) {
  auto good = engine::FileSystem::Current().ReadAll(ContentAudio() + "/explosion.ogg");
  ASSERT_TRUE(good) << good.message();
  std::string corrupt = *good;
  // Every seventh byte is changed, starting with byte 0, so the marker at the very start of the
  // stream is damaged too. XOR with a value other than 0 changes a byte in every case.
  for (std::size_t i = 0; i < corrupt.size(); i += 7) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
  // The clip's name is part of each check, because every message must say which clip was bad. The
  // "huge" row is no sound at all, so its expected "limit" shows that the size is checked before
  // the content.
  struct Row { std::string name, bytes, error; };
  const Row rows[] = {
      {"empty", "", "empty"},
      {"text", "not a sound at all", "not an OGG Vorbis stream"},
      {"corrupt", corrupt, "\"corrupt\""},
      {"truncated", good->substr(0, good->size() / 2), "truncated"},
      {"huge", std::string(AudioClip::kMaxOggBytes + 1, 'x'), "limit"},
  };
  // Decoded at once or only checked for a later decode, a bad file is refused the same way.
  for (bool keepLoaded : {true, false})
    for (const Row& r : rows) {
      SCOPED_TRACE(keepLoaded ? "decoded at once" : "checked only");
      auto clip = AudioClip::LoadOggFromMemory(r.name, r.bytes, keepLoaded);
      ASSERT_FALSE(clip) << r.name;
      EXPECT_NE(clip.message().find(r.error), std::string::npos) << r.name << ": " << clip.message();
      EXPECT_NE(clip.message().find(r.name), std::string::npos) << clip.message();
      // A refused clip must not stay behind in the lookup, where a later play by name would find
      // it.
      EXPECT_EQ(AudioClip::Find(r.name), nullptr);
    }
  // Damage in the middle of a page (a few bytes past the first page) is its checksum's to find.
  std::string flipped = *good;
  // Flips a single bit in the middle of the file. Checking without decoding must notice this as
  // well, and each Ogg page carries a checksum for it.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
  auto clip = AudioClip::LoadOggFromMemory("flipped", flipped, false);
  ASSERT_FALSE(clip);
  EXPECT_NE(clip.message().find("corrupt"), std::string::npos) << clip.message();
}

// What a clip's pages promise (its length and format, known before a sample is decoded) is what
// the decoder then gives, for every clip the game ships.
TEST(AudioClipData, EveryShippedClipDecodesToWhatItsPagesPromise) {
  auto files = engine::FileSystem::Current().ListFiles(ContentAudio());
  ASSERT_TRUE(files);
  int clips = 0;
  for (const std::string& file : *files) {
    // The folder holds other files too, such as mixer.json.
    if (!file.ends_with(".ogg")) continue;
    auto bytes = engine::FileSystem::Current().ReadAll(ContentAudio() + "/" + file);
    ASSERT_TRUE(bytes);
    // Different prefixes keep the two clips made from the same bytes apart by name while both are
    // alive.
    auto checked = AudioClip::LoadOggFromMemory("checked_" + file, *bytes, false);
    auto decoded = AudioClip::LoadOggFromMemory("decoded_" + file, *bytes, true);
    ASSERT_TRUE(checked) << checked.message();
    ASSERT_TRUE(decoded) << decoded.message();
    EXPECT_EQ((*checked)->samples(), (*decoded)->samples()) << file;
    EXPECT_EQ((*checked)->channels(), (*decoded)->channels()) << file;
    EXPECT_EQ((*checked)->frequency(), (*decoded)->frequency()) << file;
    EXPECT_EQ((*checked)->loadState(), engine::AudioDataLoadState::Unloaded);
    // The later decode on demand must give as much data as the decode at load time.
    ASSERT_TRUE((*checked)->LoadAudioData()) << file;
    EXPECT_EQ((*checked)->data().size(), (*decoded)->data().size()) << file;
    // Destroyed in every round, so that the decoded samples of the whole folder do not pile up in
    // memory.
    AudioClip::Destroy(*checked);
    AudioClip::Destroy(*decoded);
    ++clips;
  }
  // Guards against a wrong or empty folder, with which the loop would pass without checking
  // anything.
  EXPECT_GT(clips, 20);
}

// A folder's clips are checked at once and decoded one a frame afterwards; one played before its
// turn is decoded at its play, and one unloaded on purpose stays unloaded.
TEST_F(AudioTest, AFoldersClipsAreDecodedOneAFrameAfterTheStart) {
  const int n = engine::Audio::LoadClipFolder(ContentAudio());
  ASSERT_GT(n, 20);
  // Counts the clips whose samples are in memory, found by file name without the four characters
  // of ".ogg". It only looks and does not trigger a decode.
  auto loaded = [&] {
    int count = 0;
    auto files = engine::FileSystem::Current().ListFiles(ContentAudio());
    for (const std::string& file : *files)
      if (file.ends_with(".ogg"))
        if (AudioClip* c = AudioClip::Find(file.substr(0, file.size() - 4)); c && c->preloaded()) ++count;
    return count;
  };
  EXPECT_EQ(loaded(), 0) << "nothing is decoded while the folder loads";
  AudioClip* hit = AudioClip::Find("hit");
  AudioClip* wind = AudioClip::Find("wind");
  ASSERT_TRUE(hit && wind);
  EXPECT_GT(wind->length(), 0.5f) << "the length is known before the samples";
  EXPECT_TRUE(wind->UnloadAudioData());  // taken off the queue
  Source(hit)->Play();
  EXPECT_TRUE(hit->preloaded()) << "played before its turn: decoded at the play";
  engine::Engine::RunFrames(1);
  // One is "hit", decoded by its play, and the other was the turn of the first frame. A clip that
  // is already decoded must not use up a frame's turn.
  EXPECT_EQ(loaded(), 2) << "one clip a frame";
  engine::Engine::RunFrames(n + 2);
  // More frames than clips have passed, so the queue must be empty. Everything is decoded except
  // "wind", which was unloaded on purpose.
  EXPECT_EQ(loaded(), n - 1);
  EXPECT_FALSE(wind->preloaded());
  // False says that nothing is left to decode.
  EXPECT_FALSE(engine::Audio::PreloadNextClip());
}

// One OpenAL render through the loopback device: real samples, and the EFX low-pass at work.
TEST_F(AudioTest, LoopbackRendersTheClipAndTheLowPassMuffles) {
  // Replaces the null device set up by the fixture with one whose output can be read back.
  ASSERT_EQ(AudioSystem::Initialize(engine::AudioBackend::Loopback), engine::AudioBackend::Loopback);
  // 8000 Hz lies well above the 600 Hz cutoff and below 22000 Hz, so the filter decides almost
  // alone how loud the tone comes out.
  AudioSource* s = Source(Tone(8000, 1.0f));
  auto* filter = s->gameObject().AddComponent<engine::AudioLowPassFilter>();
  auto rms = [&](float cutoff) {
    filter->cutoffFrequency = cutoff;
    s->Play();
    // Passes the new voice to the device without moving the play clock, since the step is 0. The
    // samples are asked for only after this.
    AudioSystem::Update(0);
    auto pcm = AudioSystem::RenderLoopback(AudioSystem::kLoopbackRate / 4);
    EXPECT_TRUE(pcm) << pcm.message();
    double sum = 0;
    // Skip the first 10 ms, where the filter settles.
    for (std::size_t i = 882; i < pcm->size(); ++i) sum += (*pcm)[i] * (*pcm)[i];
    // Stops the voice and hands that to the device as well, so the second measurement starts from
    // the beginning of the clip with nothing left over from the first.
    s->Stop();
    AudioSystem::Update(0);
    return std::sqrt(sum / static_cast<double>(pcm->size() - 882));
  };
  const double open = rms(22000);
  const double muffled = rms(600);
  EXPECT_GT(open, 0.05);  // non-silent
  // The gain for 600 Hz is about 0.12 at high frequencies, so a quarter of the open level leaves
  // room for the device's real filter curve.
  EXPECT_LT(muffled, open * 0.25) << open << " vs " << muffled;
  EXPECT_EQ(AudioSystem::deviceVoices(), 0);
}

TEST_F(AudioTest, OpenAlDeviceUnderTheNullDriverPlaysThroughThePool) {
  // CI's ALSOFT_DRIVERS=null gives OpenAL Soft a device that outputs nothing.
  ASSERT_EQ(AudioSystem::Initialize(engine::AudioBackend::OpenAL), engine::AudioBackend::OpenAL)
      << "run with ALSOFT_DRIVERS=null";
  AudioSource* s = Source(Tone(440, 1));
  s->Play();
  // The frames hand the play to the device, where one pooled voice must then be in use.
  engine::Engine::RunFrames(2);
  EXPECT_EQ(AudioSystem::deviceVoices(), 1);
  s->Stop();
  // Stop alone only changes the source; it takes a frame until the device's voice is given back.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(AudioSystem::deviceVoices(), 0);
}

TEST(AudioDevice, WithoutADeviceOneWarningAndTheNullDevice) {
  // OpenAL reads its drivers once per process: the child is a fresh run of this test alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The environment is changed in the child process only, so the other tests keep their driver.
  // The child exits with 0 when both attempts fall back to the null device and the warning was
  // logged exactly once, so a second attempt does not repeat it.
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        testsupport::LogCapture log;
        bool fellBack = AudioSystem::Initialize(engine::AudioBackend::OpenAL) == engine::AudioBackend::Null;
        fellBack = fellBack && AudioSystem::Initialize(engine::AudioBackend::OpenAL) == engine::AudioBackend::Null;
        int warnings = 0;
        for (const auto& l : log.lines) warnings += l.find("No audio device") != std::string::npos;
        std::exit(fellBack && warnings == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
