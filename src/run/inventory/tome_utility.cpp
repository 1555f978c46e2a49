/*
 * Carries out the effects of the special tomes and writes the balance tome's description.
 * CheckSpecialTomes picks the effect by tome, and two of its cases share ApplyRandomStat. That
 * function draws an offer, scales it by rarity, may flip its sign and then gives the same modifier
 * to the stat inventory and the HUD score display. No result is stored here, so each call makes a
 * fresh draw.
 */
#include "run/inventory/tome_utility.h"

#include "core/data/tome_data.h"
#include "run/inventory/player_inventory.h"
#include "core/offers/encounter_utility.h"
#include "core/stats/stat_inventory.h"
#include "core/stats/stat_utility.h"
#include "core/util/my_random.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/text/text.h"
#include "fx/effect_manager.h"
#include "player/my_player.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

// One random stat change of the chaos or gambler tome, into the stat inventory and onto the HUD.
void ApplyRandomStat(bool useShrineStats, float multiplier, ERarity rarity, bool mayBeLoss, StatInventory* target) {
  // Asks for a single offer and uses its first effect. Without a stat modifier there, neither the
  // stats nor the HUD are touched.
  std::vector<EncounterOffer> offers = EncounterUtility::GetRandomStatOffers(1, false, useShrineStats);
  if (offers.empty() || offers[0].effects.empty() || !offers[0].effects[0].statModifier) return;
  // A copy: the offer's record is not the change that is kept.
  StatModifierPtr modifier = std::make_shared<StatModifier>(*offers[0].effects[0].statModifier);
  // The tome's multiplier goes in before the rarity scaling: an offer of 0.1 with a multiplier of
  // 1.5 enters GetRarityValue as 0.15.
  modifier->modification = StatUtility::GetRarityValue(modifier->modification * multiplier, rarity, 3);
  bool positive = true;
  // The flag is tested first, so a tome that cannot lose makes no draw from the shared generator
  // at this point. On a loss a change of 0.15 becomes -0.15.
  if (mayBeLoss && MyRandom::Get().NextDouble() <= 0.25) {
    modifier->modification = -modifier->modification;
    positive = false;
  }
  // The stage player is looked up only when the caller gave no inventory. With neither, no stat
  // changes, but the HUD entry is still shown.
  if (!target)
    if (MyPlayer* player = MyPlayer::Instance.get(); player && player->inventory)
      target = player->inventory->statInventory.get();
  if (target) target->ChangeStat(modifier, true, 0, false);
  if (UiManager* ui = UiManager::Instance.get())
    if (ScoreUi* score = ui->scoreUi.get()) score->AddScore(*modifier, positive, true, 1);
}

}  // namespace

void TomeUtility::CheckSpecialTomes(const TomeData& tomeData, ERarity rarity, StatInventory* statInventory) {
  switch (tomeData.eTome) {
    case ETome::Chaos: ApplyRandomStat(false, chaosTomeMultiplier, rarity, false, statInventory); break;
    case ETome::Gambler: ApplyRandomStat(true, 1.5f, rarity, true, statInventory); break;
    case ETome::Hoarder: {
      engine::Vector3 position = SpawnPositions::GetRandomSpawnPositionOnMap(0);
      // No place found: nothing is spawned (and nothing is logged).
      if (SpawnPositions::IsInvalid(position)) break;
      if (EffectManager* fx = EffectManager::Instance.get()) fx->SpawnChest(fx->openChestNormal.get(), position);
      break;
    }
    default: break;
  }
}

std::string TomeUtility::GetUpgradeDescription(const TomeData& tomeData, ERarity rarity) {
  if (tomeData.eTome != ETome::Balance) return engine::Format("No description for: {0}", tomeData.eTome);
  // The value is a fraction up to here; times 100 makes it a percentage, so 0.021 reads as +2.1%.
  float value = StatUtility::GetRarityValue(balanceTomeValue, rarity, 3) * 100;
  return LocalizationUtility::GetLocalizedString("Tomes", "TOME_BALANCE_DESC", {{"value", engine::Format("+{0}%", value)}});
}
