#pragma once
// Assets that come from outside the program (content packages): PNG and JPEG images decoded into
// textures, and the named sprites made of them that menus and the HUD look up before their own
// sheets. Everything here is untrusted input: an image's header is checked against the caller's
// side limit before a single pixel is decoded, so a small file that claims a huge picture is
// refused instead of allocating for it.
//
// Index: [Images] [Sprites]
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/result.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace engine {

// ---- [Images] ------------------------------------------------------------------------------------

struct ImageOptions {
  int maxSide = 2048;  // widest and highest picture accepted, in pixels
  bool mipmaps = false;
  TextureWrapMode wrap = TextureWrapMode::Clamp;
  FilterMode filter = FilterMode::Bilinear;
};

class Images {
 public:
  // A new RGBA32 texture (pixel (0, 0) bottom-left) of a PNG or JPEG. Any other format, a
  // damaged file, or a width or height of 0 or above maxSide fails with the reason, and no texture
  // is made. The caller owns the texture (DestroyAsset).
  static Result<Texture2D*> Decode(std::span<const uint8_t> bytes, const ImageOptions& options);
  // Width and height from the header alone; fails for anything but PNG and JPEG.
  static Result<Vector2Int> ReadSize(std::span<const uint8_t> bytes);
};

// ---- [Sprites] -----------------------------------------------------------------------------------
// Process scope: a package's images live for the process once registered; a failed package
// removes what it added.
class AssetSprites {
 public:
  // A sprite named `name` over the whole texture; none when the name is taken (the sprite listed
  // stays, so a package loaded twice cannot take its first copy's pictures away).
  static const Sprite* Add(const std::string& name, Texture2D* texture);
  static const Sprite* Find(std::string_view name);
  static void Remove(std::string_view name);
  static int Count();
  // Back to none (tests); the textures are not destroyed.
  static void Clear();
};

}  // namespace engine
