#pragma once
// Between the audio module's files: the device seam and the registries.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"

namespace engine::audio {

// A device renders voices the system's play clock drives. Voices are small indices into its pool.
class Device {
 public:
  virtual ~Device() = default;
  virtual AudioBackend kind() const = 0;
  virtual int Acquire() = 0;  // -1: the pool is full (the voice stays virtual)
  // Binds the clip and starts it at `time` seconds.
  virtual void Start(int voice, const AudioClip& clip, double time, bool loop) = 0;
  virtual void Set(int voice, float gain, float gainHF, float pitch, bool loop) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  virtual void Release(int voice) = 0;
  virtual void ForgetClip(const AudioClip& clip) = 0;  // before its samples change or go
  virtual bool Lost() = 0;                              // the device went away
  virtual Result<std::vector<float>> Render(int frames) = 0;
  virtual int used() const = 0;
};

// Null when the OpenAL device cannot open; `why` says what failed.
std::unique_ptr<Device> OpenOpenAlDevice(bool loopback, std::string& why);

// Called by clips when their samples change or go away: every voice of the clip stops.
void ClipChanged(const AudioClip& clip, bool gone);

// Used by the math tests and the mixer.
float ClampPitch(float pitch);
float ClampVolume(float volume);

}  // namespace engine::audio
