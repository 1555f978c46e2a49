#pragma once
// Starting the real program from a test: a child process of the test program, its standard output
// and error written to a file, the audio on the null device, waited for to its exit.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The program the build made beside the tests.
std::string ProgramPath();

struct ProgramStartOptions {
  // Draws in an offscreen window: the video driver is the offscreen one, and a sanitized program
  // gets the settings the software GL driver needs (tests/support/test_main.cpp); its leak check
  // belongs to the headless runs.
  bool window = false;
  // When the test runs as root: the user (and group of the same number) the child drops to first.
  uid_t asUser = 0;
};

// Runs the program with `args` (without the program's own path), stdout and stderr to `output`;
// the exit code, or -1 when it did not exit normally.
int StartProgram(const std::vector<std::string>& args, const std::filesystem::path& output,
                 const ProgramStartOptions& options = {});

}  // namespace testsupport
