/*
 * Builds the file-system-independent half of file access on top of the FileSystem interface:
 * decoded text reads, contained path joins, crash-proof replacement and the data folder layout.
 * ReplaceAtomically runs its steps through the FileSystem it is handed and uses MoveAside to clear
 * odd entries from its scratch names, so a test can fail each step in turn. PrepareAppFolders goes
 * through FileSystem::Current() and only returns the folders; they become current once
 * SetAppFolders stores them. The current file system and the folders are plain globals without a
 * lock, so set them before other threads read them.
 */
#include "engine/io/io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/io/io_private.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Helpers] ----------------------------------------------------------------------------------

std::string ErrnoText(int err) {
  // strerrordesc_np returns null for a number it does not know; the fallback keeps the number
  // visible in the message.
  if (const char* d = ::strerrordesc_np(err)) return d;
  return Format("error {0}", err);
}

void SortOrdinal(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& x, const std::string& y) { return CompareOrdinal(x, y) < 0; });
}

// Purely textual and never empty, so the result can be handed straight to FsyncDirectory: "/c"
// gives "/" and "a/b/" gives "a/b".
std::string ParentPath(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  // readlink does not add a NUL, so the returned count is the only valid length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return ParentPath(std::string_view(buf, static_cast<std::size_t>(n)));
}

// ---- [FileSystem] -------------------------------------------------------------------------------

Result<std::string> FileSystem::ReadText(const std::string& path) {
  auto bytes = ReadAll(path);
  if (!bytes) return bytes;
  return DecodeTextFile(*bytes);
}

// The limit applies to the raw bytes. The decoded text can be longer, since a two-byte UTF-16 unit
// may need three bytes in UTF-8.
Result<std::string> FileSystem::ReadTextAtMost(const std::string& path, uint64_t maxBytes) {
  auto bytes = ReadAllAtMost(path, maxBytes);
  if (!bytes) return bytes;
  return DecodeTextFile(*bytes);
}

// Rebuilds the path segment by segment: root "/data//" with "a/./b//c" gives "/data/a/b/c".
Result<std::string> FileSystem::JoinUnder(std::string_view root, std::string_view relative) {
  auto refuse = [&](std::string_view why) {
    return Result<std::string>::Fail(Format("Unsafe path \"{0}\": {1}", relative, why), EINVAL);
  };
  if (relative.empty()) return refuse("empty");
  // POSIX calls stop at the first NUL, so the path opened would differ from the one checked here.
  if (relative.find('\0') != std::string_view::npos) return refuse("contains a NUL");
  if (relative.find('\\') != std::string_view::npos) return refuse("contains a backslash");
  if (relative.front() == '/') return refuse("absolute");
  if (relative.size() >= 2 && relative[1] == ':' &&
      ((relative[0] >= 'A' && relative[0] <= 'Z') || (relative[0] >= 'a' && relative[0] <= 'z')))
    return refuse("starts with a drive letter");
  std::string out(root);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  // Without this flag "." or "./" would pass and return root itself.
  bool any = false;
  std::size_t start = 0;
  // After the last segment start becomes size + 1, which ends the loop. For "a/" start reaches
  // size once, where substr is still valid and gives an empty segment that is skipped.
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view seg = relative.substr(start, end - start);
    start = end + 1;
    if (seg.empty() || seg == ".") continue;
    // Refused even when the result would stay inside, as in "a/../b": with links on the way, ".."
    // cannot be resolved from the text alone.
    if (seg == "..") return refuse("leaves its folder");
    if (out.empty() || out.back() != '/') out += '/';
    out.append(seg);
    any = true;
  }
  if (!any) return refuse("names no entry");
  return out;
}

namespace {
PosixFileSystem& RealFileSystem() {
  // Built on first use, so Current() also works during the static initialisation of other sources.
  static PosixFileSystem fs;
  return fs;
}
// Not owned; null stands for the real file system.
FileSystem* g_current = nullptr;
AppFolders g_folders;
}  // namespace

FileSystem& FileSystem::Current() { return g_current ? *g_current : RealFileSystem(); }
void FileSystem::SetCurrent(FileSystem* fileSystem) { g_current = fileSystem; }

// Saves the raw pointer, null included, so scopes can nest as long as they end in reverse order.
ScopedFileSystem::ScopedFileSystem(FileSystem& fileSystem) : previous_(g_current) { g_current = &fileSystem; }
ScopedFileSystem::~ScopedFileSystem() { g_current = previous_; }

// ---- [Atomic replace] ---------------------------------------------------------------------------

Status ReplaceAtomically(FileSystem& fs, const std::string& path, std::string_view bytes, bool keepBackup,
                         ReplaceStep* failedStep) {
  auto fail = [&](ReplaceStep step, const Error& e) {
    if (failedStep) *failedStep = step;
    return Status(Error{e.code, Format("Could not replace {0} at step {1}: {2}", path, step, e.message)});
  };
  // Both scratch names sit beside the target because rename(2) cannot cross file systems.
  const std::string tmp = path + ".tmp";
  const std::string bakTmp = path + ".bak.tmp";

  // Unchanged bytes: a rewrite would only rotate the backup over the previous version. A main file
  // that is larger, or that cannot be read, counts as changed.
  if (fs.IsRegularFile(path)) {
    // Capping the read at the new size gives up early on a larger old file. The plain-file test
    // before it keeps a FIFO from blocking the read.
    if (auto current = fs.ReadAllAtMost(path, bytes.size()); current && *current == bytes) {
      if (failedStep) *failedStep = ReplaceStep::None;
      return {};
    }
  }

  for (const std::string* scratch : {&tmp, &bakTmp}) {
    // Exists follows links, so a dangling link looks absent to it; IsSymlink has to be asked
    // first. A plain leftover file may stay, as WriteAll truncates it.
    if (!fs.IsSymlink(*scratch) && (!fs.Exists(*scratch) || fs.IsRegularFile(*scratch))) continue;
    if (auto moved = MoveAside(fs, *scratch, "stuck"))
      Log::Warning("{0} was not a plain file and is kept aside as {1}", *scratch, *moved);
    else
      Log::Warning("{0} is not a plain file and could not be moved aside: {1}", *scratch, moved.message());
  }

  if (auto s = fs.WriteAll(tmp, bytes); !s) {
    fs.Delete(tmp);
    return fail(ReplaceStep::WriteTemp, s.error());
  }
  // Must come before the rename: otherwise a power loss could keep the new name but lose the data,
  // leaving an empty main file.
  if (auto s = fs.Fsync(tmp); !s) {
    fs.Delete(tmp);
    return fail(ReplaceStep::SyncTemp, s.error());
  }

  // The backup is prepared under a temporary name and only rotated in after the commit, so a
  // refused step never costs the older backup: until the commit nothing the player owns has
  // changed, and a refused rotation puts the old main file back.
  const bool backup = keepBackup && fs.Exists(path);
  if (backup) {
    fs.Delete(bakTmp);  // left over by an interrupted replace
    // A hard link makes the backup without a window where the old data exists under no name.
    if (!fs.Link(path, bakTmp)) {
      // A copy is new data and needs its own fsync; a hard link only adds a name to the file
      // already there.
      auto old = fs.ReadAll(path);
      Status copied = old ? fs.WriteAll(bakTmp, *old) : Status(old.error());
      if (copied) copied = fs.Fsync(bakTmp);
      if (!copied) {
        fs.Delete(bakTmp);
        fs.Delete(tmp);
        return fail(ReplaceStep::CopyBackup, copied.error());
      }
    }
  }

  // The commit: one rename, so the main name always points at a complete file.
  if (auto s = fs.Rename(tmp, path); !s) {
    // After a link this drops just the extra name; the old file lives on under path.
    if (backup) fs.Delete(bakTmp);
    fs.Delete(tmp);
    return fail(ReplaceStep::Commit, s.error());
  }

  if (backup) {
    if (auto s = fs.Rename(bakTmp, path + ".bak"); !s) {
      // bakTmp still names the old main file: renaming it back undoes the commit in one step.
      if (!fs.Rename(bakTmp, path)) fs.Delete(bakTmp);
      return fail(ReplaceStep::RenameBackup, s.error());
    }
  }

  // Names are stored in the folder, so syncing the file does not cover them. Both renames happen
  // in this one folder, so a single sync serves both.
  if (auto s = fs.FsyncDirectory(ParentPath(path)); !s) return fail(ReplaceStep::SyncFolder, s.error());
  if (failedStep) *failedStep = ReplaceStep::None;
  return {};
}

Result<std::string> MoveAside(FileSystem& fs, const std::string& path, std::string_view tag) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = Format("{0}.{1}-{2}", path, tag, stamp);
  std::string target = base;
  // The stamp counts whole seconds, so two moves in one second collide and the second gets "-2".
  // IsSymlink catches dangling links, which the rename would otherwise replace.
  for (int n = 2; fs.Exists(target) || fs.IsSymlink(target); ++n) {
    if (n > 1000) return Result<std::string>::Fail(Format("No free name beside {0}", path), EEXIST);
    target = Format("{0}-{1}", base, n);
  }
  if (auto s = fs.Rename(path, target); !s) return s.error();
  return target;
}

Status ReplaceAtomically(const std::string& path, std::string_view bytes, bool keepBackup, ReplaceStep* failedStep) {
  return ReplaceAtomically(FileSystem::Current(), path, bytes, keepBackup, failedStep);
}

// ---- [App folders] ------------------------------------------------------------------------------

Result<std::string> ResolveDataRoot(std::string_view dataDir) {
  // Taken as given, with no application sub-folder added, unlike the two environment fallbacks.
  if (!dataDir.empty()) return std::string(dataDir);
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quillrun";
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return std::string(home) + "/.local/share/quillrun";
  return Result<std::string>::Fail("No data folder: pass --data-dir DIR or set XDG_DATA_HOME or HOME", ENOENT);
}

Result<AppFolders> PrepareAppFolders(std::string_view dataDir) {
  auto root = ResolveDataRoot(dataDir);
  if (!root) return root.error();
  FileSystem& fs = FileSystem::Current();
  AppFolders f;
  f.root = *root;
  while (f.root.size() > 1 && f.root.back() == '/') f.root.pop_back();
  if (fs.Exists(f.root) && !fs.IsDirectory(f.root))
    return Result<AppFolders>::Fail(Format("Data folder {0} is not a folder", f.root), ENOTDIR);
  if (auto s = fs.CreateDirectories(f.root, 0700); !s)
    return Result<AppFolders>::Fail(Format("Cannot create data folder {0}: {1}", f.root, s.message()), s.error().code);
  // Creating entries in a folder takes both write and search permission. The kernel is asked
  // directly, so a wrapping FileSystem neither counts nor fails this check.
  if (::access(f.root.c_str(), W_OK | X_OK) != 0) {
    // Saved first, because the formatting calls below may overwrite errno.
    const int err = errno;
    return Result<AppFolders>::Fail(Format("Data folder {0} is not writable: {1}", f.root, ErrnoText(err)), err);
  }
  f.files = f.root + "/files";
  f.cache = f.root + "/cache";
  f.cacheTmp = f.cache + "/tmp";
  for (const std::string* dir : {&f.files, &f.cache, &f.cacheTmp}) {
    if (auto s = fs.CreateDirectories(*dir, 0700); !s)
      return Result<AppFolders>::Fail(Format("Cannot create data folder {0}: {1}", *dir, s.message()), s.error().code);
  }
  return f;
}

// Returns a reference to the global itself, so a later SetAppFolders changes what earlier callers
// see through it.
const AppFolders& CurrentAppFolders() { return g_folders; }
void SetAppFolders(AppFolders folders) { g_folders = std::move(folders); }

}  // namespace engine
