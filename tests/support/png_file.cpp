/*
 * Reads the whole file into memory and has stb_image, compiled into this file alone, decode it to
 * four channels. The pixels are then copied into the returned image, so the decoder's own buffer
 * can be freed. A file that does not open and bytes that do not decode both end as nullopt.
 */
#include "support/png_file.h"

#include <fstream>
#include <iterator>

// A private copy of the decoder: the tests' reading must not share code with the writer under test.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace testsupport {

std::optional<PngImage> ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  PngImage image;
  image.width = w;
  image.height = h;
  // Widened before multiplying so the size is not computed in int: 2 x 3 pixels give 24 bytes.
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace testsupport
