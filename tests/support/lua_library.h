#pragma once
// Test programs live below the build folder, not beside the game, so they point the binding at the
// scripting library the build made (header-only: it needs the test program's QUILLRUN_BINARY_DIR).
#include <string>

#include "mods/lua/quillrun_lua_binding.h"

namespace testsupport {

inline std::string BuiltLuaLibrary() {
  return std::string(QUILLRUN_BINARY_DIR) + "/libquillrun_lua.so";
}
// The same library built without quillrun_lua_session_map_enemy, as an older build would be.
inline std::string PartialLuaLibrary() {
  return std::string(QUILLRUN_BINARY_DIR) + "/tests/libquillrun_lua_without_map_enemy.so";
}
inline void UseBuiltLuaLibrary() {
  QuillrunLua::UseLibrary(BuiltLuaLibrary());
}

}  // namespace testsupport
