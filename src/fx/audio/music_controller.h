#pragma once
// The music: one source plays the menu track in the main menu and a stage track in every stage. It
// fades on transitions, ducks while a chest window is open and near pause zones, muffles with its own
// low-pass while the game is paused and after certain boss kills, and lowers its pitch while the
// player is in danger. Every ease runs on the engine's frame time, so it goes on while paused.
// Also here: the pause zones, the ambience and one character's airborne loop.
#include <map>
#include <memory>

#include "core/data/music_track.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"

class FinalFightController;
class MusicPauseZone;

class MusicController : public engine::Component {
 public:
  static inline engine::Handle<MusicController> Instance;

  engine::Handle<engine::AudioSource> musicSource;
  engine::Handle<engine::AudioLowPassFilter> lowpassFilter;  // may be absent
  std::shared_ptr<const MusicTrack> menuMusicTrack;
  std::shared_ptr<const MusicTrack> currentTrack;  // the track whose clips are loaded
  bool isPlayingIntro = false;
  float introLength = 0;
  float volumeMultiplier = 1;         // eased fade factor
  float desiredVolumeMultiplier = 1;  // 0 fades out, 0.2 ducks for chests, 1 full
  float desiredVolume = 1;            // 1 in stages, 0.75 in the menu
  std::map<const MusicPauseZone*, float> zoneInfluences;
  float zoneMultiplier = 1;
  float desiredLowpass = 22000;  // Hz
  int lowpassLow = 600;          // Hz, muffled
  float nextCheckTime = 0, checkCooldown = 0.05f;  // engine time
  float defaultPitch = 1;
  float currentDangerPitch = 1;
  engine::Handle<FinalFightController> finalFightController;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void PlayMusicTrack(std::shared_ptr<const MusicTrack> track);
  void PlayStageMusic();
  void PlayMenuTrack();
  void StopMusic();
  void SetMusicVolume(float volume);
  void RegisterZoneInfluence(const MusicPauseZone* zone, float influence);
  void RefreshFilter();

  void OnStageStarted();
  void OnMenuOpened();
  void OnTransitionStart();
  void OnPlayerDied();
  void OnPause(bool paused);
  void OnChestOpen();
  void OnChestClose();

 private:
  void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
  bool isInstance_ = false;
};

class MusicPauseZone : public engine::Component {
 public:
  float radius = 10;
  float checkDelay = 0.1f;  // engine seconds
  float nextCheckTime = 0;
  void Update() override;
};

class AmbienceController : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> audioSource;
  engine::Handle<engine::AudioClip> dungeonAmbience;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnDungeonEnded();
  void OnDungeonStarted();
};

class RobinetteAudio : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> audioSource;
  engine::Handle<engine::Animator> animator;  // the character's animator ("grounded")
  float desiredVolume = 0.4f;
  void Update() override;
};
