// Input streams: bytes in memory and files opened without following links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/io/io.h"
#include "engine/io/io_private.h"
#include "engine/text/text.h"

namespace engine {

Result<std::size_t> MemoryInputStream::Read(void* buffer, std::size_t size) {
  // Zero bytes means the end. The check also keeps the subtraction below from wrapping when a seek
  // went past the end.
  if (position_ >= bytes_.size()) return std::size_t{0};
  const std::size_t n = std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(position_));
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

// Any position is accepted; past the end, the next Read returns 0.
Status MemoryInputStream::Seek(uint64_t position) {
  position_ = position;
  return {};
}

// Reads from the stream's current position and accepts short reads, stopping only at a read of 0.
// Content of exactly maxBytes passes; on failure the partial content is dropped.
Result<std::string> ReadToEnd(InputStream& stream, uint64_t maxBytes, std::string_view name) {
  std::string out;
  char buffer[65536];
  for (;;) {
    // Never ask for more than one byte past the limit: that byte is what proves it was passed.
    const uint64_t room = maxBytes - std::min<uint64_t>(maxBytes, out.size()) + 1;
    // With a limit of 10 and 4 bytes held, room is 7. Getting all 7 exceeds the 6 still allowed,
    // so the check below fails the read.
    auto n = stream.Read(buffer, static_cast<std::size_t>(std::min<uint64_t>(sizeof buffer, room)));
    if (!n) return n.error();
    if (*n == 0) return out;
    // Checked before appending, so out never exceeds maxBytes and this subtraction cannot wrap.
    if (*n > maxBytes - out.size())
      return Result<std::string>::Fail(Format("Could not read {0}: larger than {1} bytes", name, maxBytes),
                                       EFBIG);
    out.append(buffer, *n);
  }
}

namespace {

// Takes the error as a parameter because callers close descriptors first, which may overwrite
// errno.
Error OpenError(int err, const std::string& path) {
  return Error{err, Format("Could not open {0}: {1}", path, ErrnoText(err))};
}

// A regular file open for reading; the descriptor is closed with the stream.
class FileInputStream final : public InputStream {
 public:
  // Takes ownership of the descriptor; the caller must not close it afterwards.
  FileInputStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FileInputStream() override { ::close(fd_); }
  FileInputStream(const FileInputStream&) = delete;
  FileInputStream& operator=(const FileInputStream&) = delete;

  // A read interrupted by a signal is retried. It may return fewer bytes than asked for, and 0 at
  // the end of the file.
  Result<std::size_t> Read(void* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) {
        position_ += static_cast<uint64_t>(n);
        return static_cast<std::size_t>(n);
      }
      if (errno != EINTR) return Error{errno, Format("Could not read {0}: {1}", path_, ErrnoText(errno))};
    }
  }
  Status Seek(uint64_t position) override {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
      return Status(Error{errno, Format("Could not seek in {0}: {1}", path_, ErrnoText(errno))});
    // Updated only once the seek succeeded, so a failed one leaves Position unchanged.
    position_ = position;
    return {};
  }
  uint64_t Position() const override { return position_; }
  // Asks the system on each call, so a file that has grown reports its new size.
  Result<uint64_t> Length() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
      return Error{errno, Format("Could not stat {0}: {1}", path_, ErrnoText(errno))};
    return static_cast<uint64_t>(st.st_size);
  }

 private:
  int fd_;
  std::string path_;
  uint64_t position_ = 0;
};

}  // namespace

// Walks down one folder at a time, opening each segment relative to its parent's descriptor, so no
// link below the root is followed even if folders are swapped meanwhile. The joined path serves
// for the initial check and for messages.
Result<std::unique_ptr<InputStream>> PosixFileSystem::OpenUnder(const std::string& root,
                                                                std::string_view relative) {
  auto joined = JoinUnder(root, relative);
  if (!joined) return joined.error();
  const std::string& path = *joined;
  std::vector<std::string> segments;
  for (std::size_t start = 0; start <= relative.size();) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view seg = relative.substr(start, end - start);
    // Empty and "." segments are dropped: "a//b/./c" gives a, b, c.
    if (!seg.empty() && seg != ".") segments.emplace_back(seg);
    start = end + 1;
  }
  // The root is opened without O_NOFOLLOW, so it may itself be a link.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return OpenError(errno, path);
  // Stops before the last segment, which is the file. Only the current folder's descriptor is
  // held; each parent is closed once its child has been opened.
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    const int next = ::openat(fd, segments[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    ::close(fd);
    // A link where a folder should be is refused as "not a folder", whatever it points at.
    if (next < 0) return OpenError(err == ELOOP ? ENOTDIR : err, path);
    fd = next;
  }
  // O_NONBLOCK keeps the open from hanging on a FIFO with no writer, which the type check below
  // then refuses.
  const int file = ::openat(fd, segments.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const int err = errno;
  ::close(fd);
  if (file < 0) return OpenError(err, path);
  struct stat st {};
  // Checks the open descriptor, not the path, so the file tested is the one that will be read.
  if (::fstat(file, &st) != 0) {
    const int statErr = errno;
    ::close(file);
    return OpenError(statErr, path);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(file);
    return Error{EINVAL, Format("Could not open {0}: not a regular file", path)};
  }
  return std::unique_ptr<InputStream>(std::make_unique<FileInputStream>(file, path));
}

Result<std::unique_ptr<InputStream>> FaultyFileSystem::OpenUnder(const std::string& root,
                                                                 std::string_view relative) {
  // Joined only for the journal and the error text; the inner file system gets root and relative
  // separately and does its own checks.
  const std::string path = root + "/" + std::string(relative);
  if (int e = Begin(FsOp::OpenUnder, path)) return Injected(FsOp::OpenUnder, path, e).error();
  return inner_.OpenUnder(root, relative);
}

}  // namespace engine
