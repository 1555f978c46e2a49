#pragma once
// The main menu's meta windows as the "MainMenu" scene holds them: the unlocks window, the shop
// and the quests window, each built into its tab's object, and the quick-quests panel of the main
// tab. The parts stay reachable through the returned fields; the main menu adds the back button
// and the silver counter (the HUD's, above the menus) and places the counter through `silverSlot`.
#include "engine/core/core.h"
#include "engine/ui/ui.h"

class AutoScrollRect;
class ButtonNavigationSelectionOnly;
class ControllerShoulderTabs;
class MyButtonNormal;
class QuestsWindowNew;
class QuickQuestsWindow;
class RequirementsContainer;
class ShopWindow;
class UnlocksFooter;
class UnlocksUi;
class Window;

struct UnlocksWindowParts {
  UnlocksUi* ui = nullptr;
  UnlocksFooter* footer = nullptr;
  ButtonNavigationSelectionOnly* tabs = nullptr;
  ControllerShoulderTabs* shoulderTabs = nullptr;
  AutoScrollRect* scroll = nullptr;
  engine::RectTransform* silverSlot = nullptr;  // where the silver counter goes
};

struct ShopWindowParts {
  ShopWindow* shop = nullptr;
  engine::RectTransform* silverSlot = nullptr;
};

struct QuestsWindowParts {
  QuestsWindowNew* window = nullptr;
  AutoScrollRect* scroll = nullptr;
  engine::RectTransform* silverSlot = nullptr;
};

class MetaWindows {
 public:
  // The tab object must carry a Window (the footer rescans its buttons after a purchase).
  static UnlocksWindowParts BuildUnlocksWindow(engine::GameObject& tab);
  static ShopWindowParts BuildShopWindow(engine::GameObject& tab);
  // The tab object gets the quests window itself (it is the tab's Window); `backButton` is the
  // last tab's right link.
  static QuestsWindowParts BuildQuestsWindow(engine::GameObject& tab, engine::Button* backButton);
  static QuickQuestsWindow* BuildQuickQuests(engine::Transform& parent, engine::Vector2 position);
  // Two requirement rows (text, check mark, progress bar and number) under `parent`.
  static RequirementsContainer* BuildRequirementRows(engine::Transform& parent, engine::Vector2 position,
                                                     engine::Vector2 size, float fontSize);
};
