/*
 * Builds asset bundles and their payloads in memory as strings, so that a test knows exactly what
 * a reader should find in them. WriteBundle packs the payloads first, because the table in front
 * of them holds their offsets and sizes, and then writes header, table and payloads. The optional
 * numbers of an entry replace only the number written, not the layout worked out from the real
 * data. HeroBundle and WalkerBundle assemble meshes, clips, materials and a template from the
 * small generators and hand them to WriteBundle; these entries refer to one another by name.
 */
#include "support/bundle_writer.h"

#include <lz4.h>
#include <lzma.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/crypto/crypto.h"
#include "support/build_paths.h"
#include "support/image_writer.h"

namespace testsupport {
namespace {

// Writes the low `bytes` bytes of v, lowest first, whatever the host's byte order: Put(out,
// 0x0102, 2) appends 02 01. Higher bytes are dropped without an error, so v must fit the width.
void Put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and goes out as 00 00
// 80 3F.
void PutF(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put(out, bits, 4);
}

std::string Packed(const BundleEntry& e) {
  // Replacement bytes win over the codec and are not packed again.
  if (e.storedBytes) return *e.storedBytes;
  switch (e.codec) {
    case engine::BundleCodec::LZ4:
      return Lz4(e.bytes);
    case engine::BundleCodec::Xz:
      return Xz(e.bytes);
    default:
      return e.bytes;
  }
}

}  // namespace

std::string Lz4(const std::string& bytes) {
  // The bound is the worst case for this input, so the compressor cannot run out of room. The
  // result is a bare LZ4 block, which does not record its decoded length; that has to come from
  // the table.
  std::string out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(bytes.size()))), '\0');
  const int n = LZ4_compress_default(bytes.data(), out.data(), static_cast<int>(bytes.size()),
                                     static_cast<int>(out.size()));
  if (n <= 0) throw std::runtime_error("LZ4 compression failed");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Xz(const std::string& bytes) {
  // Unlike the LZ4 result this is a complete xz stream with its own CRC64. pos receives the length
  // written, and the unused end of the buffer must be cut off.
  std::string out(lzma_stream_buffer_bound(bytes.size()), '\0');
  std::size_t pos = 0;
  if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()),
                              bytes.size(), reinterpret_cast<uint8_t*>(out.data()), &pos,
                              out.size()) != LZMA_OK)
    throw std::runtime_error("xz compression failed");
  out.resize(pos);
  return out;
}

std::string WriteBundle(const std::vector<BundleEntry>& entries, const BundleLies& lies) {
  std::vector<std::string> packed;
  // Magic and count, then 60 bytes plus the name for each entry. Entries named "a" and "bc" give
  // 12 + 61 + 62 = 135, where the first payload starts. This sum must follow any change to the
  // fields written below, or the offsets go wrong.
  std::size_t table = 8 + 4;
  for (const BundleEntry& e : entries) {
    packed.push_back(Packed(e));
    table += 1 + 1 + 2 + e.name.size() + 8 + 8 + 8 + 32;
  }
  std::string out = lies.magic;
  Put(out, lies.count.value_or(static_cast<uint32_t>(entries.size())), 4);
  uint64_t offset = table;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const BundleEntry& e = entries[i];
    Put(out, e.rawKind.value_or(static_cast<uint8_t>(e.kind)), 1);
    Put(out, e.rawCodec.value_or(static_cast<uint8_t>(e.codec)), 1);
    Put(out, e.name.size(), 2);
    out += e.name;
    // `offset` moves on by the real packed length even when this row lies, so the rows after it
    // still point at their own payloads.
    Put(out, e.offset.value_or(offset), 8);
    Put(out, e.stored.value_or(packed[i].size()), 8);
    Put(out, e.size.value_or(e.bytes.size()), 8);
    // The digest covers the decoded bytes, not the packed ones. Inverting its first byte
    // guarantees a mismatch.
    engine::Sha256 hash;
    hash.Update(std::string_view(e.bytes));
    auto digest = hash.Finish();
    if (e.badDigest) digest[0] ^= 0xFF;
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    offset += packed[i].size();
  }
  for (const std::string& p : packed) out += p;
  return out;
}

std::string MeshBytes(const MeshSpec& mesh) {
  std::string out;
  // Only the positions are counted in the data, so normals, uv and (if present) bones must have
  // one item per position. The unskinned cube takes 4 + 24 * 32 + 1 + 4 + 4 + 36 * 4 = 925 bytes.
  Put(out, mesh.positions.size(), 4);
  for (const auto& p : mesh.positions) PutF(out, p.x), PutF(out, p.y), PutF(out, p.z);
  for (const auto& p : mesh.normals) PutF(out, p.x), PutF(out, p.y), PutF(out, p.z);
  for (const auto& p : mesh.uv) PutF(out, p.x), PutF(out, p.y);
  Put(out, mesh.bones.empty() ? 0 : 1, 1);
  for (uint16_t b : mesh.bones) Put(out, b, 2);
  Put(out, mesh.subMeshes.size(), 4);
  for (const auto& s : mesh.subMeshes) {
    Put(out, s.size(), 4);
    for (uint32_t i : s) Put(out, i, 4);
  }
  return out;
}

MeshSpec CubeMesh(bool skinned, uint16_t bone) {
  using engine::Vector3;
  MeshSpec m;
  const Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  std::vector<uint32_t> indices;
  for (int a = 0; a < 3; ++a)
    for (int sign = -1; sign <= 1; sign += 2) {
      const Vector3 n = axes[a] * static_cast<float>(sign);
      // u, v and the positive axis are right-handed (Y x Z = X). Both faces of an axis use the
      // same u and v, so the negative face needs the reversed index order below to keep its
      // triangles facing along n.
      const Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const uint32_t base = static_cast<uint32_t>(m.positions.size());
      for (int k = 0; k < 4; ++k) {
        const float su = (k == 1 || k == 2) ? 0.5f : -0.5f, sv = (k >= 2) ? 0.5f : -0.5f;
        m.positions.push_back(n * 0.5f + u * su + v * sv);
        m.normals.push_back(n);
        m.uv.push_back(engine::Vector2(su + 0.5f, sv + 0.5f));
      }
      if (sign > 0)
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      else
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
  m.subMeshes.push_back(indices);
  if (skinned) m.bones.assign(m.positions.size(), bone);
  return m;
}

std::string OggBytes(const std::string& name) {
  // A file that cannot be opened gives an empty string, not an exception.
  std::ifstream in(std::string(QUILLRUN_SOURCE_DIR) + "/content/audio/" + name + ".ogg", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// Three boxes, one per bone (centres 0.6, 1.2 and 1.8 m up), in one skinned mesh.
MeshSpec ThreeBoxBody() {
  MeshSpec body;
  // The 0.6 m boxes stack without gaps: 0.3 to 0.9, 0.9 to 1.5 and 1.5 to 2.1. The loop index is
  // also the place in BodyTemplate's "bones" list, so the two orders must agree.
  const float heights[3] = {0.6f, 1.2f, 1.8f};
  for (uint16_t bone = 0; bone < 3; ++bone) {
    MeshSpec part = CubeMesh(true, bone);
    // A part's indices start from zero and are shifted by the vertices already present: 0, 24,
    // then 48. Take this before the positions are appended.
    const uint32_t base = static_cast<uint32_t>(body.positions.size());
    for (auto p : part.positions)
      body.positions.push_back(engine::Vector3(p.x * 0.6f, p.y * 0.6f + heights[bone], p.z * 0.6f));
    body.normals.insert(body.normals.end(), part.normals.begin(), part.normals.end());
    body.uv.insert(body.uv.end(), part.uv.begin(), part.uv.end());
    body.bones.insert(body.bones.end(), part.bones.begin(), part.bones.end());
    if (body.subMeshes.empty()) body.subMeshes.emplace_back();
    for (uint32_t i : part.subMeshes[0]) body.subMeshes[0].push_back(base + i);
  }
  return body;
}

// A clip lifting the hips from their rest height (0.6) by `height` at 0.5 s, back at 1 s.
std::string LiftClip(const std::string& name, float height) {
  // A key is the time, then x, y and z: a height of 0.1 gives the middle key [0.5, 0, 0.700000,
  // 0].
  return "{\"name\": \"" + name +
         "\", \"length\": 1, \"loop\": true, \"curves\": [{\"bone\": \"Hips\", "
         "\"property\": \"localPosition\", \"keys\": [[0, 0, 0.6, 0], [0.5, 0, " +
         std::to_string(0.6f + height) + ", 0], [1, 0, 0.6, 0]]}]}";
}

// The body on Hips/Spine/Head (each 0.6 m above the last), then `more` children.
std::string BodyTemplate(const std::string& name, const std::string& mesh, const std::string& material,
                         const std::string& more) {
  // `more` lands in the children array right after Hips, so text that is not empty has to begin
  // with a comma.
  return R"({"name": ")" + name + R"(", "children": [
    {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": ")" +
         mesh + R"(", "materials": [")" + material + R"("],
      "bones": ["Hips", "Hips/Spine", "Hips/Spine/Head"], "rootBone": "Hips"}]},
    {"name": "Hips", "position": [0, 0.6, 0], "children": [{"name": "Spine", "position": [0, 0.6, 0],
      "children": [{"name": "Head", "position": [0, 0.6, 0]}]}]})" +
         more + "]}";
}

}  // namespace

std::string HeroBundle(const std::vector<BundleEntry>& extra) {
  using engine::AssetKind;
  using engine::BundleCodec;
  const std::string model = BodyTemplate("HeroModel", "HeroBody", "HeroSkin", R"(,
    {"name": "Surfboard", "active": false, "position": [0, 0.05, 0], "scale": [0.6, 0.1, 1.8],
      "components": [{"type": "MeshFilter", "mesh": "Board"}, {"type": "MeshRenderer", "materials": ["HeroSkin"]}]})");
  // Both walk entries hold a clip whose own name is "walk"; their lifts, 0.5 and 0.1, show which
  // one is in use.
  std::vector<BundleEntry> entries = {
      {AssetKind::Image, "skin", PngBytes(4, 4, Solid(4, 4, 240, 140, 40))},
      {AssetKind::Mesh, "HeroBody", MeshBytes(ThreeBoxBody()), BundleCodec::LZ4},
      {AssetKind::Mesh, "Board", MeshBytes(CubeMesh()), BundleCodec::Xz},
      {AssetKind::Material, "HeroSkin",
       R"({"shader": "Quillrun/Standard", "properties": {"_Color": [1, 1, 1, 1], "_MainTex": "skin"}})"},
      {AssetKind::Clip, "walk_old", LiftClip("walk", 0.5f)},
      {AssetKind::Clip, "walk", LiftClip("walk", 0.1f)},
      {AssetKind::Clip, "run", LiftClip("run", 0.2f)},
      {AssetKind::Clip, "idle", LiftClip("idle", 0.02f)},
      {AssetKind::Clip, "jump", LiftClip("jump", 0.4f)},
      {AssetKind::Clip, "surf", LiftClip("surf", 0.05f)},
      {AssetKind::Sound, "Zap", OggBytes("zap")},
  };
  entries.insert(entries.end(), extra.begin(), extra.end());
  entries.push_back({AssetKind::Template, "HeroModel", model, BundleCodec::LZ4});
  return WriteBundle(entries);
}

std::string WalkerBundle() {
  using engine::AssetKind;
  return WriteBundle({
      {AssetKind::Image, "coat", PngBytes(4, 4, Solid(4, 4, 60, 170, 90))},
      {AssetKind::Mesh, "WalkerBody", MeshBytes(ThreeBoxBody())},
      {AssetKind::Material, "WalkerCoat",
       R"({"shader": "Quillrun/Standard", "properties": {"_Color": [1, 1, 1, 1], "_MainTex": "coat"}})"},
      {AssetKind::Clip, "walk", LiftClip("walk", 0.1f)},
      {AssetKind::Template, "WalkerModel", BodyTemplate("WalkerModel", "WalkerBody", "WalkerCoat", "")},
  });
}

}  // namespace testsupport
