/*
 * Turns an archive of the desktop edition into a generation folder on the device and finds the
 * active one again. Import runs the archive through Convert once per catalog language and through
 * the atlas extraction, holds all results in memory, writes them to a partial folder, validates
 * them there, renames the folder and only then names it in the preference. ActiveDirectory reads
 * that preference back and answers with a folder only when the files for the asked language exist.
 * Refused data is thrown as AndroidInvalidDataError, while file, stream and preference failures
 * are thrown as runtime errors.
 */
#include "platform/android/import/android_original_localization_store.h"

#include <cctype>
#include <set>

#include "engine/assets/assets.h"
#include "engine/crypto/crypto.h"
#include "engine/localization/localization.h"
#include "engine/prefs/prefs.h"
#include "engine/text/text.h"
#include "platform/android/import/android_localization_bundle_converter.h"
#include "platform/android/import/android_original_atlas_zip.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  throw AndroidInvalidDataError(message);
}

// A file-system or preference failure: its own message, not a data refusal.
void Check(const engine::Status& s) {
  if (!s) throw std::runtime_error(s.message());
}

// Unloads a bundle with its objects when the scope ends, also on a failure.
struct Loaded {
  engine::AssetBundle* bundle;
  ~Loaded() {
    if (bundle) bundle->Unload(true);
  }
};

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

// ---- Catalog -------------------------------------------------------------------------------------
const std::vector<AndroidOriginalLocalizationCatalog::Language>& AndroidOriginalLocalizationCatalog::All() {
  // The bundle names are listed rather than built from the codes because they do not follow one
  // pattern: the es-419 file has no code in its name. The entry counts are compared exactly in
  // ValidateStrings, so a wrong number here makes every import fail.
  static const std::vector<Language> all = {
      {"zh-Hans", "localization-string-tables-chinese(simplified)(zh-hans)_assets_all.bundle", 1127},
      {"zh-Hant", "localization-string-tables-chinese(traditional)(zh-hant)_assets_all.bundle", 1127},
      {"cs", "localization-string-tables-czech(cs)_assets_all.bundle", 1127},
      {"en", "localization-string-tables-english(en)_assets_all.bundle", 1129},
      {"fr", "localization-string-tables-french(fr)_assets_all.bundle", 1127},
      {"de", "localization-string-tables-german(de)_assets_all.bundle", 1127},
      {"it", "localization-string-tables-italian(it)_assets_all.bundle", 1127},
      {"ja", "localization-string-tables-japanese(ja)_assets_all.bundle", 1127},
      {"ko", "localization-string-tables-korean(ko)_assets_all.bundle", 1127},
      {"pl", "localization-string-tables-polish(pl)_assets_all.bundle", 1126},
      {"pt", "localization-string-tables-portuguese(pt)_assets_all.bundle", 1127},
      {"ru", "localization-string-tables-russian(ru)_assets_all.bundle", 1127},
      {"es", "localization-string-tables-spanish(es)_assets_all.bundle", 1127},
      {"es-419", "localization-string-tables-spanish_latam_assets_all.bundle", 1127},
      {"th", "localization-string-tables-thai(th)_assets_all.bundle", 1127},
      {"tr", "localization-string-tables-turkish(tr)_assets_all.bundle", 1126},
      {"uk", "localization-string-tables-ukrainian(uk)_assets_all.bundle", 1125},
  };
  return all;
}

// The match is exact and case-sensitive: "zh-Hans" is found, "zh-hans" gives null. The pointer
// stays valid because the list is static and constant.
const AndroidOriginalLocalizationCatalog::Language* AndroidOriginalLocalizationCatalog::Find(
    std::string_view code) {
  for (const Language& l : All())
    if (l.Code == code) return &l;
  return nullptr;
}

// ---- Archive -------------------------------------------------------------------------------------
using LZip = AndroidOriginalLocalizationZip;

bool LZip::MatchesPrefix(std::string_view path, std::string_view suffix) {
  const std::string inData = "Quillrun_Data/" + std::string(suffix);
  // The slash in front makes the folder name match as a whole: "backup/Quillrun_Data/x" fits the
  // suffix "x", while "OldQuillrun_Data/x" does not.
  return path == suffix || path == inData || EndsWith(path, "/" + inData);
}

// Both layouts count as the same bundle, so an archive that holds the Linux and the Windows copy
// is refused by Convert as a duplicate.
bool LZip::Matches(std::string_view path, std::string_view name) {
  return MatchesPrefix(path, std::string(Prefix) + std::string(name)) ||
         MatchesPrefix(path, std::string(WindowsPrefix) + std::string(name));
}

// The declared size is only the archive's claim. It is checked first, so that the reservation
// stays within Limit, and the bytes really read are checked against Limit before each append and
// against the declared size at the end. A bundle of exactly 8388608 bytes is still accepted.
std::string LZip::Read(engine::ZipReader& zip, std::size_t entry) {
  const uint64_t declared = zip.entries()[entry].size;
  if (declared < 1 || declared > Limit) Fail("Invalid localization bundle size");
  auto stream = zip.OpenEntry(entry);
  if (!stream) throw std::runtime_error(stream.message());
  std::string out;
  out.reserve(static_cast<std::size_t>(declared));
  std::string chunk(ReadBuffer, '\0');
  for (;;) {
    auto n = stream->Read(chunk.data(), chunk.size());
    if (!n) throw std::runtime_error(n.message());
    if (*n == 0) break;
    if (out.size() + *n > Limit) Fail("Localization bundle too large");
    out.append(chunk.data(), *n);
  }
  if (out.size() != declared) Fail("Incomplete localization bundle");
  return out;
}

LZip::Converted LZip::Convert(engine::InputStream* input, const std::string& stringBundle) {
  // Seeking to the current position moves nothing; it only asks whether the stream can seek.
  if (!input || !input->Seek(input->Position())) Fail("A readable, seekable ZIP is required");
  // The name becomes the end of the paths that are searched for, so it must be a plain file name
  // of the expected form, without separators.
  if (stringBundle.empty() || stringBundle.rfind("localization-string-tables-", 0) != 0 ||
      !EndsWith(stringBundle, "_assets_all.bundle") ||
      stringBundle.find_first_of("/\\:") != std::string::npos)
    Fail("Invalid localization bundle name");
  auto zip = engine::ZipReader::Open(*input);
  if (!zip) throw std::runtime_error(zip.message());
  const auto& entries = (*zip)->entries();
  if (entries.size() > MaxEntries) Fail("Too many ZIP entries");
  std::optional<std::size_t> strings, shared;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    // One bad name refuses the whole archive, even when that entry would not be read. The scan
    // runs to the end before anything is unpacked, so a late duplicate is noticed too.
    if (AndroidOriginalAtlasZip::UnsafeName(name)) Fail("Unsafe ZIP path");
    if (Matches(name, stringBundle)) {
      if (strings) Fail("Duplicate string bundle");
      strings = i;
    }
    if (Matches(name, Shared)) {
      if (shared) Fail("Duplicate shared bundle");
      shared = i;
    }
  }
  if (!strings || !shared) Fail("Required localization bundle missing");
  const std::string stringBytes = Read(**zip, *strings);
  const std::string sharedBytes = Read(**zip, *shared);
  Converted out;
  out.Strings = AndroidLocalizationBundleConverter::Convert(stringBytes);
  out.SharedData = AndroidLocalizationBundleConverter::Convert(sharedBytes);
  return out;
}

// ---- Store ---------------------------------------------------------------------------------------
using Store = AndroidOriginalLocalizationStore;

std::string Store::DefaultRoot() {
  return engine::CurrentAppFolders().files + "/OriginalLocalization";
}

// The preference holds "g-" and 32 hex digits, 34 characters in all. It becomes part of a path, so
// any other form, including the empty default, means that no generation is active; this also keeps
// slashes and dots out of the path.
std::optional<std::string> Store::ActiveDirectory(const std::string& root, std::string_view locale) {
  const std::string name = engine::PlayerPrefs::GetString(Preference, "");
  if (name.size() != 34 || name.rfind("g-", 0) != 0) return std::nullopt;
  for (std::size_t i = 2; i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
  const AndroidOriginalLocalizationCatalog::Language* language =
      AndroidOriginalLocalizationCatalog::Find(locale);
  if (!language) return std::nullopt;
  const std::string dir = root + "/" + name;
  engine::FileSystem& fs = engine::FileSystem::Current();
  // Only the presence of the two files is checked here; their contents were validated before the
  // generation was named.
  if (!fs.Exists(dir + "/" + std::string(SharedFile)) || !fs.Exists(dir + "/" + language->StoredFile()))
    return std::nullopt;
  return dir;
}

// Loads one stored language bundle as the game would and checks its tables, locale, references and
// entry total. The shared bundle must be loaded by the caller, as Validate does, and stay loaded
// meanwhile.
void Store::ValidateStrings(const std::string& dir, const std::string& file, const std::string& locale,
                            int expectedEntries) {
  Loaded strings{engine::AssetBundle::LoadFromFile(dir + "/" + file, "OriginalLocalization.check." + locale)};
  if (!strings.bundle) Fail("String localization bundle could not load");
  const std::vector<std::string> names = strings.bundle->GetAllAssetNames();
  if (names.size() != static_cast<std::size_t>(TableCount)) Fail("Unexpected table count");
  int count = 0;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    engine::StringTable* table = strings.bundle->LoadStringTable(name);
    if (!table || !table->sharedData || table->localeCode != locale || !seen.insert(table->tableName).second)
      Fail("Invalid localization table");
    for (const auto& [id, entry] : table->entries()) {
      const std::string* key = table->sharedData->GetKey(id);
      // Goes from the id to the key name and back to the entry, and must arrive at the same
      // object. Two ids with one name would lead to a single entry, so one of them fails here.
      const engine::StringTable::Entry* byName = key ? table->GetEntry(*key) : nullptr;
      if (!byName || byName != &entry) Fail("Invalid localization reference");
      // Entries with empty text count as well, although Apply skips them later.
      ++count;
    }
  }
  if (count != expectedEntries) Fail("Unexpected translated entry count");
}

void Store::Validate(const std::string& dir) {
  engine::FileSystem& fs = engine::FileSystem::Current();
  for (const AndroidOriginalAtlasZip::Spec& spec : AndroidOriginalAtlasZip::Atlases()) {
    // The limit is one byte above the expected length, so a file that is too long is not cut down
    // to a length that would pass.
    auto bytes = fs.ReadAllAtMost(dir + "/" + spec.Name + ".raw", static_cast<uint64_t>(spec.Length) + 1);
    if (!bytes) throw std::runtime_error(bytes.message());
    AndroidOriginalAtlasZip::VerifyRaw(spec, &*bytes);
  }
  // Stays in scope until the last language has been checked, because the string tables need their
  // shared data.
  Loaded shared{engine::AssetBundle::LoadFromFile(dir + "/" + std::string(SharedFile),
                                                  "OriginalLocalization.check.shared")};
  if (!shared.bundle) Fail("Shared localization bundle could not load");
  for (const AndroidOriginalLocalizationCatalog::Language& l : AndroidOriginalLocalizationCatalog::All())
    ValidateStrings(dir, l.StoredFile(), l.Code, l.Entries);
}

std::string Store::Import(engine::InputStream* input, const std::string& root) {
  // Everything is read, converted and checked in memory before the first write.
  std::string shared;
  std::vector<std::pair<std::string, std::string>> files;  // stored file -> converted strings
  for (const AndroidOriginalLocalizationCatalog::Language& l : AndroidOriginalLocalizationCatalog::All()) {
    // Each conversion leaves the stream somewhere else, so every pass starts with a rewind. A null
    // input is let through here and refused by Convert.
    if (input && !input->Seek(0)) Fail("A readable, seekable ZIP is required");
    LZip::Converted c = LZip::Convert(input, l.Bundle);
    // The first language supplies the shared bundle; the other passes convert it again and must
    // produce identical bytes, since one stored copy serves all languages.
    if (files.empty())
      shared = std::move(c.SharedData);
    else if (c.SharedData != shared)
      Fail("Shared bundle mismatch");
    files.emplace_back(l.StoredFile(), std::move(c.Strings));
  }
  if (input && !input->Seek(0)) Fail("A readable, seekable ZIP is required");
  const AndroidOriginalAtlasZip::Pieces atlases = AndroidOriginalAtlasZip::ExtractAll(input);

  engine::FileSystem& fs = engine::FileSystem::Current();
  Check(fs.CreateDirectories(root, 0700));
  const std::string name = "g-" + engine::RandomHex32();
  // The leading dot and the ending give the partial folder a name that ActiveDirectory would not
  // accept.
  const std::string partial = root + "/." + name + ".partial";
  const std::string final = root + "/" + name;
  try {
    Check(fs.CreateDirectories(partial, 0700));
    // Every file is made durable before the folder moves into place: the hand-over deletes the
    // archive once the generation is named, so a power cut must not leave it named and empty.
    auto write = [&](const std::string& file, const std::string& bytes) {
      const std::string path = partial + "/" + file;
      Check(fs.WriteAll(path, bytes));
      Check(fs.Fsync(path));
    };
    write(std::string(SharedFile), shared);
    for (const auto& [file, bytes] : files) write(file, bytes);
    for (const auto& [atlas, bytes] : atlases) write(atlas + ".raw", bytes);
    Check(fs.FsyncDirectory(partial));
    // Validation reads the written files back before the rename, so a bad generation never gets
    // its final name.
    Validate(partial);
    Check(fs.RenameDirectory(partial, final));
    // The rename must be durable before the preference names the folder, or the preference could
    // outlive it.
    Check(fs.FsyncDirectory(root));

    engine::PrefsStore& prefs = engine::PlayerPrefs::Store();
    const bool had = prefs.HasKey(Preference);
    const std::string previous = prefs.GetString(Preference, "");
    prefs.SetString(Preference, name);
    // When saving fails, the old value is put back in memory and saved again as far as possible. A
    // key that was absent is deleted rather than set to an empty string, and the first error is
    // the one reported.
    if (engine::Status saved = prefs.Save(); !saved) {
      if (had)
        prefs.SetString(Preference, previous);
      else
        prefs.DeleteKey(Preference);
      (void)prefs.Save();
      throw std::runtime_error(saved.message());
    }
  } catch (...) {
    (void)fs.DeleteRecursive(final);
    (void)fs.DeleteRecursive(partial);
    throw;
  }
  (void)fs.DeleteRecursive(partial);
  return final;
}
