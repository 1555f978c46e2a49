#pragma once
// A character's passive ability, ticked seventh in the run inventory's physics step. The
// behaviours per passive kind derive from this; a stat change goes through SetStat. Most kinds
// listen to the player's level-ups (ItemPlayer::levelUpEvent) from Init to Cleanup.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/data/stat_modifier.h"
#include "core/enums/passive.h"
#include "core/enums/stat.h"
#include "engine/core/event.h"
#include "items/item_base.h"

struct PassiveData;
class VantreloLevelPassiveData;

class PassiveAbility {
 public:
  explicit PassiveAbility(EPassive type) : type_(type) {}
  virtual ~PassiveAbility() = default;
  PassiveAbility(const PassiveAbility&) = delete;
  PassiveAbility& operator=(const PassiveAbility&) = delete;

  StatModifierMap statModifiers;

  static inline engine::Event<EStat>& A_StatModified = ItemStatSource::A_PassiveStatModified;

  virtual void Init() {}
  virtual void Tick() {}
  virtual void Cleanup() {}
  virtual EPassive GetPassiveType() const { return type_; }
  virtual std::string GetDescription(const std::string& localizedDescription) const {
    return localizedDescription;
  }

  // Stores the modifier (replacing the one of its modify type) and announces the stat.
  void SetStat(const StatModifier& modifier) {
    statModifiers[modifier.stat].SetModifier(modifier);
    A_StatModified.Raise(modifier.stat);
  }
  // The stored modification of the stat and type; 0 when none was set.
  float GetStat(EStat stat, EStatModifyType type) const;

 protected:
  // The level-up hook: subscribed by ListenToLevelUps, removed by StopListeningToLevelUps.
  virtual void OnLevelup(int) {}
  void ListenToLevelUps();
  void StopListeningToLevelUps();

 private:
  void LevelUpHandler(int level) { OnLevelup(level); }
  EPassive type_;
};

// The passive of a character without passive data, of kind None or of an unknown kind: nothing.
class PassiveAbilityMissing : public PassiveAbility {
 public:
  PassiveAbilityMissing() : PassiveAbility(EPassive::None) {}
};

class PassiveAbilityFactory {
 public:
  // Never nothing: no data, None and unknown kinds get PassiveAbilityMissing; a content package's
  // level passive the mod system's behaviour (through the hook below); every other kind its class
  // with that class's constants.
  static std::unique_ptr<PassiveAbility> CreatePassiveAbility(const PassiveData* passive);

  // The mod system's behaviour of a content package's level passive, installed at boot; not
  // installed, such a passive is missing.
  static inline std::function<std::unique_ptr<PassiveAbility>(const VantreloLevelPassiveData&)>
      createContentPackagePassive;
};
