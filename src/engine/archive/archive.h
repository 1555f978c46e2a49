#pragma once
// Reading ZIP archives that come from outside (mod packages, profile and data imports). The
// reader never extracts anything by itself: callers list the entries, judge each name and mark,
// open the ones they want by index and count the bytes they read, because an archive's declared
// sizes can lie.
//
// The block decoders (LZ4 and xz) read compressed data of the same untrusted origin: each decodes
// to a size the caller states and refuses any stream that would write more.
//
// Index: [ZipReader] [Decoders]
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/io/io.h"

namespace engine {

// ---- [ZipReader] --------------------------------------------------------------------------------

class ZipReader {
 public:
  struct Entry {
    std::string name;             // the raw stored bytes of the name, not decoded or checked
    uint64_t size = 0;            // declared uncompressed size (a lie is only found by reading)
    uint64_t compressedSize = 0;  // declared stored size
    bool isDirectory = false;     // the name ends in "/"
    bool isLink = false;          // Unix attributes mark a symbolic link
    bool isSpecial = false;       // Unix attributes mark a FIFO, device or socket
  };

  // One entry's data, decompressed. It must not outlive its reader.
  class EntryStream {
   public:
    EntryStream(EntryStream&& other) noexcept;
    EntryStream& operator=(EntryStream&& other) noexcept;
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;
    ~EntryStream();
    // Up to `size` bytes; 0 at the end. A damaged or inconsistent entry (a CRC that does not
    // match, data that ends early) fails with the reader's message.
    Result<std::size_t> Read(void* buffer, std::size_t size);

   private:
    friend class ZipReader;
    explicit EntryStream(void* file) : file_(file) {}
    void* file_ = nullptr;  // zip_file_t
  };

  struct Options {
    // libzip's consistency check at open: local headers that disagree with the central directory,
    // or a name stored twice, fail the open with the reader's message. Off: names stored twice
    // are listed twice.
    bool checkConsistency = true;
  };

  // Reads the archive's directory from the stream (which must stay open, readable and seekable
  // for the reader's life). Not an archive, truncated or inconsistent: the reader's message.
  static Result<std::unique_ptr<ZipReader>> Open(InputStream& stream, Options options);
  static Result<std::unique_ptr<ZipReader>> Open(InputStream& stream) { return Open(stream, Options{}); }
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // In central-directory order.
  const std::vector<Entry>& entries() const { return entries_; }
  // An encrypted entry or an unknown method fails with the reader's message.
  Result<EntryStream> OpenEntry(std::size_t index);

  struct Source;  // the caller's stream as libzip reads it

 private:
  ZipReader() = default;
  void* archive_ = nullptr;  // zip_t
  std::unique_ptr<Source> source_;
  std::vector<Entry> entries_;
};

// ---- [Decoders] ---------------------------------------------------------------------------------

// Output at most this large is ever made by the decoders.
inline constexpr std::size_t kMaxDecodedBytes = 64u << 20;

// One raw LZ4 block (no frame) that must decode to exactly `size` bytes. A block that is damaged,
// would write past `size`, stops short of it, or a `size` above kMaxDecodedBytes fails.
Result<std::string> DecodeLz4Block(std::span<const uint8_t> block, std::size_t size);
// One whole xz stream (no bytes after it) that must decode to exactly `size` bytes, with the
// decoder's memory held to 64 MiB. Damaged, longer, shorter or followed by other bytes: fails.
Result<std::string> DecodeXz(std::span<const uint8_t> stream, std::size_t size);

}  // namespace engine
