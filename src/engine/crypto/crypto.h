#pragma once
// AES-256-CBC with PKCS#7 padding, Base64, SHA-256 and OS randomness.
//
// The save key and IV are not in the code: they live in a key file installed beside the program
// (save.key) that LoadGameKeys reads at start-up. A fixed IV without a MAC is obfuscation, not
// protection. Key material travels as SecretBytes, which cannot be formatted or logged.
//
// Index: [Secrets] [AES] [Base64] [SHA-256] [Randomness]
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace engine {

// ---- [Secrets] ----------------------------------------------------------------------------------

// Key material. Wiped when destroyed; has no text form on purpose (formatting one fails to build).
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  SecretBytes(const SecretBytes&) = default;
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
  SecretBytes& operator=(const SecretBytes& other);
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes();

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  void Wipe();
  std::vector<uint8_t> bytes_;
};

std::string ToDisplayString(const SecretBytes&) = delete;

inline constexpr std::size_t kAesKeySize = 32;
inline constexpr std::size_t kAesIvSize = 16;

struct KeyPair {
  SecretBytes key;  // 32 bytes
  SecretBytes iv;   // 16 bytes
};

// The key file: "key=<64 hex digits>" and "iv=<32 hex digits>" lines, "#" comments and blank lines.
// Errors name the file (and line) and what is wrong, never the key material.
Result<KeyPair> ParseKeyFile(std::string_view text, std::string_view source);
// Reads through the current file system.
Result<KeyPair> LoadKeyFile(const std::string& path);

// The file name beside the program.
inline constexpr std::string_view kKeyFileName = "save.key";
// The game's save keys: <program folder>/save.key, else (developer runs from the source tree)
// <sourceDir>/content/keys/save.key when sourceDir is given. The error lists what was tried.
Result<KeyPair> LoadGameKeys(std::string_view sourceDir = {});

// ---- [AES] --------------------------------------------------------------------------------------

// AES-256-CBC, PKCS#7. Decrypt failures: "The input data is not a complete block." for a length
// that is not a whole number of blocks, "Padding is invalid and cannot be removed." for a wrong
// key or damaged data.
Result<std::vector<uint8_t>> AesEncrypt(const KeyPair& keys, std::span<const uint8_t> plain);
Result<std::vector<uint8_t>> AesDecrypt(const KeyPair& keys, std::span<const uint8_t> cipher);

// UTF-8 text -> Base64 of its ciphertext (one line). The empty text gives one padded block, 24
// characters.
Result<std::string> EncryptText(const KeyPair& keys, std::string_view text);
// Base64 -> decrypted UTF-8 text: invalid Base64 fails before any decryption; a leading byte-order
// mark is dropped and invalid UTF-8 sequences become U+FFFD.
Result<std::string> DecryptText(const KeyPair& keys, std::string_view base64);

// ---- [Base64] -----------------------------------------------------------------------------------

// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::span<const uint8_t> bytes);
std::string Base64Encode(std::string_view bytes);
// Skips blanks, tabs and line breaks; refuses other characters outside the alphabet, a length that
// is not a multiple of four, and "=" anywhere but one or two final places.
Result<std::vector<uint8_t>> Base64Decode(std::string_view text);

// ---- [SHA-256] ----------------------------------------------------------------------------------

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::span<const uint8_t> bytes);
  void Update(std::string_view bytes);
  // Ends the hash; the object starts over afterwards.
  std::array<uint8_t, 32> Finish();
  std::string FinishHex();  // 64 lowercase hex digits

  static std::string HexOf(std::string_view bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Lowercase hex of bytes.
std::string ToHex(std::span<const uint8_t> bytes);

// ---- [Randomness] -------------------------------------------------------------------------------

// 32 lowercase hex digits from the OS generator, for names and identifiers only: it never enters
// simulation state, which draws from the seeded generators.
std::string RandomHex32();

}  // namespace engine
