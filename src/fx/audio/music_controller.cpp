// Index: [Track choice] [Controller] [Playback] [Cutoff] [Zones, ambience, airborne loop]
#include "fx/audio/music_controller.h"

#include <algorithm>

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/bosses/final_fight_controller.h"
#include "engine/loop/loop.h"
#include "engine/math/math.h"
#include "fx/audio/audio_random.h"
#include "fx/transition_ui.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_health.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/run_config.h"
#include "world/rsg_controller.h"

// ---- [Track choice] -------------------------------------------------------------------------------
std::shared_ptr<const MusicTrack> MusicUtility::GetMusicTrackToPlay(const RunConfig* runConfig) {
  // Tries the choices in a fixed order: the map's boss track on the final boss stage, the track
  // picked in the run's settings, the selected character's theme, one of the other tracks, and
  // last the map's own rotation. A null result means there is nothing to play.
  if (!runConfig) return nullptr;
  const MapData* map = runConfig->mapData.get();
  if (RunState::IsFinalBossStage() && map && !map->bossTrack.empty())
    if (auto boss = Find(map->bossTrack)) return boss;
  const auto tracks = GetTracks();
  const int picked = runConfig->musicTrackIndex;
  // An index outside the list, such as a negative one, means no pick and falls through to the
  // automatic choice.
  if (picked >= 0 && picked < static_cast<int>(tracks.size())) return tracks[static_cast<std::size_t>(picked)];

  if (DataManager* data = DataManager::Instance) {
    const ECharacter selected = CharacterMenu::selectedCharacter;
    for (const auto& c : data->unsortedCharacterData) {
      if (!c || c->eCharacter != selected) continue;
      if (auto theme = c->themeSong.empty() ? nullptr : Find(c->themeSong)) {
        // Drawn only when the theme exists, so the number of draws taken from the audio stream
        // depends on the character.
        const float r = AudioRandom::Stream().value();
        bool firstRun = false;
        if (SaveManager* saves = SaveManager::Instance; saves && saves->progression)
          firstRun = saves->progression->GetCharacterProgression(selected).numRuns < 1;
        // A character without any runs gets the theme for certain, otherwise the chance is 15 %.
        if (r < 0.15f || firstRun) return theme;
      }
      break;
    }
  }

  // A second, independent draw: after a theme that lost its 15 %, the other tracks come up in 0.85
  // x 0.15 = 12.75 % of cases.
  const float r = AudioRandom::Stream().value();
  if (r < 0.15f) {
    const auto others = GetTracksOther();
    if (!others.empty())
      return others[static_cast<std::size_t>(AudioRandom::Stream().Range(0, static_cast<int32_t>(others.size())))];
  }

  if (!map || map->musicTracks.empty()) return nullptr;
  const int count = static_cast<int>(map->musicTracks.size());
  auto stored = mapTrackRotation.find(map->eMap);
  // The first visit to a map starts at a random position; later ones go on from the stored
  // position.
  int p = stored != mapTrackRotation.end() ? stored->second : AudioRandom::Stream().Range(0, count);
  // Brings any value into 0 to count - 1, negative ones too: with 4 tracks, -1 becomes 3.
  p = ((p % count) + count) % count;
  const int stage = RunState::StageIndex();
  std::shared_ptr<const MusicTrack> at;
  // Looks for the next track that suits this stage. The step limit ends the search when none does,
  // and the track at the position then reached is used all the same.
  for (int step = 0; step < 101; ++step) {
    at = Find(map->musicTracks[static_cast<std::size_t>(p)]);
    if (at && at->maxStageCompatibility >= stage) break;
    p = (p + 1) % count;
  }
  // Stores the position after the chosen one, so the next choice for this map moves on; with 3
  // tracks, position 2 is followed by 0.
  mapTrackRotation[map->eMap] = (p + 1) % count;
  return Find(map->musicTracks[static_cast<std::size_t>(p)]);
}

// ---- [Controller] ---------------------------------------------------------------------------------
void MusicController::Awake() {
  // A second controller destroys itself before subscribing. Its isInstance_ stays false, which
  // makes OnDestroy skip the removals and leave Instance alone.
  if (MusicController* live = Instance.get(); live && live != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  isInstance_ = true;
  RunState::A_StageStarted.Add(this, &MusicController::OnStageStarted);
  TransitionUI::A_transitionStart.Add(this, &MusicController::OnTransitionStart);
  PlayerHealth::A_Died.Add(this, &MusicController::OnPlayerDied);
  MyTime::A_Pause.Add(this, &MusicController::OnPause);
  ChestWindowUi::A_Open.Add(this, &MusicController::OnChestOpen);
  ChestWindowUi::A_Close.Add(this, &MusicController::OnChestClose);
  // The main menu announces itself by loading.
  engine::SceneManager::sceneLoaded.Add(this, &MusicController::OnSceneLoaded);
}

void MusicController::OnDestroy() {
  if (!isInstance_) return;
  RunState::A_StageStarted.Remove(this, &MusicController::OnStageStarted);
  TransitionUI::A_transitionStart.Remove(this, &MusicController::OnTransitionStart);
  PlayerHealth::A_Died.Remove(this, &MusicController::OnPlayerDied);
  MyTime::A_Pause.Remove(this, &MusicController::OnPause);
  ChestWindowUi::A_Open.Remove(this, &MusicController::OnChestOpen);
  ChestWindowUi::A_Close.Remove(this, &MusicController::OnChestClose);
  engine::SceneManager::sceneLoaded.Remove(this, &MusicController::OnSceneLoaded);
  if (Instance.get() == this) Instance = nullptr;
}

void MusicController::OnSceneLoaded(engine::Scene, engine::LoadSceneMode) {
  if (RunState::IsMainMenu()) OnMenuOpened();
}

void MusicController::OnStageStarted() {
  // At 0 the chosen track starts from its beginning, even when it is the one already playing.
  desiredVolumeMultiplier = 0;
  // Influences stay in the map until cleared, so those of the previous stage's zones would go on
  // lowering the music. The zone pointers serve only as keys and aren't dereferenced.
  zoneInfluences.clear();
  zoneMultiplier = 1;
  PlayStageMusic();
}

void MusicController::OnMenuOpened() {
  currentDangerPitch = 1;
  PlayMenuTrack();
}

void MusicController::OnTransitionStart() {
  zoneInfluences.clear();
  zoneMultiplier = 1;
  // Fades the music out in Update and also makes the next PlayMusicTrack start from the beginning.
  desiredVolumeMultiplier = 0;
}

void MusicController::OnPlayerDied() {
  if (engine::AudioSource* s = musicSource.get()) s->Stop();
}

// RefreshFilter ignores calls within its cooldown, but Update repeats the call every frame, so a
// pause that falls into the cooldown is still picked up.
void MusicController::OnPause(bool) { RefreshFilter(); }
// The track plays on at a fifth of its volume; being above 0, this value doesn't force a restart.
void MusicController::OnChestOpen() { desiredVolumeMultiplier = 0.2f; }
void MusicController::OnChestClose() { desiredVolumeMultiplier = 1; }

// ---- [Playback] -----------------------------------------------------------------------------------
void MusicController::PlayMusicTrack(std::shared_ptr<const MusicTrack> track) {
  engine::AudioSource* s = musicSource.get();
  if (!s || !track) return;
  // The old track is released before the new one is loaded; the same track is kept in memory.
  if (currentTrack && currentTrack != track) currentTrack->UnloadFromMemory();
  if (currentTrack == track && desiredVolumeMultiplier != 0) return;  // the music continues
  currentTrack = track;
  track->LoadToMemory();
  engine::AudioClip* clip = nullptr;
  if (engine::AudioClip* intro = track->intro()) {
    clip = intro;
    // The intro must not loop, since Update watches for its end to switch to the loop clip.
    s->loop = false;
    isPlayingIntro = true;
    introLength = intro->length();
  } else {
    clip = track->loop();
    s->loop = true;
    isPlayingIntro = false;
  }
  s->clip = clip;
  if (clip) s->Play();
  // Lifts the 0 set by a stage start, a transition or StopMusic, without which the new track would
  // stay silent.
  desiredVolumeMultiplier = 1;
}

void MusicController::PlayStageMusic() {
  engine::AudioSource* s = musicSource.get();
  auto track = MusicUtility::GetMusicTrackToPlay(RunState::CurrentRunConfig());
  if (!track || !s) return;
  // The stage's level is set after this call even when the same track continues, so it replaces
  // the menu's 0.75.
  PlayMusicTrack(track);
  desiredVolume = 1;
  s->volume = 1;
}

void MusicController::PlayMenuTrack() {
  engine::AudioSource* s = musicSource.get();
  if (!menuMusicTrack || !s) return;
  zoneInfluences.clear();
  zoneMultiplier = 1;
  PlayMusicTrack(menuMusicTrack);
  desiredVolume = 0.75f;
  s->volume = 0.75f;
}

// Fades out through Update rather than stopping the source.
void MusicController::StopMusic() { desiredVolumeMultiplier = 0; }

void MusicController::SetMusicVolume(float volume) {
  desiredVolume = volume;
  if (engine::AudioSource* s = musicSource.get()) s->volume = volume;
}

// Each zone has one entry that its latest report replaces, so a zone has to report 1 once the
// player has left it.
void MusicController::RegisterZoneInfluence(const MusicPauseZone* zone, float influence) {
  if (!zone) return;
  zoneInfluences[zone] = influence;
}

void MusicController::Update() {
  engine::AudioSource* s = musicSource.get();
  if (!s) return;
  const float dt = engine::Time::deltaTime();
  // Switches up to 0.02 s before the end, so an 8 s intro hands over from 7.98 s on. The isPlaying
  // test catches an intro that ended between two frames.
  if (isPlayingIntro && (s->time() >= introLength - 0.02f || !s->isPlaying())) {
    engine::AudioClip* loop = currentTrack ? currentTrack->loop() : nullptr;
    s->clip = loop;
    s->loop = true;
    if (loop) s->Play();
    isPlayingIntro = false;
  }
  // Recovery towards 1 runs all the time and the zones pull against it seven times as fast. One
  // zone at 0.12 therefore settles near 0.23, where (1 - z) equals 7 x (z - 0.12); an influence of
  // 1 never pulls.
  zoneMultiplier += (1 - zoneMultiplier) * engine::Mathf::Clamp01(dt);
  for (const auto& [zone, v] : zoneInfluences)
    if (v < zoneMultiplier) zoneMultiplier += (v - zoneMultiplier) * engine::Mathf::Clamp01(dt * 7);
  volumeMultiplier += (desiredVolumeMultiplier - volumeMultiplier) * engine::Mathf::Clamp01(dt * 3);
  // Recomputed every frame, so a volume set directly on the source lasts only until here. An open
  // chest on a stage tends to 1 x 0.2 x 1 = 0.2.
  s->volume = zoneMultiplier * volumeMultiplier * desiredVolume;

  // Comes before the easing below, so a new target takes effect in the same frame.
  RefreshFilter();
  if (engine::AudioLowPassFilter* f = lowpassFilter.get())
    f->cutoffFrequency += (desiredLowpass - f->cutoffFrequency) * engine::Mathf::Clamp01(dt * 8);

  SaveManager* saves = SaveManager::Instance;
  MyPlayer* player = MyPlayer::Instance.get();
  const PlayerEffects* effects = player ? player->GetComponent<PlayerEffects>() : nullptr;
  if (saves && saves->config && effects && saves->config->cfVisualsSettings.low_hp_effects != 0) {
    // The pitch drops by up to a quarter: a ratio of 0.4 aims at 0.9 of defaultPitch. It sinks at
    // rate 0.5 and recovers at rate 2, then snaps to 1 from 0.99 on, because easing alone only
    // creeps closer.
    const float r = effects->GetDangerRatioMusic();
    if (r > 0.01f)
      currentDangerPitch += ((1 - 0.25f * r) * defaultPitch - currentDangerPitch) * engine::Mathf::Clamp01(dt * 0.5f);
    else if (currentDangerPitch < 0.99f)
      currentDangerPitch += (1 - currentDangerPitch) * engine::Mathf::Clamp01(dt * 2);
    else
      currentDangerPitch = 1;
    s->pitch = currentDangerPitch;
  } else {
    s->pitch = defaultPitch;
  }
}

// ---- [Cutoff] -------------------------------------------------------------------------------------
void MusicController::RefreshFilter() {
  const float now = engine::Time::time();
  if (now < nextCheckTime) return;
  nextCheckTime = now + checkCooldown;
  // Starts from the pause state alone; the checks below can only lower the target to lowpassLow,
  // never reopen it.
  desiredLowpass = MyTime::paused ? static_cast<float>(lowpassLow) : 22000.0f;
  if (!RunState::HasStage()) return;
  const MapData* map = RunState::CurrentMap();
  if (map && map->eMap == EMap::Graveyard) {
    RsgController* rsg = RsgController::Instance.get();
    CryptBossRoom* room = rsg ? rsg->roomBoss.get() : nullptr;
    // The music stays muffled after the crypt boss's defeat until the final swarm begins.
    if (room && room->hasSpawnedBoss && room->isBossDefeated && !RunState::IsFinalSwarm())
      desiredLowpass = static_cast<float>(lowpassLow);
  }
  if (RunState::IsFinalBossStage()) {
    FinalFightController* fight = finalFightController.get();
    if (!fight) {
      // The search runs only while the handle is empty, and the fight found is first examined at
      // the next check.
      finalFightController = engine::FindObjectOfType<FinalFightController>();
    } else if (fight->isBossDefeated() && !RunState::IsFinalSwarm()) {
      desiredLowpass = static_cast<float>(lowpassLow);
    }
  }
}

// ---- [Zones, ambience, airborne loop] ------------------------------------------------------------
void MusicPauseZone::Update() {
  const float now = engine::Time::time();
  if (now < nextCheckTime) return;
  nextCheckTime = now + checkDelay;
  MusicController* music = MusicController::Instance.get();
  auto player = RunState::StagePlayerPosition();
  if (!music || !player) return;
  const float d = engine::Vector3::Distance(*player, transform().position());
  // Outside the radius the zone reports 1 instead of removing its entry, which lets the volume
  // recover.
  music->RegisterZoneInfluence(this, d < radius ? 0.12f : 1.0f);
}

void AmbienceController::Awake() {
  RunState::A_DungeonStarted.Add(this, &AmbienceController::OnDungeonStarted);
  RunState::A_DungeonEnded.Add(this, &AmbienceController::OnDungeonEnded);
}

void AmbienceController::OnDestroy() {
  RunState::A_DungeonStarted.Remove(this, &AmbienceController::OnDungeonStarted);
  RunState::A_DungeonEnded.Remove(this, &AmbienceController::OnDungeonEnded);
}

void AmbienceController::Start() {
  // Starts the map's loop first, then lets the crypt's replace it if the stage is already in the
  // crypt, as no start event would follow for that.
  OnDungeonEnded();
  if (RunState::IsCrypt()) OnDungeonStarted();
}

void AmbienceController::OnDungeonEnded() {
  engine::AudioSource* s = audioSource.get();
  const MapData* map = RunState::CurrentMap();
  // Without a current map the source keeps what it was playing.
  if (!s || !map) return;
  s->clip = engine::AudioClip::Find(map->ambience);
  s->loop = true;
  s->Play();
}

void AmbienceController::OnDungeonStarted() {
  engine::AudioSource* s = audioSource.get();
  if (!s) return;
  s->clip = dungeonAmbience;
  s->loop = true;
  s->Play();
}

void RobinetteAudio::Update() {
  engine::AudioSource* s = audioSource.get();
  if (MyTime::paused || !s || !RunState::StagePlayerPosition()) return;
  engine::Animator* a = animator.get();
  // Aims at silence on the ground; a missing animator counts as airborne.
  const float target = a && a->GetBool("grounded") ? 0.0f : desiredVolume;
  // A 0.02 s frame closes 40 % of the gap, so from volume 1 a landing takes ten such frames to
  // fall below 0.01 and stop the loop.
  s->volume += (target - s->volume) * engine::Mathf::Clamp01(engine::Time::deltaTime() * 20);
  if (s->volume > 0.01f) {
    if (!s->isPlaying()) s->Play();
  } else {
    s->volume = 0;
    s->Stop();
  }
}
