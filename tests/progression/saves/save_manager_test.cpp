/*
 * Runs SaveManager against real files in a temporary folder and checks both what it holds in
 * memory and what it leaves on disk. Most tests follow one path: MakeTwoGenerations leaves a main
 * file and a ".bak" for config, stats and progression, a file is altered or removed, LoadFresh
 * starts a new manager over the result, and Snapshot maps from before and after are compared.
 * SaveManager::loaded, SaveManager::Instance and the stored account preference are process-wide,
 * so several tests clear them by hand to stand for a new start. Faults on disk are made by
 * wrapping the real file system for the length of one save. The last group boots the root object
 * and follows a failed load through to the warning window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "progression/saves/json_overlay.h"
#include "run/boot/always_manager.h"
#include "saves_fixture.h"
#include "support/game_statics.h"

namespace {

using savetest::Decrypted;
using savetest::Encrypted;
using savetest::Exists;
using savetest::ReadFile;
using savetest::SavesTest;
using savetest::Snapshot;
using savetest::WriteFile;

// rfind from position 0 can match at index 0 alone, so the rest of the string is not searched. An
// empty prefix matches every string.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A model as the encrypted file on disk holds it.
template <class Model>
Model OnDisk(const std::string& path) {
  Model model;
  bool isNull = false;
  // EXPECT is used because an ASSERT returns without a value and does not compile in a function
  // that returns a model. A failed read is therefore recorded and the model is handed back as it
  // stands.
  EXPECT_TRUE(saves::ReadDocument(Decrypted(ReadFile(path)), model, isNull));
  return model;
}

// Adds to the base fixture a one-call restart and a data set whose main and backup values differ,
// so a test can tell from one number which copy was loaded.
class SaveManagerTest : public SavesTest {
 protected:
  // Stands for a restart: a new manager, then a load with service account id 0. With that id the
  // account comes from the stored preference or, failing that, from the folders on disk. A false
  // result leaves the cause in reason and the file or folder concerned in path.
  bool LoadFresh(bool loadBackup = false) {
    NewManager();
    return manager->Load(0, loadBackup, reason, path);
  }

  // Two rounds of saves, so every file has a main and a ".bak": silver 10 then 20, kills 1 then 2,
  // music 0.1 then 0.2.
  void MakeTwoGenerations() {
    // A fatal failure in here ends this helper but not the test that called it, so the first sign
    // of trouble may be followed by further failures in the caller.
    ASSERT_TRUE(LoadFresh()) << reason;
    // The second round rotates the first into ".bak". For progression that gives 20 in the main
    // file and 10 in the backup, and the same one-step gap holds for kills and music.
    for (int round = 1; round <= 2; ++round) {
      manager->progression->silver = 10 * round;
      manager->stats->stats["kills"].value = static_cast<float>(round);
      manager->config->cfAudioSettings.music = 0.1f * static_cast<float>(round);
      ASSERT_TRUE(manager->SaveConfig());
      ASSERT_TRUE(manager->SaveStats());
      ASSERT_TRUE(manager->SaveProgression());
    }
    // With the manager gone, values seen later must have been read from disk and not left over in
    // memory.
    manager.reset();
  }

  // Filled by the latest load that was given them. Tests stream reason into their assertions so
  // that an unexpected failure explains itself.
  std::string reason, path;
};

TEST_F(SaveManagerTest, FreshDataFolderMakesTheFoldersAndWritesNothingUntilASaveTrigger) {
  int loadedEvents = 0;
  SaveManager::A_SavesLoaded.AddLambda([&] { ++loadedEvents; });
  NewManager();
  // This overload hands back no reason or path, so success is judged by the loaded flag, the event
  // and an empty error log.
  manager->Load(false);
  EXPECT_TRUE(SaveManager::loaded);
  EXPECT_EQ(SaveManager::accountId, 0u);
  EXPECT_EQ(loadedEvents, 1);
  EXPECT_TRUE(std::filesystem::is_directory(Cloud()));
  EXPECT_TRUE(std::filesystem::is_directory(Local()));
  EXPECT_TRUE(std::filesystem::is_directory(Account("0")));
  // Snapshot lists files and not folders: the three folders exist by now and the map is still
  // empty.
  EXPECT_TRUE(Snapshot(Files()).empty());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("saves_last_steamid"));  // account 0 is not stored
  EXPECT_TRUE(errors.empty());

  // Defaults, with Init run.
  EXPECT_EQ(manager->progression->shopItems.size(), 9u);
  EXPECT_TRUE(manager->stats->stats.Contains("birdoFlyingMinesKills"));
  EXPECT_EQ(manager->config->preferences.characterHats.size(), engine::EnumCount<ECharacter>());
  // Both sides are pointers, so this checks that the model recorded as initialized is the very
  // object in use, not an equal one.
  EXPECT_EQ(manager->initializedProgression, manager->progression);
  EXPECT_TRUE(manager->progression->IsSubscribed());

  // The system sends the app to the background: all three files, no backups yet.
  manager->OnApplicationPause(false);
  // Coming back to the foreground is passed as false and writes nothing. The files appear with the
  // call for true below.
  EXPECT_TRUE(Snapshot(Files()).empty());
  manager->OnApplicationPause(true);
  // Config is stored as plain JSON and its bytes compare directly. Stats and progression have to
  // be decrypted before their text can be compared.
  const std::string configText = ReadFile(ConfigPath());
  EXPECT_EQ(configText, engine::json::WriteSave(manager->config->ToJson()));
  EXPECT_EQ(Decrypted(ReadFile(StatsPath())), engine::json::WriteSave(manager->stats->ToJson()));
  EXPECT_EQ(Decrypted(ReadFile(ProgressionPath())), engine::json::WriteSave(manager->progression->ToJson()));
  for (const auto& [file, bytes] : Snapshot(Files())) {
    EXPECT_FALSE(file.ends_with(".bak") || file.ends_with(".tmp")) << file;
    EXPECT_FALSE(StartsWith(bytes, "\xEF\xBB\xBF")) << file;
    // back() needs a non-empty string, so this line also relies on no file having been written
    // empty.
    EXPECT_NE(bytes.back(), '\n') << file;
  }
  // The encrypted text is one unbroken Base64 line, without the line wrapping some encoders add.
  EXPECT_EQ(ReadFile(StatsPath()).find('\n'), std::string::npos);
}

TEST_F(SaveManagerTest, StoredAccountNamesTheFolderAndIsWrittenBack) {
  engine::PlayerPrefs::SetString("saves_last_steamid", "12345");
  ASSERT_TRUE(LoadFresh()) << reason;
  EXPECT_EQ(SaveManager::accountId, 12345u);
  EXPECT_EQ(SaveManager::GetStatsPath(), StatsPath("12345"));
  ASSERT_TRUE(manager->SaveStats());
  ASSERT_TRUE(manager->SaveProgression());
  EXPECT_TRUE(Exists(StatsPath("12345")));
  EXPECT_TRUE(Exists(ProgressionPath("12345")));
  // The account has to be settled before folders are made. Creating them first would leave a stray
  // folder for account 0 here.
  EXPECT_FALSE(Exists(Account("0")));
  EXPECT_EQ(engine::PlayerPrefs::GetString("saves_last_steamid"), "12345");

  // A number stored by an older build is read too, and stored back as text.
  manager.reset();
  // The flag is static and outlives the manager, so it is cleared to make the next load count as
  // the first of a new process.
  SaveManager::loaded = false;
  // Storing an int replaces the text under the same key, so the text "777" read below must have
  // been put there by the load.
  engine::PlayerPrefs::SetInt("saves_last_steamid", 777);
  ASSERT_TRUE(LoadFresh()) << reason;
  EXPECT_EQ(SaveManager::accountId, 777u);
  EXPECT_EQ(engine::PlayerPrefs::GetString("saves_last_steamid"), "777");
}

TEST_F(SaveManagerTest, FirstSaveMakesNoBackupAndTheSecondKeepsTheFirst) {
  ASSERT_TRUE(LoadFresh()) << reason;
  manager->progression->silver = 5;
  ASSERT_TRUE(manager->SaveProgression());
  EXPECT_FALSE(Exists(ProgressionPath() + ".bak"));
  const std::string first = ReadFile(ProgressionPath());
  // The value has to change between the two saves: a save whose bytes match the file on disk
  // writes nothing and would make no backup.
  manager->progression->silver = 6;
  ASSERT_TRUE(manager->SaveProgression());
  EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), first);
  EXPECT_NE(ReadFile(ProgressionPath()), first);
  EXPECT_FALSE(Exists(ProgressionPath() + ".tmp"));
}

TEST_F(SaveManagerTest, LoadingBackupsRestoresOnlyTheFileThatFailed) {
  MakeTwoGenerations();
  const std::string progressionBak = ReadFile(ProgressionPath() + ".bak");
  // This text fails to decode, so progression breaks while stats and config stay readable. The
  // ".bak" with silver 10 is untouched.
  WriteFile(ProgressionPath(), "not the file you were looking for");
  const auto before = Snapshot(Files());

  ASSERT_FALSE(LoadFresh());
  EXPECT_TRUE(StartsWith(reason, "Failed to load progression file: ")) << reason;
  EXPECT_EQ(path, ProgressionPath());
  // A failed load must not repair, rename or delete anything, since the player has yet to choose
  // what to do with the file.
  EXPECT_EQ(Snapshot(Files()), before);

  // Backups are chosen per file. Progression comes from its ".bak" with 10, while stats and config
  // still read their main files and give 2 and 0.2. Rolling back all three would give 1 and 0.1.
  ASSERT_TRUE(LoadFresh(true)) << reason;
  EXPECT_EQ(manager->progression->silver, 10);                       // the older copy of the broken file
  EXPECT_EQ(manager->stats->stats["kills"].value, 2.0f);             // the good files stay current
  EXPECT_FLOAT_EQ(manager->config->cfAudioSettings.music, 0.2f);
  // The set holds the main path, not the ".bak" path. It marks files whose main copy on disk is
  // still the broken one.
  EXPECT_EQ(manager->recoveredBackupPaths, std::set<std::string>{ProgressionPath()});
  EXPECT_EQ(Snapshot(Files()), before);

  // The next save replaces the broken main without a new ".bak"; the loaded copy stays.
  manager->progression->silver = 11;
  ASSERT_TRUE(manager->SaveProgression());
  // Normal rotation would have moved the broken main over the one good copy. The recovery mark
  // suppresses that for this save.
  EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), progressionBak);
  const std::string repaired = ReadFile(ProgressionPath());
  // The mark lasts for one successful save. With it gone, the save of 12 below rotates the
  // repaired file holding 11 into ".bak".
  EXPECT_TRUE(manager->recoveredBackupPaths.empty());
  // Later saves keep backups again, and the good files kept theirs all along.
  ASSERT_TRUE(manager->SaveStats());
  manager->progression->silver = 12;
  ASSERT_TRUE(manager->SaveProgression());
  EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), repaired);
}

TEST_F(SaveManagerTest, LoadingBackupsWithOnlyTheProgressionBackupPresent) {
  MakeTwoGenerations();
  const std::string bak = ReadFile(ProgressionPath() + ".bak");
  std::filesystem::remove(ProgressionPath());
  // Stats and config lose their backups, which shows that asking for backups does not require one
  // where the main file reads.
  std::filesystem::remove(StatsPath() + ".bak");
  std::filesystem::remove(ConfigPath() + ".bak");
  ASSERT_TRUE(LoadFresh(true)) << reason;
  EXPECT_EQ(manager->progression->silver, 10);
  EXPECT_EQ(manager->stats->stats["kills"].value, 2.0f);
  // There is no main file to rotate, so saving 99 leaves the backup with 10 alone. The save of 100
  // then finds a sound main file and moves 99 into ".bak".
  manager->progression->silver = 99;
  ASSERT_TRUE(manager->SaveProgression());
  EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), bak);
  manager->progression->silver = 100;
  ASSERT_TRUE(manager->SaveProgression());
  EXPECT_NE(ReadFile(ProgressionPath() + ".bak"), bak);

  // Without loadBackup a missing main file means defaults, whatever ".bak" lies beside it.
  manager.reset();
  // The stats backup was removed above and stats have not been saved since, so neither copy exists
  // now and the load gives defaults, with kills at 0.
  std::filesystem::remove(StatsPath());
  ASSERT_TRUE(LoadFresh(false)) << reason;
  EXPECT_EQ(manager->stats->stats["kills"].value, 0.0f);
}

TEST_F(SaveManagerTest, BrokenBackupReportsBothFailuresAndTheMainPath) {
  MakeTwoGenerations();
  // The two copies fail in different ways: the main text cannot be decoded, while the backup
  // decrypts to a JSON null. The reason can then be checked for both causes.
  WriteFile(StatsPath(), "%%%");
  WriteFile(StatsPath() + ".bak", Encrypted("null"));
  const auto before = Snapshot(Files());
  ASSERT_FALSE(LoadFresh(true));
  EXPECT_TRUE(StartsWith(reason, "Failed to load stats file: ")) << reason;
  EXPECT_NE(reason.find("its backup failed too: Stats file is empty or null"), std::string::npos) << reason;
  // The main path is reported even though the backup was the last file tried, because that is the
  // file the player knows and the key used for saving.
  EXPECT_EQ(path, StatsPath());
  EXPECT_EQ(Snapshot(Files()), before);
}

TEST_F(SaveManagerTest, RepeatLoadIsRefusedForTheSameAccount) {
  ASSERT_TRUE(LoadFresh()) << reason;
  // r starts as "x" so that finding it empty proves the load cleared it. False with an empty
  // reason means refused, not failed, and the boot test at the end relies on that to show no
  // window.
  std::string r = "x", p;
  EXPECT_FALSE(manager->Load(0, false, r, p));
  EXPECT_TRUE(r.empty());
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "Tried to load more than once?");
  EXPECT_TRUE(SaveManager::loaded);
}

TEST_F(SaveManagerTest, StoredAccountReloadReadsAllThreeFilesAgainWithoutTheImportHook) {
  engine::PlayerPrefs::SetString("saves_last_steamid", "12345");
  ASSERT_TRUE(LoadFresh()) << reason;
  manager->progression->silver = 3;
  manager->stats->stats["kills"].value = 4;
  manager->config->cfVideoSettings.fov = 100;
  ASSERT_TRUE(manager->SaveProgression());
  ASSERT_TRUE(manager->SaveStats());
  ASSERT_TRUE(manager->SaveConfig());
  // Changes on disk since the first load show up after the second.
  ProgressionSaveFile p = *manager->progression;
  // A copy is edited and written straight to disk. The manager's own model still holds 3, so the
  // 30 read later must come from the file.
  p.silver = 30;
  WriteFile(ProgressionPath("12345"), Encrypted(engine::json::WriteSave(p.ToJson())));
  // Holding a reference keeps the replaced model alive, so its subscription can be checked after
  // the second load.
  const auto old = manager->progression;
  int loadedEvents = 0;
  SaveManager::A_SavesLoaded.AddLambda([&] { ++loadedEvents; });

  // Loaded once already: a queued profile is not looked at again in this process.
  engine::PlatformBridge::Instance().SetPackageName(AndroidProfileImport::Package);
  engine::PlatformBridge::Instance().SetFolders(Files(), temp.path() + "/cache");
  const std::string pending = Files() + "/" + AndroidProfileImport::PendingName;
  WriteFile(pending, savetest::ProfileZip(88));
  // The current account is 12345 and the call passes 0, so this is not refused as a repeat. The
  // stored preference then leads back to 12345, and the same folder is read again.
  ASSERT_TRUE(manager->Load(0, false, reason, path)) << reason;  // service id 0 differs from 12345
  // The bridge is a process-wide singleton, so it is put back to its plain state before the
  // checks.
  engine::PlatformBridge::Instance().Reset();
  EXPECT_TRUE(Exists(pending));
  EXPECT_EQ(loadedEvents, 1);
  EXPECT_EQ(manager->progression->silver, 30);
  EXPECT_EQ(manager->stats->stats["kills"].value, 4.0f);
  EXPECT_EQ(manager->config->cfVideoSettings.fov, 100.0f);
  // The model replaced is no longer subscribed; the new one is.
  EXPECT_FALSE(old->IsSubscribed());
  EXPECT_TRUE(manager->progression->IsSubscribed());
  // One handler means the old model let go as the new one subscribed. A count of 2 would have both
  // react to the same game over.
  EXPECT_EQ(GameManager::A_GameOver.Count(), 1);
}

TEST_F(SaveManagerTest, AQueuedProfileIsImportedBeforeReadingButNotWhenLoadingBackups) {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  bridge.Reset();
  bridge.SetPackageName(AndroidProfileImport::Package);
  bridge.SetFolders(Files(), temp.path() + "/cache");
  const std::string pending = Files() + "/" + AndroidProfileImport::PendingName;
  // The profile carries silver 77, while no save exists yet. The value after a load therefore
  // tells whether the import ran: 0 for no, 77 for yes.
  WriteFile(pending, savetest::ProfileZip(77));
  // Loading backups leaves the queue alone: those must be the player's own files.
  ASSERT_TRUE(LoadFresh(true)) << reason;
  EXPECT_TRUE(Exists(pending));
  EXPECT_EQ(manager->progression->silver, 0);
  manager.reset();
  // The import belongs to the first load of a process, so the flag is cleared to make the next
  // load count as one.
  SaveManager::loaded = false;
  ASSERT_TRUE(LoadFresh()) << reason;
  EXPECT_FALSE(Exists(pending));
  EXPECT_EQ(manager->progression->silver, 77);
  // The launcher is told of the result once. The earlier load with backups made no call, or the
  // list would be longer.
  EXPECT_EQ(bridge.launcherCalls(), std::vector<std::string>{"showProfileImportResult(success)"});
  // A platform that cannot name its folders fails the load, before anything is read.
  manager.reset();
  SaveManager::loaded = false;
  // The folder query is made to fail before any save file has been opened, so the reported path is
  // the save folder and not one of the three files.
  bridge.FailCall(engine::BridgeCall::GetFilesDir, "no files folder");
  ASSERT_FALSE(LoadFresh());
  EXPECT_EQ(reason, "Failed to recover profile before loading: no files folder");
  EXPECT_EQ(path, Cloud());
  bridge.Reset();
}

TEST_F(SaveManagerTest, ContinuingWithoutSavingNeverTouchesTheDisk) {
  MakeTwoGenerations();
  WriteFile(StatsPath(), "garbage");
  const auto before = Snapshot(Files());
  // The stats file is damaged, so this load fails as it would before the player chooses to go on
  // without saving.
  ASSERT_FALSE(LoadFresh());
  int loadedEvents = 0;
  SaveManager::A_SavesLoaded.AddLambda([&] { ++loadedEvents; });
  MyStats::Init();
  // Puts defaults in place of all three models. Silver is 0 below although the progression file on
  // disk is sound and holds 20.
  manager->LoadNoSave();
  EXPECT_EQ(loadedEvents, 1);
  EXPECT_TRUE(SaveManager::loaded);
  EXPECT_TRUE(manager->usingNoSave);
  EXPECT_EQ(manager->progression->silver, 0);

  // The changes, the pause and the quit below are the usual reasons to write. With usingNoSave
  // set, the save calls return false and even the sound files stay as they were.
  ASSERT_TRUE(MyStats::AddValue(EMyStat::kills, 5).ok());
  manager->progression->AddSilver(10);
  MyTime::A_Pause.Raise(true);
  EXPECT_FALSE(manager->SaveConfig());
  EXPECT_FALSE(manager->SaveStats());
  EXPECT_FALSE(manager->SaveProgression());
  manager->OnApplicationPause(true);
  manager->OnApplicationQuit();
  EXPECT_EQ(Snapshot(Files()), before);
}

// One damaged file and the failure it should give. The first test using it compares reason exactly
// or as a prefix; the second looks for it anywhere in the message.
struct FaultRow {
  const char* what;
  int file;  // 0 config, 1 stats, 2 progression
  std::string content;
  std::string reason;  // exact, or a prefix when it ends with ": "
};

TEST_F(SaveManagerTest, UnreadableFilesFailWithTheirReasonAndPathAndChangeNothing) {
  engine::KeyPair otherKeys;
  // The key and IV have valid lengths, 32 and 16 bytes, but the wrong contents, so the failure
  // comes from decrypting and not from a size check.
  otherKeys.key = engine::SecretBytes(std::vector<uint8_t>(32, 1));
  otherKeys.iv = engine::SecretBytes(std::vector<uint8_t>(16, 2));
  auto wrongKey = engine::EncryptText(otherKeys, "{}");
  ASSERT_TRUE(wrongKey.ok());
  // The truncated row keeps 16 characters of this text. They are still valid Base64 but decode to
  // 12 bytes, less than one 16-byte cipher block.
  const std::string good = Encrypted("{\"silver\": 1}");
  const std::vector<FaultRow> rows = {
      {"stats not Base64", 1, "{\"kills\": 1}", "Failed to load stats file: "},
      {"stats under another key", 1, wrongKey.value(),
       "Failed to load stats file: Padding is invalid and cannot be removed."},
      {"progression truncated", 2, good.substr(0, 16),
       "Failed to load progression file: The input data is not a complete block."},
      {"stats empty", 1, "", "Failed to load stats file: Stats file is empty or null"},
      {"stats null", 1, Encrypted("null"), "Failed to load stats file: Stats file is empty or null"},
      {"progression null", 2, Encrypted(" null "),
       "Failed to load progression file: Progression file is empty or null"},
      {"stats wrong type", 1, Encrypted("{\"stats\": {\"kills\": {\"value\": true}}}"),
       "Failed to load stats file: stats.kills.value: expected a number, found a boolean"},
      {"progression unknown enum", 2, Encrypted("{\"shopItems\": {\"Jetpack\": 1}}"),
       "Failed to load progression file: shopItems.Jetpack: \"Jetpack\" is not a EShopItem name"},
      {"stats unknown enemy", 1, Encrypted("{\"enemyLogs\": {\"Dragon\": {\"kills\": 1}}}"),
       "Failed to load stats file: enemyLogs.Dragon: \"Dragon\" is not a EEnemy name"},
  };
  // Real contents in the other two files and in the backups give the snapshots something to lose
  // if a failed load writes too much.
  MakeTwoGenerations();
  const auto pristine = Snapshot(Files());
  for (const FaultRow& row : rows) {
    // Puts back what the row before damaged, so exactly one file is bad in each round.
    for (const auto& [file, bytes] : pristine) WriteFile(file, bytes);
    const std::string target = row.file == 0 ? ConfigPath() : row.file == 1 ? StatsPath() : ProgressionPath();
    WriteFile(target, row.content);
    const auto before = Snapshot(Files());
    SaveManager::loaded = false;
    ASSERT_FALSE(LoadFresh()) << row.what;
    if (row.reason.ends_with(": ")) {
      // The length check demands some detail after the prefix; a bare "Failed to load stats file:
      // " would not do.
      EXPECT_TRUE(StartsWith(reason, row.reason) && reason.size() > row.reason.size()) << row.what << ": " << reason;
    } else {
      EXPECT_EQ(reason, row.reason) << row.what;
    }
    EXPECT_EQ(path, target) << row.what;
    // The other files load and save; the damaged one is not written over.
    EXPECT_TRUE(SaveManager::loaded) << row.what;
    EXPECT_EQ(manager->savingOff.size(), 1u) << row.what;
    EXPECT_TRUE(manager->savingOff.contains(target)) << row.what;
    EXPECT_FALSE(row.file == 1 ? manager->SaveStats() : manager->SaveProgression()) << row.what;
    // Nothing on disk is changed or lost: the sound files hold what they held already.
    manager->OnApplicationQuit();
    EXPECT_EQ(Snapshot(Files()), before) << row.what;
  }
}

// Documents that read but that the game could never have written are damaged files: the load
// fails for that file alone, nothing is written over it or its backup, and "load backup" brings
// the good copy back.
TEST_F(SaveManagerTest, ReadableButUnsoundFilesAreDamagedAndTheirBackupSurvives) {
  // These rows decrypt and parse; what fails is the check on their contents. For example, 3e9 fits
  // a float but lies past 2147483647, the largest 32-bit int.
  const std::vector<FaultRow> rows = {
      {"progression with none of its fields", 2, Encrypted("{}"), "none of the fields the game writes"},
      {"negative silver", 2, Encrypted("{\"silver\": -5}"), "silver: -5 is negative"},
      {"negative gold", 2, Encrypted("{\"gold\": -1, \"silver\": 3}"), "gold: -1 is negative"},
      {"negative shop level", 2, Encrypted("{\"silver\": 3, \"shopItems\": {\"0\": -2}}"), "is negative"},
      {"stats with none of its fields", 1, Encrypted("{\"unrelated\": 1}"),
       "none of the fields the game writes"},
      {"negative kills", 1, Encrypted("{\"stats\": {\"kills\": {\"name\": \"kills\", \"value\": -1e30}}}"),
       "stats.kills.value: "},
      {"kills beyond an int", 1, Encrypted("{\"stats\": {\"kills\": {\"name\": \"kills\", \"value\": 3e9}}}"),
       "larger than a count can be"},
  };
  MakeTwoGenerations();
  const auto pristine = Snapshot(Files());
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& [file, bytes] : pristine) WriteFile(file, bytes);
    const std::string target = row.file == 1 ? StatsPath() : ProgressionPath();
    WriteFile(target, row.content);
    const auto before = Snapshot(Files());
    SaveManager::loaded = false;
    ASSERT_FALSE(LoadFresh());
    // The message also carries the general "Failed to load" text, so the row's words are searched
    // for and not compared as a whole.
    EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
    EXPECT_EQ(path, target);
    manager->OnApplicationQuit();
    EXPECT_EQ(Snapshot(Files()), before) << "the damaged file or its backup was written over";
    // The window's "load backup": the good copy, and the next saves keep it.
    SaveManager::loaded = false;
    ASSERT_TRUE(LoadFresh(true)) << reason;
    // Which copy was read depends on the damaged file. With progression damaged, silver is 10 from
    // its backup and kills 2 from the main file; with stats damaged, silver is 20 and kills 1.
    EXPECT_EQ(manager->progression->silver, row.file == 2 ? 10 : 20);
    EXPECT_EQ(manager->stats->stats["kills"].value, row.file == 1 ? 1.0f : 2.0f);
    manager->OnApplicationQuit();
    // The quit save replaces the damaged main file, but the backup just loaded must not be rotated
    // away by it.
    EXPECT_EQ(ReadFile(target + ".bak"), pristine.at(target + ".bak"));
    manager.reset();
  }
}

// A damaged settings file costs only the settings: defaults, a warning naming the file, the file
// kept aside; statistics and progression load and save as ever.
TEST_F(SaveManagerTest, ADamagedConfigFallsBackAloneAndIsKeptAside) {
  // Config rows need no file number or expected reason: the load succeeds for each of them, and
  // the cause shows up in a warning.
  struct Row {
    const char* what;
    std::string content;
  };
  // The last row puts 30u << 20, or 31457280, blanks before an empty object, so its size is what
  // sets it apart.
  const std::vector<Row> rows = {
      {"null", "null"},
      {"empty", ""},
      {"bad JSON", "{\"settingsVersion\": }"},
      {"truncated", "{\"cfAudioSettings\": {\"music\": \"lou"},
      {"wrong type", "{\"cfAudioSettings\": {\"music\": \"loud\"}}"},
      {"30 MB of blanks", std::string(30u << 20, ' ') + "{}"},
  };
  MakeTwoGenerations();
  const auto pristine = Snapshot(Files());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every round leaves a "config.json.damaged-" file behind. Without emptying the folder the
    // count below would reach 2 in the second round.
    std::filesystem::remove_all(Files());
    for (const auto& [file, bytes] : pristine) WriteFile(file, bytes);
    WriteFile(ConfigPath(), row.content);
    warnings.clear();
    SaveManager::loaded = false;
    ASSERT_TRUE(LoadFresh()) << reason;
    // Unlike damaged stats or progression, a damaged config neither fails the load nor turns
    // saving off.
    EXPECT_TRUE(manager->savingOff.empty());
    // Compared with a newly built model, so the check follows the default if it changes. The file
    // held 0.2 before it was damaged.
    EXPECT_FLOAT_EQ(manager->config->cfAudioSettings.music, ConfigSaveFile().cfAudioSettings.music);
    EXPECT_EQ(manager->progression->silver, 20);
    EXPECT_EQ(manager->stats->stats["kills"].value, 2.0f);
    bool named = false;
    // The warning has to name both the config path and the set-aside copy, so that the player can
    // find the old settings.
    for (const std::string& w : warnings)
      named = named || (w.starts_with("Failed to load config file " + ConfigPath() + ": ") &&
                        w.find("damaged-") != std::string::npos);
    EXPECT_TRUE(named) << (warnings.empty() ? "no warning" : warnings.back());
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Local())) {
      if (!entry.path().filename().string().starts_with("config.json.damaged-")) continue;
      ++aside;
      // Equal length shows that the copy was not cut short, including the empty file and the row
      // of blanks.
      EXPECT_EQ(ReadFile(entry.path().string()).size(), row.content.size());
    }
    EXPECT_EQ(aside, 1);
    // A run's silver and kills still reach the disk.
    manager->progression->silver = 21;
    manager->stats->stats["kills"].value = 3.0f;
    manager->OnApplicationQuit();
    EXPECT_EQ(OnDisk<ProgressionSaveFile>(ProgressionPath()).silver, 21);
    EXPECT_EQ(OnDisk<StatsSaveFile>(StatsPath()).stats["kills"].value, 3.0f);
    // Neither the damaged text nor the defaults that replaced it may push the last good settings
    // out of the backup.
    EXPECT_EQ(ReadFile(ConfigPath() + ".bak"), pristine.at(ConfigPath() + ".bak"));
    manager.reset();
  }
}

// A save whose bytes are those already on disk writes nothing, so ".bak" keeps the version before
// the last change however often the game saves.
TEST_F(SaveManagerTest, UnchangedSavesKeepTheBackupOneChangeBehind) {
  MakeTwoGenerations();
  const std::string bak = ReadFile(ProgressionPath() + ".bak");
  const std::string main = ReadFile(ProgressionPath());
  // Two starts, with a pause and a quit in each, ask for four saves without a change. Rotating on
  // the first would already replace the backup's 10 with 20.
  for (int start = 0; start < 2; ++start) {
    SaveManager::loaded = false;
    ASSERT_TRUE(LoadFresh()) << reason;
    manager->OnApplicationPause(true);
    manager->OnApplicationQuit();
    EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), bak);
    EXPECT_EQ(ReadFile(ProgressionPath()), main);
  }
  // The first real change rotates once: 30 goes to the main file and the 20 that was there becomes
  // the backup.
  manager->progression->silver = 30;
  ASSERT_TRUE(manager->SaveProgression());
  EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), main);
}

// Something other than a file at ".bak" costs the backup, never the save; once it is gone the
// backups come back.
TEST_F(SaveManagerTest, AFolderAtTheBackupDoesNotStopSaving) {
  MakeTwoGenerations();
  std::filesystem::remove(ProgressionPath() + ".bak");
  // The inner folder keeps the ".bak" folder from being empty, so a plain delete cannot clear it
  // out of the way.
  std::filesystem::create_directories(ProgressionPath() + ".bak/inside");
  ASSERT_TRUE(LoadFresh()) << reason;
  // Two saves in a row show that the blocked backup gives a warning each time and that the main
  // file still moves on, to 31 and then 32.
  for (int silver : {31, 32}) {
    manager->progression->silver = silver;
    warnings.clear();
    ASSERT_TRUE(manager->SaveProgression());
    EXPECT_EQ(OnDisk<ProgressionSaveFile>(ProgressionPath()).silver, silver);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(warnings.empty());
    EXPECT_TRUE(warnings.front().starts_with("Could not keep a backup of " + ProgressionPath()))
        << warnings.front();
  }
  EXPECT_TRUE(std::filesystem::is_directory(ProgressionPath() + ".bak/inside"));
  // With the obstacle gone the next save rotates normally, and the backup becomes the file holding
  // 32.
  std::filesystem::remove_all(ProgressionPath() + ".bak");
  const std::string last = ReadFile(ProgressionPath());
  manager->progression->silver = 33;
  ASSERT_TRUE(manager->SaveProgression());
  EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), last);
}

// While a file does not save, the log says which and why when the load ends and again at quit;
// a retry that reads it turns its saving back on and keeps what the others hold in memory.
TEST_F(SaveManagerTest, SavingOffIsSaidAtLoadAndAtQuitAndARetryTurnsItBackOn) {
  MakeTwoGenerations();
  const std::string good = ReadFile(ProgressionPath());
  WriteFile(ProgressionPath(), Encrypted("{\"silver\": -5}"));
  ASSERT_FALSE(LoadFresh());
  // The log line is rebuilt from the path and the reason of the failed load, so the test also
  // fixes its exact wording.
  const std::string line = "saving is off for this run: " + ProgressionPath() + ": " + reason;
  // Counting equal lines tells one report from two: 1 once the load ends, 2 after the quit.
  auto count = [&] { return std::count(warnings.begin(), warnings.end(), line); };
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(manager->SavingOffLines(), std::vector<std::string>{line});
  manager->stats->stats["kills"].value = 5.0f;
  manager->OnApplicationQuit();
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(OnDisk<StatsSaveFile>(StatsPath()).stats["kills"].value, 5.0f) << "stats saved alone";

  // The player puts the good file back and tries again.
  WriteFile(ProgressionPath(), good);
  // The same manager loads again for the same account and loaded is not cleared. The repeat is let
  // through because a file is still in savingOff; with none there,
  // RepeatLoadIsRefusedForTheSameAccount shows it refused.
  ASSERT_TRUE(manager->Load(0, false, reason, path)) << reason;
  EXPECT_TRUE(manager->savingOff.empty());
  EXPECT_TRUE(manager->SavingOffLines().empty());
  EXPECT_EQ(manager->progression->silver, 20);
  EXPECT_EQ(manager->stats->stats["kills"].value, 5.0f) << "the loaded statistics stay as they are in memory";
  manager->progression->silver = 40;
  EXPECT_TRUE(manager->SaveProgression());
  // The re-read file is sound again, so saving 40 rotates it into the backup as usual.
  EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), good);
}

TEST_F(SaveManagerTest, ByteOrderMarksAreSkipped) {
  ConfigSaveFile c;
  c.cfAudioSettings.music = 0.3f;
  ProgressionSaveFile p;
  p.silver = 77;
  // The mark can sit in three places: before plain JSON, inside the encrypted text, or in front of
  // the Base64. One file covers each.
  WriteFile(ConfigPath(), "\xEF\xBB\xBF" + engine::json::WriteSave(c.ToJson()));
  WriteFile(ProgressionPath(), Encrypted("\xEF\xBB\xBF" + engine::json::WriteSave(p.ToJson())));
  WriteFile(StatsPath(), "\xEF\xBB\xBF" + Encrypted("{\"stats\": {}}"));
  ASSERT_TRUE(LoadFresh()) << reason;
  EXPECT_FLOAT_EQ(manager->config->cfAudioSettings.music, 0.3f);
  EXPECT_EQ(manager->progression->silver, 77);
}

TEST_F(SaveManagerTest, LoadAppliesTheSettingsFixUps) {
  WriteFile(ConfigPath(),
            R"({"cfGameSettings": {"show_hud": 0, "minimap_size": 0, "camera_shake": 0, "input_delay": 0},
                "cfVideoSettings": {"fov": 200}})");
  ASSERT_TRUE(LoadFresh()) << reason;
  // The zeros become usable values, and a fov of 200 becomes 85. That is a replacement and not a
  // clamp to the upper limit, since a fov of 100 survives loading in another test.
  EXPECT_EQ(manager->config->cfGameSettings.show_hud, 1);
  EXPECT_EQ(manager->config->cfGameSettings.minimap_size, 1.35f);
  EXPECT_EQ(manager->config->cfVideoSettings.fov, 85.0f);
}

TEST_F(SaveManagerTest, FailedWritesKeepTheMainFileAndItsBackup) {
  struct Row {
    const char* what;
    engine::FsOp kind;
    int error;
  };
  // The rows break a save at its successive stages: writing the data, syncing it and renaming it
  // into place. All of these come before the new file counts as saved.
  const Row rows[] = {
      {"full disk", engine::FsOp::WriteAll, ENOSPC},
      {"read-only folder", engine::FsOp::WriteAll, EROFS},
      {"sync refused", engine::FsOp::Fsync, EIO},
      {"rename refused", engine::FsOp::Rename, EACCES},
  };
  MakeTwoGenerations();
  ASSERT_TRUE(LoadFresh()) << reason;
  int savedEvents = 0;
  SaveManager::A_StatsSaved.AddLambda([&] { ++savedEvents; });
  for (const Row& row : rows) {
    const std::string main = ReadFile(StatsPath());
    const std::string bak = ReadFile(StatsPath() + ".bak");
    engine::PosixFileSystem posix;
    engine::FaultyFileSystem faulty(posix);
    faulty.FailKind(row.kind, row.error);
    errors.clear();
    {
      // The fault is confined to this block, so the checks after it and the final save run on the
      // ordinary file system.
      engine::ScopedFileSystem scope(faulty);
      // The value must change in each round. With unchanged bytes the save would write nothing,
      // and the fault would not be met.
      manager->stats->stats["kills"].value += 1;
      EXPECT_FALSE(manager->SaveStats()) << row.what;
    }
    EXPECT_EQ(ReadFile(StatsPath()), main) << row.what;
    EXPECT_EQ(ReadFile(StatsPath() + ".bak"), bak) << row.what;
    EXPECT_EQ(savedEvents, 0) << row.what;
    ASSERT_EQ(errors.size(), 1u) << row.what;
    EXPECT_TRUE(StartsWith(errors[0], "Failed to save " + StatsPath() + ": ")) << errors[0];
  }
  // The next save after the fault goes through and leaves no temporary file.
  EXPECT_TRUE(manager->SaveStats());
  EXPECT_EQ(savedEvents, 1);
  EXPECT_FALSE(Exists(StatsPath() + ".tmp"));
}

// First counts the file operations of one undisturbed save, then repeats that save with a crash at
// each operation in turn.
TEST_F(SaveManagerTest, ACrashAtAnyStepLeavesTheOldOrTheNewFile) {
  MakeTwoGenerations();
  ASSERT_TRUE(LoadFresh()) << reason;
  const std::string oldJson = Decrypted(ReadFile(StatsPath()));
  manager->stats->stats["kills"].value = 50;
  const std::string newJson = engine::json::WriteSave(manager->stats->ToJson());
  // Taken before the counting run, which really does write the new file. Each round below starts
  // from this state, with kills at 2 on disk and 50 in memory.
  const auto pristine = Snapshot(Files());

  int operations = 0;
  {
    engine::PosixFileSystem posix;
    engine::FaultyFileSystem counting(posix);
    engine::ScopedFileSystem scope(counting);
    ASSERT_TRUE(manager->SaveStats());
    operations = counting.operationCount();
  }
  // Guards the loop below: if the wrapper counted next to nothing, the loop would pass without
  // testing much.
  ASSERT_GT(operations, 3);

  // The extra step lies past the last operation, so that round completes the save and must also
  // leave a readable file.
  for (int k = 1; k <= operations + 1; ++k) {
    // Clears whatever an earlier crash left in the account folder, such as a temporary file that
    // is not part of the snapshot.
    std::filesystem::remove_all(Account("0"));
    for (const auto& [file, bytes] : pristine) WriteFile(file, bytes);
    engine::PosixFileSystem posix;
    engine::FaultyFileSystem faulty(posix);
    faulty.CrashAt(k);
    {
      engine::ScopedFileSystem scope(faulty);
      // The result is ignored because a crash may fall before or after the new file is in place.
      // The file on disk decides.
      manager->SaveStats();
    }
    faulty.PowerLoss();
    // The main file has to exist at every step. A save that removed the old file before putting
    // the new one in place would fail here.
    ASSERT_TRUE(Exists(StatsPath())) << "crash at operation " << k;
    const std::string now = Decrypted(ReadFile(StatsPath()));
    EXPECT_TRUE(now == oldJson || now == newJson) << "crash at operation " << k;
    // And a fresh start reads it.
    auto kept = std::move(manager);
    SaveManager::loaded = false;
    SaveManager::Instance = nullptr;
    std::string r, p;
    SaveManager fresh;
    fresh.Init();
    EXPECT_TRUE(fresh.Load(0, false, r, p)) << "crash at operation " << k << ": " << r;
    // fresh lives until the end of the loop body, so Instance is cleared once more to let the kept
    // manager register again.
    SaveManager::Instance = nullptr;
    manager = std::move(kept);
    manager->Init();
    SaveManager::loaded = true;
  }
}

TEST_F(SaveManagerTest, UnreadableStoredAccountFallsBackOnTheAccountFolderOnDisk) {
  struct Row {
    const char* what;
    const char* stored;
    std::vector<std::string> accountsWithSaves;
    uint64_t expected;
  };
  // Each stored text fails as an account number: trailing letters, no digits, a minus sign, and 23
  // digits where 64 bits hold at most 20. The folders then decide: exactly one account with saves
  // is taken, while none or two give account 0.
  const Row rows[] = {
      {"one account on disk", "12abc", {"12345"}, 12345},
      {"no account on disk", "abc", {}, 0},
      {"two accounts: no guess", "-5", {"111", "222"}, 0},
      {"past 64 bits", "99999999999999999999999", {"42"}, 42},
  };
  for (const Row& row : rows) {
    std::filesystem::remove_all(Files() + "/Saves");
    for (const std::string& id : row.accountsWithSaves)
      WriteFile(StatsPath(id), Encrypted("{\"stats\": {}}"));
    engine::PlayerPrefs::SetString("saves_last_steamid", row.stored);
    SaveManager::loaded = false;
    warnings.clear();
    ASSERT_TRUE(LoadFresh()) << row.what << ": " << reason;
    EXPECT_EQ(SaveManager::accountId, row.expected) << row.what;
    ASSERT_FALSE(warnings.empty()) << row.what;
    EXPECT_TRUE(StartsWith(warnings[0], "Failed to load last steam id: ")) << warnings[0];
    // A recovered account replaces the unreadable value, so the next start is clean.
    const std::string expectedPref = row.expected ? std::to_string(row.expected) : row.stored;
    EXPECT_EQ(engine::PlayerPrefs::GetString("saves_last_steamid"), expectedPref) << row.what;
    // No file was moved or removed.
    for (const std::string& id : row.accountsWithSaves) EXPECT_TRUE(Exists(StatsPath(id))) << row.what;
  }
}

// Lost or damaged preferences hold no account id at all; the one account folder holding saves
// is still the player's.
TEST_F(SaveManagerTest, MissingStoredAccountFallsBackOnTheAccountFolderOnDisk) {
  struct Row {
    const char* what;
    std::vector<std::string> accountsWithSaves;
    uint64_t expected;
  };
  const Row rows[] = {
      {"one account on disk", {"777"}, 777},
      {"a fresh install", {}, 0},
      {"two accounts: no guess", {"111", "222"}, 0},
  };
  for (const Row& row : rows) {
    std::filesystem::remove_all(Files() + "/Saves");
    for (const std::string& id : row.accountsWithSaves)
      WriteFile(StatsPath(id), Encrypted("{\"stats\": {}}"));
    // Removes the key altogether, so there is no bad value to report. The search of the account
    // folders must also start from a missing preference.
    engine::PlayerPrefs::Reset();
    SaveManager::loaded = false;
    warnings.clear();
    ASSERT_TRUE(LoadFresh()) << row.what << ": " << reason;
    EXPECT_EQ(SaveManager::accountId, row.expected) << row.what;
    EXPECT_EQ(StatsPath(std::to_string(row.expected)), SaveManager::GetStatsPath()) << row.what;
    if (row.expected != 0) {
      EXPECT_EQ(engine::PlayerPrefs::GetString("saves_last_steamid"), std::to_string(row.expected)) << row.what;
      // Taking over a folder found on disk is worth a warning. The rows that end with account 0
      // make no demand on the log.
      ASSERT_FALSE(warnings.empty()) << row.what;
    }
  }
}

// A missing main file beside a backup that reads is not a fresh start: the backup is loaded with
// a warning naming both, and the saves after it never rotate defaults over it.
TEST_F(SaveManagerTest, MissingMainFileLoadsItsBackupWithAWarning) {
  MakeTwoGenerations();
  std::filesystem::remove(StatsPath());
  std::filesystem::remove(ProgressionPath());
  std::filesystem::remove(ConfigPath());
  // The first start reads the backups, and its saves write the main files anew. The second start
  // reads those main files and must see the same values.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    warnings.clear();
    ASSERT_TRUE(LoadFresh()) << reason;
    EXPECT_EQ(manager->progression->silver, 10);
    EXPECT_EQ(manager->stats->stats["kills"].value, 1.0f);
    EXPECT_FLOAT_EQ(manager->config->cfAudioSettings.music, 0.1f);
    if (start == 1) {
      bool named = false;
      for (const auto& w : warnings)
        named = named || (w.find(StatsPath()) != std::string::npos && w.find(StatsPath() + ".bak") != std::string::npos);
      EXPECT_TRUE(named) << "no warning names " << StatsPath() << " and its backup";
    }
    // These saves follow a recovery. If defaults or an empty state reached a file here, the second
    // start or the last load would show 0 in place of 1.
    ASSERT_TRUE(manager->SaveStats());
    ASSERT_TRUE(manager->SaveProgression());
    ASSERT_TRUE(manager->SaveConfig());
    manager.reset();
    SaveManager::loaded = false;
  }
  // Both starts kept the recovered values in the backup too.
  std::filesystem::remove(StatsPath());
  ASSERT_TRUE(LoadFresh()) << reason;
  EXPECT_EQ(manager->stats->stats["kills"].value, 1.0f);
}

// A folder sync that fails after the commit: the new file is in place and its backup rotated, so
// the save counts as written (with its event) and the log says a warning, not a failure.
TEST_F(SaveManagerTest, AFailedFolderSyncIsAWarningAndTheSaveCounts) {
  MakeTwoGenerations();
  ASSERT_TRUE(LoadFresh()) << reason;
  const std::string before = ReadFile(StatsPath());
  int savedEvents = 0;
  SaveManager::A_StatsSaved.AddLambda([&] { ++savedEvents; });
  engine::PosixFileSystem posix;
  engine::FaultyFileSystem faulty(posix);
  // This sync comes after the rename, unlike the Fsync row in the failed-writes test, so the new
  // file is already in place when the error arrives.
  faulty.FailKind(engine::FsOp::FsyncDirectory, EIO);
  errors.clear();
  warnings.clear();
  {
    engine::ScopedFileSystem scope(faulty);
    manager->stats->stats["kills"].value = 99;
    EXPECT_TRUE(manager->SaveStats());
  }
  EXPECT_EQ(savedEvents, 1);
  // The streamed errors[0] is evaluated only if the check fails, so an empty vector is not
  // indexed.
  EXPECT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(StartsWith(warnings[0], "Saved " + StatsPath() + ", but ")) << warnings[0];
  EXPECT_NE(Decrypted(ReadFile(StatsPath())).find("99"), std::string::npos);
  EXPECT_EQ(ReadFile(StatsPath() + ".bak"), before);
}

TEST_F(SaveManagerTest, AFileWhereAFolderBelongsIsNamedAsTheFailingPath) {
  // A plain file takes the name of the account folder, so the folder cannot be made. The load
  // names that path and leaves the file's content alone.
  WriteFile(Account("0"), "stray file");
  ASSERT_FALSE(LoadFresh());
  EXPECT_TRUE(StartsWith(reason, "Failed to create directories: ")) << reason;
  EXPECT_EQ(path, Account("0"));
  EXPECT_EQ(ReadFile(Account("0")), "stray file");
}

TEST_F(SaveManagerTest, ResetAndNewConfigReplaceModelsWithoutWriting) {
  MakeTwoGenerations();
  ASSERT_TRUE(LoadFresh()) << reason;
  const auto before = Snapshot(Files());
  // A second owner keeps the old model alive past ResetAll, so its subscription can still be asked
  // about.
  const auto oldProgression = manager->progression;
  manager->NewSaveConfig();
  // The file on disk holds 0.2, so 0.48 shows a new model and not a reload. The filled skins on
  // the next line show that it was initialized as well.
  EXPECT_FLOAT_EQ(manager->config->cfAudioSettings.music, 0.48f);
  EXPECT_EQ(manager->config->preferences.characterSkins.size(), engine::EnumCount<ECharacter>());
  manager->ResetAll();
  EXPECT_FALSE(oldProgression->IsSubscribed());
  EXPECT_TRUE(manager->progression->IsSubscribed());
  EXPECT_EQ(manager->progression->silver, 0);
  EXPECT_EQ(manager->stats->stats["kills"].value, 0.0f);
  // Replacing the models is a change in memory only. The config file follows with the explicit
  // save below.
  EXPECT_EQ(Snapshot(Files()), before);
  ASSERT_TRUE(manager->SaveConfig());
  EXPECT_EQ(ReadFile(ConfigPath()), engine::json::WriteSave(manager->config->ToJson()));
}

TEST_F(SaveManagerTest, TheAppsBackgroundAndQuitNotificationsSave) {
  ASSERT_TRUE(LoadFresh()) << reason;
  manager->Init();  // registering again keeps one subscription
  // Goes through the application's own notification, not a direct call, so it also proves that the
  // manager subscribed.
  engine::Application::SetPaused(true);
  EXPECT_TRUE(Exists(ConfigPath()));
  EXPECT_TRUE(Exists(StatsPath()));
  EXPECT_TRUE(Exists(ProgressionPath()));
  EXPECT_FALSE(Exists(ProgressionPath() + ".bak"));
  engine::Application::SetPaused(false);
  EXPECT_FALSE(Exists(ProgressionPath() + ".bak"));  // coming back saves nothing
  manager->progression->silver += 1;                 // a change since, so the quit save keeps the backup
  engine::Application::quitting.Raise();
  EXPECT_TRUE(Exists(ProgressionPath() + ".bak"));
  manager.reset();
  // Destroying the manager must take its handlers off both events; one left behind would call into
  // a dead object.
  EXPECT_EQ(engine::Application::pauseChanged.Count(), 0);
  EXPECT_EQ(engine::Application::quitting.Count(), 0);
}

TEST_F(SaveManagerTest, OnlyOneManagerIsLive) {
  NewManager();
  SaveManager second;
  // A refused Init leaves the first manager registered, and the refused one cannot load either, so
  // the loaded flag stays false.
  EXPECT_FALSE(second.Init());
  EXPECT_EQ(SaveManager::Instance, manager.get());
  std::string r, p;
  EXPECT_FALSE(second.Load(0, false, r, p));
  EXPECT_FALSE(SaveManager::loaded);
  // Background saves come from the live manager only; quitting saves from any.
  ASSERT_TRUE(manager->Load(0, false, r, p)) << r;
  // Given a config model by hand, second has something to write. The live manager has saved
  // nothing, so a config file can only come from second.
  second.config = std::make_unique<ConfigSaveFile>();
  second.OnApplicationPause(true);
  EXPECT_FALSE(Exists(ConfigPath()));
  second.OnApplicationQuit();
  EXPECT_TRUE(Exists(ConfigPath()));
}

// The public loader at start-up: the root object boots, the load fails, the window shows why.
class SaveManagerBootTest : public SaveManagerTest {
 protected:
  // Booting fills engine and service state shared by the whole process, so it is cleared before
  // each test as well as after.
  void SetUp() override {
    SaveManagerTest::SetUp();
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
  }
  void TearDown() override {
    // The engine is reset first, then the statics. The test's own reference to the manager is
    // dropped before the base fixture cleans up.
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    shared.reset();
    SaveManagerTest::TearDown();
  }

  // Builds the root object and runs its start-up load before returning. Files a test wants loaded
  // must be on disk before this call.
  AlwaysManager* Boot() {
    engine::GameObject* go = engine::GameObject::Create("AlwaysManager");
    // Kept inactive while the parts are attached, so start-up does not run on a half-built object.
    // Activating it at the end sets off the load.
    go->SetActive(false);
    auto* root = go->AddComponent<AlwaysManager>();
    shared = std::make_shared<SaveManager>();
    root->saveManager = shared;
    root->steamManager = std::make_shared<SteamManager>();
    root->alwaysUi = std::make_shared<AlwaysUi>();
    engine::Canvas* canvas = engine::ui::CreateCanvas("AlwaysUi");
    // The window must be in place before activation, because a failing load asks for it during
    // start-up.
    window = ConfigWarning::Create(canvas->transform());
    root->alwaysUi->configWarning = window;
    go->SetActive(true);
    return root;
  }
  // The window shows a failure one frame after it was asked to.
  void Frame() { engine::Engine::RunFrame(1.0 / 60); }

  // The manager under test in the boot tests. It is owned together with the root object, and the
  // base fixture's own manager is not used here.
  std::shared_ptr<SaveManager> shared;
  engine::Handle<ConfigWarning> window;
};

TEST_F(SaveManagerBootTest, AFailedStartUpLoadShowsItsReasonAndPath) {
  WriteFile(StatsPath(), "definitely not base64 ###");
  Boot();
  // The game goes on; the damaged file alone is not written.
  EXPECT_TRUE(SaveManager::loaded);
  EXPECT_TRUE(shared->savingOff.contains(StatsPath()));
  ConfigWarning& warning = *window;
  // The failure has been recorded but no frame has run yet, so the window is still hidden. One
  // Frame call brings it up.
  EXPECT_EQ(warning.timesShown, 0);
  Frame();
  EXPECT_EQ(warning.timesShown, 1);
  EXPECT_TRUE(warning.visible());
  EXPECT_TRUE(StartsWith(warning.reason, "Failed to load stats file: ")) << warning.reason;
  EXPECT_EQ(warning.configFilePath, StatsPath());
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), StatsPath() + ": " + warning.reason);
  // The window's actions: retry fails the same way; continue without saving loads defaults.
  warning.RefreshFile();
  EXPECT_FALSE(warning.visible());
  Frame();
  EXPECT_EQ(warning.timesShown, 2);
  EXPECT_TRUE(warning.visible());
  shared->LoadNoSave();
  EXPECT_TRUE(SaveManager::loaded);
}

TEST_F(SaveManagerBootTest, ARefusedRepeatLoadShowsNothing) {
  // The folder is empty, so start-up succeeds with defaults and the next load counts as a repeat.
  Boot();
  ASSERT_TRUE(SaveManager::loaded);
  shared->Load(false);
  // A window would appear one frame after the request, so without this step the count of 0 would
  // prove nothing.
  Frame();
  EXPECT_EQ(window->timesShown, 0);
  EXPECT_FALSE(window->visible());
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "Tried to load more than once?");
}

}  // namespace
