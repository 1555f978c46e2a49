#pragma once
// The end screen after death or victory, reached through the HUD root's `deathScreen`.
//
// Death: the game manager pauses the clock, plays the screen's sound when the fall begins and
// starts the transition when it has ended; everything after runs on engine time:
//   0 s    the block wipe starts ("_Progress" = (t / 2)^2); the player-only render shows the
//          death camera's picture
//   2 s    the wipe hides; banner and background show; the page group appears at scale 0 and
//          fades and grows in over the next 3.6 s (invisible for the first 0.6 s)
//   3.2 s  continue scales in over 2 s and is hovered, so a controller can press it at once
// Victory: the final portal calls ShowStats directly.
//
// ShowStats walks the end pages: the tier's victory card while one is pending (the tier's last
// boss fell, also before a death), a leaderboard page while a new record is pending (nothing sets
// one in this edition), else the statistics page with the run summary, the inventory and the damage
// table. The pages fill themselves once, when first shown.
#include <climits>
#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"

class UiAnimation;
struct DamageSource;

class DeathScreenBlocksUI : public engine::Component {
 public:
  engine::Handle<engine::Material> material;  // "_Progress" drives the wipe
  engine::Handle<engine::AudioSource> audio;
  bool started = false;
  float transitionTime = 2;
  float timer = 0;  // normalised progress; not clamped
  // The wipe's blocks: each one grows over its own share of the progress, so the screen fills
  // from the edges in (the interface draws no custom shaders, so the blocks are images sized here).
  std::vector<engine::Handle<engine::Image>> blocks;
  engine::Vector2 blockSize{120, 120};

  void StartTransition(float time);
  void Update() override;

 private:
  void ApplyProgress(float progress);
};

class DeathScreen : public engine::Component {
 public:
  engine::Handle<DeathScreenBlocksUI> blocksUi;
  engine::Handle<engine::GameObject> deadUiWindow, statsWindow, background, leaderboardsWindow, victoryScreen;
  engine::Handle<UiAnimation> t_dead, b_continue;
  engine::Handle<engine::AudioSource> audio;
  engine::Handle<engine::RawImage> playerOnlyRender;
  engine::Handle<engine::CanvasGroup> canvasGroup;
  engine::Handle<engine::GameObject> restartBtn;
  float fadeInTime = 3;
  float fadeTimer = -0.2f;
  bool hasNewRecord = false;
  bool tierVictory = false;
  bool transitionStarted = false;  // the death transition has begun
  int newRecordRank = INT_MAX;
  std::string newRecordLbName;

  void PlayAudio();
  void StartDeathScreen();
  void ShowStats();
  void HideVictoryScreen();
  void ShowLeaderboard();
  void GoToMenu();
  void Restart();
  // The screen is up: the death transition has begun or an end page shows.
  bool IsShown() const;
  void OnLeaderboardScoreUploaded(const std::string& lbName, int rank) { (void)lbName, (void)rank; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  engine::Routine DeathTransition();
  void OnBossDefeated(bool canSpawnPortal);
  bool subscribed_ = false;
};

// The death's colour change: a flash of post-exposure easing away while contrast, saturation and
// the vignette move to their dead values. What the volume's profile lacks is left out.
class DeathPP : public engine::Component {
 public:
  engine::Handle<engine::PostProcessVolume> volume;
  engine::ColorGrading* cg = nullptr;
  engine::Vignette* vignette = nullptr;
  bool isEnabled = true;
  float deadVignetteIntensity = 0.3f;
  float deadVignetteSmoothness = 0.4f;
  float deadContrast = 20;
  float deadSaturation = -40;
  bool dead = false;

  void Awake() override;
  // The profile's settings are taken once the scene has set the volume.
  void Start() override { TakeSettings(); }
  void OnDestroy() override;
  void Update() override;
  void OnDied();

 private:
  void TakeSettings();
  bool subscribed_ = false;
};

// The statistics page's summary: kills, time and level, gold and silver earned, the run's
// unlocks, the character and the run's inventory as icons.
class DeathStatsUi : public engine::Component {
 public:
  engine::Handle<engine::Label> t_stats, t_gold, t_unlocks, t_silver, t_characterName;
  engine::Handle<engine::Image> i_character;
  engine::Handle<engine::RectTransform> weaponsParent, tomesParent, itemsParent;
  engine::GameObject* inventoryItemPrefab = nullptr;  // a template with an InventoryItemPrefabUI

  // "{minutes}:{seconds:00}" of a run time; minutes are not wrapped into hours.
  static std::string FormatRunTime(float seconds);
  void Fill();
  void OnEnable() override;

 private:
  bool filled_ = false;
};

// One row of the damage table.
class DamageSourceEntry : public engine::Component {
 public:
  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Label> t_sourceName, t_lvl, t_dmg, t_dps;

  void Set(const DamageSource* source);
  // The compact damage format with one decimal (12345 -> "12.3K").
  static std::string FormatNumberWithSpaces(float number);
};

// The damage dealt per source, highest first; equal damage keeps the order the sources first hit.
class GameOverDamageSourcesUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> damageSourcePrefab;  // a row template with a DamageSourceEntry
  engine::Handle<engine::RectTransform> damageSourceParent;

  void Fill();
  void OnEnable() override;

 private:
  bool filled_ = false;
};
