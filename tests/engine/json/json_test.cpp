/*
 * Pins the exact text the JSON writer produces and the values and errors the parser gives back.
 * The number tests call the two formatters directly, the writer tests build a tree with Set and
 * Append and compare whole documents, and the parser tests check types, values and error
 * positions. Some cases feed written text back through Parse, so writer and parser have to agree
 * with each other. Since the expected strings are compared in full, even a change of one blank or
 * one digit in the output shows up here.
 */
#include "engine/json/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using engine::json::Parse;
using engine::json::Value;
using engine::json::WriteSave;

TEST(JsonNumbers, FloatTexts) {
  struct Row {
    float value;
    const char* text;
  };
  // A whole number keeps a ".0", which stops the text from reading back as an integer. Very small
  // and very large values switch to an exponent with a sign and two digits (1E-05, 1E+20), while
  // 16777216 stays written out.
  const Row rows[] = {
      {2.0f, "2.0"},
      {144.0f, "144.0"},
      {1.35f, "1.35"},
      {0.69f, "0.69"},
      {1e-5f, "1E-05"},
      {-0.5f, "-0.5"},
      {0.0f, "0.0"},
      {1e20f, "1E+20"},
      {1234567.0f, "1234567.0"},
      {12345678.0f, "12345678.0"},  // 7 digits give 1.234568E+07, which does not read back
      {1.00000012f, "1.00000012"},  // the float just above 1 needs all nine digits
      {16777216.0f, "16777216.0"},
  };
  for (const auto& r : rows) EXPECT_EQ(engine::json::FormatFloat(r.value), r.text) << r.text;
}

TEST(JsonNumbers, DoubleTexts) {
  EXPECT_EQ(engine::json::FormatDouble(2.0), "2.0");
  EXPECT_EQ(engine::json::FormatDouble(0.1), "0.1");
  EXPECT_EQ(engine::json::FormatDouble(1e-5), "1E-05");
  // The sum is not the double closest to 0.3, so "0.3" would read back as a different value; it
  // takes 17 significant digits to keep it.
  EXPECT_EQ(engine::json::FormatDouble(0.1 + 0.2), "0.30000000000000004");
  // A float widened to double keeps its binary value, so it needs the long form.
  EXPECT_EQ(engine::json::FormatDouble(static_cast<double>(0.69f)), "0.68999999761581421");
}

TEST(JsonNumbers, NonFiniteTextsAndTheWriterNeverWritesThem) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(engine::json::FormatFloat(nan), "NaN");
  EXPECT_EQ(engine::json::FormatFloat(inf), "Infinity");
  EXPECT_EQ(engine::json::FormatFloat(-inf), "-Infinity");
  // The formatters spell out non-finite values, but the writer swaps them for finite ones: NaN
  // becomes 0.0, and an infinity becomes the largest finite number of its own width with its sign
  // kept. That is why the double and the float infinity end in different limits below.
  Value doc = Value::Array();
  doc.Append(Value::Float(nan));
  doc.Append(Value::Double(-std::numeric_limits<double>::infinity()));
  doc.Append(Value::Float(inf));
  // A save file never holds a number no reader accepts.
  EXPECT_EQ(WriteSave(doc), "[\n  0.0,\n  -1.7976931348623157E+308,\n  3.40282347E+38\n]");
}

TEST(JsonWriter, LayoutKeepsFieldOrderAndHasNoTrailingNewline) {
  Value doc = Value::Object();
  doc.Set("zeta", Value::Int(1));
  doc.Set("alpha", Value::Float(2.0f));
  Value list = Value::Array();
  list.Append(Value::Bool(true));
  list.Append(Value::Null());
  doc.Set("list", std::move(list));
  // Empty containers must stay on one line as {} and [], with no line break between the brackets.
  doc.Set("empty", Value::Object());
  doc.Set("none", Value::Array());
  doc.Set("zeta", Value::Int(3));  // replaced in place, not moved to the end
  EXPECT_EQ(WriteSave(doc),
            "{\n"
            "  \"zeta\": 3,\n"
            "  \"alpha\": 2.0,\n"
            "  \"list\": [\n"
            "    true,\n"
            "    null\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"none\": []\n"
            "}");
}

TEST(JsonWriter, CompactLayoutHasNoIndentationLineBreaksOrBlanks) {
  Value doc = Value::Object();
  doc.Set("zeta", Value::Int(3));
  doc.Set("alpha", Value::Float(2.0f));
  Value list = Value::Array();
  list.Append(Value::Bool(true));
  // The string holds a colon and a comma with blanks after them, so a writer that stripped blanks
  // from finished text would damage it. Only blanks of the layout may go.
  list.Append(Value::String("a: b, c"));
  Value nested = Value::Array();
  nested.Append(Value::Int(1));
  list.Append(std::move(nested));
  doc.Set("list", std::move(list));
  doc.Set("empty", Value::Object());
  doc.Set("none", Value::Array());
  EXPECT_EQ(engine::json::WriteCompact(doc),
            "{\"zeta\":3,\"alpha\":2.0,\"list\":[true,\"a: b, c\",[1]],\"empty\":{},\"none\":[]}");
  EXPECT_EQ(engine::json::WriteCompact(Value::Float(1e-5f)), "1E-05");
  // Reading the compact text and writing it in the save layout must give the same save text as the
  // original tree, which shows that the two layouts differ only in whitespace between tokens.
  auto back = Parse(engine::json::WriteCompact(doc));
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(WriteSave(*back), WriteSave(doc));
}

TEST(JsonWriter, StringEscapes) {
  Value doc = Value::String(std::string("q\"b\\n\nt\tc\x01 \xC3\xA9", 13));
  EXPECT_EQ(WriteSave(doc), "\"q\\\"b\\\\n\\nt\\tc\\u0001 \xC3\xA9\"");
}

TEST(JsonWriter, RoundTripsThroughTheParser) {
  Value doc = Value::Object();
  doc.Set("name", Value::String("caf\xC3\xA9 \"x\"\n"));
  // The smallest int64 has a magnitude one above the largest, so code that gathers the digits as a
  // positive int64 and negates afterwards would overflow on it.
  doc.Set("big", Value::Int(std::numeric_limits<int64_t>::min()));
  doc.Set("f", Value::Float(0.1f));
  Value inner = Value::Object();
  inner.Set("k", Value::Array());
  doc.Set("inner", std::move(inner));
  auto back = Parse(WriteSave(doc));
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(back->Find("name")->AsString(), "caf\xC3\xA9 \"x\"\n");
  EXPECT_EQ(back->Find("big")->AsInt(), std::numeric_limits<int64_t>::min());
  // The parser gives the double nearest to the written text, which is not 0.1f widened to double.
  // Narrowing to float first is what makes the exact comparison hold.
  EXPECT_EQ(static_cast<float>(back->Find("f")->AsDouble()), 0.1f);
}

TEST(JsonParser, ReadsValues) {
  auto r = Parse("\xEF\xBB\xBF { \"a\": [1, -2, 3.5, 1e2, true, false, null, \"s\\u00e9\\ud83d\\ude00\"],"
                 " \"max\": 9223372036854775807, \"huge\": 18446744073709551616 }");
  ASSERT_TRUE(r.ok()) << r.message();
  const Value* a = r->Find("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Size(), 8u);
  EXPECT_EQ(a->At(0).type(), Value::Type::Int);
  EXPECT_EQ(a->At(1).AsInt(), -2);
  EXPECT_EQ(a->At(2).AsDouble(), 3.5);
  // The spelling decides the type: 1e2 is a Double because of its exponent, even though its value
  // is whole and AsInt gives 100.
  EXPECT_EQ(a->At(3).type(), Value::Type::Double);
  EXPECT_EQ(a->At(3).AsInt(), 100);
  EXPECT_TRUE(a->At(4).AsBool());
  EXPECT_FALSE(a->At(5).AsBool());
  EXPECT_TRUE(a->At(6).IsNull());
  EXPECT_EQ(a->At(7).AsString(), "s\xC3\xA9\xF0\x9F\x98\x80");
  // 2^63 - 1 still fits and is read without loss; 2^64 does not fit, so it turns into a Double
  // instead of an error.
  EXPECT_EQ(r->Find("max")->AsInt(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(r->Find("huge")->type(), Value::Type::Double);
  EXPECT_EQ(r->Find("missing"), nullptr);
}

TEST(JsonParser, KeepsMemberOrder) {
  auto r = Parse("{\"b\":1,\"a\":2,\"c\":3}");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->Members().size(), 3u);
  EXPECT_EQ(r->Members()[0].first, "b");
  EXPECT_EQ(r->Members()[1].first, "a");
  EXPECT_EQ(r->Members()[2].first, "c");
}

TEST(JsonParser, ErrorsNameSourceLineAndColumn) {
  struct Row {
    const char* text;
    const char* message;
  };
  // Lines and columns count from 1. A duplicate key is reported at its second appearance, a
  // leading zero at the start of the number, and a missing digit where it was expected: "1." fails
  // at column 3, just past the end.
  const Row rows[] = {
      {"{\n  \"a\": 1,\n  \"a\": 2\n}", "f.json:3:3: duplicate key \"a\""},
      {"{\"a\": 1,}", "f.json:1:9: expected a member name"},
      {"[1, 2,]", "f.json:1:7: unexpected character ']'"},
      {"[1 2]", "f.json:1:4: expected ',' or ']'"},
      {"{\"a\" 1}", "f.json:1:6: expected ':' after the member name"},
      {"01", "f.json:1:1: invalid number: leading zero"},
      {"1.", "f.json:1:3: invalid number: expected a digit after '.'"},
      {"\"tab\there\"", "f.json:1:5: control character in string"},
      {"\"bad \\q\"", "f.json:1:6: invalid escape '\\q'"},
      {"\"\\ud800x\"", "f.json:1:2: unpaired surrogate in \\u escape"},
      {"\"\xC3(\"", "f.json:1:2: invalid UTF-8 in string"},
      {"\"open", "f.json:1:6: unterminated string"},
      {"tru", "f.json:1:1: invalid literal, expected 'true'"},
      {"NaN", "f.json:1:1: unexpected character 'N'"},
      {"{} {}", "f.json:1:4: unexpected text after the document"},
      {"", "f.json:1:1: unexpected end of text, expected a value"},
      {"[\n", "f.json:2:1: unexpected end of text, expected a value"},
      {"// c\n{}", "f.json:1:1: unexpected character '/'"},
  };
  for (const auto& r : rows) {
    auto result = Parse(r.text, "f.json");
    ASSERT_FALSE(result.ok()) << r.text;
    EXPECT_EQ(result.message(), r.message) << r.text;
  }
  // Without a source name the message starts directly with line and column, with no leading colon.
  auto noSource = Parse("[");
  ASSERT_FALSE(noSource.ok());
  EXPECT_EQ(noSource.message(), "1:2: unexpected end of text, expected a value");
}

TEST(JsonParser, DeepNestingFailsInsteadOfOverflowingTheStack) {
  // A parser that recursed once per bracket without a limit would crash the whole test run here.
  // Only part of the message is matched, so the limit itself can change without breaking this
  // test.
  const std::string deep(100000, '[');
  auto r = Parse(deep);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("nesting too deep"), std::string::npos);
}

TEST(JsonValue, AsIntTruncatesAndGuardsNonFinite) {
  EXPECT_EQ(Value::Double(2.9).AsInt(), 2);
  EXPECT_EQ(Value::Double(-2.9).AsInt(), -2);
  // Casting NaN or an out-of-range double to an integer is undefined in C++, so AsInt has to check
  // first. It answers with the smallest int64, which is also a legal Int value, so callers cannot
  // tell the two apart by the result.
  EXPECT_EQ(Value::Double(std::nan("")).AsInt(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Value::Double(1e30).AsInt(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Value::Int(7).AsDouble(), 7.0);
}

}  // namespace
