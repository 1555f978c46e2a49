#pragma once
// Three levels, one line per call. Lines read "<frame> <I|W|E> <message>" (no wall-clock stamp, so
// headless runs log identically); control characters in messages are escaped.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

  // Listeners hear (level, message) synchronously, in subscription order. A line logged from
  // inside a listener is queued and delivered after the current one.
  static ListenerId AddListener(Listener listener);
  static void RemoveListener(ListenerId id);

  // stderr shows lines at or above this level; None silences it. Default: Warning.
  static void SetStderrLevel(int minimumLevel);  // 0 info, 1 warning, 2 error, 3 none
  // Opens <folder>/quillrun.log (the previous file is kept as quillrun.log.1). Empty closes it.
  static bool OpenFile(const std::string& folder);
  static void CloseFile();
  // The frame number printed at the start of each line.
  static void SetFrameSource(int64_t (*frameCount)());

 private:
  template <class... A>
  static void Emit(LogLevel level, std::string_view format, const A&... args) {
    if constexpr (sizeof...(A) == 0) Write(level, format);
    else Write(level, Format(format, args...));
  }
};

}  // namespace engine
