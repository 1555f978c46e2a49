// The command line: flags of the program and the launch extras that stand in for a phone launcher's
// intent extras.
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/io/io.h"
#include "engine/text/text.h"

namespace engine {
namespace {

// One row serves both the parser and the help text. An empty value makes ParseCommandLine treat
// the flag as a switch and refuse "=" after it; otherwise the text is also quoted when the value
// is missing.
struct FlagInfo {
  std::string_view name;
  std::string_view value;  // how the value reads in the usage text; empty: a switch
  std::string_view help;
};

// A new row is recognised at once but also needs its own branch in ParseCommandLine: the switch
// branch and the final text branch both pass over a name they do not know without storing
// anything.
constexpr FlagInfo kFlags[] = {
    {"--headless", "", "no window and no sound device: null renderer and audio, virtual clock"},
    {"--frames", "N", "run N frames, then exit"},
    {"--dt", "X", "frame length in seconds for headless runs (default 1/60); given, a window's frames too"},
    {"--seed", "N", "seed for the engine's random source"},
    {"--data-dir", "DIR", "saves, preferences and logs (default $XDG_DATA_HOME/quillrun, else ~/.local/share/quillrun)"},
    {"--width", "N", "window width in pixels (default 1280)"},
    {"--height", "N", "window height in pixels (default 720)"},
    {"--fullscreen", "", "full-screen window"},
    {"--screenshot", "FILE", "with --frames N: write a PNG of the last frame"},
    {"--log-level", "info|warning|error|none", "what the log prints to stderr (default warning)"},
    {"--safe-area", "X,Y,W,H", "the screen's safe area in pixels (default the whole screen)"},
    {"--package", "NAME", "the package name the platform layer reports"},
    {"--launcher", "present|absent|refusing", "the launcher activity behind the game (default present; refusing declines the control choice)"},
    {"--content", "DIR", "the game's content folder"},
    {"--ez", "KEY true|false", "boolean launch extra"},
    {"--ei", "KEY N", "integer launch extra"},
    {"--ef", "KEY X", "float launch extra"},
    {"--es", "KEY TEXT", "text launch extra"},
    {"--extras", "FILE", "launch extras from a file, one \"ez|ei|ef|es KEY VALUE\" per line, # comments"},
    {"--state-hash", "", "at exit, print one line with a hash of the game state"},
    {"--test-run", "[MAP[:TIER[:STAGE]]]", "testing: start this map, tier and stage after boot (default the first map, 0, its first stage)"},
    {"--test-weapons", "K1,K2", "testing, with --test-run: play with these weapons instead of the character's starting weapon"},
    {"--test-items", "K[:N],...", "testing, with --test-run: start the run holding N (default 1) of each item K"},
    {"--input-script", "FILE", "testing: play input from a file, one \"<seconds> <key|button|axis> <name> <value>\" per line"},
    {"--help", "", "this text"},
};

// An extras file is a few lines typed by hand; anything near this size is the wrong file (or a
// device that never ends), and reading it whole would exhaust memory.
constexpr uint64_t kMaxExtrasFileBytes = 1 << 20;

// A launch file must be a plain file (a link to one is fine): opening a FIFO blocks until a writer
// comes, a device or socket never ends. Refused by its type, before anything opens it.
std::optional<std::string> NotAPlainFile(std::string_view path) {
  // stat reports on a link's target, not the link, so a link to a FIFO is refused just like the
  // FIFO itself.
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;  // the read names the error
  if (S_ISREG(st.st_mode)) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  return "not a plain file";
}

// Matches the whole name, case included, so the caller must cut off any "=value" first. The
// pointer leads into the static table and stays valid.
const FlagInfo* FindFlag(std::string_view name) {
  for (const auto& f : kFlags)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace

std::string UsageText() {
  std::string out = "Usage: quillrun [FLAGS]\n";
  for (const auto& f : kFlags) {
    std::string left = f.value.empty() ? std::string(f.name) : Format("{0} {1}", f.name, f.value);
    // The longest left side, "--log-level info|warning|error|none", is 35 characters, so a 37-wide
    // column keeps the help texts aligned; a longer row needs a wider one.
    out += Format("  {0,-37} {1}\n", left, f.help);
  }
  return out;
}

// Works through the arguments from left to right and returns at the first error, dropping what was
// parsed so far. A repeated flag replaces its earlier value, while launch extras accumulate.
// --help does not end the parsing, so a bad flag after it is still an error.
Result<AppOptions> ParseCommandLine(int argc, const char* const* argv) {
  AppOptions o;
  using R = Result<AppOptions>;
  std::vector<std::string_view> args;
  // Skips the program name. The views point into argv, so whatever is kept in the options is
  // copied into a std::string. A null entry becomes an empty argument, which is then rejected as
  // unexpected.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      // Only the first "=" splits, so "--content=a=b" has the value "a=b". "--frames=" gives an
      // inline value that is present but empty, so it fails its own check instead of taking the
      // next argument.
      if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    const FlagInfo* flag = arg.starts_with("--") ? FindFlag(arg) : nullptr;
    if (!flag) {
      if (arg.starts_with("-")) return R::Fail(Format("Unknown flag \"{0}\" (see --help)", arg));
      return R::Fail(Format("Unexpected argument \"{0}\" (see --help)", arg));
    }
    const std::string_view name = flag->name;

    // Handled ahead of the switch and value branches because its value is optional, which neither
    // of them allows.
    if (name == "--test-run") {
      // The value is optional: taken when the next argument is not another flag.
      std::string_view spec;
      if (inlineValue) spec = *inlineValue;
      else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) spec = args[++i];
      AppOptions::TestRun run;
      const std::size_t a = spec.find(':');
      // With no colon, a is npos and substr takes the whole text. "cave:2:boss" splits into map
      // "cave", tier 2 and stage "boss"; "cave::boss" leaves the tier unset; ":3" leaves the map
      // empty.
      run.map = std::string(spec.substr(0, a));
      if (a != std::string_view::npos) {
        const std::string_view rest = spec.substr(a + 1);
        const std::size_t b = rest.find(':');
        const std::string_view tier = rest.substr(0, b);
        if (!tier.empty()) {
          const auto n = ParseInt32Strict(tier);
          if (!n || *n < 0) return R::Fail(Format("--test-run needs MAP[:TIER[:STAGE]] with a tier of 0 or more, got \"{0}\"", spec));
          run.tier = *n;
        }
        if (b != std::string_view::npos) run.stage = std::string(rest.substr(b + 1));
      }
      // Set even for a bare --test-run, since the checks after the loop ask only whether a run was
      // requested.
      o.testRun = std::move(run);
      continue;
    }

    if (flag->value.empty()) {
      if (inlineValue) return R::Fail(Format("{0} takes no value", name));
      if (name == "--headless") o.headless = true;
      else if (name == "--fullscreen") o.fullscreen = true;
      else if (name == "--state-hash") o.stateHash = true;
      else if (name == "--help") o.help = true;
      continue;
    }

    // The next argument, whatever it looks like: "--es k --x" sets the text "--x", and a negative
    // number is a value, not a flag.
    auto next = [&]() -> std::optional<std::string_view> {
      // Advances the loop's own index through the reference capture, so a consumed value is not
      // read again as a flag.
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };

    // Drops the leading "--", so "--ei" is looked up as "ei".
    if (const auto type = LaunchExtras::TypeOfFlag(name.substr(2))) {
      // For extras the inline part is the key, not the value: "--ei=wave 3" stores 3 under "wave".
      std::optional<std::string_view> key = inlineValue ? inlineValue : next();
      if (!key || key->empty()) return R::Fail(Format("{0} needs a key and a value", name));
      const auto value = next();
      if (!value) return R::Fail(Format("{0} {1} needs a value", name, *key));
      // CheckValue answers with what it wanted when the value does not fit, so a result here means
      // failure. It runs before Put, which keeps unfit values out of the extras.
      if (auto why = LaunchExtras::CheckValue(*type, *value))
        return R::Fail(Format("{0} {1} needs {2}, got \"{3}\"", name, *key, *why, *value));
      o.extras.Put(*type, std::string(*key), std::string(*value));
      continue;
    }

    const auto value = inlineValue ? inlineValue : next();
    if (!value) return R::Fail(Format("{0} needs a value ({1})", name, flag->value));
    const std::string_view v = *value;
    auto bad = [&](std::string_view want) { return R::Fail(Format("{0} needs {1}, got \"{2}\"", name, want, v)); };

    if (name == "--frames") {
      const auto n = ParseInt32Strict(v);
      // Negative counts are refused, so running until quit is reached only by leaving the flag
      // out.
      if (!n || *n < 0) return bad("a whole number of 0 or more");
      o.frames = *n;
    } else if (name == "--dt") {
      const auto d = ParseDoubleStrict(v);
      if (!d || *d <= 0) return bad("a number of seconds above 0");
      o.dt = *d;
      // Kept apart from dt because a given length may equal the default and must still count as
      // given.
      o.fixedDt = true;
    } else if (name == "--seed") {
      const auto n = ParseInt32Strict(v);
      if (!n) return bad("a whole number");
      o.seed = *n;
    } else if (name == "--width" || name == "--height") {
      const auto n = ParseInt32Strict(v);
      if (!n || *n < 1) return bad("a whole number of pixels above 0");
      (name == "--width" ? o.width : o.height) = *n;
    } else if (name == "--log-level") {
      const auto level = ParseEnumIgnoreCase<LogLevelOption>(v);
      if (!level) return bad("info, warning, error or none");
      o.logLevel = *level;
    } else if (name == "--launcher") {
      const auto launcher = ParseEnumIgnoreCase<LauncherOption>(v);
      if (!launcher) return bad("present, absent or refusing");
      o.launcher = *launcher;
    } else if (name == "--safe-area") {
      int parts[4] = {};
      std::size_t start = 0;
      for (int k = 0; k < 4; ++k) {
        // The first three parts end at a comma and the fourth takes the rest, so a fifth number
        // spoils the last parse. For "0,40,1280,680" the parts start at 0, 2, 5 and 10.
        const std::size_t comma = k < 3 ? v.find(',', start) : v.size();
        if (comma == std::string_view::npos) return bad("X,Y,W,H in whole pixels");
        const auto n = ParseInt32Strict(v.substr(start, comma - start));
        if (!n) return bad("X,Y,W,H in whole pixels");
        parts[k] = *n;
        start = comma + 1;
      }
      if (parts[0] < 0 || parts[1] < 0 || parts[2] < 1 || parts[3] < 1)
        return bad("X,Y of 0 or more and W,H above 0");
      o.safeArea = SafeAreaOption{parts[0], parts[1], parts[2], parts[3]};
    } else if (name == "--test-weapons") {
      std::vector<std::string> kinds;
      std::size_t start = 0;
      // The "<=" gives an empty value or a trailing comma one more pass. "a," has size 2 and
      // returns with start at 2, finds an empty name and is refused; "a,b" ends with start at 4,
      // past its size of 3.
      while (start <= v.size()) {
        std::size_t comma = v.find(',', start);
        if (comma == std::string_view::npos) comma = v.size();
        const std::string_view kind = v.substr(start, comma - start);
        if (kind.empty()) return bad("weapon names separated by commas");
        kinds.emplace_back(kind);
        start = comma + 1;
      }
      o.testWeapons = std::move(kinds);
    } else if (name == "--test-items") {
      std::vector<TestItemOption> items;
      std::size_t start = 0;
      // Same walk as for the weapons. "potion:3,key" yields potion with 3 and key with the default
      // 1. A repeated name stays a separate entry, in typed order.
      while (start <= v.size()) {
        std::size_t comma = v.find(',', start);
        if (comma == std::string_view::npos) comma = v.size();
        const std::string_view entry = v.substr(start, comma - start);
        const std::size_t colon = entry.find(':');
        TestItemOption item;
        item.name = std::string(entry.substr(0, colon));
        if (item.name.empty()) return bad("item names separated by commas, each with an optional whole count above 0 (K:N)");
        if (colon != std::string_view::npos) {
          const auto n = ParseInt32Strict(entry.substr(colon + 1));
          if (!n || *n < 1) return bad("item names separated by commas, each with an optional whole count above 0 (K:N)");
          item.count = *n;
        }
        items.push_back(std::move(item));
        start = comma + 1;
      }
      o.testItems = std::move(items);
    } else if (name == "--input-script") {
      if (v.empty()) return bad("a file");
      if (auto what = NotAPlainFile(v))
        return R::Fail(Format("Cannot read input script {0}: it is {1}", v, *what));
      // Shares the size limit of the extras files. The type check has to come first, because
      // opening a FIFO could block before any limit applies.
      auto text = FileSystem::Current().ReadTextAtMost(std::string(v), kMaxExtrasFileBytes);
      if (!text) return R::Fail(Format("Cannot read input script: {0}", text.message()));
      auto events = ParseInputScript(*text, v);
      if (!events) return R::Fail(events.message());
      o.inputScript = std::move(*events);
    } else if (name == "--extras") {
      if (v.empty()) return bad("a file");
      if (auto what = NotAPlainFile(v))
        return R::Fail(Format("Cannot read extras file {0}: it is {1}", v, *what));
      auto text = FileSystem::Current().ReadTextAtMost(std::string(v), kMaxExtrasFileBytes);
      if (!text) return R::Fail(Format("Cannot read extras file: {0}", text.message()));
      // Added as the flag is met, so entries from the file and from --ez, --ei, --ef and --es keep
      // their order on the command line.
      if (auto s = o.extras.AddFromText(*text, v); !s) return R::Fail(s.message());
    } else {
      // Text values: --data-dir, --screenshot, --package, --content.
      if (v.empty()) return bad("a non-empty value");
      if (name == "--data-dir") o.dataDir = std::string(v);
      else if (name == "--screenshot") o.screenshot = std::string(v);
      else if (name == "--package") o.packageName = std::string(v);
      else if (name == "--content") {
        // A folder; a FIFO, socket or device in its place would block or never end when read.
        struct stat st {};
        // Only something that exists and is not a folder is refused; a path stat cannot reach
        // passes. ResolveContentDir later returns a non-empty contentDir as it stands.
        if (::stat(std::string(v).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
          return R::Fail(Format("--content needs a folder, got \"{0}\"", v));
        o.contentDir = std::string(v);
      }
    }
  }
  // Checked after the loop so that --test-run may come before or after these flags. An empty list
  // can only mean the flag was not given, since the parser refuses empty names.
  if (!o.testWeapons.empty() && !o.testRun) return R::Fail("--test-weapons needs --test-run");
  if (!o.testItems.empty() && !o.testRun) return R::Fail("--test-items needs --test-run");
  return o;
}

}  // namespace engine
