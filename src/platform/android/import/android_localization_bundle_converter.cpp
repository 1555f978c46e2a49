/*
 * Parses a bundle from front to back, unpacks its blocks into one serialized file, changes that
 * file's target byte and writes a new container around it. Convert drives the work: one Reader
 * walks the container, a second walks the unpacked block info, and Decompress restores each block.
 * The Reader's checks throw on short or oversized fields, so Convert can use the numbers it gets
 * without testing for negatives. The writers append big-endian fields that mirror what the Reader
 * takes.
 */
#include "platform/android/import/android_localization_bundle_converter.h"

#include <cstring>
#include <vector>

namespace {

using C = AndroidLocalizationBundleConverter;

[[noreturn]] void Fail(const char* message) {
  throw AndroidInvalidDataError(message);
}

// Goes through uint8_t because char may be signed: byte 0xF0 would otherwise widen to a negative
// number and spoil shifts and comparisons.
uint8_t At(std::string_view s, std::size_t i) {
  return static_cast<uint8_t>(s[i]);
}

// An LZ4 length continued past its 4-bit field: bytes are added while the byte just added was 255.
int64_t Extend(std::string_view input, std::size_t& i, int64_t value, const char* endMessage) {
  for (;;) {
    if (i >= input.size()) Fail(endMessage);
    const uint8_t b = At(input, i++);
    value += b;
    if (b != 255) return value;
  }
}

// Decodes one raw LZ4 block into a buffer of the expected size. i counts input bytes read and o
// output bytes written; each copy is checked against both ends first. The caller must have bounded
// length, since it is allocated at once.
std::string DecodeLz4(std::string_view input, int64_t length) {
  std::string out(static_cast<std::size_t>(length), '\0');
  std::size_t i = 0;
  int64_t o = 0;
  while (i < input.size()) {
    const uint8_t token = At(input, i++);
    int64_t literals = token >> 4;
    // A high nibble of 15 means more length bytes follow: 15, then 255 and 10, gives 280 literals.
    if (literals == 15) literals = Extend(input, i, literals, "bad LZ4 literals");
    if (literals > static_cast<int64_t>(input.size() - i) || literals > length - o)
      Fail("bad LZ4 literal length");
    std::memcpy(out.data() + o, input.data() + i, static_cast<std::size_t>(literals));
    i += static_cast<std::size_t>(literals);
    o += literals;
    // A block may end right after its literals.
    if (i == input.size()) break;
    if (input.size() - i < 2) Fail("bad LZ4 offset");
    const int64_t offset = At(input, i) | (At(input, i + 1) << 8);
    i += 2;
    // The offset counts back from the write position, so it must be at least 1 and cannot reach
    // before the first output byte.
    if (offset == 0 || offset > o) Fail("bad LZ4 back reference");
    // The stored match length is 4 less than the real one: nibble 0 copies 4 bytes, and nibble 15
    // starts at 19 before the extra bytes are added.
    int64_t match = (token & 15) + 4;
    if ((token & 15) == 15) match = Extend(input, i, 19, "bad LZ4 match");
    if (match > length - o) Fail("bad LZ4 match length");
    // Byte by byte: an overlapping match repeats what it has just written.
    for (int64_t k = 0; k < match; ++k, ++o)
      out[static_cast<std::size_t>(o)] = out[static_cast<std::size_t>(o - offset)];
  }
  // Input that runs out early is refused here, so a returned string is completely filled.
  if (o != length) Fail("incomplete LZ4 block");
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// ---- Reader --------------------------------------------------------------------------------------
std::string_view C::Reader::Take(int64_t n) {
  // Compares n with what remains instead of adding it to pos, since a 64-bit size from the input
  // could overflow the sum.
  if (n < 0 || n > static_cast<int64_t>(data.size()) - pos) Fail("truncated bundle");
  std::string_view out = data.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(n));
  pos += n;
  return out;
}

uint32_t C::Reader::U16() {
  std::string_view b = Take(2);
  return (At(b, 0) << 8) | At(b, 1);
}

uint32_t C::Reader::U32Unsigned() {
  std::string_view b = Take(4);
  return (static_cast<uint32_t>(At(b, 0)) << 24) | (static_cast<uint32_t>(At(b, 1)) << 16) |
         (static_cast<uint32_t>(At(b, 2)) << 8) | At(b, 3);
}

int32_t C::Reader::U32() {
  const uint32_t v = U32Unsigned();
  if (v & 0x80000000u) Fail("integer too large");
  return static_cast<int32_t>(v);
}

int64_t C::Reader::U64() {
  // The high half is never negative, which keeps the shift and the result within the signed range.
  const int64_t high = U32();
  return (high << 32) | U32Unsigned();
}

std::string C::Reader::Text() {
  const std::size_t start = static_cast<std::size_t>(pos);
  // n may equal MaxText, so 256 characters followed by a zero byte still pass.
  for (std::size_t n = 0; n <= MaxText && start + n < data.size(); ++n) {
    if (data[start + n] != '\0') continue;
    std::string out(data.substr(start, n));
    pos += static_cast<int64_t>(n) + 1;
    return out;
  }
  Fail("invalid string");
}

void C::Reader::Align() {
  // At pos 20 this skips 12 bytes, at pos 32 none. The skipped bytes are not inspected, but they
  // must exist.
  Take((16 - pos % 16) % 16);
}

// ---- Writers -------------------------------------------------------------------------------------
void C::U16(std::string& s, uint32_t n) {
  s.push_back(static_cast<char>((n >> 8) & 0xff));
  s.push_back(static_cast<char>(n & 0xff));
}
void C::U32(std::string& s, uint32_t n) {
  U16(s, n >> 16);
  U16(s, n & 0xffff);
}
void C::U64(std::string& s, uint64_t n) {
  U32(s, static_cast<uint32_t>(n >> 32));
  U32(s, static_cast<uint32_t>(n & 0xffffffffu));
}
void C::Text(std::string& s, std::string_view x) {
  s.append(x);
  s.push_back('\0');
}
void C::Align(std::string& s) {
  // Padding is counted from the start of s, so s must hold the whole container written so far.
  s.append((16 - s.size() % 16) % 16, '\0');
}

// ---- Operations ----------------------------------------------------------------------------------
std::string C::Decompress(std::string_view input, int64_t length, int compression) {
  if (length < 0 || length > Limit) Fail("decompressed size limit");
  if (compression == 0) {
    // A stored block is its own output, so both sizes must agree.
    if (static_cast<int64_t>(input.size()) != length) Fail("block length mismatch");
    return std::string(input);
  }
  if (compression == 2 || compression == 3) return DecodeLz4(input, length);
  Fail("unsupported compression");
}

std::string C::Convert(std::string_view input) {
  if (static_cast<int64_t>(input.size()) > Limit) Fail("bundle size limit");
  Reader r(input);
  const std::string signature = r.Text();
  const int32_t version = r.U32();
  if (signature != Signature || version != static_cast<int32_t>(FormatVersion))
    Fail("unsupported bundle signature");
  const std::string generator = r.Text();
  const std::string engine = r.Text();
  if (generator != GeneratorVersion || engine != EngineVersion) Fail("unsupported engine version");
  // Ties the declared size to the real one, so appended or missing bytes are refused early.
  if (r.U64() != static_cast<int64_t>(input.size())) Fail("bundle size mismatch");
  const int32_t infoCompressed = r.U32();
  const int32_t infoSize = r.U32();
  const int32_t flags = r.U32();
  if (infoCompressed > Limit || infoSize > Limit || flags != static_cast<int32_t>(DesktopFlags))
    Fail("unsupported bundle layout");

  r.Align();
  // The flags were just required to equal DesktopFlags, so the block info is always LZ4. The
  // string must outlive b, which only views it.
  const std::string info = Decompress(r.Take(infoCompressed), infoSize, 3);
  Reader b(info);
  b.Take(16);  // hash
  const int32_t blockCount = b.U32();
  if (blockCount < 1 || blockCount > 128) Fail("bad block count");
  struct Block {
    int32_t size, stored, code;
  };
  std::vector<Block> blocks;
  int64_t total = 0;
  for (int32_t k = 0; k < blockCount; ++k) {
    Block block;
    block.size = b.U32();
    block.stored = b.U32();
    // The low six bits select the compression; the remaining flag bits are ignored.
    block.code = static_cast<int32_t>(b.U16() & 0x3F);
    // The 64-bit sum is checked on every round, so the reservation below stays within Limit.
    total += block.size;
    if (total > Limit || block.stored > Limit) Fail("block size limit");
    blocks.push_back(block);
  }
  const int32_t nodes = b.U32();
  const int64_t nodeOffset = b.U64();
  const int64_t nodeSize = b.U64();
  if (nodes != 1 || nodeOffset != 0 || nodeSize != total) Fail("unsupported directory");
  const uint32_t nodeFlags = b.U32Unsigned();
  const std::string path = b.Text();
  if (!StartsWith(path, "CAB-") || !b.AtEnd()) Fail("invalid serialized entry");

  r.Align();
  std::string file;
  file.reserve(static_cast<std::size_t>(total));
  for (const Block& block : blocks) file += Decompress(r.Take(block.stored), block.size, block.code);

  // Bytes 8 to 11 hold the format as a big-endian number. The minimum of 68 bytes makes the fixed
  // positions read here and below valid.
  if (!r.AtEnd() || file.size() < 68 || file[8] != 0 || file[9] != 0 || file[10] != 0 ||
      At(file, 11) != SerializedFormat)
    Fail("unsupported serialized file");
  if (file[16] != 0) Fail("unsupported serialized target");
  // The engine version text starts at byte 48 and its zero must come before byte 80. With the 11
  // characters of EngineVersion the zero is at 59 and the four target bytes are 60 to 63.
  std::size_t zero = 48;
  while (zero < 80 && zero < file.size() && file[zero] != '\0') ++zero;
  if (zero >= 80 || zero >= file.size() || std::string_view(file).substr(48, zero - 48) != engine ||
      file.size() - zero - 1 < 4)
    Fail("unsupported serialized target");
  const std::size_t target = zero + 1;
  if ((At(file, target) != LinuxTarget && At(file, target) != WindowsTarget) || file[target + 1] != 0 ||
      file[target + 2] != 0 || file[target + 3] != 0)
    Fail("unsupported serialized target");
  // Only the low byte changes, so the file keeps its length and every offset inside it still
  // holds.
  file[target] = static_cast<char>(DeviceTarget);

  const uint32_t size = static_cast<uint32_t>(file.size());
  // Sixteen zero bytes fill the hash field; the input's hash was read past and is not carried
  // over.
  std::string newInfo(16, '\0');
  U32(newInfo, 1);
  U32(newInfo, size);
  U32(newInfo, size);
  U16(newInfo, 0);
  U32(newInfo, 1);
  U64(newInfo, 0);
  U64(newInfo, size);
  U32(newInfo, nodeFlags);
  Text(newInfo, path);

  std::string out;
  Text(out, signature);
  U32(out, FormatVersion);
  Text(out, generator);
  Text(out, engine);
  // The total size is unknown until everything is appended, so eight zero bytes hold its place and
  // are overwritten at the end.
  const std::size_t totalAt = out.size();
  U64(out, 0);
  U32(out, static_cast<uint32_t>(newInfo.size()));
  U32(out, static_cast<uint32_t>(newInfo.size()));
  U32(out, DeviceFlags);
  // The block info starts on a multiple of 16, but the file follows it directly, whereas the
  // input's blocks are aligned again after the info.
  Align(out);
  out += newInfo;
  out += file;
  std::string length;
  U64(length, out.size());
  out.replace(totalAt, 8, length);
  return out;
}
