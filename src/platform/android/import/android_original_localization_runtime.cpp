/*
 * Lays stored translations over the game's loaded string tables while the game runs. Install
 * creates one lasting object whose Start waits for localization, the main menu and the saves, then
 * listens for language changes and sends the current language through the same handler. Changed
 * starts a routine for a supported language; the routine loads the two stored bundles, hands their
 * tables to Apply and refreshes the texts. Apply collects its matches first and writes them last.
 */
#include "platform/android/import/android_original_localization_runtime.h"

#include <memory>
#include <set>
#include <stdexcept>

#include "engine/assets/assets.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "platform/android/import/android_original_localization_store.h"
#include "progression/saves/save_manager.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  throw AndroidInvalidDataError(message);
}

// The two stored bundles of one application; both go when it ends, since the texts were copied.
struct Bundles {
  engine::AssetBundle* shared = nullptr;
  engine::AssetBundle* strings = nullptr;
  ~Bundles() {
    // The tables go first, in the reverse of the load order; a bundle that did not load is null
    // and is skipped.
    if (strings) strings->Unload(true);
    if (shared) shared->Unload(true);
  }
};

}  // namespace

// ---- Overlay -------------------------------------------------------------------------------------
int AndroidOriginalLocalizationOverlay::Apply(const std::vector<const engine::StringTable*>* originalTables,
                                              const engine::Locale* locale) {
  if (!originalTables) throw std::invalid_argument("Value cannot be null. (Parameter 'originalTables')");
  if (!locale) throw std::invalid_argument("Value cannot be null. (Parameter 'locale')");
  std::vector<Change> changes;
  std::set<std::string> seen;
  for (const engine::StringTable* stored : *originalTables) {
    if (!stored || !stored->sharedData) Fail("Missing shared table data");
    const std::string& name = stored->sharedData->tableCollectionName;
    // The name is recorded before the skip below, so a second SettingsControls table is refused
    // too.
    if (name.empty() || !seen.insert(name).second) Fail("Invalid or duplicate table name");
    // The control texts name this edition's own buttons.
    if (name == "SettingsControls") continue;
    if (stored->localeCode != locale->code) Fail("Locale mismatch");
    engine::StringTable* game = engine::Localization::GetTable(name, locale->code);
    if (!game || !game->sharedData) Fail("Missing target table: " + name);
    for (const auto& [id, entry] : stored->entries()) {
      // An untranslated entry keeps the game's own text.
      if (!entry.value || entry.value->empty()) continue;
      const std::string* key = stored->sharedData->GetKey(id);
      if (!key) Fail(engine::Format("Missing original key in {0}: {1}", name, id));
      // A stored id without a key name is refused above, but a mere difference between the
      // editions is skipped: id 7 named "play" in the stored table and "start" in the game's
      // changes nothing.
      const std::string* gameKey = game->sharedData->GetKey(id);
      if (!gameKey || *gameKey != *key || !game->GetEntry(id)) continue;
      changes.push_back({game, id, *entry.value});
    }
  }
  // No match at all is a failure, so the caller neither refreshes the texts nor counts an
  // application.
  if (changes.empty()) Fail("No matching localization entries");
  for (const Change& c : changes) c.Table->SetEntry(c.Id, c.Value);
  return static_cast<int>(changes.size());
}

// ---- Runtime -------------------------------------------------------------------------------------
using Runtime = AndroidOriginalLocalizationRuntime;

// Given an intent, SplitPackage gets the object, TestPackage gets it only when the probe extra is
// there and true, and under other package names nothing is created.
void Runtime::Install() {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  if (!bridge.GetIntent()) return;
  auto package = bridge.GetPackageName();
  if (!package) return;
  bool wanted = *package == SplitPackage;
  if (*package == TestPackage) {
    auto probe = bridge.GetBooleanExtra(ProbeExtra, false);
    if (!probe) return;
    wanted = *probe;
  }
  if (!wanted) return;
  engine::GameObject* go = engine::GameObject::Create(std::string(kObjectName));
  // The object must outlive the scene it was made in, because its routine may still be waiting for
  // the menu scene.
  engine::DontDestroyOnLoad(go);
  go->AddComponent<Runtime>();
}

void Runtime::RegisterStartupHook() {
  engine::Engine::AddStartupHook(engine::StartupPhase::AfterSceneLoad, [] { Install(); });
}

void Runtime::Start() {
  StartRoutine(WaitForMenu());
}

engine::Routine Runtime::WaitForMenu() {
  std::shared_ptr<engine::LocalizationOperation> init = engine::Localization::InitializationOperation();
  // The wait holds a plain pointer: the frame's `init` keeps the operation alive.
  const engine::LocalizationOperation* operation = init.get();
  co_await engine::Until([operation] { return operation->isDone(); });
  while (engine::SceneManager::GetActiveScene().name() != MainMenuScene || !SaveManager::loaded)
    co_await engine::NextFrame();
  engine::Localization::SelectedLocaleChanged.Add(this, &Runtime::Changed);
  started = true;
  Ready = true;
  // The selection may be older than the subscription, so it is passed to the handler by hand.
  if (const engine::Locale* selected = engine::Localization::SelectedLocale()) Changed(*selected);
}

// Languages outside the catalog stop here, so ApplyOnNextFrame can use Find(code) without a null
// check.
void Runtime::Changed(const engine::Locale& locale) {
  if (AndroidOriginalLocalizationCatalog::Find(locale.code)) StartRoutine(ApplyOnNextFrame(locale.code));
}

// The code is taken by value because the routine resumes when the caller's locale reference may be
// gone.
engine::Routine Runtime::ApplyOnNextFrame(std::string code) {
  co_await engine::NextFrame();
  const engine::Locale* selected = engine::Localization::SelectedLocale();
  // Choosing cs and then fr within one frame starts two routines; the cs one finds fr selected and
  // ends.
  if (!selected || selected->code != code) co_return;
  const std::optional<std::string> dir = AndroidOriginalLocalizationStore::ActiveDirectory(
      AndroidOriginalLocalizationStore::DefaultRoot(), code);
  if (!dir) co_return;
  try {
    // Declared inside the try, so a throw unloads both bundles before the handler logs it.
    Bundles bundles;
    bundles.shared = engine::AssetBundle::LoadFromFile(
        *dir + "/" + std::string(AndroidOriginalLocalizationStore::SharedFile),
        "OriginalLocalization.shared");
    bundles.strings = engine::AssetBundle::LoadFromFile(
        *dir + "/" + AndroidOriginalLocalizationCatalog::Find(code)->StoredFile(),
        "OriginalLocalization.strings");
    if (!bundles.shared || !bundles.strings) Fail("Cannot load stored localization bundles");
    std::vector<const engine::StringTable*> tables;
    for (const std::string& name : bundles.strings->GetAllAssetNames()) {
      const engine::StringTable* t = bundles.strings->LoadStringTable(name);
      if (!t) Fail("Invalid stored localization table");
      tables.push_back(t);
    }
    const int n = AndroidOriginalLocalizationOverlay::Apply(&tables, selected);
    engine::Localization::RefreshLocalizedTexts();
    ++AppliedCount;
    engine::Log::Info("Stored original localization applied: locale={0} entries={1} count={2}", code, n,
                      AppliedCount);
  } catch (const std::exception& e) {
    engine::Log::Warning("Stored original localization unavailable: {0}", e.what());
  }
}

void Runtime::OnDestroy() {
  if (started) engine::Localization::SelectedLocaleChanged.Remove(this, &Runtime::Changed);
}
