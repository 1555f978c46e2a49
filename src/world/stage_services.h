#pragma once
// What stage generation and the spawn portal ask of the layers above them: the run's map and
// stage, the stage's game manager, player, camera and HUD, the settings and the controller rumble.
// The run layer installs every hook when it builds a stage scene; until then each answers as a
// stage without those objects would (no map, nothing to spawn, nothing shown).
#include <functional>

#include "engine/core/core.h"
#include "engine/math/math.h"

class MapData;
struct StageData;
namespace engine {
class Mesh;
}

struct StageServices {
  // The run.
  static inline std::function<const MapData*()> currentMap;
  static inline std::function<const StageData*()> currentStage;
  static inline std::function<bool()> isFirstStage;
  static inline std::function<bool()> isLastStage;
  // cfGameSettings.skip_portal_animation (0 when there are no settings).
  static inline std::function<int()> skipPortalAnimation;

  // The stage's game manager.
  static inline std::function<int()> groundAndObjectsMask;  // all layers when not installed
  static inline std::function<void()> createInstances;
  static inline std::function<void()> startPlaying;
  static inline std::function<void(bool)> setCutscene;
  static inline std::function<void(float)> startDungeon;

  // The player.
  static inline std::function<engine::GameObject*()> playerObject;
  static inline std::function<void(engine::Vector3 position, engine::Vector3 direction)> spawnPlayer;
  static inline std::function<void(bool)> pauseInventory;
  static inline std::function<void(bool)> forceMovingAnimation;
  // The spawn view direction (yaw of the vector, pitch 0).
  static inline std::function<void(engine::Vector3)> setSpawnDirection;

  // The player camera.
  static inline std::function<void(engine::Transform*)> startPortalCamera;
  static inline std::function<void()> stopPortalCamera;
  static inline std::function<void()> focusPlayer;
  static inline std::function<void(engine::Vector3 position, engine::Vector3 lookAt)> placeCamera;

  // The HUD root; the bars and the title only when it exists.
  static inline std::function<bool()> hasHud;
  static inline std::function<void()> showCinematicBarsAtOnce;
  static inline std::function<void()> hideCinematicBars;
  static inline std::function<void()> startStageTitle;
  static inline std::function<void(engine::Mesh*, engine::Color)> setMinimapMesh;
  static inline std::function<void(engine::Vector3)> setMinimapScale;

  // Effects: a controller rumble (motor, intensity, seconds).
  static inline std::function<void(int, float, float)> shakeController;

  // The crypt's leave markers: where leaving puts the player.
  static inline std::function<void(engine::GameObject*, engine::Vector3 position, engine::Vector3 dir,
                                   engine::Vector3 cameraDir)>
      setCryptTeleport;

  // Wrappers with the defaults above.
  static const MapData* CurrentMap() { return currentMap ? currentMap() : nullptr; }
  static const StageData* CurrentStage() { return currentStage ? currentStage() : nullptr; }
  static bool IsFirstStage() { return isFirstStage && isFirstStage(); }
  static bool IsLastStage() { return isLastStage && isLastStage(); }
  static int SkipPortalAnimation() { return skipPortalAnimation ? skipPortalAnimation() : 0; }
  static int GroundAndObjectsMask() { return groundAndObjectsMask ? groundAndObjectsMask() : ~0; }
  static bool HasHud() { return hasHud && hasHud(); }
  static engine::GameObject* PlayerObject() { return playerObject ? playerObject() : nullptr; }
  template <class F, class... A>
  static void Call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
  }

  // Back to the not-installed state.
  static void Reset();
};
