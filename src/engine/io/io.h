#pragma once
// Files and app folders. All game file access goes through a FileSystem so tests can swap in a
// fault-injecting one; nothing here ever runs a shell.
//
// Index: [App folders] [Input streams] [FileSystem] [Atomic replace] [Fault injection]
//        [Current file system]
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "engine/text/enum.h"

namespace engine {

// ---- [App folders] ------------------------------------------------------------------------------

// The app's private storage, the desktop stand-in of an Android app's data folder.
struct AppFolders {
  std::string root;      // the data folder itself
  std::string files;     // root/files: persistent data (saves, prefs, mods)
  std::string cache;     // root/cache: may be cleared at any time
  std::string cacheTmp;  // root/cache/tmp
};

// The root is `dataDir` when given, else $XDG_DATA_HOME/quillrun, else ~/.local/share/quillrun.
// A missing root and its sub-folders are created (0700); a root that is not a writable folder is an
// error naming it. Does not change the current folders.
Result<AppFolders> PrepareAppFolders(std::string_view dataDir = {});
// Only the root path that PrepareAppFolders would use; touches nothing.
Result<std::string> ResolveDataRoot(std::string_view dataDir = {});

// The folders game code uses. Empty strings until SetAppFolders is called.
const AppFolders& CurrentAppFolders();
void SetAppFolders(AppFolders folders);

// ---- [Input streams] ----------------------------------------------------------------------------

// A readable, seekable run of bytes: a file opened for reading (FileSystem::OpenUnder) or bytes held
// in memory. Archive readers and importers take one, so tests can hand them memory.
class InputStream {
 public:
  virtual ~InputStream() = default;
  // Up to `size` bytes from the current position into `buffer`; 0 at the end.
  virtual Result<std::size_t> Read(void* buffer, std::size_t size) = 0;
  // To an absolute position; past the end is allowed and reads nothing.
  virtual Status Seek(uint64_t position) = 0;
  virtual uint64_t Position() const = 0;
  // The length in bytes, as it is now.
  virtual Result<uint64_t> Length() = 0;
};

class MemoryInputStream final : public InputStream {
 public:
  explicit MemoryInputStream(std::string bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> Read(void* buffer, std::size_t size) override;
  Status Seek(uint64_t position) override;
  uint64_t Position() const override { return position_; }
  Result<uint64_t> Length() override { return static_cast<uint64_t>(bytes_.size()); }

 private:
  std::string bytes_;
  uint64_t position_ = 0;
};

// The rest of the stream from its position, read in chunks. More than maxBytes is EFBIG naming
// `name` and the limit; at most maxBytes + 1 bytes are read, whatever the stream's length says.
Result<std::string> ReadToEnd(InputStream& stream, uint64_t maxBytes, std::string_view name);

// A file being written in pieces (FileSystem::CreateExclusiveStream). Close reports the last
// error; a stream dropped without Close is closed quietly.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual Status Write(std::string_view bytes) = 0;
  virtual Status Close() = 0;
};

// ---- [FileSystem] -------------------------------------------------------------------------------

// One kind per FileSystem call; FaultyFileSystem counts and fails them.
#define QR_FSOP(X)                                                                                 \
  X(ReadAll, 0) X(WriteAll, 1) X(Exists, 2) X(IsDirectory, 3) X(IsSymlink, 4) X(FileSize, 5)         \
  X(CreateDirectories, 6) X(CreateExclusive, 7) X(Delete, 8) X(DeleteRecursive, 9) X(Rename, 10)   \
  X(RenameDirectory, 11) X(Link, 12) X(ListDirectories, 13) X(ListFiles, 14) X(Fsync, 15)          \
  X(FsyncDirectory, 16) X(OpenUnder, 17) X(IsRegularFile, 18) X(CreateExclusiveStream, 19) X(StreamWrite, 20)
QR_ENUM(FsOp, uint8_t, QR_FSOP)

// Failures carry errno as their code and a message naming the path.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual Result<std::string> ReadAll(const std::string& path) = 0;
  // The same for input that may be endless (a device, a pipe): reading stops past maxBytes, and a
  // file holding more is EFBIG naming the path and the limit.
  virtual Result<std::string> ReadAllAtMost(const std::string& path, uint64_t maxBytes) = 0;
  // Creates or truncates. Refuses to write through a symlink. Not durable until Fsync.
  virtual Status WriteAll(const std::string& path, std::string_view bytes) = 0;
  // Exists and IsDirectory follow links; IsSymlink looks at the entry itself.
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual bool IsSymlink(const std::string& path) = 0;
  // A plain file (not a folder, link, FIFO, socket or device), looking at the entry itself.
  virtual bool IsRegularFile(const std::string& path) = 0;
  virtual Result<uint64_t> FileSize(const std::string& path) = 0;
  // Creates every missing folder on the way; an existing folder is fine.
  virtual Status CreateDirectories(const std::string& path, uint32_t mode = 0755) = 0;
  // Creates a new file (O_EXCL|O_NOFOLLOW: an existing entry, link or not, is EEXIST) holding bytes.
  virtual Status CreateExclusive(const std::string& path, std::string_view bytes) = 0;
  // The same, written in pieces through the stream, for files too large to hold in memory.
  virtual Result<std::unique_ptr<OutputStream>> CreateExclusiveStream(const std::string& path) = 0;
  // Removes a file or link; a missing entry is not an error.
  virtual Status Delete(const std::string& path) = 0;
  // Removes a tree. Links inside are removed, never followed; a missing path is not an error.
  virtual Status DeleteRecursive(const std::string& path) = 0;
  // rename(2): atomically replaces a file at `to`.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Moves a folder in one atomic step; fails with EEXIST rather than replace anything at `to`.
  virtual Status RenameDirectory(const std::string& from, const std::string& to) = 0;
  // Hard link; fails on file systems without links (callers fall back to a copy).
  virtual Status Link(const std::string& from, const std::string& to) = 0;
  // Entry names (not paths) in ordinal byte order. Directories include links to directories;
  // files are every other entry, links included, so callers can refuse links with IsSymlink.
  virtual Result<std::vector<std::string>> ListDirectories(const std::string& path) = 0;
  virtual Result<std::vector<std::string>> ListFiles(const std::string& path) = 0;
  virtual Status Fsync(const std::string& path) = 0;
  virtual Status FsyncDirectory(const std::string& path) = 0;
  // Opens root/relative for reading without following a link anywhere below root: each folder on
  // the way is opened O_NOFOLLOW|O_DIRECTORY, the file O_NOFOLLOW|O_NONBLOCK (so a FIFO cannot
  // block), and only a regular file is taken (fstat). A link is ELOOP, a linked or non-folder
  // segment ENOTDIR, a FIFO, device, socket or folder EINVAL; `relative` follows JoinUnder's rules.
  // root itself is the caller's own folder and is opened as it stands.
  virtual Result<std::unique_ptr<InputStream>> OpenUnder(const std::string& root, std::string_view relative) = 0;

  // Whole-file text as UTF-8: a UTF-8, UTF-16 LE/BE or UTF-32 LE/BE byte-order mark picks the
  // encoding and is dropped; without one the bytes are UTF-8. Invalid sequences become U+FFFD.
  Result<std::string> ReadText(const std::string& path);
  Result<std::string> ReadTextAtMost(const std::string& path, uint64_t maxBytes);

  // root + "/" + relative, refusing anything that could leave root: an empty path, an absolute path,
  // a ".." segment, a backslash, a drive letter ("C:"), a NUL. "." and empty segments are dropped.
  // Purely textual: callers that must not follow links check IsSymlink on the way.
  static Result<std::string> JoinUnder(std::string_view root, std::string_view relative);

  // The current process-wide file system (PosixFileSystem unless a test swapped it).
  static FileSystem& Current();
  // nullptr restores the real one. The caller keeps ownership and outlives its use.
  static void SetCurrent(FileSystem* fileSystem);
};

// The real one: plain POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  Result<std::string> ReadAll(const std::string& path) override;
  Result<std::string> ReadAllAtMost(const std::string& path, uint64_t maxBytes) override;
  Status WriteAll(const std::string& path, std::string_view bytes) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  bool IsSymlink(const std::string& path) override;
  bool IsRegularFile(const std::string& path) override;
  Result<uint64_t> FileSize(const std::string& path) override;
  Status CreateDirectories(const std::string& path, uint32_t mode = 0755) override;
  Status CreateExclusive(const std::string& path, std::string_view bytes) override;
  Result<std::unique_ptr<OutputStream>> CreateExclusiveStream(const std::string& path) override;
  Status Delete(const std::string& path) override;
  Status DeleteRecursive(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status RenameDirectory(const std::string& from, const std::string& to) override;
  Status Link(const std::string& from, const std::string& to) override;
  Result<std::vector<std::string>> ListDirectories(const std::string& path) override;
  Result<std::vector<std::string>> ListFiles(const std::string& path) override;
  Status Fsync(const std::string& path) override;
  Status FsyncDirectory(const std::string& path) override;
  Result<std::unique_ptr<InputStream>> OpenUnder(const std::string& root, std::string_view relative) override;
};

// Sets the current file system for one scope (tests).
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fileSystem);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// The folder part of a path ("a/b/c.json" -> "a/b", "c.json" -> ".").
std::string ParentPath(std::string_view path);

// The folder holding the running program ("" when it cannot be told).
std::string ExecutableFolder();

// ---- [Atomic replace] ---------------------------------------------------------------------------

#define QR_REPLACESTEP(X)                                                                          \
  X(None, 0) X(WriteTemp, 1) X(SyncTemp, 2) X(LinkBackup, 3) X(CopyBackup, 4) X(RenameBackup, 5)   \
  X(Commit, 6) X(SyncFolder, 7)
QR_ENUM(ReplaceStep, uint8_t, QR_REPLACESTEP)

// Replaces `path` with `bytes` so that a crash at any point leaves the old or the new file, never
// neither. A main file that already holds exactly `bytes` is left alone: nothing is written and
// the backup does not rotate, so path.bak always holds the version before the last change.
// Something that is not a plain file at path.tmp or path.bak.tmp (a folder, a link, a FIFO) would
// refuse every write for ever; it is moved aside as <name>.stuck-<time>, with a warning. Then:
//  1. write path.tmp in full, fsync it;
//  2. with keepBackup and an existing main file: hard-link it to path.bak.tmp (copy and fsync where
//     links fail);
//  3. rename(path.tmp, path) - the one commit;
//  4. rename path.bak.tmp over path.bak (a refusal renames it back over path, undoing the commit);
//  5. fsync the folder.
// A failure names the step and carries errno. A refusal at steps 1 to 4 leaves path and path.bak
// as they were. A failed SyncFolder comes after everything is in place: the new file is there and
// readable, only its durability across a power loss is unknown, so callers treat it as a warning.
// `failedStep` (optional) receives the step, None on success.
Status ReplaceAtomically(FileSystem& fs, const std::string& path, std::string_view bytes, bool keepBackup,
                         ReplaceStep* failedStep = nullptr);
// Renames the entry at `path` (a file, folder or link, as it stands) to "<path>.<tag>-<UTC time>"
// (with "-2", "-3", ... when that name is taken) and returns the new path.
Result<std::string> MoveAside(FileSystem& fs, const std::string& path, std::string_view tag);

// The same on the current file system.
Status ReplaceAtomically(const std::string& path, std::string_view bytes, bool keepBackup,
                         ReplaceStep* failedStep = nullptr);

// ---- [Fault injection] --------------------------------------------------------------------------

// Wraps another file system and counts every call as one operation (1-based). It can
//  - fail operation k (or every operation of a kind) with an errno, doing nothing;
//  - crash at operation k: that operation and every later one fail with EIO and do nothing, as if the
//    process had stopped there;
//  - lose power: every rename and hard link that no later FsyncDirectory of the target's folder
//    made durable is undone, newest first (a replaced file comes back with the bytes it had); then
//    every file written (or rewritten) since its last Fsync loses its unsynced data and is left
//    empty. That is the harshest outcome a journalling file system allows; synced files, created
//    and deleted entries and folder renames are kept.
class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner);

  void FailAt(int operation, int error);
  void FailKind(FsOp kind, int error);  // every call of that kind, until ClearFaults
  void CrashAt(int operation);
  void ClearFaults();
  // Applies the power loss to the inner file system, then clears the crash so the files can be
  // inspected through this object again. The count keeps running.
  void PowerLoss();

  bool crashed() const { return crashed_; }
  int operationCount() const { return count_; }
  // One entry per call: kind and its path(s), e.g. "Rename a.tmp -> a".
  const std::vector<std::string>& journal() const { return journal_; }

  Result<std::string> ReadAll(const std::string& path) override;
  Result<std::string> ReadAllAtMost(const std::string& path, uint64_t maxBytes) override;
  Status WriteAll(const std::string& path, std::string_view bytes) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  bool IsSymlink(const std::string& path) override;
  bool IsRegularFile(const std::string& path) override;
  Result<uint64_t> FileSize(const std::string& path) override;
  Status CreateDirectories(const std::string& path, uint32_t mode = 0755) override;
  Status CreateExclusive(const std::string& path, std::string_view bytes) override;
  // One operation for the creation, and one StreamWrite for each write to the stream.
  Result<std::unique_ptr<OutputStream>> CreateExclusiveStream(const std::string& path) override;
  Status Delete(const std::string& path) override;
  Status DeleteRecursive(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status RenameDirectory(const std::string& from, const std::string& to) override;
  Status Link(const std::string& from, const std::string& to) override;
  Result<std::vector<std::string>> ListDirectories(const std::string& path) override;
  Result<std::vector<std::string>> ListFiles(const std::string& path) override;
  Status Fsync(const std::string& path) override;
  Status FsyncDirectory(const std::string& path) override;
  // One operation for the open; reads of the stream are not counted.
  Result<std::unique_ptr<InputStream>> OpenUnder(const std::string& root, std::string_view relative) override;

 private:
  class CountedOutputStream;

  // Counts the call and returns the injected errno for it, 0 to go ahead.
  int Begin(FsOp kind, const std::string& path, const std::string& path2 = {});
  Status Injected(FsOp kind, const std::string& path, int error) const;
  void MarkWritten(const std::string& path);
  void ForgetPath(const std::string& path);

  struct Pending {
    std::set<std::string> paths;  // names the unsynced file is reachable under
  };
  // A rename or link whose folder entry is not durable yet.
  struct EntryChange {
    bool isLink = false;
    std::string from, to;
    uint64_t inode = 0;               // the file that now sits at `to`
    bool replaced = false;            // a rename replaced another file at `to`
    std::string replacedBytes;        // ... holding these bytes
    bool replacedWasUnsynced = false;  // ... which a power loss would have emptied anyway
  };
  void UndoEntryChanges();
  void MoveName(uint64_t inode, const std::string& from, const std::string& to);

  FileSystem& inner_;
  int count_ = 0;
  int failAt_ = 0;
  int failAtError_ = 0;
  std::map<FsOp, int> failKinds_;
  int crashAt_ = 0;
  bool crashed_ = false;
  std::map<uint64_t, Pending> pending_;  // by inode, so renames and links keep their state
  std::vector<EntryChange> unsyncedEntries_;  // oldest first
  std::vector<std::string> journal_;
};

}  // namespace engine
