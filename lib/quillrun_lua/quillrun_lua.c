/* The library's entry points and the sandbox every state runs in (see quillrun_lua.h).
 *
 * Lua reports errors by longjmp, so everything that can fail or allocate inside a state runs in one
 * protected call per entry point: making the libraries, loading and running the chunk, building the
 * argument table, calling the handler and reading its results. Nothing reaches Lua's panic, and
 * no caller frame is jumped over. */
#include "quillrun_lua.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "sandbox.h"

/* The seed of math.random in every state, so two states of one script draw the same numbers. */
#define QRL_RANDOM_SEED 20240611

/* ---- Sandbox --------------------------------------------------------------------------------- */

Sandbox* qrl_sandbox(lua_State* L) {
  /* The sandbox travels as the allocator's user data, set in new_state, so a hook or C function
     can find it from the lua_State alone, without a registry lookup that a script could disturb. */
  void* ud = NULL;
  lua_getallocf(L, &ud);
  return (Sandbox*)ud;
}

static void count_hook(lua_State* L, lua_Debug* ar);

/* From now on every instruction fails: the hook runs at each one and raises the budget error. */
static void spend(Sandbox* sb) {
  /* The first call decides: once spent is set, the hook already fires at every instruction and
     must stay that way until begin_call resets it. */
  if (sb->spent) return;
  sb->spent = 1;
  /* A hook belongs to one Lua thread. Setting it on sb->L covers everything a script runs, because
     scripts get no coroutine library. */
  if (sb->L) lua_sethook(sb->L, count_hook, LUA_MASKCOUNT, 1);
}

/* The budget error, placed at `level`: 0 in the hook (the Lua function that was running), 1 in a C
 * function (the Lua code that called it). */
static int budget_error(lua_State* L, int level) {
  /* The position goes on the stack first so that lua_concat joins it in front of the message,
     giving text such as "script:3: script exceeded its budget of ...". */
  luaL_where(L, level);
  lua_pushfstring(L, "script exceeded its budget of %d steps", (int)QRL_STEP_BUDGET);
  lua_concat(L, 2);
  return lua_error(L);
}

/* Runs after every QRL_HOOK_STEPS instructions and adds that many steps at once, so instructions
   since the last firing are not yet counted. After spend() it fires at each instruction and goes
   straight to the error, which is why a script's pcall can catch one failure but its next
   instruction raises another. */
static void count_hook(lua_State* L, lua_Debug* ar) {
  (void)ar;
  Sandbox* sb = qrl_sandbox(L);
  if (!sb->active) return;
  if (!sb->spent) {
    sb->used += QRL_HOOK_STEPS;
    if (sb->used < QRL_STEP_BUDGET) return;
    spend(sb);
  }
  budget_error(L, 0);
}

/* Lets C functions pay for work that the instruction hook cannot see. Call it before doing the
   work: when the budget runs out it raises a Lua error and does not return, so the caller must
   hold nothing that needs freeing. Outside a call it does nothing. */
void qrl_charge(lua_State* L, unsigned long long steps) {
  Sandbox* sb = qrl_sandbox(L);
  if (!sb->active) return;
  if (!sb->spent) {
    sb->used += steps;
    if (sb->used < QRL_STEP_BUDGET) return;
    spend(sb);
  }
  budget_error(L, 1);
}

/* Frees always succeed; growth beyond the limit is refused, which Lua reports as "not enough
 * memory". Growth also costs steps, so C functions that copy a lot (rep, concatenation, upper...)
 * cannot run unbounded inside one instruction; the allocator cannot raise an error itself, so it
 * only marks the budget spent and the next instruction fails. */
static void* limited_alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  Sandbox* sb = (Sandbox*)ud;
  /* For a new block Lua passes a null ptr and uses osize for the kind of object, not a size, so
     osize counts only when there is an old block. */
  const size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    free(ptr);
    /* sb->memory is the sum of the sizes of all live blocks. Every path here keeps that true,
       which also keeps the subtraction from the limit below from wrapping. */
    sb->memory -= old;
    return NULL;
  }
  if (nsize > old) {
    const size_t grow = nsize - old;
    /* Comparing the growth with what is left, rather than adding it to the total, cannot overflow
       for a huge nsize. On NULL, Lua first tries a full garbage collection and a second request
       before it raises its memory error. */
    if (grow > QRL_MEMORY_LIMIT - sb->memory) return NULL;
    if (sb->active && !sb->spent) {
      /* Only the growth is charged, rounded down: at 64 bytes per step, growing a block from 100
         to 300 bytes costs 200 / 64 = 3 steps. */
      sb->used += grow / QRL_BYTES_PER_STEP;
      if (sb->used >= QRL_STEP_BUDGET) spend(sb);
    }
  }
  void* p = realloc(ptr, nsize);
  /* A failed realloc leaves the old block in place, so the total must stay unchanged here. */
  if (!p) return NULL;
  sb->memory = sb->memory - old + nsize;
  return p;
}

/* Resets the steps but not the memory: a session keeps its globals between calls, so its memory
   limit covers its whole life while the budget covers one call. The hook is installed again
   because the last call may have left it firing at every instruction. */
static void begin_call(Sandbox* sb) {
  sb->used = 0;
  sb->spent = 0;
  sb->active = 1;
  lua_sethook(sb->L, count_hook, LUA_MASKCOUNT, QRL_HOOK_STEPS);
}

/* With active cleared, neither the hook, qrl_charge nor the allocator counts steps, so work done
   between calls or while closing the state cannot raise the budget error. The memory limit still
   applies. */
static void end_call(Sandbox* sb) {
  sb->active = 0;
  lua_sethook(sb->L, NULL, 0, 0);
}

/* ---- The libraries a script sees -------------------------------------------------------------- */

static int safe_setmetatable(lua_State* L) {
  /* Lua marks an object for finalization only if its metatable has a __gc field at the moment it
     is set, so checking here is enough: adding __gc to the metatable afterwards has no effect. The
     raw read keeps the metatable's own __index from answering. Other argument types go on to the
     original, which reports them. */
  if (lua_type(L, 2) == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    if (lua_rawget(L, 2) != LUA_TNIL) return luaL_error(L, "setmetatable: __gc is not allowed");
    lua_pop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  /* The original function must lie below its arguments for lua_call, so it is pushed and then
     moved to index 1. The other wrappers forward their calls the same way. */
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

/* string.rep of an empty result would loop `n` times without allocating anything. */
static int safe_rep(lua_State* L) {
  size_t l, lsep = 0;
  luaL_checklstring(L, 1, &l);
  lua_Integer n = luaL_checkinteger(L, 2);
  luaL_optlstring(L, 3, "", &lsep);
  /* These are the cases whose result is empty. rep("", 1000000000) returns here at once, while
     rep("", 3, ",") gives ",," and goes on to the original, where the allocation is charged. */
  if (n <= 0 || (l == 0 && (lsep == 0 || n == 1))) {
    lua_pushliteral(L, "");
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

/* table.move touches every index of its range, nil or not, in one C call. */
static int safe_move(lua_State* L) {
  lua_Integer f = luaL_checkinteger(L, 2);
  lua_Integer e = luaL_checkinteger(L, 3);
  /* The range includes both ends: f = 3 and e = 7 charge 7 - 3 + 1 = 5 steps. The subtraction is
     unsigned because the distance between two Lua integers can exceed the signed range. An empty
     range, e < f, costs nothing. */
  if (e >= f) qrl_charge(L, (unsigned long long)e - (unsigned long long)f + 1ull);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

/* utf8.len scans its whole range without allocating. */
static int safe_utf8_len(lua_State* L) {
  size_t l;
  luaL_checklstring(L, 1, &l);
  /* Charged on the whole string even if the script asks for a part of it. At 64 bytes per step,
     6400 bytes cost 100 steps and fewer than 64 cost none. */
  qrl_charge(L, l / QRL_BYTES_PER_STEP);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

/* Replaces table[name] (table on top) by `fn` holding the original as its upvalue. */
static void wrap(lua_State* L, const char* name, lua_CFunction fn) {
  /* The original is pushed, consumed by the closure as upvalue 1, and the closure is consumed by
     lua_setfield, so the table is on top again for the next wrap or drop. The wrapper's upvalue
     becomes the script's only way to the original. */
  lua_getfield(L, -1, name);
  lua_pushcclosure(L, fn, 1);
  lua_setfield(L, -2, name);
}

static void drop(lua_State* L, const char* name) {
  lua_pushnil(L);
  lua_setfield(L, -2, name);
}

/* Runs inside the protected body, before the script is loaded, so its allocations count against
   that call's budget. Each luaL_requiref sets the library's global and leaves its table on top of
   the stack, where drop and wrap expect it until the lua_pop. */
static void open_sandbox(lua_State* L) {
  luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
  drop(L, "dofile");
  drop(L, "loadfile");
  drop(L, "load");
  drop(L, "print");
  drop(L, "warn");
  drop(L, "collectgarbage");
  drop(L, "require");
  wrap(L, "setmetatable", safe_setmetatable);
  lua_pop(L, 1);

  /* The metatable of strings uses this same table as __index, so changing the fields in place also
     changes method calls such as s:rep(n). */
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
  drop(L, "dump");
  qrl_open_patterns(L);
  wrap(L, "rep", safe_rep);
  lua_pop(L, 1);

  luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
  wrap(L, "move", safe_move);
  lua_pop(L, 1);

  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
  /* Lua 5.4 seeds its generator randomly when the library opens. The fixed seed replaces that, and
     it must be set before the function is removed. */
  lua_getfield(L, -1, "randomseed");
  lua_pushinteger(L, QRL_RANDOM_SEED);
  lua_call(L, 1, 0);
  drop(L, "randomseed");
  lua_pop(L, 1);

  luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
  wrap(L, "len", safe_utf8_len);
  lua_pop(L, 1);
}

/* Loads the script as a text chunk named "script" and leaves it on the stack. */
static void load_script(lua_State* L, const char* script) {
  /* luaL_error does not return, so strlen below never sees a null script. */
  if (!script) luaL_error(L, "no script");
  /* The "=" tells Lua to use the rest of the chunk name as it is, so messages start with "script:"
     and the line. Mode "t" refuses precompiled chunks. On failure the message is already on top,
     ready for lua_error to pass on. */
  if (luaL_loadbufferx(L, script, strlen(script), "=script", "t") != LUA_OK) lua_error(L);
}

/* ---- Errors ------------------------------------------------------------------------------------ */

static void write_error(char* error, size_t size, const char* message) {
  /* A caller may pass no buffer; the failure then shows only in the returned status. */
  if (!error || size == 0) return;
  size_t n = strlen(message);
  if (n > size - 1) {
    /* One byte is kept for the NUL. With size 4 and "ab" followed by a two-byte character, n
       starts at 3, message[3] is a continuation byte, n drops to 2 where the character begins, and
       "ab" is written. */
    n = size - 1;
    /* Back off to the first byte of the character that did not fit. */
    while (n > 0 && (((unsigned char)message[n]) & 0xC0) == 0x80) n--;
  }
  memcpy(error, message, n);
  error[n] = '\0';
}

/* The message of a failed protected call (on top of the stack); the stack is left as it was. */
static void report(lua_State* L, char* error, size_t size) {
  /* This runs outside any protected call, so nothing here may allocate in Lua. Reading a real
     string is free of that, but lua_tostring would convert a number into a new string, so
     error(42) is reported as "error object is a number value". */
  if (lua_type(L, -1) == LUA_TSTRING) {
    write_error(error, size, lua_tostring(L, -1));
    return;
  }
  char buffer[64];
  const char* type = lua_typename(L, lua_type(L, -1));
  size_t at = 0;
  /* The text is built in a C buffer for the same reason; lua_pushfstring could raise an error with
     nothing to catch it. The loop stops one byte early to leave room for the NUL. */
  const char* parts[] = {"error object is a ", type, " value"};
  for (int i = 0; i < 3; ++i)
    for (const char* c = parts[i]; *c && at + 1 < sizeof buffer; ++c) buffer[at++] = *c;
  buffer[at] = '\0';
  write_error(error, size, buffer);
}

/* ---- States ------------------------------------------------------------------------------------ */

typedef struct State {
  /* The Lua state holds this member's address as its allocator data, so a State must not be moved
     or copied after new_state and must outlive lua_close. */
  Sandbox sb;
  lua_State* L;
} State;

static int new_state(State* s, char* error, size_t size) {
  /* The sandbox must be zeroed before lua_newstate, which already allocates through it: memory has
     to start at 0, and active at 0 so that creating the state costs no steps. */
  memset(s, 0, sizeof *s);
  s->L = lua_newstate(limited_alloc, &s->sb);
  if (!s->L) {
    write_error(error, size, "not enough memory");
    return 0;
  }
  s->sb.L = s->L;
  return 1;
}

static void close_state(State* s) {
  end_call(&s->sb);
  /* Lua returns each remaining block through limited_alloc, which still uses s->sb. The memory of
     State may therefore be released only after this call. */
  lua_close(s->L);
  s->L = NULL;
}

/* Runs body(L) with `args` as its light userdata, protected and under a fresh budget. */
static int protected_call(State* s, lua_CFunction body, void* args, char* error, size_t size) {
  lua_State* L = s->L;
  /* Pushing a C function without upvalues and a light userdata allocates nothing, so these steps
     need no protection of their own. */
  lua_settop(L, 0);
  begin_call(&s->sb);
  lua_pushcfunction(L, body);
  lua_pushlightuserdata(L, args);
  /* The body's Lua results are discarded, so it hands its answers back through the struct behind
     args. lua_pcall returns on errors too, so end_call runs on either path. */
  const int status = lua_pcall(L, 1, 0, 0);
  end_call(&s->sb);
  if (status != LUA_OK) report(L, error, size);
  lua_settop(L, 0);
  return status == LUA_OK ? QUILLRUN_LUA_OK : QUILLRUN_LUA_FAILED;
}

/* Reads `count` numeric results starting at stack index `first`. */
static void read_numbers(lua_State* L, int first, int available, int count, double* out) {
  /* Stops at whichever runs out first, results or outputs. Missing results leave their entries in
     out untouched, and surplus ones are not examined, so a surplus value may be of any type. */
  for (int i = 0; i < count && i < available; ++i) {
    const int at = first + i;
    /* The check is on the exact type because lua_tonumber would also accept a numeric string such
       as "5". */
    if (lua_type(L, at) != LUA_TNUMBER)
      luaL_error(L, "result %d must be a number, not a %s", i + 1, luaL_typename(L, at));
    out[i] = lua_tonumber(L, at);
  }
}

/* ---- Eval ------------------------------------------------------------------------------------------ */

#define QRL_MAX_VALUES 4096

typedef struct EvalArgs {
  const char* script;
  int count;   /* -1: the first result */
  double* out; /* count entries, or 1 */
} EvalArgs;

static int eval_body(lua_State* L) {
  EvalArgs* a = (EvalArgs*)lua_touserdata(L, 1);
  /* Removes the userdata so that the chunk's results start at index 1 and lua_gettop counts
     exactly them. The struct itself is C memory and stays valid. */
  lua_settop(L, 0);
  open_sandbox(L);
  load_script(L, a->script);
  lua_call(L, 0, LUA_MULTRET);
  const int n = lua_gettop(L);
  /* In this mode extra results are ignored: "return 1, 2" gives 1. With an explicit count the same
     script fails unless count is 2. */
  if (a->count < 0) {
    if (n < 1) luaL_error(L, "script must return a number");
    read_numbers(L, 1, 1, 1, a->out);
    return 0;
  }
  if (n != a->count) luaL_error(L, "script returned %d values, expected %d", n, a->count);
  read_numbers(L, 1, n, a->count, a->out);
  return 0;
}

static int eval(const char* script, int count, double* values, char* error, size_t size) {
  if (!values || (count < 0 && count != -1) || count > QRL_MAX_VALUES) {
    write_error(error, size, "invalid value count");
    return QUILLRUN_LUA_FAILED;
  }
  const int slots = count < 0 ? 1 : count;
  /* At least one entry is requested even for count 0, because calloc(0) may return NULL, which
     would look like a lack of memory. */
  double* out = (double*)calloc(slots > 0 ? (size_t)slots : 1u, sizeof(double));
  State s;
  /* Results go to this temporary array first: read_numbers can fail at the third value after
     storing two, and the caller's values must then stay untouched. If new_state fails it has
     written its own message, so only the failed calloc writes one below. */
  if (!out || !new_state(&s, error, size)) {
    if (out)
      free(out);
    else
      write_error(error, size, "not enough memory");
    return QUILLRUN_LUA_FAILED;
  }
  EvalArgs args = {script, count, out};
  const int status = protected_call(&s, eval_body, &args, error, size);
  close_state(&s);
  if (status == QUILLRUN_LUA_OK) memcpy(values, out, (size_t)slots * sizeof(double));
  free(out);
  return status;
}

int quillrun_lua_eval(const char* script, double* value, char* error, size_t size) {
  return eval(script, -1, value, error, size);
}

int quillrun_lua_eval_values(const char* script, int count, double* values, char* error, size_t size) {
  /* A negative count is refused here because eval takes -1 as its first-result mode. */
  if (count < 0) {
    write_error(error, size, "invalid value count");
    return QUILLRUN_LUA_FAILED;
  }
  return eval(script, count, values, error, size);
}

/* ---- Sessions -------------------------------------------------------------------------------------- */

static int create_body(lua_State* L) {
  const char* script = (const char*)lua_touserdata(L, 1);
  lua_settop(L, 0);
  open_sandbox(L);
  load_script(L, script);
  /* The chunk's results are dropped. What a session keeps is the state itself, with the global
     functions that the chunk defined. */
  lua_call(L, 0, 0);
  return 0;
}

void* quillrun_lua_session_create(const char* script, char* error, size_t size) {
  /* On the heap because the state must stay at one address across calls; the pointer is the handle
     given to the caller. */
  State* s = (State*)malloc(sizeof(State));
  if (!s) {
    write_error(error, size, "not enough memory");
    return NULL;
  }
  if (!new_state(s, error, size)) {
    free(s);
    return NULL;
  }
  /* A script that fails to load or run gives no session, so the half-prepared state is closed
     before its memory is freed. */
  if (protected_call(s, create_body, (void*)script, error, size) != QUILLRUN_LUA_OK) {
    close_state(s);
    free(s);
    return NULL;
  }
  return s;
}

void quillrun_lua_session_destroy(void* handle) {
  State* s = (State*)handle;
  if (!s) return;
  close_state(s);
  free(s);
}

enum FieldKind { NUMBER, INTEGER, FLAG, TEXT };

/* One entry of the argument table, held in C until call_body can build the table under protection.
   kind tells which value member is valid; FLAG uses integer. name and text are borrowed pointers
   and must stay valid until the call ends. */
typedef struct Field {
  const char* name;
  enum FieldKind kind;
  double number;
  lua_Integer integer;
  const char* text;
} Field;

/* Must cover the call with the most fields, as the functions below append without a bound of their
   own. quillrun_lua_session_player_damage uses all 12, so a further field there needs a larger
   value. */
#define QRL_MAX_FIELDS 12

typedef struct CallArgs {
  const char* handler;
  Field fields[QRL_MAX_FIELDS];
  int fieldCount;
  int outCount;
  /* Sized for the largest outCount, the 5 of on_hit. */
  double out[5];
  int missing;
} CallArgs;

/* Arrives in the script as a float even when whole: 5 becomes 5.0. */
static void num(CallArgs* a, const char* name, double v) {
  Field* f = &a->fields[a->fieldCount++];
  f->name = name;
  f->kind = NUMBER;
  f->number = v;
}

static void integer(CallArgs* a, const char* name, int v) {
  Field* f = &a->fields[a->fieldCount++];
  f->name = name;
  f->kind = INTEGER;
  f->integer = v;
}

static void flag(CallArgs* a, const char* name, int v) {
  Field* f = &a->fields[a->fieldCount++];
  f->name = name;
  f->kind = FLAG;
  /* Any nonzero int becomes 1, so the script receives a proper true or false. */
  f->integer = v != 0;
}

static void text(CallArgs* a, const char* name, const char* v) {
  Field* f = &a->fields[a->fieldCount++];
  f->name = name;
  f->kind = TEXT;
  /* A null string becomes an empty one, so the script finds a string in the field and not nil. */
  f->text = v ? v : "";
}

static int call_body(lua_State* L) {
  CallArgs* a = (CallArgs*)lua_touserdata(L, 1);
  lua_settop(L, 0);
  lua_getglobal(L, a->handler);
  /* A missing handler is recorded and returned as a normal end, so session_call can tell it from a
     script error. The test wants a real function; a table with a __call metamethod counts as
     missing. */
  if (!lua_isfunction(L, -1)) {
    a->missing = 1;
    return 0;
  }
  /* Room for all the fields is reserved at once, so the table need not grow while it is filled.
     Each call gets a new table, so a handler may change or keep it without affecting later calls. */
  lua_createtable(L, 0, a->fieldCount);
  for (int i = 0; i < a->fieldCount; ++i) {
    const Field* f = &a->fields[i];
    switch (f->kind) {
      case NUMBER:
        lua_pushnumber(L, f->number);
        break;
      case INTEGER:
        lua_pushinteger(L, f->integer);
        break;
      case FLAG:
        lua_pushboolean(L, (int)f->integer);
        break;
      case TEXT:
        lua_pushstring(L, f->text);
        break;
    }
    lua_setfield(L, -2, f->name);
  }
  lua_call(L, 1, LUA_MULTRET);
  /* lua_call has removed the handler and its argument from a stack that held nothing else, so the
     results start at index 1. */
  read_numbers(L, 1, lua_gettop(L), a->outCount, a->out);
  return 0;
}

/* Calls the handler of `a` in the session and copies its results to `out` on success. */
static int session_call(void* handle, CallArgs* a, double* out, char* error, size_t size) {
  State* s = (State*)handle;
  if (!s) {
    write_error(error, size, "no session");
    return QUILLRUN_LUA_FAILED;
  }
  if (!a->handler) {
    write_error(error, size, "no event name");
    return QUILLRUN_LUA_FAILED;
  }
  if (!out) {
    write_error(error, size, "no output");
    return QUILLRUN_LUA_FAILED;
  }
  a->missing = 0;
  const int status = protected_call(s, call_body, a, error, size);
  if (status != QUILLRUN_LUA_OK) return status;
  if (a->missing) {
    write_error(error, size, "the script has no handler for this call");
    return QUILLRUN_LUA_NO_HANDLER;
  }
  /* Copies all outCount entries. begin_args zeroed a->out, so an on_hit handler that returns 2
     numbers yields those 2 followed by three zeros. */
  memcpy(out, a->out, (size_t)a->outCount * sizeof(double));
  return QUILLRUN_LUA_OK;
}

/* Zeroing sets fieldCount to 0, where the field functions start appending, and out to the default
   results. Returning the struct by value is fine because none of its pointers refer to the struct
   itself. */
static CallArgs begin_args(const char* handler, int outCount) {
  CallArgs a;
  memset(&a, 0, sizeof a);
  a.handler = handler;
  a.outCount = outCount;
  return a;
}

int quillrun_lua_session_event(void* handle, const char* event, double input, double* value, char* error,
                               size_t size) {
  CallArgs a = begin_args(event, 1);
  num(&a, "input", input);
  return session_call(handle, &a, value, error, size);
}

#ifndef QUILLRUN_LUA_OMIT_MAP_ENEMY
int quillrun_lua_session_map_enemy(void* handle, const char* event, int stage, const char* enemy,
                                   double* value, char* error, size_t size) {
  CallArgs a = begin_args(event, 1);
  integer(&a, "stage", stage);
  text(&a, "enemy", enemy);
  return session_call(handle, &a, value, error, size);
}
#endif

int quillrun_lua_session_tick_context_v3(void* handle, double stacks, int health_available, double hp,
                                         double max_hp, double shield, double max_shield, double time,
                                         int level_available, int level, int manager_available,
                                         double manager_time, double* values, char* error, size_t size) {
  /* The availability flags only accompany their values: hp, level and manager_time are passed even
     when their flag is 0, so a handler has to test the flag itself. */
  CallArgs a = begin_args("tick", 3);
  num(&a, "stacks", stacks);
  flag(&a, "health_available", health_available);
  num(&a, "hp", hp);
  num(&a, "max_hp", max_hp);
  num(&a, "shield", shield);
  num(&a, "max_shield", max_shield);
  num(&a, "time", time);
  flag(&a, "level_available", level_available);
  integer(&a, "level", level);
  flag(&a, "manager_available", manager_available);
  num(&a, "manager_time", manager_time);
  return session_call(handle, &a, values, error, size);
}

/* Shared by pre_attack, on_hit and enemy_killed so that all three give the same names and types.
   It uses 8 of the 12 field slots, and the last two calls add damage as a ninth. */
static void attack_fields(CallArgs* a, double stacks, int has_target, int boss, int elite,
                          double target_health, int element, int critical, double proc_coefficient) {
  num(a, "stacks", stacks);
  flag(a, "has_target", has_target);
  flag(a, "boss", boss);
  flag(a, "elite", elite);
  num(a, "target_health", target_health);
  integer(a, "element", element);
  flag(a, "critical", critical);
  num(a, "proc_coefficient", proc_coefficient);
}

int quillrun_lua_session_pre_attack(void* handle, double stacks, int has_target, int boss, int elite,
                                    double target_health, int element, int critical, double proc_coefficient,
                                    double* value, char* error, size_t size) {
  CallArgs a = begin_args("pre_attack", 1);
  attack_fields(&a, stacks, has_target, boss, elite, target_health, element, critical, proc_coefficient);
  return session_call(handle, &a, value, error, size);
}

int quillrun_lua_session_on_hit_actions(void* handle, double stacks, int has_target, int boss, int elite,
                                        double target_health, int element, int critical,
                                        double proc_coefficient, double damage, double* values, char* error,
                                        size_t size) {
  CallArgs a = begin_args("on_hit", 5);
  attack_fields(&a, stacks, has_target, boss, elite, target_health, element, critical, proc_coefficient);
  num(&a, "damage", damage);
  return session_call(handle, &a, values, error, size);
}

int quillrun_lua_session_enemy_killed_actions_v2(void* handle, double stacks, int has_target, int boss,
                                                 int elite, double target_health, int element, int critical,
                                                 double proc_coefficient, double damage, double* values,
                                                 char* error, size_t size) {
  /* Takes the same fields as on_hit but has 4 outputs, so the caller's array needs only four
     entries and a fifth result is ignored. */
  CallArgs a = begin_args("enemy_killed", 4);
  attack_fields(&a, stacks, has_target, boss, elite, target_health, element, critical, proc_coefficient);
  num(&a, "damage", damage);
  return session_call(handle, &a, values, error, size);
}

int quillrun_lua_session_player_damage(void* handle, int after, double damage, double stacks, double hp,
                                       double max_hp, double shield, double max_shield, int shield_hit,
                                       int has_enemy, int boss, int elite, int element, int critical,
                                       double* value, char* error, size_t size) {
  /* Any nonzero after selects player_damaged. Both handlers receive the same fields, and a script
     may define just one of them; the other call then returns the no-handler status. */
  CallArgs a = begin_args(after ? "player_damaged" : "before_player_damage", 1);
  num(&a, "damage", damage);
  num(&a, "stacks", stacks);
  num(&a, "hp", hp);
  num(&a, "max_hp", max_hp);
  num(&a, "shield", shield);
  num(&a, "max_shield", max_shield);
  flag(&a, "shield_hit", shield_hit);
  flag(&a, "has_enemy", has_enemy);
  flag(&a, "boss", boss);
  flag(&a, "elite", elite);
  integer(&a, "element", element);
  flag(&a, "critical", critical);
  return session_call(handle, &a, value, error, size);
}

int quillrun_lua_session_weapon_attack(void* handle, double level, const char* enemy, int boss, int elite,
                                       double hp, double distance, double* value, char* error, size_t size) {
  CallArgs a = begin_args("attack", 1);
  /* Here level is a float, unlike the integer level of tick: level 3 turns into the text "3.0" if
     a script converts it to a string. */
  num(&a, "level", level);
  text(&a, "enemy", enemy);
  flag(&a, "boss", boss);
  flag(&a, "elite", elite);
  num(&a, "hp", hp);
  num(&a, "distance", distance);
  return session_call(handle, &a, value, error, size);
}
