/*
 * Runs the start-up step that takes a queued profile ZIP from pending to working to installed.
 * Prepare first repairs any half-done swap through AndroidProfileArchive, then clears leftover
 * working files, pulls a cached archive into the files folder, and renames it before ImportWorking
 * opens it. File names carry the state between runs, so the order of the renames and deletes
 * matters. Errors from the bridge or from Recover go back to the caller, while queue and import
 * problems end in a log line, a notice and an OK status.
 */
#include "platform/android/import/android_profile_import.h"

#include <memory>

#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "platform/android/import/android_profile_archive.h"

namespace {

using engine::Status;

std::string Join(const std::string& folder, const char* name) {
  return folder + "/" + name;
}

// The archive under its working name, opened, installed and closed again.
Status ImportWorking(const std::string& filesDir, const std::string& cloudRoot, const std::string& account) {
  // Expects the pending file to be renamed already. The installed backup path that Import returns
  // is dropped, and only an error is passed on.
  auto stream = engine::FileSystem::Current().OpenUnder(filesDir, AndroidProfileImport::WorkingName);
  if (!stream) return stream.error();
  auto imported = AndroidProfileArchive::Import(stream->get(), cloudRoot, account);
  // The stream is released here so that the file is no longer held open when Prepare deletes it.
  stream->reset();
  if (!imported) return imported.error();
  return {};
}

}  // namespace

void AndroidProfileImport::Notice(const std::string& status) {
  if (Status s = engine::PlatformBridge::Instance().ShowProfileImportResult(status); !s)
    engine::Log::Warning("Could not show profile result: {0}", s.message());
}

Status AndroidProfileImport::Prepare(const std::string& cloudRoot, const std::string& account,
                                     bool allowImport) {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  auto package = bridge.GetPackageName();
  if (!package) return package.error();
  if (*package != Package) return {};
  auto filesDir = bridge.GetFilesDir();
  if (!filesDir) return filesDir.error();
  auto cacheDir = bridge.GetCacheDir();
  if (!cacheDir) return cacheDir.error();
  const std::string filesPending = Join(*filesDir, PendingName);
  const std::string filesWorking = Join(*filesDir, WorkingName);
  const std::string cachePending = Join(*cacheDir, PendingName);
  const std::string cacheWorking = Join(*cacheDir, WorkingName);

  // Comes before the allowImport test, so a cut-short swap is repaired even when no import may
  // run.
  if (Status s = AndroidProfileArchive::Recover(cloudRoot, account); !s) return s;
  engine::FileSystem& fs = engine::FileSystem::Current();

  // A working file at start-up is an import that a stop cut short; its archive is not retried.
  const std::pair<const std::string*, const char*> interrupted[] = {
      {&cacheWorking, "Could not clear interrupted cached profile ZIP: {0}"},
      {&filesWorking, "Could not clear interrupted profile ZIP: {0}"}};
  for (const auto& [path, warning] : interrupted) {
    if (!fs.Exists(*path)) continue;
    // A failed delete does not stop the load. If the files-folder copy survives, the import below
    // refuses to start over it.
    if (Status s = fs.Delete(*path); !s) engine::Log::Warning(warning, s.message());
    Notice("interrupted");
  }

  if (fs.Exists(cachePending)) {
    // With an archive queued in both folders neither is chosen: both stay where they are and the
    // load goes on.
    if (fs.Exists(filesPending)) {
      engine::Log::Warning("Conflicting queued profile ZIPs need launcher recovery");
      Notice("failed");
      return {};
    }
    if (Status s = fs.Rename(cachePending, filesPending); !s) {
      engine::Log::Warning("Could not move cached profile ZIP: {0}", s.message());
      Notice("failed");
      return {};
    }
  }
  if (!allowImport || !fs.Exists(filesPending)) return {};

  auto import = [&]() -> Status {
    // Only a working file that could not be cleared above is still here.
    if (fs.Exists(filesWorking)) return Status::Fail("Previous profile import needs attention");
    // Renaming before opening marks the attempt on disk. A stop from here on leaves a working
    // file, which the next start clears instead of retrying.
    if (Status s = fs.Rename(filesPending, filesWorking); !s) return s;
    return ImportWorking(*filesDir, cloudRoot, account);
  };
  if (Status imported = import(); !imported) {
    engine::Log::Warning("Launcher profile import failed: {0}", imported.message());
    // Import may have failed between its folder moves, so the account folder is put right before
    // the caller reads it. An error here fails the load and skips the cleanup below.
    if (Status s = AndroidProfileArchive::Recover(cloudRoot, account); !s) return s;
    if (fs.Exists(filesWorking))
      if (Status s = fs.Delete(filesWorking); !s)
        engine::Log::Warning("Could not clear failed profile ZIP: {0}", s.message());
    Notice("failed");
    return {};
  }
  // The profile is already in place, so a failed delete is only a warning and the result stays a
  // success.
  if (Status s = fs.Delete(filesWorking); !s)
    engine::Log::Warning("Could not clear imported profile ZIP: {0}", s.message());
  engine::Log::Info("Launcher profile import succeeded");
  Notice("success");
  return {};
}
