#include "support/desktop_edition_writer.h"

#include <lz4.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/assets/assets.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/localization/localization.h"
#include "engine/text/text.h"
#include "platform/android/import/android_original_atlas_zip.h"
#include "platform/android/import/android_original_localization_store.h"
#include "support/zip_writer.h"

namespace testsupport {

namespace {

using Catalog = AndroidOriginalLocalizationCatalog;
using LZip = AndroidOriginalLocalizationZip;

// The Be helpers write the highest byte first and serve the container; Le writes the lowest first
// and serves the serialized file inside it. Be16 drops anything above 16 bits.
void Be16(std::string& s, uint32_t n) {
  s.push_back(static_cast<char>((n >> 8) & 0xff));
  s.push_back(static_cast<char>(n & 0xff));
}
void Be32(std::string& s, uint32_t n) {
  Be16(s, n >> 16);
  Be16(s, n & 0xffff);
}
void Be64(std::string& s, uint64_t n) {
  Be32(s, static_cast<uint32_t>(n >> 32));
  Be32(s, static_cast<uint32_t>(n));
}
void Le(std::string& s, uint64_t n, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
}
void ZeroText(std::string& s, const std::string& t) {
  s += t;
  s.push_back('\0');
}
// Pads to the next multiple of 16 counted from the start of s: 20 bytes get 12 more, 32 get none.
// It is therefore right only for the string that holds the whole file.
void Align16(std::string& s) {
  s.append((16 - s.size() % 16) % 16, '\0');
}
// The length field has two bytes, so t must be shorter than 65536 bytes.
void Text16(std::string& s, const std::string& t) {
  Le(s, t.size(), 2);
  s += t;
}

std::string Lz4Library(const std::string& in) {
  std::string out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(in.size()))), '\0');
  const int n =
      LZ4_compress_default(in.data(), out.data(), static_cast<int>(in.size()), static_cast<int>(out.size()));
  if (n <= 0) throw std::runtime_error("LZ4_compress_default failed");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// LZ4's length continuation: bytes of 255 are added up until a smaller byte ends the list. 300
// becomes 255, 45, and exactly 255 becomes 255, 0; without that final 0 the decoder would read on
// into the data.
void Lz4Length(std::string& out, std::size_t extra) {
  while (extra >= 255) {
    out.push_back(static_cast<char>(255));
    extra -= 255;
  }
  out.push_back(static_cast<char>(extra));
}

// Literals, then (when the data ends in a run of one byte) one match of offset 1 that ends the
// block: the shape liblz4 itself never writes and its safe decoder refuses.
std::string HandMade(const std::string& in) {
  // Counts the equal bytes at the end of the data. With empty input the loop test fails before
  // back() is reached, and the result is a single zero token.
  std::size_t run = 1;
  while (run < in.size() && in[in.size() - 1 - run] == in.back()) ++run;
  std::size_t literals = in.size();
  std::size_t match = 0;
  // An LZ4 match is at least 4 bytes long; a run of 6 gives a match of 5. For "abcccccccc" the run
  // is 8, the match 7 and the literals "abc", so the block is the token 0x33, the letters abc, and
  // the offset 01 00.
  if (run >= 6) {
    match = run - 1;  // the run's first byte is a literal, the match repeats it
    literals = in.size() - match;
  }
  std::string out;
  const std::size_t litField = std::min<std::size_t>(literals, 15);
  // The format stores match length minus 4. A run of 300 gives a match of 299, so the field is 15
  // and the remaining 280 follow as 255, 25.
  const std::size_t matchField = match ? std::min<std::size_t>(match - 4, 15) : 0;
  out.push_back(static_cast<char>((litField << 4) | matchField));
  if (litField == 15) Lz4Length(out, literals - 15);
  out.append(in, 0, literals);
  if (match) {
    out.push_back(1);
    out.push_back(0);
    if (matchField == 15) Lz4Length(out, match - 4 - 15);
  }
  return out;
}

// A pattern that repeats every 4096 bytes and depends only on position and seed. With seed 17 the
// byte at 65 is (455 + 1 + 17) & 0xff = 217. Changing the formula changes the hashes from
// ComputeDesktopEditionConstants.
std::string Tile(std::size_t length, uint32_t seed) {
  std::string out(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    out[i] = static_cast<char>(((i % 4096) * 7 + (i % 4096) / 64 + seed) & 0xff);
  return out;
}

// A file that cannot be read or parsed gives an empty map, and members that are not strings are
// skipped; EditionText then falls back to the key.
std::map<std::string, std::string> ReadTexts(const std::string& file) {
  std::map<std::string, std::string> out;
  auto raw = engine::FileSystem::Current().ReadAll(file);
  if (!raw) return out;
  auto doc = engine::json::Parse(*raw, file);
  if (!doc) return out;
  for (const auto& [k, v] : doc->Members())
    if (v.type() == engine::json::Value::Type::String) out[k] = v.AsString();
  return out;
}

// Set during static initialisation by a call into another source file, so code that runs in other
// files' static initialisers must not depend on it.
const std::string kLocalization = std::string(QUILLRUN_SOURCE_DIR) + "/content/localization";

struct GameTexts {
  std::map<std::string, std::map<std::string, std::string>> en;  // table -> key -> text
};
// Filled as a side effect of the first EditionTables call, so EditionText makes that call before
// it looks here.
GameTexts& Texts() {
  static GameTexts t;
  return t;
}

}  // namespace

std::string Lz4Compress(const std::string& bytes) {
  return Lz4Library(bytes);
}

// ---- the serialized file ------------------------------------------------------------------------
std::string WriteSerializedTables(const SerializedTables& f) {
  // The fixed header is zero except for the two bytes set below; only the low byte of each value
  // is kept.
  std::string out(48, '\0');
  out[11] = static_cast<char>(f.format);
  out[16] = static_cast<char>(f.endianness);
  if (f.engineTerminated)
    ZeroText(out, f.engine);
  else {
    // Exactly 32 characters with no terminator, cut or filled with x, so a reader looking for the
    // zero byte runs on into the fields that follow.
    std::string e = f.engine;
    e.resize(32, 'x');
    out += e;
  }
  Le(out, f.target, 4);
  std::vector<std::pair<std::string, std::string>> payloads;  // name + kind byte, payload
  std::string table;
  Le(table, f.shared.size() + f.tables.size(), 4);
  // Adds the directory row and the payload together, so both stay in the same order. A row holds a
  // size but no offset: the start of a payload follows from adding up the sizes before it.
  auto row = [&](const std::string& name, uint8_t kind, const std::string& payload) {
    Text16(table, name);
    table.push_back(static_cast<char>(kind));
    Le(table, payload.size(), 4);
    payloads.emplace_back(name, payload);
  };
  for (const SharedTablesAsset& s : f.shared) {
    std::string p;
    Text16(p, s.collection);
    Le(p, s.keys.size(), 4);
    for (const auto& [id, name] : s.keys) {
      Le(p, id, 8);
      Text16(p, name);
    }
    row(s.assetName, static_cast<uint8_t>(engine::AssetKind::SharedTableData), p);
  }
  for (const StringTableAsset& t : f.tables) {
    std::string p;
    Text16(p, t.collection);
    Text16(p, t.locale);
    Text16(p, t.sharedCollection);
    Le(p, t.entries.size(), 4);
    for (const auto& [id, text] : t.entries) {
      Le(p, id, 8);
      Le(p, text.size(), 4);
      p += text;
    }
    row(t.assetName, static_cast<uint8_t>(engine::AssetKind::StringTable), p);
  }
  out += table;
  for (const auto& [name, payload] : payloads) out += payload;
  out += f.trailing;
  return out;
}

// ---- the container ------------------------------------------------------------------------------
std::vector<DesktopBundleBlock> DefaultBlocks(std::size_t length) {
  using K = DesktopBundleBlock::Kind;
  // A length of 0 means all that is left. 1000 bytes are split into 500 and 500.
  if (length < 4096) return {{K::Lz4Library, length / 2, 3}, {K::HandMadeEndingInMatch, 0, 3}};
  const std::size_t tail = 256, stored = 1024;
  // For 10000 bytes the blocks are 4360, 1024, 4360 and 256. The third length is a subtraction, so
  // an odd byte lost by the halving ends up there. The three block encodings are all used in a
  // file of this size.
  const std::size_t first = (length - tail - stored) / 2;
  return {{K::Lz4Library, first, 3},
          {K::Stored, stored, 0},
          {K::Lz4Library, length - tail - stored - first, 2},
          {K::HandMadeEndingInMatch, 0, 3}};
}

std::string WriteDesktopBundle(const DesktopBundle& b) {
  const std::vector<DesktopBundleBlock> blocks =
      b.blocks.empty() ? DefaultBlocks(b.serialized.size()) : b.blocks;
  std::string info(16, '\x5a');
  // The info part lists the blocks before their data is placed, and is itself compressed further
  // down, so the sizes in it must be known first. Overrides change only these numbers, not the
  // encoded bytes.
  Be32(info, b.blockCount.value_or(static_cast<uint32_t>(blocks.size())));
  std::string data;
  std::size_t pos = 0;
  for (const DesktopBundleBlock& block : blocks) {
    // Lengths past the end are cut to what is left. If the given blocks cover less than the file,
    // the rest is not written, though the node size still counts it.
    const std::size_t len =
        block.length ? std::min(block.length, b.serialized.size() - pos) : b.serialized.size() - pos;
    const std::string piece = b.serialized.substr(pos, len);
    pos += len;
    std::string encoded;
    switch (block.kind) {
      case DesktopBundleBlock::Kind::Lz4Library:
        encoded = Lz4Library(piece);
        break;
      case DesktopBundleBlock::Kind::Stored:
        encoded = piece;
        break;
      case DesktopBundleBlock::Kind::HandMadeEndingInMatch:
        encoded = HandMade(piece);
        break;
      case DesktopBundleBlock::Kind::Raw:
        // The raw bytes stand in for this stretch of the file, which still counts as used, so
        // later blocks keep their places.
        encoded = block.raw;
        break;
    }
    Be32(info, block.size.value_or(static_cast<uint32_t>(piece.size())));
    Be32(info, block.stored.value_or(static_cast<uint32_t>(encoded.size())));
    Be16(info, block.code);
    data += encoded;
  }
  Be32(info, b.nodeCount);
  Be64(info, b.nodeOffset);
  Be64(info, b.nodeSize.value_or(b.serialized.size()));
  Be32(info, b.nodeFlags);
  ZeroText(info, b.nodePath);
  info += b.infoTrailing;
  const std::string packedInfo = Lz4Library(info);

  std::string out;
  ZeroText(out, b.signature);
  Be32(out, b.formatVersion);
  ZeroText(out, b.generator);
  ZeroText(out, b.engine);
  // The total size sits near the front but is known only at the end, so eight zero bytes hold its
  // place. The value put in later has the same width and therefore moves nothing.
  const std::size_t totalAt = out.size();
  Be64(out, 0);
  Be32(out, b.infoCompressedSize.value_or(static_cast<uint32_t>(packedInfo.size())));
  Be32(out, b.infoSize.value_or(static_cast<uint32_t>(info.size())));
  Be32(out, b.flags);
  Align16(out);
  out += packedInfo;
  Align16(out);
  out += data;
  out += b.trailing;
  // Padding comes before the total is taken, so the declared size includes it. A padTo below the
  // current size does nothing.
  if (b.padTo > out.size()) out.append(b.padTo - out.size(), '\0');
  std::string total;
  Be64(total, b.totalSize.value_or(out.size()));
  out.replace(totalAt, 8, total);
  return out;
}

// ---- the edition's tables -----------------------------------------------------------------------
const std::vector<EditionTable>& EditionTables() {
  // Built once per process, so the callers see the same tables, keys and ids in the same order.
  static const std::vector<EditionTable> tables = [] {
    constexpr int kTables = 51;
    constexpr std::size_t kKeys = 1129;  // the most any language translates (English)
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(kLocalization))
      if (e.is_directory()) names.push_back(e.path().filename().string());
    // Directory order is not defined, and the tables' places matter: StringsFile picks its targets
    // by index. At most 49 game tables are kept, which leaves at least two for the edition.
    std::sort(names.begin(), names.end());
    if (names.size() > kTables - 2) names.resize(kTables - 2);
    std::vector<EditionTable> out;
    for (const std::string& name : names) {
      EditionTable t;
      t.name = name;
      t.gameTable = true;
      auto raw = engine::FileSystem::Current().ReadAll(kLocalization + "/" + name + "/keys.json");
      // An unreadable keys.json counts as an empty object and gives a table without keys.
      auto doc = engine::json::Parse(raw ? *raw : "{}", name);
      if (doc)
        if (const engine::json::Value* keys = doc->Find("keys"))
          for (const engine::json::Value& k : keys->Items())
            t.keys.emplace_back(engine::LocalizationKeyId(k.AsString()), k.AsString());
      Texts().en[name] = ReadTexts(kLocalization + "/" + name + "/en.json");
      out.push_back(std::move(t));
    }
    const std::size_t own = kTables - out.size();
    // The game tables give up to `cap` keys each, in keys.json order; the edition's own tables the
    // rest (at least eight each, so the languages that translate fewer can leave some out).
    std::size_t cap = 32, taken = 0;
    // Lowers the cap until the edition's own tables can have eight keys each. With 49 game tables
    // of 32 or more keys, two own tables need 16, so 49 * cap must not exceed 1113 and the cap
    // stops at 22. The loop is sure to end: at cap 0 even 51 own tables need only 408.
    for (;; --cap) {
      taken = 0;
      for (const EditionTable& t : out) taken += std::min(cap, t.keys.size());
      if (taken + own * 8 <= kKeys) break;
    }
    for (EditionTable& t : out)
      if (t.keys.size() > cap) t.keys.resize(cap);
    std::size_t left = kKeys - taken, n = 0;
    for (std::size_t i = 0; i < own; ++i) {
      EditionTable t;
      t.name = engine::Format("EditionTexts{0:D2}", i);
      // Shares out what is left so that the sum is exact. In the case above 1129 - 1078 = 51 keys
      // remain, and the two tables get 25 and 26.
      const std::size_t count = left / (own - i);
      // n runs on across the tables, so no name or id is used twice among the edition's own keys.
      for (std::size_t k = 0; k < count; ++k, ++n)
        t.keys.emplace_back(0x5152454400000000ull + n * 7919, engine::Format("EDITION_LINE_{0}", n));
      left -= count;
      out.push_back(std::move(t));
    }
    return out;
  }();
  return tables;
}

std::string EditionText(const std::string& locale, const std::string& table, const std::string& key) {
  EditionTables();
  auto t = Texts().en.find(table);
  if (t != Texts().en.end()) {
    auto k = t->second.find(key);
    // A key without an English text stands for itself. The locale in brackets makes the result
    // differ between languages even when the base text is the same.
    const std::string base = k == t->second.end() ? key : k->second;
    return base + " [" + locale + "]";
  }
  // The eight tildes matter: this text comes last in a strings file with nothing trailing, and
  // gives HandMade the run of equal bytes it needs to end the last block in a match.
  return "Edition " + table + " " + key + " (" + locale + ") ~~~~~~~~";
}

namespace {

SerializedTables SharedFile(const DesktopEdition& e) {
  SerializedTables f;
  for (const EditionTable& t : EditionTables()) f.shared.push_back({t.name + " Shared Data", t.name, t.keys});
  // The table the game lacks has shared data like any other, so the store takes it.
  if (!e.extraTableIn.empty())
    for (const EditionTable& t : EditionTables())
      if (!t.gameTable) {
        // Uses the keys of the edition's first own table, the same one that StringsFile renames,
        // so the ids in the renamed table still resolve.
        f.shared.push_back({"NotAGameTable Shared Data", "NotAGameTable", t.keys});
        break;
      }
  return f;
}

SerializedTables StringsFile(const Catalog::Language& l, const DesktopEdition& e) {
  SerializedTables f;
  const auto& tables = EditionTables();
  // The languages must come to the entry counts in the catalogue, and the shortfall is taken from
  // the last table. With 1125 entries, 4 keys are left out there. The last table must have at
  // least `drop` keys, since the subtraction below is unsigned.
  std::size_t drop = 1129 - static_cast<std::size_t>(l.Entries);
  if (e.shortEntryIn == l.Code) ++drop;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const EditionTable& t = tables[i];
    if (e.dropTableFrom == l.Code && i == 0) continue;
    StringTableAsset a{t.name + "_" + l.Code, t.name, l.Code, t.name, {}};
    std::size_t count = t.keys.size();
    if (i + 1 == tables.size()) count -= drop;
    for (std::size_t k = 0; k < count; ++k)
      a.entries.emplace_back(t.keys[k].first, EditionText(l.Code, t.name, t.keys[k].second));
    // Only the locale inside the asset changes; its name keeps the real language code. German gets
    // "fr", so the locale is foreign there too.
    if (e.foreignLocaleIn == l.Code && i == 1) a.locale = l.Code == "de" ? "fr" : "de";
    // The table at index 2 must have an entry for this. The new id lies outside the range used for
    // the edition's own keys.
    if (e.danglingKeyIn == l.Code && i == 2) a.entries.front().first = 0x0bad0bad0bad0badull;
    f.tables.push_back(std::move(a));
  }
  if (e.extraTableIn == l.Code) {
    // A table the game does not have, in place of the first of the edition's own.
    for (StringTableAsset& a : f.tables)
      if (a.collection.rfind("EditionTexts", 0) == 0) {
        a.collection = a.sharedCollection = "NotAGameTable";
        a.assetName = "NotAGameTable_" + l.Code;
        break;
      }
  }
  return f;
}

}  // namespace

// ---- atlases and data files ---------------------------------------------------------------------
std::string EditionAtlasPixels(const std::string& name) {
  // Writes the levels one after another, largest first, four bytes per pixel. Their sum must equal
  // spec.Length, because ResourceData replaces exactly that range and any difference would shift
  // the data behind it. An unknown name gives an empty string.
  for (const AndroidOriginalAtlasZip::Spec& spec : AndroidOriginalAtlasZip::Atlases()) {
    if (spec.Name != name) continue;
    std::string out;
    out.reserve(static_cast<std::size_t>(spec.Length));
    const uint64_t seed = engine::LocalizationKeyId(name);
    int w = spec.Width, h = spec.Height;
    for (int level = 0; level < spec.Mips; ++level) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (name == "ThinCircle") {
            // A thin ring in the edition's colour on clear pixels.
            const float dx = x + 0.5f - w / 2.0f, dy = y + 0.5f - h / 2.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // The ring is three pixels wide at its edge: at a width of 64 it covers radii 28 to
            // 31. From width 8 down the inner limit is zero or less and the ring becomes a filled
            // disc.
            const bool ring = r >= w / 2.0f - 4 && r <= w / 2.0f - 1;
            for (int c = 0; c < 4; ++c) out.push_back(ring ? static_cast<char>(kEditionRing[c]) : '\0');
            continue;
          }
          // Gradients across x and y, offset by a seed taken from the name, so atlases differ from
          // one another; the cast keeps the low byte. max(1, w - 1) avoids dividing by zero at a
          // width of 1.
          out.push_back(static_cast<char>((seed >> (level % 8)) + x * 255 / std::max(1, w - 1)));
          out.push_back(static_cast<char>((seed >> 16) + y * 255 / std::max(1, h - 1)));
          out.push_back(static_cast<char>((seed >> 32) + level * 23));
          out.push_back(static_cast<char>(255));
        }
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
    }
    return out;
  }
  return {};
}

namespace {

// The Windows asset file is 16 bytes longer than the other one. The atlas ranges must lie inside
// the resource length.
constexpr uint64_t kAssetLength = 1572864, kWindowsAssetLength = 1572880, kResourceLength = 100456436;

std::string AssetData(bool windows, uint32_t flip) {
  std::string out = Tile(windows ? kWindowsAssetLength : kAssetLength, windows ? 91 : 17);
  const std::string header =
      windows ? "Quillrun desktop asset data (Windows build)" : "Quillrun desktop asset data";
  // Overwrites as many bytes as it puts in, so the length stays exact.
  out.replace(0, header.size(), header);
  // Zero means no flip, so the first byte cannot be chosen; other values must be below the file's
  // length.
  if (flip) out[flip] = static_cast<char>(out[flip] ^ 0x01);
  return out;
}

std::string ResourceData(uint32_t flip) {
  // The 100 MB base is built once and kept. Callers get a copy, so a flipped byte does not leak
  // into later calls.
  static const std::string made = [] {
    std::string out = Tile(kResourceLength, 3);
    for (const AndroidOriginalAtlasZip::Spec& spec : AndroidOriginalAtlasZip::Atlases())
      out.replace(static_cast<std::size_t>(spec.Offset), static_cast<std::size_t>(spec.Length),
                  EditionAtlasPixels(spec.Name));
    return out;
  }();
  std::string out = made;
  if (flip) out[flip] = static_cast<char>(out[flip] ^ 0x01);
  return out;
}

}  // namespace

DesktopEditionFiles MakeDesktopEdition(const DesktopEdition& e) {
  DesktopEditionFiles out;
  std::vector<std::string> prefixes;
  // bothLayouts overrides windowsLayout; otherwise exactly one prefix is used. With both, the
  // language bundles and the shared bundle appear under each prefix, but the atlas files further
  // down are added once, outside the prefixes.
  if (e.bothLayouts || !e.windowsLayout) prefixes.emplace_back(LZip::Prefix);
  if (e.bothLayouts || e.windowsLayout) prefixes.emplace_back(LZip::WindowsPrefix);
  DesktopBundle shared;
  shared.serialized = WriteSerializedTables(SharedFile(e));
  const std::string sharedBytes = WriteDesktopBundle(shared);
  for (const std::string& prefix : prefixes) {
    for (const Catalog::Language& l : Catalog::All()) {
      DesktopBundle b;
      SerializedTables s = StringsFile(l, e);
      if (l.Code == "es-419") s.target = 19;  // one bundle from the Windows build
      b.serialized = WriteSerializedTables(s);
      out.files.emplace_back(e.folder + prefix + l.Bundle, WriteDesktopBundle(b));
    }
    out.files.emplace_back(e.folder + prefix + std::string(LZip::Shared), sharedBytes);
  }
  if (e.atlasData) {
    out.files.emplace_back(e.folder + std::string(AndroidOriginalAtlasZip::AssetFile),
                           AssetData(e.windowsAssets, e.flipAssetByte));
    out.files.emplace_back(e.folder + std::string(AndroidOriginalAtlasZip::ResourceFile),
                           ResourceData(e.flipResourceByte));
  }
  return out;
}

std::string WriteDesktopEditionZip(const DesktopEdition& e) {
  DesktopEditionFiles files = MakeDesktopEdition(e);
  // A declared size of zero needs the stored writer, so in this case the whole archive is stored.
  // Names are matched by their ending, and the length test comes first because compare throws when
  // its start lies past the end of the name.
  if (!e.zeroDeclaredFor.empty()) {
    std::vector<StoredZipEntry> entries;
    for (auto& [name, bytes] : files.files) {
      StoredZipEntry s{name, std::move(bytes)};
      if (name.size() >= e.zeroDeclaredFor.size() &&
          name.compare(name.size() - e.zeroDeclaredFor.size(), std::string::npos, e.zeroDeclaredFor) == 0)
        s.declaredSize = 0;
      entries.push_back(std::move(s));
    }
    return WriteStoredZip(entries);
  }
  std::vector<ZipEntrySpec> entries;
  // The 100 MB resource is stored, so that an archive takes a copy rather than a deflate to make.
  for (auto& [name, bytes] : files.files)
    entries.push_back({name, std::move(bytes), ZipEntrySpec::Kind::File, !name.ends_with(".resS")});
  return WriteZip(entries);
}

// Made on first use and kept until the program ends, so the reference stays valid and the costly
// build happens once.
const std::string& ReferenceDesktopEditionZip() {
  static const std::string zip = WriteDesktopEditionZip(DesktopEdition{});
  return zip;
}

DesktopEditionConstants ComputeDesktopEditionConstants() {
  DesktopEditionConstants c;
  c.assetLength = kAssetLength;
  c.windowsAssetLength = kWindowsAssetLength;
  c.resourceLength = kResourceLength;
  // Taken with no byte flipped. Any change to Tile, the header texts, the lengths or the pixel
  // formulas changes these values, and saved copies must then be written again.
  c.assetHash = engine::Sha256::HexOf(AssetData(false, 0));
  c.windowsAssetHash = engine::Sha256::HexOf(AssetData(true, 0));
  c.resourceHash = engine::Sha256::HexOf(ResourceData(0));
  for (const AndroidOriginalAtlasZip::Spec& spec : AndroidOriginalAtlasZip::Atlases())
    c.atlasHashes.emplace_back(spec.Name, engine::Sha256::HexOf(EditionAtlasPixels(spec.Name)));
  return c;
}

std::string DesktopEditionJson(const DesktopEditionConstants& c) {
  std::string out = "{\n";
  out += engine::Format("  \"assetLength\": {0},\n  \"assetHash\": \"{1}\",\n", c.assetLength, c.assetHash);
  out += engine::Format("  \"windowsAssetLength\": {0},\n  \"windowsAssetHash\": \"{1}\",\n",
                        c.windowsAssetLength, c.windowsAssetHash);
  out += engine::Format("  \"resourceLength\": {0},\n  \"resourceHash\": \"{1}\",\n", c.resourceLength,
                        c.resourceHash);
  // Lines with lone braces are appended as they are, because Format uses braces for its arguments.
  // Names and hashes go in without escaping.
  out += "  \"atlases\": {\n";
  for (std::size_t i = 0; i < c.atlasHashes.size(); ++i)
    out += engine::Format("    \"{0}\": \"{1}\"{2}\n", c.atlasHashes[i].first, c.atlasHashes[i].second,
                          i + 1 < c.atlasHashes.size() ? "," : "");
  out += "  }\n}\n";
  return out;
}

void WriteGameLocalizationWithEditionTables(const std::string& folder,
                                            const std::vector<std::string>& locales) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  // The whole tree is copied first, because the files written below add to it and replace its
  // locales.json.
  fs::copy(kLocalization, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const EditionTable& t : EditionTables()) {
    if (t.gameTable) continue;
    engine::json::Value keys = engine::json::Value::Object();
    engine::json::Value list = engine::json::Value::Array();
    engine::json::Value en = engine::json::Value::Object();
    for (const auto& [id, name] : t.keys) {
      list.Append(engine::json::Value::String(name));
      // The text differs from what EditionText gives for the same key, so a test can tell the
      // game's own English from an imported one.
      en.Set(name, engine::json::Value::String("Game " + name));
    }
    keys.Set("keys", std::move(list));
    fs::create_directories(folder + "/" + t.name);
    (void)engine::FileSystem::Current().WriteAll(folder + "/" + t.name + "/keys.json",
                                                 engine::json::WriteSave(keys));
    (void)engine::FileSystem::Current().WriteAll(folder + "/" + t.name + "/en.json",
                                                 engine::json::WriteSave(en));
  }
  // Read from the source folder, not the copy, so a second call with the same folder does not pile
  // up locales. Only the "locales" list is carried over. The added codes go after the existing
  // ones, without a check for duplicates, and serve as their own names.
  auto raw = engine::FileSystem::Current().ReadAll(kLocalization + "/locales.json");
  auto doc = engine::json::Parse(raw ? *raw : "{}", "locales.json");
  engine::json::Value out = engine::json::Value::Object();
  engine::json::Value list = engine::json::Value::Array();
  if (doc)
    if (const engine::json::Value* l = doc->Find("locales"))
      for (const engine::json::Value& v : l->Items()) list.Append(v);
  for (const std::string& code : locales) {
    engine::json::Value v = engine::json::Value::Object();
    v.Set("code", engine::json::Value::String(code));
    v.Set("name", engine::json::Value::String(code));
    list.Append(std::move(v));
  }
  out.Set("locales", std::move(list));
  (void)engine::FileSystem::Current().WriteAll(folder + "/locales.json", engine::json::WriteSave(out));
}

}  // namespace testsupport
