#include "ui/hud/hud_services.h"

// The danger level and the bullseye mark come with the player's effects and the bullseye passive;
// until those exist they are not installed, and the vignette and the marked colour stay off.
bool HudServices::Installed() {
  return takeDamage && heal && maxValuesChanged && overhealUpdate && xpAdded && levelUp && goldChange &&
         chestPriceIncreased && weaponAdded && weaponRemoved && playerInventory && healthOf && readHealth && xpOf &&
         xpTotal && xpLevel && goldOf && statInventoryOf && statusEffectsOf && chestPrice && cameraView &&
         aim && stageTimeMax && cinematicBarsShowing;
}
