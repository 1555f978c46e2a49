/*
 * Feeds literal inputs to the text helpers for numbers, bools, enums, Unicode, escaping and white
 * space, and compares each result with a fixed answer. The parsers return optionals, so nullopt
 * stands for a refusal and a plain value matches only when one is present. Larger sets of cases
 * sit in tables of rows walked by one loop, which streams the input into the failure message. The
 * two enums serve the enum tests alone, and no test leaves state for another, so order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/text/text.h"

using namespace engine;

namespace {

// The values are separate bits, so Red | Blue is 1 | 4 = 5 and can be split into names again. The
// first bit without a name is 8, which the number fallback of EnumToString relies on below.
#define QR_PARSE_COLOR(X) X(Red, 1) X(Green, 2) X(Blue, 4)
// The signed underlying type is what lets "-3" pass further down; ParseSize, on uint8_t, must
// refuse "-1".
QR_ENUM(ParseColor, int32_t, QR_PARSE_COLOR)
QR_ENUM_FLAGS(ParseColor)
#define QR_PARSE_SIZE(X) X(Small, 0) X(Large, 200)
QR_ENUM(ParseSize, uint8_t, QR_PARSE_SIZE)

TEST(ParseTest, StrictIntegers) {
  // An empty {} in the value column is nullopt, meaning the text must be refused as a whole
  // instead of read up to the first bad character.
  struct Row {
    const char* text;
    std::optional<int32_t> value;
  } rows[] = {
      {"0", 0},           {"42", 42},          {"-42", -42},         {"+7", 7},
      {"007", 7},         {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", {}}, {"", {}},            {"-", {}},            {"+", {}},
      {" 1", {}},         {"1 ", {}},          {"1,000", {}},        {"1.0", {}},
      {"0x10", {}},       {"+-1", {}},         {"--1", {}},          {"1e3", {}},
  };
  // The quotes keep empty text and stray spaces visible when a row fails.
  for (const auto& r : rows) EXPECT_EQ(ParseInt32Strict(r.text), r.value) << '"' << r.text << '"';
  // INT64_MIN has no positive counterpart, so a parser that reads the digits into a signed value
  // and negates it afterwards would overflow here.
  EXPECT_EQ(ParseInt64Strict("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseUInt32Strict("4294967295"), 4294967295u);
  // Zero itself is in range, so this row pins that the unsigned parser refuses the minus sign, not
  // just negative results.
  EXPECT_EQ(ParseUInt32Strict("-0"), std::nullopt);
  EXPECT_EQ(ParseInt32Lenient("  -12\t"), -12);
  // Only white space at the ends is forgiven; a gap between digits still refuses the text.
  EXPECT_EQ(ParseInt32Lenient(" 1 2 "), std::nullopt);
}

TEST(ParseTest, StrictFloats) {
  struct Row {
    const char* text;
    std::optional<double> value;
  } rows[] = {
      {"0", 0.0},        {"1.5", 1.5},       {"-2.25", -2.25},   {"+3", 3.0},     {".5", 0.5},
      {"5.", 5.0},       {"1e3", 1000.0},    {"1E-2", 0.01},     {"-1.5e+2", -150.0},
      {"1e-400", 0.0},   // underflows to zero, which is still a finite number
      {"1e400", {}},     {"NaN", {}},        {"Infinity", {}},   {"inf", {}},     {"", {}},
      {".", {}},         {"-", {}},          {"1e", {}},         {"1e+", {}},     {" 1", {}},
      {"1 ", {}},        {"1,5", {}},        {"1,000.5", {}},    {"0x1p3", {}},   {"1.2.3", {}},
  };
  // Exact comparison is intended: "1E-2" has to round to the same double as the literal 0.01.
  for (const auto& r : rows) EXPECT_EQ(ParseDoubleStrict(r.text), r.value) << '"' << r.text << '"';
  EXPECT_EQ(ParseFloatStrict("0.1"), 0.1f);
  EXPECT_EQ(ParseFloatStrict("1e39"), std::nullopt);  // finite as a double, not as a float
  // This is the largest finite float, so the range check must not refuse the limit itself.
  EXPECT_EQ(ParseFloatStrict("3.4028235e38"), 3.4028235e38f);
}

TEST(ParseTest, LenientFloats) {
  // Commas are accepted as group separators within the whole part only; the cases below refuse one
  // in front of the digits or after the decimal point.
  EXPECT_EQ(ParseDoubleLenient("  1,234.5 "), 1234.5);
  // NaN is unequal to itself, so EXPECT_EQ could not match it.
  EXPECT_TRUE(std::isnan(*ParseDoubleLenient("nan")));
  EXPECT_EQ(ParseDoubleLenient("-Infinity"), -std::numeric_limits<double>::infinity());
  // The strict parser refuses this same text; the lenient one turns overflow into infinity. The
  // float form does so at its own limit: -1e39 fits a double yet becomes minus infinity.
  EXPECT_EQ(ParseDoubleLenient("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseFloatLenient("-1e39"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(ParseDoubleLenient(",5"), std::nullopt);
  EXPECT_EQ(ParseDoubleLenient("1.5,0"), std::nullopt);
  EXPECT_EQ(ParseDoubleLenient("abc"), std::nullopt);
}

TEST(ParseTest, Bools) {
  EXPECT_EQ(ParseBoolStrict("true"), true);
  // An optional equals false only when it holds false, so a refusal cannot pass for a parsed
  // "FALSE".
  EXPECT_EQ(ParseBoolStrict("FALSE"), false);
  EXPECT_EQ(ParseBoolStrict("True"), true);
  EXPECT_EQ(ParseBoolStrict("1"), std::nullopt);
  EXPECT_EQ(ParseBoolStrict(" true"), std::nullopt);
  EXPECT_EQ(ParseBoolStrict("yes"), std::nullopt);
}

TEST(ParseTest, EnumParsersDifferOnNumbersListsAndCase) {
  EXPECT_EQ(ParseEnumExact<ParseColor>("Green"), ParseColor::Green);
  EXPECT_EQ(ParseEnumExact<ParseColor>("green"), std::nullopt);
  EXPECT_EQ(ParseEnumExact<ParseColor>("2"), std::nullopt);
  EXPECT_EQ(ParseEnumIgnoreCase<ParseColor>("gREEN"), ParseColor::Green);
  EXPECT_EQ(ParseEnumIgnoreCase<ParseColor>("Red, Blue"), std::nullopt);

  EXPECT_EQ(ParseEnumLenient<ParseColor>("Green"), ParseColor::Green);
  // Spaces around each name are dropped and the values are combined: 1 | 4 = 5.
  EXPECT_EQ(ParseEnumLenient<ParseColor>(" Red , Blue "), ParseColor::Red | ParseColor::Blue);
  EXPECT_EQ(ParseEnumLenient<ParseColor>("99"), static_cast<ParseColor>(99));  // undefined numbers pass
  EXPECT_EQ(ParseEnumLenient<ParseColor>("-3"), static_cast<ParseColor>(-3));
  EXPECT_EQ(ParseEnumLenient<ParseColor>("green"), std::nullopt);
  EXPECT_EQ(ParseEnumLenient<ParseColor>("green", true), ParseColor::Green);
  // One unknown name refuses the whole list, and the empty name after a trailing comma does the
  // same.
  EXPECT_EQ(ParseEnumLenient<ParseColor>("Red,Purple"), std::nullopt);
  EXPECT_EQ(ParseEnumLenient<ParseColor>("Red,"), std::nullopt);
  EXPECT_EQ(ParseEnumLenient<ParseColor>(""), std::nullopt);
  EXPECT_EQ(ParseEnumLenient<ParseSize>("255"), static_cast<ParseSize>(255));
  // A cast without a range check would wrap 256 to 0, which is Small, and -1 to 255, so both would
  // look like good values.
  EXPECT_EQ(ParseEnumLenient<ParseSize>("256"), std::nullopt);  // out of the underlying range
  EXPECT_EQ(ParseEnumLenient<ParseSize>("-1"), std::nullopt);
  // The output uses the same comma-separated form that ParseEnumLenient reads.
  EXPECT_EQ(EnumToString(ParseColor::Red | ParseColor::Blue), "Red, Blue");
  EXPECT_EQ(EnumToString(static_cast<ParseColor>(8)), "8");
}

TEST(Utf8Test, LengthsInUtf16Units) {
  struct Row {
    std::string text;
    // A character above U+FFFF counts two, any other one, and each undecodable byte counts one.
    int units;
  } rows[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9t\xC3\xA9", 3},      // été
      {"\xE2\x82\xAC", 1},           // euro sign
      {"\xF0\x9F\x98\x80", 2},       // emoji: a surrogate pair
      {"a\xFF" "b", 3},              // an invalid byte counts as one replacement
      {"\xE2\x82", 2},               // truncated sequence: two bad bytes
  };
  for (const auto& r : rows) EXPECT_EQ(Utf16Length(r.text), r.units) << r.text;
  EXPECT_EQ(TruncateUtf16("abcdef", 3), "abc");
  // After "ab" one unit is left but the emoji needs two, so it is dropped whole and the result is
  // shorter than the limit.
  EXPECT_EQ(TruncateUtf16("ab\xF0\x9F\x98\x80", 3), "ab");  // never half a surrogate pair
  EXPECT_EQ(TruncateUtf16("ab\xF0\x9F\x98\x80", 4), "ab\xF0\x9F\x98\x80");
  // The limit counts units, not bytes: this letter is two bytes but one unit.
  EXPECT_EQ(TruncateUtf16("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
  EXPECT_EQ(TruncateUtf16("abc", 0), "");
}

TEST(Utf8Test, StrictDecodingRejectsBadSequencesAndBom) {
  struct Row {
    std::string bytes;
    bool ok;
  } rows[] = {
      {"plain", true},
      {"\xC3\xA9\xF0\x9F\x98\x80", true},
      {"\xEF\xBB\xBFhi", false},          // byte-order mark
      {"\xC0\xAF", false},                // overlong '/'
      {"\xE0\x80\xAF", false},            // overlong, three bytes
      {"\xED\xA0\x80", false},            // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", false},        // above U+10FFFF
      {"\x80", false},                    // stray continuation
      {"\xC3", false},                    // truncated
      {"a\xC3(b", false},                 // lead byte without continuation
  };
  for (const auto& r : rows) {
    auto res = DecodeUtf8Strict(r.bytes);
    EXPECT_EQ(res.ok(), r.ok) << r.bytes;
    // The two functions part ways on a leading byte-order mark: it is well-formed UTF-8, so
    // IsValidUtf8 accepts it while strict decoding refuses it.
    EXPECT_EQ(IsValidUtf8(r.bytes), r.ok || r.bytes.starts_with("\xEF\xBB\xBF")) << r.bytes;
    if (res.ok()) {
      EXPECT_EQ(*res, r.bytes);
    }
  }
  // The position counts from zero: "a" and "b" are bytes 0 and 1.
  EXPECT_EQ(DecodeUtf8Strict("ab\xFF").message(), "invalid UTF-8 at byte 2");
}

TEST(Utf8Test, TextFilesHonourTheirByteOrderMark) {
  using namespace std::string_literals;
  // The s suffix keeps zero bytes inside the literals; through a plain char pointer the UTF-16 and
  // UTF-32 samples would end at the first one.
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBFh\xC3\xA9"s), "h\xC3\xA9");
  EXPECT_EQ(DecodeTextFile("\xFF\xFEh\x00\xE9\x00"s), "h\xC3\xA9");                  // UTF-16 LE
  EXPECT_EQ(DecodeTextFile("\xFE\xFF\x00h\x00\xE9"s), "h\xC3\xA9");                  // UTF-16 BE
  // The units are D83D and DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  EXPECT_EQ(DecodeTextFile("\xFF\xFE\x3D\xD8\x00\xDE"s), "\xF0\x9F\x98\x80");        // surrogate pair
  EXPECT_EQ(DecodeTextFile("\xFF\xFE\x00\xDE"s), "\xEF\xBF\xBD");                    // lone low surrogate
  // This mark begins with the UTF-16 LE mark FF FE, so the longer one has to be tried first;
  // otherwise the text would come out as a zero character, "h" and another zero.
  EXPECT_EQ(DecodeTextFile("\xFF\xFE\x00\x00h\x00\x00\x00"s), "h");                  // UTF-32 LE
  EXPECT_EQ(DecodeTextFile("\x00\x00\xFE\xFF\x00\x01\xF6\x00"s), "\xF0\x9F\x98\x80"); // UTF-32 BE
  // Without a mark the bytes are taken as UTF-8, and a bad byte becomes U+FFFD instead of failing
  // the whole file.
  EXPECT_EQ(DecodeTextFile("no bom \xFF!"s), "no bom \xEF\xBF\xBD!");
}

TEST(Utf8Test, OrdinalComparisonUsesUtf16Units) {
  EXPECT_LT(CompareOrdinal("a", "b"), 0);
  EXPECT_EQ(CompareOrdinal("abc", "abc"), 0);
  EXPECT_LT(CompareOrdinal("ab", "abc"), 0);
  EXPECT_GT(CompareOrdinal("B", "A"), 0);
  EXPECT_LT(CompareOrdinal("Z", "a"), 0);  // upper case sorts first
  // U+FFFD is above the high surrogate that starts U+1F600 in UTF-16, unlike in UTF-8 byte order.
  EXPECT_GT(CompareOrdinal("\xEF\xBF\xBD", "\xF0\x9F\x98\x80"), 0);
  EXPECT_EQ(CompareOrdinalIgnoreCase("Hello", "hELLO"), 0);
  EXPECT_NE(CompareOrdinalIgnoreCase("\xC3\x89", "\xC3\xA9"), 0);  // É/é: ASCII folding only
  EXPECT_TRUE(EqualsIgnoreCase("QuillRun", "quillrun"));
  EXPECT_EQ(ToUpperAscii("ab\xC3\xA9z"), "AB\xC3\xA9Z");
}

TEST(EscapeTest, ControlCharactersAndRichText) {
  using namespace std::string_literals;
  EXPECT_EQ(EscapeControl("a\r\nb\tc"), "a\\r\\nb\\tc");
  // Bytes without a short escape become \x and two hex digits, while 7F passes through unchanged.
  EXPECT_EQ(EscapeControl("x\x1B[31m\x7F"s), "x\\x1B[31m\x7F");
  EXPECT_EQ(EscapeControl("nul\x00!"s), "nul\\x00!");
  EXPECT_EQ(EscapeControl("\xC3\xA9 stays"), "\xC3\xA9 stays");
  // Each "<" gets a noparse pair of its own, so a "</noparse>" inside the text cannot close the
  // wrapping early. A lone ">" starts no tag and stays.
  EXPECT_EQ(EscapeRichText("<b>x</b>"), "<noparse><</noparse>b>x<noparse><</noparse>/b>");
  EXPECT_EQ(EscapeRichText("a > b"), "a > b");
}

TEST(WhiteSpaceTest, BlankTextIsUnicodeWhiteSpaceOnly) {
  struct Row {
    const char* text;
    bool blank;
  };
  // The long row holds U+2028, U+2029, U+200A, U+202F, U+205F and U+1680, so the check has to
  // decode whole characters. An invalid byte and the byte-order mark both count as content.
  const Row rows[] = {
      {"", true},          {" \t\r\n\v\f", true},     {"\xC2\x85\xC2\xA0", true},  // NEL, no-break space
      {"\xE3\x80\x80", true},                                             // ideographic space
      {"\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F\xE1\x9A\x80", true},
      {"\xE2\x80\x8B", false},  // zero-width space is not white space
      {" a ", false},      {"\xFF", false},           {"\xEF\xBB\xBF", false},
  };
  // Escaping keeps tabs and line breaks in a failing row from garbling the message.
  for (const Row& row : rows) EXPECT_EQ(IsBlank(row.text), row.blank) << EscapeControl(row.text);
}

}  // namespace
