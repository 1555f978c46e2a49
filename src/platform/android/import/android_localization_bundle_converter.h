#pragma once
// Turns one of the desktop edition's string-table bundles into the layout the device's bundle loader
// opens. Exactly one shape is accepted: the container signature, format 8, the two version texts,
// LZ4-compressed block info and blocks (flags 0x243), one directory node whose path begins with
// "CAB-", and a serialized file of format 22 for one of the two desktop targets. The result holds
// the same serialized file, retargeted to the device, as one uncompressed block (flags 0x40).
// Container numbers are big-endian; the serialized file's target is little-endian.
//
// Everything happens in memory under fixed limits; every refusal is an AndroidInvalidDataError with
// a fixed message, and nothing is written anywhere.
//
// Index: [Constants] [Reader] [Writers] [Operations]
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/android/import/android_import_error.h"

class AndroidLocalizationBundleConverter {
 public:
  // ---- [Constants] ------------------------------------------------------------------------------
  // The largest input, block info, compressed block, total of uncompressed blocks and result of
  // one decompression.
  static constexpr int64_t Limit = 8388608;
  static constexpr std::string_view Signature = "QuillrunBundle";
  static constexpr uint32_t FormatVersion = 8;
  static constexpr std::string_view GeneratorVersion = "5.x.x";
  static constexpr std::string_view EngineVersion = "2023.2.22f1";
  static constexpr uint32_t DesktopFlags = 0x243;  // LZ4 block info, directory inside, padded
  static constexpr uint32_t DeviceFlags = 0x40;    // uncompressed block info, padded
  static constexpr uint32_t SerializedFormat = 22;
  static constexpr uint8_t LinuxTarget = 24, WindowsTarget = 19, DeviceTarget = 13;
  static constexpr std::size_t MaxText = 256;  // characters of a container text

  // ---- [Reader] ---------------------------------------------------------------------------------
  // A read position over bytes.
  class Reader {
   public:
    explicit Reader(std::string_view bytes) : data(bytes) {}
    std::string_view data;
    int64_t pos = 0;

    // n bytes; "truncated bundle" when n is negative or more than remain.
    std::string_view Take(int64_t n);
    uint32_t U16();
    // "integer too large" when the top bit is set.
    int32_t U32();
    uint32_t U32Unsigned();
    // The high half through U32, so values of 2^63 and above are refused.
    int64_t U64();
    // At most MaxText characters before the zero byte; a longer run or no zero: "invalid string".
    std::string Text();
    // Skips to the next multiple of 16 from the start.
    void Align();
    bool AtEnd() const { return pos == static_cast<int64_t>(data.size()); }
  };

  // ---- [Writers] --------------------------------------------------------------------------------
  static void U16(std::string& stream, uint32_t n);
  static void U32(std::string& stream, uint32_t n);
  static void U64(std::string& stream, uint64_t n);  // high 32 bits, then low
  static void Text(std::string& stream, std::string_view x);
  static void Align(std::string& stream);  // zero bytes to the next multiple of 16

  // ---- [Operations] -----------------------------------------------------------------------------
  // Checks and rewrites one bundle.
  static std::string Convert(std::string_view input);
  // One block to exactly `length` bytes: code 0 stored, 2 and 3 LZ4 (one decoder).
  static std::string Decompress(std::string_view input, int64_t length, int compression);
};
