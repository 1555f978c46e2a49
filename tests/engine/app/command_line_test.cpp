/*
 * Turns lists of command-line words into AppOptions and checks either the resulting fields or the
 * exact error text. Most tests go through the Parse helper and table rows, and those that need an
 * extras file write it to a temporary folder first. Parsing only fills in a value;
 * ApplyPlatformOptions is the separate step that creates folders and changes process-wide state,
 * so the test that calls it puts that state back. The platform constant and the loading of shared
 * libraries are checked here as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/io/io.h"
#include "engine/log/log.h"
#include "support/temp_folder.h"

namespace {

using engine::AppOptions;
using engine::LogLevelOption;
using engine::ParseCommandLine;
using testsupport::TempFolder;

// Puts a program name in front, as a real argv has one, so the words under test start at index 1.
// The pointers refer to the strings in args, which live until the call returns. No null pointer
// ends the array; the parser has to go by the count.
engine::Result<AppOptions> Parse(std::vector<std::string> args) {
  std::vector<const char*> argv = {"quillrun"};
  for (const auto& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, Defaults) {
  auto o = Parse({});
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->headless);
  // Since --frames accepts only 0 or more, -1 cannot be typed by a user and so marks that no frame
  // count was given.
  EXPECT_EQ(o->frames, -1);
  // Exact equality works because both sides are the same double division.
  EXPECT_EQ(o->dt, 1.0 / 60.0);
  // No seed is a state of its own, distinct from a seed of 0.
  EXPECT_FALSE(o->seed);
  EXPECT_EQ(o->width, 1280);
  EXPECT_EQ(o->height, 720);
  EXPECT_EQ(o->logLevel, LogLevelOption::Warning);
  EXPECT_FALSE(o->safeArea);
  EXPECT_EQ(o->packageName, "com.quillrun.nativeport");
  EXPECT_EQ(o->extras.size(), 0u);
}

TEST(CommandLine, AcceptedFlags) {
  struct Row {
    std::vector<std::string> args;
    std::function<bool(const AppOptions&)> check;
  };
  // A value may follow its flag as the next word or after an equals sign, and a repeated flag
  // keeps its last value, so "--frames 1 --frames 2" gives 2. The word after --test-run is
  // optional: "Forest" is accepted there, while a following "--test-weapons" is still read as a
  // flag. --test-weapons may come before --test-run, so that dependency can only be judged once
  // all words are read. Weapon lists keep their order, case and duplicates.
  const Row rows[] = {
      {{"--headless", "--frames", "120"}, [](auto& o) { return o.headless && o.frames == 120; }},
      {{"--frames=0"}, [](auto& o) { return o.frames == 0; }},
      {{"--dt", "0.02"}, [](auto& o) { return o.dt == 0.02; }},
      {{"--dt", "1e-3"}, [](auto& o) { return o.dt == 0.001; }},
      {{"--seed", "-5"}, [](auto& o) { return o.seed == -5; }},
      {{"--seed", "2147483647"}, [](auto& o) { return o.seed == 2147483647; }},
      {{"--data-dir", "/tmp/x y"}, [](auto& o) { return o.dataDir == "/tmp/x y"; }},
      {{"--width", "800", "--height", "600", "--fullscreen"},
       [](auto& o) { return o.width == 800 && o.height == 600 && o.fullscreen; }},
      {{"--screenshot", "out.png"}, [](auto& o) { return o.screenshot == "out.png"; }},
      {{"--log-level", "none"}, [](auto& o) { return o.logLevel == LogLevelOption::None; }},
      {{"--log-level", "Info"}, [](auto& o) { return o.logLevel == LogLevelOption::Info; }},
      {{"--safe-area", "0,48,1280,624"},
       [](auto& o) { return o.safeArea && o.safeArea->y == 48 && o.safeArea->width == 1280 && o.safeArea->height == 624; }},
      {{"--package", "com.quillrun.nativeport.test"}, [](auto& o) { return o.packageName == "com.quillrun.nativeport.test"; }},
      {{"--content", "c"}, [](auto& o) { return o.contentDir == "c"; }},
      {{"--help"}, [](auto& o) { return o.help; }},
      {{"--frames", "1", "--frames", "2"}, [](auto& o) { return o.frames == 2; }},
      {{"--test-run", "--test-weapons", "Axe"},
       [](auto& o) { return o.testRun && o.testWeapons == std::vector<std::string>{"Axe"}; }},
      {{"--test-weapons=bow,Axe,bow", "--test-run", "Forest"},
       [](auto& o) { return o.testRun && o.testWeapons == std::vector<std::string>{"bow", "Axe", "bow"}; }},
      {{"--test-run", "--test-items", "zorver,GloveBlood:3"},
       [](auto& o) {
         // An item without a count gets 1, so "zorver,GloveBlood:3" becomes zorver 1 and
         // GloveBlood 3.
         return o.testItems == std::vector<engine::TestItemOption>{{"zorver", 1}, {"GloveBlood", 3}};
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    auto o = Parse(r.args);
    // Stops before the dereference below when parsing failed, and shows the parser's message.
    ASSERT_TRUE(o) << o.message();
    EXPECT_TRUE(r.check(*o));
  }
}

TEST(CommandLine, ExtrasFromFlagsKeepTheirOrder) {
  // Each typed flag takes the next two words as key and value, whatever they look like. That is
  // how "-0.5" and "-3" pass as values, and why the word after quillrun_flag is swallowed even
  // though it spells a flag.
  auto o = Parse({"--ez", "quillrun_zapbar_probe", "TRUE", "--ei", "quillrun_wave", "12", "--ef", "quillrun_speed",
                  "-0.5", "--es", "quillrun_spawn_character", "Doda Ve Vove", "--es", "quillrun_flag", "--headless",
                  "--ei", "quillrun_n", "-3", "--ei", "quillrun_n", "4"});
  ASSERT_TRUE(o) << o.message();
  const auto& x = o->extras;
  EXPECT_TRUE(x.GetBooleanExtra("quillrun_zapbar_probe", false));
  // The fallbacks differ from the expected values here and below, so an extra that was lost or
  // stored under another type cannot pass by luck.
  EXPECT_EQ(x.GetIntExtra("quillrun_wave", 9), 12);
  EXPECT_EQ(x.GetFloatExtra("quillrun_speed", 2.5f), -0.5f);
  EXPECT_EQ(x.GetStringExtra("quillrun_spawn_character"), "Doda Ve Vove");
  EXPECT_EQ(x.GetStringExtra("quillrun_flag"), "--headless") << "an extra's value is taken as it stands";
  EXPECT_FALSE(o->headless);
  // The key was given twice, first -3 and then 4; the later value replaces the earlier one.
  EXPECT_EQ(x.GetIntExtra("quillrun_n", 0), 4);
}

TEST(CommandLine, ExtrasFilesMixWithFlags) {
  TempFolder dir;
  engine::PosixFileSystem fs;
  // A file line is the flag's name without dashes, then key and value. Lines starting with # are
  // skipped.
  ASSERT_TRUE(fs.WriteAll(dir / "probe.extras", "# probes\nez quillrun_desert_probe true\nei quillrun_wave 3\n"));
  // The file is read at its place among the flags: quillrun_wave is first 1, then 3 from the file,
  // and the flag after the file still adds its own key.
  auto o = Parse({"--ei", "quillrun_wave", "1", "--extras", dir / "probe.extras", "--es", "quillrun_after", "x"});
  ASSERT_TRUE(o) << o.message();
  EXPECT_TRUE(o->extras.GetBooleanExtra("quillrun_desert_probe", false));
  EXPECT_EQ(o->extras.GetIntExtra("quillrun_wave", 0), 3) << "the file came after the flag";
  EXPECT_EQ(o->extras.GetStringExtra("quillrun_after"), "x");
}

// The whole message is compared, since it is what the user reads. A change of wording in the
// parser must be repeated in these rows.
TEST(CommandLine, ErrorsAreOneLine) {
  TempFolder dir;
  engine::PosixFileSystem fs;
  // The faulty entry is on the third line, after a blank one. The expected ":3:" therefore proves
  // that blank lines are counted, as the ":2:" for typed.extras does for comment lines.
  ASSERT_TRUE(fs.WriteAll(dir / "bad.extras", "ez a true\n\nez b\n"));
  const std::string badFile = dir / "bad.extras";
  const std::string kItemsWant =
      "--test-items needs item names separated by commas, each with an optional whole count above 0 (K:N), got ";
  ASSERT_TRUE(fs.WriteAll(dir / "typed.extras", "# a typo\nef quillrun_speed 1,5\n"));
  const std::string typedFile = dir / "typed.extras";
  // One byte over the limit: 1048576 + 1 = 1048577 bytes, all of them comment, so only the size
  // can be at fault.
  ASSERT_TRUE(fs.WriteAll(dir / "big.extras", std::string((1 << 20) + 1, '#')));
  const std::string bigFile = dir / "big.extras";
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  // Some rows differ only slightly but take different paths. "--frames" alone has no value at all,
  // while "--frames=" has an empty one, which is then rejected as a number. "99999999999" is all
  // digits but does not fit in 32 bits, and it gets the same message as a word. "0,0,100" fails on
  // the number of parts, "0,0,0,50" on the range of its width. Flags are case-sensitive, and there
  // is no short form "-h".
  const Row rows[] = {
      {{"--bogus"}, "Unknown flag \"--bogus\" (see --help)"},
      {{"-h"}, "Unknown flag \"-h\" (see --help)"},
      {{"--Headless"}, "Unknown flag \"--Headless\" (see --help)"},
      {{"headless"}, "Unexpected argument \"headless\" (see --help)"},
      {{"--frames"}, "--frames needs a value (N)"},
      {{"--frames", "ten"}, "--frames needs a whole number of 0 or more, got \"ten\""},
      {{"--frames", "-1"}, "--frames needs a whole number of 0 or more, got \"-1\""},
      {{"--frames", "99999999999"}, "--frames needs a whole number of 0 or more, got \"99999999999\""},
      {{"--frames="}, "--frames needs a whole number of 0 or more, got \"\""},
      {{"--dt", "0"}, "--dt needs a number of seconds above 0, got \"0\""},
      {{"--dt", "inf"}, "--dt needs a number of seconds above 0, got \"inf\""},
      {{"--dt", "1/60"}, "--dt needs a number of seconds above 0, got \"1/60\""},
      {{"--seed", "1.5"}, "--seed needs a whole number, got \"1.5\""},
      {{"--width", "0"}, "--width needs a whole number of pixels above 0, got \"0\""},
      {{"--height", "720px"}, "--height needs a whole number of pixels above 0, got \"720px\""},
      {{"--log-level", "debug"}, "--log-level needs info, warning, error or none, got \"debug\""},
      {{"--safe-area", "0,0,100"}, "--safe-area needs X,Y,W,H in whole pixels, got \"0,0,100\""},
      {{"--safe-area", "0,0,100,50,1"}, "--safe-area needs X,Y,W,H in whole pixels, got \"0,0,100,50,1\""},
      {{"--safe-area", "0,0,0,50"}, "--safe-area needs X,Y of 0 or more and W,H above 0, got \"0,0,0,50\""},
      {{"--data-dir", ""}, "--data-dir needs a non-empty value, got \"\""},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--ez"}, "--ez needs a key and a value"},
      {{"--ei", "quillrun_wave"}, "--ei quillrun_wave needs a value"},
      {{"--extras"}, "--extras needs a value (FILE)"},
      {{"--extras", badFile}, badFile + ":3: missing value: \"ez b\""},
      {{"--ez", "k", "maybe"}, "--ez k needs true or false, got \"maybe\""},
      {{"--ei", "k", "1.5"}, "--ei k needs a whole number, got \"1.5\""},
      {{"--ei", "k", "99999999999"}, "--ei k needs a whole number, got \"99999999999\""},
      {{"--ef", "k", "nan"}, "--ef k needs a finite number, got \"nan\""},
      {{"--extras", typedFile}, typedFile + ":2: the value is not a finite number: \"ef quillrun_speed 1,5\""},
      {{"--extras", bigFile}, "Cannot read extras file: Could not read " + bigFile + ": larger than 1048576 bytes"},
      {{"--test-weapons", "Axe"}, "--test-weapons needs --test-run"},
      {{"--test-run", "--test-weapons"}, "--test-weapons needs a value (K1,K2)"},
      {{"--test-run", "--test-weapons", "Axe,,Bow"}, "--test-weapons needs weapon names separated by commas, got \"Axe,,Bow\""},
      {{"--test-run", "--test-weapons", "Axe,"}, "--test-weapons needs weapon names separated by commas, got \"Axe,\""},
      {{"--test-run", "--test-weapons="}, "--test-weapons needs weapon names separated by commas, got \"\""},
      {{"--test-items", "Zorver"}, "--test-items needs --test-run"},
      {{"--test-run", "--test-items", "Zorver:0"}, kItemsWant + "\"Zorver:0\""},
      {{"--test-run", "--test-items", "Zorver:x"}, kItemsWant + "\"Zorver:x\""},
      {{"--test-run", "--test-items", "Zorver:1.5"}, kItemsWant + "\"Zorver:1.5\""},
      {{"--test-run", "--test-items", "Zorver,,Snek"}, kItemsWant + "\"Zorver,,Snek\""},
      {{"--test-run", "--test-items", ":2"}, kItemsWant + "\":2\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    auto o = Parse(r.args);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.message(), r.message);
    // Guards the one-line rule directly, even for a row whose expected text might one day contain
    // a line break.
    EXPECT_EQ(o.message().find('\n'), std::string::npos);
  }
  auto missing = Parse({"--extras", dir / "none.extras"});
  ASSERT_FALSE(missing);
  // Only the start of the message and the path are fixed here, because the reason in between comes
  // from the failed read. A result of 0 from rfind with start 0 means that the message begins with
  // this text.
  EXPECT_EQ(missing.message().rfind("Cannot read extras file: ", 0), 0u) << missing.message();
  EXPECT_NE(missing.message().find(dir / "none.extras"), std::string::npos);
}

TEST(CommandLine, ParsingWritesNothingAndApplyingSetsUpThePlatform) {
  TempFolder dir;
  const std::string data = dir / "data";
  // The data folder comes before the unknown flag, so a parser that acted on each flag as it met
  // it would already have created the folder.
  auto bad = Parse({"--data-dir", data, "--bogus"});
  ASSERT_FALSE(bad);
  auto o = Parse({"--data-dir", data, "--package", "com.quillrun.nativeport.test", "--ez", "quillrun_x_probe", "true",
                  "--log-level", "error"});
  ASSERT_TRUE(o);
  engine::PosixFileSystem fs;
  EXPECT_FALSE(fs.Exists(data)) << "parsing never touches the data folder";

  // Applying the options replaces the process-wide folders. They are kept here and put back at the
  // end.
  const auto savedFolders = engine::CurrentAppFolders();
  // This is the step with effects: it creates the folder, points the app folders at it, and hands
  // package name and extras to the bridge.
  ASSERT_TRUE(engine::ApplyPlatformOptions(*o));
  EXPECT_TRUE(fs.IsDirectory(data + "/files"));
  EXPECT_EQ(engine::CurrentAppFolders().files, data + "/files");
  auto& bridge = engine::PlatformBridge::Instance();
  EXPECT_EQ(*bridge.GetPackageName(), "com.quillrun.nativeport.test");
  EXPECT_EQ(*bridge.GetCacheDir(), data + "/cache");
  EXPECT_TRUE(*bridge.GetBooleanExtra("quillrun_x_probe", false));

  // Log level, bridge, extras and folders are shared by the whole process. Left as they are, they
  // would leak this test's package name, its extra and a deleted temporary folder into later
  // tests.
  engine::Log::SetStderrLevel(1);
  bridge.Reset();
  engine::LaunchExtras::Instance().Clear();
  engine::SetAppFolders(savedFolders);
}

TEST(CommandLine, UsageListsEveryFlag) {
  const std::string usage = engine::UsageText();
  for (const char* flag : {"--headless", "--frames", "--dt", "--seed", "--data-dir", "--width", "--height", "--fullscreen",
                           "--screenshot", "--log-level", "--safe-area", "--package", "--content", "--ez", "--ei", "--ef",
                           "--es", "--extras", "--help"})
    EXPECT_NE(usage.find(std::string(flag) + " "), std::string::npos) << flag;
}

TEST(Platform, ReportsAndroid) {
  EXPECT_EQ(engine::kRuntimePlatform, engine::RuntimePlatform::Android);
  // The number is fixed as well as the name, so reordering the enum cannot shift it unnoticed.
  EXPECT_EQ(engine::EnumUnderlying(engine::RuntimePlatform::Android), 11);
}

// A lookup that fails returns an error for that symbol alone; the library stays open and the next
// lookup works. Moving the library hands over the open state, and lookups on the emptied object
// fail instead of using a handle it no longer has.
TEST(DynamicLibrary, ResolvesOnFirstUseAndMissingSymbolsFailAlone) {
  auto lib = engine::DynamicLibrary::Open("libm.so.6");
  ASSERT_TRUE(lib) << lib.message();
  auto missing = lib->Function<int(int)>("quillrun_no_such_symbol");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.message().find("quillrun_no_such_symbol"), std::string::npos);
  auto cosine = lib->Function<double(double)>("cos");
  ASSERT_TRUE(cosine) << cosine.message();
  EXPECT_EQ((*cosine)(0.0), 1.0);
  // The typed lookup and the raw one must give the same address.
  EXPECT_EQ(*lib->Symbol("cos"), reinterpret_cast<void*>(*cosine));

  engine::DynamicLibrary moved = std::move(*lib);
  EXPECT_TRUE(moved.isOpen());
  EXPECT_FALSE(lib->isOpen());
  EXPECT_FALSE(lib->Symbol("cos"));

  // A bare name is completed to lib<name>.so before loading, and the error shows the completed
  // name. "libm.so.6" above is already a full file name.
  auto none = engine::DynamicLibrary::Open("quillrun_no_such_library");
  ASSERT_FALSE(none);
  EXPECT_NE(none.message().find("libquillrun_no_such_library.so"), std::string::npos) << none.message();
  EXPECT_FALSE(engine::DynamicLibrary::Open("/nonexistent/libx.so"));
}

}  // namespace

namespace {

TEST(CommandLine, AnExtrasFileOfExactlyOneMebibyteReads) {
  TempFolder dir;
  engine::PosixFileSystem fs;
  // The counterpart of the file one byte too large above: the entry takes 19 bytes and 1048557
  // comment characters fill it up to exactly 1048576. The last line has no line break, which must
  // not matter either.
  std::string text = "ei quillrun_wave 4\n";
  text += std::string((1 << 20) - text.size(), '#');
  ASSERT_TRUE(fs.WriteAll(dir / "full.extras", text));
  auto o = Parse({"--extras", dir / "full.extras"});
  ASSERT_TRUE(o) << o.message();
  EXPECT_EQ(o->extras.GetIntExtra("quillrun_wave", 0), 4);
}

}  // namespace
