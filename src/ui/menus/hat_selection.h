#pragma once
// The hat row of the character window and its popup. Every bought hat is offered to every
// character and each character keeps its own choice in the saved preferences. Hovering a hat in
// the popup previews it; clicking one stores it and closes the popup; closing without a click
// shows the hat of the last click in this popup again (no hat before any click).
#include <memory>
#include <vector>

#include "core/data/cosmetic_data.h"
#include "core/data/unlockable_base.h"
#include "core/enums/character.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "ui/framework/window_manager.h"

class HatSelection;
class MyButtonCharacter;
class MyButtonHat;
class ButtonTextWrapper;
class TextSizer;

class HatSelectionPopupWindow : public Window {
 public:
  engine::Handle<HatSelection> hatSelection;
  std::vector<engine::Handle<MyButtonHat>> hatButtons;
  bool hatButtonsBuilt = false;
  engine::Handle<engine::GameObject> hatButtonPrefab;
  std::shared_ptr<const HatData> selectedHatBeforeOpenWindow;
  engine::Handle<MyButton> b_hats;
  std::shared_ptr<const HatData> hatDataHover;
  engine::Handle<engine::RectTransform> windowRect;

  void RefreshHatButtons(const std::vector<std::shared_ptr<const HatData>>& availableHats,
                         const std::shared_ptr<const HatData>& selectedHat);
  void FindStartButton(const std::shared_ptr<const HatData>& hatData);
  void HoverButton(std::shared_ptr<const HatData> hatData);
  void StopHoverButton(const std::shared_ptr<const HatData>& hatData);
  void ClickButton(std::shared_ptr<const HatData> hatData);
  void CloseWindow();
  void Update() override;
  void OnDisable() override;
};

class HatSelection : public engine::Component {
 public:
  engine::Handle<HatSelectionPopupWindow> hatSelectionPopupWindow;
  const engine::Sprite* noHatTexture = nullptr;
  LocalizedText localizedNoHat{"Other", "NO_HAT"};
  engine::Handle<ButtonTextWrapper> textWrapper;
  engine::Handle<TextSizer> textSizer;
  engine::Handle<engine::Label> t_hatName;
  engine::Handle<engine::Image> i_hatIcon;
  // Element 0 is no hat (null).
  std::vector<std::shared_ptr<const HatData>> availableHats;
  bool availableHatsBuilt = false;
  ECharacter character = ECharacter::Fox;
  std::shared_ptr<const HatData> selectedHatData;
  static inline engine::Event<> A_HatChanged;
  static inline engine::Event<const HatData*> A_HatHover;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void CheckInit(bool force);
  void OnSelectCharacter(MyButtonCharacter* characterButton);
  static void HoverHat(const std::shared_ptr<const HatData>& hatData);
  void SelectHat(std::shared_ptr<const HatData> hatData);
  // The previous-hat button (dir -1) and its like: the next offered hat in that direction, round
  // the ends, stored as a click in the popup would store it. A stored hat no longer offered counts
  // as no hat.
  void StepHat(int dir);
  void UpdateHatText();
  int NumSongs() const { return static_cast<int>(availableHats.size()); }
};
