#pragma once
// The settings file (Saves/LocalDir/config.json, plain JSON): six sections of options, a few menu
// flags, and each character's skin and hat. Field order below IS the file's key order and the order
// the settings window lists the options in; the header indices count positions in it.
//
// Index: [Sections] [Extra and preferences] [ConfigSaveFile]
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums/character.h"
#include "core/enums/cosmetics.h"
#include "engine/core/result.h"
#include "engine/json/json.h"
#include "progression/saves/ordered.h"

// ---- [Sections] ---------------------------------------------------------------------------------

struct SettingHeader {
  int index = 0;       // position of the group's first field in the section's field order
  std::string header;  // the group's title key
};

enum class SettingFieldType : uint8_t { Int = 0, Float = 1, Text = 2 };

struct SettingFieldInfo {
  std::string_view name;
  SettingFieldType type;
};

// Common face of the six sections: their header groups, and their fields by name for the settings
// window and the settings applier, which address options by key.
class CFSettings {
 public:
  virtual ~CFSettings() = default;
  virtual std::vector<SettingHeader> GetHeaders() const = 0;
  virtual std::span<const SettingFieldInfo> Fields() const = 0;
  // nullptr when the section has no field of that name and type.
  virtual int32_t* FindInt(std::string_view name) = 0;
  virtual float* FindFloat(std::string_view name) = 0;
  virtual std::string* FindText(std::string_view name) = 0;

 protected:
  CFSettings() = default;
  CFSettings(const CFSettings&) = default;
  CFSettings& operator=(const CFSettings&) = default;
};

// X(type, name, default). Switch-like ints hold 0 (off) or 1 (on).
#define QR_CF_GAME_FIELDS(X)                \
  X(int32_t, camera_shake, 1)               \
  X(float, input_delay, 2.0f)               \
  X(int32_t, enemy_targeting_mode, 0)       \
  X(float, random_enemy_targeting, 0.75f)   \
  X(int32_t, language, 0)                   \
  X(int32_t, show_tips, 1)                  \
  X(float, minimap_size, 1.35f)             \
  X(int32_t, minimap_rotation, 1)           \
  X(int32_t, hp_bar_color, 0)               \
  X(float, crosshair_height, 0.5f)          \
  X(float, crosshair_size, 0.9f)            \
  X(float, crosshair_alpha, 1.0f)           \
  X(int32_t, hide_leaderboards, 0)          \
  X(int32_t, upload_score_to_leaderboard, 1) \
  X(int32_t, quick_reset, 1)                \
  X(int32_t, debug_shrines, 0)              \
  X(int32_t, debug_fps, 0)                  \
  X(int32_t, debug_speed, 0)                \
  X(int32_t, debug_ram, 0)                  \
  X(int32_t, debug_enemy_scaling, 0)        \
  X(int32_t, krov_mode, 0)                  \
  X(int32_t, unlock_all, 0)                 \
  X(int32_t, auto_select_upgrades, 0)       \
  X(float, auto_select_after_level, 200.0f) \
  X(int32_t, show_advanced_settings, 0)     \
  X(int32_t, show_hud, 1)                   \
  X(int32_t, skip_chest_animation, 0)       \
  X(int32_t, show_item_feed, 0)             \
  X(int32_t, skip_portal_animation, 0)      \
  X(int32_t, enable_silver_pots, 1)         \
  X(float, quick_reset_time, 1.0f)          \
  X(int32_t, super_quick_resets, 0)

#define QR_CF_VIDEO_FIELDS(X)         \
  X(int32_t, resolution, -1)          \
  X(int32_t, target_monitor, 0)       \
  X(int32_t, fullscreen_mode, 1)      \
  X(int32_t, vsync, 1)                \
  X(float, fps_limit, 144.0f)         \
  X(float, fov, 85.0f)                \
  X(float, camera_distance, 0.0f)     \
  X(int32_t, grass_quality, 1)        \
  X(int32_t, shadow_quality, 1)       \
  X(int32_t, shadow_resolution, 0)    \
  X(int32_t, anti_aliasing, 0)        \
  X(int32_t, soft_particles, 1)       \
  X(int32_t, bloom, 1)                \
  X(int32_t, motion_blur, 0)          \
  X(int32_t, ambient_occlusion, 1)

// Volumes as fractions.
#define QR_CF_AUDIO_FIELDS(X)     \
  X(float, master_volume, 0.69f)  \
  X(float, music, 0.48f)          \
  X(float, game_sfx, 1.0f)        \
  X(float, ambience, 1.0f)        \
  X(float, ui, 1.0f)              \
  X(float, xp_and_gold, 1.0f)

// The text fields name input actions.
#define QR_CF_CONTROL_FIELDS(X)                                   \
  X(float, sensitivity, 1.0f)                                     \
  X(float, look_smoothing, 0.6f)                                  \
  X(float, controller_sensitivity, 3.2f)                          \
  X(int32_t, inverted_horizontal_axis, 0)                         \
  X(int32_t, inverted_vertical_axis, 0)                           \
  X(int32_t, hold_crouch, 1)                                      \
  X(int32_t, hold_aim, 0)                                         \
  X(int32_t, rotate_camera_with_arrow_keys, 0)                    \
  X(int32_t, select_upgrades_with_number_keys, 1)                 \
  X(std::string, keyboard_move_forward, "Move Vertical")          \
  X(std::string, keyboard_move_backward, "Move Vertical")         \
  X(std::string, keyboard_move_left, "Move Horizontal")           \
  X(std::string, keyboard_move_right, "Move Horizontal")          \
  X(std::string, keyboard_jump, "Jump")                           \
  X(std::string, keyboard_interact, "Interact")                   \
  X(std::string, keyboard_slide, "Slide")                         \
  X(std::string, keyboard_aim, "Aim")                             \
  X(std::string, keyboard_quick_reset, "QuickReset")              \
  X(std::string, map_overlay, "MapOverlay")                       \
  X(int32_t, controller, 0)                                       \
  X(float, controller_vibration, 1.0f)                            \
  X(std::string, controller_jump, "Jump")                         \
  X(std::string, controller_interact, "Interact")                 \
  X(std::string, controller_slide, "Slide")                       \
  X(std::string, controller_aim, "Aim")                           \
  X(std::string, controller_quick_reset, "QuickReset")            \
  X(std::string, controller_map_overlay, "MapOverlay")            \
  X(int32_t, swap_menu_ab, 0)                                     \
  X(int32_t, pause_on_controller_disconnect, 1)                   \
  X(int32_t, space_navigation, 1)                                 \
  X(int32_t, horizontal_navigation, 0)                            \
  X(std::string, keyboard_jump_ignore_extra_jumps, "Jump Bhop")   \
  X(std::string, keyboard_hold_to_wallrun, "Wallrun")             \
  X(std::string, controller_hold_to_wallrun, "Wallrun")           \
  X(int32_t, touch_controls, 0)

#define QR_CF_VISUALS_FIELDS(X)          \
  X(int32_t, damage_numbers, 1)          \
  X(int32_t, damage_flash, 1)            \
  X(int32_t, low_hp_effects, 1)          \
  X(float, particle_opacity, 1.0f)       \
  X(int32_t, particle_auto_opacity, 1)   \
  X(int32_t, warning_color, 0)           \
  X(int32_t, xp_gold_hud, 1)

#define QR_CF_OTHER_FIELDS(X)

#define QR_CF_DECLARE_FIELD(type, name, def) type name = def;

#define QR_CF_SECTION(Name, FIELDS)                                                     \
  class Name final : public CFSettings {                                                \
   public:                                                                              \
    FIELDS(QR_CF_DECLARE_FIELD)                                                         \
                                                                                        \
    std::vector<SettingHeader> GetHeaders() const override;                             \
    std::span<const SettingFieldInfo> Fields() const override;                          \
    int32_t* FindInt(std::string_view name) override;                                   \
    float* FindFloat(std::string_view name) override;                                   \
    std::string* FindText(std::string_view name) override;                              \
    engine::json::Value ToJson() const;                                                 \
    engine::Status ReadJson(const engine::json::Value& object, std::string_view path);  \
  };

QR_CF_SECTION(CFGameSettings, QR_CF_GAME_FIELDS)
QR_CF_SECTION(CFVideoSettings, QR_CF_VIDEO_FIELDS)
QR_CF_SECTION(CFAudioSettings, QR_CF_AUDIO_FIELDS)
QR_CF_SECTION(CFControlSettings, QR_CF_CONTROL_FIELDS)
QR_CF_SECTION(CFVisualsSettings, QR_CF_VISUALS_FIELDS)
QR_CF_SECTION(CFOtherSettings, QR_CF_OTHER_FIELDS)

#undef QR_CF_SECTION

// ---- [Extra and preferences] --------------------------------------------------------------------

// Key `otherSettings`.
class ConfigSettingsExtra {
 public:
  bool hideCompletedQuests = false;          // quests window toggle
  bool hasAcceptedPhotoSensitivity = false;  // set when the photosensitivity notice is confirmed
  std::optional<std::string> lastSteamLanguage;  // null until a store language was seen

  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};

// Key `preferences`: menu choices that are not options.
class Preferences {
 public:
  saves::OrderedMap<ECharacter, int32_t> characterSkins;  // skin index per character
  saves::OrderedMap<ECharacter, EHat> characterHats;
  ECharacter selectedCharacter = ECharacter::Fox;
  bool hasShownUnlocks = false;
  bool hasShownQuests = false;
  bool hasShownShop = false;
  bool hasShownLeaderboards = false;
  bool hasShownQuickQuests = false;
  bool hasShownWarningForChestSkip = false;

  // Every character gets skin 0 and no hat where it has no entry yet; existing entries stay.
  void Init();
  // Missing entries are stored (0, None) as they are read.
  int32_t GetCharacterSkin(ECharacter character);
  EHat GetCharacterHat(ECharacter character);
  void SetCharacterHat(ECharacter character, EHat hat);

  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};

// ---- [ConfigSaveFile] ---------------------------------------------------------------------------

class ConfigSaveFile {
 public:
  int32_t settingsVersion = 0;
  bool hasSelectedLanguage = false;  // set once the player has chosen a language
  CFGameSettings cfGameSettings;
  CFVideoSettings cfVideoSettings;
  CFAudioSettings cfAudioSettings;
  CFControlSettings cfControlSettings;
  CFVisualsSettings cfVisualsSettings;
  CFOtherSettings cfOtherSettings;
  ConfigSettingsExtra otherSettings;
  Preferences preferences;

  void Init() { preferences.Init(); }

  // The six option sections in file order (game, video, audio, control, visuals, other).
  std::vector<CFSettings*> Sections();

  // The load-time repairs: a game section zeroed all at once (show_hud, minimap_size, camera_shake
  // and input_delay 0, which hides the HUD and the minimap for good) gets show_hud 1 and
  // minimap_size 1.35; a field of view outside (0, 180) or not a number gets the default.
  void ApplyFixUps();

  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};
