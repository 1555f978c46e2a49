/*
 * Tests the game data registry by filling its unsorted lists by hand, running Load, and checking
 * what the lookups then return. The fixture builds the records and puts a fake id generator into a
 * static hook. The load tests cover how disabled, duplicate and absent records are treated. The
 * registration tests add package content to a loaded registry and check that a refused attempt
 * leaves ids and lists as they were. Load has to succeed before registration is accepted, so most
 * tests call LoadOk first and add any extra records before it.
 */
#include "core/data/data_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "core/data/data_services.h"

namespace {

// Works for record types that can be default constructed and have an isEnabled field. The flag is
// written in both cases, so a test does not depend on the type's default.
template <class T>
std::shared_ptr<T> Enabled(bool enabled) {
  auto t = std::make_shared<T>();
  t->isEnabled = enabled;
  return t;
}

// Fills in icon and upgradeData as well as the id, so the weapon can also serve as package
// content. Tests that register it pass EWeapon::None, because registration writes the real id.
std::shared_ptr<WeaponData> MakeWeapon(EWeapon id, bool enabled = true) {
  auto w = Enabled<WeaponData>(enabled);
  w->eWeapon = id;
  w->icon = "icon";
  w->upgradeData = std::make_shared<UpgradeData>();
  return w;
}

// The weapon is shared, not copied. Registration needs the character to point at the very weapon
// object passed beside it, so tests hand the same pointer to both.
std::shared_ptr<CharacterData> MakeCharacter(ECharacter id, std::shared_ptr<WeaponData> weapon, bool enabled = true) {
  auto c = Enabled<CharacterData>(enabled);
  c->eCharacter = id;
  c->weapon = std::move(weapon);
  c->model = "model";
  // An empty list is enough here: it counts as present, while a reset one makes registration fail
  // (the "no ratios" row below).
  c->StatCategoryRatios = std::vector<StatCategoryRatio>{};
  return c;
}

std::shared_ptr<SkinData> MakeSkin(ECharacter c, ESkinType type) {
  auto s = std::make_shared<SkinData>();
  s->character = c;
  s->skinType = type;
  // One entry is the least that passes, since registration refuses a skin whose materials list is
  // empty.
  s->materials = std::vector<std::string>{"m"};
  return s;
}

// A small registry with one enabled and one disabled record of every kind.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    DataServices::Reset();
    // The hook is static, so it outlives the fixture object and TearDown has to clear it. An upper
    // case letter or an empty key throws, which lets a test see how the registry reports a failing
    // generator. Otherwise the hash is cut to 28 bits and 0x40000000 is set, so ids are positive
    // and run from 0x40000000 to 0x4FFFFFFF. Equal inputs give equal ids, which the collision
    // tests rely on.
    DataManager::makeContentId = [](std::string_view kind, std::string_view package, std::string_view key) {
      if (key.empty() || key.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos)
        throw std::invalid_argument("Content IDs require lowercase ASCII letters, digits, dot, underscore or hyphen");
      // Distinct per kind and keys; the real ids come from a digest.
      return static_cast<int32_t>(0x40000000 | (std::hash<std::string>{}(std::string(kind) + "/" +
                                                                         std::string(package) + "/" +
                                                                         std::string(key)) &
                                                  0x0FFFFFFF));
    };
    loads = 0;
    // Subscribed before any Load, so the counter shows whether the event fired: 1 after a good
    // load, 0 after a failed one.
    token = DataManager::A_DataLoaded.AddLambda([this] { ++loads; });

    fireStaff = MakeWeapon(EWeapon::FireStaff);
    r.unsortedWeapons = {fireStaff, MakeWeapon(EWeapon::Bow, false)};
    r.unsortedCharacterData = {MakeCharacter(ECharacter::Fox, fireStaff),
                               MakeCharacter(ECharacter::Ninja, fireStaff, false)};
    auto damage = Enabled<TomeData>(true);
    damage->eTome = ETome::Damage;
    auto armor = Enabled<TomeData>(false);
    armor->eTome = ETome::Armor;
    r.unsortedTomes = {damage, armor};
    auto key = Enabled<ItemData>(true);
    key->eItem = EItem::Key;
    auto beer = Enabled<ItemData>(false);
    beer->eItem = EItem::Beer;
    r.unsortedItems = {key, beer};
    auto open = std::make_shared<MyAchievement>();
    open->internalName = "a_open";
    auto closed = std::make_shared<MyAchievement>();
    closed->internalName = "a_closed";
    closed->isEnabled = false;
    r.unsortedAchievements = {open, closed};
    auto glasses = Enabled<HatData>(true);
    glasses->eHat = EHat::Glasses;
    auto crown = Enabled<HatData>(false);
    crown->eHat = EHat::Crown;
    r.unsortedHats = {glasses, crown};
    // The only shop item is a disabled one, so finding it after Load shows that this kind stays
    // indexed when disabled.
    auto refresh = Enabled<ShopItemData>(false);
    refresh->eShopItem = EShopItem::Refresh;
    r.unsortedShopItems = {refresh};
    auto skeleton = std::make_shared<EnemyData>();
    skeleton->enemyName = EEnemy::Skeleton;
    r.unsortedEnemies = {skeleton};
    auto chest = std::make_shared<EncounterData>();
    chest->encounterType = EEncounter::ChestNormal;
    r.unsortedEncounters = {chest};
    // The disabled skin sits between two enabled ones, so dropping it would move Gold from index 2
    // to index 1 and the skin tests would notice.
    auto disabledSkin = MakeSkin(ECharacter::Fox, ESkinType::Kills);
    disabledSkin->isEnabled = false;
    r.unsortedSkins = {MakeSkin(ECharacter::Fox, ESkinType::Default), disabledSkin,
                       MakeSkin(ECharacter::Fox, ESkinType::Gold)};
    auto forest = Enabled<MapData>(true);
    forest->eMap = EMap::Forest;
    auto hell = Enabled<MapData>(false);
    hell->eMap = EMap::Hell;
    r.maps = {forest, hell};
    // The Fox character unlocks with a_open.
    r.unsortedCharacterData[0]->achievementRequirement = open;
    // Load connects the two directions: the character names its achievement here, and afterwards
    // the achievement's unlockable points back to the character.
    r.unsortedUnlockables = {r.unsortedCharacterData[0]};
  }
  // The subscribed lambda captures this fixture, and the event is static. Without removing the
  // token, a Load in a later test would call into a destroyed object.
  void TearDown() override {
    DataManager::A_DataLoaded.RemoveToken(token);
    DataManager::makeContentId = nullptr;
    DataServices::Reset();
  }

  // Returns void because ASSERT macros need it. A failed assertion leaves only this helper, so the
  // calling test still runs on after reporting the failure.
  void LoadOk() {
    const auto status = r.Load();
    ASSERT_TRUE(status.ok()) << status.message();
  }

  // Complete without a script: one flat bonus and an icon are enough. Tests add hooks or source on
  // top of it.
  std::shared_ptr<VantreloItemData> ContentItem() {
    auto item = std::make_shared<VantreloItemData>();
    item->icon = "icon";
    item->bonuses = std::vector<VantreloItemBonus>{{EStat::MaxHealth, EStatModifyType::Flat, 5}};
    return item;
  }

  // The stage count is the part tests vary: three stages register, four are refused. The stages
  // are distinct, default-built objects.
  std::shared_ptr<VantreloExternalMapData> ContentMap(int stages) {
    auto map = std::make_shared<VantreloExternalMapData>();
    map->displayName = "Swamp";
    map->description = "Wet";
    map->icon = "icon";
    std::vector<std::shared_ptr<StageData>> list;
    for (int i = 0; i < stages; ++i) list.push_back(std::make_shared<StageData>());
    map->stages = list;
    return map;
  }

  DataManager r;
  std::shared_ptr<WeaponData> fireStaff;
  int loads = 0;
  engine::Event<>::Token token = 0;
};

// Disabled records fall into three groups after Load: missing from the index, still indexed, or
// removed from the list itself. Maps are the last group, so r.maps shrinks from two to one, while
// unsortedWeapons keeps both entries.
TEST_F(Registry, DisabledRecordsFollowTheirKindsRule) {
  LoadOk();
  EXPECT_EQ(DataManager::Instance, &r);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(r.externalRegistrationReady);
  // Absent from their indexes.
  EXPECT_THROW(r.GetWeapon(EWeapon::Bow), std::out_of_range);
  EXPECT_THROW(r.GetCharacterData(ECharacter::Ninja), std::out_of_range);
  EXPECT_THROW(r.GetTome(ETome::Armor), std::out_of_range);
  EXPECT_THROW(r.GetItem(EItem::Beer), std::out_of_range);
  EXPECT_EQ(r.GetAchievement("a_closed"), nullptr);
  EXPECT_THROW(r.GetHat(EHat::Crown), std::out_of_range);
  // Still indexed.
  EXPECT_FALSE(r.GetShopItemData(EShopItem::Refresh)->isEnabled);
  EXPECT_NE(r.GetEnemyData(EEnemy::Skeleton), nullptr);
  EXPECT_NO_THROW(r.GetEncounter(EEncounter::ChestNormal));
  // Default, the disabled Kills and Gold are all counted.
  EXPECT_EQ(r.GetSkins(ECharacter::Fox).size(), 3u);
  // Removed.
  EXPECT_EQ(r.maps.size(), 1u);
  EXPECT_EQ(r.GetMap(EMap::Hell), nullptr);
  // The lists keep everything else.
  EXPECT_EQ(r.unsortedWeapons.size(), 2u);
  EXPECT_EQ(r.GetAllPurchasable().size(), 8u);
}

// A missing record is reported in different ways by kind: enemies and maps give null, while
// encounters, skins and shop items throw. Callers cannot treat the getters alike.
TEST_F(Registry, LookupsThatAnswerNoneAndThoseThatFail) {
  LoadOk();
  std::shared_ptr<CharacterData> c;
  EXPECT_TRUE(r.TryGetCharacterData(ECharacter::Fox, c));
  EXPECT_EQ(c, r.unsortedCharacterData[0]);
  EXPECT_FALSE(r.TryGetCharacterData(ECharacter::Ninja, c));
  // c still held the Fox from the call above, so this shows that a failed lookup clears the output
  // instead of leaving the old value.
  EXPECT_EQ(c, nullptr);
  std::shared_ptr<ItemData> item;
  EXPECT_FALSE(r.TryGetItem(EItem::Beer, item));
  EXPECT_EQ(r.GetEnemyData(EEnemy::Goblin), nullptr);
  EXPECT_EQ(r.GetMap(EMap::Desert), nullptr);
  // None is answered with null, unlike the disabled Crown, which throws.
  EXPECT_EQ(r.GetHat(EHat::None), nullptr);
  EXPECT_THROW(r.GetEncounter(EEncounter::Moai), std::out_of_range);
  EXPECT_THROW(r.GetSkins(ECharacter::Vlad), std::out_of_range);
  EXPECT_THROW(r.GetShopItemData(EShopItem::Gold), std::out_of_range);
  EXPECT_EQ(r.GetAchievement("a_open")->unlockable, r.unsortedCharacterData[0].get());
}

// For the Weapons item the maximum level is the number of unlocked slot quests, not maxLevel. It
// goes 0, 1, 2 here, and unlocking the second quest first shows that the order does not matter.
TEST_F(Registry, ShopSlotsGrowWithTheirQuests) {
  auto slots = std::make_shared<MyAchievement>();
  slots->internalName = "a_weaponSlots";
  auto slots2 = std::make_shared<MyAchievement>();
  slots2->internalName = "a_weaponSlots2";
  // Both quests and the shop item must be in the lists before LoadOk, because Load builds the
  // indexes from them.
  r.unsortedAchievements.push_back(slots);
  r.unsortedAchievements.push_back(slots2);
  auto weapons = std::make_shared<ShopItemData>();
  weapons->eShopItem = EShopItem::Weapons;
  weapons->maxLevel = 9;  // not used for slots
  r.unsortedShopItems.push_back(weapons);
  LoadOk();
  std::set<const MyAchievement*> unlocked;
  DataServices::isAchievementUnlocked = [&](const MyAchievement& a) { return unlocked.contains(&a); };
  EXPECT_EQ(weapons->GetMaxLevel(), 0);
  unlocked.insert(slots2.get());
  EXPECT_EQ(weapons->GetMaxLevel(), 1);
  unlocked.insert(slots.get());
  EXPECT_EQ(weapons->GetMaxLevel(), 2);
  int level = 2;
  // Captures level by reference, so the later assignment to 0 changes the answer without
  // installing a new function. At level 2 of 2 the item is full and refundable; at 0 there is
  // nothing to refund.
  DataServices::getShopItemLevel = [&](EShopItem) { return level; };
  EXPECT_TRUE(weapons->IsMaxLevel());
  EXPECT_TRUE(weapons->CanRefund());
  level = 0;
  EXPECT_FALSE(weapons->CanRefund());
  EXPECT_EQ(r.GetShopItemData(EShopItem::Refresh)->GetMaxLevel(), 1);
}

// Fox has three skins, so valid indexes are 0 to 2. Both 7 and -1 fall back to the first skin
// instead of throwing.
TEST_F(Registry, SkinIndexOutsideTheListGivesTheFirstSkin) {
  LoadOk();
  const auto first = r.GetSkins(ECharacter::Fox).front();
  EXPECT_EQ(r.GetSkin(ECharacter::Fox, 7), first);
  EXPECT_EQ(r.GetSkin(ECharacter::Fox, -1), first);
  EXPECT_EQ(r.GetSkin(ECharacter::Fox, 2)->skinType, ESkinType::Gold);
}

TEST_F(Registry, DuplicateIdStopsLoading) {
  // A second object with the id the fixture already uses. The failed load must leave registration
  // closed and must not fire the loaded event.
  r.unsortedWeapons.push_back(MakeWeapon(EWeapon::FireStaff));
  const auto status = r.Load();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "Duplicate weapon id FireStaff");
  EXPECT_FALSE(r.externalRegistrationReady);
  EXPECT_EQ(loads, 0);
}

TEST_F(Registry, RegisteringBeforeLoadFails) {
  auto weapon = MakeWeapon(EWeapon::None);
  auto character = MakeCharacter(ECharacter::Fox, weapon);
  // All three inputs are complete, so the load state is the only reason left to refuse them.
  const auto refusals = {
      r.RegisterExternalCharacter("pack", "hero", "blade", character, weapon, MakeSkin(ECharacter::Fox, ESkinType::Default)),
      r.RegisterExternalItem("pack", "gem", ContentItem()),
      r.RegisterExternalMap("pack", "swamp", ContentMap(1)),
  };
  for (const auto& s : refusals) {
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), "Game data not loaded");
    EXPECT_EQ(s.error().code, DataManager::kInvalidOperation);
  }
}

// Registration writes the generated ids into the caller's own objects: the character and its
// weapon get theirs, and the skin is moved from Fox to the new character id.
TEST_F(Registry, ContentCharacterRegistersOnceUnderItsContentIds) {
  LoadOk();
  auto weapon = MakeWeapon(EWeapon::None);
  auto character = MakeCharacter(ECharacter::Fox, weapon);
  auto skin = MakeSkin(ECharacter::Fox, ESkinType::Default);
  ASSERT_TRUE(r.RegisterExternalCharacter("pack", "hero", "blade", character, weapon, skin).ok());
  const auto id = character->eCharacter;
  // The mask keeps the three bits below the sign bit, which for generated ids are always 100,
  // whatever the hash part holds.
  EXPECT_EQ(static_cast<int32_t>(id) & 0x70000000, 0x40000000);
  EXPECT_EQ(r.GetCharacterData(id), character);
  EXPECT_EQ(r.GetWeapon(weapon->eWeapon), weapon);
  EXPECT_EQ(skin->character, id);
  EXPECT_EQ(r.GetSkin(id, 0), skin);
  EXPECT_EQ(weapon->damageSourceName, engine::Format("{0}", static_cast<int32_t>(weapon->eWeapon)));

  // The same package character again: refused, the first stays as it was.
  auto again = MakeCharacter(ECharacter::Fox, weapon);
  // Same package and keys give the same ids, so this collides. The new character must keep its Fox
  // id, and the lists stay at 2 + 1 = 3 characters and 3 + 1 = 4 skins.
  const auto second = r.RegisterExternalCharacter("pack", "hero", "blade", again, weapon, skin);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.message(), "Content ID collision or object already registered");
  EXPECT_EQ(second.error().code, DataManager::kInvalidOperation);
  EXPECT_EQ(again->eCharacter, ECharacter::Fox);
  EXPECT_EQ(r.GetCharacterData(id), character);
  EXPECT_EQ(r.unsortedCharacterData.size(), 3u);
  EXPECT_EQ(r.unsortedSkins.size(), 4u);
}

TEST_F(Registry, IncompleteContentIsRefusedWithoutChanges) {
  LoadOk();
  struct Row {
    const char* what;
    std::function<void(CharacterData&, WeaponData&, SkinData&)> breakIt;
  };
  // Each row spoils one thing in otherwise complete content. The "other weapon" row puts in a
  // weapon with equal fields, so it fails only because it is not the same object as the one passed
  // in.
  const Row rows[] = {
      {"disabled character", [](CharacterData& c, WeaponData&, SkinData&) { c.isEnabled = false; }},
      {"disabled weapon", [](CharacterData&, WeaponData& w, SkinData&) { w.isEnabled = false; }},
      {"other weapon", [](CharacterData& c, WeaponData&, SkinData&) { c.weapon = MakeWeapon(EWeapon::None); }},
      {"no model", [](CharacterData& c, WeaponData&, SkinData&) { c.model.clear(); }},
      {"no ratios", [](CharacterData& c, WeaponData&, SkinData&) { c.StatCategoryRatios.reset(); }},
      {"no materials", [](CharacterData&, WeaponData&, SkinData& s) { s.materials->clear(); }},
  };
  for (const auto& row : rows) {
    // Built anew for each row, so damage from one row cannot cause the refusal in the next.
    auto weapon = MakeWeapon(EWeapon::None);
    auto character = MakeCharacter(ECharacter::Fox, weapon);
    auto skin = MakeSkin(ECharacter::Fox, ESkinType::Default);
    row.breakIt(*character, *weapon, *skin);
    const auto s = r.RegisterExternalCharacter("pack", "hero", "blade", character, weapon, skin);
    ASSERT_FALSE(s.ok()) << row.what;
    EXPECT_EQ(s.message(), "Incomplete character content") << row.what;
    EXPECT_EQ(s.error().code, DataManager::kInvalidArgument) << row.what;
    EXPECT_EQ(character->eCharacter, ECharacter::Fox) << row.what;
  }
  EXPECT_EQ(r.unsortedCharacterData.size(), 2u);
  // One, not two, because the disabled Ninja is in the unsorted list but not in the index.
  EXPECT_EQ(r.characterData.size(), 1u);
}

// A weapon whose preparation fails after the registry wrote its new id.
class FailingWeapon : public WeaponData {
 public:
  // The text reaches the caller unchanged as the status message of the registration.
  engine::Status Init() override { return engine::Status::Fail("weapon script did not compile"); }
};

// Ids are written before Init runs, so a failure has to undo them. Axe, Birdo and Amog are three
// different starting values, which shows that each object gets its own old id back and not a
// common default.
TEST_F(Registry, FailedInitPutsTheOldIdsBack) {
  LoadOk();
  auto weapon = std::make_shared<FailingWeapon>();
  weapon->eWeapon = EWeapon::Axe;
  auto character = MakeCharacter(ECharacter::Birdo, weapon);
  auto skin = MakeSkin(ECharacter::Amog, ESkinType::Default);
  const auto s = r.RegisterExternalCharacter("pack", "hero", "blade", character, weapon, skin);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "weapon script did not compile");
  EXPECT_EQ(weapon->eWeapon, EWeapon::Axe);
  EXPECT_EQ(character->eCharacter, ECharacter::Birdo);
  EXPECT_EQ(skin->character, ECharacter::Amog);
  EXPECT_EQ(r.weapons.size(), 1u);
  EXPECT_EQ(r.unsortedWeapons.size(), 2u);

  // A valid weapon afterwards shows that the failed attempt left the registry usable. The index
  // grows from FireStaff alone to two entries.
  auto luaWeapon = std::make_shared<VantreloLuaWeaponData>();
  luaWeapon->icon = "icon";
  luaWeapon->upgradeData = std::make_shared<UpgradeData>();
  luaWeapon->luaSource = "return 1";
  ASSERT_TRUE(r.RegisterExternalWeapon("pack", "wand", luaWeapon).ok());
  EXPECT_EQ(r.weapons.size(), 2u);
}

// The generator throws on the capital letters in "Bad Key". The registry must turn that into a
// failed status with the same text and add nothing to the item list.
TEST_F(Registry, ContentIdErrorsPassThrough) {
  LoadOk();
  const auto s = r.RegisterExternalItem("pack", "Bad Key", ContentItem());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "Content IDs require lowercase ASCII letters, digits, dot, underscore or hyphen");
  EXPECT_EQ(r.unsortedItems.size(), 2u);
}

TEST_F(Registry, ContentItemsAndTheirScripts) {
  LoadOk();
  auto plain = ContentItem();  // bonuses, no hooks, no script
  plain->externalId = "pack:gem";
  ASSERT_TRUE(r.RegisterExternalItem("pack", "gem", plain).ok());
  std::shared_ptr<ItemData> found;
  EXPECT_TRUE(r.TryGetItem(plain->eItem, found));

  auto scripted = ContentItem();
  scripted->luaOnHit = true;  // a hook needs a script
  const auto s = r.RegisterExternalItem("pack", "zap", scripted);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "Incomplete item content");
  // The explicit length keeps all three characters; without it the string would end at the zero
  // byte and hold just "x". Source with a zero byte inside is refused.
  scripted->luaSource = std::string("x\0y", 3);
  EXPECT_FALSE(r.RegisterExternalItem("pack", "zap", scripted).ok());
  // The same key succeeds after two refusals, so a refused attempt does not use up its id.
  scripted->luaSource = "function OnHit() end";
  EXPECT_TRUE(r.RegisterExternalItem("pack", "zap", scripted).ok());

  std::shared_ptr<VantreloItemData> source;
  // The lookup key is "mod:" followed by the item's externalId. The bare id finds nothing, and a
  // miss sets the output back to null.
  EXPECT_TRUE(r.TryGetExternalItemDamageSource("mod:pack:gem", source));
  EXPECT_EQ(source, plain);
  EXPECT_FALSE(r.TryGetExternalItemDamageSource("pack:gem", source));
  EXPECT_EQ(source, nullptr);
  EXPECT_FALSE(r.TryGetExternalItemDamageSource("", source));
  EXPECT_FALSE(r.TryGetExternalItemDamageSource("mod:pack:other", source));
}

// Every refused map uses the same package and key as the good one, so the final success also shows
// that failures reserve nothing. A null stage has its own message, while a wrong count, a name of
// only spaces and an achievement requirement share the general one.
TEST_F(Registry, ContentMaps) {
  LoadOk();
  const auto four = r.RegisterExternalMap("pack", "swamp", ContentMap(4));
  ASSERT_FALSE(four.ok());
  EXPECT_EQ(four.message(), "Incomplete map content");
  auto holey = ContentMap(2);
  (*holey->stages)[1] = nullptr;
  const auto missing = r.RegisterExternalMap("pack", "swamp", holey);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "Missing map stage");
  auto blank = ContentMap(1);
  blank->displayName = "  ";
  EXPECT_EQ(r.RegisterExternalMap("pack", "swamp", blank).message(), "Incomplete map content");
  auto locked = ContentMap(1);
  locked->achievementRequirement = std::make_shared<MyAchievement>();
  EXPECT_EQ(r.RegisterExternalMap("pack", "swamp", locked).message(), "Incomplete map content");
  EXPECT_EQ(r.maps.size(), 1u);

  auto good = ContentMap(3);
  ASSERT_TRUE(r.RegisterExternalMap("pack", "swamp", good).ok());
  // The test never sets externalId, so registration must have built it from package and key,
  // joined by a colon.
  EXPECT_EQ(good->externalId, "pack:swamp");
  EXPECT_EQ(r.GetMap(good->eMap), good);
  // A fresh map object under the used key is still refused, so here the id alone causes the
  // collision.
  EXPECT_EQ(r.RegisterExternalMap("pack", "swamp", ContentMap(1)).message(),
            "Content ID collision or object already registered");
}

}  // namespace
