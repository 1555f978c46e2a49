/*
 * Finds two data files of the desktop edition in a ZIP, checks both against known lengths and
 * digests, and cuts the atlases' pixels out of the second. Sizes and positions are fixed in
 * FixedSpecs, while lengths and digests come from the edition file, which State reads on demand
 * and caches. ExtractAll selects the entries, Verify streams each one, and VerifyRaw checks every
 * finished piece. Refusals are thrown as AndroidInvalidDataError. Without a readable edition file
 * ExtractAll accepts no archive.
 */
#include "platform/android/import/android_original_atlas_zip.h"

#include <algorithm>

#include "engine/crypto/crypto.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace {

using Z = AndroidOriginalAtlasZip;

[[noreturn]] void Fail(const std::string& message) {
  throw AndroidInvalidDataError(message);
}

struct Loaded {
  std::string path;  // the edition file these were read from
  Z::Edition edition;
  std::vector<Z::Spec> atlases;
};

// Each row gives name, width, height, levels, offset in the resource file and byte length; the
// digest stays empty until Read fills it. Lengths cover all levels at 4 bytes a pixel: 128 x 128
// with 8 levels has 21845 pixels, so 87380 bytes. The order matters, because pieces are matched to
// rows by index and the first row is what Extract returns.
std::vector<Z::Spec> FixedSpecs() {
  return {
      {"atlas01", 512, 256, 10, 28982176, 699052, {}},
      {"atlas02", 512, 256, 10, 81937968, 699052, {}},
      {"atlas03", 512, 512, 1, 27476512, 1048576, {}},
      {"atlas01_custom", 512, 256, 10, 62652272, 699052, {}},
      {"atlas03_Custom_psd", 512, 512, 1, 59592608, 1048576, {}},
      {"FBX_PoisonFlask_Color", 128, 128, 8, 1924416, 87380, {}},
      {"FBX_Mine_Color", 128, 128, 8, 8739280, 87380, {}},
      {"FBX_Dice_Color", 128, 128, 8, 82812864, 87380, {}},
      {"Axe_Default", 128, 128, 8, 85845040, 87380, {}},
      {"FBX_PoisonFlask_Color_1", 128, 128, 8, 94669680, 87380, {}},
      {"FBX_PoisonFlask_Color_2", 128, 128, 8, 100369056, 87380, {}},
      {"ThinCircle", 64, 64, 1, 96411776, 16384, {}},
      {"beam_dark", 128, 16, 1, 97594096, 8192, {}},
  };
}

// Capitals are refused because digests are later compared as exact text.
bool IsHexDigest(const std::string& s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Reads the edition file; a broken one leaves every constant empty.
engine::Status Read(const std::string& path, Loaded& out) {
  auto text = engine::FileSystem::Current().ReadAllAtMost(path, 65536);
  if (!text) return engine::Status::Fail(text.message());
  auto doc = engine::json::Parse(*text, path);
  if (!doc) return engine::Status::Fail(doc.message());
  auto length = [&](const char* key, uint64_t& v) -> engine::Status {
    const engine::json::Value* n = doc->Find(key);
    // Zero is refused as well, which lets ExtractAll take a ResourceLength of 0 to mean that no
    // constants were read.
    if (!n || n->type() != engine::json::Value::Type::Int || n->AsInt() <= 0)
      return engine::Status::Fail(engine::Format("{0}: \"{1}\" must be a positive whole number", path, key));
    v = static_cast<uint64_t>(n->AsInt());
    return {};
  };
  auto digest = [&](const engine::json::Value* parent, const std::string& key,
                    std::string& v) -> engine::Status {
    // A missing parent counts as a missing digest, so an edition file without "atlases" fails at
    // the first atlas.
    const engine::json::Value* n = parent ? parent->Find(key) : nullptr;
    if (!n || n->type() != engine::json::Value::Type::String || !IsHexDigest(n->AsString()))
      return engine::Status::Fail(engine::Format("{0}: \"{1}\" must be 64 lowercase hex digits", path, key));
    v = n->AsString();
    return {};
  };
  Z::Edition& e = out.edition;
  // All six values are read before the loop looks at the results, so some fields may be filled
  // although Read fails; State clears them. The first failure in list order is returned.
  for (auto s :
       {length("assetLength", e.AssetLength), length("windowsAssetLength", e.WindowsAssetLength),
        length("resourceLength", e.ResourceLength), digest(&*doc, "assetHash", e.AssetHash),
        digest(&*doc, "windowsAssetHash", e.WindowsAssetHash), digest(&*doc, "resourceHash", e.ResourceHash)})
    if (!s) return s;
  const engine::json::Value* atlases = doc->Find("atlases");
  for (Z::Spec& spec : out.atlases)
    if (auto s = digest(atlases, spec.Name, spec.Hash); !s) return s;
  return {};
}

Loaded& State() {
  static Loaded loaded{"\x01", {}, FixedSpecs()};
  // The file is read again only when editionFile changes. A failed read is remembered under its
  // path too, so the warning is not repeated on every call.
  if (loaded.path == Z::editionFile) return loaded;
  // Replaces the list behind Atlases, so pointers to its elements do not survive a change of
  // editionFile.
  loaded = Loaded{Z::editionFile, {}, FixedSpecs()};
  if (engine::Status s = Read(Z::editionFile, loaded); !s) {
    engine::Log::Warning("The desktop edition's constants could not be read: {0}", s.message());
    loaded.edition = {};
    loaded.atlases = FixedSpecs();
  }
  return loaded;
}

}  // namespace

const std::vector<Z::Spec>& Z::Atlases() {
  return State().atlases;
}
const Z::Edition& Z::Constants() {
  return State().edition;
}

// Accepts the bare file name, or the name inside Quillrun_Data at the top or below any folder. For
// "a.b", "x/Quillrun_Data/a.b" matches, but "x/a.b" and "MyQuillrun_Data/a.b" do not.
bool Z::Matches(std::string_view path, std::string_view file) {
  const std::string inData = "Quillrun_Data/" + std::string(file);
  if (path == file || path == inData) return true;
  const std::string nested = "/" + inData;
  return path.size() >= nested.size() && path.substr(path.size() - nested.size()) == nested;
}

bool Z::UnsafeName(std::string_view name) {
  if (!name.empty() && name.front() == '/') return true;
  if (name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    const std::string_view segment =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Only whole segments count: "a/../b" is refused, while "a..b" passes.
    if (segment == "." || segment == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

std::string Z::Hex(std::string_view bytes) {
  return engine::ToHex(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Returns a pointer into pieces, valid as long as they are unchanged, or null when the name is
// absent.
const std::string* Z::Find(const Pieces& pieces, std::string_view name) {
  for (const auto& [n, bytes] : pieces)
    if (n == name) return &bytes;
  return nullptr;
}

void Z::VerifyRaw(const Spec& spec, const std::string* bytes) {
  if (!bytes || bytes->size() != static_cast<std::size_t>(spec.Length))
    Fail("Invalid atlas size: " + spec.Name);
  // An empty Hash equals no digest, so nothing passes while the constants are missing.
  if (engine::Sha256::HexOf(*bytes) != spec.Hash) Fail("Atlas hash mismatch: " + spec.Name);
}

void Z::VerifyRaw(const std::string* bytes) {
  VerifyRaw(Atlases().front(), bytes);
}

// Hashes an entry in a single pass and copies the atlas ranges on the way, so the entry is never
// held whole in memory. When output is given, it must have one piece per atlas, in the order of
// Atlases and already sized to Length.
void Z::Verify(engine::ZipReader& zip, std::size_t entry, const std::string& expected, Pieces* output) {
  const uint64_t declared = zip.entries()[entry].size;
  auto stream = zip.OpenEntry(entry);
  if (!stream) Fail(stream.message());
  engine::Sha256 digest;
  uint64_t position = 0;
  std::string chunk(Chunk, '\0');
  const std::vector<Spec>& specs = Atlases();
  for (;;) {
    auto n = stream->Read(chunk.data(), chunk.size());
    if (!n) Fail(n.message());
    if (*n == 0) break;
    // Checked before copying or hashing, so an entry that unpacks to more than it declares stops
    // at once.
    if (position + *n > declared) Fail("Oversized original texture data");
    if (output)
      for (std::size_t i = 0; i < specs.size(); ++i) {
        const Spec& spec = specs[i];
        // The overlap of this chunk with the atlas. If the chunk covers bytes 100 to 199 and the
        // atlas 150 to 249, 50 bytes go from chunk position 50 to the start of the piece, and the
        // next chunk supplies the rest.
        const uint64_t from = std::max<uint64_t>(position, static_cast<uint64_t>(spec.Offset));
        const uint64_t to = std::min<uint64_t>(
            position + *n, static_cast<uint64_t>(spec.Offset) + static_cast<uint64_t>(spec.Length));
        if (from >= to) continue;
        std::string& piece = (*output)[i].second;
        std::copy(chunk.data() + (from - position), chunk.data() + (to - position),
                  piece.data() + (from - static_cast<uint64_t>(spec.Offset)));
      }
    digest.Update(std::string_view(chunk.data(), *n));
    position += *n;
  }
  // The digest is known only now, so pieces already copied must not be used when this throws;
  // ExtractAll loses them with its local variable.
  if (position != declared || digest.FinishHex() != expected) Fail("Unsupported original texture data hash");
}

Z::Pieces Z::ExtractAll(engine::InputStream* input) {
  // Rewinds first, so the caller's read position does not matter.
  if (!input || !input->Seek(0)) Fail("A readable, seekable ZIP is required");
  auto zip = engine::ZipReader::Open(*input);
  if (!zip) Fail(zip.message());
  const auto& entries = (*zip)->entries();
  if (entries.size() > MaxEntries) Fail("Too many ZIP entries");
  std::optional<std::size_t> asset, resource;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    if (UnsafeName(name)) Fail("Unsafe ZIP path");
    if (Matches(name, AssetFile)) {
      if (asset) Fail("Duplicate asset data");
      asset = i;
    }
    if (Matches(name, ResourceFile)) {
      if (resource) Fail("Duplicate texture resource");
      resource = i;
    }
  }
  const Edition& e = Constants();
  if (!asset || !resource || e.ResourceLength == 0) Fail("Unsupported original texture data");
  const uint64_t assetLength = entries[*asset].size;
  // Declared lengths are compared before anything is unpacked, which refuses a wrong edition
  // cheaply. Two asset lengths are allowed, but one resource length.
  if ((assetLength != e.AssetLength && assetLength != e.WindowsAssetLength) ||
      entries[*resource].size != e.ResourceLength)
    Fail("Unsupported original texture data");
  // The length tells which digest applies. Nothing is cut from the asset file, so no output is
  // passed.
  Verify(**zip, *asset, assetLength == e.WindowsAssetLength ? e.WindowsAssetHash : e.AssetHash, nullptr);
  Pieces out;
  // Pieces get their full size here because Verify writes into them by position.
  for (const Spec& spec : Atlases())
    out.emplace_back(spec.Name, std::string(static_cast<std::size_t>(spec.Length), '\0'));
  Verify(**zip, *resource, e.ResourceHash, &out);
  for (std::size_t i = 0; i < out.size(); ++i) VerifyRaw(Atlases()[i], &out[i].second);
  return out;
}

// Does the full work of ExtractAll and keeps only the first atlas.
std::string Z::Extract(engine::InputStream* input) {
  return ExtractAll(input).front().second;
}
