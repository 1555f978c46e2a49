// Fault injection over a real file system. Data durability is tracked per inode, so a rename or a
// hard link carries a file's unsynced state along with it, as a real power loss would; entry
// durability is tracked per change until its folder is synced.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/io/io.h"
#include "engine/io/io_private.h"
#include "engine/text/text.h"

namespace engine {
namespace {

// 0 when the entry is missing.
uint64_t InodeOf(const std::string& path) {
  // lstat, not stat, so a symlink is identified by its own inode rather than its target's. Any
  // other lstat failure gives 0 too.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_ino);
}

// The slash check keeps siblings apart: for folder "/a/b", path "/a/bc" shares the prefix but has
// 'c' at index 4, so it is not under it.
bool UnderOrAt(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

// The number is compared with the running count kept by Begin, where the first operation is 1; 0
// disarms it. ClearFaults does not reset that count.
void FaultyFileSystem::FailAt(int operation, int error) {
  failAt_ = operation;
  failAtError_ = error;
}

void FaultyFileSystem::FailKind(FsOp kind, int error) { failKinds_[kind] = error; }

void FaultyFileSystem::CrashAt(int operation) { crashAt_ = operation; }

// Only the armed faults and the crashed state go. Unsynced data and entry changes stay tracked, so
// a later PowerLoss still loses them.
void FaultyFileSystem::ClearFaults() {
  failAt_ = 0;
  failAtError_ = 0;
  failKinds_.clear();
  crashAt_ = 0;
  crashed_ = false;
}

// The inode is the key and survives a rename, so only the name under it changes. A file with no
// unsynced data has no entry, and nothing happens.
void FaultyFileSystem::MoveName(uint64_t inode, const std::string& from, const std::string& to) {
  if (auto it = pending_.find(inode); it != pending_.end()) {
    it->second.paths.erase(from);
    it->second.paths.insert(to);
  }
}

// Newest first, because changes chain: after a -> b and b -> c, undoing must go c -> b, then b ->
// a. Oldest first would find nothing at b, skip that change and leave the file at b.
void FaultyFileSystem::UndoEntryChanges() {
  for (auto it = unsyncedEntries_.rbegin(); it != unsyncedEntries_.rend(); ++it) {
    const EntryChange& c = *it;
    // A later delete or rename took the entry away already; there is nothing left to move back.
    if (InodeOf(c.to) != c.inode) continue;
    if (c.isLink) {
      (void)inner_.Delete(c.to);
      // The original name still holds the data, so only the new name goes, from disk and from the
      // unsynced set.
      if (auto p = pending_.find(c.inode); p != pending_.end()) p->second.paths.erase(c.to);
      continue;
    }
    if (!inner_.Rename(c.to, c.from)) continue;
    // PowerLoss cuts files by the names in pending_, so the set must follow the file back to its
    // old name.
    MoveName(c.inode, c.to, c.from);
    // The rename destroyed the replaced file, so it is written afresh from the saved bytes. If its
    // data was never synced, it comes back empty here, because pending_ no longer tracks it.
    if (c.replaced) (void)inner_.WriteAll(c.to, c.replacedWasUnsynced ? std::string() : c.replacedBytes);
  }
  unsyncedEntries_.clear();
}

// Entry changes are undone first, so that the cut below finds each file under the name that
// survives. Clearing the crash state lets operations run again, as after a reboot; FailAt and
// FailKind faults stay armed.
void FaultyFileSystem::PowerLoss() {
  UndoEntryChanges();
  for (const auto& [inode, pending] : pending_) {
    for (const auto& path : pending.paths) {
      // The name may belong to another file by now, and truncating that one would destroy data
      // this entry does not describe. With hard links, cutting through one name empties the shared
      // inode, and repeating it changes nothing.
      if (InodeOf(path) != inode) continue;
      // The entry can only have gone away in the meantime; nothing to cut back then.
      (void)::truncate(path.c_str(), 0);
    }
  }
  pending_.clear();
  crashAt_ = 0;
  crashed_ = false;
}

// Returns 0 to go ahead or the errno to report. Callers ask before touching the inner file system,
// so an injected failure leaves the disk as it was. Refused operations are still counted and
// journaled. A crash outranks FailAt, which outranks FailKind.
int FaultyFileSystem::Begin(FsOp kind, const std::string& path, const std::string& path2) {
  ++count_;
  journal_.push_back(path2.empty() ? Format("{0} {1}", kind, path) : Format("{0} {1} -> {2}", kind, path, path2));
  if (crashed_) return EIO;
  // At or past the number, unlike FailAt, which needs an exact match. With 7 operations done,
  // CrashAt(5) crashes the 8th, while FailAt(5) no longer fires.
  if (crashAt_ > 0 && count_ >= crashAt_) {
    crashed_ = true;
    return EIO;
  }
  if (failAt_ > 0 && count_ == failAt_) return failAtError_;
  // Applies to every operation of the kind until cleared; a stored error of 0 lets them through.
  if (auto it = failKinds_.find(kind); it != failKinds_.end()) return it->second;
  return 0;
}

Status FaultyFileSystem::Injected(FsOp kind, const std::string& path, int error) const {
  return Status(Error{error, Format("Could not {0} {1}: {2} (injected{3})", kind, path, ErrnoText(error),
                                    crashed_ ? ", crashed" : "")});
}

// Call this after the write, since the write may be what creates the file and its inode.
void FaultyFileSystem::MarkWritten(const std::string& path) {
  const uint64_t inode = InodeOf(path);
  if (inode == 0) return;
  pending_[inode].paths.insert(path);
}

// Covers a folder's contents as well as a single file. An inode is dropped only when its last name
// goes: with names /d/x and /e/x, forgetting /d keeps it under /e/x.
void FaultyFileSystem::ForgetPath(const std::string& path) {
  for (auto it = pending_.begin(); it != pending_.end();) {
    std::erase_if(it->second.paths, [&](const std::string& p) { return UnderOrAt(p, path); });
    it = it->second.paths.empty() ? pending_.erase(it) : std::next(it);
  }
}

Result<std::string> FaultyFileSystem::ReadAll(const std::string& path) {
  if (int e = Begin(FsOp::ReadAll, path)) return Injected(FsOp::ReadAll, path, e).error();
  return inner_.ReadAll(path);
}

Result<std::string> FaultyFileSystem::ReadAllAtMost(const std::string& path, uint64_t maxBytes) {
  // Counted and journaled as ReadAll, so a fault on that kind hits both calls.
  if (int e = Begin(FsOp::ReadAll, path)) return Injected(FsOp::ReadAll, path, e).error();
  return inner_.ReadAllAtMost(path, maxBytes);
}

Status FaultyFileSystem::WriteAll(const std::string& path, std::string_view bytes) {
  if (int e = Begin(FsOp::WriteAll, path)) return Injected(FsOp::WriteAll, path, e);
  auto s = inner_.WriteAll(path, bytes);
  MarkWritten(path);  // even a failed write may have truncated the file
  return s;
}

bool FaultyFileSystem::Exists(const std::string& path) {
  // A bool cannot carry the error, so an injected failure reads as "no". The question still uses
  // up an operation number, as do the three below.
  if (Begin(FsOp::Exists, path)) return false;
  return inner_.Exists(path);
}

bool FaultyFileSystem::IsDirectory(const std::string& path) {
  if (Begin(FsOp::IsDirectory, path)) return false;
  return inner_.IsDirectory(path);
}

bool FaultyFileSystem::IsSymlink(const std::string& path) {
  if (Begin(FsOp::IsSymlink, path)) return false;
  return inner_.IsSymlink(path);
}

bool FaultyFileSystem::IsRegularFile(const std::string& path) {
  if (Begin(FsOp::IsRegularFile, path)) return false;
  return inner_.IsRegularFile(path);
}

Result<uint64_t> FaultyFileSystem::FileSize(const std::string& path) {
  if (int e = Begin(FsOp::FileSize, path)) return Injected(FsOp::FileSize, path, e).error();
  return inner_.FileSize(path);
}

Status FaultyFileSystem::CreateDirectories(const std::string& path, uint32_t mode) {
  if (int e = Begin(FsOp::CreateDirectories, path)) return Injected(FsOp::CreateDirectories, path, e);
  return inner_.CreateDirectories(path, mode);
}

Status FaultyFileSystem::CreateExclusive(const std::string& path, std::string_view bytes) {
  if (int e = Begin(FsOp::CreateExclusive, path)) return Injected(FsOp::CreateExclusive, path, e);
  auto s = inner_.CreateExclusive(path, bytes);
  // Unlike WriteAll, a failed call marks nothing, so a file already at this path keeps its synced
  // state.
  if (s) MarkWritten(path);
  return s;
}

// Each write is one counted operation that can fail.
class FaultyFileSystem::CountedOutputStream final : public OutputStream {
 public:
  // Keeps a reference to the file system, which must outlive the stream.
  CountedOutputStream(FaultyFileSystem& fs, std::unique_ptr<OutputStream> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
  Status Write(std::string_view bytes) override {
    if (int e = fs_.Begin(FsOp::StreamWrite, path_)) return fs_.Injected(FsOp::StreamWrite, path_, e);
    return inner_->Write(bytes);
  }
  // Not counted and not failed by injection, even after a crash.
  Status Close() override { return inner_->Close(); }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<OutputStream> inner_;
  std::string path_;
};

Result<std::unique_ptr<OutputStream>> FaultyFileSystem::CreateExclusiveStream(const std::string& path) {
  if (int e = Begin(FsOp::CreateExclusiveStream, path)) return Injected(FsOp::CreateExclusiveStream, path, e).error();
  auto inner = inner_.CreateExclusiveStream(path);
  if (!inner) return inner.error();
  // Marked once here, because the stream's own writes do not mark the file.
  MarkWritten(path);
  return std::unique_ptr<OutputStream>(std::make_unique<CountedOutputStream>(*this, std::move(*inner), path));
}

Status FaultyFileSystem::Delete(const std::string& path) {
  if (int e = Begin(FsOp::Delete, path)) return Injected(FsOp::Delete, path, e);
  auto s = inner_.Delete(path);
  // Only Rename and Link record entry changes, so a delete counts as durable at once and PowerLoss
  // does not bring the file back.
  if (s) ForgetPath(path);
  return s;
}

Status FaultyFileSystem::DeleteRecursive(const std::string& path) {
  if (int e = Begin(FsOp::DeleteRecursive, path)) return Injected(FsOp::DeleteRecursive, path, e);
  auto s = inner_.DeleteRecursive(path);
  if (s) ForgetPath(path);
  return s;
}

Status FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (int e = Begin(FsOp::Rename, from, to)) return Injected(FsOp::Rename, from, e);
  // Inodes and the old contents must be read before the rename; afterwards `to` names the moved
  // file. These reads bypass Begin and do not shift the operation count.
  const uint64_t moved = InodeOf(from);
  EntryChange change{.from = from, .to = to, .inode = moved};
  // Equal inodes mean both names are hard links to one file, so nothing is replaced.
  if (const uint64_t replaced = InodeOf(to); replaced != 0 && replaced != moved) {
    change.replaced = true;
    if (auto bytes = inner_.ReadAll(to)) change.replacedBytes = std::move(*bytes);
    change.replacedWasUnsynced = pending_.count(replaced) > 0;
  }
  auto s = inner_.Rename(from, to);
  if (!s) return s;
  ForgetPath(to);  // whatever `to` named before is unreachable under that name now
  // Must follow ForgetPath(to), which would otherwise drop the name added here.
  MoveName(moved, from, to);
  unsyncedEntries_.push_back(std::move(change));
  return s;
}

Status FaultyFileSystem::RenameDirectory(const std::string& from, const std::string& to) {
  if (int e = Begin(FsOp::RenameDirectory, from, to)) return Injected(FsOp::RenameDirectory, from, e);
  auto s = inner_.RenameDirectory(from, to);
  if (!s) return s;
  // Inodes stay the same, so only the path prefix is rewritten: moving /a to /b turns /a/x into
  // "/b" + "/x". Names outside the folder are kept.
  for (auto& [inode, pending] : pending_) {
    std::set<std::string> moved;
    for (const auto& p : pending.paths) moved.insert(UnderOrAt(p, from) ? to + p.substr(from.size()) : p);
    pending.paths = std::move(moved);
  }
  return s;
}

Status FaultyFileSystem::Link(const std::string& from, const std::string& to) {
  if (int e = Begin(FsOp::Link, from, to)) return Injected(FsOp::Link, from, e);
  auto s = inner_.Link(from, to);
  if (!s) return s;
  // Both names share this inode, so unsynced data is tracked once for the two of them.
  const uint64_t inode = InodeOf(from);
  if (auto it = pending_.find(inode); it != pending_.end()) it->second.paths.insert(to);
  unsyncedEntries_.push_back(EntryChange{.isLink = true, .from = from, .to = to, .inode = inode});
  return s;
}

Result<std::vector<std::string>> FaultyFileSystem::ListDirectories(const std::string& path) {
  if (int e = Begin(FsOp::ListDirectories, path)) return Injected(FsOp::ListDirectories, path, e).error();
  return inner_.ListDirectories(path);
}

Result<std::vector<std::string>> FaultyFileSystem::ListFiles(const std::string& path) {
  if (int e = Begin(FsOp::ListFiles, path)) return Injected(FsOp::ListFiles, path, e).error();
  return inner_.ListFiles(path);
}

Status FaultyFileSystem::Fsync(const std::string& path) {
  if (int e = Begin(FsOp::Fsync, path)) return Injected(FsOp::Fsync, path, e);
  auto s = inner_.Fsync(path);
  if (s) {
    // Syncing through one name settles the data for all hard links of the inode.
    if (auto it = pending_.find(InodeOf(path)); it != pending_.end()) pending_.erase(it);
  }
  return s;
}

Status FaultyFileSystem::FsyncDirectory(const std::string& path) {
  if (int e = Begin(FsOp::FsyncDirectory, path)) return Injected(FsOp::FsyncDirectory, path, e);
  auto s = inner_.FsyncDirectory(path);
  // The folder of the new name decides: a rename from /t/x to /d/x is settled by syncing /d, not
  // /t. Paths are compared as text, so the folder must be spelled as ParentPath gives it.
  if (s) std::erase_if(unsyncedEntries_, [&](const EntryChange& c) { return ParentPath(c.to) == path; });
  return s;
}

}  // namespace engine
