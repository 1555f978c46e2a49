/*
 * Applies settings to the engine: each changed value is written to its section's field, its effect
 * carried out, and A_SettingUpdated raised. BetterUpdateCfSettings is the entry for a single
 * change and hands over to OnSettingUpdated, which picks the effect by key. When saves are loaded,
 * UpdateSave sends every stored field down the same path with its own value, so old and new are
 * equal then, and finally saves the config. One live instance does this work, and the static save
 * event reaches it through Instance.
 */
#include "ui/menus/current_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/enums/display.h"
#include "core/util/my_color_utility.h"
#include "engine/audio/audio.h"
#include "engine/localization/localization.h"
#include "engine/log/log.h"
#include "engine/render/render.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/config_settings_utility.h"
#include "ui/menus/dynamic_windows.h"

namespace {

struct MixerKey {
  std::string_view setting;
  std::string_view parameter;
};
// The left name must equal the field's key and the right one the mixer's parameter. A key missing
// here gets no volume change, though its update event is still raised.
constexpr MixerKey kMixerKeys[] = {{"master_volume", "MasterVolume"},
                                   {"music", "MusicVolume"},
                                   {"game_sfx", "GameSfxVolume"},
                                   {"ambience", "AmbienceVolume"},
                                   {"ui", "UiVolume"}};

// The value as the key's handler reads it; an int stands for a float where a slider key gets one.
std::optional<int> AsInt(const std::any& value) {
  // any_cast matches the exact type only, so a float or a wider integer gives an empty result
  // instead of being converted.
  if (const int32_t* v = std::any_cast<int32_t>(&value)) return *v;
  return std::nullopt;
}
std::optional<float> AsFloat(const std::any& value) {
  if (const float* v = std::any_cast<float>(&value)) return *v;
  if (const int32_t* v = std::any_cast<int32_t>(&value)) return static_cast<float>(*v);
  return std::nullopt;
}

// Truncated toward zero; NaN and what no int holds give `fallback`.
int Truncate(float value, int fallback) {
  // Infinities give the fallback as well, so only finite values reach the limits below.
  if (!std::isfinite(value)) return fallback;
  // 2147483520 is the largest float below 2 to the power of 31. Converting a float outside the int
  // range is undefined, so values from there on are pinned to the limits.
  if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483520.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

// ---- [CurrentSettings] --------------------------------------------------------------------------
void CurrentSettings::Awake() {
  if (Instance && Instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  // Subscribing comes after the duplicate check, so a rejected instance never registers, and
  // OnDestroy returns early for it.
  SaveManager::A_SavesLoaded.Add(&CurrentSettings::OnSavesLoaded);
  subscribed_ = true;
  // If the saves were loaded before this object woke, that event has passed, so the values are
  // applied now.
  if (SaveManager::loaded) UpdateSave();
}

void CurrentSettings::Start() {
  // The method is named by a string, so renaming RefreshAudioMixer means changing this text too.
  if (Instance.get() == this) Invoke("RefreshAudioMixer", 0.0f);
}

void CurrentSettings::OnDestroy() {
  if (Instance.get() != this) return;
  if (subscribed_) SaveManager::A_SavesLoaded.Remove(&CurrentSettings::OnSavesLoaded);
  subscribed_ = false;
  Instance = engine::Handle<CurrentSettings>();
}

void CurrentSettings::OnSavesLoaded() {
  if (CurrentSettings* c = Instance.get()) c->UpdateSave();
}

// The field is searched for as int, then float, then text, and the one found decides which value
// types are accepted. A mismatch or an unknown name is logged and leaves the field, the engine and
// the listeners untouched.
void CurrentSettings::BetterUpdateCfSettings(const std::string& settingName, const std::any& value,
                                             CFSettings& section) {
  std::any oldValue;
  std::any newValue;
  if (int32_t* field = section.FindInt(settingName)) {
    const int32_t* v = std::any_cast<int32_t>(&value);
    if (!v) {
      engine::Log::Error("Setting {0} takes a whole number", settingName);
      return;
    }
    // Saved before the write, as the field is the only place the old value exists.
    oldValue = *field;
    *field = *v;
    newValue = *v;
  } else if (float* field = section.FindFloat(settingName)) {
    // An int is accepted for a float field: 3 is stored as 3.0 and also passed on as a float, so
    // handlers see the field's own type.
    std::optional<float> f = AsFloat(value);
    if (!f) {
      engine::Log::Error("Setting {0} takes a number", settingName);
      return;
    }
    oldValue = *field;
    *field = *f;
    newValue = *f;
  } else if (std::string* field = section.FindText(settingName)) {
    const std::string* v = std::any_cast<std::string>(&value);
    if (!v) {
      engine::Log::Error("Setting {0} takes a text", settingName);
      return;
    }
    oldValue = *field;
    *field = *v;
    newValue = *v;
  } else {
    engine::Log::Error("Setting {0} is not a field of its section", settingName);
    return;
  }
  // Reached only after a successful write, so listeners that read the section find the new value
  // there.
  OnSettingUpdated(settingName, newValue, oldValue);
}

// The field has already been written; this only carries out the effect. A value of the wrong type
// for its key skips the effect, but the event at the end is raised all the same.
void CurrentSettings::OnSettingUpdated(const std::string& name, const std::any& value,
                                       const std::any& oldValue) {
  using engine::QualitySettings;
  // An int fills both readings, a float only the second and a text neither, so each branch tests
  // the one it needs.
  const std::optional<int> i = AsInt(value);
  const std::optional<float> f = AsFloat(value);
  if (name == "vsync") {
    if (i) QualitySettings::vSyncCount = *i;
  } else if (name == "fps_limit") {
    if (f) UpdateMaxFps(*f);
  } else if (name == "input_delay") {
    // Stored values outside 0..6 (an edited file) must not starve or flood the GPU queue.
    if (f) QualitySettings::maxQueuedFrames = std::clamp(Truncate(*f, 0), 0, 6);
  } else if (name == "resolution") {
    const std::optional<int> old = AsInt(oldValue);
    if (i) UpdateResolution(*i, old.value_or(-1));
  } else if (name == "fullscreen_mode") {
    // Only a change switches the window: at load the window the program was started with (its
    // size and --fullscreen) stands, as every launch and window test relies on it.
    const std::optional<int> old = AsInt(oldValue);
    // UpdateSave passes a field its own value, so old and new match at load and the mode stays.
    // The bounds fit the four options listed for this key and keep an edited file from producing
    // an invalid mode.
    if (i && *i >= 0 && *i <= 3 && (!old || *old != *i))
      engine::Screen::SetFullScreenMode(static_cast<engine::FullScreenMode>(*i));
  } else if (name == "shadow_quality") {
    if (i) {
      QualitySettings::shadowMode = static_cast<engine::ShadowQuality>(*i);
      // "Hard" is 1 and gives 2 cascades, "Soft" is 2 and gives 4; "Off" gives 0 and also turns
      // shadows off below.
      QualitySettings::shadowCascades = *i * 2;
      QualitySettings::shadows = *i != 0;
    }
  } else if (name == "shadow_resolution") {
    if (i) {
      QualitySettings::shadowResolution = static_cast<engine::ShadowResolution>(*i);
      // The distance grows with the resolution step: "High" is 2 and gives 80.
      QualitySettings::shadowDistance = static_cast<float>(*i) * 40.0f;
    }
  } else if (name == "anti_aliasing") {
    if (i) UpdateAntiAliasing(*i);
  } else if (name == "soft_particles") {
    if (i) QualitySettings::softParticles = *i == 1;
  } else if (name == "language") {
    if (i) UpdateLanguage(*i);
  } else if (name == "skip_chest_animation") {
    if (i) UpdateSkipChestAnimation(*i);
  } else if (name == "warning_color") {
    if (i) UpdateWarningColor(*i);
  } else {
    for (const MixerKey& k : kMixerKeys)
      if (name == k.setting) {
        if (f) UpdateMixerVolume(*f, k.parameter);
        break;
      }
  }
  // Raised for keys without a branch too, and after the effect, so listeners see the engine
  // already changed. The old value comes before the new one, the reverse of this method's own
  // parameters.
  A_SettingUpdated.Raise(name, oldValue, value);
}

// On a first run, stores the position of the locale the engine has already selected. If that
// locale is not in the list, the flag stays false and the next load tries again.
void CurrentSettings::InitializeFirstLanguage(ConfigSaveFile& config) {
  if (config.hasSelectedLanguage) return;
  const engine::Locale* selected = engine::Localization::SelectedLocale();
  if (!selected) return;
  const std::vector<engine::Locale>& locales = engine::Localization::AvailableLocales();
  for (size_t k = 0; k < locales.size(); ++k)
    if (locales[k].code == selected->code) {
      config.cfGameSettings.language = static_cast<int32_t>(k);
      config.hasSelectedLanguage = true;
      return;
    }
}

void CurrentSettings::UpdateSave() {
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return;
  ConfigSaveFile& config = *saves->config;
  // Must run before the loop, which applies the language by the index set here.
  InitializeFirstLanguage(config);
  for (CFSettings* section : config.Sections()) {
    for (const SettingFieldInfo& field : section->Fields()) {
      // Without a chosen language the stored index means nothing yet, and applying it would
      // replace the engine's own selection.
      if (field.name == "language" && !config.hasSelectedLanguage) continue;
      const std::string name(field.name);
      switch (field.type) {
        case SettingFieldType::Int:
          if (int32_t* v = section->FindInt(name)) BetterUpdateCfSettings(name, *v, *section);
          break;
        case SettingFieldType::Float:
          if (float* v = section->FindFloat(name)) BetterUpdateCfSettings(name, *v, *section);
          break;
        case SettingFieldType::Text:
          if (std::string* v = section->FindText(name))
            BetterUpdateCfSettings(name, std::string(*v), *section);
          break;
      }
    }
  }
  // Saved after the loop, so the first language and the chest warning flag set on the way are kept
  // too.
  saves->SaveConfig();
}

// Sends every numeric audio field through the normal path again with its present value, so nothing
// stored changes, but each listener is told once more.
void CurrentSettings::RefreshAudioMixer() {
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return;
  CFAudioSettings& audio = saves->config->cfAudioSettings;
  for (const SettingFieldInfo& field : audio.Fields()) {
    const std::string name(field.name);
    if (float* v = audio.FindFloat(name))
      BetterUpdateCfSettings(name, *v, audio);
    else if (int32_t* n = audio.FindInt(name))
      BetterUpdateCfSettings(name, *n, audio);
  }
}

// ---- [Effects] ----------------------------------------------------------------------------------
float CurrentSettings::SliderToDb(float sliderValue) {
  if (!(sliderValue > 0.0001f)) return -80.0f;  // NaN too
  // 1 gives 0 dB and 0.5 about -6 dB. At 0.0001 the formula itself reaches -80, so the floor above
  // joins it without a jump.
  return 20.0f * std::log10(sliderValue);
}

void CurrentSettings::UpdateMixerVolume(float f, std::string_view groupVolumeName) {
  // A mixer set on this component takes precedence over the audio system's; with neither, the
  // volume stays in the settings only.
  engine::AudioMixer* mixer = audioMixer ? audioMixer : engine::AudioSystem::mixer();
  if (mixer) mixer->SetFloat(groupVolumeName, SliderToDb(f));
}

void CurrentSettings::UpdateMaxFps(float value) {
  // 144.9 becomes 144, while a NaN or infinite value becomes -1.
  engine::QualitySettings::targetFrameRate = Truncate(value, -1);
}

void CurrentSettings::UpdateAntiAliasing(int value) {
  // Position 1 gives 2 samples and 3 gives 8. Zero and below mean none, and values from 30 up also
  // give 0, which keeps the shift within an int.
  engine::QualitySettings::antiAliasing = value <= 0 ? 0 : (value >= 30 ? 0 : 1 << value);
}

void CurrentSettings::UpdateResolution(int index, int) {
  // The index refers to this list's order, the same one the option names were made from. A
  // position saved on a display with more modes can be out of range and is then ignored.
  std::vector<engine::Resolution> modes = ConfigSettingsUtility::GetMyResolutions();
  if (index < 0 || index >= static_cast<int>(modes.size())) return;
  const engine::Resolution& mode = modes[index];
  if (mode.width <= 0 || mode.height <= 0) return;
  engine::Screen::SetResolution(mode.width, mode.height, engine::Screen::fullScreenMode());
  // Raised only once a size has been requested, so a rejected index causes no event.
  A_ResolutionChanged.Raise(index);
}

void CurrentSettings::UpdateLanguage(int i) {
  const std::vector<engine::Locale>& locales = engine::Localization::AvailableLocales();
  if (i < 0 || i >= static_cast<int>(locales.size())) return;
  const engine::Locale& locale = locales[i];
  if (locale.code.empty()) return;
  const engine::Locale* selected = engine::Localization::SelectedLocale();
  // At load the stored language is usually the one in use, so this avoids a needless switch.
  if (selected && selected->code == locale.code) return;
  // A failed switch is only logged; the stored index remains as the player set it.
  if (engine::Status st = engine::Localization::SetSelectedLocale(locale.code); !st)
    engine::Log::Warning("Language {0}: {1}", locale.code, st.message());
}

void CurrentSettings::UpdateSkipChestAnimation(int i) {
  if (i == 0) return;
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return;
  DynamicWindows* windows = AlwaysUi::Instance ? AlwaysUi::Instance->dynamicWindows.get() : nullptr;
  // The flag is not touched until a window can be shown, so an early call with no UI root leaves
  // the warning for a later one.
  if (!windows) return;
  Preferences& preferences = saves->config->preferences;
  if (preferences.hasShownWarningForChestSkip) return;
  // Kept in the saved preferences, so the warning is shown once per config and not on each load
  // that finds the option on.
  preferences.hasShownWarningForChestSkip = true;
  windows->NewWindow(LocalizationUtility::GetLocalizedString("MainMenuOther", "WARNING"),
                     LocalizationUtility::GetLocalizedString("DynamicWindows", "CHESTSKIPWARNING"));
}

void CurrentSettings::UpdateWarningColor(int value) {
  engine::Color c = MyColorUtility::GetWarningColor(static_cast<EHpBarColor>(value));
  // The alpha is fixed at one half whichever colour is picked, and both materials get the same
  // result; an unset one is skipped.
  c.a = 0.5f;
  for (engine::Handle<engine::Material>* handle : {&warningMaterial, &warningRingMaterial})
    if (engine::Material* material = handle->get()) material->SetColor("_MainColor", c);
}

// ---- [Display hooks] ----------------------------------------------------------------------------
engine::Routine CurrentSettings::UpdateMonitor(int, int) {
  co_return;
}
engine::Routine CurrentSettings::DoUpdateResolution(int, int) {
  co_return;
}
engine::Routine CurrentSettings::DoUpdateTargetMonitor(int, int) {
  co_return;
}
