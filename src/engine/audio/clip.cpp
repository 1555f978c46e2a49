// Index: [Registry] [Decoding] [Clips]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/audio/audio_internal.h"
#include "engine/core/core_internal.h"
#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {

// Loads Ogg Vorbis clips, owns them, and decides when their samples are in memory. A load either
// decodes the stream at once or only walks its pages for length and format, keeping the encoded
// bytes for LoadAudioData to decode later. Clips live in one process-wide registry, by slot for
// ownership and by name for Find. Folder loads queue clips there, and PreloadNextClip works
// through that queue, decoding one clip per call. Code that replaces or drops the samples of an
// existing clip calls audio::ClipChanged first, so no voice still plays them.
struct AudioClipAccess {
  static AudioClip* New() { return new AudioClip(); }
  static std::string& encoded(AudioClip& c) { return c.encoded_; }
  static std::vector<float>& pcm(AudioClip& c) { return c.pcm_; }
  static void Set(AudioClip& c, std::string name, int samples, int channels, int frequency) {
    c.name_ = std::move(name);
    c.samples_ = samples;
    c.channels_ = channels;
    c.frequency_ = frequency;
  }
  static void SetState(AudioClip& c, AudioDataLoadState s) { c.state_ = s; }
  static void Bump(AudioClip& c) { ++c.revision_; }
};

namespace {

// ---- [Registry] -----------------------------------------------------------------------------------
struct StringHash {
  using is_transparent = void;
  // Hashing a string_view directly, together with the transparent equal_to, lets Find look up a
  // name without building a std::string.
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// bySlot owns the clips. byName and preload hold handles only, so erasing an entry from them frees
// nothing.
struct ClipRegistry {
  std::unordered_map<uint32_t, std::unique_ptr<AudioClip>> bySlot;
  std::unordered_map<std::string, Handle<AudioClip>, StringHash, std::equal_to<>> byName;
  // Clips of a folder to decode ahead of their first play, one a frame, from preloadNext on.
  std::vector<Handle<AudioClip>> preload;
  std::size_t preloadNext = 0;
};

ClipRegistry& Clips() {
  static ClipRegistry* r = new ClipRegistry();  // clips may be touched during exit
  return *r;
}

// The slot is allocated for the raw pointer first because it is the key under which ownership is
// stored. The returned pointer is borrowed; the clip lives until Destroy erases its bySlot entry.
AudioClip* Adopt(std::unique_ptr<AudioClip> clip) {
  AudioClip* raw = clip.get();
  uint32_t slot = detail::AllocSlot(raw);
  Clips().bySlot[slot] = std::move(clip);
  return raw;
}

// ---- [Decoding] -----------------------------------------------------------------------------------
struct Decoded {
  // samples counts frames per channel, while pcm is interleaved and holds samples * channels
  // floats. CheckOggPages leaves pcm empty.
  int channels = 0, frequency = 0, samples = 0;
  std::vector<float> pcm;
};

// What the Ogg pages say without decoding a sample: every page starts with the capture pattern and
// matches its checksum, the first holds the Vorbis identification header, and the last ends the
// stream; its granule position is the stream's length, which the decoder reads the same way.
uint32_t OggCrc(uint32_t crc, const uint8_t* data, std::size_t n) {
  // The table is built once, most significant bit first. For i = 1, seven shifts move the bit to
  // the top and the eighth replaces it with the polynomial, so t[1] is 0x04c11db7. Since crc is
  // passed in and returned, one checksum can run over several separate spans.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xffu];
  return crc;
}

Result<Decoded> CheckOggPages(std::string_view name, const std::string& bytes) {
  if (bytes.empty()) return Error{1, Format("Audio clip \"{0}\": the file is empty", name)};
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  // Assembles a little-endian value byte by byte, so neither alignment nor host byte order
  // matters. The caller must have checked that four bytes remain.
  auto u32 = [&](std::size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
  };
  Decoded out;
  uint64_t granule = 0;
  bool ended = false;
  for (std::size_t at = 0, page = 0; at < size; ++page) {
    // Only one logical stream is accepted: once a page has carried the end flag, any further byte
    // is an error, including a second stream appended to the first.
    if (ended) return Error{1, Format("Audio clip \"{0}\": bytes follow the end of the stream (corrupt)", name)};
    // A page header has 27 fixed bytes. The size test stands first so that the comparisons after
    // it cannot read past the buffer.
    if (size - at < 27 || std::memcmp(b + at, "OggS", 4) != 0 || b[at + 4] != 0) {
      if (page == 0) return Error{1, Format("Audio clip \"{0}\": not an OGG Vorbis stream", name)};
      return Error{1, Format("Audio clip \"{0}\": page {1} is damaged (corrupt or truncated)", name, page)};
    }
    const std::size_t segments = b[at + 26];
    if (size - at < 27 + segments)
      return Error{1, Format("Audio clip \"{0}\": the stream is truncated in page {1}", name, page)};
    std::size_t body = 0;
    // The body size is the sum of the segment table. With entries 255 and 45 the body is 300 bytes
    // and the page 27 + 2 + 300 = 329 bytes.
    for (std::size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    const std::size_t length = 27 + segments + body;
    if (size - at < length) return Error{1, Format("Audio clip \"{0}\": the stream is truncated in page {1}", name, page)};
    // The checksum covers the page with its own field read as zero.
    static constexpr uint8_t kZero[4] = {};
    // The checksum field occupies bytes 22 to 25, so the sum runs over the first 22 bytes, four
    // zeros, then everything from byte 26 on.
    uint32_t crc = OggCrc(0, b + at, 22);
    crc = OggCrc(crc, kZero, 4);
    crc = OggCrc(crc, b + at + 26, length - 26);
    if (crc != u32(at + 22)) return Error{1, Format("Audio clip \"{0}\": page {1} fails its checksum (corrupt)", name, page)};
    if (page == 0) {
      const uint8_t* id = b + at + 27 + segments;
      // The first page must have the beginning-of-stream flag and a full 30-byte identification
      // header. The body test also covers the reads of the channel count at byte 11 and the rate
      // at bytes 12 to 15.
      if ((b[at + 5] & 0x02) == 0 || body < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0)
        return Error{1, Format("Audio clip \"{0}\": not an OGG Vorbis stream", name)};
      out.channels = id[11];
      out.frequency = static_cast<int>(u32(at + 27 + segments + 12));
    }
    const uint64_t g = static_cast<uint64_t>(u32(at + 6)) | static_cast<uint64_t>(u32(at + 10)) << 32;
    // A position with all bits set means no packet ends on this page, so the last real position is
    // kept.
    if (g != ~0ull) granule = g;
    ended = (b[at + 5] & 0x04) != 0;
    at += length;
  }
  if (!ended) return Error{1, Format("Audio clip \"{0}\": the stream stops before its end (truncated)", name)};
  if (out.channels < 1 || out.channels > 2 || out.frequency < 8000 || out.frequency > 192000)
    return Error{1, Format("Audio clip \"{0}\": {1} channels at {2} Hz is not supported (mono or stereo, 8-192 kHz)",
                           name, out.channels, out.frequency)};
  if (granule == 0 || granule > static_cast<uint64_t>(AudioClip::kMaxSeconds * out.frequency))
    return Error{1, Format("Audio clip \"{0}\": the stream length ({1} samples) is empty or too long", name, granule)};
  out.samples = static_cast<int>(granule);
  return out;
}

// The whole stream, checked: a stream that ends before its declared length is truncated.
Result<Decoded> DecodeOgg(std::string_view name, const std::string& bytes, bool keepSamples) {
  if (bytes.empty()) return Error{1, Format("Audio clip \"{0}\": the file is empty", name)};
  int error = 0;
  // The decoder reads from `bytes` without copying it, so the string must stay unchanged until
  // stb_vorbis_close. Every return after a successful open closes the decoder.
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<int>(bytes.size()), &error, nullptr);
  if (!v) return Error{1, Format("Audio clip \"{0}\": not an OGG Vorbis stream (decoder error {1})", name, error)};
  stb_vorbis_info info = stb_vorbis_get_info(v);
  Decoded out;
  out.channels = info.channels;
  out.frequency = static_cast<int>(info.sample_rate);
  const unsigned declared = stb_vorbis_stream_length_in_samples(v);
  if (out.channels < 1 || out.channels > 2 || out.frequency < 8000 || out.frequency > 192000) {
    stb_vorbis_close(v);
    return Error{1, Format("Audio clip \"{0}\": {1} channels at {2} Hz is not supported (mono or stereo, 8-192 kHz)",
                           name, info.channels, info.sample_rate)};
  }
  if (declared == 0 || declared > static_cast<unsigned>(AudioClip::kMaxSeconds * out.frequency)) {
    stb_vorbis_close(v);
    return Error{1, Format("Audio clip \"{0}\": the stream length ({1} samples) is empty or too long", name, declared)};
  }
  out.pcm.resize(static_cast<std::size_t>(declared) * static_cast<std::size_t>(out.channels));
  std::size_t got = 0;
  // One call may deliver less than asked for. Its size argument counts floats but its result
  // counts frames: in a stereo stream of 1000 frames with 400 decoded, writing resumes at float
  // 800 with room for 1200.
  while (got < declared) {
    int n = stb_vorbis_get_samples_float_interleaved(
        v, out.channels, out.pcm.data() + got * static_cast<std::size_t>(out.channels),
        static_cast<int>((declared - got) * static_cast<std::size_t>(out.channels)));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const int decodeError = stb_vorbis_get_error(v);
  stb_vorbis_close(v);
  if (got < declared)
    return Error{1, Format("Audio clip \"{0}\": the stream ends after {1} of {2} samples (truncated or corrupt)", name,
                           got, declared)};
  (void)decodeError;
  // One NaN or infinity would spread through later mixing arithmetic, so such samples become
  // silence.
  for (float& s : out.pcm)
    if (!std::isfinite(s)) s = 0;
  out.samples = static_cast<int>(declared);
  if (!keepSamples) {
    out.pcm.clear();
    out.pcm.shrink_to_fit();
  }
  return out;
}

// Only the last extension is dropped: "music/theme.intro.ogg" gives "theme.intro". Only '/' counts
// as a separator.
std::string StemOf(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = file.find_last_of('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

}  // namespace

// ---- [Clips] --------------------------------------------------------------------------------------
Result<AudioClip*> AudioClip::LoadOgg(const std::string& path, bool keepLoaded) {
  auto bytes = FileSystem::Current().ReadAllAtMost(path, kMaxOggBytes);
  if (!bytes) return Error{1, Format("Audio clip {0}: {1}", path, bytes.message())};
  auto clip = LoadOggFromMemory(StemOf(path), std::move(*bytes), keepLoaded);
  // The inner message knows the clip only by its stem, so the path is added to tell apart files of
  // the same name in different folders.
  if (!clip) return Error{1, Format("{0} ({1})", clip.message(), path)};
  return clip;
}

Result<AudioClip*> AudioClip::LoadOggFromMemory(std::string name, std::string bytes, bool keepLoaded) {
  if (bytes.size() > kMaxOggBytes)
    return Error{1, Format("Audio clip \"{0}\": {1} bytes is over the {2}-byte limit", name, bytes.size(), kMaxOggBytes)};
  // The pages are checked whole; the samples are decoded now only when they are to be kept.
  auto decoded = keepLoaded ? DecodeOgg(name, bytes, true) : CheckOggPages(name, bytes);
  if (!decoded) return decoded.error();
  std::unique_ptr<AudioClip> clip(AudioClipAccess::New());
  AudioClipAccess::Set(*clip, name, decoded->samples, decoded->channels, decoded->frequency);
  clip->encoded_ = std::move(bytes);
  clip->pcm_ = std::move(decoded->pcm);
  clip->state_ = keepLoaded ? AudioDataLoadState::Loaded : AudioDataLoadState::Unloaded;
  AudioClip* raw = Adopt(std::move(clip));
  // A later clip with the same name takes over the entry. The earlier one stays alive in bySlot
  // but Find no longer returns it.
  Clips().byName[raw->name_] = raw;
  return raw;
}

// Makes a silent clip for SetData to fill. It has no encoded bytes, so UnloadAudioData refuses it,
// and it is not entered in byName, so Find does not see it.
Result<AudioClip*> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  if (lengthSamples < 1 || channels < 1 || channels > 2 || frequency < 1000 || frequency > 192000 ||
      lengthSamples > static_cast<int>(kMaxSeconds * frequency))
    return Error{1, Format("AudioClip::Create(\"{0}\"): {1} samples, {2} channels at {3} Hz is out of range", name,
                           lengthSamples, channels, frequency)};
  std::unique_ptr<AudioClip> clip(AudioClipAccess::New());
  AudioClipAccess::Set(*clip, std::move(name), lengthSamples, channels, frequency);
  clip->pcm_.assign(static_cast<std::size_t>(lengthSamples) * static_cast<std::size_t>(channels), 0.0f);
  clip->state_ = AudioDataLoadState::Loaded;
  return Adopt(std::move(clip));
}

AudioClip* AudioClip::Find(std::string_view name) {
  auto& byName = Clips().byName;
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second.get();
}

void AudioClip::Destroy(AudioClip* clip) {
  if (!clip || !clip->IsAlive()) return;
  // Voices must stop while the samples still exist, so this precedes every removal below.
  audio::ClipChanged(*clip, true);
  auto& r = Clips();
  auto named = r.byName.find(clip->name_);
  // The name may by now belong to a newer clip, whose entry must survive.
  if (named != r.byName.end() && named->second.get() == clip) r.byName.erase(named);
  const uint32_t slot = clip->instanceSlot();
  auto owned = r.bySlot.find(slot);
  detail::ReleaseSlot(slot);
  // Erasing the owner deletes the clip, so `clip` dangles from here on.
  if (owned != r.bySlot.end()) r.bySlot.erase(owned);
}

float AudioClip::length() const {
  return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.0f;
}

bool AudioClip::LoadAudioData() {
  // Clearing the flag makes PreloadNextClip pass over this clip's queue entry if a play or an
  // explicit load got here first.
  preloadQueued_ = false;
  if (state_ == AudioDataLoadState::Loaded) return true;
  // A stream that failed to decode is not tried (and reported) again at every play.
  if (encoded_.empty() || state_ == AudioDataLoadState::Failed) return false;
  state_ = AudioDataLoadState::Loading;
  auto decoded = DecodeOgg(name_, encoded_, true);
  // samples_ was set at load and length() already reports it, so a decode of another size is
  // refused rather than changing the clip's length.
  if (decoded && decoded->samples != samples_)
    decoded = Error{1, Format("Audio clip \"{0}\": {1} samples decoded where its pages promise {2} (corrupt)", name_,
                              decoded->samples, samples_)};
  if (!decoded) {
    state_ = AudioDataLoadState::Failed;
    Log::Error("{0}", decoded.message());
    return false;
  }
  pcm_ = std::move(decoded->pcm);
  ++revision_;
  state_ = AudioDataLoadState::Loaded;
  return true;
}

bool AudioClip::UnloadAudioData() {
  preloadQueued_ = false;
  if (encoded_.empty()) return false;  // a made clip has nothing to reload from
  // Nothing to drop still counts as success. A Failed clip stays Failed, so unloading does not
  // make LoadAudioData try it again.
  if (state_ != AudioDataLoadState::Loaded) return true;
  audio::ClipChanged(*this, true);
  pcm_.clear();
  // clear() alone would keep the capacity, and freeing that memory is the point of unloading.
  pcm_.shrink_to_fit();
  ++revision_;
  state_ = AudioDataLoadState::Unloaded;
  return true;
}

Status AudioClip::SetData(std::span<const float> interleaved, int offsetSamples) {
  if (state_ != AudioDataLoadState::Loaded) return Error{1, Format("AudioClip \"{0}\": SetData on an unloaded clip", name_)};
  // The offset counts frames, the span counts floats. Three floats for a stereo clip are refused
  // because they would end in mid-frame.
  if (offsetSamples < 0 || interleaved.size() % static_cast<std::size_t>(channels_) != 0)
    return Error{1, Format("AudioClip \"{0}\": SetData needs whole frames at a non-negative offset", name_)};
  const std::size_t start = static_cast<std::size_t>(offsetSamples) * static_cast<std::size_t>(channels_);
  // A stereo clip of 100 frames holds 200 floats, so offset 90 starts at float 180 and leaves room
  // for 20.
  if (start + interleaved.size() > pcm_.size())
    return Error{1, Format("AudioClip \"{0}\": SetData runs past the clip's end", name_)};
  audio::ClipChanged(*this, false);
  for (std::size_t i = 0; i < interleaved.size(); ++i)
    pcm_[start + i] = std::isfinite(interleaved[i]) ? std::clamp(interleaved[i], -1.0f, 1.0f) : 0.0f;
  ++revision_;
  return Status{};
}

int Audio::LoadClipFolder(const std::string& folder, bool keepLoaded) {
  auto& fs = FileSystem::Current();
  auto files = fs.ListFiles(folder);
  if (!files) {
    Log::Error("Audio clips: {0}", files.message());
    return 0;
  }
  int loaded = 0;
  for (const std::string& file : *files) {
    // The test is case-sensitive, and the minimum of five characters skips a file named just
    // ".ogg".
    if (file.size() < 5 || file.compare(file.size() - 4, 4, ".ogg") != 0) continue;
    // Clips are loaded without samples even when keepLoaded is set; the queue then spreads the
    // decoding over later PreloadNextClip calls. A bad file is logged and skipped, so the result
    // counts only the good ones.
    auto clip = AudioClip::LoadOgg(folder + "/" + file, false);
    if (!clip) {
      Log::Error("{0}", clip.message());
      continue;
    }
    ++loaded;
    if (keepLoaded) {
      (*clip)->preloadQueued_ = true;
      Clips().preload.push_back(*clip);
    }
  }
  return loaded;
}

// Returns true when a clip was tried, even if its decode failed, and false once the queue is
// drained. Destroyed or already handled clips are skipped within the same call.
bool Audio::PreloadNextClip() {
  auto& queue = Clips().preload;
  while (Clips().preloadNext < queue.size()) {
    AudioClip* clip = queue[Clips().preloadNext++].get();
    if (!clip || !clip->preloadQueued_) continue;
    clip->LoadAudioData();
    return true;
  }
  // Entries are consumed by index, so the list is emptied only here, and the index must go back to
  // 0 with it.
  queue.clear();
  Clips().preloadNext = 0;
  return false;
}

}  // namespace engine
