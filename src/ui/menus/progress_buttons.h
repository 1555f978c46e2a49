#pragma once
// The menu buttons that show saved progression: character tiles, hat tiles, quest-category tabs,
// challenge and tier toggles; the map and language buttons, and the abstract selection tile.
#include <memory>
#include <string>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"
#include "ui/framework/selection_group.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/hat_selection.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/unlocks_ui.h"

struct ChallengeData;

// The icon of a record by name, from the text sprites; null when there is none.
const engine::Sprite* FindMenuIcon(const std::string& name);

class MyButtonCharacter : public MyButton {
 public:
  engine::Handle<engine::GameObject> hoverOverlay, unavailableOverlay, requiresPurchaseOverlay, star;
  engine::Handle<engine::Label> t_name, t_price;
  engine::Handle<engine::Image> i_icon;
  std::shared_ptr<const CharacterData> characterData;  // null without a usable character
  static inline engine::Event<MyButtonCharacter*> A_Confirm;
  static inline engine::Event<MyButtonCharacter*> A_Select;
  bool canUseCharacter = false;
  std::shared_ptr<const CharacterData> data;
  std::string cantUseCharacterReason;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void Update() override;
  void SetCharacter(std::shared_ptr<const CharacterData> d);
  void Refresh() { SetCharacter(data); }
  void StartHover() override;
  void StopHover() override;
  void OnClick() override {}

 private:
  void OnPurchased(const UnlockableBase* bought);
};

class MyButtonHat : public MyButton, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
 public:
  engine::Handle<HatSelectionPopupWindow> hatSelectionPopupWindow;
  engine::Handle<engine::Image> background;
  engine::Color defaultColor = engine::Color::white, selectedColor = engine::Color::white;
  engine::Handle<engine::Image> i_hatIcon;
  const engine::Sprite* noHatTexture = nullptr;
  std::shared_ptr<const HatData> hatData;

  void Set(std::shared_ptr<const HatData> h);
  void SetSelected(bool s);
  void StartHover() override;
  void StopHover() override;
  void OnClick() override;
  void OnPointerEnter(engine::PointerEventData&) override { StartHover(); }
  void OnPointerExit(engine::PointerEventData&) override { StopHover(); }
};

// A quest-category tab with the category's progress and unclaimed count.
class MyButtonTabsQuest : public MyButtonTabs {
 public:
  engine::Handle<engine::Label> t_progress, t_unlcaimed;
  engine::Handle<engine::Image> i_progressBar;
  engine::Handle<engine::GameObject> unclaimedUi;
  EAchievementType achievementType = EAchievementType::General;
  int unclaimed = 0;

  // Completed, total and unclaimed achievements of a type, as the achievements service counts them.
  static void GetAchievementTypeProgress(EAchievementType type, int& completed, int& total,
                                         int& unclaimedCount);
  void Awake() override;
  void OnDestroy() override;
  void Set(EAchievementType type);

 private:
  void OnAchievementClaimed(const MyAchievement* achievement);
  void WriteUnclaimed();
};

// The map entries are built by the map selection window; the button keeps its fields.
class MyButtonMap : public MyButton {
 public:
  engine::Handle<engine::GameObject> hoverOverlay;
  engine::Handle<engine::Label> t_name;
  engine::Handle<engine::Image> i_icon;
  std::shared_ptr<const MapData> mapData;
  static inline engine::Event<MyButtonMap*> A_Confirm;
  static inline engine::Event<MyButtonMap*> A_Select;
  void SetMap(std::shared_ptr<const MapData>) {}
  void StartHover() override {}
  void StopHover() override {}
  void OnClick() override {}
};

// Base of the character menu's selection tiles.
class SelectionButton : public engine::Component,
                        public engine::ISelectHandler,
                        public engine::IDeselectHandler {
 public:
  engine::Handle<engine::GameObject> selectionOverlay;
  engine::Handle<engine::Image> i_icon;
  engine::Handle<engine::Label> t_name;
  engine::Handle<engine::Button> button;
  bool clicked = false;
  bool selected = false;
  void OnSelect(engine::BaseEventData&) override {}
  void OnDeselect(engine::BaseEventData&) override {}
  virtual void Init() = 0;
  virtual void Cleanup() = 0;
  virtual void OnClicked() = 0;
  virtual void OnSelectedCharacter() = 0;
  void Enable() {}
  void Disable() {}
  void OnClick() {}
  void UpdateSelectionOverlay() {}
  void SelectCharacter() {}
};

class SelectionGroupToggleSingleButtonChallenge : public SelectionGroupToggleSingleButton {
 public:
  static inline engine::Event<SelectionGroupToggleSingleButtonChallenge*> A_ChallengeHovered;
  engine::Handle<engine::Label> t_name, t_silver;
  engine::Handle<engine::GameObject> completedIcon, completedOverlay;
  bool isShowing() const { return isShowing_; }
  const std::shared_ptr<const ChallengeData>& challengeData() const { return challengeData_; }

  void Set(std::shared_ptr<const ChallengeData> d);
  void SetVisible();
  void SetHidden();
  void StartHover() override;
  void StopHover() override { isHovering = false; }
  // A hidden challenge says that it is locked; its requirements are in the challenge panel.
  void OnClick() override;

  // Whether a challenge is shown in the menu (a hidden one reads "??"): an enabled, not hidden
  // challenge whose reveal rules (prerequisite won, enough challenges completed) are met.
  static bool CanShow(const ChallengeData& d);

 private:
  void ShowCompleted();
  bool isShowing_ = false;
  std::shared_ptr<const ChallengeData> challengeData_;
};

// A difficulty tier of a map; its alert marks a tier newly opened.
class SelectionGroupToggleSingleButtonTier : public SelectionGroupToggleSingleButton {
 public:
  engine::Handle<engine::GameObject> completedIcon, alert;
  // The run configuration's map: the run configuration itself lives with the run.
  std::shared_ptr<const MapData> runConfigMap;
  void SetCompleted(bool completed, std::shared_ptr<const MapData> map);
  void OnClick() override;
};
