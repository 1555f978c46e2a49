/*
 * Keeps an interactable and the detector hovering it in step: StartHover stores the detector and
 * may add an outline, RefreshInteractable updates both, and StopHover undoes both.
 */
#include "interactables/base_interactable.h"

#include "core/run_state/run_state.h"
#include "interactables/detect_interactables.h"
#include "progression/challenges_tracker.h"

void BaseInteractable::Start() {
  const engine::Transform& t = transform();
  // Computed once, so turning the object later does not turn the prompt's offset.
  textOffsetCalculated = t.right() * textOffset.x + t.up() * textOffset.y + t.forward() * textOffset.z;
  if (!RunState::IsMainMenu() && isItemSource &&
      ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS)) {
    transform().root().gameObject().SetActive(false);
  }
  // Raised also for an object switched off above, so its kind's total includes it.
  if (ShowInDebug()) A_DebugSpawn.Raise(GetDebugName());
}

void BaseInteractable::OnDestroy() {
  if (DetectInteractables* detector = detectInteractables.get()) {
    // Lets go of the detector's hover before this object is gone, unless it has already moved on
    // to another.
    if (detector->currentInteractable.get() == this) detector->StopHover();
  }
}

void BaseInteractable::StartHover(DetectInteractables* detector) {
  // An existing outline means the hover is already set up; a second one would be added otherwise.
  if (outline) return;
  detectInteractables = detector;
  if (!showOutline) return;
  Outline* o = gameObject().AddComponent<Outline>();
  o->SetOutlineMode(Outline::Mode::OutlineVisible);
  o->SetOutlineColor(GetColor());
  o->SetOutlineWidth(outlineWidth);
  outline = o;
}

void BaseInteractable::RefreshInteractable() {
  if (DetectInteractables* detector = detectInteractables.get()) detector->RefreshPrompt(*this);
  if (Outline* o = outline.get()) o->SetOutlineColor(GetColor());
}

void BaseInteractable::StopHover() {
  detectInteractables.Reset();
  if (Outline* o = outline.get()) engine::Destroy(o);
  outline.Reset();
}
