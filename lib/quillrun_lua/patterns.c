/* Lua's pattern matching (find, match, gmatch, gsub) with every matching step counted against the
 * call's budget. The count hook only sees virtual-machine instructions, so a backtracking pattern
 * on a long subject would otherwise run inside one C call for as long as it likes. The semantics
 * are Lua 5.4's: classes, sets, the four quantifiers, anchors, captures and position captures,
 * %b, %f and back references. */
#include <ctype.h>
#include <lauxlib.h>
#include <lua.h>
#include <stddef.h>
#include <string.h>

#include "sandbox.h"

/* Matches Lua patterns by recursive backtracking and charges the work to the state's budget
   through qrl_charge. The four library functions fill a MatchState once, reset it with reprepstate
   before each starting position and call match, which returns the end of the match or NULL. match
   loops over simple items and recurses for captures and quantifiers, and a failed branch undoes
   its captures. The state points straight into the Lua strings, so these must stay on the stack or
   in an upvalue while it is used. A find without special characters skips the matcher and goes
   through mem_find. */
#define L_ESC '%'
#define SPECIALS "^$*+?.([%-"
#define MAXCAPTURES 32
/* Limits nested calls of match, and so the C stack. The 200th nested call still runs, and the
   201st finds the counter at 0 and raises an error. */
#define MAXDEPTH 200
/* Both markers are stored in a capture's len. They are negative so that no real length, which is 0
   or more, can equal them. */
#define CAP_UNFINISHED (-1)
#define CAP_POSITION (-2)

#define uchar(c) ((unsigned char)(c))

/* Ends are kept as pointers because subject and pattern may contain zero bytes. Lua puts a zero
   after each string, so reading the byte at p_end is allowed and yields no quantifier. */
typedef struct MatchState {
  const char* src_init;
  const char* src_end;
  const char* p_end;
  lua_State* L;
  int depth; /* recursion left */
  int level; /* captures open or closed */
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[MAXCAPTURES];
} MatchState;

static void step(MatchState* ms) {
  qrl_charge(ms->L, 1);
}

static const char* match(MatchState* ms, const char* s, const char* p);

/* Takes the digit character of a back reference and returns a zero-based index, so '1' becomes 0.
   With two captures, %3 becomes 2, which is not below level, and raises an error. %0 becomes -1
   and fails too, as does a capture that is still open. */
static int check_capture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == CAP_UNFINISHED)
    return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
  return l;
}

/* Searches from the newest capture down, so a ')' closes the innermost open one. In ((a)b) the
   first ')' closes index 1, and the second finds that closed and takes index 0. */
static int capture_to_close(MatchState* ms) {
  int level = ms->level;
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == CAP_UNFINISHED) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

/* Returns the position just after one pattern item (a character, an escape or a whole set), which
   is where a quantifier would stand. */
static const char* class_end(MatchState* ms, const char* p) {
  switch (*p++) {
    case L_ESC:
      if (p == ms->p_end) luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      /* The body runs once before the test for ']', so a ']' directly after '[' or '[^' belongs to
         the set: []] holds just that character. */
      do {
        if (p == ms->p_end) luaL_error(ms->L, "malformed pattern (missing ']')");
        /* Skips the escaped character too, so the ']' of %] does not end the set. */
        if (*(p++) == L_ESC && p < ms->p_end) p++;
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

static int match_class(int c, int cl) {
  int res;
  switch (tolower(cl)) {
    case 'a':
      res = isalpha(c);
      break;
    case 'c':
      res = iscntrl(c);
      break;
    case 'd':
      res = isdigit(c);
      break;
    case 'g':
      res = isgraph(c);
      break;
    case 'l':
      res = islower(c);
      break;
    case 'p':
      res = ispunct(c);
      break;
    case 's':
      res = isspace(c);
      break;
    case 'u':
      res = isupper(c);
      break;
    case 'w':
      res = isalnum(c);
      break;
    case 'x':
      res = isxdigit(c);
      break;
    default:
      /* Not a class letter: the escaped character stands for itself, as in %. for a dot. */
      return cl == c;
  }
  /* An upper-case letter negates the class: %D on '7' finds a digit and returns 0. */
  if (isupper(cl)) res = !res;
  return res;
}

/* Here p is at the '[' and ec at the closing ']'. The loop steps p before reading, so it starts at
   the first member, and sig holds the answer for a hit: 1, or 0 in a negated set. */
static int match_bracket_class(int c, const char* p, const char* ec) {
  int sig = 1;
  if (*(p + 1) == '^') {
    sig = 0;
    p++;
  }
  while (++p < ec) {
    if (*p == L_ESC) {
      p++;
      if (match_class(c, uchar(*p))) return sig;
    } else if (*(p + 1) == '-' && (p + 2 < ec)) {
      p += 2;
      if (uchar(*(p - 2)) <= c && c <= uchar(*p)) return sig;
    } else if (uchar(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

static int single_match(MatchState* ms, const char* s, const char* p, const char* ep) {
  /* Nothing matches at the end of the subject, so the expanding loops stop there without a check
     of their own. */
  if (s >= ms->src_end) return 0;
  int c = uchar(*s);
  switch (*p) {
    case '.':
      return 1;
    case L_ESC:
      return match_class(c, uchar(*(p + 1)));
    case '[':
      return match_bracket_class(c, p, ep - 1);
    default:
      return uchar(*p) == c;
  }
}

/* At entry p points to the two delimiters. The count starts at 1 for the opening one: on (a(b)c)
   it goes 1, 2, 1, 0, and the result is the position after the last ')'. */
static const char* match_balance(MatchState* ms, const char* s, const char* p) {
  if (p >= ms->p_end - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
  if (s >= ms->src_end || *s != *p) return NULL;
  int b = *p, e = *(p + 1), open = 1;
  while (++s < ms->src_end) {
    step(ms);
    /* The closing character is tested first, so with two equal delimiters the next one closes
       instead of nesting. */
    if (*s == e) {
      if (--open == 0) return s + 1;
    } else if (*s == b) {
      open++;
    }
  }
  return NULL;
}

/* Takes as many repetitions as possible, then gives them back one by one until the rest matches.
   For a*ab on "aaab" it counts 3, fails on the rest, and succeeds with 2. */
static const char* max_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
  /* Signed, because the second loop ends when i drops below 0, after zero repetitions have been
     tried. */
  ptrdiff_t i = 0;
  while (single_match(ms, s + i, p, ep)) {
    step(ms);
    i++;
  }
  while (i >= 0) {
    const char* res = match(ms, s + i, ep + 1);
    if (res) return res;
    i--;
  }
  return NULL;
}

/* Tries the rest first and takes one more repetition only after a failure. The call to match
   charges each round, so there is no step here. */
static const char* min_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* res = match(ms, s, ep + 1);
    if (res != NULL) return res;
    if (!single_match(ms, s, p, ep)) return NULL;
    s++;
  }
}

static const char* start_capture(MatchState* ms, const char* s, const char* p, int what) {
  int level = ms->level;
  if (level >= MAXCAPTURES) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  /* Raised before the rest is matched, so that nested captures get the next index. A failure
     lowers it again and frees the slot for another branch. */
  ms->level = level + 1;
  const char* res = match(ms, s, p);
  if (res == NULL) ms->level--;
  return res;
}

static const char* end_capture(MatchState* ms, const char* s, const char* p) {
  int l = capture_to_close(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = match(ms, s, p);
  /* Reopens the capture, so an earlier quantifier can backtrack and close it at another place. */
  if (res == NULL) ms->capture[l].len = CAP_UNFINISHED;
  return res;
}

static const char* match_capture(MatchState* ms, const char* s, int l) {
  l = check_capture(ms, l);
  size_t len = (size_t)ms->capture[l].len;
  /* The comparison below is one C call whatever its length, so its bytes are charged beforehand. */
  qrl_charge(ms->L, len / QRL_BYTES_PER_STEP);
  if ((size_t)(ms->src_end - s) >= len && memcmp(ms->capture[l].init, s, len) == 0) return s + len;
  return NULL;
}

static const char* match(MatchState* ms, const char* s, const char* p) {
  if (ms->depth-- == 0) luaL_error(ms->L, "pattern too complex");
/* Simple items come back here with new s and p instead of recursing, so a long plain pattern uses
   up no depth. Each pass costs one step. */
init:
  step(ms);
  if (p != ms->p_end) {
    switch (*p) {
      case '(':
        if (*(p + 1) == ')')
          s = start_capture(ms, s, p + 2, CAP_POSITION);
        else
          s = start_capture(ms, s, p + 1, CAP_UNFINISHED);
        break;
      case ')':
        s = end_capture(ms, s, p + 1);
        break;
      case '$':
        /* Only a '$' at the very end of the pattern is an anchor. Elsewhere it is matched as a
           character. */
        if ((p + 1) != ms->p_end) goto dflt;
        s = (s == ms->src_end) ? s : NULL;
        break;
      case L_ESC:
        switch (*(p + 1)) {
          case 'b':
            s = match_balance(ms, s, p + 2);
            if (s != NULL) {
              p += 4;
              goto init;
            }
            break;
          case 'f': {
            p += 2;
            if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
            const char* ep = class_end(ms, p);
            /* The frontier consumes nothing: it needs the previous character outside the set and
               the current one inside. Both edges of the subject count as a zero byte, so %f[%w]
               matches before a word at the very start, and %f[%W] after one at the very end. */
            char previous = (s == ms->src_init) ? '\0' : *(s - 1);
            char current = (s < ms->src_end) ? *s : '\0';
            if (!match_bracket_class(uchar(previous), p, ep - 1) &&
                match_bracket_class(uchar(current), p, ep - 1)) {
              p = ep;
              goto init;
            }
            s = NULL;
            break;
          }
          case '0':
          case '1':
          case '2':
          case '3':
          case '4':
          case '5':
          case '6':
          case '7':
          case '8':
          case '9':
            s = match_capture(ms, s, uchar(*(p + 1)));
            if (s != NULL) {
              p += 2;
              goto init;
            }
            break;
          default:
            goto dflt;
        }
        break;
      default:
      dflt : {
        const char* ep = class_end(ms, p);
        if (!single_match(ms, s, p, ep)) {
          /* These three quantifiers accept zero repetitions, so a miss just moves on behind the
             quantifier. With '+' or none the match fails. */
          if (*ep == '*' || *ep == '?' || *ep == '-') {
            p = ep + 1;
            goto init;
          }
          s = NULL;
        } else {
          switch (*ep) {
            case '?': {
              /* Tries with the character first. Only this try recurses, and the one without it
                 continues in the loop. */
              const char* res = match(ms, s + 1, ep + 1);
              if (res != NULL) {
                s = res;
              } else {
                p = ep + 1;
                goto init;
              }
              break;
            }
            case '+':
              /* The first repetition has already matched above, so the expansion starts one
                 character later. */
              s = max_expand(ms, s + 1, p, ep);
              break;
            case '*':
              s = max_expand(ms, s, p, ep);
              break;
            case '-':
              s = min_expand(ms, s, p, ep);
              break;
            default:
              s++;
              p = ep;
              goto init;
          }
        }
        break;
      }
    }
  }
  /* Gives the level back on every normal return. An error skips this line, and reprepstate sets
     the full depth again before the next attempt. */
  ms->depth++;
  return s;
}

static size_t get_onecapture(MatchState* ms, int i, const char* s, const char* e, const char** cap,
                             int* position) {
  *position = 0;
  /* Without any capture, index 0 means the whole match from s to e. Higher indexes are errors. */
  if (i >= ms->level) {
    if (i != 0) luaL_error(ms->L, "invalid capture index %%%d", i + 1);
    *cap = s;
    return (size_t)(e - s);
  }
  ptrdiff_t capl = ms->capture[i].len;
  *cap = ms->capture[i].init;
  if (capl == CAP_UNFINISHED) luaL_error(ms->L, "unfinished capture");
  if (capl == CAP_POSITION) {
    /* A position capture is pushed as a one-based integer right here and flagged through position,
       so the caller must use the value on the stack instead of cap. */
    lua_pushinteger(ms->L, (ms->capture[i].init - ms->src_init) + 1);
    *position = 1;
    return 0;
  }
  return (size_t)capl;
}

static void push_onecapture(MatchState* ms, int i, const char* s, const char* e) {
  const char* cap;
  int position;
  size_t l = get_onecapture(ms, i, s, e, &cap, &position);
  if (!position) lua_pushlstring(ms->L, cap, l);
}

static int push_captures(MatchState* ms, const char* s, const char* e) {
  /* find passes a null s because it returns the positions itself, so a pattern without captures
     pushes nothing. The others get the whole match as one value. */
  int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, nlevels, "too many captures");
  for (int i = 0; i < nlevels; i++) push_onecapture(ms, i, s, e);
  return nlevels;
}

/* strpbrk stops at a zero byte, so the pattern is searched piece by piece. For 'a', zero, '.' the
   first piece is clear, upto becomes 2, and the second piece finds the dot. */
static int no_specials(const char* p, size_t l) {
  size_t upto = 0;
  do {
    if (strpbrk(p + upto, SPECIALS)) return 0;
    upto += strlen(p + upto) + 1;
  } while (upto <= l);
  return 1;
}

static const char* mem_find(lua_State* L, const char* s1, size_t l1, const char* s2, size_t l2) {
  if (l2 == 0) return s1;
  if (l2 > l1) return NULL;
  /* memchr finds the first character and memcmp checks the others, so l2 now counts the others and
     l1 the possible starts: 10 and 3 become 8 starts and 2 remaining characters. */
  l2--;
  l1 = l1 - l2;
  const char* init;
  while (l1 > 0 && (init = (const char*)memchr(s1, *s2, l1)) != NULL) {
    qrl_charge(L, 1 + l2 / QRL_BYTES_PER_STEP);
    init++;
    if (memcmp(init, s2 + 1, l2) == 0) return init - 1;
    l1 -= (size_t)(init - s1);
    s1 = init;
  }
  return NULL;
}

/* Turns a Lua position into a one-based one. With length 10, -3 gives 8, while 0 and anything
   before the start give 1. A position beyond the end is passed through, so callers compare it with
   the length. */
static size_t posrelat(lua_Integer pos, size_t len) {
  if (pos > 0) return (size_t)pos;
  if (pos == 0) return 1;
  if (pos < -(lua_Integer)len) return 1;
  return len + (size_t)pos + 1;
}

static void prepstate(MatchState* ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
  ms->L = L;
  ms->src_init = s;
  ms->src_end = s + ls;
  ms->p_end = p + lp;
}

static void reprepstate(MatchState* ms) {
  ms->level = 0;
  ms->depth = MAXDEPTH;
}

static int find_aux(lua_State* L, int find) {
  size_t ls, lp;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  size_t init = posrelat(luaL_optinteger(L, 3, 1), ls) - 1;
  /* A start equal to the length is allowed, since an empty match at the end is valid. */
  if (init > ls) {
    luaL_pushfail(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || no_specials(p, lp))) {
    const char* s2 = mem_find(L, s + init, ls - init, p, lp);
    if (s2) {
      lua_pushinteger(L, (s2 - s) + 1);
      lua_pushinteger(L, (lua_Integer)((s2 - s) + lp));
      return 2;
    }
  } else {
    MatchState ms;
    const char* s1 = s + init;
    int anchor = (*p == '^');
    if (anchor) {
      p++;
      lp--;
    }
    prepstate(&ms, L, s, ls, p, lp);
    do {
      reprepstate(&ms);
      const char* res = match(&ms, s1, p);
      if (res != NULL) {
        if (find) {
          lua_pushinteger(L, (s1 - s) + 1);
          /* The offset just after the match equals the one-based position of its last character.
             An empty match at the start gives 1 and 0. */
          lua_pushinteger(L, res - s);
          return push_captures(&ms, NULL, 0) + 2;
        }
        return push_captures(&ms, s1, res);
      }
    } while (s1++ < ms.src_end && !anchor);
  }
  luaL_pushfail(L);
  return 1;
}

static int str_find(lua_State* L) {
  return find_aux(L, 1);
}
static int str_match(lua_State* L) {
  return find_aux(L, 0);
}

typedef struct GMatchState {
  const char* src;
  const char* p;
  const char* lastmatch;
  MatchState ms;
} GMatchState;

static int gmatch_aux(lua_State* L) {
  GMatchState* gm = (GMatchState*)lua_touserdata(L, lua_upvalueindex(3));
  /* The iterator may be called from another coroutine than the one that made it, so errors, pushes
     and charges must go to the current state. */
  gm->ms.L = L;
  for (const char* src = gm->src; src <= gm->ms.src_end; src++) {
    reprepstate(&gm->ms);
    const char* e = match(&gm->ms, src, gm->p);
    /* Rejects a match that ends where the last one did. After %a* takes all of "abc", the empty
       match at the end is refused and the iteration stops. */
    if (e != NULL && e != gm->lastmatch) {
      gm->src = gm->lastmatch = e;
      return push_captures(&gm->ms, src, e);
    }
  }
  return 0;
}

static int str_gmatch(lua_State* L) {
  size_t ls, lp;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  size_t init = posrelat(luaL_optinteger(L, 3, 1), ls) - 1;
  lua_settop(L, 2); /* the closure keeps both strings alive */
  GMatchState* gm = (GMatchState*)lua_newuserdatauv(L, sizeof(GMatchState), 0);
  /* Puts the start behind src_end, so the first call of the iterator finds nothing. */
  if (init > ls) init = ls + 1;
  prepstate(&gm->ms, L, s, ls, p, lp);
  gm->src = s + init;
  gm->p = p;
  gm->lastmatch = NULL;
  lua_pushcclosure(L, gmatch_aux, 3);
  return 1;
}

static void add_s(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t l;
  lua_State* L = ms->L;
  /* Index 3 must stay in place on the stack, because news points into it. A number is converted to
     a string there. */
  const char* news = lua_tolstring(L, 3, &l);
  const char* p;
  while ((p = (const char*)memchr(news, L_ESC, l)) != NULL) {
    luaL_addlstring(b, news, (size_t)(p - news));
    p++;
    if (*p == L_ESC) {
      luaL_addchar(b, *p);
    } else if (*p == '0') {
      luaL_addlstring(b, s, (size_t)(e - s));
    } else if (isdigit(uchar(*p))) {
      const char* cap;
      int position;
      size_t resl = get_onecapture(ms, *p - '1', s, e, &cap, &position);
      if (position)
        luaL_addvalue(b);
      else
        luaL_addlstring(b, cap, resl);
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", L_ESC);
    }
    l -= (size_t)(p + 1 - news);
    news = p + 1;
  }
  luaL_addlstring(b, news, l);
}

static int add_value(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
  lua_State* L = ms->L;
  switch (tr) {
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      int n = push_captures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      push_onecapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      add_s(ms, b, s, e);
      return 1;
  }
  /* False or nil keeps the matched text. The 0 tells str_gsub that this match changed nothing. */
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(b, s, (size_t)(e - s));
    return 0;
  }
  if (!lua_isstring(L, -1)) return luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(b);
  return 1;
}

static int str_gsub(lua_State* L) {
  size_t srcl, lp;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastmatch = NULL;
  int tr = lua_type(L, 3);
  /* The default limit is one match for each position including the end, so "abc" allows 4. */
  lua_Integer max_s = luaL_optinteger(L, 4, (lua_Integer)srcl + 1);
  int anchor = (*p == '^');
  lua_Integer n = 0;
  int changed = 0;
  MatchState ms;
  luaL_Buffer b;
  luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                   "string/function/table");
  luaL_buffinit(L, &b);
  if (anchor) {
    p++;
    lp--;
  }
  prepstate(&ms, L, src, srcl, p, lp);
  while (n < max_s) {
    reprepstate(&ms);
    const char* e = match(&ms, src, p);
    if (e != NULL && e != lastmatch) {
      n++;
      /* The plain | keeps an earlier 1 and still calls add_value for each match. */
      changed = add_value(&ms, &b, src, e, tr) | changed;
      src = lastmatch = e;
    } else if (src < ms.src_end) {
      /* No new match here: one character is copied as it is, and the search goes on behind it. */
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  /* Without a change the original string is returned and the buffer is dropped. The count still
     includes matches whose text was kept. */
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    luaL_addlstring(&b, src, (size_t)(ms.src_end - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

/* Expects the target table on top of the stack and leaves it there. Existing entries with these
   four names are replaced. */
void qrl_open_patterns(lua_State* L) {
  static const luaL_Reg functions[] = {
      {"find", str_find}, {"match", str_match}, {"gmatch", str_gmatch}, {"gsub", str_gsub}, {NULL, NULL}};
  luaL_setfuncs(L, functions, 0);
}
