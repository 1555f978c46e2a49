// Images from outside: PNG and JPEG into bottom-up RGBA textures with the caller's options, every
// other format and every picture over the side limit refused from its header alone, and the
// package sprite table.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/assets/assets.h"
#include "support/image_writer.h"

namespace {

using engine::Images;

// Borrows the string's memory, so the string must outlive the call that uses the span. Temporaries
// passed in below do, since they last to the end of the full expression.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Red over blue: the top two rows red, the bottom two blue.
std::vector<uint8_t> RedOverBlue(int w) {
  // The pixels are four bytes each with the top row first, which is the opposite of the texture's
  // own row order. That difference is what the decoding test relies on.
  std::vector<uint8_t> px = testsupport::Solid(w, 4, 255, 0, 0);
  // With w = 8 this covers pixels 16 to 31, the third and fourth row. For pixel 16 the red byte is
  // at 64 and the blue byte at 66; green and alpha stay as Solid set them.
  for (int i = 2 * w; i < 4 * w; ++i) {
    px[static_cast<std::size_t>(i * 4)] = 0;
    px[static_cast<std::size_t>(i * 4 + 2)] = 255;
  }
  return px;
}

TEST(Images, PngAndJpegDecodeBottomRowFirstWithTheCallersOptions) {
  struct Row {
    const char* name;
    std::string bytes;
    // PNG is lossless and must match exactly. JPEG is lossy, and the hard edge between red and
    // blue falls inside a coded block, so its colours may be off by up to 40.
    int tolerance;
  };
  const Row rows[] = {{"png", testsupport::PngBytes(8, 4, RedOverBlue(8)), 0},
                      {"jpeg", testsupport::JpegBytes(8, 4, RedOverBlue(8)), 40}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Mipmaps on and Point filtering both differ from the defaults checked at the end of this
    // test, so a decoder that ignored the options would be caught.
    engine::ImageOptions options;
    options.mipmaps = true;
    options.wrap = engine::TextureWrapMode::Repeat;
    options.filter = engine::FilterMode::Point;
    auto texture = Images::Decode(Bytes(row.bytes), options);
    ASSERT_TRUE(texture) << texture.message();
    engine::Texture2D* t = *texture;
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 4);
    EXPECT_EQ(t->format(), engine::TextureFormat::RGBA32);
    EXPECT_TRUE(t->mipChain());
    EXPECT_EQ(t->wrapMode(), engine::TextureWrapMode::Repeat);
    EXPECT_EQ(t->filterMode(), engine::FilterMode::Point);
    // Row 0 of the texture is the bottom of the picture, so it must be blue, and row 3 must be
    // red. A decoder that kept the file's row order would swap the two.
    const engine::Color32 bottom = t->GetPixel32(3, 0), top = t->GetPixel32(3, 3);
    EXPECT_NEAR(bottom.b, 255, row.tolerance);
    EXPECT_NEAR(bottom.r, 0, row.tolerance);
    EXPECT_NEAR(top.r, 255, row.tolerance);
    EXPECT_NEAR(top.b, 0, row.tolerance);
    // JPEG stores no alpha, so the decoder has to fill in an opaque value.
    EXPECT_EQ(top.a, 255);
    // The result holds a plain pointer, and nothing else here would free the texture: whoever
    // decodes it also destroys it.
    engine::DestroyAsset(t);
  }
  // Decoded with untouched options, to pin down the defaults: no mipmaps and Bilinear filtering.
  auto plain = Images::Decode(Bytes(testsupport::PngBytes(2, 2, testsupport::Solid(2, 2, 1, 2, 3))), {});
  ASSERT_TRUE(plain);
  EXPECT_FALSE((*plain)->mipChain());
  EXPECT_EQ((*plain)->filterMode(), engine::FilterMode::Bilinear);
  engine::DestroyAsset(*plain);
}

TEST(Images, TheSideLimitHoldsBothWaysAndAnythingElseIsRefused) {
  // One picture is too wide and the other too high, each by a single pixel and with a short other
  // side, so a check of only one side or of the area would let one through.
  const std::string wide = testsupport::PngBytes(9, 1, testsupport::Solid(9, 1, 0, 0, 0));
  const std::string high = testsupport::PngBytes(1, 9, testsupport::Solid(1, 9, 0, 0, 0));
  engine::ImageOptions eight;
  eight.maxSide = 8;
  EXPECT_FALSE(Images::Decode(Bytes(wide), eight));
  EXPECT_FALSE(Images::Decode(Bytes(high), eight));
  // The same nine-pixel picture passes once the limit equals its width, so the comparison must be
  // "greater than", not "at least".
  eight.maxSide = 9;
  auto fits = Images::Decode(Bytes(wide), eight);
  ASSERT_TRUE(fits) << "the limit itself is allowed";
  engine::DestroyAsset(*fits);

  const std::string png = testsupport::PngBytes(4, 4, testsupport::Solid(4, 4, 9, 9, 9));
  const std::string cases[] = {
      "",
      "GIF89a\x01\x00\x01\x00",
      std::string("BM") + std::string(60, '\0'),
      png.substr(0, png.size() / 2),                          // cut short
      png.substr(0, 8),                                       // the signature alone
      std::string("\xFF\xD8\xFF") + std::string(40, '\x01'),  // a JPEG marker over noise
  };
  // The cases are binary, so a failure reports the length to tell which one it was.
  for (const std::string& bytes : cases) EXPECT_FALSE(Images::Decode(Bytes(bytes), {})) << bytes.size();
}

// A 2 KB file that claims 30000 x 30000 would need 3.6 GB to decode: it is refused from its
// header, at once.
TEST(Images, ASmallFileClaimingAHugePictureIsRefusedBeforeDecoding) {
  const std::string bomb = testsupport::ClaimingPng(30000, 30000, 2048);
  // Reading the size succeeds even for a picture that Decode will refuse. It reports what the
  // header claims and does not judge it.
  auto size = Images::ReadSize(Bytes(bomb));
  ASSERT_TRUE(size) << size.message();
  EXPECT_EQ(size->x, 30000);
  const auto start = std::chrono::steady_clock::now();
  // No option is set, so the refusal has to come from the default limits, which also protect
  // callers that never think of them.
  auto decoded = Images::Decode(Bytes(bomb), {});
  const auto spent = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(decoded);
  // The message must name the claimed size, which tells a refusal for size apart from one for
  // damaged data.
  EXPECT_NE(decoded.message().find("30000 x 30000"), std::string::npos) << decoded.message();
  EXPECT_LT(spent, std::chrono::seconds(1));  // refused before any decoding: a full decode takes far longer
}

TEST(AssetSprites, ASpriteCoversItsTextureUntilRemoved) {
  // The sprite table is static and shared by the whole process. Starting from an empty one makes
  // the count at the end meaningful.
  engine::AssetSprites::Clear();
  auto texture = Images::Decode(Bytes(testsupport::PngBytes(6, 3, testsupport::Solid(6, 3, 1, 1, 1))), {});
  ASSERT_TRUE(texture);
  const engine::Sprite* sprite = engine::AssetSprites::Add("pack/icon.png", *texture);
  EXPECT_EQ(engine::AssetSprites::Find("pack/icon.png"), sprite);
  EXPECT_EQ(sprite->texture.get(), *texture);
  // The sprite's rectangle is taken from the texture, 6 by 3; Add is given no size of its own.
  EXPECT_EQ(sprite->rect.width, 6);
  EXPECT_EQ(sprite->rect.height, 3);
  EXPECT_EQ(engine::AssetSprites::Find("pack/other.png"), nullptr);
  EXPECT_EQ(engine::AssetSprites::Add("pack/icon.png", *texture), nullptr) << "a taken name stays";
  // A refused second Add must neither replace nor move the first sprite, so pointers handed out
  // earlier still hold.
  EXPECT_EQ(engine::AssetSprites::Find("pack/icon.png"), sprite);
  engine::AssetSprites::Remove("pack/icon.png");
  EXPECT_EQ(engine::AssetSprites::Find("pack/icon.png"), nullptr);
  EXPECT_EQ(engine::AssetSprites::Count(), 0);
  // Removing the sprite drops only the table's entry. The texture still belongs to the test and is
  // destroyed last, when no sprite refers to it.
  engine::DestroyAsset(*texture);
}

}  // namespace
