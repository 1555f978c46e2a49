/*
 * Runs the notice as a small state machine in Update, with elapsed_ reset on entering each timed
 * phase. OnSavesLoaded leaves Idle only if the saves report that the notice has not been accepted;
 * Confirm stores the acceptance and hides the window. The hooks in saves must be installed before
 * Start, which subscribes only to an event that is already there.
 */
#include "ui/menus/photosens_warning.h"

#include "engine/loop/loop.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/selection_arrow.h"

void PhotosensWarning::Start() {
  // The saves may have loaded before this object started, so their state is asked for as well as
  // awaited. The Idle check in OnSavesLoaded keeps a second signal from restarting a running
  // notice.
  if (saves.loaded && saves.loaded()) OnSavesLoaded();
  if (saves.savesLoaded) {
    engine::Handle<PhotosensWarning> self = this;
    token_ = saves.savesLoaded->AddLambda([self] {
      if (PhotosensWarning* w = self.get()) w->OnSavesLoaded();
    });
  }
}

void PhotosensWarning::OnDestroy() {
  if (saves.savesLoaded && token_) saves.savesLoaded->RemoveToken(token_);
}

void PhotosensWarning::OnSavesLoaded() {
  if (phase_ != Phase::Idle || !saves.accepted) return;
  std::optional<bool> accepted = saves.accepted();
  if (!accepted || *accepted) return;
  phase_ = Phase::Waiting;
  elapsed_ = 0;
}

void PhotosensWarning::Update() {
  if (phase_ == Phase::Idle || phase_ == Phase::Done) return;
  elapsed_ += engine::Time::unscaledDeltaTime();
  if (phase_ == Phase::Waiting) {
    if (elapsed_ < 0.5f) return;
    // Nothing behind the notice stays highlighted.
    ButtonManager::SetNull();
    if (AlwaysUi* root = AlwaysUi::Instance)
      if (SelectionArrow* arrow = root->selectionArrow.get()) arrow->Hide();
    if (!window || !cg) {
      phase_ = Phase::Done;
      return;
    }
    window->SetActive(true);
    cg->alpha = 0;
    phase_ = Phase::Fading;
    elapsed_ = 0;
    return;
  }
  if (phase_ == Phase::Fading) {
    float t = engine::Mathf::Clamp01(elapsed_ / 0.55f);
    // Eases in and out: t of 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875.
    if (engine::CanvasGroup* g = cg.get()) g->alpha = t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    if (elapsed_ < 0.55f) return;
    phase_ = Phase::Holding;
    elapsed_ = 0;
    return;
  }
  if (phase_ == Phase::Holding && elapsed_ >= 0.8f) {
    phase_ = Phase::Done;
    if (MyButton* b = btn.get()) {
      b->gameObject().SetActive(true);
      ButtonManager::ForceHoverButton(b);
    }
  }
}

void PhotosensWarning::Confirm() {
  if (saves.acceptAndSave) saves.acceptAndSave();
  if (engine::GameObject* w = window.get()) w->SetActive(false);
}
