#pragma once
// .NET-style composite formatting in the invariant culture: Format("{0} has {1:N0} gold", name, gold).
// Every text the game shows or logs goes through here, never through printf or iostreams, so no
// C locale can change a decimal point.
//
// Index: [Format arguments] [Composite formatting] [Number formatting] [Strict and lenient parsing]
//        [UTF-8 and UTF-16] [Escaping]
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/text/result.h"
#include "engine/text/enum.h"
#include "engine/text/rich_text.h"

namespace engine {

// ---- [Format arguments] ---------------------------------------------------------------------

// One argument of a composite format, captured by reference for the duration of the call.
class FormatArg {
 public:
  enum class Kind : uint8_t { Bool, Int, UInt, Float, Double, String, Enum, Custom };

  FormatArg(bool v) : kind_(Kind::Bool) { i_ = v ? 1 : 0; }
  template <std::signed_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T v) : kind_(Kind::Int), size_(sizeof(T)) {
    i_ = static_cast<int64_t>(v);
  }
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T v) : kind_(Kind::UInt), size_(sizeof(T)) {
    u_ = static_cast<uint64_t>(v);
  }
  FormatArg(char c) : kind_(Kind::String), c_(c) { s_ = std::string_view(&c_, 1); }
  FormatArg(float v) : kind_(Kind::Float) { f_ = v; }
  FormatArg(double v) : kind_(Kind::Double) { d_ = v; }
  FormatArg(std::string_view v) : kind_(Kind::String), s_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::String), s_(v) {}
  FormatArg(const char* v) : kind_(Kind::String), s_(v ? std::string_view(v) : std::string_view()) {}
  // Enums render by member name (flag combinations as "A, B"); a value that is no member renders
  // as its number. "D" and "X" formats give the number.
  template <NamedEnum E>
  FormatArg(E e) : kind_(Kind::Enum), size_(sizeof(E)) {
    using U = std::underlying_type_t<E>;
    if constexpr (std::is_signed_v<U>) i_ = static_cast<int64_t>(static_cast<U>(e));
    else u_ = static_cast<uint64_t>(static_cast<U>(e));
    signed_ = std::is_signed_v<U>;
    s_ = EnumName(e);
    if constexpr (FlagsEnum<E>) {
      if (s_.empty()) {
        owned_ = EnumToString(e);
        s_ = owned_;
      }
    }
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
  // Byte width of integer and enum arguments (hex of a negative value is two's complement in it).
  int size() const { return size_; }
  // Enums only: whether AsInt (true) or AsUInt (false) holds the value.
  bool enumSigned() const { return signed_; }

 private:
  Kind kind_;
  uint8_t size_ = 8;
  bool signed_ = true;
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

// ---- [Composite formatting] -----------------------------------------------------------------

// Formats with {index[,alignment][:format]} items and {{ }} escapes. A malformed format or an index
// past the arguments is a programmer error: it asserts in test builds and renders the item verbatim
// in release.
std::string FormatArgs(std::string_view format, std::span<const FormatArg* const> args);
// Appends to out instead, so a caller that keeps its string keeps its capacity (no allocation once
// warmed up).
void FormatArgsTo(std::string& out, std::string_view format, std::span<const FormatArg* const> args);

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

template <class... A>
void FormatTo(std::string& out, std::string_view format, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    FormatArgsTo(out, format, {});
  } else {
    const FormatArg captured[] = {FormatArg(args)...};
    const FormatArg* ptrs[sizeof...(A)];
    for (std::size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = &captured[i];
    FormatArgsTo(out, format, std::span<const FormatArg* const>(ptrs, sizeof...(A)));
  }
}

// The default rendering of one value ("{0}"): "True"/"False", shortest round-trip floats with
// exponent form below 1e-5 and from 1e15 ("1E-05"; floats from 1e7), enum names.
template <class T>
std::string ToText(const T& value) {
  return Format("{0}", value);
}

// What happens on a malformed composite format. The default asserts (prints and aborts) in builds
// (QR_ASSERT, fatal in test runs) and logs an error otherwise; the item is then rendered verbatim. Tests of
// the fallback install their own handler. Returns the previous handler.
using FormatErrorHandler = void (*)(std::string_view format, std::string_view problem);
FormatErrorHandler SetFormatErrorHandler(FormatErrorHandler handler);

// ---- [Number formatting] --------------------------------------------------------------------
// One value with a .NET format string ("N0", "F2", "0.##", "X8", "" for the default), appended to
// out. These are what Format uses for each item, exposed for hot paths such as damage numbers.
// An invalid format (e.g. "X" on a double) falls back to the default rendering.
void AppendNumber(std::string& out, int64_t value, std::string_view format = {});
void AppendNumber(std::string& out, uint64_t value, std::string_view format = {});
void AppendNumber(std::string& out, float value, std::string_view format = {});
void AppendNumber(std::string& out, double value, std::string_view format = {});
inline void AppendNumber(std::string& out, int32_t value, std::string_view format = {}) {
  AppendNumber(out, static_cast<int64_t>(value), format);
}

// ---- [Strict and lenient parsing] -----------------------------------------------------------
// Strict parsers are for outside input (content, saves, command lines): the whole text, an optional
// leading sign, ASCII digits, no spaces, no group separators, and (for floats) a finite value.
// They return nullopt on anything else; the caller adds the file, record and field to its message.
std::optional<int32_t> ParseInt32Strict(std::string_view text);
std::optional<int64_t> ParseInt64Strict(std::string_view text);
std::optional<uint32_t> ParseUInt32Strict(std::string_view text);
std::optional<float> ParseFloatStrict(std::string_view text);
std::optional<double> ParseDoubleStrict(std::string_view text);
// "true" or "false" in any case.
std::optional<bool> ParseBoolStrict(std::string_view text);

// Lenient parsers follow the .NET defaults for trusted text: surrounding white space is allowed; the
// float forms also take group separators, "NaN", "Infinity" and "-Infinity" (any case), and an
// overflowing value becomes an infinity.
std::optional<int32_t> ParseInt32Lenient(std::string_view text);
std::optional<double> ParseDoubleLenient(std::string_view text);
std::optional<float> ParseFloatLenient(std::string_view text);

// ---- [UTF-8 and UTF-16] ---------------------------------------------------------------------
// Text is UTF-8 in memory. Lengths that players see or that limits apply to are counted in UTF-16
// units, as the original platform counted them: an emoji outside the BMP counts 2. An invalid byte
// counts as one replacement character.
int Utf16Length(std::string_view utf8);
// The longest prefix of at most maxUnits UTF-16 units that ends on a character boundary (a
// surrogate pair is never split), for enforcing those limits.
std::string_view TruncateUtf16(std::string_view utf8, int maxUnits);
// Whether the bytes are valid UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Outside text that must be exact: rejects invalid sequences and a byte-order mark, naming the byte
// offset of the first problem.
Result<std::string> DecodeUtf8Strict(std::string_view bytes);
// A text file as a reader would take it: a UTF-8, UTF-16 LE/BE or UTF-32 LE/BE byte-order mark picks
// the encoding and is dropped; without one the bytes are UTF-8. Invalid sequences become U+FFFD.
std::string DecodeTextFile(std::string_view bytes);
// The code point at byte `i`, moving `i` past it; an invalid sequence gives U+FFFD for one byte.
uint32_t DecodeUtf8Next(std::string_view s, std::size_t& i);
// Appends one code point as UTF-8 (invalid code points as U+FFFD).
void AppendUtf8(std::string& out, uint32_t codePoint);
// Unicode white space: the space separators, the line and paragraph separators, U+0009..U+000D and
// U+0085.
bool IsWhiteSpace(uint32_t codePoint);
// Empty, or nothing but white space (an invalid byte is not white space).
bool IsBlank(std::string_view utf8);

// Ordinal comparison by UTF-16 code units (so U+FFFF sorts after U+10000, as in .NET): <0, 0, >0.
int CompareOrdinal(std::string_view a, std::string_view b);
// ASCII-only case folding; other characters compare exactly.
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
std::string_view TrimWhite(std::string_view s);

// ---- [Escaping] -----------------------------------------------------------------------------
// For log lines: CR, LF and TAB become \r \n \t, other C0 controls \xNN, so one call stays one line.
std::string EscapeControl(std::string_view s);
// Makes untrusted text (player names, mod strings) display literally in rich-text labels: every
// '<' is wrapped so no tag can start.
std::string EscapeRichText(std::string_view s);

}  // namespace engine
