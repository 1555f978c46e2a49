// Index: [Loading] [Lookups] [Content packages]
#include "core/data/data_manager.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "engine/log/log.h"
#include "engine/text/text.h"

using engine::Format;
using engine::Status;

// Load() points Instance at the registry loaded last, so only that one may clear it; destroying an
// older registry must leave the newer one reachable.
DataManager::~DataManager() {
  if (Instance == this) Instance = nullptr;
}

// ---- [Loading] --------------------------------------------------------------------------------

engine::Status DataManager::Load(const std::filesystem::path& contentDir) {
  // A failed read returns here, before Load() touches Instance, the indexes or the ready flag.
  if (Status loaded = LoadContent(contentDir); !loaded) return loaded;
  return Load();
}

namespace {

template <class K, class V>
Status AddUnique(OrderedIndex<K, V>& index, K key, std::shared_ptr<V> value, std::string_view kind) {
  // Add refuses a taken key and keeps the first record. The key is passed by value, so it is still
  // usable in the message after the record has been moved.
  if (!index.Add(key, std::move(value))) return Status::Fail(Format("Duplicate {0} id {1}", kind, key));
  return {};
}

}  // namespace

engine::Status DataManager::Load() {
  // Set before the Init calls below, so whatever they reach through Instance finds this registry.
  // It stays set when a later step fails; externalRegistrationReady is what tells a finished load.
  Instance = this;
  // Lowered first, so every early return below leaves the Register calls refusing with "Game data
  // not loaded".
  externalRegistrationReady = false;
  // The indexes are rebuilt from the lists, and an id left over from an earlier fill would be
  // reported as a duplicate. `maps` is not cleared here because it is list and registry in one.
  shopItems_.Clear();
  weapons.Clear();
  characterData.Clear();
  tomeData.Clear();
  enemyData.Clear();
  encounterData.Clear();
  itemData.Clear();
  achievementsData.clear();
  skinData.clear();
  hatData.Clear();

  for (const auto& shopItem : unsortedShopItems) {
    if (!shopItem) continue;
    if (Status s = AddUnique(shopItems_, shopItem->eShopItem, shopItem, "shop item"); !s) return s;
  }
  for (const auto& weapon : unsortedWeapons) {
    // A disabled weapon is neither prepared nor indexed, so it may share an id with an enabled one
    // without stopping the load. It stays in the list, where the registration checks still see its
    // id.
    if (!weapon || !weapon->isEnabled) continue;
    if (Status s = weapon->Init(); !s) return Status::Fail(Format("Weapon {0}: {1}", weapon->eWeapon, s.message()));
    if (Status s = AddUnique(weapons, weapon->eWeapon, weapon, "weapon"); !s) return s;
  }
  for (const auto& character : unsortedCharacterData) {
    if (!character || !character->isEnabled) continue;
    if (Status s = AddUnique(characterData, character->eCharacter, character, "character"); !s) return s;
    // Unlike weapons, a character is indexed before its Init, so a failing one is already in
    // characterData when the load stops.
    if (Status s = character->Init(); !s)
      return Status::Fail(Format("Character {0}: {1}", character->eCharacter, s.message()));
  }
  // Maps have no index, so the list itself is filtered, and the rest of the code can search it
  // without testing isEnabled.
  std::erase_if(maps, [](const std::shared_ptr<MapData>& map) { return !map || !map->isEnabled; });
  for (const auto& tome : unsortedTomes) {
    if (!tome || !tome->isEnabled) continue;
    if (Status s = AddUnique(tomeData, tome->eTome, tome, "tome"); !s) return s;
  }
  for (const auto& enemy : unsortedEnemies) {
    if (!enemy) continue;
    if (Status s = AddUnique(enemyData, enemy->enemyName, enemy, "enemy"); !s) return s;
  }
  for (const auto& encounter : unsortedEncounters) {
    if (!encounter) continue;
    if (Status s = AddUnique(encounterData, encounter->encounterType, encounter, "encounter"); !s) return s;
  }
  for (const auto& achievement : unsortedAchievements) {
    if (!achievement || !achievement->isEnabled) continue;
    // emplace leaves an existing entry alone and reports false in `second`, which is how a
    // repeated name is caught.
    if (!achievementsData.emplace(achievement->internalName, achievement).second)
      return Status::Fail(Format("Duplicate achievement id {0}", achievement->internalName));
  }
  for (const auto& item : unsortedItems) {
    if (!item || !item->isEnabled) continue;
    if (Status s = AddUnique(itemData, item->eItem, item, "item"); !s) return s;
    item->GetDummyItem();
  }
  for (const auto& unlockable : unsortedUnlockables) {
    if (!unlockable) continue;
    // The achievement is shared with the registry's own list, so its link is writable here.
    auto* requirement = const_cast<MyAchievement*>(unlockable->GetUnlockRequirement());
    // Links the achievement back to what it unlocks. The pointer is a plain one; ownership stays
    // with the lists. A disabled achievement gets no link.
    if (requirement != nullptr && requirement->isEnabled) requirement->SetUnlockable(unlockable.get());
  }
  for (const auto& skin : unsortedSkins) {
    if (!skin) continue;
    // Operator[] starts an empty list at a character's first skin. Skins arrive in authored order,
    // and since the sort below is stable, skins that compare equal keep that order.
    skinData[skin->character].push_back(skin);
  }
  // In skin order, as the menu's skin row lists them: a saved skin index means the same skin in a
  // run started without the menu.
  for (auto& [character, skins] : skinData)
    std::stable_sort(skins.begin(), skins.end(), [](const auto& a, const auto& b) { return a->CompareTo(b.get()) < 0; });
  for (const auto& hat : unsortedHats) {
    if (!hat || !hat->isEnabled) continue;
    if (Status s = AddUnique(hatData, hat->eHat, hat, "hat"); !s) return s;
  }

  // Raised before the event, so a listener of A_DataLoaded can already register package content.
  externalRegistrationReady = true;
  A_DataLoaded.Raise();
  return {};
}

// ---- [Lookups] --------------------------------------------------------------------------------

namespace {

template <class K, class V>
std::shared_ptr<V> GetOrThrow(const OrderedIndex<K, V>& index, K key, std::string_view kind) {
  // Find points into the index's vector, which a later Add may reallocate. Returning a copy of the
  // shared pointer keeps the caller independent of that.
  if (const auto* found = index.Find(key)) return *found;
  throw std::out_of_range(Format("{0} {1} is not registered", kind, key));
}

// Gives a snapshot in the order the records were added: authored ones first, then those from
// content packages. Changing the returned vector leaves the index as it is.
template <class K, class V>
std::vector<std::shared_ptr<V>> AllOf(const OrderedIndex<K, V>& index) {
  std::vector<std::shared_ptr<V>> out;
  out.reserve(index.size());
  for (const auto& [key, value] : index) out.push_back(value);
  return out;
}

}  // namespace

std::shared_ptr<WeaponData> DataManager::GetWeapon(EWeapon id) const { return GetOrThrow(weapons, id, "Weapon"); }

std::vector<std::shared_ptr<WeaponData>> DataManager::GetAllWeapons() const { return AllOf(weapons); }

std::shared_ptr<CharacterData> DataManager::GetCharacterData(ECharacter id) const {
  return GetOrThrow(characterData, id, "Character");
}

bool DataManager::TryGetCharacterData(ECharacter id, std::shared_ptr<CharacterData>& out) const {
  const auto* found = characterData.Find(id);
  // `out` is overwritten on a miss too, so a caller never keeps a record from an earlier lookup.
  out = found ? *found : nullptr;
  return found != nullptr;
}

std::shared_ptr<TomeData> DataManager::GetTome(ETome id) const { return GetOrThrow(tomeData, id, "Tome"); }

std::vector<std::shared_ptr<TomeData>> DataManager::GetAllTomes() const { return AllOf(tomeData); }

std::shared_ptr<ItemData> DataManager::GetItem(EItem id) const { return GetOrThrow(itemData, id, "Item"); }

bool DataManager::TryGetItem(EItem id, std::shared_ptr<ItemData>& out) const {
  const auto* found = itemData.Find(id);
  out = found ? *found : nullptr;
  return found != nullptr;
}

std::shared_ptr<EnemyData> DataManager::GetEnemyData(EEnemy id) const {
  const auto* found = enemyData.Find(id);
  return found ? *found : nullptr;
}

std::shared_ptr<EncounterData> DataManager::GetEncounter(EEncounter id) const {
  return GetOrThrow(encounterData, id, "Encounter");
}

std::shared_ptr<MyAchievement> DataManager::GetAchievement(std::string_view internalName) const {
  // The map is keyed by std::string with the default hash, which cannot look up a string_view,
  // hence the temporary string.
  const auto it = achievementsData.find(std::string(internalName));
  return it == achievementsData.end() ? nullptr : it->second;
}

std::shared_ptr<MapData> DataManager::GetMap(EMap id) const {
  // A linear scan in list order, so authored maps come before those added by packages.
  for (const auto& map : maps)
    if (map && map->eMap == id) return map;
  return nullptr;
}

std::shared_ptr<ShopItemData> DataManager::GetShopItemData(EShopItem id) const {
  return GetOrThrow(shopItems_, id, "Shop item");
}

std::vector<std::shared_ptr<SkinData>>& DataManager::GetSkins(ECharacter character) {
  // find rather than operator[], which would create an empty list for an unknown character.
  // RegisterExternalCharacter takes an existing skinData key as a collision, so a mere lookup must
  // not add one.
  const auto it = skinData.find(character);
  if (it == skinData.end()) throw std::out_of_range(Format("Character {0} has no skins", character));
  return it->second;
}

std::shared_ptr<SkinData> DataManager::GetSkin(ECharacter character, int savedIndex) {
  auto& skins = GetSkins(character);
  // Callers can change the list through GetSkins, so it may be empty here, and front() needs at
  // least one skin.
  if (skins.empty()) throw std::out_of_range(Format("Character {0} has no skins", character));
  // With three skins, index 2 gives the last one, while 3 and -1 both give the first. The index
  // counts in the list's current order, so sorting the list differently changes which skin it
  // means.
  if (savedIndex < 0 || static_cast<std::size_t>(savedIndex) >= skins.size()) return skins.front();
  return skins[static_cast<std::size_t>(savedIndex)];
}

std::shared_ptr<HatData> DataManager::GetHat(EHat id) const {
  // None is a valid choice of no hat, so it returns before the lookup that would throw.
  if (id == EHat::None) return nullptr;
  return GetOrThrow(hatData, id, "Hat");
}

std::vector<std::shared_ptr<UnlockableBase>> DataManager::GetAllPurchasable() const {
  std::vector<std::shared_ptr<UnlockableBase>> out;
  // Built from the authored lists, not the indexes, which is why disabled records are included.
  // Package content appears as well, since registration also appends to these lists.
  out.reserve(unsortedCharacterData.size() + unsortedWeapons.size() + unsortedTomes.size() + unsortedItems.size());
  for (const auto& c : unsortedCharacterData) out.push_back(c);
  for (const auto& w : unsortedWeapons) out.push_back(w);
  for (const auto& t : unsortedTomes) out.push_back(t);
  for (const auto& i : unsortedItems) out.push_back(i);
  return out;
}

bool DataManager::TryGetExternalItemDamageSource(std::string_view source,
                                                 std::shared_ptr<VantreloItemData>& out) const {
  out = nullptr;
  constexpr std::string_view kPrefix = "mod:";
  // The length is tested first, so a short source such as "mo" is turned down at once. For
  // "mod:abc" the id compared below is "abc".
  if (source.size() < kPrefix.size() || source.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view externalId = source.substr(kPrefix.size());
  for (const auto& item : unsortedItems) {
    // Matches the exact type only; an object of a class derived from VantreloItemData is skipped.
    // The match is what makes the static cast below valid.
    if (!item || typeid(*item) != typeid(VantreloItemData)) continue;
    auto external = std::static_pointer_cast<VantreloItemData>(item);
    if (external->externalId == externalId) {
      out = std::move(external);
      return true;
    }
  }
  return false;
}

// ---- [Content packages] -----------------------------------------------------------------------

namespace {

// The error code separates the cases: kInvalidOperation for a registry that is not ready or an id
// already taken, kInvalidArgument for content that is itself incomplete.
Status NotLoaded() { return Status::Fail("Game data not loaded", DataManager::kInvalidOperation); }
Status Incomplete(std::string_view what) { return Status::Fail(std::string(what), DataManager::kInvalidArgument); }
Status Collision() {
  return Status::Fail("Content ID collision or object already registered", DataManager::kInvalidOperation);
}

bool Blank(const std::string& s) { return engine::IsBlank(s); }

template <class T, class U>
bool Listed(const std::vector<std::shared_ptr<T>>& list, const U* object) {
  // Compares addresses, not ids: it finds the very same object registered a second time, even if
  // its id has changed since.
  return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == object; });
}

}  // namespace

engine::Result<int32_t> DataManager::ContentId(std::string_view kind, std::string_view packageId,
                                               std::string_view key) const {
  // Calling an empty std::function would throw std::bad_function_call, so a maker that is not
  // installed becomes an ordinary refusal. Below, only std::invalid_argument is turned into a
  // result; other exceptions pass through.
  if (!makeContentId) return engine::Result<int32_t>::Fail("Content ids are not available", kInvalidOperation);
  try {
    return makeContentId(kind, packageId, key);
  } catch (const std::invalid_argument& e) {
    return engine::Result<int32_t>::Fail(e.what(), kInvalidArgument);
  }
}

engine::Status DataManager::RegisterExternalCharacter(std::string_view packageId, std::string_view characterKey,
                                                      std::string_view weaponKey,
                                                      std::shared_ptr<CharacterData> character,
                                                      std::shared_ptr<WeaponData> weapon,
                                                      std::shared_ptr<SkinData> defaultSkin) {
  if (!externalRegistrationReady) return NotLoaded();
  // The null tests come first, because the later conditions dereference these pointers. The
  // character must hold the very weapon object passed in, so the one it starts with is the one
  // indexed here.
  if (!character || !weapon || !defaultSkin || !character->isEnabled || !weapon->isEnabled ||
      character->weapon != weapon || character->model.empty() || !character->StatCategoryRatios ||
      !defaultSkin->materials || defaultSkin->materials->empty())
    return Incomplete("Incomplete character content");

  auto characterId = ContentId("character", packageId, characterKey);
  if (!characterId) return Status(characterId.error());
  auto weaponId = ContentId("weapon", packageId, weaponKey);
  if (!weaponId) return Status(weaponId.error());
  const auto cid = static_cast<ECharacter>(*characterId);
  const auto wid = static_cast<EWeapon>(*weaponId);

  // The indexes lack disabled records, so the authored lists are searched too, by object and by
  // id. All of this runs before anything is written.
  const bool taken =
      characterData.Contains(cid) || skinData.contains(cid) || weapons.Contains(wid) ||
      Listed(unsortedCharacterData, character.get()) || Listed(unsortedWeapons, weapon.get()) ||
      Listed(unsortedSkins, defaultSkin.get()) ||
      std::any_of(unsortedCharacterData.begin(), unsortedCharacterData.end(),
                  [&](const auto& c) { return c && c->eCharacter == cid; }) ||
      std::any_of(unsortedWeapons.begin(), unsortedWeapons.end(), [&](const auto& w) { return w && w->eWeapon == wid; });
  if (taken) return Collision();

  // The new ids must be in place while Init runs, so the old ones are kept to hand the objects
  // back with their former ids if it fails.
  const ECharacter oldCharacter = character->eCharacter;
  const EWeapon oldWeapon = weapon->eWeapon;
  const ECharacter oldSkinCharacter = defaultSkin->character;
  character->eCharacter = cid;
  weapon->eWeapon = wid;
  defaultSkin->character = cid;

  Status init = weapon->Init();
  // The character is prepared only after its weapon succeeded; otherwise the weapon's error is the
  // one returned.
  if (init) init = character->Init();
  if (!init) {
    character->eCharacter = oldCharacter;
    weapon->eWeapon = oldWeapon;
    defaultSkin->character = oldSkinCharacter;
    return init;
  }

  // The results of Add can be ignored, as the checks above ruled out a taken id. Nothing from here
  // on refuses, so the indexes and lists change together.
  weapons.Add(wid, weapon);
  characterData.Add(cid, character);
  // The list holds just this skin, so GetSkin returns it for any saved index.
  skinData[cid] = {defaultSkin};
  unsortedWeapons.push_back(weapon);
  unsortedCharacterData.push_back(character);
  unsortedSkins.push_back(defaultSkin);
  return {};
}

engine::Status DataManager::RegisterExternalItem(std::string_view packageId, std::string_view itemKey,
                                                 std::shared_ptr<VantreloItemData> item) {
  if (!externalRegistrationReady) return NotLoaded();
  // Zero is accepted for both amounts, only negative values are refused. The Lua source matters
  // only for an item with a hook; one with bonuses alone passes without a script.
  if (!item || !item->isEnabled || item->icon.empty() || !item->ValidBonuses() || !engine::IsDefined(item->rarity) ||
      item->maxAmount < 0 || item->maxAmountPerRun < 0 || (item->HasAnyHook() && !IsValidLuaSource(item->luaSource)))
    return Incomplete("Incomplete item content");

  auto id = ContentId("item", packageId, itemKey);
  if (!id) return Status(id.error());
  const auto eid = static_cast<EItem>(*id);
  if (itemData.Contains(eid) || Listed(unsortedItems, item.get()) ||
      std::any_of(unsortedItems.begin(), unsortedItems.end(), [&](const auto& i) { return i && i->eItem == eid; }))
    return Collision();

  // There is no Init step that could fail for items, so the id is written once all checks have
  // passed and never needs putting back.
  item->eItem = eid;
  itemData.Add(eid, item);
  unsortedItems.push_back(item);
  return {};
}

engine::Status DataManager::RegisterExternalWeapon(std::string_view packageId, std::string_view weaponKey,
                                                   std::shared_ptr<VantreloLuaWeaponData> weapon) {
  if (!externalRegistrationReady) return NotLoaded();
  // Unlike an item, a Lua weapon must always bring a valid source.
  if (!weapon || !weapon->isEnabled || weapon->icon.empty() || !weapon->upgradeData ||
      !IsValidLuaSource(weapon->luaSource))
    return Incomplete("Incomplete weapon content");

  auto id = ContentId("weapon", packageId, weaponKey);
  if (!id) return Status(id.error());
  const auto wid = static_cast<EWeapon>(*id);
  if (weapons.Contains(wid) || Listed(unsortedWeapons, weapon.get()) ||
      std::any_of(unsortedWeapons.begin(), unsortedWeapons.end(), [&](const auto& w) { return w && w->eWeapon == wid; }))
    return Collision();

  const EWeapon oldId = weapon->eWeapon;
  weapon->eWeapon = wid;
  // Init runs with the new id set but before the weapon is indexed, so a failure only has to
  // restore the id.
  if (Status init = weapon->Init(); !init) {
    weapon->eWeapon = oldId;
    return init;
  }
  weapons.Add(wid, weapon);
  unsortedWeapons.push_back(weapon);
  return {};
}

engine::Status DataManager::RegisterExternalMap(std::string_view packageId, std::string_view mapKey,
                                                std::shared_ptr<VantreloExternalMapData> map) {
  if (!externalRegistrationReady) return NotLoaded();
  // One to three stages are accepted, and a map with an achievement requirement is refused.
  if (!map || !map->isEnabled || Blank(map->displayName) || Blank(map->description) || map->icon.empty() ||
      !map->stages || map->stages->empty() || map->stages->size() > 3 || map->achievementRequirement)
    return Incomplete("Incomplete map content");
  for (const auto& stage : *map->stages)
    if (!stage) return Incomplete("Missing map stage");

  auto id = ContentId("map", packageId, mapKey);
  if (!id) return Status(id.error());
  const auto mid = static_cast<EMap>(*id);
  // `maps` is the only place maps are kept, so this scan covers both object and id. Load() removed
  // the disabled maps, so their ids count as free.
  if (Listed(maps, map.get()) ||
      std::any_of(maps.begin(), maps.end(), [&](const auto& m) { return m && m->eMap == mid; }))
    return Collision();

  map->eMap = mid;
  // Package "a" with map key "b" gives "a:b".
  map->externalId = std::string(packageId) + ":" + std::string(mapKey);
  maps.push_back(map);
  return {};
}
