#pragma once
// The character window's skin row: one tile per skin of the shown character, in skin order. A
// skin is earned by its quest and bought for silver; a bought skin becomes the character's by being
// focused, remembered per character in the settings model. An unlocked, unbought one previews only.
#include <memory>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"

class MyButtonCharacter;

// One skin: its icon, the locked cover, the not-selected shade and the purchase overlay with the
// price. Hovering an unlocked tile selects it; clicking an unlocked, unbought one offers to buy it.
class SkinContainer : public MyButton,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler {
 public:
  engine::Handle<engine::Image> skinIcon;
  engine::Handle<engine::GameObject> locked, notSelectedOverlay, purchaseOverlay;
  engine::Handle<engine::Label> t_price;
  std::shared_ptr<const SkinData> skin;

  static inline engine::Event<SkinContainer*> A_Hover;           // an unlocked tile hovered, or bought
  static inline engine::Event<SkinContainer*> A_HoverMouse;      // the pointer entered
  static inline engine::Event<SkinContainer*> A_HoverMouseExit;  // the pointer left
  // A skin was bought in the skin row (raised by the purchase, after the silver was paid).
  static inline engine::Event<const SkinData*> A_Purchased;

  void SetSkin(std::shared_ptr<const SkinData> s);
  void SetSelected(bool selected);
  // The locked cover is shown.
  bool IsLocked() const;
  bool IsUnlocked() const { return skin && !IsLocked(); }
  bool NeedPurchase() const;
  ECharacter GetCharacter() const { return skin ? skin->character : ECharacter::Fox; }
  void ConfirmPurchase();

  void StartHover() override;
  void StopHover() override;
  void OnClick() override;
  void OnPointerEnter(engine::PointerEventData&) override;
  void OnPointerExit(engine::PointerEventData&) override;
  void OnDisable() override { HideTip(); }

 private:
  void ShowTip();
  void HideTip();
};

class SkinSelection : public engine::Component {
 public:
  engine::Handle<engine::GameObject> skinContainerPrefab;  // itself tile 0
  std::vector<engine::Handle<SkinContainer>> containers;   // grown to the largest skin count seen
  engine::Handle<MyButton> b_confirm;
  std::vector<std::shared_ptr<SkinData>> skins;  // the shown character's, in skin order
  int currentlySelected = 0;
  engine::Handle<SkinContainer> previousSelected, lastSelectedSkinContainer;
  // Raised whenever a skin becomes the selected one; the preview shows it.
  static inline engine::Event<SkinContainer*> A_ForceSkinDisplay;

  void Awake() override;
  void OnDestroy() override;

  // A tile per skin of the button's character, the saved (bought) one selected; a character
  // without skins shows none.
  void SetCharacter(MyButtonCharacter* characterButton);
  // Every tile hidden.
  void SetNotUnlocked();
  void EnableNavigation(engine::Selectable* backButton) { CreateNavigation(backButton); }
  void SetCurrentlySelected(int index, ECharacter character);
  void SetConfirmButtonNav();
  void CreateNavigation(engine::Selectable* backButton);
  // The shown tiles, in order.
  std::vector<SkinContainer*> ShownTiles() const;

 private:
  void OnSkinHover(SkinContainer* tile);
  void OnSkinHoverMouse(SkinContainer*) {}
  void OnSkinHoverMouseExit(SkinContainer*);
  engine::Handle<engine::Selectable> backButton_;
};
