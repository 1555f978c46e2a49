#pragma once
// A stand-in input backend for tests: actions are pressed, released and tilted by name, and the
// changes show at the next sample, as device input does. While alive it is the facade's backend;
// destroying it puts the device backend back.
//
// Sampling follows the device rules: a press shows `down` for one frame, a release `up` for one
// frame, a Tap both in one frame with `held` clear, a release and press again in one frame all
// three. Samples run in the loop's input phase (the hook
// survives engine resets) or by calling Sample() directly. Names compare ignoring case, and
// "Jump Bhop" answers exactly like "Jump".
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/my_input_manager.h"
#include "engine/loop/loop.h"

class ScriptedInputBackend final : public InputActionBackend {
 public:
  ScriptedInputBackend();
  ~ScriptedInputBackend() override;
  ScriptedInputBackend(const ScriptedInputBackend&) = delete;
  ScriptedInputBackend& operator=(const ScriptedInputBackend&) = delete;

  // Queued until the next sample.
  ScriptedInputBackend& Press(std::string_view action);
  ScriptedInputBackend& Release(std::string_view action);
  ScriptedInputBackend& Tap(std::string_view action);
  ScriptedInputBackend& SetAxis(std::string_view action, float value);
  // Releases every held action and zeroes every axis at the next sample.
  ScriptedInputBackend& ReleaseAll();

  // Immediate: the stored controller binding TryGetBinding reports (-2 marks "unbound").
  void SetBinding(std::string_view action, int button);
  void ClearBinding(std::string_view action);

  // Applies what was queued and advances one frame.
  void Sample();

  struct ChestNavigationCall {
    bool chestOpen;
    bool allowAD;
  };
  const std::vector<ChestNavigationCall>& chestNavigationCalls() const { return chestCalls_; }
  int samples() const { return samples_; }

  bool GetButtonDown(std::string_view action) override;
  bool GetButton(std::string_view action) override;
  bool GetButtonUp(std::string_view action) override;
  float GetAxis(std::string_view action) override;
  bool TryGetBinding(std::string_view action, int& button) override;
  void RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD) override;

 private:
  struct Button {
    bool held = false, down = false, up = false;
  };
  enum class Change { Press, Release, Tap, Axis, ReleaseAll };
  struct Pending {
    Change change;
    std::string key;
    float value = 0;
  };
  static std::string Key(std::string_view action);
  void InstallHook();

  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, int, std::less<>> bindings_;
  std::vector<Pending> pending_;
  std::vector<ChestNavigationCall> chestCalls_;
  int samples_ = 0;
  engine::Engine::HookId hook_ = 0;
  engine::Engine::HookId resetListener_ = 0;
};
