#include "engine/io/io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/io/io_private.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Helpers] ----------------------------------------------------------------------------------

std::string ErrnoText(int err) {
  if (const char* d = ::strerrordesc_np(err)) return d;
  return Format("error {0}", err);
}

namespace {

// Decodes one UTF-8 sequence at s[i]; a malformed byte stands for itself so the order stays total.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return b0;
  }
  char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

// Sort key of one code point under UTF-16 unit order: supplementary characters (surrogate pairs)
// sort between U+D7FF and U+E000.
uint32_t OrdinalKey(char32_t cp) {
  if (cp >= 0xE000 && cp <= 0xFFFF) return static_cast<uint32_t>(cp) + 0x200000;
  return static_cast<uint32_t>(cp);
}

void PutUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string FromUtf16(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  std::size_t i = 0;
  for (; i + 1 < b.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      const char32_t u2 = unit(i + 2);
      if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
        PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
        i += 2;
        continue;
      }
    }
    PutUtf8(out, u);  // lone surrogates become U+FFFD
  }
  if (i < b.size()) PutUtf8(out, 0xFFFD);
  return out;
}

std::string FromUtf32(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  std::size_t i = 0;
  for (; i + 3 < b.size(); i += 4) {
    char32_t cp = 0;
    for (int k = 0; k < 4; ++k) {
      const auto byte = static_cast<unsigned char>(b[i + static_cast<std::size_t>(bigEndian ? k : 3 - k)]);
      cp = (cp << 8) | byte;
    }
    PutUtf8(out, cp);
  }
  if (i < b.size()) PutUtf8(out, 0xFFFD);
  return out;
}

bool HasPrefix(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

bool OrdinalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const uint32_t ka = OrdinalKey(NextCodePoint(a, i));
    const uint32_t kb = OrdinalKey(NextCodePoint(b, j));
    if (ka != kb) return ka < kb;
  }
  return i == a.size() && j < b.size();
}

void SortOrdinal(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) { return OrdinalLess(x, y); });
}

std::string ParentPath(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return ParentPath(std::string_view(buf, static_cast<std::size_t>(n)));
}

// ---- [FileSystem] -------------------------------------------------------------------------------

Result<std::string> FileSystem::ReadText(const std::string& path) {
  auto bytes = ReadAll(path);
  if (!bytes) return bytes;
  std::string_view b = *bytes;
  using namespace std::string_view_literals;
  if (HasPrefix(b, "\xEF\xBB\xBF"sv)) return std::string(b.substr(3));
  if (HasPrefix(b, "\xFF\xFE\x00\x00"sv)) return FromUtf32(b.substr(4), false);
  if (HasPrefix(b, "\x00\x00\xFE\xFF"sv)) return FromUtf32(b.substr(4), true);
  if (HasPrefix(b, "\xFF\xFE"sv)) return FromUtf16(b.substr(2), false);
  if (HasPrefix(b, "\xFE\xFF"sv)) return FromUtf16(b.substr(2), true);
  return bytes;
}

Result<std::string> FileSystem::JoinUnder(std::string_view root, std::string_view relative) {
  auto refuse = [&](std::string_view why) {
    return Result<std::string>::Fail(Format("Unsafe path \"{0}\": {1}", relative, why), EINVAL);
  };
  if (relative.empty()) return refuse("empty");
  if (relative.find('\0') != std::string_view::npos) return refuse("contains a NUL");
  if (relative.find('\\') != std::string_view::npos) return refuse("contains a backslash");
  if (relative.front() == '/') return refuse("absolute");
  if (relative.size() >= 2 && relative[1] == ':' &&
      ((relative[0] >= 'A' && relative[0] <= 'Z') || (relative[0] >= 'a' && relative[0] <= 'z')))
    return refuse("starts with a drive letter");
  std::string out(root);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  bool any = false;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view seg = relative.substr(start, end - start);
    start = end + 1;
    if (seg.empty() || seg == ".") continue;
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
  static PosixFileSystem fs;
  return fs;
}
FileSystem* g_current = nullptr;
AppFolders g_folders;
}  // namespace

FileSystem& FileSystem::Current() { return g_current ? *g_current : RealFileSystem(); }
void FileSystem::SetCurrent(FileSystem* fileSystem) { g_current = fileSystem; }

ScopedFileSystem::ScopedFileSystem(FileSystem& fileSystem) : previous_(g_current) { g_current = &fileSystem; }
ScopedFileSystem::~ScopedFileSystem() { g_current = previous_; }

// ---- [Atomic replace] ---------------------------------------------------------------------------

Status ReplaceAtomically(FileSystem& fs, const std::string& path, std::string_view bytes, bool keepBackup,
                         ReplaceStep* failedStep) {
  auto fail = [&](ReplaceStep step, const Error& e) {
    if (failedStep) *failedStep = step;
    return Status(Error{e.code, Format("Could not replace {0} at step {1}: {2}", path, step, e.message)});
  };
  const std::string tmp = path + ".tmp";

  if (auto s = fs.WriteAll(tmp, bytes); !s) {
    fs.Delete(tmp);
    return fail(ReplaceStep::WriteTemp, s.error());
  }
  if (auto s = fs.Fsync(tmp); !s) {
    fs.Delete(tmp);
    return fail(ReplaceStep::SyncTemp, s.error());
  }

  if (keepBackup && fs.Exists(path)) {
    const std::string bakTmp = path + ".bak.tmp";
    fs.Delete(bakTmp);  // left over by an interrupted replace
    // A hard link makes the backup without a window where the old data exists under no name.
    if (!fs.Link(path, bakTmp)) {
      auto old = fs.ReadAll(path);
      Status copied = old ? fs.WriteAll(bakTmp, *old) : Status(old.error());
      if (copied) copied = fs.Fsync(bakTmp);
      if (!copied) {
        fs.Delete(bakTmp);
        fs.Delete(tmp);
        return fail(ReplaceStep::CopyBackup, copied.error());
      }
    }
    if (auto s = fs.Rename(bakTmp, path + ".bak"); !s) {
      fs.Delete(bakTmp);
      fs.Delete(tmp);
      return fail(ReplaceStep::RenameBackup, s.error());
    }
  }

  // The commit: one rename, so the main name always points at a complete file.
  if (auto s = fs.Rename(tmp, path); !s) {
    fs.Delete(tmp);
    return fail(ReplaceStep::Commit, s.error());
  }
  if (auto s = fs.FsyncDirectory(ParentPath(path)); !s) return fail(ReplaceStep::SyncFolder, s.error());
  if (failedStep) *failedStep = ReplaceStep::None;
  return {};
}

Status ReplaceAtomically(const std::string& path, std::string_view bytes, bool keepBackup, ReplaceStep* failedStep) {
  return ReplaceAtomically(FileSystem::Current(), path, bytes, keepBackup, failedStep);
}

// ---- [App folders] ------------------------------------------------------------------------------

Result<std::string> ResolveDataRoot(std::string_view dataDir) {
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
  if (::access(f.root.c_str(), W_OK | X_OK) != 0) {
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

const AppFolders& CurrentAppFolders() { return g_folders; }
void SetAppFolders(AppFolders folders) { g_folders = std::move(folders); }

}  // namespace engine
