#pragma once
// The saved volumes on the mixer: each fraction v becomes 20·log10(v) dB, and 0.0001 or less is
// silence (-80 dB). Applied when the saves have loaded and whenever one of the five volume settings
// changes.
#include <any>
#include <string>

#include "engine/core/core.h"

class MixerVolumes : public engine::Component {
 public:
  static float ToDecibels(float fraction);
  // Every volume of the settings onto the mixer (nothing without settings or mixer).
  static void Apply();

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);
  static void OnSavesLoaded();
};
