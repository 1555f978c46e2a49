/*
 * Checks and clears one shared set of fifteen static hooks; both lists name the same ones, so a
 * new hook has to go into both.
 */
#include "enemies/fight_services.h"

// A single unset hook makes this false.
bool FightServices::IsInstalled() {
  return playerHealth && playerStatusEffects && playerDied && heldWeapons && toggleWeapon && wrenchAmount &&
         takeItem && giveItem && scorePopup && playStageMusic && setPlayerCameraActive && rayToGround &&
         damageMultiplierAddition && lastGroundedPosition && teleportPlayerBackToBounds;
}

void FightServices::Reset() {
  playerHealth = nullptr;
  playerStatusEffects = nullptr;
  // This is a plain pointer, so the event itself is left alone.
  playerDied = nullptr;
  heldWeapons = nullptr;
  toggleWeapon = nullptr;
  wrenchAmount = nullptr;
  takeItem = nullptr;
  giveItem = nullptr;
  scorePopup = nullptr;
  playStageMusic = nullptr;
  setPlayerCameraActive = nullptr;
  rayToGround = nullptr;
  damageMultiplierAddition = nullptr;
  lastGroundedPosition = nullptr;
  teleportPlayerBackToBounds = nullptr;
}
