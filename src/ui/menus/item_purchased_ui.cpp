/*
 * Shows a card for a bought unlock or skin. A purchase event starts a routine that waits briefly,
 * opens the card, fills in icon, name and type line, and resets the animation clock; Update then
 * drives the background fade and the pose from that clock. Close cancels whatever is pending,
 * hides the card and gives the hover back.
 */
#include "ui/menus/item_purchased_ui.h"

#include "engine/loop/loop.h"
#include "engine/math/math.h"
#include "progression/saves/progression_save_file.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/ui_animation.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/skin_selection.h"

using engine::Mathf;

void ItemPurchasedUI::Awake() {
  UnlocksFooter::A_Purchased.Add(this, &ItemPurchasedUI::OnItemPurchased);
  ProgressionSaveFile::A_AchievementClaimed.Add(this, &ItemPurchasedUI::OnAchievementClaimed);
  SkinContainer::A_Purchased.Add(this, &ItemPurchasedUI::OnSkinPurchased);
  subscribed_ = true;
}

void ItemPurchasedUI::OnDestroy() {
  // Skips the removal if Awake never subscribed.
  if (!subscribed_) return;
  UnlocksFooter::A_Purchased.Remove(this, &ItemPurchasedUI::OnItemPurchased);
  ProgressionSaveFile::A_AchievementClaimed.Remove(this, &ItemPurchasedUI::OnAchievementClaimed);
  SkinContainer::A_Purchased.Remove(this, &ItemPurchasedUI::OnSkinPurchased);
  subscribed_ = false;
}

void ItemPurchasedUI::OnItemPurchased(const UnlockableBase* unlockable) {
  // A purchase made while this object is inactive shows no card. The routine uses the raw pointer
  // after its wait, so the unlockable has to outlive it.
  if (gameObject().activeInHierarchy()) StartRoutine(ShowNewItem(unlockable));
}

void ItemPurchasedUI::OnSkinPurchased(const SkinData* skin) {
  OnItemPurchased(skin);
}

// Claimed achievements show no card.
void ItemPurchasedUI::OnAchievementClaimed(const MyAchievement*) {}

engine::Routine ItemPurchasedUI::ShowNewItem(const UnlockableBase* unlockable) {
  co_await engine::Seconds(0.1f);
  if (!unlockable) co_return;
  ShowContent();
  if (engine::Image* icon = itemDisplay.get()) icon->sprite = FindMenuIcon(unlockable->GetIcon());
  if (engine::Label* name = itemNameText.get()) {
    name->SetText(unlockable->GetName());
    // Keeps the name from flashing at full size before Animate scales it up.
    name->transform().SetLocalScale(engine::Vector3::zero);
  }
  if (engine::Label* line = extraText.get()) {
    const std::string kind = LocalizationUtility::GetLocalizedString(
        "MainMenuOther", "ITEM_PURCHASED", {{"item", unlockable->GetUnlockableTypeDisplayString()}});
    line->SetText(kind + " <size=130%><sprite name=\"Check\" color=#04ff00>");
  }
  // Without the reset a second card would start in the finished pose of the first.
  animatorTime = 0;
}

void ItemPurchasedUI::ShowContent() {
  if (engine::GameObject* card = content.get()) card->SetActive(true);
  if (engine::Image* bg = background.get())
    if (engine::EventSystem* es = engine::EventSystem::current(); es && bg->GetComponent<engine::Button>()) {
      // Read before SetNull clears the hover. If another card opens over this one there may be no
      // hover, and the button remembered first is kept for Close.
      if (MyButton* hovered = ButtonManager::GetCurrentButton()) hoveredBeforeCard_ = hovered;
      ButtonManager::SetNull();
      es->SetSelectedGameObject(&bg->gameObject());
    }
  if (engine::AudioSource* s = sfx.get()) s->Play();
  if (engine::ParticleSystem* burst = ps.get()) burst->Play();
  if (engine::Image* bg = background.get()) {
    // Zero at once, so the background does not show at its previous alpha before the next Update.
    bg->crossFadeAlpha = 0;
    fadeFrom_ = 0;
    fadeElapsed_ = 0;
    fading_ = true;
  }
}

void ItemPurchasedUI::Close() {
  // Also stops a routine still in its 0.1 second wait, which would otherwise open the card after
  // it was closed.
  StopAllRoutines();
  fading_ = false;
  if (engine::GameObject* card = content.get()) card->SetActive(false);
  if (engine::ParticleSystem* burst = ps.get()) burst->Stop();
  if (MyButton* hovered = hoveredBeforeCard_.get()) ButtonManager::ForceHoverButton(hovered);
  hoveredBeforeCard_ = nullptr;
}

void ItemPurchasedUI::Update() {
  if (fading_) {
    // The background's fade ignores the time scale, as every graphic fade does.
    fadeElapsed_ += engine::Time::unscaledDeltaTime();
    // With a fadeInTime of 0.5 and a desiredAlpha of 0.8, 0.25 seconds give k = 0.5 and alpha 0.4.
    // A zero or negative time jumps to the end and avoids the division.
    const float k = fadeInTime > 0 ? Mathf::Clamp01(fadeElapsed_ / fadeInTime) : 1.0f;
    if (engine::Image* bg = background.get()) bg->crossFadeAlpha = fadeFrom_ + (desiredAlpha - fadeFrom_) * k;
    if (k >= 1) fading_ = false;
  }
  Animate();
}

// Each part has its own window on the clock: the icon's scale ends near t = 1.18 and its turn at
// 2, the name runs from 0.1 to 2.1, the extra line from 0.5 to 1.5. Clamping holds the final pose
// after that, so running on does no harm.
void ItemPurchasedUI::Animate() {
  const float t = animatorTime;
  const float u1 = UiEasing::OutElastic(Mathf::Clamp01(t * 0.85f));
  const float u2 = UiEasing::OutElastic(Mathf::Clamp01(t * 0.5f));
  const float u3 = Mathf::Clamp01((t - 0.1f) * 0.5f);
  const float u4 = Mathf::Clamp01(t - 0.5f);
  if (engine::Image* icon = itemDisplay.get()) {
    icon->transform().SetLocalScale({u1, u1, u1});
    icon->transform().SetLocalRotation(engine::Quaternion::Euler({0, (u2 - 1) * 10, 0}));
  }
  if (engine::Label* name = itemNameText.get()) {
    const float s = UiEasing::OutPower(u3, 20);
    name->transform().SetLocalScale({s, s, s});
    name->transform().SetLocalRotation(engine::Quaternion::Euler({0, (UiEasing::OutElastic(u3) - 1) * 5, 0}));
  }
  if (engine::Label* line = extraText.get()) {
    const float s = UiEasing::OutPower(u4, 10);
    line->transform().SetLocalScale({s, s, s});
  }
  // Uses deltaTime, unlike the fade, so the pose follows the time scale. Advancing after posing
  // lets a reset clock draw t = 0 first.
  animatorTime += engine::Time::deltaTime() * animatorSpeed;
}
