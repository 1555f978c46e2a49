#pragma once
// Three levels, one line per call. Lines read "<frame> <I|W|E> <message>" (no wall-clock stamp, so
// headless runs log identically); control characters in messages are escaped, so a message can
// never forge a second line.
//
// Sinks: stderr (filtered by level), <folder>/quillrun.log (the previous run's file is kept as
// quillrun.log.1), and an in-memory ring of the last lines for tests and probes. Listeners hear
// every line whatever the stderr level.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/text.h"

namespace engine {

enum class LogLevel : uint8_t { Info = 0, Warning = 1, Error = 2 };

class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view message)>;
  using ListenerId = uint64_t;

  // With arguments the message is a composite format; without, it is written verbatim.
  template <class... A>
  static void Info(std::string_view format, const A&... args) {
    Emit(LogLevel::Info, format, args...);
  }
  template <class... A>
  static void Warning(std::string_view format, const A&... args) {
    Emit(LogLevel::Warning, format, args...);
  }
  template <class... A>
  static void Error(std::string_view format, const A&... args) {
    Emit(LogLevel::Error, format, args...);
  }

  static void Write(LogLevel level, std::string_view message);

  // Listeners hear (level, escaped message) synchronously, in subscription order. A line logged
  // from inside a listener is queued and written (to sinks and listeners) after the current one.
  // A listener removed during a line still hears that line. A listener that throws is reported on
  // the sinks, not to the listeners.
  static ListenerId AddListener(Listener listener);
  static void RemoveListener(ListenerId id);

  // stderr shows lines at or above this level; 3 silences it. Default: Warning.
  static void SetStderrLevel(int minimumLevel);  // 0 info, 1 warning, 2 error, 3 none
  static int StderrLevel();
  // Opens <folder>/quillrun.log (0600), creating the folder; an existing plain file is first renamed
  // to quillrun.log.1 (replacing the older one). Links are never followed: a link at the folder's
  // or the log's name is replaced, its target untouched. Empty closes the file. False when it
  // cannot open.
  static bool OpenFile(const std::string& folder);
  static void CloseFile();
  // The frame number printed at the start of each line; null prints 0.
  static void SetFrameSource(int64_t (*frameCount)());

  // The in-memory ring: the last `capacity` full lines, oldest first. Default capacity 512.
  static std::vector<std::string> RecentLines();
  static void SetRingCapacity(int capacity);
  static void ClearRing();
  // Full lines written since start (or since ClearRing), for probes that wait for a new line.
  static uint64_t LineCount();

  // The full line text for a message, as the sinks write it (without the newline).
  static std::string FormatLine(int64_t frame, LogLevel level, std::string_view message);

 private:
  template <class... A>
  static void Emit(LogLevel level, std::string_view format, const A&... args) {
    if constexpr (sizeof...(A) == 0) Write(level, format);
    else Write(level, Format(format, args...));
  }
};

}  // namespace engine
