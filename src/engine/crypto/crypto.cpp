/*
 * Loads an AES-256 key and IV from a text file, encrypts and decrypts bytes or text with them in
 * CBC mode, and provides Base64, SHA-256 and random hex identifiers. LoadGameKeys picks the file,
 * LoadKeyFile reads it and ParseKeyFile turns it into a KeyPair, whose SecretBytes wipe their
 * memory when destroyed. EncryptText runs the cipher and then Base64; DecryptText undoes both and
 * decodes the result as text. Bad keys, bad input and cipher errors come back as failed Result or
 * Status values with a message.
 */
#include "engine/crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Secrets] ----------------------------------------------------------------------------------

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
  // Without this check, self-assignment would wipe the source before copying from it.
  if (this != &other) {
    Wipe();
    bytes_ = other.bytes_;
  }
  return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // The old bytes go first, because the vector's move assignment may free their buffer without
    // clearing it.
    Wipe();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

SecretBytes::~SecretBytes() { Wipe(); }

void SecretBytes::Wipe() {
  // clear() only resets the size and leaves the bytes in memory. OPENSSL_cleanse is used because a
  // compiler may drop a plain memset on a buffer that is about to be freed.
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Accepts one key= and one iv= line in either order; blank lines and lines starting with # are
// skipped. The first bad line ends parsing with an error that gives the source and line number.
Result<KeyPair> ParseKeyFile(std::string_view text, std::string_view source) {
  std::vector<uint8_t> key, iv;
  bool haveKey = false, haveIv = false;
  int number = 0;
  std::size_t pos = 0;
  // Using <= lets a last line without a newline through the same path; after it, pos is size + 1
  // and the loop ends. Text that ends in a newline gets one extra empty line, which is skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // Used for the errors inside the loop: it wipes whatever was already decoded into either
    // buffer before building the message.
    auto bad = [&](std::string_view why) {
      OPENSSL_cleanse(key.data(), key.size());
      OPENSSL_cleanse(iv.data(), iv.size());
      return Result<KeyPair>::Fail(Format("{0}:{1}: {2}", source, number, why));
    };
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return bad("expected name=hex");
    const std::string_view name = Trim(line.substr(0, eq));
    const std::string_view hex = Trim(line.substr(eq + 1));
    std::vector<uint8_t>* target = nullptr;
    std::size_t want = 0;
    if (name == "key") {
      if (haveKey) return bad("key given twice");
      target = &key;
      want = kAesKeySize;
      haveKey = true;
    } else if (name == "iv") {
      if (haveIv) return bad("iv given twice");
      target = &iv;
      want = kAesIvSize;
      haveIv = true;
    } else {
      return bad(Format("unknown entry \"{0}\" (expected key or iv)", name));
    }
    // The loop below reads digits in pairs, so an odd count such as "abc" must be refused before
    // it indexes past the end.
    if (hex.size() % 2 != 0) return bad(Format("{0} has an odd number of hex digits", name));
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) return bad(Format("{0} is not hex", name));
      // The first digit is the high half: "1f" gives 1 << 4 | 15 = 31.
      target->push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    // An empty value, as in "iv=", passes the digit checks and is caught here as 0 bytes.
    if (target->size() != want)
      return bad(Format("{0} must be {1} bytes ({2} hex digits), found {3} bytes", name, want, want * 2, target->size()));
  }
  if (!haveKey || !haveIv)
    return Result<KeyPair>::Fail(Format("{0}: needs both key= and iv= lines (missing {1})", source, !haveKey ? "key" : "iv"));
  return KeyPair{SecretBytes(std::move(key)), SecretBytes(std::move(iv))};
}

Result<KeyPair> LoadKeyFile(const std::string& path) {
  auto text = FileSystem::Current().ReadAll(path);
  if (!text) return Result<KeyPair>::Fail(Format("Cannot read the save key file: {0}", text.message()), text.error().code);
  auto keys = ParseKeyFile(*text, path);
  // The file text holds the key as hex, so it is wiped whether or not parsing succeeded. This must
  // follow the parse, which reads the text through a view.
  OPENSSL_cleanse(text->data(), text->size());
  return keys;
}

// Looks beside the executable first, then under sourceDir; an empty folder name drops that
// candidate from the search.
Result<KeyPair> LoadGameKeys(std::string_view sourceDir) {
  std::vector<std::string> tried;
  const std::string exeDir = ExecutableFolder();
  if (!exeDir.empty()) tried.push_back(exeDir + "/" + std::string(kKeyFileName));
  if (!sourceDir.empty()) tried.push_back(std::string(sourceDir) + "/content/keys/" + std::string(kKeyFileName));
  FileSystem& fs = FileSystem::Current();
  for (const auto& path : tried) {
    // The first file that exists decides: a broken installed key must not silently fall back.
    if (fs.Exists(path)) return LoadKeyFile(path);
  }
  std::string list;
  for (const auto& p : tried) list += (list.empty() ? "" : ", ") + p;
  // ENOENT marks the case where no candidate exists, apart from a file that exists but doesn't
  // parse.
  return Result<KeyPair>::Fail(Format("No save key file found (looked for {0})", list.empty() ? "nothing" : list), ENOENT);
}

// ---- [AES] --------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kIncompleteBlock = "The input data is not a complete block.";
constexpr std::string_view kBadPadding = "Padding is invalid and cannot be removed.";

// Frees the context on each return path of RunCipher. Don't copy it: both copies would free the
// same pointer.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// OpenSSL takes the key and IV as bare pointers and reads 32 and 16 bytes for this cipher, so the
// sizes have to be checked before the call.
Status CheckKeys(const KeyPair& keys) {
  if (keys.key.size() != kAesKeySize)
    return Status::Fail(Format("The AES key must be {0} bytes, not {1}", kAesKeySize, keys.key.size()));
  if (keys.iv.size() != kAesIvSize)
    return Status::Fail(Format("The AES IV must be {0} bytes, not {1}", kAesIvSize, keys.iv.size()));
  return {};
}

Result<std::vector<uint8_t>> RunCipher(const KeyPair& keys, std::span<const uint8_t> input, bool encrypt) {
  if (auto s = CheckKeys(keys); !s) return s.error();
  // OpenSSL takes and returns lengths as int; the margin of 32 also leaves room for the extra
  // padding block.
  if (input.size() > static_cast<std::size_t>(INT_MAX) - 32) return Result<std::vector<uint8_t>>::Fail("Input too large");
  CipherCtx c;
  if (!c.ctx) return Result<std::vector<uint8_t>>::Fail("Cannot create a cipher context");
  if (EVP_CipherInit_ex(c.ctx, EVP_aes_256_cbc(), nullptr, keys.key.data(), keys.iv.data(), encrypt ? 1 : 0) != 1)
    return Result<std::vector<uint8_t>>::Fail("Cannot set up AES-256-CBC");
  // Padding adds 1 to 16 bytes, so 5 bytes become 16 and 16 become 32; one spare block is enough
  // in both directions.
  std::vector<uint8_t> out(input.size() + 16);
  int n1 = 0, n2 = 0;
  if (EVP_CipherUpdate(c.ctx, out.data(), &n1, input.data(), static_cast<int>(input.size())) != 1)
    return Result<std::vector<uint8_t>>::Fail(encrypt ? "Encryption failed" : std::string(kBadPadding));
  // When decrypting, this is where the padding is checked, so a wrong key or damaged data usually
  // shows up here. The buffer may already hold decrypted blocks, hence the wipe.
  if (EVP_CipherFinal_ex(c.ctx, out.data() + n1, &n2) != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    return Result<std::vector<uint8_t>>::Fail(encrypt ? "Encryption failed" : std::string(kBadPadding));
  }
  // Trims to what was written: for 20 plain bytes Update writes 16 and Final the other 16, 32 in
  // all.
  out.resize(static_cast<std::size_t>(n1 + n2));
  return out;
}

}  // namespace

Result<std::vector<uint8_t>> AesEncrypt(const KeyPair& keys, std::span<const uint8_t> plain) {
  return RunCipher(keys, plain, true);
}

Result<std::vector<uint8_t>> AesDecrypt(const KeyPair& keys, std::span<const uint8_t> cipher) {
  // Empty input passes this test but still fails in RunCipher, since valid ciphertext has at least
  // one padding block.
  if (cipher.size() % 16 != 0) return Result<std::vector<uint8_t>>::Fail(std::string(kIncompleteBlock));
  return RunCipher(keys, cipher, false);
}

Result<std::string> EncryptText(const KeyPair& keys, std::string_view text) {
  auto cipher = AesEncrypt(keys, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!cipher) return cipher.error();
  return Base64Encode(*cipher);
}

Result<std::string> DecryptText(const KeyPair& keys, std::string_view base64) {
  auto cipher = Base64Decode(base64);
  if (!cipher) return cipher.error();
  auto plain = AesDecrypt(keys, *cipher);
  if (!plain) return plain.error();
  // As a text reader takes it: a byte-order mark is dropped, invalid sequences become U+FFFD.
  return DecodeTextFile(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
}

// ---- [Base64] -----------------------------------------------------------------------------------

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns -1 for '=' too, so padding in the middle of a text is refused by the decoder.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

constexpr std::string_view kNotBase64 =
    "The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding "
    "characters, or an illegal character among the padding characters.";
}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over. The single byte "M" (77) gives v = 0x4D0000, sextets 19 and
  // 16, and so "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// White space is dropped first, so wrapped text decodes; the length and padding rules apply to
// what remains. Empty input gives an empty result.
Result<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (clean.size() % 4 != 0)
    return Result<std::vector<uint8_t>>::Fail(
        "The input is not a valid Base-64 string: its length, ignoring white space, is not a multiple of 4.");
  std::size_t pad = 0;
  while (pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  // A final group needs at least two real characters to hold one byte, so "T===" is refused.
  if (pad > 2) return Result<std::vector<uint8_t>>::Fail(std::string(kNotBase64));
  std::vector<uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  const std::size_t body = clean.size() - pad;
  uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < body; ++i) {
    const int v = Sextet(clean[i]);
    if (v < 0) return Result<std::vector<uint8_t>>::Fail(std::string(kNotBase64));
    // acc holds the bits not yet written out, and bits counts them. For "TQ==", 19 then 16 give
    // 1232 with 12 bits; shifting right by 4 yields 77, "M", and the 4 bits left at the end are
    // dropped.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

// ---- [SHA-256] ----------------------------------------------------------------------------------

struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
  void Start() { EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) { state_->Start(); }
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(std::span<const uint8_t> bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size());
}

void Sha256::Update(std::string_view bytes) {
  Update(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Returns the digest and starts a new one, so the same object can hash another message. The
// restart is needed because a finalised context takes no more data until it is initialised again.
std::array<uint8_t, 32> Sha256::Finish() {
  std::array<uint8_t, 32> out{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(state_->ctx, out.data(), &n);
  state_->Start();
  return out;
}

std::string Sha256::FinishHex() {
  const auto digest = Finish();
  return ToHex(digest);
}

std::string Sha256::HexOf(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes);
  return h.FinishHex();
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // High half first, the order HexDigit pairs are read in: 47 becomes "2f".
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// ---- [Randomness] -------------------------------------------------------------------------------

std::string RandomHex32() {
  // 16 bytes make 32 hex digits. Sources are tried in order: OpenSSL, then getrandom, then
  // std::random_device.
  std::array<uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::size_t got = 0;
    while (got < bytes.size()) {
      // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
      // continues from got and retries on EINTR; other errors end it.
      const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    if (got < bytes.size()) {
      Log::Error("The OS random source failed; identifiers fall back to std::random_device");
      std::random_device rd;
      // Overwrites the whole array, including bytes getrandom had already filled, keeping the low
      // 8 bits of each draw.
      for (auto& b : bytes) b = static_cast<uint8_t>(rd());
    }
  }
  return ToHex(bytes);
}

}  // namespace engine
