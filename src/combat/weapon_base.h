#pragma once
// One held weapon of the run: its level, its accepted upgrade offers and its own stats, which are
// the ten base stats of its data asset folded with those offers and its passive. The weapon
// inventory calls Use every physics step; a weapon off cooldown starts one attack.
//
//   value = multiplication x ((1 + addition) x (base + flat))
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "combat/weapon_passive.h"
#include "core/data/stat_modifier.h"
#include "core/data/weapon_data.h"
#include "core/enums/stat.h"
#include "core/enums/weapon.h"
#include "core/stats/stat_utility.h"
#include "engine/core/event.h"

class WeaponBase;

// How a content weapon fires in place of the ordinary attack: made once per held weapon, asked to
// attack whenever the weapon is off cooldown, disposed with the weapon.
class WeaponSession {
 public:
  virtual ~WeaponSession() = default;
  virtual void Attack(WeaponBase& weapon) = 0;
  virtual void Dispose() = 0;
};

class WeaponBase : public IWeaponStatPreview {
 public:
  // Makes the session of a weapon whose data asks for one (the mods install it), else none.
  // Process scope: installed at boot.
  static inline std::function<std::unique_ptr<WeaponSession>(const std::shared_ptr<WeaponData>&)>
      createSession;

  float usedWeaponAtTime = 0;  // game time of the last use
  std::shared_ptr<WeaponData> weaponData;
  int level = 1;
  std::map<EStat, float> weaponStats;
  std::vector<StatModifierList> upgrades;  // accepted offers, in order
  std::unique_ptr<WeaponPassive> passive;
  bool enabled = true;  // a disabled weapon never attacks
  std::unique_ptr<WeaponSession> session;  // a content weapon's script; none for built-in weapons

  // After every recomputation of one weapon stat.
  static inline engine::Event<EStat, EWeapon> A_WeaponStatUpdate;

  // Computes every base stat of the asset, in its table order. `data` must be set.
  explicit WeaponBase(std::shared_ptr<WeaponData> data);
  ~WeaponBase() override;
  WeaponBase(const WeaponBase&) = delete;
  WeaponBase& operator=(const WeaponBase&) = delete;

  // Nothing while disabled or cooling down; otherwise one attack, and the cooldown restarts also
  // when nothing could be fired.
  void Use();
  // Game time is not yet strictly past the last use plus one cooldown.
  bool IsCooldown() const;
  float GetCooldown() const;

  // One level more; a non-empty offer is kept and its stats recomputed, in offer order. A missing
  // offer (null) only raises the level.
  void Upgrade(const StatModifierList* upgradeOffer);
  void UpdateStat(EStat stat);
  // The current value; AttackSpeed never reads below 0.01. Throws std::out_of_range for a stat
  // outside the ten weapon stats.
  float GetValue(EStat stat) const override;
  float GetBaseValue(EStat stat) const { return weaponData->GetBaseStat(stat); }
  // The value the stat would have with `testUpgrade` folded in as well.
  float GetTestUpdateStat(EStat stat, const StatModifier& testUpgrade) const override;
  void WeaponPassiveChanged(EStat stat) { UpdateStat(stat); }

  void Enable() { enabled = true; }
  void Disable() { enabled = false; }
  // Ends the passive and disposes the session; safe to call twice.
  void Cleanup();

  // Folds one modifier `amount` times into the three sums by its modify type.
  static void ApplyStatModifier(const StatModifier& modifier, int amount, float& flat, float& addition,
                                float& multiplication);

 private:
  float Fold(EStat stat, const StatModifier* testUpgrade) const;
};
