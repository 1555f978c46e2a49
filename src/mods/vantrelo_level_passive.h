#pragma once
// The behaviour of a content character's passive: at every level-up each listed stat carries a Flat
// bonus of its per-level amount x the level (a level below 0 counts as 0), replacing the previous
// one. Until the first level-up it adds nothing.
#include "core/data/external_data.h"
#include "items/passives/passive_ability.h"

class VantreloLevelPassive : public PassiveAbility {
 public:
  explicit VantreloLevelPassive(const VantreloLevelPassiveData& data);

  VantreloLevelPassiveData data;  // a copy: the record may be rebuilt while the run holds it

  void Init() override { ListenToLevelUps(); }
  void Cleanup() override { StopListeningToLevelUps(); }
  EPassive GetPassiveType() const override { return data.ePassive; }
  void OnLevelUp(int level);

 protected:
  void OnLevelup(int level) override { OnLevelUp(level); }
};
