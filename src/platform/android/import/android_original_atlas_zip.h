#pragma once
// The desktop edition's texture atlases, cut out of its data files in an archive of that edition.
// The archive must hold the asset data file and the texture resource file of exactly one known
// build (lengths and SHA-256 digests); thirteen textures' raw pixels are cut out of the resource
// file while it is hashed, in one streamed pass.
//
// The lengths and digests pin one build of the desktop edition, so they are data: the edition file
// (content/data/desktop_edition.json) gives the two asset data builds, the resource file and each
// atlas's digest. The textures' places and sizes are fixed here.
//
// Index: [Specs] [Edition] [Operations]
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/core/scope.h"
#include "engine/io/io.h"
#include "platform/android/import/android_import_error.h"

class AndroidOriginalAtlasZip {
 public:
  // ---- [Specs] ----------------------------------------------------------------------------------
  struct Spec {
    std::string Name;           // the texture's name in the game and the stored file's base name
    int Width = 0, Height = 0;  // top level, pixels
    int Mips = 1;               // levels
    int64_t Offset = 0;         // of the pixel data in the texture resource file
    int Length = 0;             // bytes: RGBA32 over every level
    std::string Hash;           // SHA-256 of the pixel data, lowercase hex (from the edition file)
  };
  // In a fixed order; the digests as the edition file gives them (empty when it could not be read).
  static const std::vector<Spec>& Atlases();

  // ---- [Edition] --------------------------------------------------------------------------------
  struct Edition {
    uint64_t AssetLength = 0, WindowsAssetLength = 0, ResourceLength = 0;
    std::string AssetHash, WindowsAssetHash, ResourceHash;
  };
  // The edition file, read on first use (the boot sets it to the content folder's).
  static inline std::string editionFile;
  QR_SCOPE(Process, editionFile);
  // The constants; all zero and empty when the edition file is missing or broken (logged once),
  // so that no archive matches.
  static const Edition& Constants();

  static constexpr std::string_view AssetFile = "sharedassets1.assets";
  static constexpr std::string_view ResourceFile = "sharedassets1.assets.resS";
  static constexpr std::size_t MaxEntries = 20000;
  static constexpr std::size_t Chunk = 65536;

  // ---- [Operations] -----------------------------------------------------------------------------
  using Pieces = std::vector<std::pair<std::string, std::string>>;  // name -> pixels, Atlases order
  // The verified pixels of every atlas. Every refusal is an AndroidInvalidDataError.
  static Pieces ExtractAll(engine::InputStream* input);
  // The "atlas01" piece of ExtractAll.
  static std::string Extract(engine::InputStream* input);
  // Streams one entry through SHA-256; with `output`, cuts the specs' ranges out of it as it goes.
  static void Verify(engine::ZipReader& zip, std::size_t entry, const std::string& expected, Pieces* output);
  // Length and digest of one texture's pixels; null bytes count as missing.
  static void VerifyRaw(const Spec& spec, const std::string* bytes);
  static void VerifyRaw(const std::string* bytes);  // against the first spec
  // The entry's name is `file`, "Quillrun_Data/" + file, or ends with "/Quillrun_Data/" + file.
  static bool Matches(std::string_view path, std::string_view file);
  static std::string Hex(std::string_view bytes);
  // Starts with "/", holds a backslash or a colon, or has a "." or ".." segment.
  static bool UnsafeName(std::string_view name);
  // The piece of that name in `pieces`, or null.
  static const std::string* Find(const Pieces& pieces, std::string_view name);
};
