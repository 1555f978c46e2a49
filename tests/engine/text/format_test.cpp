/*
 * Pins down the exact text that Format, FormatTo and ToText produce for numbers, enums, strings
 * and engine math types. Most number tests pass one value and a table of format and expected text
 * to ExpectRows, which formats the value once per row. The cases move from the syntax of items,
 * through malformed input and default text, to standard formats and custom patterns. Non-ASCII
 * text is written as UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/text/text.h"

using namespace engine;

namespace {

// The gap between 1 and 5 is needed: the value 3 must have no name.
#define QR_TEST_ELEMENT(X) X(Fire, 0) X(Ice, 1) X(Poison, 5)
// The underlying type matters for hex text, which is padded to its full width.
QR_ENUM(TestElement, int32_t, QR_TEST_ELEMENT)
#define QR_TEST_FLAGS(X) X(None, 0) X(Slow, 1) X(Burn, 2) X(Stun, 4)
QR_ENUM(TestFlags, uint8_t, QR_TEST_FLAGS)
QR_ENUM_FLAGS(TestFlags)

struct Row {
  std::string format;
  std::string expected;
};

// One table per argument type; each row reads "format of value gives text".
template <class T>
void ExpectRows(T value, std::initializer_list<Row> rows) {
  // T follows the argument, so 0.45 and 0.45f are formatted as different types and may round
  // differently.
  for (const Row& r : rows) EXPECT_EQ(Format(r.format, value), r.expected) << r.format << " of " << Format("{0:R}", value);
}

TEST(FormatTest, CompositeSyntax) {
  EXPECT_EQ(Format("plain"), "plain");
  EXPECT_EQ(Format("{0} has {1} gold", "Ann", 12), "Ann has 12 gold");
  EXPECT_EQ(Format("{1}{0}{1}", 'a', "b"), "bab");
  // Read from the left: an escaped brace, the item, an escaped brace.
  EXPECT_EQ(Format("{{{0}}}", 5), "{5}");
  EXPECT_EQ(Format("{{0}}", 5), "{0}");
  // A positive width aligns to the right, a negative one to the left. It is a minimum, so a longer
  // text is not cut.
  EXPECT_EQ(Format("[{0,5}]", 42), "[   42]");
  EXPECT_EQ(Format("[{0,-5}]", 42), "[42   ]");
  EXPECT_EQ(Format("[{0,2}]", 12345), "[12345]");
  EXPECT_EQ(Format("[{0,7:F2}]", -3.14159), "[  -3.14]");
  // Spaces are accepted after the index and around the width, but not before the index, as the
  // malformed rows below show.
  EXPECT_EQ(Format("[{0 , -4 :D2}]", 7), "[07  ]");
  // Padding counts UTF-16 units, so an accented letter is one and an emoji two.
  EXPECT_EQ(Format("[{0,3}]", "\xC3\xA9"), "[  \xC3\xA9]");
  EXPECT_EQ(Format("[{0,3}]", "\xF0\x9F\x98\x80"), "[ \xF0\x9F\x98\x80]");
  std::string s = "x=";
  // Appends to the string and keeps what is already in it.
  FormatTo(s, "{0:N1}", 1234.56);
  EXPECT_EQ(s, "x=1,234.6");
}

std::vector<std::string> g_problems;
// Copies the text into a string of its own, since a view need not stay valid after the handler
// returns.
void Capture(std::string_view, std::string_view problem) { g_problems.emplace_back(problem); }

TEST(FormatTest, MalformedItemsRenderVerbatimAndReport) {
  // The handler is shared by all formatting, so the old one is put back at the end. The checks
  // between are EXPECTs, which don't leave the test early and skip that.
  FormatErrorHandler old = SetFormatErrorHandler(&Capture);
  struct Bad {
    const char* format;
    const char* expected;
  } rows[] = {
      {"a {1} b", "a {1} b"},       {"a {x} b", "a {x} b"},     {"a { 0} b", "a { 0} b"},
      {"a } b", "a } b"},           {"tail {0", "tail {0"},     {"{0,} x", "{0,} x"},
      {"{0:F{1}} x", "{0:F{1}} x"}, {"{0:Q} x", "5 x"},  // an unknown standard format prints the default
  };
  for (const Bad& b : rows) {
    // Emptied for each row, so an earlier report can't satisfy a later check.
    g_problems.clear();
    EXPECT_EQ(Format(b.format, 5), b.expected) << b.format;
    EXPECT_GE(g_problems.size(), 1u) << b.format;
  }
  g_problems.clear();
  EXPECT_EQ(Format("{0:X}", 2.5), "2.5");  // hex is for integers only
  EXPECT_EQ(g_problems.size(), 1u);
  SetFormatErrorHandler(old);
}

TEST(FormatTest, DefaultRendering) {
  EXPECT_EQ(ToText(true), "True");
  EXPECT_EQ(ToText(false), "False");
  EXPECT_EQ(ToText(-17), "-17");
  // The smallest value has no positive counterpart, so code that negates first would overflow.
  EXPECT_EQ(ToText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(ToText(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  // An 8-bit integer prints as a number, while a char prints as a character.
  EXPECT_EQ(ToText(static_cast<uint8_t>(200)), "200");
  EXPECT_EQ(ToText('c'), "c");
  EXPECT_EQ(ToText(TestElement::Poison), "Poison");
  EXPECT_EQ(ToText(static_cast<TestElement>(3)), "3");
  EXPECT_EQ(ToText(TestFlags::Slow | TestFlags::Stun), "Slow, Stun");
  EXPECT_EQ(ToText(TestFlags::None), "None");
  EXPECT_EQ(ToText(static_cast<TestFlags>(9)), "9");  // bit 8 is no member
  // Hex fills the underlying type: eight digits for int32_t, two for uint8_t.
  EXPECT_EQ(Format("{0:D}|{0:X}|{1:x}", TestElement::Poison, TestFlags::Burn), "5|00000005|02");
  EXPECT_EQ(ToText(Vector3(1, 0, -2.5f)), "(1.00, 0.00, -2.50)");
  EXPECT_EQ(ToText(Color(0.2f, 0.4f, 0.6f, 1)), "RGBA(0.200, 0.400, 0.600, 1.000)");
  // A negative number that rounds to zero loses its sign.
  EXPECT_EQ(ToText(Vector3(-0.001f, 0, 0)), "(0.00, 0.00, 0.00)");
  // The constructor takes the full size, but the text shows half of it as extents.
  EXPECT_EQ(ToText(Bounds(Vector3::zero, Vector3(2, 4, 6))), "Center: (0.00, 0.00, 0.00), Extents: (1.00, 2.00, 3.00)");
}

TEST(FormatTest, ShortestRoundTripOfEachType) {
  struct F {
    float v;
    const char* text;
  } floats[] = {
      {0.1f, "0.1"},           {1.0f / 3, "0.33333334"},  {2.5f, "2.5"},           {100.0f, "100"},
      {-60.0f, "-60"},         {1e-5f, "1E-05"},          {0.0001f, "0.0001"},     {1e7f, "1E+07"},
      {1234567.0f, "1234567"}, {12345678.0f, "12345678"}, {3.4028235e38f, "3.4028235E+38"},
      {1.401298e-45f, "1E-45"}, {-0.0f, "0"},             {16777216.0f, "16777216"},
  };
  // Small values switch to an exponent between 0.0001 and 1E-05. Large floats switch once zeros
  // would have to fill places beyond the seventh: 1e7f gives 1E+07, while 12345678 has eight
  // digits of its own and stays plain.
  for (const F& f : floats) EXPECT_EQ(ToText(f.v), f.text) << f.text;
  struct D {
    double v;
    const char* text;
  } doubles[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {1e-5, "1E-05"},
      {0.0001, "0.0001"},
      {1e14, "100000000000000"},
      {1e15, "1E+15"},
      {123456789012345680.0, "1.2345678901234568E+17"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
      {5e-324, "5E-324"},
      {-1.5e-7, "-1.5E-07"},
      {-0.0, "0"},
  };
  // Here the limit is 15 places, so 1e14 stays plain and 1e15 doesn't. The float 0.1 widened to
  // double prints more digits, because the shortest text must now identify the double.
  for (const D& d : doubles) EXPECT_EQ(ToText(d.v), d.text) << d.text;
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and the infinities ignore the format given.
  EXPECT_EQ(Format("{0}|{1}|{2}|{3:F2}|{4:0.0}", std::nan(""), inf, -inf, -inf, std::nanf("")),
            "NaN|Infinity|-Infinity|-Infinity|NaN");
  // The case of the format letter decides the case of the exponent letter.
  EXPECT_EQ(Format("{0:R}|{1:R}|{0:G}|{1:g}", 1e20, 2.5e-6f), "1E+20|2.5E-06|1E+20|2.5e-06");
}

TEST(FormatTest, IntegerStandardFormats) {
  ExpectRows(5, {{"{0:D2}", "05"}, {"{0:D}", "5"}, {"{0:d4}", "0005"}, {"{0:F}", "5.00"}, {"{0:N0}", "5"},
                 {"{0:E}", "5.000000E+000"}, {"{0:P0}", "500 %"}, {"{0:G}", "5"}});
  // The precision of D counts digits without the sign. Hex shows the two's complement at the width
  // of the type. The string literal is split because a digit right after \xA4 would be read as
  // part of the escape.
  ExpectRows(-5, {{"{0:D2}", "-05"}, {"{0:D}", "-5"}, {"{0:F1}", "-5.0"}, {"{0:X}", "FFFFFFFB"},
                  {"{0:x}", "fffffffb"}, {"{0:C}", "(\xC2\xA4" "5.00)"}});
  // G2 has fewer digits than the integer part and so turns to an exponent, while G7 just fits. G
  // writes at least two exponent digits, E at least three.
  ExpectRows(1234567, {{"{0:N0}", "1,234,567"}, {"{0:N}", "1,234,567.00"}, {"{0:G2}", "1.2E+06"},
                       {"{0:G7}", "1234567"}, {"{0:E2}", "1.23E+006"}, {"{0:e0}", "1e+006"},
                       {"{0:X8}", "0012D687"}, {"{0:C}", "\xC2\xA4" "1,234,567.00"}});
  ExpectRows(static_cast<int64_t>(-1), {{"{0:X}", "FFFFFFFFFFFFFFFF"}});
  ExpectRows(static_cast<int16_t>(-1), {{"{0:X}", "FFFF"}});
  ExpectRows(static_cast<uint8_t>(200), {{"{0:X}", "C8"}, {"{0:D5}", "00200"}});
  ExpectRows(std::numeric_limits<int32_t>::min(), {{"{0:D}", "-2147483648"}, {"{0:N0}", "-2,147,483,648"}});
  // Rounding 999 to two digits carries to 1.0E+03, and G drops the trailing zero.
  ExpectRows(999, {{"{0:N0}", "999"}, {"{0:G2}", "1E+03"}});
  ExpectRows(1000, {{"{0:N0}", "1,000"}});
}

TEST(FormatTest, FloatingStandardFormatsRoundHalfAwayOnTheExactValue) {
  ExpectRows(1234567.5, {{"{0:N0}", "1,234,568"}, {"{0:F0}", "1234568"}, {"{0:N2}", "1,234,567.50"}});
  // A tie goes away from zero, to 3; rounding to even would give 2.
  ExpectRows(2.5, {{"{0:F0}", "3"}, {"{0:G1}", "3"}, {"{0:E0}", "3E+000"}});
  ExpectRows(-2.5, {{"{0:F0}", "-3"}});
  ExpectRows(0.5, {{"{0:F0}", "1"}, {"{0:P0}", "50 %"}, {"{0:P}", "50.00 %"}});
  // 0.125 is exact in binary, so this is a true tie and gives 0.13.
  ExpectRows(0.125, {{"{0:F2}", "0.13"}, {"{0:P0}", "13 %"}, {"{0:E1}", "1.3E-001"}});
  ExpectRows(1.005, {{"{0:F2}", "1.00"}});       // 1.00499999999999989...
  ExpectRows(0.45, {{"{0:F1}", "0.5"}});         // 0.45000000000000001...
  ExpectRows(0.45f, {{"{0:F1}", "0.4"}});        // 0.44999998...
  // F and N round this to zero and drop the sign; E still has a digit to show and keeps it.
  ExpectRows(-0.001, {{"{0:F2}", "0.00"}, {"{0:N1}", "0.0"}, {"{0:E1}", "-1.0E-003"}});
  ExpectRows(-1234.5, {{"{0:N2}", "-1,234.50"}, {"{0:F3}", "-1234.500"}, {"{0:C1}", "(\xC2\xA4" "1,234.5)"}});
  ExpectRows(1234.5, {{"{0:G3}", "1.23E+03"}, {"{0:G4}", "1235"}, {"{0:G6}", "1234.5"}, {"{0:E}", "1.234500E+003"},
                      {"{0:P1}", "123,450.0 %"}});
  ExpectRows(0.0001234, {{"{0:G3}", "0.000123"}});
  ExpectRows(0.00001234, {{"{0:G3}", "1.23E-05"}});
  // The carry adds an integer digit, so grouping has to come after rounding.
  ExpectRows(999.996, {{"{0:F2}", "1000.00"}, {"{0:N2}", "1,000.00"}});
  ExpectRows(0.0, {{"{0:E2}", "0.00E+000"}, {"{0:F1}", "0.0"}, {"{0:G3}", "0"}});
  // The double nearest to 1e23 lies slightly below it, and F prints its exact digits without
  // padding by zeros.
  ExpectRows(1e23, {{"{0:F0}", "99999999999999991611392"}});
  ExpectRows(1e-20, {{"{0:F3}", "0.000"}, {"{0:E3}", "1.000E-020"}});
  // Exact digits again, where the shortest text of the same value is 5E-324.
  ExpectRows(5e-324, {{"{0:E5}", "4.94066E-324"}});
  ExpectRows(0.1, {{"{0:F20}", "0.10000000000000000555"}, {"{0:G17}", "0.10000000000000001"}});
  // The float is really 12.3450003, just above the tie, so F2 rounds up.
  ExpectRows(12.345f, {{"{0:F2}", "12.35"}, {"{0:F5}", "12.34500"}, {"{0:G9}", "12.3450003"}});
}

TEST(FormatTest, CustomFormats) {
  // A 0 prints a digit even where the number has none, a # only where there is one.
  ExpectRows(2.5, {{"{0:0.##}", "2.5"}, {"{0:0}", "3"}, {"{0:#}", "3"}, {"{0:00.00}", "02.50"}, {"{0:#.##}", "2.5"}});
  ExpectRows(1.234, {{"{0:+0.##;-0.##;0}", "+1.23"}});
  // A negative section gets the value without its sign and must write its own; with a single
  // section the minus is added.
  ExpectRows(-1.234, {{"{0:+0.##;-0.##;0}", "-1.23"}, {"{0:0.0;(0.0)}", "(1.2)"}, {"{0:0.0}", "-1.2"}});
  ExpectRows(0.001, {{"{0:+0.##;-0.##;zero}", "zero"}});  // rounds to zero, so the zero section
  // The section is chosen after rounding: -0.04 becomes 0.0, so the zero section applies and no
  // sign is left.
  ExpectRows(-0.04, {{"{0:0.0}", "0.0"}, {"{0:0.0;(0.0);nil}", "nil"}});
  // With two sections, zero uses the first.
  ExpectRows(0.0, {{"{0:#}", ""}, {"{0:#.#}", ""}, {"{0:0.#}", "0"}, {"{0:pos;neg;zero}", "zero"}, {"{0:pos;neg}", "pos"}});
  ExpectRows(0.5, {{"{0:#.##}", ".5"}, {"{0:0%}", "50%"}});
  // Rounded to 15 digits the value is 1.00500000000000, a tie that goes up, whereas F2 sees the
  // exact value and gives 1.00.
  ExpectRows(1.005, {{"{0:0.00}", "1.01"}});  // custom formats round to 15 digits first
  ExpectRows(0.45f, {{"{0:0.0}", "0.5"}});    // ... and floats to 7
  // A comma between digit places groups by thousands; each one after the last place divides by
  // 1000, so 1234567 becomes 1234.567 and prints as 1,235.
  ExpectRows(1234567, {{"{0:#,##0}", "1,234,567"}, {"{0:#,#}", "1,234,567"}, {"{0:0,0.00}", "1,234,567.00"},
                       {"{0:#,##0,}", "1,235"}, {"{0:0,,}", "1"}, {"{0:00000000}", "01234567"}});
  ExpectRows(1234567890, {{"{0:#,##0,,}", "1,235"}, {"{0:#,##0,,,}", "1"}});
  // An empty negative section falls back to the first one with a minus.
  ExpectRows(-5, {{"{0:000}", "-005"}, {"{0:0;(0)}", "(5)"}, {"{0:0;;zero}", "-5"}, {"{0:'#'0}", "-#5"}});
  // The empty first section does count for a positive value and prints nothing.
  ExpectRows(5, {{"{0:\\#0}", "#5"}, {"{0:\"[\"0\"]\"}", "[5]"}, {"{0:0 'pts'}", "5 pts"}, {"{0:;;zero}", ""}});
  // A quoted or escaped ';' separates no sections.
  ExpectRows(-5, {{"{0:'a;b'0;neg}", "neg"}, {"{0:\\;0;neg}", "neg"}});
  // The positive value takes the first section, where the protected semicolon comes out as text.
  ExpectRows(5, {{"{0:'a;b'0;neg}", "a;b5"}, {"{0:\\;0;neg}", ";5"}});
  // Percent multiplies by 100, the per mille sign by 1000.
  ExpectRows(0.1234, {{"{0:0.0%}", "12.3%"}, {"{0:0.0\xE2\x80\xB0}", "123.4\xE2\x80\xB0"}});
  // The places before the point set how many integer digits the mantissa has: 00 makes 12E+03.
  // Without a plus in the pattern, a positive exponent gets no sign.
  ExpectRows(12345.678, {{"{0:0.###E+0}", "1.235E+4"}, {"{0:0.0e0}", "1.2e4"}, {"{0:00E+00}", "12E+03"}});
  ExpectRows(0.000123, {{"{0:0.0E+00}", "1.2E-04"}, {"{0:0.0E-00}", "1.2E-04"}});
  // 1e20 exceeds the range of a 64-bit integer, so the digits can't come from a cast to one.
  ExpectRows(1e20, {{"{0:0.00}", "100000000000000000000.00"}, {"{0:#,0}", "100,000,000,000,000,000,000"}});
  ExpectRows(9.995, {{"{0:0.00}", "10.00"}});  // 15 digits: 9.99500000000000
  ExpectRows(12.0f, {{"{0:0.##}", "12"}, {"{0:#,##0.0}", "12.0"}});
}

}  // namespace
