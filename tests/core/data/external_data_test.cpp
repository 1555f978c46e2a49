// The records content packages are built into: their plain-text names, the item bonus check the
// registry relies on, and the enemy pool a content map borrows.
#include "core/data/external_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(ContentRecords, NamesAreTheirPlainTextsAndEmptyWhenUnset) {
  VantreloExternalCharacterData character;
  VantreloItemData item;
  VantreloExternalMapData map;
  VantreloLevelPassiveData passive;
  // The records are read through base pointers, so the answers have to come from their overrides
  // and not from functions that merely hide the base ones.
  const UnlockableBase* unlockables[] = {&character, &item, &map};
  for (const UnlockableBase* u : unlockables) {
    EXPECT_EQ(u->GetName(), "");
    EXPECT_EQ(u->GetDescription(), "");
    EXPECT_EQ(u->GetInternalName(), "");
  }
  // This reference is bound before the texts are set below and read again afterwards, so the names
  // must follow the fields and cannot be copies taken at construction.
  const PassiveData& base = passive;
  EXPECT_EQ(base.GetName(), "");
  EXPECT_EQ(base.GetDescription(), "");

  item.displayName = "Lucky Charm";
  item.description = "Adds armor.";
  // The internal name comes from the external id, not from the display name.
  item.externalId = "charm:charm";
  passive.displayName = "Seasoned";
  passive.description = "Sturdier every level.";
  const UnlockableBase& asUnlockable = item;
  EXPECT_EQ(asUnlockable.GetName(), "Lucky Charm");
  EXPECT_EQ(asUnlockable.GetDescription(), "Adds armor.");
  EXPECT_EQ(asUnlockable.GetInternalName(), "charm:charm");
  EXPECT_EQ(base.GetName(), "Seasoned");
  EXPECT_EQ(base.GetDescription(), "Sturdier every level.");
}

TEST(ContentRecords, ValidBonusesTable) {
  using B = VantreloItemBonus;
  struct Row {
    // A missing list and an empty one are different cases: missing is invalid even with a tick
    // hook, while empty is valid if the item has one.
    std::optional<std::vector<B>> bonuses;
    bool tick, stackChanged, levelUp;
    bool valid;
  };
  const B armor{EStat::Armor, EStatModifyType::Flat, 2};
  const B luck{EStat::Luck, EStatModifyType::Addition, -10};
  // Seventeen different stats, because a repeated stat is refused for its own reason. That leaves
  // the count as the only thing wrong: the first 16 pass and all 17 fail.
  const std::vector<B> seventeen = [] {
    std::vector<B> v;
    for (int s = 0; s < 17; ++s) v.push_back({static_cast<EStat>(s), EStatModifyType::Flat, 1});
    return v;
  }();
  // An empty list needs the tick hook; a stack or level-up hook alone does not make up for it. The
  // refused lists show one broken rule apiece: a multiplication, the same stat twice even with
  // different modify types, a flat 10.5, a value that is not a number, and a stat outside the
  // enum.
  const std::vector<Row> rows = {
      {std::vector<B>{armor, luck}, false, false, false, true},
      {std::vector<B>{}, true, false, false, true},
      {std::vector<B>{}, false, true, false, false},
      {std::vector<B>{}, false, false, true, false},
      {std::nullopt, true, false, false, false},
      {std::vector<B>{{EStat::Armor, EStatModifyType::Multiplication, 2}}, false, false, false, false},
      {std::vector<B>{armor, {EStat::Armor, EStatModifyType::Addition, 1}}, false, false, false, false},
      {std::vector<B>{{EStat::Armor, EStatModifyType::Flat, 10.5f}}, false, false, false, false},
      {std::vector<B>{{EStat::Armor, EStatModifyType::Flat, NAN}}, false, false, false, false},
      {std::vector<B>{{static_cast<EStat>(999), EStatModifyType::Flat, 1}}, false, false, false, false},
      {std::vector<B>(seventeen.begin(), seventeen.begin() + 16), false, false, false, true},
      {seventeen, false, false, false, false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    VantreloItemData item;
    item.bonuses = rows[i].bonuses;
    item.luaTick = rows[i].tick;
    item.luaStackChanged = rows[i].stackChanged;
    item.luaLevelUp = rows[i].levelUp;
    EXPECT_EQ(item.ValidBonuses(), rows[i].valid);
  }
}

TEST(ContentRecords, AContentMapBorrowsItsEnemyPool) {
  MapData desert;
  desert.eMap = EMap::Desert;
  // An ordinary map is its own enemy pool.
  EXPECT_EQ(VantreloExternalMapData::EnemyPoolMap(desert), EMap::Desert);
  VantreloExternalMapData grove;
  grove.eMap = static_cast<EMap>(0x41234567);
  // With no pool chosen, a content map falls back to Forest and does not return its own `eMap`.
  EXPECT_EQ(VantreloExternalMapData::EnemyPoolMap(grove), EMap::Forest);
  grove.enemyPoolMap = EMap::Desert;
  EXPECT_EQ(VantreloExternalMapData::EnemyPoolMap(grove), EMap::Desert);
}

}  // namespace
