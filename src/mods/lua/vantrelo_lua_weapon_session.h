#pragma once
// The script session of one held content weapon. Each firing asks the script's attack handler for
// a damage multiplier against the nearest target, then fires the template's projectile attack
// ("fireball", "arrow") or up to 16 chained lightning strikes. A session that fails once (its
// configuration, its script, a bad multiplier) stays silent for the rest of the run; the weapon
// keeps its place, level and cooldown.
#include <memory>
#include <string>

#include "combat/weapon_base.h"
#include "mods/lua/quillrun_lua_binding.h"

class VantreloLuaWeaponData;

class VantreloLuaWeaponSession : public WeaponSession {
 public:
  static constexpr int kMaxStrikes = 16;
  static constexpr int kMaxBounces = 16;

  // Never throws: a failure logs "Lua weapon unavailable: " and its reason.
  explicit VantreloLuaWeaponSession(std::shared_ptr<VantreloLuaWeaponData> data);
  ~VantreloLuaWeaponSession() override { Dispose(); }

  std::shared_ptr<VantreloLuaWeaponData> data;
  QuillrunLuaSession state;  // invalid when there is none
  bool unavailable = false;  // for good, after any failure and after Dispose

  // One firing; the caller restarts the cooldown whatever happens here.
  void Attack(WeaponBase& weapon) override;
  void Dispose() override;

  // The session of a weapon whose data is exactly a content weapon's; none for any other.
  static std::unique_ptr<WeaponSession> For(const std::shared_ptr<WeaponData>& data);
  // Script present, without NUL, at most 64 KiB; chainRange in [0, 100]; chainProcCoefficient in
  // [0, 1], both finite.
  static bool ValidConfiguration(const VantreloLuaWeaponData& data);

 private:
  // Throws std::runtime_error with the message that stops the weapon.
  void Fire(WeaponBase& weapon);
};
