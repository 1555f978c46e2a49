#pragma once
// Image files made in tests: PNG and JPEG bytes of a picture, and a PNG that only claims its size
// (a valid header over a few bytes of nothing, as a hostile package would bring).
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `rgba` holds width x height pixels, the top row first.
std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgba);
std::string JpegBytes(int width, int height, const std::vector<uint8_t>& rgba, int quality = 95);
// The signature and an IHDR chunk (with its CRC) claiming width x height, padded to `size` bytes.
std::string ClaimingPng(uint32_t width, uint32_t height, std::size_t size);
// A picture of one colour, for PngBytes and JpegBytes.
std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

}  // namespace testsupport
