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
#include "engine/core/scope.h"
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
  QR_SCOPE(Process, currentMap);
  static inline std::function<const StageData*()> currentStage;
  QR_SCOPE(Process, currentStage);
  static inline std::function<bool()> isFirstStage;
  QR_SCOPE(Process, isFirstStage);
  static inline std::function<bool()> isLastStage;
  QR_SCOPE(Process, isLastStage);
  // cfGameSettings.skip_portal_animation (0 when there are no settings).
  static inline std::function<int()> skipPortalAnimation;
  QR_SCOPE(Process, skipPortalAnimation);

  // The stage's game manager.
  static inline std::function<int()> groundAndObjectsMask;  // all layers when not installed
  QR_SCOPE(Process, groundAndObjectsMask);
  static inline std::function<void()> createInstances;
  QR_SCOPE(Process, createInstances);
  static inline std::function<void()> startPlaying;
  QR_SCOPE(Process, startPlaying);
  static inline std::function<void(bool)> setCutscene;
  QR_SCOPE(Process, setCutscene);
  static inline std::function<void(float)> startDungeon;
  QR_SCOPE(Process, startDungeon);

  // The player.
  static inline std::function<engine::GameObject*()> playerObject;
  QR_SCOPE(Process, playerObject);
  static inline std::function<void(engine::Vector3 position, engine::Vector3 direction)> spawnPlayer;
  QR_SCOPE(Process, spawnPlayer);
  static inline std::function<void(bool)> pauseInventory;
  QR_SCOPE(Process, pauseInventory);
  static inline std::function<void(bool)> forceMovingAnimation;
  QR_SCOPE(Process, forceMovingAnimation);
  // The spawn view direction (yaw of the vector, pitch 0).
  static inline std::function<void(engine::Vector3)> setSpawnDirection;
  QR_SCOPE(Process, setSpawnDirection);
  // The stage player's feet and its body's velocity; none / zero without a player.
  static inline std::function<std::optional<engine::Vector3>()> playerFeet;
  QR_SCOPE(Process, playerFeet);
  static inline std::function<engine::Vector3()> playerVelocity;
  QR_SCOPE(Process, playerVelocity);
  // The stage player's health (damage and max hp); none without a player or inventory.
  static inline std::function<IStatusEffectTarget*()> playerHealth;
  QR_SCOPE(Process, playerHealth);
  // The player's movement hears that a tornado holds it.
  static inline std::function<void()> touchingTornado;
  QR_SCOPE(Process, touchingTornado);

  // The player camera.
  static inline std::function<void(engine::Transform*)> startPortalCamera;
  QR_SCOPE(Process, startPortalCamera);
  static inline std::function<void()> stopPortalCamera;
  QR_SCOPE(Process, stopPortalCamera);
  static inline std::function<void()> focusPlayer;
  QR_SCOPE(Process, focusPlayer);
  static inline std::function<void(engine::Vector3 position, engine::Vector3 lookAt)> placeCamera;
  QR_SCOPE(Process, placeCamera);

  // The HUD root; the bars and the title only when it exists.
  static inline std::function<bool()> hasHud;
  QR_SCOPE(Process, hasHud);
  static inline std::function<void()> showCinematicBarsAtOnce;
  QR_SCOPE(Process, showCinematicBarsAtOnce);
  static inline std::function<void()> hideCinematicBars;
  QR_SCOPE(Process, hideCinematicBars);
  static inline std::function<void()> startStageTitle;
  QR_SCOPE(Process, startStageTitle);
  static inline std::function<void(engine::Mesh*, engine::Color)> setMinimapMesh;
  QR_SCOPE(Process, setMinimapMesh);
  static inline std::function<void(engine::Vector3)> setMinimapScale;
  QR_SCOPE(Process, setMinimapScale);

  // An effect template by its content name (splashes); none for an unknown name.
  static inline std::function<engine::GameObject*(std::string_view)> effectTemplate;
  QR_SCOPE(Process, effectTemplate);

  // Effects: a controller rumble (motor, intensity, seconds).
  static inline std::function<void(int, float, float)> shakeController;
  QR_SCOPE(Process, shakeController);

  // The crypt's leave markers: where leaving puts the player.
  static inline std::function<void(engine::GameObject*, engine::Vector3 position, engine::Vector3 dir,
                                   engine::Vector3 cameraDir)>
      setCryptTeleport;
  QR_SCOPE(Process, setCryptTeleport);
  // The crypt's end piece: its leave door (found among its children, activated, given the crypt's
  // kind, EDungeonType as a number); none when the piece has none.
  static inline std::function<engine::GameObject*(engine::GameObject& endPiece, int dungeonType)>
      setUpCryptLeave;
  QR_SCOPE(Process, setUpCryptLeave);

  // Stage population. A template by name from the layers above (shrines, pots and the like); the
  // stage's own props and rails are found without it.
  static inline std::function<engine::GameObject*(std::string_view)> findTemplate;
  QR_SCOPE(Process, findTemplate);
  static inline std::function<int()> enableSilverPots;   // cfGameSettings.enable_silver_pots (1 without settings)
  QR_SCOPE(Process, enableSilverPots);
  static inline std::function<int()> extraPotsSmall;     // the Pumpkin's extras (0 without it)
  QR_SCOPE(Process, extraPotsSmall);
  static inline std::function<int()> extraPotsBig;
  QR_SCOPE(Process, extraPotsBig);
  static inline std::function<int()> extraShrines;       // the Beacon's extra charge shrines
  QR_SCOPE(Process, extraShrines);
  static inline std::function<float()> chestIncreaseStat;  // PlayerStats ChestIncreaseMultiplier (1)
  QR_SCOPE(Process, chestIncreaseStat);
  static inline std::function<float()> lifetimeRuns;       // the lifetime statistic "runs" (0)
  QR_SCOPE(Process, lifetimeRuns);
  static inline std::function<bool(const engine::GameObject&)> containsCursedShrine;
  QR_SCOPE(Process, containsCursedShrine);
  static inline std::function<bool(const std::string&)> isAchievementDone;
  QR_SCOPE(Process, isAchievementDone);
  static inline std::function<engine::GameObject*()> bananaQuestTemplate;
  QR_SCOPE(Process, bananaQuestTemplate);
  // MusicController.RefreshFilter: the music's low-pass filter looks again at what muffles it.
  static inline std::function<void()> refreshMusicFilter;
  QR_SCOPE(Process, refreshMusicFilter);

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
  static void RefreshMusicFilter() {
    if (refreshMusicFilter) refreshMusicFilter();
  }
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
