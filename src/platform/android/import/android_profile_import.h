#pragma once
// The launcher's queued profile archive, taken over before the saves are first read. The launcher
// leaves "quillrun-profile.pending.zip" in the app's files or cache folder; the import renames it to
// "quillrun-profile.working.zip" while it works, so a working file found at start-up is an import a
// stop cut short. Each outcome is reported to the launcher ("success", "failed", "interrupted").
// Only the split-test package imports; any other package leaves everything alone.
#include <string>

#include "engine/core/result.h"

class AndroidProfileImport {
 public:
  static constexpr const char* Package = "com.quillrun.nativeport.splittest";
  static constexpr const char* PendingName = "quillrun-profile.pending.zip";
  static constexpr const char* WorkingName = "quillrun-profile.working.zip";

  // Runs before anything is read from `cloudRoot`/`account`. allowImport is false when the player
  // is loading backups: then only the repairs and the queue's housekeeping run, so a queued archive
  // cannot overwrite the files being recovered. A failure here (the platform's folders, a repair
  // that cannot be made, an invalid account) fails the load; a failed import does not.
  static engine::Status Prepare(const std::string& cloudRoot, const std::string& account, bool allowImport);
  // Tells the launcher one outcome; a launcher that cannot be told is only a warning.
  static void Notice(const std::string& status);
};
