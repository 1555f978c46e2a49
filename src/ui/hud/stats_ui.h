#pragma once
// The player's stats panel: one row per listed stat in five groups, refreshed whenever a player
// stat is recomputed while the panel shows, and on showing; each value is written by
// StatUtility::FormatStat, which the unlocks window uses too. StatContainer does nothing in this edition.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/enums/stat.h"
#include "engine/core/core.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"

class StatEntry : public engine::Component {
 public:
  engine::Handle<engine::Label> t_stat, t_value;
  EStat stat = EStat::MaxHealth;
  engine::Handle<engine::Image> icon;                 // no behaviour uses it
  engine::Handle<engine::GameObject> toolTipObject;   // no behaviour uses it

  void Set(EStat value);
};

class StatsUi : public engine::Component {
 public:
  // The character's passive is a content-package level passive (the run layer installs the check),
  // which shows duration and power-up chance with two decimals.
  static inline std::function<bool()> preciseExternalPassive;

  engine::Handle<engine::RectTransform> rootTransformToRefresh;
  engine::Handle<engine::GameObject> entryPrefab, spacerPrefab;
  std::vector<engine::Handle<StatEntry>> entries;
  std::array<int, 4> spacers{7, 13, 19, 23};
  std::vector<EStat> statsToShow{
      EStat::MaxHealth,       EStat::HealthRegen,           EStat::Overheal,
      EStat::Shield,          EStat::Armor,                 EStat::Evasion,
      EStat::Lifesteal,       EStat::Thorns,                EStat::DamageMultiplier,
      EStat::CritChance,      EStat::CritDamage,            EStat::AttackSpeed,
      EStat::Projectiles,     EStat::ProjectileBounces,     EStat::SizeMultiplier,
      EStat::ProjectileSpeedMultiplier, EStat::DurationMultiplier, EStat::EliteDamageMultiplier,
      EStat::KnockbackMultiplier, EStat::MoveSpeedMultiplier, EStat::ExtraJumps,
      EStat::JumpHeight,      EStat::Luck,                  EStat::Difficulty,
      EStat::PickupRange,     EStat::XpIncreaseMultiplier,  EStat::GoldIncreaseMultiplier,
      EStat::SilverIncreaseMultiplier, EStat::EliteSpawnIncrease, EStat::PowerupBoostMultiplier,
      EStat::PowerupChance};

  void Refresh();
  // Rows made so far (0 until the first refresh with stats); spacers made.
  int spacerCount() const { return spacerCount_; }

  void Awake() override;
  void OnEnable() override { Refresh(); }
  void OnDestroy() override;

 private:
  void OnStatUpdate(EStat stat);
  engine::Routine RebuildNextFrame();
  bool subscribed_ = false;
  int spacerCount_ = 0;
};

class StatContainer : public engine::Component {
 public:
  engine::Handle<engine::Label> t_stat, t_value;
  engine::Handle<engine::Image> bar;
  void Set(EStat stat, float value) { (void)stat, (void)value; }
  void Refresh() {}
};
