// ZipReader on libzip, reading through the caller's stream by a source callback.
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "engine/archive/archive.h"

namespace engine {

// The state ReadSource works on through its userdata pointer. ZipReader holds it by unique_ptr, so
// its address stays fixed while libzip keeps that pointer. The length is taken once in Open, and
// error keeps the last failure until libzip asks for it with ZIP_SOURCE_ERROR.
struct ZipReader::Source {
  InputStream* stream = nullptr;
  uint64_t length = 0;
  zip_error_t error;
};

namespace {

// The callback through which libzip does its input. A failing command stores its reason in
// s->error and returns -1; libzip then fetches the reason with a separate ZIP_SOURCE_ERROR call.
zip_int64_t ReadSource(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<ZipReader::Source*>(userdata);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      if (!s->stream->Seek(0)) {
        zip_error_set(&s->error, ZIP_ER_SEEK, EIO);
        return -1;
      }
      return 0;
    case ZIP_SOURCE_READ: {
      auto* out = static_cast<char*>(data);
      zip_uint64_t done = 0;
      // The count goes back as a signed number, so a request is capped at the largest value that
      // return type holds.
      const zip_uint64_t want = std::min<zip_uint64_t>(len, std::numeric_limits<zip_int64_t>::max());
      // Gathers short reads until the request is filled, so a count below it means the stream has
      // ended, not that it paused.
      while (done < want) {
        auto n = s->stream->Read(out + done, static_cast<std::size_t>(want - done));
        if (!n) {
          zip_error_set(&s->error, ZIP_ER_READ, n.error().code);
          return -1;
        }
        if (*n == 0) break;
        done += *n;
      }
      return static_cast<zip_int64_t>(done);
    }
    // Nothing to release here: the stream belongs to the caller and the Source to the ZipReader.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      if (len < sizeof(zip_stat_t)) {
        zip_error_set(&s->error, ZIP_ER_INVAL, 0);
        return -1;
      }
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s->length;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_SEEK: {
      // libzip passes the offset and its origin in data; the helper turns them into an absolute
      // position and rejects one outside the stream. With a length of 1000, an offset of -22 from
      // the end gives 978.
      const zip_int64_t to =
          zip_source_seek_compute_offset(s->stream->Position(), s->length, data, len, &s->error);
      if (to < 0) return -1;
      if (!s->stream->Seek(static_cast<uint64_t>(to))) {
        zip_error_set(&s->error, ZIP_ER_SEEK, EIO);
        return -1;
      }
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(s->stream->Position());
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Uses up the error: the text is copied first because the message may live inside the error that
// zip_error_fini then frees.
std::string ErrorText(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

}  // namespace

Result<std::unique_ptr<ZipReader>> ZipReader::Open(InputStream& stream, Options options) {
  auto length = stream.Length();
  if (!length) return length.error();
  std::unique_ptr<ZipReader> reader(new ZipReader());
  reader->source_ = std::make_unique<Source>();
  Source& s = *reader->source_;
  s.stream = &stream;
  s.length = *length;
  zip_error_init(&s.error);

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_function_create(ReadSource, &s, &error);
  if (!src) return Result<std::unique_ptr<ZipReader>>::Fail(ErrorText(&error));
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY | (options.checkConsistency ? ZIP_CHECKCONS : 0), &error);
  if (!za) {
    // A failed open leaves the source with the caller, so it is freed here; after a successful one
    // the archive owns it. Freeing it calls ReadSource once more, so s must still be alive.
    zip_source_free(src);
    zip_error_fini(&s.error);
    return Result<std::unique_ptr<ZipReader>>::Fail(ErrorText(&error));
  }
  zip_error_fini(&error);
  reader->archive_ = za;

  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // The raw flag keeps libzip from converting the name to another encoding, so callers judge the
    // stored bytes. On failure the message is copied before the reader goes and its destructor
    // discards the archive.
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0)
      return Result<std::unique_ptr<ZipReader>>::Fail(zip_strerror(za));
    Entry e;
    e.name = st.name ? st.name : "";
    // A field of st counts only when its valid bit is set; a size libzip does not know is listed
    // as 0.
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    e.isDirectory = !e.name.empty() && e.name.back() == '/';
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX) {
      // Unix archives keep the file mode in the upper 16 bits: attributes of 0xA1FF0000 give
      // 0xA1FF, octal 120777, a symbolic link. Entries from other systems keep both marks false.
      const mode_t mode = static_cast<mode_t>(attributes >> 16);
      e.isLink = S_ISLNK(mode);
      e.isSpecial = S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
    }
    reader->entries_.push_back(std::move(e));
  }
  return reader;
}

// The archive goes first, while source_ still exists, because discarding it makes libzip call
// ReadSource again with that Source.
ZipReader::~ZipReader() {
  if (archive_) zip_discard(static_cast<zip_t*>(archive_));
  if (source_) zip_error_fini(&source_->error);
}

Result<ZipReader::EntryStream> ZipReader::OpenEntry(std::size_t index) {
  if (index >= entries_.size()) return Result<EntryStream>::Fail("No such entry in the archive", EINVAL);
  // Open added one entry for each libzip index in order, so an index into entries_ is also
  // libzip's index.
  zip_file_t* file = zip_fopen_index(static_cast<zip_t*>(archive_), index, 0);
  if (!file) return Result<EntryStream>::Fail(zip_strerror(static_cast<zip_t*>(archive_)));
  return EntryStream(file);
}

// The moved-from stream is left with null, so the handle is closed by one owner only.
ZipReader::EntryStream::EntryStream(EntryStream&& other) noexcept : file_(other.file_) {
  other.file_ = nullptr;
}

ZipReader::EntryStream& ZipReader::EntryStream::operator=(EntryStream&& other) noexcept {
  // Without this test a self-move would close the handle and then keep using it.
  if (this != &other) {
    if (file_) zip_fclose(static_cast<zip_file_t*>(file_));
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

ZipReader::EntryStream::~EntryStream() {
  if (file_) zip_fclose(static_cast<zip_file_t*>(file_));
}

Result<std::size_t> ZipReader::EntryStream::Read(void* buffer, std::size_t size) {
  auto* file = static_cast<zip_file_t*>(file_);
  const zip_int64_t n = zip_fread(file, buffer, size);
  if (n < 0) return Result<std::size_t>::Fail(zip_file_strerror(file));
  return static_cast<std::size_t>(n);
}

}  // namespace engine
