#pragma once
// The level-up screen's offers: up to three weapons or tomes, each with the stat changes it would
// bring at its rolled rarity. A held upgradable rolls its rarity from the player's luck (a roll of
// New draws a Common offer but ranks as New); one not yet held is New with a Common offer.
//
// The draw, the player's luck and the inventory that takes the choice belong to the run layer,
// which installs the hooks at boot; without them nothing is offered.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/data/unlockable_base.h"
#include "core/enums/encounter.h"
#include "core/enums/rarity.h"
#include "engine/core/core.h"
#include "ui/hud/upgrade_button.h"

class LevelupScreen;

struct UpgradeChoice {
  std::shared_ptr<IUpgradable> upgradable;
  StatModifierList offer;
  ERarity rarity = ERarity::New;
  bool isNew = true;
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

  engine::Handle<LevelupScreen> levelupScreen;
  bool banishMode = false;
  std::string lastRefusal;  // the refusal text last shown ("CANT_BANISH")

  std::vector<UpgradeChoice> offers;       // shown now, in order
  std::vector<UpgradeButtonTexts> offerTexts;  // what each offer's button shows
  // Engine seconds (they run while the game clock is paused): offers take no click for 0.5 s after
  // they were drawn nor for 0.5 s after banish mode ended, and digit keys wait 0.15 s.
  float openedAtTime = 0;
  float banishCooldownOverAtTime = 0;
  static constexpr float enableDelay = 0.5f;
  static constexpr float digitKeyDelay = 0.15f;
  std::vector<engine::Handle<engine::GameObject>> buttons;  // the offer buttons' objects, in offer order

  // Rolls the rarity of one upgradable and draws its offer.
  static UpgradeChoice MakeChoice(std::shared_ptr<IUpgradable> upgradable);
  // Chooses and adds one upgrade with no window: the first of the draw unless a later one rolled a
  // strictly higher rarity. Posts "<color=#RRGGBB>name+</color>" to the HUD's feed for 3 s.
  static void AutoSelectUpgrade();
  // "<color=#RRGGBB>name+</color>" in the rarity's colour.
  static std::string AutoSelectFeedText(const UpgradeChoice& choice);

  // Draws fresh offers; false when there is nothing to offer.
  bool DrawOffers();
  // The offers of a window kind: upgrades for a level-up; false when there is nothing to offer.
  bool ShuffleUpgrades(EEncounter encounterType, int moaiLuckMode);
  void StartBanishMode() { banishMode = true; }
  void StopBanishMode();
  // A click or submit on an offer's button: ignored for 0.5 s after the offers were drawn (the
  // button is not interactable yet), then as SelectOffer.
  void ClickOffer(int index);
  // The button's action (also the digit keys'): ignored for 0.5 s after banish mode ended.
  void SelectOffer(int index);
  // The digit keys 1 to 5 take offers 0 to 4 (the highest digit pressed wins).
  void KeyboardInput();
  void Update() override;
  // A click on offer `index`: in banish mode a new upgradable is banished (when the screen can
  // charge for it), a held one is refused; otherwise the offer is taken and the window closes.
  void OnOfferClicked(int index);

  // Adds offer `index` to the player's inventory; false for an index outside the offers.
  bool TakeOffer(int index);
};
