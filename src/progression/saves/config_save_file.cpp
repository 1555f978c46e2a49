/*
 * Turns the field lists of the settings header into code that lists, finds, writes and reads each
 * option, so that the settings window and the JSON file work from one definition. The macros do
 * this for the five sections with fields, while the extra settings, the preferences and the file
 * itself use tables that pair a key with a member. ConfigSaveFile joins all of them into one
 * document. ApplyFixUps works on values already in memory, so it belongs after ReadJson.
 */
#include "progression/saves/config_save_file.h"

#include <cmath>
#include <type_traits>

#include "progression/saves/json_overlay.h"

using engine::Status;
using engine::json::Value;
using saves::FieldOf;
using saves::ObjectReader;
using saves::ToValue;

namespace {

// Any type other than int32_t and float is reported as Text, so a field of a new type needs its
// own branch here and its own Find method.
template <class T>
constexpr SettingFieldType TypeOf() {
  if constexpr (std::is_same_v<T, int32_t>) return SettingFieldType::Int;
  else if constexpr (std::is_same_v<T, float>) return SettingFieldType::Float;
  else return SettingFieldType::Text;
}

// Gives the field's address only when its type is the wanted one. The choice is made at compile
// time, so the Find macros can name every field of a section without an invalid pointer
// conversion.
template <class Want, class Have>
Want* IfType(Have& field) {
  if constexpr (std::is_same_v<Want, Have>) return &field;
  else return nullptr;
}

}  // namespace

// These macros are expanded inside member functions, where name is the member and #name its key:
// X(float, fov, 85.0f) gives the entry {"fov", Float} here. Renaming a field therefore also
// renames its key in the file, and values saved under the old key no longer reach it.
#define QR_CF_INFO(type, name, def) SettingFieldInfo{#name, TypeOf<type>()},
#define QR_CF_WRITE(type, name, def) obj.Set(#name, ToValue(name));
#define QR_CF_READ(type, name, def) r.Field(#name, name);
// A key that matches a field of another type returns nullptr at once: FindInt("fov") finds the
// float field and yields nothing.
#define QR_CF_FIND_INT(type, name, def) \
  if (key == #name) return IfType<int32_t>(name);
#define QR_CF_FIND_FLOAT(type, name, def) \
  if (key == #name) return IfType<float>(name);
#define QR_CF_FIND_TEXT(type, name, def) \
  if (key == #name) return IfType<std::string>(name);

// The sections with fields; CFOtherSettings has none and is written out by hand below.
#define QR_CF_SECTION_IMPL(Name, FIELDS)                                       \
  std::span<const SettingFieldInfo> Name::Fields() const {                     \
    static const SettingFieldInfo kFields[] = {FIELDS(QR_CF_INFO)};           \
    return kFields;                                                            \
  }                                                                            \
  int32_t* Name::FindInt(std::string_view key) {                               \
    FIELDS(QR_CF_FIND_INT)                                                     \
    return nullptr;                                                            \
  }                                                                            \
  float* Name::FindFloat(std::string_view key) {                               \
    FIELDS(QR_CF_FIND_FLOAT)                                                   \
    return nullptr;                                                            \
  }                                                                            \
  std::string* Name::FindText(std::string_view key) {                          \
    FIELDS(QR_CF_FIND_TEXT)                                                    \
    return nullptr;                                                            \
  }                                                                            \
  Value Name::ToJson() const {                                                 \
    Value obj = Value::Object();                                               \
    FIELDS(QR_CF_WRITE)                                                        \
    return obj;                                                                \
  }                                                                            \
  Status Name::ReadJson(const Value& object, std::string_view path) {          \
    ObjectReader r(object, path);                                              \
    FIELDS(QR_CF_READ)                                                         \
    return r.status();                                                         \
  }

// Each line defines the section's Fields, Find methods, ToJson and ReadJson. GetHeaders is written
// by hand below, because the groups are not part of the field lists.
QR_CF_SECTION_IMPL(CFGameSettings, QR_CF_GAME_FIELDS)
QR_CF_SECTION_IMPL(CFVideoSettings, QR_CF_VIDEO_FIELDS)
QR_CF_SECTION_IMPL(CFAudioSettings, QR_CF_AUDIO_FIELDS)
QR_CF_SECTION_IMPL(CFControlSettings, QR_CF_CONTROL_FIELDS)
QR_CF_SECTION_IMPL(CFVisualsSettings, QR_CF_VISUALS_FIELDS)

std::span<const SettingFieldInfo> CFOtherSettings::Fields() const { return {}; }
int32_t* CFOtherSettings::FindInt(std::string_view) { return nullptr; }
float* CFOtherSettings::FindFloat(std::string_view) { return nullptr; }
std::string* CFOtherSettings::FindText(std::string_view) { return nullptr; }
Value CFOtherSettings::ToJson() const { return Value::Object(); }
// Succeeds whatever the value holds, since there is no field to fill.
Status CFOtherSettings::ReadJson(const Value&, std::string_view) { return {}; }

std::vector<SettingHeader> CFGameSettings::GetHeaders() const {
  // The indices count from 0 in QR_CF_GAME_FIELDS: 4 is language, 9 is crosshair_height and 25 is
  // show_hud. Adding or removing a field before one of them shifts the later groups, so these
  // numbers must be changed with the list.
  return {{0, "GAME"}, {4, "UI"}, {9, "OTHER"}, {25, "ADVANCED"}};
}
// Index 7 is grass_quality.
std::vector<SettingHeader> CFVideoSettings::GetHeaders() const { return {{0, "SCREEN"}, {7, "GRAPHICS"}}; }
std::vector<SettingHeader> CFAudioSettings::GetHeaders() const { return {{0, "AUDIO"}}; }
std::vector<SettingHeader> CFControlSettings::GetHeaders() const {
  // The groups begin at sensitivity (0), keyboard_move_forward (9), controller (19),
  // pause_on_controller_disconnect (28) and keyboard_jump_ignore_extra_jumps (31).
  return {{0, "GENERAL"}, {9, "KEYBOARD INPUT"}, {19, "CONTROLLER INPUT"}, {28, "EXTRA"}, {31, "ADVANCED"}};
}
// Index 6 is xp_gold_hud, the last field of the section.
std::vector<SettingHeader> CFVisualsSettings::GetHeaders() const { return {{0, "VISUALS"}, {6, "ADVANCED"}}; }
// This section has a header but no fields, so index 0 must not be used to look into Fields().
std::vector<SettingHeader> CFOtherSettings::GetHeaders() const { return {{0, "SAVES"}}; }

// ---- ConfigSettingsExtra ------------------------------------------------------------------------

constexpr std::tuple kConfigSettingsExtraFields{
    FieldOf{"hideCompletedQuests", &ConfigSettingsExtra::hideCompletedQuests},
    FieldOf{"hasAcceptedPhotoSensitivity", &ConfigSettingsExtra::hasAcceptedPhotoSensitivity},
    FieldOf{"lastSteamLanguage", &ConfigSettingsExtra::lastSteamLanguage}};

// Writing and reading share one table, so a member left out of it is neither saved nor loaded.
Value ConfigSettingsExtra::ToJson() const { return saves::WriteFields(*this, kConfigSettingsExtraFields); }

Status ConfigSettingsExtra::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kConfigSettingsExtraFields);
}

// ---- Preferences --------------------------------------------------------------------------------

void Preferences::Init() {
  // Because TryAdd keeps what is there, this can also run on loaded preferences, where it fills in
  // only the characters the file lacked.
  for (const auto& entry : engine::EnumEntries<ECharacter>()) {
    characterSkins.TryAdd(entry.value, 0);
    characterHats.TryAdd(entry.value, EHat::None);
  }
}

// Not const, because looking up a missing character inserts skin 0, which ToJson then writes out.
int32_t Preferences::GetCharacterSkin(ECharacter character) { return characterSkins[character]; }

EHat Preferences::GetCharacterHat(ECharacter character) {
  // operator[] inserts EHat{} = None for a missing character.
  return characterHats[character];
}

void Preferences::SetCharacterHat(ECharacter character, EHat hat) { characterHats.Set(character, hat); }

// The strings are the keys in the file. A new member needs an entry here as well as its
// declaration.
constexpr std::tuple kPreferencesFields{
    FieldOf{"characterSkins", &Preferences::characterSkins},
    FieldOf{"characterHats", &Preferences::characterHats},
    FieldOf{"selectedCharacter", &Preferences::selectedCharacter},
    FieldOf{"hasShownUnlocks", &Preferences::hasShownUnlocks},
    FieldOf{"hasShownQuests", &Preferences::hasShownQuests},
    FieldOf{"hasShownShop", &Preferences::hasShownShop},
    FieldOf{"hasShownLeaderboards", &Preferences::hasShownLeaderboards},
    FieldOf{"hasShownQuickQuests", &Preferences::hasShownQuickQuests},
    FieldOf{"hasShownWarningForChestSkip", &Preferences::hasShownWarningForChestSkip}};

Value Preferences::ToJson() const { return saves::WriteFields(*this, kPreferencesFields); }

Status Preferences::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kPreferencesFields);
}

// ---- ConfigSaveFile -----------------------------------------------------------------------------

std::vector<CFSettings*> ConfigSaveFile::Sections() {
  // The pointers refer to members of this object: callers must not delete them or keep them longer
  // than the object lives.
  return {&cfGameSettings, &cfVideoSettings, &cfAudioSettings, &cfControlSettings, &cfVisualsSettings,
          &cfOtherSettings};
}

void ConfigSaveFile::ApplyFixUps() {
  CFGameSettings& game = cfGameSettings;
  // All four values must be zero. A player who has only switched the HUD off keeps that choice,
  // and camera_shake and input_delay stay at 0 even when the repair applies.
  if (game.show_hud == 0 && game.minimap_size == 0.0f && game.camera_shake == 0 && game.input_delay == 0.0f) {
    game.show_hud = 1;
    game.minimap_size = 1.35f;
  }
  const float fov = cfVideoSettings.fov;
  // NaN needs its own test because both comparisons are false for it. The default comes from a
  // fresh section, so it follows the field list: 180 becomes 85, while 179.5 stays.
  if (std::isnan(fov) || fov >= 180.0f || fov <= 0.0f) cfVideoSettings.fov = CFVideoSettings{}.fov;
}

// A new section has to be added both here and in Sections(): this table decides what is saved, the
// other what callers can walk through.
constexpr std::tuple kConfigSaveFileFields{
    FieldOf{"settingsVersion", &ConfigSaveFile::settingsVersion},
    FieldOf{"hasSelectedLanguage", &ConfigSaveFile::hasSelectedLanguage},
    FieldOf{"cfGameSettings", &ConfigSaveFile::cfGameSettings},
    FieldOf{"cfVideoSettings", &ConfigSaveFile::cfVideoSettings},
    FieldOf{"cfAudioSettings", &ConfigSaveFile::cfAudioSettings},
    FieldOf{"cfControlSettings", &ConfigSaveFile::cfControlSettings},
    FieldOf{"cfVisualsSettings", &ConfigSaveFile::cfVisualsSettings},
    FieldOf{"cfOtherSettings", &ConfigSaveFile::cfOtherSettings},
    FieldOf{"otherSettings", &ConfigSaveFile::otherSettings},
    FieldOf{"preferences", &ConfigSaveFile::preferences}};

Value ConfigSaveFile::ToJson() const { return saves::WriteFields(*this, kConfigSaveFileFields); }

Status ConfigSaveFile::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kConfigSaveFileFields);
}
