/*
 * Pins the numbers and names of the shared enums, partly at compile time and partly at run time.
 * The counts catch an added or removed member, the density checks catch gaps and reordering, and
 * the anchored values catch what both would let through, such as one member inserted early while a
 * later one is dropped.
 */
#include "core/enums/enums.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace {

// Saves, pools and content files store these numbers; a shifted member silently remaps them.
static_assert(engine::EnumCount<ECharacter>() == 21);
// Counting from -1, 32 entries end at 30, which agrees with the anchor for Scythe below.
static_assert(engine::EnumCount<EWeapon>() == 32);  // None plus 31 weapons
static_assert(engine::EnumCount<EItem>() == 88);
static_assert(engine::EnumCount<ETome>() == 27);
static_assert(engine::EnumCount<EEnemy>() == 58);
static_assert(engine::EnumCount<EStat>() == 57);
static_assert(engine::EnumCount<EHat>() == 23);

// Entries must come in ascending order without gaps. The expected number goes up whether or not an
// entry matched, so one gap makes the later entries fail too: with 0, 1, 3 the third entry is
// compared with 2.
template <class E>
void ExpectDenseFrom(int first) {
  int expected = first;
  for (const auto& entry : engine::EnumEntries<E>()) {
    EXPECT_EQ(static_cast<int>(entry.value), expected) << engine::EnumTypeName<E>() << "." << entry.name;
    ++expected;
  }
}

template <class E>
void ExpectUniqueNames() {
  std::set<std::string_view> names;
  // Insertion reports false for a name already in the set, which names the duplicate in the
  // failure text.
  for (const auto& entry : engine::EnumEntries<E>())
    EXPECT_TRUE(names.insert(entry.name).second) << engine::EnumTypeName<E>() << "." << entry.name;
}

TEST(SharedEnums, IdEnumsAreDenseAndUniquelyNamed) {
  ExpectDenseFrom<ECharacter>(0);
  // Weapons begin at -1 because None is part of the enum.
  ExpectDenseFrom<EWeapon>(-1);
  ExpectDenseFrom<EItem>(0);
  ExpectDenseFrom<ETome>(0);
  ExpectDenseFrom<EEnemy>(0);
  ExpectDenseFrom<EStat>(0);
  ExpectDenseFrom<EHat>(0);
  ExpectDenseFrom<ESkinType>(0);
  ExpectDenseFrom<EPassive>(0);
  ExpectUniqueNames<ECharacter>();
  ExpectUniqueNames<EWeapon>();
  ExpectUniqueNames<EItem>();
  ExpectUniqueNames<EEnemy>();
}

TEST(SharedEnums, AnchoredMembers) {
  EXPECT_EQ(static_cast<int>(ECharacter::Roberto), 20);
  EXPECT_EQ(static_cast<int>(EWeapon::Bow), 6);
  EXPECT_EQ(static_cast<int>(EWeapon::LightningStaff), 9);
  EXPECT_EQ(static_cast<int>(EWeapon::BloodMagic), 24);
  EXPECT_EQ(static_cast<int>(EWeapon::Dice), 26);
  EXPECT_EQ(static_cast<int>(EWeapon::Scythe), 30);
  EXPECT_EQ(static_cast<int>(EItem::Anvil), 41);
  EXPECT_EQ(static_cast<int>(EItem::Wrench), 77);
  EXPECT_EQ(static_cast<int>(EItem::GoldenRing), 79);
  EXPECT_EQ(static_cast<int>(EItem::Pot), 84);
  EXPECT_EQ(static_cast<int>(EEnemy::GoldenSkeleton), 1);
  EXPECT_EQ(static_cast<int>(EEnemy::XpSkeleton), 2);
  EXPECT_EQ(static_cast<int>(EEnemy::GhostKing), 43);
  EXPECT_EQ(static_cast<int>(EEnemy::GhostInvincible), 48);
  EXPECT_EQ(static_cast<int>(EEnemy::FrogGreen), 51);
  EXPECT_EQ(static_cast<int>(EEnemy::FrogRed), 53);
  EXPECT_EQ(static_cast<int>(ETome::Balance), 23);
  EXPECT_EQ(static_cast<int>(EHat::Headset), 22);
  EXPECT_EQ(DcFlags::BypassAll, DcFlags::BypassEvade | DcFlags::BypassAegis);
  // Maps combine as bits, so the union of these two has to stay 9.
  EXPECT_EQ(static_cast<int>(EMap::Forest | EMap::Graveyard), 9);
}

}  // namespace
