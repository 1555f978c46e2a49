/*
 * Plays the pickup, menu and one-off sounds through one live instance and softens pickups that
 * come in quick succession. PlayXp and PlayGold count their plays; Update turns the counts into
 * volume multipliers once per interval and glides the sources toward them, scaled by the saved
 * setting. PlayButtonSelect and PlayButtonEnter only raise flags, which LateUpdate turns into at
 * most one sound per frame.
 */
#include "fx/audio/audio_manager.h"

#include <algorithm>

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/math/math.h"
#include "fx/audio/random_sfx.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/current_settings.h"

void AudioManager::Awake() {
  // A duplicate leaves before isInstance_ is set, so it neither subscribes nor drives the volumes.
  if (AudioManager* live = Instance.get(); live && live != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  isInstance_ = true;
  // Read before Update starts changing the sources' volumes; later targets are all scaled from
  // these values.
  if (engine::AudioSource* s = xp.get()) baseXpVolume = s->volume;
  if (engine::AudioSource* s = gold.get()) baseGoldVolume = s->volume;
}

void AudioManager::Start() {
  if (!isInstance_) return;
  SaveManager::A_SavesLoaded.Add(this, &AudioManager::UpdateVolumes);
  CurrentSettings::A_SettingUpdated.Add(this, &AudioManager::OnSettingUpdated);
  subscribed_ = true;
  UpdateVolumes();
}

void AudioManager::OnDestroy() {
  // An object destroyed before its Start ran has no handlers to remove.
  if (subscribed_) {
    SaveManager::A_SavesLoaded.Remove(this, &AudioManager::UpdateVolumes);
    CurrentSettings::A_SettingUpdated.Remove(this, &AudioManager::OnSettingUpdated);
  }
  if (isInstance_ && Instance.get() == this) Instance = nullptr;
}

void AudioManager::OnSettingUpdated(const std::string&, const std::any&, const std::any&) { UpdateVolumes(); }

void AudioManager::UpdateVolumes() {
  SaveManager* saves = SaveManager::Instance;
  // Without a config the last volume stays; loaded saves or a changed setting call this again.
  if (!saves || !saves->config) return;
  xpAndGoldVolume = saves->config->cfAudioSettings.xp_and_gold;
}

float AudioManager::LimiterMultiplier(int plays) const {
  if (plays <= minPerInterval) return 1;
  // At least 1, so equal bounds never divide by zero. With bounds 5 and 15, 10 plays give 1 - 0.15
  // * 0.5 = 0.925, and 15 or more give 0.85.
  const float range = static_cast<float>(std::max(1, maxPerInterval - minPerInterval));
  return 1 - 0.15f * std::min(1.0f, static_cast<float>(plays - minPerInterval) / range);
}

void AudioManager::Update() {
  if (!isInstance_) return;
  // The volumes glide on real frame time, slowly, so a burst of pickups never jumps in loudness.
  const float k = engine::Mathf::Clamp01(engine::Time::unscaledDeltaTime() * 0.4f);
  // Each frame closes the share k of the remaining gap: 0.04 of it for a 0.1 s frame. The clamp
  // stops frames over 2.5 s from overshooting.
  if (engine::AudioSource* s = xp.get())
    s->volume += (baseXpVolume * xpVolumeMultiplier * xpAndGoldVolume - s->volume) * k;
  if (engine::AudioSource* s = gold.get())
    s->volume += (baseGoldVolume * goldVolumeMultiplier * xpAndGoldVolume - s->volume) * k;
  const float now = MyTime::time;
  if (now >= nextIntervalCheck) {
    nextIntervalCheck = now + interval;
    xpVolumeMultiplier = LimiterMultiplier(xpPerInterval);
    goldVolumeMultiplier = LimiterMultiplier(goldPerInterval);
    // Counting restarts, so an interval with no more than minPerInterval plays brings the
    // multiplier back to 1.
    xpPerInterval = 0;
    goldPerInterval = 0;
  }
}

void AudioManager::LateUpdate() {
  if (!isInstance_) return;
  // A confirm and a select in one frame sound as the confirm alone.
  if (queueEnter) {
    if (RandomSfx* s = uiClick.get()) s->Play(0, 1);
  } else if (queueSelect) {
    if (RandomSfx* s = uiSelect.get()) s->Play(0, 1);
  }
  // Both are cleared whichever sounded, or a select that lost to a confirm would play a frame
  // late.
  queueEnter = false;
  queueSelect = false;
}

void AudioManager::PlayXp() {
  if (engine::AudioSource* s = xp.get()) s->Play();
  ++xpPerInterval;
}

void AudioManager::PlayGold() {
  if (engine::AudioSource* s = gold.get()) s->Play();
  ++goldPerInterval;
}

void AudioManager::PlaySilver() {
  if (engine::AudioSource* s = silver.get()) s->Play();
}

void AudioManager::PlayDungeonDoorEnter() {
  if (engine::AudioSource* s = dungeonDoorEnter.get()) s->Play();
}

void AudioManager::Bullseye() {
  if (RandomSfx* s = bullseye.get()) s->Play(0, 1);
}

void AudioManager::PlayNewMenuButton() {
  if (RandomSfx* s = newMenuButton.get()) s->Play(0, 1);
}

void AudioManager::PlaySfx(engine::AudioClip* clip) {
  RandomSfx* s = customSfx.get();
  if (!s || !clip) return;
  s->sounds.assign(1, clip);
  s->Play(0, 1);
}

void AudioManager::PlayButtonSelect() {
  const float now = engine::Time::realtimeSinceStartup();
  // A select waits for both timers, a confirm only for its own. With minSelectInterval 0.1, a
  // confirm at 2.0 silences selects until 2.1, yet a confirm can directly follow a select.
  if (now < nextMenuSelectTime || now < nextMenuEnterTime) return;
  queueSelect = true;
  nextMenuSelectTime = now + minSelectInterval;
}

void AudioManager::PlayButtonEnter() {
  const float now = engine::Time::realtimeSinceStartup();
  if (now < nextMenuEnterTime) return;
  queueEnter = true;
  nextMenuEnterTime = now + minSelectInterval;
}
