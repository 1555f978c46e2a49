/*
 * Plays the victory card at the end of a run and fills the list of completed quests. Show sets up
 * the card, waits a second and then hands over to Update through silverStarted; Update counts the
 * silver until FinishSilverCounter fixes the total and starts the routine that brings in the
 * continue button. The background fade, the card's motion and the count each have their own timer,
 * advanced in Update by engine delta time. QuestsCompletedUi clones one QuestsCompletedEntry per
 * achievement, and the entry fills in its texts and scales itself up.
 */
#include "ui/hud/victory_screen.h"

#include <algorithm>
#include <cmath>

#include "core/data/progression_data.h"
#include "core/data/unlockable_base.h"
#include "core/input/my_input_manager.h"
#include "core/util/my_color_utility.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "progression/run_stats.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/my_button.h"
#include "ui/framework/ui_animation.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/icon_manager.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
void SetScale(engine::Component* c, float s) {
  if (c) c->transform().SetLocalScale({s, s, s});
}
void SetYaw(engine::Component* c, float degrees) {
  if (c) c->transform().SetLocalEulerAngles({0, degrees, 0});
}
}  // namespace

// ---- VictoryScreen ---------------------------------------------------------------------------------

engine::Color VictoryScreen::GetBackgroundColor() {
  // Each channel keeps 15 % and the alpha moves 85 % of the way to 1: a red of 0.8 becomes 0.12,
  // an alpha of 0.5 becomes 0.925.
  engine::Color c = MyColorUtility::GetTierColor(HudRunServices::TierIndex());
  return {c.r * 0.15f, c.g * 0.15f, c.b * 0.15f, c.a + (1 - c.a) * 0.85f};
}

std::string VictoryScreen::SilverText(int shown) {
  return engine::Format("<sprite name=silver> {0}", shown) + "\n<size=60%>" +
         LocalizationUtility::GetLocalizedString("Game_RoundOver", "VICTORY_SILVER");
}

void VictoryScreen::OnEnable() {
  // Enabling the object again must not replay the card or start a second count.
  if (started_) return;
  started_ = true;
  if (engine::Image* bg = background.get()) {
    bg->color = GetBackgroundColor();
    bg->crossFadeAlpha = 0;
    // 0 starts the fade in Update; a negative value means that no fade is running.
    backgroundFade_ = 0;
  }
  SetScale(itemNameText.get(), 0);
  if (engine::GameObject* button = btnContinue.get()) button->SetActive(false);
  StartRoutine(Show());
}

engine::Routine VictoryScreen::Show() {
  if (engine::GameObject* c = content.get()) c->SetActive(true);
  if (engine::AudioSource* a = sfx.get()) a->Play();
  const int tier = HudRunServices::TierIndex();
  const engine::Color tierColor = MyColorUtility::GetTierColor(tier);
  if (engine::ParticleSystem* burst = ps.get()) {
    burst->main.startColor = tierColor;
    burst->Play();
  }
  if (engine::Label* title = t_score.get()) {
    title->color = tierColor;
    title->SetText(LocalizationUtility::GetLocalizedString("Other", "TIER_SMART", {{"tier", std::to_string(tier + 1)}}) +
                   "\n<size=50%>" + LocalizationUtility::GetLocalizedString("Game_RoundOver", "VICTORY_COMPLETED"));
  }
  if (engine::Label* counter = extraText.get()) counter->SetText("");
  animatorTime = 0;
  co_await engine::Seconds(1);
  // Must be set before silverStarted: Update ends the count as soon as the shown number reaches
  // maxSilver, which is still 0 by default up to here.
  maxSilver = RunStats::GetStat("silverEarned");
  if (engine::Label* counter = extraText.get()) {
    counter->gameObject().SetActive(true);
    // Update grows the counter from 0 to full size, but only while its object is active.
    SetScale(counter, 0);
  }
  silverStarted = true;
  if (engine::AudioSource* a = silverSfx.get()) a->Play();
}

void VictoryScreen::Update() {
  const float dt = engine::Time::deltaTime();
  if (backgroundFade_ >= 0) {
    backgroundFade_ += dt;
    if (engine::Image* bg = background.get())
      bg->crossFadeAlpha = fadeInTime > 0 ? desiredAlpha * Clamp01(backgroundFade_ / fadeInTime) : desiredAlpha;
    if (backgroundFade_ >= fadeInTime) backgroundFade_ = -1;
  }

  if (engine::Image* card = itemDisplay.get()) {
    // At the default speed of 0.8 the scale takes 1 / 0.85 / 0.8, about 1.47 s, and the yaw 2.5 s.
    // The yaw is the ease's distance from 1 times 10 degrees, so it settles at 0.
    SetScale(card, UiEasing::OutElastic(Clamp01(animatorTime * 0.85f)));
    SetYaw(card, (UiEasing::OutElastic(Clamp01(animatorTime * 0.5f)) - 1) * 10);
  }
  if (engine::Label* name = itemNameText.get()) {
    const float u = Clamp01((animatorTime - 0.1f) * 0.5f);
    SetScale(name, UiEasing::OutPower(u, 20));
    SetYaw(name, (UiEasing::OutElastic(u) - 1) * 5);
  }
  animatorTime += dt * animatorSpeed;
  engine::Label* counter = extraText.get();
  if (counter && counter->gameObject().activeInHierarchy()) {
    const float s = counter->transform().localScale().x;
    // Closes a share of the gap to 1 each frame, for the growth from 0 as well as the shrink after
    // the 1.6 pop. The clamp keeps a frame longer than 1/6 s from overshooting.
    SetScale(counter, s + (1 - s) * Clamp01(dt * 6));
  }

  // The timer is above 0 only once counting has begun, so Interact does nothing in the opening
  // second; at silverAnimateTime the count is over and a second press cannot finish it again.
  if (silverTimer > 0 && silverTimer < silverAnimateTime && MyInputManager::GetButtonDown(MyInputManager::Interact)) {
    FinishSilverCounter();
    return;
  }
  if (!silverStarted || silverTimer >= silverAnimateTime) return;
  silverTimer = std::clamp(silverTimer + dt, 0.0f, silverAnimateTime);
  const float p = silverAnimateTime > 0 ? silverTimer / silverAnimateTime : 1;
  const int byShare = static_cast<int>(std::nearbyint(Clamp01(p) * static_cast<float>(maxSilver)));
  // The larger of two counts shows: the share of the total, or one silver per 0.12 s. With 10
  // silver at 0.875 s the share gives 5 and the time 7, so 7 shows and the count ends at about 1.2
  // s. With 100 silver the share leads with 50.
  const int shown = std::max(byShare, static_cast<int>(std::floor(silverTimer / 0.12f)));
  if (counter) counter->SetText(SilverText(shown));
  if (engine::AudioSource* a = silverSfx.get()) {
    a->pitch = 1 + p * 0.25f;
    a->volume = 0.3f + p * 0.2f;
  }
  // A run without silver finishes on the first counting frame, as 0 already reaches the total.
  if (silverTimer >= silverAnimateTime || shown >= maxSilver) FinishSilverCounter();
}

void VictoryScreen::FinishSilverCounter() {
  // Marks the count as over for both branches in Update, also when it ended early, so the finish
  // happens once.
  silverTimer = silverAnimateTime;
  if (engine::AudioSource* a = silverSfxFinish.get()) a->Play();
  if (engine::AudioSource* a = silverSfx.get()) a->Stop();
  if (engine::Label* counter = extraText.get()) {
    SetScale(counter, 1.6f);
    // Writes the exact total, because the time count can pass it on a long frame: 3 silver and a
    // first step of 0.5 s give 4.
    counter->SetText(SilverText(maxSilver));
  }
  if (engine::GameObject* coins = coinFx.get()) coins->SetActive(true);
  StartRoutine(ShowButtonLater());
}

engine::Routine VictoryScreen::ShowButtonLater() {
  co_await engine::Seconds(0.25f);
  ShowButton();
}

void VictoryScreen::ShowButton() {
  engine::GameObject* button = btnContinue.get();
  if (!button) return;
  button->SetActive(true);
  if (UiAnimation* anim = buttonAnimation.get()) anim->CrossFadeAndScaleIn(0.5f, EEasing::InOutCirc);
  ButtonManager::ForceHoverButton(button->GetComponent<MyButton>());
}

// ---- Completed quests ------------------------------------------------------------------------------

void QuestsCompletedEntry::Set(const MyAchievement* achievement) {
  if (!achievement) return;
  if (engine::Image* i = icon.get()) {
    IconManager* icons = IconManager::Instance.get();
    i->sprite = icons ? icons->GetIcon(achievement->icon) : nullptr;
  }
  if (engine::Label* l = t_name.get()) l->SetText(achievement->GetDisplayName());
  if (engine::Label* l = t_description.get()) l->SetText(achievement->GetUnlockDescription());
  // An achievement without an unlockable clears the line, so no text of the template stays in it.
  if (engine::Label* l = t_unlock.get())
    l->SetText(achievement->unlockable ? LocalizationUtility::GetLocalizedString("Game_RoundOver", "QUEST_UNLOCKS",
                                                                                 {{"name", achievement->unlockable->GetName()}})
                                       : std::string());
  transform().SetLocalScale({0, 0, 0});
  if (UiAnimation* anim = uiAnimation.get()) anim->Scale(1, 0.2f, EEasing::InOutCirc);
  if (MyButton* b = myButton.get()) b->gameObject().SetActive(true);
}

void QuestsCompletedUi::OnEnable() {
  if (started_) return;
  started_ = true;
  if (RunStats::achievements) StartRoutine(AddAll());
}

engine::Routine QuestsCompletedUi::AddAll() {
  co_await engine::Seconds(0.4f);
  // A copy: an achievement completed while the list fills does not move what is being walked.
  const std::vector<const MyAchievement*> done = RunStats::achievements ? *RunStats::achievements
                                                                         : std::vector<const MyAchievement*>();
  const float count = static_cast<float>(done.size());
  for (std::size_t i = 0; i < done.size(); ++i) {
    TestAddItem(done[i]);
    if (engine::AudioSource* a = source.get()) {
      // The pitch rises in even steps and stays below 1.5: 4 achievements give 1, 1.125, 1.25 and
      // 1.375. An empty list never gets here, so count is not 0.
      a->pitch = 1 + static_cast<float>(i) * 0.5f / count;
      a->Play();
    }
    co_await engine::Seconds(delay);
  }
}

void QuestsCompletedUi::TestAddItem(const MyAchievement* achievement) {
  engine::GameObject* templ = prefab.get();
  engine::RectTransform* parent = contentParent.get();
  if (!templ || !parent) return;
  engine::GameObject* entry = engine::Instantiate(*templ, &parent->transform());
  entry->SetActive(true);
  if (auto* e = entry->GetComponent<QuestsCompletedEntry>()) e->Set(achievement);
  // Rebuilt before the scroll so that the new entry is part of the content when position 0 is set.
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
  if (engine::ScrollRect* scroll = scrollRect.get()) scroll->SetVerticalNormalizedPosition(0);
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
}
