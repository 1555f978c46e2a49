#pragma once
// Installs a Lua stat mod from a ZIP the player picked. The archive is checked strictly before
// anything is written: at most 1 MiB and 3 entries; "manifest.json" and "main.lua" both at the root
// or both in one folder, plus at most that folder's directory entry; names that could leave the
// folder, links and special files refused; each file at most 64 KiB however its headers lie; a
// stat-mod manifest (api 1 or 2) whose id is valid and matches the folder; a script of valid UTF-8
// without NUL. The two files are then written to a hidden folder under "Mods" and moved to their
// final name in one rename, so a half-written mod is never visible.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/archive/archive.h"
#include "engine/core/result.h"
#include "engine/io/io.h"

class AndroidModPackageImporter {
 public:
  static constexpr uint64_t ZipLimit = 1048576;
  static constexpr uint64_t FileLimit = 65536;
  static constexpr std::size_t MaxEntries = 3;

  // The installed id, or the first check that failed.
  static engine::Result<std::string> Install(engine::InputStream* stream, const std::string& modsFolder);
  // 1 to 64 characters: an ASCII letter or digit first, then letters, digits, "-", "." or "_".
  static bool ValidId(std::string_view text);
  // One entry's bytes, refused beyond FileLimit by its declared size or by what it yields.
  static engine::Result<std::string> Read(engine::ZipReader& zip, std::size_t index);
};
