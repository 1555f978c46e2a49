#include "interactables/base_interactable.h"

#include "core/run_state/run_state.h"
#include "interactables/detect_interactables.h"
#include "progression/challenges_tracker.h"

void Outline::OnEnable() {
  renderers_.clear();
  for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>(true)) renderers_.emplace_back(r);
  Apply(true);
}

void Outline::LateUpdate() { Apply(true); }

void Outline::OnDisable() {
  Apply(false);
  renderers_.clear();
}

void Outline::Apply(bool on) {
  for (const engine::Handle<engine::Renderer>& h : renderers_) {
    engine::Renderer* r = h.get();
    if (!r) continue;
    r->outline.enabled = on && outlineMode != Mode::OutlineHidden;
    r->outline.color = outlineColor;
    r->outline.width = outlineWidth;
  }
}

void BaseInteractable::Start() {
  const engine::Transform& t = transform();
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
    if (detector->currentInteractable.get() == this) detector->StopHover();
  }
}

void BaseInteractable::StartHover(DetectInteractables* detector) {
  if (outline) return;
  detectInteractables = detector;
  if (!showOutline) return;
  Outline* o = gameObject().AddComponent<Outline>();
  o->outlineMode = Outline::Mode::OutlineVisible;
  o->outlineColor = GetColor();
  o->outlineWidth = outlineWidth;
  outline = o;
}

void BaseInteractable::RefreshInteractable() {
  if (DetectInteractables* detector = detectInteractables.get()) detector->RefreshPrompt(*this);
  if (Outline* o = outline.get()) o->outlineColor = GetColor();
}

void BaseInteractable::StopHover() {
  detectInteractables.Reset();
  if (Outline* o = outline.get()) engine::Destroy(o);
  outline.Reset();
}
