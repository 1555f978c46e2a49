#pragma once
// Reads the probe harness's log lines the way the outside test runner does: the "<frame> <I|W|E>"
// prefix, the line's name (with a verdict such as "PASS" after it), then its key=value pairs, or
// a plain message when no "=" follows the colon.
//
// Pairs split before each ", <key>=" (a key is letters, digits and blanks), so values keep their
// own commas: bounds ("Center: (...), Extents: (...)"), vectors, colours, offer lists
// ("Axe:1,Bow:2") and free text stay whole. A few families separate their pairs with blanks and
// split before each " <key>=" instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct LogLine {
  int64_t frame = -1;   // -1 when the line had no prefix
  char level = 0;       // 'I', 'W', 'E', or 0 without a prefix
  std::string name;     // "Boomer probe", "Original enemy damage", "Spawn surface probe"
  std::string verdict;  // "PASS", "FAIL", "INCONCLUSIVE", "OBSERVE" or empty
  std::string message;  // the text after the colon when it holds no "="
  std::vector<std::pair<std::string, std::string>> fields;

  std::optional<std::string> Get(std::string_view key) const;
  bool Has(std::string_view key) const { return Get(key).has_value(); }
  // The value as a number; none when absent or not a number ("True" counts as 1, "False" as 0).
  std::optional<double> Number(std::string_view key) const;
};

LogLine ParseLogLine(std::string_view line);

}  // namespace testsupport
