#include "interactables/base_interactable.h"

#include "core/run_state/run_state.h"
#include "interactables/detect_interactables.h"
#include "progression/challenges_tracker.h"

void BaseInteractable::Start() {
  if (!RunState::IsMainMenu() && isItemSource &&
      ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS)) {
    transform().root().gameObject().SetActive(false);
  }
  // Raised also for an object switched off above, so its kind's total includes it.
  if (ShowInDebug()) A_DebugSpawn.Raise(GetDebugName());
}

void BaseInteractable::OnDestroy() {
  if (DetectInteractables* detector = hoveredBy_.get()) {
    if (detector->currentInteractable.get() == this) detector->StopHover();
  }
}

void BaseInteractable::StartHover(DetectInteractables* detector) { hoveredBy_ = detector; }

void BaseInteractable::StopHover() { hoveredBy_.Reset(); }
