/*
 * Fills the overlay's lines for frame rate, speed and memory. Start sets their visibility from the
 * saved settings, and a settings event keeps it current. The frame rate is counted in Update,
 * while speed and memory are sampled by repeating calls. Each of the three leaves early while its
 * own label is hidden, so the label's active state is the only switch.
 */
#include "ui/hud/debug_ui.h"

#include <cmath>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/current_settings.h"

std::function<engine::Result<int64_t>()> DebugUI::reservedMemory = [] {
  return engine::SystemInfo::totalReservedMemory();
};
std::function<engine::Result<int>()> DebugUI::systemMemory = [] {
  return engine::SystemInfo::systemMemorySize();
};

namespace {

void Show(engine::Handle<engine::Label>& line, bool on) {
  if (engine::Label* label = line.get()) label->gameObject().SetActive(on);
}

bool Shown(const engine::Handle<engine::Label>& line) {
  const engine::Label* label = line.get();
  return label && label->gameObject().activeSelf();
}

// The pointer form of any_cast yields null on a type mismatch instead of throwing. A float is
// truncated, so 1.0 counts as 1; any other type gives 0, which hides the line.
int IntOf(const std::any& value) {
  if (const int* i = std::any_cast<int>(&value)) return *i;
  if (const float* f = std::any_cast<float>(&value)) return static_cast<int>(*f);
  return 0;
}

}  // namespace

void DebugUI::Start() {
  // The methods are found by name, so these strings must match the ones registered in Declare.
  InvokeRepeating("SampleSpeed", 0, sampleSpeedInterval);
  InvokeRepeating("SampleRam", 0, sampleRamInterval);
  SaveManager* saves = SaveManager::Instance;
  // Without a save manager or a loaded config, all three lines start hidden.
  const CFGameSettings* game = saves && saves->config ? &saves->config->cfGameSettings : nullptr;
  Show(t_fps, game && game->debug_fps == 1);
  Show(t_speed, game && game->debug_speed == 1);
  Show(t_ram, game && game->debug_ram == 1);
  settingToken_ = CurrentSettings::A_SettingUpdated.Add(this, &DebugUI::OnSettingUpdated);
}

void DebugUI::OnDestroy() {
  CurrentSettings::A_SettingUpdated.RemoveToken(settingToken_);
}

void DebugUI::OnSettingUpdated(const std::string& key, const std::any&, const std::any& newValue) {
  if (key == "debug_fps")
    Show(t_fps, IntOf(newValue) == 1);
  else if (key == "debug_speed")
    Show(t_speed, IntOf(newValue) == 1);
  else if (key == "debug_ram")
    Show(t_ram, IntOf(newValue) == 1);
}

void DebugUI::Update() {
  if (!Shown(t_fps)) return;
  // Unscaled time keeps the count right while the game clock is paused or slowed. The rate is an
  // average over the interval: 15 frames in 0.25 s show as 60.
  fpsTimer += engine::Time::unscaledDeltaTime();
  frameCount += 1;
  if (fpsTimer < fpsUpdateInterval) return;
  // Halves go to the even neighbour.
  const int fps = static_cast<int>(std::nearbyint(static_cast<float>(frameCount) / fpsTimer));
  t_fps->SetText(engine::Format("FPS: {0}", fps));
  fpsTimer = 0;
  frameCount = 0;
}

void DebugUI::SampleSpeed() {
  if (!Shown(t_speed)) return;
  const std::optional<float> speed = playerSpeed ? playerSpeed() : std::nullopt;
  if (!speed) {
    t_speed->SetText("SPD: 0");
    return;
  }
  // Two slots are overwritten in turn, so the line shows the mean of the last two samples: 8 and
  // 10 give 9.0. A tick without a speed leaves the slots and the index alone.
  speedSamples[static_cast<std::size_t>(speedSampleIndex % 2)] = *speed;
  ++speedSampleIndex;
  t_speed->SetText(engine::Format("SPD: {0:F1}", (speedSamples[0] + speedSamples[1]) / 2));
}

void DebugUI::SampleRam() {
  if (!Shown(t_ram)) return;
  // Calling an empty std::function would throw, so an unset source is turned into a failed result
  // and ends in the "?" text below.
  const engine::Result<int64_t> reserved =
      reservedMemory ? reservedMemory() : engine::Result<int64_t>::Fail("none");
  const engine::Result<int> system = systemMemory ? systemMemory() : engine::Result<int>::Fail("none");
  if (!reserved || !system) {
    t_ram->SetText("RAM: ?");
    return;
  }
  // The reserved figure is in bytes and the system figure in MB, so one is converted first:
  // 2147483648 bytes are 2048 MB, or 25 % of 8192.
  const double usedMb = static_cast<double>(*reserved) / 1048576.0;
  const double systemMb = *system > 0 ? static_cast<double>(*system) : kAssumedSystemMemory;
  t_ram->SetText(engine::Format("RAM: {0:N0} MB ({1:N0}%)", usedMb, usedMb / systemMb * 100));
}
