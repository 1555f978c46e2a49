// Composite formatting, parsing, UTF-8/UTF-16 helpers and escaping. Number formats themselves live
// in number_format.cpp.
//
// Index: [Errors] [Composite formatting] [Numbers] [Parsing] [UTF-8 and UTF-16] [Case and trimming]
//        [Escaping]
#include "engine/text/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/log/log.h"
#include "engine/text/number_format.h"
#include "engine/log/assert.h"

namespace engine {

// ---- [Errors] -----------------------------------------------------------------------------------

namespace {

// Puts the problem first and then quotes the format, so "{0" gives: format item not closed in
// "{0". If AssertFailed returns, control goes back to the formatter, which carries on with its
// fallback output.
void DefaultFormatError(std::string_view format, std::string_view problem) {
  // Reported without formatting, so this never recurses.
  std::string message(problem);
  message += " in \"";
  message += format;
  message += "\"";
  AssertFailed("well-formed composite format", __FILE__, __LINE__, message);
}

}  // namespace

namespace {

// The handler lives in a function-local static, so it starts as DefaultFormatError whichever
// caller reaches it first. SetFormatErrorHandler never stores null here, so callers invoke the
// result without a check.
FormatErrorHandler& Handler() {
  static FormatErrorHandler h = &DefaultFormatError;
  return h;
}

}  // namespace

// Passing null puts the default back. The returned handler is never null, so a test can hand it
// straight back to restore the earlier state.
FormatErrorHandler SetFormatErrorHandler(FormatErrorHandler handler) {
  FormatErrorHandler old = Handler();
  Handler() = handler ? handler : &DefaultFormatError;
  return old;
}

namespace text_detail {
// Sends a bad item format to the same installed handler as a malformed composite string. It
// returns whenever the handler does, so the caller must still produce some output afterwards, as
// RenderEnum does.
void ReportNumberFormatError(std::string_view format, std::string_view problem) { Handler()(format, problem); }
}  // namespace text_detail

// ---- [Composite formatting] ---------------------------------------------------------------------

namespace {

using text_detail::FormatFloating;
using text_detail::FormatInteger;

// Items beyond these limits are malformed, as on the original platform.
constexpr int kMaxIndex = 1000000;
// The limit also keeps the digit loops within int: a value that passed the check is at most
// 999999, and one more digit makes at most 9999999 before the next check stops it.
constexpr int kMaxAlignment = 1000000;

// D gives the number, X gives padded hex, and G, F or no format gives the name. Format letters are
// accepted in either case, but only as a single character, so "X4" counts as unknown.
void RenderEnum(std::string& out, const FormatArg& a, std::string_view fmt) {
  char f = fmt.empty() ? 'G' : fmt[0];
  bool isSigned = a.enumSigned();
  // raw carries the bit pattern whichever union member holds the value. isSigned must travel with
  // it, or a large unsigned value would be read as negative.
  int64_t raw = isSigned ? a.AsInt() : static_cast<int64_t>(a.AsUInt());
  if (fmt.size() == 1 && (f == 'D' || f == 'd')) {
    FormatInteger(out, raw, isSigned, a.size(), {});
    return;
  }
  if (fmt.size() == 1 && (f == 'X' || f == 'x')) {
    // Enums print in hex at the full width of their underlying type.
    char spec[4];
    // Two hex digits per byte: a 4-byte enum gives width 8 and the spec "X8", an 8-byte one gives
    // width 16 and "X16". The longest spec is three characters, which fits the buffer, and the
    // letter's case is kept.
    int width = a.size() * 2, len = 0;
    spec[len++] = f;
    if (width >= 10) spec[len++] = static_cast<char>('0' + width / 10);
    spec[len++] = static_cast<char>('0' + width % 10);
    FormatInteger(out, raw, isSigned, a.size(), std::string_view(spec, static_cast<size_t>(len)));
    return;
  }
  // An unknown format is reported but does not stop rendering; control falls through to the name,
  // as if no format had been given.
  if (!fmt.empty() && !(fmt.size() == 1 && (f == 'G' || f == 'g' || f == 'F' || f == 'f'))) {
    text_detail::ReportNumberFormatError(fmt, "unknown enum format");
  }
  // The text is empty when the value has no name, and the number in its default format stands in
  // for it.
  if (!a.AsString().empty()) out += a.AsString();
  else FormatInteger(out, raw, isSigned, a.size(), {});
}

// Appends one argument without padding, which FormatArgsTo adds afterwards. The boolean passed to
// FormatFloating is true for a float widened to double and false for a real double, so the two can
// be told apart.
void Render(std::string& out, const FormatArg& a, std::string_view fmt) {
  switch (a.kind()) {
    case FormatArg::Kind::Bool: out += a.AsInt() ? "True" : "False"; break;
    case FormatArg::Kind::Int: FormatInteger(out, a.AsInt(), true, a.size(), fmt); break;
    case FormatArg::Kind::UInt: FormatInteger(out, static_cast<int64_t>(a.AsUInt()), false, a.size(), fmt); break;
    case FormatArg::Kind::Float: FormatFloating(out, static_cast<double>(a.AsFloat()), true, fmt); break;
    case FormatArg::Kind::Double: FormatFloating(out, a.AsDouble(), false, fmt); break;
    case FormatArg::Kind::Enum: RenderEnum(out, a, fmt); break;
    // Strings and custom types ignore the item format: {0:N2} on a string appends the string
    // unchanged and reports nothing.
    case FormatArg::Kind::String:
    case FormatArg::Kind::Custom: out += a.AsString(); break;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Scans once from left to right, alternating between literal runs and items. Existing content of
// out is kept. Neither the format nor the string arguments may view out's own buffer, because
// appending can reallocate it.
void FormatArgsTo(std::string& out, std::string_view format, std::span<const FormatArg* const> args) {
  const size_t n = format.size();
  size_t i = 0;
  while (i < n) {
    // Copy the literal run up to the next brace in one go.
    size_t next = format.find_first_of("{}", i);
    if (next == std::string_view::npos) {
      out.append(format.substr(i));
      return;
    }
    out.append(format.substr(i, next - i));
    i = next;
    char c = format[i];
    // Items consume their own closing brace, so one met here is either half of a "}}" escape or
    // stray. A stray one is reported, copied as it stands, and scanning continues.
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      Handler()(format, "unmatched '}'");
      out += '}';
      ++i;
      continue;
    }
    // The escape is tested before an item is parsed, so "{{{0}}}" reads as an escaped brace, the
    // item {0}, then an escaped closing brace. With 7 as the argument the result is {7}.
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // {index[,alignment][:format]}
    const size_t itemStart = i;
    size_t p = i + 1;
    // The first problem found is kept and switches off the later parsing steps, so each bad item
    // is reported once, with its earliest cause.
    const char* problem = nullptr;
    int index = 0, alignment = 0;
    std::string_view itemFormat;
    if (p >= n || !IsDigit(format[p])) {
      problem = "format item without an index";
    } else {
      while (p < n && IsDigit(format[p])) {
        index = index * 10 + (format[p] - '0');
        if (index >= kMaxIndex) {
          problem = "format index too large";
          break;
        }
        ++p;
      }
    }
    // Spaces may follow the index, the comma and the alignment digits, so "{0 , -5 :N0}" is valid.
    // A space between the minus sign and its digits is not.
    if (!problem) {
      while (p < n && format[p] == ' ') ++p;
      if (p < n && format[p] == ',') {
        ++p;
        while (p < n && format[p] == ' ') ++p;
        bool neg = false;
        if (p < n && format[p] == '-') {
          neg = true;
          ++p;
        }
        if (p >= n || !IsDigit(format[p])) problem = "alignment without digits";
        while (!problem && p < n && IsDigit(format[p])) {
          alignment = alignment * 10 + (format[p] - '0');
          if (alignment >= kMaxAlignment) problem = "alignment too large";
          ++p;
        }
        // A negative alignment pads on the right and a positive one on the left. Zero, whether
        // written or left out, means no padding.
        if (neg) alignment = -alignment;
        while (p < n && format[p] == ' ') ++p;
      }
    }
    if (!problem && p < n && format[p] == ':') {
      // Everything after the colon up to the next brace belongs to the item format, spaces
      // included. Braces cannot be escaped in here: an opening brace makes the item malformed.
      size_t fs = ++p;
      while (p < n && format[p] != '}' && format[p] != '{') ++p;
      if (p < n && format[p] == '{') problem = "'{' inside a format string";
      itemFormat = format.substr(fs, p - fs);
    }
    if (!problem && (p >= n || format[p] != '}')) problem = "format item not closed";
    // The argument count is checked last, after the syntax, so args is indexed only for a
    // well-formed item with a valid index.
    if (!problem && static_cast<size_t>(index) >= args.size()) problem = "format index past the arguments";
    if (problem) {
      Handler()(format, problem);
      // Render the whole item as it stands, up to its closing brace if there is one.
      size_t close = format.find('}', itemStart);
      // The end lies past itemStart in both cases, so the loop moves forward even on bad input.
      // With no closing brace, the rest of the format is copied and the scan ends.
      size_t end = close == std::string_view::npos ? n : close + 1;
      out.append(format.substr(itemStart, end - itemStart));
      i = end;
      continue;
    }
    i = p + 1;
    // Marks where this item's text begins, so that its length and padding leave out whatever out
    // held before.
    const size_t at = out.size();
    Render(out, *args[static_cast<size_t>(index)], itemFormat);
    if (alignment != 0) {
      int width = alignment < 0 ? -alignment : alignment;
      // Width is counted in UTF-16 units rather than bytes. With {0,5}, "é" takes two bytes but
      // one unit and gets four spaces. Text already at or over the width is never cut.
      int len = Utf16Length(std::string_view(out).substr(at));
      if (len < width) {
        if (alignment > 0) out.insert(at, static_cast<size_t>(width - len), ' ');
        else out.append(static_cast<size_t>(width - len), ' ');
      }
    }
  }
}

std::string FormatArgs(std::string_view format, std::span<const FormatArg* const> args) {
  // No reserve: short results (damage numbers, counters) stay in the string's inline buffer.
  std::string out;
  FormatArgsTo(out, format, args);
  return out;
}

// ---- [Numbers] ----------------------------------------------------------------------------------

void AppendNumber(std::string& out, int64_t value, std::string_view format) {
  FormatInteger(out, value, true, 8, format);
}
void AppendNumber(std::string& out, uint64_t value, std::string_view format) {
  // The cast keeps all 64 bits, and the false flag tells FormatInteger to read them as unsigned,
  // so values above the int64 maximum do not turn negative.
  FormatInteger(out, static_cast<int64_t>(value), false, 8, format);
}
void AppendNumber(std::string& out, float value, std::string_view format) {
  FormatFloating(out, static_cast<double>(value), true, format);
}
void AppendNumber(std::string& out, double value, std::string_view format) { FormatFloating(out, value, false, format); }

// ---- [Parsing] ----------------------------------------------------------------------------------

namespace {

// Checks the characters first, then lets from_chars convert. The check strips at most one sign, so
// "+-5" fails on the second one, and an empty text or a lone sign fails for want of digits.
template <class T>
std::optional<T> ParseIntegerStrict(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (!IsDigit(c)) return std::nullopt;
  // from_chars takes '-' itself (and refuses it for unsigned types) but not '+'.
  std::string_view body = text.front() == '+' ? digits : text;
  T v{};
  auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  // Out-of-range values come back as an error and give nullopt instead of wrapping: for int32_t,
  // "-2147483648" parses and "2147483648" does not.
  if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return std::nullopt;
  return v;
}

// [sign] digits [. digits] [e [sign] digits], with digits on at least one side of the point.
bool IsDecimalSyntax(std::string_view s) {
  // Checks shape only, not range. "5.", ".5" and "-1e+3" pass, while ".", "1e" and "e5" fail.
  // Words such as "inf" and "nan", which from_chars would take, are also kept out here.
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++intDigits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  // Anything left over, such as a space or a second point, makes the text invalid.
  return i == n;
}

// from_chars on validated decimal syntax. Overflow gives +-inf and underflow a signed zero, as a
// correctly rounding reader would (from_chars reports both as out of range).
template <class T>
T ReadDecimal(std::string_view s) {
  // The sign is taken off by hand because from_chars refuses '+'. Putting it back at the end also
  // lets a negative underflow come out as -0.
  bool neg = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  T v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Decide the direction from the decimal exponent of the first significant digit.
    long long exp10 = 0;
    size_t i = 0;
    long long pointPos = -1, firstSig = -1, idx = 0;
    // idx counts digits without the point, so firstSig and pointPos share one scale. In "0.001"
    // the point is at 1 and the first significant digit at 3.
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
      if (s[i] == '.') {
        pointPos = idx;
        continue;
      }
      if (firstSig < 0 && s[i] != '0') firstSig = idx;
      ++idx;
    }
    // Without a written point, it is taken to stand after the last mantissa digit.
    if (pointPos < 0) pointPos = idx;
    if (i < s.size()) {
      long long e = 0;
      std::string_view es = s.substr(i + 1);
      bool eneg = !es.empty() && es.front() == '-';
      if (!es.empty() && (es.front() == '+' || es.front() == '-')) es.remove_prefix(1);
      for (char c : es) {
        e = e * 10 + (c - '0');
        // Stops reading a very long exponent before e can overflow; by then it is far beyond the
        // range of float and double.
        if (e > 100000) break;
      }
      exp10 = eneg ? -e : e;
    }
    // A positive sum means the value is too large, otherwise it is too small. "1e400" gives 1 - 0
    // + 400 = 401, so infinity; "0.001e-400" gives 1 - 3 - 400 = -402, so zero.
    bool huge = firstSig >= 0 && (pointPos - firstSig + exp10) > 0;
    v = huge ? std::numeric_limits<T>::infinity() : T(0);
  }
  return neg ? -v : v;
}

// Overflow reaches this point as an infinity and is refused. Underflow arrives as a finite zero
// and is accepted.
template <class T>
std::optional<T> ParseFloatingStrict(std::string_view text) {
  if (!IsDecimalSyntax(text)) return std::nullopt;
  T v = ReadDecimal<T>(text);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Maps only A to Z, independent of the C locale. Bytes of multi-byte UTF-8 characters pass
// through, so the case helpers built on it keep text valid and its length unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

template <class T>
std::optional<T> ParseFloatingLenient(std::string_view text) {
  std::string_view s = TrimWhite(text);
  if (s.empty()) return std::nullopt;
  bool neg = false;
  std::string_view body = s;
  if (body.front() == '+' || body.front() == '-') {
    neg = body.front() == '-';
    body.remove_prefix(1);
  }
  // The size comparison rejects a signed NaN: body is shorter than s once a sign has been removed.
  if (EqualsIgnoreCase(body, "NaN") && body.size() == s.size()) return std::numeric_limits<T>::quiet_NaN();
  // The second form is the UTF-8 encoding of the infinity sign U+221E. Both forms accept a leading
  // plus or minus.
  if (EqualsIgnoreCase(body, "Infinity") || body == "\xE2\x88\x9E") {
    T inf = std::numeric_limits<T>::infinity();
    return neg ? -inf : inf;
  }
  // Group separators are allowed in the integer part only.
  char buf[512];
  size_t n = 0;
  bool seenPoint = false, seenExp = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') seenPoint = true;
    if (c == 'e' || c == 'E') seenExp = true;
    // A separator is dropped only when a digit was the last character kept, so ",5" and "-,5"
    // fail. Group sizes are not checked: "1,00" reads as 100. After a point or exponent the comma
    // is copied, and the syntax check then refuses it.
    if (c == ',' && !seenPoint && !seenExp) {
      if (n == 0 || !IsDigit(buf[n - 1])) return std::nullopt;
      continue;
    }
    // Numbers longer than the buffer, counted without their separators, are refused rather than
    // cut short.
    if (n >= sizeof buf) return std::nullopt;
    buf[n++] = c;
  }
  std::string_view cleaned(buf, n);
  if (!IsDecimalSyntax(cleaned)) return std::nullopt;
  return ReadDecimal<T>(cleaned);
}

}  // namespace

std::optional<int32_t> ParseInt32Strict(std::string_view text) { return ParseIntegerStrict<int32_t>(text); }
std::optional<int64_t> ParseInt64Strict(std::string_view text) { return ParseIntegerStrict<int64_t>(text); }
std::optional<uint32_t> ParseUInt32Strict(std::string_view text) {
  // Refuses every minus sign, so "-0" is invalid as well.
  if (!text.empty() && text.front() == '-') return std::nullopt;
  return ParseIntegerStrict<uint32_t>(text);
}
std::optional<float> ParseFloatStrict(std::string_view text) { return ParseFloatingStrict<float>(text); }
std::optional<double> ParseDoubleStrict(std::string_view text) { return ParseFloatingStrict<double>(text); }

std::optional<bool> ParseBoolStrict(std::string_view text) {
  if (EqualsIgnoreCase(text, "true")) return true;
  if (EqualsIgnoreCase(text, "false")) return false;
  return std::nullopt;
}

// Leniency here covers surrounding white space only; "1,000" still gives nullopt.
std::optional<int32_t> ParseInt32Lenient(std::string_view text) { return ParseIntegerStrict<int32_t>(TrimWhite(text)); }
std::optional<double> ParseDoubleLenient(std::string_view text) { return ParseFloatingLenient<double>(text); }
std::optional<float> ParseFloatLenient(std::string_view text) { return ParseFloatingLenient<float>(text); }

// ---- [UTF-8 and UTF-16] -------------------------------------------------------------------------

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i]; returns its byte length, or 0 for an invalid sequence (cp is then
// the replacement character and the caller skips one byte).
int DecodeOne(std::string_view s, size_t i, uint32_t& cp) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  // Set up front so that each failing return leaves the replacement character in cp. Callers can
  // then use cp without looking at the length.
  cp = kReplacement;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  int len;
  uint32_t v;
  // Lead bytes C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so
  // they fall through to the invalid branch along with stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    v = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
  // inside the view.
  if (i + static_cast<size_t>(len) > s.size()) return 0;
  for (int k = 1; k < len; ++k) {
    uint8_t t = b(i + static_cast<size_t>(k));
    if ((t & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. For E2 82 AC, v goes from 0x2 to 0x82 to 0x20AC, the
    // euro sign.
    v = (v << 6) | (t & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are invalid.
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  cp = v;
  return len;
}

void AppendUtf16Units(std::string& out, std::string_view bytes, bool bigEndian) {
  size_t i = 0;
  auto unit = [&](size_t k) {
    uint8_t a = static_cast<uint8_t>(bytes[k]), b = static_cast<uint8_t>(bytes[k + 1]);
    return static_cast<uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  while (i + 1 < bytes.size()) {
    uint32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate needs a low one right after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200
      // = U+1F600. If something else follows, only the high half is replaced and the next unit is
      // decoded on its own.
      if (i + 1 < bytes.size()) {
        uint32_t lo = unit(i);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          i += 2;
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          continue;
        }
      }
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);  // a dangling odd byte
}

void AppendUtf32Units(std::string& out, std::string_view bytes, bool bigEndian) {
  size_t i = 0;
  for (; i + 3 < bytes.size(); i += 4) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // Bytes are gathered from the most significant down, so little-endian input is read from
      // index 3 to 0. AppendUtf8 replaces values that are not valid code points.
      uint32_t byte = static_cast<uint8_t>(bytes[i + static_cast<size_t>(bigEndian ? k : 3 - k)]);
      v = (v << 8) | byte;
    }
    AppendUtf8(out, v);
  }
  // One to three leftover bytes become a single replacement character.
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
}

// Walks UTF-16 code units of UTF-8 text; invalid bytes are one U+FFFD unit each.
struct Utf16Cursor {
  std::string_view s;
  size_t i = 0;
  // Zero can mean "nothing pending" because a low surrogate is at least 0xDC00.
  uint32_t pendingLow = 0;
  bool Next(uint32_t& unit) {
    if (pendingLow) {
      unit = pendingLow;
      pendingLow = 0;
      return true;
    }
    if (i >= s.size()) return false;
    uint32_t cp;
    int len = DecodeOne(s, i, cp);
    i += len ? static_cast<size_t>(len) : 1;
    // Splits a supplementary character over two calls: U+1F600 less 0x10000 is 0xF600, giving
    // 0xD83D now and 0xDE00 on the next call.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit = 0xD800 + (cp >> 10);
      pendingLow = 0xDC00 + (cp & 0x3FF);
    } else {
      unit = cp;
    }
    return true;
  }
};

}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
  // Replacing bad values first means the branches below emit well-formed UTF-8 for any input. As
  // an example of the split, U+00E9 takes the two-byte branch and becomes C3 A9.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int Utf16Length(std::string_view utf8) {
  int units = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    // A shortcut for plain ASCII that skips the decoder; the count is the same either way.
    if (static_cast<uint8_t>(utf8[i]) < 0x80) {
      ++units;
      ++i;
      continue;
    }
    uint32_t cp;
    int len = DecodeOne(utf8, i, cp);
    i += len ? static_cast<size_t>(len) : 1;
    units += cp >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::string_view TruncateUtf16(std::string_view utf8, int maxUnits) {
  int units = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t cp;
    int len = DecodeOne(utf8, i, cp);
    int w = cp >= 0x10000 ? 2 : 1;
    // Tested before i moves, so a two-unit character that would pass the limit is left out whole.
    // A limit of zero or less gives an empty view. The result points into the caller's text and
    // lives only as long as it does.
    if (units + w > maxUnits) break;
    units += w;
    i += len ? static_cast<size_t>(len) : 1;
  }
  return utf8.substr(0, i);
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    uint32_t cp;
    int len = DecodeOne(bytes, i, cp);
    if (len == 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

Result<std::string> DecodeUtf8Strict(std::string_view bytes) {
  // The mark is itself valid UTF-8, so the loop below would let it through. substr clamps to the
  // text's length, which makes the test work for shorter input too.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return Result<std::string>::Fail("text starts with a byte-order mark");
  size_t i = 0;
  while (i < bytes.size()) {
    uint32_t cp;
    int len = DecodeOne(bytes, i, cp);
    if (len == 0) return Result<std::string>::Fail(Format("invalid UTF-8 at byte {0}", i));
    i += static_cast<size_t>(len);
  }
  return std::string(bytes);
}

bool IsWhiteSpace(uint32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsBlank(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp;
    const int len = DecodeOne(utf8, i, cp);
    // DecodeOne's length is checked as well as the character, since an invalid byte must make the
    // text non-blank.
    if (len == 0 || !IsWhiteSpace(cp)) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

std::string DecodeTextFile(std::string_view bytes) {
  std::string out;
  // UTF-32 LE must be tested before UTF-16 LE, because its mark starts with the same FF FE. The
  // explicit length of 4 is needed: the literal contains zero bytes, and a plain conversion would
  // stop at the first.
  if (bytes.substr(0, 4) == std::string_view("\xFF\xFE\x00\x00", 4)) {
    AppendUtf32Units(out, bytes.substr(4), false);
    return out;
  }
  if (bytes.substr(0, 4) == std::string_view("\x00\x00\xFE\xFF", 4)) {
    AppendUtf32Units(out, bytes.substr(4), true);
    return out;
  }
  if (bytes.substr(0, 2) == "\xFF\xFE") {
    AppendUtf16Units(out, bytes.substr(2), false);
    return out;
  }
  if (bytes.substr(0, 2) == "\xFE\xFF") {
    AppendUtf16Units(out, bytes.substr(2), true);
    return out;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Exact for valid input. Each invalid byte becomes three bytes, so the string can still grow
  // past this.
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    uint32_t cp;
    int len = DecodeOne(bytes, i, cp);
    if (len == 0) {
      AppendUtf8(out, kReplacement);
      ++i;
    } else {
      out.append(bytes.substr(i, static_cast<size_t>(len)));
      i += static_cast<size_t>(len);
    }
  }
  return out;
}

int CompareOrdinal(std::string_view a, std::string_view b) {
  Utf16Cursor ca{a}, cb{b};
  while (true) {
    uint32_t ua = 0, ub = 0;
    bool ha = ca.Next(ua), hb = cb.Next(ub);
    // When one text runs out first, it is a prefix of the other and sorts before it; both ending
    // together means equal.
    if (!ha || !hb) return ha ? 1 : (hb ? -1 : 0);
    if (ua != ub) return static_cast<int>(ua) - static_cast<int>(ub);
  }
}

// ---- [Case and trimming] ------------------------------------------------------------------------

int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  Utf16Cursor ca{a}, cb{b};
  // Folds to upper case, which decides the order against the characters between 'Z' and 'a': "a"
  // counts as 0x41 and sorts before "_" (0x5F).
  auto fold = [](uint32_t u) { return (u >= 'a' && u <= 'z') ? u - 'a' + 'A' : u; };
  while (true) {
    uint32_t ua = 0, ub = 0;
    bool ha = ca.Next(ua), hb = cb.Next(ub);
    if (!ha || !hb) return ha ? 1 : (hb ? -1 : 0);
    ua = fold(ua);
    ub = fold(ub);
    if (ua != ub) return static_cast<int>(ua) - static_cast<int>(ub);
  }
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Comparing byte counts first is valid because ASCII folding never changes a length.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// substr clamps, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size test must come first: without it the unsigned subtraction would wrap and substr would
  // throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string_view TrimWhite(std::string_view s) {
  // Covers only the six ASCII characters, unlike IsWhiteSpace, so a no-break space at either end
  // stays.
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && white(s.front())) s.remove_prefix(1);
  while (!s.empty() && white(s.back())) s.remove_suffix(1);
  return s;
}

// ---- [Escaping] ---------------------------------------------------------------------------------

std::string EscapeControl(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Compared as unsigned, because char may be signed and the bytes of non-ASCII characters would
    // then look like control codes.
    auto u = static_cast<uint8_t>(c);
    if (u >= 0x20) {
      out += c;
      continue;
    }
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: {
        const char* hex = "0123456789ABCDEF";
        out += "\\x";
        // High digit first, always two digits: byte 0x1B becomes \x1B.
        out += hex[u >> 4];
        out += hex[u & 15];
      }
    }
  }
  return out;
}

std::string EscapeRichText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Scanning bytes is enough, since '<' never occurs inside a multi-byte UTF-8 character. "a<b"
    // becomes "a<noparse><</noparse>b".
    if (c == '<') out += "<noparse><</noparse>";
    else out += c;
  }
  return out;
}

uint32_t DecodeUtf8Next(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
  // At the end of the text i does not move, so a loop must test i against the size itself and not
  // wait for a special value.
  if (i >= s.size()) return 0xFFFD;
  uint8_t c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // n is the number of continuation bytes expected, one less than the sequence length, and -1
  // marks a byte that cannot start a character.
  int n = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = c & (n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07);
  for (int k = 1; k <= n; ++k) {
    uint8_t cc = b(i + static_cast<std::size_t>(k));
    if ((cc & 0xC0) != 0x80) {
      // Steps over the lead byte only, so the byte that broke the sequence is examined again as a
      // possible start of the next character.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest value that needs n continuation bytes. E0 80 80 decodes to 0, below 0x800, and is
  // refused as overlong.
  const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(n) + 1;
  return cp;
}

}  // namespace engine
