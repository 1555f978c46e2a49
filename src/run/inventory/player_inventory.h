#pragma once
// The root of one run's player state: stats, weapons, tomes, items, status effects, stat changes,
// health, experience, the passive and active abilities, gold and the level-up screen's
// allowances. The run controller makes one when a run's first stage spawns the player and hands
// the same object to every later stage, so all of it survives stage changes. The player root
// forwards its physics step, frame and late frame calls here.
//
// Gold: gains are multiplied by GoldIncreaseMultiplier and limited to maxGoldPerFrame per frame
// (shared by every inventory); once a frame's gains reach the limit, further gains in that frame
// do nothing. Spending always applies: callers test the price and then grant the purchase, so a
// skipped deduction would make it free. Gold stays at or below 2^31, fractions accumulate, and
// goldInt is the whole part.
//
// Index: [Parts] [Gold and allowances] [Construction] [Ticks] [Currencies] [Upgrades]
#include <memory>

#include "core/data/stat_modifier.h"
#include "core/enums/passive.h"
#include "core/enums/rarity.h"
#include "engine/core/event.h"

class ActiveAbility;
class CharacterData;
class IUpgradable;
class ItemInventory;
class PassiveAbility;
class PlayerHealth;
class PlayerStatsNew;
class PlayerStatusEffects;
class PlayerXp;
class StatInventory;
class TomeInventory;
class WeaponInventory;

class PlayerInventory {
 public:
  // ---- [Parts] (declared so that each is destroyed before what it points at) ----------------------
  std::shared_ptr<CharacterData> characterData;
  std::unique_ptr<PlayerXp> playerXp;
  std::unique_ptr<ItemInventory> itemInventory;
  std::unique_ptr<WeaponInventory> weaponInventory;
  std::unique_ptr<PlayerStatusEffects> statusEffects;
  std::unique_ptr<TomeInventory> tomeInventory;
  std::unique_ptr<StatInventory> statInventory;
  std::unique_ptr<PassiveAbility> passiveAbility;
  std::unique_ptr<ActiveAbility> activeAbility;  // may be none
  std::unique_ptr<PlayerStatsNew> playerStats;
  std::unique_ptr<PlayerHealth> playerHealth;

  // ---- [Gold and allowances] ----------------------------------------------------------------------
  static constexpr int maxGoldPerFrame = 10000;
  static constexpr float maxGold = 2147483648.0f;  // 2^31
  static inline int goldThisFrame = 0;
  // (inventory, change of goldInt); the change is 0 when only a fraction was added.
  static inline engine::Event<PlayerInventory*, int> A_GoldChange;

  bool hasHitGoldCap = false;  // this frame's gains reached the frame limit
  int refreshes = 0, skips = 0, banishes = 0;
  int refreshesUsed = 0, skipsUsed = 0, banishesUsed = 0;
  bool pause = false;  // while set the physics tick does nothing
  int pendingXp = 0;   // experience gathered during the current frame

  float gold() const { return gold_; }
  int goldInt() const { return goldInt_; }

  // ---- [Construction] -----------------------------------------------------------------------------
  // In order: allowances; experience, items, weapons, status effects, tomes, stat changes; the
  // stats (computed from those, without the passive); health; the passive; the dash; and, unless
  // `ignoreShopItems` (the unlocks browser's display inventory), the starting weapon.
  PlayerInventory(std::shared_ptr<CharacterData> character, bool ignoreShopItems);
  ~PlayerInventory();
  PlayerInventory(const PlayerInventory&) = delete;
  PlayerInventory& operator=(const PlayerInventory&) = delete;

  // Refreshes, skips and banishes: 0 each in krov mode; otherwise each shop upgrade's level (at
  // most its maximum) plus one once the lifetime runs pass 5, 2 and 8.
  void InitSkipRefreshBanish();
  // Ends every part's subscriptions; the run controller calls it when the next run starts.
  void Cleanup();

  // ---- [Ticks] ------------------------------------------------------------------------------------
  // Weapons, items, stats, status effects, health, stat changes, passive, active; nothing while
  // paused.
  void PhysicsTick();
  // Starts a new frame of the gold limit.
  void Update();
  // Hands the frame's experience to PlayerXp in one call.
  void LateUpdate();

  // ---- [Currencies] -------------------------------------------------------------------------------
  void ChangeGold(int amount);
  // Held until late in the frame. Ignored under "no_xp" and for a dead player.
  void AddXp(int amount);
  // Straight to the saved silver, without a multiplier; ignored for a dead player.
  void AddSilver(int amount);
  // One level's width of experience at the current total, through AddXp.
  void AddLevel();

  // ---- [Upgrades] ---------------------------------------------------------------------------------
  // A tome asset goes to the tome inventory, anything else (mod weapons too) is a weapon.
  void AddUpgrade(const IUpgradable& upgradable, const StatModifierList& upgradeOffer, ERarity rarity);
  int GetCharacterLevel() const;
  bool HasPassive(EPassive passive) const;

 private:
  bool IsDead() const;
  float gold_ = 0;
  int goldInt_ = 0;
};
