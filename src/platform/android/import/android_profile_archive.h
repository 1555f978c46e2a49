#pragma once
// A player's profile archive (a ZIP holding progression.json and stats.json in their stored form)
// read, checked in full and swapped in for an account folder, keeping the old folder as a backup.
//
// Folders under the cloud root during a swap: the account folder moves to ".profile-previous-"
// + account, the staged new folder (".profile-stage-" + 32 hex) moves in, and the previous folder
// moves on to ".profile-backup-" + account + "-" + 32 hex, which is never deleted. Recover finishes
// or undoes a swap that a stop cut short. Every file call goes through the current file system, and
// folders only ever move whole (one rename), so a stop at any point leaves the old or the new
// profile in place.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/archive/archive.h"
#include "engine/core/result.h"
#include "engine/io/io.h"

class AndroidProfileArchive {
 public:
  static constexpr uint64_t ZipLimit = 16777216;       // largest archive stream
  static constexpr uint64_t FileLimit = 8388608;       // largest profile file, declared and read
  static constexpr uint64_t ExistingLimit = 67108864;  // bytes copied over from the account folder
  static constexpr std::size_t EntryLimit = 128;       // archive entries, folders included
  static constexpr int ItemLimit = 512;                // files and subfolders of the account folder
  static constexpr int DepthLimit = 16;                // subfolder levels below the account folder
  static constexpr std::size_t ReadBuffer = 65536;

  static constexpr const char* StagePrefix = ".profile-stage-";
  static constexpr const char* PreviousPrefix = ".profile-previous-";
  static constexpr const char* BackupPrefix = ".profile-backup-";
  static constexpr const char* ProgressionName = "progression.json";
  static constexpr const char* StatsName = "stats.json";

  struct Texts {
    std::string progression, stats;
  };

  // Validates and installs one archive. The path of the archived old folder; the previous folder's
  // path when archiving it failed (the next Recover archives it); none when there was no account
  // folder before.
  static engine::Result<std::optional<std::string>> Import(engine::InputStream* input,
                                                           const std::string& cloudRoot,
                                                           const std::string& account);
  // Finishes (the new account folder is in place: archive the previous one) or undoes (it is not:
  // move the previous one back) an interrupted swap.
  static engine::Status Recover(const std::string& cloudRoot, const std::string& account);

  static engine::Result<Texts> ReadArchive(engine::InputStream* input);
  static engine::Result<std::string> Read(engine::ZipReader& reader, std::size_t index);
  static engine::Status ValidateProfile(const std::string& progression, const std::string& stats);
  static engine::Status ValidateAccount(const std::string& account);
  // Copies the account folder into the stage, refusing links, special files and anything past the
  // limits. total (bytes) and count (files and folders) run over the whole tree.
  static engine::Status CopyExisting(const std::string& source, const std::string& dest, uint64_t& total,
                                     int& count, int depth);
  static engine::Result<std::string> ArchivePrevious(const std::string& root, const std::string& account,
                                                     const std::string& previous);
};
