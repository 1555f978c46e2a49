#pragma once
// Sound: clips, sources, the mixer-group emulation, low-pass filters, and the devices that play them.
//
//   engine::AudioSystem::Initialize(engine::AudioBackend::OpenAL);  // falls back to Null, warning once
//   engine::AudioSystem::InstallLoopHooks();
//   auto mixer = engine::AudioMixer::Load("content/audio/mixer.json");   // Master -> Music, GameSfx ...
//   engine::AudioSystem::SetMixer(std::move(*mixer));
//   auto clip = engine::AudioClip::LoadOgg("content/audio/hit.ogg");    // registered by file stem
//   engine::Audio::PlayOneShot("hit", 0.8f, "GameSfx");                   // the one-call way
//
//   auto* src = go->AddComponent<engine::AudioSource>();
//   src->clip = *clip; src->outputAudioMixerGroup = engine::AudioSystem::mixer()->FindGroup("GameSfx");
//   src->Play();
//
// Sound runs on real time: every playing voice advances by the unscaled frame time x its pitch, so a
// game pause (time scale 0) stops no sound; pausing a sound is the game's own choice (Pause()).
// The play clock is the engine's in every device: the null device is only that clock, the OpenAL
// device renders the same voices through a fixed pool of OpenAL sources.
//
// Index: [Clips] [Mixer] [Sources and filters] [System] [One-call play]
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/text/enum.h"

namespace engine {

// ---- [Clips] --------------------------------------------------------------------------------------

#define QR_AUDIODATALOADSTATE(X) X(Unloaded, 0) X(Loading, 1) X(Loaded, 2) X(Failed, 3)
QR_ENUM(AudioDataLoadState, uint8_t, QR_AUDIODATALOADSTATE)

// Decoded sound, 32-bit float PCM, interleaved. A clip made from an OGG file keeps the encoded bytes,
// so its samples can be dropped (UnloadAudioData) and decoded again (LoadAudioData); its length and
// format are known while unloaded. Clips live until AudioClip::Destroy, across engine resets.
class AudioClip final : public Object {
 public:
  static constexpr uint64_t kMaxOggBytes = 32ull << 20;   // a larger file is refused unread
  static constexpr double kMaxSeconds = 20 * 60;          // a longer stream is refused

  // Checks the file (a corrupt or truncated stream is an error naming the file) and registers the
  // clip under the file's stem ("content/audio/hit.ogg" -> "hit"), replacing an older clip of that
  // name in the lookup (the old clip stays alive). With `keepLoaded` the stream is decoded whole now;
  // without, only its pages are checked (capture patterns, checksums, headers, its end) and the
  // samples are decoded at the first LoadAudioData or play.
  static Result<AudioClip*> LoadOgg(const std::string& path, bool keepLoaded = true);
  static Result<AudioClip*> LoadOggFromMemory(std::string name, std::string bytes, bool keepLoaded = true);
  // A silent PCM clip to fill with SetData (tones in tests, generated sounds); not registered by name.
  static Result<AudioClip*> Create(std::string name, int lengthSamples, int channels, int frequency);
  static AudioClip* Find(std::string_view name);  // registered clips; null when none
  static void Destroy(AudioClip* clip);           // stops every voice playing it

  const std::string& name() const { return name_; }
  float length() const;                           // seconds
  int samples() const { return samples_; }        // per channel
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  AudioDataLoadState loadState() const { return state_; }
  bool preloaded() const { return state_ == AudioDataLoadState::Loaded; }

  // Decodes the kept bytes (true when loaded after the call); a PCM clip is always loaded.
  bool LoadAudioData();
  // Drops the samples of an OGG clip (voices playing it stop); a PCM clip keeps them (false).
  bool UnloadAudioData();

  // Interleaved samples, empty while unloaded. SetData writes from `offsetSamples` (per channel).
  std::span<const float> data() const { return pcm_; }
  Status SetData(std::span<const float> interleaved, int offsetSamples = 0);
  uint64_t revision() const { return revision_; }  // bumps whenever the samples change

 private:
  AudioClip() = default;
  friend struct AudioClipAccess;
  std::string name_;
  std::string encoded_;  // the OGG bytes; empty for a PCM clip
  std::vector<float> pcm_;
  int samples_ = 0, channels_ = 1, frequency_ = 44100;
  AudioDataLoadState state_ = AudioDataLoadState::Unloaded;
  uint64_t revision_ = 1;
  bool preloadQueued_ = false;  // LoadClipFolder queued it to be decoded ahead of its first play
  friend class Audio;
};

// ---- [Mixer] --------------------------------------------------------------------------------------

// Decibels to a gain factor: 10^(dB/20); -80 dB and below (and NaN) is silence.
float DecibelToGain(float dB);
// A low-pass cutoff to the high-frequency gain at 5 kHz that an EFX low-pass filter takes:
// 1/sqrt(1 + (5000/fc)^2); 22000 Hz and above (and NaN) is 1 (open). Cutoffs below 10 Hz count as 10.
float CutoffToGainHF(float hz);

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  const AudioMixerGroup* parent() const { return parent_; }
  const AudioMixer& mixer() const { return *mixer_; }
  // "Master/Music".
  std::string path() const;
  // Products along the path to the root of the volume gains and of the low-pass HF gains.
  float Gain() const;
  float GainHF() const;

 private:
  friend class AudioMixer;
  std::string name_;
  AudioMixerGroup* parent_ = nullptr;
  const AudioMixer* mixer_ = nullptr;
  int volumeParam_ = -1;   // index into the mixer's parameters; -1: none
  int lowpassParam_ = -1;
};

// The mixer tree from content data:
//   { "groups": [ { "name": "Master", "volume": "MasterVolume" },
//                 { "name": "Music", "parent": "Master", "volume": "MusicVolume", "lowpass": "MusicLowpass" } ],
//     "parameters": { "MasterVolume": 0, "MusicLowpass": 22000 } }
// A volume parameter is in dB (default 0), a low-pass parameter in Hz (default 22000). An unknown
// parent, a cycle, a repeated group or parameter name, or a parameter named by two groups is an error.
class AudioMixer {
 public:
  static Result<std::unique_ptr<AudioMixer>> Parse(std::string_view jsonText, std::string_view source);
  static Result<std::unique_ptr<AudioMixer>> Load(const std::string& path);

  AudioMixerGroup* FindGroup(std::string_view name);
  const AudioMixerGroup* FindGroup(std::string_view name) const;
  const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

  // Exposed parameters by name. An unknown name is refused with an error line; a NaN value is
  // clamped (dB: silence, Hz: open) so no NaN reaches a device.
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  bool HasParameter(std::string_view name) const { return ParamIndex(name) >= 0; }
  // Every parameter back to its content default.
  void ResetParameters();

 private:
  friend class AudioMixerGroup;
  struct Param {
    std::string name;
    bool isLowpass = false;
    float value = 0, defaultValue = 0;
    float factor = 1;  // the gain or HF gain the value gives
  };
  int ParamIndex(std::string_view name) const;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::vector<Param> params_;
};

// ---- [Sources and filters] ------------------------------------------------------------------------

#define QR_AUDIOSOURCESTATE(X) X(Stopped, 0) X(Scheduled, 1) X(Playing, 2) X(Paused, 3)
QR_ENUM(AudioSourceState, uint8_t, QR_AUDIOSOURCESTATE)

// A low-pass on the sound of the source on the same object, multiplied with its group path's.
class AudioLowPassFilter final : public Component {
 public:
  float cutoffFrequency = 5000;  // Hz
  float lowpassResonanceQ = 1;   // kept for data; the EFX low-pass has no resonance
  float GainHF() const;          // 1 while disabled
};

class AudioSource final : public Component {
 public:
  Handle<AudioClip> clip;
  float volume = 1;      // 0..1; NaN plays silent
  float pitch = 1;       // playback rate; clamped to 0.01..10 (NaN: 1)
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // plays when enabled, as a new sound object does
  AudioMixerGroup* outputAudioMixerGroup = nullptr;  // none: straight to the output

  // A disabled source (or one on an inactive object) does not play: the calls change nothing.
  void Play();
  // Starts after `delay` seconds of real time; isPlaying is true meanwhile.
  void PlayDelayed(float delay);
  // An extra voice of `clip` with this source's group, pitch, filter and pause; Stop() ends it too.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1);
  void Stop();
  // Holds the position; isPlaying turns false until UnPause.
  void Pause();
  void UnPause();

  bool isPlaying() const { return play_.state == AudioSourceState::Playing || play_.state == AudioSourceState::Scheduled; }
  AudioSourceState state() const { return play_.state; }
  float time() const { return static_cast<float>(play_.time); }  // seconds into the clip
  void SetTime(float seconds);

  // What the device is told (readable under every device): the volume times the mixer path (0
  // when muted), the HF gain of the path and of the filter beside the source, and the plays started.
  float gain() const;
  float gainHF() const;
  float effectivePitch() const;
  int playCount() const { return play_.playCount; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct AudioAccess;
  // Engine state; a copy of the component (Instantiate) starts stopped.
  struct PlayState {
    AudioSourceState state = AudioSourceState::Stopped;
    double time = 0;
    double delay = 0;
    int playCount = 0;
    int64_t startedFrame = -1;  // the frame of the last start: its own frame does not advance it
    int voice = -1;             // OpenAL voice, -1: none
    uint64_t boundRevision = 0;
    bool registered = false;
    PlayState() = default;
    PlayState(const PlayState&) {}
    PlayState& operator=(const PlayState&) { return *this; }
  } play_;
};

// ---- [System] -------------------------------------------------------------------------------------

#define QR_AUDIOBACKEND(X) X(Null, 0) X(OpenAL, 1) X(Loopback, 2)
QR_ENUM(AudioBackend, uint8_t, QR_AUDIOBACKEND)

class AudioSystem {
 public:
  static constexpr int kVoices = 64;           // OpenAL sources in the pool
  static constexpr int kOneShots = 128;        // one-shot voices at once; the oldest gives way
  static constexpr int kLoopbackRate = 44100;

  // OpenAL: the default device (ALSOFT_DRIVERS=null picks OpenAL Soft's null driver); without one,
  // one warning and the null device. Loopback: OpenAL rendering into RenderLoopback, for tests.
  static AudioBackend Initialize(AudioBackend wanted);
  static void Shutdown();  // back to the null device
  static AudioBackend backend();
  static bool deviceWarned();

  // Advances every voice by the frame's unscaled time and tells the device; hooked at the end of
  // each frame (again after every engine reset).
  static void InstallLoopHooks();
  static void Update(float realDeltaTime);

  // The mixer the groups come from; the old one stays alive so groups held by sources stay valid.
  static void SetMixer(std::unique_ptr<AudioMixer> mixer);
  static AudioMixer* mixer();

  // Loopback only: renders `frames` stereo frames (interleaved floats) of the current mix.
  static Result<std::vector<float>> RenderLoopback(int frames);

  // Live voices: playing or scheduled sources and one-shots; voices the OpenAL pool holds.
  static int activeVoices();
  static int deviceVoices();
  // One-shot voices started since the last engine reset (for tests).
  static int oneShotsStarted();
};

// ---- [One-call play] ------------------------------------------------------------------------------

class Audio {
 public:
  // Plays a registered clip once, at `volume`, through the named mixer group (none or unknown: the
  // output). Nothing, and no error, when the clip is not there: sound is never required.
  static void PlayOneShot(std::string_view clipName, float volume = 1, std::string_view group = "GameSfx");
  static void PlayOneShot(AudioClip* clip, float volume = 1, const AudioMixerGroup* group = nullptr,
                          float pitch = 1);
  // Loads every *.ogg of a folder as registered clips; returns how many loaded (each failure is one
  // error line naming its file). Their pages are checked at once and their samples decoded later:
  // with `keepLoaded` one clip a frame from the next frame on (PreloadNextClip, which the audio
  // system's frame hook calls), else at a clip's first play. A clip played before its turn is
  // decoded then.
  static int LoadClipFolder(const std::string& folder, bool keepLoaded = true);
  // Decodes the next clip that LoadClipFolder queued and nothing has loaded or unloaded since;
  // false when none is left.
  static bool PreloadNextClip();
};

}  // namespace engine
