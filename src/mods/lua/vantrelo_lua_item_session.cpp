/*
 * Runs one item's script as a session, packing game state into the binding's argument structs and
 * turning the answers into game types. The constructor checks the script and creates the session;
 * each Invoke method then zeroes its outputs, returns false if the session is unavailable, makes
 * the call and passes the outcome to Check. A failed call ends the whole session through Fail, so
 * one bad callback also stops the item's other callbacks.
 */
#include "mods/lua/vantrelo_lua_item_session.h"

#include <cmath>
#include <cstring>

#include "core/data/damage_container.h"
#include "core/data/external_data.h"
#include "enemies/enemy.h"
#include "engine/log/log.h"
#include "engine/math/grant.h"

VantreloLuaItemSession::VantreloLuaItemSession(std::string ownerId, const std::string& source)
    : id(std::move(ownerId)) {
  // Checked before Create, which runs the script, so a refused source is never executed. On either
  // failure `state` keeps its empty default.
  if (!IsValidLuaSource(source)) {
    unavailable = true;
    engine::Log::Warning("Lua content unavailable: {0}: invalid script", id);
    return;
  }
  auto created = QuillrunLuaSession::Create(source);
  if (!created) {
    unavailable = true;
    engine::Log::Warning("Lua content unavailable: {0}: {1}", id, created.error().message);
    return;
  }
  state = std::move(*created);
}

std::string VantreloLuaItemSession::Error(const char* buffer, std::size_t size) {
  if (!buffer) return {};
  return std::string(buffer, strnlen(buffer, size));
}

// Ends in the same state as Fail but logs nothing; it may be called again, since destroying an
// empty session does nothing.
void VantreloLuaItemSession::Dispose() {
  state.Destroy();
  unavailable = true;
}

// The result is always false, so that callers can log, shut down and return in one statement.
bool VantreloLuaItemSession::Fail(std::string_view message) {
  engine::Log::Warning("Lua content stopped: {0}: {1}", id, message);
  state.Destroy();
  unavailable = true;
  return false;
}

bool VantreloLuaItemSession::Check(const LuaCall& call, const char* name) {
  if (call.ok()) return true;
  // A missing handler counts as a failure, not as "nothing to do": calling InvokeOnHit on a script
  // without that handler stops the session with "missing on_hit callback". Call a method only for
  // callbacks the script has.
  if (call.noHandler()) return Fail(std::string("missing ") + name + " callback");
  return Fail(call.error);
}

bool VantreloLuaItemSession::InRange(double value, float& result) {
  // NaN needs the isfinite test, since it passes both comparisons. The bounds 0 and 10 are
  // accepted; 10.5 ends the session and leaves `result` at the 0 its caller set.
  if (!std::isfinite(value) || value < 0 || value > 10) return Fail("multiplier must be between 0 and 10");
  result = static_cast<float>(value);
  return true;
}

namespace {

void Describe(const Enemy* enemy, LuaAttackArgs& args) {
  if (!enemy) return;
  args.hasTarget = true;
  args.boss = enemy->IsBoss();
  args.elite = enemy->IsElite();
  args.targetHealth = enemy->hp;
}

void Describe(const DamageContainer* hit, LuaAttackArgs& args, bool withDamage) {
  if (!hit) return;
  args.element = static_cast<int>(hit->element);
  args.critical = hit->crit;
  args.procCoefficient = hit->procCoefficient;
  if (withDamage) args.damage = hit->damage;
}

}  // namespace

// The name selects the library call, and with it the meaning of `amount`: the damage for the two
// player damage callbacks, the stack count for "pre_attack", and the plain input for any other
// event. `stacks`, `health` and `shieldHit` are used by the damage callbacks only.
bool VantreloLuaItemSession::Invoke(const char* name, double amount, float& result,
                                    const DamageContainer* hit, const Enemy* target,
                                    const ItemPlayer::Health* health, int stacks, bool shieldHit) {
  result = 0;
  if (!IsAvailable()) return false;
  double value = 0;
  LuaCall call;
  const bool after = std::strcmp(name, "player_damaged") == 0;
  if (after || std::strcmp(name, "before_player_damage") == 0) {
    LuaPlayerDamageArgs args;
    args.after = after;
    args.damage = amount;
    args.stacks = stacks;
    if (health) {
      args.hp = health->hp;
      args.maxHp = health->maxHp;
      args.shield = health->shield;
      args.maxShield = health->maxShield;
    }
    args.shieldHit = shieldHit;
    if (hit) {
      if (const Enemy* enemy = hit->enemy.get()) {
        args.hasEnemy = true;
        args.boss = enemy->IsBoss();
        args.elite = enemy->IsElite();
      }
      args.element = static_cast<int>(hit->element);
      args.critical = hit->crit;
    }
    call = state.PlayerDamage(args, value);
  } else if (std::strcmp(name, "pre_attack") == 0) {
    LuaAttackArgs args;
    args.stacks = amount;
    // An explicit target wins over the enemy recorded in the hit; with neither, hasTarget stays
    // false and the target fields keep their defaults.
    Describe(target ? target : (hit ? hit->enemy.get() : nullptr), args);
    Describe(hit, args, false);
    call = state.PreAttack(args, value);
  } else {
    call = state.Event(name, amount, value);
  }
  // Must precede the range test: a call that failed before reaching the script leaves value at 0,
  // which InRange would accept as a multiplier.
  if (!Check(call, name)) return false;
  return InRange(value, result);
}

bool VantreloLuaItemSession::InvokeMapEnemy(const char* name, int stage, const std::string& enemy,
                                            float& result) {
  result = 0;
  if (!IsAvailable()) return false;
  double value = 0;
  if (!Check(state.MapEnemy(name, stage, enemy.c_str(), value), name)) return false;
  return InRange(value, result);
}

bool VantreloLuaItemSession::InvokeTick(int stacks, const ItemPlayer::Health* health, float time,
                                        float& scale, float& heal, int& grantXp, std::optional<int> level,
                                        std::optional<float> gameTimer) {
  scale = 0;
  heal = 0;
  grantXp = 0;
  if (!IsAvailable()) return false;
  LuaTickArgs args;
  args.stacks = stacks;
  if (health) {
    args.healthAvailable = true;
    args.hp = health->hp;
    args.maxHp = health->maxHp;
    args.shield = health->shield;
    args.maxShield = health->maxShield;
  }
  args.time = time;
  // An absent level or timer is sent as a cleared flag with 0, so it differs from a level or time
  // that is really 0.
  if (level) {
    args.levelAvailable = true;
    args.level = *level;
  }
  if (gameTimer) {
    args.managerAvailable = true;
    args.managerTime = *gameTimer;
  }
  // Answers land in a local array and are copied out only after Check, so a failed call leaves the
  // caller's outputs at 0.
  double values[3] = {};
  if (!Check(state.TickContext(args, values), "tick")) return false;
  scale = static_cast<float>(values[0]);
  heal = static_cast<float>(values[1]);
  grantXp = engine::GrantToInt(values[2]);
  return true;
}

bool VantreloLuaItemSession::InvokeOnHit(int stacks, const DamageContainer* hit, double (&actions)[5]) {
  for (double& a : actions) a = 0;
  // A hit without a living reference to an enemy returns false without going through Fail, so the
  // session stays usable for the next hit.
  if (!IsAvailable() || !hit || !hit->enemy.get()) return false;
  LuaAttackArgs args;
  args.stacks = stacks;
  Describe(hit->enemy.get(), args);
  Describe(hit, args, true);
  return Check(state.OnHitActions(args, actions), "on_hit");
}

bool VantreloLuaItemSession::InvokeEnemyKilled(int stacks, const Enemy* enemy, const DamageContainer* death,
                                               float& scale, float& heal, int& grantXp, int& grantGold) {
  scale = 0;
  heal = 0;
  grantXp = 0;
  grantGold = 0;
  if (!IsAvailable()) return false;
  LuaAttackArgs args;
  args.stacks = stacks;
  // The enemy passed in comes first, and the one in the death record is the fallback. The record
  // still supplies element, critical, proc coefficient and damage in both cases.
  Describe(enemy ? enemy : (death ? death->enemy.get() : nullptr), args);
  Describe(death, args, true);
  double values[4] = {};
  if (!Check(state.EnemyKilledActions(args, values), "enemy_killed")) return false;
  scale = static_cast<float>(values[0]);
  heal = static_cast<float>(values[1]);
  grantXp = engine::GrantToInt(values[2]);
  grantGold = engine::GrantToInt(values[3]);
  return true;
}
