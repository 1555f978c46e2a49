#pragma once
// The enemies' special attacks, read from content/data/enemy_attacks.json into the special-attack
// registry, where the enemy kinds find them by name (EnemyData::specialAttacks):
//
//   [{"attackName": "BanditAttack", "kind": "EnemySpecialAttackHitscanMultiple", "eAttack": "SniperShot",
//     "priority": 0, "attackChargeTime": 1.2, "attackRadius": 0.5, "attackCooldown": 6, "attackCooldownMax": 8,
//     "initialCooldown": 2, "duration": 0, "nextSpecialAttackCooldown": 1.5, "triggerDistance": 30,
//     "endLag": 0.4, "damageMultiplier": 1, "isEnabled": true,
//     "fields": {"numToSpawn": 3, "delayBetweenAttacks": 0.3},
//     "effect": {"aliveTime": 1, "color": "#FFD9A0", "scaleDuration": 0.4, "scaleCurve": [[0, 0], [0.5, 1.2], [1, 1]]}}]
//
// "kind" names the attack object's component type and "fields" its own numbers; "effect" is the
// strike's pooled effect, its scale curve given as [normalised time, factor] pairs by rising time.
// Fields left out keep the record's defaults. The check refuses the whole file on the first fault:
// unknown or mistyped fields, negative times or sizes, a second record of one name, an unknown
// kind or attack key, and (given the enemy data) an enemy kind naming an attack that is not there.
#include <filesystem>
#include <string_view>

#include "engine/core/result.h"

class DataManager;

class EnemyAttackContent {
 public:
  // Reads the file below contentDir (a missing file is no attacks) and registers its records,
  // replacing those of the same name. With `data`, every attack an enemy kind lists must exist.
  static engine::Status Load(const std::filesystem::path& contentDir, const DataManager* data);
  // The same from text (`source` names it in messages).
  static engine::Status Parse(std::string_view text, std::string_view source, const DataManager* data);
};
