// AssetBundle: the "QRBUNDL1" reader, the device layout's reader and the table of loaded bundles.
// Everything read is bounded before it is used; a refusal anywhere destroys what the bundle made so
// far.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/archive/archive.h"
#include "engine/assets/assets.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {
namespace {

// Process scope: a bundle stays listed from its load until its Unload.
std::vector<std::unique_ptr<AssetBundle>>& Loaded() {
  // Allocated once and never deleted, so the list and the bundles in it are not torn down when
  // static objects are destroyed at exit.
  static auto* loaded = new std::vector<std::unique_ptr<AssetBundle>>();
  return *loaded;
}

// Process scope: the string tables of bundles unloaded without their objects.
std::vector<std::shared_ptr<StringTable>>& KeptTables() {
  // Holds a share of each table, so the raw pointers LoadStringTable gave out stay valid after
  // their bundle is deleted. Nothing here takes a table out again.
  static auto* kept = new std::vector<std::shared_ptr<StringTable>>();
  return *kept;
}

// One string per thread: a load on another thread does not change the reason this thread reads.
// The reference that lastError() returns is to this string, so the next load on the thread
// overwrites what it shows.
std::string& LastError() {
  thread_local std::string error;
  return error;
}

// What a refusal throws. It does not derive from std::exception, so only a handler for Refused or
// a catch-all takes it; LoadFromMemory turns it into a null result and a logged reason.
struct Refused {
  std::string reason;
};
// Never returns, so code after a failed check may rely on the check having passed, and a function
// such as ZeroText may end in a refusal without a return value.
[[noreturn]] void Refuse(std::string reason) {
  throw Refused{std::move(reason)};
}

// Reads forward through a view it does not own. Each read checks its length before moving, so pos_
// never passes the end of the data and left() cannot wrap below zero. The `what` argument names
// the piece for the refusal text.
class Cursor {
 public:
  explicit Cursor(std::string_view data, bool bigEndian = false) : data_(data), big_(bigEndian) {}
  std::size_t left() const { return data_.size() - pos_; }
  std::size_t pos() const { return pos_; }
  std::string_view Take(std::size_t n, const char* what) {
    // The length is compared with what is left, not pos_ + n with the size, so a huge n cannot
    // overflow the sum and pass.
    if (n > left()) Refuse(Format("{0} runs past the end", what));
    std::string_view out = data_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  // Builds the value from its most significant byte down, picking the bytes from the front for
  // big-endian data and from the back for little-endian. The bytes 01 02 give 0x0102 = 258 when
  // big-endian and 0x0201 = 513 otherwise.
  uint64_t Number(int bytes, const char* what) {
    std::string_view b = Take(static_cast<std::size_t>(bytes), what);
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v = (v << 8) | static_cast<uint8_t>(b[static_cast<std::size_t>(big_ ? i : bytes - 1 - i)]);
    return v;
  }
  uint8_t U8(const char* what) { return static_cast<uint8_t>(Number(1, what)); }
  uint16_t U16(const char* what) { return static_cast<uint16_t>(Number(2, what)); }
  uint32_t U32(const char* what) { return static_cast<uint32_t>(Number(4, what)); }
  uint64_t U64(const char* what) { return Number(8, what); }
  // Goes through U32 so that the cursor's byte order applies, then copies the bits, which avoids
  // reading an integer through a float pointer. Infinity and NaN are refused here, so no caller
  // has to test for them.
  float F32(const char* what) {
    const uint32_t bits = U32(what);
    float f;
    std::memcpy(&f, &bits, 4);
    if (!std::isfinite(f)) Refuse(Format("{0} is not a finite number", what));
    return f;
  }
  // A container text: the bytes up to a zero byte within the next 257.
  std::string ZeroText(const char* what) {
    // The text may have up to 256 bytes, as the zero byte may sit at offset 256 at the latest. The
    // position moves past the zero byte, which is not part of the result.
    for (std::size_t n = 0; n <= 256 && pos_ + n < data_.size(); ++n)
      if (data_[pos_ + n] == '\0') {
        std::string out(data_.substr(pos_, n));
        pos_ += n + 1;
        return out;
      }
    // Reached when the data or the 257 bytes end before a zero byte turns up.
    Refuse(Format("{0} is not a text", what));
  }
  // n counts bytes, not characters. The bytes are taken first, so a length past the end is refused
  // as such and not as bad UTF-8.
  std::string Utf8(std::size_t n, const char* what) {
    std::string_view b = Take(n, what);
    if (!IsValidUtf8(b)) Refuse(Format("{0} is not valid UTF-8", what));
    return std::string(b);
  }
  std::string Text(const char* what) { return Utf8(U16(what), what); }
  std::string LongText(const char* what) {
    const uint32_t n = U32(what);
    // Tested before any byte is taken, so an oversized length is reported as too long even when
    // the data would also run out.
    if (n > AssetBundle::MaxLongText)
      Refuse(Format("{0} is longer than {1} bytes", what, AssetBundle::MaxLongText));
    return Utf8(n, what);
  }
  // A count of items of at least `itemBytes` each, bounded by the bytes left.
  uint32_t Count(std::size_t itemBytes, const char* what) {
    // The product is made in 64 bits, so a large count cannot wrap round to a small one. With 100
    // bytes left and items of at least 12 bytes, a count of 8 passes (96) and 9 is refused (108).
    // Callers can then reserve room for the count without asking for far more than the file could
    // fill.
    const uint32_t n = U32(what);
    if (static_cast<uint64_t>(n) * itemBytes > left())
      Refuse(Format("{0} {1} exceeds the bytes left", what, n));
    return n;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
  bool big_ = false;
};

// ---- the device layout ----

bool IsDeviceLayout(std::string_view file) {
  // The size must exceed the signature's, so that the byte after it exists; that byte has to be
  // zero, which keeps a longer word with the same beginning from matching. A file that fails here
  // goes to ReadTable and is judged by its magic.
  const std::string_view sig = AssetBundle::DeviceSignature;
  return file.size() > sig.size() && file.substr(0, sig.size()) == sig && file[sig.size()] == '\0';
}

// The serialized file out of the container.
std::string_view OpenContainer(std::string_view file) {
  // The container is big-endian although the serialized file inside it is little-endian. The
  // result is a view into `file`, not a copy, so those bytes must stay alive while it is read.
  Cursor c(file, true);
  if (c.ZeroText("the signature") != AssetBundle::DeviceSignature) Refuse("not a bundle (unknown signature)");
  if (c.U32("the format") != 8) Refuse("unsupported bundle format");
  c.ZeroText("the generator version");
  c.ZeroText("the engine version");
  if (c.U64("the total size") != file.size()) Refuse("the total size differs from the file's length");
  const uint32_t infoStored = c.U32("the block info size");
  const uint32_t infoSize = c.U32("the block info size");
  if (c.U32("the flags") != 0x40 || infoStored != infoSize) Refuse("not an uncompressed bundle");
  // Steps to the next multiple of 16. At position 50 the remainder is 2, so 14 bytes are taken and
  // reading goes on at 64; at position 64 the outer remainder turns 16 into 0 and nothing is
  // taken.
  c.Take((16 - c.pos() % 16) % 16, "the padding");
  // The block info gets a cursor of its own, so reads inside it cannot run on into the data that
  // follows, and bytes left over in it can be noticed.
  Cursor info(c.Take(infoSize, "the block info"), true);
  info.Take(16, "the block info hash");
  if (info.U32("the block count") != 1) Refuse("not a single-block bundle");
  const uint32_t size = info.U32("the block size");
  if (info.U32("the block size") != size || info.U16("the block compression") != 0)
    Refuse("the block is not stored");
  if (info.U32("the node count") != 1 || info.U64("the node offset") != 0 ||
      info.U64("the node size") != size)
    Refuse("not a single-file bundle");
  // Any value is accepted for the flags and the path; they are read only to reach the end of the
  // block info.
  info.U32("the node flags");
  info.ZeroText("the node path");
  if (info.left() != 0) Refuse("bytes after the node path");
  // Equality, not just enough bytes: the block has to end exactly where the file does.
  if (c.left() != size) Refuse("the block's size differs from the data");
  return c.Take(size, "the data");
}

// The text tables of a device layout's serialized file, in stored order.
std::vector<BundleAsset> ReadDeviceAssets(std::string_view file) {
  // The length test comes first because the byte tests after it index directly. The four bytes 0,
  // 0, 0, 22 are the number 22 in big-endian order.
  if (file.size() < 68 || file[8] != 0 || file[9] != 0 || file[10] != 0 || file[11] != 22 || file[16] != 0)
    Refuse("not a serialized file of format 22");
  std::size_t zero = 48;
  while (zero < 80 && zero < file.size() && file[zero] != '\0') ++zero;
  if (zero >= 80 || file.size() - zero - 1 < 4) Refuse("no engine version in the serialized file");
  // Everything from the target platform on is little-endian, the cursor's default.
  Cursor c(file.substr(zero + 1));
  if (c.U32("the target") != AssetBundle::DeviceTarget) Refuse("built for another platform");
  // 7 is the fixed part of a table row: 2 bytes of name length, 1 of kind and 4 of payload length.
  // The name comes on top, so this is a lower bound.
  const uint32_t count = c.Count(7, "the asset count");
  struct Entry {
    std::string name;
    AssetKind kind;
    uint32_t length;
  };
  // The rows carry lengths but no offsets, so the whole table has to be read before the first
  // payload can be found. The second loop then takes the payloads from the same cursor in the same
  // order.
  std::vector<Entry> rows;
  for (uint32_t i = 0; i < count; ++i) {
    Entry row;
    const uint16_t nameLength = c.U16("an asset name");
    if (nameLength < 1 || nameLength > AssetBundle::MaxName)
      Refuse(Format("asset {0}: a name of {1} bytes", i, nameLength));
    row.name = c.Utf8(nameLength, "an asset name");
    const uint8_t kind = c.U8("an asset kind");
    // The number is tested before the cast, so row.kind is one of the two table kinds and the else
    // branch further down can only mean a string table.
    if (kind != EnumUnderlying(AssetKind::SharedTableData) && kind != EnumUnderlying(AssetKind::StringTable))
      Refuse(Format("asset \"{0}\": unknown kind {1}", row.name, kind));
    row.kind = static_cast<AssetKind>(kind);
    // The same name may serve once for each kind. A second of the same kind could never be
    // reached, because LoadAsset stops at the first match.
    for (const Entry& other : rows)
      if (other.kind == row.kind && other.name == row.name)
        Refuse(Format("asset \"{0}\": a second {1} of that name", row.name, EnumName(row.kind)));
    row.length = c.U32("an asset length");
    rows.push_back(std::move(row));
  }
  std::vector<BundleAsset> assets;
  for (const Entry& row : rows) {
    // Take would refuse this as well, but without saying which asset it was.
    if (row.length > c.left()) Refuse(Format("asset \"{0}\" runs past the end", row.name));
    // Each payload is read through its own cursor, so a wrong count or length inside one asset
    // cannot reach into the next.
    Cursor p(c.Take(row.length, "an asset"));
    BundleAsset a;
    a.name = row.name;
    a.kind = row.kind;
    if (row.kind == AssetKind::SharedTableData) {
      auto shared = std::make_shared<SharedTableData>();
      shared->tableCollectionName = p.Text("a collection name");
      // 10 bytes is the smallest key: 8 for the id and 2 for the length of an empty name.
      const uint32_t keys = p.Count(10, "the key count");
      for (uint32_t k = 0; k < keys; ++k) {
        const uint64_t id = p.U64("a key id");
        std::string name = p.Text("a key name");
        // emplace leaves an existing id untouched and reports false, so a repeated id is noticed
        // instead of silently keeping the first name.
        if (!shared->keys.emplace(id, std::move(name)).second)
          Refuse(Format("asset \"{0}\": key id {1} twice", row.name, id));
      }
      a.sharedTableData = std::move(shared);
    } else {
      auto stored = std::make_shared<BundleAsset::StoredStringTable>();
      stored->collection = p.Text("a collection name");
      stored->locale = p.Text("a locale code");
      stored->sharedCollection = p.Text("a shared collection name");
      // 12 bytes is the smallest entry: 8 for the id and 4 for the length of an empty text. The
      // reserve below is bounded by this check.
      const uint32_t entries = p.Count(12, "the entry count");
      stored->entries.reserve(entries);
      for (uint32_t k = 0; k < entries; ++k) {
        const uint64_t id = p.U64("an entry id");
        stored->entries.emplace_back(id, p.LongText("an entry text"));
      }
      a.storedStringTable = std::move(stored);
    }
    // A payload has to be used up exactly; leftover bytes mean its length and its contents
    // disagree.
    if (p.left() != 0) Refuse(Format("asset \"{0}\": {1} bytes after its data", row.name, p.left()));
    assets.push_back(std::move(a));
  }
  if (c.left() != 0) Refuse(Format("{0} bytes after the last asset", c.left()));
  return assets;
}

// Gives one spelling for the paths that LoadFromFile compares: "packs/../a" and "a" come out
// alike. Normalizing works on the text alone. When no absolute path can be had, the path is
// normalized as given.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : p).lexically_normal().string();
}

// ---- "QRBUNDL1" ----

struct Row {
  AssetKind kind = AssetKind::Mesh;
  BundleCodec codec = BundleCodec::Stored;
  std::string name;
  // The offset counts from the start of the file. `stored` is the length found there and `size`
  // the length after decoding; the two are equal for an uncompressed entry.
  uint64_t offset = 0, stored = 0, size = 0;
  std::array<uint8_t, 32> digest{};
};

// Reads the table and checks every row before any payload is touched. Decode and BundleLoader rely
// on what holds for the returned rows: known kinds and codecs, unique names within a kind, and
// payload ranges inside the file.
std::vector<Row> ReadTable(std::string_view file) {
  Cursor c(file);
  if (c.Take(8, "the magic") != AssetBundle::Magic) Refuse("not a bundle (bad magic)");
  const uint32_t count = c.U32("the entry count");
  // Comes before the reserve, so the count in the file cannot ask for more than 1024 rows.
  if (count > AssetBundle::MaxEntries)
    Refuse(Format("{0} entries, more than {1}", count, AssetBundle::MaxEntries));
  std::vector<Row> rows;
  rows.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Row row;
    const uint8_t kind = c.U8("an entry kind");
    // 1 to 6 are Mesh to Template; the two table kinds belong to the device layout only. The
    // switch in BundleLoader::Load counts on this range.
    if (kind < 1 || kind > 6) Refuse(Format("entry {0}: unknown kind {1}", i, kind));
    row.kind = static_cast<AssetKind>(kind);
    const uint8_t codec = c.U8("an entry codec");
    if (codec > 2) Refuse(Format("entry {0}: unknown codec {1}", i, codec));
    row.codec = static_cast<BundleCodec>(codec);
    const uint16_t nameLength = c.U16("an entry name");
    if (nameLength < 1 || nameLength > AssetBundle::MaxName)
      Refuse(Format("entry {0}: a name of {1} bytes", i, nameLength));
    // Checked here and not through Utf8, so that the reason can give the entry's number. A zero
    // byte is valid UTF-8 but is refused in a name.
    row.name = std::string(c.Take(nameLength, "an entry name"));
    if (!IsValidUtf8(row.name) || row.name.find('\0') != std::string::npos)
      Refuse(Format("entry {0}: the name is not UTF-8 text", i));
    for (const Row& other : rows)
      if (other.kind == row.kind && other.name == row.name)
        Refuse(Format("entry \"{0}\": a second {1} of that name", row.name, EnumName(row.kind)));
    row.offset = c.U64("an entry offset");
    row.stored = c.U64("an entry's stored size");
    row.size = c.U64("an entry size");
    std::memcpy(row.digest.data(), c.Take(32, "an entry digest").data(), 32);
    if (row.size < 1 || row.size > AssetBundle::MaxSize)
      Refuse(Format("entry \"{0}\": a size of {1} bytes", row.name, row.size));
    // For a compressed entry the stored size only has to be nonzero here; its upper limit comes
    // from the range check against the file below.
    if (row.stored < 1 || (row.codec == BundleCodec::Stored && row.stored != row.size))
      Refuse(Format("entry \"{0}\": a stored size of {1} bytes", row.name, row.stored));
    rows.push_back(std::move(row));
  }
  // The payloads: after the table, inside the file, one after another in some order.
  const uint64_t tableEnd = c.pos();
  // Pointers are sorted instead of the rows, because the rows must stay in table order. They stay
  // valid because `rows` does not grow any more.
  std::vector<const Row*> byOffset;
  for (const Row& r : rows) {
    // The offset is compared with the file size before it is subtracted from it, so the
    // subtraction cannot wrap. In a file of 1000 bytes, an entry at 900 with 200 stored bytes
    // fails, since 200 is more than the 100 left.
    if (r.offset < tableEnd || r.offset > file.size() || r.stored > file.size() - r.offset)
      Refuse(Format("entry \"{0}\" lies outside the payloads", r.name));
    byOffset.push_back(&r);
  }
  std::sort(byOffset.begin(), byOffset.end(),
            [](const Row* a, const Row* b) { return a->offset < b->offset; });
  // Once sorted, comparing neighbours is enough to rule out every overlap. An entry at 100 with 50
  // bytes allows the next to start at 150 but not at 149; gaps are allowed. Two entries at one
  // offset always collide, as no stored size is 0.
  for (std::size_t i = 1; i < byOffset.size(); ++i)
    if (byOffset[i]->offset < byOffset[i - 1]->offset + byOffset[i - 1]->stored)
      Refuse(Format("entries \"{0}\" and \"{1}\" overlap", byOffset[i - 1]->name, byOffset[i]->name));
  return rows;
}

// The row must come from ReadTable on this same file, since the range is cut out without another
// check. The result is a copy that does not depend on the file's bytes.
std::string Decode(std::string_view file, const Row& row) {
  const std::string_view stored =
      file.substr(static_cast<std::size_t>(row.offset), static_cast<std::size_t>(row.stored));
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(stored.data()), stored.size());
  std::string out;
  if (row.codec == BundleCodec::Stored) {
    out = std::string(stored);
  } else {
    auto decoded = row.codec == BundleCodec::LZ4 ? DecodeLz4Block(bytes, static_cast<std::size_t>(row.size))
                                                 : DecodeXz(bytes, static_cast<std::size_t>(row.size));
    if (!decoded) Refuse(Format("entry \"{0}\": {1}", row.name, decoded.message()));
    out = std::move(*decoded);
  }
  Sha256 hash;
  hash.Update(std::string_view(out));
  // The digest covers the decoded bytes, so damage to a payload and a decoding that gives other
  // bytes are both caught before any asset parser sees them.
  if (hash.Finish() != row.digest) Refuse(Format("entry \"{0}\": the digest differs", row.name));
  return out;
}

// Parses and checks everything into plain vectors before Mesh::Create, so a refusal leaves no mesh
// behind to destroy. The reasons do not name the mesh; Load adds that.
Mesh* ReadMesh(std::string_view bytes, const std::string& name) {
  Cursor c(bytes);
  const uint32_t n = c.U32("the vertex count");
  if (n < 1 || n > 65535) Refuse(Format("{0} vertices", n));
  // Each vertex takes at least 32 bytes, so the count is bounded by what is there.
  if (static_cast<uint64_t>(n) * 32 > c.left()) Refuse("the vertices run past the end");
  // The 32 bytes checked above are 12 for a position, 12 for a normal and 8 for a uv, so these
  // vectors are no larger than data that is really there.
  std::vector<Vector3> positions(n), normals(n);
  std::vector<Vector2> uv(n);
  for (auto& p : positions) p = Vector3(c.F32("a position"), c.F32("a position"), c.F32("a position"));
  for (auto& p : normals) p = Vector3(c.F32("a normal"), c.F32("a normal"), c.F32("a normal"));
  for (auto& p : uv) p = Vector2(c.F32("a uv"), c.F32("a uv"));
  std::vector<uint16_t> bones;
  const uint8_t skinned = c.U8("the bone flag");
  // Only 0 and 1 are taken, because the flag decides whether the next bytes are bone indices or
  // the submesh count.
  if (skinned > 1) Refuse(Format("a bone flag of {0}", skinned));
  if (skinned) {
    bones.resize(n);
    // The indices cannot be judged here, as a mesh does not know its bones. ReadTemplate compares
    // them with the renderer's list: with 3 bones, 0 to 2 pass and 3 is refused.
    for (auto& b : bones) b = c.U16("a bone index");
  }
  const uint32_t subMeshes = c.U32("the submesh count");
  if (subMeshes < 1 || subMeshes > 64) Refuse(Format("{0} submeshes", subMeshes));
  std::vector<std::vector<int>> triangles(subMeshes);
  for (auto& t : triangles) {
    // The size is checked before the resize, at 4 bytes an index. A count of 0 passes and gives an
    // empty submesh.
    const uint32_t count = c.U32("an index count");
    if (count % 3 != 0 || static_cast<uint64_t>(count) * 4 > c.left())
      Refuse(Format("an index count of {0}", count));
    t.resize(count);
    for (int& index : t) {
      const uint32_t i = c.U32("an index");
      // An index below n is at most 65534, so the cast to int below keeps its value.
      if (i >= n) Refuse(Format("index {0} past its {1} vertices", i, n));
      index = static_cast<int>(i);
    }
  }
  if (c.left() != 0) Refuse(Format("{0} bytes after its data", c.left()));
  Mesh* mesh = Mesh::Create(name);
  mesh->SetVertices(positions);
  mesh->SetNormals(normals);
  mesh->SetUVs(0, uv);
  if (skinned) mesh->SetBoneIndices(bones);
  // The count is set before the lists, because each SetTriangles call addresses a submesh by its
  // number.
  mesh->SetSubMeshCount(static_cast<int>(subMeshes));
  for (uint32_t s = 0; s < subMeshes; ++s) mesh->SetTriangles(triangles[s], static_cast<int>(s));
  // A package's mesh is its author's: the game draws and poses it but never changes it.
  mesh->UploadMeshData(true);
  return mesh;
}

// Load calls this for clips, materials and templates only, which is why the last choice of word
// needs no test of its own.
json::Value ReadJson(std::string_view bytes, const Row& row) {
  auto value = json::Parse(bytes, row.name);
  if (!value)
    Refuse(Format("{0} \"{1}\": {2}",
                  row.kind == AssetKind::Clip       ? "clip"
                  : row.kind == AssetKind::Material ? "material"
                                                    : "template",
                  row.name, value.message()));
  return std::move(*value);
}

// The range is tested while the value is still a double, because converting one beyond float's
// range is undefined. 1e39 is refused; 0.1 is accepted and rounded.
float Number(const json::Value& v, const std::string& what) {
  if (!v.IsNumber() || !std::isfinite(v.AsDouble()) ||
      std::fabs(v.AsDouble()) > std::numeric_limits<float>::max())
    Refuse(Format("{0} is not a number", what));
  return static_cast<float>(v.AsDouble());
}

// count may be at most 4, the size of f; the callers ask for 3 or 4. Components not asked for stay
// 0, so three numbers come back with w = 0.
Vector4 Numbers(const json::Value& v, std::size_t count, const std::string& what) {
  if (v.type() != json::Value::Type::Array || v.Size() != count)
    Refuse(Format("{0} is not {1} numbers", what, count));
  float f[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < count; ++i) f[i] = Number(v.At(i), what);
  return Vector4(f[0], f[1], f[2], f[3]);
}

// Takes a null pointer as a missing member, so the result of Find can be passed straight in. It
// returns a reference into the JSON value, which has to outlive its use.
const std::string& Text(const json::Value* v, const std::string& what) {
  if (!v || v->type() != json::Value::Type::String) Refuse(Format("{0} is not a text", what));
  return v->AsString();
}

}  // namespace

// Makes the assets of one "QRBUNDL1" file inside a bundle that is not listed yet. It holds
// references only, so the bundle and the rows must outlive it. While it works, assets_ is in
// making order; Load puts it into table order at the end.
struct BundleLoader {
  AssetBundle& bundle;
  const std::vector<Row>& rows;

  // Finds only what Add has already taken in, hence the fixed order of kinds in Load. The pointer
  // leads into assets_, which may move when it grows, so callers take the mesh, image or material
  // out of it at once.
  const BundleAsset* Of(AssetKind kind, const std::string& name) const {
    return bundle.LoadAsset(kind, name);
  }
  // From here on the bundle is responsible for the asset and DestroyAssets will find it. A refusal
  // before this call has to be cleaned up by whoever made the object.
  void Add(BundleAsset asset) {
    if (asset.mesh) asset.made = asset.mesh;
    if (asset.image) asset.made = asset.image;
    if (asset.sound) asset.made = asset.sound;
    if (asset.material) asset.made = asset.material;
    if (asset.objectTemplate) asset.made = asset.objectTemplate;
    bundle.assets_.push_back(std::move(asset));
    // Records the position just filled. Load translates these numbers when it reorders assets_.
    bundle.made_.push_back(static_cast<int>(bundle.assets_.size()) - 1);
  }

  Material* ReadMaterial(const json::Value& v, const std::string& name) {
    if (v.type() != json::Value::Type::Object) Refuse(Format("material \"{0}\" is not an object", name));
    const std::string& shaderName = Text(v.Find("shader"), "material \"" + name + "\": the shader");
    Shader* shader = Shader::Find(shaderName);
    if (!shader) Refuse(Format("material \"{0}\": no shader \"{1}\"", name, shaderName));
    const json::Value* properties = v.Find("properties");
    if (properties && properties->type() != json::Value::Type::Object)
      Refuse(Format("material \"{0}\": the properties are not an object", name));
    // Every value is checked before the material is made.
    struct Set {
      std::string name;
      ShaderPropertyType type;
      Vector4 value;
      Texture2D* texture = nullptr;
    };
    std::vector<Set> sets;
    if (properties)
      for (const auto& [property, value] : properties->Members()) {
        const int index = shader->FindPropertyIndex(property);
        if (index < 0)
          Refuse(Format("material \"{0}\": \"{1}\" has no property \"{2}\"", name, shaderName, property));
        const std::string what = "material \"" + name + "\": " + property;
        // The shader's declaration decides how the JSON value is read, not the value's own form: a
        // single number for a Color property is refused.
        Set set{property, shader->GetProperty(index).type, Vector4()};
        if (set.type == ShaderPropertyType::Float) {
          set.value.x = Number(value, what);
        } else if (set.type == ShaderPropertyType::Texture) {
          const std::string& image = Text(&value, what);
          // Images are made before materials, so any image of the bundle can be found here
          // wherever it stands in the table.
          const BundleAsset* texture = Of(AssetKind::Image, image);
          if (!texture) Refuse(Format("{0}: no image \"{1}\" in the bundle", what, image));
          set.texture = texture->image;
        } else {
          set.value = Numbers(value, 4, what);
        }
        sets.push_back(std::move(set));
      }
    // No check that can refuse follows, so a material once made always reaches the caller.
    Material* material = Material::Create(shader);
    material->SetName(name);
    for (const Set& set : sets) {
      if (set.type == ShaderPropertyType::Float)
        material->SetFloat(set.name, set.value.x);
      else if (set.type == ShaderPropertyType::Texture)
        material->SetTexture(set.name, set.texture);
      else if (set.type == ShaderPropertyType::Color)
        material->SetColor(set.name, Color(set.value.x, set.value.y, set.value.z, set.value.w));
      else
        material->SetVector(set.name, set.value);
    }
    return material;
  }

  // The template: checked whole first (shape, names, counts), then built.
  void CheckNode(const json::Value& v, const std::string& name, int depth, int& objects) {
    // The root counts as level 1, so level 17 is refused. This limit also bounds the recursion of
    // BuildNode, which runs only on a tree that passed here.
    if (depth > AssetBundle::MaxTemplateDepth)
      Refuse(Format("template \"{0}\" is deeper than {1} levels", name, AssetBundle::MaxTemplateDepth));
    // The counter is shared by the whole tree, not kept per branch. The 1024th object passes and
    // the next is refused.
    if (++objects > AssetBundle::MaxTemplateObjects)
      Refuse(Format("template \"{0}\" has more than {1} objects", name, AssetBundle::MaxTemplateObjects));
    if (v.type() != json::Value::Type::Object)
      Refuse(Format("template \"{0}\": an object is not an object", name));
    if (const json::Value* children = v.Find("children")) {
      if (children->type() != json::Value::Type::Array)
        Refuse(Format("template \"{0}\": children are not a list", name));
      for (const json::Value& child : children->Items()) CheckNode(child, name, depth + 1, objects);
    }
  }

  // A skinned renderer whose bones are still to be found. Bones are paths and may lead to objects
  // made later, so they wait until the tree is complete. `component` points into the template's
  // JSON, which must stay alive and unchanged until then.
  struct Pending {
    SkinnedMeshRenderer* renderer;
    const json::Value* component;
  };

  // A missing list gives an empty result and is no error; a name the bundle does not have is one.
  // The order of the list is kept.
  std::vector<Material*> Materials(const json::Value& c, const std::string& what) {
    std::vector<Material*> out;
    const json::Value* list = c.Find("materials");
    if (!list) return out;
    if (list->type() != json::Value::Type::Array || list->Size() > 64)
      Refuse(Format("{0}: materials are not a list", what));
    for (const json::Value& m : list->Items()) {
      const std::string& materialName = Text(&m, what + ": a material");
      const BundleAsset* material = Of(AssetKind::Material, materialName);
      if (!material) Refuse(Format("{0}: no material \"{1}\" in the bundle", what, materialName));
      out.push_back(material->material);
    }
    return out;
  }

  Mesh* MeshOf(const json::Value& c, const std::string& what) {
    const std::string& meshName = Text(c.Find("mesh"), what + ": the mesh");
    const BundleAsset* mesh = Of(AssetKind::Mesh, meshName);
    if (!mesh) Refuse(Format("{0}: no mesh \"{1}\" in the bundle", what, meshName));
    return mesh->mesh;
  }

  // Fills an object that already exists, then makes and fills its children. CheckNode must have
  // run before, as this code takes for granted that every node is an object and `children` a list.
  // A refusal leaves the partial tree to ReadTemplate.
  void BuildNode(const json::Value& v, GameObject& object, const std::string& name,
                 std::vector<Pending>& skinned) {
    const std::string what = "template \"" + name + "\": \"" + object.name() + "\"";
    if (const json::Value* active = v.Find("active")) {
      if (active->type() != json::Value::Type::Bool) Refuse(Format("{0}: active is not a bool", what));
      // Applies to objects with a parent only. For the root the value is checked for its type and
      // has no further effect.
      if (object.transform().parent()) object.SetActive(active->AsBool());
    }
    Transform& t = object.transform();
    if (const json::Value* p = v.Find("position")) {
      const Vector4 q = Numbers(*p, 3, what + ": the position");
      t.SetLocalPosition(Vector3(q.x, q.y, q.z));
    }
    if (const json::Value* r = v.Find("rotation")) {
      const Vector4 q = Numbers(*r, 3, what + ": the rotation");
      t.SetLocalEulerAngles(Vector3(q.x, q.y, q.z));
    }
    if (const json::Value* s = v.Find("scale")) {
      const Vector4 q = Numbers(*s, 3, what + ": the scale");
      t.SetLocalScale(Vector3(q.x, q.y, q.z));
    }
    if (const json::Value* components = v.Find("components")) {
      if (components->type() != json::Value::Type::Array || components->Size() > 16)
        Refuse(Format("{0}: components are not a list", what));
      for (const json::Value& c : components->Items()) {
        if (c.type() != json::Value::Type::Object) Refuse(Format("{0}: a component is not an object", what));
        const std::string& type = Text(c.Find("type"), what + ": a component type");
        if (type == "MeshFilter") {
          object.AddComponent<MeshFilter>()->sharedMesh = MeshOf(c, what);
        } else if (type == "MeshRenderer") {
          // Looked up before the component is added, so an unknown name is refused first.
          const auto materials = Materials(c, what);
          object.AddComponent<MeshRenderer>()->SetSharedMaterials(materials);
        } else if (type == "SkinnedMeshRenderer") {
          Mesh* mesh = MeshOf(c, what);
          const auto materials = Materials(c, what);
          auto* renderer = object.AddComponent<SkinnedMeshRenderer>();
          renderer->sharedMesh = mesh;
          renderer->SetSharedMaterials(materials);
          skinned.push_back({renderer, &c});
        } else {
          Refuse(Format("{0}: the component type \"{1}\" is not taken", what, type));
        }
      }
    }
    if (const json::Value* children = v.Find("children"))
      for (const json::Value& child : children->Items()) {
        const json::Value* childName = child.Find("name");
        // Created directly under its parent, so the BuildNode call that follows sees a parent and
        // applies "active". Without a name it is called "GameObject"; a name that is not a text is
        // refused.
        GameObject* made = GameObject::Create(
            childName ? Text(childName, what + ": a child's name") : std::string("GameObject"), &t);
        BuildNode(child, *made, name, skinned);
      }
  }

  Transform* Bone(GameObject& root, const json::Value& path, const std::string& what) {
    const std::string& p = Text(&path, what + ": a bone");
    // An empty path means the root itself, which a search below the root would not cover.
    Transform* bone = p.empty() ? &root.transform() : root.transform().Find(p);
    if (!bone) Refuse(Format("{0}: no bone \"{1}\"", what, p));
    return bone;
  }

  GameObject* ReadTemplate(const json::Value& v, const std::string& name) {
    int objects = 0;
    // Has to come first: it proves that v is an object, which the lookup of the name relies on.
    CheckNode(v, name, 1, objects);
    const json::Value* rootName = v.Find("name");
    // A template without a name of its own takes its entry's name. A bad name is refused while the
    // argument is worked out, before any object exists.
    GameObject* root =
        GameObject::CreateTemplate(rootName ? Text(rootName, "template \"" + name + "\": the name") : name);
    // The root is not in the bundle until Add, so DestroyAssets could not reach it. Any failure
    // while building therefore destroys it here and passes the exception on.
    try {
      std::vector<Pending> skinned;
      BuildNode(v, *root, name, skinned);
      for (const Pending& p : skinned) {
        const std::string what = "template \"" + name + "\": \"" + p.renderer->gameObject().name() + "\"";
        const json::Value* bones = p.component->Find("bones");
        if (bones && (bones->type() != json::Value::Type::Array || bones->Size() > 65535))
          Refuse(Format("{0}: bones are not a list", what));
        // Kept in the order of the list, because the mesh's bone indices are positions in it.
        // Without a list the renderer has no bones, and a mesh with bone indices is then refused
        // below.
        if (bones)
          for (const json::Value& b : bones->Items())
            p.renderer->bones.push_back(&Bone(*root, b, what)->transform());
        if (const json::Value* rootBone = p.component->Find("rootBone"))
          p.renderer->rootBone = Bone(*root, *rootBone, what);
        // Every vertex moves with a bone the renderer has.
        if (Mesh* mesh = p.renderer->sharedMesh.get())
          for (uint16_t b : mesh->boneIndices())
            if (b >= p.renderer->bones.size())
              Refuse(Format("{0}: the mesh names bone {1} of {2}", what, b, p.renderer->bones.size()));
        // Last, since it needs the complete bone list and every object in its final pose, which
        // holds only after BuildNode has finished the whole tree.
        p.renderer->RecalculateBindposes();
      }
    } catch (...) {
      DestroyImmediate(root);
      throw;
    }
    return root;
  }

  void Load(std::string_view file) {
    // Pictures and meshes first, so materials and templates find what they name.
    static constexpr AssetKind kOrder[] = {AssetKind::Image, AssetKind::Mesh,     AssetKind::Clip,
                                           AssetKind::Sound, AssetKind::Material, AssetKind::Template};
    // One pass over the rows for each kind, so assets are made kind by kind and in table order
    // within a kind.
    for (AssetKind kind : kOrder)
      for (const Row& row : rows) {
        if (row.kind != kind) continue;
        // Payloads are decoded one at a time and dropped at the end of each round, so the decoded
        // data of a whole bundle is never held at once.
        const std::string bytes = Decode(file, row);
        BundleAsset asset;
        asset.kind = kind;
        asset.name = row.name;
        switch (kind) {
          case AssetKind::Image: {
            ImageOptions options;
            options.maxSide = AssetBundle::MaxImageSide;
            options.wrap = TextureWrapMode::Repeat;
            auto image =
                Images::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, options);
            if (!image) Refuse(Format("image \"{0}\": {1}", row.name, image.message()));
            // Nothing from here to Add refuses, so the new texture cannot be lost between the two.
            asset.image = *image;
            asset.image->SetName(row.name);
            break;
          }
          case AssetKind::Mesh:
            // Caught and thrown again to add the name: "0 vertices" alone would not say which mesh
            // is meant.
            try {
              asset.mesh = ReadMesh(bytes, row.name);
            } catch (const Refused& r) {
              Refuse(Format("mesh \"{0}\": {1}", row.name, r.reason));
            }
            break;
          case AssetKind::Clip: {
            auto clip = AnimationClip::FromJson(ReadJson(bytes, row), row.name);
            if (!clip) Refuse(Format("clip \"{0}\": {1}", row.name, clip.message()));
            asset.clip = std::move(*clip);
            break;
          }
          case AssetKind::Sound: {
            // The key is part of the name, so two loaded bundles may each have a sound of the same
            // name.
            auto sound = AudioClip::LoadOggFromMemory(bundle.key_ + "/" + row.name, bytes, false);
            if (!sound) Refuse(Format("sound \"{0}\": {1}", row.name, sound.message()));
            asset.sound = *sound;
            break;
          }
          case AssetKind::Material:
            asset.material = ReadMaterial(ReadJson(bytes, row), row.name);
            break;
          case AssetKind::Template:
            // The parsed JSON is a temporary that lives until this statement ends, long enough for
            // the pointers that ReadTemplate keeps into it.
            asset.objectTemplate = ReadTemplate(ReadJson(bytes, row), row.name);
            break;
        }
        Add(std::move(asset));
      }
    // Table order for the readers.
    std::vector<BundleAsset> ordered;
    ordered.reserve(rows.size());
    // Maps a position in making order to one in table order. For a table of a material and then an
    // image, the image is made first: making order is image 0, material 1, so slotOf becomes {1,
    // 0}.
    std::vector<int> slotOf(bundle.assets_.size());
    for (const Row& row : rows)
      for (std::size_t i = 0; i < bundle.assets_.size(); ++i)
        if (bundle.assets_[i].kind == row.kind && bundle.assets_[i].name == row.name) {
          slotOf[i] = static_cast<int>(ordered.size());
          ordered.push_back(std::move(bundle.assets_[i]));
          break;
        }
    // In that example made_ goes from {0, 1} to {1, 0}: still the image first and the material
    // second, now by their new places. Without this step DestroyAssets would destroy in the wrong
    // order.
    for (int& m : bundle.made_) m = slotOf[static_cast<std::size_t>(m)];
    bundle.assets_ = std::move(ordered);
  }
};

// Releases the bundle's shares of clips and tables but destroys no engine object. That takes
// DestroyAssets, and Unload(false) depends on the difference.
AssetBundle::~AssetBundle() = default;

AssetBundle* AssetBundle::LoadFromFile(const std::string& path, const std::string& key) {
  const std::string absolute = AbsolutePath(path);
  // Compared before the file is read. Only bundles of the device layout have path_ filled in.
  for (const auto& b : Loaded())
    if (b->path_ == absolute) {
      LastError() = Format("{0} is loaded already (as \"{1}\"); unload it first", path, b->key_);
      Log::Warning("AssetBundle: {0}", LastError());
      return nullptr;
    }
  auto bytes = FileSystem::Current().ReadAllAtMost(path, MaxFile);
  // LoadFromMemory has not run at this point, so the reason has to be set and logged here.
  if (!bytes) {
    LastError() = bytes.message();
    Log::Warning("AssetBundle: {0}", bytes.message());
    return nullptr;
  }
  AssetBundle* bundle = LoadFromMemory(*bytes, key, path);
  // A device-layout file loads once until it is unloaded; our own packages may load one file under
  // several keys (a package loaded again is refused by its registry, not here).
  if (bundle && IsDeviceLayout(*bytes)) bundle->path_ = absolute;
  return bundle;
}

AssetBundle* AssetBundle::LoadFromMemory(std::string_view bytes, const std::string& key,
                                         std::string_view source) {
  LastError().clear();
  // Not std::make_unique, which cannot reach the private constructor.
  std::unique_ptr<AssetBundle> bundle(new AssetBundle());
  // Set before the loader runs, because the names of sounds are built from it.
  bundle->key_ = key;
  try {
    // FindAsset splits at the first "/", so a key that contains one could never be found again.
    if (key.empty() || key.find('/') != std::string::npos)
      Refuse(Format("the key \"{0}\" cannot name a bundle", key));
    if (Find(key)) Refuse(Format("a bundle keyed \"{0}\" is loaded already", key));
    if (bytes.size() > MaxFile) Refuse("the file is larger than a bundle may be");
    if (IsDeviceLayout(bytes)) {
      // made_ stays empty for this layout: its tables are plain shared data, not engine objects,
      // and go when the bundle lets go of them.
      bundle->assets_ = ReadDeviceAssets(OpenContainer(bytes));
    } else {
      const std::vector<Row> rows = ReadTable(bytes);
      BundleLoader loader{*bundle, rows};
      loader.Load(bytes);
    }
  } catch (const Refused& r) {
    // Needed explicitly, because deleting the bundle would leave the engine objects made so far
    // alive.
    bundle->DestroyAssets();
    LastError() = r.reason;
    Log::Warning("AssetBundle: {0}: {1}", source, r.reason);
    return nullptr;
  }
  // Listed only after everything succeeded, so Find never returns a half-loaded bundle. The list
  // holds pointers, so a bundle keeps its address when the list grows.
  Loaded().push_back(std::move(bundle));
  return Loaded().back().get();
}

const std::string& AssetBundle::lastError() {
  return LastError();
}

AssetBundle* AssetBundle::Find(std::string_view key) {
  for (const auto& b : Loaded())
    if (b->key_ == key) return b.get();
  return nullptr;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<AssetBundle*> out;
  // The result is a copy, so a caller may unload bundles while walking it; the pointer of an
  // unloaded one must not be used again.
  for (const auto& b : Loaded()) out.push_back(b.get());
  return out;
}

// Goes from the newest bundle to the oldest. The loop ends because each Unload takes its bundle
// off the list.
void AssetBundle::UnloadAllAssetBundles() {
  while (!Loaded().empty()) Loaded().back()->Unload(true);
}

const BundleAsset* AssetBundle::FindAsset(AssetKind kind, std::string_view keyAndName) {
  // Only the first "/" separates, so an asset's name may contain more of them: "ui/icons/star" is
  // the asset "icons/star" of the bundle "ui".
  const std::size_t slash = keyAndName.find('/');
  if (slash == std::string_view::npos) return nullptr;
  const AssetBundle* bundle = Find(keyAndName.substr(0, slash));
  return bundle ? bundle->LoadAsset(kind, keyAndName.substr(slash + 1)) : nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  // Names are unique only within a kind, so one may appear more than once here.
  for (const BundleAsset& a : assets_) out.push_back(a.name);
  return out;
}

const BundleAsset* AssetBundle::LoadAsset(AssetKind kind, std::string_view name) const {
  // The first match decides, as a kind and name occur once. An asset whose `made` handle no longer
  // leads to a live object counts as absent; clips and tables have no such handle and are judged
  // by their own pointers. The result points into the bundle and ends with it.
  for (const BundleAsset& a : assets_)
    if (a.kind == kind && a.name == name)
      return a.clip || a.made || a.sharedTableData || a.storedStringTable ? &a : nullptr;
  return nullptr;
}

// Like the image, sound, material and template readers below, this hands out the bundle's own
// object and not a copy, so it is gone after Unload(true).
Mesh* AssetBundle::LoadMesh(std::string_view name) const {
  const BundleAsset* a = LoadAsset(AssetKind::Mesh, name);
  return a ? a->mesh : nullptr;
}
Texture2D* AssetBundle::LoadImage(std::string_view name) const {
  const BundleAsset* a = LoadAsset(AssetKind::Image, name);
  return a ? a->image : nullptr;
}
// The caller gets a share of the clip, which therefore outlives the bundle for as long as it is
// held.
std::shared_ptr<AnimationClip> AssetBundle::LoadClip(std::string_view name) const {
  const BundleAsset* a = LoadAsset(AssetKind::Clip, name);
  return a ? a->clip : nullptr;
}
AudioClip* AssetBundle::LoadSound(std::string_view name) const {
  const BundleAsset* a = LoadAsset(AssetKind::Sound, name);
  return a ? a->sound : nullptr;
}
Material* AssetBundle::LoadMaterial(std::string_view name) const {
  const BundleAsset* a = LoadAsset(AssetKind::Material, name);
  return a ? a->material : nullptr;
}
GameObject* AssetBundle::LoadTemplate(std::string_view name) const {
  const BundleAsset* a = LoadAsset(AssetKind::Template, name);
  return a ? a->objectTemplate : nullptr;
}

std::shared_ptr<const SharedTableData> AssetBundle::LoadSharedTableData(std::string_view name) const {
  const BundleAsset* a = LoadAsset(AssetKind::SharedTableData, name);
  return a ? a->sharedTableData : nullptr;
}

StringTable* AssetBundle::LoadStringTable(std::string_view name) {
  for (BundleAsset& a : assets_) {
    if (a.kind != AssetKind::StringTable || a.name != name || !a.storedStringTable) continue;
    // Later calls return the same table, so its users share one object, and shared data loaded
    // since the first call is not looked for again.
    if (a.stringTable) return a.stringTable.get();
    const BundleAsset::StoredStringTable& stored = *a.storedStringTable;
    auto table = std::make_shared<StringTable>();
    table->tableName = stored.collection;
    table->localeCode = stored.locale;
    // Searches every listed bundle, this one included, in load order; the first match wins. The
    // table takes a share of the data, so it keeps it after the bundle it came from is unloaded.
    for (const auto& b : Loaded())
      for (const BundleAsset& s : b->assets_)
        if (!table->sharedData && s.sharedTableData &&
            s.sharedTableData->tableCollectionName == stored.sharedCollection)
          table->sharedData = s.sharedTableData;
    for (const auto& [id, text] : stored.entries) table->AddEntry(id, text);
    a.stringTable = std::move(table);
    return a.stringTable.get();
  }
  return nullptr;
}

std::vector<std::shared_ptr<AnimationClip>> AssetBundle::LoadAllClips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  for (const BundleAsset& a : assets_)
    if (a.kind == AssetKind::Clip) out.push_back(a.clip);
  return out;
}

void AssetBundle::DestroyAssets() {
  // Backwards, so users go before what they use: templates, then materials, then meshes and
  // images.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    BundleAsset& a = assets_[static_cast<std::size_t>(*it)];
    // When the object has been destroyed elsewhere, the raw pointers beside the handle are stale,
    // so none of them may be touched.
    if (a.made) {
      if (a.objectTemplate) DestroyImmediate(a.objectTemplate);
      if (a.material) DestroyAsset(a.material);
      if (a.sound) AudioClip::Destroy(a.sound);
      if (a.mesh) DestroyAsset(a.mesh);
      if (a.image) DestroyAsset(a.image);
    }
    // The slot keeps its kind and name but loses everything else, so the positions of the others
    // stay right and LoadAsset finds nothing in it.
    BundleAsset gone;
    gone.kind = a.kind;
    gone.name = std::move(a.name);
    a = std::move(gone);
  }
  // Makes a second call do nothing.
  made_.clear();
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  auto& loaded = Loaded();
  for (auto it = loaded.begin(); it != loaded.end(); ++it) {
    if (it->get() != this) continue;
    // Ownership moves to a local before the entry is erased; erasing it directly would delete this
    // object in the middle of its own method. The bundle is off the list while its assets are
    // destroyed, so Find no longer returns it.
    std::unique_ptr<AssetBundle> owned = std::move(*it);
    loaded.erase(it);
    if (unloadAllLoadedObjects)
      owned->DestroyAssets();
    else
      for (BundleAsset& a : owned->assets_)
        if (a.stringTable) KeptTables().push_back(std::move(a.stringTable));
    // `owned` deletes this bundle on the way out, and the erase has made the iterator invalid, so
    // the loop must not go on.
    return;
  }
}

}  // namespace engine
