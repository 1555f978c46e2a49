#pragma once
// The program's outer shell: the command line, putting its platform options into effect, the
// platform the game sees, and libraries loaded at run time.
//
// Index: [Command line] [Platform options] [Loop wiring] [Dynamic libraries]
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/platform.h"
#include "engine/core/result.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/text/enum.h"

namespace engine {

// ---- [Command line] -----------------------------------------------------------------------------

#define QR_LOGLEVELOPTION(X) X(Info, 0) X(Warning, 1) X(Error, 2) X(None, 3)
QR_ENUM(LogLevelOption, uint8_t, QR_LOGLEVELOPTION)

// The launcher activity that started the game: there (its static methods answer), missing, or
// there but refusing the control choice it passed (acknowledgeControlChoice answers false).
#define QR_LAUNCHEROPTION(X) X(Present, 0) X(Absent, 1) X(Refusing, 2)
QR_ENUM(LauncherOption, uint8_t, QR_LAUNCHEROPTION)

struct SafeAreaOption {
  int x = 0, y = 0, width = 0, height = 0;  // pixels, from the screen's bottom-left corner
};

// One entry of --test-items: an item name as typed and how many of it.
struct TestItemOption {
  std::string name;
  int count = 1;
  bool operator==(const TestItemOption&) const = default;
};

struct AppOptions {
  bool headless = false;
  int frames = -1;                 // frames to run before exiting; -1 runs until quit
  double dt = 1.0 / 60.0;          // headless frame length, seconds
  bool fixedDt = false;            // --dt was given: a window's frames take that length too
  std::optional<int32_t> seed;     // none: seeded from the tick count
  std::string dataDir;             // empty: the default data folder
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string screenshot;          // PNG path written at the last frame; empty: none
  LogLevelOption logLevel = LogLevelOption::Warning;
  std::optional<SafeAreaOption> safeArea;  // none: the whole screen
  std::string packageName = std::string(kDefaultPackageName);
  LauncherOption launcher = LauncherOption::Present;
  std::string contentDir;          // empty: content/ beside the program, else the source tree's
  LaunchExtras extras;             // --ez/--ei/--ef/--es and --extras files, in command-line order
  bool stateHash = false;          // print one line with the game state's hash at exit
  // --test-run [MAP[:TIER[:STAGE]]]: the run to start after boot; empty parts take their default.
  struct TestRun {
    std::string map;                 // empty: the first enabled map
    std::optional<int> tier;         // none: 0
    std::string stage;               // empty: the first stage; a stage index or name
  };
  std::optional<TestRun> testRun;
  // --test-weapons K1,K2 (with --test-run): the weapon kinds the run plays with, as typed; the game
  // checks the names against its weapons.
  std::vector<std::string> testWeapons;
  // --test-items K[:N],... (with --test-run): the items the run starts with, as typed, and their
  // counts (1 when not given); the game checks the names against its items.
  std::vector<TestItemOption> testItems;
  // --input-script FILE: the scripted input a test run plays, parsed (a malformed line is an error).
  std::vector<InputScriptEvent> inputScript;
  bool help = false;
};

// Flags take their value as the next argument or after "=" ("--frames 10", "--frames=10"); extras
// take a key and a value ("--ei quillrun_wave 3"); a typed value must parse as its type. An unknown flag, a stray argument, a missing
// or unparsable value, or an unreadable or malformed extras file is a one-line error; the caller
// prints it, exits with 2 and writes nothing. Extras files are read through the current file
// system.
Result<AppOptions> ParseCommandLine(int argc, const char* const* argv);

// The --help text, one flag per line.
std::string UsageText();

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRuntimeFailure = 1;
inline constexpr int kExitUsage = 2;

// ---- [Platform options] -------------------------------------------------------------------------

// Puts the parsed options into effect for the platform layer: the stderr log level, the app folders
// (created now) as the current ones, the launch extras, and the bridge's package and folders. Call
// it only after a successful parse, so a usage error writes nothing.
Status ApplyPlatformOptions(const AppOptions& options);

// The content folder: --content when given, else <program folder>/content when it exists, else
// <sourceDir>/content.
std::string ResolveContentDir(const AppOptions& options, std::string_view sourceDir);

// ---- [Loop wiring] ------------------------------------------------------------------------------

// Hooks the platform services into the frame loop, and again after every Engine::Reset:
//  - at the end of each frame: the preference store is written when it changed, and the tasks
//    posted to the bridge's UI thread run;
//  - when the app goes to the background and when it quits: the preference store is saved.
// Calling it again changes nothing.
void InstallPlatformLoopHooks();

// The window loop's frame cap: how long to wait after a frame that took `frameSeconds` (from its
// start to now) so that frames start no more often than `targetFrameRate` a second; 0 for no cap
// (0 or less), a frame that already took its share, or a value that is not a number. The cap holds
// with vSync on too: it only ever waits longer than the display would.
double FrameCapWait(double frameSeconds, int targetFrameRate);

// Makes Application::OpenURL hand addresses to the desktop's opener (SDL_OpenURL: the address is
// one argument of the system's opener program, never a shell line). Windowed runs install it;
// headless runs only record the addresses.
void InstallSystemUrlOpener();
// The desktop's stand-in for the phone's input devices: the window's game controllers are listed to
// the bridge as gamepads (with a vibrator when they can rumble), and the bridge's vibrations and
// cancels become rumble on them. The phone's own vibrator is absent.
void InstallDesktopBridge();
// The desktop's stand-in for the phone's mod picker, started as the activity "ModPickerActivity":
// it copies the regular file named by the text extra "quillrun_mod_import_file" (its first
// 1 MiB + 1 bytes, enough for the importer to see a file that is too large) to
// <cache>/quillrun-mod-import.zip and, a frame later, sends "ok" to the scene object
// "AndroidModImportReceiver" (method OnPickerResult). Without the extra it sends "cancel"; a file
// it cannot read or copy sends that error's message. A link, FIFO or device is not read. An answer
// with no receiver in the scene is dropped.
void InstallDesktopModPicker();
// The desktop's alert dialogs: each dialog the bridge shows is drawn as a modal box (title, message,
// its button) on a canvas above every game canvas, kept across scene loads, until its button is
// clicked or submitted (Return). Windowed runs install it; headless runs only record dialogs.
inline constexpr int kDialogSortingOrder = 30000;
void InstallDesktopDialogs();
void ShowDesktopDialog(const DialogRecord& dialog);

// ---- [Dynamic libraries] ------------------------------------------------------------------------

// A shared library opened at run time. Symbols are looked up on first use and remembered; a
// missing one fails only the call that wanted it, so a library of an older version still serves
// everything it has.
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary();

  // A path, or a file name (anything with a "/" or ".so") goes to the loader as it stands. A bare
  // name ("quillrun_lua") is tried as lib<name>.so in the program's folder, then through the
  // loader's own search.
  static Result<DynamicLibrary> Open(std::string_view nameOrPath);

  bool isOpen() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }

  Result<void*> Symbol(std::string_view name);
  // The symbol as a function pointer: lib.Function<int(int)>("qr_lua_version").
  template <class Fn>
  Result<Fn*> Function(std::string_view name) {
    auto s = Symbol(name);
    if (!s) return s.error();
    return reinterpret_cast<Fn*>(*s);
  }

 private:
  void Close();
  void* handle_ = nullptr;
  std::string path_;
  std::map<std::string, void*, std::less<>> symbols_;
};

}  // namespace engine
