#include "ui/hud/hud_services.h"

// The bullseye mark comes with the bullseye passive; until that exists it is not installed, and the
// marked colour stays off.
bool HudServices::Installed() {
  return takeDamage && heal && maxValuesChanged && overhealUpdate && xpAdded && levelUp && goldChange &&
         chestPriceIncreased && weaponAdded && weaponRemoved && playerInventory && healthOf && readHealth && xpOf &&
         xpTotal && xpLevel && goldOf && statInventoryOf && statusEffectsOf && chestPrice && dangerValue && cameraView &&
         aim && stageTimeMax && cinematicBarsShowing;
}
