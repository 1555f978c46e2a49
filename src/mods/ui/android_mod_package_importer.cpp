/*
 * Unpacks a mod archive into the mods folder, or refuses it with a message. Install works in
 * stages: it bounds the archive's size and entry count, reads two files into memory through Read,
 * checks names, manifest and script, and only then touches the folder. A refusal in those earlier
 * stages therefore leaves nothing on disk. The files are written to a staging folder that is
 * renamed to the mod's id, and on success that id is the result.
 */
#include "mods/ui/android_mod_package_importer.h"

#include <optional>
#include <vector>

#include "engine/crypto/crypto.h"
#include "engine/text/text.h"
#include "mods/lua/android_mod_hooks.h"
#include "mods/lua/lua_mod_manifest.h"

namespace {

using Installed = engine::Result<std::string>;

Installed Refuse(const char* message) {
  return Installed::Fail(message);
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// The first character must be a letter or digit, so "." and ".." are no ids, and neither is a
// staging folder's name. Slashes are refused as well, which keeps an id to one path component:
// "my.mod-2" passes, ".mod" does not.
bool AndroidModPackageImporter::ValidId(std::string_view text) {
  if (text.empty() || text.size() > 64 || !IsAsciiLetterOrDigit(text.front())) return false;
  for (char c : text)
    if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '.' && c != '_') return false;
  return true;
}

engine::Result<std::string> AndroidModPackageImporter::Read(engine::ZipReader& zip, std::size_t index) {
  // The declared size gives an early refusal; the count in the loop decides, since the unpacked
  // bytes may differ from it.
  if (zip.entries()[index].size > FileLimit) return Installed::Fail("Package file is too large");
  auto entry = zip.OpenEntry(index);
  if (!entry) return entry.error();
  std::string bytes;
  char chunk[4096];
  for (;;) {
    auto n = entry->Read(chunk, sizeof chunk);
    if (!n) return n.error();
    if (*n == 0) return bytes;
    if (bytes.size() + *n > FileLimit) return Installed::Fail("Package file is too large");
    bytes.append(chunk, *n);
  }
}

engine::Result<std::string> AndroidModPackageImporter::Install(engine::InputStream* stream,
                                                               const std::string& modsFolder) {
  // 1. The archive as a whole.
  std::optional<uint64_t> length;
  if (stream) {
    if (auto l = stream->Length()) length = *l;
  }
  // A null stream has no length, so the test ends before Seek is called on it. Seek goes back to
  // the start, wherever the caller left the stream.
  if (!length || *length > ZipLimit || !stream->Seek(0))
    return Refuse("ZIP must be readable and no larger than 1 MiB");
  auto opened = engine::ZipReader::Open(*stream);
  if (!opened) return opened.error();
  engine::ZipReader& zip = **opened;
  const auto& entries = zip.entries();
  // 2. Counted before any entry is read.
  if (entries.size() > MaxEntries) return Refuse("Unexpected files in package");

  // 3. Each entry's name, then its bytes.
  std::optional<std::string> declaredFolder;  // from a directory entry
  // Needed beside filesFolder, where an empty optional already means that the files lie at the
  // root.
  bool sawFile = false;
  std::optional<std::string> filesFolder;  // none: at the root
  std::optional<std::string> manifestBytes, scriptBytes;
  bool sawDirectory = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const engine::ZipReader::Entry& e = entries[i];
    const std::string& name = e.name;
    // Links and special files could only be written as something other than a file.
    if (name.empty() || name.find('\\') != std::string::npos || name.front() == '/' || e.isLink ||
        e.isSpecial)
      return Refuse("Invalid archive path");
    // A directory entry such as "pack/" gives the folder "pack". ValidId refuses the slash inside
    // "a/b/", so nested folders fail here, and so does a second directory entry.
    if (name.back() == '/') {
      const std::string folder = name.substr(0, name.size() - 1);
      if (!ValidId(folder) || sawDirectory) return Refuse("Invalid package directory");
      sawDirectory = true;
      declaredFolder = folder;
      continue;
    }
    // "pack/main.lua" splits into two parts; "a/b/main.lua" gives three and is refused below. The
    // views point into the entry's name, which outlives them.
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
      const std::size_t slash = name.find('/', start);
      parts.push_back(std::string_view(name).substr(
          start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (parts.size() > 2 || (parts.size() == 2 && !ValidId(parts[0]))) return Refuse("Invalid archive path");
    std::optional<std::string> folder;
    if (parts.size() == 2) folder = std::string(parts[0]);
    if (!sawFile) {
      sawFile = true;
      filesFolder = folder;
    } else if (folder != filesFolder) {
      return Refuse("Files must share one package directory");
    }
    const std::string_view file = parts.back();
    std::optional<std::string>* slot = file == "manifest.json" ? &manifestBytes
                                       : file == "main.lua"    ? &scriptBytes
                                                               : nullptr;
    if (!slot || slot->has_value()) return Refuse("Unexpected or duplicate file in package");
    auto bytes = Read(zip, i);
    if (!bytes) return bytes.error();
    *slot = std::move(*bytes);
  }
  // 4, 5. Both files, and a directory entry only for their own folder.
  if (!manifestBytes || !scriptBytes) return Refuse("Package requires manifest.json and main.lua");
  // Files at the root leave filesFolder empty, which differs from any declared folder, so that mix
  // is refused too.
  if (declaredFolder && declaredFolder != filesFolder) return Refuse("Unexpected package directory");

  // 6, 7. The manifest.
  if (!engine::IsValidUtf8(*manifestBytes)) return Refuse("Invalid manifest");
  auto parsed = ParseLuaModManifest(*manifestBytes);
  if (!parsed) return Refuse("Invalid manifest");
  std::vector<EStat> stats;
  // The tests run left to right: the manifest and its id must exist before they are read. Files at
  // the root need no folder name to match the id.
  if (!*parsed || !(*parsed)->id || !ValidId(*(*parsed)->id) ||
      !AndroidModHooks::TryGetStats((*parsed)->api, (*parsed)->hook, (*parsed)->hooks, stats) ||
      (filesFolder && *filesFolder != *(*parsed)->id))
    return Refuse("Unsupported manifest or package ID");
  const std::string id = *(*parsed)->id;

  // 8. The script.
  if (!engine::IsValidUtf8(*scriptBytes)) return engine::DecodeUtf8Strict(*scriptBytes).error();
  if (scriptBytes->find('\0') != std::string::npos) return Refuse("NUL in script");

  // 9. Where it goes. A "Mods" that is a link would send the files elsewhere.
  engine::FileSystem& fs = engine::FileSystem::Current();
  if (fs.IsSymlink(modsFolder))
    return Installed::Fail(engine::Format("Could not use {0}: it is a symbolic link", modsFolder), ELOOP);
  if (engine::Status made = fs.CreateDirectories(modsFolder); !made) return made.error();
  const std::string target = modsFolder + "/" + id;
  if (fs.Exists(target) || fs.IsSymlink(target)) return Refuse("A mod with this ID is already installed");

  // 10. Staged, then moved into place in one step; the staging folder never stays behind.
  const std::string staging = modsFolder + "/.import-" + engine::RandomHex32();
  engine::Status written = fs.CreateDirectories(staging, 0700);
  // Each step runs only if the one before worked, so written keeps the first error.
  if (written) written = fs.CreateExclusive(staging + "/manifest.json", *manifestBytes);
  if (written) written = fs.CreateExclusive(staging + "/main.lua", *scriptBytes);
  if (written) written = fs.RenameDirectory(staging, target);
  // After a successful rename nothing is left here. After a failure the result of the deletion is
  // ignored, so the caller gets the error that stopped the install.
  if (fs.Exists(staging) || fs.IsSymlink(staging)) (void)fs.DeleteRecursive(staging);
  if (!written) return written.error();
  return id;
}
