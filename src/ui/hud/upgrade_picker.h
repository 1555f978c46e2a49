#pragma once
// The level-up screen's offers: up to three weapons or tomes after a level-up, a moai's free items
// or the shady merchant's priced items. A held upgradable rolls its rarity from the player's luck
// (a roll of New draws a Common offer but ranks as New); one not yet held is New with a Common
// offer. Offers are taken by click, by digit key or by controller; in banish mode the chosen offer
// leaves the run instead.
//
// The draws, the player's luck and the inventories that take the choice belong to the run layer,
// which installs the hooks at boot; without them nothing is offered.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/item_data.h"
#include "core/data/stat_modifier.h"
#include "core/data/unlockable_base.h"
#include "core/enums/encounter.h"
#include "core/enums/rarity.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/hud/upgrade_button.h"

class LevelupScreen;
class ToolTipsText;

struct UpgradeChoice {
  std::shared_ptr<IUpgradable> upgradable;  // an upgrade offer
  StatModifierList offer;
  ERarity rarity = ERarity::New;
  bool isNew = true;
  std::shared_ptr<ItemData> item;  // an item offer (moai, merchant)
  int price = 0;
  bool canAfford = true;
};

class UpgradePicker : public engine::Component {
 public:
  // ---- Hooks (installed by the run layer) -------------------------------------------------------
  static inline std::function<std::vector<std::shared_ptr<IUpgradable>>()> getRandomUpgrades;
  static inline std::function<void(const IUpgradable&, const StatModifierList&, ERarity)> addUpgrade;
  // The player's luck; PlayerStats' when not installed.
  static inline std::function<float()> playerLuck;
  // Takes a new upgradable out of the run's pools.
  static inline std::function<void(const IUpgradable&)> banishUpgradable;
  // A moai's items for a luck mode; the open merchant's items and prices.
  static inline std::function<std::vector<std::shared_ptr<ItemData>>(int)> getRandomItemsMoai;
  static inline std::function<std::vector<std::pair<std::shared_ptr<ItemData>, int>>()> merchantOffers;
  static inline std::function<void(const ItemData&)> addItem;
  static inline std::function<void(const std::shared_ptr<ItemData>&)> banishItem;

  // An item was bought from the shady merchant.
  static inline engine::Event<> A_ShadyGuyDone;

  // ---- Scene ---------------------------------------------------------------------------------------
  engine::Handle<LevelupScreen> levelupScreen;
  std::vector<engine::Handle<UpgradeButton>> buttons;  // caps the offers shown; none: no cap
  engine::Handle<engine::GameObject> window;           // gates digit keys and tooltips when set
  engine::Handle<engine::GameObject> banisModeOverlay;

  EEncounter encounterType = EEncounter::Levelup;
  int moaiLuckMode = 0;
  int numUpgrades = 0;
  std::string lastRefusal;  // the refusal text key last shown ("CANT_BANISH", "CANT_AFFORD")
  engine::Color lastRefusalColor;

  std::vector<UpgradeChoice> offers;           // shown now, in order
  std::vector<UpgradeButtonTexts> offerTexts;  // what each offer's button shows
  // Engine seconds (they run while the game clock is paused): offers take no click for 0.5 s after
  // they were drawn nor for 0.5 s after banish mode ended, and digit keys wait 0.15 s.
  float openedAtTime = 0;
  float banishCooldownOverAtTime = 0;
  static constexpr float enableDelay = 0.5f;
  static constexpr float digitKeyDelay = 0.15f;

  // Controller tooltips: the selected offer, the link tooltip opened from the controller, its
  // link index (-1 for none) and the "R3" hint on the selected offer.
  engine::Handle<UpgradeButton> tooltipSelectedOffer;
  engine::Handle<ToolTipsText> controllerTooltip;
  int controllerTooltipIndex = -1;
  engine::Handle<engine::Label> controllerTooltipHint;

  bool banishMode = false;  // the next chosen offer is banished instead of taken

  // Rolls the rarity of one upgradable and draws its offer.
  static UpgradeChoice MakeChoice(std::shared_ptr<IUpgradable> upgradable);
  // Chooses and adds one upgrade with no window: the first of the draw unless a later one rolled a
  // strictly higher rarity. Posts "<color=#RRGGBB>name+</color>" to the HUD's feed for 3 s.
  static void AutoSelectUpgrade();
  // "<color=#RRGGBB>name+</color>" in the rarity's colour.
  static std::string AutoSelectFeedText(const UpgradeChoice& choice);

  // Draws and shows the offers of a window kind; false when there is nothing to offer.
  bool ShuffleUpgrades(EEncounter encounterType, int moaiLuckMode);
  void SetMoaiLuck(int luckMode) { moaiLuckMode = luckMode; }
  int GetNumUpgrades() const { return numUpgrades; }
  void StartBanishMode();
  void StopBanishMode();
  void Banish();
  // A click or submit on an offer's button: ignored for 0.5 s after the offers were drawn (the
  // button is not interactable yet), then as SelectOffer.
  void ClickOffer(int index);
  // The button's action (also the digit keys'): ignored for 0.5 s after banish mode ended.
  void SelectOffer(int index);
  // Takes or banishes offer `index` with no guard: an upgrade is added, an item bought or given; in
  // banish mode a new upgradable or an item leaves the run (when the screen can charge for it) and
  // a held one is refused.
  void OnOfferClicked(int index);
  // The digit keys 1 to 5 take offers 0 to 4 (the highest digit pressed wins).
  void KeyboardInput();

  void ClearControllerTooltip();
  void RefreshControllerTooltipHint();
  void CycleControllerTooltip();
  void OnControllerOfferTextChanged(UpgradeButton* offer);
  void UpdateControllerTooltip();
  static int LinkCount(engine::Label* label);

  void Update() override;
  void OnDisable() override { ClearControllerTooltip(); }

 private:
  bool WindowShown() const;
  void Refuse(const char* key, engine::Color color, engine::Transform* at);
};
