#pragma once
// The scene the program loads at start-up: the persistent root object with its configured
// references (save manager, data registry and its content folder, platform-service manager) and the
// input and UI event-system objects it switches on.
#include <string>

inline constexpr const char* kBootScene = "Boot";

void RegisterBootScene(const std::string& contentDir);
