/*
 * Drives two notices from static events, both on unscaled time. An unlock puts a name into a
 * queue; Update then slides the panel in, holds it and slides it out, after which ShowNext either
 * loads the next name or hides the panel. A completed challenge instead restarts a single card
 * through Appear, at once or when focus returns, and Update plays its timeline forwards and then
 * backwards. Both classes subscribe in Awake and unsubscribe in OnDestroy, guarded by subscribed_.
 */
#include "ui/hud/achievement_popup.h"

#include <cmath>

#include "core/data/data_manager.h"
#include "core/data/progression_data.h"
#include "engine/loop/loop.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"
#include "ui/hud/icon_manager.h"

namespace {

// For x = 2u: x^2 / 2 below 1, else -((x - 1)(x - 3) - 1) / 2.
float QuadraticInOut(float u) {
  const float x = 2 * u;
  // The two halves meet at 0.5 when x is 1, so the motion has no jump: u = 0.25 gives 0.125 and u
  // = 0.75 gives 0.875.
  return x < 1 ? x * x / 2 : -((x - 1) * (x - 3) - 1) / 2;
}

void SetAlpha(engine::Image* image, float a) {
  if (!image) return;
  engine::Color c = image->color;
  c.a = a;
  image->color = c;
}

}  // namespace

// ---- Achievement panel --------------------------------------------------------------------------

void AchievementPopup::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  MyAchievements::A_Unlocked.Add(this, &AchievementPopup::OnAchievementUnlocked);
}

void AchievementPopup::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  MyAchievements::A_Unlocked.Remove(this, &AchievementPopup::OnAchievementUnlocked);
}

void AchievementPopup::Start() {
  if (engine::RectTransform* r = content.get()) {
    contentHeight = r->sizeDelta.y;
    // Place adds its offset to this height, so offset 0 is the resting place and contentHeight is
    // one full panel above it.
    restY_ = r->anchoredPosition.y;
  }
}

void AchievementPopup::OnAchievementUnlocked(const MyAchievement* achievement) {
  if (!achievement) return;
  // The name is stored instead of the pointer; ShowNext looks it up when its turn comes.
  queue.push_back(achievement->internalName);
  // A running routine finds the new name by itself once its current panel has slid out.
  if (!isAnimating) StartRoutine();
}

void AchievementPopup::StartRoutine() {
  engine::RectTransform* panel = content.get();
  // With no panel the names stay queued and isAnimating stays false, so the next unlock tries
  // again.
  if (!panel) return;
  panel->gameObject().SetActive(true);
  isAnimating = true;
  ShowNext();
}

void AchievementPopup::ShowNext() {
  std::shared_ptr<MyAchievement> next;
  // Names the data manager does not find are dropped here; with no data manager the loop empties
  // the whole queue and the routine ends.
  while (!queue.empty() && !next) {
    const std::string name = queue.front();
    queue.pop_front();
    next = DataManager::Instance ? DataManager::Instance->GetAchievement(name) : nullptr;
  }
  if (!next) {
    if (engine::RectTransform* panel = content.get()) panel->gameObject().SetActive(false);
    isAnimating = false;
    step_ = Step::Idle;
    return;
  }
  if (engine::Image* i = icon.get()) {
    IconManager* icons = IconManager::Instance.get();
    i->sprite = icons ? icons->GetIcon(next->GetIcon()) : nullptr;
  }
  if (engine::Label* l = t_title.get()) l->SetText(next->GetDisplayName());
  if (engine::Label* l = t_description.get()) l->SetText(next->GetUnlockRequirement());
  if (engine::AudioSource* s = sfx.get(); s && s->clip) s->Play();
  step_ = Step::In;
  clock_ = 0;
  Place(contentHeight);
}

void AchievementPopup::Place(float offset) {
  if (engine::RectTransform* r = content.get()) r->anchoredPosition = {r->anchoredPosition.x, restY_ + offset};
}

void AchievementPopup::Update() {
  if (step_ == Step::Idle) return;
  clock_ += engine::Time::unscaledDeltaTime();
  // A zero moveTime counts as finished, which also avoids the division.
  const float progress = moveTime > 0 ? clock_ / moveTime : 1;
  // Eased from 1 to 0. At progress 0.25 it is 0.875, so In stands at 0.875 of the height, while
  // Out uses 1 - down and stands at 0.125.
  const float down = engine::Mathf::Clamp01(1 - QuadraticInOut(engine::Mathf::Clamp01(progress)));
  switch (step_) {
    case Step::In:
      Place(contentHeight * down);
      if (clock_ >= moveTime) {
        Place(0);
        step_ = Step::Stay;
        clock_ = 0;
      }
      break;
    case Step::Stay:
      if (clock_ >= stayTime) {
        step_ = Step::Out;
        clock_ = 0;
      }
      break;
    case Step::Out:
      Place(contentHeight * (1 - down));
      if (clock_ >= moveTime) {
        Place(contentHeight);
        ShowNext();
      }
      break;
    default:
      break;
  }
}

// ---- Challenge card -----------------------------------------------------------------------------

float ChallengeCompletedUi::Elastic(float p) {
  if (p <= 0) return 0;
  if (p >= 1) return 1;
  // Starts at sin(-pi/2) + 1 = 0, overshoots to about 1.35 at p = 0.15 and ends within 0.001 of 1,
  // so the early returns above join on without a visible step.
  return std::pow(2.0f, -10 * p) * std::sin((p - 0.075f) * 2 * 3.14159265f / 0.3f) + 1;
}

void ChallengeCompletedUi::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  ChallengesTracker::A_ChallengeCompleted.Add(this, &ChallengeCompletedUi::OnChallengeCompleted);
}

void ChallengeCompletedUi::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  ChallengesTracker::A_ChallengeCompleted.Remove(this, &ChallengeCompletedUi::OnChallengeCompleted);
}

void ChallengeCompletedUi::OnChallengeCompleted(const ChallengeData* challenge) {
  if (!challenge) return;
  if (engine::Label* l = t_header.get()) l->SetText(challenge->GetDisplayName());
  // Set before Appear, which clears it. Without focus it stays set and Update calls Appear later;
  // several completions in the meantime give one card with the last name.
  waitingForFocus_ = true;
  if (engine::Application::isFocused()) Appear();
}

// Resets the fade, the scales and the timeline together, so a completion that arrives while the
// card is showing, or already on its way back, starts from the beginning.
void ChallengeCompletedUi::Appear() {
  waitingForFocus_ = false;
  if (engine::GameObject* c = content.get()) c->SetActive(true);
  if (engine::CanvasGroup* g = canvasGroup.get()) g->alpha = 1;
  SetAlpha(background.get(), 0);
  fadeFrom_ = 0;
  fadeTo_ = desiredAlpha;
  fadeDuration_ = fadeInTime;
  fadeClock_ = 0;
  if (engine::AudioSource* s = sfx.get(); s && s->clip) s->Play();
  if (engine::Transform* t = text.get()) t->SetLocalScale(engine::Vector3::zero);
  if (engine::Transform* t = challengeBox.get()) t->SetLocalScale(engine::Vector3::zero);
  animatorTime = 0;
  animatorSpeed = 0.8f;
  if (engine::GameObject* p = particles.get()) p->SetActive(true);
}

void ChallengeCompletedUi::Update() {
  if (waitingForFocus_ && engine::Application::isFocused()) Appear();
  engine::GameObject* card = content.get();
  if (!card || !card->activeSelf()) return;
  const float dt = engine::Time::unscaledDeltaTime();
  if (fadeDuration_ > 0 && fadeClock_ < fadeDuration_) {
    fadeClock_ = std::min(fadeDuration_, fadeClock_ + dt);
    SetAlpha(background.get(), fadeFrom_ + (fadeTo_ - fadeFrom_) * (fadeClock_ / fadeDuration_));
  }
  // Stays 0 until 0.1 on the timeline, then runs at half its speed: at 0.3, p is 0.1 and the scale
  // 1 - 0.9^20, about 0.88.
  const float p = engine::Mathf::Clamp01((animatorTime - 0.1f) * 0.5f);
  if (engine::Transform* t = text.get()) {
    const float s = 1 - std::pow(1 - p, 20.0f);
    t->SetLocalScale({s, s, s});
    t->SetLocalEulerAngles({0, (Elastic(p) - 1) * 5, 0});
  }
  // The box follows later than the heading: at 0.6, q is 0.1 and the scale 1 - 0.9^10, about 0.65.
  const float q = engine::Mathf::Clamp01(animatorTime - 0.5f);
  if (engine::Transform* t = challengeBox.get()) {
    const float s = 1 - std::pow(1 - q, 10.0f);
    t->SetLocalScale({s, s, s});
  }
  animatorTime += dt * animatorSpeed;
  // From here the same formulas run in reverse and shrink both parts again.
  if (animatorTime > 1.5f) animatorSpeed = -0.8f;
  if (animatorSpeed < 0 && animatorTime < 0.55f) {
    // Told again every frame: the fade to nothing restarts from where the backdrop is.
    const engine::Image* bg = background.get();
    // Each restart removes dt / 0.3 of the alpha that is left, so the backdrop decays instead of
    // falling in a line: a frame of 0.03 s leaves 90 % of it.
    fadeFrom_ = bg ? bg->color.a : 0;
    fadeTo_ = 0;
    fadeDuration_ = 0.3f;
    fadeClock_ = 0;
  }
  // The timeline starts at 0 and first goes up, so a negative value means the way back is over.
  if (animatorTime < 0) {
    animatorTime = 0;
    card->SetActive(false);
    if (engine::GameObject* part = particles.get()) part->SetActive(false);
  }
}
