/*
 * Install decides after the first scene load whether a runtime object is needed, and Start fills
 * raw with verified pixels. From then on two routes lead to BindMaterial: Scan handles all
 * materials at once after a scene load, and ScanPeriodically spreads them over frames.
 * BindMaterial creates or reuses a replacement texture, points the slot at it and records the
 * change in bindings. Pruning keeps that list to slots still showing a replacement, and OnDestroy
 * uses it to undo the work.
 */
#include "platform/android/import/android_original_atlas_runtime.h"

#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>

#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "platform/android/import/android_original_atlas_zip.h"
#include "platform/android/import/android_original_localization_runtime.h"
#include "platform/android/import/android_original_localization_store.h"

using Runtime = AndroidOriginalAtlasRuntime;

namespace {

std::optional<std::string> StoreDirectory() {
  // The generation must serve the "es" strings too: the atlases travel with the texts.
  return AndroidOriginalLocalizationStore::ActiveDirectory(AndroidOriginalLocalizationStore::DefaultRoot(),
                                                           "es");
}

// The pointer leads into the list behind Atlases, so it is for immediate use and not for keeping.
const AndroidOriginalAtlasZip::Spec* SpecOf(std::string_view name) {
  for (const AndroidOriginalAtlasZip::Spec& s : AndroidOriginalAtlasZip::Atlases())
    if (s.Name == name) return &s;
  return nullptr;
}

}  // namespace

double Runtime::Now() {
  if (timestamp) return timestamp();
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void Runtime::Install() {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  if (!bridge.GetIntent()) return;
  auto package = bridge.GetPackageName();
  if (!package) return;
  // The split package always qualifies, the test package only when the launch carries the probe
  // extra, and other packages never do.
  bool wanted = *package == AndroidOriginalLocalizationRuntime::SplitPackage;
  if (*package == AndroidOriginalLocalizationRuntime::TestPackage) {
    auto probe = bridge.GetBooleanExtra(ProbeExtra, false);
    if (!probe) return;
    wanted = *probe;
  }
  if (!wanted) return;
  const std::optional<std::string> dir = StoreDirectory();
  // One atlas file is enough to create the object; Start then checks each atlas on its own.
  if (!dir || !engine::FileSystem::Current().Exists(*dir + "/atlas01.raw")) return;
  engine::GameObject* go = engine::GameObject::Create(std::string(kObjectName));
  // The object has to outlive scene changes, because it binds again after each later load.
  engine::DontDestroyOnLoad(go);
  go->AddComponent<Runtime>();
}

void Runtime::RegisterStartupHook() {
  engine::Engine::AddStartupHook(engine::StartupPhase::AfterSceneLoad, [] { Install(); });
}

void Runtime::Start() {
  const std::optional<std::string> dir = StoreDirectory();
  engine::FileSystem& fs = engine::FileSystem::Current();
  for (const AndroidOriginalAtlasZip::Spec& spec : AndroidOriginalAtlasZip::Atlases()) {
    const std::string path = (dir ? *dir : std::string()) + "/" + spec.Name + ".raw";
    if (!dir || !fs.Exists(path)) continue;
    try {
      auto size = fs.FileSize(path);
      if (!size) throw std::runtime_error(size.message());
      // The size is compared before reading, so a file of the wrong length is refused without
      // loading its pixels.
      if (*size != static_cast<uint64_t>(spec.Length)) throw std::runtime_error("Invalid atlas size");
      auto bytes = fs.ReadAllAtMost(path, static_cast<uint64_t>(spec.Length));
      if (!bytes) throw std::runtime_error(bytes.message());
      AndroidOriginalAtlasZip::VerifyRaw(spec, &*bytes);
      // Reached only after VerifyRaw accepts the bytes. A bad atlas is logged and left out while
      // the others stay usable.
      raw[spec.Name] = std::move(*bytes);
    } catch (const std::exception& e) {
      engine::Log::Warning("Stored original atlas unavailable: {0}: {1}", spec.Name, e.what());
    }
  }
  // Leaves before subscribing or starting routines, so OnDestroy then has nothing to undo.
  if (raw.empty()) {
    engine::Destroy(&gameObject());
    return;
  }
  engine::SceneManager::sceneLoaded.Add(this, &Runtime::OnSceneLoaded);
  subscribed_ = true;
  StartRoutine(ScanSoon());
  StartRoutine(ScanPeriodically());
}

void Runtime::OnSceneLoaded(engine::Scene, engine::LoadSceneMode) {
  StartRoutine(ScanSoon());
}

engine::Routine Runtime::ScanSoon() {
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  Scan();
}

void Runtime::Scan() {
  // One try covers the whole pass: an exception from one material ends it, and the periodic scan
  // gets to the rest later.
  try {
    PruneBindings();
    std::map<std::string, int> counts;
    for (engine::Material* m : engine::Material::GetAllLoaded()) BindMaterial(m, counts);
    LogCounts(counts);
  } catch (const std::exception& e) {
    engine::Log::Warning("Stored original atlas binding failed: {0}", e.what());
  }
}

engine::Routine Runtime::ScanPeriodically() {
  for (;;) {
    // The wait comes first and restarts after a pass has finished, so a pass spread over many
    // frames never overlaps the next one.
    co_await engine::RealSeconds(ScanInterval);
    // Handles are kept because materials may be destroyed while the pass waits between frames;
    // BindMaterial skips those that are gone.
    std::vector<engine::Handle<engine::Material>> list;
    try {
      PruneBindings();
      for (engine::Material* m : engine::Material::GetAllLoaded()) list.emplace_back(m);
    } catch (const std::exception& e) {
      engine::Log::Warning("Stored original texture scan failed: {0}", e.what());
      continue;
    }
    std::map<std::string, int> counts;
    std::size_t next = 0;
    while (next < list.size()) {
      const double sliceStart = Now();
      int handled = 0;
      // At least one material is handled per slice even when the time is already used up, so the
      // pass always advances. With 150 materials it takes at least three slices, such as 64, 64
      // and 22.
      do {
        try {
          BindMaterial(list[next].get(), counts);
        } catch (const std::exception& e) {
          engine::Log::Warning("Stored original texture material failed: {0}", e.what());
        }
        // Advances after a failure too, so a material that throws is not tried again in the same
        // pass.
        ++next;
        ++handled;
      } while (handled < SliceMaterials && next < list.size() && Now() - sliceStart < SliceSeconds);
      if (next < list.size()) co_await engine::NextFrame();
    }
    LogCounts(counts);
  }
}

void Runtime::BindMaterial(engine::Material* material, std::map<std::string, int>& counts) {
  if (!material || !material->IsAlive()) return;
  for (const std::string& property : material->GetTexturePropertyNames()) {
    auto* t = dynamic_cast<engine::Texture2D*>(material->GetTexture(property));
    if (!t) continue;
    auto data = raw.find(t->name());
    if (data == raw.end()) continue;
    const AndroidOriginalAtlasZip::Spec* spec = SpecOf(t->name());
    // The stored bytes are laid out for exactly this size, format and number of levels, so a
    // texture that merely shares the name is left alone.
    if (!spec || t->width() != spec->Width || t->height() != spec->Height ||
        t->format() != engine::TextureFormat::RGBA32 || t->mipmapCount() != spec->Mips)
      continue;
    // Slots whose game textures agree in all these settings share one replacement; a different
    // filter or wrap mode gets its own copy.
    const Key key{spec->Name,     t->graphicsFormat(), t->filterMode(), t->wrapModeU(),
                  t->wrapModeV(), t->wrapModeW(),      t->anisoLevel(), t->mipMapBias()};
    engine::Texture2D* replacement = nullptr;
    if (auto it = replacements.find(key); it != replacements.end()) replacement = it->second.get();
    // Also true when an earlier replacement has since been destroyed; the new one then takes over
    // the same key.
    if (!replacement) {
      auto made = engine::Texture2D::Create(spec->Width, spec->Height, engine::TextureFormat::RGBA32,
                                            spec->Mips > 1, false);
      if (!made) throw std::runtime_error(made.message());
      replacement = *made;
      // The new texture must have the game texture's exact graphics format; otherwise it is
      // destroyed and the slot keeps what it had.
      if (replacement->graphicsFormat() != t->graphicsFormat()) {
        engine::DestroyAsset(replacement);
        continue;
      }
      // The suffix makes the name differ from the keys of raw, so a slot already replaced is
      // passed over by later scans.
      replacement->SetName(spec->Name + "-original-steam");
      replacement->SetFilterMode(t->filterMode());
      replacement->SetWrapModeU(t->wrapModeU());
      replacement->SetWrapModeV(t->wrapModeV());
      replacement->SetWrapModeW(t->wrapModeW());
      replacement->SetAnisoLevel(t->anisoLevel());
      replacement->SetMipMapBias(t->mipMapBias());
      const std::string& pixels = data->second;
      if (engine::Status s = replacement->LoadRawTextureData(
              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size()));
          !s) {
        engine::DestroyAsset(replacement);
        throw std::runtime_error(s.message());
      }
      replacement->Apply(false, true);
      // Stored only after the pixels have loaded, so a failed texture is never reused.
      replacements[key] = replacement;
    }
    material->SetTexture(property, replacement);
    // Keeps the game's own texture beside the replacement, which is what OnDestroy needs to put
    // the slot back.
    bindings.push_back({material, property, t, replacement});
    ++counts[spec->Name];
  }
}

// Forgets slots whose material is gone or which have been given another texture since. Without
// this the list would keep growing as scenes change.
void Runtime::PruneBindings() {
  std::erase_if(bindings, [](const Binding& b) {
    engine::Material* m = b.material.get();
    return !m || m->GetTexture(b.property) != b.replacement.get();
  });
}

void Runtime::LogCounts(const std::map<std::string, int>& counts) {
  const std::string scene = engine::SceneManager::GetActiveScene().name();
  // Counts cover the slots changed in this pass, so a pass that finds nothing new logs nothing.
  for (const AndroidOriginalAtlasZip::Spec& spec : AndroidOriginalAtlasZip::Atlases())
    if (auto it = counts.find(spec.Name); it != counts.end() && it->second > 0)
      engine::Log::Info("Stored original atlas applied: name={0} bindings={1} scene={2}", spec.Name,
                        it->second, scene);
}

void Runtime::OnDestroy() {
  if (subscribed_) engine::SceneManager::sceneLoaded.Remove(this, &Runtime::OnSceneLoaded);
  subscribed_ = false;
  for (const Binding& b : bindings) {
    engine::Material* m = b.material.get();
    // A slot that has been given another texture in the meantime is left as it is.
    if (m && b.replacement && m->GetTexture(b.property) == b.replacement.get())
      m->SetTexture(b.property, b.game.get());
  }
  bindings.clear();
  // Replacements are destroyed after the slots are restored, so no restored slot refers to a
  // destroyed texture.
  for (auto& [key, texture] : replacements)
    if (engine::Texture2D* t = texture.get()) engine::DestroyAsset(t);
  replacements.clear();
}
