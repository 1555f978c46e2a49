#pragma once
// Stable ids for content-package records: derived from the package id and the content's own id
// with SHA-256, in 0x40000000..0x4FFFFFFF, where no built-in value of the four kinds lives. The id
// depends on nothing but the texts, so saves keep pointing at the same content on every start.
#include <cstdint>
#include <string_view>

class VantreloContentIds {
 public:
  static constexpr int32_t kBase = 0x40000000;

  // Each throws std::invalid_argument "Content IDs require lowercase ASCII letters, digits, dot,
  // underscore or hyphen" for a key that breaks the rule.
  static int32_t Character(std::string_view packageId, std::string_view contentId);
  static int32_t Weapon(std::string_view packageId, std::string_view contentId);
  static int32_t Item(std::string_view packageId, std::string_view contentId);
  static int32_t Map(std::string_view packageId, std::string_view contentId);
  static int32_t Make(std::string_view kind, std::string_view packageId, std::string_view contentId);

  // 1 to 64 characters of a-z, 0-9, '.', '_' or '-', beginning with a letter or digit.
  static bool Valid(std::string_view id);
};
