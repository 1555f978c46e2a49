/*
 * Drives reward kinds from queue to window, one at a time. AddEncounter pops at once only when
 * nothing is in progress, RewardFinished closes the active window and pops the next kind, and
 * OnPortalClosed releases the kinds held back during a teleport. encounterInProgress is the gate
 * between these calls: set when a kind is popped, cleared when it finishes or has no window.
 * Level-ups arrive as events and either join the queue or are settled without a window.
 */
#include "ui/hud/encounter_windows.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/log/log.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/upgrade_picker.h"
#include "world/spawn_player_portal.h"

namespace {

// Without saves or a config the player chooses. With automatic choice on and
// auto_select_after_level at 10, a level-up from 9 is chosen by hand and one from 10 is automatic.
bool ChosenByHand(int levelBefore) {
  const SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return true;
  const auto& game = saves->config->cfGameSettings;
  return !(game.auto_select_upgrades == 1 && static_cast<float>(levelBefore) >= game.auto_select_after_level);
}

}  // namespace

bool EncounterWindows::QueueEncountersForNextMap() {
  return playerExists && playerExists() && playerIsTeleporting && playerIsTeleporting();
}

bool EncounterWindows::IsPlayerMaxed() { return playerIsMaxed && playerIsMaxed(); }

engine::Handle<BaseEncounterWindow> EncounterWindows::WindowFor(EEncounter type) const {
  switch (type) {
    case EEncounter::ChestNormal:
    case EEncounter::ChestFree:
    case EEncounter::ChestEvil:
    case EEncounter::ChestFreeCrypt:
    case EEncounter::ChestGhost:
      return chestWindow;
    case EEncounter::Levelup:
    case EEncounter::Moai:
    case EEncounter::ShadyGuy:
      return levelupScreen;
    case EEncounter::Microwave:
      return microwaveWindow;
    // A kind not listed above lands here, a newly added one included.
    default:
      return genericEncounterWindow;
  }
}

void EncounterWindows::AddEncounter(EEncounter rewardWindowType) {
  if (QueueEncountersForNextMap()) {
    // The queue is static, so its entries outlive this component and can be opened by the next
    // stage's one.
    nextMapQueue.push_back(rewardWindowType);
    return;
  }
  rewardQueue.push_back(rewardWindowType);
  if (!encounterInProgress) PopReward();
}

void EncounterWindows::PopReward() {
  // A window that cannot open finishes its reward at once, so the next one opens or play resumes.
  while (true) {
    // Returns before anything is popped, so the kinds stay queued. A missing playerIsDead hook
    // counts as alive.
    if (!playerExists || !playerExists() || (playerIsDead && playerIsDead())) return;
    if (rewardQueue.empty()) return;
    // Set before Open, so an AddEncounter made while the window opens only queues its kind.
    encounterInProgress = true;
    const EEncounter type = rewardQueue.front();
    rewardQueue.pop_front();
    engine::Handle<BaseEncounterWindow> window = WindowFor(type);
    if (!window) {
      engine::Log::Error("Reward window for encounter {0} is not set; the reward is skipped", engine::EnumToString(type));
      encounterInProgress = false;
      closedEncounterThisFrame = true;
      if (!rewardQueue.empty()) continue;
      MyTime::Unpause();
      A_WindowClosed.Raise();
      return;
    }
    // Must be set before Open, because RewardFinished does nothing without an active window.
    activeEncounterWindow = window;
    MyTime::Pause();
    window->Open(type);
    A_WindowOpened.Raise();
    return;
  }
}

void EncounterWindows::RewardFinished() {
  // Makes a second call for the same reward harmless.
  if (!activeEncounterWindow) return;
  engine::Handle<BaseEncounterWindow> window = activeEncounterWindow;
  // The gate is still closed here, so a reward added from OnClose waits in the queue instead of
  // opening inside this call.
  window->OnClose();
  activeEncounterWindow = {};
  encounterInProgress = false;
  closedEncounterThisFrame = true;
  // Drops leading level-ups for a maxed player but keeps the last entry: Levelup, Levelup,
  // ChestNormal becomes ChestNormal, and three Levelups become one.
  while (rewardQueue.size() > 1 && rewardQueue.front() == EEncounter::Levelup && IsPlayerMaxed())
    rewardQueue.pop_front();
  if (!rewardQueue.empty()) {
    PopReward();
    // PopReward may open nothing (no live player); the queue then waits with the clock paused as
    // the finished window left it, and the next AddEncounter or portal opens it.
    return;
  }
  MyTime::Unpause();
  A_WindowClosed.Raise();
}

void EncounterWindows::OnLevelUp(int level) {
  if (IsPlayerMaxed()) {
    currentLevel = level;
    return;
  }
  // Decided once, from the level before the jump, for the whole jump: from 3 to 5 the loop runs
  // for 3 and 4 with the same answer.
  const bool byHand = ChosenByHand(currentLevel);
  for (int i = currentLevel; i < level; ++i) {
    const bool levelupOpen = activeEncounterWindow && activeEncounterWindow == levelupScreen;
    if (byHand || levelupOpen) {
      AddEncounter(EEncounter::Levelup);
    } else {
      // Tested before each pick, since an earlier pass may have maxed the player.
      if (IsPlayerMaxed()) break;
      UpgradePicker::AutoSelectUpgrade();
    }
  }
  currentLevel = level;
}

void EncounterWindows::OnInventoryInitialized(PlayerInventory* inventory) {
  (void)inventory;
  if (std::optional<int> level = RunState::StageCharacterLevel()) currentLevel = *level;
}

void EncounterWindows::OnGameOver() {
  rewardQueue.clear();
  nextMapQueue.clear();
}

void EncounterWindows::OnPortalClosed() {
  for (EEncounter e : nextMapQueue) rewardQueue.push_back(e);
  nextMapQueue.clear();
  if (!encounterInProgress && !rewardQueue.empty()) PopReward();
}

void EncounterWindows::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  // A hook that is still null here is not subscribed later, so both must be installed before
  // Awake.
  if (levelUpEvent) levelUpEvent->Add(this, &EncounterWindows::OnLevelUp);
  if (inventoryInitializedEvent) inventoryInitializedEvent->Add(this, &EncounterWindows::OnInventoryInitialized);
  RunState::A_GameOver.Add(this, &EncounterWindows::OnGameOver);
  SpawnPlayerPortal::A_PortalClosed.Add(this, &EncounterWindows::OnPortalClosed);
}

void EncounterWindows::Start() {
  if (std::optional<int> level = RunState::StageCharacterLevel()) currentLevel = *level;
}

void EncounterWindows::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  if (levelUpEvent) levelUpEvent->Remove(this, &EncounterWindows::OnLevelUp);
  if (inventoryInitializedEvent) inventoryInitializedEvent->Remove(this, &EncounterWindows::OnInventoryInitialized);
  RunState::A_GameOver.Remove(this, &EncounterWindows::OnGameOver);
  SpawnPlayerPortal::A_PortalClosed.Remove(this, &EncounterWindows::OnPortalClosed);
}
