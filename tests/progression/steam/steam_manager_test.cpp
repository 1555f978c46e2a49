/*
 * Checks the platform-service classes in a build without a service: every lifecycle call runs, yet
 * the account stays zero, nothing is announced and queries come back empty.
 */
#include "progression/steam/steam_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(SteamManager, ReportsNoServiceAndAccountZero) {
  // Both statics start at wrong values, so the zero and the false expected below must come from
  // the manager's own calls.
  SteamManager::accountId = 77;
  SteamManager::initialized = true;
  int raised = 0;
  SteamManager::A_Initialized.AddLambda([&] { ++raised; });
  SteamManager manager;
  manager.Load();
  manager.InitOnPlayMode();
  manager.InitComponents();
  manager.Update();
  EXPECT_EQ(SteamManager::GetAccountId(), 0u);
  EXPECT_FALSE(SteamManager::IsInitialized());
  EXPECT_EQ(raised, 0);
  SteamManager::A_Initialized.Clear();

  Leaderboards::UploadScore(1234);
  EXPECT_FALSE(Leaderboards::GetWeapons().has_value());
  // With no entry to decode, the lookup answers with the default character.
  EXPECT_EQ(Leaderboards::GetCharacter({1, 2, 3}), ECharacter::Fox);
  EXPECT_EQ(SteamLeaderboardsManagerNew::GetLeaderboard("kills"), nullptr);
  SteamLeaderboardNew board;
  EXPECT_FALSE(board.IsReadyToDisplay());
  EXPECT_EQ(board.GetTotalEntries(), 0);
  EXPECT_FALSE(SteamRichPresenceManager::GetMapString().has_value());
}

}  // namespace
