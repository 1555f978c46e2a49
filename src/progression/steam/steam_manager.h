#pragma once
// The desktop store-service layer (account, achievements, statistics upload, leaderboards,
// presence, play timeline). This platform has no such service, so every operation does nothing
// and every query answers "no service": not initialised, account 0, no leaderboard. The layer is
// kept because start-up, the save manager and the end of a run call into it and rely on those
// answers (account 0 makes the save manager take the account from its stored preference).
//
// Index: [SteamManager] [Leaderboards] [Achievements, stats, presence, timeline] [Utility]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/enums/character.h"
#include "core/enums/tome.h"
#include "core/enums/weapon.h"
#include "engine/core/event.h"

// ---- [SteamManager] -----------------------------------------------------------------------------

class SteamManager {
 public:
  static inline SteamManager* Instance = nullptr;
  static inline bool initialized = false;
  static inline uint64_t accountId = 0;

  // Never raised: there is no service to report in.
  static inline engine::Event<> A_Initialized;
  static inline engine::Event<> A_UpdateComponents;
  static inline engine::Event<uint64_t> A_PlayerInformationArrived;

  // Start-up: no service, account 0.
  virtual ~SteamManager() = default;
  virtual void Load() {
    initialized = false;
    accountId = 0;
  }
  static bool IsInitialized() { return initialized; }
  static uint64_t GetAccountId() { return accountId; }

  void InitOnPlayMode() {}
  void InitComponents() {}
  void DestroyComponents() {}
  void Update() {}
  void OnPersonaStateChange(uint64_t) {}
  void OnDestroy() {}
};

// ---- [Leaderboards] -----------------------------------------------------------------------------

// Plain records, kept as types only.
struct LeaderboardEntry {
  int32_t rank = 0;
  int32_t score = 0;
  uint64_t account = 0;
  std::vector<int32_t> details;
  ECharacter GetCharacter() const { return ECharacter::Fox; }
};

struct LeaderboardContainer {
  int32_t numEntries = 0;
  uint64_t board = 0;  // the service's board handle
  std::vector<LeaderboardEntry> globalEntries;
  std::optional<LeaderboardEntry> localEntry;
};

struct LeaderboardUploadQueued {
  std::string name;
  int32_t score = 0;
  std::vector<int32_t> details;
  bool isFriends = false;
};

class SteamLeaderboardNew {
 public:
  std::string boardName;
  std::string friendsBoardName;
  uint64_t handle = 0;
  uint64_t friendsHandle = 0;
  std::vector<LeaderboardEntry> globalEntries;
  std::vector<LeaderboardEntry> friendsEntries;
  std::optional<LeaderboardEntry> localEntry;
  int32_t localFriendsRank = 0;

  void SetHandle(uint64_t) {}
  void Refresh() {}
  void RequestGlobalEntries() {}
  void OnDownloadResults() {}
  void OnDownloadResultsGlobal() {}
  void OnDownloadResultsFriends() {}
  void OnDownloadResultsLocal() {}
  void CheckIfLeaderboardsAreReady() {}
  bool IsFriendsLb() const { return false; }
  bool IsReadyToDownloadEntries() const { return false; }
  bool IsReadyToDisplay() const { return false; }
  int32_t GetTotalEntries() const { return 0; }
};

class Leaderboards {
 public:
  // Called at the final portal with the run's kills; nothing waits for an answer.
  static void UploadScore(int32_t) {}
  static std::optional<std::vector<EWeapon>> GetWeapons() { return std::nullopt; }
  static std::optional<std::vector<ETome>> GetTomes() { return std::nullopt; }
  static ECharacter GetCharacter(const std::vector<int32_t>&) { return ECharacter::Fox; }
};

class SteamLeaderboardsManagerNew {
 public:
  static void Start() {}
  static void Teardown() {}
  static void Update() {}
  static void MenuOpened() {}
  static void QueueLeaderboardUpload(const LeaderboardUploadQueued&) {}
  static void CheckUploadQueue() {}
  static void FindLeaderboard(const std::string&) {}
  static void DownloadLeaderboardEntries(const std::string&) {}
  static void DownloadLeaderboardEntryLocal(const std::string&) {}
  static void UploadLeaderboardScore(const std::string&, int32_t) {}
  static void TryRefreshLeaderboard(const std::string&) {}
  static void OnLeaderboardReady() {}
  static void OnLeaderboardFindResult() {}
  static void LeaderboardScoresDownloadedLocal() {}
  static void LeaderboardScoreUploaded() {}
  static SteamLeaderboardNew* GetLeaderboard(const std::string&) { return nullptr; }
};

// ---- [Achievements, stats, presence, timeline] --------------------------------------------------

class SteamAchievementsManager {
 public:
  static void Start() {}
  static void Teardown() {}
  static void Update() {}
  static void TryUnlockAchievement(const std::string&) {}
  static void QueueUpload() {}
  static void TryUploadAchievements() {}
  static void CheckAchievements() {}
};

class SteamStatsManager {
 public:
  static void Start() {}
  static void Teardown() {}
  static void Update() {}
  static void RequestStats() {}
  static void QueueUpload() {}
  static void TryUploadStats() {}
  static void OnStatUpdated(const std::string&, float) {}
  static void SetCachedStats() {}
  static void OnUserStatsReceived() {}
};

class SteamRichPresenceManager {
 public:
  static void Start() {}
  static void Teardown() {}
  static void Update() {}
  static void MainMenuOpened() {}
  static void UpdateDisplayInGame() {}
  static void UpdateTimer() {}
  static void CheckUpdateLevel() {}
  static void CheckUpdateStage() {}
  static void SetKeyValue(const std::string&, const std::string&) {}
  static void Refresh() {}
  static std::optional<std::string> GetPlayerLevel() { return std::nullopt; }
  static std::optional<std::string> GetCharacter() { return std::nullopt; }
  static std::optional<std::string> GetMapString() { return std::nullopt; }
  static std::optional<std::string> GetTime() { return std::nullopt; }
  static std::optional<std::string> GetRandomMenuStatus() { return std::nullopt; }
  static ECharacter GetEnumCharacter() { return ECharacter::Fox; }
};

class SteamTimelineManager {
 public:
  static void Start() {}
  static void Teardown() {}
  static void OnStageStarted() {}
  static void OnPlayerDied() {}
  static void OnMainMenu() {}
  static void OnBossSpawned() {}
  static void OnMiniBoss() {}
  static void OnSwarmStarted() {}
  static void OnFinalSwarmStarted() {}
};

// ---- [Utility] ----------------------------------------------------------------------------------

class SteamUtility {
 public:
  // No avatar and no picture: the service never provides one.
  static const void* LoadAvatar(uint64_t, int) { return nullptr; }
  static const void* FlipTexture(const void*) { return nullptr; }
};
