/*
 * Turns one log line into a LogLine, working from left to right. ParseLogLine takes off the frame
 * and level prefix, cuts name and verdict from the body at the first colon, and hands a body
 * holding "=" to SplitPairs, which finds the pair borders with PairStartsAt. No line is rejected:
 * one without a colon normally becomes a plain message.
 */
#include "support/log_line.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace testsupport {

namespace {

constexpr std::array<std::string_view, 8> kBlankSeparated = {"Beefy ring",
                                                             "Desert seed",
                                                             "Desert start observation",
                                                             "Minimap probe",
                                                             "Results glyph audit",
                                                             "Results glyph fresh",
                                                             "Chest navigation",
                                                             "Original localization runtime check"};
constexpr std::string_view kColonless = "Original localization runtime check";
constexpr std::array<std::string_view, 4> kVerdicts = {"PASS", "FAIL", "INCONCLUSIVE", "OBSERVE"};

// The cast matters: isalnum is undefined for negative char values. An underscore is no key
// character, so ", a_b=1" stays inside the value before it.
bool KeyChar(char c, bool blanks) {
  return std::isalnum(static_cast<unsigned char>(c)) || (blanks && c == ' ');
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Where the pair after `at` starts when `separator` + key + "=" begins there.
bool PairStartsAt(std::string_view body, std::size_t at, std::string_view separator, bool blanks) {
  if (body.substr(at, separator.size()) != separator) return false;
  std::size_t i = at + separator.size();
  const std::size_t keyStart = i;
  while (i < body.size() && KeyChar(body[i], blanks)) ++i;
  // A key must be non-empty, start with a non-blank and run right up to "=".
  return i > keyStart && i < body.size() && body[i] == '=' && body[keyStart] != ' ';
}

// Finds the borders first, then splits each part at its first "=", so a value may hold more of
// them. "pos=1, 2, size=3" does not break at index 5, since a comma follows the "2", but does at
// 8, giving pos "1, 2" and size "3".
void SplitPairs(std::string_view body, bool blankSeparated, LogLine& out) {
  const std::string_view separator = blankSeparated ? " " : ", ";
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 1; i < body.size(); ++i)
    if (PairStartsAt(body, i, separator, !blankSeparated)) {
      parts.push_back(body.substr(start, i - start));
      start = i + separator.size();
      i = start;
    }
  parts.push_back(body.substr(start));
  for (std::string_view part : parts) {
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      // Text before the first pair (or a part with no key) goes with the message.
      if (!out.message.empty()) out.message += separator;
      out.message += std::string(part);
      continue;
    }
    out.fields.emplace_back(std::string(Trim(part.substr(0, eq))), std::string(part.substr(eq + 1)));
  }
}

}  // namespace

// The first field wins when a key is repeated.
std::optional<std::string> LogLine::Get(std::string_view key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return std::nullopt;
}

std::optional<double> LogLine::Number(std::string_view key) const {
  const auto value = Get(key);
  if (!value) return std::nullopt;
  if (*value == "True") return 1.0;
  if (*value == "False") return 0.0;
  const char* begin = value->c_str();
  char* end = nullptr;
  const double d = std::strtod(begin, &end);
  // The whole value must be consumed: "12 m" and an empty value give none.
  if (end == begin || *end != '\0') return std::nullopt;
  return d;
}

LogLine ParseLogLine(std::string_view line) {
  LogLine out;
  // "<frame> <I|W|E> "
  {
    std::size_t i = 0;
    if (i < line.size() && line[i] == '-') ++i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    // In "120 I Boomer probe PASS: a=1" `i` stops at 3, the level is at 4, and six characters are
    // removed.
    if (i > 0 && i + 2 < line.size() + 0 && line[i] == ' ' &&
        (line[i + 1] == 'I' || line[i + 1] == 'W' || line[i + 1] == 'E') &&
        (i + 2 == line.size() || line[i + 2] == ' ')) {
      int64_t frame = 0;
      std::from_chars(line.data(), line.data() + i, frame);
      out.frame = frame;
      out.level = line[i + 1];
      line.remove_prefix(std::min(line.size(), i + 3));
    }
  }
  std::string_view body;
  bool blankSeparated = false;
  // Without a colon, the known title itself marks where the name ends.
  if (line.starts_with(kColonless) && line.find(':') == std::string_view::npos) {
    out.name = std::string(kColonless);
    body = Trim(line.substr(kColonless.size()));
    blankSeparated = true;
  } else {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      out.message = std::string(line);
      return out;
    }
    std::string_view name = Trim(line.substr(0, colon));
    // A verdict counts only as a separate last word after some name, so a name that is just "PASS"
    // stays a name.
    for (std::string_view verdict : kVerdicts)
      if (name.size() > verdict.size() && name.ends_with(verdict) &&
          name[name.size() - verdict.size() - 1] == ' ') {
        out.verdict = std::string(verdict);
        name = Trim(name.substr(0, name.size() - verdict.size()));
        break;
      }
    out.name = std::string(name);
    body = Trim(line.substr(colon + 1));
    // A prefix match, so "Beefy ring 2" also splits at blanks.
    for (std::string_view family : kBlankSeparated)
      if (name.starts_with(family)) blankSeparated = true;
  }
  if (body.find('=') == std::string_view::npos) {
    out.message = std::string(body);
    return out;
  }
  SplitPairs(body, blankSeparated, out);
  return out;
}

}  // namespace testsupport
