#pragma once
// The chat box's text helpers. This edition has no chat: the name and embedding helpers give no
// text, and sanitizing leaves a text as it is.
#include <cstdint>
#include <optional>
#include <string>

struct ChatboxUtility {
  static std::optional<std::string> ColorPlayerName(uint64_t steamId) {
    (void)steamId;
    return std::nullopt;
  }
  static std::optional<std::string> SanitizePlayerName(const std::string& name) {
    (void)name;
    return std::nullopt;
  }
  static std::optional<std::string> RemoveRichEmbedding(const std::string& text) {
    (void)text;
    return std::nullopt;
  }
  static std::string SanitizeString(const std::string& input) { return input; }
};
