// The game's binding of the scripting library: every entry point reaches the library, and a missing
// library or entry point fails only the calls that need it, saying what is missing.
#include "mods/lua/quillrun_lua_binding.h"

#include <gtest/gtest.h>

#include <string>

#include "support/lua_library.h"

namespace {

// Drives the static QuillrunLua calls and a QuillrunLuaSession against three library choices: the
// built one, a partial one and a path with nothing behind it. The sessions run functions that
// mostly echo one input field, so an output slot can be traced back to the field or constant that
// filled it. Which library is loaded is static state that outlives a test, so each test picks its
// own and the fixture puts the built one back.
const char* kScript = R"lua(
function stack_changed(a) return a.input + 1 end
function spawn_scale(a) return a.stage * 2 end
function tick(a) return a.level, a.hp end
function pre_attack(a) return a.target_health end
function on_hit(a) return a.damage, 1, 2, 3, 4 end
function enemy_killed(a) return a.stacks, 0, 5, 6 end
function player_damaged(a) return a.damage end
function before_player_damage(a) return 0.5 end
function attack(a) return #a.enemy end
)lua";

class LuaBinding : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so the partial or absent library picked by one test cannot
  // leak into the next.
  void TearDown() override { testsupport::UseBuiltLuaLibrary(); }
};

TEST_F(LuaBinding, EveryEntryPointReachesTheLibrary) {
  testsupport::UseBuiltLuaLibrary();
  double v = -1;
  LuaCall eval = QuillrunLua::Eval("return 2.5", v);
  ASSERT_TRUE(eval.ok()) << eval.error;
  EXPECT_EQ(v, 2.5);
  double values[3] = {9, 9, 9};
  ASSERT_TRUE(QuillrunLua::EvalValues("return 1, 2, 3", 3, values).ok());
  EXPECT_EQ(values[2], 3);
  // The array still holds 1, 2, 3 from the call before, so a 0 in the first slot proves that the
  // failed call cleared it.
  LuaCall bad = QuillrunLua::EvalValues("return 1, 2", 3, values);
  EXPECT_EQ(bad.status, LuaCall::kFailed);
  EXPECT_EQ(values[0], 0) << "outputs are zeroed before the call";
  EXPECT_NE(bad.error.find("expected 3"), std::string::npos) << bad.error;

  auto session = QuillrunLuaSession::Create(kScript);
  ASSERT_TRUE(session) << session.message();
  QuillrunLuaSession& s = *session;
  double one = 0;
  EXPECT_TRUE(s.Event("stack_changed", 4, one).ok());
  EXPECT_EQ(one, 5);
  // An absent handler has its own result, apart from an error, and leaves the session fit for the
  // calls below.
  EXPECT_TRUE(s.Event("no_such_event", 4, one).noHandler());
  EXPECT_TRUE(s.MapEnemy("spawn_scale", 3, "Bat", one).ok());
  EXPECT_EQ(one, 6);
  // tick returns two values for three slots: 7 and 40 come first and the uninitialised third must
  // come back as 0, whereas EvalValues above fails on such a shortage.
  double three[3];
  EXPECT_TRUE(s.TickContext({.hp = 40, .level = 7}, three).ok());
  EXPECT_EQ(three[0], 7);
  EXPECT_EQ(three[1], 40);
  EXPECT_EQ(three[2], 0);
  EXPECT_TRUE(s.PreAttack({.targetHealth = 12}, one).ok());
  EXPECT_EQ(one, 12);
  double five[5];
  EXPECT_TRUE(s.OnHitActions({.damage = 8}, five).ok());
  EXPECT_EQ(five[0], 8);
  EXPECT_EQ(five[4], 4);
  double four[4];
  EXPECT_TRUE(s.EnemyKilledActions({.stacks = 3}, four).ok());
  EXPECT_EQ(four[0], 3);
  EXPECT_EQ(four[3], 6);
  // The after flag picks the handler: true runs player_damaged, which echoes 11, and false runs
  // before_player_damage, which returns 0.5.
  EXPECT_TRUE(s.PlayerDamage({.after = true, .damage = 11}, one).ok());
  EXPECT_EQ(one, 11);
  EXPECT_TRUE(s.PlayerDamage({.after = false, .damage = 11}, one).ok());
  EXPECT_EQ(one, 0.5);
  EXPECT_TRUE(s.WeaponAttack({.enemy = "Skeleton"}, one).ok());
  EXPECT_EQ(one, 8);

  auto broken = QuillrunLuaSession::Create("return 1 +");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.message().find("script:1:"), std::string::npos) << broken.message();

  // s refers to the object inside session, so the move empties that one; a call on it must fail
  // cleanly instead of using the handle that moved now owns.
  QuillrunLuaSession moved = std::move(s);
  EXPECT_FALSE(s.valid());
  EXPECT_TRUE(moved.valid());
  EXPECT_FALSE(s.Event("stack_changed", 1, one).ok());
}

TEST_F(LuaBinding, AnOlderLibraryServesWhatItHas) {
  QuillrunLua::UseLibrary(testsupport::PartialLuaLibrary());
  auto session = QuillrunLuaSession::Create(kScript);
  ASSERT_TRUE(session) << session.message();
  double v = 0;
  LuaCall missing = session->MapEnemy("spawn_scale", 1, "Bat", v);
  EXPECT_EQ(missing.status, LuaCall::kFailed);
  EXPECT_NE(missing.error.find("quillrun_lua_session_map_enemy"), std::string::npos) << missing.error;
  EXPECT_TRUE(session->Event("stack_changed", 1, v).ok());
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(session->MapEnemy("spawn_scale", 1, "Bat", v).ok()) << "and again, every time";
  EXPECT_TRUE(QuillrunLua::Eval("return 1", v).ok());
}

TEST_F(LuaBinding, WithoutTheLibraryEveryCallFailsSayingSo) {
  QuillrunLua::UseLibrary(std::string(QUILLRUN_BINARY_DIR) + "/no-such-libquillrun_lua.so");
  double v = 7;
  double values[2];
  // The second pass shows that a failed load is reported again by later calls, not just by the
  // first one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    LuaCall eval = QuillrunLua::Eval("return 1", v);
    EXPECT_FALSE(eval.ok());
    EXPECT_NE(eval.error.find("Cannot load library"), std::string::npos) << eval.error;
    EXPECT_NE(eval.error.find("no-such-libquillrun_lua.so"), std::string::npos) << eval.error;
    EXPECT_FALSE(QuillrunLua::EvalValues("return 1, 2", 2, values).ok());
    auto session = QuillrunLuaSession::Create("x = 1");
    ASSERT_FALSE(session);
    EXPECT_NE(session.message().find("Cannot load library"), std::string::npos);
  }
}

}  // namespace
