/*
 * Carries parsed options into process-wide state and wraps dlopen for libraries chosen at run
 * time. ApplyPlatformOptions hands one AppOptions to the log, the PlatformBridge singleton, the
 * current app folders and the launch extras, while ResolveContentDir only picks a path. A
 * DynamicLibrary owns one loader handle: Open obtains it, Symbol caches addresses found through
 * it, and Close drops handle and cache together.
 */
#include "engine/app/app.h"

#include <dlfcn.h>

#include <utility>

#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Platform options] -------------------------------------------------------------------------

Status ApplyPlatformOptions(const AppOptions& options) {
  Log::SetStderrLevel(static_cast<int>(EnumUnderlying(options.logLevel)));
  // A failure here returns with the stderr level already changed, but the bridge, current folders
  // and extras untouched.
  auto folders = PrepareAppFolders(options.dataDir);
  if (!folders) return folders.error();
  PlatformBridge& bridge = PlatformBridge::Instance();
  bridge.SetPackageName(options.packageName);
  // Must come before SetAppFolders, which moves out of the same struct.
  bridge.SetFolders(folders->files, folders->cache);
  // Present gives true, true; Refusing gives true, false; Absent gives false, true, so the second
  // flag means nothing without the first.
  bridge.SetLauncher(options.launcher != LauncherOption::Absent, options.launcher != LauncherOption::Refusing);
  SetAppFolders(std::move(*folders));
  LaunchExtras::Instance() = options.extras;
  return {};
}

std::string ResolveContentDir(const AppOptions& options, std::string_view sourceDir) {
  if (!options.contentDir.empty()) return options.contentDir;
  const std::string exeDir = ExecutableFolder();
  if (!exeDir.empty()) {
    const std::string beside = exeDir + "/content";
    if (FileSystem::Current().IsDirectory(beside)) return beside;
  }
  return std::string(sourceDir) + "/content";
}

// ---- [Dynamic libraries] ------------------------------------------------------------------------

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      symbols_(std::move(other.symbols_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // Gives back the library held so far before its handle is overwritten. Without the self check
    // above, a self-move would close the handle it is about to keep.
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    symbols_ = std::move(other.symbols_);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() { Close(); }

void DynamicLibrary::Close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
  // Cached addresses point into the library and must not outlive its handle.
  symbols_.clear();
}

Result<DynamicLibrary> DynamicLibrary::Open(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return Result<DynamicLibrary>::Fail("No library name given");
  std::vector<std::string> candidates;
  const bool isFile = nameOrPath.find('/') != std::string_view::npos || nameOrPath.find(".so") != std::string_view::npos;
  if (isFile) {
    candidates.emplace_back(nameOrPath);
  } else {
    const std::string file = Format("lib{0}.so", nameOrPath);
    if (const std::string exeDir = ExecutableFolder(); !exeDir.empty()) candidates.push_back(exeDir + "/" + file);
    candidates.push_back(file);
  }
  std::string errors;
  for (const auto& c : candidates) {
    ::dlerror();
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
    if (void* h = ::dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      DynamicLibrary lib;
      lib.handle_ = h;
      lib.path_ = c;
      return lib;
    }
    const char* why = ::dlerror();
    errors += Format("{0}{1}", errors.empty() ? "" : "; ", why ? why : c.c_str());
  }
  return Result<DynamicLibrary>::Fail(Format("Cannot load library {0}: {1}", nameOrPath, errors));
}

Result<void*> DynamicLibrary::Symbol(std::string_view name) {
  if (!handle_) return Result<void*>::Fail(Format("Cannot resolve {0}: no library is open", name));
  if (auto it = symbols_.find(name); it != symbols_.end()) return it->second;
  const std::string key(name);
  ::dlerror();
  void* p = ::dlsym(handle_, key.c_str());
  // A null address counts as missing even when dlerror reports nothing, so a successful result is
  // never null.
  if (const char* why = ::dlerror(); why || !p)
    return Result<void*>::Fail(Format("Symbol {0} not found in {1}{2}{3}", name, path_, why ? ": " : "", why ? why : ""));
  symbols_.emplace(key, p);
  return p;
}

}  // namespace engine
