/*
 * Installs a package in two phases. The first only reads: it indexes the archive's names, reads
 * the manifest, and matches declared files against the index until each side accounts for the
 * other. The second writes to a staging folder, checks the script, and renames the folder into
 * place. Failures in the first phase return at once, while those in the second are carried in one
 * status so that the cleanup still runs.
 */
#include "mods/content/vantrelo_content_archive.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/crypto/crypto.h"
#include "engine/text/text.h"
#include "mods/content/android_content_mods.h"

namespace {

using Installed = engine::Result<std::string>;

// Compares byte ranges directly, so the result does not depend on the locale, and every byte of a
// non-ASCII UTF-8 character is refused.
bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Folds ASCII letters only. That is enough for index keys, since names pass ValidPath, and so are
// pure ASCII, before they are stored.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return Lower(a) == Lower(b);
}

engine::Status Refuse(const char* message) {
  return engine::Status::Fail(message);
}

struct Entry {
  std::string name;  // as stored
  // Position in the reader's entry list, which is what OpenEntry takes.
  std::size_t index = 0;
  // The size recorded in the archive, compared later with the size the manifest declares.
  uint64_t size = 0;
};

// Unpacks one declared file into `destination`, counting and hashing what is read.
engine::Status Unpack(engine::ZipReader& zip, const Entry& entry, const std::string& destination,
                      uint64_t size, const std::string& sha256, std::vector<char>& buffer,
                      std::string* keep) {
  engine::FileSystem& fs = engine::FileSystem::Current();
  auto stream = zip.OpenEntry(entry.index);
  if (!stream) return stream.error();
  auto out = fs.CreateExclusiveStream(destination);
  if (!out) return out.error();
  engine::Sha256 digest;
  uint64_t count = 0;
  for (;;) {
    auto n = stream->Read(buffer.data(), buffer.size());
    if (!n) return n.error();
    if (*n == 0) break;
    count += *n;
    // Tested before the chunk is hashed or written, so no more than `size` bytes reach the disk,
    // however far the entry expands.
    if (count > size) return Refuse("File exceeds declared size");
    const std::string_view chunk(buffer.data(), *n);
    digest.Update(chunk);
    if (keep) keep->append(chunk);
    if (engine::Status written = (*out)->Write(chunk); !written) return written;
  }
  // The close result counts too, since buffered data may fail to reach the disk only at this
  // point.
  if (engine::Status closed = (*out)->Close(); !closed) return closed;
  // The count catches files that end early. Letter case is ignored because ValidHash accepts
  // digests in either case. On a mismatch the file stays where it is; Install deletes the whole
  // staging folder.
  if (count != size || !SameIgnoringCase(digest.FinishHex(), sha256)) return Refuse("Content hash mismatch");
  return {};
}

}  // namespace

// The id becomes a folder name under the mods folder. Requiring a letter or digit first rules out
// "." and "..", and also keeps ids from matching the installer's own ".import-" folders.
bool VantreloContentArchive::ValidId(std::string_view text) {
  if (text.empty() || text.size() > 64 || !IsAsciiLetterOrDigit(text.front())) return false;
  for (char c : text)
    if (!IsAsciiLetterOrDigit(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

bool VantreloContentArchive::ValidPath(std::string_view text) {
  if (text.empty() || text.size() > 240 || text.front() == '/' || text.find('\\') != std::string_view::npos)
    return false;
  int segments = 0;
  for (std::size_t start = 0;;) {
    const std::size_t slash = text.find('/', start);
    const std::string_view seg =
        text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // An empty segment fails ValidId, which refuses "a//b" and a trailing slash as in "a/". The
    // counter is raised before the comparison, so a ninth segment is refused.
    if (++segments > 8 || seg == "." || seg == ".." || !ValidId(seg)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool VantreloContentArchive::ValidHash(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// `index` must be a valid position in the archive's entry list. Install compares two of the
// failure messages below word for word, so they must change together.
engine::Result<std::string> VantreloContentArchive::ReadSmall(engine::ZipReader& zip, std::size_t index,
                                                              uint64_t max) {
  const uint64_t recorded = zip.entries()[index].size;
  if (recorded < 1 || recorded > max) return Installed::Fail("Invalid manifest size");
  auto entry = zip.OpenEntry(index);
  if (!entry) return entry.error();
  std::string bytes;
  char chunk[4096];
  for (;;) {
    auto n = entry->Read(chunk, sizeof chunk);
    if (!n) return n.error();
    if (*n == 0) return bytes;
    // Checked before appending, so the result never grows past `max` even when the recorded size
    // is smaller than the real content: with a limit of 65536, 65000 bytes held and 600 more read
    // are refused.
    if (bytes.size() + *n > max) return Installed::Fail("Manifest too large");
    bytes.append(chunk, *n);
  }
}

engine::Result<std::string> VantreloContentArchive::Install(engine::InputStream* stream,
                                                            const std::string& modsRoot) {
  // 1. The archive as a whole.
  std::optional<uint64_t> length;
  // A null stream or a failed length query leaves `length` empty, and the next test then stops
  // before it touches the stream.
  if (stream)
    if (auto l = stream->Length()) length = *l;
  if (!length || *length < 1 || *length > MaxArchive || !stream->Seek(0))
    return Installed::Fail("Invalid archive size");
  // 2, 3. Opened and counted before any entry is read.
  auto opened = engine::ZipReader::Open(*stream);
  if (!opened) return opened.error();
  // Refers into `opened`, which therefore has to live until the last file is unpacked.
  engine::ZipReader& zip = **opened;
  const auto& entries = zip.entries();
  if (entries.size() > MaxEntries) return Installed::Fail("Too many archive entries");

  // 4. Names, indexed without regard to case. A link or special file could only be written as
  // something other than a plain file, so it is refused with the bad names.
  std::map<std::string, Entry> index;  // by lower-case name
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const engine::ZipReader::Entry& e = entries[i];
    if (!e.name.empty() && e.name.back() == '/') {
      // The trailing slash is removed first because ValidPath would see an empty last segment.
      // Directories are checked but not indexed, so they do not count as undeclared files later.
      if (!ValidPath(std::string_view(e.name).substr(0, e.name.size() - 1)) || e.isLink || e.isSpecial)
        return Installed::Fail("Invalid directory");
      continue;
    }
    if (!ValidPath(e.name) || e.isLink || e.isSpecial ||
        !index.emplace(Lower(e.name), Entry{e.name, i, e.size}).second)
      return Installed::Fail("Invalid or duplicate path");
  }
  // Looks up by lower-case key but insists on the stored spelling, so an archive holding
  // "Main.lua" does not satisfy a request for "main.lua".
  auto exactly = [&](std::string_view name) -> const Entry* {
    auto it = index.find(Lower(name));
    return it != index.end() && it->second.name == name ? &it->second : nullptr;
  };

  // 5, 6. The manifest.
  const Entry* manifestEntry = exactly("manifest.json");
  if (!manifestEntry) return Installed::Fail("Missing manifest");
  auto manifestBytes = ReadSmall(zip, manifestEntry->index, MaxManifest);
  if (!manifestBytes) {
    const std::string& m = manifestBytes.error().message;
    // The two size failures pass through as they are; every other failure gets the "Invalid
    // manifest: " prefix.
    if (m == "Invalid manifest size" || m == "Manifest too large") return manifestBytes.error();
    return Installed::Fail("Invalid manifest: " + m);
  }
  auto text = engine::DecodeUtf8Strict(*manifestBytes);
  if (!text) return Installed::Fail("Invalid manifest: " + text.error().message);
  auto read = AndroidContentMods::ReadManifest(*text);
  if (!read) return Installed::Fail("Invalid manifest: " + read.error().message);

  // 7. A content manifest.
  const auto& manifest = *read;
  if (!manifest || manifest->api != 3 || manifest->kind != "content" || !manifest->id ||
      !ValidId(*manifest->id) || !manifest->files || manifest->files->empty() ||
      manifest->files->size() > MaxFiles)
    return Installed::Fail("Invalid content manifest");
  const std::string id = *manifest->id;

  // 8. Each declared file, bounded by the declared total before anything is unpacked.
  struct Declared {
    // Holds values already checked, so later steps need not test optionals again. `entry` points
    // into `index`, whose map nodes stay put as long as nothing is erased.
    std::string path, sha256;
    uint64_t size = 0;
    const Entry* entry = nullptr;
  };
  std::vector<Declared> declared;
  // Distinct paths make the later count conclusive: each declared path is in the index, so an
  // index exactly one larger than the list can hold only the manifest besides.
  std::set<std::string> seen;  // lower-case paths
  uint64_t total = 0;
  bool declaresScript = false;
  for (const auto& f : *manifest->files) {
    if (!f || !f->path || !ValidPath(*f->path) || SameIgnoringCase(*f->path, "manifest.json") ||
        !seen.insert(Lower(*f->path)).second || f->size < 1 || static_cast<uint64_t>(f->size) > MaxFile ||
        !f->sha256 || !ValidHash(*f->sha256))
      return Installed::Fail("Invalid file declaration");
    const Entry* entry = exactly(*f->path);
    if (!entry || entry->size != static_cast<uint64_t>(f->size))
      return Installed::Fail("Missing file or size mismatch");
    total += static_cast<uint64_t>(f->size);
    // Reaching the limit is allowed: two files of 67108864 bytes make exactly 134217728 and pass,
    // and one more byte is refused.
    if (total > MaxTotal) return Installed::Fail("Content too large");
    declaresScript = declaresScript || *f->path == "main.lua";
    declared.push_back({*f->path, *f->sha256, static_cast<uint64_t>(f->size), entry});
  }
  // 9. Nothing but the manifest and the declared files.
  if (!exactly("main.lua") || !declaresScript || index.size() != declared.size() + 1)
    return Installed::Fail("Missing script or unexpected file");

  // 10. Where it goes. A root that is a link would send the files elsewhere.
  engine::FileSystem& fs = engine::FileSystem::Current();
  if (fs.IsSymlink(modsRoot))
    return Installed::Fail(engine::Format("Could not use {0}: it is a symbolic link", modsRoot), ELOOP);
  if (engine::Status made = fs.CreateDirectories(modsRoot); !made) return made.error();
  const std::string target = modsRoot + "/" + id;
  // The link test is separate so that a link under this name also refuses the install, wherever it
  // points.
  if (fs.Exists(target) || fs.IsSymlink(target)) return Installed::Fail("Mod ID already installed", EEXIST);

  // 11 to 15. Unpacked into a private folder, then moved into place in one step; the private
  // folder never stays behind.
  const std::string staging = modsRoot + "/.import-" + engine::RandomHex32();
  // From here on, failures go into `done` and each later step runs only while it holds. An early
  // return would skip the deletion below.
  engine::Status done = fs.CreateDirectories(staging, 0700);
  // Writes the bytes exactly as read. The loop below does not cover this file, because
  // declarations may not name it.
  if (done) done = fs.CreateExclusive(staging + "/manifest.json", *manifestBytes);
  std::vector<char> buffer(65536);
  std::string script;
  bool scriptTooLong = false;
  for (std::size_t i = 0; done && i < declared.size(); ++i) {
    const Declared& d = declared[i];
    const std::string destination = staging + "/" + d.path;
    if (d.path.find('/') != std::string::npos)
      done = fs.CreateDirectories(engine::ParentPath(destination), 0700);
    const bool isScript = d.path == "main.lua";
    // An oversized script is still unpacked and hashed but not collected in memory; it is refused
    // after the loop.
    if (isScript) scriptTooLong = d.size > MaxManifest;
    if (done)
      done = Unpack(zip, *d.entry, destination, d.size, d.sha256, buffer,
                    isScript && !scriptTooLong ? &script : nullptr);
  }
  if (done) {
    if (scriptTooLong) {
      done = Refuse("Invalid script");
    } else if (auto decoded = engine::DecodeUtf8Strict(script); !decoded) {
      done = decoded.error();
    } else if (decoded->find('\0') != std::string::npos) {
      done = Refuse("Invalid script");
    }
  }
  // The target name first appears here, after all checks have passed, so a partly unpacked package
  // is never visible under its id.
  if (done) done = fs.RenameDirectory(staging, target);
  // After a successful rename there is nothing left to delete. The result of the deletion is
  // ignored so that the caller gets the original failure.
  if (fs.Exists(staging) || fs.IsSymlink(staging)) (void)fs.DeleteRecursive(staging);
  if (!done) return done.error();
  return id;
}
