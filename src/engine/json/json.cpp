// Index: [Value] [Parser] [Number texts] [Save writer]
//
// The reader is our own recursive-descent parser rather than the library's: content and save errors
// must name line and column, duplicate keys must be refused (the library keeps the last one), and
// integers must stay exact. The library is kept for nothing else, so no TU pays for its headers.
#include "engine/json/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "engine/text/text.h"

namespace engine::json {

// ---- [Value] ----------------------------------------------------------------------------------

Value Value::Bool(bool b) {
  Value v;
  v.type_ = Type::Bool;
  v.b_ = b;
  return v;
}

// The integer stays in i_ and never passes through d_, so values beyond 2^53 keep every digit
// until AsInt hands them back.
Value Value::Int(int64_t i) {
  Value v;
  v.type_ = Type::Int;
  v.i_ = i;
  return v;
}

// The float is widened into d_, which holds any float exactly. Only the Float tag tells the writer
// to narrow it again and print it with float precision, so 0.1f comes out as "0.1" and not as the
// long digits of its double.
Value Value::Float(float f) {
  Value v;
  v.type_ = Type::Float;
  v.d_ = f;
  return v;
}

Value Value::Double(double d) {
  Value v;
  v.type_ = Type::Double;
  v.d_ = d;
  return v;
}

Value Value::String(std::string s) {
  Value v;
  v.type_ = Type::String;
  v.s_ = std::move(s);
  return v;
}

Value Value::Array() {
  Value v;
  v.type_ = Type::Array;
  return v;
}

Value Value::Object() {
  Value v;
  v.type_ = Type::Object;
  return v;
}

// Types other than numbers give 0, so a caller that must tell a real 0 from a wrong type has to
// test type() or IsNumber() first. Fractions are cut toward zero: -2.7 gives -2.
int64_t Value::AsInt() const {
  switch (type_) {
    case Type::Int:
      return i_;
    case Type::Float:
    case Type::Double: {
      // Same rule as the math helper: NaN, infinities and values outside the range give the minimum.
      const double t = std::trunc(d_);
      // The test is written as a negated "in range" because comparisons with NaN are false, which
      // sends NaN down this branch too. The upper bound is exclusive since 2^63 itself does not
      // fit, while -2^63 does. The cast below would be undefined behaviour outside this range.
      if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(t);
    }
    default:
      return 0;
  }
}

// Integers beyond 2^53 are rounded to a neighbouring double here; AsInt is the way to read them
// exactly. Values that are not numbers give 0.
double Value::AsDouble() const {
  if (type_ == Type::Int) return static_cast<double>(i_);
  if (type_ == Type::Float || type_ == Type::Double) return d_;
  return 0;
}

// Counts array items or object members. Scalars give 0, and so do strings, whatever their length.
std::size_t Value::Size() const {
  if (type_ == Type::Array) return items_.size();
  if (type_ == Type::Object) return members_.size();
  return 0;
}

// Meant for arrays only: type_ is neither checked nor changed, and the writer chooses its form
// from type_. The returned reference lasts until the next Append, which may move the storage.
Value& Value::Append(Value v) {
  items_.push_back(std::move(v));
  return items_.back();
}

// Replacing keeps the member's place, so setting "a" again in {"a":1,"b":2} still writes "a"
// first. The search is linear. The returned reference lasts until another key is added, because
// the vector may move its elements.
Value& Value::Set(std::string key, Value v) {
  for (auto& [k, existing] : members_) {
    if (k == key) {
      existing = std::move(v);
      return existing;
    }
  }
  members_.emplace_back(std::move(key), std::move(v));
  return members_.back().second;
}

// A member that holds JSON null still gives a pointer; nullptr means that the key is absent. The
// pointer goes stale once a new key is added to the object.
const Value* Value::Find(std::string_view key) const {
  for (const auto& [k, v] : members_)
    if (k == key) return &v;
  return nullptr;
}

Value* Value::Find(std::string_view key) {
  for (auto& [k, v] : members_)
    if (k == key) return &v;
  return nullptr;
}

// ---- [Parser] ---------------------------------------------------------------------------------

namespace {

// Deep enough for any save or content file; a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 256;

// Holds one cursor, pos_, that the Parse methods move forward over text_. Each of them returns
// false after an error has been set, and the callers only pass that false up to Run, which turns
// the stored error into a message. Text and source are views, so both must outlive the parser, and
// one instance reads one document.
class Parser {
 public:
  Parser(std::string_view text, std::string_view source) : text_(text), source_(source) {
    // The casts matter where char is signed: there a byte such as 0xEF would be negative and never
    // equal the constant.
    if (text_.size() >= 3 && static_cast<unsigned char>(text_[0]) == 0xEF &&
        static_cast<unsigned char>(text_[1]) == 0xBB && static_cast<unsigned char>(text_[2]) == 0xBF)
      pos_ = 3;
  }

  // The root may be any value, not just an object or array. Blanks are allowed on both sides of
  // it, but anything else behind it is refused, so `{} x` fails at the x. Empty text fails inside
  // ParseValue.
  Result<Value> Run() {
    SkipSpace();
    Value root;
    if (!ParseValue(root, 0)) return Fail();
    SkipSpace();
    if (pos_ != text_.size()) {
      SetError(pos_, "unexpected text after the document");
      return Fail();
    }
    return root;
  }

 private:
  // The position is worked out only on failure, by walking the text again up to errorPos_, so
  // parsing itself keeps no line counter. For an error at byte 4 of "{\n  x" the walk passes one
  // line break and two blanks and gives 2:3.
  Result<Value> Fail() {
    // Line and column are counted in bytes from 1, as editors that show byte columns do.
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < errorPos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    if (source_.empty()) return Result<Value>::Fail(Format("{0}:{1}: {2}", line, col, error_));
    return Result<Value>::Fail(Format("{0}:{1}:{2}: {3}", source_, line, col, error_));
  }

  // The first error wins, as it is the one closest to the cause. An empty error_ stands for "no
  // error yet", so a message must never be empty.
  void SetError(std::size_t at, std::string message) {
    if (!error_.empty()) return;
    errorPos_ = at;
    error_ = std::move(message);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // At the end this gives '\0', which matches none of the characters the callers look for, so they
  // can test it without a bounds check. A real NUL byte looks the same, which is why the messages
  // ask AtEnd and not Peek.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipSpace() {
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        ++pos_;
      else
        break;
    }
  }

  // The first character decides the kind of value. `depth` counts the containers already open: the
  // root comes in with 0 and each object or array is entered with one more, so 256 nested levels
  // are accepted and the 257th is refused.
  bool ParseValue(Value& out, int depth) {
    if (AtEnd()) {
      SetError(pos_, "unexpected end of text, expected a value");
      return false;
    }
    const char c = Peek();
    switch (c) {
      case '{':
        return ParseObject(out, depth + 1);
      case '[':
        return ParseArray(out, depth + 1);
      case '"': {
        std::string s;
        if (!ParseString(s)) return false;
        out = Value::String(std::move(s));
        return true;
      }
      case 't':
        return ParseLiteral("true", Value::Bool(true), out);
      case 'f':
        return ParseLiteral("false", Value::Bool(false), out);
      case 'n':
        return ParseLiteral("null", Value::Null(), out);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(out);
        SetError(pos_, Format("unexpected character '{0}'", Printable(c)));
        return false;
    }
  }

  // Bytes outside printable ASCII are shown as hex, for example 0x07 as \x07, so a control
  // character or a lone piece of a UTF-8 sequence does not end up raw in an error message.
  static std::string Printable(char c) {
    const auto u = static_cast<unsigned char>(c);
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (u < 0x20 || u >= 0x7F) return std::string("\\x") + kHex[u >> 4] + kHex[u & 0xF];
    return std::string(1, c);
  }

  // Only the word's own length is compared. For `truex` this succeeds and leaves the cursor on the
  // x, where the caller then finds neither a separator nor the end of the document and reports the
  // error. substr shortens itself near the end of the text, so `tru` simply does not match.
  bool ParseLiteral(std::string_view word, Value value, Value& out) {
    if (text_.substr(pos_, word.size()) != word) {
      SetError(pos_, Format("invalid literal, expected '{0}'", word));
      return false;
    }
    pos_ += word.size();
    out = std::move(value);
    return true;
  }

  bool ParseObject(Value& out, int depth) {
    if (depth > kMaxDepth) {
      SetError(pos_, "nesting too deep");
      return false;
    }
    ++pos_;  // '{'
    out = Value::Object();
    SkipSpace();
    // The empty object is settled before the loop. Inside the loop a member name is required,
    // which is what makes a trailing comma as in `{"a":1,}` an error.
    if (Peek() == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      SkipSpace();
      if (Peek() != '"') {
        SetError(pos_, AtEnd() ? "unexpected end of text, expected a member name" : "expected a member name");
        return false;
      }
      // Kept because ParseString moves the cursor past the name, while a duplicate should be
      // reported where its opening quote stands.
      const std::size_t keyPos = pos_;
      std::string key;
      if (!ParseString(key)) return false;
      if (out.Find(key) != nullptr) {
        SetError(keyPos, Format("duplicate key \"{0}\"", key));
        return false;
      }
      SkipSpace();
      if (Peek() != ':') {
        SetError(pos_, "expected ':' after the member name");
        return false;
      }
      ++pos_;
      SkipSpace();
      Value member;
      // The depth goes on unchanged, as this object's own level was already added when ParseValue
      // called in.
      if (!ParseValue(member, depth)) return false;
      out.Set(std::move(key), std::move(member));
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() == '}') {
        ++pos_;
        return true;
      }
      SetError(pos_, AtEnd() ? "unexpected end of text, expected ',' or '}'" : "expected ',' or '}'");
      return false;
    }
  }

  bool ParseArray(Value& out, int depth) {
    if (depth > kMaxDepth) {
      SetError(pos_, "nesting too deep");
      return false;
    }
    ++pos_;  // '['
    out = Value::Array();
    SkipSpace();
    // As with objects, emptiness is settled first. After a comma ParseValue must find a value, so
    // `[1,]` fails with an unexpected ']'.
    if (Peek() == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      SkipSpace();
      Value item;
      if (!ParseValue(item, depth)) return false;
      out.Append(std::move(item));
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() == ']') {
        ++pos_;
        return true;
      }
      SetError(pos_, AtEnd() ? "unexpected end of text, expected ',' or ']'" : "expected ',' or ']'");
      return false;
    }
  }

  // Encodes one code point in one to four bytes: U+20AC takes the third branch and becomes E2 82
  // AC. The value must not be a surrogate; ParseString combines or refuses those before it calls
  // this.
  static void AppendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool ReadHex4(uint32_t& out) {
    if (pos_ + 4 > text_.size()) {
      SetError(pos_, "incomplete \\u escape");
      return false;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_ + static_cast<std::size_t>(i)];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<uint32_t>(c - 'A' + 10);
      else {
        SetError(pos_ + static_cast<std::size_t>(i), "invalid hex digit in \\u escape");
        return false;
      }
    }
    pos_ += 4;
    out = v;
    return true;
  }

  // Length of the valid UTF-8 sequence starting at `at`, or 0.
  std::size_t Utf8Length(std::size_t at) const {
    // Lead bytes C0 and C1 could only start overlong forms and F5 to FF would pass U+10FFFF, so
    // none of them is listed. A stray continuation byte, 80 to BF, also falls through to 0.
    const auto b0 = static_cast<unsigned char>(text_[at]);
    std::size_t len;
    uint32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      cp = b0 & 0x07;
    } else {
      return 0;
    }
    // Must come before the loop, which reads text_[at + i] without a further check.
    if (at + len > text_.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
      const auto b = static_cast<unsigned char>(text_[at + i]);
      if ((b & 0xC0) != 0x80) return 0;
      // The code point is rebuilt only for the range checks below; the caller copies the original
      // bytes.
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return 0;
    return len;
  }

  // Starts on the opening quote and ends just past the closing one. Text is appended to `out`, not
  // assigned, so callers hand in an empty string.
  bool ParseString(std::string& out) {
    ++pos_;  // opening quote
    while (true) {
      if (AtEnd()) {
        SetError(pos_, "unterminated string");
        return false;
      }
      const char c = text_[pos_];
      const auto u = static_cast<unsigned char>(c);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (u < 0x20) {
        SetError(pos_, "control character in string");
        return false;
      }
      // The whole sequence is checked and copied in one step, so its continuation bytes are never
      // looked at as characters of their own.
      if (u >= 0x80) {
        const std::size_t len = Utf8Length(pos_);
        if (len == 0) {
          SetError(pos_, "invalid UTF-8 in string");
          return false;
        }
        out.append(text_.substr(pos_, len));
        pos_ += len;
        continue;
      }
      if (c != '\\') {
        out += c;
        ++pos_;
        continue;
      }
      // Errors in an escape point at its backslash, though the cursor has moved on by the time
      // they are found.
      const std::size_t escPos = pos_;
      ++pos_;
      if (AtEnd()) {
        SetError(pos_, "unterminated string");
        return false;
      }
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!ReadHex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            // A high surrogate means nothing alone, so a second escape must follow at once. Near
            // the end of the text substr gives a shorter view that cannot match, so no separate
            // length check is needed.
            if (text_.substr(pos_, 2) != "\\u") {
              SetError(escPos, "unpaired surrogate in \\u escape");
              return false;
            }
            pos_ += 2;
            if (!ReadHex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) {
              SetError(escPos, "unpaired surrogate in \\u escape");
              return false;
            }
            // Each half carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            SetError(escPos, "unpaired surrogate in \\u escape");
            return false;
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          SetError(escPos, Format("invalid escape '\\{0}'", Printable(e)));
          return false;
      }
    }
  }

  // The grammar is walked by hand first, since from_chars would also take forms that JSON forbids,
  // such as "1." or "inf". A text without point and exponent becomes an Int and one with either
  // becomes a Double, so 1 and 1.0 differ in type. Float values never come from the parser.
  bool ParseNumber(Value& out) {
    const std::size_t start = pos_;
    auto digit = [&](std::size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
    std::size_t i = pos_;
    if (text_[i] == '-') ++i;
    if (!digit(i)) {
      SetError(i, "invalid number");
      return false;
    }
    if (text_[i] == '0') {
      ++i;
      // `0`, `-0` and `0.5` pass, while `01` and `-01` are refused.
      if (digit(i)) {
        SetError(start, "invalid number: leading zero");
        return false;
      }
    } else {
      while (digit(i)) ++i;
    }
    bool integral = true;
    if (i < text_.size() && text_[i] == '.') {
      integral = false;
      ++i;
      if (!digit(i)) {
        SetError(i, "invalid number: expected a digit after '.'");
        return false;
      }
      while (digit(i)) ++i;
    }
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
      integral = false;
      ++i;
      if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
      if (!digit(i)) {
        SetError(i, "invalid number: expected a digit in the exponent");
        return false;
      }
      while (digit(i)) ++i;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + i;
    pos_ = i;
    // The largest value kept as Int is 9223372036854775807; one more makes from_chars report out
    // of range, and the same characters are then read again as a double.
    if (integral) {
      int64_t v = 0;
      auto [p, ec] = std::from_chars(first, last, v);
      if (ec == std::errc() && p == last) {
        out = Value::Int(v);
        return true;
      }
      // Too large for 64 bits: keep it as a double rather than refuse the document.
    }
    double d = 0;
    auto [p, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
      // from_chars leaves the value alone on overflow; huge magnitudes become infinities and tiny
      // ones zero, as every other JSON reader treats them.
      const bool negative = text_[start] == '-';
      bool tiny = false;
      for (const char* q = first; q < last; ++q) {
        if (*q == 'e' || *q == 'E') {
          tiny = q + 1 < last && q[1] == '-';
          break;
        }
      }
      d = tiny ? (negative ? -0.0 : 0.0)
               : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    } else if (ec != std::errc() || p != last) {
      SetError(start, "invalid number");
      return false;
    }
    out = Value::Double(d);
    return true;
  }

  std::string_view text_;
  std::string_view source_;
  std::size_t pos_ = 0;
  std::size_t errorPos_ = 0;
  std::string error_;
};

// ---- [Number texts] ---------------------------------------------------------------------------

// printf's %.<precision>G without the C locale: shortest of fixed and exponent forms, trailing zeros
// removed, exponent upper case with at least two digits.
template <class T>
std::string GeneralForm(T value, int precision) {
  // Wide enough for the 17 digits that the callers ask for at most, with sign, point, leading
  // zeros and exponent.
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  if (ec != std::errc()) return "0";
  std::string s(buf, p);
  // to_chars writes a lower-case 'e'. WithPoint looks for the upper-case letter, so this has to
  // happen before it.
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// T sets the precision of the comparison. "0.1" read as a float equals 0.1f, although read as a
// double it would not equal the widened value. The text must be consumed to its end.
template <class T>
bool ReadsBack(const std::string& text, T value) {
  T back{};
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
  return ec == std::errc() && p == text.data() + text.size() && back == value;
}

// Without the suffix a whole number would return from Parse as an Int instead of a Double. "2"
// becomes "2.0", while "1E-05" already shows its kind by the exponent.
std::string WithPoint(std::string s) {
  if (s.find('.') == std::string::npos && s.find('E') == std::string::npos) s += ".0";
  return s;
}

// Reached only by direct callers of FormatFloat and FormatDouble; the writer passes its numbers
// through Finite first, as Parse accepts none of these words.
template <class T>
std::string NonFinite(T value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

}  // namespace

Result<Value> Parse(std::string_view text, std::string_view source) { return Parser(text, source).Run(); }

// Seven digits give the short text where it is enough, and nine always identify a float. 16777216
// shows the second step: seven digits give 1.677722E+07, which reads back as 16777220, so nine are
// used and the result is "16777216.0".
std::string FormatFloat(float f) {
  if (!std::isfinite(f)) return NonFinite(f);
  std::string s = GeneralForm(f, 7);
  if (!ReadsBack(s, f)) s = GeneralForm(f, 9);
  return WithPoint(std::move(s));
}

// Works like FormatFloat with 15 digits and then 17, which always identify a double. The sum 0.1 +
// 0.2 is "0.3" at 15 digits, does not read back, and so is written as 0.30000000000000004.
std::string FormatDouble(double d) {
  if (!std::isfinite(d)) return NonFinite(d);
  std::string s = GeneralForm(d, 15);
  if (!ReadsBack(s, d)) s = GeneralForm(d, 17);
  return WithPoint(std::move(s));
}

// ---- [Save writer] ----------------------------------------------------------------------------

namespace {

void WriteString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : s) {
    // The range test below needs the unsigned value: with a signed char the bytes of UTF-8 text
    // would be negative, count as less than 0x20 and be escaped one by one.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// No reader accepts a non-finite number, so a save never holds one: infinities are written as the
// largest finite value of their sign and NaN as 0, which keeps the file loadable.
template <class T>
T Finite(T value) {
  if (std::isnan(value)) return T(0);
  if (std::isinf(value)) return value > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
  return value;
}

// The depth must not be negative, as the conversion to size_t would ask for an enormous string.
// WriteValue calls this only when it is not writing compactly.
void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

// depth < 0 writes compactly: no indentation, no line breaks, no blank after a colon.
void WriteValue(std::string& out, const Value& v, int depth) {
  const bool compact = depth < 0;
  // The compact mark has to reach the children unchanged; adding one to -1 would give 0 and switch
  // them to the indented form.
  const int inner = compact ? depth : depth + 1;
  switch (v.type()) {
    case Value::Type::Null:
      out += "null";
      break;
    case Value::Type::Bool:
      out += v.AsBool() ? "true" : "false";
      break;
    case Value::Type::Int:
      out += Format("{0}", v.AsInt());
      break;
    case Value::Type::Float:
      // The cast comes before Finite so that T is float and an infinity is limited to the largest
      // float, not the largest double. It loses nothing, because a Float value was made from a
      // float.
      out += FormatFloat(Finite(static_cast<float>(v.AsDouble())));
      break;
    case Value::Type::Double:
      out += FormatDouble(Finite(v.AsDouble()));
      break;
    case Value::Type::String:
      WriteString(out, v.AsString());
      break;
    case Value::Type::Array: {
      // Without this early exit the indented form would put a line break between the two brackets.
      if (v.Items().empty()) {
        out += "[]";
        break;
      }
      out += compact ? "[" : "[\n";
      bool first = true;
      for (const auto& item : v.Items()) {
        // The separator goes in front of every item but the first, so none is left behind the last
        // one, which the reader would refuse.
        if (!first) out += compact ? "," : ",\n";
        first = false;
        if (!compact) Indent(out, inner);
        WriteValue(out, item, inner);
      }
      // The closing bracket gets its own line at the depth of the line that opened it: [1,2] at
      // depth 0 is written as "[", "  1,", "  2" and "]" on four lines.
      if (!compact) {
        out += '\n';
        Indent(out, depth);
      }
      out += ']';
      break;
    }
    case Value::Type::Object: {
      if (v.Members().empty()) {
        out += "{}";
        break;
      }
      out += compact ? "{" : "{\n";
      bool first = true;
      for (const auto& [key, member] : v.Members()) {
        if (!first) out += compact ? "," : ",\n";
        first = false;
        if (!compact) Indent(out, inner);
        // Names get the same escaping as string values, so a quote or line break inside a key
        // survives a round trip.
        WriteString(out, key);
        out += compact ? ":" : ": ";
        WriteValue(out, member, inner);
      }
      if (!compact) {
        out += '\n';
        Indent(out, depth);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string WriteSave(const Value& value) {
  std::string out;
  WriteValue(out, value, 0);
  return out;
}

// Any negative depth would do; WriteValue tests only the sign.
std::string WriteCompact(const Value& value) {
  std::string out;
  WriteValue(out, value, -1);
  return out;
}

}  // namespace engine::json
