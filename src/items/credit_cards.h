#pragma once
// The credit cards grow a stat with every chest opened while they are held: each chest adds the
// current per-chest amount (which depends on the copies held then) to a total that never falls,
// kept by the player's stat inventory as a moving stat named after the card. The moving stat
// outlives the card; a card gained later starts a new total.
#include <functional>

#include "items/stat_items.h"

class StatInventory;

// What the cards need of the run's player; the run layer installs it at boot. Not installed (no
// player): the total is counted but reaches no stat.
struct CreditCardPlayer {
  static inline std::function<StatInventory*()> statInventory;
};

class ItemCreditCard : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  // An inventory dropped without its clean-up must not leave a handler behind.
  ~ItemCreditCard() override { ItemCreditCard::Cleanup(); }
  void Init() override;
  void Cleanup() override;

 protected:
  virtual void OnChestOpened() = 0;
  void SetMovingStat(const char* name, EStat stat, EStatModifyType type, float value) const;

 private:
  void HandleChest() { OnChestOpened(); }
  bool subscribed_ = false;
};

class ItemCreditCardGreen : public ItemCreditCard {
 public:
  using ItemCreditCard::ItemCreditCard;
  float chestPriceIncreasePerAmount = 0.1f;
  float luckPerChestPerAmount = 0.02f;
  float luckPerChest = 0;
  float accumulatedLuck = 0;
  void OnInitOrAmountChanged() override;
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  void OnChestOpened() override;
};

class ItemCreditCardRed : public ItemCreditCard {
 public:
  using ItemCreditCard::ItemCreditCard;
  float damagePerChestAmount = 0.025f;
  float damagePerChest = 0;
  float accumulatedDamage = 0;
  void OnInitOrAmountChanged() override { damagePerChest = damagePerChestAmount * static_cast<float>(amount); }
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  void OnChestOpened() override;
};
