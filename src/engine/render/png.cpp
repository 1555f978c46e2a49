// PNG encoding through stb_image_write (the prebuilt libstb carries the implementation).
#include <stb/stb_image_write.h>

#include <cstring>

#include "engine/render/render_internal.h"

namespace engine::render {
namespace {
// Encodes 8-bit pixels to PNG in memory: the library hands its output to this callback, which
// appends it to the vector passed as context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

Result<std::vector<uint8_t>> EncodePng(const uint8_t* pixels, int width, int height, int channels) {
  if (!pixels || width < 1 || height < 1 || (channels != 1 && channels != 3 && channels != 4))
    return Error{1, "PNG encode: bad image"};
  std::vector<uint8_t> out;
  // Rows must be packed without padding: three RGB pixels make a stride of 9 bytes. A zero return
  // means failure.
  if (!stbi_write_png_to_func(&Append, &out, width, height, channels, pixels, width * channels))
    return Error{1, "PNG encode failed"};
  return out;
}

}  // namespace engine::render
