#pragma once
// .NET-style composite formatting in the invariant culture: Format("{0} has {1:N0} gold", name, gold).
// Every text the game shows or logs goes through here, never through printf or iostreams, so no
// C locale can change a decimal point.
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/text/enum.h"

namespace engine {

// One argument of a composite format, captured by reference for the duration of the call.
class FormatArg {
 public:
  enum class Kind : uint8_t { Bool, Int, UInt, Float, Double, String, Enum, Custom };

  FormatArg(bool v) : kind_(Kind::Bool) { i_ = v ? 1 : 0; }
  template <std::signed_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T v) : kind_(Kind::Int) {
    i_ = static_cast<int64_t>(v);
  }
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  FormatArg(T v) : kind_(Kind::UInt) {
    u_ = static_cast<uint64_t>(v);
  }
  FormatArg(char c) : kind_(Kind::String), s_(&c_, 1), c_(c) {}
  FormatArg(float v) : kind_(Kind::Float) { f_ = v; }
  FormatArg(double v) : kind_(Kind::Double) { d_ = v; }
  FormatArg(std::string_view v) : kind_(Kind::String), s_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::String), s_(v) {}
  FormatArg(const char* v) : kind_(Kind::String), s_(v ? std::string_view(v) : std::string_view()) {}
  // Enums render by member name; a value that is no member renders as its number.
  template <NamedEnum E>
  FormatArg(E e) : kind_(Kind::Enum), s_(EnumName(e)) {
    i_ = static_cast<int64_t>(EnumUnderlying(e));
  }
  // Any other type with an ADL-visible `std::string ToDisplayString(const T&)` (vectors, colours,
  // objects) renders through it; the text is made once, when the argument is captured.
  template <class T>
    requires requires(const T& t) {
      { ToDisplayString(t) } -> std::convertible_to<std::string>;
    }
  FormatArg(const T& v) : kind_(Kind::Custom), owned_(ToDisplayString(v)) {
    s_ = owned_;
  }

  FormatArg(const FormatArg&) = delete;
  FormatArg& operator=(const FormatArg&) = delete;

  Kind kind() const { return kind_; }
  int64_t AsInt() const { return i_; }
  uint64_t AsUInt() const { return u_; }
  float AsFloat() const { return f_; }
  double AsDouble() const { return d_; }
  std::string_view AsString() const { return s_; }

 private:
  Kind kind_;
  union {
    int64_t i_ = 0;
    uint64_t u_;
    float f_;
    double d_;
  };
  std::string_view s_;
  char c_ = 0;
  std::string owned_;
};

// Formats with {index[,alignment][:format]} items and {{ }} escapes. A malformed format or an index
// past the arguments is a programmer error: it asserts in test builds and renders the item verbatim
// in release.
std::string FormatArgs(std::string_view format, std::span<const FormatArg* const> args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return FormatArgs(format, {});
  } else {
    const FormatArg captured[] = {FormatArg(args)...};
    const FormatArg* ptrs[sizeof...(A)];
    for (std::size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = &captured[i];
    return FormatArgs(format, std::span<const FormatArg* const>(ptrs, sizeof...(A)));
  }
}

// The default rendering of one value ("{0}"): "True"/"False", shortest round-trip floats with
// exponent form below 1e-5 and from 1e15 ("1E-05"), enum names.
template <class T>
std::string ToText(const T& value) {
  return Format("{0}", value);
}

}  // namespace engine
