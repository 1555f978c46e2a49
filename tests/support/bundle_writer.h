#pragma once
// Asset bundles made in tests: the "QRBUNDL1" layout with each entry's payload packed by its codec,
// and a writer that can lie in any field of the table (the count, an offset, a size, a digest),
// as a hostile package would. Payload helpers make meshes; HeroBundle is the content fixture's.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/math/math.h"

namespace testsupport {

struct BundleEntry {
  BundleEntry() = default;
  BundleEntry(engine::AssetKind kind, std::string name, std::string bytes,
              engine::BundleCodec codec = engine::BundleCodec::Stored)
      : kind(kind), name(std::move(name)), bytes(std::move(bytes)), codec(codec) {}

  engine::AssetKind kind = engine::AssetKind::Mesh;
  std::string name;
  std::string bytes;  // the decoded payload
  engine::BundleCodec codec = engine::BundleCodec::Stored;
  // Lies: written in place of the true values.
  std::optional<uint8_t> rawKind, rawCodec;
  std::optional<uint64_t> offset, stored, size;
  std::optional<std::string> storedBytes;  // written in place of the packed payload
  bool badDigest = false;
};

struct BundleLies {
  std::string magic = "QRBUNDL1";
  std::optional<uint32_t> count;
};

std::string WriteBundle(const std::vector<BundleEntry>& entries, const BundleLies& lies = {});
// The packed bytes of a payload.
std::string Lz4(const std::string& bytes);
std::string Xz(const std::string& bytes);

struct MeshSpec {
  std::vector<engine::Vector3> positions, normals;
  std::vector<engine::Vector2> uv;
  std::vector<uint16_t> bones;  // empty: not skinned
  std::vector<std::vector<uint32_t>> subMeshes;
};
std::string MeshBytes(const MeshSpec& mesh);
// A unit cube of 24 vertices, every vertex on `bone` when skinned.
MeshSpec CubeMesh(bool skinned = false, uint16_t bone = 0);

// content/audio/<name>.ogg
std::string OggBytes(const std::string& name);

// The "hero" content fixture's model bundle: "HeroModel", a skinned body of three boxes (centres
// 0.6, 1.2 and 1.8 m up) on the bones "Hips", "Hips/Spine", "Hips/Spine/Head" (the hat bone; each
// 0.6 m above the last) with a "Surfboard" child; its material "HeroSkin" over the orange picture
// "skin"; clips "walk" (twice: "walk_old" and then "walk"), "run", "idle", "jump", "surf", each
// lifting the hips from 0.6 m by its own height at 0.5 s; the sound "Zap". `extra` entries go
// before the model's template.
std::string HeroBundle(const std::vector<BundleEntry>& extra = {});
// The "walker" content fixture's: "WalkerModel", the hero's body and bones under the material
// "WalkerCoat" over the green picture "coat", and one clip, "walk", as the hero's.
std::string WalkerBundle();

}  // namespace testsupport
