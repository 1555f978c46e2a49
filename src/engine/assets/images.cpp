// PNG and JPEG through stb_image (the prebuilt libstb carries the implementation).
#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/text/text.h"

namespace engine {
namespace {

// The size test comes first, so memcmp never reads past a span shorter than the signature; such a
// span, an empty one included, is simply not a PNG.
bool IsPng(std::span<const uint8_t> b) {
  static constexpr uint8_t kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), kMagic, 8) == 0;
}

bool IsJpeg(std::span<const uint8_t> b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// Each byte is widened to 32 bits before its shift, so a first byte of 0x80 or more cannot
// overflow a signed int. The bytes 00 00 01 00 give 256. The caller makes sure that four bytes are
// there.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

Result<Vector2Int> Images::ReadSize(std::span<const uint8_t> bytes) {
  if (!IsPng(bytes) && !IsJpeg(bytes)) return Error{1, "not a PNG or JPEG image"};
  // A PNG states its size in its first chunk, which must be the header.
  if (IsPng(bytes)) {
    // Eight signature bytes, a four-byte chunk length and the four-byte type put the width at
    // offset 16 and the height at 20, so 24 bytes cover every read below.
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
      return Error{1, "PNG without a header"};
    const uint32_t w = Be32(bytes.data() + 16), h = Be32(bytes.data() + 20);
    // Keeps the casts to int from turning negative. A zero side passes here and is refused by
    // Decode.
    if (w > static_cast<uint32_t>(INT32_MAX) || h > static_cast<uint32_t>(INT32_MAX))
      return Error{1, "PNG size out of range"};
    return Vector2Int(static_cast<int>(w), static_cast<int>(h));
  }
  // Only a JPEG gets this far; stb_image takes the length as an int.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return Error{1, "image too large"};
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
    return Error{1,
                 Format("unreadable image header: {0}", stbi_failure_reason() ? stbi_failure_reason() : "")};
  return Vector2Int(w, h);
}

Result<Texture2D*> Images::Decode(std::span<const uint8_t> bytes, const ImageOptions& options) {
  auto size = ReadSize(bytes);
  if (!size) return size.error();
  // ReadSize tests the length only for a JPEG, so a PNG needs the test here before its length is
  // cast.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return Error{1, "image too large"};
  const int w = size->x, h = size->y;
  // Judged from the header alone, so an oversized image is refused before memory for its pixels is
  // allocated.
  if (w < 1 || h < 1 || w > options.maxSide || h > options.maxSide)
    return Error{1, Format("image of {0} x {1} pixels is outside 1 to {2}", w, h, options.maxSide)};
  int dw = 0, dh = 0, channels = 0;
  // The final 4 makes stb_image deliver RGBA whatever the file holds, while channels receives the
  // file's own count. The deleter frees the pixels on every return below.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &dw, &dh, &channels, 4),
      &stbi_image_free);
  if (!pixels)
    return Error{1,
                 Format("image cannot be decoded: {0}", stbi_failure_reason() ? stbi_failure_reason() : "")};
  // The texture and the row copy are sized by the header's w and h; a smaller decoded image would
  // be read past its end.
  if (dw != w || dh != h) return Error{1, "image size changed while decoding"};
  auto texture = Texture2D::Create(w, h, TextureFormat::RGBA32, options.mipmaps);
  if (!texture) return texture.error();
  // The file's rows run top first; the texture's from the bottom.
  std::vector<uint8_t> flipped(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  // With h = 3, file row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
  for (int y = 0; y < h; ++y)
    std::memcpy(flipped.data() + static_cast<std::size_t>(h - 1 - y) * row,
                pixels.get() + static_cast<std::size_t>(y) * row, row);
  // The caller has not received the texture yet, so a failed upload must destroy it here.
  if (Status loaded = (*texture)->LoadRawTextureData(flipped); !loaded) {
    DestroyAsset(*texture);
    return loaded.error();
  }
  (*texture)->SetWrapMode(options.wrap);
  (*texture)->SetFilterMode(options.filter);
  (*texture)->Apply(options.mipmaps);
  return *texture;
}

// ---- sprites ----

namespace {
// Process scope (see the header). Sprites stay at one address while they are listed.
std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& Table() {
  // std::less<> lets Find and Remove look up a string_view without building a string.
  static std::map<std::string, std::unique_ptr<Sprite>, std::less<>> table;
  return table;
}
}  // namespace

// A name already listed gives null and leaves its sprite unchanged. A null texture is accepted:
// the sprite then has an empty handle and keeps its default rect.
const Sprite* AssetSprites::Add(const std::string& name, Texture2D* texture) {
  if (Table().count(name)) return nullptr;
  auto sprite = std::make_unique<Sprite>();
  sprite->name = name;
  sprite->texture = texture ? Handle<Texture2D>(texture) : Handle<Texture2D>();
  if (texture)
    sprite->rect = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  auto& slot = Table()[name];
  slot = std::move(sprite);
  return slot.get();
}

const Sprite* AssetSprites::Find(std::string_view name) {
  auto& table = Table();
  if (table.empty()) return nullptr;
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second.get();
}

// Destroys the sprite, so pointers to it from Add or Find end here. An unknown name is ignored.
void AssetSprites::Remove(std::string_view name) {
  auto& table = Table();
  if (auto it = table.find(name); it != table.end()) table.erase(it);
}

int AssetSprites::Count() {
  return static_cast<int>(Table().size());
}

void AssetSprites::Clear() {
  Table().clear();
}

}  // namespace engine
