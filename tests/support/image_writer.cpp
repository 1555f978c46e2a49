/*
 * Builds images in memory for tests: PNG and JPEG files encoded by stb, solid pixel buffers, and a
 * hand-assembled PNG that states any dimensions but carries only zero bytes as pixel data.
 */
#include "support/image_writer.h"

#include <stb/stb_image_write.h>

#include <array>

namespace testsupport {
namespace {

void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // The subtraction yields an all-ones mask when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

}  // namespace

std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
  std::string out;
  stbi_write_png_to_func(&Append, &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::string JpegBytes(int width, int height, const std::vector<uint8_t>& rgba, int quality) {
  std::string out;
  stbi_write_jpg_to_func(&Append, &out, width, height, 4, rgba.data(), quality);
  return out;
}

std::string ClaimingPng(uint32_t width, uint32_t height, std::size_t size) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string chunk = "IHDR";
  Be32(chunk, width);
  Be32(chunk, height);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  // Width 4, height 4 and five more bytes; the length leaves out the type name, which the CRC
  // includes.
  Be32(out, 13);
  out += chunk;
  Be32(out, Crc32(chunk));
  // An IDAT that promises more than the file holds.
  std::string idat = "IDAT";
  // 41 bytes precede the padding, so size 100 declares 100 data bytes but holds 59; a size below
  // 41 still returns 41 bytes.
  Be32(out, static_cast<uint32_t>(size));
  out += idat;
  while (out.size() < size) out.push_back('\0');
  return out;
}

std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> px;
  px.reserve(static_cast<std::size_t>(width * height * 4));
  for (int i = 0; i < width * height; ++i) {
    px.push_back(r);
    px.push_back(g);
    px.push_back(b);
    px.push_back(a);
  }
  return px;
}

}  // namespace testsupport
