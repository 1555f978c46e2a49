#pragma once
// JSON for content data and save files, behind our own small DOM so no other module sees the
// parser library.
//  - Parse: strict reader. Exact member names, 64-bit integers kept exact, a duplicate key or
//    malformed text is an error naming the position. A UTF-8 BOM is skipped.
//  - WriteSave: the save-file writer. Objects keep insertion (field) order, two-space indent, LF,
//    `"key": value`, no trailing newline; floats as %.7G, else %.9G when 7 digits do not read back,
//    with ".0" appended when the text has neither "." nor "E" (2 -> "2.0", 1e-5 -> "1E-05");
//    doubles as %.15G / %.17G the same way; never a non-finite number (an infinity is
//    written as the largest finite value of its sign, NaN as 0); `"`, `\` and control
//    characters escaped, other text raw UTF-8; empty containers `{}` and `[]`.
//  - WriteCompact: WriteSave's rules on one line, without indentation or the blank after a colon.
//  - Overlay helpers (Reader) read a document onto defaults: objects merge, lists append, unknown keys
//    are ignored, a type mismatch is an error that names its path ("cfAudioSettings.music").
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/result.h"

namespace engine::json {

class Value {
 public:
  enum class Type : uint8_t { Null, Bool, Int, Float, Double, String, Array, Object };

  Value() = default;  // null
  static Value Null() { return Value(); }
  static Value Bool(bool b);
  static Value Int(int64_t i);
  static Value Float(float f);    // written with float precision (%.7G / %.9G)
  static Value Double(double d);  // written with double precision
  static Value String(std::string s);
  static Value Array();
  static Value Object();

  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::Null; }
  bool IsNumber() const { return type_ == Type::Int || type_ == Type::Float || type_ == Type::Double; }

  bool AsBool() const { return b_; }
  int64_t AsInt() const;    // Int as is; Float/Double truncated toward zero
  double AsDouble() const;  // any number
  const std::string& AsString() const { return s_; }

  // Arrays.
  std::size_t Size() const;
  const Value& At(std::size_t i) const { return items_[i]; }
  Value& Append(Value v);
  const std::vector<Value>& Items() const { return items_; }

  // Objects keep insertion order. Set replaces an existing key in place.
  Value& Set(std::string key, Value v);
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  const std::vector<std::pair<std::string, Value>>& Members() const { return members_; }

 private:
  Type type_ = Type::Null;
  bool b_ = false;
  int64_t i_ = 0;
  double d_ = 0;
  std::string s_;
  std::vector<Value> items_;
  std::vector<std::pair<std::string, Value>> members_;
};

// Strict parse. `source` names the file in error messages ("content/weapons.json:12:5: ...").
Result<Value> Parse(std::string_view text, std::string_view source = {});

// Save-file text of a document (see the rules above).
std::string WriteSave(const Value& value);
// The same rules without indentation or line breaks: `{"key":value,...}`, `[1,2]`.
std::string WriteCompact(const Value& value);

// Float and double texts as the save writer prints them.
std::string FormatFloat(float f);
std::string FormatDouble(double d);

}  // namespace engine::json
