#pragma once
// Reads the fields of a content file's records with their places: every wrong type or value throws
// a RecordFault that names the file and the field's path ("file: attacks[2].priority: expected a
// whole number"), which the loader turns into its returned error.
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/data/unlockable_base.h"
#include "engine/json/json.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"

struct RecordFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RecordReader {
 public:
  using Value = engine::json::Value;

  explicit RecordReader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& path, const std::string& why) const {
    throw RecordFault(engine::Format("{0}: {1}: {2}", file_, path, why));
  }
  const Value& Object(const std::string& path, const Value& v) const {
    if (v.type() != Value::Type::Object) Fail(path, "expected an object");
    return v;
  }
  std::string Text(const std::string& path, const Value& v) const {
    if (v.type() != Value::Type::String) Fail(path, "expected a text");
    return v.AsString();
  }
  // Finite and within float range: 1e400 or 1e39 would turn into an infinity the game then
  // spreads through everything computed from it.
  float Number(const std::string& path, const Value& v) const {
    if (!v.IsNumber()) Fail(path, "expected a number");
    const double d = v.AsDouble();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      Fail(path, "number out of range");
    return static_cast<float>(d);
  }
  // Times, distances and sizes.
  float NonNegative(const std::string& path, const Value& v) const {
    const float n = Number(path, v);
    if (!(n >= 0)) Fail(path, "expected a number of 0 or more");
    return n;
  }
  int Whole(const std::string& path, const Value& v) const {
    if (v.type() != Value::Type::Int) Fail(path, "expected a whole number");
    if (v.AsInt() < std::numeric_limits<int>::min() || v.AsInt() > std::numeric_limits<int>::max())
      Fail(path, "number out of range");
    return static_cast<int>(v.AsInt());
  }
  // Counts, tiers and levels.
  int Count(const std::string& path, const Value& v) const {
    const int n = Whole(path, v);
    if (n < 0) Fail(path, "expected a whole number of 0 or more");
    return n;
  }
  bool Flag(const std::string& path, const Value& v) const {
    if (v.type() != Value::Type::Bool) Fail(path, "expected true or false");
    return v.AsBool();
  }
  template <class E>
  E Enum(const std::string& path, const Value& v) const {
    const std::string text = Text(path, v);
    auto parsed = engine::ParseEnumExact<E>(text);
    if (!parsed) Fail(path, engine::Format("unknown value '{0}'", text));
    return *parsed;
  }
  // "Table/KEY".
  LocalizedText Localized(const std::string& path, const Value& v) const {
    const std::string text = Text(path, v);
    const auto slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size())
      Fail(path, engine::Format("expected \"Table/KEY\", found '{0}'", text));
    return LocalizedText{text.substr(0, slash), text.substr(slash + 1)};
  }

 private:
  std::string file_;
};
