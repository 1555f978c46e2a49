/*
 * Connects the probe families to the harness's start table at boot and takes them out again on
 * request. Install empties the registry's memory of earlier rows, then passes one registry through
 * the families in turn, and Uninstall removes the rows that were filled that way. A row keeps the
 * first factory it gets, so where two families name the same row, the order of the calls decides
 * which one serves it.
 */
#include "diagnostics/probes/probe_families.h"

#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/probes/achievement_probes.h"
#include "diagnostics/probes/boss_timeline_probes.h"
#include "diagnostics/probes/debuff_item_probes.h"
#include "diagnostics/probes/defence_probes.h"
#include "diagnostics/probes/elemental_probes.h"
#include "diagnostics/probes/enemy_attack_probes.h"
#include "diagnostics/probes/final_fight_start.h"
#include "diagnostics/probes/graveyard_probes.h"
#include "diagnostics/probes/interactable_probes.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/on_hit_item_probes.h"
#include "diagnostics/probes/probe_registry.h"
#include "diagnostics/probes/progress_probe.h"
#include "diagnostics/probes/shrine_sweep.h"
#include "diagnostics/probes/spawning_item_probes.h"
#include "diagnostics/probes/stat_item_probes.h"
#include "diagnostics/probes/status_probes.h"
#include "diagnostics/probes/victory_probes.h"
#include "diagnostics/probes/weapon_probes.h"
#include "diagnostics/probes/world_object_probes.h"

void ProbeFamilies::Install() {
  RegisterFamilyMembers();
  // This has to come before the first Register call. Run later, it would forget rows already
  // added, and Uninstall would leave their factories in the start table.
  ProbeRegistry::Begin();
  // The registry object holds no rows itself. They live in a process-wide set, so this local may
  // end with the function and Uninstall still finds them.
  ProbeRegistry registry;
  // One line per family file.
  WorldObjectProbes::Register(registry);
  InteractableProbes::Register(registry);
  RegisterDefenceProbes(registry);
  RegisterWeaponProbes(registry);
  RegisterStatusProbes(registry);
  RegisterEnemyAttackProbes(registry);
  RegisterOnHitItemProbes(registry);
  RegisterSpawningItemProbes(registry);
  RegisterStatItemProbes(registry);
  RegisterDebuffItemProbes(registry);
  RegisterElementalProbes(registry);
  ShrineSweep::Register(registry);
  ProgressProbe::Register(registry);
  VictoryProbes::Register(registry);
  AchievementProbes::Register(registry);
  BossTimelineProbes::Register(registry);
  RegisterFinalFightStart(registry);
  GraveyardProbes::Register(registry);
}

void ProbeFamilies::Uninstall() {
  ProbeRegistry::UnregisterAll();
}
