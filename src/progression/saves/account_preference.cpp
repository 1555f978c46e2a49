/*
 * Keeps one account id in the preference store and reads it back. StoreAccount writes decimal
 * text, but ReadStoredAccount also takes a non-negative integer entry, and it reports an unusable
 * value as an error instead of as the 0 that means no entry.
 */
#include "progression/saves/account_preference.h"

#include <charconv>
#include <climits>
#include <string>

#include "engine/prefs/prefs.h"
#include "engine/text/text.h"
#include "progression/saves/save_manager.h"

namespace saves {

bool ParseAccount(std::string_view text, uint64_t& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return false;
  // Checking each digit first leaves out untouched for text like "12x", where from_chars would
  // already have written 12.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The error code catches overflow: 18446744073709551616, one past the largest 64-bit value, is
  // refused.
  return ec == std::errc() && p == text.data() + text.size();
}

engine::Result<uint64_t> ReadStoredAccount() {
  const char* key = SaveManager::lastSteamIdKey;
  if (!engine::PlayerPrefs::HasKey(key)) return uint64_t{0};
  // GetString answers the default for a key that holds a number; a marker no text holds tells
  // the two apart.
  constexpr std::string_view kNotText = "\x01";
  const std::string text = engine::PlayerPrefs::GetString(key, kNotText);
  if (text == kNotText) {
    // The negative default sends an entry that can't be read as an integer into the error below.
    const int32_t number = engine::PlayerPrefs::GetInt(key, INT_MIN);
    if (number >= 0) return static_cast<uint64_t>(number);
    return engine::Result<uint64_t>::Fail("the stored value is not an account number");
  }
  uint64_t id = 0;
  if (!ParseAccount(text, id))
    return engine::Result<uint64_t>::Fail(engine::Format("\"{0}\" is not an account number", text));
  return id;
}

bool HasStoredAccount() { return engine::PlayerPrefs::HasKey(SaveManager::lastSteamIdKey); }

void StoreAccount(uint64_t id) { engine::PlayerPrefs::SetString(SaveManager::lastSteamIdKey, engine::Format("{0}", id)); }

}  // namespace saves
