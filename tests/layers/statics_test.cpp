// Every mutable static data member under src/ joins a state scope where it is declared
// (QR_SCOPE(Scope, member) in the same class body), so a reset of its scope reaches it. Constants,
// constexpr values, references, functions and function-local statics are not state of that kind;
// the few members that must stay plain are listed, each with its reason, in plain_statics.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string rather than an error, so a caller can't
// tell a missing file from an empty one. Binary mode hands the bytes over as stored, carriage
// returns included.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One reported member. `file` and `name` together form its allow-list key, and `line` counts from
// 1 and is shared by all the names that one statement declares.
struct StaticMember {
  std::string file;
  int line = 0;
  std::string name;
};

// The text with comments, literals and preprocessor lines blanked (newlines kept, so lines count).
std::string Blanked(const std::string& in) {
  // The scan reads `in` and writes spaces into this same-sized copy, so offsets and newlines stay
  // where they were.
  std::string out = in;
  const std::size_t n = in.size();
  // True while nothing but spaces and tabs has been seen since the last newline, which is what
  // makes a `#` a directive.
  bool lineStart = true;
  for (std::size_t i = 0; i < n;) {
    char c = in[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (lineStart && c == '#') {  // a directive, with its continuation lines
      while (i < n && in[i] != '\n') {
        // A backslash before the newline carries the directive on. Both characters are stepped
        // over, the newline stays in `out` for the line count, and the next line is blanked too.
        if (in[i] == '\\' && i + 1 < n && in[i + 1] == '\n') {
          out[i] = ' ';
          i += 2;
          continue;
        }
        out[i++] = ' ';
      }
      continue;
    }
    if (c != ' ' && c != '\t') lineStart = false;
    if (c == '/' && i + 1 < n && in[i + 1] == '/') {
      while (i < n && in[i] != '\n') out[i++] = ' ';
      continue;
    }
    if (c == '/' && i + 1 < n && in[i + 1] == '*') {
      std::size_t end = in.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      for (; i < end; ++i)
        if (in[i] != '\n') out[i] = ' ';
      continue;
    }
    if (c == 'R' && i + 1 < n && in[i + 1] == '"' &&
        (i == 0 || !(std::isalnum(static_cast<unsigned char>(in[i - 1])) || in[i - 1] == '_'))) {
      // The delimiter is whatever stands between the quote and the parenthesis: `R"src(` gives the
      // closing text `)src"`, so a plain `)"` inside the body does not end the literal.
      std::size_t open = in.find('(', i + 2);
      if (open != std::string::npos) {
        std::string close = ")" + in.substr(i + 2, open - i - 2) + "\"";
        std::size_t end = in.find(close, open);
        end = end == std::string::npos ? n : end + close.size();
        for (std::size_t k = i + 1; k < end; ++k)
          if (in[k] != '\n') out[k] = ' ';
        i = end;
        continue;
      }
    }
    if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(in[i - 1]))))) {
      // A quote after a digit is a digit separator (1'000), not a character literal.
      std::size_t k = i + 1;
      while (k < n && in[k] != c && in[k] != '\n') k += in[k] == '\\' ? 2 : 1;
      // The quotes themselves stay and just the content goes, which Opens counts on for its
      // `extern` pattern. A backslash moved `k` by two, so an escaped quote doesn't end the
      // literal, but `k` may then lie past `n`, hence the second bound.
      for (std::size_t j = i + 1; j < k && j < n; ++j) out[j] = ' ';
      i = k + 1;
      continue;
    }
    ++i;
  }
  return out;
}

// Strips the innermost `<...>` pairs pass by pass until nothing changes: `map<string, vector<int>>
// cache` first loses `<int>`, then the outer pair. This takes commas, parentheses and the `class`
// of `template <class T>` out of the way of the later checks. Every changing pass shortens the
// text, so the loop ends.
std::string WithoutTemplateArguments(std::string s) {
  static const std::regex kArgs(R"(<[^<>;{}]*>)");
  for (;;) {
    std::string next = std::regex_replace(s, kArgs, " ");
    if (next == s) return s;
    s = next;
  }
}

std::string Trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// A member statement without its access specifiers and attributes.
std::string MemberText(const std::string& statement) {
  // Matches one label or attribute at the start. A `:` does not end a statement in
  // UnscopedStatics, so ` public:` arrives glued to the member after it, and the loop below peels
  // such leads off until the member's own first word is in front.
  static const std::regex kLead(R"(^\s*((public|private|protected)\s*:|\[\[[^\]]*\]\])\s*)");
  std::string s = statement;
  for (std::smatch m; std::regex_search(s, m, kLead);) s = m.suffix();
  return Trimmed(s);
}

// Namespace and Class bodies are read statement by statement, and members are collected in Class
// bodies. In an Other body (function, enum, initializer) just the braces are followed, up to its
// end.
enum class Body { Namespace, Class, Other };

// What a `{` opens, from the statement before it.
Body Opens(const std::string& statement) {
  std::string s = WithoutTemplateArguments(statement);
  // Blanked has already emptied the literal, so `extern "C"` arrives here as `extern " "`, which
  // is why the pattern allows nothing but space between the quotes.
  static const std::regex kNamespace(R"((^|[^\w])(namespace|extern\s*"\s*")([^\w]|$))");
  static const std::regex kEnum(R"((^|[^\w])enum([^\w]|$))");
  static const std::regex kClass(R"((^|[^\w])(class|struct|union)([^\w]|$))");
  if (std::regex_search(s, kNamespace)) return Body::Namespace;
  // Must come before the class test, because `enum class Kind` also holds the word `class`.
  if (std::regex_search(s, kEnum)) return Body::Other;
  // The keyword counts outside parentheses only (a macro's call may stand before the class, a
  // function's parameter list holds `struct X` inside them), and not after an `=`.
  for (auto it = std::sregex_iterator(s.begin(), s.end(), kClass); it != std::sregex_iterator(); ++it) {
    // Depth of parentheses in front of this keyword. In `QR_ENUM(...) class MoneyUtility` the
    // macro's parentheses are closed again, so the depth is 0 and a class opens; in `void F(struct
    // X* x)` it is 1 and the search moves to the next keyword.
    int depth = 0;
    bool assigned = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(it->position(2)); ++i) {
      depth += s[i] == '(' ? 1 : s[i] == ')' ? -1 : 0;
      assigned = assigned || (depth == 0 && s[i] == '=');
    }
    if (depth == 0) return assigned ? Body::Other : Body::Class;
  }
  return Body::Other;
}

// Needs `static` as the very first word, so pass it the result of MemberText. The whitespace after
// it keeps `static_assert` out.
bool StartsStatic(const std::string& member) {
  static const std::regex kStatic(R"(^static\s)");
  return std::regex_search(member, kStatic);
}

// The names a static member statement declares when it is mutable data; none otherwise.
std::vector<std::string> MutableStaticNames(const std::string& member) {
  static const std::regex kWord(R"(\b(constexpr|consteval|const|static_assert)\b)");
  if (!StartsStatic(member)) return {};
  std::string t = WithoutTemplateArguments(member);
  std::smatch m;
  // The constant check looks no further than the first `=`, `{` or comma, so a `const` inside an
  // initializer doesn't count. `static const char* label` has the word in its head and is treated
  // as a constant.
  std::string head = t.substr(0, t.find_first_of("={,"));
  if (std::regex_search(head, m, kWord)) return {};  // a constant
  // The declarators, split at the commas outside brackets: `static inline int a = 0, b = 0;`.
  std::vector<std::string> parts(1);
  // Nesting depth over all three bracket kinds, so a comma inside an initializer or a parameter
  // list does not split. `static inline bool skips = false, refreshes{}, banishes = true` yields
  // three parts, and the first still carries the type.
  int depth = 0;
  for (char c : t) {
    depth += (c == '(' || c == '{' || c == '[') ? 1 : (c == ')' || c == '}' || c == ']') ? -1 : 0;
    if (c == ',' && depth == 0)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  std::vector<std::string> names;
  static const std::regex kFunctionPointer(R"(^\(\s*\*\s*(\w+)\s*\))");
  static const std::regex kLastName(R"((\w+)\s*$)");
  for (const std::string& part : parts) {
    std::string declarator = part.substr(0, part.find_first_of("={"));
    std::size_t paren = declarator.find('(');
    if (paren != std::string::npos) {
      // The pattern is anchored, so what counts is what follows the first parenthesis:
      // `(*rawHook)(int)` matches, `(int64_t (*source)())` does not.
      std::string from = declarator.substr(paren);
      // `void (*hook)(int)` is data; `void Set(int (*source)())` is a function.
      if (std::regex_search(from, m, kFunctionPointer)) names.push_back(m[1]);
      continue;
    }
    if (declarator.find('&') != std::string::npos) continue;  // a reference names another value
    // Without this cut `slots[2]` would end in a bracket, and kLastName, which wants a word at the
    // end, would find no name.
    declarator = declarator.substr(0, declarator.find('['));
    if (std::regex_search(declarator, m, kLastName)) names.push_back(m[1]);
  }
  return names;
}

// Every mutable static data member of the file's class bodies that no QR_SCOPE in the same body
// names.
std::vector<StaticMember> UnscopedStatics(const std::string& file, const std::string& source) {
  const std::string text = Blanked(source);
  // One open brace: the statement gathered so far at that level and, for a class body, the names
  // declared and registered in it. Nested classes get their own frame, so a QR_SCOPE counts for
  // its own body alone.
  struct Frame {
    Body body = Body::Namespace;
    bool keepStatement = false;  // an initializer's braces: the member statement goes on after them
    std::string statement;
    int statementLine = 0;
    std::vector<std::pair<std::string, int>> declared;
    std::set<std::string> registered;
  };
  static const std::regex kScope(R"(^QR_SCOPE\s*\(\s*\w+\s*,\s*(\w+)\s*\))");
  std::vector<StaticMember> out;
  // The bottom frame stands for the file itself. It is a Namespace body and is not popped, so
  // `stack.back()` is valid throughout.
  std::vector<Frame> stack(1);
  int line = 1;
  // Called at each `;` outside Other bodies. In a class body the statement is either a QR_SCOPE
  // registration or a possible declaration; in a namespace it is just dropped.
  auto finish = [&](Frame& f) {
    std::string member = MemberText(f.statement);
    if (f.body == Body::Class) {
      std::smatch m;
      if (std::regex_search(member, m, kScope)) {
        f.registered.insert(m[1]);
      } else {
        // The line of the member itself, past any access specifier before it.
        std::size_t at = f.statement.find(member);
        int line = f.statementLine +
                   static_cast<int>(std::count(f.statement.begin(),
                                               f.statement.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        for (const std::string& name : MutableStaticNames(member)) f.declared.emplace_back(name, line);
      }
    }
    f.statement.clear();
  };
  for (char c : text) {
    if (c == '\n') ++line;
    // This reference points into the vector, so a push or pop can leave it dangling. Each branch
    // finishes with `top` before it changes the stack, and `keep` below is copied for the same
    // reason.
    Frame& top = stack.back();
    if (top.body == Body::Other) {
      if (c == '{') {
        Frame inner;
        inner.body = Body::Other;
        stack.push_back(std::move(inner));
      }
      if (c == '}') {
        bool keep = top.keepStatement;
        stack.pop_back();
        if (!keep)
          stack.back().statement.clear();
        else
          stack.back().statement += "{}";
      }
      continue;
    }
    if (c == ';') {
      finish(top);
    } else if (c == '{') {
      Body body = Opens(top.statement);
      Frame next;
      next.body = body;
      if (body == Body::Other) {
        std::string member = MemberText(top.statement);
        std::string t = WithoutTemplateArguments(member);
        // A static with no parenthesis before its `=` is data being initialized, so its statement
        // survives the braces. `static int Count() {` has one and is a function body. Template
        // arguments are removed first, so the parentheses in `std::function<void(int)>` don't
        // count.
        next.keepStatement = StartsStatic(member) && t.substr(0, t.find('=')).find('(') == std::string::npos;
        if (!next.keepStatement) top.statement.clear();
      } else {
        top.statement.clear();
      }
      stack.push_back(std::move(next));
    } else if (c == '}') {
      if (stack.size() == 1) continue;  // unbalanced: ignore
      // Moved out before the pop, because its lists are still needed below.
      Frame closed = std::move(stack.back());
      stack.pop_back();
      if (closed.body == Body::Class) {
        // The comparison waits for the closing brace, so a QR_SCOPE may stand before or after the
        // member it names.
        for (const auto& [name, at] : closed.declared)
          if (!closed.registered.count(name)) out.push_back({file, at, name});
      }
      stack.back().statement.clear();
    } else {
      // Blank space before a statement is skipped, so that the line recorded next is that of its
      // first real character.
      if (top.statement.empty() && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) continue;
      if (top.statement.empty()) top.statementLine = line;
      top.statement += c;
    }
  }
  // An inner class closes, and reports, before the class around it, so the list is not yet in line
  // order. The stable sort keeps names from one line in the order they were declared.
  std::stable_sort(out.begin(), out.end(),
                   [](const StaticMember& a, const StaticMember& b) { return a.line < b.line; });
  return out;
}

// The allow-list: "path[:member]  reason" per line (paths under src/); a path alone covers the file.
struct AllowList {
  std::map<std::string, std::string> entries;  // key -> reason
  // A row without a reason is noted here but still entered in `entries`, so its members stay
  // covered while the tree test fails on the row itself.
  std::vector<std::string> faults;

  static AllowList Parse(const std::string& text) {
    AllowList list;
    std::istringstream lines(text);
    std::string row;
    int number = 0;
    while (std::getline(lines, row)) {
      ++number;
      std::string t = Trimmed(row);
      if (t.empty() || t[0] == '#') continue;
      std::size_t space = t.find_first_of(" \t");
      std::string key = t.substr(0, space);
      std::string reason = space == std::string::npos ? std::string() : Trimmed(t.substr(space));
      if (reason.empty())
        list.faults.push_back("line " + std::to_string(number) + ": " + key + " gives no reason");
      // A key given twice keeps its last reason.
      list.entries[key] = reason;
    }
    return list;
  }

  // Either form of key is enough: the bare path for the whole file, or `path:member` for one name.
  bool Covers(const StaticMember& m) const {
    return entries.count(m.file) || entries.count(m.file + ":" + m.name);
  }
};

std::string Describe(const StaticMember& m) {
  return m.file + ":" + std::to_string(m.line) + ": static '" + m.name + "' joins no scope";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

const fs::path kSource = fs::path(QUILLRUN_SOURCE_DIR) / "src";
const fs::path kAllowList = fs::path(QUILLRUN_SOURCE_DIR) / "tests" / "layers" / "plain_statics.txt";

std::vector<std::string> Names(const std::vector<StaticMember>& found) {
  std::vector<std::string> out;
  for (const StaticMember& m : found) out.push_back(std::to_string(m.line) + " " + m.name);
  return out;
}

// ---- The check itself, on fixtures ------------------------------------------------------------

TEST(StaticsTest, AnUnscopedStaticInlineIntFailsNamingItsFileAndLine) {
  // The macro call ends without a `;`, so it runs into the class header as one statement. This
  // exercises the parenthesis count in Opens as well as the line number.
  const std::string fixture =
      "#pragma once\n"
      "#include \"engine/core/scope.h\"\n"
      "QR_ENUM(EMoney, int32_t, QR_EMONEY)\n"
      "class MoneyUtility {\n"
      " public:\n"
      "  static inline int chestsPurchased = 0;  // paid chests bought in this run\n"
      "  static void Init();\n"
      "};\n";
  std::vector<StaticMember> found = UnscopedStatics("pickups/money_utility.h", fixture);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Describe(found[0]), "pickups/money_utility.h:6: static 'chestsPurchased' joins no scope");

  const std::string scoped =
      "class MoneyUtility {\n"
      " public:\n"
      "  static inline int chestsPurchased = 0;\n"
      "  QR_SCOPE(Run, chestsPurchased);\n"
      "};\n";
  EXPECT_TRUE(UnscopedStatics("pickups/money_utility.h", scoped).empty());
}

TEST(StaticsTest, OnlyMutableDataMembersOfClassBodiesCount) {
  const std::string fixture = R"src(// static inline int inComment = 0;
#define QR_THING(x) static inline int fromMacro = x
namespace game {
static int fileLocal = 0;  // a file's own, not a member
const char* kText = "static inline int inString = 0;";
template <class T, int N>
struct alignas(16) Pool : Base<T, (N > 1)> {
  static constexpr int kSize = 4;
  static inline const std::string kName = "pool";
  static const char* label;
  static inline int& alias = Other::value;
  static inline std::function<void(int, float)> onHit;
  static inline void (*rawHook)(int) = nullptr;
  static inline std::map<std::string, std::vector<int>> cache{{"a", {1, 2}}};
  static inline engine::Event<Pool*, int> A_Changed;
  static int Count() { static int calls = 0; return ++calls; }
  static void SetSource(int64_t (*source)());
  static_assert(N > 0);
  Pool() : size{1}, other{2} {}
  int size;
  static inline bool skips = false, refreshes{}, banishes = true;
  enum class Kind { A, B };
 private:
  static inline std::array<int, 3> slots[2] = {};
  struct Inner {
    static inline int innerCount = 0;
    QR_SCOPE(Stage, innerCount);
    static inline bool wrongBody = false;
  };
  QR_SCOPE(Run, onHit);
  QR_SCOPE(Process, A_Changed);
};
}  // namespace game
)src";
  EXPECT_EQ(Names(UnscopedStatics("x.h", fixture)),
            (std::vector<std::string>{"13 rawHook", "14 cache", "21 skips", "21 refreshes", "21 banishes",
                                      "24 slots", "28 wrongBody"}));
}

// ---- The tree ----------------------------------------------------------------------------------

TEST(StaticsTest, EveryMutableStaticUnderSrcJoinsAScope) {
  AllowList allow = AllowList::Parse(ReadFile(kAllowList));
  EXPECT_TRUE(allow.faults.empty()) << kAllowList.generic_string() << ":\n" << Joined(allow.faults);
  std::vector<std::string> unscoped;
  std::set<std::string> used;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    std::string rel = fs::relative(entry.path(), kSource).generic_string();
    for (const StaticMember& m : UnscopedStatics(rel, ReadFile(entry.path()))) {
      if (!allow.Covers(m)) {
        unscoped.push_back(Describe(m));
        continue;
      }
      // Records the key that did the covering. A bare path takes precedence, so a `path:member`
      // entry beside it is reported as stale.
      used.insert(allow.entries.count(rel) ? rel : rel + ":" + m.name);
    }
  }
  // Keeps the test from passing on a walk that found hardly any sources.
  ASSERT_GT(files, 100);
  // Directory order is unspecified, so sorting makes the failure text repeatable.
  std::sort(unscoped.begin(), unscoped.end());
  EXPECT_TRUE(unscoped.empty())
      << "Declare each one's scope below it (QR_SCOPE(Process|Run|Stage, name), engine/core/scope.h), "
         "or list it with its reason in tests/layers/plain_statics.txt:\n"
      << Joined(unscoped);
  std::vector<std::string> stale;
  for (const auto& [key, reason] : allow.entries)
    if (!used.count(key)) stale.push_back(key);
  EXPECT_TRUE(stale.empty()) << "Entries of tests/layers/plain_statics.txt that cover no unscoped static "
                                "(remove them):\n"
                             << Joined(stale);
}

}  // namespace
