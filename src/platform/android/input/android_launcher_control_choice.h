#pragma once
// The touch-controls choice the launcher passes in the launch intent ("quillrun_launcher_touch_mode":
// 0 off, 1 on). Once the saves are loaded it is written into `touch_controls`, the settings file is
// saved and the launcher is told it was taken over. Applied at most once per process.

class AndroidLauncherControlChoice {
 public:
  static constexpr const char* kExtra = "quillrun_launcher_touch_mode";

  // The launcher's choice: 0 or 1, -1 for none or already applied (process scope; Reset).
  static inline int choice = -1;

  // The start-up hook (before the first scene): reads the extra and, for 0 or 1, waits for the
  // saves (or applies at once when they are loaded). A failing bridge ends it with nothing applied.
  static void Install();
  // Writes the choice when the settings are there; without them it stays subscribed for the next
  // announcement.
  static void Apply();
  // Forgets the choice and its subscription (a new process, for tests).
  static void Reset();
};
