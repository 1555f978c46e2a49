// LZ4 blocks through liblz4 and xz streams through liblzma, each into a buffer of the stated size
// so a stream that claims little and expands to much is stopped at the buffer's end.
#include <lz4.h>
#include <lzma.h>

#include <climits>

#include "engine/archive/archive.h"
#include "engine/text/text.h"

namespace engine {

Result<std::string> DecodeLz4Block(std::span<const uint8_t> block, std::size_t size) {
  if (size > kMaxDecodedBytes) return Error{1, Format("LZ4 block of {0} bytes is over the limit", size)};
  if (block.size() > static_cast<std::size_t>(INT_MAX)) return Error{1, "LZ4 block too large"};
  std::string out(size, '\0');
  const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), out.data(),
                                    static_cast<int>(block.size()), static_cast<int>(size));
  if (n < 0) return Error{1, "LZ4 block is damaged or longer than its size"};
  if (static_cast<std::size_t>(n) != size)
    return Error{1, Format("LZ4 block decodes to {0} bytes, not {1}", n, size)};
  return out;
}

Result<std::string> DecodeXz(std::span<const uint8_t> stream, std::size_t size) {
  if (size > kMaxDecodedBytes) return Error{1, Format("xz stream of {0} bytes is over the limit", size)};
  std::string out(size, '\0');
  uint64_t memlimit = 64u << 20;
  std::size_t inPos = 0, outPos = 0;
  // One spare byte tells "exactly full" from "wants more".
  out.push_back('\0');
  const lzma_ret r = lzma_stream_buffer_decode(&memlimit, 0, nullptr, stream.data(), &inPos, stream.size(),
                                               reinterpret_cast<uint8_t*>(out.data()), &outPos, out.size());
  if (r == LZMA_MEMLIMIT_ERROR) return Error{1, "xz stream needs too much memory"};
  if (r != LZMA_OK) return Error{1, "xz stream is damaged or longer than its size"};
  if (outPos != size) return Error{1, Format("xz stream decodes to {0} bytes, not {1}", outPos, size)};
  if (inPos != stream.size()) return Error{1, "bytes after the xz stream"};
  out.resize(size);
  return out;
}

}  // namespace engine
