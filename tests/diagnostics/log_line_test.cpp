// The runner's reading of harness lines: one row per form a line can take.
#include "support/log_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/enums/enemy.h"
#include "engine/math/math.h"
#include "engine/text/text.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One harness line and the parse expected of it. An empty name, verdict or message means the
// parser must leave that part empty, not that the check is skipped.
struct Row {
  const char* line;
  // Frame number from the line's prefix; -1 when the line has no prefix, so it can't be mistaken
  // for a real frame 0.
  int64_t frame;
  // Level letter that follows the frame; the zero character, not a blank, when there is no prefix.
  char level;
  const char* name;
  // Upper-case word between the name and the colon, such as PASS. It must be cut off the name:
  // "Minimap probe OBSERVE:" gives the name "Minimap probe".
  const char* verdict;
  // Text after the colon when it holds no key=value pair. In these rows a line has either a
  // message or fields, not both.
  const char* message;
  // Pairs in the order they stand in the line. The comparison is between vectors, so a new row
  // must list them in that order.
  Fields fields;
};

// The rows together pin down where a value ends. A comma ends it only if a new key follows: in
// "reason=closed early, then reopened, ok=True" the piece "then reopened" has no equals sign and
// stays in reason. A blank can end it too, as in "before=10 after=12", yet a blank after a
// comma-separated pair belongs to the key, as in "death pos".
const std::vector<Row> kRows = {
    {"722 I Original Forest waves: count=4, stageCount=4",
     722,
     'I',
     "Original Forest waves",
     "",
     "",
     {{"count", "4"}, {"stageCount", "4"}}},
    // Vectors, booleans and enum names stay whole.
    {"12 I Original Forest damage: hp=94, shield=0, damage=6, shieldHit=False, player=(53.03, 1.00, -39.95), "
     "velocity=(1.93, 0.00, 2.90), hitDirection=(0.30, 0.00, 0.45)",
     12,
     'I',
     "Original Forest damage",
     "",
     "",
     {{"hp", "94"},
      {"shield", "0"},
      {"damage", "6"},
      {"shieldHit", "False"},
      {"player", "(53.03, 1.00, -39.95)"},
      {"velocity", "(1.93, 0.00, 2.90)"},
      {"hitDirection", "(0.30, 0.00, 0.45)"}}},
    // A probe line whose keys hold a blank.
    {"5 I Graveyard probe: damage source=Enemy, amount=2, hp=98, shield=False",
     5,
     'I',
     "Graveyard probe",
     "",
     "",
     {{"damage source", "Enemy"}, {"amount", "2"}, {"hp", "98"}, {"shield", "False"}}},
    {"9 I Graveyard probe: death pos=(0.00, 1.00, 0.00), timer=0, timerStarted=False",
     9,
     'I',
     "Graveyard probe",
     "",
     "",
     {{"death pos", "(0.00, 1.00, 0.00)"}, {"timer", "0"}, {"timerStarted", "False"}}},
    // A bounds value, a verdict after the name, and a colour.
    {"3 I Spawn surface probe PASS: stage=Desert, bounds=Center: (1.00, 2.00, 3.00), Extents: (4.00, 5.00, "
     "6.00), "
     "tint=RGBA(0.200, 0.400, 0.600, 1.000), height length=241",
     3,
     'I',
     "Spawn surface probe",
     "PASS",
     "",
     {{"stage", "Desert"},
      {"bounds", "Center: (1.00, 2.00, 3.00), Extents: (4.00, 5.00, 6.00)"},
      {"tint", "RGBA(0.200, 0.400, 0.600, 1.000)"},
      {"height length", "241"}}},
    // An offer list, and a value with a comma and blanks of its own.
    {"40 I Original upgrade pool probe: count=3, offers=Axe:1,Bow:2,Damage:1",
     40,
     'I',
     "Original upgrade pool probe",
     "",
     "",
     {{"count", "3"}, {"offers", "Axe:1,Bow:2,Damage:1"}}},
    {"41 I Chest window probe: reason=closed early, then reopened, ok=True",
     41,
     'I',
     "Chest window probe",
     "",
     "",
     {{"reason", "closed early, then reopened"}, {"ok", "True"}}},
    {"2 I Original item pools: Common=14, Rare=20, Epic=11",
     2,
     'I',
     "Original item pools",
     "",
     "",
     {{"Common", "14"}, {"Rare", "20"}, {"Epic", "11"}}},
    // Messages: failures and announcements without pairs.
    {"100 I Boomer probe: spawn failed", 100, 'I', "Boomer probe", "", "spawn failed", {}},
    {"722 I Original death probe: applying lethal external damage",
     722,
     'I',
     "Original death probe",
     "",
     "applying lethal external damage",
     {}},
    {"7 E Stationary probe: missing player or enemy manager",
     7,
     'E',
     "Stationary probe",
     "",
     "missing player or enemy manager",
     {}},
    // Blank-separated families.
    {"8 I Beefy ring probe: before=10 after=12 stacks=2",
     8,
     'I',
     "Beefy ring probe",
     "",
     "",
     {{"before", "10"}, {"after", "12"}, {"stacks", "2"}}},
    {"8 I Minimap probe OBSERVE: camera=(0.00, 50.00, 0.00) size=120",
     8,
     'I',
     "Minimap probe",
     "OBSERVE",
     "",
     {{"camera", "(0.00, 50.00, 0.00)"}, {"size", "120"}}},
    {"4 I Original localization runtime check locale=en tables=12 missing=0",
     4,
     'I',
     "Original localization runtime check",
     "",
     "",
     {{"locale", "en"}, {"tables", "12"}, {"missing", "0"}}},
    // No prefix at all (a line from a file a probe wrote).
    {"Original xp added: gained=3, total=10, level=1",
     -1,
     0,
     "Original xp added",
     "",
     "",
     {{"gained", "3"}, {"total", "10"}, {"level", "1"}}},
};

TEST(LogLineTest, EachFormOfLineParses) {
  for (const Row& row : kRows) {
    // Adds the raw line to a failure's output, since all rows share the same checks below. These
    // are EXPECT checks, so one bad row doesn't hide the ones after it.
    SCOPED_TRACE(row.line);
    const testsupport::LogLine line = testsupport::ParseLogLine(row.line);
    EXPECT_EQ(line.frame, row.frame);
    EXPECT_EQ(line.level, row.level);
    EXPECT_EQ(line.name, row.name);
    EXPECT_EQ(line.verdict, row.verdict);
    EXPECT_EQ(line.message, row.message);
    EXPECT_EQ(line.fields, row.fields);
  }
}

// Number turns a field's text into a number on request; the fields themselves stay text. A value
// that is no number and a key that isn't there both give a result that tests false.
TEST(LogLineTest, NumbersReadFromValues) {
  const auto line = testsupport::ParseLogLine(
      "1 I Original enemy probe: spawned=True, hp=12.5, height=NaN, position=(1.00, 0.00, 0.00)");
  // Booleans count as numbers, so True reads as 1.
  EXPECT_EQ(line.Number("spawned"), 1.0);
  EXPECT_EQ(line.Number("hp"), 12.5);
  EXPECT_FALSE(line.Number("position"));
  EXPECT_FALSE(line.Number("absent"));
  // Has asks only whether the key is there, so it holds for the text NaN as well.
  EXPECT_TRUE(line.Has("height"));
}

}  // namespace

namespace {

// A result line as the probes build it, through the composite formatter, reads back value for value.
TEST(ResultLineTest, ValuesRenderInTheirFixedFormsAndReadBack) {
  // Each argument type has its own text form: two decimals for a vector, three for a colour, the
  // shortest text for a plain float. F1 cuts 12.34 to 12.3.
  const std::string line = engine::Format(
      "Test probe: ok={0}, kind={1}, count={2}, ratio={3}, timer={4:F1}, position={5}, tint={6}, hp={7}, "
      "max={8}, "
      "target={9}",
      true, EEnemy::Goblin, -3, 0.1f, 12.34f, engine::Vector3(1, 0, -2.5f),
      engine::Color(0.2f, 0.4f, 0.6f, 1), std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::infinity(), std::string("none"));
  EXPECT_EQ(
      line,
      "Test probe: ok=True, kind=Goblin, count=-3, ratio=0.1, timer=12.3, position=(1.00, 0.00, -2.50), "
      "tint=RGBA(0.200, 0.400, 0.600, 1.000), hp=NaN, max=Infinity, target=none");
  const testsupport::LogLine parsed = testsupport::ParseLogLine(line);
  // Ten placeholders give ten fields. Splitting at every comma would give fifteen pieces, as the
  // position holds two commas of its own and the tint three.
  EXPECT_EQ(parsed.fields.size(), 10u);
  EXPECT_EQ(parsed.Get("tint"), "RGBA(0.200, 0.400, 0.600, 1.000)");
  // Exact equality holds because the float was written as "0.1" and read as a double. Widening
  // 0.1f directly would give about 0.1000000015 and fail.
  EXPECT_EQ(parsed.Number("ratio"), 0.1);
  // One digit fewer, 0.3333333, would read back as the neighbouring float.
  EXPECT_EQ(engine::Format("{0}", 1.0f / 3.0f), "0.33333334");  // the shortest text that reads back
}

}  // namespace
