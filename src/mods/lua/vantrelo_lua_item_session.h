#pragma once
// One script session of a content item or content map: the owner's script loaded once, its calls
// validated. Any failure (the script cannot load, raises an error, lacks a handler its manifest
// promised, answers a single value outside [0, 10]) logs one warning, destroys the handle and
// leaves the session unavailable for good; every later call answers 0 at once, calling nothing.
#include <optional>
#include <string>
#include <string_view>

#include "items/item_player.h"
#include "mods/lua/quillrun_lua_binding.h"

class Enemy;
struct DamageContainer;

class VantreloLuaItemSession {
 public:
  // Loads the script; never throws. An empty script, one with a NUL or over 64 KiB of UTF-8 logs
  // "Lua content unavailable: <id>: invalid script", a library refusal the library's message.
  VantreloLuaItemSession(std::string id, const std::string& source);
  VantreloLuaItemSession(VantreloLuaItemSession&&) noexcept = default;
  VantreloLuaItemSession& operator=(VantreloLuaItemSession&&) noexcept = default;
  VantreloLuaItemSession(const VantreloLuaItemSession&) = delete;
  VantreloLuaItemSession& operator=(const VantreloLuaItemSession&) = delete;
  ~VantreloLuaItemSession() = default;  // the handle goes with `state`

  std::string id;            // the owner's externalId, for log lines only
  QuillrunLuaSession state;  // the handle; invalid when there is none
  bool unavailable = false;  // for good, after a failed creation or call and after Dispose

  bool IsAvailable() const { return !unavailable && state.valid(); }

  // One single-value call: "player_damaged" / "before_player_damage" (hit and health given),
  // "pre_attack", or the event of that name with `amount` as its input. The answer must be finite
  // and within [0, 10].
  bool Invoke(const char* name, double amount, float& result, const DamageContainer* hit, const Enemy* target,
              const ItemPlayer::Health* health, int stacks, bool shieldHit);
  // A map's per-enemy question for a stage (numbered from 1) and an enemy kind's name.
  bool InvokeMapEnemy(const char* name, int stage, const std::string& enemy, float& result);
  // The item's tick: its scale, heal and experience, unchecked; level and game timer when known.
  bool InvokeTick(int stacks, const ItemPlayer::Health* health, float time, float& scale, float& heal,
                  int& grantXp, std::optional<int> level, std::optional<float> gameTimer);
  // A hit's actions: extra damage multiplier, then freeze, stun, burn and poison seconds.
  bool InvokeOnHit(int stacks, const DamageContainer* hit, double (&actions)[5]);
  // A kill's scale, heal, experience and gold, unchecked; the enemy, else the death record's.
  bool InvokeEnemyKilled(int stacks, const Enemy* enemy, const DamageContainer* death, float& scale,
                         float& heal, int& grantXp, int& grantGold);
  void Dispose();

  // An error buffer's message: UTF-8 up to the first NUL, or the whole buffer.
  static std::string Error(const char* buffer, std::size_t size);

 private:
  // The failure path of every call: one warning, the handle destroyed, false.
  bool Fail(std::string_view message);
  // Status 2 fails with "missing <name> callback", another failure with the library's message.
  bool Check(const LuaCall& call, const char* name);
  bool InRange(double value, float& result);
};
