// The sound of a busy frame: 64 looping voices, 200 plays through sources with their own low-pass
// filters, the music's and the low-pass controller's easing, on the null device with the game's
// mixer (time and heap allocations per frame once warm); and the OpenAL loopback mix per second of
// rendered audio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/music_track.h"
#include "core/time/my_time.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "fx/audio/lowpass_controller.h"
#include "fx/audio/music_controller.h"
#include "support/allocation_counter.h"

namespace {

// Synthesises sine clips and builds a scene of looping voices, filtered one-shots, music and a
// global low-pass around them, which one benchmark drives frame by frame and the other mixes to
// samples. Scene construction starts the audio system on the requested backend and installs its
// loop hooks before any source exists. Frame replays the shots and advances the engine by 1/60 s,
// so simulated time does not depend on how fast the benchmark runs.
engine::AudioClip* Tone(const char* name, float seconds, float hz) {
  const int rate = 22050;
  const int n = static_cast<int>(seconds * rate);
  engine::AudioClip* clip = *engine::AudioClip::Create(name, n, 1, rate);
  std::vector<float> s(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = 0.4f * std::sin(2 * std::numbers::pi_v<float> * hz * i / rate);
  (void)clip->SetData(s);
  return clip;
}

// Owns the DataManager that the global Instance points to while the scene lives, so two scenes
// must not overlap. The source and controller pointers refer to engine components and become
// invalid once the engine is reset.
struct BusyScene {
  DataManager data;
  std::vector<engine::AudioSource*> shots;
  LowpassController* lowpass = nullptr;
  MusicController* music = nullptr;

  explicit BusyScene(engine::AudioBackend backend) {
    engine::Engine::Reset();
    MyTime::Init();
    engine::AudioSystem::Initialize(backend);
    engine::AudioSystem::InstallLoopHooks();
    if (auto mixer = engine::AudioMixer::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content/audio/mixer.json"))
      engine::AudioSystem::SetMixer(std::move(*mixer));
    engine::AudioMixer* mixer = engine::AudioSystem::mixer();
    engine::AudioClip* hum = Tone("bench_hum", 2, 220);
    engine::AudioClip* shot = Tone("bench_shot", 0.1f, 880);
    // The returned pointer is not kept, because the music track refers to this clip by its name.
    Tone("bench_loop", 4, 330);
    // If the mixer did not load, the group is null and the sources are left without one; the scene
    // is still built.
    engine::AudioMixerGroup* sfx = mixer ? mixer->FindGroup("GameSfx") : nullptr;
    for (int i = 0; i < 64; ++i) {
      auto* s = engine::GameObject::Create("Voice")->AddComponent<engine::AudioSource>();
      s->clip = hum;
      s->loop = true;
      s->outputAudioMixerGroup = sfx;
      s->Play();
    }
    for (int i = 0; i < 200; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Shot");
      auto* s = go->AddComponent<engine::AudioSource>();
      s->clip = shot;
      s->outputAudioMixerGroup = sfx;
      // Cutoffs run from 600 to 5500 in steps of 100, and each value is shared by four of the 200
      // sources.
      go->AddComponent<engine::AudioLowPassFilter>()->cutoffFrequency = 600 + 100 * static_cast<float>(i % 50);
      shots.push_back(s);
    }
    // The music, muffled and pitched by its easing, and the global low-pass.
    auto track = std::make_shared<MusicTrack>();
    track->id = "bench_track";
    track->loopClip = "bench_loop";
    data.musicTracks.push_back(track);
    DataManager::Instance = &data;
    engine::GameObject* m = engine::GameObject::Create("Music");
    // Kept inactive while it is assembled, so the controller first becomes active with its source
    // and filter already assigned.
    m->SetActive(false);
    auto* src = m->AddComponent<engine::AudioSource>();
    music = m->AddComponent<MusicController>();
    music->musicSource = src;
    music->lowpassFilter = m->AddComponent<engine::AudioLowPassFilter>();
    m->SetActive(true);
    music->PlayMusicTrack(track);
    engine::GameObject* l = engine::GameObject::Create("Lowpass");
    lowpass = l->AddComponent<LowpassController>();
    lowpass->filter = l->AddComponent<engine::AudioLowPassFilter>();
    lowpass->audioMixer = mixer;
  }
  ~BusyScene() {
    // Cleared first, since it points at a member of this scene; the components are then destroyed
    // while the audio system is still running, and only afterwards is that shut down.
    DataManager::Instance = nullptr;
    engine::Engine::Reset();
    engine::AudioSystem::Shutdown();
    MyTime::Cleanup();
  }

  void Frame(int i) {
    for (engine::AudioSource* s : shots) s->Play();
    // The targets change every second, so both keep easing.
    if (i % 60 == 0) {
      lowpass->isUnderwater = !lowpass->isUnderwater;
      // Swings between the two levels: 1 is above 0.5 and becomes 0.2, which next time becomes 1
      // again.
      music->desiredVolumeMultiplier = music->desiredVolumeMultiplier > 0.5f ? 0.2f : 1.0f;
    }
    engine::Engine::RunFrame(1.0 / 60);
  }
};

void BM_AudioFrameWith64VoicesAnd200FilteredPlays(benchmark::State& state) {
  BusyScene scene(engine::AudioBackend::Null);
  // 180 frames are three simulated seconds, so the easing targets flip three times, at frames 0,
  // 60 and 120, before anything is measured.
  for (int i = 0; i < 180; ++i) scene.Frame(i);  // warm: voices, slots and buffers exist
  long allocations = 0;
  int i = 0;
  for (auto _ : state) {
    // Counting is on only around Frame and starts from zero each time, so allocations by the
    // benchmark loop itself are left out.
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    scene.Frame(i++);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocsPerFrame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["voices"] = engine::AudioSystem::activeVoices();
}
BENCHMARK(BM_AudioFrameWith64VoicesAnd200FilteredPlays)->Unit(benchmark::kMicrosecond);

// One second of audio rendered through OpenAL's loopback device with 32 filtered voices playing.
void BM_LoopbackMixingPerSecondOfAudio(benchmark::State& state) {
  BusyScene scene(engine::AudioBackend::Loopback);
  // The request may end on another backend, so the one in use is checked before any samples are
  // rendered.
  if (engine::AudioSystem::backend() != engine::AudioBackend::Loopback) {
    state.SkipWithError("no OpenAL loopback device");
    return;
  }
  // A shot lasts only 0.1 s, so without looping it would fall silent early in the first rendered
  // second.
  for (int i = 0; i < 32; ++i) scene.shots[static_cast<std::size_t>(i)]->loop = true;
  for (int i = 0; i < 32; ++i) scene.shots[static_cast<std::size_t>(i)]->Play();
  engine::Engine::RunFrame(1.0 / 60);
  for (auto _ : state) {
    // Each call renders a full second, so the iteration time reads directly as cost per second of
    // sound: 5 ms would mean mixing 200 times faster than playback.
    auto mix = engine::AudioSystem::RenderLoopback(engine::AudioSystem::kLoopbackRate);
    benchmark::DoNotOptimize(mix);
  }
  state.counters["voices"] = engine::AudioSystem::deviceVoices();
}
BENCHMARK(BM_LoopbackMixingPerSecondOfAudio)->Unit(benchmark::kMillisecond);

}  // namespace
