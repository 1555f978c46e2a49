#pragma once
// Reads a PNG file back as pixels, so screenshot tests check the image the program wrote and not
// only the framebuffer it was made from.
#include <algorithm>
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

struct Rgb {
  int r, g, b;
};

// The pixels inside a screen rect (x, y from the bottom-left, as the UI measures it; any type with
// x, y, width and height) that pass `pred(Rgb)`; the part of the rect outside the image counts none.
template <class Rect, class P>
int CountPixels(const PngImage& image, const Rect& r, P pred) {
  int n = 0;
  const int x0 = std::max(0, static_cast<int>(r.x)),
            x1 = std::min(image.width, static_cast<int>(r.x + r.width));
  const int y0 = std::max(0, static_cast<int>(r.y)),
            y1 = std::min(image.height, static_cast<int>(r.y + r.height));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = image.At(x, image.height - 1 - y);
      n += pred(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
    }
  return n;
}

}  // namespace testsupport
