// Seeded mutations of the shipped content, one number per load: made non-finite, out of range,
// negated, of the wrong type, or the file cut short. The loader must never crash, every refusal
// must name the file, the record and the field, and no value outside its field's range may load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "engine/json/json.h"
#include "engine/text/text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::json::Value;

const fs::path kContent = fs::path(QUILLRUN_SOURCE_DIR) / "content";

// The registry's files.
const char* const kFiles[] = {"achievements.json", "passives.json", "weapons.json",    "tomes.json",
                              "items.json",        "enemies.json",  "maps.json",       "characters.json",
                              "hats.json",         "skins.json",    "shop_items.json", "encounters.json",
                              "music.json"};

// Fields that are times, sizes, speeds, counts, levels or multipliers in the game: never below 0.
const std::set<std::string, std::less<>> kNeverNegative = {
    "attackDuration",
    "colliderHeight",
    "colliderRadius",
    "creditCost",
    "despawnTime",
    "hp",
    "mass",
    "maxAmount",
    "maxLevel",
    "numChestsMultiplier",
    "numShrinesMultiplier",
    "numShrinesPotsAndOtherMultiplier",
    "projectileSpeed",
    "projectiles",
    "speed",
    "stageDuration",
    "xp",
    "maxStageCompatibility",
    "teleportCooldown",
    "maxSuckTime",
    "knockbackResistance",
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where a number sits: its record (named as the loader names it) and the record's top-level field.
struct Spot {
  std::size_t record = 0;
  std::string recordName;  // 'id', or #index without an id
  std::string field;
  double value = 0;
};

// Copies `v` with the `target`-th number (depth first) replaced by `with`; `spots` lists them all.
Value Rebuild(const Value& v, int& counter, int target, const Value& with, std::vector<Spot>* spots,
              Spot at) {
  switch (v.type()) {
    case Value::Type::Int:
    case Value::Type::Float:
    case Value::Type::Double: {
      at.value = v.AsDouble();
      if (spots) spots->push_back(at);
      return counter++ == target ? with : v;
    }
    case Value::Type::Array: {
      Value out = Value::Array();
      for (std::size_t i = 0; i < v.Size(); ++i)
        out.Append(Rebuild(v.At(i), counter, target, with, spots, at));
      return out;
    }
    case Value::Type::Object: {
      Value out = Value::Object();
      for (const auto& [key, member] : v.Members()) {
        Spot inner = at;
        if (inner.field.empty()) inner.field = key;
        out.Set(key, Rebuild(member, counter, target, with, spots, inner));
      }
      return out;
    }
    default:
      return v;
  }
}

Value RebuildList(const Value& list, int target, const Value& with, std::vector<Spot>* spots) {
  Value out = Value::Array();
  int counter = 0;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    Spot at;
    at.record = i;
    at.recordName = engine::Format("#{0}", i);
    const Value& record = list.At(i);
    if (record.type() == Value::Type::Object) {
      const Value* id = record.Find("id");
      if (id && id->type() == Value::Type::String) at.recordName = "'" + id->AsString() + "'";
    }
    out.Append(Rebuild(record, counter, target, with, spots, at));
  }
  return out;
}

struct Mutation {
  const char* name;
  std::string (*text)(double original);
  bool mustRefuse;             // whatever the field
  bool refuseIfNeverNegative;  // when the field is never negative and the original above 0
};

const Mutation kMutations[] = {
    {"infinite", [](double) { return std::string("1e400"); }, true, false},
    {"minus infinite", [](double) { return std::string("-1e400"); }, true, false},
    {"beyond float", [](double) { return std::string("3.5e39"); }, true, false},
    {"beyond int", [](double) { return std::string("2147483648"); }, false, false},
    {"negated", [](double v) { return engine::json::FormatDouble(-v); }, false, true},
    {"a text", [](double) { return std::string("\"7\""); }, true, false},
    {"a list", [](double) { return std::string("[1]"); }, true, false},
};

TEST(ContentFuzz, SeededMutationsAreRefusedByNameOrStayInRange) {
  DataServices::Reset();
  testsupport::TempFolder folder;
  const fs::path root = folder.path();
  fs::create_directories(root / "data");
  for (const auto& entry : fs::directory_iterator(kContent / "data"))
    fs::copy_file(entry.path(), root / "data" / entry.path().filename());

  std::mt19937 random(9117);
  int refused = 0;
  constexpr int kRounds = 320;
  for (int round = 0; round < kRounds; ++round) {
    const std::string file = kFiles[random() % std::size(kFiles)];
    SCOPED_TRACE(engine::Format("round {0}: {1}", round, file));
    const std::string original = ReadFile(kContent / "data" / file);
    auto parsed = engine::json::Parse(original);
    ASSERT_TRUE(parsed) << parsed.message();
    std::vector<Spot> spots;
    RebuildList(*parsed, -1, Value(), &spots);
    if (spots.empty()) continue;

    std::string text;
    std::string what;
    bool mustRefuse = false;
    const Spot* spot = nullptr;
    if (random() % 8 == 0) {
      // Cut short anywhere inside the file.
      text = original.substr(0, random() % original.size());
      what = "truncated";
      mustRefuse = true;
    } else {
      const int target = static_cast<int>(random() % spots.size());
      spot = &spots[static_cast<std::size_t>(target)];
      const Mutation& m = kMutations[random() % std::size(kMutations)];
      what = engine::Format("{0} at {1} {2}", m.name, spot->recordName, spot->field);
      const std::string marker = "\"@@MUTATION@@\"";
      text = engine::json::WriteSave(RebuildList(*parsed, target, Value::String("@@MUTATION@@"), nullptr));
      const std::size_t at = text.find(marker);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, marker.size(), m.text(spot->value));
      mustRefuse = m.mustRefuse ||
                   (m.refuseIfNeverNegative && spot->value > 0 && kNeverNegative.contains(spot->field));
    }
    SCOPED_TRACE(what);
    std::ofstream(root / "data" / file, std::ios::binary | std::ios::trunc) << text;
    DataManager registry;
    const engine::Status status = registry.LoadContent(root);
    std::ofstream(root / "data" / file, std::ios::binary | std::ios::trunc) << original;
    if (mustRefuse) {
      EXPECT_FALSE(status.ok()) << "loaded";
    }
    if (status.ok()) continue;
    ++refused;
    const std::string message = status.message();
    EXPECT_TRUE(message.starts_with("data/" + file)) << message;
    if (spot) {
      EXPECT_NE(message.find("record " + spot->recordName), std::string::npos) << message;
      EXPECT_NE(message.find("field '" + spot->field), std::string::npos) << message;
    }
  }
  EXPECT_GT(refused, kRounds / 2);
  // The untouched copy still loads.
  DataManager registry;
  EXPECT_TRUE(registry.LoadContent(root).ok());
}

}  // namespace
