#pragma once
// The character window's skin row: one container per skin of the shown character, the saved skin
// marked.
#include <functional>
#include <memory>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"

class MyButtonCharacter;

// One skin of the row; hovering it (controller or pointer) asks the preview to show the skin.
class SkinContainer : public engine::Component, public engine::IPointerEnterHandler {
 public:
  std::shared_ptr<const SkinData> skin;
  engine::Handle<engine::Image> i_icon;
  engine::Handle<engine::GameObject> selectedOverlay, lockedOverlay;
  static inline engine::Event<SkinContainer*> A_Hover;
  static inline engine::Event<SkinContainer*> A_HoverMouse;
  // A skin was bought in the skin row (raised by the purchase, after the silver was paid).
  static inline engine::Event<const SkinData*> A_Purchased;
  bool IsUnlocked() const;
  void Set(std::shared_ptr<const SkinData> s, bool selected);
  void OnPointerEnter(engine::PointerEventData&) override { A_HoverMouse.Raise(this); }
};

class SkinSelection : public engine::Component {
 public:
  engine::Handle<engine::GameObject> skinContainerPrefab;  // itself container 0
  std::vector<engine::Handle<SkinContainer>> skinContainers;
  bool containersBuilt = false;
  engine::Handle<SkinContainer> selectedContainer;
  // Raised to show a skin on the preview without a hover (the saved one when a character shows).
  static inline engine::Event<SkinContainer*> A_ForceSkinDisplay;

  // One container per skin of the button's character, the saved skin selected; without a
  // character, as SetNotUnlocked.
  void SetCharacter(MyButtonCharacter* characterButton);
  // Every container hidden.
  void SetNotUnlocked();
  // The row's buttons lead up to `backButton` (the selected character's button).
  void EnableNavigation(engine::Selectable* backButton);
};
