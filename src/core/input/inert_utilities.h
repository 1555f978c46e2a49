#pragma once
// Utility classes of the code base that nothing calls and that hold no state. They answer
// "nothing" (an empty optional) or false, so a caller written against them keeps working.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/core.h"

class CustomInput {};

class ChatUtility {
 public:
  static std::optional<std::string> SanitizePlayerName(std::string_view) { return std::nullopt; }
  static std::optional<std::string> SanitizeString(std::string_view) { return std::nullopt; }
  static std::optional<std::string> RemoveRichEmbedding(std::string_view) { return std::nullopt; }
};

class EnemyUtility {};

class ExplorerUtility : public engine::Component {
 public:
  static void OpenInFileExplorer(std::string_view) {}
  static void OpenFileInExplorerNew(std::string_view) {}
  static std::optional<std::string> NormalizeFilePath(std::string_view) { return std::nullopt; }
  static bool IsWindows() { return false; }
  static bool IsOSX() { return false; }
  static bool IsLinux() { return false; }
};
