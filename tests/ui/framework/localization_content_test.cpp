// The game's own English texts: every key the code reads is in content/localization.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/item_data.h"
#include "core/data/progression_data.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"
#include "progression/challenge_content.h"
#include "progression/challenge_data.h"
#include "support/localization_tables.h"
#include "support/temp_folder.h"
#include "ui/framework/localization_utility.h"

namespace {

// The shipped records, challenges among them, reading their texts from the tables as they stand:
// a missing entry shows as missing, whatever fallback the code gives.
struct Registry {
  // Sets process-wide pointers that the destructor takes back, so only one Registry may be alive
  // at a time.
  Registry() {
    DataManager::Instance = &data;
    // The hook looks the text up at each call, so swapping the tables later changes what the
    // already loaded records return.
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
      return LocalizationUtility::GetLocalizedString(table, key);
    };
    const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
    const engine::Status loaded = data.Load(content);
    // gtest's ASSERT macros return from the function and cannot be used in a constructor, so a
    // failed load is recorded and the test goes on.
    EXPECT_TRUE(loaded.ok()) << loaded.message();
    // Must follow data.Load, since the challenges are loaded against the records already in
    // `data`.
    const engine::Status challenges = ChallengeContent::Load(content, data);
    EXPECT_TRUE(challenges.ok()) << challenges.message();
  }
  // Runs before the `data` member is destroyed, so the global pointer is never left pointing at a
  // dead manager.
  ~Registry() {
    DataServices::Reset();
    DataManager::Instance = nullptr;
  }
  DataManager data;
};

// A failed lookup comes back as a marker text, not as an error, so absence is recognised by these
// phrases or by an empty string. ExpectFound tests the same phrases; keep the two in step.
bool Missing(const std::string& text) {
  return text.empty() || text.find("Missing localization for") != std::string::npos ||
         text.find("LOCALIZATION ERROR") != std::string::npos || text.find("MISSING LOCALIZATION") != std::string::npos;
}

// The names and descriptions a run shows in its offers, chests and menus that are not in the
// tables: weapons, tomes, characters and items by name and description.
std::vector<std::string> MissingRecordTexts(const DataManager& data) {
  std::vector<std::string> missing;
  // Each entry reads "<internal name> name: <text>" or the same with "description"; the test with
  // the cut-down table looks for that label.
  auto check = [&](const std::string& text, const std::string& what) {
    if (Missing(text)) missing.push_back(what + ": " + text);
  };
  for (const auto& w : data.unsortedWeapons) {
    check(w->GetName(), w->GetInternalName() + " name");
    check(w->GetDescription(), w->GetInternalName() + " description");
  }
  for (const auto& t : data.unsortedTomes) {
    check(t->GetName(), t->GetInternalName() + " name");
    check(t->GetDescription(), t->GetInternalName() + " description");
  }
  for (const auto& c : data.unsortedCharacterData) {
    check(c->GetName(), c->GetInternalName() + " name");
    check(c->GetDescription(), c->GetInternalName() + " description");
  }
  for (const auto& i : data.unsortedItems) {
    check(i->GetName(), i->GetInternalName() + " name");
    check(i->GetDescription(), i->GetInternalName() + " description");
  }
  return missing;
}

// No engine loop runs in these tests, so the service is ticked once by hand and texts can be read
// straight after this returns.
void UseTables(const std::string& folder) {
  engine::Localization::SetSource(std::make_unique<engine::FileTableSource>(folder));
  engine::Localization::Initialize();
  engine::Localization::Tick();
}

// Reads the shipped tables through the source folder's path, so the result does not depend on the
// working directory.
class LocalizationContentTest : public testing::Test {
 protected:
  void SetUp() override { UseTables(std::string(QUILLRUN_SOURCE_DIR) + "/content/localization"); }
  void TearDown() override { testsupport::ClearLocalization(); }
  // Uses EXPECT so that one run lists every missing text, and checks each marker separately so
  // that the failure shows which kind of miss it was.
  static void ExpectFound(const std::string& text, const std::string& what) {
    EXPECT_EQ(text.find("Missing localization for"), std::string::npos) << what << ": " << text;
    EXPECT_EQ(text.find("LOCALIZATION ERROR"), std::string::npos) << what << ": " << text;
    EXPECT_EQ(text.find("MISSING LOCALIZATION"), std::string::npos) << what << ": " << text;
    EXPECT_FALSE(text.empty()) << what;
  }
};

TEST_F(LocalizationContentTest, EveryEnumTextAndKeyTheGameReadsIsThere) {
  // Several expectations below are literal English sentences, so another locale would make them
  // meaningless.
  ASSERT_TRUE(LocalizationUtility::IsEnglish());
  int stats = 0;
  // The condition is always true; the if only gives the entry's value a short name.
  for (const auto& entry_s : engine::EnumEntries<EStat>()) if (EStat s = entry_s.value; true) {
    ExpectFound(LocalizationUtility::GetStatName(s), std::string(engine::EnumName(s)));
    ExpectFound(LocalizationUtility::GetStatDesc(s), std::string(engine::EnumName(s)));
    // A description that merely repeats the name counts as missing.
    EXPECT_NE(LocalizationUtility::GetStatDesc(s), LocalizationUtility::GetStatName(s)) << engine::EnumName(s);
    ++stats;
  }
  // Pins the number of stats, so an empty enumeration cannot pass unnoticed and adding a stat
  // means updating this number.
  EXPECT_EQ(stats, 57);
  for (const auto& entry_e : engine::EnumEntries<EEnemy>()) if (EEnemy e = entry_e.value; true) ExpectFound(LocalizationUtility::GetEnemyName(e), std::string(engine::EnumName(e)));
  for (const auto& entry_r : engine::EnumEntries<ERarity>()) if (ERarity r = entry_r.value; true) ExpectFound(LocalizationUtility::GetRarity(r), std::string(engine::EnumName(r)));
  for (const auto& entry_r : engine::EnumEntries<EItemRarity>()) if (EItemRarity r = entry_r.value; true)
    ExpectFound(LocalizationUtility::GetRarity(r), std::string(engine::EnumName(r)));
  for (const auto& entry_t : engine::EnumEntries<EAchievementType>()) if (EAchievementType t = entry_t.value; true)
    ExpectFound(LocalizationUtility::GetAchievementType(t), std::string(engine::EnumName(t)));
  // Damage sources are plain strings with no enum to walk, so a new one is covered only once it is
  // added to this list.
  for (const char* source : {"Enemy", "Thorns", "Poison", "Bleed", "Burn", "Echo", "Water", "EnemyManager", "Zap", "Cactus",
                             "Ghost", "BobDead", "EnergyCore"})
    ExpectFound(LocalizationUtility::GetLocalizedDamageSource(source), source);
  // These keys are also listed by hand, so a new key that no enum or record leads to needs a row
  // here.
  struct Key {
    const char* table;
    const char* key;
  } keys[] = {{"PopupText", "CANT_AFFORD"},           {"PopupText", "CHARACTER_NOT_UNLOCKED"},
              {"PopupText", "CANT_BANISH"},           {"PopupText", "MICROWAVE_MAX_ITEMS"},
              {"PopupText", "MICROWAVE_NEED_RARITY"}, {"MainMenuOther", "LOADING"},
              {"MainMenuOther", "PHOTOSENSITIVITY_HEADER"}, {"MainMenuOther", "PHOTOSENSITIVITY_TEXT"},
              {"MainMenuOther", "PHOTOSENSITIVITY_CONFIRM"}, {"MainMenuOther", "RESOLUTION_HEADER"},
              {"Game_Ui", "SHRINE_CHARGE_UPGRADE"},   {"Tomes", "TOME_BALANCE_DESC"},
              {"PopupText", "TIER_LOCKED"},           {"ChallengesUi", "STAGES"},
              {"Game_Ui", "IGNORE_OFFERS"},           {"Game_HUD", "ALERT_SWARM"},
              {"Game_HUD", "ALERT_FINAL_SWARM"},      {"Game_HUD", "ALERT_BOSS"},
              {"Game_HUD", "ALERT_TIME_UP"},          {"Game_ScoreUi", "POPUP_PYLON"},
              {"Encounters", "RandomStats_NAME"},     {"Encounters", "RandomStats_DESC"},
              {"Encounters", "BalanceShrine_NAME"},   {"Encounters", "BalanceShrine_DESC"},
              {"Encounters", "GreedAltar_NAME"},      {"Encounters", "GreedAltar_DESC"},
              {"ChallengesUi", "CHALLENGE_COMPLETED"}, {"Other", "CRYPT_TITLE"},
              {"Other", "CRYPT_DESC"},                {"Other", "TIER_SMART"},
              {"PopupText", "SKIN_LOCKED"},           {"PopupText", "CHALLENGE_LOCKED"}};
  for (const Key& k : keys) ExpectFound(LocalizationUtility::GetLocalizedString(k.table, k.key), k.key);
  // Shows that arguments are filled in by name: both "3" and "Borgor" must appear in the finished
  // sentence.
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "MICROWAVE_MAX_ITEMS", {{"maxAmount", "3"}, {"itemName", "Borgor"}}),
            "You can only hold 3 of Borgor");
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "MICROWAVE_NEED_RARITY", {{"rarity", "Epic"}}),
            "Needs an item of Epic rarity");
}

// Each achievement has a name and a description of its own, and the description of one with a
// target reads it from the record ("{value}"), so a retuned target cannot leave a stale text behind.
TEST_F(LocalizationContentTest, EveryAchievementHasANameAndADescription) {
  Registry registry;
  // Without this, an empty record list would let the loop pass with nothing checked.
  ASSERT_GT(registry.data.unsortedAchievements.size(), 0u);
  for (const auto& a : registry.data.unsortedAchievements) {
    // Challenges sit in the same list; their title, requirement and reward are checked in the next
    // test.
    if (dynamic_cast<const ChallengeData*>(a.get())) continue;
    const std::string& id = a->internalName;
    const std::string name = a->GetDisplayName();
    ExpectFound(name, id);
    const std::string description = a->GetUnlockDescription();
    ExpectFound(description, id + "_DESC");
    EXPECT_NE(description, name) << id;
    // A brace left in the finished text means that a placeholder got no argument.
    EXPECT_EQ(description.find('{'), std::string::npos)
        << id << ": every argument is filled: " << description;
    // The target must appear with digit grouping: 5000 is looked for as "5,000". Records with a
    // target of zero or less have no number to quote.
    if (a->targetValue > 0) {
      EXPECT_NE(description.find(engine::Format("{0:N0}", a->targetValue)), std::string::npos)
          << id << " (target " << a->targetValue << "): " << description;
      // Reads the same entry without arguments, which leaves the placeholder visible. A text with
      // "5,000" typed in by hand would pass the check above and fail this one.
      const std::string raw = LocalizationUtility::GetLocalizedString("Achievements", id + "_DESC");
      EXPECT_NE(raw.find("{value}"), std::string::npos)
          << id << ": the text states its target itself: " << raw;
    }
  }
  // Follows one known record through to its exact wording, number format included.
  const auto kills = registry.data.GetAchievement("a_kills5000");
  ASSERT_NE(kills, nullptr);
  EXPECT_EQ(kills->GetDisplayName(), "Kills 5000");
  EXPECT_EQ(kills->GetUnlockDescription(), "Kill more than 5,000 enemies in one run");
}

// The quests', challenges' and shop's texts of the shipped records, through the records' own
// readers, and the word for every kind of unlockable.
TEST_F(LocalizationContentTest, EveryRecordsTextsAreShipped) {
  Registry registry;
  for (const auto& a : registry.data.unsortedAchievements) {
    ExpectFound(a->GetDisplayName(), a->internalName + " title");
    ExpectFound(a->GetUnlockRequirement(), a->internalName + " requirement");
    ExpectFound(a->GetRewardString(), a->internalName + " reward");
  }
  for (const auto& u : registry.data.unsortedUnlockables) {
    // The word for the kind is required of items too, so this stands before the skip below.
    ExpectFound(u->GetUnlockableTypeDisplayString(), u->GetInternalName() + " kind");
    // An item's texts are written with its effect, which names the values they quote.
    if (dynamic_cast<const ItemData*>(u.get())) continue;
    ExpectFound(u->GetName(), u->GetInternalName() + " name");
    ExpectFound(u->GetDescription(), u->GetInternalName() + " description");
  }
  // A quest that unlocks something names it (a skin by its kind and its character).
  for (const auto& a : registry.data.unsortedAchievements)
    if (a->unlockable && !dynamic_cast<const ItemData*>(a->unlockable))
      ExpectFound(a->GetUnlockedString(), a->internalName + " unlocks");
  // One record per shop enum value; a value added without a record stops the test here.
  ASSERT_EQ(registry.data.unsortedShopItems.size(), engine::EnumCount<EShopItem>());
  for (const auto& item : registry.data.unsortedShopItems) {
    ExpectFound(item->GetName(), item->GetInternalName() + " name");
    ExpectFound(item->GetDescription(), item->GetInternalName() + " description");
    EXPECT_NE(item->GetDescription(), item->GetName()) << item->GetInternalName();
  }
}

// The first half expects no missing text in the shipped tables. The second removes one name from a
// copy and expects exactly that one to be reported, which proves that the search can find a gap at
// all.
TEST_F(LocalizationContentTest, EveryWeaponTomeCharacterAndItemIsNamedAndATableWithoutOneKeyIsCaught) {
  Registry registry;
  ASSERT_FALSE(registry.data.unsortedTomes.empty());
  const std::vector<std::string> shipped = MissingRecordTexts(registry.data);
  // front() on an empty vector is undefined, but gtest evaluates the streamed message only when
  // the expectation fails, and then the list has an entry.
  EXPECT_TRUE(shipped.empty()) << shipped.size() << " missing, the first: " << shipped.front();

  // The same tables with one tome's name taken out.
  testsupport::TempFolder temp;
  // The edit is made in a temporary copy, so the shipped tables stay untouched and the copy goes
  // away with `temp`.
  const std::filesystem::path copy = temp / "localization";
  std::filesystem::copy(std::string(QUILLRUN_SOURCE_DIR) + "/content/localization", copy,
                        std::filesystem::copy_options::recursive);
  const std::filesystem::path tomes = copy / "Tomes" / "en.json";
  std::ifstream in(tomes);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the same file is opened again for writing, which truncates it.
  in.close();
  // The trailing comma belongs to the match, so cutting the text out leaves valid JSON.
  const std::string line = "\"Precision_NAME\": \"Precision Tome\",";
  const auto at = text.find(line);
  // If the shipped wording or layout changes, the test stops here instead of going on with an
  // unedited copy.
  ASSERT_NE(at, std::string::npos);
  text.erase(at, line.size());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before UseTables reads it.
  std::ofstream(tomes) << text;
  testsupport::ClearLocalization();
  UseTables(copy.string());
  // The records are not loaded again; their texts come from the new tables through the localize
  // hook.
  const std::vector<std::string> fixture = MissingRecordTexts(registry.data);
  // No entry would mean that the check is blind to a gap; more than one, that the edit damaged
  // more than the one name.
  ASSERT_EQ(fixture.size(), 1u);
  EXPECT_NE(fixture.front().find("Precision name"), std::string::npos) << fixture.front();
}

}  // namespace
