#pragma once
// A logging hook that drops what it is given: the messages sent through it (from the enemy
// manager, the tome utility, the hoarder passive and a summoner) are never written anywhere. Use
// engine::Log for anything that must reach the log.
#include <string_view>

namespace engine {
class Object;
}

class MyLogger {
 public:
  static void Log(std::string_view text, const engine::Object* context = nullptr) { Drop(text, context); }
  static void LogInBuild(std::string_view text, const engine::Object* context = nullptr) { Drop(text, context); }
  static void LogError(std::string_view text, const engine::Object* context = nullptr) { Drop(text, context); }
  static void LogErrorInBuild(std::string_view text, const engine::Object* context = nullptr) { Drop(text, context); }

 private:
  static void Drop(std::string_view, const engine::Object*) {}
};
