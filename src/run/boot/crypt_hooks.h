#pragma once
// The crypt's and graves' side of the run hooks: the player's teleports, the screen transition,
// the door sound, the music and the HUD's crypt objectives. Called by InstallRunHooks.
void InstallCryptHooks();
void RemoveCryptHooks();
bool CryptHooksInstalled();

// Until the HUD has its objective list and minimap, the crypt's calls to them are counted here (process
// scope: a count of calls made, read as differences).
struct CryptObjectiveCalls {
  static inline int graveyardKeys = 0;         // ObjectiveUi.GraveyardKeys
  static inline int minimapArrowsRemoved = 0;  // MinimapCamera.RemoveArrow
  static inline int minimapArrowsAdded = 0;    // MinimapCamera.AddArrow
  static inline int bossObjective = 0;         // ObjectiveUi.OnBossSpawned
};
