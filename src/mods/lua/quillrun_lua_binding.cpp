/*
 * Forwards each call to a C function of the quillrun_lua library, found by name at run time.
 * QR_LUA_INVOKE goes through Invoke to Resolve, which opens the library when first needed and
 * caches function pointers in the one Loaded object; the outcome comes back as a LuaCall. Sessions
 * add an opaque handle: Create obtains it together with its destroy function, the call methods
 * pass it on, and Destroy ends it. Outputs are zeroed before anything can fail, so a call that
 * never reaches the library leaves zeros.
 */
#include "mods/lua/quillrun_lua_binding.h"

#include <quillrun_lua.h>

#include <cstring>
#include <vector>

#include "engine/app/app.h"

namespace {

// The library's size for error texts; the buffer is always on the caller's stack.
constexpr std::size_t kErrorSize = 256;

// The enum and the name table both expand from this list, so an entry's enum value is also its
// index in kEntryNames and in Loaded::entries. Each name is looked up exactly as spelled here, and
// it must be declared in the library's header for decltype to work.
#define QR_LUA_ENTRIES(X)                                                                           \
  X(quillrun_lua_eval)                                                                              \
  X(quillrun_lua_eval_values)                                                                       \
  X(quillrun_lua_session_create) X(quillrun_lua_session_destroy) X(quillrun_lua_session_event)      \
      X(quillrun_lua_session_map_enemy) X(quillrun_lua_session_tick_context_v3)                     \
          X(quillrun_lua_session_pre_attack) X(quillrun_lua_session_on_hit_actions)                 \
              X(quillrun_lua_session_enemy_killed_actions_v2) X(quillrun_lua_session_player_damage) \
                  X(quillrun_lua_session_weapon_attack)

enum class Entry : int {
#define QR_LUA_ENUM(name) name,
  QR_LUA_ENTRIES(QR_LUA_ENUM)
#undef QR_LUA_ENUM
      Count
};

constexpr const char* kEntryNames[] = {
#define QR_LUA_NAME(name) #name,
    QR_LUA_ENTRIES(QR_LUA_NAME)
#undef QR_LUA_NAME
};

// Process scope: the library is opened once, at the first call that needs it.
struct Loaded {
  std::string nameOrPath = "quillrun_lua";
  bool tried = false;
  engine::DynamicLibrary library;
  std::string openError;
  void* entries[static_cast<int>(Entry::Count)] = {};
};

Loaded& Library() {
  static Loaded loaded;
  return loaded;
}

// Libraries replaced by UseLibrary stay open: a session made by one is destroyed by it.
std::vector<engine::DynamicLibrary>& Retired() {
  static std::vector<engine::DynamicLibrary> retired;
  return retired;
}

// The entry point, or null with `error` saying what is missing.
template <class Fn>
Fn* Resolve(Entry entry, std::string& error) {
  Loaded& l = Library();
  // A reference into the process-wide array, so filling it below caches the pointer for later
  // calls.
  void*& slot = l.entries[static_cast<int>(entry)];
  if (slot) return reinterpret_cast<Fn*>(slot);
  if (!l.tried) {
    // Set before opening, so a failed open is not tried again: later calls report the stored
    // openError until UseLibrary starts afresh.
    l.tried = true;
    auto opened = engine::DynamicLibrary::Open(l.nameOrPath);
    if (opened)
      l.library = std::move(*opened);
    else
      l.openError = opened.message();
  }
  if (!l.library.isOpen()) {
    error = l.openError;
    return nullptr;
  }
  auto symbol = l.library.Symbol(kEntryNames[static_cast<int>(entry)]);
  // A missing symbol leaves its slot null and is looked up again at the next call; the other
  // entries are unaffected.
  if (!symbol) {
    error = symbol.message();
    return nullptr;
  }
  slot = *symbol;
  return reinterpret_cast<Fn*>(slot);
}

// decltype only reads the declared function type, so naming the function here creates no link-time
// dependency on the library.
#define QR_LUA_RESOLVE(name, error) Resolve<decltype(name)>(Entry::name, error)

// Gives a call that never reached the library the same form as a failed script, so callers need
// one error path.
LuaCall Unavailable(std::string error) {
  LuaCall call;
  call.status = LuaCall::kFailed;
  call.error = std::move(error);
  return call;
}

// Calls the entry point with `args` and the stack's error buffer, or fails naming what is missing.
template <class Fn, class... Args>
LuaCall Invoke(Entry entry, Args... args) {
  std::string missing;
  Fn* fn = Resolve<Fn>(entry, missing);
  if (!fn) return Unavailable(std::move(missing));
  char error[kErrorSize] = {};
  LuaCall call;
  // An entry called through here must take the error buffer and its size as its last two
  // parameters and return a LuaCall status.
  call.status = fn(args..., error, sizeof error);
  // The text is copied for kNoHandler too, and is empty if the library wrote none. strnlen keeps
  // the copy within the buffer even without a terminating NUL.
  if (call.status != LuaCall::kOk) call.error.assign(error, strnlen(error, kErrorSize));
  return call;
}

#define QR_LUA_INVOKE(name, ...) Invoke<decltype(name)>(Entry::name, __VA_ARGS__)

LuaCall NoSession() {
  return Unavailable("The Lua session is closed");
}

}  // namespace

void QuillrunLua::UseLibrary(std::string nameOrPath) {
  Loaded& l = Library();
  // Must come before the reset below, which overwrites the library member.
  if (l.library.isOpen()) Retired().push_back(std::move(l.library));
  // Also clears `tried` and the cached entries, so the next lookup opens the new name instead of
  // reusing pointers into the previous library.
  l = Loaded{};
  l.nameOrPath = std::move(nameOrPath);
}

LuaCall QuillrunLua::Eval(const std::string& script, double& value) {
  value = 0;
  return QR_LUA_INVOKE(quillrun_lua_eval, script.c_str(), &value);
}

LuaCall QuillrunLua::EvalValues(const std::string& script, int count, double* values) {
  for (int i = 0; i < count; ++i) values[i] = 0;
  return QR_LUA_INVOKE(quillrun_lua_eval_values, script.c_str(), count, values);
}

engine::Result<QuillrunLuaSession> QuillrunLuaSession::Create(const std::string& script) {
  std::string missing;
  auto* fn = QR_LUA_RESOLVE(quillrun_lua_session_create, missing);
  // Without the destroy entry no handle could ever be released.
  auto* destroy = QR_LUA_RESOLVE(quillrun_lua_session_destroy, missing);
  // Both lookups come before the script runs, so a library without the destroy entry fails here
  // with no handle made. If both fail, the message is that of the second.
  if (!fn || !destroy) return engine::Result<QuillrunLuaSession>::Fail(std::move(missing));
  char error[kErrorSize] = {};
  void* handle = fn(script.c_str(), error, sizeof error);
  if (!handle)
    return engine::Result<QuillrunLuaSession>::Fail(std::string(error, strnlen(error, kErrorSize)));
  return QuillrunLuaSession(handle, destroy);
}

QuillrunLuaSession& QuillrunLuaSession::operator=(QuillrunLuaSession&& other) noexcept {
  // Without this check a self-move would destroy the very session it should keep. The old session
  // is released before the new handle is taken, and the source is left empty so that its
  // destructor does nothing.
  if (this != &other) {
    Destroy();
    handle_ = std::exchange(other.handle_, nullptr);
    destroy_ = std::exchange(other.destroy_, nullptr);
  }
  return *this;
}

void QuillrunLuaSession::Destroy() {
  // Makes a repeated Destroy do nothing, as well as the destruction of a moved-from or default
  // object.
  if (!handle_) return;
  destroy_(handle_);
  handle_ = nullptr;
  destroy_ = nullptr;
}

LuaCall QuillrunLuaSession::Event(const char* name, double input, double& value) {
  value = 0;
  if (!handle_) return NoSession();
  return QR_LUA_INVOKE(quillrun_lua_session_event, handle_, name, input, &value);
}

LuaCall QuillrunLuaSession::MapEnemy(const char* name, int stage, const char* enemy, double& value) {
  value = 0;
  if (!handle_) return NoSession();
  return QR_LUA_INVOKE(quillrun_lua_session_map_enemy, handle_, name, stage, enemy, &value);
}

LuaCall QuillrunLuaSession::TickContext(const LuaTickArgs& a, double (&values)[3]) {
  for (double& v : values) v = 0;
  if (!handle_) return NoSession();
  // The arguments are positional and mostly doubles, so swapping two of them, such as hp and
  // maxHp, would still compile. Each flag goes as an int ahead of the values it covers, which lets
  // a real 0 be told from an absent value.
  return QR_LUA_INVOKE(quillrun_lua_session_tick_context_v3, handle_, a.stacks, int{a.healthAvailable}, a.hp,
                       a.maxHp, a.shield, a.maxShield, a.time, int{a.levelAvailable}, a.level,
                       int{a.managerAvailable}, a.managerTime, values);
}

LuaCall QuillrunLuaSession::PreAttack(const LuaAttackArgs& a, double& value) {
  value = 0;
  if (!handle_) return NoSession();
  // a.damage is not sent here; the on-hit and kill calls add it after procCoefficient.
  return QR_LUA_INVOKE(quillrun_lua_session_pre_attack, handle_, a.stacks, int{a.hasTarget}, int{a.boss},
                       int{a.elite}, a.targetHealth, a.element, int{a.critical}, a.procCoefficient, &value);
}

LuaCall QuillrunLuaSession::OnHitActions(const LuaAttackArgs& a, double (&values)[5]) {
  for (double& v : values) v = 0;
  if (!handle_) return NoSession();
  return QR_LUA_INVOKE(quillrun_lua_session_on_hit_actions, handle_, a.stacks, int{a.hasTarget}, int{a.boss},
                       int{a.elite}, a.targetHealth, a.element, int{a.critical}, a.procCoefficient, a.damage,
                       values);
}

LuaCall QuillrunLuaSession::EnemyKilledActions(const LuaAttackArgs& a, double (&values)[4]) {
  for (double& v : values) v = 0;
  if (!handle_) return NoSession();
  return QR_LUA_INVOKE(quillrun_lua_session_enemy_killed_actions_v2, handle_, a.stacks, int{a.hasTarget},
                       int{a.boss}, int{a.elite}, a.targetHealth, a.element, int{a.critical},
                       a.procCoefficient, a.damage, values);
}

LuaCall QuillrunLuaSession::PlayerDamage(const LuaPlayerDamageArgs& a, double& value) {
  value = 0;
  if (!handle_) return NoSession();
  // One entry serves both damage callbacks, and a.after, sent first, tells them apart.
  return QR_LUA_INVOKE(quillrun_lua_session_player_damage, handle_, int{a.after}, a.damage, a.stacks, a.hp,
                       a.maxHp, a.shield, a.maxShield, int{a.shieldHit}, int{a.hasEnemy}, int{a.boss},
                       int{a.elite}, a.element, int{a.critical}, &value);
}

LuaCall QuillrunLuaSession::WeaponAttack(const LuaWeaponAttackArgs& a, double& value) {
  value = 0;
  if (!handle_) return NoSession();
  return QR_LUA_INVOKE(quillrun_lua_session_weapon_attack, handle_, a.level, a.enemy.c_str(), int{a.boss},
                       int{a.elite}, a.hp, a.distance, &value);
}
