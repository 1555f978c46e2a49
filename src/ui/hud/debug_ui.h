#pragma once
// The debug overlay: up to three lines the player switches on in the game settings (frames per
// second, the character's horizontal speed, the memory in use), each shown exactly while its
// setting (`debug_fps`, `debug_speed`, `debug_ram`) is 1 and following it at once. The speed and
// memory lines sample on repeating timers of engine time, which keep running while a line is hidden.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/ui/ui.h"

class DebugUI : public engine::Component {
 public:
  // The stage player's horizontal speed; none without a player or its movement. The run layer
  // installs it (process scope).
  static inline std::function<std::optional<float>()> playerSpeed;
  // The memory figures (process scope): the engine's, unless a test stands them in.
  static std::function<engine::Result<int64_t>()> reservedMemory;  // bytes
  static std::function<engine::Result<int>()> systemMemory;        // MB; 0 or less: unknown

  static constexpr float kAssumedSystemMemory = 16000;  // MB, when the device reports none

  engine::Handle<engine::Label> t_fps, t_speed, t_ram;
  float fpsUpdateInterval = 0.25f;
  float fpsTimer = 0;
  int frameCount = 0;
  std::array<float, 2> speedSamples{0, 0};
  int speedSampleIndex = 0;
  float sampleSpeedInterval = 0.1f;
  float sampleRamInterval = 0.5f;

  static void Declare(engine::TypeBuilder& t) {
    t.Method("SampleSpeed", &DebugUI::SampleSpeed);
    t.Method("SampleRam", &DebugUI::SampleRam);
  }

  void SampleSpeed();
  void SampleRam();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);
  uint64_t settingToken_ = 0;
};
