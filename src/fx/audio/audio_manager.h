#pragma once
// The shared sound service: the experience, gold and silver pickup sounds (with a loudness limiter
// per counting interval and the "xp_and_gold" volume), the menu button sounds (one per frame, with a
// cooldown) and a few one-shot sounds other parts reach through Instance.
#include <any>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/core.h"

class RandomSfx;

class AudioManager : public engine::Component {
 public:
  static inline engine::Handle<AudioManager> Instance;

  engine::Handle<engine::AudioSource> xp, gold, silver, dungeonDoorEnter;
  engine::Handle<RandomSfx> uiClick, uiSelect, uiInputSet, uiAbort, customSfx, purchaseSfx, bullseye, newMenuButton;
  float baseXpVolume = 1, baseGoldVolume = 1;  // the two sources' volumes at creation
  float xpAndGoldVolume = 1;                  // copy of the setting "xp_and_gold"
  int xpPerInterval = 0, goldPerInterval = 0; // plays counted in the current interval
  float interval = 2;                         // game-clock seconds per counting interval
  float nextIntervalCheck = 0;                // game-clock time of the next interval end
  int minPerInterval = 20, maxPerInterval = 60;
  float xpVolumeMultiplier = 1, goldVolumeMultiplier = 1;  // the limiter's output
  float nextMenuSelectTime = 0, nextMenuEnterTime = 0;     // real-time cooldown ends
  float minSelectInterval = 0.06f;
  bool queueSelect = false, queueEnter = false;            // menu sound asked for this frame

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void PlayXp();
  void PlayGold();
  void PlaySilver();
  void PlayDungeonDoorEnter();
  void Bullseye();
  void PlayNewMenuButton();
  // Makes `clip` the only sound of customSfx and plays it.
  void PlaySfx(engine::AudioClip* clip);
  void PlayButtonSelect();
  void PlayButtonEnter();
  // Copies "xp_and_gold" from the settings when they exist.
  void UpdateVolumes();

  // The limiter's multiplier for `plays` sounds in one interval.
  float LimiterMultiplier(int plays) const;

 private:
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);
  bool subscribed_ = false;
  bool isInstance_ = false;
};
