#pragma once
// A character's passive ability, ticked seventh in the run inventory's physics step. The
// behaviours per passive kind derive from this; a stat change goes through SetStat.
#include <map>
#include <memory>
#include <string>

#include "core/data/stat_modifier.h"
#include "core/enums/passive.h"
#include "core/enums/stat.h"
#include "engine/core/event.h"
#include "items/item_base.h"

struct PassiveData;

class PassiveAbility {
 public:
  explicit PassiveAbility(EPassive type) : type_(type) {}
  virtual ~PassiveAbility() = default;

  StatModifierMap statModifiers;

  static inline engine::Event<EStat>& A_StatModified = ItemStatSource::A_PassiveStatModified;

  virtual void Init() {}
  virtual void Tick() {}
  virtual void Cleanup() {}
  virtual EPassive GetPassiveType() const { return type_; }
  virtual std::string GetDescription(const std::string& localizedDescription) { return localizedDescription; }

  // Stores the modifier (replacing the one of its modify type) and announces the stat.
  void SetStat(const StatModifier& modifier) {
    statModifiers[modifier.stat].SetModifier(modifier);
    A_StatModified.Raise(modifier.stat);
  }

 private:
  EPassive type_;
};

class PassiveAbilityFactory {
 public:
  // Never nothing: a missing asset gets a placeholder of kind None; any other asset the behaviour
  // of its kind.
  static std::unique_ptr<PassiveAbility> CreatePassiveAbility(const PassiveData* passive);
};
