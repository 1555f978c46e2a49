/*
 * Copies the run's configuration into the panel's labels and outline in one pass at start, passing
 * over widgets that are not assigned.
 */
#include "ui/menus/run_config_ui.h"

#include "core/data/map_data.h"
#include "core/util/my_color_utility.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "progression/challenge_data.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/navigation.h"

void RunConfigUi::Start() {
  std::shared_ptr<const RunConfig> config = runControllerConfig ? runControllerConfig() : nullptr;
  // Fill uses mapData unchecked, so this test has to come before it; without a run the panel keeps
  // what the scene gave it.
  if (!config || !config->mapData) return;
  Fill(*config);
}

void RunConfigUi::Fill(const RunConfig& config) {
  const engine::Color color = MyColorUtility::GetTierColor(config.mapTierIndex);
  if (mapOutline && mapOutline->material) mapOutline->material->SetColor("_Color", color);
  if (t_mapName) {
    t_mapName->color = color;
    t_mapName->SetText(config.mapData->GetName());
  }
  if (t_mapTier) {
    t_mapTier->color = color;
    // Tiers count from 0 inside and from 1 on screen: index 2 reads as tier 3.
    t_mapTier->SetText(LocalizationUtility::GetLocalizedString(
        "Other", "TIER_SMART", {{"tier", std::to_string(config.mapTierIndex + 1)}}));
  }
  if (t_silverMultiplier)
    t_silverMultiplier->SetText(engine::Format("<sprite name=silver> <size=90%>{0}x", config.GetSilverMultiplier()));
  // Without a challenge its object is left as it stands, not hidden here.
  if (config.challenge) {
    if (challenge) challenge->SetActive(true);
    if (t_challengeName) t_challengeName->SetText(config.challenge->GetDisplayName());
    if (t_challengeDescription) t_challengeDescription->SetText(config.challenge->GetUnlockDescription());
  }
  // Done last, once the new texts that the layout depends on are in place.
  if (engine::Transform* parent = transform().parent()) UiUtility::RebuildUi(parent);
}
