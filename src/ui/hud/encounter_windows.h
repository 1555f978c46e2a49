#pragma once
// The stage's reward-window queue (level-ups, chests, shrines, the microwave, the merchant).
//
// Rewards arrive faster than the player answers them, so a source only queues its kind; the queue
// opens one window at a time, pauses the game clock while any is open and resumes it once the last
// queued one is answered. The clock's pause is one flag: a window that resumes it in its own
// OnClose is paused again by the next PopReward within the same call.
//
// Rewards earned while the player teleports wait in the class-wide nextMapQueue until the next
// stage's spawn portal closes. Game over empties both queues but leaves an open window open.
//
// The player, its inventory and its experience live above the HUD; the run layer installs the
// hooks below at boot (without them there is no player, so nothing opens).
#include <deque>
#include <functional>
#include <vector>

#include "core/enums/encounter.h"
#include "engine/core/core.h"

class PlayerInventory;

// The contract of every reward window. A window ends its reward with EncounterWindows::RewardFinished
// on the stage's queue; it never closes itself.
class BaseEncounterWindow : public engine::Component {
 public:
  virtual void Open(EEncounter encounterType) = 0;
  // Hides the window; the queue calls it when the window's reward is finished.
  virtual void OnClose() = 0;
  // Only the generic encounter window takes an offer this way; the queue never calls it.
  virtual void ChooseOffer(int index) { (void)index; }
};

class EncounterWindows : public engine::Component {
 public:
  // ---- Hooks (installed by the run layer) -------------------------------------------------------
  static inline std::function<bool()> playerExists;        // the stage's player object exists
  static inline std::function<bool()> playerIsDead;
  static inline std::function<bool()> playerIsTeleporting; // MyPlayer::isTeleporting
  static inline std::function<bool()> playerIsMaxed;       // weapons and tomes all maxed
  // The experience's level-up and the player's inventory announcements (raised above the HUD).
  static inline engine::Event<int>* levelUpEvent = nullptr;
  static inline engine::Event<PlayerInventory*>* inventoryInitializedEvent = nullptr;

  // ---- Routing (scene configuration) -------------------------------------------------------------
  engine::Handle<BaseEncounterWindow> levelupScreen;
  engine::Handle<BaseEncounterWindow> genericEncounterWindow;
  engine::Handle<BaseEncounterWindow> chestWindow;
  engine::Handle<BaseEncounterWindow> itemPickWindow;  // nothing is routed to it
  engine::Handle<BaseEncounterWindow> microwaveWindow;
  engine::Handle<BaseEncounterWindow> activeEncounterWindow;

  std::deque<EEncounter> rewardQueue;
  bool closedEncounterThisFrame = false;
  int currentLevel = 0;
  bool encounterInProgress = false;  // from the moment a window is popped until it finishes

  static inline std::vector<EEncounter> nextMapQueue;
  static inline engine::Event<> A_WindowOpened;
  static inline engine::Event<> A_WindowClosed;  // the last queued window finished, clock resumed

  void AddEncounter(EEncounter rewardWindowType);
  void RewardFinished();
  bool HasEncounter() const { return encounterInProgress || closedEncounterThisFrame; }
  static bool QueueEncountersForNextMap();
  static bool IsPlayerMaxed();
  // The window a kind opens in (unset routes give none).
  engine::Handle<BaseEncounterWindow> WindowFor(EEncounter type) const;

  void OnLevelUp(int level);
  void OnInventoryInitialized(PlayerInventory* inventory);
  void OnGameOver();
  void OnPortalClosed();

  void Awake() override;
  void Start() override;
  void LateUpdate() override { closedEncounterThisFrame = false; }
  void OnDestroy() override;

 private:
  void PopReward();
  bool subscribed_ = false;
};
