#pragma once
// The cipher of the progression and statistics files: AES-256-CBC with PKCS#7 over the UTF-8 text,
// stored as one line of standard Base64. The key and IV are the same for every file and every save
// (so the same text always gives the same line) and come from the key file installed beside the
// program, never from the code; every build ships the same pair so saves move between devices.
// This hides the files from casual editing; it does not protect them.
#include <string>
#include <string_view>

#include "engine/core/result.h"
#include "engine/crypto/crypto.h"

class SimpleEncryptor {
 public:
  // The stored text of a JSON text. Fails only when the key file cannot be loaded.
  static engine::Result<std::string> Encrypt(std::string_view plainText);
  // The JSON text back. Invalid Base64 fails before any decryption; a length that is not a whole
  // number of blocks and a wrong padding (another key, or damage) fail with the cipher's message.
  static engine::Result<std::string> Decrypt(std::string_view encryptedText);

  // The keys are loaded at first use from the program's folder, else (a developer build run from
  // the tree) from `sourceDir`/content/keys. The app sets the source folder at start-up; tests may
  // hand in keys directly.
  static void SetKeySourceDir(std::string sourceDir);
  static void UseKeys(engine::KeyPair keys);
  // Forgets loaded keys so the next use loads them again.
  static void ResetKeys();
  static engine::Status EnsureKeys();
};
