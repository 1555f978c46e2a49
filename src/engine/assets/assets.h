#pragma once
// Assets that come from outside the program (content packages): PNG and JPEG images decoded into
// textures, and the named sprites made of them that menus and the HUD look up before their own
// sheets. Everything here is untrusted input: an image's header is checked against the caller's
// side limit before a single pixel is decoded, so a small file that claims a huge picture is
// refused instead of allocating for it.
//
// Asset bundles carry a package's meshes, pictures, clips, sounds, materials and object templates
// in one file of our own data-only layout, or text tables in the device layout that the desktop-data
// import writes; both are read just as warily: see [Bundles].
//
// The program's own resource store (content/resources/) is here too: see [Resources].
//
// Index: [Images] [Sprites] [Bundles] [Resources]
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/localization/localization.h"
#include "engine/render/render.h"
#include "engine/text/enum.h"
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

// ---- [Bundles] -----------------------------------------------------------------------------------
// The file, numbers little-endian:
//   "QRBUNDL1"; u32 entry count (at most 1024);
//   per entry: u8 kind (AssetKind, Mesh to Template), u8 codec (BundleCodec), u16 name length
//   (1 to 120), the UTF-8 name (unique among the entries of its kind), u64 offset, u64 stored
//   size, u64 size (the decoded bytes, 1 to 64 MiB; stored entries store exactly that), 32 bytes
//   of SHA-256 over the decoded bytes;
//   then the payloads, each inside the file, after the table, and never overlapping another.
// Payloads by kind:
//   Mesh: u32 vertex count (1 to 65535); per vertex 3 f32 position; per vertex 3 f32 normal; per
//     vertex 2 f32 uv0; u8 1 when a u16 bone per vertex follows (else 0); u32 submesh count (1 to
//     64); per submesh u32 index count (a multiple of 3) and that many u32 indices below the vertex
//     count. Every float finite, nothing after the last submesh. The mesh is not readable
//     (Mesh::isReadable).
//   Image: a PNG or JPEG of at most 2048 pixels a side, made a texture without mipmaps, repeating,
//     bilinear.
//   Clip: the engine's clip JSON (AnimationClip::FromJson); the clip's name is its own "name".
//   Sound: Ogg Vorbis, registered as an AudioClip named "key/name".
//   Material: JSON {"shader": a shader of content/shaders, "properties": {name: value}}: each name
//     a property the shader declares; a Float takes a number, a Color or Vector four numbers, a
//     Texture the name of an image of the same bundle.
//   Template: a JSON object tree, at most 16 levels and 1024 objects: {"name", "active",
//     "position", "rotation" (Euler degrees), "scale" (three numbers each), "components",
//     "children"}; components {"type": "MeshFilter", "mesh"}, {"type": "MeshRenderer",
//     "materials": [...]} and {"type": "SkinnedMeshRenderer", "mesh", "materials", "bones":
//     [paths], "rootBone": path}, meshes and materials by their names in the bundle, bones by
//     their path below the template's root ("" is the root). No other component type is taken.
//     Bind poses are the bones as the template stands.
//
// The device layout (the desktop-data import's converter turns the desktop edition's text bundles
// into it) holds text tables only:
//   container, numbers big-endian: signature "QuillrunBundle" and a zero byte; u32 format 8; the
//   generator and engine version texts (each ended by a zero byte); u64 total size (the file's
//   length); u32 block-info size twice (stored, unpacked: equal); u32 flags 0x40; zero padding to
//   a multiple of 16; the block info (16 bytes of hash, u32 block count 1, u32 size S twice, u16
//   compression 0, u32 node count 1, u64 node offset 0, u64 node size S, u32 node flags, the node
//   path text); then the S bytes of the serialized file, up to the end.
//   serialized file: bytes 8 to 11 hold 22 big-endian, byte 16 is 0 (little-endian data), byte 48
//   starts the engine version text and its zero byte, then u32 target platform 13 (little-endian).
//   Then, little-endian: u32 asset count; per asset u16 name length (1 to 120), the UTF-8 name,
//   u8 kind (AssetKind: SharedTableData or StringTable), u32 payload length; then the payloads in
//   table order, back to back, ending at the end of the file.
//   shared table data: text collection name; u32 key count; per key u64 id, text key name.
//   string table: text collection name; text locale code; text collection of its shared data;
//   u32 entry count; per entry u64 key id, long text.
//   A text is u16 length + UTF-8 bytes; a long text u32 length + UTF-8 bytes (at most 1 MiB).
//   Every count and length is bounded by the bytes left.
//
// A bundle loads whole or not at all: anything else is refused with its reason logged, and what
// was made of it is destroyed again.

#define QR_ASSET_KIND(X) \
  X(Mesh, 1)             \
  X(Image, 2)            \
  X(Clip, 3)             \
  X(Sound, 4)            \
  X(Material, 5)         \
  X(Template, 6)         \
  X(SharedTableData, 7)  \
  X(StringTable, 8)
QR_ENUM(AssetKind, uint8_t, QR_ASSET_KIND)
#define QR_BUNDLE_CODEC(X) X(Stored, 0) X(LZ4, 1) X(Xz, 2)
QR_ENUM(BundleCodec, uint8_t, QR_BUNDLE_CODEC)

// One loaded asset; the field of its kind is set.
struct BundleAsset {
  AssetKind kind = AssetKind::Mesh;
  std::string name;  // as the table names it
  Mesh* mesh = nullptr;
  Texture2D* image = nullptr;
  std::shared_ptr<AnimationClip> clip;
  AudioClip* sound = nullptr;
  Material* material = nullptr;
  GameObject* objectTemplate = nullptr;  // the root of a template tree
  // The made object (none for a clip or a table): an engine reset may destroy it before the bundle
  // unloads, and a destroyed asset is then neither found nor destroyed again.
  Handle<Object> made;
  std::shared_ptr<const SharedTableData> sharedTableData;
  // A string table as stored; LoadStringTable makes the table of it.
  struct StoredStringTable {
    std::string collection, locale, sharedCollection;
    std::vector<std::pair<uint64_t, std::string>> entries;
  };
  std::shared_ptr<const StoredStringTable> storedStringTable;
  std::shared_ptr<StringTable> stringTable;  // made on the first LoadStringTable
};

class AssetBundle {
 public:
  static constexpr std::string_view Magic = "QRBUNDL1";
  static constexpr std::string_view DeviceSignature = "QuillrunBundle";  // the device layout's
  static constexpr uint32_t DeviceTarget = 13;
  static constexpr uint32_t MaxLongText = 1048576;  // bytes of a string table's entry
  static constexpr uint32_t MaxEntries = 1024;
  static constexpr std::size_t MaxName = 120;    // bytes of an entry's name
  static constexpr uint64_t MaxSize = 67108864;  // decoded bytes of one entry
  static constexpr uint64_t MaxFile = 67108864;  // bytes of a bundle file
  static constexpr int MaxImageSide = 2048;
  static constexpr int MaxTemplateDepth = 16;
  static constexpr int MaxTemplateObjects = 1024;

  // Reads, checks and loads every asset of the file, found afterwards as "key/name". None, with
  // the reason logged, for a file that cannot be read or is not a whole, sound bundle, for a key
  // that a loaded bundle still holds (the key may not hold a "/"), and for a device-layout file
  // that is loaded already, under any key (until that bundle is unloaded).
  static AssetBundle* LoadFromFile(const std::string& path, const std::string& key);
  // The same from bytes in memory; `source` names them in the log.
  static AssetBundle* LoadFromMemory(std::string_view bytes, const std::string& key, std::string_view source);
  // Why the last load on this thread failed ("" after a success).
  static const std::string& lastError();
  static AssetBundle* Find(std::string_view key);
  // Every bundle loaded and not unloaded, in load order.
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
  static void UnloadAllAssetBundles();
  // An asset of a loaded bundle by "key/name".
  static const BundleAsset* FindAsset(AssetKind kind, std::string_view keyAndName);

  const std::string& key() const { return key_; }
  // Entry names in table order.
  std::vector<std::string> GetAllAssetNames() const;
  // The loaded assets in table order.
  const std::vector<BundleAsset>& assets() const { return assets_; }
  // The asset of that kind and name, or none.
  const BundleAsset* LoadAsset(AssetKind kind, std::string_view name) const;
  Mesh* LoadMesh(std::string_view name) const;
  Texture2D* LoadImage(std::string_view name) const;
  std::shared_ptr<AnimationClip> LoadClip(std::string_view name) const;
  AudioClip* LoadSound(std::string_view name) const;
  Material* LoadMaterial(std::string_view name) const;
  GameObject* LoadTemplate(std::string_view name) const;
  std::shared_ptr<const SharedTableData> LoadSharedTableData(std::string_view name) const;
  // The named string table, made on the first call and kept by the bundle; none when there is no
  // string table of that name. Its shared data is looked up, by the collection the table names,
  // among the shared table data of every loaded bundle at that first call; without it the table
  // has none.
  StringTable* LoadStringTable(std::string_view name);
  // Every clip in entry order.
  std::vector<std::shared_ptr<AnimationClip>> LoadAllClips() const;

  // Takes the bundle out of the loaded ones and deletes it. With unloadAllLoadedObjects its
  // meshes, textures, sounds, materials and templates are destroyed (last made first) and its clips
  // and tables released; without, they stay alive for whoever holds them (the string tables it
  // handed out, for the rest of the process). The pointer is invalid afterwards.
  void Unload(bool unloadAllLoadedObjects = true);

  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;
  ~AssetBundle();

 private:
  AssetBundle() = default;
  void DestroyAssets();
  friend struct BundleLoader;
  std::string key_;
  std::string path_;                 // the device-layout file it came from, absolute ("" otherwise)
  std::vector<BundleAsset> assets_;  // in table order
  std::vector<int> made_;            // indices into assets_ in the order they were made
};

// ---- [Resources] ---------------------------------------------------------------------------------
// The program's own assets by path below one folder (content/resources/), loaded on first use and
// kept for the process; an engine reset that destroys one makes the next Load read it again.
//   Load<Shader>("shaders/X"): the shader file shaders/X.shader of the folder, compiled and
//     registered under its own @shader name.
//   Load<Material>("materials/X"): materials/X.json, {"shader": a shader path of the store,
//     "properties": {name: number, or four numbers for a Color or Vector}}; every name a Float,
//     Color or Vector property the shader declares. The material is named X.
// A path is letters, digits, "_", "-" and "/"-separated names, never "." or "..": none, logged once
// per path, for a bad path, a missing or broken file, or before SetRoot.
class Resources {
 public:
  static void SetRoot(std::string folder);
  static const std::string& root();
  template <class T>
  static T* Load(std::string_view path);
};
template <>
Shader* Resources::Load<Shader>(std::string_view path);
template <>
Material* Resources::Load<Material>(std::string_view path);

}  // namespace engine
