/*
 * Reads manifest text into a LuaModManifest in one pass over its members, checking JSON types and
 * the range of api. Whether the members fit together is not checked: a manifest with api 7 or
 * without an id still parses.
 */
#include "mods/lua/lua_mod_manifest.h"

#include <limits>

#include "engine/json/json.h"
#include "engine/text/text.h"

namespace {

using engine::json::Value;

engine::Error Wrong(std::string_view member, std::string_view what) {
  return engine::Error{1, engine::Format("manifest member \"{0}\" must be {1}", member, what)};
}

}  // namespace

std::vector<std::string> LuaModManifest::HookList() const {
  // Api 1 ignores a `hooks` list even when the manifest has one; any other api ignores `hook`.
  if (api == 1) return hook ? std::vector<std::string>{*hook} : std::vector<std::string>{};
  return hooks.value_or(std::vector<std::string>{});
}

engine::Result<std::optional<LuaModManifest>> ParseLuaModManifest(std::string_view text) {
  using R = engine::Result<std::optional<LuaModManifest>>;
  auto doc = engine::json::Parse(text, "manifest.json");
  if (!doc) return doc.error();
  if (doc->IsNull()) return std::optional<LuaModManifest>();
  if (doc->type() != Value::Type::Object) return R::Fail("manifest.json must hold an object");
  LuaModManifest m;
  for (const auto& [name, v] : doc->Members()) {
    // Skipped before the type checks, so "hook": null leaves the optional empty and "api": null
    // leaves 0.
    if (v.IsNull()) continue;
    if (name == "id" || name == "hook" || name == "refresh") {
      if (v.type() != Value::Type::String) return Wrong(name, "a string");
      (name == "id" ? m.id : name == "hook" ? m.hook : m.refresh) = v.AsString();
    } else if (name == "api") {
      if (v.type() != Value::Type::Int) return Wrong(name, "an integer");
      // The range is tested before the cast, because narrowing 4294967297 would give 1 and pass
      // for api 1.
      if (v.AsInt() < std::numeric_limits<int32_t>::min() || v.AsInt() > std::numeric_limits<int32_t>::max())
        return Wrong(name, "a 32-bit integer");
      m.api = static_cast<int32_t>(v.AsInt());
    } else if (name == "enabled") {
      if (v.type() != Value::Type::Bool) return Wrong(name, "true or false");
      m.enabled = v.AsBool();
    } else if (name == "hooks") {
      if (v.type() != Value::Type::Array) return Wrong(name, "an array of strings");
      // An empty array still sets `hooks`, to a list without entries, unlike an absent member.
      std::vector<std::string> list;
      for (const Value& item : v.Items()) {
        if (item.type() != Value::Type::String) return Wrong(name, "an array of strings");
        list.push_back(item.AsString());
      }
      m.hooks = std::move(list);
    }
  }
  return std::optional<LuaModManifest>(std::move(m));
}
