/*
 * Exercises the encryption of save text, which goes from plain text through padded 16-byte blocks
 * to a single Base64 line and back. The keys are static state shared by every call: SetUp installs
 * the ones from the key file and TearDown drops them, so a test may swap in other keys without
 * touching its neighbours. The tests cover the round trip, the exact size of the smallest output,
 * failures on damaged input or a different key, and where the keys are looked up.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/crypto/crypto.h"
#include "progression/saves/simple_encryptor.h"
#include "saves_fixture.h"

namespace {

class SimpleEncryptorTest : public ::testing::Test {
 protected:
  void SetUp() override { SimpleEncryptor::UseKeys(savetest::GameKeys()); }
  void TearDown() override { SimpleEncryptor::ResetKeys(); }
};

TEST_F(SimpleEncryptorTest, RoundTripsAnyTextAsOneLineOfWholeBlocks) {
  // The last text passes its length explicitly because it holds a zero byte; built from the bare
  // literal it would stop at "a" and test nothing new.
  const std::string texts[] = {"", "{}", "{\n  \"silver\": 12\n}", "Grüße, 日本語, emoji \xF0\x9F\x98\x80",
                               std::string(1000, 'x'), std::string("a\0b", 3)};
  for (const std::string& text : texts) {
    auto stored = SimpleEncryptor::Encrypt(text);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->find('\n'), std::string::npos);
    auto bytes = engine::Base64Decode(*stored);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes->size() % 16, 0u);
    EXPECT_GT(bytes->size(), text.size());  // PKCS#7 always adds at least one byte
    auto back = SimpleEncryptor::Decrypt(*stored);
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(*back, text);
  }
}

TEST_F(SimpleEncryptorTest, EmptyTextIsOnePaddedBlockAndOutputIsDeterministic) {
  auto empty = SimpleEncryptor::Encrypt("");
  ASSERT_TRUE(empty.ok());
  // Padding fills the empty text up to 16 bytes. Base64 turns the first 15 into 20 characters and
  // the last one into two characters plus "==", which makes 24.
  EXPECT_EQ(empty->size(), 24u);
  EXPECT_EQ(empty->substr(22), "==");
  EXPECT_EQ(*SimpleEncryptor::Encrypt("same text"), *SimpleEncryptor::Encrypt("same text"));
  EXPECT_NE(*SimpleEncryptor::Encrypt("same text"), *SimpleEncryptor::Encrypt("same text!"));
}

TEST_F(SimpleEncryptorTest, BadInputFailsWithTheCipherMessage) {
  const std::string good = *SimpleEncryptor::Encrypt("{\"gold\": 1}");
  struct Row {
    const char* what;
    std::string input;
    std::string message;  // empty: any failure
  };
  // Dropping one character leaves a length that is not a multiple of four. The 20 bytes in the
  // last row are valid Base64 but 4 more than one block, so that row gets past decoding and fails
  // in the cipher.
  const Row rows[] = {
      {"not Base64", "this is not base64!", ""},
      {"bad length", good.substr(0, good.size() - 1), ""},
      {"truncated to a partial block", engine::Base64Encode(std::string(20, 'x')),
       "The input data is not a complete block."},
  };
  for (const Row& r : rows) {
    auto out = SimpleEncryptor::Decrypt(r.input);
    ASSERT_FALSE(out.ok()) << r.what;
    if (!r.message.empty()) {
      EXPECT_EQ(out.message(), r.message) << r.what;
    }
  }
  // Another key: the padding check catches it (with a 1 in 256 chance of a lucky pad byte, which
  // this fixed input does not hit).
  engine::KeyPair other;
  other.key = engine::SecretBytes(std::vector<uint8_t>(32, 7));
  other.iv = engine::SecretBytes(std::vector<uint8_t>(16, 9));
  SimpleEncryptor::UseKeys(std::move(other));
  auto wrongKey = SimpleEncryptor::Decrypt(good);
  ASSERT_FALSE(wrongKey.ok());
  EXPECT_EQ(wrongKey.message(), "Padding is invalid and cannot be removed.");
}

TEST_F(SimpleEncryptorTest, KeysComeFromTheKeyFileNotTheCode) {
  SimpleEncryptor::ResetKeys();
  SimpleEncryptor::SetKeySourceDir(QUILLRUN_SOURCE_DIR);
  auto a = SimpleEncryptor::Encrypt("x");
  ASSERT_TRUE(a.ok()) << a.message();
  SimpleEncryptor::UseKeys(savetest::GameKeys());
  // The first result was made before any key was handed over, so equality shows that the lookup
  // found the same key file.
  EXPECT_EQ(*SimpleEncryptor::Encrypt("x"), *a);
  // With no key file anywhere, encryption fails instead of falling back to a built-in key.
  SimpleEncryptor::ResetKeys();
  SimpleEncryptor::SetKeySourceDir("/nonexistent-quillrun-source");
  engine::PosixFileSystem posix;
  engine::FaultyFileSystem faulty(posix);
  faulty.FailKind(engine::FsOp::Exists, ENOENT);
  engine::ScopedFileSystem scope(faulty);
  auto none = SimpleEncryptor::Encrypt("x");
  EXPECT_FALSE(none.ok());
  // The source folder is static and TearDown resets only the keys, so it is set back here.
  SimpleEncryptor::SetKeySourceDir({});
}

}  // namespace
