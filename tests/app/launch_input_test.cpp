// The real program against launch input that is not what it seems: a FIFO (or socket, or device)
// named as a launch file, a dangling link at the log's place, and a hang-up signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/io.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Finished {
  int code = -1;  // the exit code, -1 when it did not exit on its own
  double seconds = 0;
};

class LaunchInput : public ::testing::Test {
 protected:
  void SetUp() override {
    program = engine::ExecutableFolder() + "/../quillrun";
    ASSERT_TRUE(fs::exists(program)) << program;
  }

  // Starts the program with `args`, output to out.txt; killed after `limit` seconds.
  Finished Run(const std::vector<std::string>& args, double limit) {
    const auto start = Clock::now();
    const pid_t child = Spawn(args);
    Finished f;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::duration<double>(Clock::now() - start).count() > limit) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return f;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    f.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
  }

  pid_t Spawn(const std::vector<std::string>& args) {
    const std::string out = dir / "out.txt";
    const pid_t child = ::fork();
    if (child == 0) {
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      FILE* f = std::fopen(out.c_str(), "wb");
      if (f) {
        ::dup2(::fileno(f), 1);
        ::dup2(::fileno(f), 2);
      }
      ::setenv("ALSOFT_DRIVERS", "null", 1);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    return child;
  }

  std::string Output() { return ReadFile(dir / "out.txt"); }

  testsupport::TempFolder dir;
  std::string program;
};

// Every file flag refuses a FIFO at once, with one line and the usage code, and makes nothing.
TEST_F(LaunchInput, AFifoForAnyFileFlagIsRefusedAtOnce) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* flag : {"--extras", "--input-script", "--content"}) {
    SCOPED_TRACE(flag);
    const std::string data = dir / "data";
    // A program that opened the FIFO would wait on it for ever and be killed at the limit, so the
    // usage code itself says it was refused without opening it (the limit leaves room for a slow,
    // instrumented start on a busy machine).
    const Finished f = Run({"--headless", "--frames", "1", "--data-dir", data, flag, fifo}, 60.0);
    EXPECT_EQ(f.code, 2) << Output();
    const std::string out = Output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find(fifo), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(data)) << "the data folder was made";
  }
}

// A dangling link where the log goes: the log becomes a plain, private file in the data folder
// and nothing appears at the link's target.
TEST_F(LaunchInput, ALinkAtTheLogsPlaceWritesNothingOutside) {
  const std::string data = dir / "data";
  const std::string outside = dir / "outside.log";
  fs::create_directories(data + "/logs");
  fs::create_symlink(outside, data + "/logs/quillrun.log");
  const Finished f = Run({"--headless", "--frames", "5", "--data-dir", data}, 60.0);
  ASSERT_EQ(f.code, 0) << Output();
  EXPECT_FALSE(fs::exists(outside)) << "the log followed the link";
  const fs::path log = data + "/logs/quillrun.log";
  EXPECT_FALSE(fs::is_symlink(log));
  ASSERT_TRUE(fs::is_regular_file(log));
  EXPECT_NE(ReadFile(log).find("quillrun stopped after"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A hang-up quits as SIGTERM does: the frame loop ends, the quit save runs and the exit is clean.
TEST_F(LaunchInput, HangUpQuitsWithTheQuitSave) {
  const std::string data = dir / "data";
  const pid_t child = Spawn({"--headless", "--data-dir", data});
  const fs::path log = data + "/logs/quillrun.log";
  // The main menu's scene is up once its mods menu says so; the frame loop follows a few frames on.
  bool running = false;
  for (int i = 0; i < 1200 && !running; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running = ReadFile(log).find("Mods menu initialized") != std::string::npos;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(child, SIGHUP);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(running) << ReadFile(log);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
  EXPECT_NE(ReadFile(log).find("quillrun stopped after"), std::string::npos);
}

// A spawn character the game does not know is said once, by name, however many stages spawn.
TEST_F(LaunchInput, AnUnknownSpawnCharacterIsWarnedAboutOnce) {
  const std::string data = dir / "data";
  const Finished f = Run({"--headless", "--frames", "300", "--data-dir", data, "--test-run", "Forest", "--es",
                          "quillrun_spawn_character", "Nobody"},
                         60.0);
  ASSERT_EQ(f.code, 0) << Output();
  const std::string log = ReadFile(data + "/logs/quillrun.log");
  const std::string line = "Unknown quillrun_spawn_character \"Nobody\"";
  const std::size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "said more than once";
}

}  // namespace
