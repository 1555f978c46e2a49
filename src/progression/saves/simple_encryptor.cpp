/*
 * Encrypts and decrypts save text with one key pair held for the whole process. Both directions
 * first go through EnsureKeys, which loads the pair once and keeps it, so a folder given to
 * SetKeySourceDir matters only until keys are held, and again after ResetKeys.
 */
#include "progression/saves/simple_encryptor.h"

#include <optional>

namespace {

std::optional<engine::KeyPair>& Keys() {
  static std::optional<engine::KeyPair> keys;
  return keys;
}

std::string& SourceDir() {
  static std::string dir;
  return dir;
}

}  // namespace

void SimpleEncryptor::SetKeySourceDir(std::string sourceDir) { SourceDir() = std::move(sourceDir); }

void SimpleEncryptor::UseKeys(engine::KeyPair keys) { Keys() = std::move(keys); }

void SimpleEncryptor::ResetKeys() { Keys().reset(); }

engine::Status SimpleEncryptor::EnsureKeys() {
  if (Keys()) return {};
  auto loaded = engine::LoadGameKeys(SourceDir());
  // A failed load stores nothing, so the next call tries again.
  if (!loaded) return engine::Status(loaded.error());
  Keys() = std::move(loaded.value());
  return {};
}

engine::Result<std::string> SimpleEncryptor::Encrypt(std::string_view plainText) {
  if (engine::Status s = EnsureKeys(); !s) return s.error();
  return engine::EncryptText(*Keys(), plainText);
}

engine::Result<std::string> SimpleEncryptor::Decrypt(std::string_view encryptedText) {
  if (engine::Status s = EnsureKeys(); !s) return s.error();
  return engine::DecryptText(*Keys(), encryptedText);
}
