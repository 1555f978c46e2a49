#pragma once
// The shop of the main menu: permanent upgrades bought one level at a time for silver, and sold
// back (the refundable ones) for the price of the level below. The tiles list the upgrades by
// their sorting order; the footer shows the selected one with its buy and refund areas.
#include <vector>

#include "core/data/progression_data.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"

class MyButtonNormal;
class RequirementsContainer;
class TabGridNavigation;

// One upgrade: icon, locked or unlocked background, level pips (each pip's first child marks a
// bought level) and the new badge. The footer holds one more.
class ShopContainer : public engine::Component {
 public:
  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Transform> levelsParent;
  engine::Handle<engine::GameObject> backgroundLocked, backgroundUnlocked, alert;
  const ShopItemData* data = nullptr;  // a registry record; none until Set

  void Awake() override;
  void OnDestroy() override;
  void Set(const ShopItemData* item);
  void RefreshLevel(bool isUnlocked);
  bool IsUnlocked() const;

 private:
  void OnLevelChanged(ShopContainer* changed);
  void OnSelected(ShopContainer* selected);
};

class ShopFooter : public engine::Component {
 public:
  engine::Handle<engine::Label> t_title, t_description;
  engine::Handle<ShopContainer> shopContainer;
  engine::Handle<RequirementsContainer> requirementsContainer;
  engine::Handle<engine::GameObject> buy, refund;

  void Set(ShopContainer* tile);
  void SetUnlocked(const ShopItemData& item);
  void SetLocked(const ShopItemData& item);
};

class ShopWindow : public engine::Component {
 public:
  engine::Handle<engine::GameObject> shopContainerPrefab;  // itself tile 0
  engine::Handle<engine::Transform> contentParent;
  engine::Handle<TabGridNavigation> navigation;
  engine::Handle<engine::Button> btnBack;
  engine::Handle<ShopFooter> shopFooter;
  engine::Handle<MyButtonNormal> btnBuy, btnRefund;
  engine::Handle<engine::Label> t_buy, t_refund;
  std::vector<engine::Handle<ShopContainer>> shopContainers;
  engine::Handle<ShopContainer> currentContainer;

  // After every buy and refund that got past its checks, with the current tile.
  static inline engine::Event<ShopContainer*> A_LevelChanged;
  // The purchase sound (the audio layer's, installed by the run layer); none: silent.
  static inline std::function<void()> playPurchaseSfx;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Buy();
  void Refund();
  void RefreshPrices();

 private:
  void OnShopSelect(ShopContainer* tile);
  void OnShopClicked(ShopContainer* tile);
};
