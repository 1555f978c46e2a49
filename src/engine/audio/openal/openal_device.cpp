// The OpenAL Soft device: a fixed pool of sources, one buffer per clip, an EFX low-pass per voice.
// Index: [Device] [Opening]
#include <algorithm>
#include <cmath>
#include <unordered_map>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include "engine/audio/audio_internal.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine::audio {
namespace {

// ---- [Device] -------------------------------------------------------------------------------------
class OpenAlDevice final : public Device {
 public:
  // Takes ownership of an open device and its context, both closed by the destructor. The context
  // is made current first because the al* calls that follow act on the current context.
  OpenAlDevice(ALCdevice* device, ALCcontext* context, bool loopback)
      : device_(device), context_(context), loopback_(loopback) {
    alcMakeContextCurrent(context_);
    sources_.resize(AudioSystem::kVoices);
    filters_.resize(AudioSystem::kVoices);
    alGenSources(AudioSystem::kVoices, sources_.data());
    // Without EFX the filter ids stay zero, no filter call is made, and Set ignores its gainHF.
    hasEfx_ = alcIsExtensionPresent(device_, "ALC_EXT_EFX") == ALC_TRUE;
    if (hasEfx_) alGenFilters(AudioSystem::kVoices, filters_.data());
    for (int i = 0; i < AudioSystem::kVoices; ++i) {
      ALuint s = sources_[static_cast<std::size_t>(i)];
      // Sounds are not placed in space: every voice plays at the listener.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0, 0, 0);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0);
      if (hasEfx_) alFilteri(filters_[static_cast<std::size_t>(i)], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
      // Pushed in reverse, so the back of the list is voice 0 and the first Acquire returns 0, the
      // next 1.
      free_.push_back(AudioSystem::kVoices - 1 - i);
    }
    // Drops any error left by the setup, so a later check does not take it for its own. Other
    // methods end the same way, which matters to BufferOf, where the error decides whether an
    // upload succeeded.
    alGetError();
  }
  // The order matters: OpenAL will not delete a buffer that is still attached to a source, so
  // sources are stopped and detached before the buffers go. The context is released as current
  // before it is destroyed, and the device closes last.
  ~OpenAlDevice() override {
    for (ALuint s : sources_) {
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
    }
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    if (hasEfx_) alDeleteFilters(static_cast<ALsizei>(filters_.size()), filters_.data());
    for (auto& [slot, b] : buffers_) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  AudioBackend kind() const override { return loopback_ ? AudioBackend::Loopback : AudioBackend::OpenAL; }

  // Hands out the most recently released voice, or -1 when all are busy. The index serves both
  // sources_ and filters_ and belongs to the caller until Release.
  int Acquire() override {
    if (free_.empty()) return -1;
    int v = free_.back();
    free_.pop_back();
    return v;
  }

  // Binds the clip's buffer to the voice and plays from `time` seconds. The source is stopped
  // first because OpenAL refuses a new buffer on one that is playing or paused. If the clip gives
  // no buffer, the voice stays acquired but silent.
  void Start(int voice, const AudioClip& clip, double time, bool loop) override {
    ALuint buffer = BufferOf(clip);
    ALuint s = sources_[static_cast<std::size_t>(voice)];
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (buffer) {
      // Set while the source is stopped, the offset takes effect at the alSourcePlay that follows.
      alSourcef(s, AL_SEC_OFFSET, static_cast<float>(std::clamp(time, 0.0, static_cast<double>(clip.length()))));
      alSourcePlay(s);
    }
    alGetError();
  }

  // Called repeatedly while a sound plays, so it changes parameters without touching the position.
  // Non-finite input falls back to silence for gain, normal speed for pitch and no filtering for
  // gainHF; the rest is clamped, so a pitch of 0 becomes 0.01.
  void Set(int voice, float gain, float gainHF, float pitch, bool loop) override {
    ALuint s = sources_[static_cast<std::size_t>(voice)];
    alSourcef(s, AL_GAIN, std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f);
    alSourcef(s, AL_PITCH, std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 10.0f) : 1.0f);
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (hasEfx_) {
      ALuint f = filters_[static_cast<std::size_t>(voice)];
      alFilterf(f, AL_LOWPASS_GAIN, 1.0f);
      alFilterf(f, AL_LOWPASS_GAINHF, std::isfinite(gainHF) ? std::clamp(gainHF, 0.0f, 1.0f) : 1.0f);
      // A source takes a copy of the filter's settings when it is attached, so it must be attached
      // again after every change to be heard.
      alSourcei(s, AL_DIRECT_FILTER, static_cast<ALint>(f));
    }
    alGetError();
  }

  void SetPaused(int voice, bool paused) override {
    ALuint s = sources_[static_cast<std::size_t>(voice)];
    ALint state = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    // Acts only on a real change of state. Calling alSourcePlay on a playing source would restart
    // it from the beginning, and a source that has already run out must not be started again by an
    // unpause.
    if (paused && state == AL_PLAYING) alSourcePause(s);
    else if (!paused && state == AL_PAUSED) alSourcePlay(s);
    alGetError();
  }

  // Detaches the buffer so that ForgetClip can delete it later. Each Acquire allows one Release; a
  // second would list the voice twice and give it to two sounds.
  void Release(int voice) override {
    ALuint s = sources_[static_cast<std::size_t>(voice)];
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alGetError();
    free_.push_back(voice);
  }

  // Voices playing this clip must be released beforehand, as ClipChanged does, since an attached
  // buffer cannot be deleted. A clip that was never uploaded is ignored.
  void ForgetClip(const AudioClip& clip) override {
    auto it = buffers_.find(clip.instanceSlot());
    if (it == buffers_.end()) return;
    alDeleteBuffers(1, &it->second.id);
    alGetError();
    buffers_.erase(it);
  }

  bool Lost() override {
    if (loopback_) return false;
    // Starts as connected, so a device without the disconnect extension is never reported lost.
    ALCint connected = 1;
    if (alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE)
      alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    return connected == 0;
  }

  Result<std::vector<float>> Render(int frames) override {
    if (!loopback_) return Error{1, "not a loopback device"};
    // Two interleaved floats per frame, matching the stereo float format requested when the
    // loopback context was made: 480 frames give 960 values.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    alcRenderSamplesSOFT(device_, out.data(), frames);
    return out;
  }

  int used() const override { return AudioSystem::kVoices - static_cast<int>(free_.size()); }

 private:
  struct Buffer {
    ALuint id = 0;
    uint64_t revision = 0;
  };

  // Returns the clip's buffer, uploading its samples on first use or when its revision has
  // changed, and 0 if there is nothing to play. A failed upload leaves id at 0, so the next call
  // tries again.
  ALuint BufferOf(const AudioClip& clip) {
    Buffer& b = buffers_[clip.instanceSlot()];
    if (b.id && b.revision == clip.revision()) return b.id;
    if (b.id) alDeleteBuffers(1, &b.id);
    b = Buffer{};
    auto data = clip.data();
    if (data.empty()) return 0;
    // 16-bit PCM needs no format extension.
    scratch_.resize(data.size());
    // Clamping first keeps the result within 16 bits: 0.5 becomes 16384, and 1.7 is treated as 1.0
    // and becomes 32767.
    for (std::size_t i = 0; i < data.size(); ++i)
      scratch_[i] = static_cast<int16_t>(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f));
    alGenBuffers(1, &b.id);
    alBufferData(b.id, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch_.data(),
                 static_cast<ALsizei>(scratch_.size() * sizeof(int16_t)), clip.frequency());
    if (alGetError() != AL_NO_ERROR) {
      Log::Error("Audio clip \"{0}\": the device refused its samples", clip.name());
      alDeleteBuffers(1, &b.id);
      b.id = 0;
    }
    b.revision = clip.revision();
    return b.id;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  bool hasEfx_ = false;
  std::vector<ALuint> sources_, filters_;
  std::vector<int> free_;
  // Keyed by the clip's instance slot; the stored revision tells whether the samples are still
  // current.
  std::unordered_map<uint32_t, Buffer> buffers_;
  // Kept between uploads so that its memory is reused.
  std::vector<int16_t> scratch_;
};

}  // namespace

// ---- [Opening] ------------------------------------------------------------------------------------
std::unique_ptr<Device> OpenOpenAlDevice(bool loopback, std::string& why) {
  // On failure returns null with the reason in `why`; on success the returned object owns both
  // device and context.
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  if (loopback) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
      why = "OpenAL has no loopback rendering";
      return nullptr;
    }
    device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
      why = "the loopback device did not open";
      return nullptr;
    }
    // Attribute lists are key and value pairs ended by 0. The channel and sample types here must
    // agree with the buffer that Render allocates.
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY, AudioSystem::kLoopbackRate, 0};
    context = alcCreateContext(device, attrs);
  } else {
    device = alcOpenDevice(nullptr);
    if (!device) {
      why = "alcOpenDevice found no output (tests and CI set ALSOFT_DRIVERS=null)";
      return nullptr;
    }
    ALCint attrs[] = {ALC_MONO_SOURCES, AudioSystem::kVoices, 0};
    context = alcCreateContext(device, attrs);
  }
  if (!context) {
    why = "the OpenAL context could not be made";
    // No OpenAlDevice exists yet to close the device, so it is closed here.
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlDevice>(device, context, loopback);
}

}  // namespace engine::audio
