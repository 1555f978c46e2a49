/*
 * Replaces an account's save folder with one that carries the profile from a ZIP, keeping the old
 * folder as a backup. Import reads and validates the two profile files before it touches the disk,
 * lets Recover settle what an interrupted import left, and builds the new folder in a stage beside
 * the target. Two renames then swap the folders: target to previous, stage to target.
 * ArchivePrevious finally gives the old folder a unique backup name. Since the previous folder's
 * name is fixed per account, Recover can tell from the folders alone how far an earlier swap got.
 */
#include "platform/android/import/android_profile_archive.h"

#include <algorithm>
#include <vector>

#include "engine/crypto/crypto.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/text/text.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/saves/stats_save_file.h"

namespace {

using engine::Result;
using engine::Status;

std::string Join(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

// Checks the name segment by segment, so "a/../b" is refused for its middle part while "a..b/c"
// passes. An empty name counts as unsafe, which ReadArchive relies on when it looks at the last
// character.
bool UnsafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return true;
  if (name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos) return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    // The last segment ends at the end of the name; start then becomes size + 1 and the loop
    // stops. After a trailing slash this last segment is empty and does no harm.
    if (slash == std::string_view::npos) slash = name.size();
    const std::string_view segment = name.substr(start, slash - start);
    if (segment == "." || segment == "..") return true;
    start = slash + 1;
  }
  return false;
}

// Present: the member is there and is not null.
bool Present(const engine::json::Value& object, std::string_view key) {
  const engine::json::Value* v = object.Find(key);
  return v && !v->IsNull();
}

// A folder move that has already happened is only less durable when its folder cannot be synced:
// the swap goes on, as a save whose folder sync fails does.
void SyncFolder(engine::FileSystem& fs, const std::string& folder) {
  if (Status s = fs.FsyncDirectory(folder); !s)
    engine::Log::Warning("Profile import could not sync {0}: {1}", folder, s.message());
}

}  // namespace

// The account becomes a folder name and part of others, so only 1 to 20 ASCII digits are allowed,
// which leaves no room for separators or dots. The emptiness test is needed because all_of is true
// for an empty string.
Status AndroidProfileArchive::ValidateAccount(const std::string& account) {
  const bool digits =
      std::all_of(account.begin(), account.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (account.empty() || account.size() > 20 || !digits) return Status::Fail("Invalid account ID");
  return {};
}

Result<std::string> AndroidProfileArchive::Read(engine::ZipReader& reader, std::size_t index) {
  const engine::ZipReader::Entry& entry = reader.entries()[index];
  // Checked before the reservation below, so the archive's claim cannot ask for more than
  // FileLimit.
  if (entry.size < 1 || entry.size > FileLimit) return Result<std::string>::Fail("Invalid profile file size");
  auto stream = reader.OpenEntry(index);
  if (!stream) return stream.error();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(entry.size));
  std::vector<char> buffer(ReadBuffer);
  for (;;) {
    auto n = stream->Read(buffer.data(), buffer.size());
    if (!n) return n.error();
    if (*n == 0) break;
    // The real byte count is limited separately, before each append, because the stream may
    // deliver more than the entry declared.
    if (bytes.size() + *n > FileLimit) return Result<std::string>::Fail("Profile file too large");
    bytes.append(buffer.data(), *n);
  }
  if (bytes.size() != entry.size) return Result<std::string>::Fail("Truncated profile file");
  return engine::DecodeUtf8Strict(bytes);
}

// Finds the two profile files by base name in whatever folder they share, and returns their texts
// still encrypted. Other files are ignored, but their names must pass UnsafeName too.
Result<AndroidProfileArchive::Texts> AndroidProfileArchive::ReadArchive(engine::InputStream* input) {
  using R = Result<Texts>;
  if (!input) return R::Fail("Invalid profile ZIP");
  auto length = input->Length();
  if (!length || *length > ZipLimit || !input->Seek(0)) return R::Fail("Invalid profile ZIP");
  // A name stored twice is listed twice, so the duplicate gets its own verdict below; sizes and
  // CRCs are checked while reading each entry.
  engine::ZipReader::Options options;
  options.checkConsistency = false;
  auto reader = engine::ZipReader::Open(*input, options);
  if (!reader) return reader.error();
  const auto& entries = (*reader)->entries();
  if (entries.size() > EntryLimit) return R::Fail("Too many archive entries");
  std::optional<std::string> progression, stats, folder;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    if (UnsafeName(name)) return R::Fail("Unsafe archive path");
    if (name.back() == '/') continue;
    const std::size_t slash = name.rfind('/');
    // For "saves/42/stats.json" the file is "stats.json" and the part is "saves/42/"; for a file
    // at the root the part is empty.
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (file != ProgressionName && file != StatsName) continue;
    const std::string part = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    // The first profile file found fixes the folder. The optional keeps "not set yet" apart from
    // the root, whose part is an empty string.
    if (!folder)
      folder = part;
    else if (*folder != part)
      return R::Fail("Profile files are from different folders");
    std::optional<std::string>& slot = file == ProgressionName ? progression : stats;
    // The folder test comes first, so a second stats.json in the same folder is called a
    // duplicate, and one elsewhere is reported as a different folder.
    if (slot) return R::Fail(file == ProgressionName ? "Duplicate progression" : "Duplicate stats");
    auto text = Read(**reader, i);
    if (!text) return text.error();
    slot = std::move(*text);
  }
  if (!progression || !stats) return R::Fail("Profile ZIP needs progression.json and stats.json");
  return Texts{std::move(*progression), std::move(*stats)};
}

// Decrypts and parses both texts only to judge them: the results are dropped, and Import stores
// the texts as they came from the archive.
Status AndroidProfileArchive::ValidateProfile(const std::string& progression, const std::string& stats) {
  // Anything but our own verdicts (bad Base64, a failed decryption, malformed JSON, a field of the
  // wrong type) is one verdict: the file is not a profile this game wrote.
  auto undecodable = [](const engine::Error& cause) {
    engine::Log::Info("Profile archive: {0}", cause.message);
    return Status::Fail("Profile could not be decoded");
  };
  auto progressionJson = SimpleEncryptor::Decrypt(progression);
  if (!progressionJson) return undecodable(progressionJson.error());
  auto statsJson = SimpleEncryptor::Decrypt(stats);
  if (!statsJson) return undecodable(statsJson.error());
  auto p = engine::json::Parse(*progressionJson, ProgressionName);
  if (!p) return undecodable(p.error());
  auto s = engine::json::Parse(*statsJson, StatsName);
  if (!s) return undecodable(s.error());
  using Type = engine::json::Value::Type;
  if (p->type() != Type::Object || s->type() != Type::Object)
    return Status::Fail("Missing required profile fields");
  const engine::json::Value* silver = p->Find("silver");
  const engine::json::Value* achievements = p->Find("achievements");
  const engine::json::Value* statsMember = s->Find("stats");
  if (!silver || silver->type() != Type::Int || !achievements || achievements->type() != Type::Array ||
      !statsMember || statsMember->type() != Type::Object)
    return Status::Fail("Missing required profile fields");
  // These members only have to be there and not null; their inner form is left to the model
  // readers below.
  if (!Present(*p, "shopItems") || !Present(*p, "characterProgression") || !Present(*s, "times") ||
      !Present(*s, "enemyLogs"))
    return Status::Fail("Invalid profile structure");
  // The same classes that model the save files read the JSON here, so a field they cannot take
  // stops the import before the disk is touched.
  ProgressionSaveFile progressionModel;
  if (Status read = progressionModel.ReadJson(*p, ""); !read) return undecodable(read.error());
  StatsSaveFile statsModel;
  if (Status read = statsModel.ReadJson(*s, ""); !read) return undecodable(read.error());
  return {};
}

// Copies one folder level and calls itself for the subfolders. The total and the count are shared
// by the whole recursion, so the limits hold for the complete tree and not for each folder. Copied
// files and subfolders are synced here; syncing the topmost destination is left to the caller.
Status AndroidProfileArchive::CopyExisting(const std::string& source, const std::string& dest,
                                           uint64_t& total, int& count, int depth) {
  engine::FileSystem& fs = engine::FileSystem::Current();
  if (depth > DepthLimit) return Status::Fail("Account directory too deep");
  // Tested at every level, so a linked subfolder is refused by the call made for it before
  // anything in it is listed.
  if (fs.IsSymlink(source)) return Status::Fail("Links in account directory are unsupported");
  auto files = fs.ListFiles(source);
  if (!files) return files.error();
  for (const std::string& name : *files) {
    const std::string from = Join(source, name);
    // A link, FIFO, socket or device is not the player's data and could point anywhere.
    if (fs.IsSymlink(from) || !fs.IsRegularFile(from) || ++count > ItemLimit)
      return Status::Fail("Account directory too large or contains a link");
    auto size = fs.FileSize(from);
    if (!size) return size.error();
    // Written as a subtraction so that the sum cannot overflow; the total never exceeds the limit,
    // so the difference cannot wrap either. With a limit of 100 and a total of 90, a file of 10
    // bytes fits and one of 11 is refused.
    if (*size > ExistingLimit - total) return Status::Fail("Account directory too large or contains a link");
    total += *size;
    auto bytes = fs.ReadAllAtMost(from, *size);
    if (!bytes) return bytes.error();
    const std::string to = Join(dest, name);
    if (Status s = fs.CreateExclusive(to, *bytes); !s) return s;
    if (Status s = fs.Fsync(to); !s) return s;
  }
  auto folders = fs.ListDirectories(source);
  if (!folders) return folders.error();
  for (const std::string& name : *folders) {
    // Folders draw on the same ItemLimit as files.
    if (++count > ItemLimit) return Status::Fail("Account directory too large");
    const std::string to = Join(dest, name);
    if (Status s = fs.CreateDirectories(to); !s) return s;
    if (Status s = CopyExisting(Join(source, name), to, total, count, depth + 1); !s) return s;
    // Synced after the call returns, when all of the subfolder's entries exist.
    if (Status s = fs.FsyncDirectory(to); !s) return s;
  }
  return {};
}

// The random part of the name keeps backups of the same account apart, so an earlier one is not in
// the way of the rename.
Result<std::string> AndroidProfileArchive::ArchivePrevious(const std::string& root,
                                                           const std::string& account,
                                                           const std::string& previous) {
  engine::FileSystem& fs = engine::FileSystem::Current();
  const std::string backup = Join(root, BackupPrefix + account + "-" + engine::RandomHex32());
  if (Status s = fs.RenameDirectory(previous, backup); !s) return s.error();
  SyncFolder(fs, root);
  return backup;
}

// Without a previous folder there is nothing to settle. If the target exists as well, the swap was
// completed and only the archiving is left. If the target is missing, the import stopped between
// its two renames, and the old folder goes back to its place.
Status AndroidProfileArchive::Recover(const std::string& cloudRoot, const std::string& account) {
  if (Status s = ValidateAccount(account); !s) return s;
  engine::FileSystem& fs = engine::FileSystem::Current();
  const std::string previous = Join(cloudRoot, PreviousPrefix + account);
  if (!fs.Exists(previous)) return {};
  const std::string target = Join(cloudRoot, account);
  if (fs.Exists(target)) {
    auto archived = ArchivePrevious(cloudRoot, account, previous);
    if (!archived) return archived.error();
    engine::Log::Info("Profile import: archived the previous account folder as {0}", *archived);
    return {};
  }
  if (Status s = fs.RenameDirectory(previous, target); !s) return s;
  SyncFolder(fs, cloudRoot);
  engine::Log::Info("Profile import: moved the previous account folder back to {0}", target);
  return {};
}

// On success the result holds the path of the old folder, or an empty optional when the account
// had none; an error means that the import did not take place.
Result<std::optional<std::string>> AndroidProfileArchive::Import(engine::InputStream* input,
                                                                 const std::string& cloudRoot,
                                                                 const std::string& account) {
  using R = Result<std::optional<std::string>>;
  if (Status s = ValidateAccount(account); !s) return s.error();
  auto texts = ReadArchive(input);
  if (!texts) return texts.error();
  if (Status s = ValidateProfile(texts->progression, texts->stats); !s) return s.error();

  engine::FileSystem& fs = engine::FileSystem::Current();
  if (Status s = fs.CreateDirectories(cloudRoot); !s) return s.error();
  // Must run before the target is looked at: it may bring the target back, and it frees the
  // previous name that the swap needs.
  if (Status s = Recover(cloudRoot, account); !s) return s.error();
  const std::string target = Join(cloudRoot, account);
  const std::string previous = Join(cloudRoot, PreviousPrefix + account);
  const std::string stage = Join(cloudRoot, StagePrefix + engine::RandomHex32());

  // The two flags tell the code after the swap which rename failed, and so whether there is
  // anything to move back.
  bool movedAside = false;
  bool failedMovingIn = false;
  auto swap = [&]() -> R {
    if (Status s = fs.CreateDirectories(stage); !s) return s.error();
    // Asked once: the folder that is copied is the folder that is moved aside. (Were it seen as
    // missing while it is there, the move in below refuses to replace it.)
    const bool hadTarget = fs.Exists(target);
    if (hadTarget) {
      uint64_t total = 0;
      int count = 0;
      // The old files are copied before the profile files are written, because the copy only
      // creates new files and would fail on names already in the stage. WriteAll then replaces the
      // old profile among the copies.
      if (Status s = CopyExisting(target, stage, total, count, 0); !s) return s.error();
    }
    // The .bak files get the new text too, so no backup of the former profile is left beside the
    // imported one.
    const std::pair<const char*, const std::string*> files[] = {{"progression.json", &texts->progression},
                                                                {"progression.json.bak", &texts->progression},
                                                                {"stats.json", &texts->stats},
                                                                {"stats.json.bak", &texts->stats}};
    for (const auto& [name, text] : files) {
      const std::string path = Join(stage, name);
      if (Status s = fs.WriteAll(path, *text); !s) return s.error();
    }
    // Everything staged reaches the disk before the swap: a power cut right after it must find the
    // new folder whole, not empty files beside the old folder sitting in a backup.
    for (const auto& [name, text] : files)
      if (Status s = fs.Fsync(Join(stage, name)); !s) return s.error();
    if (Status s = fs.FsyncDirectory(stage); !s) return s.error();
    if (hadTarget) {
      // The target name must be free before the stage can take it. Until this rename succeeds the
      // old folder is still in place, so an earlier failure needs no move back.
      if (Status s = fs.RenameDirectory(target, previous); !s) return s.error();
      movedAside = true;
      SyncFolder(fs, cloudRoot);
    }
    if (Status s = fs.RenameDirectory(stage, target); !s) {
      failedMovingIn = true;
      return s.error();
    }
    SyncFolder(fs, cloudRoot);
    if (!hadTarget) return std::optional<std::string>();
    auto archived = ArchivePrevious(cloudRoot, account, previous);
    // Left where it is, the previous folder is archived by the next Recover.
    if (!archived) {
      engine::Log::Warning("Profile import could not archive {0}: {1}", previous, archived.message());
      return std::optional<std::string>(previous);
    }
    return std::optional<std::string>(*archived);
  };
  R result = swap();
  // Moves the old folder back only when it was set aside, the stage could not take its place and
  // the target is really absent. If this fails as well, the folder keeps its previous name and the
  // next Recover moves it.
  if (!result && failedMovingIn && movedAside && !fs.Exists(target) && fs.Exists(previous)) {
    if (Status back = fs.RenameDirectory(previous, target); back)
      SyncFolder(fs, cloudRoot);
    else
      engine::Log::Warning("Profile import could not move {0} back: {1}", previous, back.message());
  }
  // After a successful swap the stage has become the target and is gone; otherwise the leftovers
  // are removed here. A failed removal is only logged and does not change the result.
  if (fs.Exists(stage))
    if (Status s = fs.DeleteRecursive(stage); !s)
      engine::Log::Warning("Profile import could not remove {0}: {1}", stage, s.message());
  return result;
}
