/*
 * Builds ZIP archives in memory and returns their bytes as strings, by two separate routes.
 * WriteZip hands its entries to libzip and reads the finished archive back, turning libzip's
 * errors into std::runtime_error. WriteStoredZip lays out the headers byte by byte, growing the
 * local records and the central directory side by side and joining them at the end.
 * EntriesOfFolder turns a folder on disk into the list that WriteZip takes.
 */
#include "support/zip_writer.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

void Fail(const std::string& what, zip_t* za) {
  throw std::runtime_error(what + ": " + (za ? zip_strerror(za) : "no archive"));
}

// Little-endian, as ZIP headers need; bits above the low 16 are dropped.
void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}

// Low half first: 0x04034b50 comes out as 50 4b 03 04, the "PK" mark of a local header.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

}  // namespace

// Table-driven CRC-32 in the reflected form ZIP uses. The table is built on the first call and
// shared by later ones; empty input gives 0.
uint32_t Crc32(const std::string& bytes) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xffffffffu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

std::string WriteZip(const std::vector<ZipEntrySpec>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) throw std::runtime_error(zip_error_strerror(&error));
  // zip_close releases the archive's own reference to the source; this extra one keeps the written
  // bytes readable afterwards.
  zip_source_keep(buffer);
  zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!za) throw std::runtime_error(zip_error_strerror(&error));
  for (const auto& e : entries) {
    zip_int64_t index = -1;
    if (e.kind == ZipEntrySpec::Kind::Directory) {
      std::string name = e.name;
      if (!name.empty() && name.back() == '/') name.pop_back();
      index = zip_dir_add(za, name.c_str(), ZIP_FL_ENC_GUESS);
      if (index < 0) Fail("add directory " + e.name, za);
      continue;
    }
    // libzip does not copy the bytes here and reads them only in zip_close, so `entries` must stay
    // unchanged until then.
    zip_source_t* data = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    if (!data) Fail("buffer " + e.name, za);
    index = zip_file_add(za, e.name.c_str(), data, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it is still
      // ours to free.
      zip_source_free(data);
      Fail("add " + e.name, za);
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(za, i, e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0)
      Fail("method", za);
    if (e.kind == ZipEntrySpec::Kind::Link || e.kind == ZipEntrySpec::Kind::Fifo) {
      // Unix mode bits sit in the upper 16 bits of the external attributes: a link's 0120777
      // (0xA1FF) becomes 0xA1FF0000.
      const uint32_t mode = e.kind == ZipEntrySpec::Kind::Link ? (S_IFLNK | 0777) : (S_IFIFO | 0644);
      if (zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, mode << 16) != 0) Fail("attributes", za);
    }
  }
  // The entries are compressed and written into the buffer only at this call.
  if (zip_close(za) != 0) Fail("close", za);
  if (zip_source_open(buffer) != 0) throw std::runtime_error("reopen the written archive");
  std::string out;
  char chunk[65536];
  for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
    out.append(chunk, static_cast<std::size_t>(n));
  zip_source_close(buffer);
  zip_source_free(buffer);
  return out;
}

std::vector<ZipEntrySpec> EntriesOfFolder(const std::string& folder, const std::string& prefix,
                                          bool directories) {
  namespace fs = std::filesystem;
  std::vector<std::string> files, folders;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(e.path(), folder).generic_string();
    if (e.is_directory())
      folders.push_back(rel);
    else if (e.is_regular_file())
      files.push_back(rel);
  }
  // Directory iteration has no fixed order; sorting makes the same folder give the same archive.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  std::vector<ZipEntrySpec> out;
  if (directories && !prefix.empty() && prefix.back() == '/')
    out.push_back({prefix, "", ZipEntrySpec::Kind::Directory});
  std::vector<std::string> done;
  for (const auto& f : files) {
    const std::string parent = fs::path(f).parent_path().generic_string();
    // Only a file's immediate parent gets an entry: with prefix "mod/", a lone a/b/c.txt yields
    // "mod/", "mod/a/b/" and the file, but no "mod/a/". Files at the top have an empty parent and
    // rely on the prefix's entry.
    if (directories && !parent.empty() && std::find(done.begin(), done.end(), parent) == done.end()) {
      out.push_back({prefix + parent + "/", "", ZipEntrySpec::Kind::Directory});
      done.push_back(parent);
    }
    std::ifstream in(fs::path(folder) / f, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    out.push_back({prefix + f, bytes.str()});
  }
  return out;
}

std::string WriteStoredZip(const std::vector<StoredZipEntry>& entries) {
  constexpr uint32_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
  std::string out, central;
  for (const auto& e : entries) {
    // Taken before the local header is written, because the central record must point at that
    // header's first byte.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = e.crc.value_or(Crc32(e.data));
    const uint32_t stored = static_cast<uint32_t>(e.data.size());
    // Only the uncompressed size can lie. Five bytes with declaredSize 100 are written as stored
    // 5, size 100 in both headers; localDeclaredSize then changes the local one alone.
    const uint32_t size = e.declaredSize.value_or(stored);
    const std::string localName = e.localName.value_or(e.name);
    Put32(out, 0x04034b50);
    const uint32_t flags = e.encrypted ? 1u : 0u;
    Put16(out, 20);  // version needed
    Put16(out, flags);
    Put16(out, 0);  // stored
    Put16(out, 0);  // time
    Put16(out, kDosDate);
    Put32(out, crc);
    Put32(out, stored);
    Put32(out, e.localDeclaredSize.value_or(size));
    Put16(out, static_cast<uint32_t>(localName.size()));
    Put16(out, 0);
    out += localName;
    out += e.data;

    Put32(central, 0x02014b50);
    Put16(central, (3u << 8) | 20);  // made by Unix
    Put16(central, 20);
    Put16(central, flags);
    Put16(central, 0);  // stored
    Put16(central, 0);  // time
    Put16(central, kDosDate);
    Put32(central, crc);
    Put32(central, stored);
    Put32(central, size);
    Put16(central, static_cast<uint32_t>(e.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    // The default mode 0100644 (0x81A4) is written as 0x81A40000.
    Put32(central, e.unixMode << 16);
    Put32(central, offset);
    central += e.name;
  }
  // The directory starts where the last entry's data ends, so its offset is read before it is
  // appended.
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

}  // namespace testsupport
