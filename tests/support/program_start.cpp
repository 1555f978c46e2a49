/*
 * Runs the built program as a forked child and blocks until it ends. Arguments and environment
 * text are prepared in the parent; the child redirects its output, drops its user if asked, sets
 * its environment and then execs. Exit code 120 means the user drop failed and 121 that the exec
 * did.
 */
#include "support/program_start.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/build_paths.h"

namespace testsupport {

std::string ProgramPath() {
  return std::string(QUILLRUN_BINARY_DIR) + "/quillrun";
}

int StartProgram(const std::vector<std::string>& args, const std::filesystem::path& output,
                 const ProgramStartOptions& options) {
  const std::string program = ProgramPath();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Made before the fork: the child only sets it.
  const char* inherited = std::getenv("ASAN_OPTIONS");
  const std::string asan = std::string(inherited ? inherited : "") +
                           ":detect_leaks=0:intercept_tls_get_addr=0:alloc_dealloc_mismatch=0";
  const pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    // The group goes first, because after setuid the child may no longer change it.
    if (options.asUser != 0 && (::setgid(options.asUser) != 0 || ::setuid(options.asUser) != 0)) ::_exit(120);
    if (options.window) {
      ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(121);
  }
  int status = 0;
  // A child killed by a signal fails WIFEXITED, so it gives -1 like a failed fork.
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

}  // namespace testsupport
