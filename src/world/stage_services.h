#pragma once
// What stage generation and the spawn portal ask of the layers above them: the run's map and
// stage, the stage's game manager, player, camera and HUD, the settings and the controller rumble.
// The run layer installs every hook when it builds a stage scene; until then each answers as a
// stage without those objects would (no map, nothing to spawn, nothing shown).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "engine/math/math.h"

class IStatusEffectTarget;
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
  // The stage player's feet and its body's velocity; none / zero without a player.
  static inline std::function<std::optional<engine::Vector3>()> playerFeet;
  static inline std::function<engine::Vector3()> playerVelocity;
  // The stage player's health (damage and max hp); none without a player or inventory.
  static inline std::function<IStatusEffectTarget*()> playerHealth;
  // The player's movement hears that a tornado holds it.
  static inline std::function<void()> touchingTornado;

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

  // An effect template by its content name (splashes); none for an unknown name.
  static inline std::function<engine::GameObject*(std::string_view)> effectTemplate;

  // Effects: a controller rumble (motor, intensity, seconds).
  static inline std::function<void(int, float, float)> shakeController;

  // The crypt's leave markers: where leaving puts the player.
  static inline std::function<void(engine::GameObject*, engine::Vector3 position, engine::Vector3 dir,
                                   engine::Vector3 cameraDir)>
      setCryptTeleport;
  // The crypt's end piece: its leave door (found among its children, activated, given the crypt's
  // kind, EDungeonType as a number); none when the piece has none.
  static inline std::function<engine::GameObject*(engine::GameObject& endPiece, int dungeonType)>
      setUpCryptLeave;

  // Stage population. A template by name from the layers above (shrines, pots and the like); the
  // stage's own props and rails are found without it.
  static inline std::function<engine::GameObject*(std::string_view)> findTemplate;
  static inline std::function<int()> enableSilverPots;   // cfGameSettings.enable_silver_pots (1 without settings)
  static inline std::function<int()> extraPotsSmall;     // the Pumpkin's extras (0 without it)
  static inline std::function<int()> extraPotsBig;
  static inline std::function<int()> extraShrines;       // the Beacon's extra charge shrines
  static inline std::function<float()> chestIncreaseStat;  // PlayerStats ChestIncreaseMultiplier (1)
  static inline std::function<float()> lifetimeRuns;       // the lifetime statistic "runs" (0)
  static inline std::function<bool(const engine::GameObject&)> containsCursedShrine;
  static inline std::function<bool(const std::string&)> isAchievementDone;
  static inline std::function<engine::GameObject*()> bananaQuestTemplate;

  // Wrappers with the defaults above.
  static engine::GameObject* FindTemplate(std::string_view name);
  static int EnableSilverPots() { return enableSilverPots ? enableSilverPots() : 1; }
  static int ExtraPotsSmall() { return extraPotsSmall ? extraPotsSmall() : 0; }
  static int ExtraPotsBig() { return extraPotsBig ? extraPotsBig() : 0; }
  static int ExtraShrines() { return extraShrines ? extraShrines() : 0; }
  static float ChestIncreaseStat() { return chestIncreaseStat ? chestIncreaseStat() : 1.0f; }
  static float LifetimeRuns() { return lifetimeRuns ? lifetimeRuns() : 0.0f; }
  static bool ContainsCursedShrine(const engine::GameObject& t) { return containsCursedShrine && containsCursedShrine(t); }
  static bool IsAchievementDone(const std::string& n) { return isAchievementDone && isAchievementDone(n); }
  static engine::GameObject* BananaQuestTemplate() { return bananaQuestTemplate ? bananaQuestTemplate() : nullptr; }
  static const MapData* CurrentMap() { return currentMap ? currentMap() : nullptr; }
  static const StageData* CurrentStage() { return currentStage ? currentStage() : nullptr; }
  static bool IsFirstStage() { return isFirstStage && isFirstStage(); }
  static bool IsLastStage() { return isLastStage && isLastStage(); }
  static int SkipPortalAnimation() { return skipPortalAnimation ? skipPortalAnimation() : 0; }
  static int GroundAndObjectsMask() { return groundAndObjectsMask ? groundAndObjectsMask() : ~0; }
  static bool HasHud() { return hasHud && hasHud(); }
  static engine::GameObject* PlayerObject() { return playerObject ? playerObject() : nullptr; }
  static std::optional<engine::Vector3> PlayerFeet() { return playerFeet ? playerFeet() : std::nullopt; }
  static engine::Vector3 PlayerVelocity() { return playerVelocity ? playerVelocity() : engine::Vector3::zero; }
  static IStatusEffectTarget* PlayerHealth() { return playerHealth ? playerHealth() : nullptr; }
  static engine::GameObject* EffectTemplate(std::string_view name) {
    return effectTemplate && !name.empty() ? effectTemplate(name) : nullptr;
  }
  template <class F, class... A>
  static void Call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
  }

  // Back to the not-installed state.
  static void Reset();
};
