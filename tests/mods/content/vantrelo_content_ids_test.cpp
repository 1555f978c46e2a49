/*
 * Checks that an id depends only on kind, package and content name, and that a malformed name is
 * refused with an exception instead of getting an id. Make takes the kind as text while Character,
 * Weapon, Item and Map fix it, so both routes must reach the same number. The expected ids are
 * literals, so a change to the hashed text or to how the digest becomes a number shows up here.
 * The tests share no state and can run in any order.
 */
#include "mods/content/vantrelo_content_ids.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(VantreloContentIdsTest, IdsComeFromTheDigestOfKindPackageAndContent) {
  struct Row {
    const char* kind;
    const char* package;
    const char* content;
    int32_t id;
  };
  // Digests of "vantrelo/v1/<kind>/<package>/<content>", worked out outside the game.
  const Row rows[] = {{"character", "mypack", "hero", 1271952288},
                      {"weapon", "mypack", "hero", 1279248048},
                      {"item", "a.b_c-9", "x", 1110096478}};
  for (const Row& r : rows) EXPECT_EQ(VantreloContentIds::Make(r.kind, r.package, r.content), r.id) << r.kind;
  EXPECT_EQ(VantreloContentIds::Character("mypack", "hero"), 1271952288);
  EXPECT_EQ(VantreloContentIds::Weapon("mypack", "hero"), 1279248048);
  EXPECT_NE(VantreloContentIds::Item("mypack", "hero"), VantreloContentIds::Map("mypack", "hero"));
}

TEST(VantreloContentIdsTest, EveryIdLiesInTheContentRange) {
  for (int i = 0; i < 200; ++i) {
    int32_t id = VantreloContentIds::Item("pack", "item" + std::to_string(i));
    // The range holds 2^28 ids, 0x40000000 to 0x4FFFFFFF, with both ends allowed.
    EXPECT_GE(id, 1073741824);
    EXPECT_LE(id, 1342177279);
  }
}

TEST(VantreloContentIdsTest, KeysFollowTheRule) {
  struct Row {
    std::string key;
    bool valid;
  };
  // Length is accepted up to 64 characters, and a dot, underscore or hyphen may follow the first
  // character but not be it.
  const Row rows[] = {{"a", true},
                      {"9lives", true},
                      {"my.pack_v2-final", true},
                      {std::string(64, 'a'), true},
                      {std::string(65, 'a'), false},
                      {"", false},
                      {"Hero", false},
                      {"-hero", false},
                      {".hero", false},
                      {"_hero", false},
                      {"he ro", false},
                      {"h\xc3\xa9ro", false}};
  for (const Row& r : rows) {
    EXPECT_EQ(VantreloContentIds::Valid(r.key), r.valid) << r.key;
    if (r.valid) {
      EXPECT_NO_THROW(VantreloContentIds::Weapon("pack", r.key));
    } else {
      EXPECT_THROW(VantreloContentIds::Weapon("pack", r.key), std::invalid_argument) << r.key;
      // The package name obeys the same rule, so the bad key is tried in that place too.
      EXPECT_THROW(VantreloContentIds::Weapon(r.key, "sword"), std::invalid_argument) << r.key;
    }
  }
  try {
    VantreloContentIds::Map("Pack", "m");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Content IDs require lowercase ASCII letters, digits, dot, underscore or hyphen");
  }
}

}  // namespace
