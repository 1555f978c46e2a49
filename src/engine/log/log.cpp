// Placeholder sinks: stderr and listeners. The full log (file sink, ring, escaping) replaces this.
#include "engine/log/log.h"

#include <cstdio>
#include <vector>

namespace engine {
namespace {
struct State {
  std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
  Log::ListenerId next = 1;
  int stderrLevel = 1;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = S();
  if (static_cast<int>(level) >= s.stderrLevel)
    std::fprintf(stderr, "%c %.*s\n", "IWE"[static_cast<int>(level)], static_cast<int>(message.size()),
                 message.data());
  auto copy = s.listeners;
  for (auto& [id, fn] : copy) fn(level, message);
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
bool Log::OpenFile(const std::string&) { return true; }
void Log::CloseFile() {}
void Log::SetFrameSource(int64_t (*)()) {}

}  // namespace engine
