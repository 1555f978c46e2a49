// Index: [State] [Sources] [Filters] [Voices] [System] [One-call play]
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_internal.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"

namespace engine {

struct AudioAccess;

namespace {

// ---- [State] --------------------------------------------------------------------------------------
struct OneShot {
  Handle<AudioClip> clip;
  Handle<AudioSource> owner;
  bool hasOwner = false;              // false: a free-standing one-shot
  // Not owned. It stays usable after a mixer change because SetMixer keeps the old mixers.
  const AudioMixerGroup* group = nullptr;
  float volume = 1, pitch = 1;
  // Seconds into the clip, advanced by Update and not read back from the device, so a sound also
  // runs its course and ends when nothing is audible.
  double time = 0;
  int64_t startedFrame = -1;
  // Index of the device voice, or -1 while the sound has none.
  int voice = -1;
  // The clip revision the voice was started with; a difference makes PushVoice bind again.
  uint64_t boundRevision = 0;
  uint64_t order = 0;                 // start order: the oldest gives way when all are busy
  bool active = false;
};

struct State {
  std::vector<Handle<AudioSource>> sources;  // registered while alive, in creation order
  OneShot oneShots[AudioSystem::kOneShots];
  uint64_t oneShotOrder = 0;
  int oneShotsStarted = 0;
  std::unique_ptr<audio::Device> device;   // null: the null device
  AudioBackend wanted = AudioBackend::Null;
  std::unique_ptr<AudioMixer> mixer;
  std::vector<std::unique_ptr<AudioMixer>> retired;  // groups of older mixers stay valid
  // Shared by a failed open and a lost device, so only the first of them is logged.
  bool warned = false;
  bool hooksInstalled = false;
  int64_t lastUpdatedFrame = -1;           // the engine frame whose voices were last advanced
};

State& S() {
  static State* s = new State();  // sources may stop during exit
  return *s;
}

// A sound started inside a frame, before that frame's audio update, is not advanced by it: no real
// time passed since the frame began. One started after it (or between frames) is advanced by the next.
int64_t StartFrame() {
  const int64_t f = Time::frameCount();
  // If frame 10 has been updated, a sound started now gets -1 and frame 11 advances it. Started in
  // frame 11 before its update, it gets 11, is skipped there and first advances in frame 12.
  return S().lastUpdatedFrame == f ? -1 : f;
}

// No group means full gain, so sounds play without a mixer too.
float PathGain(const AudioMixerGroup* g) { return g ? g->Gain() : 1.0f; }
float PathHF(const AudioMixerGroup* g) { return g ? g->GainHF() : 1.0f; }

// Resets the caller's index as well, so a repeated call does nothing and a voice cannot go back to
// the pool twice.
void ReleaseVoice(int& voice) {
  if (voice >= 0 && S().device) S().device->Release(voice);
  voice = -1;
}

// A free one-shot slot, else the oldest one (its voice released), emptied for a new play.
OneShot* TakeOneShotSlot() {
  State& s = S();
  OneShot* slot = nullptr;
  for (OneShot& o : s.oneShots)
    if (!o.active) { slot = &o; break; }
  if (!slot) {
    slot = &s.oneShots[0];
    for (OneShot& o : s.oneShots)
      if (o.order < slot->order) slot = &o;
    // Must happen before the slot is overwritten, or the index would be lost and the voice never
    // returned. Inactive slots need no release, because wherever `active` is cleared the voice is
    // released too.
    ReleaseVoice(slot->voice);
  }
  *slot = OneShot{};
  return slot;
}

// Free-standing one-shots have an empty owner handle and so never match a live source.
void StopOneShotsOf(const AudioSource* owner) {
  for (OneShot& o : S().oneShots)
    if (o.active && o.owner.get() == owner) {
      o.active = false;
      ReleaseVoice(o.voice);
    }
}

}  // namespace

struct AudioAccess {
  static AudioSource::PlayState& play(AudioSource& s) { return s.play_; }
  // The flag keeps a source from being listed, and so advanced, twice when both Awake and a play
  // call register it.
  static void Register(AudioSource& s) {
    if (s.play_.registered) return;
    s.play_.registered = true;
    S().sources.emplace_back(&s);
  }
};

// ---- [Sources] ------------------------------------------------------------------------------------
void AudioSource::Awake() { AudioAccess::Register(*this); }

void AudioSource::OnEnable() {
  // Runs on every enable, so a source switched off and on again starts from the beginning.
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  // A switched-off source is silent; it does not resume when switched on again.
  Stop();
}

void AudioSource::OnDestroy() {
  StopOneShotsOf(this);
  ReleaseVoice(play_.voice);
  play_.state = AudioSourceState::Stopped;
}

// Only sets the state and the clock; the device voice is taken by the next Update through
// PushVoice. Ignored while the source is inactive or disabled, and a clip that cannot load stops
// whatever was playing.
void AudioSource::Play() {
  if (!isActiveAndEnabled()) return;
  AudioClip* c = clip.get();
  if (!c || !c->LoadAudioData()) {
    Stop();
    return;
  }
  AudioAccess::Register(*this);
  ReleaseVoice(play_.voice);  // a restart binds afresh
  play_.state = AudioSourceState::Playing;
  play_.time = 0;
  play_.delay = 0;
  play_.startedFrame = StartFrame();
  ++play_.playCount;
}

void AudioSource::PlayDelayed(float delay) {
  // Written as a negation so that NaN, like zero and negative delays, plays at once.
  if (!(delay > 0)) {
    Play();
    return;
  }
  if (!isActiveAndEnabled()) return;
  AudioClip* c = clip.get();
  if (!c || !c->LoadAudioData()) return;
  AudioAccess::Register(*this);
  ReleaseVoice(play_.voice);
  // The delay is counted down in UpdateSource, which turns Scheduled into Playing.
  play_.state = AudioSourceState::Scheduled;
  play_.time = 0;
  play_.delay = delay;
  play_.startedFrame = StartFrame();
}

// Plays over the source's own clip without disturbing it. The slot's pitch and group stay at their
// defaults, since UpdateOneShot reads both from the owner while it lives.
void AudioSource::PlayOneShot(AudioClip* oneShotClip, float volumeScale) {
  if (!isActiveAndEnabled() || !oneShotClip) return;
  // Checked before a slot is taken, so a failed load never cuts off an older one-shot.
  if (!oneShotClip->LoadAudioData()) return;
  OneShot* slot = TakeOneShotSlot();
  slot->clip = oneShotClip;
  slot->owner = this;
  slot->hasOwner = true;
  slot->volume = audio::ClampVolume(volumeScale);
  slot->startedFrame = StartFrame();
  slot->order = ++S().oneShotOrder;
  slot->active = true;
  ++S().oneShotsStarted;
}

// Silences the source's one-shots too and rewinds, unlike Pause, which keeps the position, the
// remaining delay and the voice.
void AudioSource::Stop() {
  StopOneShotsOf(this);
  ReleaseVoice(play_.voice);
  play_.state = AudioSourceState::Stopped;
  play_.time = 0;
  play_.delay = 0;
}

void AudioSource::Pause() {
  if (play_.state == AudioSourceState::Playing || play_.state == AudioSourceState::Scheduled)
    play_.state = AudioSourceState::Paused;
}

void AudioSource::UnPause() {
  if (play_.state != AudioSourceState::Paused) return;
  // The remaining delay tells which state was paused: 2 s paused after 0.5 s leaves 1.5, so it
  // goes back to Scheduled. UpdateSource sets the delay to 0 once the sound starts.
  play_.state = play_.delay > 0 ? AudioSourceState::Scheduled : AudioSourceState::Playing;
  play_.startedFrame = StartFrame();
}

void AudioSource::SetTime(float seconds) {
  AudioClip* c = clip.get();
  // The negated test also rejects NaN.
  if (!c || !(seconds >= 0)) return;
  play_.time = std::min<double>(seconds, c->length());
  // PushVoice passes a position to the device only when it starts a voice, so a jump has to give
  // up the current one.
  ReleaseVoice(play_.voice);  // rebinds at the new position
}

float AudioSource::gain() const {
  if (mute) return 0.0f;
  return audio::ClampVolume(volume) * PathGain(outputAudioMixerGroup);
}

float AudioSource::gainHF() const {
  float hf = PathHF(outputAudioMixerGroup);
  // Group and filter multiply: 0.5 from each leaves 0.25 of the high frequencies.
  if (const AudioLowPassFilter* f = GetComponent<AudioLowPassFilter>()) hf *= f->GainHF();
  return hf;
}

float AudioSource::effectivePitch() const { return audio::ClampPitch(pitch); }

// ---- [Filters] ------------------------------------------------------------------------------------
float AudioLowPassFilter::GainHF() const {
  if (!enabled()) return 1.0f;
  return CutoffToGainHF(cutoffFrequency);
}

// ---- [Voices] -------------------------------------------------------------------------------------
namespace audio {

// Called when a clip's samples change or the clip goes away. Changed samples only cost the sounds
// their voices, so the next Update binds the new data at the current position; a clip that is gone
// ends them.
void ClipChanged(const AudioClip& clip, bool gone) {
  State& s = S();
  for (auto& h : s.sources) {
    AudioSource* src = h.get();
    if (!src || src->clip.get() != &clip) continue;
    if (gone) src->Stop();
    else ReleaseVoice(AudioAccess::play(*src).voice);
  }
  for (OneShot& o : s.oneShots)
    if (o.active && o.clip.get() == &clip) {
      ReleaseVoice(o.voice);
      if (gone) o.active = false;
    }
  // Comes last, after every voice using the clip was released, because a buffer still attached to
  // a source cannot be deleted.
  if (s.device) s.device->ForgetClip(clip);
}

}  // namespace audio

namespace {

// Moves a play clock on by the frame; false when the sound has ended.
bool Advance(double& time, double length, double step, bool loop) {
  time += step;
  if (time < length) return true;
  // A length of zero ends even a looping sound and keeps zero out of fmod.
  if (!loop || length <= 0) return false;
  // At 1.9 s of a 2 s loop, a step of 0.3 gives 2.2 and wraps to 0.2. fmod also copes with a step
  // longer than several loops.
  time = std::fmod(time, length);
  return true;
}

// Brings the device in line with one sound, taking a voice if it has none. The clock is kept by
// the caller, so a sound that had to wait for a voice joins at its current position and not at its
// start.
void PushVoice(int& voice, uint64_t& boundRevision, const AudioClip& clip, double time, float gain, float hf,
               float pitch, bool loop, bool paused) {
  audio::Device* d = S().device.get();
  if (!d) return;
  if (voice >= 0 && boundRevision != clip.revision()) ReleaseVoice(voice);
  if (voice < 0) {
    // A paused sound without a voice does not take one from the pool.
    if (paused) return;
    voice = d->Acquire();
    if (voice < 0) return;  // the pool is full: heard again once a voice frees up
    // Set before Start so that the first samples already have the right gain and pitch.
    d->Set(voice, gain, hf, pitch, loop);
    d->Start(voice, clip, time, loop);
    boundRevision = clip.revision();
  }
  d->Set(voice, gain, hf, pitch, loop);
  d->SetPaused(voice, paused);
}

// Advances one source by the frame and passes the result to the device. A paused source skips both
// clock branches but still reaches PushVoice, which pauses its voice.
void UpdateSource(AudioSource& src, double dt, int64_t frame) {
  auto& p = AudioAccess::play(src);
  if (p.state == AudioSourceState::Stopped) return;
  AudioClip* clip = src.clip.get();
  if (!clip || clip->loadState() != AudioDataLoadState::Loaded) {
    src.Stop();
    return;
  }
  const double pitch = src.effectivePitch();
  if (p.state == AudioSourceState::Scheduled) {
    if (p.startedFrame == frame) return;
    p.delay -= dt;
    if (p.delay > 0) return;
    // It starts inside this frame: the rest of the frame already counts as played.
    const double over = -p.delay;
    p.delay = 0;
    p.state = AudioSourceState::Playing;
    ++p.playCount;
    p.time = 0;
    // With 0.010 s of delay left, a 0.016 s frame and pitch 2, 0.006 s are over and the clip
    // starts at 0.012. A clip shorter than that ends at once unless it loops.
    if (!Advance(p.time, clip->length(), over * pitch, src.loop)) {
      src.Stop();
      return;
    }
  } else if (p.state == AudioSourceState::Playing && p.startedFrame != frame) {
    // Pitch scales the clock as it scales playback: at pitch 2, a 0.016 s frame moves 0.032 s
    // through the clip.
    if (!Advance(p.time, clip->length(), dt * pitch, src.loop)) {
      src.Stop();
      return;
    }
  }
  PushVoice(p.voice, p.boundRevision, *clip, p.time, src.gain(), src.gainHF(), static_cast<float>(pitch), src.loop,
            p.state == AudioSourceState::Paused);
}

void UpdateOneShot(OneShot& o, double dt, int64_t frame) {
  AudioClip* clip = o.clip.get();
  AudioSource* owner = o.owner.get();
  // hasOwner tells a one-shot whose source was destroyed, which ends, from a free-standing one,
  // which never had an owner.
  const bool ownerGone = o.hasOwner && !owner;
  if (!clip || clip->loadState() != AudioDataLoadState::Loaded || ownerGone) {
    o.active = false;
    ReleaseVoice(o.voice);
    return;
  }
  const bool paused = owner && owner->state() == AudioSourceState::Paused;
  const float pitch = owner ? owner->effectivePitch() : o.pitch;
  // The order of the tests matters: Advance changes the clock, so it must not run while the owner
  // is paused or in the frame the sound started.
  if (!paused && o.startedFrame != frame && !Advance(o.time, clip->length(), dt * pitch, false)) {
    o.active = false;
    ReleaseVoice(o.voice);
    return;
  }
  // The owner's settings are read every frame, so changes reach sounds already playing. A one-shot
  // at 0.5, owner at 0.5 and group at 0.8 give 0.2.
  const float gain = owner ? (owner->mute ? 0.0f : o.volume * audio::ClampVolume(owner->volume) *
                                                     PathGain(owner->outputAudioMixerGroup))
                           : o.volume * PathGain(o.group);
  const float hf = owner ? owner->gainHF() : PathHF(o.group);
  PushVoice(o.voice, o.boundRevision, *clip, o.time, gain, hf, pitch, false, paused);
}

// Clears the sounds for an engine reset but leaves the device open. Voices are released before
// their slots are overwritten, so the whole pool is free again.
void ResetVoices() {
  State& s = S();
  for (OneShot& o : s.oneShots) {
    ReleaseVoice(o.voice);
    o = OneShot{};
  }
  s.oneShotsStarted = 0;
  // The clocks start over on a reset, so an old frame number could otherwise match a new frame and
  // mislead StartFrame.
  s.lastUpdatedFrame = -1;
  std::erase_if(s.sources, [](const Handle<AudioSource>& h) { return !h.get(); });
  if (s.mixer) s.mixer->ResetParameters();
}

}  // namespace

// ---- [System] -------------------------------------------------------------------------------------
AudioBackend AudioSystem::Initialize(AudioBackend wanted) {
  State& s = S();
  // Closes an earlier device and clears its voice indices, which would mean nothing to the new
  // one.
  Shutdown();
  s.wanted = wanted;
  if (wanted == AudioBackend::Null) return AudioBackend::Null;
  std::string why;
  s.device = audio::OpenOpenAlDevice(wanted == AudioBackend::Loopback, why);
  if (!s.device) {
    if (!s.warned) Log::Warning("No audio device ({0}); the game runs silent", why);
    s.warned = true;
    return AudioBackend::Null;
  }
  return s.device->kind();
}

// Indices are dropped without Release because the whole pool goes with the device. The sounds keep
// their state and clocks, and bind again if another device is opened.
void AudioSystem::Shutdown() {
  State& s = S();
  for (auto& h : s.sources)
    if (AudioSource* src = h.get()) AudioAccess::play(*src).voice = -1;
  for (OneShot& o : s.oneShots) o.voice = -1;
  s.device.reset();
}

AudioBackend AudioSystem::backend() { return S().device ? S().device->kind() : AudioBackend::Null; }
bool AudioSystem::deviceWarned() { return S().warned; }

void AudioSystem::InstallLoopHooks() {
  State& s = S();
  auto hook = [] {
    Engine::AddHook(LoopPhase::Render, [] {
      AudioSystem::Update(Time::unscaledDeltaTime());
      // After the frame's sounds started: the start-up's clips are decoded one a frame, so no frame
      // pays for all of them.
      (void)Audio::PreloadNextClip();
    }, 1000);
  };
  // A second call must not add another hook, or each frame would advance the sounds twice.
  if (s.hooksInstalled) return;
  s.hooksInstalled = true;
  hook();
  // An engine reset clears the loop hooks, so the frame hook is added again after each one.
  Engine::OnReset([hook] {
    ResetVoices();
    hook();
  });
}

void AudioSystem::Update(float realDeltaTime) {
  State& s = S();
  // A NaN, infinite or negative step counts as 0, so it cannot corrupt the clocks.
  const double dt = std::isfinite(realDeltaTime) && realDeltaTime > 0 ? realDeltaTime : 0.0;
  if (s.device && s.device->Lost()) {
    if (!s.warned) Log::Warning("The audio device was lost; the game runs silent");
    s.warned = true;
    // Updates continue without a device: clocks advance and sounds still end on time.
    Shutdown();
  }
  const int64_t frame = Time::frameCount();
  // A source destroyed since the last frame leaves the list here; new ones join at the end.
  std::erase_if(s.sources, [](const Handle<AudioSource>& h) { return !h.get(); });
  // Walks by index and rereads the size, so the loop stays valid even if the list grows meanwhile.
  for (std::size_t i = 0; i < s.sources.size(); ++i)
    if (AudioSource* src = s.sources[i].get()) UpdateSource(*src, dt, frame);
  for (OneShot& o : s.oneShots)
    if (o.active) UpdateOneShot(o, dt, frame);
  // Written after all sounds were advanced; from here on StartFrame treats new plays as belonging
  // to the next update.
  s.lastUpdatedFrame = frame;
}

void AudioSystem::SetMixer(std::unique_ptr<AudioMixer> mixer) {
  State& s = S();
  // Sources and one-shots hold plain pointers to groups, so the old mixer is kept instead of
  // destroyed.
  if (s.mixer) s.retired.push_back(std::move(s.mixer));
  s.mixer = std::move(mixer);
}

AudioMixer* AudioSystem::mixer() { return S().mixer.get(); }

Result<std::vector<float>> AudioSystem::RenderLoopback(int frames) {
  State& s = S();
  if (!s.device || s.device->kind() != AudioBackend::Loopback)
    return Error{1, "RenderLoopback: the loopback device is not open"};
  // The upper limit is one minute of frames at the loopback rate.
  if (frames < 1 || frames > kLoopbackRate * 60) return Error{1, "RenderLoopback: 1 to 60 s of frames at a time"};
  return s.device->Render(frames);
}

// Counts sounds, including paused, scheduled and voiceless ones, so it can differ from
// deviceVoices, which counts the voices taken from the pool.
int AudioSystem::activeVoices() {
  int n = 0;
  for (auto& h : S().sources)
    if (AudioSource* src = h.get(); src && src->state() != AudioSourceState::Stopped) ++n;
  for (const OneShot& o : S().oneShots) n += o.active ? 1 : 0;
  return n;
}

int AudioSystem::deviceVoices() { return S().device ? S().device->used() : 0; }
int AudioSystem::oneShotsStarted() { return S().oneShotsStarted; }

// ---- [One-call play] ------------------------------------------------------------------------------
void Audio::PlayOneShot(std::string_view clipName, float volume, std::string_view group) {
  AudioClip* clip = AudioClip::Find(clipName);
  // An unknown clip name plays nothing.
  if (!clip) return;
  const AudioMixer* m = AudioSystem::mixer();
  PlayOneShot(clip, volume, m ? m->FindGroup(group) : nullptr, 1.0f);
}

// Starts a one-shot with no owner: hasOwner stays false, so UpdateOneShot uses the volume, pitch
// and group stored here for the sound's whole life.
void Audio::PlayOneShot(AudioClip* clip, float volume, const AudioMixerGroup* group, float pitch) {
  if (!clip || !clip->LoadAudioData()) return;
  OneShot* slot = TakeOneShotSlot();
  slot->clip = clip;
  slot->group = group;
  slot->volume = audio::ClampVolume(volume);
  slot->pitch = audio::ClampPitch(pitch);
  slot->startedFrame = StartFrame();
  slot->order = ++S().oneShotOrder;
  slot->active = true;
  ++S().oneShotsStarted;
}

}  // namespace engine
