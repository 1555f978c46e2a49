// Fonts on FreeType: faces rendered into dynamic atlases (shelf-packed R8 textures), fallback
// search, and the named font catalogue. The glyph cache's file format is in glyph_cache.cpp.
// Index: [Faces] [Glyphs] [Atlases] [Fallbacks] [Catalogue]
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>

#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/text/text.h"
#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

// Starts FreeType on first use. A failure is remembered as null, so the error is logged once and
// later calls do not try again.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      Log::Error("FreeType could not start; text will not draw");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}

// Every live font, so atlas uploads can be flushed once per frame.
std::vector<FontAsset*>& LiveFonts() {
  static std::vector<FontAsset*> fonts;
  return fonts;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// ---- [Faces] -------------------------------------------------------------------------------------
struct FontAsset::Face {
  FT_Face face = nullptr;
  std::vector<std::vector<uint8_t>> pixels;  // CPU copy of each atlas, rows from the bottom
  // pixels and dirty run parallel to atlases_: one index names the same atlas in all three, so
  // they must grow and shrink together.
  std::vector<bool> dirty;
  std::shared_ptr<ui::detail::GlyphStore> store;
  bool storeTried = false;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// Registers the font in LiveFonts only after the last check has passed, so a failed call leaves
// nothing behind there. Sizes out of range are refused, but padding is quietly clamped to 0-64.
// The sampling size is in pixels, as FT_Set_Pixel_Sizes takes it.
Result<std::unique_ptr<FontAsset>> FontAsset::CreateFontAsset(const std::string& path, int samplingPointSize,
                                                              int atlasPadding, GlyphRenderMode renderMode,
                                                              int atlasWidth, int atlasHeight) {
  FT_Library lib = Library();
  if (!lib) return Result<std::unique_ptr<FontAsset>>::Fail("FreeType is not available");
  if (samplingPointSize < 4 || samplingPointSize > 512)
    return Result<std::unique_ptr<FontAsset>>::Fail(Format("font {0}: sampling size {1} is outside 4-512", path, samplingPointSize));
  if (atlasWidth < 16 || atlasHeight < 16 || atlasWidth > 8192 || atlasHeight > 8192)
    return Result<std::unique_ptr<FontAsset>>::Fail(Format("font {0}: atlas {1}x{2} is outside 16-8192", path, atlasWidth, atlasHeight));
  if (!FileExists(path)) return Result<std::unique_ptr<FontAsset>>::Fail(Format("font file {0} is missing", path));
  std::unique_ptr<FontAsset> font(new FontAsset());
  font->face_ = std::make_unique<Face>();
  if (FT_New_Face(lib, path.c_str(), 0, &font->face_->face) != 0)
    return Result<std::unique_ptr<FontAsset>>::Fail(Format("font file {0} is not a font FreeType can read", path));
  FT_Face f = font->face_->face;
  FT_Select_Charmap(f, FT_ENCODING_UNICODE);
  if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(samplingPointSize)) != 0)
    return Result<std::unique_ptr<FontAsset>>::Fail(Format("font {0} has no scalable size {1}", path, samplingPointSize));
  font->path_ = path;
  std::string file = path.substr(path.find_last_of('/') + 1);
  font->name = file.substr(0, file.find_last_of('.'));
  font->samplingSize_ = samplingPointSize;
  font->padding_ = std::clamp(atlasPadding, 0, 64);
  font->mode_ = renderMode;
  font->atlasW_ = atlasWidth;
  font->atlasH_ = atlasHeight;
  // FreeType gives these in 1/64 pixel, so 3776 becomes 59.
  font->ascender_ = static_cast<float>(f->size->metrics.ascender) / 64.0f;
  font->descender_ = static_cast<float>(f->size->metrics.descender) / 64.0f;
  font->lineHeight_ = static_cast<float>(f->size->metrics.height) / 64.0f;
  if (renderMode == GlyphRenderMode::SDF) {
    // The distance field spreads as far as the padding, so neighbours never bleed into a glyph.
    FT_Int spread = std::clamp(font->padding_, 2, 32);
    FT_Property_Set(lib, "sdf", "spread", &spread);
    FT_Property_Set(lib, "bsdf", "spread", &spread);
  }
  LiveFonts().push_back(font.get());
  return font;
}

FontAsset::~FontAsset() {
  auto& live = LiveFonts();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  for (auto& a : atlases_)
    if (Texture2D* t = a.get()) Destroy(t);
}

bool FontAsset::FaceHasCharacter(uint32_t codePoint) const {
  // Index 0 is FreeType's missing glyph, so it means the file lacks the character.
  return face_ && face_->face && FT_Get_Char_Index(face_->face, codePoint) != 0;
}

// ---- [Glyphs] ------------------------------------------------------------------------------------
const GlyphInfo* FontAsset::GetGlyph(uint32_t codePoint) {
  // glyphs_ is kept sorted by code point for the binary search. A missing glyph is added on
  // demand, unless the font is static. The returned pointer goes into the vector, so it holds only
  // until the next glyph is added or removed.
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codePoint,
                             [](const auto& e, uint32_t cp) { return e.first < cp; });
  if (it != glyphs_.end() && it->first == codePoint) return &it->second;
  if (!FaceHasCharacter(codePoint) || isStatic) return nullptr;
  ++addRequests_;
  if (!AddGlyph(codePoint)) return nullptr;
  it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codePoint, [](const auto& e, uint32_t cp) { return e.first < cp; });
  return &it->second;
}

bool FontAsset::HasCharacter(uint32_t codePoint, bool searchFallbacks) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codePoint,
                             [](const auto& e, uint32_t cp) { return e.first < cp; });
  if (it != glyphs_.end() && it->first == codePoint) return true;
  // Without fallbacks only glyphs already loaded count, not what the file could still supply. With
  // them, FindFontFor also asks the files, and the cast is needed because it stores its result in
  // lookup_.
  if (!searchFallbacks) return false;
  return const_cast<FontAsset*>(this)->FindFontFor(codePoint) != nullptr;
}

ui::detail::GlyphStore* FontAsset::Store() {
  // The store is looked for once per font, and a failed try is not repeated. Null means glyphs are
  // rendered without a cache.
  if (!face_->storeTried) {
    face_->storeTried = true;
    ui::detail::GlyphCacheKey key;
    if (!CurrentAppFolders().cache.empty() && ui::detail::KeyOf(*this, key))
      face_->store = ui::detail::StoreFor(key);
  }
  return face_->store.get();
}

// Tries the stored bitmap first and renders only on a miss. A fresh bitmap goes to the store
// before it is placed, so it is handed over even if the atlas then has no room.
bool FontAsset::AddGlyph(uint32_t codePoint) {
  ui::detail::GlyphStore* store = Store();
  if (store)
    if (const ui::detail::GlyphBitmap* cached = store->Find(codePoint)) return PlaceGlyph(*cached);
  ui::detail::GlyphBitmap fresh;
  if (!RenderGlyph(codePoint, fresh)) return false;
  return PlaceGlyph(store ? store->Add(std::move(fresh)) : fresh);
}

// Succeeds for characters with nothing to draw, such as a space: the bitmap stays empty and only
// the advance matters.
bool FontAsset::RenderGlyph(uint32_t codePoint, ui::detail::GlyphBitmap& out) const {
  FT_Face f = face_->face;
  FT_UInt index = FT_Get_Char_Index(f, codePoint);
  if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0) return false;
  FT_GlyphSlot slot = f->glyph;
  out.codePoint = codePoint;
  out.glyphIndex = index;
  out.advance = static_cast<float>(slot->advance.x) / 64.0f;
  bool hasOutline = slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0;
  if (hasOutline) {
    ui::detail::CountRenderedGlyph();
    FT_Render_Mode rm = mode_ == GlyphRenderMode::SDF ? FT_RENDER_MODE_SDF : FT_RENDER_MODE_NORMAL;
    if (FT_Render_Glyph(slot, rm) != 0 && (rm == FT_RENDER_MODE_NORMAL || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0))
      hasOutline = false;
  }
  if (hasOutline && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
    const FT_Bitmap& bm = slot->bitmap;
    out.width = bm.width;
    out.height = bm.rows;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (uint32_t row = 0; row < out.height; ++row) {
      // Rows in FreeType's buffer lie pitch bytes apart, which can exceed the width. With width 5
      // and pitch 8, row 2 is read from byte 16 and written at byte 10.
      const uint8_t* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
      std::copy(src, src + out.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(row * out.width));
    }
  }
  return true;
}

// Copies a bitmap into the newest atlas and records its glyph. Callers must have checked that the
// code point is not in glyphs_ yet, since the insert at the end does not look for duplicates. An
// empty bitmap takes no atlas space.
bool FontAsset::PlaceGlyph(const ui::detail::GlyphBitmap& bitmap) {
  const uint32_t codePoint = bitmap.codePoint;
  GlyphInfo g;
  g.codePoint = codePoint;
  g.glyphIndex = bitmap.glyphIndex;
  g.advance = bitmap.advance;
  if (bitmap.width > 0 && bitmap.height > 0) {
    int bw = static_cast<int>(bitmap.width), bh = static_cast<int>(bitmap.height);
    // SDF bitmaps carry their spread already; raster ones get the padding around them.
    int pad = mode_ == GlyphRenderMode::SDF ? 0 : padding_;
    int sdfSpread = mode_ == GlyphRenderMode::SDF ? std::clamp(padding_, 2, 32) : 0;
    int w = bw + 2 * pad, h = bh + 2 * pad;
    int x = 0, y = 0;
    if (w > atlasW_ || h > atlasH_) {
      Log::Warning("Font {0}: glyph U+{1:X4} ({2}x{3}) does not fit a {4}x{5} atlas", name, codePoint, w, h, atlasW_, atlasH_);
      return false;
    }
    // Only the newest atlas is packed. When it is full, another is opened if multiAtlas allows it;
    // otherwise the glyph is refused.
    if (atlases_.empty() || !Pack(w, h, x, y)) {
      if (!atlases_.empty() && !multiAtlas) return false;
      OpenAtlas();
      if (!Pack(w, h, x, y)) return false;
    }
    int atlas = static_cast<int>(atlases_.size()) - 1;
    std::vector<uint8_t>& px = face_->pixels[static_cast<std::size_t>(atlas)];
    // With y 10, padding 6 and a height of 30, the top row lands on atlas row 45 and the bottom
    // one on 16.
    for (int row = 0; row < bh; ++row) {
      const uint8_t* src = bitmap.pixels.data() + static_cast<std::ptrdiff_t>(row) * bw;
      // Bitmaps come top row first; the atlas stores rows from the bottom.
      int dy = y + pad + (bh - 1 - row);
      std::copy(src, src + bw, px.begin() + dy * atlasW_ + x + pad);
    }
    // The texture itself is updated later, by FlushAtlases.
    face_->dirty[static_cast<std::size_t>(atlas)] = true;
    g.atlas = atlas;
    g.atlasRect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    // The spread is taken back out, so the metrics describe the glyph proper while atlasRect
    // covers the whole bitmap. With a spread of 6, a bitmap 52 wide gives a width of 40, and a
    // left of -4 gives a bearing of 2.
    g.width = static_cast<float>(bw - 2 * sdfSpread);
    g.height = static_cast<float>(bh - 2 * sdfSpread);
    g.bearingX = static_cast<float>(bitmap.left) + static_cast<float>(sdfSpread);
    g.bearingY = static_cast<float>(bitmap.top) - static_cast<float>(sdfSpread);
  }
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codePoint, [](const auto& e, uint32_t cp) { return e.first < cp; });
  glyphs_.insert(it, {codePoint, g});
  return true;
}

// Goes on after a failure, so one bad character does not hold up the rest. missing is appended to,
// not cleared, and takes a character once; it also gets those that found no room in the atlas.
// Unlike GetGlyph, this does not check isStatic.
bool FontAsset::TryAddCharacters(std::u32string_view characters, std::u32string* missing) {
  bool all = true;
  ++addRequests_;
  for (char32_t c : characters) {
    uint32_t cp = static_cast<uint32_t>(c);
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), cp, [](const auto& e, uint32_t v) { return e.first < v; });
    if (it != glyphs_.end() && it->first == cp) continue;
    if (!FaceHasCharacter(cp) || !AddGlyph(cp)) {
      all = false;
      if (missing && missing->find(c) == std::u32string::npos) missing->push_back(c);
    }
  }
  return all;
}

bool FontAsset::TryAddCharacters(std::string_view characters, std::string& missing) {
  std::u32string cps;
  for (std::size_t i = 0; i < characters.size();) cps.push_back(static_cast<char32_t>(DecodeUtf8Next(characters, i)));
  std::u32string miss;
  bool ok = TryAddCharacters(cps, &miss);
  missing.clear();
  for (char32_t c : miss) AppendUtf8(missing, static_cast<uint32_t>(c));
  return ok;
}

// Only the entry goes; the pixels stay in the atlas and their space is not reused. The character
// is noted as removed even if it was not loaded, and Serves then refuses it, which sends
// FindFontFor to the fallbacks.
void FontAsset::RemoveCharacter(uint32_t codePoint) {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codePoint, [](const auto& e, uint32_t cp) { return e.first < cp; });
  if (it != glyphs_.end() && it->first == codePoint) glyphs_.erase(it);
  // Keep it from coming back on demand: a removed character belongs to another font now.
  removed_.push_back(codePoint);
}

// Empties the font but keeps its first atlas, wiped and marked for upload, and packs from its
// corner again. Pointers from GetGlyph are invalid afterwards. Removed characters and fallback
// lookups are left as they are.
void FontAsset::ClearFontAssetData() {
  glyphs_.clear();
  for (auto& px : face_->pixels) std::fill(px.begin(), px.end(), 0);
  for (std::size_t i = 0; i < face_->dirty.size(); ++i) face_->dirty[i] = true;
  shelfX_ = shelfY_ = shelfH_ = 0;
  // Only the first atlas stays; further ones are dropped.
  while (atlases_.size() > 1) {
    if (Texture2D* t = atlases_.back().get()) Destroy(t);
    atlases_.pop_back();
    face_->pixels.pop_back();
    face_->dirty.pop_back();
  }
}

// ---- [Atlases] -----------------------------------------------------------------------------------
std::span<const uint8_t> FontAsset::atlasPixels(int atlas) const {
  // Gives the CPU copy, which can be ahead of the texture until the next flush. An index out of
  // range gives an empty span.
  if (atlas < 0 || static_cast<std::size_t>(atlas) >= face_->pixels.size()) return {};
  return face_->pixels[static_cast<std::size_t>(atlas)];
}

// Fills shelves from left to right; a full shelf closes and the next starts above its tallest
// entry. In an atlas 100 wide, 60x20 goes to (0, 0), then 50x30 would reach 110 and goes to (0,
// 20), and 40x10 follows at (50, 20).
bool FontAsset::Pack(int w, int h, int& x, int& y) {
  if (shelfX_ + w > atlasW_) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h > atlasH_ || w > atlasW_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

void FontAsset::OpenAtlas() {
  auto tex = Texture2D::Create(atlasW_, atlasH_, TextureFormat::R8);
  if (!tex) {
    Log::Error("Font {0}: atlas: {1}", name, tex.message());
    return;
  }
  (*tex)->SetName(Format("{0} Atlas {1}", name, atlases_.size()));
  (*tex)->SetWrapMode(TextureWrapMode::Clamp);
  atlases_.push_back(*tex);
  face_->pixels.emplace_back(static_cast<std::size_t>(atlasW_ * atlasH_), uint8_t{0});
  face_->dirty.push_back(true);
  // The shelf describes the newest atlas only, so room left in older ones is given up.
  shelfX_ = shelfY_ = shelfH_ = 0;
}

// Uploads only atlases changed since the last call, so many glyphs added in between cost one
// upload per atlas.
void FontAsset::FlushAtlases() {
  for (std::size_t i = 0; i < atlases_.size(); ++i) {
    if (!face_->dirty[i]) continue;
    face_->dirty[i] = false;
    if (Texture2D* t = atlases_[i].get()) {
      (void)t->LoadRawTextureData(face_->pixels[i]);
      t->Apply(false);
    }
  }
}

void FontAsset::FlushAll() {
  for (FontAsset* f : LiveFonts()) f->FlushAtlases();
}

// ---- [Fallbacks] ---------------------------------------------------------------------------------
namespace {
// Searches depth first in table order: with A falling back to B and C, and B to D, the order is A,
// B, D, C. seen stops fonts that fall back to each other from looping, and its limit of 64 matches
// the array in FindFontFor.
FontAsset* SearchFont(FontAsset* font, uint32_t cp, FontAsset** seen, int& seenCount) {
  for (int i = 0; i < seenCount; ++i)
    if (seen[i] == font) return nullptr;
  if (seenCount >= 64) return nullptr;
  seen[seenCount++] = font;
  if (font->Serves(cp)) return font;
  for (FontAsset* fb : font->fallbackFontAssetTable)
    if (fb)
      if (FontAsset* f = SearchFont(fb, cp, seen, seenCount)) return f;
  return nullptr;
}
}  // namespace

bool FontAsset::Serves(uint32_t codePoint) const {
  // Tested first, so a removed character is refused even though the file still has it.
  if (std::find(removed_.begin(), removed_.end(), codePoint) != removed_.end()) return false;
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codePoint, [](const auto& e, uint32_t cp) { return e.first < cp; });
  if (it != glyphs_.end() && it->first == codePoint) return true;
  return FaceHasCharacter(codePoint);
}

FontAsset* FontAsset::FindFontFor(uint32_t codePoint) {
  if (Serves(codePoint)) return this;
  // Earlier results win over a new search, so after a change to the fallbacks an entry stays until
  // RemoveLookupEntry drops it. Misses are not stored and are searched for again.
  for (const auto& [cp, owner] : lookup_)
    if (cp == codePoint) return owner;
  FontAsset* seen[64];
  int n = 0;
  FontAsset* found = SearchFont(this, codePoint, seen, n);
  if (found && found != this) lookup_.emplace_back(codePoint, found);
  return found;
}

// Reads stored results only and starts no search, so null can also mean that FindFontFor has not
// been asked yet.
FontAsset* FontAsset::LookupOwner(uint32_t codePoint) const {
  for (const auto& [cp, owner] : lookup_)
    if (cp == codePoint) return owner;
  return nullptr;
}

void FontAsset::RemoveLookupEntry(uint32_t codePoint) {
  std::erase_if(lookup_, [&](const auto& e) { return e.first == codePoint; });
}

// ---- [Catalogue] ---------------------------------------------------------------------------------
namespace {
struct Catalogue {
  // Only points at the fonts, which owned keeps alive. less<> lets Find search by string_view
  // without building a string.
  std::map<std::string, FontAsset*, std::less<>> byName;
  std::vector<std::unique_ptr<FontAsset>> owned;
  std::vector<std::string> searchDirs{"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype",
                                      "/usr/share/fonts/opentype/noto", "/usr/share/fonts"};
  std::string defaultName = "mainFont";
  FontAsset* fallbackDefault = nullptr;
  bool defaultTried = false;
};
Catalogue& Cat() {
  // Never deleted, so these fonts are not destroyed during program exit, when LiveFonts may
  // already be gone.
  static Catalogue* c = new Catalogue();
  return *c;
}
}  // namespace

FontAsset* Fonts::Adopt(std::unique_ptr<FontAsset> font) {
  FontAsset* f = font.get();
  Cat().owned.push_back(std::move(font));
  return f;
}

// An absolute path is only checked for existence. Otherwise the first folder in searchDirs that
// has the file wins; subfolders are not searched. An empty result means not found.
std::string Fonts::FindSystemFont(std::string_view file) {
  if (file.empty()) return {};
  if (file.front() == '/') return FileExists(std::string(file)) ? std::string(file) : std::string();
  for (const std::string& d : Cat().searchDirs) {
    std::string p = d + "/" + std::string(file);
    if (FileExists(p)) return p;
  }
  return {};
}

Status Fonts::LoadCatalogue(const std::string& jsonPath) {
  auto text = FileSystem::Current().ReadText(jsonPath);
  if (!text) return Status::Fail(Format("fonts: {0}", text.message()));
  auto doc = json::Parse(*text, jsonPath);
  if (!doc) return Status::Fail(Format("fonts: {0}", doc.message()));
  Catalogue& c = Cat();
  std::string folder = jsonPath.substr(0, jsonPath.find_last_of('/'));
  if (const json::Value* dirs = doc->Find("search"); dirs && dirs->type() == json::Value::Type::Array) {
    // The listed folders replace the current ones, with the catalogue's own folder first.
    std::vector<std::string> list{folder};
    for (const json::Value& d : dirs->Items())
      if (d.type() == json::Value::Type::String) list.push_back(d.AsString());
    c.searchDirs = std::move(list);
  }
  if (const json::Value* def = doc->Find("default"); def && def->type() == json::Value::Type::String)
    c.defaultName = def->AsString();
  const json::Value* fonts = doc->Find("fonts");
  if (!fonts || fonts->type() != json::Value::Type::Object) return Status::Fail(Format("fonts: {0} has no \"fonts\" object", jsonPath));
  std::string errors;
  for (const auto& [name, spec] : fonts->Members()) {
    // The first font under a name stays, so loading again adds only new names.
    if (c.byName.count(name)) continue;
    const json::Value* file = spec.Find("file");
    if (!file || file->type() != json::Value::Type::String) {
      errors += Format("{0}: no \"file\"; ", name);
      continue;
    }
    auto num = [&](std::string_view key, int dflt) {
      const json::Value* v = spec.Find(key);
      return v && v->IsNumber() ? static_cast<int>(v->AsInt()) : dflt;
    };
    const json::Value* mode = spec.Find("mode");
    GlyphRenderMode m = mode && mode->type() == json::Value::Type::String && mode->AsString() == "Raster"
                            ? GlyphRenderMode::Raster
                            : GlyphRenderMode::SDF;
    const json::Value* optional = spec.Find("optional");
    bool isOptional = optional && optional->type() == json::Value::Type::Bool && optional->AsBool();
    std::string path = FindSystemFont(file->AsString());
    if (path.empty()) {
      // optional excuses a missing file, not one that is found but fails to load.
      if (!isOptional) errors += Format("{0}: font file {1} not found; ", name, file->AsString());
      continue;
    }
    int atlas = num("atlas", 1024);
    auto font = FontAsset::CreateFontAsset(path, num("sampling", 64), num("padding", 6), m, atlas, atlas);
    if (!font) {
      errors += Format("{0}: {1}; ", name, font.message());
      continue;
    }
    (*font)->name = name;
    c.byName[name] = Adopt(std::move(*font));
  }
  // Fonts that loaded stay usable even when others failed and the result is a failure.
  if (!errors.empty()) {
    Log::Error("Fonts: {0}the default font stands in", errors);
    return Status::Fail("fonts: " + errors);
  }
  return Status::Ok();
}

FontAsset* Fonts::Find(std::string_view name) {
  auto it = Cat().byName.find(name);
  return it == Cat().byName.end() ? nullptr : it->second;
}

FontAsset* Fonts::Default() {
  // The named default is looked up on each call, so a catalogue loaded later takes over from the
  // built-in choice. That font is tried once, and defaultTried is set before the attempt so that a
  // failure is not logged again.
  Catalogue& c = Cat();
  if (FontAsset* f = Find(c.defaultName)) return f;
  if (c.fallbackDefault || c.defaultTried) return c.fallbackDefault;
  c.defaultTried = true;
  std::string path = FindSystemFont("DejaVuSans.ttf");
  if (path.empty()) {
    Log::Error("Fonts: DejaVuSans.ttf was not found in the font folders; labels draw no text");
    return nullptr;
  }
  auto font = FontAsset::CreateFontAsset(path, 64, 6, GlyphRenderMode::SDF, 1024, 1024);
  if (!font) {
    Log::Error("Fonts: {0}; labels draw no text", font.message());
    return nullptr;
  }
  (*font)->name = "DejaVuSans";
  c.fallbackDefault = Adopt(std::move(*font));
  return c.fallbackDefault;
}

// Null when the default cannot be had either, so callers still have to check.
FontAsset* Fonts::Get(std::string_view name) {
  if (FontAsset* f = Find(name)) return f;
  return Default();
}

}  // namespace engine
