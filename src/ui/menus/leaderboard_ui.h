#pragma once
// The main menu's leaderboard window. There is no online board in this edition: the window keeps
// its layout (rows, a buffering mark, board buttons, a reset countdown) and shows one row saying
// that the leaderboard is unavailable, in Spanish for a Spanish locale and in English otherwise.
// The row, the countdown and the entry queries keep their places and do nothing.
#include <optional>
#include <vector>

#include "engine/core/core.h"
#include "engine/localization/localization.h"
#include "engine/ui/ui.h"
#include "progression/steam/steam_manager.h"
#include "ui/framework/my_button.h"
#include "ui/menus/navigation.h"

class LeaderboardEntryUi : public MyButton {
 public:
  engine::Handle<engine::Image> playerIcon, characterIcon;
  engine::Handle<engine::Label> playerName, rank, score;
  engine::Handle<engine::Image> localHighlight;
  engine::Handle<engine::Graphic> outlineColor;
  engine::Color colorDefault = engine::Color::white, colorGold = engine::Color::white;
  engine::Handle<engine::GameObject> hoverOverlay;
  LeaderboardEntry entry;

  void StartHover() override {}
  void StopHover() override {}
  void OnClick() override {}
  void Set(const LeaderboardEntry&, int, int) {}
  void Clear() {}
  void OnPlayerInformationArrived(uint64_t) {}
  void LoadAvatar() {}
};

class LeaderboardUiNew : public engine::Component {
 public:
  engine::Handle<engine::GameObject> lbPrefab;
  std::vector<engine::Handle<LeaderboardEntryUi>> leaderboardEntries;
  engine::Handle<engine::GameObject> buffering;
  engine::Handle<ButtonNavigationSelectionOnly> leaderboardTypeButtons;
  static inline int lastSelectedTypeIndex = 0;
  engine::Handle<engine::Label> t_reset;
  SteamLeaderboardNew* leaderboard = nullptr;
  int numEntriesToShow = 0;
  bool isWeekly = false;
  bool isGlobal = false;

  // The one message row: the first row active before the call carries it, every other row hides.
  void ShowUnavailable();
  void OnLocaleChanged(const engine::Locale&) { ShowUnavailable(); }
  void TryInit() {}
  void OnLeaderboardReady(SteamLeaderboardNew*) {}
  void Refresh() {}
  void OnLeaderboardTypeSelected(int) {}

  void Awake() override;
  void Start() override {}
  void OnDestroy() override;
};

class LeaderboardResetTimer : public engine::Component {
 public:
  engine::Handle<engine::Label> countdownText;
  // Boards never reset here: the zero date (ticks of year 1).
  static int64_t GetNextResetUtc(int64_t) { return 0; }
};

class LeaderboardUiFull : public engine::Component {};

class LeaderboardUtility {
 public:
  static std::optional<std::vector<LeaderboardEntry>> GetEntriesKills(bool, bool, int) { return std::nullopt; }
  static std::optional<std::vector<LeaderboardEntry>> GetEntriesKills(const std::vector<LeaderboardEntry>&,
                                                                      const std::vector<LeaderboardEntry>&, int) {
    return std::nullopt;
  }
  static std::optional<std::vector<LeaderboardEntry>> GetFriendsEntries(const SteamLeaderboardNew*, int) {
    return std::nullopt;
  }
};
