#pragma once
// The card that celebrates a purchase in the main menu: a dimmed background fades in, a sound and a
// burst play, the bought thing's icon springs in with an elastic bounce and a slight swing, then its
// name and a line naming what kind of thing it is, with a green check mark.
//
// It answers an unlockable bought in the unlocks browser and a skin bought in the character
// window; a claimed achievement shows nothing.
#include "core/data/cosmetic_data.h"
#include "core/data/unlockable_base.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"

class MyAchievement;
class MyButton;

class ItemPurchasedUI : public engine::Component {
 public:
  engine::Handle<engine::GameObject> content;  // the card; shown while the popup is open
  engine::Handle<engine::Image> background;    // the dimming background
  engine::Handle<engine::Image> itemDisplay;   // the bought thing's icon
  engine::Handle<engine::Label> itemNameText;
  engine::Handle<engine::Label> extraText;    // the purchased line
  engine::Handle<engine::ParticleSystem> ps;  // the burst
  float fadeInTime = 0.6f;                    // seconds of the background fade-in (real time)
  float desiredAlpha = 0.99f;                 // background opacity after the fade-in
  float animatorTime = 0;                     // animation clock, 0 when a card is shown
  float animatorSpeed = 0.8f;                 // animation clock units per second
  engine::Handle<engine::AudioSource> sfx;    // the purchase sound
  // Kept for the scene's sake; the card does not read them.
  bool hasClaimedAchievement = false;
  float fadeOutTime = 0.2f;
  engine::Vector3 cardDesiredScale{1, 1, 1};
  engine::Vector3 textDesiredScale{1, 1, 1};
  float yRotation = 1000;
  engine::Handle<engine::Image> silverIcon;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void OnItemPurchased(const UnlockableBase* unlockable);
  void OnSkinPurchased(const SkinData* skin);
  void OnAchievementClaimed(const MyAchievement* achievement);
  void ShowContent();
  // Shown, the card holds the UI selection on its background's close button, so a controller's or
  // the keyboard's submit closes it as a click does, and no button behind it is hovered meanwhile.
  // Hides the card, stops the burst and cancels a card still waiting to show; the button hovered
  // before the card is hovered again.
  void Close();
  void Test() {}
  void Animate();

 private:
  engine::Routine ShowNewItem(const UnlockableBase* unlockable);
  engine::Handle<MyButton> hoveredBeforeCard_;  // given the hover back when the card closes
  float fadeFrom_ = 0, fadeElapsed_ = 0;
  bool fading_ = false;
  bool subscribed_ = false;
};
