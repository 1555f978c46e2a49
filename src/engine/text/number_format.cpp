// .NET-compatible number formatting in the invariant culture.
//
// Floats are turned into their EXACT decimal digits (a double is m * 2^e, so its decimal expansion
// is finite) and truncated one digit past the rounding position; rounding then looks only at that
// next digit, which makes it half away from zero on the exact binary value: F0 of 2.5 is "3", F2 of
// 1.005 (really 1.00499999...) is "1.00". Custom formats ("0.##") first round to 15 significant
// digits for doubles and 7 for floats, as the original runtime does, so "0.00" of 1.005 is "1.01".
// A number whose digits all round away prints without a minus sign.
//
// Index: [Exact digits] [Rounding] [Standard formats] [Custom formats] [Entry points]
#include "engine/text/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine::text_detail {

// Called when a standard format letter does not fit the kind of number being printed. The callers
// still append the value in its plain form after the report, so the output is not left empty.
void ReportNumberFormatError(std::string_view format, std::string_view problem);

namespace {

// ---- [Exact digits] -----------------------------------------------------------------------------

constexpr int kDoubleCustomDigits = 15;
constexpr int kFloatCustomDigits = 7;

// Little-endian 32-bit limbs; enough for 2^1100.
struct Big {
  // Limbs from n upward are not part of the value, and after Trim the top limb in use is non-zero,
  // which is what lets IsZero test n alone. The largest needs here are integers below 2^1024 (32
  // limbs) and a fraction below 2^1074 times ten (34 limbs), so 40 leaves room for the carry limb
  // that MulSmall may add.
  uint32_t w[40] = {};
  int n = 0;

  bool IsZero() const { return n == 0; }
  void Trim() {
    while (n > 0 && w[n - 1] == 0) --n;
  }
  void MulSmall(uint32_t k) {
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      uint64_t t = static_cast<uint64_t>(w[i]) * k + carry;
      w[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) w[n++] = static_cast<uint32_t>(carry);
  }
  // Long division from the top limb down, in place. It returns the remainder, so repeated calls
  // peel base-k digits off the low end of the number.
  uint32_t DivSmall(uint32_t k) {
    uint64_t rem = 0;
    for (int i = n - 1; i >= 0; --i) {
      uint64_t cur = (rem << 32) | w[i];
      w[i] = static_cast<uint32_t>(cur / k);
      rem = cur % k;
    }
    Trim();
    return static_cast<uint32_t>(rem);
  }
  // Bits [s, s+4) as a number, then clears everything from bit s up.
  uint32_t TakeAbove(int s) {
    // Four bits are enough because callers pass a value below 2^s multiplied by ten, so the part
    // above bit s is 0 to 9. Those bits can straddle two limbs, hence the 64-bit window.
    int limb = s / 32, bit = s % 32;
    uint64_t window = 0;
    if (limb < n) window = w[limb];
    if (limb + 1 < n) window |= static_cast<uint64_t>(w[limb + 1]) << 32;
    uint32_t digit = static_cast<uint32_t>((window >> bit) & 0xF);
    if (limb < n) {
      // A shift by 32 is undefined for a 32-bit value, so the case where s falls on a limb
      // boundary is handled apart: nothing of that limb is kept.
      w[limb] &= bit == 0 ? 0u : (0xFFFFFFFFu >> (32 - bit));
      for (int i = limb + 1; i < n; ++i) w[i] = 0;
      n = limb + 1;
      Trim();
    }
    return digit;
  }
  static Big Shifted(uint64_t m, int shift) {
    Big b;
    int limb = shift / 32, bit = shift % 32;
    // A 53-bit mantissa shifted by up to 31 bits needs at most 84 bits, so it fits the 128-bit
    // intermediate and the four limbs copied from it.
    unsigned __int128 v = static_cast<unsigned __int128>(m) << bit;
    b.n = limb + 4;
    for (int i = 0; i < 4; ++i) b.w[limb + i] = static_cast<uint32_t>(v >> (32 * i));
    b.Trim();
    return b;
  }
};

// Writes without a terminator and returns the length. The do-while makes zero come out as "0"
// rather than as no digits.
int DigitsOf(uint64_t v, char* buf) {
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

// Puts the buffer in the form the formatters rely on: no trailing zeros, a zero byte after the
// last digit, and scale 0 when no digits remain. The value reads as 0.DIGITS times 10^scale, so
// 1200 is "12" with scale 4 and 0.05 is "5" with scale -1.
void Terminate(Digits& d) {
  while (d.count > 0 && d.dig[d.count - 1] == '0') --d.count;
  if (d.count == 0) d.scale = 0;
  d.dig[d.count] = 0;
}

void DigitsFromUInt(Digits& d, uint64_t v) {
  d.count = 0;
  d.scale = 0;
  if (v != 0) {
    d.count = DigitsOf(v, d.dig);
    // The scale is taken before Terminate strips trailing zeros. It is what remembers those zeros
    // afterwards.
    d.scale = d.count;
  }
  Terminate(d);
}

// How many digits to produce: `n` significant ones, or (fixed) everything down to the decimal place
// `n` below the point's left side, i.e. scale + n.
struct Want {
  bool fixed;
  int n;
  int At(int scale) const {
    // In fixed mode the count moves with the scale, so each leading zero of a small number uses up
    // one of the wanted places. The result can be zero or negative, which callers treat as no
    // digits wanted.
    int w = fixed ? scale + n : n;
    return w > Digits::kMax ? Digits::kMax : w;
  }
};

void AppendIntegerPart(Digits& d, const char* digits, int len, Want want) {
  d.scale = len;
  // Only the leading digits are copied, but the scale keeps the full length, so the size of the
  // number survives the cut.
  int keep = want.At(d.scale);
  if (keep > len) keep = len;
  if (keep < 0) keep = 0;
  std::memcpy(d.dig, digits, static_cast<size_t>(keep));
  d.count = keep;
}

// Long multiplication: f is a fraction over 2^s, and after each times ten the bits from s up are
// the next decimal digit. f * 10 must fit in U, which limits s to 60 for 64 bits and is why
// callers switch to a wider type beyond that. The loop ends early when the fraction becomes
// exactly zero.
template <class U>
void FractionDigits(Digits& d, U f, int s, Want want) {
  const U mask = (static_cast<U>(1) << s) - 1;
  while (f != 0 && d.count < want.At(d.scale)) {
    f *= 10;
    int digit = static_cast<int>(f >> s);
    f &= mask;
    if (d.count == 0 && digit == 0) {
      // Leading zeros are not stored; they lower the scale instead. For 0.05 the first digit is 0,
      // so the scale goes from 0 to -1 before a digit is kept.
      --d.scale;  // a leading zero of a number below 1
      continue;
    }
    d.dig[d.count++] = static_cast<char>('0' + digit);
  }
}

void FractionDigitsBig(Digits& d, Big f, int s, Want want) {
  while (!f.IsZero() && d.count < want.At(d.scale)) {
    f.MulSmall(10);
    int digit = static_cast<int>(f.TakeAbove(s));
    if (d.count == 0 && digit == 0) {
      --d.scale;
      continue;
    }
    d.dig[d.count++] = static_cast<char>('0' + digit);
  }
}

// The exact decimal digits of |v| (finite), truncated at `want`.
void ExactDigits(double v, Want want, Digits& d) {
  d.count = 0;
  d.scale = 0;
  // The sign bit is cleared, so the top bits are the biased exponent alone and negative zero takes
  // the zero path.
  uint64_t bits = std::bit_cast<uint64_t>(v) & ~(1ull << 63);
  if (bits == 0) {
    Terminate(d);
    return;
  }
  int be = static_cast<int>(bits >> 52);
  uint64_t m = bits & ((1ull << 52) - 1);
  int e;
  if (be == 0) {
    // Subnormals have no implicit leading bit and share the exponent of the smallest normal
    // numbers. In both branches the value is m * 2^e with m an integer.
    e = -1074;
  } else {
    m |= 1ull << 52;
    e = be - 1075;
  }
  // Removing trailing zero bits makes m odd, so e is negative exactly when the number has a
  // fraction. For 2.5 this gives m = 5 and e = -1. It also keeps s small, which lets more values
  // use the cheap integer paths below. m cannot be zero here, as zero has already returned.
  int tz = std::countr_zero(m);
  m >>= tz;
  e += tz;

  if (e >= 0) {
    int len = 64 - std::countl_zero(m);
    // len + e is the bit length of the integer, so up to 64 the shift loses nothing. Larger values
    // need the big-number path.
    if (len + e <= 64) {
      char buf[24];
      int n = DigitsOf(m << e, buf);
      AppendIntegerPart(d, buf, n, want);
    } else {
      // Up to 309 digits: peel off base-1e9 chunks.
      Big b = Big::Shifted(m, e);
      uint32_t chunks[40];
      int nc = 0;
      while (!b.IsZero()) chunks[nc++] = b.DivSmall(1000000000u);
      char buf[400];
      int len10 = 0;
      // The top chunk is written without padding, while the later ones are padded to nine digits
      // with their own leading zeros. Without that padding, 1000000005 would come out as "15".
      len10 += DigitsOf(chunks[nc - 1], buf);
      for (int i = nc - 2; i >= 0; --i) {
        uint32_t c = chunks[i];
        for (int k = 8; k >= 0; --k) {
          buf[len10 + k] = static_cast<char>('0' + c % 10);
          c /= 10;
        }
        len10 += 9;
      }
      AppendIntegerPart(d, buf, len10, want);
    }
  } else {
    int s = -e;
    // Shifting a 64-bit value by 64 or more is undefined. With s that large the mantissa lies
    // wholly below the point, so the integer part is zero.
    uint64_t ip = s >= 64 ? 0 : (m >> s);
    if (ip != 0) {
      char buf[24];
      int n = DigitsOf(ip, buf);
      AppendIntegerPart(d, buf, n, want);
    }
    if (s <= 60) {
      FractionDigits<uint64_t>(d, m & ((1ull << s) - 1), s, want);
    } else if (s <= 123) {
      // m < 2^53 < 2^s here, so the whole mantissa is fraction.
      FractionDigits<unsigned __int128>(d, static_cast<unsigned __int128>(m), s, want);
    } else {
      FractionDigitsBig(d, Big::Shifted(m, 0), s, want);
    }
  }
  Terminate(d);
}

// The shortest digits that read back as the same float (or double).
void ShortestDigits(double v, bool isFloat, Digits& d) {
  d.count = 0;
  d.scale = 0;
  // Zero returns early so that it ends with no digits and scale 0, the form the rest of the code
  // tests for.
  double a = std::fabs(v);
  if (a == 0.0) {
    Terminate(d);
    return;
  }
  char buf[64];
  // A float must be converted as a float. Taken as a double, 0.1f would yield the longer digit
  // string needed to identify its widened value.
  auto r = isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(a), std::chars_format::scientific)
                   : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  const char* p = buf;
  while (p < r.ptr && *p != 'e') {
    if (*p != '.') d.dig[d.count++] = *p;
    ++p;
  }
  int exp = 0;
  if (p < r.ptr) {
    ++p;
    // from_chars does not accept a leading plus sign, so the sign is consumed by hand and applied
    // afterwards.
    bool neg = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    std::from_chars(p, r.ptr, exp);
    if (neg) exp = -exp;
  }
  // Scientific text has one digit before its point, while the scale counts from before the first
  // digit. So "1.5e+02" becomes digits "15" with exponent 2 and scale 3.
  d.scale = exp + 1;
  Terminate(d);
}

// ---- [Rounding] ---------------------------------------------------------------------------------

// Keeps `pos` digits, rounding half up on the digit after them. The digits are exact (or the 15/7
// digit custom precision), so this is half away from zero. A result of zero loses its sign.
void RoundNumber(Digits& d, int pos) {
  // The scan stops at the terminator, so asking for more digits than exist changes nothing. A
  // negative pos keeps no digits and gives zero.
  int i = 0;
  while (i < pos && d.dig[i] != 0) ++i;
  if (i == pos && d.dig[i] >= '5') {
    while (i > 0 && d.dig[i - 1] == '9') --i;
    if (i > 0) {
      // Nines at the end of the kept part have been dropped, so the carry lands on the first digit
      // that can take it. With digits "1996" and pos 3, the 6 rounds up, both nines go and "2"
      // remains.
      d.dig[i - 1]++;
    } else {
      // The kept digits were all nines, or none were kept: the result is a single 1 one place
      // higher. Digits "996" with scale 1 and pos 2 turn 9.96 into "1" with scale 2, which is 10.
      d.scale++;
      d.dig[0] = '1';
      i = 1;
    }
  } else {
    while (i > 0 && d.dig[i - 1] == '0') --i;
  }
  if (i == 0) {
    d.scale = 0;
    d.negative = false;
  }
  d.dig[i] = 0;
  d.count = i;
}

// ---- [Standard formats] -------------------------------------------------------------------------

// A standard format is one letter with an optional precision of up to 9 digits; anything else is
// custom (returns 0). The empty format is "G".
char ParseStandard(std::string_view f, int& precision) {
  // -1 means that no precision was written, which callers must tell apart from an explicit 0: "F"
  // gives two decimals but "F0" none.
  precision = -1;
  if (f.empty()) return 'G';
  char c = f[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
  if (f.size() == 1) return c;
  // At most nine digits follow the letter, so p stays below 10^9 and cannot overflow an int.
  if (f.size() > 10) return 0;
  int p = 0;
  for (size_t i = 1; i < f.size(); ++i) {
    char ch = f[i];
    if (ch < '0' || ch > '9') return 0;
    p = p * 10 + (ch - '0');
  }
  precision = p;
  return c;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void AppendZeros(std::string& out, int n) {
  if (n > 0) out.append(static_cast<size_t>(n), '0');
}

void FormatExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign) {
  out += expChar;
  if (value < 0) {
    out += '-';
    value = -value;
  } else if (positiveSign) {
    out += '+';
  }
  char buf[16];
  int n = DigitsOf(static_cast<uint64_t>(value), buf);
  AppendZeros(out, minDigits - n);
  out.append(buf, static_cast<size_t>(n));
}

void FormatFixed(std::string& out, const Digits& d, int nMaxDigits, bool groups) {
  int digPos = d.scale;
  const char* dig = d.dig;
  if (digPos > 0) {
    for (int p = digPos; p > 0; --p) {
      out += *dig ? *dig++ : '0';
      // p is the place of the digit just written, with 1 for the units. For 1234567 the comma
      // follows places 7 and 4, giving 1,234,567.
      if (groups && p > 1 && (p - 1) % 3 == 0) out += ',';
    }
    digPos = 0;
  } else {
    out += '0';
  }
  if (nMaxDigits > 0) {
    out += '.';
    if (digPos < 0) {
      // A negative scale stands for zeros between the point and the first digit, cut to the
      // requested decimals. With "5", scale -1 and two decimals, one zero is written and then the
      // 5: 0.05.
      int zeros = -digPos < nMaxDigits ? -digPos : nMaxDigits;
      AppendZeros(out, zeros);
      nMaxDigits -= zeros;
    }
    while (nMaxDigits > 0) {
      out += *dig ? *dig++ : '0';
      --nMaxDigits;
    }
  }
}

void FormatScientific(std::string& out, const Digits& d, int nMaxDigits, char expChar) {
  const char* dig = d.dig;
  out += *dig ? *dig++ : '0';
  // nMaxDigits counts significant digits, including the one before the point, so a value of 1
  // means no decimals and no point.
  if (nMaxDigits != 1) out += '.';
  while (--nMaxDigits > 0) out += *dig ? *dig++ : '0';
  // Zero has scale 0, which would otherwise print as exponent -1.
  int e = d.count == 0 ? 0 : d.scale - 1;
  FormatExponent(out, e, expChar, 3, true);
}

void FormatGeneral(std::string& out, const Digits& d, int nMaxDigits, char expChar) {
  int digPos = d.scale;
  bool scientific = false;
  // Plain notation is kept while the integer part fits the precision and at most three zeros
  // follow the point. 0.0001 has scale -3 and stays plain; 0.00001 has scale -4 and prints as
  // 1E-05.
  if (digPos > nMaxDigits || digPos < -3) {
    digPos = 1;
    scientific = true;
  }
  const char* dig = d.dig;
  if (digPos > 0) {
    do {
      out += *dig ? *dig++ : '0';
    } while (--digPos > 0);
  } else {
    out += '0';
  }
  if (*dig != 0 || digPos < 0) {
    out += '.';
    while (digPos < 0) {
      out += '0';
      ++digPos;
    }
    while (*dig) out += *dig++;
  }
  if (scientific) FormatExponent(out, d.scale - 1, expChar, 2, true);
}

// C, E, F, G, N, P on a digit buffer. nMaxDigits < 0 means the format's default.
void NumberToString(std::string& out, Digits& d, char fmt, int nMaxDigits) {
  switch (Upper(fmt)) {
    case 'C': {
      if (nMaxDigits < 0) nMaxDigits = 2;
      // Rounding comes before the sign is looked at, because RoundNumber clears the sign when
      // nothing remains. The other cases keep the same order.
      RoundNumber(d, d.scale + nMaxDigits);
      // Invariant currency: "¤1,234.50", negative "(¤1,234.50)".
      if (d.negative) out += '(';
      out += "\xC2\xA4";
      FormatFixed(out, d, nMaxDigits, true);
      if (d.negative) out += ')';
      break;
    }
    case 'F':
    case 'N': {
      if (nMaxDigits < 0) nMaxDigits = 2;
      RoundNumber(d, d.scale + nMaxDigits);
      if (d.negative) out += '-';
      FormatFixed(out, d, nMaxDigits, Upper(fmt) == 'N');
      break;
    }
    case 'E': {
      if (nMaxDigits < 0) nMaxDigits = 6;
      nMaxDigits++;
      RoundNumber(d, nMaxDigits);
      if (d.negative) out += '-';
      FormatScientific(out, d, nMaxDigits, fmt);
      break;
    }
    case 'G': {
      if (nMaxDigits < 1) nMaxDigits = d.count;
      RoundNumber(d, nMaxDigits);
      if (d.negative) out += '-';
      FormatGeneral(out, d, nMaxDigits, fmt == 'G' ? 'E' : 'e');
      break;
    }
    case 'P': {
      if (nMaxDigits < 0) nMaxDigits = 2;
      // Raising the scale by two multiplies by 100 without touching the digits. It must precede
      // the rounding, so that the decimals are counted on the percentage.
      d.scale += 2;
      RoundNumber(d, d.scale + nMaxDigits);
      if (d.negative) out += '-';
      FormatFixed(out, d, nMaxDigits, true);
      out += " %";
      break;
    }
    default: break;
  }
}

// ---- [Custom formats] ---------------------------------------------------------------------------

constexpr std::string_view kPerMille = "\xE2\x80\xB0";

// The sign is three UTF-8 bytes while the format is scanned byte by byte, so both passes over the
// format test for it before their switch.
bool PerMilleAt(std::string_view f, size_t i) { return f.substr(i, 3) == kPerMille; }

// Steps `src` past the quoted text or the escaped character that `ch` (a quote or a backslash, just
// read) opens.
void SkipLiteral(std::string_view format, char ch, size_t& src) {
  if (ch == '\\') {
    if (src < format.size()) src++;
    return;
  }
  // A quote that is never closed runs to the end of the format.
  while (src < format.size() && format[src++] != ch) {
  }
}

// Start of section 0, 1 (negative) or 2 (zero); an empty or missing section falls back to 0.
size_t FindSection(std::string_view format, int section) {
  if (section == 0) return 0;
  size_t src = 0;
  while (true) {
    if (src >= format.size()) return 0;
    char ch = format[src++];
    switch (ch) {
      case '\'':
      case '"':
      // Literals are skipped so that a semicolon inside quotes or after a backslash does not start
      // a new section.
      case '\\': SkipLiteral(format, ch, src); break;
      case ';':
        if (--section != 0) break;
        if (src < format.size() && format[src] != ';') return src;
        return 0;
      default: break;
    }
  }
}

// Works in two passes over the chosen section. The first counts placeholders and collects scaling,
// grouping and exponent use; the number is then rounded to what the section can show, and the
// second pass writes it. Both passes must agree on which characters are placeholders, or digits
// end up in the wrong places.
void NumberToStringFormat(std::string& out, Digits& d, std::string_view format, bool integerSource) {
  int digitCount, decimalPos, firstDigit, lastDigit, digPos;
  bool scientific;
  int thousandPos, thousandCount, scaleAdjust, adjust;
  bool thousandSeps;
  size_t section, src;
  char ch;

  section = FindSection(format, d.count == 0 ? 2 : (d.negative ? 1 : 0));
  while (true) {
    digitCount = 0;
    decimalPos = -1;
    firstDigit = 0x7FFFFFFF;
    lastDigit = 0;
    scientific = false;
    thousandPos = -1;
    thousandCount = 0;
    thousandSeps = false;
    scaleAdjust = 0;
    src = section;
    while (src < format.size() && (ch = format[src++]) != ';') {
      if (ch == kPerMille[0] && PerMilleAt(format, src - 1)) {
        scaleAdjust += 3;
        src += 2;
        continue;
      }
      switch (ch) {
        case '#': digitCount++; break;
        case '0':
          if (firstDigit == 0x7FFFFFFF) firstDigit = digitCount;
          digitCount++;
          lastDigit = digitCount;
          break;
        case '.':
          if (decimalPos < 0) decimalPos = digitCount;
          break;
        case ',':
          // A comma counts only after a placeholder and before the point. Consecutive commas at
          // one spot are tallied; a comma at a later spot proves that the earlier one was for
          // grouping.
          if (digitCount > 0 && decimalPos < 0) {
            if (thousandPos >= 0) {
              if (thousandPos == digitCount) {
                thousandCount++;
                break;
              }
              thousandSeps = true;
            }
            thousandPos = digitCount;
            thousandCount = 1;
          }
          break;
        case '%': scaleAdjust += 2; break;
        case '\'':
        case '"':
        case '\\': SkipLiteral(format, ch, src); break;
        case 'E':
        case 'e':
          if ((src < format.size() && format[src] == '0') ||
              (src + 1 < format.size() && (format[src] == '+' || format[src] == '-') && format[src + 1] == '0')) {
            // Steps over the exponent's sign and zeros so that they are not counted as digit
            // placeholders.
            while (++src < format.size() && format[src] == '0') {
            }
            scientific = true;
          }
          break;
        default: break;
      }
    }
    if (decimalPos < 0) decimalPos = digitCount;
    if (thousandPos >= 0) {
      // Commas right before the point (or the end) scale by 1000 each instead of grouping.
      if (thousandPos == decimalPos) scaleAdjust -= thousandCount * 3;
      else thousandSeps = true;
    }
    if (d.count != 0) {
      d.scale += scaleAdjust;
      // The digits to keep are the number's integer digits plus the decimals in the format. With
      // "0.00" and 12.345, scale 2 + 3 - 1 keeps four digits. In scientific form each placeholder
      // takes one significant digit.
      int pos = scientific ? digitCount : d.scale + digitCount - decimalPos;
      RoundNumber(d, pos);
      if (d.count == 0) {
        // A number that rounds to zero is shown by the zero section, which has to be scanned
        // afresh. By then d.count is 0, so the second round takes the else branch and the scaling
        // is not applied twice.
        size_t zs = FindSection(format, 2);
        if (zs != section) {
          section = zs;
          continue;
        }
      }
    } else {
      d.negative = false;
      d.scale = 0;
    }
    break;
  }
  (void)integerSource;

  // From here these are places relative to the point: firstDigit is how many integer digits are
  // forced, and lastDigit is minus the number of forced decimals. "#,##0.00" gives 1 and -2.
  firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
  lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
  if (scientific) {
    digPos = decimalPos;
    adjust = 0;
  } else {
    digPos = d.scale > decimalPos ? d.scale : decimalPos;
    // Positive means the number has more integer digits than the format has placeholders; negative
    // means that many placeholders come before its first digit.
    adjust = d.scale - decimalPos;
  }
  src = section;

  // Group separators go after the digit at positions 4, 7, 10... counted from the point, as far as
  // the longer of the number's digits and the format's forced zeros reach.
  int groupLimit = 0;
  if (thousandSeps) {
    int totalDigits = digPos + (adjust < 0 ? adjust : 0);
    // 12 in "#,##0" has a limit of 2 and gets no comma, while in "0,000" the forced zeros raise it
    // to 4, giving 0,012.
    groupLimit = firstDigit > totalDigits ? firstDigit : totalDigits;
  }
  auto maybeGroup = [&](int p) {
    if (thousandSeps && p > 1 && (p - 1) % 3 == 0 && p - 1 < groupLimit) out += ',';
  };

  const size_t start = out.size();
  bool decimalWritten = false;
  const char* cur = d.dig;
  while (src < format.size() && (ch = format[src++]) != ';') {
    // Surplus integer digits go out ahead of the first placeholder, or ahead of the point if there
    // is none before it. 1234 in "0" writes 123 here and the 4 below.
    if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
      while (adjust > 0) {
        out += *cur ? *cur++ : '0';
        maybeGroup(digPos);
        digPos--;
        adjust--;
      }
    }
    if (ch == kPerMille[0] && PerMilleAt(format, src - 1)) {
      out += kPerMille;
      src += 2;
      continue;
    }
    switch (ch) {
      case '#':
      case '0': {
        char c;
        if (adjust < 0) {
          adjust++;
          // The number has no digit at this place yet, so a zero appears only where one is forced.
          // 5 prints as 005 in "000" but as 5 in "##0". The same test supplies the zero after the
          // point when 0.05 is shown with "#.##".
          c = digPos <= firstDigit ? '0' : '\0';
        } else {
          c = *cur ? *cur++ : (digPos > lastDigit ? '0' : '\0');
        }
        if (c != 0) {
          out += c;
          maybeGroup(digPos);
        }
        digPos--;
        break;
      }
      case '.':
        if (digPos != 0 || decimalWritten) break;
        // The point is written only when a decimal will follow, forced or real, so 3 in "0.##"
        // prints without one.
        if (lastDigit < 0 || (decimalPos < digitCount && *cur)) {
          out += '.';
          decimalWritten = true;
        }
        break;
      case '%': out += '%'; break;
      case ',': break;
      case '\'':
      case '"':
        while (src < format.size() && format[src] != ch) out += format[src++];
        if (src < format.size()) src++;
        break;
      case '\\':
        if (src < format.size()) out += format[src++];
        break;
      case 'E':
      case 'e': {
        bool positiveSign = false;
        int i = 0;
        if (scientific) {
          if (src < format.size() && format[src] == '0') {
            i++;
          } else if (src + 1 < format.size() && format[src] == '+' && format[src + 1] == '0') {
            positiveSign = true;
          } else if (src + 1 < format.size() && format[src] == '-' && format[src + 1] == '0') {
          } else {
            out += ch;
            break;
          }
          while (++src < format.size() && format[src] == '0') i++;
          // The number of zeros is the exponent's minimum width, capped at ten.
          if (i > 10) i = 10;
          // The exponent makes up for the digits placed before the point: 1234 in "0.0E+0" has
          // scale 4 and decimalPos 1, giving 1.2E+3.
          int exp = d.count == 0 ? 0 : d.scale - decimalPos;
          FormatExponent(out, exp, ch, i, positiveSign);
          scientific = false;
        } else {
          // Once the exponent has been written, a further one in the same section is plain text.
          // Its zeros are copied here because the first pass did not count them as placeholders.
          out += ch;
          if (src < format.size()) {
            if (format[src] == '+' || format[src] == '-') out += format[src++];
            while (src < format.size() && format[src] == '0') out += format[src++];
          }
        }
        break;
      }
      default: out += ch; break;
    }
  }
  // The minus goes before any literal text at the start of the section. A separate negative
  // section supplies its own sign, so none is added for it.
  if (d.negative && section == 0 && out.size() > start) out.insert(start, 1, '-');
}

void AppendHex(std::string& out, uint64_t v, int minDigits, bool lower) {
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  char buf[16];
  int n = 0;
  do {
    buf[n++] = digits[v & 15];
    v >>= 4;
  } while (v);
  // minDigits is -1 when no precision was given, and AppendZeros ignores counts that are not
  // positive.
  AppendZeros(out, minDigits - n);
  while (n > 0) out += buf[--n];
}

void AppendDecimal(std::string& out, bool negative, uint64_t magnitude, int minDigits) {
  char buf[24];
  int n = DigitsOf(magnitude, buf);
  if (negative) out += '-';
  // The minimum width covers digits only, not the sign: -5 with a minimum of 4 gives -0005.
  AppendZeros(out, minDigits - n);
  out.append(buf, static_cast<size_t>(n));
}

}  // namespace

// ---- [Entry points] -----------------------------------------------------------------------------

void FormatInteger(std::string& out, int64_t value, bool isSigned, int byteSize, std::string_view format) {
  bool negative = isSigned && value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does not
  // fit the signed type.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  int precision;
  char fmt = ParseStandard(format, precision);
  if (fmt == 0) {
    Digits d;
    DigitsFromUInt(d, magnitude);
    d.negative = negative;
    NumberToStringFormat(out, d, format, true);
    return;
  }
  switch (Upper(fmt)) {
    case 'G':
      // With a positive precision the number may need rounding and an exponent, as 1234 in "G3"
      // gives 1.23E+03, so it goes through the digit buffer. Otherwise all digits are printed
      // directly.
      if (precision > 0) break;
      [[fallthrough]];
    case 'R':
      AppendDecimal(out, negative, magnitude, 0);
      return;
    case 'D':
      AppendDecimal(out, negative, magnitude, precision);
      return;
    case 'X': {
      uint64_t bits = static_cast<uint64_t>(value);
      // A negative value is sign-extended to 64 bits, so it is cut back to the width of its own
      // type: a one-byte -1 prints as FF, not as sixteen digits. Eight bytes are excluded because
      // a shift by 64 is undefined.
      if (isSigned && byteSize < 8) bits &= (1ull << (byteSize * 8)) - 1;
      AppendHex(out, bits, precision, fmt == 'x');
      return;
    }
    case 'C':
    case 'E':
    case 'F':
    case 'N':
    case 'P': break;
    default:
      ReportNumberFormatError(format, "unknown standard format for an integer");
      AppendDecimal(out, negative, magnitude, 0);
      return;
  }
  Digits d;
  DigitsFromUInt(d, magnitude);
  d.negative = negative;
  NumberToString(out, d, fmt, precision);
}

void FormatFloating(std::string& out, double value, bool isFloat, std::string_view format) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "Infinity" : "-Infinity";
    return;
  }
  // Negative zero compares equal to zero and therefore prints without a sign.
  const bool negative = std::signbit(value) && value != 0.0;
  const double a = std::fabs(value);
  const int shortestMin = isFloat ? 7 : 15;
  int precision;
  char fmt = ParseStandard(format, precision);
  Digits d;
  if (fmt == 0) {
    int digits = isFloat ? kFloatCustomDigits : kDoubleCustomDigits;
    ExactDigits(a, Want{false, digits + 1}, d);
    d.negative = negative;
    RoundNumber(d, digits);
    d.negative = negative && d.count != 0;
    NumberToStringFormat(out, d, format, false);
    return;
  }
  switch (Upper(fmt)) {
    case 'R':
      precision = 0;
      [[fallthrough]];
    case 'G':
      if (precision <= 0) {
        ShortestDigits(a, isFloat, d);
        d.negative = negative;
        // The precision passed is never below the digit count, so rounding cannot shorten the
        // round-trip digits. The minimum of 7 or 15 sets where the exponent starts: as a float 1e7
        // has scale 8 and prints as 1E+07, while as a double it stays plain.
        NumberToString(out, d, fmt == 'g' ? 'g' : 'G', d.count > shortestMin ? d.count : shortestMin);
        return;
      }
      ExactDigits(a, Want{false, precision + 1}, d);
      break;
    case 'E': {
      int p = precision < 0 ? 6 : precision;
      // One digit before the point, p after it, and one more for RoundNumber to look at.
      ExactDigits(a, Want{false, p + 2}, d);
      break;
    }
    case 'F':
    case 'N':
    case 'C': {
      int p = precision < 0 ? 2 : precision;
      ExactDigits(a, Want{true, p + 1}, d);
      break;
    }
    case 'P': {
      int p = precision < 0 ? 2 : precision;
      // Two more places than the other fixed formats, because NumberToString moves the point by
      // two before rounding.
      ExactDigits(a, Want{true, p + 3}, d);
      break;
    }
    default:
      ReportNumberFormatError(format, "unknown standard format for a floating-point number");
      ShortestDigits(a, isFloat, d);
      d.negative = negative;
      NumberToString(out, d, 'G', d.count > shortestMin ? d.count : shortestMin);
      return;
  }
  d.negative = negative;
  NumberToString(out, d, fmt, precision);
}

}  // namespace engine::text_detail
