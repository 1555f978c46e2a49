#pragma once
// The reward window of every encounter kind without a window of its own (the charge shrine's stat
// offers, the balance shrine, the greed altar): the encounter's title and description, one button
// per offer with its effect texts, and one more that declines them all. Choosing applies the
// offer's effects with score popups and finishes the reward.
//
// Buttons come from the template `b_generic` (its own button is the first of each pool), copies go
// under its parent; the pools only grow and surplus buttons are hidden. A filled button takes no
// click for 0.5 s of engine time; the digit keys 1-5 wait 0.15 s after opening, and the decline
// has no key.
#include <string>
#include <vector>

#include "core/data/progression_data.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"
#include "ui/hud/encounter_windows.h"

class EncounterUi;
class TabsExplicitNavigation;

class EncounterButton : public MyButton {
 public:
  engine::Handle<engine::GameObject> rarityContainer;  // the rarity strip; kinds with rarity only
  engine::Handle<engine::Image> background;
  engine::Handle<engine::Image> selectedOverlay;  // enabled while hovered
  engine::Handle<engine::Image> iconBorder, iconBackground;
  engine::Handle<engine::Label> t_description, t_rarity;
  int index = 0;  // the offer this button chooses; the offer count for the decline
  engine::Handle<EncounterUi> encounterUi;
  bool canAccept = true;
  std::string cantAcceptReason;  // shown when canAccept is false
  float enableAtTime = -1;       // engine seconds at which the button takes clicks again; -1 none due

  void Init(EncounterUi* ui, int buttonIndex);
  void SetOffer(const EncounterOffer& offer, bool showRarity);
  void SetDeclineOffer();
  // Non-interactive now, interactive again after `time` seconds of engine time.
  void TimeoutButton(float time);
  void EnableButton();
  void StartHover() override;
  void StopHover() override;
  // The offer when it can be taken, else its reason as the refusal popup at the button.
  void OnClick() override;
  void Update() override;
};

class EncounterUi : public BaseEncounterWindow {
 public:
  engine::Handle<engine::Label> t_name, t_description;
  engine::Handle<engine::GameObject> b_generic;                 // the template offer button
  std::vector<engine::Handle<EncounterButton>> genericButtons;  // kinds without rarity
  std::vector<engine::Handle<EncounterButton>> rarityButtons;   // kinds with rarity
  engine::Handle<engine::GameObject> particles;
  engine::Handle<engine::GameObject> content;  // everything drawn; hidden when there is nothing to show
  engine::Handle<TabsExplicitNavigation> tabsExplicitNavigation;
  std::vector<EncounterOffer> offers;  // the offers now shown
  float openedAtTime = 0;              // engine seconds
  int rebuildAfterFrames = -1;         // late-frame steps before the layout rebuild; -1 none due
  float digitKeyDelay = 0.15f;         // engine seconds after opening in which digit keys do nothing

  void Open(EEncounter encounterType) override;
  void OnClose() override;
  void ChooseOffer(int index) override;
  void HideButtons();
  void KeyboardInput();
  bool IsOpen() const { return open_; }
  // The pool now filled (rarity or generic).
  const std::vector<engine::Handle<EncounterButton>>& ActiveButtons() const {
    return usingRarity_ ? rarityButtons : genericButtons;
  }

  void Update() override { KeyboardInput(); }
  void LateUpdate() override;

  // The window under the HUD root: its own canvas above the HUD, hidden until opened.
  static EncounterUi* Build(engine::GameObject& hud);
  // Adds the offer list's controller links (kept here, away from the layout's includes).
  void AddNavigation(engine::RectTransform& list);

 private:
  void Finish();
  bool open_ = false;
  bool usingRarity_ = false;
  bool finishPending_ = false;  // an encounter without data: finished in this frame's late step
};
