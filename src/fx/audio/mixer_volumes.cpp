/*
 * Maps five saved volume settings to mixer parameters through one table, converting fractions to
 * decibels on the way. Loading the saves and changing a listed setting both lead to Apply, which
 * writes the whole table again.
 */
#include "fx/audio/mixer_volumes.h"

#include <cmath>
#include <string_view>

#include "engine/audio/audio.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/current_settings.h"

namespace {
struct VolumeParam {
  std::string_view setting;
  const char* parameter;
};
constexpr VolumeParam kVolumes[] = {{"master_volume", "MasterVolume"}, {"music", "MusicVolume"},
                                    {"game_sfx", "GameSfxVolume"},     {"ambience", "AmbienceVolume"},
                                    {"ui", "UiVolume"}};
}  // namespace

float MixerVolumes::ToDecibels(float fraction) {
  if (!(fraction > 0.0001f)) return -80.0f;  // NaN too
  // Full volume is 0 dB and 0.5 is about -6 dB; at 0.0001 the formula itself reaches -80, so the
  // curve meets the silent value without a jump.
  return 20.0f * std::log10(fraction);
}

void MixerVolumes::Apply() {
  SaveManager* saves = SaveManager::Instance;
  engine::AudioMixer* mixer = engine::AudioSystem::mixer();
  if (!saves || !saves->config || !mixer) return;
  auto& audio = saves->config->cfAudioSettings;
  for (const VolumeParam& v : kVolumes)
    if (float* value = audio.FindFloat(v.setting)) mixer->SetFloat(v.parameter, ToDecibels(*value));
}

void MixerVolumes::Awake() {
  SaveManager::A_SavesLoaded.Add(&MixerVolumes::OnSavesLoaded);
  CurrentSettings::A_SettingUpdated.Add(this, &MixerVolumes::OnSettingUpdated);
  // Covers waking after the saves have loaded, when the load event may already have passed.
  if (SaveManager::loaded) Apply();
}

void MixerVolumes::OnDestroy() {
  SaveManager::A_SavesLoaded.Remove(&MixerVolumes::OnSavesLoaded);
  CurrentSettings::A_SettingUpdated.Remove(this, &MixerVolumes::OnSettingUpdated);
}

void MixerVolumes::OnSavesLoaded() { Apply(); }

// Apply reads the stored settings and ignores the event's values; keys outside the table change
// nothing.
void MixerVolumes::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  for (const VolumeParam& v : kVolumes)
    if (key == v.setting) return Apply();
}
