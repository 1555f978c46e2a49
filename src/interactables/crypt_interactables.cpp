#include "interactables/crypt_interactables.h"

#include "core/run/game_manager.h"
#include "core/time/my_time.h"

bool InteractableCryptLeave::Interact() {
  hasInteracted = true;
  float cryptTime = MyTime::cryptTimer;
  if (GameManager* gm = GameManager::Instance.get()) gm->StopDungeon();
  if (dungeonType == EDungeonType::Normal) A_FirstDungeonCompleted.Raise(cryptTime);
  return true;
}

bool InteractablePortalFinal::Interact() {
  if (used) return false;
  used = true;
  gameObject().SetTag("Untagged");
  MyTime::Pause();
  if (GameManager* gm = GameManager::Instance.get()) gm->OnTeleportAway();
  return true;
}
