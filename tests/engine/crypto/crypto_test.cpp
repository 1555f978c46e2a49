/*
 * Checks the AES, save text, Base64, SHA-256, random id and key file functions against published
 * vectors, round trips and tables of bad input. Save text passes through the layers in order: text
 * is encrypted with AES and written as Base64, and reading undoes the two steps and then tidies
 * the UTF-8. Failures are expected as results with a message and not as exceptions, so the tables
 * compare message texts as well. The save text tests use the project's own key file, while the
 * others use keys written in place or none.
 */
#include "engine/crypto/crypto.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/text/text.h"

namespace {

using engine::KeyPair;
using engine::SecretBytes;

// Reads two digits at a time; the condition i + 1 < size drops a single digit left at the end, so
// "abc" gives one byte, 0xAB. Meant for the well-formed literals in these tests.
std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Makes a view without copying, so the text has to outlive the span.
std::span<const uint8_t> Bytes(std::string_view s) {
  return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

KeyPair Keys(std::string_view keyHex, std::string_view ivHex) { return KeyPair{SecretBytes(Hex(keyHex)), SecretBytes(Hex(ivHex))}; }

KeyPair ProjectKeys() {
  auto keys = engine::LoadKeyFile(std::string(QUILLRUN_SOURCE_DIR) + "/content/keys/save.key");
  // A function that returns a value cannot use ASSERT_TRUE, which returns void. A load failure is
  // therefore recorded here, and an empty pair is handed back.
  EXPECT_TRUE(keys) << keys.message();
  return keys ? std::move(*keys) : KeyPair{};
}

// Checked while compiling: if key bytes ever became accepted as a format argument, the build would
// stop here.
static_assert(!std::is_constructible_v<engine::FormatArg, const SecretBytes&>, "key material must not be formattable");

TEST(Aes, KnownAnswerAndPadding) {
  // AES-256-CBC reference vector; with PKCS#7 a whole block of input gains one block of padding.
  const KeyPair keys = Keys("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "009e604a6e419cd6a010ed980eea3d8a");
  auto cipher = engine::AesEncrypt(keys, Hex("6bc1bee22e409f96e93d7e117393172a"));
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 32u);
  // Only the first 16 bytes belong to the reference vector; the second block holds nothing but
  // padding.
  EXPECT_EQ(engine::ToHex(std::span(cipher->data(), 16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
  auto plain = engine::AesDecrypt(keys, *cipher);
  ASSERT_TRUE(plain);
  EXPECT_EQ(engine::ToHex(*plain), "6bc1bee22e409f96e93d7e117393172a");

  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 100u}) {
    SCOPED_TRACE(n);
    const std::string text(n, 'x');
    auto c = engine::AesEncrypt(keys, Bytes(text));
    ASSERT_TRUE(c);
    // Padding always adds from 1 to 16 bytes: 0 and 15 give 16, 16 and 17 give 32, and 100 gives
    // 112.
    EXPECT_EQ(c->size(), (n / 16 + 1) * 16);
  }
  // Eight hex digits make 4 bytes. The IV has its proper length, so the refusal can only be about
  // the key.
  KeyPair shortKey{SecretBytes(Hex("00112233")), SecretBytes(Hex("009e604a6e419cd6a010ed980eea3d8a"))};
  auto refused = engine::AesEncrypt(shortKey, Bytes("x"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.message(), "The AES key must be 32 bytes, not 4");
}

TEST(SaveText, RoundTripAndFixedOutput) {
  const KeyPair keys = ProjectKeys();
  const std::string texts[] = {
      "",
      "{\n  \"silver\": 120\n}",
      "Ñandú, straße, 日本語, \xF0\x9F\x98\x80 and a tab\t",
      std::string(1000, 'q'),
  };
  for (const auto& t : texts) {
    // Keeps the trace short for the text of 1000 characters. The cut may fall inside a multi-byte
    // character, which matters only for how the trace looks.
    SCOPED_TRACE(t.substr(0, 20));
    auto enc = engine::EncryptText(keys, t);
    ASSERT_TRUE(enc);
    EXPECT_EQ(enc->find_first_of("\r\n"), std::string::npos) << "one line";
    EXPECT_EQ(*engine::EncryptText(keys, t), *enc) << "a fixed IV makes encryption deterministic";
    auto dec = engine::DecryptText(keys, *enc);
    ASSERT_TRUE(dec) << dec.message();
    EXPECT_EQ(*dec, t);
  }
  // Even an empty text yields one padded block of 16 bytes, which Base64 writes as six groups of
  // four characters.
  EXPECT_EQ(engine::EncryptText(keys, "")->size(), 24u);
}

// Saves written by any build must open in every other one: this text was encrypted with the
// project's key file. If the key file changes, every existing save becomes unreadable.
TEST(SaveText, ProjectKeyStillReadsAnOldSave) {
  const KeyPair keys = ProjectKeys();
  const std::string stored = "4zOFfXdBOio0D4+fgI9Zh0znoYr8EoSlr0eVtrQmIhWzRW5o0UF2FiJ3KzXuA1Yv";
  auto text = engine::DecryptText(keys, stored);
  ASSERT_TRUE(text) << text.message();
  EXPECT_EQ(*text, "{\"silver\": 42, \"name\": \"Zoraziv\"}");
}

TEST(SaveText, BadInputFailsWithAReason) {
  const KeyPair keys = ProjectKeys();
  const std::string good = *engine::EncryptText(keys, std::string(40, 'a'));  // three blocks, 64 characters
  ASSERT_EQ(good.size(), 64u);
  const KeyPair wrong = Keys("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", "ffeeddccbbaa99887766554433221100");
  struct Row {
    const char* name;
    std::string input;
    const KeyPair* keys;
    std::string messageStart;
  };
  // 44 characters decode to 33 bytes, which is no multiple of 16, and 63 characters are no
  // multiple of four. The damaged row keeps 40 characters (30 bytes) and adds 24 (18 bytes), so
  // the length is still 48 and only the padding can give it away. Empty input is a whole number of
  // blocks, namely none, but has no padding to remove.
  const Row rows[] = {
      {"wrong key", good, &wrong, "Padding is invalid and cannot be removed."},
      {"truncated to a partial block", good.substr(0, 44), &keys, "The input data is not a complete block."},
      {"cut inside a Base64 group", good.substr(0, 63), &keys, "The input is not a valid Base-64 string"},
      {"damaged last block", good.substr(0, 40) + "AAAAAAAAAAAAAAAAAAAAAAAA", &keys, "Padding is invalid and cannot be removed."},
      {"not Base64", "this is { not base64 }", &keys, "The input is not a valid Base-64 string"},
      {"plain JSON", "{\"silver\": 1}", &keys, "The input is not a valid Base-64 string"},
      {"empty", "", &keys, "Padding is invalid and cannot be removed."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto out = engine::DecryptText(*r.keys, r.input);
    ASSERT_FALSE(out) << *out;
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(out.message().rfind(r.messageStart, 0), 0u) << out.message();
  }
}

TEST(SaveText, DecodedTextDropsBomAndRepairsInvalidUtf8) {
  const KeyPair keys = ProjectKeys();
  struct Row {
    std::string plain;
    std::string text;
  };
  // A leading byte order mark disappears and valid text stays as it is. Invalid bytes become
  // U+FFFD, written EF BF BD: the three bytes of the surrogate give three of them, and a lone lead
  // byte gives one. The literal "a\xFF" "b" is split because b is a hex digit and would otherwise
  // be read as part of the escape.
  const Row rows[] = {
      {"\xEF\xBB\xBF{}", "{}"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
  };
  for (const auto& r : rows) {
    // Encrypts the raw bytes and encodes them separately, so that DecryptText receives exactly the
    // malformed sequences of the table.
    auto cipher = engine::AesEncrypt(keys, Bytes(r.plain));
    ASSERT_TRUE(cipher);
    auto text = engine::DecryptText(keys, engine::Base64Encode(*cipher));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, r.text);
  }
}

TEST(Base64, EncodeDecodeTable) {
  // The first rows go through all three remainders of the length modulo 3, hence two, one or no
  // pad characters. The last two produce '/' and '+', the characters of the alphabet that are
  // neither letters nor digits.
  const std::pair<const char*, const char*> rows[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"}, {"\xFB\xEF", "++8="},
  };
  for (const auto& [plain, encoded] : rows) {
    SCOPED_TRACE(encoded);
    EXPECT_EQ(engine::Base64Encode(std::string_view(plain)), encoded);
    auto back = engine::Base64Decode(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), plain) << "no pad zero bytes are kept";
  }
  // White space is skipped wherever it stands, even inside a group of four as in "Ym\tFy".
  auto spaced = engine::Base64Decode(" Zm9v\r\nYm\tFy \n");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(std::string(spaced->begin(), spaced->end()), "foobar");
}

TEST(Base64, RefusesBadInput) {
  // Covers too little and too much padding, padding alone, at the front or in the middle, data
  // after the padding, the '-' and '_' of the URL variant, and control and non-ASCII bytes.
  for (const char* bad : {"Zg=", "Zg", "Z", "Zg===", "Z===", "====", "Zm9v!", "Zg==Zg==", "=Zg=", "Z=g=", "Zm-_",
                          "Zm9\x01", "Zm9v\xC3\xA9\xC3\xA9"}) {
    SCOPED_TRACE(bad);
    auto r = engine::Base64Decode(bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message().rfind("The input is not a valid Base-64 string", 0), 0u);
  }
}

TEST(Sha256, KnownDigestsIncrementally) {
  EXPECT_EQ(engine::Sha256::HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(engine::Sha256::HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  engine::Sha256 h;
  // The digest must not depend on how the input is cut up, and an empty piece must change nothing.
  h.Update("a");
  h.Update("");
  h.Update(Bytes("bc"));
  EXPECT_EQ(h.FinishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  h.Update("abc");
  EXPECT_EQ(h.FinishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") << "Finish starts over";
  const std::string million(1000000, 'a');
  engine::Sha256 big;
  // 4096 does not divide a million: 244 full pieces leave 576 bytes, and substr shortens the last
  // piece by itself.
  for (std::size_t i = 0; i < million.size(); i += 4096) big.Update(std::string_view(million).substr(i, 4096));
  EXPECT_EQ(big.FinishHex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(RandomHex32, LowercaseHexAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string h = engine::RandomHex32();
    ASSERT_EQ(h.size(), 32u);
    EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos) << h;
    seen.insert(h);
  }
  // A set drops duplicates, so a size of 50 means that no two draws were equal.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(KeyFile, ParsesAndChecksLengths) {
  // Runs of a single letter keep the lengths easy to vary, and a quoted piece of the key would be
  // easy to find in a message.
  const std::string key(64, 'a'), iv(32, 'b');
  struct Row {
    const char* name;
    std::string text;
    std::string error;  // empty: parses
  };
  // Each bad row has one fault. Dropping two digits leaves 31 bytes, adding two to the IV makes
  // 17, and one extra digit is reported as odd before any length. Faults within a line name that
  // line, counted from 1, while a missing entry names only the file.
  const Row rows[] = {
      {"plain", "key=" + key + "\niv=" + iv + "\n", ""},
      {"comments, blanks, CRLF, spaces", "# save key\r\n\r\n  key = " + key + "\r\niv=" + iv, ""},
      {"upper-case hex", "key=" + std::string(64, 'F') + "\niv=" + iv, ""},
      {"short key", "key=" + key.substr(2) + "\niv=" + iv, "k.key:1: key must be 32 bytes (64 hex digits), found 31 bytes"},
      {"long iv", "key=" + key + "\niv=" + iv + "00", "k.key:2: iv must be 16 bytes (32 hex digits), found 17 bytes"},
      {"odd digits", "key=" + key + "a\niv=" + iv, "k.key:1: key has an odd number of hex digits"},
      {"not hex", "key=" + std::string(63, 'a') + "g\niv=" + iv, "k.key:1: key is not hex"},
      {"missing iv", "key=" + key, "k.key: needs both key= and iv= lines (missing iv)"},
      {"empty file", "", "k.key: needs both key= and iv= lines (missing key)"},
      {"twice", "key=" + key + "\nkey=" + key + "\niv=" + iv, "k.key:2: key given twice"},
      {"unknown entry", "salt=00\n", "k.key:1: unknown entry \"salt\" (expected key or iv)"},
      {"no equals", key, "k.key:1: expected name=hex"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto keys = engine::ParseKeyFile(r.text, "k.key");
    if (r.error.empty()) {
      ASSERT_TRUE(keys) << keys.message();
      EXPECT_EQ(keys->key.size(), 32u);
      EXPECT_EQ(keys->iv.size(), 16u);
    } else {
      ASSERT_FALSE(keys);
      EXPECT_EQ(keys.message(), r.error);
      // The key rows consist of the letter a, so this finds any quoted stretch of four or more of
      // its digits.
      EXPECT_EQ(keys.message().find("aaaa"), std::string::npos) << "no key material in messages";
    }
  }
}

TEST(KeyFile, GameKeysFoundInTheSourceTreeForDeveloperRuns) {
  auto keys = engine::LoadGameKeys(QUILLRUN_SOURCE_DIR);
  ASSERT_TRUE(keys) << keys.message();
  EXPECT_EQ(keys->key.size(), 32u);
  EXPECT_EQ(keys->iv.size(), 16u);
  auto none = engine::LoadGameKeys("/nonexistent-source-tree");
  // Beside a test program there may or may not be an installed key file; without one the error
  // lists the places it looked.
  if (!none) {
    EXPECT_NE(none.message().find("/nonexistent-source-tree/content/keys/save.key"), std::string::npos);
  }
  auto missing = engine::LoadKeyFile("/nonexistent/save.key");
  ASSERT_FALSE(missing);
  // Only the start is fixed by the test; what follows the colon is left open.
  EXPECT_EQ(missing.message().rfind("Cannot read the save key file: ", 0), 0u) << missing.message();
}

}  // namespace
