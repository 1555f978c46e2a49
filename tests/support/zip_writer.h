#pragma once
// Archives for tests of everything that reads ZIP files (mod packages, profile and data imports).
//  - WriteZip: libzip's own writer, so the archive is what a real tool would make: directory
//    entries, deflated or stored files, and Unix marks for links and special files.
//  - WriteStoredZip: a hand-made writer of stored entries whose headers can lie (sizes, CRC, a local
//    header that disagrees with the central directory, a name stored twice), for the reader's and
//    the importers' defences.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntrySpec {
  enum class Kind { File, Directory, Link, Fifo };
  std::string name;  // stored as given; a directory's trailing "/" is added when missing
  std::string data;  // a link's target for Link
  Kind kind = Kind::File;
  bool compress = true;  // deflate, else stored
};

std::string WriteZip(const std::vector<ZipEntrySpec>& entries);

// One file entry per regular file under `folder` (recursively, ordinal order of relative path),
// named prefix + its relative path; with `directories`, a directory entry (prefix + path + "/")
// before the files of each folder, the prefix's own folder included when the prefix ends in "/".
std::vector<ZipEntrySpec> EntriesOfFolder(const std::string& folder, const std::string& prefix,
                                          bool directories);

struct StoredZipEntry {
  std::string name;
  std::string data;
  std::optional<uint32_t> declaredSize = {};  // uncompressed size in both headers (default: the data's)
  std::optional<uint32_t> crc = {};           // default: the data's CRC-32
  std::optional<std::string> localName = {};  // the local header's name (default: name)
  std::optional<uint32_t> localDeclaredSize =
      {};                       // the local header's uncompressed size (default: declaredSize)
  uint32_t unixMode = 0100644;  // stored as Unix external attributes
  bool encrypted = false;       // the traditional-encryption flag, data left plain
};

// The data is stored as is and its real length is the compressed size in both headers.
std::string WriteStoredZip(const std::vector<StoredZipEntry>& entries);

uint32_t Crc32(const std::string& bytes);

}  // namespace testsupport
