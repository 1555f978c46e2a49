#pragma once
// Our reference desktop edition: the data files the desktop-data import reads, written
// deterministically. We have no desktop data and obtain none; this is ours, in the layouts the
// importer accepts, with one knob per lie so each refusal can be shown.
//  - DesktopBundle: one input-layout bundle (the desktop container around a serialized file), every
//    field settable; its blocks are LZ4 from liblz4 plus hand-made edge blocks.
//  - SerializedTables: the asset table inside, shared table data or string tables.
//  - DesktopEdition: the whole archive: 17 languages of 51 tables with the catalog's entry counts,
//    the shared bundle, the asset data file and the 100456436-byte texture resource.
// Keys the game has too take LocalizationKeyId(name); the rest are the edition's own.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// ---- the serialized file ------------------------------------------------------------------------
struct SharedTablesAsset {
  std::string assetName;
  std::string collection;
  std::vector<std::pair<uint64_t, std::string>> keys;  // id -> key name
};
struct StringTableAsset {
  std::string assetName;
  std::string collection, locale, sharedCollection;
  std::vector<std::pair<uint64_t, std::string>> entries;  // key id -> text
};
struct SerializedTables {
  uint8_t format = 22;                 // byte 11
  uint8_t endianness = 0;              // byte 16
  std::string engine = "2023.2.22f1";  // at byte 48
  bool engineTerminated = true;        // false: no zero byte after it (fills 48..79)
  uint8_t target = 24;                 // 24 Linux, 19 Windows
  std::vector<SharedTablesAsset> shared;
  std::vector<StringTableAsset> tables;
  std::string trailing;  // bytes after the last asset
};
std::string WriteSerializedTables(const SerializedTables& file);

// ---- the container ------------------------------------------------------------------------------
struct DesktopBundleBlock {
  enum class Kind { Lz4Library, Stored, HandMadeEndingInMatch, Raw };
  Kind kind = Kind::Lz4Library;
  std::size_t length = 0;          // bytes of the serialized file this block carries (0: the rest)
  uint16_t code = 3;               // the flags' low bits: 3 or 2 for LZ4, 0 stored
  std::optional<uint32_t> size;    // the uncompressed size written in the block info
  std::optional<uint32_t> stored;  // the stored size written in the block info
  std::string raw;                 // Kind::Raw: these bytes as the block's data
};
struct DesktopBundle {
  std::string signature = "QuillrunBundle";
  uint32_t formatVersion = 8;
  std::string generator = "5.x.x";
  std::string engine = "2023.2.22f1";
  std::optional<uint64_t> totalSize;  // default: the file's length
  uint32_t flags = 0x243;
  std::optional<uint32_t> infoCompressedSize, infoSize;  // defaults: the real ones
  std::optional<uint32_t> blockCount;                    // default: the blocks'
  uint32_t nodeCount = 1;
  uint64_t nodeOffset = 0;
  std::optional<uint64_t> nodeSize;  // default: the serialized file's length
  uint32_t nodeFlags = 4;
  std::string nodePath = "CAB-5f0c1e2d3a4b";
  std::string infoTrailing;                // bytes after the node path in the block info
  std::vector<DesktopBundleBlock> blocks;  // empty: the default split (see the .cpp)
  std::string serialized;                  // the serialized file
  std::string trailing;                    // bytes after the last block
  std::size_t padTo = 0;                   // > 0: trailing bytes until the file is this long
};
std::string WriteDesktopBundle(const DesktopBundle& bundle);
// One LZ4 block from liblz4 (its default compressor).
std::string Lz4Compress(const std::string& bytes);
// The default split: liblz4 blocks (codes 3 and 2), one stored block, and a hand-made last block
// that ends right after a match (its data must end in a run of one byte, as ours do).
std::vector<DesktopBundleBlock> DefaultBlocks(std::size_t serializedLength);

// ---- the edition --------------------------------------------------------------------------------
struct DesktopEdition {
  // Where the files sit: "" (the archive root), "Quillrun_Data/", "x/Quillrun_Data/", ...
  std::string folder = "Quillrun_Data/";
  bool windowsLayout = false;  // the bundles under StandaloneWindows64
  bool windowsAssets = false;  // the Windows build's asset data file (its own length and digest)
  bool atlasData = true;       // false: no asset data or resource file
  // Lies, each for the named language ("" none):
  bool bothLayouts = false;       // every bundle under both layouts
  std::string dropTableFrom;      // its bundle holds 50 tables
  std::string foreignLocaleIn;    // one of its tables names another locale
  std::string danglingKeyIn;      // one entry's key id is not in the shared data
  std::string shortEntryIn;       // one entry fewer than the catalog says
  std::string extraTableIn;       // one table named after a collection the game lacks (replaces one)
  std::string zeroDeclaredFor;    // the bundle entry of that file name declares length 0
  uint32_t flipResourceByte = 0;  // > 0: the resource byte at this offset is flipped
  uint32_t flipAssetByte = 0;     // > 0: the asset data byte at this offset is flipped
};

struct DesktopEditionFiles {
  std::vector<std::pair<std::string, std::string>> files;  // archive name -> bytes, in order
};
DesktopEditionFiles MakeDesktopEdition(const DesktopEdition& edition);
// The archive (deflated, resource included unless atlasData is false).
std::string WriteDesktopEditionZip(const DesktopEdition& edition);
// The reference archive, made once per process.
const std::string& ReferenceDesktopEditionZip();

// The edition's pieces, as its data file states them.
struct DesktopEditionConstants {
  uint64_t assetLength = 0, windowsAssetLength = 0, resourceLength = 0;
  std::string assetHash, windowsAssetHash, resourceHash;
  std::vector<std::pair<std::string, std::string>> atlasHashes;  // Atlases order
};
DesktopEditionConstants ComputeDesktopEditionConstants();
// The edition data file's text for those constants.
std::string DesktopEditionJson(const DesktopEditionConstants& constants);

// The languages' tables: name, shared keys (id, name), and whether the game has the table.
struct EditionTable {
  std::string name;
  bool gameTable = false;
  std::vector<std::pair<uint64_t, std::string>> keys;
};
const std::vector<EditionTable>& EditionTables();
// The edition's text of a key in a language.
std::string EditionText(const std::string& locale, const std::string& table, const std::string& key);
// Raw atlas pixels as the reference resource file holds them.
std::string EditionAtlasPixels(const std::string& name);
// A copy of the game's localization folder under `folder` that also holds the edition's own tables
// in English (keys by name, so none of their ids match the edition's), offering `locales` besides
// the game's. The edition's texts can then be applied in full: every stored table has a target.
void WriteGameLocalizationWithEditionTables(const std::string& folder,
                                            const std::vector<std::string>& locales);
// The colour of the edition's ThinCircle ring (RGBA).
inline constexpr uint8_t kEditionRing[4] = {40, 220, 90, 255};

}  // namespace testsupport
