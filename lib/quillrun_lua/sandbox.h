/* Shared between the library's sources: the sandbox each Lua state runs in. */
#ifndef QUILLRUN_LUA_SANDBOX_H
#define QUILLRUN_LUA_SANDBOX_H

#include <lua.h>
#include <stddef.h>

#define QRL_MEMORY_LIMIT ((size_t)16 * 1024 * 1024)
#define QRL_STEP_BUDGET 1000000ull
#define QRL_HOOK_STEPS 1000
#define QRL_BYTES_PER_STEP 64

typedef struct Sandbox {
  lua_State* L;            /* null while the state is being made */
  size_t memory;           /* bytes held by the state */
  unsigned long long used; /* steps spent in the current call */
  int active;              /* inside an entry point's call: steps are counted */
  int spent;               /* the budget ran out: every instruction fails */
} Sandbox;

/* The sandbox of a state (its allocator's data). */
Sandbox* qrl_sandbox(lua_State* L);

/* Counts `steps`; raises the budget error when the budget is spent. */
void qrl_charge(lua_State* L, unsigned long long steps);

/* Replaces string.find, match, gmatch and gsub of the string table on top of the stack with the
 * counted matcher. */
void qrl_open_patterns(lua_State* L);

#endif
