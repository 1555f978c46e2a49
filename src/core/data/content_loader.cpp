// Reads the authored data under content/data/ into the registry's lists.
//
// Every file is a JSON array of records. Each record names its id in "id" (an enum member name,
// or an internal name for achievements) and may set any field of its asset; fields it leaves out
// keep the asset's defaults. Anything the loader cannot use stops the boot with one line naming
// the file, the record and the field: an unknown field, a wrong type, an unknown enum member, a
// reference to a record that does not exist, a duplicate id.
//
// Index: [Errors] [Field readers] [Records] [Files]
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/music_track.h"
#include "core/util/my_color_utility.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"

using engine::Format;
using engine::json::Value;

namespace {

// ---- [Errors] ---------------------------------------------------------------------------------

// Thrown inside the loader only; LoadContent turns it into a Status.
struct ContentError {
  // The complete line to show, already naming the file and, where one is at fault, the record and
  // field; LoadContent passes it on unchanged.
  std::string message;
};

// The phrases carry their article because they are put straight after "found" in a message. The
// three number types share one phrase, since the author of a JSON file sees no difference between
// them.
const char* TypeName(Value::Type t) {
  switch (t) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return "a boolean";
    case Value::Type::Int:
    case Value::Type::Float:
    case Value::Type::Double: return "a number";
    case Value::Type::String: return "a text";
    case Value::Type::Array: return "a list";
    case Value::Type::Object: return "an object";
  }
  return "a value";
}

// Records already read, by kind, for references between files.
struct Catalog {
  // The maps hold the same shared objects as the lists in Content, so a reference resolved here
  // points at the record itself, not at a copy. ReadAll fills each map once that kind's whole file
  // has been read, so a record can refer only to kinds read before its own.
  std::unordered_map<std::string, std::shared_ptr<MyAchievement>> achievements;
  std::unordered_map<std::string, std::shared_ptr<PassiveData>> passives;
  std::map<EWeapon, std::shared_ptr<WeaponData>> weapons;
  std::map<EEnemy, std::shared_ptr<EnemyData>> enemies;
};

// ---- [Field readers] --------------------------------------------------------------------------

// Fields that can only be 0 or more in the game's own terms (times, distances, sizes, speeds,
// counts, levels, chances and multipliers), whichever file they appear in: a negated value there is
// a typo the game would act on (a negative shrine multiplier, a negative pickup range).
const std::set<std::string_view, std::less<>> kNonNegativeFields = {
    "attackDuration",
    "burstTime",
    "colliderHeight",
    "colliderRadius",
    "colliderWidth",
    "critChance",
    "damage",
    "despawnTime",
    "endCooldown",
    "knockbackResistance",
    "mass",
    "maxAmount",
    "maxAmountPerRun",
    "maxDuration",
    "maxLevel",
    "maxSizeMultiplier",
    "maxStayAtDistance",
    "maxSuckTime",
    "minBurstInterval",
    "minStage",
    "minStayAtDistance",
    "numChestsMultiplier",
    "numQuestsRequiredForVisibilityInCharacterSelection",
    "numShrinesMultiplier",
    "numShrinesPotsAndOtherMultiplier",
    "procCoefficient",
    "projectileBounces",
    "projectileSpeed",
    "projectiles",
    "shield",
    "spawnProjectileRange",
    "speed",
    "stageDuration",
    "teleportCooldown",
    "xp",
};

// One JSON object while its reader function runs. Read, Require and Raw note each field name they
// are asked for, the Convert overloads turn the value into the field's type or throw, and Finish
// compares the noted names with those in the object. It keeps references to the JSON value and the
// catalog, so it must not outlive either.
class Record {
 public:
  Record(std::string file, const Value& value, const Catalog& catalog, std::size_t index)
      : file_(std::move(file)), value_(value), catalog_(catalog) {
    // The position serves as the name until the id is known, so a record that is no object, or has
    // no usable id, can still be found in its file.
    name_ = Format("#{0}", index);
    if (value_.type() != Value::Type::Object)
      throw ContentError{Format("{0}: record {1}: expected an object, found {2}", file_, name_, TypeName(value_.type()))};
    // An id of the wrong type is not reported here: the name stays "#2", say, and the later read
    // of "id" fails with the proper message.
    if (const Value* id = value_.Find("id"); id && id->type() == Value::Type::String) name_ = "'" + id->AsString() + "'";
  }

  // Throws in every case, so callers go on after a failed check without an else branch. The third
  // record of the items file without an id gives "data/items.json: record #2: field 'id':
  // missing".
  [[noreturn]] void Fail(std::string_view field, const std::string& what) const {
    throw ContentError{Format("{0}: record {1}: field '{2}': {3}", file_, name_, field, what)};
  }

  // The record's id, read as an enum member.
  template <engine::NamedEnum E>
  E Id() {
    // The zero value never leaves this function: either Read replaces it or Fail throws.
    E id{};
    if (!Read("id", id)) Fail("id", "missing");
    return id;
  }
  // The same id as plain text, from which readers build their default asset paths and localization
  // keys. Reading "id" both as an enum member and as text is fine, because the noted names form a
  // set.
  std::string IdText() {
    std::string id;
    if (!Read("id", id)) Fail("id", "missing");
    if (id.empty()) Fail("id", "empty");
    return id;
  }

  // Optional field: leaves `out` alone when absent.
  template <class T>
  bool Read(std::string_view field, T& out) {
    // Noted before the lookup and whether or not the field is there, so the set holds what the
    // reader knows, not what the record contains.
    used_.insert(std::string(field));
    const Value* v = value_.Find(field);
    if (v == nullptr) return false;
    Convert(field, *v, out);
    // Only plain int and float fields read through here get the range check. Values inside lists
    // and nested objects go to Convert directly and are not compared with the set, so their
    // readers check ranges themselves. A "speed" of 0 passes, one of -2 fails.
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
      if (out < 0 && kNonNegativeFields.contains(field)) Fail(field, "expected a number of 0 or more");
    }
    return true;
  }
  template <class T>
  void Require(std::string_view field, T& out) {
    if (!Read(field, out)) Fail(field, "missing");
  }

  // Every field must have been read: a misspelt name would otherwise silently keep a default.
  void Finish() const {
    // Must run after the reader has asked for all its fields, or a valid one would be refused as
    // unknown. It sees top-level names only; a nested object's names are checked by the code that
    // walks it.
    for (const auto& [key, v] : value_.Members())
      if (!used_.contains(key)) Fail(key, "unknown field");
  }

  // Hands out the unconverted value, or null when the field is absent, for lists whose entries
  // need a walk of their own, such as "stages" or "offers". The field counts as read from here on,
  // so checking the type and everything inside is up to the caller.
  const Value* Raw(std::string_view field) {
    used_.insert(std::string(field));
    return value_.Find(field);
  }

  // ---- conversions ----
  void Convert(std::string_view f, const Value& v, bool& out) const {
    if (v.type() != Value::Type::Bool) Fail(f, Format("expected true or false, found {0}", TypeName(v.type())));
    out = v.AsBool();
  }
  void Convert(std::string_view f, const Value& v, int& out) const {
    // A value the parser typed as Float or Double is refused here rather than truncated.
    if (v.type() != Value::Type::Int) Fail(f, Format("expected a whole number, found {0}", TypeName(v.type())));
    // Compared before the cast, because the JSON integer can be wider than an int: 3000000000 lies
    // above 2147483647 and would otherwise arrive as a different number.
    if (v.AsInt() < INT32_MIN || v.AsInt() > INT32_MAX) Fail(f, "number out of range");
    out = static_cast<int>(v.AsInt());
  }
  void Convert(std::string_view f, const Value& v, float& out) const {
    if (!v.IsNumber()) Fail(f, Format("expected a number, found {0}", TypeName(v.type())));
    out = static_cast<float>(v.AsDouble());
    // A valid double can still be too large for a float: 1e39 exceeds the float limit of about
    // 3.4e38, turns infinite in the cast above and is refused here.
    if (!std::isfinite(out)) Fail(f, "number out of range");
  }
  void Convert(std::string_view f, const Value& v, std::string& out) const {
    if (v.type() != Value::Type::String) Fail(f, Format("expected a text, found {0}", TypeName(v.type())));
    out = v.AsString();
  }
  // Serves every named enum except EMap, whose own non-template overload below is preferred. The
  // enum's type name goes into the message, so the author learns which set of names the field
  // expects.
  template <engine::NamedEnum E>
  void Convert(std::string_view f, const Value& v, E& out) const {
    if (v.type() != Value::Type::String)
      Fail(f, Format("expected a {0} name, found {1}", engine::EnumTypeName<E>(), TypeName(v.type())));
    const auto parsed = engine::ParseEnumExact<E>(v.AsString());
    if (!parsed) Fail(f, Format("unknown {0} '{1}'", engine::EnumTypeName<E>(), v.AsString()));
    out = *parsed;
  }
  // Map sets are a list of map names.
  void Convert(std::string_view f, const Value& v, EMap& out) const {
    // A single name is accepted as well as a list. This branch also converts the elements of a
    // list, because the loop below calls this same overload for each of them.
    if (v.type() == Value::Type::String) {
      const auto parsed = engine::ParseEnumExact<EMap>(v.AsString());
      if (!parsed) Fail(f, Format("unknown EMap '{0}'", v.AsString()));
      out = *parsed;
      return;
    }
    if (v.type() != Value::Type::Array) Fail(f, Format("expected a list of EMap names, found {0}", TypeName(v.type())));
    EMap set = EMap::None;
    for (std::size_t i = 0; i < v.Size(); ++i) {
      EMap one = EMap::None;
      Convert(Format("{0}[{1}]", f, i), v.At(i), one);
      // The names are joined as bits, so two names give a value holding both, a name given twice
      // changes nothing, and an empty list gives None.
      set |= one;
    }
    out = set;
  }
  void Convert(std::string_view f, const Value& v, engine::Vector3& out) const {
    if (v.type() != Value::Type::Array || v.Size() != 3) Fail(f, "expected [x, y, z]");
    float c[3];
    // Each component goes through the float conversion, so a text or an out-of-range number inside
    // the list stops the load too; the message then names the whole field, without an index.
    for (std::size_t i = 0; i < 3; ++i) Convert(f, v.At(i), c[i]);
    out = engine::Vector3(c[0], c[1], c[2]);
  }
  void Convert(std::string_view f, const Value& v, engine::Color& out) const {
    std::string text;
    Convert(f, v, text);
    const auto parsed = color_detail::ParseHex(text);
    if (!parsed) Fail(f, Format("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found '{0}'", text));
    out = *parsed;
  }
  void Convert(std::string_view f, const Value& v, LocalizedText& out) const {
    // "Table/KEY".
    std::string text;
    Convert(f, v, text);
    // Splits at the first slash: "Items/KEY" has it at index 5, giving the table "Items" and the
    // key "KEY". Any later slash stays in the key. A slash at either end would leave the table or
    // the key empty and is refused.
    const auto slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size())
      Fail(f, Format("expected \"Table/KEY\", found '{0}'", text));
    out = LocalizedText{text.substr(0, slash), text.substr(slash + 1)};
  }
  void Convert(std::string_view f, const Value& v, LocalizationKey& out) const {
    // {"key": "who", "value": "Table/KEY"}
    if (v.type() != Value::Type::Object) Fail(f, "expected {\"key\", \"value\"}");
    // Flags record which members were present, because a member left at its default cannot be told
    // from one that was never given. They are tested after the walk, so the order of the members
    // in the file does not matter.
    bool hasKey = false, hasValue = false;
    for (const auto& [key, member] : v.Members()) {
      const std::string path = Format("{0}.{1}", f, key);
      if (key == "key") {
        Convert(path, member, out.key);
        if (out.key.empty()) Fail(path, "empty");
        hasKey = true;
      } else if (key == "value") {
        Convert(path, member, out.localizedValue);
        hasValue = true;
      } else {
        Fail(path, "unknown field");
      }
    }
    if (!hasKey) Fail(Format("{0}.key", f), "missing");
    if (!hasValue) Fail(Format("{0}.value", f), "missing");
  }
  void Convert(std::string_view f, const Value& v, StatModifierPtr& out) const {
    if (v.type() != Value::Type::Object) Fail(f, "expected {\"stat\", \"type\", \"value\"}");
    // A fresh modifier for every entry, so no two records share one and a change to one cannot
    // reach another.
    auto m = std::make_shared<StatModifier>();
    bool hasStat = false, hasValue = false;
    for (const auto& [key, member] : v.Members()) {
      const std::string path = Format("{0}.{1}", f, key);
      if (key == "stat") {
        Convert(path, member, m->stat);
        hasStat = true;
      } else if (key == "type") {
        // "type" is the one optional member: without it the modifier keeps StatModifier's own
        // default, while a stat or value left out is an error.
        Convert(path, member, m->modifyType);
      } else if (key == "value") {
        Convert(path, member, m->modification);
        hasValue = true;
      } else {
        Fail(path, "unknown field");
      }
    }
    if (!hasStat) Fail(Format("{0}.stat", f), "missing");
    if (!hasValue) Fail(Format("{0}.value", f), "missing");
    out = std::move(m);
  }
  void Convert(std::string_view f, const Value& v, StatCategoryRatio& out) const {
    if (v.type() != Value::Type::Object) Fail(f, "expected {\"category\", \"value\"}");
    bool hasCategory = false;
    for (const auto& [key, member] : v.Members()) {
      const std::string path = Format("{0}.{1}", f, key);
      if (key == "category") {
        Convert(path, member, out.category);
        hasCategory = true;
      } else if (key == "value") {
        // Unlike in a stat modifier, "value" may be left out here and then keeps the default of
        // StatCategoryRatio; only the category is demanded.
        Convert(path, member, out.value);
      } else {
        Fail(path, "unknown field");
      }
    }
    if (!hasCategory) Fail(Format("{0}.category", f), "missing");
  }
  void Convert(std::string_view f, const Value& v, std::shared_ptr<MyAchievement>& out) const {
    std::string name;
    Convert(f, v, name);
    // The lookup finds only records already in the catalog, which is why ReadAll loads
    // achievements first. The field then shares the achievement with every other record that names
    // it.
    const auto it = catalog_.achievements.find(name);
    if (it == catalog_.achievements.end()) Fail(f, Format("unknown achievement '{0}'", name));
    out = it->second;
  }
  void Convert(std::string_view f, const Value& v, std::shared_ptr<PassiveData>& out) const {
    std::string name;
    Convert(f, v, name);
    const auto it = catalog_.passives.find(name);
    if (it == catalog_.passives.end()) Fail(f, Format("unknown passive '{0}'", name));
    out = it->second;
  }
  void Convert(std::string_view f, const Value& v, std::shared_ptr<WeaponData>& out) const {
    EWeapon id = EWeapon::None;
    Convert(f, v, id);
    const auto it = catalog_.weapons.find(id);
    // Two different mistakes get two messages: a name that is no EWeapon member already failed in
    // the conversion above, while this one is a valid member for which the weapons file has no
    // entry.
    if (it == catalog_.weapons.end()) Fail(f, Format("weapon '{0}' has no record", v.AsString()));
    out = it->second;
  }
  void Convert(std::string_view f, const Value& v, std::shared_ptr<EnemyData>& out) const {
    // Only a starting value: the conversion on the next line either replaces it or throws, so a
    // bad name never turns into this enemy.
    EEnemy id = EEnemy::Skeleton;
    Convert(f, v, id);
    const auto it = catalog_.enemies.find(id);
    if (it == catalog_.enemies.end()) Fail(f, Format("enemy '{0}' has no record", v.AsString()));
    out = it->second;
  }
  template <class T>
  void Convert(std::string_view f, const Value& v, std::vector<T>& out) const {
    if (v.type() != Value::Type::Array) Fail(f, Format("expected a list, found {0}", TypeName(v.type())));
    // The entries are built in a separate list that then replaces the old one. An authored list
    // therefore takes the place of a default list and is never appended to it, and an empty list
    // clears the default. A bad third entry of "musicTracks" is reported as "musicTracks[2]".
    std::vector<T> items(v.Size());
    for (std::size_t i = 0; i < v.Size(); ++i) Convert(Format("{0}[{1}]", f, i), v.At(i), items[i]);
    out = std::move(items);
  }
  template <class T>
  void Convert(std::string_view f, const Value& v, std::optional<T>& out) const {
    // An optional is filled only when the field is present, so its reader can tell "not given"
    // from "given but empty". The inner conversion does all the checking.
    T inner{};
    Convert(f, v, inner);
    out = std::move(inner);
  }

  const std::string& file() const { return file_; }
  const std::string& name() const { return name_; }
  const Catalog& catalog() const { return catalog_; }

 private:
  std::string file_;
  const Value& value_;
  const Catalog& catalog_;
  std::string name_;
  std::set<std::string> used_;
};

// ---- [Records] --------------------------------------------------------------------------------

void ReadUnlockable(Record& r, UnlockableBase& u, std::string_view table, const std::string& id) {
  // Defaults go in first and the reads after them, since a read leaves its target alone when the
  // field is absent. The order must stay so, or a default would overwrite an authored value. The
  // localization keys are built from the id, so setting "name" does not change them.
  u.name = id;
  // Names and descriptions default to "<Table>/<ID>_NAME" and "_DESC" so every record is localizable.
  u.localizedName = LocalizedText{std::string(table), id + "_NAME"};
  u.localizedDescription = LocalizedText{std::string(table), id + "_DESC"};
  r.Read("name", u.name);
  r.Read("isEnabled", u.isEnabled);
  r.Read("showInUnlocks", u.showInUnlocks);
  r.Read("canAlwaysToggle", u.canAlwaysToggle);
  r.Read("author", u.author);
  r.Read("price", u.price);
  // Price is not in the shared list of non-negative fields, so this is its only range check; 0 is
  // allowed.
  if (u.price < 0) r.Fail("price", "must not be negative");
  r.Read("sortingPriority", u.sortingPriority);
  r.Read("localizedName", u.localizedName);
  r.Read("localizedDescription", u.localizedDescription);
}

std::shared_ptr<UpgradeData> ReadUpgrades(Record& r, std::string_view field, const std::string& owner) {
  StatModifierList modifiers;
  // A field left out gives null, while an empty list gives an upgrade record without modifiers.
  // Callers that need at least one modifier have to test for both, as ReadWeapon does.
  if (!r.Read(field, modifiers)) return nullptr;
  auto data = std::make_shared<UpgradeData>();
  data->name = owner + "_upgrades";
  data->upgradeModifiers = std::move(modifiers);
  return data;
}

std::shared_ptr<MyAchievement> ReadAchievement(Record& r) {
  auto a = std::make_shared<MyAchievement>();
  a->internalName = r.IdText();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: "a_x" passes, "x_a_" does not.
  if (a->internalName.rfind("a_", 0) != 0) r.Fail("id", "achievement names begin with \"a_\"");
  // For the id "a_x" the default texts are "Achievements/a_x_NAME" and "Achievements/a_x_DESC";
  // the prefix stays part of the key.
  a->localizedName = LocalizedText{"Achievements", a->internalName + "_NAME"};
  a->localizedDescription = LocalizedText{"Achievements", a->internalName + "_DESC"};
  r.Read("localizedName", a->localizedName);
  r.Read("localizedDescription", a->localizedDescription);
  r.Read("isEnabled", a->isEnabled);
  r.Read("isHidden", a->isHidden);
  r.Read("statName", a->statName);
  r.Read("targetValue", a->targetValue);
  r.Read("targetValueFloat", a->targetValueFloat);
  r.Read("targetValueString", a->targetValueString);
  r.Read("icon", a->icon);
  r.Read("sortingOrder", a->sortingOrder);
  r.Read("difficulty", a->difficulty);
  r.Read("achievementType", a->achievementType);
  r.Read("achIteration", a->achIteration);
  r.Read("useIterations", a->useIterations);
  // Progress is the statistic over the target: a target of 0 would complete it at once and leave
  // its bars without a number.
  if (!a->statName.empty() && a->targetValue <= 0) r.Fail("targetValue", "a quest that tracks a statistic needs a target above 0");
  // The description's named arguments: one value a name, and "value" is the target's own.
  r.Read("localizationKeys", a->serializedLocalizationKeys);
  // Holds the argument names met so far; inserting one a second time reports false, which fails on
  // the later of the two entries and names its index.
  std::set<std::string> names;
  for (std::size_t i = 0; i < a->serializedLocalizationKeys.size(); ++i) {
    const std::string& name = a->serializedLocalizationKeys[i].key;
    const std::string field = Format("localizationKeys[{0}].key", i);
    if (!names.insert(name).second) r.Fail(field, Format("'{0}' is given twice", name));
    if (name == "value" && a->IsUsingTargetValue()) r.Fail(field, "'value' is the target's own argument");
  }
  return a;
}

std::shared_ptr<PassiveData> ReadPassive(Record& r) {
  auto p = std::make_shared<PassiveData>();
  // The id is read as text for the keys and the icon path and then as an EPassive member, so it
  // has to be a valid enum name even though the catalog and the duplicate check use the text.
  p->name = r.IdText();
  p->ePassive = r.Id<EPassive>();
  p->localizedName = LocalizedText{"Passives", p->name + "_NAME"};
  p->localizedDescription = LocalizedText{"Passives", p->name + "_DESC"};
  r.Read("localizedName", p->localizedName);
  r.Read("localizedDescription", p->localizedDescription);
  p->icon = "icons/passives/" + p->name;
  r.Read("icon", p->icon);
  return p;
}

std::shared_ptr<WeaponData> ReadWeapon(Record& r) {
  auto w = std::make_shared<WeaponData>();
  w->eWeapon = r.Id<EWeapon>();
  // None is a real member of the enum and would parse without complaint, so it has to be refused
  // by hand. The maps and hats readers do the same.
  if (w->eWeapon == EWeapon::None) r.Fail("id", "None is no weapon");
  const std::string id = r.IdText();
  ReadUnlockable(r, *w, "Weapons", id);
  // The default asset paths are set before the matching reads below, so a weapon record names an
  // icon or attack only when it departs from the id.
  w->icon = "icons/weapons/" + id;
  w->attack = "attacks/" + id;
  r.Read("icon", w->icon);
  r.Read("onlySpawnWhenCloseEnemies", w->onlySpawnWhenCloseEnemies);
  r.Require("damage", w->damage);
  r.Read("knockback", w->knockback);
  r.Read("critChance", w->critChance);
  r.Read("element", w->element);
  r.Read("projectiles", w->projectiles);
  r.Read("projectileBounces", w->projectileBounces);
  r.Read("attackDuration", w->attackDuration);
  r.Read("maxDuration", w->maxDuration);
  r.Read("maxSizeMultiplier", w->maxSizeMultiplier);
  r.Read("projectileSpeed", w->projectileSpeed);
  r.Require("endCooldown", w->endCooldown);
  // The shared check in Read lets 0 through; a weapon needs a cooldown above 0, so this one is
  // stricter.
  if (w->endCooldown <= 0) r.Fail("endCooldown", "must be positive");
  r.Read("burstTime", w->burstTime);
  r.Read("minBurstInterval", w->minBurstInterval);
  r.Read("canBounce", w->canBounce);
  r.Read("amplificationMode", w->amplificationMode);
  r.Read("procCoefficient", w->procCoefficient);
  r.Read("useVision", w->useVision);
  r.Read("canMultiHit", w->canMultiHit);
  r.Read("hasCrosshair", w->hasCrosshair);
  r.Read("isAura", w->isAura);
  r.Read("spawnProjectileRange", w->spawnProjectileRange);
  r.Read("spawnOffset", w->spawnOffset);
  r.Read("attack", w->attack);
  w->upgradeData = ReadUpgrades(r, "upgrades", id);
  // Every weapon offer draws at least one modifier.
  if (!w->upgradeData || w->upgradeData->upgradeModifiers.empty()) r.Fail("upgrades", "at least one modifier is needed");
  r.Read("unlock", w->AchievementRequirement);
  return w;
}

// A special tome may still carry a stat modifier: both branches below ask for the field, so Finish
// accepts it in either case and only the demand differs.
std::shared_ptr<TomeData> ReadTome(Record& r) {
  auto t = std::make_shared<TomeData>();
  t->eTome = r.Id<ETome>();
  const std::string id = r.IdText();
  ReadUnlockable(r, *t, "Tomes", id);
  t->icon = "icons/tomes/" + id;
  r.Read("icon", t->icon);
  r.Read("description", t->description);
  // The special tomes change no single stat; every other tome must say which one.
  if (t->IsSpecial())
    r.Read("statModifier", t->statModifier);
  else
    r.Require("statModifier", t->statModifier);
  // Unlike a weapon's, a tome's upgrades may be absent, which leaves upgradeData null, or be an
  // empty list.
  t->upgradeData = ReadUpgrades(r, "upgrades", id);
  r.Read("unlock", t->AchievementRequirement);
  return t;
}

std::shared_ptr<ItemData> ReadItem(Record& r) {
  auto i = std::make_shared<ItemData>();
  i->eItem = r.Id<EItem>();
  const std::string id = r.IdText();
  ReadUnlockable(r, *i, "Items", id);
  i->icon = "icons/items/" + id;
  r.Read("icon", i->icon);
  r.Read("inItemPool", i->inItemPool);
  // An item has no default rarity to fall back on here: a record without one stops the load, while
  // its amounts and its place in the item pool may be left to the asset's defaults.
  r.Require("rarity", i->rarity);
  r.Read("maxAmount", i->maxAmount);
  r.Read("maxAmountPerRun", i->maxAmountPerRun);
  if (i->maxAmount < 0) r.Fail("maxAmount", "must not be negative");
  if (i->maxAmountPerRun < 0) r.Fail("maxAmountPerRun", "must not be negative");
  r.Read("itemTickPriority", i->itemTickPriority);
  r.Read("unlock", i->unlockRequirement);
  return i;
}

std::shared_ptr<EnemyData> ReadEnemy(Record& r) {
  auto e = std::make_shared<EnemyData>();
  e->enemyName = r.Id<EEnemy>();
  const std::string id = r.IdText();
  // The material and animation paths follow the id unless the record sets them. Several kinds can
  // share one asset by naming the same path.
  e->material = "materials/enemies/" + id;
  e->animation = "animations/enemies/" + id;
  r.Read("material", e->material);
  r.Read("animation", e->animation);
  r.Read("shape", e->shape);
  r.Read("color", e->color);
  r.Read("rendererOffset", e->rendererOffset);
  r.Read("rendererRotationOffset", e->rendererRotationOffset);
  r.Read("rendererScale", e->rendererScale);
  r.Read("colliderRadius", e->colliderRadius);
  r.Read("overrideHeight", e->overrideHeight);
  r.Read("colliderCenter", e->colliderCenter);
  r.Require("hp", e->hp);
  // "hp" is not in the shared list, so this is the only check of its range; it refuses 0 as well
  // as negative values. Damage, speed and xp are in that list and may be 0.
  if (!(e->hp > 0)) r.Fail("hp", "must be above 0");
  r.Require("damage", e->damage);
  r.Read("shield", e->shield);
  r.Read("isPoison", e->isPoison);
  r.Read("knockbackResistance", e->knockbackResistance);
  r.Read("nukeProtection", e->nukeProtection);
  r.Read("mass", e->mass);
  // Tested after the read whether or not the field was given, so the value in force, authored or
  // default, has to be above 0.
  if (e->mass <= 0) r.Fail("mass", "must be positive");
  r.Require("speed", e->speed);
  r.Read("isFlying", e->isFlying);
  r.Read("teleportCooldown", e->teleportCooldown);
  r.Read("isRunningFromPlayer", e->isRunningFromPlayer);
  r.Read("minStayAtDistance", e->minStayAtDistance);
  r.Read("maxStayAtDistance", e->maxStayAtDistance);
  r.Require("xp", e->xp);
  r.Read("despawnTime", e->despawnTime);
  r.Read("canBeElite", e->canBeElite);
  r.Read("canBeExecuted", e->canBeExecuted);
  r.Read("maxSuckTime", e->maxSuckTime);
  r.Read("specialAttacks", e->specialAttacks);
  r.Read("maps", e->maps);
  r.Read("minStage", e->minStage);
  r.Read("creditCost", e->creditCost);
  // A kind that costs nothing would be bought without end by one spending.
  if (e->creditCost <= 0) r.Fail("creditCost", "must be positive");
  r.Read("canSpawnAfterTime", e->canSpawnAfterTime);
  r.Read("forceName", e->forceName);
  return e;
}

// Walks a nested object and hands each member to the callback with its full path, so an error deep
// inside still names its exact place. It knows no field names: the callback must refuse those it
// does not handle, because Finish never looks inside nested objects. The parent record is used
// only to report a value that is no object.
void ReadObject(Record& parent, std::string_view field, const Value& v,
                const std::function<void(const std::string&, const Value&)>& member) {
  if (v.type() != Value::Type::Object) parent.Fail(field, Format("expected an object, found {0}", TypeName(v.type())));
  for (const auto& [key, value] : v.Members()) member(Format("{0}.{1}", field, key), value);
}

StageTimeline ReadTimeline(Record& r, const std::string& field, const Value& v) {
  StageTimeline t;
  ReadObject(r, field, v, [&](const std::string& path, const Value& m) {
    // Takes the member's own name off the full path: for "stages[0].stageTimeline.boss" the field
    // part is 23 characters long, and skipping it and the dot leaves "boss". The path itself is
    // kept for messages.
    const std::string key = path.substr(field.size() + 1);
    if (key == "stageTime") {
      r.Convert(path, m, t.stageTime);
      if (t.stageTime <= 0) r.Fail(path, "must be positive");
    } else if (key == "checkNewEnemyInterval") {
      r.Convert(path, m, t.checkNewEnemyInterval);
    } else if (key == "startEnemies") {
      r.Convert(path, m, t.startEnemies);
    } else if (key == "minibosses") {
      r.Convert(path, m, t.minibosses);
    } else if (key == "boss") {
      // The boss is optional at this level; ReadMap demands one for the first and the last stage
      // only.
      r.Convert(path, m, t.boss);
    } else if (key == "events") {
      if (m.type() != Value::Type::Array) r.Fail(path, "expected a list");
      for (std::size_t i = 0; i < m.Size(); ++i) {
        // Events get paths of their own, such as "stages[0].stageTimeline.events[2]", and their
        // members are walked by an inner callback that fills the event declared just below.
        const std::string eventPath = Format("{0}[{1}]", path, i);
        TimelineEvent e;
        // An event without a kind, a time or its enemy list has no sensible default to run.
        bool hasType = false, hasTime = false, hasEnemies = false;
        ReadObject(r, eventPath, m.At(i), [&](const std::string& p, const Value& ev) {
          const std::string k = p.substr(eventPath.size() + 1);
          if (k == "type") {
            r.Convert(p, ev, e.eTimelineEvent);
            hasType = true;
          } else if (k == "enemies") {
            r.Convert(p, ev, e.enemies);
            hasEnemies = true;
          } else if (k == "timeMinutes") {
            r.Convert(p, ev, e.timeMinutes);
            hasTime = true;
          } else if (k == "duration") {
            r.Convert(p, ev, e.duration);
          } else {
            r.Fail(p, "unknown field");
          }
        });
        if (!hasType) r.Fail(eventPath + ".type", "missing");
        if (!hasTime) r.Fail(eventPath + ".timeMinutes", "missing");
        if (!hasEnemies) r.Fail(eventPath + ".enemies", "missing");
        // Each event is compared with the one before it, so times of 2, 5 and 5 minutes pass while
        // 5 followed by 2 fails. The first event has nothing to be compared with.
        if (!t.events.empty() && e.timeMinutes < t.events.back().timeMinutes)
          r.Fail(eventPath, "events must be in ascending time");
        t.events.push_back(std::move(e));
      }
    } else {
      r.Fail(path, "unknown field");
    }
  });
  return t;
}

// A stage lives inside a map's record and is no Record of its own, so each member is matched by
// name here and converted directly. A new StageData field needs its own branch below, or the last
// one refuses it as unknown. Members left out keep the asset's defaults.
std::shared_ptr<StageData> ReadStage(Record& r, const std::string& field, const Value& v) {
  auto s = std::make_shared<StageData>();
  ReadObject(r, field, v, [&](const std::string& path, const Value& m) {
    const std::string key = path.substr(field.size() + 1);
    if (key == "name") r.Convert(path, m, s->name);
    else if (key == "localizedName") r.Convert(path, m, s->localizedName);
    else if (key == "localizedDescription") r.Convert(path, m, s->localizedDescription);
    else if (key == "mapEdgeFillType") r.Convert(path, m, s->mapEdgeFillType);
    else if (key == "waterMaterial") r.Convert(path, m, s->waterMaterial);
    else if (key == "waterSplashFx") r.Convert(path, m, s->waterSplashFx);
    else if (key == "waterHeight") r.Convert(path, m, s->waterHeight);
    else if (key == "grassMaterial") r.Convert(path, m, s->grassMaterial);
    else if (key == "grassPerChunk") {
      r.Convert(path, m, s->grassPerChunk);
      // The conversion above does not go through Read and its range check, so a negative count has
      // to be caught here.
      if (s->grassPerChunk < 0) r.Fail(path, "expected a number of 0 or more");
    }
    else if (key == "grassYThreshold") r.Convert(path, m, s->grassYThreshold);
    else if (key == "flatMaterials") r.Convert(path, m, s->flatMaterials);
    else if (key == "m_fillMiddle") r.Convert(path, m, s->m_fillMiddle);
    else if (key == "m_fillTop") r.Convert(path, m, s->m_fillTop);
    else if (key == "m_fillMiddleEdge") r.Convert(path, m, s->m_fillMiddleEdge);
    else if (key == "m_fillTopEdge") r.Convert(path, m, s->m_fillTopEdge);
    else if (key == "m_stairs") r.Convert(path, m, s->m_stairs);
    else if (key == "triplanarMaterial") r.Convert(path, m, s->triplanarMaterial);
    else if (key == "tiles") r.Convert(path, m, s->tiles);
    else if (key == "particles") r.Convert(path, m, s->particles);
    else if (key == "skybox") r.Convert(path, m, s->skybox);
    else if (key == "fogIntensity") r.Convert(path, m, s->fogIntensity);
    else if (key == "fogColor") r.Convert(path, m, s->fogColor);
    else if (key == "ambienceColor") r.Convert(path, m, s->ambienceColor);
    else if (key == "lightColor") r.Convert(path, m, s->lightColor);
    else if (key == "lightIntensity") r.Convert(path, m, s->lightIntensity);
    else if (key == "stageTimeline") s->stageTimeline = std::make_shared<StageTimeline>(ReadTimeline(r, path, m));
    else if (key == "isWaterDamage") r.Convert(path, m, s->isWaterDamage);
    else if (key == "mapParameters") r.Convert(path, m, s->mapParameters);
    else if (key == "randomMapObjects") r.Convert(path, m, s->randomMapObjects);
    else if (key == "proceduralTerrainData") r.Convert(path, m, s->proceduralTerrainData);
    else if (key == "proceduralNoiseData") r.Convert(path, m, s->proceduralNoiseData);
    else if (key == "proceduralMapScale") r.Convert(path, m, s->proceduralMapScale);
    else if (key == "farClipPlane") r.Convert(path, m, s->farClipPlane);
    else if (key == "challenges") r.Convert(path, m, s->challenges);
    else r.Fail(path, "unknown field");
  });
  // The pointer stays null unless the member was given, which makes this the test for its
  // presence.
  if (!s->stageTimeline) r.Fail(field + ".stageTimeline", "missing");
  return s;
}

std::shared_ptr<MapData> ReadMap(Record& r) {
  auto m = std::make_shared<MapData>();
  m->eMap = r.Id<EMap>();
  if (m->eMap == EMap::None) r.Fail("id", "None is no map");
  // EMap's conversion would also take a list of names as an id; reading the id as text here
  // refuses that, so a map has exactly one name.
  const std::string id = r.IdText();
  ReadUnlockable(r, *m, "Maps", id);
  m->icon = "icons/maps/" + id;
  r.Read("icon", m->icon);
  r.Read("mapIconBig", m->mapIconBig);
  r.Read("mapType", m->mapType);
  r.Read("unlock", m->achievementRequirement);
  r.Read("unlockOrder", m->unlockOrder);
  r.Read("shrines", m->shrines);
  r.Read("randomObjectsOverride", m->randomObjectsOverride);
  r.Read("numShrinesMultiplier", m->numShrinesMultiplier);
  r.Read("numChestsMultiplier", m->numChestsMultiplier);
  r.Read("numShrinesPotsAndOtherMultiplier", m->numShrinesPotsAndOtherMultiplier);
  r.Require("stageDuration", m->stageDuration);
  if (m->stageDuration <= 0) r.Fail("stageDuration", "must be positive");
  r.Read("ambience", m->ambience);
  r.Read("musicTracks", m->musicTracks);
  r.Read("bossTrack", m->bossTrack);
  r.Read("isWaterDamaging", m->isWaterDamaging);
  r.Read("finalStageMaterial", m->finalStageMaterial);
  const Value* stages = r.Raw("stages");
  // Raw returns null for an absent field, so this test has to come before the pointer is used. The
  // next one refuses an empty list, which lets the boss checks below rely on a first and a last
  // stage.
  if (stages == nullptr) r.Fail("stages", "missing");
  if (stages->type() != Value::Type::Array || stages->Size() == 0) r.Fail("stages", "expected a list of stages");
  std::vector<std::shared_ptr<StageData>> list;
  for (std::size_t i = 0; i < stages->Size(); ++i) list.push_back(ReadStage(r, Format("stages[{0}]", i), stages->At(i)));
  // The first stage's boss comes back as the final fight's goons, the last one's is the final boss.
  auto needsBoss = [&](std::size_t i) {
    if (!list[i] || !list[i]->stageTimeline || !list[i]->stageTimeline->boss)
      r.Fail(Format("stages[{0}].stageTimeline.boss", i), i == 0 ? "the first stage needs a boss"
                                                                  : "the last stage needs a boss (the final boss)");
  };
  // For a map with one stage both calls test stage 0, and a fault is worded as the first stage's.
  // With three stages, 0 and 2 are tested and stage 1 may go without a boss.
  needsBoss(0);
  needsBoss(list.size() - 1);
  m->stages = std::move(list);
  return m;
}

std::shared_ptr<CharacterData> ReadCharacter(Record& r) {
  auto c = std::make_shared<CharacterData>();
  c->eCharacter = r.Id<ECharacter>();
  const std::string id = r.IdText();
  ReadUnlockable(r, *c, "Characters", id);
  c->icon = "icons/characters/" + id;
  c->model = "characters/" + id;
  c->meshDefault = "meshes/characters/" + id;
  // The two smaller meshes are derived from the default path before any field is read. A record
  // that sets only "meshDefault" therefore keeps the id-based "_low" and "_lowest" paths, and has
  // to set those two as well to move them.
  c->meshLow = c->meshDefault + "_low";
  c->meshLowest = c->meshDefault + "_lowest";
  r.Read("icon", c->icon);
  r.Read("statModifiers", c->statModifiers);
  r.Read("model", c->model);
  r.Read("audioFootsteps", c->audioFootsteps);
  r.Read("themeSong", c->themeSong);
  // The starting weapon and the passive are looked up in the catalog, so both files must have been
  // read by now. The character shares those records with the registry's own lists.
  r.Require("weapon", c->weapon);
  r.Require("passive", c->passive);
  r.Require("colliderHeight", c->colliderHeight);
  r.Require("colliderWidth", c->colliderWidth);
  // Both sizes are in the shared list, which stops negative values but not 0; a collider without
  // height or width is refused here.
  if (c->colliderHeight <= 0) r.Fail("colliderHeight", "must be positive");
  if (c->colliderWidth <= 0) r.Fail("colliderWidth", "must be positive");
  r.Require("StatCategoryRatios", c->StatCategoryRatios);
  r.Read("unlock", c->achievementRequirement);
  r.Read("numQuestsRequiredForVisibilityInCharacterSelection", c->numQuestsRequiredForVisibilityInCharacterSelection);
  r.Read("meshDefault", c->meshDefault);
  r.Read("meshLow", c->meshLow);
  r.Read("meshLowest", c->meshLowest);
  return c;
}

// Only the character is demanded. A position, rotation, scale or mesh flag left out keeps
// HatOrientation's default, so an entry may consist of the character alone.
HatOrientation ReadOrientation(Record& r, const std::string& field, const Value& v) {
  HatOrientation o;
  bool hasCharacter = false;
  ReadObject(r, field, v, [&](const std::string& path, const Value& m) {
    const std::string key = path.substr(field.size() + 1);
    if (key == "character") {
      r.Convert(path, m, o.character);
      hasCharacter = true;
    } else if (key == "meshForHat") {
      r.Convert(path, m, o.meshForHat);
    } else if (key == "pos") {
      r.Convert(path, m, o.pos);
    } else if (key == "rot") {
      r.Convert(path, m, o.rot);
    } else if (key == "scale") {
      r.Convert(path, m, o.scale);
    } else {
      r.Fail(path, "unknown field");
    }
  });
  if (!hasCharacter) r.Fail(field + ".character", "missing");
  return o;
}

std::shared_ptr<HatData> ReadHat(Record& r) {
  auto h = std::make_shared<HatData>();
  h->eHat = r.Id<EHat>();
  if (h->eHat == EHat::None) r.Fail("id", "None is no hat");
  const std::string id = r.IdText();
  ReadUnlockable(r, *h, "Hats", id);
  h->icon = "icons/hats/" + id;
  h->mesh = "meshes/hats/" + id;
  h->material = "materials/hats/" + id;
  r.Read("icon", h->icon);
  r.Read("unlock", h->unlockRequirement);
  r.Read("useCharacterAltMesh", h->useCharacterAltMesh);
  r.Read("mesh", h->mesh);
  r.Read("material", h->material);
  // The list may be left out as far as this block is concerned, but the check for Fox below then
  // fails, so in practice a hat needs at least that one entry.
  if (const Value* list = r.Raw("orientations")) {
    if (list->type() != Value::Type::Array) r.Fail("orientations", "expected a list");
    for (std::size_t i = 0; i < list->Size(); ++i)
      h->orientations.push_back(ReadOrientation(r, Format("orientations[{0}]", i), list->At(i)));
  }
  // Asks the finished hat, so it has to come after the loop that fills the orientations.
  if (h->GetOrientation(ECharacter::Fox) == nullptr)
    r.Fail("orientations", "needs an entry for Fox (content characters wear hats as Fox does)");
  return h;
}

std::shared_ptr<SkinData> ReadSkin(Record& r) {
  auto s = std::make_shared<SkinData>();
  s->name = r.IdText();
  // Character and skin type are read early because the default paths below contain the character,
  // and ReadAll uses the two together as the skin's key.
  r.Require("character", s->character);
  r.Require("skinType", s->skinType);
  ReadUnlockable(r, *s, "Skins", s->name);
  const std::string full = Format("{0}{1}", s->name, s->character);
  s->icon = "icons/skins/" + full;
  // The optional gets its default list before the read, so it holds a value when it is tested
  // below. An authored empty list replaces that default and is refused.
  s->materials = std::vector<std::string>{"materials/characters/" + full};
  r.Read("icon", s->icon);
  r.Read("materials", s->materials);
  if (s->materials->empty()) r.Fail("materials", "a skin needs at least one material");
  r.Read("unlock", s->unlockRequirement);
  return s;
}

// Nothing but the id is demanded: a shop item's other fields all fall back on the asset's defaults
// or, for its icon and texts, on values built from the id.
std::shared_ptr<ShopItemData> ReadShopItem(Record& r) {
  auto s = std::make_shared<ShopItemData>();
  s->eShopItem = r.Id<EShopItem>();
  const std::string id = r.IdText();
  ReadUnlockable(r, *s, "ShopItems", id);
  s->icon = "icons/shop/" + id;
  r.Read("icon", s->icon);
  r.Read("maxLevel", s->maxLevel);
  r.Read("unlock", s->unlockRequirement);
  r.Read("canRefund", s->canRefund);
  r.Read("value", s->value);
  r.Read("sortingOrder", s->sortingOrder);
  r.Read("linearIncrease", s->linearIncrease);
  r.Read("exponentialMultiplier", s->exponentialMultiplier);
  return s;
}

std::shared_ptr<EncounterData> ReadEncounter(Record& r) {
  auto e = std::make_shared<EncounterData>();
  e->encounterType = r.Id<EEncounter>();
  const std::string id = r.IdText();
  e->localizedName = LocalizedText{"Encounters", id + "_NAME"};
  e->localizedDescription = LocalizedText{"Encounters", id + "_DESC"};
  r.Read("localizedName", e->localizedName);
  r.Read("localizedDescription", e->localizedDescription);
  // An encounter may have no offers at all, but each one that is listed must carry an effect.
  // Offers and effects are nested lists of objects, so the code below walks three levels, and a
  // fault reads like "offers[1].effects[0].value".
  if (const Value* offers = r.Raw("offers")) {
    if (offers->type() != Value::Type::Array) r.Fail("offers", "expected a list");
    for (std::size_t i = 0; i < offers->Size(); ++i) {
      const std::string path = Format("offers[{0}]", i);
      EncounterOffer offer;
      ReadObject(r, path, offers->At(i), [&](const std::string& p, const Value& m) {
        const std::string key = p.substr(path.size() + 1);
        if (key == "rarity") {
          r.Convert(p, m, offer.rarity);
        } else if (key == "effects") {
          if (m.type() != Value::Type::Array) r.Fail(p, "expected a list");
          for (std::size_t k = 0; k < m.Size(); ++k) {
            const std::string ep = Format("{0}[{1}]", p, k);
            // Starts from EffectStat's defaults, and no member is demanded, so an effect that
            // leaves something out takes the default for it.
            EffectStat effect;
            ReadObject(r, ep, m.At(k), [&](const std::string& q, const Value& ev) {
              const std::string f = q.substr(ep.size() + 1);
              if (f == "effectType") r.Convert(q, ev, effect.effectType);
              else if (f == "statModifier") r.Convert(q, ev, effect.statModifier);
              else if (f == "permanent") r.Convert(q, ev, effect.permanent);
              else if (f == "duration") r.Convert(q, ev, effect.duration);
              else if (f == "value") r.Convert(q, ev, effect.value);
              else if (f == "isPositiveEffect") r.Convert(q, ev, effect.isPositiveEffect);
              else r.Fail(q, "unknown field");
            });
            offer.effects.push_back(std::move(effect));
          }
        } else {
          r.Fail(p, "unknown field");
        }
      });
      // Tested after the walk, so it catches an offer without an "effects" member as well as one
      // with an empty list.
      if (offer.effects.empty()) r.Fail(path + ".effects", "an offer needs at least one effect");
      e->offers.push_back(std::move(offer));
    }
  }
  return e;
}

// ---- [Files] ----------------------------------------------------------------------------------

// What the content loader produces before it replaces the registry's lists.
struct Content {
  // Used only while reading, to resolve references. LoadContent moves the lists into the registry
  // and lets the catalog go, and the records live on through those lists.
  Catalog catalog;
  std::vector<std::shared_ptr<MyAchievement>> achievements;
  std::vector<std::shared_ptr<PassiveData>> passives;
  std::vector<std::shared_ptr<WeaponData>> weapons;
  std::vector<std::shared_ptr<TomeData>> tomes;
  std::vector<std::shared_ptr<ItemData>> items;
  std::vector<std::shared_ptr<EnemyData>> enemies;
  std::vector<std::shared_ptr<MapData>> maps;
  std::vector<std::shared_ptr<CharacterData>> characters;
  std::vector<std::shared_ptr<HatData>> hats;
  std::vector<std::shared_ptr<SkinData>> skins;
  std::vector<std::shared_ptr<ShopItemData>> shopItems;
  std::vector<std::shared_ptr<EncounterData>> encounters;
  std::vector<std::string> music;
  std::vector<std::shared_ptr<MusicTrack>> musicTracks;
};

// One content file: read, parsed strictly, and a list at the top.
Value ReadList(const std::filesystem::path& dir, const std::string& file, std::string_view what) {
  // The folder is joined only for the read itself; messages use the relative name, so they stay
  // the same wherever the content folder lies.
  auto text = engine::FileSystem::Current().ReadAll((dir / file).string());
  if (!text) throw ContentError{Format("{0}: cannot read the file: {1}", file, text.message())};
  auto doc = engine::json::Parse(*text, file);
  // The parser was given the file name, so its message is passed on as it stands.
  if (!doc) throw ContentError{doc.message()};
  if (doc->type() != Value::Type::Array)
    throw ContentError{Format("{0}: expected a list of {1}, found {2}", file, what, TypeName(doc->type()))};
  return std::move(*doc);
}

// Turns one file into a list of assets. Each record goes through the reader, then Finish, then the
// duplicate check, and is appended only after all three, in file order. The reader reaches earlier
// files through the catalog in `content`; adding this file's own records to it is left to ReadAll.
template <class T, class ReadFn, class KeyFn>
void ReadFile(const std::filesystem::path& dir, const std::string& file, Content& content,
              std::vector<std::shared_ptr<T>>& out, ReadFn read, KeyFn key) {
  // Every Record below refers into this document, so it has to stay alive for the whole loop.
  const Value doc = ReadList(dir, file, "records");
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < doc.Size(); ++i) {
    Record record(file, doc.At(i), content.catalog, i);
    auto asset = read(record);
    record.Finish();
    // The key comes from the finished asset rather than from the raw "id", which lets skins be
    // told apart by two fields. The map keeps the index of the first holder, so the message can
    // point at both records.
    const std::string k = key(*asset);
    if (const auto it = seen.find(k); it != seen.end())
      record.Fail("id", Format("duplicate id, already used by record #{0}", it->second));
    seen.emplace(k, i);
    out.push_back(std::move(asset));
  }
}

// A track is its name alone (every other field takes its default), or a record:
//   {"name": "forest_theme", "trackName": "Forest", "category": "Forest", "maxStageCompatibility": 2,
//    "isEnabled": true, "isInJukebox": true, "isInRandomPool": false, "intro": "clip", "loop": "clip"}
// A track without "loop" plays its own name's "<name>_loop" clip.
void ReadMusic(const std::filesystem::path& dir, Content& content) {
  // Music does not go through Record and ReadFile, because an entry may be a plain text instead of
  // an object. It therefore does its own type checks, naming and duplicate test.
  const std::string file = "data/music.json";
  const Value doc = ReadList(dir, file, "track names");
  std::set<std::string> seen;
  for (std::size_t i = 0; i < doc.Size(); ++i) {
    const Value& v = doc.At(i);
    auto track = std::make_shared<MusicTrack>();
    // Throws on every call, and the code below depends on that: it uses the name, the converted
    // number and the category right after their checks, with no other way out.
    auto fail = [&](const std::string& what) {
      throw ContentError{Format("{0}: record #{1}: {2}", file, i, what)};
    };
    if (v.type() == Value::Type::String) {
      track->id = v.AsString();
    } else if (v.type() == Value::Type::Object) {
      const Value* name = v.Find("name");
      if (!name || name->type() != Value::Type::String) fail("field 'name': expected a track name");
      track->id = name->AsString();
      // This helper and the next leave the track's default in place when the key is absent, as
      // Record::Read does.
      auto text = [&](const char* key, std::string& out) {
        if (const Value* f = v.Find(key)) {
          if (f->type() != Value::Type::String) fail(Format("field '{0}': expected text", key));
          out = f->AsString();
        }
      };
      auto flag = [&](const char* key, bool& out) {
        if (const Value* f = v.Find(key)) {
          if (f->type() != Value::Type::Bool) fail(Format("field '{0}': expected true or false", key));
          out = f->AsBool();
        }
      };
      text("trackName", track->trackName);
      text("intro", track->introClip);
      text("loop", track->loopClip);
      flag("isEnabled", track->isEnabled);
      flag("isInJukebox", track->isInJukebox);
      flag("isInRandomPool", track->isInRandomPool);
      if (const Value* f = v.Find("maxStageCompatibility")) {
        if (f->type() != Value::Type::Int) fail("field 'maxStageCompatibility': expected a whole number");
        // Checked before the cast to int, so a number above 2147483647 is refused instead of being
        // changed.
        if (f->AsInt() < 0 || f->AsInt() > INT32_MAX)
          fail("field 'maxStageCompatibility': expected a whole number of 0 or more");
        track->maxStageCompatibility = static_cast<int>(f->AsInt());
      }
      if (const Value* f = v.Find("category")) {
        // A category of the wrong type and one with an unknown name both end as an empty optional,
        // so one message covers the two.
        auto c = f->type() == Value::Type::String ? engine::ParseEnumExact<MusicCategory>(f->AsString())
                                                  : std::optional<MusicCategory>();
        if (!c) fail("field 'category': expected Forest, Desert, Other or Graveyard");
        track->category = *c;
      }
    } else {
      fail("expected a track name");
    }
    // Covers both forms of entry: a plain empty text and an object whose "name" is empty.
    if (track->id.empty()) fail("expected a track name");
    if (!seen.insert(track->id).second)
      throw ContentError{Format("{0}: record '{1}': field 'id': duplicate id", file, track->id)};
    // The fallbacks run after all reads, so a text given as empty is replaced just like one left
    // out.
    if (track->trackName.empty()) track->trackName = track->id;
    if (track->loopClip.empty()) track->loopClip = track->id + "_loop";
    // The name is copied before the next line moves the track away. Both lists grow together, so
    // the same index means the same track in each.
    content.music.push_back(track->id);
    content.musicTracks.push_back(std::move(track));
  }
}

// The enum member's text, used as the key of the duplicate check and shared by the kinds that are
// identified by one enum value.
template <class E>
std::string EnumKey(E e) {
  return Format("{0}", e);
}

// The order of the files follows their references. Achievements come first because most later
// kinds can name one as their unlock, passives and weapons come before the characters that demand
// them, and enemies before the maps whose timelines name them. Each catalog map is filled right
// after its file; moving a file ahead of one it refers to would make valid references fail as
// unknown.
Content ReadAll(const std::filesystem::path& dir) {
  Content c;
  ReadFile(dir, "data/achievements.json", c, c.achievements, ReadAchievement,
           [](const MyAchievement& a) { return a.internalName; });
  for (const auto& a : c.achievements) c.catalog.achievements[a->internalName] = a;
  ReadFile(dir, "data/passives.json", c, c.passives, ReadPassive, [](const PassiveData& p) { return p.name; });
  for (const auto& p : c.passives) c.catalog.passives[p->name] = p;
  ReadFile(dir, "data/weapons.json", c, c.weapons, ReadWeapon, [](const WeaponData& w) { return EnumKey(w.eWeapon); });
  for (const auto& w : c.weapons) c.catalog.weapons[w->eWeapon] = w;
  ReadFile(dir, "data/tomes.json", c, c.tomes, ReadTome, [](const TomeData& t) { return EnumKey(t.eTome); });
  ReadFile(dir, "data/items.json", c, c.items, ReadItem, [](const ItemData& i) { return EnumKey(i.eItem); });
  // A chest's roll falls back on the first item: without any, chests would have nothing to give.
  if (c.items.empty()) throw ContentError{"data/items.json: no items: chests need at least one item to give"};
  ReadFile(dir, "data/enemies.json", c, c.enemies, ReadEnemy, [](const EnemyData& e) { return EnumKey(e.enemyName); });
  for (const auto& e : c.enemies) c.catalog.enemies[e->enemyName] = e;
  ReadFile(dir, "data/maps.json", c, c.maps, ReadMap, [](const MapData& m) { return EnumKey(m.eMap); });
  ReadFile(dir, "data/characters.json", c, c.characters, ReadCharacter,
           [](const CharacterData& ch) { return EnumKey(ch.eCharacter); });
  ReadFile(dir, "data/hats.json", c, c.hats, ReadHat, [](const HatData& h) { return EnumKey(h.eHat); });
  // A skin is identified by its character and skin type together: two skins of one character with
  // the same type clash, while different characters may share a type.
  ReadFile(dir, "data/skins.json", c, c.skins, ReadSkin, [](const SkinData& s) {
    return Format("{0}/{1}", s.character, s.skinType);
  });
  ReadFile(dir, "data/shop_items.json", c, c.shopItems, ReadShopItem,
           [](const ShopItemData& s) { return EnumKey(s.eShopItem); });
  ReadFile(dir, "data/encounters.json", c, c.encounters, ReadEncounter,
           [](const EncounterData& e) { return EnumKey(e.encounterType); });
  ReadMusic(dir, c);
  return c;
}

}  // namespace

// Replaces the registry's lists with the content folder's, all or nothing. Everything is first
// read into a local Content, so a fault in the last file leaves the lists as they were and comes
// back as a failed Status. Only ContentError is turned into a Status; other exceptions pass
// through.
engine::Status DataManager::LoadContent(const std::filesystem::path& contentDir) {
  Content c;
  try {
    c = ReadAll(contentDir);
  } catch (const ContentError& e) {
    return engine::Status::Fail(e.message);
  }
  unsortedAchievements = std::move(c.achievements);
  passives = std::move(c.passives);
  unsortedWeapons = std::move(c.weapons);
  unsortedTomes = std::move(c.tomes);
  unsortedItems = std::move(c.items);
  unsortedEnemies = std::move(c.enemies);
  maps = std::move(c.maps);
  unsortedCharacterData = std::move(c.characters);
  unsortedHats = std::move(c.hats);
  unsortedSkins = std::move(c.skins);
  unsortedShopItems = std::move(c.shopItems);
  unsortedEncounters = std::move(c.encounters);
  unsortedMusic = std::move(c.music);
  musicTracks = std::move(c.musicTracks);
  // Everything that can be bought or unlocked, so each achievement learns what it unlocks.
  unsortedUnlockables.clear();
  // Adds the same shared objects under their common base type, so a change seen through this list
  // is seen through the kind's own list as well. It reads the registry's lists, so it has to run
  // after the moves above; the list was cleared first, so a second load does not enter anything
  // twice.
  auto add = [this](const auto& list) {
    for (const auto& u : list) unsortedUnlockables.push_back(u);
  };
  // The combined list keeps this order of kinds, and within a kind the order of the file. A new
  // kind that can be bought or unlocked has to be added here too, or it will not appear in the
  // combined list.
  add(unsortedCharacterData);
  add(unsortedWeapons);
  add(unsortedTomes);
  add(unsortedItems);
  add(unsortedHats);
  add(unsortedSkins);
  add(maps);
  add(unsortedShopItems);
  return {};
}
