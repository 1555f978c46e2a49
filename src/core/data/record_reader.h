#pragma once
// Reads the fields of a content file's records with their places: every wrong type or value throws
// a RecordFault that names the file and the field's path ("file: attacks[2].priority: expected a
// whole number"), which the loader turns into its returned error.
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
  float Number(const std::string& path, const Value& v) const {
    if (!v.IsNumber()) Fail(path, "expected a number");
    return static_cast<float>(v.AsDouble());
  }
  // Times, distances and sizes.
  float NonNegative(const std::string& path, const Value& v) const {
    const float n = Number(path, v);
    if (!(n >= 0)) Fail(path, "expected a number of 0 or more");
    return n;
  }
  int Whole(const std::string& path, const Value& v) const {
    if (v.type() != Value::Type::Int) Fail(path, "expected a whole number");
    return static_cast<int>(v.AsInt());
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
