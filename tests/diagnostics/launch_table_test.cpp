// The launch table (launches.txt): each row starts the real program as an outside runner types it,
// "quillrun --headless --test-run [SPEC] --seed S --frames N --data-dir D --log-level info" (a
// "menu" row leaves out the test run and stays at the main menu) with the row's extras and input
// script, in a data folder of its own, and checks its expectations against
// the lines of D/logs/quillrun.log. A row's "then" starts the next process in the same folder,
// with its own extras and expectations. Every process must exit 0, and an error line fails the
// launch unless an expectation names it. A row is one test; a passing row's folder is deleted, a
// failing row's is kept under the build folder, named after the row. Each row prints its wall time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/io.h"
#include "support/log_line.h"

namespace {

namespace fs = std::filesystem;

// One process of a row.
struct Launch {
  std::vector<std::string> extras;                          // command-line words: "--ez", key, value, ...
  std::vector<std::string> input;                           // input script lines
  std::vector<std::pair<std::string, std::string>> writes;  // data folder path -> text, before the launch
  std::vector<std::string> expects;
  // A negative value marks "not set": the launch test takes the launch's own number when it is 0
  // or more and else the row's, so seed 0 after a relaunch counts as a real seed.
  int seed = -1;    // its own "seed" after a relaunch; -1: the row's
  int frames = -1;  // its own "frames" or "seconds" after a relaunch; -1: the row's
};

struct LaunchRow {
  std::string name;
  int frames = 2400;
  int seed = 1;
  bool run = true;               // "--test-run [SPEC]"; "menu": the row starts at the main menu
  std::string runSpec;           // MAP[:TIER[:STAGE]], empty: the first map
  // Holds at least one entry once ReadTable has seen the row's header, which the parser relies on
  // when it calls back() for each later line.
  std::vector<Launch> launches;  // the first, then each "then"
  int line = 0;                  // where the row starts in the file
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name for a
// parameter instead of a dump of the struct's bytes. It must stay in the namespace of LaunchRow
// for that.
void PrintTo(const LaunchRow& row, std::ostream* out) {
  *out << row.name;
}

std::string TablePath() {
  return std::string(QUILLRUN_SOURCE_DIR) + "/tests/diagnostics/launches.txt";
}

// Strips spaces at both ends but '\r' at the end alone, so a table with Windows line ends reads
// the same. Tabs stay, and a text of nothing but spaces becomes empty.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Reads the table line by line into the row opened last. Lines before a row's first "then"
// describe its first launch, and each "then" opens the next launch, which takes the lines after
// it.
std::vector<LaunchRow> ReadTable() {
  std::vector<LaunchRow> rows;
  std::ifstream in(TablePath());
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // A header opens the row together with its first launch, so the lines below can use
    // launches.back() without a check.
    if (line.front() == '[' && line.back() == ']') {
      rows.push_back({});
      rows.back().name = line.substr(1, line.size() - 2);
      rows.back().line = number;
      rows.back().launches.emplace_back();
      continue;
    }
    if (rows.empty()) continue;  // reported by the table's own test
    // Both references are taken anew for each line. Appending to rows or launches may move the
    // elements, so neither reference may be used after the emplace_back of a "then" line or kept
    // for the next line.
    LaunchRow& row = rows.back();
    Launch& launch = row.launches.back();
    // A word alone, such as "menu", has no space: substr(0, npos) then gives the whole line as the
    // word, and the rest is empty.
    const std::size_t space = line.find(' ');
    const std::string word = line.substr(0, space),
                      rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
    // Frames, seconds and seed go to the row while it has one launch, and to the newest launch
    // after a "then". Seconds become frames at 60 a second, rounded to the nearest: 2.51 gives
    // 150.6 + 0.5 = 151.1, cut to 151. The rest must begin with a number, since std::stoi and
    // std::stod throw otherwise.
    if (word == "frames")
      (row.launches.size() > 1 ? launch.frames : row.frames) = std::stoi(rest);
    else if (word == "seconds")
      (row.launches.size() > 1 ? launch.frames : row.frames) = static_cast<int>(std::stod(rest) * 60 + 0.5);
    else if (word == "seed")
      (row.launches.size() > 1 ? launch.seed : row.seed) = std::stoi(rest);
    else if (word == "run") {
      row.run = true;
      row.runSpec = rest;
    } else if (word == "menu")
      row.run = false;
    else if (word == "then" || word == "relaunch")
      row.launches.emplace_back();
    else if (word == "write") {
      // The path ends at the first space, so it can't hold one itself. The text is the rest of the
      // line, spaces inside it included, and a path with no text writes an empty file.
      const std::size_t at = rest.find(' ');
      launch.writes.emplace_back(rest.substr(0, at),
                                 at == std::string::npos ? "" : Trim(rest.substr(at + 1)));
    } else if (word == "input")
      launch.input.push_back(rest);
    else if (word == "expect")
      launch.expects.push_back(rest);
    else if (word == "extra") {
      // Type and key end at white space, while the value runs to the end of the line. "extra es
      // name two words" gives the three arguments "--es", "name" and "two words", and a missing
      // value is passed as an empty argument.
      std::istringstream parts(rest);
      std::string type, key, value;
      parts >> type >> key;
      std::getline(parts, value);
      launch.extras.insert(launch.extras.end(), {"--" + type, key, Trim(value)});
    } else {
      // An unknown word is kept as an expectation that Check can't read. The mistake then fails
      // both the row's launch and the well-formedness test with the line's own text, instead of
      // being dropped in silence.
      launch.expects.push_back("bad row line: " + line);
    }
  }
  return rows;
}

// The file is read on the first call and the rows are kept for the life of the program. The
// parameterized suite and the well-formedness test therefore see the same rows, and the call works
// however early GoogleTest makes it.
const std::vector<LaunchRow>& Rows() {
  static const std::vector<LaunchRow> rows = ReadTable();
  return rows;
}

// ---- what a launch saw ---------------------------------------------------------------------------

struct Seen {
  testsupport::LogLine parsed;
  std::string raw;  // the message as written, after the frame and level
  float time = 0;   // seconds of play since the route line (the frame's count at 60 frames a second)
};

// What a launch leaves for its expectations: its lines and its data folder, and the folder's files
// as the launch before it left them.
struct Outcome {
  std::vector<Seen> lines;
  fs::path folder;
  std::map<std::string, std::string> before;  // path -> bytes, for "same"
};

// Compared with the start of a line's name. The trailing space in "Original " and "Desert " asks
// for the whole word, so a name that merely begins with the same letters doesn't count.
const std::vector<std::string_view> kHarnessPrefixes = {"Android gameplay route",
                                                        "Original ",
                                                        "Boss probe",
                                                        "Graveyard probe",
                                                        "Android item",
                                                        "Android more item",
                                                        "Android interaction",
                                                        "Challenge run probe",
                                                        "Lifetime stats probe",
                                                        "Probe not in this build",
                                                        "Tiled map probe",
                                                        "No items challenge probe",
                                                        "Spawn surface probe",
                                                        "Desert ",
                                                        "Victory save probe",
                                                        "Stationary probe",
                                                        "Crypt limit probe"};

// Serves the "only" expectation. A name that fits no prefix still counts when it ends with "
// probe" or has " probe " inside, as "Burn probe" does, while "probes" does not match.
bool IsHarnessLine(std::string_view name) {
  for (std::string_view p : kHarnessPrefixes)
    if (name.starts_with(p)) return true;
  return name.ends_with(" probe") || name.find(" probe ") != std::string_view::npos;
}

// Keeps each log line in file order, which "first", "last" and "order" depend on. A file that
// can't be opened gives no lines, and the launch test reports that as a failure.
std::vector<Seen> ReadLog(const fs::path& file) {
  std::vector<Seen> lines;
  std::ifstream in(file);
  std::string raw;
  int64_t routeFrame = -1;
  while (std::getline(in, raw)) {
    Seen seen;
    seen.parsed = testsupport::ParseLogLine(raw);
    // Finds the second space, the one after the level: "70 I Text here" leaves "Text here". With
    // no space in the line, npos + 1 wraps to 0, the second search fails as well, and the whole
    // line is kept.
    const std::size_t afterLevel = raw.find(' ', raw.find(' ') + 1);
    seen.raw = afterLevel == std::string::npos ? raw : raw.substr(afterLevel + 1);
    // The first route line alone sets the zero of time, and lines before it get time 0. With the
    // route at frame 10, a line at frame 80 has the time 70 / 60, about 1.167 seconds.
    if (seen.parsed.name == "Android gameplay route" && routeFrame < 0) routeFrame = seen.parsed.frame;
    seen.time = routeFrame < 0 ? 0 : static_cast<float>(seen.parsed.frame - routeFrame) / 60.0f;
    lines.push_back(std::move(seen));
  }
  return lines;
}

// Binary mode keeps the bytes as they are for the size, picture and float checks. A missing file
// reads as an empty string, so callers that must tell the two apart test for the file first.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- expectations --------------------------------------------------------------------------------

// Splits `"A" "B", "C"` into its quoted names.
std::vector<std::string> Quoted(std::string_view text) {
  std::vector<std::string> out;
  // Each round starts behind the last closing quote, so commas and spaces between names are
  // skipped. A quote that isn't closed ends the list, and the names found before it are kept.
  for (std::size_t i = text.find('"'); i != std::string_view::npos; i = text.find('"', i)) {
    const std::size_t end = text.find('"', i + 1);
    if (end == std::string_view::npos) break;
    out.emplace_back(text.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  return out;
}

// `*` stands for any text.
bool Glob(std::string_view text, std::string_view pattern) {
  // The pattern has to cover the whole text, so an empty pattern matches nothing but an empty
  // text.
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (Glob(text.substr(i), pattern.substr(1))) return true;
    return false;
  }
  return !text.empty() && text.front() == pattern.front() && Glob(text.substr(1), pattern.substr(1));
}

bool Compare(const std::string& left, const std::string& op, const std::string& right) {
  if (op == "~=") return Glob(left, right);
  char* endL = nullptr;
  char* endR = nullptr;
  const double l = std::strtod(left.c_str(), &endL), r = std::strtod(right.c_str(), &endR);
  // Numbers are compared as such when both sides parse to their last character, so "50" equals
  // "50.0". If one side is text, such as "<absent>", equality compares the strings.
  const bool numbers = !left.empty() && !right.empty() && *endL == '\0' && *endR == '\0';
  if (op == "==") return numbers ? l == r : left == right;
  if (op == "!=") return numbers ? l != r : left != right;
  // Text has no order here, so <, <=, > and >= fail when a side isn't a number. A missing key
  // therefore can't satisfy a range.
  if (!numbers) return false;
  if (op == "<") return l < r;
  if (op == "<=") return l <= r;
  if (op == ">") return l > r;
  if (op == ">=") return l >= r;
  return false;
}

// A key of a line: "@time", a key, or "key[i]", the value's i-th "/"-part.
std::string ValueOf(const Seen& seen, const std::string& key) {
  if (key == "@verdict") return seen.parsed.verdict.empty() ? "<absent>" : seen.parsed.verdict;
  if (key == "@time") {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", seen.time);
    return b;
  }
  const std::size_t open = key.rfind('[');
  // The index form applies when the line has no key spelled exactly like this, brackets and all,
  // so a real key with brackets keeps its own value.
  if (open != std::string::npos && key.back() == ']' && open > 0 &&
      !seen.parsed.Has(key)) {  // a key may itself hold brackets ("height[0,0]")
    const std::string value = seen.parsed.Get(key.substr(0, open)).value_or("<absent>");
    // The text between the brackets: for "first[1]" the size is 8 and the bracket is at 5, which
    // leaves 8 - 5 - 2 = 1 character, the "1".
    const int index = std::atoi(key.substr(open + 1, key.size() - open - 2).c_str());
    std::size_t start = 0;
    // Skips one "/" per step, counting parts from 0. For "1:Key/Rare,2:Beer/Common" part 1 is
    // "Rare,2:Beer", since commas don't split. An index past the last part ends as "<absent>".
    for (int i = 0; i < index && start != std::string::npos; ++i) {
      start = value.find('/', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return "<absent>";
    // For the last part find gives npos; the length is then larger than what is left, and substr
    // stops at the end of the value.
    return value.substr(start, value.find('/', start) - start);
  }
  // A visible word stands for a missing key, so a row can test for it with "key != <absent>" and a
  // failure message shows it.
  return seen.parsed.Get(key).value_or("<absent>");
}

// The pointers lead into `lines` and keep file order. They hold while that vector is not changed.
std::vector<const Seen*> Named(const std::vector<Seen>& lines, const std::string& name) {
  std::vector<const Seen*> out;
  for (const Seen& s : lines)
    if (s.parsed.name == name) out.push_back(&s);
  return out;
}

// The right side of a comparison: a plain value, ".key" of the same line, or "Name".key, the key
// of that name's first line.
std::string RightValue(const std::string& right, const Seen* same, const std::vector<Seen>& lines) {
  // With a line at hand, a leading dot means a key of that line, so a decimal number has to be
  // written with its zero, "0.5" and not ".5".
  if (right.starts_with(".") && same) return ValueOf(*same, right.substr(1));
  if (right.starts_with("\"")) {
    const std::size_t close = right.find('"', 1);
    if (close != std::string::npos && close + 1 < right.size() && right[close + 1] == '.') {
      // The first line of that name that has the key (a family writes several kinds of line).
      const std::string key = right.substr(close + 2);
      for (const Seen* s : Named(lines, right.substr(1, close - 1)))
        if (ValueOf(*s, key) != "<absent>") return ValueOf(*s, key);
      return "<absent>";
    }
  }
  return right;
}

// "OP right" at the start of `text`.
std::pair<std::string, std::string> OpAndRight(std::string_view text) {
  // Text before the operator is skipped, so callers may pass a whole "key OP value". The operator
  // is the full run of these characters, which makes the space before "<absent>" necessary:
  // "!=<absent>" would give the operator "!=<". With no operator both strings are empty, and
  // Compare then fails.
  const std::size_t opAt = text.find_first_of("=!<>~");
  if (opAt == std::string_view::npos) return {};
  std::size_t opEnd = opAt;
  while (opEnd < text.size() && std::string_view("=!<>~").find(text[opEnd]) != std::string_view::npos)
    ++opEnd;
  return {std::string(text.substr(opAt, opEnd - opAt)), Trim(std::string(text.substr(opEnd)))};
}

std::string CheckFile(const std::string& rest, const Outcome& outcome) {
  std::istringstream words(rest);
  std::string path, what;
  words >> path >> what;
  const fs::path file = outcome.folder / path;
  std::string tail;
  std::getline(words, tail);
  tail = Trim(tail);
  if (what == "lacks") {
    const std::vector<std::string> texts = Quoted(tail);
    // A file that doesn't exist lacks every text, so this case has to come before the general test
    // for a missing file below.
    if (!fs::exists(file)) return "";
    const std::string bytes = ReadFile(file);
    for (const std::string& text : texts)
      if (bytes.find(text) != std::string::npos) return path + " holds " + text;
    return "";
  }
  if (!fs::exists(file)) return "no file " + path;
  const std::string bytes = ReadFile(file);
  if (what == "png") {
    // "png W H": a PNG picture of that size (from its header).
    int width = 0, height = 0;
    std::istringstream(tail) >> width >> height;
    // The size test comes first because the checks below read up to byte 23: width is at 16 to 19
    // and height at 20 to 23.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
      return path + " is not a PNG";
    // PNG stores its numbers with the high byte first. The cast to unsigned char keeps bytes from
    // 0x80 up from turning negative: 0, 0, 2, 0x80 gives 2 * 256 + 128 = 640.
    const auto be32 = [&](std::size_t at) {
      uint32_t v = 0;
      for (int b = 0; b < 4; ++b) v = v << 8 | static_cast<unsigned char>(bytes[at + b]);
      return static_cast<int>(v);
    };
    if (be32(16) != width || be32(20) != height)
      return path + " is " + std::to_string(be32(16)) + "x" + std::to_string(be32(20));
    return "";
  }
  if (what == "bytes" || what == "size") {
    const auto [op, right] = OpAndRight(tail);
    return Compare(std::to_string(bytes.size()), op, right)
               ? ""
               : path + " has " + std::to_string(bytes.size()) + " bytes";
  }
  if (what == "same" || what == "unchanged") {
    // The path is looked up as text, so the row must spell it as FilesOf does, relative to the
    // data folder. A file that wasn't there before the launch is a failure, not a match.
    auto it = outcome.before.find(path);
    if (it == outcome.before.end()) return "no earlier " + path;
    return it->second == bytes ? "" : path + " changed";
  }
  if (what == "f32") {
    std::string index;
    std::istringstream t(tail);
    t >> index;
    std::string afterIndex;
    std::getline(t, afterIndex);
    const auto [op, right] = OpAndRight(afterIndex);
    // Counts floats from 0. Float 2 lies in bytes 8 to 11, so the file needs at least 4 * 3 = 12
    // bytes. The loop below puts the lowest byte first, whatever the byte order of the machine.
    const std::size_t k = std::stoul(index);
    if (bytes.size() < 4 * (k + 1)) return path + " is too short";
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b)
      bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 * k + b])) << (8 * b);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    // There is no line to refer to here, so the ".key" form stays plain text and a logged value
    // has to be named as "Name".key.
    const std::string want = RightValue(right, nullptr, outcome.lines);
    // Both sides as single floats: the line writes the float's shortest round-trip form.
    const float other = std::strtof(want.c_str(), nullptr);
    // Equality is tested between floats because a float 0.1 widened to double differs from the
    // double 0.1. The other operators go through std::to_string, which keeps six decimals.
    const bool holds = op == "==" ? value == other : Compare(std::to_string(value), op, want);
    return holds ? ""
                 : "value " + std::to_string(k) + " is " + std::to_string(value) + " (want " + op + " " +
                       want + ")";
  }
  return "not an expectation";
}

// One expectation against the lines; empty when it holds, else what was wrong.
std::string Check(const std::string& expect, const Outcome& outcome) {
  const std::vector<Seen>& lines = outcome.lines;
  std::istringstream words(expect);
  std::string kind;
  words >> kind;
  // Cuts the first word off by its length, which relies on the expectation having no leading
  // space. ReadTable has trimmed the line by then.
  const std::string rest = Trim(expect.substr(kind.size()));
  if (kind == "only") {
    // Limits which harness lines may appear but doesn't ask for them: a listed name may be
    // missing, and lines that IsHarnessLine turns down are ignored.
    const std::vector<std::string> allowed = Quoted(rest);
    for (const Seen& s : lines)
      if (IsHarnessLine(s.parsed.name) &&
          std::find(allowed.begin(), allowed.end(), s.parsed.name) == allowed.end())
        return "an unexpected harness line: " + s.parsed.name;
    return "";
  }
  if (kind == "count" || kind == "error") {
    const std::vector<std::string> names = Quoted(rest);
    if (names.empty()) return "not an expectation";
    std::string tail = rest.substr(rest.rfind('"') + 1);
    if (kind == "error") {
      // A bare `error "TEXT"`: the line is allowed and is written.
      const std::size_t countAt = tail.find("count");
      if (countAt == std::string::npos && !Trim(tail).empty()) return "not an expectation";
      // Five characters is the word "count" itself, so `count == 1` leaves "== 1" and both kinds
      // go on with the same "OP N" form.
      tail = countAt == std::string::npos ? ">= 1" : tail.substr(countAt + 5);
    }
    // count "Name" OP N if key OP V: only the lines where the condition holds.
    std::string condition;
    if (const std::size_t at = tail.find(" if "); kind == "count" && at != std::string::npos) {
      // For "== 1 if priceBefore == 30" the condition becomes "priceBefore == 30" and the tail "==
      // 1".
      condition = Trim(tail.substr(at + 4));
      tail = tail.substr(0, at);
    }
    std::istringstream t(tail);
    std::string op, n;
    // Operator and number are read as two words, so the space between them is required.
    t >> op >> n;
    auto holds = [&](const Seen& s) {
      if (condition.empty()) return true;
      const std::size_t at = condition.find_first_of("=!<>~");
      const auto [conditionOp, conditionRight] = OpAndRight(condition);
      return Compare(ValueOf(s, Trim(condition.substr(0, at))), conditionOp,
                     RightValue(conditionRight, &s, lines));
    };
    std::size_t count = 0;
    // A counted line is matched by its parsed name, an error by its level and its entire message,
    // since the text of an error need not have the "name: pairs" form.
    for (const Seen& s : lines)
      if (kind == "count" ? s.parsed.name == names[0] && holds(s)
                          : s.parsed.level == 'E' && s.raw == names[0])
        ++count;
    return Compare(std::to_string(count), op, n) ? "" : "there are " + std::to_string(count);
  }
  if (kind == "order") {
    const std::vector<std::string> names = Quoted(rest);
    const Seen* last = nullptr;
    for (const std::string& name : names) {
      const auto found = Named(lines, name);
      if (found.empty()) return "no line " + name;
      // The pointers lead into one vector, so the smaller one is the earlier line. The first line
      // of each name decides: in a log of A, B, A the order "B" "A" fails.
      if (last && found.front() < last) return name + " comes too early";
      last = found.front();
    }
    return "";
  }
  if (kind == "message") {
    const std::vector<std::string> names = Quoted(rest);
    const std::string text = Trim(rest.substr(rest.rfind('"') + 1));
    // The message, the whole text after the name's colon for a line of pairs, or a line without
    // a colon that reads "Name TEXT".
    for (const Seen& s : lines) {
      // The cheap match of the full text comes first, because a line without a colon may be parsed
      // with a name other than the quoted one.
      if (s.raw == names.at(0) + " " + text) return "";
      if (s.parsed.name != names.at(0)) continue;
      const std::size_t colon = s.raw.find(':');
      const std::string body = colon == std::string::npos ? "" : Trim(s.raw.substr(colon + 1));
      if (s.parsed.message == text || body == text) return "";
    }
    return "no such message";
  }
  if (kind == "file") return CheckFile(rest, outcome);
  if (kind == "first" || kind == "last" || kind == "every" || kind == "some") {
    // "Name".key OP right, where right may itself be "Other".key
    if (rest.empty() || rest[0] != '"') return "not an expectation";
    const std::size_t close = rest.find('"', 1);
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != '.')
      return "not an expectation";
    const std::string name = rest.substr(1, close - 1);
    std::string afterName = rest.substr(close + 2);  // "key OP value [if key OP value]"
    std::string condition;
    // The condition is cut off before the operator is looked for, otherwise its text would end up
    // in the right side. `acquired == 50 if priceBefore == 30` leaves "acquired == 50".
    if (const std::size_t at = afterName.find(" if "); at != std::string::npos) {
      condition = Trim(afterName.substr(at + 4));
      afterName = afterName.substr(0, at);
    }
    const std::size_t opAt = afterName.find_first_of("=!<>~");
    if (opAt == std::string::npos) return "not an expectation";
    const std::string key = Trim(afterName.substr(0, opAt));
    const auto [op, right] = OpAndRight(afterName);
    auto found = Named(lines, name);
    if (!condition.empty()) {
      // Only the lines where the condition holds.
      const std::size_t at = condition.find_first_of("=!<>~");
      const std::string conditionKey = Trim(condition.substr(0, at));
      const auto [conditionOp, conditionRight] = OpAndRight(condition);
      // Filtering comes before the choice of lines, so "first" means the first line where the
      // condition holds. If none is left the expectation fails, even for "every", so a condition
      // that is never met can't pass unnoticed.
      std::erase_if(found, [&](const Seen* s) {
        return !Compare(ValueOf(*s, conditionKey), conditionOp, RightValue(conditionRight, s, lines));
      });
    }
    if (found.empty()) return "no line " + name;
    std::vector<const Seen*> which = kind == "first"  ? std::vector<const Seen*>{found.front()}
                                     : kind == "last" ? std::vector<const Seen*>{found.back()}
                                                      : found;
    std::string wrong;
    for (const Seen* s : which) {
      const std::string l = ValueOf(*s, key);
      // Worked out anew for each line, because a right side like ".rayHits[1]" belongs to the line
      // being checked.
      const std::string r = RightValue(right, s, lines);
      const bool holds = Compare(l, op, r);
      // "some" ends at the first line that holds, the other kinds at the first that doesn't. After
      // the loop "some" has therefore failed and the others have passed.
      if (kind == "some" && holds) return "";
      if (!holds && wrong.empty()) wrong = key + " is " + l + " (want " + op + " " + r + ")";
      if (!holds && kind != "some") return wrong;
    }
    return kind == "some" ? "no line where " + key + " " + op + " " + right : "";
  }
  // EveryRowIsWellFormed compares with this exact text to find unknown kinds, so the returns that
  // use it must keep the same wording.
  return "not an expectation";
}

// The error lines no "expect error" of the launch names.
std::vector<std::string> UnexpectedErrors(const Launch& launch, const std::vector<Seen>& lines) {
  // Names an error as allowed without looking at its count, which Check tests on its own. A row
  // with `count == 0` thus fails there and not here.
  std::vector<std::string> named;
  for (const std::string& e : launch.expects)
    if (e.starts_with("error ")) {
      const auto q = Quoted(e);
      if (!q.empty()) named.push_back(q[0]);
    }
  std::vector<std::string> out;
  for (const Seen& s : lines)
    if (s.parsed.level == 'E' && std::find(named.begin(), named.end(), s.raw) == named.end())
      out.push_back(s.raw);
  return out;
}

// ---- the launches --------------------------------------------------------------------------------

// Runs the program; its exit code, or -1 when it did not exit on its own within `limit` seconds.
int RunProgram(const std::vector<std::string>& args, const fs::path& output, double limit) {
  const std::string program = engine::ExecutableFolder() + "/../quillrun";
  const pid_t child = ::fork();
  // The child doesn't return into the test: it becomes the program, or leaves with 127 if execv
  // fails. _exit skips the exit handlers and the buffered output copied from the parent, and 127
  // reaches the launch test as a non-zero code.
  if (child == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // Standard output and error share one file, so messages from before the log file is opened can
    // still be read there.
    if (FILE* f = std::fopen(output.c_str(), "wb")) {
      ::dup2(::fileno(f), 1);
      ::dup2(::fileno(f), 2);
    }
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  // WNOHANG makes waitpid return 0 at once while the child runs, so the loop can watch the time
  // limit. After a kill the blocking waitpid collects the child, which would otherwise stay as a
  // zombie.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limit) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A process ended by a signal has no exit code. It counts as -1, so a crash can't pass for exit
  // code 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> out;
  // The folder doesn't exist yet at a first launch without "write" lines, and the directory
  // iterator would throw on it.
  if (!fs::exists(folder)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) out[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  return out;
}

class LaunchTable : public testing::TestWithParam<LaunchRow> {};

TEST_P(LaunchTable, TheLaunchLogsWhatItsRowExpects) {
  const LaunchRow& row = GetParam();
  const auto wallStart = std::chrono::steady_clock::now();
  const fs::path base = fs::path(QUILLRUN_BINARY_DIR) / "launch-data" / row.name;
  const fs::path folder = base / "data";
  // Removes what an earlier failed run left, so old files can't satisfy an expectation. It happens
  // once per row, since later launches need the data of those before them.
  fs::remove_all(base);
  fs::create_directories(base);
  // A process of the Release build takes seconds; the sanitizers' build, on a loaded machine, many
  // times that.
  constexpr double limit = 600;

  for (std::size_t n = 0; n < row.launches.size(); ++n) {
    const Launch& launch = row.launches[n];
    SCOPED_TRACE("launch " + std::to_string(n + 1) + " of " + row.name);
    std::vector<std::string> args = {"--headless"};
    if (row.run) args.push_back("--test-run");
    // The map spec has to follow "--test-run" directly, as it is that option's value.
    if (row.run && !row.runSpec.empty()) args.push_back(row.runSpec);
    args.insert(args.end(), {"--seed", std::to_string(launch.seed >= 0 ? launch.seed : row.seed), "--frames",
                             std::to_string(launch.frames >= 0 ? launch.frames : row.frames), "--data-dir",
                             folder.string(), "--log-level", "info"});
    args.insert(args.end(), launch.extras.begin(), launch.extras.end());
    if (!launch.input.empty()) {
      const fs::path script = base / ("input-" + std::to_string(n + 1) + ".script");
      // The stream closes at the end of this block, so the script is fully written before the
      // program starts.
      std::ofstream out(script);
      for (const auto& l : launch.input) out << l << "\n";
      args.insert(args.end(), {"--input-script", script.string()});
    }
    for (const auto& [path, text] : launch.writes) {
      fs::create_directories((folder / path).parent_path());
      std::ofstream(folder / path) << text;
    }
    Outcome outcome;
    outcome.folder = folder;
    // Taken after the "write" lines and before the start, so "same" compares a file written by the
    // row with the text the row gave it.
    outcome.before = FilesOf(folder);
    const int code = RunProgram(args, base / ("output-" + std::to_string(n + 1) + ".txt"), limit);
    EXPECT_EQ(code, 0) << "see " << (base / ("output-" + std::to_string(n + 1) + ".txt"));
    outcome.lines = ReadLog(folder / "logs" / "quillrun.log");
    // Without a log the other checks would say nothing useful. The assertion leaves the test at
    // once, so later launches don't run and the folder is kept.
    ASSERT_FALSE(outcome.lines.empty()) << "no log lines";
    const std::vector<std::string> errors = UnexpectedErrors(launch, outcome.lines);
    EXPECT_TRUE(errors.empty()) << errors.size()
                                << " error lines, the first: " << (errors.empty() ? "" : errors[0]);
    for (const std::string& expect : launch.expects) {
      const std::string wrong = Check(expect, outcome);
      EXPECT_EQ(wrong, "") << TablePath() << " row " << row.name << ": expect " << expect;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("launch %s: %d frames in %.2f s wall time\n", row.name.c_str(), row.frames, wall);
  RecordProperty("wall_seconds", std::to_string(wall));
  if (HasFailure())
    std::printf("launch %s: data folder kept at %s\n", row.name.c_str(), base.string().c_str());
  else
    fs::remove_all(base);
}

// GoogleTest accepts only unique names of letters, digits and underscores here, which limits what
// a row's header may contain. The name is also the row's folder.
std::string RowName(const testing::TestParamInfo<LaunchRow>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Launches, LaunchTable, testing::ValuesIn(Rows()), RowName);

TEST(LaunchTableFile, EveryRowIsWellFormed) {
  ASSERT_FALSE(Rows().empty()) << "no rows in " << TablePath();
  // An outcome with no lines and no files: an expectation that holds against it would also hold
  // for a launch that did nothing.
  const Outcome none;
  for (const LaunchRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    for (const Launch& launch : row.launches) {
      EXPECT_FALSE(launch.expects.empty());
      for (const std::string& expect : launch.expects) {
        EXPECT_FALSE(expect.starts_with("bad row line")) << expect;
        // Every expectation is of a known kind; against no lines only "only", a file that must
        // lack something and a count that allows none can hold.
        const std::string wrong = Check(expect, none);
        EXPECT_NE(wrong, "not an expectation") << expect;
        // A count or error expectation is excused when it passed, as `count "X" == 0` does. One
        // that failed on no lines already meets the test below.
        const bool mayHoldEmpty =
            expect.starts_with("only") || expect.find(" lacks ") != std::string::npos ||
            ((expect.starts_with("count") || expect.starts_with("error")) && wrong.empty());
        if (!mayHoldEmpty) EXPECT_NE(wrong, "") << expect;
      }
    }
  }
}

TEST(LaunchTableFile, TheCheckerReadsValuesPartsAndOtherLines) {
  Outcome outcome;
  for (const char* raw :
       {"10 I Android gameplay route: recovered map=Forest",
        "70 I Original chest selection probe: first=1:Key/Rare,2:Beer/Common, sampled=100",
        "80 I Original gold probe: acquired=50, afterSpend=40, priceBefore=30, priceAfter=66",
        "90 E The item pool of rarity Common is empty",
        "95 I Tiled map probe PASS: map=Graveyard, tiles=12, rayHits=40/40"}) {
    Seen seen;
    seen.parsed = testsupport::ParseLogLine(raw);
    const std::string text = raw;
    seen.raw = text.substr(text.find(' ', text.find(' ') + 1) + 1);
    // The lines are built without ReadLog, so time is set here from the route at frame 10. The
    // gold line at frame 80 gets about 1.167, just above the 1.1 that a case below asks for.
    seen.time = static_cast<float>(seen.parsed.frame - 10) / 60.0f;
    outcome.lines.push_back(seen);
  }
  struct Case {
    const char* expect;
    bool holds;
  };
  // The false cases matter as much as the true ones. `every` with "priceBefore > 30" must fail
  // because the value is exactly 30 and no line is left to check.
  for (const Case& c : std::initializer_list<Case>{
           {"first \"Original gold probe\".priceAfter > .priceBefore", true},
           {"first \"Original gold probe\".afterSpend < \"Original gold probe\".acquired", true},
           {"first \"Original gold probe\".acquired == \"Original chest selection probe\".sampled", false},
           {"first \"Original chest selection probe\".first[1] == Rare,2:Beer", true},
           {"first \"Original chest selection probe\".first ~= 1:*/Rare,2:*/Common", true},
           {"first \"Original chest selection probe\".first ~= 1:*/Common,2:*", false},
           {"first \"Original gold probe\".@time > 1.1", true},
           {"some \"Original gold probe\".acquired == 50", true},
           {"some \"Original gold probe\".acquired == 51", false},
           {"every \"Original gold probe\".acquired == 51 if priceBefore > 30", false},
           {"first \"Original gold probe\".acquired == 51 if priceBefore < 30", false},
           {"first \"Original gold probe\".acquired == 50 if priceBefore == 30", true},
           {"message \"Original gold probe\" acquired=50, afterSpend=40, priceBefore=30, priceAfter=66",
            true},
           {"count \"Original gold probe\" == 1 if priceBefore == 30", true},
           {"count \"Original gold probe\" == 0 if priceBefore != <absent>", false},
           {"count \"Original gold probe\" == 0 if sampled != <absent>", true},
           {"error \"The item pool of rarity Common is empty\" count == 1", true},
           {"error \"The item pool of rarity Rare is empty\" count >= 1", false},
           {"error \"The item pool of rarity Common is empty\"", true},
           {"error \"The item pool of rarity Rare is empty\"", false},
           {"first \"Original gold probe\".@verdict == PASS", false},
           {"first \"Tiled map probe\".@verdict == PASS", true},
           {"first \"Tiled map probe\".rayHits[0] == .rayHits[1]", true},
       }) {
    SCOPED_TRACE(c.expect);
    EXPECT_EQ(Check(c.expect, outcome).empty(), c.holds) << Check(c.expect, outcome);
  }
  // A picture's size from its PNG header.
  const fs::path folder = fs::path(QUILLRUN_BINARY_DIR) / "launch-data" / "checker-png";
  fs::create_directories(folder);
  outcome.folder = folder;
  {
    // The inner block closes the stream, so all 24 bytes are on disk before Check reads them. That
    // is the shortest file the picture check accepts.
    std::ofstream png(folder / "shot.png", std::ios::binary);
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    2,    0x80, 0, 0, 1, 0x68};  // 640 x 360
    png.write(reinterpret_cast<const char*>(header), sizeof header);
  }
  EXPECT_EQ(Check("file shot.png png 640 360", outcome), "");
  EXPECT_EQ(Check("file shot.png png 360 640", outcome), "shot.png is 640x360");
  EXPECT_EQ(Check("file shot.png size == 24", outcome), "");
  EXPECT_NE(Check("file missing.png png 640 360", outcome), "");
  fs::remove_all(folder);

  Launch launch;
  // The launch has no expectations yet, and one of the five lines has level E. Naming that line's
  // whole message below clears it.
  EXPECT_EQ(UnexpectedErrors(launch, outcome.lines).size(), 1u)
      << "an error no expectation names fails the launch";
  launch.expects.push_back("error \"The item pool of rarity Common is empty\" count == 1");
  EXPECT_TRUE(UnexpectedErrors(launch, outcome.lines).empty());
}

}  // namespace
