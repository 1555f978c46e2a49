// The content manifest reader: typed member reads over the strict JSON document.
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "engine/json/json.h"
#include "engine/text/text.h"
#include "mods/content/android_content_mods.h"

namespace {

using engine::json::Value;
using M = AndroidContentMods;

// A member that cannot be read; the message names it with its path ("character.scale").
struct WrongMember {
  // ReadManifest hands this text to its caller unchanged as the failure message.
  std::string message;
};

// Throws instead of returning a status, so a wrong member can stop the read from any nesting
// depth. ReadManifest catches the exception. Because this never returns, the code after a check
// may rely on that check having passed.
[[noreturn]] void Wrong(const std::string& member, std::string_view what) {
  throw WrongMember{engine::Format("manifest member \"{0}\" must be {1}", member, what)};
}

// Pairs a JSON name with a pointer to its target, so one loop can read many members of the same
// type. The pointers refer to fields of the caller's spec, which is where the loop's writes land.
template <class T>
using Fields = std::initializer_list<std::pair<const char*, T*>>;

// The root object has an empty path, so "api" stays "api" without a leading dot, while "character"
// and "scale" give "character.scale".
std::string Join(const std::string& path, std::string_view name) {
  return path.empty() ? std::string(name) : path + "." + std::string(name);
}

// The members of one object; each read leaves its target alone when the member is absent or null.
class Members {
 public:
  // Keeps a reference to the object but its own copy of the path, so the parsed document must
  // outlive each Members made from it.
  Members(const Value& object, std::string path) : object_(object), path_(std::move(path)) {}

  // Folds absent and null into one nullptr result. The typed reads rely on this to leave the
  // target's earlier value in place.
  const Value* Get(std::string_view name) const {
    const Value* v = object_.Find(name);
    return v && !v->IsNull() ? v : nullptr;
  }
  std::string Path(std::string_view name) const { return Join(path_, name); }

  // An empty string counts as present: it sets the optional to "", which later code can tell from
  // a member left out.
  void Text(std::string_view name, std::optional<std::string>& out) const {
    if (const Value* v = Get(name)) out = ReadText(*v, Path(name));
  }
  void Int(std::string_view name, int32_t& out) const {
    if (const Value* v = Get(name)) {
      const int64_t i = ReadInteger(*v, Path(name));
      // The range is tested on the 64-bit value before narrowing, so 2147483648 is refused and not
      // wrapped to a negative number.
      if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        Wrong(Path(name), "a 32-bit integer");
      out = static_cast<int32_t>(i);
    }
  }
  void Long(std::string_view name, int64_t& out) const {
    if (const Value* v = Get(name)) out = ReadInteger(*v, Path(name));
  }
  void Float(std::string_view name, float& out) const {
    if (const Value* v = Get(name)) out = ReadFloat(*v, Path(name));
  }
  void Bool(std::string_view name, bool& out) const {
    if (const Value* v = Get(name)) {
      if (v->type() != Value::Type::Bool) Wrong(Path(name), "true or false");
      out = v->AsBool();
    }
  }
  // Reads a nested object into an optional. An empty object still sets the optional, so its
  // presence alone can be tested later.
  template <class T, class F>
  void Section(std::string_view name, std::optional<T>& out, F read) const {
    if (const Value* v = Get(name)) {
      if (v->type() != Value::Type::Object) Wrong(Path(name), "an object");
      T t;
      // The nested reader gets the longer path, so a wrong member two levels down is reported as,
      // say, "character.hat.scale".
      read(Members(*v, Path(name)), t);
      out = std::move(t);
    }
  }
  // An array whose entries may be null; `read` reads one present entry.
  template <class T, class F>
  void List(std::string_view name, std::optional<std::vector<std::optional<T>>>& out, F read) const {
    // An empty array yields a set optional holding an empty vector, unlike an absent member, which
    // leaves the optional as it was. Callers that need at least one entry must test for both.
    if (const Value* v = Get(name)) {
      if (v->type() != Value::Type::Array) Wrong(Path(name), "an array");
      std::vector<std::optional<T>> list;
      for (std::size_t i = 0; i < v->Size(); ++i) {
        const Value& item = v->At(i);
        if (item.IsNull()) {
          // A null keeps its place as an empty optional, so positions match the JSON: [null,
          // {...}] gives two entries, and the second is still reported as index 1. Users of the
          // list must test each entry before reading it.
          list.emplace_back();
          continue;
        }
        list.emplace_back(read(item, engine::Format("{0}[{1}]", Path(name), i)));
      }
      out = std::move(list);
    }
  }

  // The three Read functions are static and take the full path, so they also serve array entries,
  // which have an index and no member name.
  static std::string ReadText(const Value& v, const std::string& path) {
    if (v.type() != Value::Type::String) Wrong(path, "a string");
    return v.AsString();
  }
  // Accepts only values the parser typed as Int; no other number is rounded or converted here.
  static int64_t ReadInteger(const Value& v, const std::string& path) {
    if (v.type() != Value::Type::Int) Wrong(path, "an integer");
    return v.AsInt();
  }
  static float ReadFloat(const Value& v, const std::string& path) {
    if (!v.IsNumber()) Wrong(path, "a number");
    // Converting a double far outside the float range is undefined in C++, so the size is compared
    // with FLT_MAX (about 3.4e38) before the cast: 1e39 becomes infinity and -1e39 negative
    // infinity.
    const double d = v.AsDouble();
    // Beyond the float range is an infinity, which the number rule then refuses.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
      return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
  }

 private:
  const Value& object_;
  std::string path_;
};

// Turns a reader of members into the entry reader that List expects, adding the object check. T
// must be named by the caller, since it cannot be deduced from F. The reader is captured by copy,
// so the returned lambda does not depend on this call's argument.
template <class T, class F>
auto Objects(F read) {
  return [read](const Value& v, const std::string& path) {
    if (v.type() != Value::Type::Object) Wrong(path, "an object");
    T t;
    read(Members(v, path), t);
    return t;
  };
}

// Entry reader for lists of strings such as "hooks". List deals with null entries itself, so a
// null does not reach this.
std::string Texts(const Value& v, const std::string& path) {
  return Members::ReadText(v, path);
}

void ReadHat(const Members& m, M::HatSpec& h) {
  m.Text("bone", h.bone);
  m.Float("offsetX", h.offsetX);
  m.Float("offsetY", h.offsetY);
  m.Float("offsetZ", h.offsetZ);
  m.Float("scale", h.scale);
}

// Checks types only: a missing id or bundle leaves an empty optional and raises no error. The
// first wrong member in table order is the one reported, because its throw ends the read.
void ReadCharacter(const Members& m, M::CharacterSpec& c) {
  for (auto [name, field] : Fields<std::optional<std::string>>{{"id", &c.id},
                                                               {"name", &c.name},
                                                               {"description", &c.description},
                                                               {"bundle", &c.bundle},
                                                               {"model", &c.model},
                                                               {"walk", &c.walk},
                                                               {"idle", &c.idle},
                                                               {"run", &c.run},
                                                               {"jump", &c.jump},
                                                               {"surf", &c.surf},
                                                               {"surfboard", &c.surfboard},
                                                               {"portrait", &c.portrait}})
    m.Text(name, *field);
  m.Float("scale", c.scale);
  m.Section("hat", c.hat, ReadHat);
}

void ReadWeapon(const Members& m, M::WeaponSpec& w) {
  for (auto [name, field] : Fields<std::optional<std::string>>{{"id", &w.id},
                                                               {"name", &w.name},
                                                               {"description", &w.description},
                                                               {"effect", &w.effect},
                                                               {"icon", &w.icon},
                                                               {"lightningColor", &w.lightningColor},
                                                               {"soundClip", &w.soundClip}})
    m.Text(name, *field);
  // These targets are plain floats, so a member left out keeps the value the spec started with and
  // cannot be told apart afterwards from one written with that same value.
  for (auto [name, field] : Fields<float>{{"damage", &w.damage},
                                          {"cooldown", &w.cooldown},
                                          {"range", &w.range},
                                          {"chainRange", &w.chainRange},
                                          {"chainProc", &w.chainProc}})
    m.Float(name, *field);
  m.Int("bounces", w.bounces);
}

// Only the members named here are looked up; anything else in the object, an "id" included, is
// passed over without an error.
void ReadPassive(const Members& m, M::PassiveSpec& p) {
  m.Text("name", p.name);
  m.Text("description", p.description);
  // A wrong entry is reported with its position, for example "passive.perLevel[0].stat".
  m.List("perLevel", p.perLevel, Objects<M::PerLevelSpec>([](const Members& e, M::PerLevelSpec& s) {
           e.Text("stat", s.stat);
           e.Float("amount", s.amount);
         }));
}

void ReadItem(const Members& m, M::ItemSpec& i) {
  for (auto [name, field] : Fields<std::optional<std::string>>{{"id", &i.id},
                                                               {"name", &i.name},
                                                               {"description", &i.description},
                                                               {"icon", &i.icon},
                                                               {"rarity", &i.rarity}})
    m.Text(name, *field);
  m.Bool("inPool", i.inPool);
  m.Int("maxAmount", i.maxAmount);
  m.Int("maxAmountPerRun", i.maxAmountPerRun);
  // Entry objects are checked for type but not for completeness, so a bonus without "stat" arrives
  // with that optional empty.
  m.List("bonuses", i.bonuses, Objects<M::ItemBonusSpec>([](const Members& e, M::ItemBonusSpec& b) {
           e.Text("stat", b.stat);
           e.Text("mode", b.mode);
           e.Float("amount", b.amount);
         }));
  m.List("hooks", i.hooks, Texts);
}

void ReadMapObject(const Members& m, M::MapObjectSpec& o) {
  m.Text("prefab", o.prefab);
  m.Int("amount", o.amount);
  // Read by hand because the target is a vector of plain integers: List would let null entries
  // through, while here a null fails the type test and refuses the manifest.
  if (const Value* v = m.Get("stages")) {
    if (v->type() != Value::Type::Array) Wrong(m.Path("stages"), "an array of integers");
    std::vector<int32_t> stages;
    for (const Value& s : v->Items()) {
      // The type test comes first, so AsInt is called only on integer values. The error names the
      // whole array, not the position of the bad entry.
      if (s.type() != Value::Type::Int || s.AsInt() < std::numeric_limits<int32_t>::min() ||
          s.AsInt() > std::numeric_limits<int32_t>::max())
        Wrong(m.Path("stages"), "an array of 32-bit integers");
      stages.push_back(static_cast<int32_t>(s.AsInt()));
    }
    // Reached only when every entry has passed. An empty array also gets here and sets an empty
    // vector, which differs from "stages" being absent.
    o.stages = std::move(stages);
  }
  for (auto [name, field] : Fields<float>{{"scaleMin", &o.scaleMin},
                                          {"scaleMax", &o.scaleMax},
                                          {"checkRadius", &o.checkRadius},
                                          {"maxSlopeAngle", &o.maxSlopeAngle},
                                          {"upOffset", &o.upOffset}})
    m.Float(name, *field);
}

void ReadMap(const Members& m, M::MapSpec& s) {
  for (auto [name, field] : Fields<std::optional<std::string>>{{"id", &s.id},
                                                               {"name", &s.name},
                                                               {"description", &s.description},
                                                               {"icon", &s.icon},
                                                               {"groundTexture", &s.groundTexture},
                                                               {"wallTexture", &s.wallTexture},
                                                               {"bundle", &s.bundle},
                                                               {"base", &s.base}})
    m.Text(name, *field);
  m.List("hooks", s.hooks, Texts);
  // ReadMapObject runs once for each entry that is not null, with paths such as
  // "map.objects[1].amount".
  m.List("objects", s.objects, Objects<M::MapObjectSpec>(ReadMapObject));
  m.Int("tileGridSize", s.tileGridSize);
  for (auto [name, field] : Fields<float>{{"volatility", &s.volatility},
                                          {"slopeStrength", &s.slopeStrength},
                                          {"flatMapBias", &s.flatMapBias},
                                          {"stageDuration", &s.stageDuration},
                                          {"noiseScale", &s.noiseScale},
                                          {"heightMultiplier", &s.heightMultiplier},
                                          {"mapScale", &s.mapScale}})
    m.Float(name, *field);
}

}  // namespace

// Has three outcomes: a failure for bad JSON or a wrong member, a success holding no manifest when
// the document is null, and a success holding the manifest. Callers must test both the result and
// the optional. Which members are required is left to the caller; only types and number ranges are
// settled here.
engine::Result<std::optional<AndroidContentMods::Manifest>> AndroidContentMods::ReadManifest(
    std::string_view utf8) {
  using R = engine::Result<std::optional<Manifest>>;
  auto doc = engine::json::Parse(utf8, "manifest.json");
  if (!doc) return doc.error();
  // Must come before the object test, which would otherwise turn a null document into a failure.
  if (doc->IsNull()) return std::optional<Manifest>();
  if (doc->type() != Value::Type::Object) return R::Fail("manifest.json must hold an object");
  // Keeps WrongMember inside this function, so callers see only a Result. Other exception types
  // are not caught.
  try {
    // Refers into `doc`, which is declared outside the try block and so outlives every nested
    // Members.
    const Members m(*doc, "");
    Manifest manifest;
    m.Int("api", manifest.api);
    m.Text("kind", manifest.kind);
    m.Text("id", manifest.id);
    m.List("files", manifest.files, Objects<FileSpec>([](const Members& e, FileSpec& f) {
             e.Text("path", f.path);
             e.Text("sha256", f.sha256);
             // Read as 64 bits with no lower bound, so zero and negative sizes pass here; the
             // archive installer refuses sizes below 1 itself.
             e.Long("size", f.size);
           }));
    // Each section is read if present, without comparing it with "kind" or with the others, so a
    // manifest may carry several sections or none.
    m.Section("character", manifest.character, ReadCharacter);
    m.Section("weapon", manifest.weapon, ReadWeapon);
    m.Section("passive", manifest.passive, ReadPassive);
    m.Section("item", manifest.item, ReadItem);
    m.Section("map", manifest.map, ReadMap);
    return std::optional<Manifest>(std::move(manifest));
  } catch (const WrongMember& e) {
    return R::Fail(e.message);
  }
}
