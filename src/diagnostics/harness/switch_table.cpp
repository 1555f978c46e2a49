/*
 * Holds the table that ties a launch key to a controller field, plus the functions that walk it.
 * Read copies the launch extras into the controller's fields row by row, and Value and
 * WantsDispatcher later look at those fields, not at the extras, so they give useful answers only
 * after Read has run. The forest route is the exception: it has no field, so the caller gets it
 * from ReadForestRoute and hands it to WantsDispatcher itself. Row order carries meaning, because
 * some rows write fields that an earlier row has already set.
 */
#include "diagnostics/harness/switch_table.h"

#include <array>

namespace {

using C = MapGenerationController;

// clang-format off
const std::array<SwitchRow, 110> kRows{{
    {1, HarnessSwitches::forestRouteKey, "", SwitchKind::Bool, 0, SwitchUse::Creation, DispatcherTrigger::Yes},
    {2, "quillrun_enemy_probe", "androidEnemyProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidEnemyProbe},
    {3, "quillrun_auto_enemy_probe", "androidAutoEnemyProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidAutoEnemyProbe},
    {4, "quillrun_weapon_damage_probe", "androidWeaponDamageProbe", SwitchKind::Bool, 0, SwitchUse::Creation, DispatcherTrigger::Yes, &C::androidWeaponDamageProbe},
    {5, "quillrun_bananarang_probe", "androidBananarangProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBananarangProbe},
    {6, "quillrun_bow_probe", "androidBowProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBowProbe},
    {7, "quillrun_axe_probe", "androidAxeProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidAxeProbe},
    {8, "quillrun_mine_probe", "androidMineProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidMineProbe},
    {9, "quillrun_dice_probe", "androidDiceProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidDiceProbe},
    {10, "quillrun_flamewalker_probe", "androidFlamewalkerProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidFlamewalkerProbe},
    {11, "quillrun_bloodmagic_probe", "androidBloodMagicProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBloodMagicProbe},
    {12, "quillrun_wireless_dagger_probe", "androidWirelessDaggerProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidWirelessDaggerProbe},
    {13, "quillrun_poison_flask_probe", "androidPoisonFlaskProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidPoisonFlaskProbe},
    {14, "quillrun_tornado_probe", "androidTornadoProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidTornadoProbe},
    {15, "quillrun_dexecutioner_probe", "androidDexecutionerProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidDexecutionerProbe},
    {16, "quillrun_hero_sword_probe", "androidHeroSwordProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidHeroSwordProbe},
    {17, "quillrun_corrupt_sword_probe", "androidCorruptSwordProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidCorruptSwordProbe},
    {18, "quillrun_scythe_probe", "androidScytheProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidScytheProbe},
    {19, "quillrun_aura_probe", "androidAuraProbe", SwitchKind::Int, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, nullptr, &C::androidAuraProbe},
    {20, "quillrun_katana_probe", "androidKatanaProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidKatanaProbe},
    {21, "quillrun_lightning_weapon_probe", "androidLightningWeaponProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidLightningWeaponProbe},
    {22, "quillrun_shotgun_probe", "androidShotgunProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidShotgunProbe},
    {23, "quillrun_xp_probe", "androidXpProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidXpProbe},
    {24, "quillrun_shrine_probe", "androidShrineProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::No, &C::androidShrineProbe},
    {25, "quillrun_greed_shrine_probe", "androidGreedShrineProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidGreedShrineProbe},
    {26, "quillrun_cactus_hazard_probe", "androidCactusHazardProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidCactusHazardProbe},
    {27, "quillrun_sniper_controller_probe", "androidSniperControllerProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidSniperControllerProbe},
    {28, "quillrun_xp_probe_value", "androidXpProbeValue", SwitchKind::Int, 3, SwitchUse::ReadByProbe, DispatcherTrigger::No, nullptr, &C::androidXpProbeValue},
    {29, "quillrun_upgrade_pool_probe", "androidUpgradePoolProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidUpgradePoolProbe},
    {30, "quillrun_death_probe", "androidDeathProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidDeathProbe},
    {31, "quillrun_gold_probe", "androidGoldProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidGoldProbe},
    {32, "quillrun_coin_probe", "androidCoinProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidCoinProbe},
    {33, "quillrun_interaction_probe", "androidInteractionProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidInteractionProbe},
    {34, "quillrun_pot_probe", "androidPotProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidPotProbe},
    {35, "quillrun_pot_achievement_probe", "androidPotAchievementProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidPotAchievementProbe},
    {36, "quillrun_weapon_achievement_probe", "androidWeaponAchievementProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidWeaponAchievementProbe},
    {37, "quillrun_item_achievement_probe", "androidItemAchievementProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidItemAchievementProbe},
    {38, "quillrun_tome_achievement_probe", "androidTomeAchievementProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidTomeAchievementProbe},
    {39, "quillrun_silver_pot_probe", "androidSilverPotProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidSilverPotProbe},
    {40, "quillrun_item_probe", "androidItemProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidItemProbe},
    {41, "quillrun_chest_selection_probe", "androidChestSelectionProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidChestSelectionProbe},
    {42, "quillrun_chest_award_probe", "androidChestAwardProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidChestAwardProbe},
    {43, "quillrun_chest_purchase_probe", "androidChestPurchaseProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidChestPurchaseProbe},
    {44, "quillrun_chest_window_probe", "androidChestWindowProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidChestWindowProbe},
    {45, "quillrun_chest_controller_probe", "androidChestControllerProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::Through, &C::androidChestControllerProbe, nullptr, nullptr, {&C::androidChestWindowProbe, nullptr}},
    {46, "quillrun_chest_banish_probe", "androidChestBanishProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidChestBanishProbe},
    {47, "quillrun_world_chest_probe", "androidWorldChestProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidWorldChestProbe},
    {48, "quillrun_microwave_probe", "androidMicrowaveProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidMicrowaveProbe},
    {49, "quillrun_microwave_controller_probe", "androidMicrowaveControllerProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::Through, &C::androidMicrowaveControllerProbe, nullptr, nullptr, {&C::androidMicrowaveProbe, nullptr}},
    {50, "quillrun_enemy_gold_probe", "androidEnemyGoldProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidEnemyGoldProbe},
    {51, "quillrun_moldy_probe", "androidMoldyProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidMoldyProbe},
    {52, "quillrun_borgor_probe", "androidBorgorProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBorgorProbe},
    {53, "quillrun_burn_probe", "androidBurnProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBurnProbe},
    {54, "quillrun_firefield_probe", "androidFirefieldProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidFirefieldProbe},
    {55, "quillrun_ice_probe", "androidIceProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidIceProbe},
    {56, "quillrun_flex_probe", "androidFlexProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidFlexProbe},
    {57, "quillrun_lightning_probe", "androidLightningProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidLightningProbe},
    {58, "quillrun_boomer_probe", "androidBoomerProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBoomerProbe},
    {59, "quillrun_knockback_probe", "androidKnockbackProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidKnockbackProbe},
    {60, "quillrun_special_attack_probe", "androidSpecialAttackProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidSpecialAttackProbe},
    {61, "quillrun_hitscan_probe", "androidHitscanProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidHitscanProbe},
    {62, "quillrun_cactus_probe", "androidCactusProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidCactusProbe},
    {63, "quillrun_status_probe", "androidStatusProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidStatusProbe},
    {64, "quillrun_boss_probe", "androidBossProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBossProbe},
    {65, "quillrun_timeline_probe", "androidTimelineProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidTimelineProbe},
    {66, "quillrun_victory_probe", "androidVictoryProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidVictoryProbe},
    {67, "quillrun_progress_probe", "androidProgressProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidProgressProbe},
    {68, "quillrun_lifetime_stats_probe", "androidLifetimeStatsProbe", SwitchKind::Int, 0, SwitchUse::Inline, DispatcherTrigger::Yes, nullptr, &C::androidLifetimeStatsProbe},
    {69, "quillrun_item_stats_probe", "androidItemStatsProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidItemStatsProbe},
    {70, "quillrun_more_item_stats_probe", "androidMoreItemStatsProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidMoreItemStatsProbe},
    {71, "quillrun_lifesteal_probe", "androidLifestealProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidLifestealProbe},
    {72, "quillrun_regen_probe", "androidRegenProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidRegenProbe},
    {73, "quillrun_evade_probe", "androidEvadeProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidEvadeProbe},
    {74, "quillrun_phantom_shroud_probe", "androidPhantomShroudProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidPhantomShroudProbe},
    {75, "quillrun_cursed_doll_probe", "androidCursedDollProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidCursedDollProbe},
    {76, "quillrun_bobs_lantern_probe", "androidBobsLanternProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBobsLanternProbe},
    {77, "quillrun_idle_juice_probe", "androidIdleJuiceProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidIdleJuiceProbe},
    {78, "quillrun_beefy_ring_probe", "androidBeefyRingProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBeefyRingProbe},
    {79, "quillrun_spicy_meatball_probe", "androidSpicyMeatballProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidSpicyMeatballProbe},
    {80, "quillrun_grandmas_tonic_probe", "androidGrandmasTonicProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidGrandmasTonicProbe},
    {81, "quillrun_quins_mask_probe", "androidQuinsMaskProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidQuinsMaskProbe},
    {82, "quillrun_stationary_probe", "androidStationaryProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidStationaryProbe},
    {83, "quillrun_zorver_probe", "androidZorverProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidZorverProbe},
    {84, "quillrun_ice_crystal_probe", "androidIceCrystalProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidIceCrystalProbe},
    {85, "quillrun_input_tip_probe", "androidInputTipProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidInputTipProbe},
    {86, "quillrun_golden_sneakers_probe", "androidGoldenSneakersProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidGoldenSneakersProbe},
    {87, "quillrun_soul_harvester_probe", "androidSoulHarvesterProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidSoulHarvesterProbe},
    {88, "quillrun_bob_dead_probe", "androidBobDeadProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidBobDeadProbe},
    {89, "quillrun_joes_dagger_probe", "androidJoesDaggerProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidJoesDaggerProbe},
    {90, "quillrun_final_fight_probe", "androidFinalFightProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidFinalFightProbe},
    {91, "quillrun_pylon_physics_probe", "androidPylonPhysicsProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::No, &C::androidPylonPhysicsProbe},
    {92, "quillrun_gameplay_input_probe", "androidGameplayInputProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidGameplayInputProbe},
    {93, "quillrun_calcium_animation_probe", "androidGameplayInputProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidGameplayInputProbe, nullptr, nullptr, {nullptr, nullptr}, true},
    {94, "quillrun_challenge_menu_probe", "androidChallengeMenuProbe", SwitchKind::Bool, 0, SwitchUse::Inline, DispatcherTrigger::Yes, &C::androidChallengeMenuProbe},
    {95, "quillrun_crypt_limit_probe", "androidCryptLimitProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidCryptLimitProbe},
    {96, "quillrun_graveyard_probe", "androidGraveyardProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidGraveyardProbe},
    {97, "quillrun_graveyard_exit_probe", "androidGraveyardExitProbe", SwitchKind::Bool, 0, SwitchUse::StageStart, DispatcherTrigger::No, &C::androidGraveyardExitProbe},
    {98, "quillrun_graveyard_boss_probe", "androidGraveyardBossProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, &C::androidGraveyardBossProbe},
    {99, "quillrun_graveyard_defeat_probe", "androidGraveyardDefeatProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, &C::androidGraveyardDefeatProbe},
    {100, "quillrun_graveyard_coffins_probe", "androidGraveyardCoffinsProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, &C::androidGraveyardCoffinsProbe},
    {101, "quillrun_graveyard_coffin_boss_probe", "androidGraveyardCoffinBossProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, &C::androidGraveyardCoffinBossProbe},
    {102, "quillrun_graveyard_ghost_combat_probe", "androidGraveyardGhostCombatProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, &C::androidGraveyardGhostCombatProbe},
    {103, "quillrun_graveyard_boss_attacks_probe", "androidGraveyardBossAttacksProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, &C::androidGraveyardBossAttacksProbe},
    {104, "quillrun_graveyard_darkness_probe", "androidGraveyardDarknessProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, &C::androidGraveyardDarknessProbe},
    {105, "quillrun_graveyard_boss_strike_probe", "androidGraveyardBossStrikeProbe", SwitchKind::Bool, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, &C::androidGraveyardBossStrikeProbe},
    {106, "quillrun_grass_probe", "androidGrassProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Yes, &C::androidGrassProbe},
    {107, "quillrun_grass_highlight_probe", "androidGrassHighlightProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Through, &C::androidGrassHighlightProbe, nullptr, nullptr, {&C::androidGrassProbe, nullptr}},
    {108, "quillrun_grass_forced_probe", "androidGrassForcedProbe", SwitchKind::Bool, 0, SwitchUse::Dispatcher, DispatcherTrigger::Through, &C::androidGrassForcedProbe, nullptr, nullptr, {&C::androidGrassHighlightProbe, &C::androidGrassProbe}},
    {109, "quillrun_pot_probe_seed", "androidPotProbeSeed", SwitchKind::Int, 0, SwitchUse::ReadByProbe, DispatcherTrigger::No, nullptr, &C::androidPotProbeSeed},
    {110, "quillrun_hud_probe", "androidHudProbe", SwitchKind::Bool, 0, SwitchUse::Hud, DispatcherTrigger::No, nullptr, nullptr,
     &C::androidHudProbe},
}};
// clang-format on

}  // namespace

// Row numbers start at 1 and span positions at 0, so row 45 sits at index 44. The array size is
// written out by hand: a size larger than the list would leave default rows of kind Bool with no
// field, which Read would then write through, so the size has to grow or shrink together with the
// rows.
std::span<const SwitchRow> HarnessSwitches::Table() {
  // The span only points at kRows and copies nothing. The array has static storage, so the caller
  // may keep the span, and pointers to its rows, until the program ends.
  return kRows;
}

// Looks a row up by its launch key, not by its field name. A field name would be ambiguous, since
// rows 92 and 93 both name androidGameplayInputProbe. The match is on the whole key and is
// case-sensitive, so a prefix such as "quillrun_grass" finds nothing although several keys begin
// that way.
const SwitchRow* HarnessSwitches::Find(std::string_view key) {
  // The loop variable has to stay a reference. The address returned is that of the element inside
  // kRows; with a copy it would point at a local that is gone once the function returns. The scan
  // stops at the first match, so a second row with the same key could not be reached from here.
  for (const SwitchRow& row : kRows)
    if (row.key == key) return &row;
  // An unknown key is an ordinary outcome, so callers must test the result before using it.
  return nullptr;
}

// Row 1 has no field on the controller, so the answer exists only in the return value. The caller
// has to keep it and pass it to WantsDispatcher, because neither Read nor Value can supply it
// later.
bool HarnessSwitches::ReadForestRoute(const engine::LaunchExtras& extras) {
  // The false given here is what applies to this key, not the defaultValue column of row 1, since
  // Read skips that row. Changing the default in the table alone would have no effect on the
  // forest route.
  return extras.GetBooleanExtra(forestRouteKey, false);
}

// Overwrites the fields rather than merging into them: a key that is absent puts its row's default
// back, so a value set on the controller beforehand does not survive this call. Androids' XP
// value, row 28, becomes 3 when its key is missing, while the other rows fall back to 0 or false.
void HarnessSwitches::Read(MapGenerationController& controller, const engine::LaunchExtras& extras) {
  // Table order is required, not just tidy. A plain row assigns its field, and a folding row
  // further down ORs into it. With only the chest controller key given, row 44 writes false to the
  // window field and row 45 then turns it true. If row 45 came first, row 44 would wipe that true
  // out again. Keep a folding row below the rows whose fields it sets.
  for (const SwitchRow& row : kRows) {
    // Row 1 names no field of any sort, so letting it through would end in an assignment through a
    // null member pointer at the bottom of the loop body.
    if (row.row == 1) continue;  // read before the map check
    // The kind column alone picks the branch, and intField is then used without a test. A row of
    // kind Int must therefore name an int field, as rows 19, 28, 68 and 109 do, and a Bool row
    // must name a bool field or a static one.
    if (row.kind == SwitchKind::Int) {
      // The integer is stored as it comes, with no range check, so negative values reach the field
      // too. Code that reads the field has to cope with whatever number was launched.
      controller.*row.intField = extras.GetIntExtra(row.key, row.defaultValue);
      // Integer rows leave here, so the alsoSets, staticField and readOnlyWhileFieldOff columns
      // have no effect on them. A row of kind Int that should fold into another switch would need
      // new code as well as a table entry.
      continue;
    }
    // The calcium key stands in for the gameplay input key and is not read once that one is on.
    if (row.readOnlyWhileFieldOff && controller.*row.boolField) continue;
    // The default column is an int for both kinds, so it is turned into a bool here: 0 means false
    // and anything else true. The value is kept in a local because it may be needed twice, once
    // for the row's own field and again for the fields it folds into.
    const bool value = extras.GetBooleanExtra(row.key, row.defaultValue != 0);
    // The static target has to be tested first. The HUD row, 110, leaves boolField null, so the
    // other branch would not work for it. Its value lands in a static member, which means it is
    // shared by all controllers and reading the extras for one controller changes it for the
    // others.
    if (row.staticField)
      *row.staticField = value;
    else
      controller.*row.boolField = value;
    // Folding can only switch a field on. The OR keeps a true that an earlier row wrote, even when
    // this row's own value is false. With only the forced grass key given, rows 106 and 107 write
    // false, then row 108 sets its own field and turns both the highlight and the grass field
    // true. Unused slots are null and skipped.
    for (SwitchRow::BoolField folded : row.alsoSets)
      if (folded) controller.*folded = controller.*folded || value;
  }
}

// Reports the state of the field, not what was launched. After folding, the chest window row gives
// 1 even if only the chest controller key was passed, and rows 92 and 93 give the same answer
// because they share one field.
int HarnessSwitches::Value(const MapGenerationController& controller, const SwitchRow& row) {
  // The three pointers are tried in turn, and a table row fills at most one of them, so the order
  // does not change the result today. The test is on the member pointer, not on the value behind
  // it: an int field holding 0 still returns from here. Integers come back unchanged, including
  // negative ones.
  if (row.intField) return controller.*row.intField;
  if (row.boolField) return controller.*row.boolField ? 1 : 0;
  // The controller argument plays no part for this row, as the value lives in a static member.
  if (row.staticField) return *row.staticField ? 1 : 0;
  // Reached for the forest route row, which has no field. The 0 therefore does not mean that the
  // route is off; only the result of ReadForestRoute tells that.
  return 0;
}

// Must run after Read, since it judges the fields as Read left them, defaults and folding
// included. This is why row 28 must keep trigger No: its default of 3 is not 0, so with Yes the
// dispatcher would start on every launch, with or without the key.
bool HarnessSwitches::WantsDispatcher(const MapGenerationController& controller, bool forestRoute) {
  // The route has to be handled apart from the loop. Row 1 is marked Yes in the table, but Value
  // would return 0 for it.
  if (forestRoute) return true;
  // Rows marked Through need no test of their own. The grass highlight row has already turned the
  // grass field on, and row 106, marked Yes, is found here. A new Through row therefore has to
  // fold into a row marked Yes, or its switch would start nothing. For integers any value but 0
  // counts, so an aura value of 2 or of -1 both give true.
  for (const SwitchRow& row : kRows)
    if (row.row != 1 && row.trigger == DispatcherTrigger::Yes && Value(controller, row) != 0) return true;
  // Also the answer when the only switches set are marked No, such as the shrine or pylon physics
  // probe: their fields are on, yet they do not ask for the dispatcher.
  return false;
}
