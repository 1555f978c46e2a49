/*
 * Loads the shipped content folder as it stands and checks the links and values that the game code
 * relies on. SetUp fills a new registry for each test, so an edit to the content alone can make a
 * test fail. The tests start from the enum tables, the registry's own lists or the menu sheet's
 * description, and check that what one side names exists on the other.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/progression_data.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "progression/challenge_content.h"

namespace {

// The shipped content: it loads, and every id the code can ask for has a record.
class ShippedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    DataServices::Reset();
    const auto status = registry.Load(std::filesystem::path(QUILLRUN_SOURCE_DIR) / "content");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // registry without checking the load again.
    ASSERT_TRUE(status.ok()) << status.message();
  }
  DataManager registry;
};

TEST_F(ShippedContent, EveryBuiltInIdHasARecord) {
  // A new enum entry fails here until its record exists. The form of the check follows how a
  // getter reports a missing record: GetEnemyData and GetMap by a null pointer, the others by
  // throwing.
  for (const auto& e : engine::EnumEntries<ECharacter>()) EXPECT_NO_THROW(registry.GetCharacterData(e.value)) << e.name;
  for (const auto& e : engine::EnumEntries<EWeapon>()) {
    // None is an enum entry without a record of its own; the hats below skip theirs too.
    if (e.value == EWeapon::None) continue;
    EXPECT_NO_THROW(registry.GetWeapon(e.value)) << e.name;
  }
  for (const auto& e : engine::EnumEntries<ETome>()) EXPECT_NO_THROW(registry.GetTome(e.value)) << e.name;
  for (const auto& e : engine::EnumEntries<EItem>()) EXPECT_NO_THROW(registry.GetItem(e.value)) << e.name;
  for (const auto& e : engine::EnumEntries<EEnemy>()) EXPECT_NE(registry.GetEnemyData(e.value), nullptr) << e.name;
  for (const auto& e : engine::EnumEntries<EHat>()) {
    if (e.value == EHat::None) continue;
    EXPECT_NO_THROW(registry.GetHat(e.value)) << e.name;
  }
  for (const auto& e : engine::EnumEntries<EShopItem>()) EXPECT_NO_THROW(registry.GetShopItemData(e.value)) << e.name;
  for (const auto& e : engine::EnumEntries<EEncounter>()) EXPECT_NO_THROW(registry.GetEncounter(e.value)) << e.name;
  // The maps are listed by hand, not taken from the enum, so a new map has to be added here and in
  // the boss test below.
  for (EMap m : {EMap::Forest, EMap::Desert, EMap::Hell, EMap::Graveyard}) {
    const auto map = registry.GetMap(m);
    // Fatal, because the lines below go through this pointer; the optional stages must likewise
    // hold a value before it is dereferenced.
    ASSERT_NE(map, nullptr) << static_cast<int>(m);
    ASSERT_TRUE(map->stages.has_value());
    EXPECT_GE(map->stages->size(), 1u);
    for (const auto& stage : *map->stages) {
      ASSERT_NE(stage->stageTimeline, nullptr);
      EXPECT_NE(stage->stageTimeline->boss, nullptr);
    }
  }
  EXPECT_GE(registry.GetMap(EMap::Desert)->stages->size(), 3u);  // the spawn-surface probe plays stage three
}

// A boss that sank away 10 s after its first hit would end its own fight: no stage boss keeps the
// countdown an ordinary enemy has (0 switches it off; a countdown beyond any stage does too).
TEST_F(ShippedContent, NoStageBossSinksAwayDuringItsFight) {
  for (EMap m : {EMap::Forest, EMap::Desert, EMap::Hell, EMap::Graveyard})
    for (const auto& stage : *registry.GetMap(m)->stages) {
      const auto& boss = stage->stageTimeline->boss;
      ASSERT_NE(boss, nullptr);
      // A despawnTime of 10 fails, while 0 and 3600 both pass.
      EXPECT_TRUE(boss->despawnTime <= 0 || boss->despawnTime >= 3600) << stage->name << " " << boss->despawnTime;
    }
}

TEST_F(ShippedContent, CharactersAreComplete) {
  std::set<EPassive> passives;
  for (const auto& [id, c] : registry.characterData) {
    ASSERT_NE(c->weapon, nullptr) << c->name;
    EXPECT_TRUE(registry.weapons.Contains(c->weapon->eWeapon)) << c->name;
    ASSERT_NE(c->passive, nullptr) << c->name;
    EXPECT_NE(c->passive->ePassive, EPassive::None) << c->name;
    EXPECT_GT(c->colliderHeight, c->colliderWidth) << c->name;
    EXPECT_FALSE(c->categoryRatios.empty()) << c->name;
    EXPECT_GE(registry.GetSkins(id).size(), 1u) << c->name;
    // Index 0 has to be the Default skin, so each character needs one and it must come first in
    // the character's list.
    EXPECT_EQ(registry.GetSkin(id, 0)->skinType, ESkinType::Default) << c->name;
    passives.insert(c->passive->ePassive);
  }
  // The set drops duplicates, so its size matches only if no two characters share a passive; one
  // shared pair leaves it one short.
  EXPECT_EQ(passives.size(), registry.characterData.size()) << "every character plays differently";
  // The zap bar probe plays DodaVeVove and expects the charge bar.
  EXPECT_EQ(registry.GetCharacterData(ECharacter::DodaVeVove)->passive->ePassive, EPassive::Zap);
  EXPECT_EQ(registry.GetCharacterData(ECharacter::Athena)->weapon->eWeapon, EWeapon::Aegis);
  EXPECT_EQ(registry.GetCharacterData(ECharacter::Fox)->GetUnlockRequirement(), nullptr);
}

TEST_F(ShippedContent, AchievementsLinkToWhatTheyUnlock) {
  const auto desert = registry.GetAchievement("a_desert");
  ASSERT_NE(desert, nullptr);
  // The achievement holds a plain pointer to the registry's own record, so this compares
  // addresses, not ids.
  EXPECT_EQ(desert->unlockable, registry.GetMap(EMap::Desert).get());
  // Every unlock requirement is a registered achievement.
  for (const auto& u : registry.unsortedUnlockables) {
    const auto* req = u->GetUnlockRequirement();
    if (req == nullptr) continue;
    EXPECT_NE(registry.GetAchievement(req->internalName), nullptr) << u->GetInternalName();
  }
  for (const auto& [id, w] : registry.weapons) EXPECT_FALSE(w->upgradeData->upgradeModifiers.empty()) << w->name;
}

// A quest that unlocks nothing, a challenge and a shop upgrade show their own pictures, drawn into
// the menus' sheet.
TEST_F(ShippedContent, QuestsChallengesAndShopItemsHaveTheirPictures) {
  const std::filesystem::path content = std::filesystem::path(QUILLRUN_SOURCE_DIR) / "content";
  // Has to come before the walk over the achievements below, which expects to meet at least one of
  // type Challenges.
  ASSERT_TRUE(ChallengeContent::Load(content, registry).ok());
  auto text = engine::FileSystem::Current().ReadText((content / "ui" / "menu_icons.json").string());
  ASSERT_TRUE(text.ok()) << text.message();
  auto doc = engine::json::Parse(*text, "menu_icons.json");
  ASSERT_TRUE(doc.ok()) << doc.message();
  // The sprite names the sheet defines; an icon name checked below must be among them.
  std::set<std::string> drawn;
  for (const engine::json::Value& sprite : doc->Find("sprites")->Items())
    drawn.insert(sprite.Find("name")->AsString());
  int ownIcons = 0, challenges = 0;
  for (const auto& a : registry.unsortedAchievements) {
    if (a->unlockable) continue;
    const std::string icon = a->GetIcon();
    EXPECT_FALSE(icon.empty()) << a->internalName << " unlocks nothing, so it shows its own picture";
    EXPECT_TRUE(drawn.contains(icon)) << a->internalName << ": " << icon;
    ++ownIcons;
    if (a->achievementType == EAchievementType::Challenges) ++challenges;
  }
  EXPECT_GT(challenges, 0);
  // Strictly more, so at least one quest that is not a challenge and unlocks nothing was checked
  // as well.
  EXPECT_GT(ownIcons, challenges);
  for (const auto& item : registry.unsortedShopItems)
    EXPECT_TRUE(drawn.contains(item->GetIcon())) << item->GetInternalName() << ": " << item->GetIcon();
  // Every weapon, tome and item offered in a run has a picture of its own, not the placeholder.
  std::set<std::string> icons;
  int records = 0;
  // Weapons, tomes and items share one set and one count, so a picture used by both a weapon and a
  // tome also leaves the set smaller than the count.
  auto own = [&](const std::string& icon, const std::string& what) {
    EXPECT_TRUE(drawn.contains(icon)) << what << ": " << icon;
    icons.insert(icon);
    ++records;
  };
  for (const auto& w : registry.unsortedWeapons) own(w->GetIcon(), w->GetInternalName());
  for (const auto& t : registry.unsortedTomes) own(t->GetIcon(), t->GetInternalName());
  for (const auto& i : registry.unsortedItems) own(i->GetIcon(), i->GetInternalName());
  EXPECT_EQ(icons.size(), static_cast<std::size_t>(records)) << "two records share one picture";
}

}  // namespace
