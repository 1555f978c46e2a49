#pragma once
// The unlocks window, where silver buys new content: five category tabs (characters, weapons,
// tomes, items, hats) over one pool of tiles, and a footer that shows the selected tile with its
// requirements, its price and buy button, and once owned its description, author and extra
// information. The requirement rows are shared with the shop footer and the character window.
//
// Index: [Requirement rows] [Tile] [Extra information] [Footer] [Window]
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/progression_data.h"
#include "core/enums/stat.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"

class ButtonNavigationSelectionOnly;
class MyButton;
class MyButtonUnlock;
class TabGridNavigation;
class Window;

// ---- [Requirement rows] -------------------------------------------------------------------------

// One requirement: an achievement with its progress, or an unlockable that must be bought first.
class RequirementPrefab : public engine::Component {
 public:
  engine::Handle<engine::GameObject> checkMark, progress;
  engine::Handle<engine::Label> t_requirement, t_progress;
  engine::Handle<engine::Image> progressBar;  // scaled horizontally by the progress, 0..1

  void Set(const MyAchievement& achievement);
  void Set(const UnlockableBase& unlockable);
  void HideBar();
};

// Up to two rows: the unlock achievement first, then the unlockable to buy first.
class RequirementsContainer : public engine::Component {
 public:
  std::vector<engine::Handle<RequirementPrefab>> reqContainers;  // from the scene; two are used

  // Every row hidden, then the requirements of `unlockable` (none: nothing more).
  void Set(const UnlockableBase* unlockable);
  void HideBar();
};

// ---- [Tile] -------------------------------------------------------------------------------------

// One unlockable: icon, backgrounds, price, new badge and the activation switch. The footer's big
// tile and the quests footer's achievement icon are tiles too.
class UnlockContainer : public engine::Component, public engine::ISelectHandler {
 public:
  const UnlockableBase* unlockable = nullptr;  // a registry record; the registry outlives the menus
  engine::Handle<engine::Image> icon, fullReleaseOnly, backgroundLocked, backgroundUnlocked;
  const engine::Sprite* t_unknown = nullptr;  // icon of an unavailable unlockable
  std::string requirementsString;             // the lines of the last lock test
  bool isUnlocked = false, fullGameOnly = false, isPurchased = false;
  engine::Handle<engine::GameObject> notPurchasedOverlay;
  engine::Handle<engine::Label> t_price;
  engine::Handle<engine::GameObject> alert;
  engine::Handle<engine::GameObject> activationToggle, activationToggleCheckmark, unactivatedOverlay;
  engine::Handle<engine::Button> button;                        // taken when the tile is created
  engine::Color defaultBackgroundColor{0.28f, 0.3f, 0.38f, 1};  // unlocked background, items aside

  static inline engine::Event<UnlockContainer*> A_Selected;
  static inline engine::Event<> A_RemovedAlert;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnSelect(engine::BaseEventData&) override { OnSelect(); }
  void OnSelect();

  void Set(const UnlockableBase* u);
  void SetUnlocked(bool unlocked);
  void SetEmpty();
  void SetAchievement(const MyAchievement* achievement);
  // Switches a bought, switchable unlockable off or on again.
  void ToggleActivation();
  engine::Color GetBackgroundColor(const UnlockableBase* u) const;
  // Purchased and the player may switch it (the Toggler bought).
  bool IsSwitchable() const;

 private:
  void OnPurchased(const UnlockableBase* bought);
};

// ---- [Extra information] ------------------------------------------------------------------------

// What the extra block needs of a character's starting stats: a run inventory made only for them.
class StartingStatsInventory {
 public:
  virtual ~StartingStatsInventory() = default;
  virtual float GetRawStat(EStat stat) const = 0;
};

// The footer's block for owned content: the upgrade stats of a weapon, the starting stats of a
// character, in two columns (names and numbers).
class UnlocksExtraInformation : public engine::Component {
 public:
  engine::Handle<engine::Label> t_title, t_info, t_infoNumbers;
  std::string titleStringWeapons, titleStringCharacters;   // localized titles; empty when unset
  std::unique_ptr<StartingStatsInventory> dummyInventory;  // owned; replaced per character shown

  // A character's run inventory without the shop's upgrades; the run layer installs it (the run
  // inventory lives there). Not installed: none, and the stats read their base values.
  static inline std::function<std::unique_ptr<StartingStatsInventory>(std::shared_ptr<CharacterData>)>
      makeDummyInventory;

  UnlocksExtraInformation() = default;
  // A copy shows the same texts and makes its own inventory when it needs one.
  UnlocksExtraInformation(const UnlocksExtraInformation& o);
  void OnDestroy() override { dummyInventory.reset(); }

  void TrySetInfo(const UnlockableBase* unlockable);
  // The stat names of a weapon's block: AttackSpeed and each upgrade stat, sorted ordinally.
  static std::vector<std::string> WeaponStatNames(const WeaponData& weapon);
  // The stats of a character's block, in order, and which are negative.
  static std::vector<std::pair<EStat, bool>> CharacterStats(const CharacterData& character);

 private:
  void SetWeapon(const WeaponData& weapon);
  void SetCharacter(const CharacterData& character);
};

// ---- [Footer] -----------------------------------------------------------------------------------

class UnlocksFooter : public engine::Component {
 public:
  engine::Handle<engine::Label> t_unlockName, t_unlockDescription, t_buyPrice, t_suggestedBy;
  engine::Handle<UnlockContainer> unlockContainer;
  engine::Handle<MyButton> buyButton;
  engine::Handle<RequirementsContainer> requirementsContainer;
  engine::Handle<engine::GameObject> buyContainer;
  engine::Handle<UnlocksExtraInformation> extraInformation;
  engine::Handle<ButtonNavigationSelectionOnly> tabNavigation;
  engine::Handle<UnlockContainer> lastSelected;  // none after a tab change
  engine::Vector2 reqContainerPosDefault{662, -100}, reqContainerPosSmall{563, -100};
  engine::Vector2 reqContainerScaleDefault{1000, 77}, reqContainerScaleSmall{800, 77};
  engine::Handle<Window> parentWindow;

  // Raised after a successful purchase; every tile and character button of it redraws.
  static inline engine::Event<const UnlockableBase*> A_Purchased;

  void Awake() override;
  void OnDestroy() override;
  void Refresh(UnlockContainer* tile);
  void SetEmpty();
  void OnUnlockClicked(UnlockContainer* tile);
  void TryBuyUnlockable();

 private:
  void OnTabSelected(int) { SetEmpty(); }
  engine::Event<int>::Token tabToken_ = 0;
  engine::Handle<ButtonNavigationSelectionOnly> subscribedTabs_;
};

// ---- [Window] -----------------------------------------------------------------------------------

class UnlocksUi : public engine::Component {
 public:
  enum class Category : int32_t { Characters = 0, Weapons = 1, Tomes = 2, Items = 3, Hats = 4 };
  std::vector<engine::Handle<UnlockContainer>> unlockContainers;  // the pool; the template is slot 0
  engine::Handle<engine::GameObject> unlockContainerPrefab;
  engine::Handle<engine::Transform> contentParent;
  engine::Handle<ButtonNavigationSelectionOnly> tabButtons;
  engine::Handle<TabGridNavigation> tabGridNavigation;
  engine::Handle<engine::GameObject> exclChar, exclWeapon, exclTome, exclItem, exclHats;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override { UpdateExclamationMarks(); }

  void OnTabSelected(int index);
  void Refresh(std::vector<const UnlockableBase*> list);
  void UpdateExclamationMarks();
  // Lists the characters and hovers that character's tile.
  void FocusCharacterPurchase(std::shared_ptr<const CharacterData> character);
  // The registry's list of a category, as the tab shows it before sorting; empty for another index.
  static std::vector<const UnlockableBase*> CategoryList(int index);
  // The shown tiles, in order.
  std::vector<UnlockContainer*> ShownTiles() const;

 private:
  engine::Event<int>::Token tabToken_ = 0;
  engine::Handle<ButtonNavigationSelectionOnly> subscribedTabs_;
};
