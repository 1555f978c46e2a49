#pragma once
// Installs a content package from a ZIP archive into the mods folder, in the layout the loader
// reads. Nothing in the archive is trusted: counts, names and declared sizes are bounded before a
// byte is unpacked, every file is unpacked into a private ".import-" folder while its length and
// digest are checked against the manifest, and only a complete folder is moved into place, in one
// rename. The package is not switched on here.
//
// Index: [Limits] [Operations] [Rules]
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/archive/archive.h"
#include "engine/core/result.h"
#include "engine/io/io.h"

class VantreloContentArchive {
 public:
  // ---- [Limits] ---------------------------------------------------------------------------------
  static constexpr uint64_t MaxArchive = 134217728;  // bytes of the whole archive
  static constexpr uint64_t MaxFile = 67108864;      // bytes of one declared file
  static constexpr uint64_t MaxTotal = 134217728;    // sum of the declared sizes
  static constexpr uint64_t MaxManifest = 65536;     // bytes of "manifest.json" and of "main.lua"
  static constexpr std::size_t MaxEntries = 128;     // archive entries, directories included
  static constexpr std::size_t MaxFiles = 64;        // declared files

  // ---- [Operations] -----------------------------------------------------------------------------
  // The installed package id, or why not. The stream is read from position 0 and left open.
  // Limits count the bytes read, never what the archive declares.
  static engine::Result<std::string> Install(engine::InputStream* stream, const std::string& modsRoot);
  // An entry's bytes, at most `max` whatever its header says.
  static engine::Result<std::string> ReadSmall(engine::ZipReader& zip, std::size_t index, uint64_t max);

  // ---- [Rules] ----------------------------------------------------------------------------------
  // 1 to 64 of [A-Za-z0-9._-], beginning with a letter or digit.
  static bool ValidId(std::string_view text);
  // At most 240 characters, not starting with "/", no backslash, at most 8 segments, each obeying
  // the id rule.
  static bool ValidPath(std::string_view text);
  // 64 hexadecimal digits.
  static bool ValidHash(std::string_view text);
};
