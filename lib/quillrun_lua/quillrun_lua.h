/* quillrun_lua: the native library that runs mod scripts written in Lua 5.4, each in a sandbox.
 * The game opens it at run time (libquillrun_lua.so beside the program) and calls these entry
 * points on its main thread.
 *
 * Conventions
 *  - Text goes in as NUL-terminated UTF-8. Numbers are double; flags (0 or 1) and small integers
 *    are int.
 *  - `error` is the caller's buffer of `size` bytes. On failure it receives a UTF-8 message that
 *    ends with a NUL; a message that does not fit is cut on a character boundary.
 *  - Status: 0 success; 2 (session calls) the script defines no handler for this call; any other
 *    value is a failure with its message in `error`.
 *  - Outputs are written only on success; the caller zero-fills them, so a handler that returns
 *    fewer numbers than there are outputs leaves the rest 0.
 *
 * Scripts
 *  - quillrun_lua_eval runs the script as a chunk and takes its first result, which must be a
 *    number. quillrun_lua_eval_values takes exactly `count` results, each a number.
 *  - quillrun_lua_session_create runs the script once; the script defines global handler functions
 *    that the session calls later, each given one table of the call's arguments by name (flags as
 *    booleans, int arguments as integers):
 *      session_event             the global named by the event  {input}
 *      session_map_enemy         the global named by the event  {stage, enemy}
 *      session_tick_context_v3   tick       {stacks, health_available, hp, max_hp, shield,
 *                                            max_shield, time, level_available, level,
 *                                            manager_available, manager_time}
 *      session_pre_attack        pre_attack {stacks, has_target, boss, elite, target_health,
 *                                            element, critical, proc_coefficient}
 *      session_on_hit_actions    on_hit     pre_attack's fields and damage
 *      session_enemy_killed_actions_v2  enemy_killed  the same fields as on_hit
 *      session_player_damage     player_damaged (after = 1) or before_player_damage (after = 0)
 *                                           {damage, stacks, hp, max_hp, shield, max_shield,
 *                                            shield_hit, has_enemy, boss, elite, element,
 *                                            critical}
 *      session_weapon_attack     attack     {level, enemy, boss, elite, hp, distance}
 *    A handler's results must be numbers; the first ones fill the outputs in order and any beyond
 *    them are ignored. A global that is not a function gives status 2.
 *
 * Sandbox (scripts are downloaded code)
 *  - A fresh Lua state for every eval and for every session, each limited to 16 MiB of memory.
 *  - Each call has a budget of 1,000,000 steps: virtual-machine instructions, pattern-matching
 *    steps, one step per 64 bytes allocated and one per element table.move touches; a session's
 *    creation counts the run of its chunk. Once the budget is spent every further instruction
 *    fails, so pcall cannot keep a loop alive; the next call starts with a new budget.
 *  - Libraries: base without dofile, loadfile, load, print, warn and collectgarbage; string without
 *    dump (find, match, gmatch and gsub run on a matcher of our own whose steps count); table;
 *    math (random seeded with the same fixed value in every new state, randomseed removed); utf8.
 *    No io, os, package or require, debug or coroutine.
 *  - setmetatable refuses a metatable holding __gc, so no finalizer can run.
 *  - Only text chunks load; precompiled ones are refused.
 *  - A failure's message names the script as "script" and its line. An error value that is not a
 *    string is reported by its type; __tostring is never called.
 *  - The order in which pairs visits string keys follows Lua's string hash, which Debian's Lua
 *    seeds per state from the clock and from addresses: it can differ between runs, so a script
 *    that needs an order must sort its keys.
 */
#ifndef QUILLRUN_LUA_H
#define QUILLRUN_LUA_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QUILLRUN_LUA_API
#define QUILLRUN_LUA_API __attribute__((visibility("default")))
#endif

#define QUILLRUN_LUA_OK 0
#define QUILLRUN_LUA_FAILED 1
#define QUILLRUN_LUA_NO_HANDLER 2

QUILLRUN_LUA_API int quillrun_lua_eval(const char* script, double* value, char* error, size_t size);
QUILLRUN_LUA_API int quillrun_lua_eval_values(const char* script, int count, double* values, char* error,
                                              size_t size);

/* Null on failure, with the message in `error`. Destroy each handle exactly once. */
QUILLRUN_LUA_API void* quillrun_lua_session_create(const char* script, char* error, size_t size);
QUILLRUN_LUA_API void quillrun_lua_session_destroy(void* handle);

QUILLRUN_LUA_API int quillrun_lua_session_event(void* handle, const char* event, double input, double* value,
                                                char* error, size_t size);
QUILLRUN_LUA_API int quillrun_lua_session_map_enemy(void* handle, const char* event, int stage,
                                                    const char* enemy, double* value, char* error,
                                                    size_t size);
/* values[3] */
QUILLRUN_LUA_API int quillrun_lua_session_tick_context_v3(void* handle, double stacks, int health_available,
                                                          double hp, double max_hp, double shield,
                                                          double max_shield, double time, int level_available,
                                                          int level, int manager_available,
                                                          double manager_time, double* values, char* error,
                                                          size_t size);
QUILLRUN_LUA_API int quillrun_lua_session_pre_attack(void* handle, double stacks, int has_target, int boss,
                                                     int elite, double target_health, int element,
                                                     int critical, double proc_coefficient, double* value,
                                                     char* error, size_t size);
/* values[5] */
QUILLRUN_LUA_API int quillrun_lua_session_on_hit_actions(void* handle, double stacks, int has_target,
                                                         int boss, int elite, double target_health,
                                                         int element, int critical, double proc_coefficient,
                                                         double damage, double* values, char* error,
                                                         size_t size);
/* values[4] */
QUILLRUN_LUA_API int quillrun_lua_session_enemy_killed_actions_v2(void* handle, double stacks, int has_target,
                                                                  int boss, int elite, double target_health,
                                                                  int element, int critical,
                                                                  double proc_coefficient, double damage,
                                                                  double* values, char* error, size_t size);
QUILLRUN_LUA_API int quillrun_lua_session_player_damage(void* handle, int after, double damage, double stacks,
                                                        double hp, double max_hp, double shield,
                                                        double max_shield, int shield_hit, int has_enemy,
                                                        int boss, int elite, int element, int critical,
                                                        double* value, char* error, size_t size);
QUILLRUN_LUA_API int quillrun_lua_session_weapon_attack(void* handle, double level, const char* enemy,
                                                        int boss, int elite, double hp, double distance,
                                                        double* value, char* error, size_t size);

#ifdef __cplusplus
}
#endif

#endif
