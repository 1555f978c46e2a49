// The axis table from content data.
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/input/input.h"
#include "engine/json/json.h"
#include "engine/text/text.h"

namespace engine {
namespace {

using json::Value;

// Appends the key names found under member to out. A missing member counts as success and leaves
// out as it was, so the caller's defaults survive; a wrong type or an unknown name stops at the
// first bad item and names its index. Keys read before that item stay in out, so drop the
// definition on failure.
Status ReadKeys(const Value& entry, std::string_view member, std::vector<KeyCode>& out, const std::string& where) {
  const Value* list = entry.Find(member);
  if (!list) return Status::Ok();
  if (list->type() != Value::Type::Array)
    return Status::Fail(Format("{0}.{1}: expected a list of key names", where, member));
  for (std::size_t i = 0; i < list->Size(); ++i) {
    const Value& item = list->At(i);
    if (item.type() != Value::Type::String)
      return Status::Fail(Format("{0}.{1}[{2}]: expected a key name", where, member, i));
    auto key = ParseEnumExact<KeyCode>(item.AsString());
    // None is refused although it may parse as a name: the input state ignores code 0, so such a
    // binding could not fire.
    if (!key || *key == KeyCode::None)
      return Status::Fail(Format("{0}.{1}[{2}]: unknown key \"{3}\"", where, member, i, item.AsString()));
    out.push_back(*key);
  }
  return Status::Ok();
}

// Leaves out untouched when the member is absent, which is how a default set beforehand by the
// caller stays in force.
Status ReadFloat(const Value& entry, std::string_view member, float& out, const std::string& where) {
  const Value* v = entry.Find(member);
  if (!v) return Status::Ok();
  if (!v->IsNumber()) return Status::Fail(Format("{0}.{1}: expected a number", where, member));
  double d = v->AsDouble();
  // The finite test stands beside the range tests because NaN compares false with both bounds and
  // would slip through them. Negative values are refused as well; an axis is reversed with
  // "invert", not with a negative sensitivity.
  if (!std::isfinite(d) || d < 0 || d > 1e6)
    return Status::Fail(Format("{0}.{1}: {2} is out of range", where, member, d));
  out = static_cast<float>(d);
  return Status::Ok();
}

// Accepts a JSON boolean only; 0, 1 or "true" as text are errors. An absent member keeps the value
// already in out.
Status ReadBool(const Value& entry, std::string_view member, bool& out, const std::string& where) {
  const Value* v = entry.Find(member);
  if (!v) return Status::Ok();
  if (v->type() != Value::Type::Bool) return Status::Fail(Format("{0}.{1}: expected true or false", where, member));
  out = v->AsBool();
  return Status::Ok();
}

}  // namespace

// Turns the table text into definitions in file order, all or nothing: the first error ends the
// parse and no partial list is returned. Names may repeat; entries sharing a name are later
// grouped by Input::SetAxes.
Result<std::vector<AxisDefinition>> ParseAxisDefinitions(std::string_view jsonText, std::string_view source) {
  auto doc = json::Parse(jsonText, source);
  if (!doc) return doc.error();
  const Value* axes = doc->Find("axes");
  if (doc->type() != Value::Type::Object || !axes || axes->type() != Value::Type::Array)
    return Error{1, Format("{0}: expected an object with an \"axes\" list", source)};
  std::vector<AxisDefinition> out;
  for (std::size_t i = 0; i < axes->Size(); ++i) {
    const Value& e = axes->At(i);
    std::string where = Format("{0}: axes[{1}]", source, i);
    if (e.type() != Value::Type::Object) return Error{1, where + ": expected an object"};
    AxisDefinition def;
    const Value* name = e.Find("name");
    if (!name || name->type() != Value::Type::String || name->AsString().empty())
      return Error{1, where + ".name: expected a non-empty text"};
    def.name = name->AsString();
    where = Format("{0} (\"{1}\")", where, def.name);
    if (const Value* src = e.Find("source")) {
      // A source of the wrong JSON type becomes nullopt here, so it gets the same message as an
      // unknown name.
      auto parsed = src->type() == Value::Type::String ? ParseEnumExact<AxisSource>(src->AsString()) : std::nullopt;
      if (!parsed) return Error{1, where + ".source: expected Keys, Mouse or Controller"};
      def.source = *parsed;
    }
    // Must run after the source is known and before the numbers are read: mouse and controller
    // axes start from a sensitivity of 1, and an explicit "sensitivity" still overrides it.
    if (def.source != AxisSource::Keys) def.sensitivity = 1.0f;
    // The braced list runs all the readers, left to right, before the loop tests the first status.
    // With several bad members the one listed earliest is reported.
    for (Status st : {ReadKeys(e, "negative", def.negative, where), ReadKeys(e, "positive", def.positive, where),
                      ReadFloat(e, "sensitivity", def.sensitivity, where), ReadFloat(e, "gravity", def.gravity, where),
                      ReadFloat(e, "dead", def.dead, where), ReadBool(e, "snap", def.snap, where),
                      ReadBool(e, "invert", def.invert, where)})
      if (!st) return st.error();
    // The meaning of "axis" depends on the source, so this has to follow the source parse. Mouse
    // names map to 0, 1 and 2, the numbers RawValue tests; controller names map to the PadAxis
    // value that indexes a pad's axes.
    if (const Value* axis = e.Find("axis")) {
      if (axis->type() != Value::Type::String) return Error{1, where + ".axis: expected an axis name"};
      const std::string& a = axis->AsString();
      if (def.source == AxisSource::Mouse) {
        if (a == "X") def.axis = 0;
        else if (a == "Y") def.axis = 1;
        else if (a == "Wheel") def.axis = 2;
        else return Error{1, Format("{0}.axis: unknown mouse axis \"{1}\" (X, Y or Wheel)", where, a)};
      } else if (def.source == AxisSource::Controller) {
        auto pa = ParseEnumExact<PadAxis>(a);
        if (!pa) return Error{1, Format("{0}.axis: unknown controller axis \"{1}\"", where, a)};
        def.axis = static_cast<int>(*pa);
      } else {
        return Error{1, where + ".axis: key axes take no axis"};
      }
    } else if (def.source != AxisSource::Keys) {
      return Error{1, where + ".axis: missing"};
    }
    // 0 matches any pad, and 1 up to kMaxControllers picks one joystick number. The type is tested
    // first, so AsInt is reached only for integers.
    if (const Value* joy = e.Find("joystick")) {
      if (joy->type() != Value::Type::Int || joy->AsInt() < 0 || joy->AsInt() > kMaxControllers)
        return Error{1, Format("{0}.joystick: expected 0 (any) to {1}", where, kMaxControllers)};
      def.joystick = static_cast<int>(joy->AsInt());
    }
    // The dead zone is rescaled by dividing by 1 - dead, so a value of 1 would leave no travel to
    // divide by. ReadFloat has already refused negatives.
    if (def.dead >= 1.0f) return Error{1, where + ".dead: must be below 1"};
    out.push_back(std::move(def));
  }
  return out;
}

// Reads the whole file in binary mode, so line ends reach the parser unchanged, and passes the
// path as the source name so parse errors point at the file. Error code 2 means it could not be
// opened, 5 that reading broke off.
Result<std::vector<AxisDefinition>> LoadAxisDefinitions(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{2, Format("{0}: cannot open the axis table", path)};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{5, Format("{0}: read failed", path)};
  return ParseAxisDefinitions(text.str(), path);
}

}  // namespace engine
