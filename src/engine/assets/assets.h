#pragma once
// Asset bundles: files of named assets that the program loads at run time.
//
// The layout read here is the device layout that the desktop-data import writes (its converter
// turns the desktop edition's bundles into it):
//   container, numbers big-endian: signature "QuillrunBundle" and a zero byte; u32 format 8; the
//   generator and engine version texts (each ended by a zero byte); u64 total size (the file's
//   length); u32 block-info size twice (stored, unpacked: equal); u32 flags 0x40; zero padding to
//   a multiple of 16; the block info (16 bytes of hash, u32 block count 1, u32 size S twice, u16
//   compression 0, u32 node count 1, u64 node offset 0, u64 node size S, u32 node flags, the node
//   path text); then the S bytes of the serialized file, up to the end.
//   serialized file: bytes 8 to 11 hold 22 big-endian, byte 16 is 0 (little-endian data), byte 48
//   starts the engine version text and its zero byte, then u32 target platform 13 (little-endian).
//   Then, little-endian: u32 asset count; per asset u16 name length (1 to 120), the UTF-8 name,
//   u8 kind (1 shared table data, 2 string table), u32 payload length; then the payloads in table
//   order, back to back, ending at the end of the file.
//   shared table data: text collection name; u32 key count; per key u64 id, text key name.
//   string table: text collection name; text locale code; text collection of its shared data;
//   u32 entry count; per entry u64 key id, long text.
//   A text is u16 length + UTF-8 bytes; a long text u32 length + UTF-8 bytes (at most 1 MiB).
// Every count and length is bounded by the bytes left, and every text must be valid UTF-8.
//
// A bundle is read as untrusted input: LoadFromFile checks all of it and answers none (with the
// reason logged) for anything else. Loading a file that is loaded already answers none too.
//
// Index: [AssetBundle]
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/localization/localization.h"

namespace engine {

// ---- [AssetBundle] ------------------------------------------------------------------------------
#define QR_ASSET_KIND(X) X(SharedTableData, 1) X(StringTable, 2)
QR_ENUM(AssetKind, uint8_t, QR_ASSET_KIND)

class AssetBundle final : public Object {
 public:
  static constexpr std::string_view Signature = "QuillrunBundle";
  static constexpr uint8_t DeviceTarget = 13;
  static constexpr uint64_t MaxFile = 67108864;  // bytes read from one bundle file
  static constexpr std::size_t MaxName = 120;    // bytes of an asset's name

  // None, with the reason logged, when the file cannot be read, is not a bundle of this layout, or
  // is loaded already (until that bundle is unloaded).
  static AssetBundle* LoadFromFile(const std::string& path);
  // Every bundle loaded and not yet unloaded, in load order.
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
  // Unloads every bundle with its objects (engine reset, tests).
  static void UnloadAllAssetBundles();

  const std::string& name() const { return path_; }
  // The assets' names in stored order.
  std::vector<std::string> GetAllAssetNames() const;
  // The named asset as a string table, loaded on the first call and kept by the bundle; none when
  // there is no string table of that name. Its shared data is looked up, by the collection the
  // table names, among the shared table data of every loaded bundle; without it the table has
  // none.
  StringTable* LoadStringTable(std::string_view assetName);
  // The named shared table data; none when there is none of that name.
  std::shared_ptr<const SharedTableData> LoadSharedTableData(std::string_view assetName) const;

  // Removes the bundle from the loaded ones and destroys it. With unloadAllLoadedObjects the
  // tables it handed out go with it; without, they stay alive for the rest of the process.
  // The bundle pointer is invalid afterwards.
  void Unload(bool unloadAllLoadedObjects);

  struct Asset {
    std::string name;
    AssetKind kind = AssetKind::SharedTableData;
    std::shared_ptr<const SharedTableData> shared;  // SharedTableData
    // StringTable: the table as stored (its shared data is resolved when it is loaded).
    std::string collection, locale, sharedCollection;
    std::vector<std::pair<uint64_t, std::string>> entries;
    std::unique_ptr<StringTable> loaded;
  };

 private:
  AssetBundle() = default;
  std::string path_;
  std::vector<Asset> assets_;
};

}  // namespace engine
