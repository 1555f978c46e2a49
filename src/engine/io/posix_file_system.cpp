// The real file system: direct POSIX calls, no shell, no following of links where that could make a
// delete or a write land outside the intended tree.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/io/io.h"
#include "engine/io/io_private.h"
#include "engine/text/text.h"

namespace engine {
namespace {

// Takes the error as an argument so that errno is read at the call, before any formatting can
// change it.
Error Sys(int err, std::string_view what, const std::string& path) {
  return Error{err, Format("Could not {0} {1}: {2}", what, path, ErrnoText(err))};
}

Error Sys2(int err, std::string_view what, const std::string& from, const std::string& to) {
  return Error{err, Format("Could not {0} {1} to {2}: {3}", what, from, to, ErrnoText(err))};
}

// Writes everything, riding out short writes and signals. Returns errno or 0.
int WriteFully(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A signal arrived before any byte was taken, so the same range is tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    // With 100 bytes to write and 60 accepted, the next round sends the remaining 40 from offset
    // 60.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Owns one descriptor and closes it on every way out; a negative value from a failed open is held
// but never closed.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same number twice, and by then that number may belong to another open
  // file.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // close(2) can report a delayed write error; callers that wrote must see it.
  int Close() {
    // Cleared before closing so the destructor does not close it again.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Opens `path` for writing and writes bytes; `flags` adds O_TRUNC or O_EXCL.
Status WriteFile(const std::string& path, std::string_view bytes, int flags, std::string_view what) {
  // O_NOFOLLOW guards only the last path component; links in the folders above are followed. Mode
  // 0600 applies only to a file created here. A failure after the open leaves a partial file,
  // which the caller has to remove, as ReplaceAtomically does with its scratch file.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, 0600));
  if (fd.get() < 0) return Sys(errno, what, path);
  if (const int err = WriteFully(fd.get(), bytes)) return Sys(err, what, path);
  if (const int err = fd.Close()) return Sys(err, what, path);
  return {};
}

// Removes the entry `name` of the folder open as parentFd, descending into real folders only.
int RemoveTreeAt(int parentFd, const char* name) {
  // Opening with O_NOFOLLOW tests and enters the folder in one step, so an entry swapped for a
  // link in between is not entered. The outermost call passes a whole path with AT_FDCWD; deeper
  // ones pass a single name relative to the open parent.
  const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A file, or a link (to anything): remove the entry itself.
    if (errno == ENOTDIR || errno == ELOOP) return ::unlinkat(parentFd, name, 0) == 0 ? 0 : errno;
    // An entry that is already gone is the wanted result, so it counts as success.
    return errno == ENOENT ? 0 : errno;
  }
  DIR* dir = ::fdopendir(fd);
  // On success the DIR owns fd and closedir releases it; only this failure path closes it by hand.
  // Until closedir, fd stays usable for the calls below.
  if (!dir) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  // Names are collected before anything is removed, because POSIX leaves open what readdir returns
  // for entries deleted during the walk.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  int result = 0;
  for (const auto& n : names) {
    // Looks at the entry itself, so a link to a folder is unlinked and its target left alone.
    struct stat st {};
    if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      result = errno;
      break;
    }
    const int err = S_ISDIR(st.st_mode) ? RemoveTreeAt(fd, n.c_str()) : (::unlinkat(fd, n.c_str(), 0) == 0 ? 0 : errno);
    // ENOENT means something else removed the entry first, which is no reason to stop.
    if (err != 0 && err != ENOENT) {
      result = err;
      break;
    }
  }
  ::closedir(dir);
  if (result != 0) return result;
  // Reads as (removed or already missing) ? 0 : errno. The folder must be empty by now, which is
  // why an earlier error returns before this.
  return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
}

enum class ListWhat { Directories, Files };

Result<std::vector<std::string>> List(const std::string& path, ListWhat what) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return Sys(errno, "list", path);
  const int dfd = ::dirfd(dir);
  std::vector<std::string> out;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    // Flag 0 follows links: a link to a folder counts as a folder, while a dangling link fails the
    // stat and is listed with the files.
    const bool isDir = ::fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    if (isDir == (what == ListWhat::Directories)) out.emplace_back(e->d_name);
  }
  ::closedir(dir);
  // readdir gives no useful order; sorting makes listings repeatable.
  SortOrdinal(out);
  return out;
}

}  // namespace

Result<std::string> PosixFileSystem::ReadAll(const std::string& path) {
  return ReadAllAtMost(path, std::numeric_limits<uint64_t>::max());
}

Result<std::string> PosixFileSystem::ReadAllAtMost(const std::string& path, uint64_t maxBytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Sys(errno, "read", path);
  std::string out;
  struct stat st {};
  // Opening a folder read-only succeeds, so it is refused here rather than at the first read.
  if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) return Sys(EISDIR, "read", path);
  // The size is only a hint: it can change, and is 0 for many /proc files, so the loop reads to
  // the end regardless. If fstat failed, st is still zeroed and nothing is reserved.
  if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) <= maxBytes) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Sys(errno, "read", path);
    }
    if (n == 0) break;
    // out never exceeds maxBytes, so the subtraction cannot wrap, while adding n to the size
    // could. With a limit of 10 and 8 bytes held, 2 more are accepted and 3 are refused.
    if (static_cast<uint64_t>(n) > maxBytes - out.size())
      return Result<std::string>::Fail(Format("Could not read {0}: larger than {1} bytes", path, maxBytes), EFBIG);
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

Status PosixFileSystem::WriteAll(const std::string& path, std::string_view bytes) {
  return WriteFile(path, bytes, O_TRUNC, "write");
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat st {};
  // Every stat failure reads as false, so a dangling link or an entry in a folder that may not be
  // searched also looks absent.
  return ::stat(path.c_str(), &st) == 0;
}

bool PosixFileSystem::IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::IsSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool PosixFileSystem::IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Result<uint64_t> PosixFileSystem::FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Sys(errno, "measure", path);
  // The st_size of a folder says nothing about its contents.
  if (S_ISDIR(st.st_mode)) return Sys(EISDIR, "measure", path);
  return static_cast<uint64_t>(st.st_size);
}

Status PosixFileSystem::CreateDirectories(const std::string& path, uint32_t mode) {
  if (path.empty()) return Sys(ENOENT, "create folder", path);
  std::size_t pos = 0;
  for (;;) {
    // Searching from pos + 1 steps over a leading slash: "/a/b" creates "/a", then "/a/b" once no
    // further slash is found.
    pos = path.find('/', pos + 1);
    const std::string part = path.substr(0, pos);
    if (!part.empty() && ::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0) {
      // mkdir is tried first and the entry examined only on failure, so another process creating
      // the same folder meanwhile does no harm. The stat follows links, so a link to a folder is
      // accepted.
      const int err = errno;
      struct stat st {};
      if (err != EEXIST) return Sys(err, "create folder", part);
      if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Sys(ENOTDIR, "create folder", part);
    }
    if (pos == std::string::npos) break;
  }
  return {};
}

Status PosixFileSystem::CreateExclusive(const std::string& path, std::string_view bytes) {
  return WriteFile(path, bytes, O_EXCL, "create");
}

namespace {

// fd_ is -1 once closed: Write then fails with EBADF, and a further Close succeeds without doing
// anything.
class FileOutputStream final : public OutputStream {
 public:
  FileOutputStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FileOutputStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;

  Status Write(std::string_view bytes) override {
    if (fd_ < 0) return Sys(EBADF, "write", path_);
    if (const int err = WriteFully(fd_, bytes)) return Sys(err, "write", path_);
    return {};
  }
  Status Close() override {
    if (fd_ < 0) return {};
    const int fd = fd_;
    // Cleared first because Linux releases the descriptor even when close reports an error; a
    // second close could hit another file.
    fd_ = -1;
    if (::close(fd) != 0) return Sys(errno, "write", path_);
    return {};
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

Result<std::unique_ptr<OutputStream>> PosixFileSystem::CreateExclusiveStream(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Sys(errno, "create", path);
  return std::unique_ptr<OutputStream>(std::make_unique<FileOutputStream>(fd, path));
}

Status PosixFileSystem::Delete(const std::string& path) {
  // unlink removes a link itself, not its target, and fails on a folder.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Sys(errno, "delete", path);
  return {};
}

Status PosixFileSystem::DeleteRecursive(const std::string& path) {
  // RemoveTreeAt would take the ENOENT for an empty path as "already gone" and report success,
  // hiding the caller's mistake.
  if (path.empty()) return Sys(ENOENT, "delete", path);
  if (const int err = RemoveTreeAt(AT_FDCWD, path.c_str())) return Sys(err, "delete", path);
  return {};
}

Status PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Sys2(errno, "rename", from, to);
  return {};
}

Status PosixFileSystem::RenameDirectory(const std::string& from, const std::string& to) {
  struct stat st {};
  // lstat makes a link to a folder fail with ENOTDIR instead of moving the link.
  if (::lstat(from.c_str(), &st) != 0) return Sys2(errno, "move folder", from, to);
  if (!S_ISDIR(st.st_mode)) return Sys2(ENOTDIR, "move folder", from, to);
  // rename(2) would silently replace an empty folder at `to`; refuse instead.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // File systems without the flag: the check and the move are not one step there, which is the
    // best such a file system allows.
    if (::lstat(to.c_str(), &st) == 0) return Sys2(EEXIST, "move folder", from, to);
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    err = errno;
  }
  return Sys2(err, "move folder", from, to);
}

Status PosixFileSystem::Link(const std::string& from, const std::string& to) {
  // Both names share one file afterwards, so an in-place write would show under both.
  // ReplaceAtomically keeps its backup intact by bringing new content in through a rename.
  if (::link(from.c_str(), to.c_str()) != 0) return Sys2(errno, "link", from, to);
  return {};
}

Result<std::vector<std::string>> PosixFileSystem::ListDirectories(const std::string& path) {
  return List(path, ListWhat::Directories);
}

Result<std::vector<std::string>> PosixFileSystem::ListFiles(const std::string& path) {
  return List(path, ListWhat::Files);
}

Status PosixFileSystem::Fsync(const std::string& path) {
  // A read-only descriptor is enough: fsync flushes the file's data whichever descriptor wrote it.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Sys(errno, "sync", path);
  if (::fsync(fd.get()) != 0) return Sys(errno, "sync", path);
  return {};
}

Status PosixFileSystem::FsyncDirectory(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return Sys(errno, "sync folder", path);
  // EINVAL means this file system cannot sync a folder, so it counts as success; otherwise every
  // replace there would end in a SyncFolder failure.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return Sys(errno, "sync folder", path);
  return {};
}

}  // namespace engine
