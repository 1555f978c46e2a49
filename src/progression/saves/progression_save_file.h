#pragma once
// The progression file (progression.json, stored encrypted): silver, shop levels, each
// character's experience, the completed/claimed/bought/switched-off sets, the "new" markers the
// menus show, and per-map tier progress. Field order is the file's key order.
//
// Index: [CharacterProgression] [MapProgress] [MenuMeta] [ProgressionSaveFile]
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums/character.h"
#include "core/enums/map.h"
#include "core/enums/shop.h"
#include "engine/core/event.h"
#include "engine/core/result.h"
#include "engine/json/json.h"
#include "progression/saves/ordered.h"

struct MyAchievement;
class ShopItemData;
class UnlockableBase;

// ---- [CharacterProgression] ---------------------------------------------------------------------

class CharacterProgression {
 public:
  int32_t xp = 0;
  int32_t numRuns = 0;
  float xpModifier = 0.1f;  // not saved: share of a run's experience that counts toward rank

  // xp += xpModifier x runXp in single precision, halves to even (25 -> 2, 35 -> 4).
  void OnRunFinished(int32_t runXp);
  // The experience table's level for xp, plus 1.
  int GetRank() const;
  bool HasStar() const { return GetRank() >= 100; }

  bool operator==(const CharacterProgression& o) const { return xp == o.xp && numRuns == o.numRuns; }
  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};

// ---- [MapProgress] ------------------------------------------------------------------------------

// Tiers count from 0. Time and kill records are kept under lastSelectTier.
class MapProgress {
 public:
  saves::OrderedSet<int32_t> tierNotifications;           // tiers to mark as newly opened
  saves::OrderedSet<int32_t> tierChallengeNotifications;  // tiers whose challenges to mark as new
  bool newMapNotification = false;
  int32_t lastSelectTier = 0;
  std::vector<int32_t> completedTiers;  // each tier once, in order of first completion
  saves::OrderedMap<int32_t, saves::OrderedSet<ECharacter>> tierCompletionsWithCharacters;
  saves::OrderedMap<int32_t, int32_t> numRunsByTier;
  saves::OrderedMap<int32_t, float> tierHighscores;    // most kills in one run
  saves::OrderedMap<int32_t, float> tierFastestTimes;  // seconds of run time

  // Every game over counts the run; a victory also records the character and completes the tier.
  void OnRunFinished(ECharacter character, bool victory, int32_t tier);
  // First completion only: appends the tier and marks tier + 1 as newly open and the tier's
  // challenges as new.
  void CompleteTier(int32_t tier);
  int32_t GetNumTierRuns(int32_t tier);
  std::vector<ECharacter> GetTierCompletionCharacters(int32_t tier);
  bool IsTierCompleted(int32_t tier) const;
  // Keep the better record under lastSelectTier: the smaller time, the larger kill count.
  void SetCompletedTime(float time);
  void SetKills(int32_t kills);
  // "-" without a record; otherwise the skull sprite and the kills as a damage number ("12.3K").
  std::string GetTierHighscoreString(int32_t tier) const;
  // "-" without a record; otherwise the clock sprite and mm:ss.t (minutes of the hour, tenths cut).
  std::string GetTierFastestTimeString(int32_t tier) const;

  bool operator==(const MapProgress&) const = default;
  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};

// ---- [MenuMeta] ---------------------------------------------------------------------------------

class MenuMeta {
 public:
  EMap lastSelectedMap = EMap::Forest;
  saves::OrderedMap<EMap, MapProgress> mapsProgress;
  bool hasVisitedUnlocks = false;
  bool hasVisitedQuests = false;
  bool hasVisitedShop = false;

  // Not saved: lifetime runs needed before each main-menu entry opens.
  int numRunsForUnlocks = 1;
  int numRunsForLeaderboards = 2;
  int numRunsForQuests = 4;
  int numRunsForQuickQuests = 5;
  int numRunsForShop = 6;

  MapProgress& GetMapProgress(EMap map);
  void SetTier(EMap map, int32_t tier) { GetMapProgress(map).lastSelectTier = tier; }
  int32_t GetLastSelectedTier(EMap map) { return GetMapProgress(map).lastSelectTier; }
  bool IsTierCompleted(EMap map, int32_t tier) { return GetMapProgress(map).IsTierCompleted(tier); }
  void SetTierCompletion(EMap map, int32_t tier) { GetMapProgress(map).CompleteTier(tier); }
  // -1 when the map has no completed tier.
  int32_t GetHighestCompletedTier(EMap map);

  // Menu gates by the lifetime "runs" statistic; all closed while no statistics are loaded.
  bool HasMenuUnlocks() const;
  bool HasMenuQuests() const;
  bool HasMenuShop() const;
  bool HasQuickQuests() const;
  // Also closed while the game setting hide_leaderboards is 1.
  bool HasLeaderboards() const;

  bool operator==(const MenuMeta& o) const {
    return lastSelectedMap == o.lastSelectedMap && mapsProgress == o.mapsProgress &&
           hasVisitedUnlocks == o.hasVisitedUnlocks && hasVisitedQuests == o.hasVisitedQuests &&
           hasVisitedShop == o.hasVisitedShop;
  }
  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};

// ---- [ProgressionSaveFile] ----------------------------------------------------------------------

class ProgressionSaveFile {
 public:
  int32_t gold = 0;  // kept in the file; nothing reads it
  int32_t silver = 0;
  saves::OrderedMap<EShopItem, int32_t> shopItems;  // bought level per shop upgrade
  saves::OrderedMap<ECharacter, CharacterProgression> characterProgression;
  saves::OrderedSet<std::string> achievements;         // internal names completed
  saves::OrderedSet<std::string> claimedAchievements;  // internal names whose reward was claimed
  saves::OrderedSet<std::string> purchases;            // internal names bought
  saves::OrderedSet<std::string> inactivated;          // internal names switched off by the player
  bool hasNewQuestDone = false;
  MenuMeta menuMeta;
  saves::OrderedSet<std::string> newUnlockables;  // not looked at yet: characters, weapons, items, tomes, hats
  saves::OrderedSet<std::string> newShopItems;
  saves::OrderedSet<std::string> newMaps;

  static inline engine::Event<int> A_SilverChanged;  // the signed change
  // Set while a refund's change is announced: silver given back is not silver earned.
  static inline bool refundingSilver = false;
  static inline engine::Event<const MyAchievement*> A_AchievementClaimed;
  static inline engine::Event<const UnlockableBase*> A_UnlockablePurchased;

  ProgressionSaveFile() = default;
  // A copy is a plain value: it is not subscribed, whatever the original was.
  ProgressionSaveFile(const ProgressionSaveFile& o) = default;
  ProgressionSaveFile& operator=(const ProgressionSaveFile& o) = default;
  ~ProgressionSaveFile();

  // Adds every missing shop item at level 0, raises a negative gold to 0 and subscribes to game
  // over. Running it twice keeps one subscription.
  void Init();
  void Teardown();
  bool IsSubscribed() const { return subscribed_.on; }

  // At game over: the player's character is credited with the run's experience.
  void OnGameOver();
  // Where OnGameOver finds the finished run: the player's character and the run's experience
  // total; false when there is no player. Set by the player side (the player, its inventory and
  // its experience component live there); unset, a game over credits nobody.
  static inline bool (*runExperienceSource)(ECharacter& character, int32_t& runXp) = nullptr;
  // The part of OnGameOver that needs no player: one finished run of `character` with `runXp`.
  void RecordRunFinished(ECharacter character, int32_t runXp);

  // Records a completed achievement and marks what it unlocks as new in its menu. The achievements
  // service calls it once per achievement, after testing that it was not completed before.
  void CompleteAchievement(const MyAchievement& achievement);
  // Pays a completed, unclaimed achievement's silver reward and marks it claimed; anything else
  // (not completed, claimed before) changes nothing and raises nothing.
  bool ClaimAchievement(const MyAchievement& achievement);

  // Buys an unlockable for its price when it can be bought (CanBuy) and was not bought before.
  bool PurchaseUnlockable(const UnlockableBase& unlockable);
  // One more level of a shop item for its price, when it can be bought (CanBuy).
  bool PurchaseShopItem(const ShopItemData& item);
  // Sells the last level back for what it cost, when the item allows it (CanRefund).
  bool RefundShopItem(const ShopItemData& item);

  // Saturates at the int range rather than wrap: a wrap would turn a fortune into a debt.
  void AddSilver(int32_t change);
  void RemoveSilver(int32_t change);
  bool HasUnclaimedQuests() const { return claimedAchievements.size() != achievements.size(); }
  bool HasShopItem(EShopItem item) const { return GetShopItemLevel(item) > 0; }
  int32_t GetShopItemLevel(EShopItem item) const;
  CharacterProgression& GetCharacterProgression(ECharacter character);

  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);

 private:
  // Never copied: a copy starts unsubscribed, and assigning onto a model keeps the model's own
  // subscription, so the memberwise copy of the saved fields is all a copy needs.
  class SubscriptionFlag {
   public:
    SubscriptionFlag() = default;
    SubscriptionFlag(const SubscriptionFlag&) {}
    SubscriptionFlag& operator=(const SubscriptionFlag&) { return *this; }
    bool on = false;
  };
  SubscriptionFlag subscribed_;
};
