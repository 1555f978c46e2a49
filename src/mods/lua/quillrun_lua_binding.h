#pragma once
// The game's side of the scripting library quillrun_lua (opened at run time beside the program).
// Every entry point is looked up on first use: a missing library or a missing entry point fails
// only the call that wanted it, naming what was missing, so an older library still serves what it
// has. The library's error text comes back in the call's outcome; the 256-byte buffer it is written
// to lives on the stack, so a successful call allocates nothing on the game's side.
//
// Index: [Outcome] [Library] [Sessions]
#include <string>
#include <utility>

#include "engine/core/result.h"

// ---- [Outcome] ------------------------------------------------------------------------------------

struct LuaCall {
  static constexpr int kOk = 0;
  static constexpr int kFailed = 1;
  static constexpr int kNoHandler = 2;  // a session's script has no handler for the call

  int status = kOk;
  std::string error;  // the library's message, or why the call could not be made

  bool ok() const { return status == kOk; }
  bool noHandler() const { return status == kNoHandler; }
};

// ---- [Library] ------------------------------------------------------------------------------------

class QuillrunLua {
 public:
  // The library as DynamicLibrary::Open takes it: "quillrun_lua" (beside the program, then the
  // loader's search) unless a test names another file. Forgets the library opened so far.
  static void UseLibrary(std::string nameOrPath);

  // The script's first result, which must be a number.
  static LuaCall Eval(const std::string& script, double& value);
  // Exactly `count` numeric results into values[0..count).
  static LuaCall EvalValues(const std::string& script, int count, double* values);
};

// ---- [Sessions] -----------------------------------------------------------------------------------

struct LuaTickArgs {
  double stacks = 0;
  bool healthAvailable = false;
  double hp = 0, maxHp = 0, shield = 0, maxShield = 0;
  double time = 0;
  bool levelAvailable = false;
  int level = 0;
  bool managerAvailable = false;
  double managerTime = 0;
};

struct LuaAttackArgs {
  double stacks = 0;
  bool hasTarget = false, boss = false, elite = false;
  double targetHealth = 0;
  int element = 0;
  bool critical = false;
  double procCoefficient = 0;
  double damage = 0;  // on-hit and kill calls only
};

struct LuaPlayerDamageArgs {
  bool after = false;  // true: "player_damaged", false: "before_player_damage"
  double damage = 0, stacks = 0, hp = 0, maxHp = 0, shield = 0, maxShield = 0;
  bool shieldHit = false, hasEnemy = false, boss = false, elite = false;
  int element = 0;
  bool critical = false;
};

struct LuaWeaponAttackArgs {
  double level = 0;
  std::string enemy;
  bool boss = false, elite = false;
  double hp = 0, distance = 0;
};

// One loaded script and its state between calls; the handle is destroyed with the object. Outputs
// are zeroed before each call, so a short answer leaves the rest 0.
class QuillrunLuaSession {
 public:
  // Runs the script once; a failure carries the library's message.
  static engine::Result<QuillrunLuaSession> Create(const std::string& script);

  QuillrunLuaSession() = default;
  QuillrunLuaSession(QuillrunLuaSession&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), destroy_(std::exchange(other.destroy_, nullptr)) {}
  QuillrunLuaSession& operator=(QuillrunLuaSession&& other) noexcept;
  QuillrunLuaSession(const QuillrunLuaSession&) = delete;
  QuillrunLuaSession& operator=(const QuillrunLuaSession&) = delete;
  ~QuillrunLuaSession() { Destroy(); }

  bool valid() const { return handle_ != nullptr; }
  void Destroy();

  LuaCall Event(const std::string& name, double input, double& value) {
    return Event(name.c_str(), input, value);
  }
  LuaCall MapEnemy(const std::string& name, int stage, const std::string& enemy, double& value) {
    return MapEnemy(name.c_str(), stage, enemy.c_str(), value);
  }
  // The same with NUL-terminated names, which allocate nothing.
  LuaCall Event(const char* name, double input, double& value);
  LuaCall MapEnemy(const char* name, int stage, const char* enemy, double& value);
  LuaCall TickContext(const LuaTickArgs& args, double (&values)[3]);
  LuaCall PreAttack(const LuaAttackArgs& args, double& value);
  LuaCall OnHitActions(const LuaAttackArgs& args, double (&values)[5]);
  LuaCall EnemyKilledActions(const LuaAttackArgs& args, double (&values)[4]);
  LuaCall PlayerDamage(const LuaPlayerDamageArgs& args, double& value);
  LuaCall WeaponAttack(const LuaWeaponAttackArgs& args, double& value);

 private:
  QuillrunLuaSession(void* handle, void (*destroy)(void*)) : handle_(handle), destroy_(destroy) {}
  void* handle_ = nullptr;
  void (*destroy_)(void*) = nullptr;  // of the library that made the handle
};
