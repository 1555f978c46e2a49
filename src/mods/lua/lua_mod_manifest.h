#pragma once
// The manifest of a Lua stat mod ("manifest.json"), read by the stat-mod loader and the importer.
// Members are matched by exact name, others are ignored, and absent (or null) members keep their
// defaults. A member of the wrong type, an api outside a 32-bit integer, a repeated member or
// malformed JSON is an error that names it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

struct LuaModManifest {
  std::optional<std::string> id;
  int32_t api = 0;                                // 1 one hook, 2 a list of hooks, 3 a content package
  bool enabled = false;                           // the enable state when none is stored
  std::optional<std::string> hook;                // api 1
  std::optional<std::string> refresh;             // absent, or "level_up" (api 2)
  std::optional<std::vector<std::string>> hooks;  // api 2

  bool RefreshesAtLevelUp() const { return refresh && *refresh == "level_up"; }
  // The hooks in order: api 1's one hook, api 2's list.
  std::vector<std::string> HookList() const;
};

// None when the document is JSON null (a manifest that parses to nothing).
engine::Result<std::optional<LuaModManifest>> ParseLuaModManifest(std::string_view text);
