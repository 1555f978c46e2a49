/*
 * Checks how launch extras, typed values stored under string keys, are put, read and loaded from
 * text. A typed read gives the caller's default when the key is absent, when the extra has another
 * type, or when its text does not parse, so reading never reports an error. Loading from text is
 * strict instead: AddFromText refuses malformed input with the file name and line number. The
 * tests use their own LaunchExtras objects, so they share no state.
 */
#include "engine/launch/launch.h"
#include "engine/text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>

namespace {

using engine::ExtraType;
using engine::LaunchExtras;

// One extra present (or not) and one typed read of key "k".
struct ReadRow {
  const char* name;
  std::optional<ExtraType> type;  // none: no extra at all
  // Ignored when type is none, because nothing is put then.
  const char* value;
  // The alternative held here also picks which getter is called, so a row's literal needs the
  // exact type: a plain 1.5 would be a double, not a float.
  std::variant<bool, int32_t, float, std::optional<std::string>> expected;
};

TEST(LaunchExtras, TypedReadsTable) {
  using S = std::optional<std::string>;
  // The expected false, -1 and 0.25f are mostly the defaults passed to the getters, meaning that
  // the read fell back. Parsing takes the whole text: "12abc" and "1.5f" are refused rather than
  // cut off at the first bad character. 2147483648 is one past the int32 maximum, and 1e39 is
  // beyond the float range of about 3.4e38.
  const ReadRow rows[] = {
      {"bool true", ExtraType::Boolean, "true", true},
      {"bool TRUE any case", ExtraType::Boolean, "TRUE", true},
      {"bool False", ExtraType::Boolean, "False", false},
      {"bool missing", std::nullopt, "", false},
      {"bool unparsable 1", ExtraType::Boolean, "1", false},
      {"bool unparsable yes", ExtraType::Boolean, "yes", false},
      {"bool with blank", ExtraType::Boolean, " true", false},
      {"bool read of an int extra", ExtraType::Int, "1", false},
      {"bool read of a string extra", ExtraType::String, "true", false},
      {"int", ExtraType::Int, "12", int32_t{12}},
      {"int negative", ExtraType::Int, "-7", int32_t{-7}},
      {"int plus", ExtraType::Int, "+7", int32_t{7}},
      {"int max", ExtraType::Int, "2147483647", int32_t{2147483647}},
      {"int min", ExtraType::Int, "-2147483648", int32_t{-2147483647 - 1}},
      {"int overflow", ExtraType::Int, "2147483648", int32_t{-1}},
      {"int trailing junk 12abc", ExtraType::Int, "12abc", int32_t{-1}},
      {"int float text", ExtraType::Int, "1.0", int32_t{-1}},
      {"int hex", ExtraType::Int, "0x10", int32_t{-1}},
      {"int empty", ExtraType::Int, "", int32_t{-1}},
      {"int sign only", ExtraType::Int, "-", int32_t{-1}},
      {"int double sign", ExtraType::Int, "+-1", int32_t{-1}},
      {"int missing", std::nullopt, "", int32_t{-1}},
      {"int read of a float extra", ExtraType::Float, "3", int32_t{-1}},
      {"float", ExtraType::Float, "1.5", 1.5f},
      {"float exponent", ExtraType::Float, "1E-05", 1e-5f},
      {"float integer text", ExtraType::Float, "3", 3.0f},
      {"float nan", ExtraType::Float, "nan", 0.25f},
      {"float NaN", ExtraType::Float, "NaN", 0.25f},
      {"float inf", ExtraType::Float, "inf", 0.25f},
      {"float Infinity", ExtraType::Float, "-Infinity", 0.25f},
      {"float too large", ExtraType::Float, "1e39", 0.25f},
      {"float comma", ExtraType::Float, "1,5", 0.25f},
      {"float suffix", ExtraType::Float, "1.5f", 0.25f},
      {"float read of an int extra", ExtraType::Int, "2", 0.25f},
      {"string", ExtraType::String, "Zoraziv", S("Zoraziv")},
      {"string empty is present", ExtraType::String, "", S("")},
      {"string keeps blanks", ExtraType::String, " a b ", S(" a b ")},
      {"string missing", std::nullopt, "", S()},
      {"string read of a bool extra", ExtraType::Boolean, "true", S()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    LaunchExtras extras;
    // With another extra always present, a getter that ignored the key and took whatever is stored
    // would be caught.
    extras.PutString("other", "x");
    if (r.type) extras.Put(*r.type, "k", r.value);
    EXPECT_EQ(extras.HasExtra("k"), r.type.has_value());
    if (auto* b = std::get_if<bool>(&r.expected)) {
      EXPECT_EQ(extras.GetBooleanExtra("k", false), *b);
      // The default really is what comes back, not a constant false.
      if (!*b && !(r.type == ExtraType::Boolean && engine::ParseBoolStrict(r.value))) {
        // Reached by rows with no readable boolean, such as "1", " true", a missing key or another
        // type. The "False" row is kept out because its stored false must win over a default of
        // true.
        EXPECT_TRUE(extras.GetBooleanExtra("k", true));
      }
    } else if (auto* i = std::get_if<int32_t>(&r.expected)) {
      EXPECT_EQ(extras.GetIntExtra("k", -1), *i);
    } else if (auto* f = std::get_if<float>(&r.expected)) {
      EXPECT_EQ(extras.GetFloatExtra("k", 0.25f), *f);
    } else {
      const auto& s = std::get<S>(r.expected);
      EXPECT_EQ(extras.GetStringExtra("k"), s);
      // Only an absent or differently typed extra yields "dflt"; a present empty string stays
      // empty.
      EXPECT_EQ(extras.GetStringExtra("k", "dflt"), s.value_or("dflt"));
    }
  }
}

TEST(LaunchExtras, LaterPutReplacesValueAndType) {
  LaunchExtras extras;
  extras.PutInt("k", 5);
  extras.PutBoolean("k", true);
  EXPECT_TRUE(extras.GetBooleanExtra("k", false));
  // A key holds one extra, whatever its type. After the boolean put the old 5 is gone, and the int
  // read falls back to -1.
  EXPECT_EQ(extras.GetIntExtra("k", -1), -1);
  extras.PutFloat("f", 1e-5f);
  EXPECT_EQ(extras.GetFloatExtra("f", 0), 1e-5f) << "a put float reads back exactly";
  extras.Remove("k");
  EXPECT_FALSE(extras.HasExtra("k"));
  extras.Clear();
  EXPECT_EQ(extras.size(), 0u);
}

TEST(LaunchExtras, FileLines) {
  LaunchExtras extras;
  // The carriage return must be dropped, or TRUE would not parse as a boolean. A string value runs
  // to the end of the line, so its inner double blank and its trailing blank survive. A # starts a
  // comment only as the first thing on a line, after optional blanks; inside a value it is
  // ordinary text.
  const char* text =
      "\xEF\xBB\xBF# probe switches\r\n"
      "ez quillrun_zapbar_probe TRUE\r\n"
      "\n"
      "   \t\n"
      "  # indented comment\n"
      "ei\tquillrun_wave 12\n"
      "ef quillrun_speed -2.5\n"
      "es quillrun_spawn_character Doda Ve  Vove \n"
      "es quillrun_empty\n"
      "es quillrun_hash #not a comment";
  auto s = extras.AddFromText(text, "probe.extras");
  ASSERT_TRUE(s) << s.message();
  EXPECT_TRUE(extras.GetBooleanExtra("quillrun_zapbar_probe", false));
  EXPECT_EQ(extras.GetIntExtra("quillrun_wave", 0), 12);
  EXPECT_EQ(extras.GetFloatExtra("quillrun_speed", 0), -2.5f);
  EXPECT_EQ(extras.GetStringExtra("quillrun_spawn_character"), "Doda Ve  Vove ");
  // For strings a line with no value is allowed and stores an empty string; for an int the same
  // line is an error, as the next test shows.
  EXPECT_EQ(extras.GetStringExtra("quillrun_empty"), "");
  EXPECT_EQ(extras.GetStringExtra("quillrun_hash"), "#not a comment");
  EXPECT_EQ(extras.size(), 6u);
}

TEST(LaunchExtras, MalformedFileLineNamesFileAndLine) {
  struct Row {
    const char* text;
    const char* expectedStart;
  };
  const Row rows[] = {
      {"ez a true\nex b true\n", "my.extras:2: unknown extra type"},
      {"# c\n\nez\n", "my.extras:3: missing key"},
      {"ei only_key\n", "my.extras:1: missing value"},
      {"ez a true false\n", "my.extras:1: more than one value"},
      {"ez a maybe\n", "my.extras:1: the value is not true or false"},
      {"ei a 1.5\n", "my.extras:1: the value is not a whole number"},
      {"ef a nan\n", "my.extras:1: the value is not a finite number"},
      {"ei a 1\r\nEZ b true\r\n", "my.extras:2: unknown extra type"},
      {"--ez a true", "my.extras:1: unknown extra type"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    LaunchExtras extras;
    extras.PutString("before", "kept");
    auto s = extras.AddFromText(r.text, "my.extras");
    ASSERT_FALSE(s);
    // rfind with position 0 can match only at the start, so this is a prefix test; the message may
    // go on after the expected part.
    EXPECT_EQ(s.message().rfind(r.expectedStart, 0), 0u) << s.message();
    EXPECT_EQ(s.message().find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(extras.size(), 1u) << "a bad file adds nothing";
  }
}

}  // namespace
