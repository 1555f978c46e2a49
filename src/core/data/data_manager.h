#pragma once
// The registry of the game's authored data. Boot loads the content files into the configured lists
// and indexes the enabled records by id; from then on everything looks data up here, and content
// packages add characters, weapons, items and maps under content ids.
//
// Index: [Lists] [Indexes] [Loading] [Lookups] [Content packages]
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/enemy_data.h"
#include "core/data/external_data.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/enums/enums.h"
#include "engine/core/event.h"
#include "engine/core/result.h"

// Insertion-ordered id index: lookups by id, iteration in the order records were added.
template <class K, class V>
class OrderedIndex {
 public:
  bool Contains(K key) const { return positions_.contains(key); }
  const std::shared_ptr<V>* Find(K key) const {
    const auto it = positions_.find(key);
    return it == positions_.end() ? nullptr : &entries_[it->second].second;
  }
  // False when the key is taken.
  bool Add(K key, std::shared_ptr<V> value) {
    if (Contains(key)) return false;
    positions_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return true;
  }
  void Clear() {
    positions_.clear();
    entries_.clear();
  }
  std::size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::unordered_map<K, std::size_t> positions_;
  std::vector<std::pair<K, std::shared_ptr<V>>> entries_;
};

class MusicTrack;

class DataManager {
 public:
  // Error codes of a refused registration.
  static constexpr int kInvalidArgument = 1;
  static constexpr int kInvalidOperation = 2;

  // Content ids of package records: (kind, package id, content id) -> id, kind one of "character",
  // "weapon", "item", "map". Installed by the mod system; it throws std::invalid_argument for a
  // key that breaks the content-id rule, and that message is passed through.
  using ContentIdMaker = std::function<int32_t(std::string_view kind, std::string_view packageId,
                                               std::string_view contentId)>;
  static inline ContentIdMaker makeContentId;

  static inline DataManager* Instance = nullptr;
  static inline engine::Event<> A_DataLoaded;

  DataManager() = default;
  ~DataManager();
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;

  // ---- [Lists] ---- authored lists; they keep disabled entries (except maps) after loading.
  std::vector<std::shared_ptr<ShopItemData>> unsortedShopItems;
  std::vector<std::shared_ptr<WeaponData>> unsortedWeapons;
  std::vector<std::shared_ptr<CharacterData>> unsortedCharacterData;
  std::vector<std::shared_ptr<TomeData>> unsortedTomes;
  std::vector<std::shared_ptr<MapData>> maps;  // the map registry itself: disabled maps are removed
  std::vector<std::shared_ptr<EnemyData>> unsortedEnemies;
  std::vector<std::shared_ptr<EncounterData>> unsortedEncounters;
  std::vector<std::shared_ptr<MyAchievement>> unsortedAchievements;
  std::vector<std::shared_ptr<ItemData>> unsortedItems;
  std::vector<std::shared_ptr<UnlockableBase>> unsortedUnlockables;
  std::vector<std::shared_ptr<SkinData>> unsortedSkins;
  std::vector<std::string> unsortedMusic;                 // the tracks' names, in file order
  std::vector<std::shared_ptr<MusicTrack>> musicTracks;   // the track records, in file order
  std::vector<std::shared_ptr<HatData>> unsortedHats;
  // Records only referenced from the lists above (kept so content tools can list them).
  std::vector<std::shared_ptr<PassiveData>> passives;

  // ---- [Indexes] ----
  OrderedIndex<EWeapon, WeaponData> weapons;
  OrderedIndex<ECharacter, CharacterData> characterData;
  OrderedIndex<ETome, TomeData> tomeData;
  OrderedIndex<EEnemy, EnemyData> enemyData;
  OrderedIndex<EEncounter, EncounterData> encounterData;
  OrderedIndex<EItem, ItemData> itemData;
  std::unordered_map<std::string, std::shared_ptr<MyAchievement>> achievementsData;
  std::unordered_map<ECharacter, std::vector<std::shared_ptr<SkinData>>> skinData;
  OrderedIndex<EHat, HatData> hatData;
  const OrderedIndex<EShopItem, ShopItemData>& shopItems() const { return shopItems_; }

  bool externalRegistrationReady = false;

  // ---- [Loading] ----
  // Reads content/data/*.json below `contentDir` into the lists; the lists are replaced only when
  // every file is sound. Errors name the file, the record and the field.
  engine::Status LoadContent(const std::filesystem::path& contentDir);
  // Indexes the lists, prepares the assets and raises A_DataLoaded. Runs once; a duplicate id or a
  // failing asset Init stops it with the registry not ready.
  engine::Status Load();
  // Boot: LoadContent, then Load.
  engine::Status Load(const std::filesystem::path& contentDir);

  // ---- [Lookups] ---- the Get forms throw std::out_of_range for an id that is not registered.
  std::shared_ptr<WeaponData> GetWeapon(EWeapon id) const;
  std::vector<std::shared_ptr<WeaponData>> GetAllWeapons() const;
  std::shared_ptr<CharacterData> GetCharacterData(ECharacter id) const;
  bool TryGetCharacterData(ECharacter id, std::shared_ptr<CharacterData>& out) const;
  std::shared_ptr<TomeData> GetTome(ETome id) const;
  std::vector<std::shared_ptr<TomeData>> GetAllTomes() const;
  std::shared_ptr<ItemData> GetItem(EItem id) const;
  bool TryGetItem(EItem id, std::shared_ptr<ItemData>& out) const;
  std::shared_ptr<EnemyData> GetEnemyData(EEnemy id) const;  // none when absent
  std::shared_ptr<EncounterData> GetEncounter(EEncounter id) const;
  std::shared_ptr<MyAchievement> GetAchievement(std::string_view internalName) const;  // none when absent
  std::shared_ptr<MapData> GetMap(EMap id) const;  // first match in `maps`; none when absent
  std::shared_ptr<ShopItemData> GetShopItemData(EShopItem id) const;
  // The registry's own list (callers may sort it in place).
  std::vector<std::shared_ptr<SkinData>>& GetSkins(ECharacter character);
  // An index below 0 or past the end gives the first skin.
  std::shared_ptr<SkinData> GetSkin(ECharacter character, int savedIndex);
  // Hat None gives none.
  std::shared_ptr<HatData> GetHat(EHat id) const;
  // Characters, weapons, tomes and items, in that order, enabled or not.
  std::vector<std::shared_ptr<UnlockableBase>> GetAllPurchasable() const;
  // Authoring folders of the editor build; nothing here.
  std::string GetCharactersPath() const { return {}; }
  std::string GetTomePath() const { return {}; }
  std::string GetDataPath() const { return {}; }
  // "mod:" + externalId of a registered content item.
  bool TryGetExternalItemDamageSource(std::string_view source, std::shared_ptr<VantreloItemData>& out) const;

  // ---- [Content packages] ---- a refusal changes nothing.
  engine::Status RegisterExternalCharacter(std::string_view packageId, std::string_view characterKey,
                                           std::string_view weaponKey, std::shared_ptr<CharacterData> character,
                                           std::shared_ptr<WeaponData> weapon, std::shared_ptr<SkinData> defaultSkin);
  engine::Status RegisterExternalItem(std::string_view packageId, std::string_view itemKey,
                                      std::shared_ptr<VantreloItemData> item);
  engine::Status RegisterExternalWeapon(std::string_view packageId, std::string_view weaponKey,
                                        std::shared_ptr<VantreloLuaWeaponData> weapon);
  engine::Status RegisterExternalMap(std::string_view packageId, std::string_view mapKey,
                                     std::shared_ptr<VantreloExternalMapData> map);

 private:
  engine::Result<int32_t> ContentId(std::string_view kind, std::string_view packageId, std::string_view key) const;

  OrderedIndex<EShopItem, ShopItemData> shopItems_;
};
