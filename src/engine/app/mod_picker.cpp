// The desktop's mod picker: the launch extra names the file the player "picked".
#include <algorithm>
#include <string>

#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"

namespace engine {

namespace {

constexpr const char* kPickerActivity = "ModPickerActivity";
constexpr const char* kFileExtra = "quillrun_mod_import_file";
constexpr const char* kHandOver = "quillrun-mod-import.zip";
constexpr const char* kReceiver = "AndroidModImportReceiver";
constexpr uint64_t kCopyLimit = 1048576 + 1;

// Copies the picked file; "ok", or why not.
std::string Copy(const std::string& source) {
  PlatformBridge& bridge = PlatformBridge::Instance();
  auto cache = bridge.GetCacheDir();
  if (!cache) return cache.message();
  FileSystem& fs = FileSystem::Current();
  const std::string folder = ParentPath(source);
  const std::string name =
      source.substr(source.find_last_of('/') == std::string::npos ? 0 : source.find_last_of('/') + 1);
  auto stream = fs.OpenUnder(folder, name);
  if (!stream) return stream.message();
  std::string bytes;
  char chunk[65536];
  while (bytes.size() < kCopyLimit) {
    auto n = (*stream)->Read(
        chunk, static_cast<std::size_t>(std::min<uint64_t>(sizeof chunk, kCopyLimit - bytes.size())));
    if (!n) return n.message();
    if (*n == 0) break;
    bytes.append(chunk, *n);
  }
  // Whatever is at the hand-over path goes first: a link there is not written through, and a
  // FIFO there cannot hold the write up.
  const std::string target = *cache + "/" + kHandOver;
  if (Status removed = fs.Delete(target); !removed) return removed.message();
  if (Status written = fs.CreateExclusive(target, bytes); !written) return written.message();
  return "ok";
}

void Answer(const std::string& result) {
  GameObject* receiver = GameObject::Find(kReceiver);
  if (!receiver) {
    Log::Info("Mod picker answer dropped: no {0}", kReceiver);
    return;
  }
  receiver->SendMessage("OnPickerResult", result);
}

}  // namespace

void InstallDesktopModPicker() {
  PlatformBridge::Instance().SetActivityHandler([](const std::string& className) {
    if (className != kPickerActivity) return;
    PlatformBridge& bridge = PlatformBridge::Instance();
    std::string result = "cancel";
    if (auto picked = bridge.GetStringExtra(kFileExtra); !picked) {
      result = picked.message();
    } else if (picked->has_value() && !(*picked)->empty()) {
      result = Copy(**picked);
    }
    // The picker answers after the activity has run, as the phone's does: the next UI turn.
    (void)bridge.RunOnUiThread([result] { Answer(result); });
  });
}

}  // namespace engine
