// AssetBundle: the device layout's reader and the registry of loaded bundles.
#include <filesystem>

#include "engine/assets/assets.h"
#include "engine/core/core_internal.h"
#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {
namespace {

constexpr uint32_t kMaxLongText = 1048576;

// Owns the loaded bundles in load order, which is also the order LoadStringTable searches for
// shared data.
struct Registry {
  std::vector<std::unique_ptr<AssetBundle>> loaded;
  std::vector<std::unique_ptr<StringTable>> kept;  // tables of bundles unloaded without their objects
};
// Created at first use and never deleted, so bundles still loaded at exit are not destroyed with
// the other statics.
Registry& Bundles() {
  static Registry* r = new Registry();
  return *r;
}

// A refusal while reading; its text is the reason logged.
struct Refused {
  std::string reason;
};
// Leaves the parser from any depth. LoadFromFile catches the Refused, so code that calls this must
// run inside its try block.
[[noreturn]] void Refuse(std::string reason) {
  throw Refused{std::move(reason)};
}

// Bounded reads over one part of the file.
class Cursor {
 public:
  // Holds a view, not a copy: the file's bytes must outlive the cursor and the views Take returns.
  Cursor(std::string_view data, bool bigEndian) : data_(data), big_(bigEndian) {}
  std::size_t left() const { return data_.size() - pos_; }
  std::size_t pos() const { return pos_; }
  std::string_view Take(std::size_t n, const char* what) {
    // Compares with the bytes left instead of adding to pos_, so a huge n cannot wrap round and
    // pass.
    if (n > left()) Refuse(Format("{0} runs past the end", what));
    std::string_view out = data_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  uint64_t Number(int bytes, const char* what) {
    std::string_view b = Take(static_cast<std::size_t>(bytes), what);
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      // Takes the most significant byte first in either order: the bytes 01 02 give 0x0102 when
      // big-endian and 0x0201 when little-endian.
      const uint64_t byte = static_cast<uint8_t>(b[static_cast<std::size_t>(big_ ? i : bytes - 1 - i)]);
      v = (v << 8) | byte;
    }
    return v;
  }
  uint8_t U8(const char* what) { return static_cast<uint8_t>(Number(1, what)); }
  uint16_t U16(const char* what) { return static_cast<uint16_t>(Number(2, what)); }
  uint32_t U32(const char* what) { return static_cast<uint32_t>(Number(4, what)); }
  uint64_t U64(const char* what) { return Number(8, what); }
  // A container text: bytes up to a zero byte within the next 257.
  std::string ZeroText(const char* what) {
    for (std::size_t n = 0; n <= 256 && pos_ + n < data_.size(); ++n)
      if (data_[pos_ + n] == '\0') {
        std::string out(data_.substr(pos_, n));
        pos_ += n + 1;
        return out;
      }
    Refuse(Format("{0} is not a text", what));
  }
  std::string Utf8(std::size_t n, const char* what) {
    std::string_view b = Take(n, what);
    if (!IsValidUtf8(b)) Refuse(Format("{0} is not valid UTF-8", what));
    return std::string(b);
  }
  std::string Text(const char* what) { return Utf8(U16(what), what); }
  std::string LongText(const char* what) {
    const uint32_t n = U32(what);
    if (n > kMaxLongText) Refuse(Format("{0} is longer than {1} bytes", what, kMaxLongText));
    return Utf8(n, what);
  }
  // A count of items of at least `itemBytes` each, bounded by the bytes left.
  uint32_t Count(std::size_t itemBytes, const char* what) {
    const uint32_t n = U32(what);
    // The product is taken in 64 bits so it cannot wrap. With 70 bytes left and items of 7, a
    // count of 10 passes and 11 is refused, before a caller loops or reserves by it.
    if (static_cast<uint64_t>(n) * itemBytes > left())
      Refuse(Format("{0} {1} exceeds the bytes left", what, n));
    return n;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
  bool big_;
};

// The serialized file out of the container.
std::string_view OpenContainer(std::string_view file) {
  // The container's numbers are big-endian, unlike the asset data inside, which ReadAssets reads
  // as little-endian. Fields are read strictly in file order, so even those whose value is not
  // used must be consumed.
  Cursor c(file, true);
  if (c.ZeroText("the signature") != AssetBundle::Signature) Refuse("not a bundle (unknown signature)");
  if (c.U32("the format") != 8) Refuse("unsupported bundle format");
  c.ZeroText("the generator version");
  c.ZeroText("the engine version");
  if (c.U64("the total size") != file.size()) Refuse("the total size differs from the file's length");
  const uint32_t infoStored = c.U32("the block info size");
  const uint32_t infoSize = c.U32("the block info size");
  if (c.U32("the flags") != 0x40 || infoStored != infoSize) Refuse("not an uncompressed bundle");
  // Skips to the next multiple of 16: at position 50 it takes 14 bytes to reach 64, and at 48 it
  // takes none.
  c.Take((16 - c.pos() % 16) % 16, "the padding");
  Cursor info(c.Take(infoSize, "the block info"), true);
  info.Take(16, "the block info hash");
  if (info.U32("the block count") != 1) Refuse("not a single-block bundle");
  const uint32_t size = info.U32("the block size");
  // Two sizes stand in a row and must agree, as a stored block is as long as its contents. The
  // reads depend on || running left to right; a mismatch refuses at once, so skipping the later
  // read does no harm.
  if (info.U32("the block size") != size || info.U16("the block compression") != 0)
    Refuse("the block is not stored");
  if (info.U32("the node count") != 1 || info.U64("the node offset") != 0 ||
      info.U64("the node size") != size)
    Refuse("not a single-file bundle");
  info.U32("the node flags");
  info.ZeroText("the node path");
  if (info.left() != 0) Refuse("bytes after the node path");
  if (c.left() != size) Refuse("the block's size differs from the data");
  return c.Take(size, "the data");
}

std::vector<AssetBundle::Asset> ReadAssets(std::string_view file) {
  // The length test comes first, so the indexed reads after it stay inside the file.
  if (file.size() < 68 || file[8] != 0 || file[9] != 0 || file[10] != 0 || file[11] != 22 || file[16] != 0)
    Refuse("not a serialized file of format 22");
  std::size_t zero = 48;
  while (zero < 80 && zero < file.size() && file[zero] != '\0') ++zero;
  if (zero >= 80 || file.size() - zero - 1 < 4) Refuse("no engine version in the serialized file");
  Cursor c(file.substr(zero + 1), false);
  if (c.U32("the target") != AssetBundle::DeviceTarget) Refuse("built for another platform");
  // Seven bytes are the fixed part of a row: 2 for the name length, 1 for the kind and 4 for the
  // data length.
  const uint32_t count = c.Count(7, "the asset count");
  struct Row {
    std::string name;
    AssetKind kind;
    uint32_t length;
  };
  // The whole table comes before the data, so the rows are collected first and the data is then
  // cut up in the same order.
  std::vector<Row> rows;
  for (uint32_t i = 0; i < count; ++i) {
    Row row;
    const uint16_t nameLength = c.U16("an asset name");
    if (nameLength < 1 || nameLength > AssetBundle::MaxName)
      Refuse(Format("asset {0}: a name of {1} bytes", i, nameLength));
    row.name = c.Utf8(nameLength, "an asset name");
    const uint8_t kind = c.U8("an asset kind");
    // Checked as a number before the cast, so the second pass meets only these two kinds and its
    // else branch can mean StringTable.
    if (kind != EnumUnderlying(AssetKind::SharedTableData) && kind != EnumUnderlying(AssetKind::StringTable))
      Refuse(Format("asset \"{0}\": unknown kind {1}", row.name, kind));
    row.kind = static_cast<AssetKind>(kind);
    row.length = c.U32("an asset length");
    rows.push_back(std::move(row));
  }
  std::vector<AssetBundle::Asset> assets;
  for (const Row& row : rows) {
    if (row.length > c.left()) Refuse(Format("asset \"{0}\" runs past the end", row.name));
    // Each asset gets its own cursor over exactly its bytes, so a bad length inside it cannot
    // reach into the next asset.
    Cursor p(c.Take(row.length, "an asset"), false);
    AssetBundle::Asset a;
    a.name = row.name;
    a.kind = row.kind;
    if (row.kind == AssetKind::SharedTableData) {
      auto shared = std::make_shared<SharedTableData>();
      shared->tableCollectionName = p.Text("a collection name");
      // A key takes at least 10 bytes: 8 for the id and 2 for the length of a name that may be
      // empty.
      const uint32_t keys = p.Count(10, "the key count");
      for (uint32_t k = 0; k < keys; ++k) {
        const uint64_t id = p.U64("a key id");
        std::string name = p.Text("a key name");
        // emplace does not replace an existing key, and its false result reveals the duplicate.
        if (!shared->keys.emplace(id, std::move(name)).second)
          Refuse(Format("asset \"{0}\": key id {1} twice", row.name, id));
      }
      a.shared = std::move(shared);
    } else {
      a.collection = p.Text("a collection name");
      a.locale = p.Text("a locale code");
      a.sharedCollection = p.Text("a shared collection name");
      // An entry takes at least 12 bytes, 8 for the id and 4 for the text length, which keeps the
      // reserve below in proportion to the data.
      const uint32_t entries = p.Count(12, "the entry count");
      a.entries.reserve(entries);
      for (uint32_t k = 0; k < entries; ++k) {
        const uint64_t id = p.U64("an entry id");
        a.entries.emplace_back(id, p.LongText("an entry text"));
      }
    }
    // An asset must be used up exactly; bytes left over mean that its length and its contents
    // disagree.
    if (p.left() != 0) Refuse(Format("asset \"{0}\": {1} bytes after its data", row.name, p.left()));
    assets.push_back(std::move(a));
  }
  if (c.left() != 0) Refuse(Format("{0} bytes after the last asset", c.left()));
  return assets;
}

// The identity under which a bundle is registered. "data/./a" and "data/a" give the same key, but
// the tidying is purely textual, so a link and its target count as two files. If no absolute path
// can be formed, the path as given is used.
std::string Key(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : p).lexically_normal().string();
}

}  // namespace

// Returns a pointer the registry owns, valid until Unload, or null with a warning logged. The
// bundle is registered only after parsing succeeds, so a refused file leaves no trace in the list.
AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
  const std::string key = Key(path);
  for (const auto& b : Bundles().loaded)
    if (b->path_ == key) {
      Log::Warning("AssetBundle: {0} is loaded already; unload it first", path);
      return nullptr;
    }
  auto bytes = FileSystem::Current().ReadAllAtMost(path, MaxFile);
  if (!bytes) {
    Log::Warning("AssetBundle: {0}", bytes.message());
    return nullptr;
  }
  std::unique_ptr<AssetBundle> bundle(new AssetBundle());
  bundle->path_ = key;
  try {
    // The views handed between these two calls point into bytes, while the assets returned hold
    // their own strings, so bytes may go when this method ends.
    bundle->assets_ = ReadAssets(OpenContainer(*bytes));
  } catch (const Refused& r) {
    Log::Warning("AssetBundle: {0}: {1}", path, r.reason);
    return nullptr;
  }
  AssetBundle* raw = bundle.get();
  // Paired with the ReleaseSlot call in Unload.
  detail::AllocSlot(raw);
  Bundles().loaded.push_back(std::move(bundle));
  return raw;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<AssetBundle*> out;
  for (const auto& b : Bundles().loaded) out.push_back(b.get());
  return out;
}

// Each Unload removes its bundle from the list, which is what ends the loop. Tables handed out by
// these bundles are destroyed too.
void AssetBundle::UnloadAllAssetBundles() {
  while (!Bundles().loaded.empty()) Bundles().loaded.back()->Unload(true);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const Asset& a : assets_) out.push_back(a.name);
  return out;
}

// The result shares ownership, so it stays usable after the bundle is unloaded.
std::shared_ptr<const SharedTableData> AssetBundle::LoadSharedTableData(std::string_view assetName) const {
  for (const Asset& a : assets_)
    if (a.kind == AssetKind::SharedTableData && a.name == assetName) return a.shared;
  return nullptr;
}

// Builds the table on the first request and returns the same one afterwards. The pointer is not
// the caller's to delete: Unload(true) destroys the table, while Unload(false) keeps it alive at
// the same address.
StringTable* AssetBundle::LoadStringTable(std::string_view assetName) {
  for (Asset& a : assets_) {
    if (a.kind != AssetKind::StringTable || a.name != assetName) continue;
    if (a.loaded) return a.loaded.get();
    auto table = std::make_unique<StringTable>();
    table->tableName = a.collection;
    table->localeCode = a.locale;
    // The shared data may sit in another bundle, so all loaded ones are searched and the first
    // match in load order wins. This happens only when the table is built: load the bundle with
    // the shared data before asking for the table, as a later load does not fill it in.
    for (const auto& b : Bundles().loaded)
      for (const Asset& s : b->assets_)
        if (!table->sharedData && s.kind == AssetKind::SharedTableData &&
            s.shared->tableCollectionName == a.sharedCollection)
          table->sharedData = s.shared;
    for (auto& [id, text] : a.entries) table->AddEntry(id, text);
    a.loaded = std::move(table);
    return a.loaded.get();
  }
  return nullptr;
}

// Destroys this bundle, so neither the caller nor code after the loop may touch it again.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  auto& loaded = Bundles().loaded;
  for (auto it = loaded.begin(); it != loaded.end(); ++it) {
    if (it->get() != this) continue;
    // Only the owning pointers move to kept, so StringTable pointers already handed out stay
    // valid.
    if (!unloadAllLoadedObjects)
      for (Asset& a : assets_)
        if (a.loaded) Bundles().kept.push_back(std::move(a.loaded));
    // Taken out of the list before the erase, so the bundle lives until its slot is released and
    // is destroyed on return. Erasing invalidates the iterator, hence the return straight after.
    std::unique_ptr<AssetBundle> owned = std::move(*it);
    loaded.erase(it);
    detail::ReleaseSlot(owned->instanceSlot());
    return;
  }
}

}  // namespace engine
