#pragma once
// Reads a PNG file back as pixels, so screenshot tests check the image the program wrote and not
// only the framebuffer it was made from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct PngImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first, 4 bytes a pixel
  // The pixel at (x, y from the top): r, g, b, a.
  const uint8_t* At(int x, int yFromTop) const {
    return &rgba[(static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  }
};

// None when the file is missing or is not a PNG that decodes.
std::optional<PngImage> ReadPng(const std::string& path);

}  // namespace testsupport
