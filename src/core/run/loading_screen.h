#pragma once
// The loading scene's progress screen. While it loads a stage, the transition screen skips its own
// start-up fade.
class LoadingScreen {
 public:
  static inline const char* sceneName = "GeneratedMap";
  static inline const char* finalMapName = "FinalBossMap";
  static inline bool isLoading = false;
};
