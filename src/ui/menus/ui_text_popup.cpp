/*
 * Drives one reusable floating text through fade in, hold, fade out and hide. SetText restarts the
 * whole cycle, two delayed calls move it on, and Update animates alpha, height and scale from the
 * shared timer and flag.
 */
#include "ui/menus/ui_text_popup.h"

#include "engine/loop/loop.h"
#include "engine/routines/routines.h"

void UiTextPopup::SetText(const std::string& text, engine::Vector3 position, engine::Color color, float scale) {
  engine::GameObject* p = parent.get();
  if (!p) return;
  p->SetActive(true);
  upSpeed = 70;
  p->transform().SetPosition(position);
  if (engine::Label* l = t_text.get()) {
    // A new text replaces the one on show, so every animated value is set back here.
    l->color = color;
    l->SetText(text);
  }
  fadeTimer = 0;
  fading = false;
  desiredScale = {scale, scale, scale};
  p->transform().SetLocalScale(engine::Vector3::zero);
  // Calls still pending from the previous text would otherwise fade or hide the new one too early.
  CancelInvoke();
  // Real time: the popup runs while the game is paused.
  Invoke("StartFade", startFadeTime * engine::Time::timeScale());
}

void UiTextPopup::StartFade() {
  // Alpha is 1 minus the timer from here on, so the timer must restart at 0 or the text would
  // vanish at once.
  fadeTimer = 0;
  fading = true;
  Invoke("HideObject", fadeTime * engine::Time::timeScale());
}

void UiTextPopup::HideObject() {
  if (engine::GameObject* p = parent.get()) p->SetActive(false);
}

void UiTextPopup::Update() {
  float dt = engine::Time::unscaledDeltaTime();
  // The timer is a share from 0 to 1, not seconds.
  if (fadeTimer < 1) fadeTimer = engine::Mathf::Clamp01(fadeTimer + dt / (fading ? fadeTime : fadeTime * 0.5f));
  if (engine::CanvasGroup* g = canvasGroup.get()) g->alpha = fading ? 1 - fadeTimer : fadeTimer;
  // Clamping the share keeps a long frame from overshooting: at 0.05 s the scale's 30 * 0.05 = 1.5
  // becomes 1 and lands exactly on the target.
  upSpeed += (0 - upSpeed) * engine::Mathf::Clamp01(2.5f * dt);
  engine::GameObject* p = parent.get();
  if (!p) return;
  p->transform().SetPosition(p->transform().position() + engine::Vector3{0, dt * upSpeed, 0});
  engine::Vector3 s = p->transform().localScale();
  p->transform().SetLocalScale(s + (desiredScale - s) * engine::Mathf::Clamp01(scaleSpeed * dt));
}
