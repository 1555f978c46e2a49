#pragma once
// The loading scene's progress screen: it loads the stage scene (or the final-boss scene)
// asynchronously, shows the progress on its bar, and loads synchronously once the load has taken
// longer than loadTimeLimit seconds. While it is loading, the transition screen skips its own
// start-up fade.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/core.h"
#include "engine/routines/routines.h"

class LoadingScreen : public engine::Component {
 public:
  static inline const char* sceneName = "GeneratedMap";
  static inline const char* finalMapName = "FinalBossMap";
  static inline bool isLoading = false;
  static constexpr float loadTimeLimit = 30;  // seconds of engine frame time

  // How the asynchronous load is started; tests may hold a load back here.
  static inline std::function<std::shared_ptr<engine::AsyncOperation>(const std::string&)> beginLoad;

  engine::Handle<engine::Transform> loadingBar;  // scaled horizontally with the progress (configured)
  std::optional<std::string> t_loading;          // the caption, when the scene has one (configured)

  void Start() override;
  void OnDisable() override { isLoading = false; }
  void OnDestroy() override { isLoading = false; }

  // Loads the target scene at once.
  void LoadInstant();

  // The scene this screen loads: the final-boss scene while that stage is played.
  static std::string Target();

 private:
  engine::Routine Load();
};
