#include "interactables/crypt_interactables.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"

bool InteractableCryptLeave::Interact() {
  hasInteracted = true;
  float cryptTime = MyTime::cryptTimer;
  RunState::StopDungeon();
  if (dungeonType == EDungeonType::Normal) A_FirstDungeonCompleted.Raise(cryptTime);
  return true;
}
