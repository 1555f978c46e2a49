#pragma once
// The interactables that move the run forward: the boss altar summons the stage's bosses and,
// once every one of them is gone, pulls the stage's experience to the player and shows the
// next-stage portal when the run goes on; the portal loads the next stage; the last stage's final
// altar takes the player to the final-boss stage, and the final portal there ends the run in
// victory. The run's flow lives above the interactables: the run layer installs PortalServices.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "enemies/spawning/summoner_controller.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"
#include "interactables/base_interactable.h"

class Enemy;

struct PortalServices {
  // Every experience pickup of the stage flies to the player.
  static inline std::function<void()> pickupAllXp;
  QR_SCOPE(Process, pickupAllXp);
  // The map has a further stage and the run's tier reaches it.
  static inline std::function<bool()> nextStagePortalAllowed;
  QR_SCOPE(Process, nextStagePortalAllowed);
  // The HUD's objective arrow at a target (offset, hide distance, timeout, scale).
  static inline std::function<void(engine::Transform&, engine::Vector3, float, float, float)> pointArrow;
  QR_SCOPE(Process, pointArrow);
  // The game manager's scripted-sequence flag.
  static inline std::function<void(bool)> setCutscene;
  QR_SCOPE(Process, setCutscene);
  // The player's teleport-out; whether the player is dead.
  static inline std::function<void()> teleportPlayerOut;
  QR_SCOPE(Process, teleportPlayerOut);
  static inline std::function<bool()> playerIsDead;
  QR_SCOPE(Process, playerIsDead);
  static inline std::function<void()> loadNextStage;
  QR_SCOPE(Process, loadNextStage);
  static inline std::function<void()> loadFinalStage;
  QR_SCOPE(Process, loadFinalStage);
  // The end of a won run: the screen transition's middle step (player camera off, circling camera
  // on, HUD off), the records and saves, and the end screen's statistics page.
  static inline std::function<void(std::function<void()> middle)> startTransition;
  QR_SCOPE(Process, startTransition);
  static inline std::function<void(engine::GameObject* cameraCircling)> switchToCirclingCamera;
  QR_SCOPE(Process, switchToCirclingCamera);
  static inline std::function<void(int kills)> recordFinishedRun;
  QR_SCOPE(Process, recordFinishedRun);
  static inline std::function<void()> showEndStats;
  QR_SCOPE(Process, showEndStats);
  static void Reset();
};

// A shrine whose use adds a boss curse (the altar shows its curse effect after one was used).
class InteractableShrineCursed : public BaseInteractable {
 public:
  static inline const std::string debugName = "Boss Curses";
  engine::Handle<engine::GameObject> minimapIcon, alertIcon;
  bool done = false;
  engine::Handle<engine::GameObject> impactFx, constantFx;
  bool Interact() override;
  std::string GetInteractString() override;
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};

class InteractableBossSpawner : public BaseInteractable {
 public:
  static constexpr float bossDistance = 7;  // bosses appear this far beyond the altar

  engine::Handle<engine::GameObject> minimapIcon;
  // The summoned bosses; none until a summon succeeded.
  std::optional<std::vector<engine::Handle<Enemy>>> bossEnemies;
  static inline engine::Event<> A_BossSpawned;
  QR_SCOPE(Process, A_BossSpawned);
  static inline engine::Event<bool>& A_BossDefeated = SummonerController::A_BossDefeated;
  static inline engine::Event<int> A_NumBossesDefeated;
  QR_SCOPE(Process, A_NumBossesDefeated);
  engine::Handle<engine::GameObject> preventObjectsSpawningHere;
  engine::Handle<engine::GameObject> portal;
  int numBossesDefeated = 0;
  engine::Handle<engine::GameObject> bossCurseFx;

  bool Interact() override;
  std::string GetInteractString() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnEnemyReleased(Enemy* enemy);
  void OnInteracted(BaseInteractable* interactable, bool result);
  bool subscribed_ = false;
};

class InteractablePortal : public BaseInteractable {
 public:
  static constexpr float leaveDelay = 2;
  bool done = false;
  bool restarted = false;

  bool Interact() override;
  std::string GetInteractString() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine Leave();
  void OnNewRunStarted() { restarted = true; }
  bool subscribed_ = false;
};

class InteractableBossSpawnerFinal : public BaseInteractable {
 public:
  bool done = false;
  engine::Handle<engine::GameObject> preventObjectsSpawningHere;

  bool Interact() override;
  std::string GetInteractString() override;
  // Only the placement blocker goes: no prompt offset, no "no_items" rule, no debug spawn.
  void Start() override;

 private:
  engine::Routine Leave();
};

class InteractablePortalFinal : public BaseInteractable {
 public:
  bool done = false;
  engine::Handle<engine::GameObject> cameraCircling;
  static constexpr float transitionTime = 0.5f, transitionDelay = 0.5f, statsDelay = 3;

  bool Interact() override;
  std::string GetInteractString() override;

 private:
  engine::Routine Finish();
};

// The prompt of the altars and portals, from "Game_Interactables".
std::string InteractablePrompt(const char* key);
