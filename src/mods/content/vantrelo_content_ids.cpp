/*
 * Joins a kind, a package id and a content id into one text, hashes it, and packs the start of the
 * digest into a 32-bit number. Valid's alphabet has no slash, so the two ids cannot run into each
 * other.
 */
#include "mods/content/vantrelo_content_ids.h"

#include <array>
#include <stdexcept>
#include <string>

#include "engine/crypto/crypto.h"

namespace {

bool IsLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

bool VantreloContentIds::Valid(std::string_view id) {
  if (id.empty() || id.size() > 64 || !IsLowerOrDigit(id[0])) return false;
  for (char c : id)
    if (!IsLowerOrDigit(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

int32_t VantreloContentIds::Make(std::string_view kind, std::string_view packageId, std::string_view contentId) {
  if (!Valid(packageId) || !Valid(contentId))
    throw std::invalid_argument("Content IDs require lowercase ASCII letters, digits, dot, underscore or hyphen");
  // Part of the hashed text, so changing it or the order of the parts changes every id.
  std::string text = "vantrelo/v1/";
  text += kind;
  text += '/';
  text += packageId;
  text += '/';
  text += contentId;
  engine::Sha256 sha;
  sha.Update(std::string_view(text));
  std::array<uint8_t, 32> h = sha.Finish();
  // Keeps 28 digest bits: first bytes AB CD EF 01 give 0x4BCDEF01.
  uint32_t id = static_cast<uint32_t>(kBase) | (static_cast<uint32_t>(h[0] & 0x0F) << 24) |
                (static_cast<uint32_t>(h[1]) << 16) | (static_cast<uint32_t>(h[2]) << 8) | static_cast<uint32_t>(h[3]);
  return static_cast<int32_t>(id);
}

int32_t VantreloContentIds::Character(std::string_view p, std::string_view c) { return Make("character", p, c); }
int32_t VantreloContentIds::Weapon(std::string_view p, std::string_view c) { return Make("weapon", p, c); }
int32_t VantreloContentIds::Item(std::string_view p, std::string_view c) { return Make("item", p, c); }
int32_t VantreloContentIds::Map(std::string_view p, std::string_view c) { return Make("map", p, c); }
