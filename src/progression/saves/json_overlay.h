#pragma once
// How the save models meet the JSON DOM.
//
// Writing: every model builds one object whose members are its fields in declaration order, all of
// them, defaults included; the engine's save writer does the text (indent, float digits, ".0").
// Maps keyed by an enum write the member's name ("Fox"), maps keyed by a number write its decimal
// text, sets and lists are arrays, enum values are their numbers.
//
// Reading overlays a document onto a model made by its constructor: a present key replaces the
// field, a nested object fills the existing one key by key, map entries are added (an existing key
// is overwritten), list and set items are appended, absent keys keep their defaults and unknown keys
// are ignored. A value of the wrong type is an error naming its dotted path
// ("cfAudioSettings.music: expected a number, found text"); so is a map key that names no member.
// A JSON null where an object, map, list or set belongs gives that field its fresh default (the
// models would otherwise carry a hole that crashes the first reader); a null where a number, a
// flag or a non-nullable text belongs is a type error.
//
// Index: [Paths and errors] [Scalars] [Keys] [Containers] [Object reader] [Field tables]
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/result.h"
#include "engine/json/json.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"
#include "progression/saves/ordered.h"

namespace saves {

using engine::Status;
using engine::json::Value;

// ---- [Paths and errors] -------------------------------------------------------------------------

std::string JoinPath(std::string_view parent, std::string_view key);
std::string_view TypeWord(const Value& v);
Status TypeError(std::string_view path, std::string_view expected, const Value& found);

// A model that reads itself: Status ReadJson(const Value& object, std::string_view path).
template <class T>
concept JsonModel = requires(T& t, const T& ct, const Value& v, std::string_view p) {
  { t.ReadJson(v, p) } -> std::same_as<Status>;
  { ct.ToJson() } -> std::same_as<Value>;
};

// ---- [Scalars] ----------------------------------------------------------------------------------

Status ReadInto(const Value& v, std::string_view path, int32_t& out);
Status ReadInto(const Value& v, std::string_view path, float& out);
Status ReadInto(const Value& v, std::string_view path, bool& out);
Status ReadInto(const Value& v, std::string_view path, std::string& out);
Status ReadInto(const Value& v, std::string_view path, std::optional<std::string>& out);

// Enum values are stored as numbers. Any number of the underlying range is kept, because content
// packages add members at run time that the name table does not know.
template <engine::NamedEnum E>
Status ReadInto(const Value& v, std::string_view path, E& out) {
  int32_t raw = 0;
  if (Status s = ReadInto(v, path, raw); !s) return s;
  out = static_cast<E>(raw);
  return {};
}

// Nested models: null gives a fresh default, anything but an object is a type error.
template <JsonModel T>
Status ReadInto(const Value& v, std::string_view path, T& out) {
  if (v.IsNull()) {
    out = T{};
    return {};
  }
  if (v.type() != Value::Type::Object) return TypeError(path, "an object", v);
  return out.ReadJson(v, path);
}

inline Value ToValue(int32_t i) { return Value::Int(i); }
inline Value ToValue(float f) { return Value::Float(f); }
inline Value ToValue(bool b) { return Value::Bool(b); }
inline Value ToValue(const std::string& s) { return Value::String(s); }
inline Value ToValue(const std::optional<std::string>& s) { return s ? Value::String(*s) : Value::Null(); }
template <engine::NamedEnum E>
Value ToValue(E e) {
  return Value::Int(static_cast<int64_t>(engine::EnumUnderlying(e)));
}
template <JsonModel T>
Value ToValue(const T& model) {
  return model.ToJson();
}

// ---- [Keys] -------------------------------------------------------------------------------------

inline std::string KeyText(const std::string& key) { return key; }
inline std::string KeyText(int32_t key) { return engine::Format("{0}", key); }
// A member's name; a value without one (a content-package id) as its number, which reads back.
template <engine::NamedEnum E>
std::string KeyText(E key) {
  std::string_view name = engine::EnumName(key);
  if (!name.empty()) return std::string(name);
  return engine::Format("{0}", static_cast<int64_t>(engine::EnumUnderlying(key)));
}

Status KeyFrom(std::string_view text, std::string_view path, std::string& out);
Status KeyFrom(std::string_view text, std::string_view path, int32_t& out);
bool ParseInt32Strict(std::string_view text, int32_t& out);

template <engine::NamedEnum E>
Status KeyFrom(std::string_view text, std::string_view path, E& out) {
  if (auto e = engine::ParseEnumExact<E>(text)) {
    out = *e;
    return {};
  }
  int32_t raw = 0;
  if (ParseInt32Strict(text, raw)) {
    out = static_cast<E>(raw);
    return {};
  }
  return Status::Fail(
      engine::Format("{0}: \"{1}\" is not a {2} name", JoinPath(path, text), text, engine::EnumTypeName<E>()));
}

// ---- [Containers] -------------------------------------------------------------------------------

template <class K, class V>
Value ToValue(const OrderedMap<K, V>& map) {
  Value obj = Value::Object();
  map.ForEach([&](const K& k, const V& v) { obj.Set(KeyText(k), ToValue(v)); });
  return obj;
}

template <class T>
Value ToValue(const OrderedSet<T>& set) {
  Value arr = Value::Array();
  set.ForEach([&](const T& v) { arr.Append(ToValue(v)); });
  return arr;
}

template <class T>
Value ToValue(const std::vector<T>& list) {
  Value arr = Value::Array();
  for (const T& v : list) arr.Append(ToValue(v));
  return arr;
}

template <class K, class V>
Status ReadInto(const Value& v, std::string_view path, OrderedMap<K, V>& out) {
  if (v.IsNull()) {
    out.Clear();
    return {};
  }
  if (v.type() != Value::Type::Object) return TypeError(path, "an object", v);
  for (const auto& [keyText, item] : v.Members()) {
    K key{};
    if (Status s = KeyFrom(keyText, path, key); !s) return s;
    // A model entry is overlaid onto a fresh default; a scalar replaces.
    V value{};
    if (Status s = ReadInto(item, JoinPath(path, keyText), value); !s) return s;
    out.Set(key, std::move(value));
  }
  return {};
}

template <class T>
Status ReadInto(const Value& v, std::string_view path, OrderedSet<T>& out) {
  if (v.IsNull()) {
    out.Clear();
    return {};
  }
  if (v.type() != Value::Type::Array) return TypeError(path, "an array", v);
  for (std::size_t i = 0; i < v.Size(); ++i) {
    T item{};
    if (Status s = ReadInto(v.At(i), engine::Format("{0}[{1}]", path, i), item); !s) return s;
    out.Add(item);
  }
  return {};
}

template <class T>
Status ReadInto(const Value& v, std::string_view path, std::vector<T>& out) {
  if (v.IsNull()) {
    out.clear();
    return {};
  }
  if (v.type() != Value::Type::Array) return TypeError(path, "an array", v);
  for (std::size_t i = 0; i < v.Size(); ++i) {
    T item{};
    if (Status s = ReadInto(v.At(i), engine::Format("{0}[{1}]", path, i), item); !s) return s;
    out.push_back(std::move(item));
  }
  return {};
}

// ---- [Object reader] ----------------------------------------------------------------------------

// Reads the listed fields of one object, stopping at the first error:
//   ObjectReader r(obj, path);
//   r.Field("gold", gold).Field("silver", silver);
//   return r.status();
class ObjectReader {
 public:
  ObjectReader(const Value& object, std::string_view path) : object_(object), path_(path) {}

  template <class T>
  ObjectReader& Field(std::string_view key, T& out) {
    if (!status_) return *this;
    if (const Value* v = object_.Find(key)) status_ = ReadInto(*v, JoinPath(path_, key), out);
    return *this;
  }

  Status status() const { return status_; }

 private:
  const Value& object_;
  std::string path_;
  Status status_;
};

// ---- [Field tables] -----------------------------------------------------------------------------

// A model's saved fields listed once, in key order, for both directions, so the keys it writes and
// the keys it reads cannot drift apart:
//   constexpr std::tuple kFields{FieldOf{"gold", &Save::gold}, FieldOf{"silver", &Save::silver}};
//   Value Save::ToJson() const { return saves::WriteFields(*this, kFields); }
//   Status Save::ReadJson(const Value& o, std::string_view p) {
//     return saves::ReadFields(*this, o, p, kFields);
//   }
template <class C, class T>
struct FieldOf {
  std::string_view key;
  T C::*member;
};
template <class C, class T>
FieldOf(std::string_view, T C::*) -> FieldOf<C, T>;

template <class C, class... T>
Value WriteFields(const C& model, const std::tuple<FieldOf<C, T>...>& fields) {
  Value obj = Value::Object();
  std::apply([&](const auto&... f) { (obj.Set(std::string(f.key), ToValue(model.*f.member)), ...); }, fields);
  return obj;
}

template <class C, class... T>
Status ReadFields(C& model, const Value& object, std::string_view path,
                  const std::tuple<FieldOf<C, T>...>& fields) {
  ObjectReader r(object, path);
  std::apply([&](const auto&... f) { (r.Field(f.key, model.*f.member), ...); }, fields);
  return r.status();
}

// Top-level documents: parses the text and reads it onto `model`. Empty text (nothing but white
// space) and a JSON null are reported through `isNull` rather than as parse errors, so callers can
// give their own "file is empty" reason.
template <JsonModel T>
Status ReadDocument(std::string_view text, T& model, bool& isNull);

Status ParseDocument(std::string_view text, Value& out, bool& isNull);

template <JsonModel T>
Status ReadDocument(std::string_view text, T& model, bool& isNull) {
  Value doc;
  if (Status s = ParseDocument(text, doc, isNull); !s || isNull) return s;
  if (doc.type() != Value::Type::Object) return TypeError("(document)", "an object", doc);
  return model.ReadJson(doc, "");
}

}  // namespace saves
