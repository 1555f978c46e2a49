#pragma once
// The player's controller bindings, one stored button per action under
// "quillrun.android.gamepad." + the action's name.
#include <map>
#include <string>
#include <string_view>

class AndroidControllerBindings {
 public:
  static constexpr const char* keyPrefix = "quillrun.android.gamepad.";

  // Loads the stored bindings on first use; false and -1 when the action has none.
  static bool TryGet(std::string_view action, int& button);
  static void Set(std::string_view action, int button);
  // Forgets what was loaded, so the next read goes back to the store.
  static void Reload() { loaded_ = false; }

 private:
  static void EnsureLoaded();
  static inline bool loaded_ = false;
  static inline std::map<std::string, int, std::less<>> bindings_;
};
