/*
 * Escapes each message once, then hands it line by line to the memory ring, stderr, an optional
 * file and the listeners. One static State holds the sinks, the listeners and the queue, with no
 * locking, so calls belong on one thread. Write is the way in: the outermost call delivers its own
 * line and then drains whatever listeners logged meanwhile, which keeps lines whole and in order.
 * OpenFile and CloseFile only swap the file sink; the other sinks work without it.
 */
#include "engine/log/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace engine {
namespace {

struct Pending {
  LogLevel level;
  std::string message;
};

struct State {
  std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
  Log::ListenerId next = 1;
  int stderrLevel = 1;
  int64_t (*frameSource)() = nullptr;
  std::FILE* file = nullptr;

  std::vector<std::string> ring;  // circular once full
  size_t ringCapacity = 512;
  // Stays 0 until the ring is full, which lets RecentLines use the same index arithmetic for a
  // partly filled ring.
  size_t ringHead = 0;  // index of the oldest line when full
  uint64_t lineCount = 0;

  bool dispatching = false;
  std::deque<Pending> queue;
};

State& S() {
  static State s;
  return s;
}

char LevelLetter(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return 'I';
    case LogLevel::Warning: return 'W';
    case LogLevel::Error: return 'E';
  }
  return '?';
}

// With capacity 3, the lines A, B, C, D leave the ring as D, B, C with ringHead at 1, so B is the
// oldest and the next to be overwritten.
void PushRing(State& s, const std::string& line) {
  if (s.ringCapacity == 0) return;
  if (s.ring.size() < s.ringCapacity) {
    s.ring.push_back(line);
  } else {
    s.ring[s.ringHead] = line;
    s.ringHead = (s.ringHead + 1) % s.ringCapacity;
  }
}

// Writes one already-escaped message to every sink.
void ToSinks(State& s, LogLevel level, std::string_view escaped) {
  int64_t frame = s.frameSource ? s.frameSource() : 0;
  std::string line = Log::FormatLine(frame, level, escaped);
  // Counted before the sinks filter or drop anything, so the count rises even with stderr silenced
  // and a ring capacity of 0.
  ++s.lineCount;
  PushRing(s, line);
  if (static_cast<int>(level) >= s.stderrLevel) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    // Flushed per line so a crash keeps everything up to the last call.
    std::fflush(s.file);
  }
}

void Deliver(State& s, LogLevel level, const std::string& escaped) {
  ToSinks(s, level, escaped);
  // Iterates over a copy, since a listener may add or remove listeners and so change the vector
  // under the loop.
  auto snapshot = s.listeners;
  for (auto& [id, fn] : snapshot) {
    try {
      fn(level, escaped);
    } catch (const std::exception& ex) {
      // Goes straight to the sinks, because Write would queue the report and call the failing
      // listener again with it. The exception text is foreign and needs escaping here.
      ToSinks(s, LogLevel::Error, EscapeControl(Format("Log listener {0} threw: {1}", id, ex.what())));
    } catch (...) {
      ToSinks(s, LogLevel::Error, Format("Log listener {0} threw a non-standard exception", id));
    }
  }
}

}  // namespace

// Frame 42 with a Warning "low" reads "42 W low". The 24 spare bytes cover the longest 64-bit
// number, the two spaces and the letter.
std::string Log::FormatLine(int64_t frame, LogLevel level, std::string_view message) {
  std::string line;
  line.reserve(message.size() + 24);
  AppendNumber(line, frame);
  line += ' ';
  line += LevelLetter(level);
  line += ' ';
  line += message;
  return line;
}

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = S();
  std::string escaped = EscapeControl(message);
  // Set while an outer Write is delivering, so this call comes from a listener. The message is
  // stored already escaped, but it gets its frame number only when the outer loop delivers it.
  if (s.dispatching) {
    s.queue.push_back({level, std::move(escaped)});
    return;
  }
  s.dispatching = true;
  Deliver(s, level, escaped);
  // Delivery can append to the queue again, so the front entry is moved out and popped before it
  // is delivered.
  while (!s.queue.empty()) {
    Pending p = std::move(s.queue.front());
    s.queue.pop_front();
    Deliver(s, p.level, p.message);
  }
  s.dispatching = false;
}

Log::ListenerId Log::AddListener(Listener listener) {
  auto& s = S();
  s.listeners.emplace_back(s.next, std::move(listener));
  return s.next++;
}

void Log::RemoveListener(ListenerId id) {
  auto& v = S().listeners;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == id) {
      v.erase(it);
      return;
    }
}

void Log::SetStderrLevel(int minimumLevel) { S().stderrLevel = minimumLevel; }
int Log::StderrLevel() { return S().stderrLevel; }

bool Log::OpenFile(const std::string& folder) {
  // Closing first means that a failure further down leaves no file sink, and logging goes on with
  // the others.
  CloseFile();
  if (folder.empty()) return true;
  // The log lives in the data folder and nowhere else: no link on the way is followed, a link at
  // the log's own name is replaced by a plain file (its target is never touched), and only plain
  // files rotate.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
    // Removes the link itself; create_directories below then makes a real folder in its place.
    if (S_ISLNK(st.st_mode) && ::unlink(folder.c_str()) != 0) return false;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(folder), ec);
  if (ec) return false;
  const std::string current = folder + "/quillrun.log";
  const std::string previous = folder + "/quillrun.log.1";
  if (::lstat(current.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      // Replaces an older plain ".1"; a folder there keeps it from rotating, and the log starts over.
      struct stat old {};
      if (::lstat(previous.c_str(), &old) != 0 || !S_ISDIR(old.st_mode))
        ::rename(current.c_str(), previous.c_str());
    } else if (!S_ISDIR(st.st_mode)) {
      if (::unlink(current.c_str()) != 0) return false;
    } else {
      return false;
    }
  }
  // O_TRUNC starts the log over when the rename above did not happen. O_NOFOLLOW makes the open
  // fail if the name has become a link since it was checked.
  const int fd = ::open(current.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode passed to open counts only for a newly created file, so fchmod sets it for one that
  // already existed.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return false;
  }
  // On success the FILE owns the descriptor and fclose closes it; until then each failure path has
  // to close it by hand.
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    return false;
  }
  S().file = f;
  return true;
}

void Log::CloseFile() {
  auto& s = S();
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
}

void Log::SetFrameSource(int64_t (*frameCount)()) { S().frameSource = frameCount; }

std::vector<std::string> Log::RecentLines() {
  auto& s = S();
  std::vector<std::string> out;
  out.reserve(s.ring.size());
  for (size_t i = 0; i < s.ring.size(); ++i) out.push_back(s.ring[(s.ringHead + i) % s.ring.size()]);
  return out;
}

void Log::SetRingCapacity(int capacity) {
  auto& s = S();
  // Unrolls the ring to oldest-first before resizing, so ringHead can restart at 0. Shrinking to 2
  // with lines A, B, C, D keeps C and D; zero or a negative capacity keeps nothing.
  std::vector<std::string> keep = RecentLines();
  size_t cap = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  if (keep.size() > cap) keep.erase(keep.begin(), keep.begin() + static_cast<std::ptrdiff_t>(keep.size() - cap));
  s.ring = std::move(keep);
  s.ringHead = 0;
  s.ringCapacity = cap;
}

void Log::ClearRing() {
  auto& s = S();
  s.ring.clear();
  s.ringHead = 0;
  s.lineCount = 0;
}

uint64_t Log::LineCount() { return S().lineCount; }

}  // namespace engine
