// The glyph cache: rendered glyphs kept in a file a font key under the data folder's cache, read
// at a font's first glyph and written when a scene has loaded and at quit.
//
// File layout, little-endian:
//   "QRGLYPHS", u32 version,
//   key: 16-byte hash of the font file, u32 face, sampling size, padding, render mode, atlas
//        width, atlas height,
//   u32 glyph count, then per glyph in increasing code point: u32 code point, u32 glyph index,
//        f32 advance, i32 bitmap left, i32 bitmap top, u32 width, u32 height, width * height bytes
//        (top row first),
//   16-byte hash of every byte before it.
// The hash guards against damage and stale files, not against someone who writes the folder on
// purpose: that one can change the program's own files as well.
// Index: [Keys] [Format] [Stores] [Saving]
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/text/text.h"
#include "engine/ui/ui_internal.h"

namespace engine {
namespace ui::detail {
namespace {

constexpr char kMagic[8] = {'Q', 'R', 'G', 'L', 'Y', 'P', 'H', 'S'};
constexpr std::size_t kHashBytes = 16;
constexpr std::size_t kHeaderBytes = 8 + 4 + kHashBytes + 6 * 4 + 4;
constexpr std::size_t kGlyphHeaderBytes = 7 * 4;
constexpr std::size_t kChecksumBytes = kHashBytes;
constexpr uint32_t kMaxBitmapSide = 8192;
constexpr uint64_t kMaxFileBytes = 64ull << 20;

int64_t g_rendered = 0;
bool g_warnedWrite = false;  // a failed write is one warning line a process, whatever the file

// Stores by key file name, for the process.
std::map<std::string, std::shared_ptr<GlyphStore>, std::less<>>& Stores() {
  static auto* stores = new std::map<std::string, std::shared_ptr<GlyphStore>, std::less<>>();
  return *stores;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

uint32_t GetU32(std::string_view in, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return v;
}

uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

uint64_t Finish64(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ull;
  return k ^ (k >> 33);
}

// A 128-bit hash in two lanes of 16-byte blocks (the last one padded with zeros), fast enough for a
// font file at every start where a cryptographic one took as long as the rest of the cache.
std::array<uint8_t, kHashBytes> Hash(std::string_view bytes) {
  constexpr uint64_t c1 = 0x87c37b91114253d5ull, c2 = 0x4cf5ad432745937full;
  const uint64_t n = bytes.size();
  uint64_t h1 = 0x9E3779B97F4A7C15ull ^ n, h2 = 0xC2B2AE3D27D4EB4Full;
  auto block = [&](const char* p) {
    uint64_t k1, k2;
    std::memcpy(&k1, p, 8);
    std::memcpy(&k2, p + 8, 8);
    h1 ^= Rotl(k1 * c1, 31) * c2;
    h1 = (Rotl(h1, 27) + h2) * 5 + 0x52dce729;
    h2 ^= Rotl(k2 * c2, 33) * c1;
    h2 = (Rotl(h2, 31) + h1) * 5 + 0x38495ab5;
  };
  std::size_t i = 0;
  for (; i + 16 <= bytes.size(); i += 16) block(bytes.data() + i);
  char tail[16] = {};
  std::memcpy(tail, bytes.data() + i, bytes.size() - i);
  block(tail);
  h1 ^= n;
  h2 ^= n;
  h1 += h2;
  h2 += h1;
  h1 = Finish64(h1);
  h2 = Finish64(h2);
  h1 += h2;
  h2 += h1;
  std::array<uint8_t, kHashBytes> out{};
  std::memcpy(out.data(), &h1, 8);
  std::memcpy(out.data() + 8, &h2, 8);
  return out;
}

std::string CacheFolder() {
  const std::string& cache = CurrentAppFolders().cache;
  return cache.empty() ? std::string() : cache + "/fonts";
}

}  // namespace

// ---- [Keys] --------------------------------------------------------------------------------------
std::string GlyphCacheKey::FileName() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hash;
  for (std::size_t i = 0; i < 8; ++i) {
    hash += kDigits[fontHash[i] >> 4];
    hash += kDigits[fontHash[i] & 15];
  }
  return Format("{0}-f{1}-s{2}-p{3}-{4}-{5}x{6}.bin", hash, faceIndex, samplingSize, padding,
                renderMode == static_cast<uint32_t>(GlyphRenderMode::SDF) ? "sdf" : "raster", atlasWidth,
                atlasHeight);
}

bool KeyOf(const FontAsset& font, GlyphCacheKey& key) {
  // A font file is hashed once while it stays as it is (same size and change time); fonts made
  // from one file share the hash.
  struct Hashed {
    int64_t size = -1, changed = 0;
    std::array<uint8_t, 16> hash{};
  };
  static auto* hashes = new std::map<std::string, Hashed, std::less<>>();
  struct stat st {};
  if (::stat(font.path().c_str(), &st) != 0) {
    Log::Warning("Glyph cache: font file {0} cannot be read; its glyphs are not cached", font.path());
    return false;
  }
  const int64_t changed = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  auto it = hashes->find(font.path());
  if (it == hashes->end() || it->second.size != static_cast<int64_t>(st.st_size) ||
      it->second.changed != changed) {
    auto bytes = FileSystem::Current().ReadAll(font.path());
    if (!bytes) {
      Log::Warning("Glyph cache: {0}; the font's glyphs are not cached", bytes.message());
      return false;
    }
    Hashed h{static_cast<int64_t>(st.st_size), changed, Hash(*bytes)};
    it = hashes->insert_or_assign(font.path(), h).first;
  }
  key.fontHash = it->second.hash;
  key.faceIndex = static_cast<uint32_t>(font.faceIndex());
  key.samplingSize = static_cast<uint32_t>(font.samplingPointSize());
  key.padding = static_cast<uint32_t>(font.atlasPadding());
  key.renderMode = static_cast<uint32_t>(font.renderMode());
  key.atlasWidth = static_cast<uint32_t>(font.atlasWidth());
  key.atlasHeight = static_cast<uint32_t>(font.atlasHeight());
  return true;
}

// ---- [Format] ------------------------------------------------------------------------------------
std::string EncodeGlyphCache(const GlyphStore& store) {
  std::size_t size = kHeaderBytes + kChecksumBytes;
  for (const GlyphBitmap& g : store.glyphs) size += kGlyphHeaderBytes + g.pixels.size();
  std::string out;
  out.reserve(size);
  out.append(kMagic, sizeof kMagic);
  PutU32(out, GlyphCache::kFormatVersion);
  const GlyphCacheKey& k = store.key;
  out.append(reinterpret_cast<const char*>(k.fontHash.data()), k.fontHash.size());
  for (uint32_t v : {k.faceIndex, k.samplingSize, k.padding, k.renderMode, k.atlasWidth, k.atlasHeight})
    PutU32(out, v);
  PutU32(out, static_cast<uint32_t>(store.glyphs.size()));
  for (const GlyphBitmap& g : store.glyphs) {
    uint32_t advanceBits = 0;
    std::memcpy(&advanceBits, &g.advance, sizeof advanceBits);
    for (uint32_t v : {g.codePoint, g.glyphIndex, advanceBits, static_cast<uint32_t>(g.left),
                       static_cast<uint32_t>(g.top), g.width, g.height})
      PutU32(out, v);
    out.append(reinterpret_cast<const char*>(g.pixels.data()), g.pixels.size());
  }
  const auto sum = Hash(out);
  out.append(reinterpret_cast<const char*>(sum.data()), sum.size());
  return out;
}

std::string DecodeGlyphCache(std::string_view bytes, const GlyphCacheKey& key,
                             std::vector<GlyphBitmap>& out) {
  out.clear();
  if (bytes.size() < kHeaderBytes + kChecksumBytes)
    return Format("it is too short ({0} bytes)", bytes.size());
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return "it is not a glyph cache";
  if (uint32_t version = GetU32(bytes, 8); version != GlyphCache::kFormatVersion)
    return Format("it is of version {0}, this program's is {1}", version, GlyphCache::kFormatVersion);
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  const auto sum = Hash(body);
  if (std::memcmp(sum.data(), bytes.data() + body.size(), kChecksumBytes) != 0)
    return "it is damaged (its checksum does not match)";
  GlyphCacheKey stored;
  std::memcpy(stored.fontHash.data(), bytes.data() + 12, stored.fontHash.size());
  std::size_t at = 12 + stored.fontHash.size();
  for (uint32_t* v : {&stored.faceIndex, &stored.samplingSize, &stored.padding, &stored.renderMode,
                      &stored.atlasWidth, &stored.atlasHeight}) {
    *v = GetU32(bytes, at);
    at += 4;
  }
  if (!(stored == key)) return "it was made for another font file or other settings";
  const uint32_t count = GetU32(bytes, at);
  at += 4;
  // Every glyph needs its header: a count beyond what the body can hold is damage, not a size to reserve.
  if (count > (body.size() - at) / kGlyphHeaderBytes)
    return Format("it is damaged (it claims {0} glyphs)", count);
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (body.size() - at < kGlyphHeaderBytes) return "it is damaged (a glyph runs past its end)";
    GlyphBitmap g;
    g.codePoint = GetU32(bytes, at);
    g.glyphIndex = GetU32(bytes, at + 4);
    uint32_t advanceBits = GetU32(bytes, at + 8);
    std::memcpy(&g.advance, &advanceBits, sizeof advanceBits);
    g.left = static_cast<int32_t>(GetU32(bytes, at + 12));
    g.top = static_cast<int32_t>(GetU32(bytes, at + 16));
    g.width = GetU32(bytes, at + 20);
    g.height = GetU32(bytes, at + 24);
    at += kGlyphHeaderBytes;
    if (g.width > kMaxBitmapSide || g.height > kMaxBitmapSide || (g.width == 0) != (g.height == 0))
      return Format("it is damaged (glyph U+{0:X4} is {1}x{2})", g.codePoint, g.width, g.height);
    if (!out.empty() && g.codePoint <= out.back().codePoint)
      return "it is damaged (its glyphs are out of order)";
    const std::size_t n = static_cast<std::size_t>(g.width) * g.height;
    if (body.size() - at < n) return "it is damaged (a glyph runs past its end)";
    g.pixels.assign(reinterpret_cast<const uint8_t*>(bytes.data() + at),
                    reinterpret_cast<const uint8_t*>(bytes.data() + at + n));
    at += n;
    out.push_back(std::move(g));
  }
  if (at != body.size()) return "it is damaged (bytes follow its last glyph)";
  return "";
}

void CountRenderedGlyph() {
  ++g_rendered;
}

// ---- [Stores] ------------------------------------------------------------------------------------
const GlyphBitmap* GlyphStore::Find(uint32_t codePoint) const {
  auto it = std::lower_bound(glyphs.begin(), glyphs.end(), codePoint,
                             [](const GlyphBitmap& g, uint32_t cp) { return g.codePoint < cp; });
  return it != glyphs.end() && it->codePoint == codePoint ? &*it : nullptr;
}

const GlyphBitmap& GlyphStore::Add(GlyphBitmap glyph) {
  auto it = std::lower_bound(glyphs.begin(), glyphs.end(), glyph.codePoint,
                             [](const GlyphBitmap& g, uint32_t cp) { return g.codePoint < cp; });
  savedPath.clear();
  if (it != glyphs.end() && it->codePoint == glyph.codePoint) return *it = std::move(glyph);
  return *glyphs.insert(it, std::move(glyph));
}

std::shared_ptr<GlyphStore> StoreFor(const GlyphCacheKey& key) {
  const std::string folder = CacheFolder();
  if (folder.empty()) return nullptr;
  const std::string name = key.FileName();
  auto& stores = Stores();
  if (auto it = stores.find(name); it != stores.end()) return it->second;
  auto store = std::make_shared<GlyphStore>();
  store->key = key;
  const std::string path = folder + "/" + name;
  FileSystem& fs = FileSystem::Current();
  if (!fs.Exists(path) && !fs.IsSymlink(path)) {
    Log::Info("Glyph cache {0}: none yet; the glyphs are rendered and kept there", path);
  } else if (fs.IsDirectory(path)) {
    Log::Warning(
        "Glyph cache {0}: it is a folder, not a file; the glyphs are rendered and the file written again",
        path);
  } else if (auto bytes = fs.ReadAllAtMost(path, kMaxFileBytes); !bytes) {
    Log::Warning("Glyph cache {0}: {1}; the glyphs are rendered and the file written again", path,
                 bytes.message());
  } else if (std::string why = DecodeGlyphCache(*bytes, key, store->glyphs); !why.empty()) {
    store->glyphs.clear();
    Log::Warning("Glyph cache {0}: {1}; the glyphs are rendered and the file written again", path, why);
  } else {
    store->savedPath = path;
  }
  stores.emplace(name, store);
  return store;
}

}  // namespace ui::detail

// ---- [Saving] ------------------------------------------------------------------------------------
std::string GlyphCache::FileName(const FontAsset& font) {
  ui::detail::GlyphCacheKey key;
  return ui::detail::KeyOf(font, key) ? key.FileName() : std::string();
}

std::string GlyphCache::PathFor(const FontAsset& font) {
  const std::string folder = ui::detail::CacheFolder();
  if (folder.empty()) return {};
  std::string name = FileName(font);
  return name.empty() ? std::string() : folder + "/" + name;
}

std::string GlyphCache::Check(std::string_view bytes, const FontAsset& font) {
  ui::detail::GlyphCacheKey key;
  if (!ui::detail::KeyOf(font, key)) return "the font file cannot be read";
  std::vector<ui::detail::GlyphBitmap> glyphs;
  return ui::detail::DecodeGlyphCache(bytes, key, glyphs);
}

void GlyphCache::SaveAll() {
  const std::string folder = ui::detail::CacheFolder();
  if (folder.empty()) return;
  FileSystem& fs = FileSystem::Current();
  bool folderReady = false;
  for (auto& [name, store] : ui::detail::Stores()) {
    const std::string path = folder + "/" + name;
    if (store->writeFailed || store->savedPath == path || store->glyphs.empty()) continue;
    Status done = Status::Ok();
    if (!folderReady) done = fs.CreateDirectories(folder, 0700);
    folderReady = done.ok();
    // Something else in the file's place (a folder) goes: the cache folder is ours to clear.
    if (done && fs.IsDirectory(path) && !fs.IsSymlink(path)) done = fs.DeleteRecursive(path);
    if (done) done = ReplaceAtomically(fs, path, ui::detail::EncodeGlyphCache(*store), false);
    if (!done) {
      store->writeFailed = true;
      if (ui::detail::g_warnedWrite)
        Log::Info("Glyph cache {0}: it could not be written either ({1})", path, done.message());
      else
        Log::Warning("Glyph cache {0}: it could not be written ({1}); the game goes on without it", path,
                     done.message());
      ui::detail::g_warnedWrite = true;
      continue;
    }
    store->savedPath = path;
  }
}

void GlyphCache::Forget() {
  ui::detail::Stores().clear();
  ui::detail::g_warnedWrite = false;
}

int64_t GlyphCache::renderedGlyphs() {
  return ui::detail::g_rendered;
}

}  // namespace engine
