/*
 * Converts parsed JSON values and object keys into typed fields, refusing what would lose or
 * distort data. Each ReadInto checks type and range before it assigns, so a failed read leaves the
 * field at its earlier value and returns a message that starts with the path. ParseDocument is the
 * step before these: it turns the text into a Value and tells an empty document from a broken one.
 */
#include "progression/saves/json_overlay.h"

#include <charconv>
#include <cmath>

namespace saves {

// ---- [Paths and errors] -------------------------------------------------------------------------

std::string JoinPath(std::string_view parent, std::string_view key) {
  // A top-level key gets no leading dot: "" and "fov" give "fov", while "cfVideoSettings" and
  // "fov" give "cfVideoSettings.fov".
  if (parent.empty()) return std::string(key);
  std::string out;
  out.reserve(parent.size() + 1 + key.size());
  out.append(parent);
  out += '.';
  out.append(key);
  return out;
}

// The words carry their article so that they fit the sentence in TypeError, as in
// "cfVideoSettings.fov: expected a number, found text".
std::string_view TypeWord(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return "a boolean";
    case Value::Type::Int:
    case Value::Type::Float:
    case Value::Type::Double: return "a number";
    case Value::Type::String: return "text";
    case Value::Type::Array: return "an array";
    case Value::Type::Object: return "an object";
  }
  return "a value";
}

Status TypeError(std::string_view path, std::string_view expected, const Value& found) {
  return Status::Fail(engine::Format("{0}: expected {1}, found {2}", path, expected, TypeWord(found)));
}

// ---- [Scalars] ----------------------------------------------------------------------------------

Status ReadInto(const Value& v, std::string_view path, int32_t& out) {
  // A double holds both 32-bit limits exactly, so the comparisons below are exact at the edges.
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  if (v.type() == Value::Type::Int) {
    const int64_t i = v.AsInt();
    // Tested before narrowing, so 2147483648 is refused instead of turning into a different
    // number.
    if (i < static_cast<int64_t>(kMin) || i > static_cast<int64_t>(kMax))
      return Status::Fail(engine::Format("{0}: {1} does not fit a 32-bit integer", path, i));
    out = static_cast<int32_t>(i);
    return {};
  }
  if (v.type() == Value::Type::Float || v.type() == Value::Type::Double) {
    // "3.0" is accepted for an integer field, "3.5" is not: a fraction would be silently lost.
    const double d = v.AsDouble();
    // The range test must come before the cast, since converting a double outside the integer's
    // range is undefined behaviour.
    if (!std::isfinite(d) || d != std::trunc(d) || d < kMin || d > kMax)
      return Status::Fail(engine::Format("{0}: {1} is not a 32-bit integer", path, d));
    out = static_cast<int32_t>(d);
    return {};
  }
  return TypeError(path, "an integer", v);
}

Status ReadInto(const Value& v, std::string_view path, float& out) {
  // Infinities and NaN (a number like 1e400, or the texts older files held) are refused: carried
  // into the game they would be written back and spread through every value computed from them.
  if (v.type() == Value::Type::String) {
    // These three texts get a message of their own; any other text fails the number test below as
    // a type error.
    const std::string& s = v.AsString();
    if (s == "NaN" || s == "Infinity" || s == "-Infinity")
      return Status::Fail(engine::Format("{0}: {1} is not a finite number", path, s));
  }
  if (!v.IsNumber()) return TypeError(path, "a number", v);
  // Finiteness is tested after narrowing, because 1e39 is finite as a double but becomes infinity
  // as a float.
  const float f = static_cast<float>(v.AsDouble());
  if (!std::isfinite(f)) return Status::Fail(engine::Format("{0}: {1} is not a finite number", path, v.AsDouble()));
  out = f;
  return {};
}

Status ReadInto(const Value& v, std::string_view path, bool& out) {
  if (v.type() != Value::Type::Bool) return TypeError(path, "true or false", v);
  out = v.AsBool();
  return {};
}

Status ReadInto(const Value& v, std::string_view path, std::string& out) {
  if (v.type() != Value::Type::String) return TypeError(path, "text", v);
  out = v.AsString();
  return {};
}

Status ReadInto(const Value& v, std::string_view path, std::optional<std::string>& out) {
  // Here null is a valid value that clears the field, unlike in the plain text overload above.
  if (v.IsNull()) {
    out.reset();
    return {};
  }
  if (v.type() != Value::Type::String) return TypeError(path, "text or null", v);
  out = v.AsString();
  return {};
}

// ---- [Keys] -------------------------------------------------------------------------------------

Status KeyFrom(std::string_view text, std::string_view, std::string& out) {
  out = std::string(text);
  return {};
}

// Takes an optional minus sign and digits, with no plus sign or blanks, and the whole text must be
// used up. "12x" fails, though out may then already hold 12, so callers should use out only on
// true.
bool ParseInt32Strict(std::string_view text, int32_t& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

Status KeyFrom(std::string_view text, std::string_view path, int32_t& out) {
  if (ParseInt32Strict(text, out)) return {};
  return Status::Fail(engine::Format("{0}: \"{1}\" is not an integer key", JoinPath(path, text), text));
}

// ---- [Object reader] ----------------------------------------------------------------------------

Status ParseDocument(std::string_view text, Value& out, bool& isNull) {
  isNull = false;
  std::size_t i = 0;
  // Skips a UTF-8 byte order mark for the blank test, so a file holding only the mark counts as
  // empty.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    i = 3;
  bool blank = true;
  for (std::size_t j = i; j < text.size() && blank; ++j) {
    const char c = text[j];
    blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
  }
  // Empty or blank text is a success with isNull set, and out keeps its old value. A literal null
  // also sets isNull, but through the parser, and it does replace out.
  if (blank) {
    isNull = true;
    return {};
  }
  auto parsed = engine::json::Parse(text);
  // On a parse error out is untouched and isNull stays false, so the status has to be checked
  // first.
  if (!parsed) return Status::Fail(parsed.message());
  out = std::move(parsed.value());
  isNull = out.IsNull();
  return {};
}

}  // namespace saves
