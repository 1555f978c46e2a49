// The scripting library's entry points, called as the game calls them: statuses, outputs, error
// texts, and the sandbox against the malicious fixtures.
#include <gtest/gtest.h>
#include <quillrun_lua.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/text/text.h"
#include "support/temp_folder.h"

namespace {

// A missing fixture comes back as an empty string, so callers have to check for that before they
// trust a result.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/stat/" + name + "/main.lua",
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What one call gave back. The tests expect status 0 for success, 1 for a failure and 2 for a
// handler the script doesn't define; -1 means no call has filled it in.
struct Outcome {
  int status = -1;
  std::vector<double> values;
  std::string error;
};

// One session entry point with fixed arguments, as a row of the table calls it.
struct Entry {
  // `outputs` is the number of doubles the entry point writes. It may not exceed the five that
  // Call reserves.
  const char* name;
  int outputs;
  std::function<int(void*, double*, char*, size_t)> call;
};

// The rows are matched by index with `expected` in the test below, so a row added or moved here
// needs the same change there.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {"event", 1,
       [](void* h, double* out, char* e, size_t n) {
         return quillrun_lua_session_event(h, "stack_changed", 3, out, e, n);
       }},
      {"map_enemy", 1,
       [](void* h, double* out, char* e, size_t n) {
         return quillrun_lua_session_map_enemy(h, "enemy_health", 2, "Skeleton", out, e, n);
       }},
      {"tick_context_v3", 3,
       [](void* h, double* out, char* e, size_t n) {
         return quillrun_lua_session_tick_context_v3(h, 2, 1, 80, 100, 5, 10, 12.5, 1, 7, 0, 0, out, e, n);
       }},
      {"pre_attack", 1,
       [](void* h, double* out, char* e, size_t n) {
         return quillrun_lua_session_pre_attack(h, 1, 1, 1, 0, 250, 3, 1, 0.5, out, e, n);
       }},
      {"on_hit_actions", 5,
       [](void* h, double* out, char* e, size_t n) {
         return quillrun_lua_session_on_hit_actions(h, 1, 1, 0, 1, 40, 2, 0, 1, 17, out, e, n);
       }},
      {"enemy_killed_actions_v2", 4,
       [](void* h, double* out, char* e, size_t n) {
         return quillrun_lua_session_enemy_killed_actions_v2(h, 4, 1, 0, 0, 0, 1, 1, 0.25, 9, out, e, n);
       }},
      {"player_damage after", 1,
       [](void* h, double* out, char* e, size_t n) {
         // The leading 1 picks the `player_damaged` handler: 30 * 0.5, plus 1 for having an enemy,
         // gives 16.
         return quillrun_lua_session_player_damage(h, 1, 30, 2, 70, 100, 0, 0, 0, 1, 1, 0, 0, 1, out, e, n);
       }},
      {"player_damage before", 1,
       [](void* h, double* out, char* e, size_t n) {
         // The same entry point with a leading 0 runs `before_player_damage` instead: shield hit
         // 1, critical 2 and shield 5 make 8.
         return quillrun_lua_session_player_damage(h, 0, 30, 2, 70, 100, 5, 10, 1, 0, 0, 0, 0, 1, out, e, n);
       }},
      {"weapon_attack", 1,
       [](void* h, double* out, char* e, size_t n) {
         return quillrun_lua_session_weapon_attack(h, 3, "Golem", 0, 1, 500, 12.5, out, e, n);
       }},
  };
  return entries;
}

Outcome Call(void* handle, const Entry& entry) {
  Outcome o;
  double out[5] = {0, 0, 0, 0, 0};
  char error[256];
  // The buffer starts without a NUL. Reading it after a non-zero status, 2 included, therefore
  // relies on the call having ended the text itself.
  std::memset(error, 'z', sizeof error);
  o.status = entry.call(handle, out, error, sizeof error);
  o.values.assign(out, out + entry.outputs);
  if (o.status != 0) o.error = error;
  return o;
}

// Every handler reads its arguments by name and answers with what it read.
const char* kHandlers = R"lua(
function stack_changed(a) return a.input * 2 end
function enemy_health(a) return a.stage * 10 + #a.enemy end
function tick(a) return a.stacks, a.health_available and a.hp / a.max_hp or -1, a.level end
function pre_attack(a) return (a.has_target and 1 or 0) + (a.boss and 10 or 0) + (a.elite and 100 or 0) + a.element end
function on_hit(a) return a.damage, a.element end
function enemy_killed(a) return a.proc_coefficient, a.stacks, a.damage, a.critical and 1 or 0, 99 end
function player_damaged(a) return a.damage * 0.5 + (a.has_enemy and 1 or 0) end
function before_player_damage(a) return (a.shield_hit and 1 or 0) + (a.critical and 2 or 0) + a.shield end
function attack(a) return a.level + a.distance + (a.elite and 100 or 0) + #a.enemy end
)lua";

TEST(QuillrunLua, EverySessionEntryAnswersSucceedsMissesAndFails) {
  char error[256];
  void* answering = quillrun_lua_session_create(kHandlers, error, sizeof error);
  ASSERT_NE(answering, nullptr) << error;
  // A chunk that defines no handler is still a valid session. The miss shows up when an entry is
  // called, as status 2.
  void* empty = quillrun_lua_session_create("-- defines nothing\nlocal x = 1", error, sizeof error);
  ASSERT_NE(empty, nullptr) << error;
  const char* failingScript = R"lua(
local function boom() error("boom") end
stack_changed, enemy_health, tick, pre_attack, on_hit = boom, boom, boom, boom, boom
enemy_killed, player_damaged, before_player_damage, attack = boom, boom, boom, boom
)lua";
  void* failing = quillrun_lua_session_create(failingScript, error, sizeof error);
  ASSERT_NE(failing, nullptr) << error;
  // Handlers that answer with something other than numbers fail as well.
  void* wrongType = quillrun_lua_session_create(
      "for _, n in ipairs({'stack_changed', 'enemy_health', 'tick', 'pre_attack', 'on_hit', 'enemy_killed', "
      "'player_damaged', 'before_player_damage', 'attack'}) do _G[n] = function() return 'seven' end end",
      error, sizeof error);
  ASSERT_NE(wrongType, nullptr) << error;

  // Worked from the arguments in Entries and the formulas in kHandlers. For `enemy_health`, stage
  // 2 * 10 plus the 8 letters of "Skeleton" is 28; for `tick`, 80 of 100 health is 0.8; for
  // `attack`, 3 + 12.5 + 100 for an elite + the 5 letters of "Golem" is 120.5. `on_hit` returns
  // two of five values and `enemy_killed` returns one too many.
  const std::vector<std::vector<double>> expected = {{6},          {20 + 8},         {2, 0.8, 7},
                                                     {1 + 10 + 3}, {17, 2, 0, 0, 0}, {0.25, 4, 9, 1},
                                                     {16},         {1 + 2 + 5},      {3 + 12.5 + 100 + 5}};
  for (std::size_t i = 0; i < Entries().size(); ++i) {
    const Entry& entry = Entries()[i];
    SCOPED_TRACE(entry.name);
    Outcome ok = Call(answering, entry);
    EXPECT_EQ(ok.status, 0) << ok.error;
    EXPECT_EQ(ok.values, expected[i]);  // short returns leave the rest 0, extra ones are dropped

    Outcome missing = Call(empty, entry);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.values, std::vector<double>(entry.outputs, 0.0));

    Outcome failed = Call(failing, entry);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.error, "script:2: boom");
    EXPECT_EQ(failed.values, std::vector<double>(entry.outputs, 0.0));

    Outcome notNumber = Call(wrongType, entry);
    EXPECT_EQ(notNumber.status, 1);
    EXPECT_NE(notNumber.error.find("must be a number"), std::string::npos) << notNumber.error;
  }
  // Null handles and names fail instead of crashing.
  double v = 0;
  EXPECT_EQ(quillrun_lua_session_event(nullptr, "x", 0, &v, error, sizeof error), 1);
  EXPECT_EQ(quillrun_lua_session_event(answering, nullptr, 0, &v, error, sizeof error), 1);
  for (void* h : {answering, empty, failing, wrongType}) quillrun_lua_session_destroy(h);
  // Destroying a null handle has to be harmless; the limits test relies on it for scripts whose
  // creation fails.
  quillrun_lua_session_destroy(nullptr);
}

TEST(QuillrunLua, EvalTakesNumbersOnly) {
  struct Row {
    const char* script;
    int count;  // -1: quillrun_lua_eval
    int status;
    std::vector<double> values;
    const char* error;
  };
  // The two calls differ on surplus results: quillrun_lua_eval takes the first and ignores the
  // rest, while quillrun_lua_eval_values wants exactly the count it was given. The string '7' is
  // refused although Lua itself would convert it in arithmetic, and failing rows expect zeros, not
  // the values that came before the bad one.
  const Row rows[] = {
      {"return 1.25", -1, 0, {1.25}, nullptr},
      {"return 3, 'ignored'", -1, 0, {3}, nullptr},
      {"local level = 4\nreturn level * 2", -1, 0, {8}, nullptr},
      {"return", -1, 1, {0}, "must return a number"},
      {"return 'seven'", -1, 1, {0}, "must be a number"},
      {"return '7'", -1, 1, {0}, "must be a number"},
      {"return 1, 2, 3", 3, 0, {1, 2, 3}, nullptr},
      {"return 1, 2", 3, 1, {0, 0, 0}, "returned 2 values, expected 3"},
      {"return 1, 2, 3, 4", 3, 1, {0, 0, 0}, "returned 4 values, expected 3"},
      {"return 1, nil, 3", 3, 1, {0, 0, 0}, "result 2 must be a number"},
      {"return 1 +", -1, 1, {0}, "script:1:"},
      {"\x1bLua\x54\x00", -1, 1, {0}, "binary chunk"},
      {"error({})", -1, 1, {0}, "error object is a table value"},
      {"error(setmetatable({}, {__tostring = function() return 'hidden' end}))", -1, 1, {0}, "table value"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    // A count of -1 can't size the vector, and quillrun_lua_eval writes a single number, so that
    // case gets one slot.
    std::vector<double> out(r.count < 0 ? 1 : r.count, 0.0);
    char error[256] = {};
    const int status = r.count < 0
                           ? quillrun_lua_eval(r.script, out.data(), error, sizeof error)
                           : quillrun_lua_eval_values(r.script, r.count, out.data(), error, sizeof error);
    EXPECT_EQ(status, r.status) << error;
    EXPECT_EQ(out, r.values);
    if (r.error) {
      EXPECT_NE(std::string(error).find(r.error), std::string::npos) << error;
    }
  }
}

TEST(QuillrunLua, LongErrorsEndOnACharacterBoundary) {
  // 150 two-byte characters: 300 bytes of message plus the position.
  std::string script = "error('";
  for (int i = 0; i < 150; ++i) script += "\xc3\xa9";
  script += "')";
  // The position `script:1: ` takes 10 bytes. Size 256 leaves 245 for the message, which would
  // split a two-byte character, so 244 are kept; size 255 leaves exactly 244. Size 16 keeps two
  // characters, and size 1 has room for the NUL alone.
  for (std::size_t size : {256u, 255u, 16u, 1u}) {
    SCOPED_TRACE(size);
    // Eight extra bytes follow the size the call is told about. The first of them must still be
    // 'z' afterwards.
    std::vector<char> error(size + 8, 'z');
    double v = 0;
    // Has to stop the test on failure, since the buffer holds no NUL until an error has been
    // written and the next line reads up to one.
    ASSERT_EQ(quillrun_lua_eval(script.c_str(), &v, error.data(), size), 1);
    const std::string got(error.data());  // ends at its NUL
    EXPECT_LT(got.size(), size);
    EXPECT_EQ(error[size], 'z') << "wrote past the buffer";
    EXPECT_TRUE(engine::DecodeUtf8Strict(got)) << "cut inside a character";
    // Compares at most 14 bytes, the position and two characters, or fewer where the buffer held
    // less.
    EXPECT_EQ(std::string("script:1: \xc3\xa9\xc3\xa9").substr(0, std::min<std::size_t>(got.size(), 14)),
              got.substr(0, std::min<std::size_t>(got.size(), 14)));
    // The allowance covers a byte given up to avoid splitting a character: at size 256 the text is
    // 254 bytes long where 255 would fit.
    EXPECT_GE(got.size() + 2, size - 1) << "cut shorter than the buffer needs";
  }
}

TEST(QuillrunLua, MaliciousScriptsEndOnTheirLimitsAndReachNothing) {
  testsupport::TempFolder dir;
  const std::string marker = dir / "escape-marker";
  std::string escape = Fixture("escape");
  const std::string placeholder = "\"escape-marker\"";
  // Were the placeholder gone from the fixture, the script would not aim at the marker and the
  // final probe would prove nothing.
  ASSERT_NE(escape.find(placeholder), std::string::npos);
  escape.replace(escape.find(placeholder), placeholder.size(), "\"" + marker + "\"");
  struct Row {
    const char* fixture;
    std::string script;
    int status;
    double value;
    const char* error;
  };
  // The escape script must run to its end and return 1, having reached nothing. The inline rows do
  // their work inside library calls: an empty string repeated `math.maxinteger` times has to
  // finish, a thousand strings of 1 << 20 bytes have to fail, and the huge `table.move` has to hit
  // the budget although no Lua code runs between its steps.
  const Row rows[] = {
      {"loop", Fixture("loop"), 1, 0, "budget"},
      {"pcall-loop", Fixture("pcall-loop"), 1, 0, "budget"},
      {"pattern", Fixture("pattern"), 1, 0, "budget"},
      {"membomb", Fixture("membomb"), 1, 0, "not enough memory"},
      {"gc", Fixture("gc"), 1, 0, "__gc"},
      {"escape", escape, 0, 1, nullptr},
      {"rep of nothing", "string.rep('', math.maxinteger) return 1", 0, 1, nullptr},
      {"rep of much", "local t = {} for i = 1, 1000 do t[i] = string.rep('x', 1 << 20) end return 1", 1, 0,
       nullptr},
      {"move of a huge range", "table.move({}, 1, math.maxinteger - 1, 2) return 1", 1, 0, "budget"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.fixture);
    // Catches a fixture that could not be read, which would otherwise run as an empty script.
    ASSERT_FALSE(r.script.empty());
    double v = 0;
    char error[256] = {};
    EXPECT_EQ(quillrun_lua_eval(r.script.c_str(), &v, error, sizeof error), r.status) << error;
    EXPECT_EQ(v, r.value);
    if (r.error) {
      EXPECT_NE(std::string(error).find(r.error), std::string::npos) << error;
    }
    // The same as a session: the chunk's run counts against the creation.
    void* h = quillrun_lua_session_create(r.script.c_str(), error, sizeof error);
    // Creation runs the chunk, so a handle must come back exactly when the plain evaluation
    // succeeded.
    EXPECT_EQ(h != nullptr, r.status == 0) << error;
    quillrun_lua_session_destroy(h);
  }
  // Opening for reading succeeds only if the file exists, so a good stream means that some row,
  // evaluated or run as a session, created it.
  std::ifstream probe(marker);
  EXPECT_FALSE(probe.good()) << "the escape fixture wrote its marker";
}

TEST(QuillrunLua, TwoStatesOfOneScriptDrawTheSameNumbers) {
  const char* script = "return math.random(), math.random(1, 1000000), math.random()";
  double a[3] = {}, b[3] = {};
  char error[256];
  ASSERT_EQ(quillrun_lua_eval_values(script, 3, a, error, sizeof error), 0) << error;
  ASSERT_EQ(quillrun_lua_eval_values(script, 3, b, error, sizeof error), 0) << error;
  EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>(b, b + 3));
  // Equal sequences alone would also come from a generator stuck on one value; two differing draws
  // rule that out.
  EXPECT_NE(a[0], a[2]);
  void* s1 =
      quillrun_lua_session_create("function r() return math.random(1, 1000000) end", error, sizeof error);
  void* s2 =
      quillrun_lua_session_create("function r() return math.random(1, 1000000) end", error, sizeof error);
  ASSERT_TRUE(s1 && s2);
  // The calls alternate between the sessions, so a generator shared by both would hand `x` and `y`
  // different draws.
  for (int i = 0; i < 3; ++i) {
    double x = 0, y = 0;
    ASSERT_EQ(quillrun_lua_session_event(s1, "r", 0, &x, error, sizeof error), 0);
    ASSERT_EQ(quillrun_lua_session_event(s2, "r", 0, &y, error, sizeof error), 0);
    EXPECT_EQ(x, y);
  }
  // randomseed is gone, so nothing can reseed the draw.
  double gone = 0;
  ASSERT_EQ(quillrun_lua_eval("return math.randomseed == nil and 1 or 0", &gone, error, sizeof error), 0);
  EXPECT_EQ(gone, 1);
  quillrun_lua_session_destroy(s1);
  quillrun_lua_session_destroy(s2);
}

TEST(QuillrunLua, ASessionRecoversAfterEachFailure) {
  // `catch` wraps its endless loop in pcall inside another endless loop, so the budget error must
  // get past a script that keeps catching it. `bomb` holds on to every 65536-byte string it makes,
  // so collection can't free them. `calls` is a global that shows whether the session's state
  // survives.
  const char* script = R"lua(
calls = 0
function spin(a) while true do end end
function catch(a) while true do pcall(function() while true do end end) end end
function bomb(a) local t = {} while true do t[#t + 1] = string.rep("x", 65536) end end
function ok(a) calls = calls + 1 return calls end
)lua";
  char error[256];
  void* h = quillrun_lua_session_create(script, error, sizeof error);
  ASSERT_NE(h, nullptr) << error;
  double expected = 0;
  // `spin` comes round again at the end, to show that the budget is renewed after both kinds of
  // failure.
  for (const char* failing : {"spin", "catch", "bomb", "spin"}) {
    SCOPED_TRACE(failing);
    double v = 0;
    EXPECT_EQ(quillrun_lua_session_event(h, failing, 0, &v, error, sizeof error), 1);
    EXPECT_TRUE(std::strstr(error, "budget") || std::strstr(error, "memory")) << error;
    double ok = 0;
    EXPECT_EQ(quillrun_lua_session_event(h, "ok", 0, &ok, error, sizeof error), 0) << error;
    // Expects 1, 2, 3, 4 over the rounds: a failed call neither resets the script's globals nor
    // uses up a count.
    EXPECT_EQ(ok, ++expected);
  }
  quillrun_lua_session_destroy(h);
}

}  // namespace
